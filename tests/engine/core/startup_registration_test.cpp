#include "engine/core/startup_registration.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/cvar/cvar.h"
#include "engine/cvar/cvar_manager.h"

using namespace Arvenne;
using namespace Arvenne::Core;

namespace StartupTesting {
extern CVar<int> g_iOtherValue;
extern CVar<bool> g_bOtherFlag;
}  // namespace StartupTesting

namespace {

// Registered from this file; the other file registers into the same folders.
CVar<int> s_iThisValue("ThisValue", "Startup.Shared", E_CVAR_FLAG_SETTING, 1, 0, 50);
// Refers to a variable of the other file, which may or may not be built yet.
CVarRef<CVar<int>> s_xOtherRef("Startup.Shared.OtherValue");

int s_iRuns = 0;
QV_STARTUP_FUNCTION(CountThisFile) { ++s_iRuns; }

TEST(StartupRegistration, LibraryRegistrationIsKeptByTheLinkerAndRunBeforeMain) {
  const StartupRegistration::Record* record = StartupRegistration::Find("RegisterLinkedLibraryFixture");
  ASSERT_NE(record, nullptr);
  EXPECT_NE(std::string(record->pFile).find("startup_registration_fixture.cpp"), std::string::npos);
  ICVar* linked = CVarManager::FindCVar("LinkedLibrary.Fixture.Value");
  ASSERT_NE(linked, nullptr);
  EXPECT_STREQ(linked->GetStringValue().c_str(), "17");
  EXPECT_EQ(s_iRuns, 1);
  EXPECT_EQ(StartupRegistration::Find("NeverRegistered"), nullptr);
}

TEST(StartupRegistration, FilesShareFoldersWhateverTheOrderOfTheirStatics) {
  ICVar* shared = CVarManager::FindCVarFolder("Startup.Shared", false);
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(s_iThisValue.GetParent(), shared);
  EXPECT_EQ(StartupTesting::g_iOtherValue.GetParent(), shared);
  EXPECT_EQ(StartupTesting::g_bOtherFlag.GetParent(), CVarManager::FindCVar("Startup.Shared.Deeper"));
  int startupRoots = 0;
  for (ICVar* root : CVarManager::GetGlobals()) startupRoots += std::string(root->GetName()) == "Startup";
  EXPECT_EQ(startupRoots, 1);
}

TEST(StartupRegistration, VariablesHoldDefaultsUntilTheSettingsAreApplied) {
  EXPECT_FALSE(CVarManager::IsInitialized());
  EXPECT_EQ(s_iThisValue.Get(), 1);
  EXPECT_TRUE(StartupTesting::g_bOtherFlag.Get());
  EXPECT_TRUE(StartupTesting::g_bOtherFlag.IsSerializable(true));
  EXPECT_EQ(s_xOtherRef.GetCVar(), nullptr);

  ASSERT_EQ(CVarManager::InitManager("Startup.Shared.ThisValue = 99; Startup.Shared.OtherValue = 3",
                                     "Startup.Shared.Deeper.OtherFlag = false"),
            0);
  EXPECT_EQ(s_iThisValue.Get(), 50);  // clamped to its maximum
  EXPECT_EQ(StartupTesting::g_iOtherValue.Get(), 3);
  EXPECT_FALSE(StartupTesting::g_bOtherFlag.Get());
  EXPECT_EQ(s_xOtherRef.Get(), &StartupTesting::g_iOtherValue);
  CVarManager::DestroyManager();
}

TEST(StartupRegistration, MaskTablesListThreeEntriesPerFlagAndATerminator) {
  const MaskNameTable table({"SHADOW", "FOG", "RAIN"});
  ASSERT_EQ(table.GetCount(), 10u);
  const StringEnumerator* e = table.GetStart();
  const struct {
    int32_t iValue;
    uint64_t uiData;
    const char* pName;
  } expected[] = {{0, 1, "SHADOW"}, {1, 0, "SHADOW_FLAG"}, {0, 0, "SHADOW_IMPL"}, {1, 2, "FOG"},
                  {2, 0, "FOG_FLAG"}, {1, 0, "FOG_IMPL"},      {2, 4, "RAIN"},   {4, 0, "RAIN_FLAG"},
                  {2, 0, "RAIN_IMPL"}, {3, 0, "The end"}};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(e[i].m_iValue, expected[i].iValue) << i;
    EXPECT_EQ(e[i].m_uiData, expected[i].uiData) << i;
    EXPECT_STREQ(e[i].m_Name.c_str(), expected[i].pName) << i;
    EXPECT_STREQ(e[i].m_Description.c_str(), expected[i].pName) << i;
  }
  GenericStringEnum value(table.GetStart(), table.GetCount());
  EXPECT_TRUE(value.SetValue("fog_flag"));
  EXPECT_EQ(value.GetIndex(), 4u);
}

}  // namespace
