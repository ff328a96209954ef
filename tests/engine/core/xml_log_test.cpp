#include "engine/core/xml_formater.h"

#include <gtest/gtest.h>
#include <rapidxml/rapidxml.hpp>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/result.h"
#include "engine/core/web_inspector.h"
#include "engine/memory/memory.h"
#include "tests/engine/core/capture_output.h"

using namespace Arvenne;
using namespace Arvenne::Core;
using Arvenne::Core::Testing::CaptureOutput;
using Arvenne::Core::Testing::LogStateGuard;

namespace {

// Parses a document strictly enough for the log's needs (closing tags must
// match); fails the test when it is not well-formed.
struct ParsedLog {
  explicit ParsedLog(const std::string& text) : buffer(text.begin(), text.end()) {
    buffer.push_back('\0');
    try {
      doc.parse<rapidxml::parse_validate_closing_tags>(buffer.data());
    } catch (const rapidxml::parse_error& error) {
      ADD_FAILURE() << "not well-formed: " << error.what() << "\n" << text;
    }
  }
  rapidxml::xml_node<>* Root() { return doc.first_node("RunTimeLog"); }
  std::vector<char> buffer;
  rapidxml::xml_document<> doc;
};

std::string Value(rapidxml::xml_node<>* parent, const char* name) {
  rapidxml::xml_node<>* node = parent != nullptr ? parent->first_node(name) : nullptr;
  return node != nullptr ? std::string(node->value(), node->value_size()) : "<missing>";
}

std::string ThreadHex() {
  char text[32];
  std::snprintf(text, sizeof text, "%#x", GetLogThreadId());
  return text;
}

class XmlLogTest : public testing::Test {
 protected:
  LogStateGuard guard;
};

}  // namespace

TEST_F(XmlLogTest, EventElementHasTheDocumentedShape) {
  CaptureOutput output;
  XmlFormater formater(output);
  formater.LogEvent(17, LOG_WARNING, LOG_ASSETS, "a/b/loader.cpp", "Loader::Read", 42, "missing");
  ASSERT_EQ(output.pieces.size(), 1u);
  EXPECT_EQ(output.pieces[0].level, LOG_WARNING);
  EXPECT_EQ(output.pieces[0].text,
            "<LogEvent id=\"17\">\n\t<ThreadId>" + ThreadHex() +
                "</ThreadId><Type>Warn</Type><Category>ASSETS</Category>\n"
                "\t<File>loader.cpp</File><Function>Loader::Read</Function><LineNumber>42</LineNumber>\n"
                "\t<Message>missing</Message>\n</LogEvent>\n");
}

TEST_F(XmlLogTest, WholeLogIsWellFormedWhateverTheTexts) {
  struct Event {
    int level, category;
    const char* file;
    const char* function;
    const char* message;
    const char* type;
    const char* categoryName;
    const char* fileName;
    const char* readMessage;
  };
  const std::string huge(8000, '&');
  const Event events[] = {
      {0, 0, "c:\\src\\game.cpp", "Game::Run", "plain", "Info", "COMMON", "game.cpp", "plain"},
      {2, 7, "x/y/s<c>&\"'.lua", "operator<", "<a href=\"x\">&'b'</a>", "Error", "SCRIPT",
       "s<c>&\"'.lua", "<a href=\"x\">&'b'</a>"},
      {3, 9, "noext", "F", "bell\x01here\ttab", "", "", "noext", "bell?here\ttab"},
      {1, 4, "ai.cpp", "Ai::Think", "]]> &amp; <!-- x -->", "Warn", "AI", "ai.cpp",
       "]]> &amp; <!-- x -->"},
      {2, 3, "p.cpp", "P::Q", huge.c_str(), "Error", "PHYSIC", "p.cpp", nullptr},
  };
  CaptureOutput output;
  XmlFormater formater(output);
  {
    LogInitializer initializer(formater);
    for (const Event& e : events) {
      Logger::GetInstance()->Log(static_cast<LogLevel>(e.level), static_cast<LogCategory>(e.category),
                                 e.file, e.function, 5, e.message);
    }
  }
  ParsedLog log(output.All());
  rapidxml::xml_node<>* root = log.Root();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(Value(root->first_node("LogHeader"), "OutputLevel"), "Info");
  rapidxml::xml_node<>* event = root->first_node("Body")->first_node("LogEvent");
  for (int i = 0; i < 5; ++i, event = event->next_sibling("LogEvent")) {
    const Event& e = events[i];
    ASSERT_NE(event, nullptr) << i;
    EXPECT_EQ(std::string(event->first_attribute("id")->value()), std::to_string(i + 1));
    EXPECT_EQ(Value(event, "ThreadId"), ThreadHex());
    EXPECT_EQ(Value(event, "Type"), e.type) << i;
    EXPECT_EQ(Value(event, "Category"), e.categoryName) << i;
    EXPECT_EQ(Value(event, "File"), e.fileName) << i;
    EXPECT_EQ(Value(event, "Function"), e.function) << i;
    EXPECT_EQ(Value(event, "LineNumber"), "5");
    if (e.readMessage != nullptr) {
      EXPECT_EQ(Value(event, "Message"), e.readMessage) << i;
    } else {
      const std::string cut = Value(event, "Message");
      EXPECT_GT(cut.size(), 1000u);
      EXPECT_EQ(cut, std::string(cut.size(), '&'));
    }
  }
  EXPECT_EQ(event, nullptr);
}

TEST_F(XmlLogTest, ElementLinesAreIndentedWithTabs) {
  struct Case {
    int depth;
    size_t outer, inner;
  };
  for (const Case& c : {Case{0, 0, 1}, Case{2, 2, 3}, Case{40, 32, 33}}) {
    CaptureOutput output;
    XmlFormater formater(output);
    for (int i = 0; i < c.depth; ++i) formater.StartIndentation();
    formater.LogEvent(1, LOG_INFO, LOG_GAME, "g.cpp", "F", 1, "m");
    ASSERT_EQ(output.pieces.size(), 1u);
    std::istringstream lines(output.pieces[0].text);
    std::string line;
    std::vector<size_t> tabs;
    while (std::getline(lines, line)) tabs.push_back(line.find_first_not_of('\t'));
    EXPECT_EQ(tabs, (std::vector<size_t>{c.outer, c.inner, c.inner, c.inner, c.outer})) << c.depth;
  }
}

TEST_F(XmlLogTest, HeadIsWrittenOnceAndFramesOutputsOfAnyMinimumLevel) {
  CaptureOutput errorsOnly(LOG_ERROR);
  XmlFormater formater;
  ASSERT_EQ(formater.AddLogOutput(errorsOnly, true), 0);
  formater.LogHead();
  formater.LogHeadToOutput(&errorsOnly);
  formater.LogEvent(1, LOG_INFO, LOG_COMMON, "f.cpp", "F", 1, "dropped");
  formater.LogEvent(2, LOG_ERROR, LOG_COMMON, "f.cpp", "F", 2, "kept");
  formater.LogTail();
  ASSERT_EQ(errorsOnly.pieces.size(), 3u);
  EXPECT_EQ(errorsOnly.pieces[0].text,
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
            "<?xml-stylesheet type=\"text/xsl\" href=\"ComplexXSLT.xsl\" ?>\n"
            "<RunTimeLog>\n<LogHeader><OutputLevel>Error</OutputLevel></LogHeader>\n<Body>\n");
  EXPECT_EQ(errorsOnly.pieces[2].text, "</Body>\n</RunTimeLog>");
  ParsedLog log(errorsOnly.All());
  ASSERT_NE(log.Root(), nullptr);
  EXPECT_EQ(Value(log.Root()->first_node("Body")->first_node("LogEvent"), "Message"), "kept");
}

TEST_F(XmlLogTest, CategoryFilterRejectsOtherCategories) {
  CaptureOutput gameOnly(LOG_INFO, LOG_GAME);
  XmlFormater formater(gameOnly);
  EXPECT_EQ(formater.LogEventToOutput(&gameOnly, 1, LOG_INFO, LOG_GRAPHICS, "f", "F", 1, "m"), LOG_GAME);
  formater.LogEvent(2, LOG_INFO, LOG_GRAPHICS, "f", "F", 1, "m");
  EXPECT_TRUE(gameOnly.pieces.empty());
  formater.LogEvent(3, LOG_INFO, LOG_GAME, "f", "F", 1, "m");
  EXPECT_EQ(gameOnly.pieces.size(), 1u);
}

TEST(EscapeXmlText, EntitiesAreNeverSplitWhenCut) {
  struct Case {
    const char* text;
    unsigned size;
    const char* expected;
  };
  const Case cases[] = {
      {"a<b>&\"'", 64, "a&lt;b&gt;&amp;&quot;&apos;"},
      {"a<b", 5, "a"},
      {"a<b", 6, "a&lt;"},
      {"abc", 3, "ab"},
      {"\x1f\n\r\t\x7f\xe9", 16, "?\n\r\t\x7f\xe9"},
      {nullptr, 4, ""},
  };
  for (const Case& c : cases) {
    char buffer[80];
    std::memset(buffer, '#', sizeof buffer);
    unsigned length = EscapeXmlText(buffer, c.size, c.text);
    EXPECT_STREQ(buffer, c.expected);
    EXPECT_EQ(length, std::strlen(c.expected));
    EXPECT_EQ(buffer[c.size], '#') << "wrote past the buffer";
  }
  char untouched = '#';
  EXPECT_EQ(EscapeXmlText(&untouched, 0, "x"), 0u);
  EXPECT_EQ(untouched, '#');
}

namespace {
struct Counted final : WebInspectorObject {
  explicit Counted(int* alive) : m_pAlive(alive) { ++*m_pAlive; }
  ~Counted() override { --*m_pAlive; }
  int* m_pAlive;
};
}  // namespace

TEST(WebInspector, SingletonLifeCycleAndOwnedObjects) {
  EXPECT_EQ(WebInspector::DestroyInstance(), c_iResultFail);
  EXPECT_EQ(WebInspector::ReplaceInstance(nullptr), c_iResultFail);
  ASSERT_EQ(WebInspector::CreateInstance(), 0);
  EXPECT_EQ(WebInspector::CreateInstance(), c_iResultFail);
  WebInspector* inspector = WebInspector::GetInstance();
  EXPECT_EQ(inspector->Create(), 0);
  EXPECT_EQ(inspector->Manage(), 0);
  EXPECT_EQ(inspector->Destroy(), 0);
  EXPECT_EQ(inspector->GetObjectCount(), 0u);

  int alive = 0;
  inspector->Adopt(QV_NEW(Memory::OT_CoreLib) Counted(&alive));
  inspector->Adopt(QV_NEW(Memory::OT_CoreLib) Counted(&alive));
  inspector->Adopt(nullptr);
  EXPECT_EQ(inspector->GetObjectCount(), 2u);

  WebInspector* replacement = QV_NEW(Memory::OT_CoreLib) WebInspector();
  EXPECT_EQ(WebInspector::ReplaceInstance(replacement), 0);
  EXPECT_EQ(WebInspector::GetInstance(), replacement);
  EXPECT_EQ(WebInspector::ReplaceInstance(inspector), 0);
  delete replacement;

  EXPECT_EQ(alive, 2);
  EXPECT_EQ(WebInspector::DestroyInstance(), 0);
  EXPECT_EQ(alive, 0);
  EXPECT_TRUE(WebInspector::IsNull());
}
