#include "engine/cvar/cvar_manager.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "engine/cvar/cvar.h"
#include "engine/filesystem/physical_file.h"
#include "tests/engine/cvar/cvar_test_support.h"
#include "tests/engine/filesystem/temp_folder.h"
#include "tests/support/log_capture.h"

using namespace Arvenne;
using namespace Arvenne::Core;

namespace {

using CVarManagerTest = CVarTesting::Fixture;

std::string Saved(bool user) {
  String text;
  EXPECT_EQ(CVarManager::SaveToString(text, user), 0);
  return text.c_str();
}

TEST_F(CVarManagerTest, DottedLinesLoadWithoutDeclarations) {
  LogCapture log;
  CVar<int> count("LightCount", "Engine.Renderer.Shadow", E_CVAR_FLAG_SETTING, 4);
  EXPECT_TRUE(log.Errors().empty());
  // A second variable on the path loads the same field, but a look-up finds
  // only the first: its registration is an error naming the path.
  CVar<int> twin("LightCount", "Engine.Renderer.Shadow", E_CVAR_FLAG_SETTING, 5);
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_EQ(log.Errors()[0], "CVar Engine.Renderer.Shadow.LightCount is registered twice");
  ASSERT_EQ(CVarManager::InitManager("Engine.Renderer.Shadow.LightCount = 80;\nUnknown.Field = 1;", ""), 0);
  EXPECT_EQ(count.Get(), 80);
  EXPECT_EQ(twin.Get(), 80);
  EXPECT_EQ(CVarManager::FindCVar("Engine.Renderer.Shadow.LightCount"), &count);
}

TEST_F(CVarManagerTest, PlatformSplitAndTypeRulesOfTheFileFormat) {
  CVar<int> x("X", "A.B", E_CVAR_FLAG_SETTING, 0);
  CVar<int> y("Y", "A.B", E_CVAR_FLAG_SETTING, 9);
  CVar<int> z("Z", "A.B", E_CVAR_FLAG_SETTING, 0);
  ASSERT_EQ(CVarManager::InitManager("A.B.PC.X = 3; A.B.X = 2; A.B.Y = \"7\"; A.B.Split.Z = 1;", ""), 0);
  EXPECT_EQ(x.Get(), 3);  // the platform line wins, whatever its place
  EXPECT_EQ(y.Get(), 9);  // a string for an int counts as absent
  EXPECT_EQ(z.Get(), 0);  // the split value waits for split-screen
  EXPECT_EQ(z.GetSettingSplit(), 1);
  CVarManager::ChangeSplit(true);
  EXPECT_EQ(z.Get(), 0);  // the smaller of setting and split setting
  CVarManager::ChangeSplit(false);
}

TEST_F(CVarManagerTest, OutOfRangeSettingsClampWithTheWarning) {
  CVar<int> count("Count", "Limits", E_CVAR_FLAG_SETTING, 5, 1, 10);
  LogCapture log;
  ASSERT_EQ(CVarManager::InitManager("Limits.Count = 500; Limits.Split.Count = -3", ""), 0);
  EXPECT_EQ(count.GetSetting(), 10);
  EXPECT_EQ(count.GetSettingSplit(), 1);
  const std::string text = log.Take();
  EXPECT_EQ(CountOccurrences(text, "CVar 'Count' new value is upper than maximum value, clamp it"), 1);
  EXPECT_EQ(CountOccurrences(text, "CVar 'Count' new value is lower than minimum value, clamp it"), 1);
}

TEST_F(CVarManagerTest, SavedLinesRoundTripStringsFloatsAndBooleans) {
  const char* tricky = "say \"hi\"\nthen\ttab \\ back\r";
  CVar<String> text("Text", "Save.Strings", E_CVAR_FLAG_USER_SETTING, String(tricky));
  CVar<float> tenth("Tenth", "Save", E_CVAR_FLAG_USER_SETTING, 0.1f);
  CVar<float> third("Third", "Save", E_CVAR_FLAG_USER_SETTING, 1.0f / 3.0f);
  CVar<int> count("Count", "Save", E_CVAR_FLAG_USER_SETTING, 80);
  CVar<unsigned int> big("Big", "Save", E_CVAR_FLAG_USER_SETTING, 4000000001u);
  CVar<bool> off("Off", "Save", E_CVAR_FLAG_USER_SETTING, false);
  CVar<int> engineOnly("EngineOnly", "Save", E_CVAR_FLAG_SETTING, 1);

  const std::string saved = Saved(true);
  EXPECT_NE(saved.find("Save.Tenth = 0.1;\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Save.Count = 80;\n"), std::string::npos);
  EXPECT_NE(saved.find("Save.Off = false;\n"), std::string::npos);
  EXPECT_NE(saved.find("Save.Strings.Text = \"say \\\"hi\\\"\\\nthen\\\ttab \\\\ back\";\n"), std::string::npos)
      << saved;
  EXPECT_EQ(saved.find("EngineOnly"), std::string::npos);
  EXPECT_NE(Saved(false).find("Save.EngineOnly = 1;\n"), std::string::npos);

  text.SetSetting("other");
  tenth.SetSetting(0.7f);
  third.SetSetting(0.0f);
  count.SetSetting(1);
  big.SetSetting(0);
  off.SetSetting(true);
  ASSERT_EQ(CVarManager::LoadFromString(saved.c_str(), true), 0);
  EXPECT_STREQ(text.Get().c_str(), "say \"hi\"\nthen\ttab \\ back");  // the carriage return is dropped
  EXPECT_EQ(tenth.Get(), 0.1f);
  EXPECT_EQ(third.Get(), 1.0f / 3.0f);
  EXPECT_EQ(count.Get(), 80);
  EXPECT_EQ(big.Get(), 4000000001u);
  EXPECT_FALSE(off.Get());
}

TEST_F(CVarManagerTest, UserFileAppliesAfterTheEngineFileToUserVariablesOnly) {
  CVar<int> shared("Shared", "Order", E_CVAR_FLAG_USER_SETTING, 0);
  CVar<int> engine("Engine", "Order", E_CVAR_FLAG_SETTING, 0);
  ASSERT_EQ(CVarManager::InitManager("Order.Shared = 1; Order.Engine = 2;", "Order.Shared = 3; Order.Engine = 4;"), 0);
  EXPECT_EQ(shared.Get(), 3);
  EXPECT_EQ(engine.Get(), 2);
}

TEST_F(CVarManagerTest, FindsFoldersAndProposesCompletions) {
  CVar<int> count("LightCount", "Engine.Renderer.Shadow", E_CVAR_FLAG_SETTING, 7);
  CVar<int> ratio("Ratio", "Engine", E_CVAR_FLAG_SETTING, 2);
  EXPECT_NE(CVarManager::FindCVar("Engine.Renderer"), nullptr);
  EXPECT_EQ(CVarManager::FindCVar("Engine.Missing"), nullptr);
  EXPECT_EQ(CVarManager::FindCVar("Engine.Missing"), nullptr);
  EXPECT_EQ(CVarManager::FindCVar("Engine..Renderer"), nullptr);
  ICVar* made = CVarManager::FindCVarFolder("Engine.Missing", true);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(CVarManager::FindCVar("Engine.Missing"), made);

  Array<CVarManager::Suggestion> out;
  CVarManager::GetSuggestions("Engine.Ren", out);
  ASSERT_EQ(out.size(), 1);
  EXPECT_STREQ(out[0].sName.c_str(), "Renderer.");
  CVarManager::GetSuggestions("Engine.r", out);
  ASSERT_EQ(out.size(), 2);
  EXPECT_STREQ(out[1].sName.c_str(), "Ratio");
  EXPECT_STREQ(out[1].sValue.c_str(), "2");
  CVarManager::GetSuggestions("Engine.Ratio", out);
  EXPECT_EQ(out.size(), 0);
  CVarManager::GetSuggestions("Engine.Renderer.Shadow.LightCount 1", out);
  EXPECT_EQ(out.size(), 0);
  delete made;
}

TEST_F(CVarManagerTest, SearchMarksMatchesTheirSubtreesAndAncestors) {
  CVar<int> count("LightCount", "Engine.Renderer.Shadow", 0, 7);
  CVar<int> other("Other", "Engine.Renderer", 0, 1);
  CVar<int> elsewhere("Speed", "Game", 0, 1);
  CVarManager::UpdateCVarSearch("shadow");
  EXPECT_TRUE(CVarManager::FindCVar("Engine")->IsVisible());
  EXPECT_TRUE(CVarManager::FindCVar("Engine.Renderer")->IsVisible());
  EXPECT_TRUE(CVarManager::FindCVar("Engine.Renderer.Shadow")->IsVisible());
  EXPECT_TRUE(count.IsVisible());
  EXPECT_FALSE(other.IsVisible());
  EXPECT_FALSE(elsewhere.IsVisible());
  EXPECT_FALSE(CVarManager::FindCVar("Game")->IsVisible());
  CVarManager::UpdateCVarSearch("");
  EXPECT_TRUE(elsewhere.IsVisible());
}

TEST_F(CVarManagerTest, SplitChangeRecomputesOnlyOnAChange) {
  CVar<int> v("V", "Split", E_CVAR_FLAG_SETTING | E_CVAR_FLAG_PER_CAMERA, 0);
  ASSERT_EQ(CVarManager::InitManager("Split.V = 8; Split.Split.V = 2;", ""), 0);
  int changes = 0;
  v.GetEventOnChange().Add(NewCallback<ICVar*>([&](ICVar*) { return ++changes, 0; }));
  CVarManager::ChangeSplit(true);
  EXPECT_EQ(v.Get(0), 2);
  EXPECT_EQ(v.Get(1), 2);
  EXPECT_EQ(changes, 2);
  CVarManager::ChangeSplit(true);
  EXPECT_EQ(changes, 2);
}

// ---- files ------------------------------------------------------------------------

TEST_F(CVarManagerTest, SaveReplacesTheFileThroughATemporaryOne) {
  Testing::TempFolder folder;
  folder.Put("UserSettings.cfg", "Old.Value = 1;\n");
  CVar<int> v("Value", "Saved", E_CVAR_FLAG_USER_SETTING, 12);
  ASSERT_EQ(CVarManager::SaveToFile(folder.Path("UserSettings.cfg"), true), 0);
  EXPECT_EQ(folder.Get("UserSettings.cfg"), "Saved.Value = 12;\n");
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Host())) entries += entry.is_regular_file();
  EXPECT_EQ(entries, 1);  // no temporary file left behind

  v.SetSetting(0);
  ASSERT_EQ(CVarManager::LoadFromFile(folder.Path("UserSettings.cfg"), true), 0);
  EXPECT_EQ(v.Get(), 12);
  EXPECT_NE(CVarManager::LoadFromFile(folder.Path("Missing.cfg"), true), 0);

  // A save that cannot write keeps the previous file whole.
  PhysicalFile::s_pOpenFaultHook = [](const char*, int) { return EACCES; };
  v.SetSetting(99);
  LogCapture log;
  EXPECT_NE(CVarManager::SaveToFile(folder.Path("UserSettings.cfg"), true), 0);
  PhysicalFile::s_pOpenFaultHook = nullptr;
  EXPECT_EQ(folder.Get("UserSettings.cfg"), "Saved.Value = 12;\n");

  // So does one whose written file cannot take the old one's place.
  folder.Put("Blocked.cfg/keep.txt", "kept");
  log.Take();
  EXPECT_EQ(CVarManager::SaveToFile(folder.Path("Blocked.cfg"), true), 0x10012);
  EXPECT_EQ(folder.Get("Blocked.cfg/keep.txt"), "kept");
  EXPECT_EQ(CountOccurrences(log.Take(), "Could not replace"), 1);
}

// ---- outside input -------------------------------------------------------------------

TEST_F(CVarManagerTest, UserLinesThatDoMoreThanSetValuesAreRefused) {
  Testing::TempFolder folder;
  folder.Put("victim.txt", "keep");
  const std::string victim = folder.Host("victim.txt");
  CVar<int> a("A", "User", E_CVAR_FLAG_USER_SETTING, 0);
  CVar<int> b("B", "User", E_CVAR_FLAG_USER_SETTING, 0);
  const std::string user = "User.A = 1;\n"
                           "os.remove(\"" + victim + "\")\n"
                           "User.B = io.open(\"" + victim + "\")\n"
                           "for i = 1, 10 do User.A = i end\n"
                           "function User.f() end\n"
                           "User.B = 2;\n";
  LogCapture log;
  EXPECT_NE(CVarManager::InitManager("", user.c_str()), 0);
  EXPECT_EQ(a.Get(), 1);
  EXPECT_EQ(b.Get(), 2);
  EXPECT_EQ(folder.Get("victim.txt"), "keep");
  const std::string text = log.Take();
  for (int line : {2, 3, 4, 5})
    EXPECT_EQ(CountOccurrences(text, "Settings line " + std::to_string(line) +
                                         " refused: only assignments of values are allowed"),
              1)
        << text;
}

TEST_F(CVarManagerTest, SettingsRunWithoutTheSystemLibraries) {
  Testing::TempFolder folder;
  folder.Put("victim.txt", "keep");
  CVar<int> a("A", "Engine", E_CVAR_FLAG_SETTING, 0);
  const std::string engine = "Engine.A = 4\nos.remove(\"" + folder.Host("victim.txt") + "\")\nEngine.A = 5";
  LogCapture log;
  EXPECT_NE(CVarManager::InitManager(engine.c_str(), ""), 0);
  EXPECT_EQ(folder.Get("victim.txt"), "keep");
  EXPECT_EQ(a.Get(), 4);  // what ran before the error is kept
  EXPECT_FALSE(log.Errors().empty());
  for (const char* probe : {"io", "package", "debug", "loadlib", "dofile", "loadfile", "require"}) {
    const std::string script = std::string("Engine.A = (rawget(_G, '") + probe + "') == nil) and 1 or 0";
    ASSERT_EQ(CVarManager::LoadFromString(script.c_str(), false), 0) << probe;
    EXPECT_EQ(a.Get(), 1) << probe;
  }
}

TEST_F(CVarManagerTest, ScriptErrorsAreReportedNotIgnored) {
  CVar<int> a("A", "Err", E_CVAR_FLAG_USER_SETTING, 0);
  LogCapture log;
  EXPECT_NE(CVarManager::InitManager("Err.A = ", ""), 0);
  EXPECT_NE(CVarManager::InitManager("", "Err.A = 1\nErr.A.B = 2\n"), 0);
  EXPECT_EQ(a.Get(), 1);
  EXPECT_GE(log.Errors().size(), 2u);
  EXPECT_NE(CVarManager::LoadFromString("Err.A = (", false), 0);
  EXPECT_NE(CVarManager::LoadFromString("Err.A = 2; print('x')", true), 0);
  EXPECT_EQ(a.Get(), 1);  // a failed text loads nothing
}

}  // namespace
