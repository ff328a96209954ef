// The game's name tables as a whole: every enumeration's shape, every row
// found by its name and by its value, the end row, and the script names.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "engine/core/string_functions.h"
#include "tests/game/enums/enum_catalogue.h"

using Arvenne::Core::StringEnumeration;
using Arvenne::Core::StringEnumerator;
using HylEnumTest::Catalogue;
using HylEnumTest::EnumCase;

namespace {

// The names the tables hold more than once, each where its table has it.
struct Repeat {
  const char* pClass;
  const char* pName;
};
constexpr Repeat c_aRepeats[] = {
    {"HylPaceNoteWord", ""},
    {"HylChallengeRequest", "/challenges/getPastChallenges"},
    {"HylGuiSound", "GUI/Pop-up"},
    {"HylParticleSpawner", "PARTICLES/VEHICLE/MULTISURFACES/V_Wheel_FX.PKFX/Spawner"},
};

bool MayRepeat(const char* cls, const char* name) {
  for (const Repeat& r : c_aRepeats)
    if (std::string(r.pClass) == cls && std::string(r.pName) == name) return true;
  return false;
}

TEST(GameEnumTables, EachTableHasItsShapeAndClassNames) {
  ASSERT_EQ(Catalogue().size(), 159u);
  std::set<std::string> classes;
  for (const EnumCase& c : Catalogue()) {
    SCOPED_TRACE(c.pClass);
    EXPECT_TRUE(classes.insert(c.pClass).second) << "listed twice";
    EXPECT_STREQ(c.pClassName, c.pClass);
    if (c.pScriptName) {
      EXPECT_STREQ(c.pClassScriptName, c.pScriptName);
      EXPECT_NE(c.pLuaRegister, nullptr);
    } else {
      EXPECT_EQ(c.pClassScriptName, nullptr);
      EXPECT_EQ(c.pLuaRegister, nullptr);
    }
    const StringEnumerator* rows = c.pStart();
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(c.pCount(), c.uiCount);
    ASSERT_GE(c.uiCount, 2u);
    EXPECT_STREQ(rows[0].m_Name.c_str(), c.pFirstName);
    EXPECT_EQ(rows[0].m_iValue, c.iFirstValue);
    EXPECT_STREQ(rows[c.uiCount - 2].m_Name.c_str(), c.pLastName);
    const StringEnumerator& end = rows[c.uiCount - 1];
    EXPECT_STREQ(end.m_Name.c_str(), "The end");
    EXPECT_STREQ(end.m_Description.c_str(), "The end");
    EXPECT_EQ(end.m_uiData, 0u);
    EXPECT_EQ(end.m_iValue, c.iEndValue);
    // The same table however it is reached.
    EXPECT_EQ(c.pStart(), rows);
  }
}

TEST(GameEnumTables, EveryRowIsFoundByItsNameAndByItsValue) {
  for (const EnumCase& c : Catalogue()) {
    SCOPED_TRACE(c.pClass);
    const StringEnumerator* rows = c.pStart();
    ASSERT_EQ(c.pCount(), c.uiCount);
    for (uint32_t i = 0; i < c.uiCount; ++i) {
      const StringEnumerator& row = rows[i];
      SCOPED_TRACE(row.m_Name.c_str());
      ASSERT_TRUE(row.m_Name.IsValid());
      // In every game table the description is the name.
      EXPECT_STREQ(row.m_Description.c_str(), row.m_Name.c_str());
      // By name: the first row of that name, ignoring case.
      uint32_t firstNamed = i;
      for (uint32_t j = 0; j < i; ++j)
        if (Arvenne::Core::StrICmp(rows[j].m_Name.c_str(), row.m_Name.c_str()) == 0) {
          firstNamed = j;
          break;
        }
      if (firstNamed != i) {
        EXPECT_TRUE(MayRepeat(c.pClass, row.m_Name.c_str())) << "repeated name";
      }
      EXPECT_EQ(c.pFindName(row.m_Name.c_str()), rows + firstNamed);
      // By value: assigning it selects the first row holding it.
      uint32_t firstValued = i;
      for (uint32_t j = 0; j < i; ++j)
        if (rows[j].m_iValue == row.m_iValue) {
          firstValued = j;
          break;
        }
      EXPECT_EQ(c.pAssign(row.m_iValue), firstValued);
      EXPECT_EQ(c.pIntValue(i), row.m_iValue);
    }
    EXPECT_EQ(c.pFindName("The end"), rows + c.uiCount - 1);
    EXPECT_EQ(c.pFindName("no such row"), nullptr);
    EXPECT_EQ(c.pIntValue(c.uiCount), -1);
    EXPECT_EQ(c.pIntValue(StringEnumeration::c_uiInvalidIndex), -1);
  }
}

// The names the engine's own tables are published under: every class
// declared over a name table below game/.
std::set<std::string> EngineTableNames() {
  std::set<std::string> names;
  const char* const openers[] = {"NAME_TABLE_ENUM(", "StaticStringEnum<"};
  for (const char* layer : {"engine", "zvr", "racing", "drivers"}) {
    const std::filesystem::path root = std::filesystem::path(ARVENNE_SOURCE_DIR) / layer;
    if (!std::filesystem::exists(root)) continue;
    for (const auto& file : std::filesystem::recursive_directory_iterator(root)) {
      if (file.path().extension() != ".h") continue;
      std::ifstream in(file.path());
      std::stringstream text;
      text << in.rdbuf();
      const std::string source = text.str();
      for (const char* opener : openers)
        for (size_t at = source.find(opener); at != std::string::npos; at = source.find(opener, at + 1)) {
          size_t begin = at + std::strlen(opener);
          while (begin < source.size() && source[begin] == ' ') ++begin;
          size_t end = begin;
          while (end < source.size() && (std::isalnum(static_cast<unsigned char>(source[end])) || source[end] == '_'))
            ++end;
          if (end > begin) names.insert(source.substr(begin, end - begin));
        }
    }
  }
  return names;
}

TEST(GameEnumTables, ScriptNamesAreUniqueAndNoneIsAnEngineTables) {
  const std::set<std::string> engine = EngineTableNames();
  // The scan does see the engine's tables.
  ASSERT_TRUE(engine.count("LaunchMode"));
  ASSERT_TRUE(engine.count("SelectiveLoadMask"));
  std::set<std::string> scripts;
  for (const EnumCase& c : Catalogue()) {
    if (!c.pScriptName) continue;
    SCOPED_TRACE(c.pClass);
    EXPECT_TRUE(scripts.insert(c.pScriptName).second) << "published twice under " << c.pScriptName;
    EXPECT_FALSE(engine.count(c.pScriptName)) << c.pScriptName;
  }
  EXPECT_TRUE(scripts.count("HylTimeofDay"));
  EXPECT_FALSE(scripts.count("HylTimeOfDay"));
}

}  // namespace
