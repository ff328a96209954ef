// The bindings file: actions, presets and groups read from a settings host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input_manager.h"
#include "tests/engine/input/input_config_fixture.h"
#include "tests/support/log_capture.h"

using namespace Arvenne;
using namespace Arvenne::Input;
using namespace Arvenne::Input::Testing;

TEST_F(InputConfigTest, AnActionInBothTablesKeepsItsPlaceAndTakesTheLaterParentAndType) {
  ASSERT_EQ(Load("InputActions = { A = { Type = 0 }, B = { Type = 1 } }\n"
                 "InputCommonActions = { A = { Type = 2, Parent = \"B\" }, C = {} }\n"
                 "InputPresets = {}\nInputKeyBindings = {}\n"),
            c_iResultOk);
  ASSERT_EQ(m_oManager.GetActionCount(), 3);
  const int a = m_oManager.FindAction(StringId("A"));
  EXPECT_LT(a, 2);  // among the first table's actions
  const Action* action = m_oManager.GetAction(a);
  EXPECT_EQ(action->Type.GetIntValue(), E_ACTIONTYPE_JUSTPRESSED);
  EXPECT_EQ(action->Parent, StringId("B"));
  const Action* c = m_oManager.GetAction(m_oManager.FindAction(StringId("C")));
  EXPECT_EQ(c->Index, 2);
  EXPECT_EQ(c->Type.GetIntValue(), E_ACTIONTYPE_REAL);
  EXPECT_EQ(c->Parent, StringId(c_szNoParentAction));
}

TEST_F(InputConfigTest, PresetsReadWithTheirDefaultsAndOverrides) {
  ASSERT_EQ(Load("InputActions = {}\nInputCommonActions = {}\n"
                 "InputPresets = {\n"
                 "  { Name = \"Base\", StringID = 12345, Binds = {\n"
                 "      { Name = \"X\", ControllerInputId = 1 },\n"
                 "      { Name = \"Y\", ControllerInputId = 2, ProductGUID = 0xC24F046D, InstanceGUID = -1,\n"
                 "        Filtering = { Invert = true, Rescale = true, DeadzoneMin = 0.1, DeadzoneMax = 0.9,\n"
                 "                      Sensitivity = -1 } } } },\n"
                 "  { Name = \"More\", OverrideWith = \"Base\", CustomID = 4, IsCustom = true, ProductGUID = 7,\n"
                 "    InstanceGUID = 8, Params = { MaxWheelAngle = 900 },\n"
                 "    Binds = { { Name = \"Z\" } } },\n"
                 "}\nInputKeyBindings = {}\n"),
            c_iResultOk);
  const Preset* base = FindPreset("Base");
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(std::string(base->StringID.c_str()), "12345");
  EXPECT_EQ(base->ProductGUID, c_uiAnyGUID);
  EXPECT_EQ(base->CustomID, -1);
  EXPECT_FALSE(base->IsCustom);
  EXPECT_FALSE(base->SwapValidateCancel);
  ASSERT_EQ(base->Binds.size(), 2);
  const PresetBind& x = base->Binds[0];
  EXPECT_EQ(x.Name, StringId("X"));
  EXPECT_EQ(x.ProductGUID, c_uiAnyGUID);
  EXPECT_EQ(x.Filtering, ActionFiltering());
  EXPECT_EQ(x.Filtering.DeadzoneMin, 0.05f);
  EXPECT_EQ(x.Filtering.DeadzoneMax, 1.0f);
  EXPECT_EQ(x.Filtering.Sensitivity, 0.0f);
  EXPECT_EQ(x.Filtering.Invert, 0);
  EXPECT_EQ(x.Filtering.Rescale, 0);
  const PresetBind& y = base->Binds[1];
  EXPECT_EQ(y.ProductGUID, 0xC24F046Du);
  EXPECT_EQ(y.InstanceGUID, c_uiAnyGUID);
  EXPECT_EQ(y.Filtering.Invert, 1);
  EXPECT_EQ(y.Filtering.Rescale, 1);
  EXPECT_EQ(y.Filtering.DeadzoneMin, 0.1f);
  EXPECT_EQ(y.Filtering.DeadzoneMax, 0.9f);
  EXPECT_EQ(y.Filtering.Sensitivity, -1.0f);

  const Preset* more = FindPreset("More");
  ASSERT_NE(more, nullptr);
  EXPECT_TRUE(more->StringID.empty());
  EXPECT_EQ(more->CustomID, 4);
  EXPECT_TRUE(more->IsCustom);
  EXPECT_EQ(more->ProductGUID, 7u);
  EXPECT_EQ(more->InstanceGUID, 8u);
  ASSERT_EQ(more->Params.size(), 1);
  EXPECT_EQ(more->Params[0], (LayerParam{String("MaxWheelAngle"), 900}));
  // The earlier preset's binds, then its own; a bind without a control has
  // none.
  ASSERT_EQ(more->Binds.size(), 3);
  EXPECT_EQ(more->Binds[0].Name, StringId("X"));
  EXPECT_EQ(more->Binds[1].Name, StringId("Y"));
  EXPECT_EQ(more->Binds[2].Name, StringId("Z"));
  EXPECT_EQ(more->Binds[2].ControllerInputId, -1);
}

TEST_F(InputConfigTest, WithoutUserPresetsTheRestLoads) {
  LogCapture log;
  ASSERT_EQ(Load("InputActions = {}\nInputCommonActions = {}\nInputPresets = {}\n"
                 "InputKeyBindings = { G = { Id = 1, Actions = { \"A\", 5, \"B\" } } }\n"),
            c_iResultOk);
  EXPECT_NE(log.Take().find("UserInputPresets not found"), std::string::npos);
  ASSERT_EQ(m_oManager.GetKeyBindingGroups().size(), 1);
  const KeyBindingGroup& group = m_oManager.GetKeyBindingGroups()[0];
  EXPECT_EQ(group.Name, String("G"));
  // Values that are not names are skipped.
  ASSERT_EQ(group.Actions.size(), 2);
  EXPECT_EQ(group.Actions[1], StringId("B"));
}

TEST_F(InputConfigTest, GroupsComeOutByIdThenNameThoseWithoutIdLast) {
  ASSERT_EQ(Load("InputActions = {}\nInputCommonActions = {}\nInputPresets = {}\n"
                 "InputKeyBindings = { C = { Id = 3 }, A = { Id = 1 }, B = { Id = 2 }, Late = {},\n"
                 "  Alpha = { Id = \"x\" }, Twin2 = { Id = 2 } }\n"),
            c_iResultOk);
  std::vector<std::string> order;
  for (const KeyBindingGroup& group : m_oManager.GetKeyBindingGroups()) order.push_back(group.Name.c_str());
  EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "Twin2", "C", "Alpha", "Late"}));
}

// Each fault is reported where it is and loads nothing: the manager keeps
// what it held.
TEST_F(InputConfigTest, AnUnsoundFileIsReportedAndLoadsNothing) {
  ASSERT_EQ(Load("InputActions = { KEPT = {} }\nInputCommonActions = {}\n"
                 "InputPresets = { { Name = \"Kept\", Binds = {} } }\nInputKeyBindings = {}\n"),
            c_iResultOk);
  struct Case {
    const char* text;
    const char* where;  // the place the message names
  };
  const Case cases[] = {
      {"InputActions = 5", "table InputActions: not a table"},
      {"InputPresets = { 5 }", "table InputPresets, entry 1: a table is expected"},
      {"InputActions = { A = { Type = \"2\" } }", "table InputActions, entry \"A\", key \"Type\""},
      {"InputActions = { A = { Type = 7 } }", "table InputActions, entry \"A\", key \"Type\""},
      {"InputActions = { A = { Parent = 3 } }", "table InputActions, entry \"A\", key \"Parent\""},
      {"InputPresets = { { Binds = {} } }", "table InputPresets, entry 1, key \"Name\": missing"},
      {"InputPresets = { { Name = \"P\" } }", "entry 1 (\"P\"), key \"Binds\": missing"},
      {"InputPresets = { { Name = \"P\", StringID = \"12345\", Binds = {} } }", "key \"StringID\""},
      {"InputPresets = { { Name = \"P\", OverrideWith = \"None\", Binds = {} } }", "key \"OverrideWith\""},
      {"InputPresets = { { Name = \"P\", IsCustom = 1, Binds = {} } }", "key \"IsCustom\""},
      {"InputPresets = { { Name = \"P\", Binds = { { ControllerInputId = 1 } } } }",
       "Binds entry 1, key \"Name\": missing"},
      {"InputPresets = { { Name = \"P\", Binds = { { Name = \"A\", ControllerInputId = -2 } } } }",
       "Binds entry 1, key \"ControllerInputId\""},
      {"InputPresets = { { Name = \"P\", Binds = { { Name = \"A\", ControllerInputId = 256 } } } }",
       "Binds entry 1, key \"ControllerInputId\""},
      {"InputPresets = { { Name = \"P\", Binds = { { Name = \"A\", Filtering = { DeadzoneMin = \"0\" } } } } }",
       "Binds entry 1, Filtering, key \"DeadzoneMin\""},
      {"InputKeyBindings = { G = 1 }", "table InputKeyBindings, entry \"G\": a table is expected"},
      // Numbers past their field's range.
      {"InputPresets = { { Name = \"P\", Binds = { { Name = \"A\", Filtering = { DeadzoneMin = 1e300 } } } } }",
       "Filtering, key \"DeadzoneMin\": 1.0000000000000001e+300 does not fit a float"},
      {"InputPresets = { { Name = \"P\", Binds = { { Name = \"A\", Filtering = { Sensitivity = -1e39 } } } } }",
       "Filtering, key \"Sensitivity\""},
      {"InputPresets = { { Name = \"P\", CustomID = 1e300, Binds = {} } }", "key \"CustomID\""},
      // Names holding a NUL byte.
      {"InputActions = { [\"ACTION_MENU_VALIDATE\\0EVIL\"] = {} }", "a name without NUL bytes is expected"},
      {"InputActions = { A = { Parent = \"B\\0C\" } }", "key \"Parent\": a name without NUL bytes"},
      {"InputPresets = { { Name = \"P\\0Q\", Binds = {} } }", "key \"Name\": a name without NUL bytes"},
      {"InputPresets = { { Name = \"P\", Binds = { { Name = \"ACTION_MENU_VALIDATE\\0EVIL\" } } } }",
       "Binds entry 1, key \"Name\": a name without NUL bytes"},
      {"InputPresets = { { Name = \"P\", Params = { [\"X\\0Y\"] = 1 }, Binds = {} } }",
       "a name without NUL bytes"},
      {"InputKeyBindings = { [\"G\\0H\"] = {} }", "a name without NUL bytes"},
      {"InputKeyBindings = { G = { Actions = { \"A\\0B\" } } }", "Actions entry 1: a name without NUL bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = std::string(c_szEmptyTables) + c.text + "\n";
    LogCapture log;
    EXPECT_EQ(Load(text), c_iResultFail);
    const std::string logged = log.Take();
    EXPECT_NE(logged.find("INPUTBINDINGS.LUA: "), std::string::npos);
    EXPECT_NE(logged.find(c.where), std::string::npos) << logged;
    EXPECT_EQ(m_oManager.GetActionCount(), 1);
    ASSERT_EQ(m_oManager.GetPresets().size(), 1);
    EXPECT_EQ(m_oManager.GetPresets()[0].Name, String("Kept"));
  }
}

TEST_F(InputConfigTest, ABrokenUserPresetsTableAloneIsSkipped) {
  m_oManager.GetUserPresets().push_back(Preset());
  m_oManager.GetUserPresets()[0].Name = "Mine";
  LogCapture log;
  ASSERT_EQ(Load(std::string(c_szEmptyTables) + "InputActions = { A = {} }\n"
                 "UserInputPresets = { { Name = \"Broken\", Binds = { { Name = 4 } } } }\n"),
            c_iResultOk);
  const std::string logged = log.Take();
  EXPECT_NE(logged.find("table UserInputPresets, entry 1 (\"Broken\"), Binds entry 1, key \"Name\""),
            std::string::npos);
  EXPECT_NE(logged.find("UserInputPresets not found"), std::string::npos);
  EXPECT_EQ(m_oManager.GetActionCount(), 1);
  ASSERT_EQ(m_oManager.GetUserPresets().size(), 1);
  EXPECT_EQ(m_oManager.GetUserPresets()[0].Name, String("Mine"));
}

TEST_F(InputConfigTest, AUserPresetMayStartFromAFilePreset) {
  ASSERT_EQ(Load(std::string(c_szEmptyTables) +
                 "InputPresets = { { Name = \"Pad\", Binds = { { Name = \"A\", ControllerInputId = 18 } } } }\n"
                 "UserInputPresets = { { Name = \"MyPad\", OverrideWith = \"Pad\", Binds = {} } }\n"),
            c_iResultOk);
  ASSERT_EQ(m_oManager.GetUserPresets().size(), 1);
  ASSERT_EQ(m_oManager.GetUserPresets()[0].Binds.size(), 1);
  EXPECT_EQ(m_oManager.GetUserPresets()[0].Binds[0].ControllerInputId, 18);
}

// The shipped file loads cleanly, and every family default it brings binds
// actions it defines.
TEST_F(InputConfigTest, TheSampleFileLoadsAndItsDefaultsBindKnownActions) {
  LogCapture log;
  ASSERT_EQ(Load(ReadSampleBindings()), c_iResultOk);
  EXPECT_EQ(log.Take(), "");  // nothing to report
  EXPECT_GT(m_oManager.GetActionCount(), 100);
  for (const char* name : {"DefaultKeyboard", "DefaultPointer", "DefaultXInputPad", "DefaultDirectInputPad",
                           "SteeringWheelPC", "LogitechPC", "ThrustmasterPC", "FanatecPC"})
    EXPECT_NE(FindPreset(name), nullptr) << name;
  EXPECT_TRUE(m_oManager.GetUserPresets().empty());
  EXPECT_GE(m_oManager.GetKeyBindingGroups().size(), 2);
  EXPECT_EQ(m_oManager.GetAction(m_oManager.FindAction(StringId("ACTION_MENU_VALIDATE")))->Type.GetIntValue(),
            E_ACTIONTYPE_JUSTPRESSED);

  // Each default on a device of its family.
  PlugSystemKeyboardAndMouse();
  struct Use {
    const char* preset;
    uint32_t controller;
  };
  for (const Use& use : {Use{"DefaultKeyboard", c_uiKeyboard}, Use{"DefaultPointer", c_uiKeyboard},
                         Use{"DefaultXInputPad", c_uiPad}, Use{"DefaultDirectInputPad", c_uiPad},
                         Use{"SteeringWheelPC", c_uiWheel}, Use{"LogitechPC", c_uiWheel},
                         Use{"ThrustmasterPC", c_uiWheel}, Use{"FanatecPC", c_uiWheel}}) {
    const int layer = m_oManager.AddNewLayer(0);
    m_oManager.ApplyPresetToLayer(*FindPreset(use.preset), E_PLAYER_INDEX_1, use.controller, layer);
  }
  // The pointer's binds went to the mouse.
  EXPECT_EQ(m_oManager.GetPreferedBindingForAction(StringId("ACTION_MOVE_POINTER_X"), E_PLAYER_INDEX_1, 1)->Controller,
            c_uiMouse);
  EXPECT_EQ(log.Take(), "");  // every bind found its action
}

// -1 is the bindings' "no control"; other negatives are refused (above).
TEST_F(InputConfigTest, AnExplicitNoControlIsAccepted) {
  ASSERT_EQ(Load(std::string(c_szEmptyTables) +
                 "InputPresets = { { Name = \"P\", Binds = { { Name = \"A\", ControllerInputId = -1 },\n"
                 "  { Name = \"B\", ControllerInputId = 0 }, { Name = \"C\", ControllerInputId = 255 } } } }\n"),
            c_iResultOk);
  const Preset* preset = FindPreset("P");
  ASSERT_NE(preset, nullptr);
  ASSERT_EQ(preset->Binds.size(), 3);
  EXPECT_EQ(preset->Binds[0].ControllerInputId, -1);
  EXPECT_EQ(preset->Binds[1].ControllerInputId, 0);
  EXPECT_EQ(preset->Binds[2].ControllerInputId, 255);
}

// An Id that fits no 32-bit number is reported, and its group goes last as
// one without an Id.
TEST_F(InputConfigTest, AGroupIdOutOfRangeIsReportedAndGoesLast) {
  LogCapture log;
  ASSERT_EQ(Load("InputActions = {}\nInputCommonActions = {}\nInputPresets = {}\n"
                 "InputKeyBindings = { Huge = { Id = 1e300 }, One = { Id = 1 }, Low = { Id = -2147483648 } }\n"),
            c_iResultOk);
  bool warned = false;
  for (const LogCapture::Record& record : log.Records())
    warned |= record.iLevel == Core::LOG_WARNING &&
              record.sText.find("entry \"Huge\", key \"Id\": 1.0000000000000001e+300 does not fit a 32-bit "
                                "integer") != std::string::npos;
  EXPECT_TRUE(warned) << log.Take();
  std::vector<std::string> order;
  for (const KeyBindingGroup& group : m_oManager.GetKeyBindingGroups()) order.push_back(group.Name.c_str());
  EXPECT_EQ(order, (std::vector<std::string>{"Low", "One", "Huge"}));
}

// A user preset list broken part-way keeps, after the presets held, those
// read before its fault.
TEST_F(InputConfigTest, UserPresetsReadBeforeAFaultStay) {
  m_oManager.GetUserPresets().push_back(Preset());
  m_oManager.GetUserPresets()[0].Name = "Mine";
  LogCapture log;
  ASSERT_EQ(Load(std::string(c_szEmptyTables) +
                 "UserInputPresets = { { Name = \"First\", Binds = {} }, { Name = \"Second\", Binds = {} },\n"
                 "  { Name = \"Broken\", Binds = { { Name = \"A\", ControllerInputId = 1e300 } } },\n"
                 "  { Name = \"After\", Binds = {} } }\n"),
            c_iResultOk);
  const std::string logged = log.Take();
  EXPECT_NE(logged.find("entry 3 (\"Broken\"), Binds entry 1, key \"ControllerInputId\""), std::string::npos)
      << logged;
  std::vector<std::string> names;
  for (const Preset& preset : m_oManager.GetUserPresets()) names.push_back(preset.Name.c_str());
  EXPECT_EQ(names, (std::vector<std::string>{"Mine", "First", "Second"}));
}
