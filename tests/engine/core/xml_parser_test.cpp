#include "engine/core/xml_parser.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/result.h"
#include "tests/support/log_capture.h"
#include "engine/core/xml_nesting.h"

using Arvenne::String;
using Arvenne::Core::RapidXMLParser;
using Arvenne::Core::XMLParser;

namespace {

class XmlTest : public testing::Test {
 protected:
  LogCapture m_xLog;

  std::string Messages() const {
    std::string all;
    for (const LogCapture::Record& r : m_xLog.Records()) all += r.sText + "|";
    return all;
  }

};

std::string Nested(int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += "<a>";
  for (int i = 0; i < depth; ++i) s += "</a>";
  return s;
}

}  // namespace

TEST_F(XmlTest, DottedPaths) {
  XMLParser xml;
  ASSERT_EQ(0, xml.ReadFromString("<Root><Child><Leaf>42</Leaf><F>2.5</F><Empty/></Child></Root>"));
  EXPECT_TRUE(xml.IsLoaded());
  EXPECT_STREQ("42", xml.GetStringValue("Root.Child.Leaf"));
  EXPECT_EQ(nullptr, xml.GetStringValue("Root.Missing"));
  EXPECT_EQ(nullptr, xml.GetStringValue("Root.Child.Empty"));
  EXPECT_EQ(nullptr, xml.GetStringValue("root.child.leaf"));
  EXPECT_EQ(nullptr, xml.GetStringValue("Root.Child.Lea"));
  EXPECT_TRUE(xml.IsNodeExisting("Root.Child"));
  EXPECT_FALSE(xml.IsNodeExisting("Root..Child"));
  int i = 7;
  float f = 0;
  EXPECT_EQ(0, xml.GetIntValue("Root.Child.Leaf", i));
  EXPECT_EQ(42, i);
  EXPECT_EQ(0, xml.GetFloatValue("Root.Child.F", f));
  EXPECT_EQ(2.5f, f);
  EXPECT_EQ(Arvenne::c_iResultFail, xml.GetIntValue("Root.None", i));
  EXPECT_EQ(42, i);
  xml.CloseFile();
  EXPECT_FALSE(xml.IsLoaded());
}

TEST_F(XmlTest, AttributeMessagesNameTheLine) {
  XMLParser xml;
  // E is on line 12.
  ASSERT_EQ(0, xml.ReadFromString("<R>\n\n\n\n\n\n\n\n\n\n\n<E t=\"TRUE\" f=\"False\" y=\"yes\" s=\"\" n=\"12\" x=\"1.5\"/></R>"));
  const TiXmlElement* e = xml.GetDocument().RootElement()->FirstChildElement("E");
  ASSERT_NE(nullptr, e);
  EXPECT_EQ(String("XML parsing - line 13 : "), XMLParser::GetLineNumberString(e));

  struct Case {
    int (*get)(const TiXmlElement*);
    int result;
    const char* message;
  } const cases[] = {
      {[](const TiXmlElement* e) { int v; return XMLParser::GetRequiredAttribute(e, "a", v); }, 0x10000,
       "XML parsing - line 13 : the \"E\" element has no \"a\" attribute."},
      {[](const TiXmlElement* e) { float v; return XMLParser::GetRequiredAttribute(e, "a", v); }, 0x10000,
       "XML parsing - line 13 : the \"E\" element has no \"a\" attribute."},
      {[](const TiXmlElement* e) { bool v; return XMLParser::GetRequiredAttribute(e, "y", v); }, 0x10000,
       "XML parsing - line 13 : the value of the attribute \"y\" should be either \"true\" or \"false\"."},
      {[](const TiXmlElement* e) { bool v; return XMLParser::GetOptionalBooleanAttribute(e, "y", v); }, 0x10000,
       "XML parsing - line 13 : the value of the attribute \"y\" should be either \"true\" or \"false\"."},
      {[](const TiXmlElement* e) { const char* v; return XMLParser::GetRequiredAttribute(e, "s", v, false); },
       0x10000, "XML parsing - line 13 : the \"s\" attribute is empty."},
      {[](const TiXmlElement* e) { const char* v; return XMLParser::GetRequiredAttribute(e, "s", v, true); }, 0,
       nullptr},
      {[](const TiXmlElement* e) { const TiXmlElement* c; return XMLParser::GetRequiredChild(e, "C", c); },
       0x10000, "XML parsing - line 13 : the \"E\" element has no \"C\" child."},
      {[](const TiXmlElement* e) { const TiXmlElement* c; return XMLParser::GetChild(e, "C", c); }, 0x10000,
       nullptr},
      {[](const TiXmlElement* e) { int v; return XMLParser::GetOptionalAttribute(e, "a", v); }, 0, nullptr},
  };
  for (const Case& c : cases) {
    m_xLog.Clear();
    EXPECT_EQ(c.result, c.get(e));
    if (c.message) {
      ASSERT_EQ(1u, m_xLog.Records().size()) << Messages();
      EXPECT_EQ(c.message, m_xLog.Records()[0].sText);
      EXPECT_EQ(Arvenne::Core::LOG_ERROR, m_xLog.Records()[0].iLevel);
    } else {
      EXPECT_TRUE(m_xLog.Records().empty()) << Messages();
    }
  }

  bool t = false, f = true, missing = true;
  EXPECT_EQ(0, XMLParser::GetRequiredAttribute(e, "t", t));
  EXPECT_EQ(0, XMLParser::GetRequiredAttribute(e, "f", f));
  EXPECT_EQ(0, XMLParser::GetOptionalBooleanAttribute(e, "none", missing));
  EXPECT_TRUE(t);
  EXPECT_FALSE(f);
  EXPECT_FALSE(missing);
  int n = 0;
  float x = 0;
  const char* text = "unchanged";
  EXPECT_EQ(0, XMLParser::GetRequiredAttribute(e, "n", n));
  EXPECT_EQ(0, XMLParser::GetOptionalAttribute(e, "x", x));
  EXPECT_EQ(0, XMLParser::GetOptionalAttribute(e, "none", text));
  EXPECT_EQ(12, n);
  EXPECT_EQ(1.5f, x);
  EXPECT_EQ(nullptr, text);
  const char* required = "unchanged";
  EXPECT_EQ(0x10000, XMLParser::GetRequiredAttribute(e, "none", required, true));
  EXPECT_EQ(nullptr, required);
}

TEST_F(XmlTest, TinyXmlParseErrorsAreLogged) {
  XMLParser xml;
  EXPECT_EQ(0x10000, xml.ReadFromString("<a>\n<b></a>", "bad.xml"));
  EXPECT_FALSE(xml.IsLoaded());
  ASSERT_EQ(1u, m_xLog.Records().size());
  EXPECT_EQ(0u, m_xLog.Records()[0].sText.find("Failed to parse an XML file (bad.xml(")) << m_xLog.Records()[0].sText;
  EXPECT_NE(std::string::npos, m_xLog.Records()[0].sText.find("TinyXML returned the following error : ")) << Messages();
}

TEST_F(XmlTest, RapidPathsAndAttributes) {
  RapidXMLParser xml;
  ASSERT_EQ(0, xml.ReadFromString(String("\xEF\xBB\xBF<levelinfo><objects><o i=\"3\" f=\"0.5\" b=\"TRUE\" bad=\"x\"/>"
                                         "</objects></levelinfo>")));
  EXPECT_TRUE(xml.IsOpened());
  RapidXMLParser::Node* objects = xml.SelectNodeByPath("levelinfo/objects");
  ASSERT_NE(nullptr, objects);
  EXPECT_EQ(objects, xml.SelectNodeByPath("levelinfo/objects/"));
  EXPECT_EQ(objects, RapidXMLParser::SelectNodeByPath(objects, ""));
  for (const char* bad : {"/levelinfo", "levelinfo//objects", "levelinfo/Objects", "levelinfo/none"})
    EXPECT_EQ(nullptr, xml.SelectNodeByPath(bad)) << bad;
  EXPECT_EQ(nullptr, xml.SelectNodeByPath(("levelinfo/" + std::string(1023, 'x')).c_str()));

  RapidXMLParser::Node* o = RapidXMLParser::SelectNodeByPath(objects, "o");
  ASSERT_NE(nullptr, o);
  int i = 0;
  float f = 0;
  bool b = false;
  EXPECT_EQ(0, RapidXMLParser::GetRequiredAttribute(o, "i", i));
  EXPECT_EQ(0, RapidXMLParser::GetRequiredAttribute(o, "f", f));
  EXPECT_EQ(0, RapidXMLParser::GetRequiredAttribute(o, "b", b));
  EXPECT_EQ(3, i);
  EXPECT_EQ(0.5f, f);
  EXPECT_TRUE(b);
  EXPECT_TRUE(m_xLog.Records().empty()) << Messages();
  EXPECT_EQ(0x10000, RapidXMLParser::GetRequiredAttribute(o, "bad", i));
  EXPECT_TRUE(m_xLog.Records().empty()) << Messages();
  EXPECT_EQ(0x10000, RapidXMLParser::GetRequiredAttribute(o, "none", i));
  ASSERT_EQ(1u, m_xLog.Records().size());
  EXPECT_EQ("the \"o\" element has no \"none\" attribute.", m_xLog.Records()[0].sText);

  xml.CloseFile();
  EXPECT_FALSE(xml.IsOpened());
  EXPECT_EQ(nullptr, xml.SelectNodeByPath("levelinfo"));
}

TEST_F(XmlTest, RapidErrorsAreLoggedNotThrown) {
  struct Case {
    const char* text;
    const char* message;
  } const cases[] = {
      {"no tag", "xml error: expected <"},
      {"<a>", "xml error: unexpected end of data"},
      {"<a b=\"1></a>", "xml error: expected ' or \""},
      {"<!-- open", "xml error: unexpected end of data"},
      {"<a>&#xFFFFFFFF;</a>", "xml error: invalid numeric character entity"},
  };
  RapidXMLParser xml;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    m_xLog.Clear();
    EXPECT_EQ(0x10000, xml.ReadFromString(String(c.text)));
    EXPECT_FALSE(xml.IsOpened());
    ASSERT_EQ(1u, m_xLog.Records().size()) << Messages();
    EXPECT_EQ(c.message, m_xLog.Records()[0].sText);
    EXPECT_EQ(Arvenne::Core::LOG_ERROR, m_xLog.Records()[0].iLevel);
  }
  // Not fatal: the same message as a warning.
  xml.SetFatalErrors(false);
  m_xLog.Clear();
  EXPECT_EQ(0x10000, xml.ReadFromString(String("oops")));
  ASSERT_EQ(1u, m_xLog.Records().size());
  EXPECT_EQ(Arvenne::Core::LOG_WARNING, m_xLog.Records()[0].iLevel);
  // A parser recovers for the next document.
  EXPECT_EQ(0, xml.ReadFromString(String("<ok/>")));
  EXPECT_NE(nullptr, xml.SelectNodeByPath("ok"));
}

TEST_F(XmlTest, DeepNestingIsRefusedByBothReaders) {
  const int limit = Arvenne::Core::c_iMaxXmlDepth;
  XMLParser dom;
  RapidXMLParser rapid;
  EXPECT_EQ(0, dom.ReadFromString(Nested(limit).c_str()));
  EXPECT_EQ(0, rapid.ReadFromString(String(Nested(limit).c_str())));
  EXPECT_EQ(0x10000, dom.ReadFromString(Nested(limit + 1).c_str()));
  EXPECT_EQ(0x10000, rapid.ReadFromString(String(Nested(limit + 1).c_str())));
  std::string hostile;
  for (int i = 0; i < 100000; ++i) hostile += "<a>";
  EXPECT_EQ(0x10000, dom.ReadFromString(hostile.c_str()));
  EXPECT_EQ(0x10000, rapid.ReadFromString(String(hostile.c_str())));
}

TEST(XmlNesting, CountsOnlyRealElements) {
  struct Case {
    const char* text;
    bool within;
  } const cases[] = {
      {"<a><b><c/></b></a>", true},
      {"<a><b><c></c></b></a>", true},
      {"<a><b><c><d>", false},
      {"<a><!-- <b><c><d> --></a>", true},
      {"<a><![CDATA[<b><c><d>]]></a>", true},
      {"<a x=\"<b>\" y='/>'><b/></a>", true},
      {"<?xml version=\"1.0\"?><!DOCTYPE a><a><b/></a>", true},
      {"<a><b/><b/><b/><b/></a>", true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.within, Arvenne::Core::IsXmlNestingWithin(c.text, 3)) << c.text;
}

namespace {

// Bytes whose last one sits right before a page the process may not touch,
// so a parser that reads past the end of its buffer faults at once.
class GuardedBuffer {
 public:
  explicit GuardedBuffer(size_t size) : m_uiSize(size) {
    m_uiPage = size_t(sysconf(_SC_PAGESIZE));
    m_uiMapped = ((size + m_uiPage - 1) / m_uiPage + 1) * m_uiPage;
    m_pMap = static_cast<char*>(mmap(nullptr, m_uiMapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    EXPECT_NE(m_pMap, MAP_FAILED);
    EXPECT_EQ(0, mprotect(m_pMap + m_uiMapped - m_uiPage, m_uiPage, PROT_NONE));
  }
  ~GuardedBuffer() { munmap(m_pMap, m_uiMapped); }
  char* Data() { return m_pMap + m_uiMapped - m_uiPage - m_uiSize; }

 private:
  size_t m_uiSize, m_uiPage = 0, m_uiMapped = 0;
  char* m_pMap = nullptr;
};

// Texts that end in a UTF-8 lead byte, inside an attribute, text, a comment
// or a declaration: TinyXML steps over the bytes the lead byte announces. The
// library takes an unclosed comment or declaration at the end as complete.
struct LeadByteEnding {
  const char* pText;
  bool bBroken;
};
const LeadByteEnding c_aLeadByteEndings[] = {
    {"<?xml .><b f=\"\xF0", true}, {"<a>\xF0", true},        {"<a b='\xE2", true},
    {"<a>t\xC3", true},             {"<a>\xF0\x9F", true},    {"\xEF\xBB\xBF<a>\xF0", true},
    {"<!--\xF4", false},            {"<?x\xF0", false},
};

}  // namespace

TEST(XmlParseBuffer, LeadByteAtTheEndStaysInsideTheBuffer) {
  for (const LeadByteEnding& c : c_aLeadByteEndings) {
    SCOPED_TRACE(c.pText);
    const size_t length = std::strlen(c.pText);
    GuardedBuffer guarded(Arvenne::Core::GetXmlParseBufferSize(length));
    Arvenne::Core::FillXmlParseBuffer(guarded.Data(), c.pText, length);
    TiXmlDocument document;
    document.Parse(guarded.Data());
    EXPECT_EQ(document.Error(), c.bBroken);
  }
}

TEST_F(XmlTest, LeadByteAtTheEndIsAParseErrorInBothReaders) {
  for (const LeadByteEnding& c : c_aLeadByteEndings) {
    SCOPED_TRACE(c.pText);
    XMLParser dom;
    RapidXMLParser rapid;
    EXPECT_EQ(dom.ReadFromString(c.pText) != 0, c.bBroken);
    EXPECT_NE(0, rapid.ReadFromString(String(c.pText)));
  }
}
