// XML and JSON documents read by virtual path through the controller.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <filesystem>
#include <string>

#include "engine/core/json/json_parser.h"
#include "engine/core/xml_parser.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/filesystem/virtual_file.h"
#include "tests/engine/filesystem/log_capture.h"
#include "tests/engine/filesystem/temp_folder.h"

namespace Arvenne::Core {
namespace {

using Testing::LogCapture;
using Testing::TempFolder;

class DocumentFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(FileSystemController::CreateInstance(), 0);
    std::filesystem::create_directories(m_oFolder.Host("D"));
    ASSERT_EQ(FileSystemController::GetInstance()->Mount(m_oFolder.Path("D"), E_DEFAULT), 0);
    ASSERT_EQ(FileSystemController::GetInstance()->AddAlias(VirtualPath("DOC:/"), m_oFolder.Path("D")), 0);
  }
  void TearDown() override { EXPECT_EQ(FileSystemController::DestroyInstance(), 0); }

  StrongPtr<VirtualFile> Open(const char* path) {
    StrongPtr<VirtualFile> file;
    EXPECT_EQ(FileSystemController::GetInstance()->OpenFile(VirtualPath(path), file, OpenFileDesc()), 0);
    return file;
  }

  TempFolder m_oFolder;
};

TEST_F(DocumentFiles, XmlByPath) {
  m_oFolder.Put("D/CAR.XML", "<car><name>Rally</name><power>300</power></car>");
  m_oFolder.Put("D/BAD.XML", "<car><name>Rally</car>");
  XMLParser xml;
  LogCapture log;
  ASSERT_EQ(xml.OpenFile(VirtualPath("DOC:/CAR.XML")), 0);
  EXPECT_TRUE(xml.IsOpened());
  EXPECT_STREQ(xml.GetStringValue("car.name"), "Rally");
  EXPECT_EQ(log.Count("XML: opening DOC:/CAR.XML"), 1);
  EXPECT_EQ(xml.OpenFile(VirtualPath("DOC:/MISSING.XML")), 0x10002);
  EXPECT_EQ(xml.OpenFile(VirtualPath("DOC:/BAD.XML")), 0x10000);
  EXPECT_FALSE(xml.IsOpened());
  EXPECT_EQ(log.Count("Failed to parse an XML file (DOC:/BAD.XML"), 1);
}

TEST_F(DocumentFiles, OneElementOfAFile) {
  m_oFolder.Put("D/LEVEL.XML",
                "<level>\n<objects><item/></objects>\n<abc x='1'/><a x='2'/>\n<info  version=\"3\">text</info>\n"
                "<cut x='1'>never closed\n</level>");
  XMLParser xml;
  StrongPtr<VirtualFile> file = Open("DOC:/LEVEL.XML");
  // A self-closing tag, not the longer name before it.
  ASSERT_EQ(xml.ReadOneElementInFile(file, "a"), 0);
  int x = 0;
  ASSERT_EQ(XMLParser::GetRequiredAttribute(xml.GetDocument().RootElement(), "x", x), 0);
  EXPECT_EQ(x, 2);
  // An element with content, read on from where the last one ended.
  ASSERT_EQ(xml.ReadOneElementInFile(file, "info"), 0);
  EXPECT_STREQ(xml.GetStringValue("info"), "text");
  EXPECT_EQ(xml.ReadOneElementInFile(file, "cut"), 0x1000A);
  file->Seek(0, VirtualFile::FROM_START);
  EXPECT_EQ(xml.ReadOneElementInFile(file, "missing"), 0x1000A);

  uint32_t start = 0, end = 0;
  bool selfClosing = true;
  file->Seek(0, VirtualFile::FROM_START);
  ASSERT_EQ(XMLParser::FindTag(start, end, selfClosing, file, "objects", false), 0);
  EXPECT_EQ(start, 9u);
  EXPECT_EQ(end, 17u);
  EXPECT_FALSE(selfClosing);
}

TEST_F(DocumentFiles, RapidXmlByPath) {
  m_oFolder.Put("D/LEVEL.QLM", "<levelinfo><objects count=\"2\"/></levelinfo>");
  m_oFolder.Put("D/BAD.QLM", "levelinfo");
  RapidXMLParser xml;
  ASSERT_EQ(xml.OpenFile(VirtualPath("DOC:/LEVEL.QLM")), 0);
  EXPECT_TRUE(xml.IsOpened());
  int count = 0;
  EXPECT_EQ(RapidXMLParser::GetRequiredAttribute(xml.SelectNodeByPath("levelinfo/objects"), "count", count), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(xml.OpenFile(VirtualPath("DOC:/NONE.QLM")), 0x10002);

  LogCapture log;
  EXPECT_TRUE(xml.IsFatalError());
  xml.SetFataError(false);
  EXPECT_FALSE(xml.IsFatalError());
  EXPECT_EQ(xml.OpenFile(VirtualPath("DOC:/BAD.QLM")), 0x10000);
  EXPECT_EQ(log.Count("xml error: expected <"), 1);
  EXPECT_EQ(log.Count("Error parsing XML DOC:/BAD.QLM"), 1);
}

TEST_F(DocumentFiles, JsonByPath) {
  m_oFolder.Put("D/A.JSON", "{\"a\": 1.9, \"s\": \"text\"}");
  m_oFolder.Put("D/BAD.JSON", "{\"a\": }");
  m_oFolder.Put("D/EMPTY.JSON", "");
  JsonParser json;
  ASSERT_EQ(json.ReadFromFile(VirtualPath("DOC:/A.JSON")), 0);
  int a = 0;
  String s;
  EXPECT_TRUE(JsonParser::KeyValueAsInt(a, "a", json.GetRootObject()));
  EXPECT_TRUE(JsonParser::KeyValueAsString(s, "s", json.GetRootObject()));
  EXPECT_EQ(a, 1);
  EXPECT_STREQ(s.c_str(), "text");
  EXPECT_EQ(json.ReadFromFile(VirtualPath("DOC:/MISSING.JSON")), 0x10002);
  EXPECT_EQ(json.ReadFromFile(VirtualPath("DOC:/BAD.JSON")), 0x10000);
  EXPECT_EQ(json.ReadFromFile(VirtualPath("DOC:/EMPTY.JSON")), 0x10000);
}

}  // namespace
}  // namespace Arvenne::Core
