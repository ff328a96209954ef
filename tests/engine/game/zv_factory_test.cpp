// The factory template over a small record of the test's own: loads from
// factory files on a test drive, name order and the enumeration view, the
// load's failures and their messages, and the value kinds every record
// reader shares.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/hash.h"
#include "engine/core/value_string_enum.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/filesystem/host_path.h"
#include "engine/game/zv_factory.h"
#include "engine/lua/lua_script.h"
#include "tests/support/log_capture.h"

using Arvenne::Game::FactoryElement;
using Arvenne::Game::FactoryReport;
using Arvenne::Game::ZVFactory;

QV_VALUE_NAME_TABLE_ENUM(Lantern);
QV_DEFINE_NAME_TABLE(Lantern, QV_PLAIN_ROWS({0, "Red"}, {1, "Green"}, {2, "The end"}))

namespace {

int g_iLiveRecords = 0;

// A record with one required integer, "Size", and an optional text.
struct Crate {
  static constexpr const char* c_pFactoryName = "Crate";
  Crate() { ++g_iLiveRecords; }
  ~Crate() { --g_iLiveRecords; }
  bool Load(const FactoryElement& element, Arvenne::StringId name) {
    m_oName = name;
    element.ReadString("Label", m_sLabel);
    return element.ReadInt("Size", m_iSize, FactoryElement::E_REQUIRED);
  }
  Arvenne::StringId m_oName;
  int32_t m_iSize = 0;
  Arvenne::String m_sLabel;
};

class ZVFactoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_iLiveRecords = 0;
    std::string pattern = (std::filesystem::temp_directory_path() / "arvenne_zvfactory_XXXXXX").string();
    m_sFolder = mkdtemp(pattern.data());
    ASSERT_EQ(Arvenne::Core::FileSystemController::CreateInstance(), 0);
    Arvenne::Core::FileSystemController* files = Arvenne::Core::FileSystemController::GetInstance();
    const Arvenne::Core::PhysicalPath path = Arvenne::Core::HostPath::FromPosix(m_sFolder.c_str());
    ASSERT_EQ(files->Mount(path, Arvenne::Core::E_DEFAULT), 0);
    ASSERT_EQ(files->AddAlias(Arvenne::Core::VirtualPath("TUNING:/"), path), 0);
    ASSERT_EQ(Arvenne::Core::LuaScript::CreateGlobalInstance(), 0);
  }
  void TearDown() override {
    Arvenne::Core::LuaScript::DestroyGlobalInstance();
    Arvenne::Core::FileSystemController::DestroyInstance();
    std::filesystem::remove_all(m_sFolder);
    EXPECT_EQ(g_iLiveRecords, 0);
  }
  void Put(const std::string& name, const std::string& text) {
    std::ofstream(std::filesystem::path(m_sFolder) / name, std::ios::binary) << text;
  }
  static bool Load(ZVFactory<Crate>& factory, const char* file, const char* table, bool addNone = false) {
    return factory.MorphLoadFromFile(Arvenne::String(file), Arvenne::String(table), addNone);
  }
  // The element table of a script text "return {...}".
  static LuaPlus::LuaObject Element(const char* text) {
    Arvenne::Core::LuaScript* script = Arvenne::Core::LuaScript::GetInstance();
    EXPECT_EQ(script->DoString((std::string("TestElement = ") + text).c_str()), 0);
    return script->GetGlobal("TestElement");
  }

  std::string m_sFolder;
};

TEST_F(ZVFactoryTest, RecordsFollowByteOrderAndTheViewNumbersThem) {
  Put("A.CFG", "Crates = { a = { Size = 1 }, B = { Size = 2 }, Zed = { Size = 3 } }");
  ZVFactory<Crate> factory;
  ASSERT_TRUE(Load(factory, "TUNING:/A.CFG", "Crates"));
  ASSERT_EQ(factory.size(), 3);
  const char* const order[3] = {"B", "Zed", "a"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(order[i]);
    EXPECT_STREQ(factory.GetByIndex(uint32_t(i))->m_oName.c_str(), order[i]);
    EXPECT_EQ(factory.GetEnumerators()[i].m_iValue, i);
    EXPECT_EQ(factory.GetEnumerators()[i].m_uiData, 0u);
    EXPECT_STREQ(factory.GetEnumerators()[i].m_Name.c_str(), order[i]);
    EXPECT_STREQ(factory.GetEnumerators()[i].m_Description.c_str(), order[i]);
    EXPECT_EQ(factory.GetHashes()[i], Arvenne::Core::FNVHash(order[i], 0));
    EXPECT_EQ(factory.Find(Arvenne::StringId(order[i])), factory.GetByIndex(uint32_t(i)));
    EXPECT_EQ(factory.IndexOf(Arvenne::StringId(order[i])), i);
  }
  EXPECT_EQ(factory.GetByIndex(3), nullptr);
  EXPECT_EQ(factory.find(Arvenne::StringId("b")), factory.end());
  EXPECT_EQ(factory.FindByName("missing"), nullptr);
  EXPECT_EQ(factory.GetEnumeration().GetElementCount(), 3u);
  EXPECT_STREQ(factory.GetTableName().c_str(), "Crates");
  EXPECT_STREQ(factory.GetFilePath().c_str(), "TUNING:/A.CFG");
}

TEST_F(ZVFactoryTest, LoadOutcomes) {
  Put("EMPTY.CFG", "Empty = {}");
  Put("MIXED.CFG", "Mixed = { X = 5, Good = { Size = 4 }, Bad = { Size = 'big' }, Missing = { Label = 'x' } }");
  Put("BROKEN.CFG", "Broken = {");
  Put("NOTABLE.CFG", "Other = {}");
  struct Case {
    const char* name;
    const char* file;
    const char* table;
    bool result;
    int records;
    int errors;
    const char* message;
  };
  const Case cases[] = {
      {"empty table", "TUNING:/EMPTY.CFG", "Empty", true, 0, 0, ""},
      // A number element is skipped silently; each failing element is
      // reported with its first bad key.
      {"mixed", "TUNING:/MIXED.CFG", "Mixed", true, 1, 4,
       "In factory TUNING:/MIXED.CFG, element Bad failed to load; skipping..."},
      {"missing file", "TUNING:/NONE.CFG", "X", false, 0, 0, "Factory file TUNING:/NONE.CFG does not exist!"},
      {"syntax error", "TUNING:/BROKEN.CFG", "Broken", false, 0, 1, "Error parsing config file TUNING:/BROKEN.CFG"},
      {"no such table", "TUNING:/NOTABLE.CFG", "Crates", false, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    ZVFactory<Crate> factory;
    EXPECT_EQ(Load(factory, c.file, c.table), c.result);
    EXPECT_EQ(factory.size(), c.records);
    const std::string text = log.Take();
    if (*c.message) {
      EXPECT_NE(text.find(c.message), std::string::npos) << text;
    }
    // The Lua host adds its own report of a syntax error.
    if (c.errors != 1) {
      EXPECT_EQ(int(log.Errors().size()), c.errors) << text;
    }
  }
}

TEST_F(ZVFactoryTest, AFailingElementNamesItsFirstBadKey) {
  Put("MIXED.CFG", "Mixed = { Bad = { Size = 'big' }, Missing = { Label = 'x' } }");
  LogCapture log;
  ZVFactory<Crate> factory;
  ASSERT_TRUE(Load(factory, "TUNING:/MIXED.CFG", "Mixed"));
  const std::string text = log.Take();
  EXPECT_NE(text.find("In factory TUNING:/MIXED.CFG, element Bad: \"Size\": is a string, not a number"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("In factory TUNING:/MIXED.CFG, element Missing: \"Size\": missing"), std::string::npos)
      << text;
  // No line number: the value is reported, not where the file holds it.
  EXPECT_EQ(text.find("MIXED.CFG:"), std::string::npos) << text;
}

TEST_F(ZVFactoryTest, ASecondFileAddsAndKeepsTheEarlierRecordOfAName) {
  Put("ONE.CFG", "Crates = { Same = { Size = 1, Label = 'first' }, Only1 = { Size = 5 } }");
  Put("TWO.CFG", "Crates = { Same = { Size = 2, Label = 'second' }, Only2 = { Size = 6 } }");
  ZVFactory<Crate> factory;
  ASSERT_TRUE(Load(factory, "TUNING:/ONE.CFG", "Crates"));
  ASSERT_TRUE(Load(factory, "TUNING:/TWO.CFG", "Crates"));
  ASSERT_EQ(factory.size(), 3);
  EXPECT_STREQ(factory.FindByName("Same")->m_sLabel.c_str(), "first");
  EXPECT_EQ(factory.GetEnumerators().size(), 3);
  EXPECT_EQ(g_iLiveRecords, 3);
}

TEST_F(ZVFactoryTest, AddNoneListsTheNoneEntryFirstAndAtItsPlace) {
  Put("A.CFG", "Crates = { a = { Size = 1 }, B = { Size = 2 }, ['1x'] = { Size = 3 } }");
  ZVFactory<Crate> factory;
  ASSERT_TRUE(Load(factory, "TUNING:/A.CFG", "Crates", true));
  // "<NONE>" sorts after digits, before capitals.
  const char* const items[5] = {"<NONE>", "1x", "<NONE>", "B", "a"};
  ASSERT_EQ(factory.GetEnumerators().size(), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_STREQ(factory.GetEnumerators()[i].m_Name.c_str(), items[i]) << i;
    EXPECT_EQ(factory.GetEnumerators()[i].m_iValue, i);
  }
  EXPECT_EQ(factory.GetHashes()[0], 0u);
  EXPECT_EQ(factory.GetByIndex(1), nullptr);
  EXPECT_STREQ(factory.GetByIndex(2)->m_oName.c_str(), "B");
}

TEST_F(ZVFactoryTest, ValueKindsStoreOnlyValuesOfTheirKind) {
  const LuaPlus::LuaObject table = Element(
      "{ Int = 7.9, Text = 'abc', Flag = true, Wide = L'xy', List = { 'a', 3, 'b' }, Vec = { 1, 2, 3 },"
      " Short = { 4, 5 }, Good = 1, Past = 12, EndRow = 2, Neg = -3.5 }");
  FactoryReport report;
  const FactoryElement element(table, &report);
  int32_t i = -1;
  EXPECT_TRUE(element.ReadInt("Int", i));
  EXPECT_EQ(i, 7);
  EXPECT_TRUE(element.ReadInt("Neg", i));
  EXPECT_EQ(i, -3);
  float f = 0.0f;
  EXPECT_FALSE(element.ReadFloat("Text", f));
  EXPECT_EQ(f, 0.0f);
  Arvenne::String s("keep");
  EXPECT_FALSE(element.ReadString("Int", s));
  EXPECT_STREQ(s.c_str(), "keep");
  EXPECT_TRUE(element.ReadString("Text", s));
  EXPECT_STREQ(s.c_str(), "abc");
  bool b = false;
  EXPECT_TRUE(element.ReadBool("Flag", b));
  EXPECT_TRUE(b);
  Arvenne::WString w;
  EXPECT_FALSE(element.ReadWString("Text", w));
  EXPECT_TRUE(element.ReadWString("Wide", w));
  EXPECT_EQ(w.size(), 2u);
  Arvenne::Array<Arvenne::String> list;
  list.push_back(Arvenne::String("old"));
  EXPECT_TRUE(element.ReadStringList("List", list));
  ASSERT_EQ(list.size(), 2);
  EXPECT_STREQ(list[1].c_str(), "b");
  EXPECT_FALSE(element.ReadStringList("Text", list));
  EXPECT_EQ(list.size(), 2);
  Arvenne::Math::Vector3 v(9.0f, 9.0f, 9.0f);
  EXPECT_TRUE(element.ReadVector("Vec", v));
  EXPECT_EQ(v.z, 3.0f);
  // Fewer than three values overwrite what they have and count as missing.
  EXPECT_FALSE(element.ReadVector("Short", v));
  EXPECT_EQ(v.x, 4.0f);
  EXPECT_EQ(v.y, 5.0f);
  EXPECT_EQ(v.z, 3.0f);
  Lantern lantern;
  EXPECT_TRUE(element.ReadEnum("Good", lantern));
  EXPECT_STREQ(lantern.c_str(), "Green");
  // The end row stands for "not chosen": a file cannot give it. A number
  // past it names no row and is stored as none.
  EXPECT_FALSE(element.ReadEnum("EndRow", lantern));
  EXPECT_STREQ(lantern.c_str(), "The end");
  EXPECT_FALSE(element.ReadEnum("Past", lantern, FactoryElement::E_REQUIRED));
  EXPECT_FALSE(lantern.IsSet());
  EXPECT_STREQ(report.GetKey().c_str(), "Past");
  EXPECT_STREQ(report.GetReason().c_str(), "12 is no Lantern value");
  // Only the first failure is kept.
  EXPECT_FALSE(element.ReadInt("Absent", i, FactoryElement::E_REQUIRED));
  EXPECT_STREQ(report.GetKey().c_str(), "Past");
  // Optional reads note nothing.
  FactoryReport quiet;
  EXPECT_FALSE(FactoryElement(table, &quiet).ReadInt("Absent", i));
  EXPECT_FALSE(quiet.HasFailure());
  // Nested tables name their keys under the parent's.
  const LuaPlus::LuaObject nested = Element("{ Inner = { Deep = 'x' } }");
  FactoryReport nestedReport;
  EXPECT_FALSE(FactoryElement(nested, &nestedReport).Sub("Inner").ReadInt("Deep", i, FactoryElement::E_REQUIRED));
  EXPECT_STREQ(nestedReport.GetKey().c_str(), "Inner.Deep");
}

}  // namespace
