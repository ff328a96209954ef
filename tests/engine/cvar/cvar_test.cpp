#include "engine/cvar/cvar.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/cvar/cvar_test_support.h"
#include "tests/support/log_capture.h"

using namespace Arvenne;
using namespace Arvenne::Core;
using CVarTesting::Quality;

namespace {

using CVarTest = CVarTesting::Fixture;

ICVar* Find(const char* path) { return CVarManager::FindCVar(path); }

TEST_F(CVarTest, DottedFolderPathCreatesItsFolderChainOnce) {
  // A root of its own: the engine registers variables of its own under "Engine".
  CVar<int> count("LightCount", "Sample.Renderer.Shadow", E_CVAR_FLAG_SETTING, 80);
  ICVar* engine = Find("Sample");
  ICVar* renderer = Find("Sample.Renderer");
  ICVar* shadow = Find("Sample.Renderer.Shadow");
  ASSERT_NE(engine, nullptr);
  ASSERT_NE(renderer, nullptr);
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(engine->GetType(), E_CVAR_TYPE_FOLDER);
  EXPECT_EQ(renderer->GetParent(), engine);
  EXPECT_EQ(shadow->GetParent(), renderer);
  EXPECT_EQ(count.GetParent(), shadow);
  EXPECT_EQ(Find("Sample.Renderer.Shadow.LightCount"), &count);
  EXPECT_STREQ(count.GetFullPath().c_str(), "Sample.Renderer.Shadow.LightCount");

  CVar<bool> other("CreateSSAO", "Sample.Renderer", E_CVAR_FLAG_SETTING, true);
  EXPECT_EQ(other.GetParent(), renderer);
  EXPECT_EQ(renderer->GetChildrensConst()->size(), 2);
  EXPECT_EQ(engine->GetChildrensConst()->size(), 1);
}

TEST_F(CVarTest, RegistrationReadsBackTypeLimitsDefaultsAndFlags) {
  CVar<int> ranged("Ranged", "Startup", 0, 11, 11, 12);
  EXPECT_EQ(ranged.Get(0), 11);
  EXPECT_EQ(ranged.Get(1), 11);
  EXPECT_EQ(ranged.GetSetting(), 11);
  EXPECT_EQ(ranged.GetSettingSplit(), 11);
  EXPECT_EQ(ranged.GetOverride(0), 11);
  EXPECT_EQ(ranged.GetOverride(1), 11);
  EXPECT_EQ(ranged.GetDebugValue(), 11);
  EXPECT_EQ(ranged.GetGameplay(0), 12);
  EXPECT_EQ(ranged.GetGameplay(1), 12);
  EXPECT_EQ(ranged.GetGameplayStartValue(), 12);
  ASSERT_NE(ranged.GetMin(), nullptr);
  EXPECT_EQ(*ranged.GetMin(), 11);
  EXPECT_EQ(*ranged.GetMax(), 12);
  EXPECT_EQ(ranged.GetTypeSize(), 4);
  EXPECT_EQ(*ranged.GetCameraForDebug(), -1);

  CVar<bool> plain("Plain", "Startup", 0, false);
  EXPECT_TRUE(plain.GetGameplay(0));
  EXPECT_TRUE(plain.GetGameplay(1));
  EXPECT_EQ(plain.GetMin(), nullptr);
  EXPECT_EQ(plain.GetMax(), nullptr);
  EXPECT_EQ(plain.GetTypeSize(), 1);

  CVar<unsigned int> wide("Wide", "Startup", 0, 3u);
  EXPECT_EQ(wide.GetGameplay(0), 4294967295u);
  CVar<float> real("Real", "Startup", 0, 0.5f);
  EXPECT_EQ(real.GetGameplay(0), 3.4028235e38f);

  CVar<int> user("User", "Startup", E_CVAR_FLAG_USER_SETTING, 0);
  EXPECT_EQ(user.GetFlag(), uint32_t(E_CVAR_FLAG_SETTING | E_CVAR_FLAG_USER_SETTING));
  EXPECT_STREQ(user.GetFlagsAsString().c_str(), "E_CVAR_FLAG_SETTING\nE_CVAR_FLAG_USER_SETTING");
  CVar<int> all("All", "Startup", 0x7F, 0);
  EXPECT_STREQ(all.GetFlagsAsString().c_str(),
               "E_CVAR_FLAG_SETTING\nE_CVAR_FLAG_USER_SETTING\nE_CVAR_FLAG_CONST\nE_CVAR_FLAG_DEPRECATED\n"
               "E_CVAR_FLAG_PER_CAMERA\nE_CVAR_FLAG_MODIFIABLE\nE_CVAR_FLAG_WARNING_NOT_SET");
}

TEST_F(CVarTest, LongNamesAreCutTo63Characters) {
  const std::string name(70, 'n');
  CVar<int> variable(name.c_str(), "Names", 0, 1);
  EXPECT_EQ(std::string(variable.GetName()), std::string(63, 'n'));
}

TEST_F(CVarTest, FolderPathThroughAVariableGivesARootVariable) {
  CVar<int> leaf("Leaf", "Tree", 0, 1);
  CVar<int> orphan("Orphan", "Tree.Leaf", 0, 2);
  EXPECT_EQ(orphan.GetParent(), nullptr);
  EXPECT_EQ(Find("Orphan"), &orphan);
  EXPECT_EQ(CVarManager::FindCVarFolder("Tree.Leaf", true), nullptr);
}

TEST_F(CVarTest, LayersCombineDebugOverOverrideOverCappedSetting) {
  CVar<int> v("Layered", "Game", E_CVAR_FLAG_SETTING | E_CVAR_FLAG_MODIFIABLE | E_CVAR_FLAG_PER_CAMERA, 8);
  v.SetGameplayValue(0, 4);
  v.SetGameplayValue(1, 4);
  EXPECT_EQ(v.Get(0), 4);
  v.SetOverrideValue(0, 10);
  EXPECT_EQ(v.Get(0), 10);
  EXPECT_EQ(v.Get(1), 4);

  v.SetDebugValue(1);
  v.SetDebugEnable(true);
  EXPECT_EQ(v.Get(0), 1);
  EXPECT_EQ(v.Get(1), 1);
  v.SetCameraDebug(1);
  EXPECT_EQ(v.Get(0), 10);
  EXPECT_EQ(v.Get(1), 1);
  v.SetDebugEnable(false);
  v.ClearOverride(0);
  v.ResetGameplayValue(0);
  EXPECT_EQ(v.Get(0), 8);

  // Without MODIFIABLE, neither the cap nor the override applies.
  CVar<int> fixed("Fixed", "Game", E_CVAR_FLAG_SETTING, 8);
  fixed.SetGameplayValue(0, 4);
  fixed.SetOverrideValue(0, 10);
  EXPECT_EQ(fixed.Get(), 8);
}

TEST_F(CVarTest, SplitSettingLowersOnlyDuringSplitScreen) {
  ASSERT_EQ(CVarManager::InitManager("", ""), 0);
  CVar<bool> flag("X", "A.B", E_CVAR_FLAG_SETTING | E_CVAR_FLAG_LATE_SETTING, false);
  ASSERT_EQ(CVarManager::LoadFromString("A.B.X = true; A.B.Split.X = false;", false), 0);
  EXPECT_TRUE(flag.HasSplitSetting());
  EXPECT_TRUE(flag.Get());
  CVarManager::ChangeSplit(true);
  EXPECT_FALSE(flag.Get());
  CVarManager::ChangeSplit(false);
  EXPECT_TRUE(flag.Get());
}

TEST_F(CVarTest, ConstVariableChangesOnlyWhileSettingsLoad) {
  CVar<int> locked("Locked", "Consts", E_CVAR_FLAG_SETTING | E_CVAR_FLAG_CONST, 3);
  locked = 9;
  EXPECT_EQ(locked.Get(), 3);
  ASSERT_EQ(CVarManager::InitManager("Consts.Locked = 5", ""), 0);
  EXPECT_EQ(locked.Get(), 5);
}

TEST_F(CVarTest, AssignmentClampsToTheLimitsWithAWarning) {
  CVar<float> ratio("Ratio", "Limits", 0, 0.5f, 0.0f, 1.0f);
  LogCapture log;
  ratio = 1.5f;
  EXPECT_EQ(ratio.Get(), 1.0f);
  ratio = -2.0f;
  EXPECT_EQ(ratio.Get(), 0.0f);
  const std::string text = log.Take();
  EXPECT_EQ(CountOccurrences(text, "CVar 'Ratio' new value is upper than maximum value, clamp it"), 1);
  EXPECT_EQ(CountOccurrences(text, "CVar 'Ratio' new value is lower than minimum value, clamp it"), 1);

  CVar<String> word("Word", "Limits", 0, String("m"), String("b"), String("y"));
  word = "z";
  EXPECT_STREQ(word.Get().c_str(), "y");
  // Assignment from code changes the current value only.
  EXPECT_STREQ(word.GetSetting().c_str(), "m");
}

TEST_F(CVarTest, EmptyFoldersGoAwayUnlessReferenced) {
  {
    auto* variable = new CVar<int>("Only", "A.B", 0, 1);
    ASSERT_NE(Find("A.B"), nullptr);
    delete variable;
    EXPECT_EQ(Find("A"), nullptr);
  }
  CVarFolderRef keep("A.B");
  {
    CVar<int> variable("Only", static_cast<ICVar*>(keep), 0, 1);
    EXPECT_EQ(variable.GetParent(), Find("A.B"));
  }
  EXPECT_NE(Find("A.B"), nullptr);
}

TEST_F(CVarTest, DeletingAFolderHandsItsChildrenToItsParent) {
  CVar<int> deep("Deep", "P.Q", 0, 1);
  ICVar* q = Find("P.Q");
  delete q;
  EXPECT_EQ(deep.GetParent(), Find("P"));
  EXPECT_EQ(Find("P.Deep"), &deep);
}

TEST_F(CVarTest, OnChangeDoesNotReenterAndCallbackSeesTheSplit) {
  CVar<int> v("Watched", "Events", E_CVAR_FLAG_SETTING | E_CVAR_FLAG_MODIFIABLE, 5);
  int raised = 0;
  v.GetEventOnChange().Add(NewCallback<ICVar*>([&](ICVar*) {
    ++raised;
    v = 7;  // raises again from inside the listener
    return 0;
  }));
  v = 6;
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(v.Get(), 7);

  std::string calls;
  v.SetCVarCallback(NewCallback<const CVarInfo&>([&](const CVarInfo& info) {
    calls += std::to_string(info.uiSplit);
    EXPECT_EQ(info.pCVar, &v);
    return 0;
  }));
  v.SetGameplayValue(1, 2);  // split 1 goes from 5 to 2
  v.SetGameplayValue(1, 2);  // no change, no call
  EXPECT_EQ(calls, "1");
  v.SetCVarCallback(v.GetCVarCallback());  // the same callback again stays valid
  v.SetGameplayValue(1, 3);
  EXPECT_EQ(calls, "11");
}

TEST_F(CVarTest, ValuesTextShowsEveryLayer) {
  CVar<int> v("Text", "Dump", E_CVAR_FLAG_MODIFIABLE | E_CVAR_FLAG_PER_CAMERA, 3);
  v.SetGameplayValue(1, 2);
  EXPECT_STREQ(v.GetValuesAsString().c_str(),
               "Current[ 3 ] [ 2 ] \nSetting[ 3 ]\nSettingSplit[ 3 ]\n"
               "Gameplay[ 2147483647 ] [ 2 ] \nOverride[ 3 ] [ 3 ] \nDebug[ 3 ]\n");
  CVar<bool> b("Flag", "Dump", 0, true);
  EXPECT_STREQ(b.GetValuesAsString().c_str(), "Current[ true ]\nSetting[ true ]\nSettingSplit[ true ]\n\nDebug[ true ]\n");
}

TEST_F(CVarTest, StringValueIsParsedOrRefusedWithAnError) {
  CVar<int> v("Parsed", "Text", E_CVAR_FLAG_SETTING, 1, 0, 100);
  EXPECT_TRUE(v.SetStringValue("42"));
  EXPECT_EQ(v.Get(), 42);
  LogCapture log;
  EXPECT_FALSE(v.SetStringValue("abc"));
  EXPECT_EQ(v.Get(), 42);
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_EQ(log.Errors()[0], "Invalid CVar value 'abc' for CVar 'Parsed'");
  EXPECT_STREQ(v.GetStringValue().c_str(), "1");  // the setting's text
}

TEST_F(CVarTest, EnumerationVariableLoadsAndSavesByName) {
  CVarEnum<Quality> q("Quality", "Gfx", E_CVAR_FLAG_SETTING | E_CVAR_FLAG_USER_SETTING, Quality(1));
  EXPECT_EQ(q.GetType(), E_CVAR_TYPE_ENUM);
  EXPECT_EQ(q.GetGameplay(0).GetIndex(), 3u);  // the terminator's row caps nothing
  Array<String> names;
  q.FillPossibleValues(&names);
  ASSERT_EQ(names.size(), 3);
  EXPECT_STREQ(names[2].c_str(), "high");

  ASSERT_EQ(CVarManager::LoadFromString("Gfx.Quality = \"HIGH\"", false), 0);
  EXPECT_EQ(q.Get().GetIndex(), 2u);
  ASSERT_EQ(CVarManager::LoadFromString("Gfx.Quality = \"ultra\"", false), 0);
  EXPECT_EQ(q.Get().GetIndex(), 2u);  // an unknown name counts as absent
  String saved;
  ASSERT_EQ(CVarManager::SaveToString(saved, true), 0);
  EXPECT_NE(std::string(saved.c_str()).find("Gfx.Quality = \"high\";\n"), std::string::npos);
  EXPECT_TRUE(q.SetStringValue("low"));
  EXPECT_EQ(q.Get().GetIndex(), 0u);
}

TEST_F(CVarTest, DeferredHandleResolvesWhenTheManagerStarts) {
  CVarRef<CVar<int>> early("Later.Value");
  EXPECT_TRUE(CVarRefBase::NeedDeferredInit());
  EXPECT_EQ(early.GetCVar(), nullptr);
  CVar<int> later("Value", "Later", 0, 4);
  ASSERT_EQ(CVarManager::InitManager("", ""), 0);
  EXPECT_EQ(early.Get(), &later);
  CVarRef<CVar<int>> now("Later.Value");
  EXPECT_EQ(now.Get(), &later);
  CVarRef<CVar<float>> wrongType("Later.Value");
  EXPECT_EQ(wrongType.Get(), nullptr);
}

TEST_F(CVarTest, VariableMadeAfterStartLoadsOnlyWithTheLateFlag) {
  ASSERT_EQ(CVarManager::InitManager("Late.A = 3; Late.B = 4; Top = 6", "Late.A = 5"), 0);
  CVar<int> a("A", "Late", E_CVAR_FLAG_USER_SETTING | E_CVAR_FLAG_LATE_SETTING, 0);
  CVar<int> b("B", "Late", E_CVAR_FLAG_SETTING, 0);
  CVar<int> top("Top", static_cast<ICVar*>(nullptr), E_CVAR_FLAG_SETTING | E_CVAR_FLAG_LATE_SETTING, 0);
  EXPECT_EQ(a.Get(), 5);  // engine value, then the user's
  EXPECT_EQ(b.Get(), 0);
  EXPECT_FALSE(b.IsSerializable(false));
  EXPECT_EQ(top.Get(), 6);
}

}  // namespace

#include "engine/filesystem/memory_file.h"

namespace {

TEST_F(CVarTest, SettingsTravelThroughAFileAsTypedValues) {
  CVar<float> real("Real", "Binary", E_CVAR_FLAG_SETTING, 2.5f);
  CVar<String> text("Text", "Binary", E_CVAR_FLAG_SETTING, String("words"));
  CVarEnum<Quality> quality("Quality", "Binary", E_CVAR_FLAG_SETTING, Quality(2));
  StrongPtr<MemoryFile> file(MemoryFile::New());
  MemoryFile::Desc desc;
  ASSERT_EQ(file->Create(&desc), 0);
  real.Write(*file);
  text.Write(*file);
  quality.Write(*file);
  real.SetSetting(0.0f);
  text.SetSetting("");
  quality.SetSetting(Quality(0));
  file->Seek(0, VirtualFile::FROM_START);
  real.Read(*file);
  text.Read(*file);
  quality.Read(*file);
  EXPECT_EQ(real.GetSetting(), 2.5f);
  EXPECT_STREQ(text.GetSetting().c_str(), "words");
  EXPECT_EQ(quality.GetSetting().GetIndex(), 2u);
}

}  // namespace
