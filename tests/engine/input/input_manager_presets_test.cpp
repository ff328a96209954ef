// Presets: choosing, applying, turning layers back into presets, user
// presets and the bind records the profile keeps.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/intrusive.h"
#include "engine/filesystem/memory_file.h"
#include "engine/input/input_manager.h"
#include "tests/engine/input/input_config_fixture.h"
#include "tests/support/log_capture.h"

using namespace Arvenne;
using namespace Arvenne::Input;
using namespace Arvenne::Input::Testing;

namespace {

// Actions of every type the presets below bind, and the family defaults.
const char* const c_szPresetFile = R"(
InputActions = {
  ACTION_MENU_VALIDATE = { Type = 2 }, ACTION_MENU_CANCEL = { Type = 2 },
  ACTION_RACE_ACCELERATE = { Type = 1 }, ACTION_MOVE_PLAYER_X = { Type = 0 },
  ACTION_MOVE_POINTER_X = { Type = 6 },
}
InputCommonActions = {}
InputPresets = {
  { Name = "DefaultKeyboard", Binds = { { Name = "ACTION_MENU_VALIDATE", ControllerInputId = 28 } } },
  { Name = "DefaultPointer", ProductGUID = 0x10000002, InstanceGUID = 0,
    Binds = { { Name = "ACTION_MOVE_POINTER_X", ControllerInputId = 0 } } },
  { Name = "DefaultXInputPad", StringID = 77,
    Binds = { { Name = "ACTION_MENU_VALIDATE", ControllerInputId = 18 },
              { Name = "ACTION_MENU_CANCEL", ControllerInputId = 17 } } },
  { Name = "DefaultDirectInputPad", Binds = { { Name = "ACTION_MENU_VALIDATE", ControllerInputId = 17 } } },
  { Name = "SteeringWheelPC", Params = { MaxWheelAngle = 900 },
    Binds = { { Name = "ACTION_MOVE_PLAYER_X", ControllerInputId = 0 } } },
  { Name = "LogitechPC", OverrideWith = "SteeringWheelPC", Params = { MaxWheelAngle = 900 }, Binds = {} },
  { Name = "PadProduct", ProductGUID = 0x028E045E, Binds = { { Name = "ACTION_MENU_VALIDATE", ControllerInputId = 16 } } },
  { Name = "EmptyForPad", ProductGUID = 0x028E045E, Binds = {} },
}
InputKeyBindings = {}
)";

class PresetTest : public InputConfigTest {
 protected:
  void SetUp() override {
    InputConfigTest::SetUp();
    ASSERT_EQ(Load(c_szPresetFile), c_iResultOk);
  }
  const ActionBind* BindOf(const char* action, int layer = -1) {
    return m_oManager.GetPreferedBindingForAction(StringId(action), E_PLAYER_INDEX_1, layer);
  }
  Preset PadPreset(const char* name, uint32_t control) {
    Preset preset;
    preset.Name = name;
    preset.ProductGUID = 0x028E045E;
    PresetBind bind;
    bind.Name = StringId("ACTION_MENU_VALIDATE");
    bind.ControllerInputId = static_cast<int32_t>(control);
    preset.Binds.push_back(bind);
    return preset;
  }
};

}  // namespace

TEST_F(PresetTest, AUserPresetWinsATieWithAFilePreset) {
  m_oManager.GetUserPresets().push_back(PadPreset("Mine", 19));
  m_oManager.BindDevice(0, c_uiPad);
  const Array<Preset*> found = m_oManager.FindBestMatchingPreset(0, m_oDriver.GetController(c_uiPad));
  ASSERT_EQ(found.size(), 1);
  EXPECT_EQ(found[0]->Name, String("Mine"));
  // Searched alone, the file's product preset scores above the one without
  // binds, which never wins.
  EXPECT_EQ(m_oManager.FindPresetByProductGUID(0, 0x028E045E, 0, false, true)->Name, String("PadProduct"));
}

TEST_F(PresetTest, APresetWithoutBindsScoresNothing) {
  m_oManager.GetUserPresets().push_back(PadPreset("Empty", 0));
  m_oManager.GetUserPresets()[0].Binds.clear();
  EXPECT_EQ(m_oManager.FindPresetByProductGUID(0, 0x028E045E, 0, true, false), nullptr);
}

// Pads without a preset of their product take their family's default, which
// from then on applies to any device.
TEST_F(PresetTest, PadsWithoutAProductPresetTakeTheirFamilyDefault) {
  struct Case {
    int8_t xinputUser;
    const char* preset;
  };
  for (const Case& c : {Case{0, "DefaultXInputPad"}, Case{-1, "DefaultDirectInputPad"}}) {
    SCOPED_TRACE(c.preset);
    m_oDriver.Plug(2, 4, 0x09CC054C, 5, "Other pad", c.xinputUser);
    const Array<Preset*> found = m_oManager.FindBestMatchingPreset(0, m_oDriver.GetController(2));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0]->Name, String(c.preset));
    EXPECT_EQ(found[0]->ProductGUID, c_uiAnyGUID);
    EXPECT_EQ(found[0]->InstanceGUID, c_uiAnyGUID);
  }
  // A wheel by its maker, any other maker the generic wheel preset.
  EXPECT_EQ(m_oManager.FindBestMatchingPreset(0, m_oDriver.GetController(c_uiWheel))[0]->Name, String("LogitechPC"));
  m_oDriver.Plug(3, 32, 0x12340EB7, 1, "Other wheel");
  EXPECT_EQ(m_oManager.FindBestMatchingPreset(0, m_oDriver.GetController(3)).size(), 0);  // no FanatecPC
  m_oDriver.Plug(3, 32, 0x12341234, 1, "Unknown wheel");
  EXPECT_EQ(m_oManager.FindBestMatchingPreset(0, m_oDriver.GetController(3))[0]->Name, String("SteeringWheelPC"));
}

TEST_F(PresetTest, TheSystemKeyboardBringsThePointerOnOneLayer) {
  PlugSystemKeyboardAndMouse();
  m_oManager.BindDevice(0, c_uiKeyboard);
  m_oManager.BindDevice(0, c_uiMouse);
  RecordingListener listener;
  m_oManager.AddLayerListener(&listener);
  EXPECT_EQ(m_oManager.BindPlayerPresets(0), 0);
  EXPECT_EQ(m_oManager.GetPlayerLayersCount(0), 1);
  EXPECT_EQ(BindOf("ACTION_MENU_VALIDATE")->Controller, c_uiKeyboard);
  EXPECT_EQ(BindOf("ACTION_MOVE_POINTER_X")->Controller, c_uiMouse);
  const PlayerLayers* layers = m_oManager.GetPlayerLayers(0);
  ASSERT_EQ(layers->LayerPresetNames[0].size(), 2);
  EXPECT_EQ(layers->LayerPresetNames[0][1], WString(u"DefaultPointer"));
  EXPECT_EQ(listener.m_aCalls.front(), std::make_pair(0u, 0u));
  // Both devices are on a layer now: nothing more to bind.
  EXPECT_EQ(m_oManager.BindPlayerPresets(0), -1);
  m_oManager.RemoveLayerListener(&listener);
}

TEST_F(PresetTest, SwappingValidateAndCancel) {
  Preset swapped = *FindPreset("DefaultXInputPad");
  swapped.SwapValidateCancel = true;
  m_oManager.BindPlayerPreset(0, &swapped, c_uiPad);
  EXPECT_EQ(BindOf("ACTION_MENU_VALIDATE")->ControllerInputId, 17u);
  EXPECT_EQ(BindOf("ACTION_MENU_CANCEL")->ControllerInputId, 18u);
  EXPECT_TRUE(m_oManager.HasThisDeviceConnected(0, c_uiPad));  // the device came with it
}

TEST_F(PresetTest, MergingAUserPresetPutsItLast) {
  for (const char* name : {"First", "Second", "Third"}) m_oManager.GetUserPresets().push_back(PadPreset(name, 18));
  Preset changed = PadPreset("Second", 16);
  EXPECT_TRUE(m_oManager.MergeUserPreset(changed));
  std::vector<std::string> names;
  for (const Preset& preset : m_oManager.GetUserPresets()) names.push_back(preset.Name.c_str());
  EXPECT_EQ(names, (std::vector<std::string>{"First", "Third", "Second"}));
  EXPECT_EQ(m_oManager.GetUserPresets()[2].Binds[0].ControllerInputId, 16);
  EXPECT_FALSE(m_oManager.MergeUserPreset(PadPreset("Fourth", 18)));
  EXPECT_EQ(m_oManager.GetUserPresets().size(), 4);
  EXPECT_TRUE(m_oManager.IsPresetNameAlreadyUsed(String("Fourth")));
  EXPECT_FALSE(m_oManager.IsPresetNameAlreadyUsed(String("DefaultKeyboard")));  // a file preset
}

TEST_F(PresetTest, AChangedUserPresetByThePresetEquality) {
  Preset mine = PadPreset("Mine", 18);
  mine.Params.push_back(LayerParam{String("MaxWheelAngle"), 900});
  EXPECT_TRUE(m_oManager.HasUserPresetBeenChanged(mine));  // none of that name
  m_oManager.MergeUserPreset(mine);
  EXPECT_FALSE(m_oManager.HasUserPresetBeenChanged(mine));

  struct Case {
    const char* what;
    void (*change)(Preset&);
    bool changed;
  };
  const Case cases[] = {
      {"a control", [](Preset& p) { p.Binds[0].ControllerInputId = 19; }, true},
      {"a filtering value", [](Preset& p) { p.Binds[0].Filtering.DeadzoneMin = 0.2f; }, true},
      {"a parameter value", [](Preset& p) { p.Params[0].Value = 540; }, true},
      {"the swap", [](Preset& p) { p.SwapValidateCancel = true; }, true},
      {"a bind more", [](Preset& p) { p.Binds.push_back(p.Binds[0]); }, true},
      // Same counts: what only one side holds does not count.
      {"another action", [](Preset& p) { p.Binds[0].Name = StringId("ACTION_MENU_CANCEL"); }, false},
      {"another parameter", [](Preset& p) { p.Params[0].Name = "Other"; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Preset copy = mine;
    c.change(copy);
    EXPECT_EQ(m_oManager.HasUserPresetBeenChanged(copy), c.changed);
  }
}

TEST_F(PresetTest, ALayerTurnedBackIntoAPresetTakesTheAddOnsIds) {
  m_oDriver.Plug(2, 64, 0x0002046D, 3, "Pedals");
  const int layer = m_oManager.AddNewLayer(0);
  m_oManager.BindActionTo(StringId("ACTION_MOVE_PLAYER_X"), Bind(c_uiWheel, 0), E_PLAYER_INDEX_1, layer);
  m_oManager.BindActionTo(StringId("ACTION_RACE_ACCELERATE"), Bind(2, 1), E_PLAYER_INDEX_1, layer);
  m_oManager.AddLayerParamConfig(E_PLAYER_INDEX_1, layer, String("MaxWheelAngle"), 900);
  const Preset preset = m_oManager.ConvertPlayerBindsToPreset(String("Mine"), E_PLAYER_INDEX_1, layer);
  EXPECT_EQ(preset.Name, String("Mine"));
  EXPECT_EQ(preset.ProductGUID, 0x0002046Du);
  EXPECT_EQ(preset.InstanceGUID, 3u);
  ASSERT_EQ(preset.Binds.size(), 2);
  ASSERT_EQ(preset.Params.size(), 1);
  EXPECT_EQ(preset.Params[0].Value, 900);
  // Applied again to the same devices it binds the same controls.
  m_oManager.BindPlayerPreset(0, &preset, c_uiWheel);
  EXPECT_EQ(BindOf("ACTION_RACE_ACCELERATE")->Controller, 2u);
  EXPECT_EQ(BindOf("ACTION_MOVE_PLAYER_X")->Controller, c_uiWheel);
  // An empty layer gives no device.
  EXPECT_EQ(m_oManager.ConvertPlayerBindsToPreset(String("None"), E_PLAYER_INDEX_1, m_oManager.AddNewLayer(0))
                .ProductGUID,
            c_uiAnyGUID);
}

TEST(PresetNames, CustomMarkLocalisedTextAndNumber) {
  struct Case {
    int32_t customId;
    bool isCustom;
    const char* name;
  };
  // Without a locale manager the key stands for its text.
  const Case cases[] = {{0, false, "1234"}, {-1, false, "1234"}, {3, false, "1234 (3)"}, {2, true, "* 1234 (2)"}};
  for (const Case& c : cases)
    EXPECT_EQ(std::string(InputManager::GetPresetName(StringId("1234"), c.customId, c.isCustom).c_str()), c.name);
  Preset preset;
  InputManager::AddPlayerParamsToPreset(&preset, String("A"), 1);
  InputManager::AddPlayerParamsToPreset(&preset, String("A"), 2);
  ASSERT_EQ(preset.Params.size(), 1);
  EXPECT_EQ(preset.Params[0].Value, 2);
}

// ---- records ------------------------------------------------------------------------------------------------------

namespace {

Core::StrongPtr<Core::MemoryFile> NewMemoryFile(const void* data = nullptr, uint32_t size = 0) {
  Core::StrongPtr<Core::MemoryFile> file(Core::MemoryFile::New());
  Core::MemoryFile::Desc desc;
  std::vector<uint8_t> copy(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
  desc.pData = size != 0 ? copy.data() : nullptr;
  desc.uiSize = size;
  EXPECT_EQ(file->Create(&desc), 0);
  return file;
}

}  // namespace

TEST(PresetRecords, ABindIsTwoHundredEightyTwoLittleEndianBytes) {
  PresetBind bind;
  bind.Name = StringId("ACTION_MENU_VALIDATE");
  bind.ControllerInputId = 17;
  bind.ProductGUID = 0x028E045E;
  bind.InstanceGUID = c_uiAnyGUID;
  bind.Filtering.Invert = 1;
  bind.Filtering.DeadzoneMin = 0.25f;
  EXPECT_EQ(PresetBind::GetSerializeSize(7), 282u);
  EXPECT_EQ(ActionFiltering::GetSerializeSize(7), 14u);

  Core::StrongPtr<Core::MemoryFile> file = NewMemoryFile();
  ASSERT_EQ(bind.Serialize(file.Get(), false, 1), 0);
  ASSERT_EQ(file->GetSize(), 282u);
  const uint8_t* bytes = file->GetMemBuffer();
  EXPECT_EQ(std::memcmp(bytes, "ACTION_MENU_VALIDATE", 21), 0);
  for (int i = 21; i < 256; ++i) ASSERT_EQ(bytes[i], 0) << i;
  const uint8_t control[] = {17, 0, 0, 0, 0x5E, 0x04, 0x8E, 0x02, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(std::memcmp(bytes + 256, control, sizeof(control)), 0);
  const uint8_t filtering[] = {1, 0, 0x00, 0x00, 0x80, 0x3E, 0x00, 0x00, 0x80, 0x3F, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(bytes + 268, filtering, sizeof(filtering)), 0);

  // Read back, with a flag byte other than 1 reading true.
  std::vector<uint8_t> record(bytes, bytes + 282);
  record[269] = 7;
  Core::StrongPtr<Core::MemoryFile> in = NewMemoryFile(record.data(), 282);
  PresetBind read;
  ASSERT_EQ(read.Serialize(in.Get(), true, 1), 0);
  EXPECT_EQ(read.Name, bind.Name);
  EXPECT_EQ(read.ControllerInputId, 17);
  EXPECT_EQ(read.ProductGUID, 0x028E045Eu);
  EXPECT_EQ(read.InstanceGUID, c_uiAnyGUID);
  EXPECT_EQ(read.Filtering.Invert, 1);
  EXPECT_EQ(read.Filtering.Rescale, 1);
  EXPECT_EQ(read.Filtering.DeadzoneMin, 0.25f);
  EXPECT_EQ(read.Filtering.DeadzoneMax, 1.0f);
}

TEST(PresetRecords, BadRecordsAreRefused) {
  // A name field without an end.
  std::vector<uint8_t> record(282, 'A');
  Core::StrongPtr<Core::MemoryFile> in = NewMemoryFile(record.data(), 282);
  PresetBind read;
  LogCapture log;
  EXPECT_NE(read.Serialize(in.Get(), true, 1), 0);
  EXPECT_TRUE(read.Name.empty());
  // A record cut short.
  record.assign(100, 0);
  Core::StrongPtr<Core::MemoryFile> shortFile = NewMemoryFile(record.data(), 100);
  EXPECT_NE(read.Serialize(shortFile.Get(), true, 1), 0);
  // A name too long for the field is not written.
  PresetBind bind;
  bind.Name = StringId(std::string(256, 'N').c_str());
  Core::StrongPtr<Core::MemoryFile> out = NewMemoryFile();
  EXPECT_NE(bind.Serialize(out.Get(), false, 1), 0);
  EXPECT_EQ(out->GetSize(), 0u);
}
