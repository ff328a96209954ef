#include "engine/cvar/settings_manager.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "engine/filesystem/physical_file.h"
#include "tests/engine/cvar/cvar_test_support.h"
#include "tests/engine/filesystem/temp_folder.h"
#include "tests/support/log_capture.h"

namespace Arvenne::Core {
namespace {

// The option file of the "Gfx" category, over the variables of GfxVariables.
const char* const c_szGfx = R"(
GfxSettings = {
  Order = { "Shadows", "Bloom", "Detail", "Gamma", "ConsoleOnly", "Unlisted", "Odd" },
  GlobalPreset = {
    MetaInfo = { LocaPreset = { "LOW", "HIGH" } },
    Preset = {
      { Shadows = 0, Bloom = false },
      { Shadows = 1, Bloom = true },
    },
  },
  Settings = {
    Shadows = {
      MetaInfo = { Type = "PRESET", Path = "Test.Gfx", LocaPreset = { "A", "B", "C" }, Message = 8 },
      Preset = {
        { ShadowCount = 0, ShadowSize = 256 },
        { ShadowCount = 2, ShadowSize = 1024 },
        { ShadowCount = 4, ShadowSize = 2048 },
      },
    },
    Bloom = { MetaInfo = { Type = "BOOL", Path = "Test.Gfx", Message = 2 }, CVar = { "Bloom" } },
    Detail = { MetaInfo = { Type = "INT", Path = "Test.Gfx", Message = 4 }, CVar = { "Detail" } },
    Gamma = { MetaInfo = { Type = "FLOAT", Path = "Test.Gfx", RealTimeApply = true, Form = "Percentage" },
              CVar = { "Gamma" } },
    ConsoleOnly = { MetaInfo = { Type = "BOOL", Path = "Test.Gfx", Platform = { "Console" } }, CVar = { "Bloom" } },
    Odd = { MetaInfo = { Type = "STRANGE", Path = "Test.Gfx" } },
  },
}
)";

const char* const c_szAudio = R"(
AudioSettings = {
  Order = { "Volume" },
  Settings = { Volume = { MetaInfo = { Type = "INT", Path = "Test.Audio" }, CVar = { "Volume" } } },
}
)";

struct Variables {
  CVar<int> xShadowCount{"ShadowCount", "Test.Gfx", E_CVAR_FLAG_SETTING, 2};
  CVar<int> xShadowSize{"ShadowSize", "Test.Gfx", E_CVAR_FLAG_SETTING, 1024};
  CVar<bool> xBloom{"Bloom", "Test.Gfx", E_CVAR_FLAG_SETTING, true};
  CVar<int> xDetail{"Detail", "Test.Gfx", E_CVAR_FLAG_SETTING, 3, 0, 10};
  CVar<float> xGamma{"Gamma", "Test.Gfx", E_CVAR_FLAG_SETTING, 1.0f};
  CVar<int> xVolume{"Volume", "Test.Audio", E_CVAR_FLAG_SETTING, 7};
};

class SettingsManagerTest : public CVarTesting::Fixture {
 protected:
  void SetUp() override {
    ASSERT_EQ(SettingsManager::CreateInstance(), 0);
    m_pManager = SettingsManager::GetInstance();
  }
  void TearDown() override {
    SettingsManager::DestroyInstance();
    CVarTesting::Fixture::TearDown();
  }
  int ParseGfx() { return m_pManager->ParseSettingsText("Gfx", c_szGfx); }
  std::vector<uint8_t> Save() const {
    std::vector<uint8_t> block(m_pManager->GetSaveSizeByte());
    EXPECT_EQ(m_pManager->WriteSave(block.data()), 0);
    return block;
  }

  Variables m_xVars;
  SettingsManager* m_pManager = nullptr;
};

TEST_F(SettingsManagerTest, CategoryHoldsListedSettingsForThisPlatformWithGlobalPresetFirst) {
  LogCapture log;
  const int category = ParseGfx();
  std::vector<std::string> names;
  for (ISetting* setting : *m_pManager->GetSettings(category)) names.push_back(setting->GetName().c_str());
  EXPECT_EQ(names, (std::vector<std::string>{"GlobalPreset", "Shadows", "Bloom", "Detail", "Gamma"}));
  EXPECT_EQ(m_pManager->GetSetting(category, 0)->GetType(), ISetting::E_GLOBAL_PRESET);
  EXPECT_EQ(m_pManager->GetSetting(category, -1), nullptr);
  EXPECT_EQ(m_pManager->GetSetting(category, 5), nullptr);
  EXPECT_TRUE(log.Errors().empty());
  EXPECT_TRUE(static_cast<SettingFloat*>(m_pManager->GetSetting("Gfx", "Gamma"))->IsPercentage());
  // Parsing again adds a second category.
  EXPECT_EQ(ParseGfx(), category + 1);
}

TEST_F(SettingsManagerTest, PresetValueIsTheMatchingLevelOrTheCustomEntry) {
  ParseGfx();
  auto* shadows = static_cast<SettingPreset*>(m_pManager->GetSetting("Gfx", "Shadows"));
  EXPECT_EQ(shadows->GetValue().i, 1);  // 2 and 1024 are the second level
  m_xVars.xShadowSize.SetSetting(512);
  shadows->AutoSetValue();
  EXPECT_EQ(shadows->GetValue().i, 3);  // the three named levels, then custom
  // Applying a level sets every variable of the group.
  shadows->SetSetting(SettingValue::Int(2));
  shadows->Apply(true);
  EXPECT_EQ(m_xVars.xShadowCount.Get(), 4);
  EXPECT_EQ(m_xVars.xShadowSize.Get(), 2048);
  // The custom entry changes no variable.
  shadows->SetValue(SettingValue::Int(3));
  EXPECT_EQ(m_xVars.xShadowSize.Get(), 2048);
}

TEST_F(SettingsManagerTest, EditApplyRevertAndFlags) {
  const int category = ParseGfx();
  ISetting* detail = m_pManager->GetSetting("Gfx", "Detail");
  const int index = 3;
  ASSERT_EQ(m_pManager->GetSetting(category, index), detail);
  EXPECT_EQ(m_pManager->GetFlags(category), 1);

  m_pManager->SetSetting(category, index, SettingValue::Int(9));
  EXPECT_EQ(m_xVars.xDetail.Get(), 3);  // no real-time apply: only the edited value
  EXPECT_EQ(m_pManager->GetFlags(category), 5);
  m_pManager->Revert(category, 2);  // another kind of confirmation: untouched
  EXPECT_EQ(detail->GetValue().i, 9);
  m_pManager->Revert(category, 4);
  EXPECT_EQ(detail->GetValue().i, 3);
  EXPECT_EQ(m_pManager->GetFlags(category), 1);

  m_pManager->SetSetting(category, index, SettingValue::Int(12));
  m_pManager->Apply(category, true);
  EXPECT_EQ(m_xVars.xDetail.Get(), 10);  // the variable's maximum holds
  EXPECT_EQ(detail->GetAppliedValue().i, 12);
  EXPECT_EQ(m_pManager->GetFlags(category), 1);

  // A real-time setting reaches its variable while being edited.
  m_pManager->SetSetting(category, 4, SettingValue::Float(0.5f));
  EXPECT_FLOAT_EQ(m_xVars.xGamma.Get(), 0.5f);
}

TEST_F(SettingsManagerTest, GlobalPresetLevelSetsTheChildren) {
  const int category = ParseGfx();
  ISetting* global = m_pManager->GetSetting(category, 0);
  EXPECT_EQ(global->GetValue().i, 1);  // Shadows 1, Bloom on
  m_pManager->SetSetting(category, 0, SettingValue::Int(0));
  EXPECT_EQ(m_pManager->GetSetting("Gfx", "Shadows")->GetValue().i, 0);
  EXPECT_FALSE(m_pManager->GetSetting("Gfx", "Bloom")->GetValue().b);
  EXPECT_EQ(global->GetValue().i, 0);
  m_pManager->Apply(category, true);
  EXPECT_EQ(m_xVars.xShadowCount.Get(), 0);
  EXPECT_FALSE(m_xVars.xBloom.Get());
  // Editing a child away from every level makes the global preset custom.
  m_pManager->SetSetting(category, 2, SettingValue::Bool(true));
  EXPECT_EQ(global->GetValue().i, 2);
}

TEST_F(SettingsManagerTest, MissingVariablesAndBrokenFilesAreLogged) {
  LogCapture log;
  const int broken = m_pManager->ParseSettingsText("Broken", "BrokenSettings = {");
  EXPECT_TRUE(m_pManager->GetSettings(broken)->empty());
  const int wrong = m_pManager->ParseSettingsText("Wrong", R"(
WrongSettings = { Order = { "A" }, Settings = {
  A = { MetaInfo = { Type = "BOOL", Path = "Test.Gfx" }, CVar = { "Detail", "Missing" } } } })");
  const std::string text = log.Take();
  EXPECT_NE(text.find("CVar Detail not bool type"), std::string::npos);
  EXPECT_NE(text.find("CVar Missing not found"), std::string::npos);
  EXPECT_NE(text.find("The system is not compatible yet for multiple CVar"), std::string::npos);
  ASSERT_EQ(m_pManager->GetSettings(wrong)->size(), 1u);
}

TEST_F(SettingsManagerTest, SaveRoundTripsValuesAndCountsCategories) {
  ParseGfx();
  m_pManager->ParseSettingsText("Audio", c_szAudio);
  const std::vector<uint8_t> block = Save();
  EXPECT_EQ(block[0] | block[1] << 8, 0);
  EXPECT_EQ(block[2] | block[3] << 8, 2);

  m_xVars.xBloom.SetSetting(false);
  m_xVars.xDetail.SetSetting(1);
  m_xVars.xGamma.SetSetting(2.5f);
  m_xVars.xVolume.SetSetting(0);
  m_xVars.xShadowCount.SetSetting(0);
  ASSERT_EQ(m_pManager->ReadSave(block.data(), unsigned(block.size())), 0);
  EXPECT_TRUE(m_xVars.xBloom.Get());
  EXPECT_EQ(m_xVars.xDetail.Get(), 3);
  EXPECT_FLOAT_EQ(m_xVars.xGamma.Get(), 1.0f);
  EXPECT_EQ(m_xVars.xVolume.Get(), 7);
  EXPECT_EQ(m_xVars.xShadowCount.Get(), 2);
  EXPECT_EQ(m_pManager->GetSetting("Gfx", "Detail")->GetAppliedValue().i, 3);
  EXPECT_EQ(m_pManager->GetSetting("Gfx", "Shadows")->GetValue().i, 1);

  // A bool byte other than 0 and 1 reads as true, never as an invalid bool.
  const std::string bytes(block.begin(), block.end());
  const size_t variable = bytes.find("Bloom", bytes.find("Bloom") + 5);
  ASSERT_NE(variable, std::string::npos);
  std::vector<uint8_t> odd = block;
  ASSERT_EQ(odd[variable + 5], 1);  // the value's size
  odd[variable + 6] = 2;
  m_xVars.xBloom.SetSetting(false);
  ASSERT_EQ(m_pManager->ReadSave(odd.data(), unsigned(odd.size())), 0);
  EXPECT_TRUE(m_xVars.xBloom.Get());
  EXPECT_TRUE(m_pManager->GetSetting("Gfx", "Bloom")->GetValue().b);
}

TEST_F(SettingsManagerTest, UnknownCategoriesAndSettingsAreSkipped) {
  // The writer knows an extra category first and an extra setting inside Gfx.
  m_pManager->ParseSettingsText("Audio", c_szAudio);
  std::string withExtra(c_szGfx);
  withExtra.replace(withExtra.find("\"Odd\" }"), 7, "\"Odd\", \"Level\" }");
  withExtra.replace(withExtra.find("Odd = "), 0,
                    "Level = { MetaInfo = { Type = \"INT\", Path = \"Test.Audio\" }, CVar = { \"Volume\" } },\n");
  m_pManager->ParseSettingsText("Gfx", String(withExtra.c_str()));
  m_xVars.xDetail.SetSetting(6);
  const std::vector<uint8_t> block = Save();

  SettingsManager reader;
  reader.ParseSettingsText("Gfx", c_szGfx);
  m_xVars.xDetail.SetSetting(0);
  m_xVars.xVolume.SetSetting(1);
  LogCapture log;
  ASSERT_EQ(reader.ReadSave(block.data(), unsigned(block.size())), 0);
  EXPECT_TRUE(log.Errors().empty());
  EXPECT_EQ(m_xVars.xDetail.Get(), 6);  // read after the skipped records
  EXPECT_EQ(m_xVars.xVolume.Get(), 1);
}

TEST_F(SettingsManagerTest, DamagedBlocksAreRefusedWithoutOverRead) {
  ParseGfx();
  m_pManager->ParseSettingsText("Audio", c_szAudio);
  const std::vector<uint8_t> block = Save();
  SettingsManager stranger;  // knows none of the categories: skips them all
  LogCapture log;
  for (size_t length = 0; length < block.size(); ++length) {
    // An exact copy, so that the sanitizer sees any read past the end.
    std::vector<uint8_t> cut(block.begin(), block.begin() + long(length));
    EXPECT_NE(m_pManager->ReadSave(cut.data(), unsigned(length)), 0) << length;
    EXPECT_NE(stranger.ReadSave(cut.data(), unsigned(length)), 0) << length;
  }
  // A category count beyond the records, and a name length beyond the data.
  std::vector<uint8_t> counted = block;
  counted[2] = 3;
  EXPECT_NE(m_pManager->ReadSave(counted.data(), unsigned(counted.size())), 0);
  std::vector<uint8_t> longName = block;
  longName[4] = 0xff;
  EXPECT_NE(stranger.ReadSave(longName.data(), unsigned(longName.size())), 0);
  EXPECT_FALSE(log.Errors().empty());
}

int FailOpen(const char*, int) { return ENOSPC; }

TEST_F(SettingsManagerTest, FailedSaveKeepsThePreviousFile) {
  const int category = ParseGfx();
  Testing::TempFolder folder;
  const PhysicalPath path = folder.Path("options.bin");
  ASSERT_EQ(m_pManager->SaveToFile(path), 0);
  const std::string before = folder.Get("options.bin");
  ASSERT_EQ(before.size(), m_pManager->GetSaveSizeByte());

  m_pManager->SetSetting(category, 3, SettingValue::Int(8));
  m_pManager->Apply(category, true);
  {
    LogCapture log;
    PhysicalFile::s_pOpenFaultHook = &FailOpen;
    EXPECT_NE(m_pManager->SaveToFile(path), 0);
    PhysicalFile::s_pOpenFaultHook = nullptr;
  }
  EXPECT_EQ(folder.Get("options.bin"), before);
  EXPECT_EQ(folder.List(), std::vector<std::string>{"options.bin"});  // no temporary left
  ASSERT_EQ(m_pManager->LoadFromFile(path), 0);
  EXPECT_EQ(m_xVars.xDetail.Get(), 3);
}

}  // namespace
}  // namespace Arvenne::Core

namespace Arvenne::Core {
namespace {

const char* const c_szVideo = R"(
VideoSettings = {
  Order = { "Resolution", "RefreshRate", "Screen", "VSync" },
  Settings = {
    Resolution = { MetaInfo = { Type = "PRESET_RESOLUTION", Message = 2 } },
    RefreshRate = { MetaInfo = { Type = "PRESET_REFRESH_RATE", Message = 2 } },
    Screen = { MetaInfo = { Type = "PRESET_SCREEN_INDEX" } },
    VSync = { MetaInfo = { Type = "BOOL", Path = "Test.Device" }, CVar = { "VSync" } },
  },
}
)";

TEST_F(SettingsManagerTest, DevicePresetsChooseAmongPossibleValuesAndKeepSavesAligned) {
  CVar<int> rate("RefreshRate", "Test.Device", E_CVAR_FLAG_SETTING, 60);
  CVar<int> width("ResolutionWidth", "Test.Device", E_CVAR_FLAG_SETTING, 1280);
  CVar<int> height("ResolutionHeight", "Test.Device", E_CVAR_FLAG_SETTING, 720);
  CVar<int> screen("ScreenIndex", "Test.Device", E_CVAR_FLAG_SETTING, 1);
  CVar<bool> vsync("VSync", "Test.Device", E_CVAR_FLAG_SETTING, true);
  SettingPresetRefreshRate refresh(&rate);
  SettingPresetResolution resolution(&width, &height);
  SettingPresetScreenIndex screens(&screen);
  refresh.SetPossibleValues(Array<int>{50, 60, 75});
  resolution.SetPossibleValues(Array<std::pair<int, int>>{{800, 600}, {1280, 720}});
  screens.SetPossibleValues(Array<int>{0, 1});
  refresh.Init();  // as the device does once it has filled them
  resolution.Init();
  EXPECT_EQ(refresh.GetTexts()[2], WString(u"75Hz"));
  EXPECT_EQ(resolution.GetTexts()[0], WString(u"800x600"));
  EXPECT_EQ(screens.GetTexts()[1], WString(u"2"));
  m_pManager->SetDevicePresets(&resolution, &refresh, &screens);

  const int category = m_pManager->ParseSettingsText("Video", c_szVideo);
  ASSERT_EQ(m_pManager->GetSettings(category)->size(), 4u);
  EXPECT_EQ(refresh.GetValue().i, 1);
  EXPECT_EQ(resolution.GetValue().i, 1);
  EXPECT_EQ(screens.GetValue().i, 1);

  bool revertingSeen = false;
  refresh.AddSettingCallback(NewCallback<const ISetting&>([&](const ISetting& setting) {
    revertingSeen = revertingSeen || static_cast<const SettingPresetRefreshRate&>(setting).IsRevertingWithoutApply();
    return 0;
  }));
  EXPECT_EQ(m_pManager->GetFlags(category), 1);
  m_pManager->SetSetting(category, 1, SettingValue::Int(2));
  m_pManager->SetSetting(category, 0, SettingValue::Int(0));
  EXPECT_EQ(rate.Get(), 75);
  EXPECT_EQ(width.Get(), 800);
  // A changed resolution or rate reports its "Message" flags: the change asks
  // for confirmation.
  EXPECT_TRUE(resolution.HasValueChanged());
  EXPECT_TRUE(refresh.HasValueChanged());
  EXPECT_FALSE(screens.HasValueChanged());
  EXPECT_EQ(m_pManager->GetFlags(category), 3);
  m_pManager->Revert(category, -1);
  EXPECT_FALSE(resolution.HasValueChanged());
  EXPECT_EQ(m_pManager->GetFlags(category), 1);
  EXPECT_EQ(rate.Get(), 60);
  EXPECT_EQ(height.Get(), 720);
  EXPECT_TRUE(revertingSeen);

  // The device records are consumed, so the setting after them still reads.
  const std::vector<uint8_t> block = Save();
  vsync.SetSetting(false);
  ASSERT_EQ(m_pManager->ReadSave(block.data(), unsigned(block.size())), 0);
  EXPECT_TRUE(vsync.Get());
  // The categories never delete the device's own objects.
  SettingsManager::DestroyInstance();
  EXPECT_EQ(refresh.GetName(), String("RefreshRate"));
}

}  // namespace
}  // namespace Arvenne::Core
