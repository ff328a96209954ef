#include "engine/cvar/menu_debug.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/cvar/cvar_test_support.h"
#include "tests/support/log_capture.h"

using namespace Arvenne;
using namespace Arvenne::Core;
using namespace Arvenne::Core::MenuDebug;

namespace {

class MenuDebugTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Create(), 0);
    SetEnable(true);
  }
  void TearDown() override { Destroy(); }

  // Sends a command past the repeat delay.
  static void Send(Command command) {
    Update(1.0f);
    SendCommand(command, false);
  }
  static std::string Text(const Value* value, bool withName = false) {
    char buffer[256];
    value->Format(buffer, sizeof(buffer), withName);
    return buffer;
  }
  static Value* Child(const char* name) {
    for (Value* child = GetCurrentParentValue()->m_pFirstChild; child != nullptr; child = child->m_pNext)
      if (child->m_sName == name) return child;
    return nullptr;
  }
};

int g_iCalls = 0;
void CountCall(const String&, void*, void*) { ++g_iCalls; }

TEST_F(MenuDebugTest, CreateAddsTheMenusOwnSettings) {
  EXPECT_TRUE(IsInitialized());
  EXPECT_TRUE(IsUsingImGui());
  SetEnable(false);
  EXPECT_FALSE(SendCommand(E_COMMAND_DOWN, true));
  ASSERT_EQ(GetNbValue(), 3);
  Value* menu = GetRootValue()->m_pFirstChild;
  EXPECT_EQ(menu->m_sName, "MenuDebug");
  EXPECT_EQ(menu->m_eType, uint32_t(E_TYPE_DIRECTORY));
  EXPECT_EQ(menu->m_iDescendantCount, 2);
  EXPECT_EQ(Text(menu->m_pFirstChild, true), "Input delay : 0.130000");
  EXPECT_EQ(menu->m_pFirstChild->m_iLevel, 1);
  EXPECT_EQ(Text(menu->m_pFirstChild->m_pNext, true), "Use ImGui : <ON>");
  EXPECT_EQ(GetSelectedValue(), menu);
}

TEST_F(MenuDebugTest, PoolOf2048EntriesRefusesTheNextWithAnError) {
  static int values[c_iPoolSize];
  int added = 0;
  while (AddInt("N", &values[added], 0, 10, 1)) ++added;
  EXPECT_EQ(added, c_iPoolSize - 3);
  LogCapture log;
  EXPECT_FALSE(AddBool("Extra", nullptr));
  EXPECT_FALSE(OpenDirectory("Dir"));
  ASSERT_EQ(log.Errors().size(), 2u);
  EXPECT_EQ(log.Errors()[0], "Cannot add Extra to MenuDebug, no more room available");
  EXPECT_EQ(GetNbValue(), c_iPoolSize);
  EXPECT_EQ(GetRootValue()->m_iDescendantCount, c_iPoolSize);
}

TEST_F(MenuDebugTest, DirectoriesAreReusedButEntriesMayRepeat) {
  bool a = false, b = true;
  ASSERT_TRUE(OpenDirectory("Render"));
  EXPECT_EQ(GetCurrentParentValue()->m_sName, "Render");
  EXPECT_TRUE(AddBool("Show", &a));
  EXPECT_TRUE(AddBool("Show", &b));
  CloseDirectory();
  ASSERT_TRUE(OpenDirectory("Render"));
  EXPECT_EQ(GetChildCount(), 2);
  CloseDirectory();
  EXPECT_TRUE(DirectoryExists("Render"));
  EXPECT_FALSE(DirectoryExists("Show"));
  EXPECT_EQ(GetChildCount(), 2);  // "MenuDebug" and "Render"
}

TEST_F(MenuDebugTest, IntegersWrapFloatsClampAndFactorsScaleTheStep) {
  int count = 0;
  float ratio = 0.0f;
  AddInt("Count", &count, -5, 20, 1);
  AddFloat("Ratio", &ratio, 0.0f, 1.0f, 0.25f);
  Value* countEntry = Child("Count");
  Value* ratioEntry = Child("Ratio");
  const struct {
    Value* pEntry;
    bool bIncrease;
    float fFactor;
    float fBefore;
    float fAfter;
  } cases[] = {
      {countEntry, true, 1.0f, 20, -5},   {countEntry, false, 1.0f, -5, 20}, {countEntry, true, 0.1f, 3, 3},
      {countEntry, true, 10.0f, 3, 13},   {countEntry, false, 10.0f, 3, 20}, {ratioEntry, true, 1.0f, 1.0f, 1.0f},
      {ratioEntry, true, 1.0f, 0.5f, 0.75f}, {ratioEntry, false, 10.0f, 0.5f, 0.0f},
  };
  for (const auto& c : cases) {
    if (c.pEntry == countEntry) count = int(c.fBefore); else ratio = c.fBefore;
    if (c.bIncrease) c.pEntry->Increase(c.fFactor); else c.pEntry->Decrease(c.fFactor);
    EXPECT_EQ(c.pEntry == countEntry ? float(count) : ratio, c.fAfter)
        << c.pEntry->m_sName.c_str() << " " << c.fBefore << " x" << c.fFactor;
  }
  int64_t big = INT64_MAX - 1;
  AddInt64("Big", &big, -3, INT64_MAX, 5);
  Child("Big")->Increase(1.0f);
  EXPECT_EQ(big, -3);  // past the type counts as past the maximum
}

TEST_F(MenuDebugTest, NavigationWrapsBothWaysAndSkipsHiddenEntries) {
  int a = 1, hidden = 0, c = 3;
  AddInt("A", &a, 0, 9, 1);
  AddInt("Hidden", &hidden, 0, 9, 1, nullptr, nullptr, true);
  AddInt("C", &c, 0, 9, 1);
  // Visible order: MenuDebug (closed), A, C.
  EXPECT_EQ(FindVisibleValue(2)->m_sName, "A");
  EXPECT_EQ(FindVisibleValue(3)->m_sName, "C");
  EXPECT_EQ(FindVisibleValue(4), nullptr);

  Send(E_COMMAND_UP);  // from position 1 to the last
  EXPECT_EQ(GetSelectedValue()->m_sName, "C");
  EXPECT_EQ(GetSelectedLevel(), 3);
  Send(E_COMMAND_DOWN);  // past the last: the root's first child at level 0
  EXPECT_EQ(GetSelectedValue()->m_sName, "MenuDebug");
  EXPECT_EQ(GetSelectedLevel(), 0);
  Send(E_COMMAND_DOWN);
  EXPECT_EQ(GetSelectedLevel(), 1);
  hidden = 5;
  Send(E_COMMAND_DOWN);
  Send(E_COMMAND_DOWN);
  EXPECT_EQ(GetSelectedValue()->m_sName, "Hidden");

  SetInvertDirection(true);
  Send(E_COMMAND_UP);
  EXPECT_EQ(GetSelectedValue()->m_sName, "C");
  Send(E_COMMAND_UP);  // past the last: back to the first
  EXPECT_EQ(GetSelectedLevel(), 0);
  Send(E_COMMAND_DOWN);  // before the first: the last
  EXPECT_EQ(GetSelectedValue()->m_sName, "C");
  SetInvertDirection(false);
}

TEST_F(MenuDebugTest, RepeatedCommandsWaitForTheInputDelay) {
  int a = 0, b = 0;
  AddInt("A", &a, 0, 9, 1);
  AddInt("B", &b, 0, 9, 1);
  Send(E_COMMAND_DOWN);
  ASSERT_EQ(GetSelectedValue()->m_sName, "A");
  EXPECT_TRUE(SendCommand(E_COMMAND_DOWN, false));
  EXPECT_EQ(GetSelectedValue()->m_sName, "A");  // ignored: too soon
  EXPECT_TRUE(SendCommand(E_COMMAND_UP, false));
  EXPECT_EQ(GetSelectedValue()->m_sName, "MenuDebug");  // another command is not held back
  EXPECT_TRUE(SendCommand(E_COMMAND_UP, true));  // forced although repeated: wraps to the last
  EXPECT_EQ(GetSelectedValue()->m_sName, "B");
}

TEST_F(MenuDebugTest, ValidatingABoolTogglesItAndNotifiesTwice) {
  bool wireframe = false;
  AddBool("Wireframe", &wireframe, &CountCall);
  Send(E_COMMAND_DOWN);
  ASSERT_EQ(GetSelectedValue()->m_sName, "Wireframe");
  g_iCalls = 0;
  SendCommand(E_COMMAND_VALIDATE, true);
  EXPECT_TRUE(wireframe);
  EXPECT_EQ(g_iCalls, 2);
  g_iCalls = 0;
  Send(E_COMMAND_DECREASE);
  EXPECT_FALSE(wireframe);
  EXPECT_EQ(g_iCalls, 2);
  // Validating a directory opens it, and its children join the visible order.
  Send(E_COMMAND_UP);
  SendCommand(E_COMMAND_VALIDATE, true);
  EXPECT_TRUE(GetRootValue()->m_pFirstChild->m_bOpen);
  EXPECT_EQ(FindVisibleValue(2)->m_sName, "Input delay");
}

TEST_F(MenuDebugTest, SavedEntriesReadTheirSettingsWithTheRightTypeOnly) {
  bool show = false, wrong = false;
  int level = 1;
  Math::Vector3 offset{0.0f, 0.0f, 0.0f};
  CVarTesting::Quality quality;
  ASSERT_TRUE(OpenDirectory("Render"));
  ASSERT_TRUE(OpenDirectory("Debug"));
  AddBool("Show", &show, &CountCall, nullptr, true);
  AddBool("Wrong", &wrong, &CountCall, nullptr, true);
  AddInt("Level", &level, 0, 10, 1, &CountCall, nullptr, false, E_DISP_DEFAULT, true);
  CloseDirectory();
  CloseDirectory();
  g_iCalls = 0;
  InitSavedValuesFromString(
      "MenuDebugSettings = { Render = { Debug = { Show = true, Wrong = 1, Level = 7, Late = 3 },"
      " [\"Off set\"] = { Vector = { y = 2.5 } }, Quality = \"HIGH\" } }");
  EXPECT_TRUE(show);
  EXPECT_FALSE(wrong);
  EXPECT_EQ(level, 7);
  EXPECT_EQ(g_iCalls, 2);

  // Entries added after the file was read take their value at once.
  ASSERT_TRUE(OpenDirectory("Render"));
  EXPECT_TRUE(AddVector3("Off set", &offset, -5.0f, 5.0f, 0.5f, nullptr, nullptr, false, true));
  EXPECT_TRUE(AddStringEnum("Quality", &quality, nullptr, nullptr, true));
  CloseDirectory();
  EXPECT_EQ(offset.y, 2.5f);
  EXPECT_EQ(quality.GetIndex(), 2u);
}

TEST_F(MenuDebugTest, MissingSettingsFileKeepsDefaults) {
  LogCapture log;
  InitSavedValues();
  EXPECT_NE(log.Take().find("COMMON:/Settings/MenuDebug.cfg not found, menu debug will keep default values"),
            std::string::npos);
}

TEST_F(MenuDebugTest, SearchShowsMatchingSubtreesAndAncestors) {
  bool a = false, b = false, c = false;
  OpenDirectory("Grid options");
  AddBool("Size", &a);
  CloseDirectory();
  OpenDirectory("View");
  AddBool("Show grid", &b);
  AddBool("Other", &c);
  CloseDirectory();
  std::strcpy(GetSearchString(), "grid");
  UpdateSearch();
  OpenDirectory("Grid options");
  EXPECT_FALSE(GetCurrentParentValue()->IsHidden(true));
  EXPECT_FALSE(Child("Size")->IsHidden(true));
  CloseDirectory();
  OpenDirectory("View");
  EXPECT_FALSE(GetCurrentParentValue()->IsHidden(true));
  EXPECT_FALSE(Child("Show grid")->IsHidden(true));
  EXPECT_TRUE(Child("Other")->IsHidden(true));
  EXPECT_FALSE(Child("Other")->IsHidden(false));
  // A new entry is matched as it comes, and lights its ancestors.
  AddBool("Grid colour", &c);
  CloseDirectory();
  EXPECT_TRUE(Child("MenuDebug")->IsHidden(true));
}

TEST_F(MenuDebugTest, FormatsFollowTheEntryKindAndDisplayFormat) {
  int bytes = 1536;
  int64_t mega = 3 * 1048576;
  bool on = true;
  int index = 1;
  AddInt("Kilo", &bytes, 0, 1 << 30, 1, nullptr, nullptr, false, E_DISP_KILOBYTES);
  AddInt("Bytes", &bytes, 0, 1 << 30, 1, nullptr, nullptr, false, E_DISP_BYTES);
  AddInt64("Mega", &mega, 0, INT64_MAX, 1, nullptr, nullptr, false, E_DISP_MEGABYTES);
  AddInt("Odd", &bytes, 0, 10, 1, nullptr, nullptr, false, eDispFormat(7));
  AddBool("Wireframe", &on);
  Combo* combo = AddCombo("Mode", &index);
  ASSERT_NE(combo, nullptr);
  combo->AddEntry("Lit");
  combo->AddEntry("Unlit");
  OpenDirectory("Render");
  CloseDirectory();
  AddFunc("Reload", [] {});

  EXPECT_EQ(Text(Child("Kilo")), "1.500 KB");
  EXPECT_EQ(Text(Child("Bytes"), true), "Bytes : 1536 B");
  EXPECT_EQ(Text(Child("Mega")), "3.000 MB");
  EXPECT_EQ(Text(Child("Wireframe"), true), "Wireframe : <ON>");
  EXPECT_EQ(Text(Child("Mode")), "Unlit");
  index = 2;
  EXPECT_EQ(Text(Child("Mode")), "!<ERROR>!");
  EXPECT_EQ(Text(Child("Render")), "[Render]");
  EXPECT_EQ(Text(Child("Render"), true), "[Render]");
  Child("Render")->m_bOpen = true;
  EXPECT_EQ(Text(Child("Render"), true), "+ Render");
  EXPECT_EQ(Text(Child("Reload"), true), "Reload");
  LogCapture log;
  EXPECT_EQ(Text(Child("Odd")), "1536");
  EXPECT_NE(log.Take().find("Unknown int format"), std::string::npos);

  char small[6];
  Child("Bytes")->Format(small, sizeof(small), true);
  EXPECT_STREQ(small, "Bytes");
}

TEST_F(MenuDebugTest, RemovingASubtreeReturnsItsEntriesToThePool) {
  bool a = false, b = false;
  OpenDirectory("Tools");
  OpenDirectory("Inner");
  AddBool("A", &a);
  AddBool("B", &b);
  CloseDirectory();
  CloseDirectory();
  EXPECT_EQ(GetNbValue(), 7);
  EXPECT_EQ(GetRootValue()->m_iDescendantCount, 7);
  Remove("Tools");
  EXPECT_EQ(GetNbValue(), 3);
  EXPECT_EQ(GetRootValue()->m_iDescendantCount, 3);
  EXPECT_FALSE(DirectoryExists("Tools"));
  Remove("Missing");
  EXPECT_EQ(GetNbValue(), 3);

  Math::Vector3 v{1, 2, 3};
  EXPECT_TRUE(AddVector3("Pos", &v, 0, 10, 1));
  EXPECT_EQ(GetNbValue(), 7);
  RemoveVector3("Pos");
  EXPECT_EQ(GetNbValue(), 4);
  EXPECT_TRUE(DirectoryExists("Pos"));
}

TEST_F(MenuDebugTest, HoldersRemoveTheirEntryWhenTheyGo) {
  {
    MenuDebugInt level("Level", 3, 0, 5);
    EXPECT_EQ(int(level), 3);
    ASSERT_NE(Child("Level"), nullptr);
    Child("Level")->Increase(1.0f);
    EXPECT_EQ(int(level), 4);
    MenuDebugFloat scale("Scale", 1.0f, 0.0f, 2.0f, 0.5f);
    MenuDebugBool flag("Flag", true);
    EXPECT_EQ(GetNbValue(), 6);
  }
  EXPECT_EQ(GetNbValue(), 3);
  EXPECT_EQ(Child("Level"), nullptr);
}

TEST_F(MenuDebugTest, CombosHoldSixtyFourLabelsAndEnumerationsWrap) {
  int index = 0;
  Combo* combo = AddCombo("Combo", &index);
  for (int i = 0; i < c_iMaxComboEntries; ++i) EXPECT_TRUE(combo->AddEntry("x"));
  EXPECT_FALSE(combo->AddEntry("one too many"));
  EXPECT_FALSE(combo->IsIndexValid(64));
  Child("Combo")->Decrease(1.0f);
  EXPECT_EQ(index, 63);
  Child("Combo")->Increase(1.0f);
  EXPECT_EQ(index, 0);

  CVarTesting::Quality quality(2);
  AddStringEnum("Quality", &quality);
  Child("Quality")->Increase(1.0f);
  EXPECT_EQ(quality.GetIndex(), 0u);
  Child("Quality")->Decrease(1.0f);
  EXPECT_EQ(quality.GetIndex(), 2u);
  EXPECT_EQ(Text(Child("Quality")), "high");
}

TEST_F(MenuDebugTest, CallbackEntriesKeepTheirOwnReference) {
  struct Counter : CallbackBase {
    int* pCount;
    explicit Counter(int* count) : pCount(count) {}
    int Call() override { return ++*pCount, 0; }
  };
  int calls = 0;
  Counter* counter = QV_NEW(Memory::OT_CoreLib) Counter(&calls);
  EXPECT_TRUE(AddCallback("Run", StrongPtr<CallbackBase>(counter)));
  EXPECT_EQ(counter->GetNbStrongRefs(), 1);
  Send(E_COMMAND_DOWN);
  SendCommand(E_COMMAND_VALIDATE, true);
  EXPECT_EQ(calls, 1);
}

}  // namespace

TEST_F(MenuDebugTest, IntegersWithoutStepAreReadOnlyEvenOutOfRange) {
  int64_t big = 3221225472;
  int small = -5;
  ASSERT_TRUE(AddInt64("Big", &big, 0, 2147483647, 0));
  ASSERT_TRUE(AddInt("Small", &small, 0, 100, 0));
  for (Value* value = GetRootValue()->m_pFirstChild; value != nullptr; value = value->m_pNext) {
    value->Increase(1.0f);
    value->Decrease(1.0f);
  }
  EXPECT_EQ(big, 3221225472);
  EXPECT_EQ(small, -5);
}
