// Actions, binds and their evaluation.
#include "engine/input/input_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "tests/engine/input/input_manager_fixture.h"
#include "tests/support/log_capture.h"

using namespace Arvenne;
using namespace Arvenne::Input;
using namespace Arvenne::Input::Testing;

namespace {

ActionFiltering Filter(float min, float max, float sensitivity, bool invert = false, bool rescale = false) {
  ActionFiltering filtering;
  filtering.DeadzoneMin = min;
  filtering.DeadzoneMax = max;
  filtering.Sensitivity = sensitivity;
  filtering.Invert = invert;
  filtering.Rescale = rescale;
  return filtering;
}

}  // namespace

TEST_F(InputManagerTest, EvaluationOfOneBind) {
  struct Case {
    const char* what;
    ActionTypeValue type;
    ActionFiltering filtering;
    float raw;
    float state;
  };
  const ActionFiltering defaults;
  const Case cases[] = {
      {"inside the dead zone", E_ACTIONTYPE_REAL, defaults, 0.04f, 0.0f},
      {"linear", E_ACTIONTYPE_REAL, defaults, 0.525f, 0.5f},
      {"sensitivity 1", E_ACTIONTYPE_REAL, Filter(0.05f, 1.0f, 1.0f), 0.525f, 0.75f},
      {"sensitivity -1", E_ACTIONTYPE_REAL, Filter(0.05f, 1.0f, -1.0f), 0.525f, 0.25f},
      {"negative", E_ACTIONTYPE_REAL, defaults, -0.525f, -0.5f},
      {"past the dead zone's end", E_ACTIONTYPE_REAL, defaults, -1.5f, -1.0f},
      {"inverted", E_ACTIONTYPE_REAL, Filter(0.05f, 1.0f, 0.0f, true), 0.525f, -0.5f},
      {"positive only", E_ACTIONTYPE_REALPOSITIF, defaults, -0.5f, 0.0f},
      {"rescaled -1", E_ACTIONTYPE_REALPOSITIF, Filter(0.05f, 1.0f, 0.0f, false, true), -1.0f, 0.0f},
      {"rescaled 0 stays 0", E_ACTIONTYPE_REALPOSITIF, Filter(0.05f, 1.0f, 0.0f, false, true), 0.0f, 0.0f},
      {"rescaled 1", E_ACTIONTYPE_REALPOSITIF, Filter(0.05f, 1.0f, 0.0f, false, true), 1.0f, 1.0f},
      {"pointer", E_ACTIONTYPE_POINTER, Filter(0.0f, 1.0f, 0.0f), 0.001f, 0.75f},
      {"pointer clamped", E_ACTIONTYPE_POINTER, Filter(0.0f, 1.0f, 0.0f), 0.01f, 1.0f},
      {"pointer clamped below", E_ACTIONTYPE_POINTER, Filter(0.0f, 1.0f, 0.0f), -0.01f, -1.0f},
      {"a dead zone without width is a step", E_ACTIONTYPE_REAL, Filter(0.5f, 0.5f, 0.0f), 0.6f, 1.0f},
      {"a step below", E_ACTIONTYPE_REAL, Filter(0.5f, 0.5f, 0.0f), 0.4f, 0.0f},
  };
  for (const Case& c : cases) {
    InputManager manager;
    ASSERT_EQ(manager.Create(&m_oDriver, false, -1.0f), c_iResultOk);
    Action action;
    action.Name = StringId("A");
    action.Type = static_cast<int>(c.type);
    manager.AddAction(action);
    ASSERT_EQ(manager.AddNewLayer(0), 0);
    manager.BindDevice(0, c_uiPad);
    manager.BindActionTo(StringId("A"), Bind(c_uiPad, 0, c.filtering), E_PLAYER_INDEX_1, 0);
    m_oDriver.Hold(c_uiPad, 0, c.raw);
    m_oDriver.Update(16.0f);
    manager.UpdateActions(0.016f);
    EXPECT_NEAR(manager.GetActionState(StringId("A"), E_PLAYER_INDEX_1), c.state, 1e-6f) << c.what;
  }
}

TEST_F(InputManagerTest, JustPressedReadsOneOnceAndAClearHoldsItUntilTheNextPress) {
  Add("VALIDATE", E_ACTIONTYPE_JUSTPRESSED);
  m_oManager.AddNewLayer(0);
  m_oManager.BindDevice(0, c_uiPad);
  m_oManager.BindActionTo(StringId("VALIDATE"), Bind(c_uiPad, 18), E_PLAYER_INDEX_1, 0);
  m_oDriver.Hold(c_uiPad, 18, 1.0f);
  std::vector<float> held;
  for (int i = 0; i < 10; ++i) {
    Step();
    held.push_back(State("VALIDATE"));
  }
  EXPECT_EQ(held, std::vector<float>({1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

  m_oDriver.Hold(c_uiPad, 18, 0.0f);
  Step();
  m_oDriver.Hold(c_uiPad, 18, 1.0f);
  Step();
  EXPECT_EQ(State("VALIDATE"), 1.0f);
  EXPECT_TRUE(m_oManager.IsActionTriggeredThenClear(StringId("VALIDATE"), E_PLAYER_INDEX_1));
  EXPECT_EQ(State("VALIDATE"), 0.0f);
  for (int i = 0; i < 3; ++i) {
    Step();
    EXPECT_EQ(State("VALIDATE"), 0.0f);
  }
  m_oDriver.Hold(c_uiPad, 18, 0.0f);
  Step();
  EXPECT_EQ(State("VALIDATE"), 0.0f);
  m_oDriver.Hold(c_uiPad, 18, 1.0f);
  Step();
  EXPECT_EQ(State("VALIDATE"), 1.0f);
}

TEST_F(InputManagerTest, TimedTypesFireOnTheirPeriods) {
  Add("RELEASED", E_ACTIONTYPE_JUSTRELEASED);
  Add("REPEAT", E_ACTIONTYPE_REPEAT);
  Add("DELAYED", E_ACTIONTYPE_DELAYEDPRESSED);
  m_oManager.AddNewLayer(0);
  m_oManager.BindDevice(0, c_uiPad);
  for (const char* name : {"RELEASED", "REPEAT", "DELAYED"})
    m_oManager.BindActionTo(StringId(name), Bind(c_uiPad, 20), E_PLAYER_INDEX_1, 0);

  // 0.05 s updates: the repeat fires at once, then at every 0.1 s of held
  // time (the first update's time counts as held).
  Step(0.05f);
  m_oDriver.Hold(c_uiPad, 20, 1.0f);
  std::vector<float> repeat;
  for (int i = 0; i < 6; ++i) {
    Step(0.05f);
    repeat.push_back(State("REPEAT"));
  }
  EXPECT_EQ(repeat, std::vector<float>({1, 1, 0, 1, 0, 1}));
  m_oDriver.Hold(c_uiPad, 20, 0.0f);
  Step(0.05f);
  EXPECT_EQ(State("RELEASED"), 1.0f);
  Step(0.05f);
  EXPECT_EQ(State("RELEASED"), 0.0f);

  // 0.25 s updates: the delayed press waits a whole second, then repeats
  // every second.
  m_oDriver.Hold(c_uiPad, 20, 1.0f);
  std::vector<float> delayed;
  for (int i = 0; i < 8; ++i) {
    Step(0.25f);
    delayed.push_back(State("DELAYED"));
  }
  EXPECT_EQ(delayed, std::vector<float>({0, 0, 0, 1, 0, 0, 0, 1}));
}

TEST_F(InputManagerTest, SuspendedStatesReadZeroYetNoPressIsLostOrDoubled) {
  const int index = Add("VALIDATE", E_ACTIONTYPE_JUSTPRESSED);
  m_oManager.AddNewLayer(0);
  m_oManager.BindDevice(0, c_uiPad);
  m_oManager.BindActionTo(StringId("VALIDATE"), Bind(c_uiPad, 18), E_PLAYER_INDEX_1, 0);
  Step();
  m_oManager.SetSuspended(true);
  m_oDriver.Hold(c_uiPad, 18, 1.0f);
  Step();
  EXPECT_EQ(State("VALIDATE"), 0.0f);
  EXPECT_EQ(m_oManager.GetActionResult(index, E_PLAYER_INDEX_1, 0)->State, 1.0f);  // evaluation went on
  m_oManager.SetSuspended(false);
  Step();
  EXPECT_EQ(State("VALIDATE"), 0.0f);  // the press made while suspended does not fire late
  m_oDriver.Hold(c_uiPad, 18, 0.0f);
  Step();
  m_oManager.SetDebugMenuSuspended(true);
  m_oDriver.Hold(c_uiPad, 18, 1.0f);
  Step();
  m_oManager.SetDebugMenuSuspended(false);
  EXPECT_EQ(State("VALIDATE"), 1.0f);  // pressed on the update the suspension ended: seen
}

TEST_F(InputManagerTest, AMoveOnAnotherLayerMakesItTheMasterAtOnce) {
  RecordingListener listener;
  m_oManager.AddLayerListener(&listener);
  Add("STEER", E_ACTIONTYPE_REAL);
  ASSERT_EQ(m_oManager.AddNewLayer(0), 0);
  ASSERT_EQ(m_oManager.AddNewLayer(0), 1);
  EXPECT_EQ(m_oManager.GetMasterLayerId(0), 1);
  m_oManager.BindDevice(0, c_uiPad);
  m_oManager.BindDevice(0, c_uiWheel);
  m_oManager.BindActionTo(StringId("STEER"), Bind(c_uiPad, 0), E_PLAYER_INDEX_1, 0);
  m_oManager.BindActionTo(StringId("STEER"), Bind(c_uiWheel, 0), E_PLAYER_INDEX_1, 1);

  m_oDriver.Hold(c_uiPad, 0, 0.525f);
  Step();
  EXPECT_EQ(m_oManager.GetMasterLayerId(0), 0);
  EXPECT_NEAR(State("STEER"), 0.5f, 1e-6f);
  m_oDriver.Hold(c_uiWheel, 0, -0.05f + -0.95f * 0.25f);
  Step();
  EXPECT_EQ(m_oManager.GetMasterLayerId(0), 1);
  EXPECT_NEAR(State("STEER"), -0.25f, 1e-6f);  // only the master layer is read
  EXPECT_EQ(listener.m_aCalls, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 0}, {0, 1}}));
  // A small move (0.1 or less) leaves the master where it is.
  m_oDriver.Hold(c_uiPad, 0, 0.525f + 0.095f * 0.95f);
  Step();
  EXPECT_EQ(m_oManager.GetMasterLayerId(0), 1);
}

TEST_F(InputManagerTest, TheMouseCountsOnEveryLayerAndNeverMovesTheMaster) {
  RecordingListener listener;
  m_oManager.AddLayerListener(&listener);
  Add("LOOK_X", E_ACTIONTYPE_POINTER);
  m_oManager.AddNewLayer(0);
  m_oManager.AddNewLayer(0);
  m_oManager.BindDevice(0, c_uiMouse);
  m_oManager.BindActionTo(StringId("LOOK_X"), Bind(c_uiMouse, 0, Filter(0.0f, 1.0f, 0.0f)), E_PLAYER_INDEX_1, 0);
  m_oDriver.Hold(c_uiMouse, 0, 0.001f);
  Step();
  EXPECT_EQ(m_oManager.GetMasterLayerId(0), 1);
  EXPECT_NEAR(State("LOOK_X"), 0.75f, 1e-5f);
  EXPECT_TRUE(listener.m_aCalls.empty());
}

TEST_F(InputManagerTest, EveryPlayerGivesTheLargestMagnitude) {
  Add("THROTTLE", E_ACTIONTYPE_REAL);
  m_oManager.AddNewLayer(0);
  m_oManager.AddNewLayer(1);
  m_oManager.BindDevice(0, c_uiPad);
  m_oManager.BindDevice(1, c_uiWheel);
  const ActionFiltering linear = Filter(0.0f, 1.0f, 0.0f);
  m_oManager.BindActionTo(StringId("THROTTLE"), Bind(c_uiPad, 1, linear), E_PLAYER_INDEX_1, 0);
  m_oManager.BindActionTo(StringId("THROTTLE"), Bind(c_uiWheel, 1, linear), E_PLAYER_INDEX_2, 0);
  m_oDriver.Hold(c_uiPad, 1, 0.5f);
  m_oDriver.Hold(c_uiWheel, 1, -0.8f);
  Step();
  EXPECT_FLOAT_EQ(State("THROTTLE", E_PLAYER_INDEX_ALL), -0.8f);
  EXPECT_FLOAT_EQ(m_oManager.GetActionState(StringId("THROTTLE"), uint8_t{4}), -0.8f);
  EXPECT_FLOAT_EQ(State("THROTTLE", E_PLAYER_INDEX_1), 0.5f);
  // A device that is not the player's does not count for it.
  EXPECT_EQ(State("THROTTLE", E_PLAYER_INDEX_3), 0.0f);
}

TEST_F(InputManagerTest, ParentBindsFillEmptyOnesAndAMissingParentIsNone) {
  Add("CHILD", E_ACTIONTYPE_REALPOSITIF, "PARENT");
  Add("ORPHAN", E_ACTIONTYPE_REALPOSITIF, "NO_SUCH_ACTION");
  m_oManager.AddNewLayer(0);
  m_oManager.BindDevice(0, c_uiPad);
  // The parent comes after its child.
  Add("PARENT", E_ACTIONTYPE_REALPOSITIF);
  m_oManager.BindActionTo(StringId("PARENT"), Bind(c_uiPad, 16), E_PLAYER_INDEX_1, 0);
  m_oDriver.Hold(c_uiPad, 16, 1.0f);
  Step();
  EXPECT_EQ(State("CHILD"), 1.0f);
  EXPECT_EQ(State("ORPHAN"), 0.0f);
  EXPECT_TRUE(m_oManager.ClearActionResult(StringId("ORPHAN"), E_PLAYER_INDEX_1));
  // Its own bind wins once it has one.
  m_oManager.BindActionTo(StringId("CHILD"), Bind(c_uiPad, 17), E_PLAYER_INDEX_1, 0);
  Step();
  EXPECT_EQ(State("CHILD"), 0.0f);
  EXPECT_EQ(State("PARENT"), 1.0f);
}

TEST_F(InputManagerTest, SystemKeysAreRefusedSilently) {
  Add("A", E_ACTIONTYPE_REAL);
  m_oManager.AddNewLayer(0);
  m_oManager.BindActionTo(StringId("A"), Bind(c_uiKeyboard, 30), E_PLAYER_INDEX_1, 0);
  LogCapture capture;
  for (uint32_t key : {69u, 70u, 149u, 174u, 176u, 183u, 219u, 220u, 222u, 223u}) {
    m_oManager.BindActionTo(StringId("A"), Bind(c_uiKeyboard, key), E_PLAYER_INDEX_1, 0);
    EXPECT_EQ(m_oManager.GetActionBind(StringId("A"), 0, 0)->ControllerInputId, 30u) << key;
    // Whatever the controller.
    m_oManager.BindActionTo(StringId("A"), Bind(c_uiPad, key), E_PLAYER_INDEX_1, 0);
    EXPECT_EQ(m_oManager.GetActionBind(StringId("A"), 0, 0)->ControllerInputId, 30u) << key;
  }
  EXPECT_TRUE(capture.Take().empty());
  m_oManager.BindActionTo(StringId("A"), Bind(c_uiKeyboard, 31), E_PLAYER_INDEX_1, 0);
  EXPECT_EQ(m_oManager.GetActionBind(StringId("A"), 0, 0)->ControllerInputId, 31u);
}

TEST_F(InputManagerTest, OutOfRangeBindsAreRefusedAndQueriesStayInside) {
  const int index = Add("A", E_ACTIONTYPE_REAL);
  m_oManager.AddNewLayer(0);
  LogCapture capture;
  m_oManager.BindActionTo(StringId("NOT_THERE"), Bind(c_uiPad, 0), E_PLAYER_INDEX_1, 0);
  EXPECT_NE(capture.Take().find("Error trying to bind to unfound event NOT_THERE"), std::string::npos);

  struct Refused {
    ActionBind bind;
    int player;
    int layer;
  };
  const Refused refused[] = {
      {Bind(17, 0), 0, 0},                 // no such slot
      {Bind(c_uiPad, 160), 0, 0},          // past the pad's 160 inputs
      {Bind(15, 1), 0, 0},                 // the display slot has one input
      {Bind(c_uiPad, 0), 0, 1},            // no layer 1
      {Bind(c_uiPad, 0), 0, -1},
      {Bind(c_uiPad, 0), 4, 0},            // no player 4
      {Bind(c_uiPad, 0), E_PLAYER_INDEX_ALL, 0},
  };
  for (const Refused& r : refused) {
    m_oManager.BindActionTo(index, r.bind, static_cast<PlayerIndex>(r.player), r.layer);
    EXPECT_NE(capture.Take().find("refused"), std::string::npos);
    EXPECT_TRUE(m_oManager.GetActionBind(StringId("A"), 0, 0)->IsEmpty());
  }
  // A bind beyond its slot given whole to AddAction is left empty.
  Action action;
  action.Name = StringId("B");
  action.Binds[0].push_back(Bind(c_uiMouse, 40));
  m_oManager.AddAction(action);
  EXPECT_TRUE(m_oManager.GetActionBind(StringId("B"), 0, 0)->IsEmpty());
  capture.Take();

  const PlayerIndex bad = static_cast<PlayerIndex>(7);
  EXPECT_EQ(m_oManager.GetActionState(StringId("A"), bad), 0.0f);
  EXPECT_EQ(m_oManager.GetPreferedBindingForAction(StringId("A"), bad, 0), nullptr);
  EXPECT_EQ(m_oManager.GetPreferedBindingForAction(StringId("A"), E_PLAYER_INDEX_1, 3), nullptr);
  EXPECT_EQ(m_oManager.GetActionBind(StringId("A"), 9, 0), nullptr);
  EXPECT_EQ(m_oManager.GetActionResult(index, E_PLAYER_INDEX_1, 1), nullptr);
  EXPECT_EQ(m_oManager.GetActionResult(index, bad, 0), nullptr);
  EXPECT_EQ(m_oManager.GetAction(99), nullptr);
  EXPECT_EQ(m_oManager.GetMasterLayerId(9), -1);
  EXPECT_EQ(m_oManager.GetPlayerLayersCount(9), 0);
  EXPECT_EQ(m_oManager.GetLayerParamConfig(bad, 0, String("MaxWheelAngle")), -1);
  EXPECT_FALSE(m_oManager.HasThisInputBinded(bad, StringId("A"), c_uiPad, 0));
  EXPECT_TRUE(capture.Take().empty());
}

TEST_F(InputManagerTest, AddingAnExistingActionKeepsItsIndexAndTakesTheNewBinds) {
  Add("A", E_ACTIONTYPE_REAL);
  const int b = Add("B", E_ACTIONTYPE_REAL);
  m_oManager.AddNewLayer(0);
  m_oManager.AddNewLayer(0);
  m_oManager.BindActionTo(StringId("B"), Bind(c_uiPad, 3), E_PLAYER_INDEX_1, 1);
  Action again;
  again.Name = StringId("B");
  again.Type = static_cast<int>(E_ACTIONTYPE_JUSTPRESSED);
  again.Binds[0].push_back(Bind(c_uiPad, 5));
  m_oManager.AddAction(again);
  EXPECT_EQ(m_oManager.FindAction(StringId("B")), b);
  EXPECT_EQ(m_oManager.GetAction(b)->Index, b);
  EXPECT_EQ(m_oManager.GetAction(b)->Type.GetIntValue(), E_ACTIONTYPE_JUSTPRESSED);
  EXPECT_EQ(m_oManager.GetActionBind(StringId("B"), 0, 0)->ControllerInputId, 5u);
  // Fitted to the player's two layers.
  EXPECT_TRUE(m_oManager.GetActionBind(StringId("B"), 0, 1)->IsEmpty());
  EXPECT_NE(m_oManager.GetActionResult(b, E_PLAYER_INDEX_1, 1), nullptr);
  // An action added after the layers gets them too.
  const int c = Add("C", E_ACTIONTYPE_REAL);
  EXPECT_NE(m_oManager.GetActionResult(c, E_PLAYER_INDEX_1, 1), nullptr);
  EXPECT_EQ(m_oManager.GetActionCount(), 3);
}

TEST_F(InputManagerTest, TriggeringIsAboveOneTenth) {
  Add("A", E_ACTIONTYPE_REAL);
  m_oManager.AddNewLayer(0);
  m_oManager.BindDevice(0, c_uiPad);
  m_oManager.BindActionTo(StringId("A"), Bind(c_uiPad, 2, Filter(0.0f, 1.0f, 0.0f)), E_PLAYER_INDEX_1, 0);
  m_oDriver.Hold(c_uiPad, 2, 0.1f);
  Step();
  EXPECT_FALSE(m_oManager.IsActionTriggered(StringId("A"), uint8_t{0}));
  m_oDriver.Hold(c_uiPad, 2, 0.11f);
  Step();
  EXPECT_TRUE(m_oManager.IsActionTriggered(StringId("A"), uint8_t{0}));
  EXPECT_TRUE(m_oManager.IsActionTriggeredThenClear(StringId("A"), uint8_t{0}));
  EXPECT_FALSE(m_oManager.IsActionTriggered(StringId("A"), uint8_t{0}));
}

TEST_F(InputManagerTest, BindsOfTheMasterLayerAndBlockedActions) {
  const int index = Add("A", E_ACTIONTYPE_REAL);
  EXPECT_EQ(m_oManager.GetActionBind(StringId("A"), 0, -1), nullptr);  // no master layer yet
  m_oManager.AddNewLayer(0);
  m_oManager.BindDevice(0, c_uiPad);
  m_oManager.BindActionTo(StringId("A"), Bind(c_uiPad, 0), E_PLAYER_INDEX_1, 0);
  ASSERT_NE(m_oManager.GetActionBind(StringId("A"), 0, -1), nullptr);
  EXPECT_TRUE(m_oManager.HasThisInputBinded(E_PLAYER_INDEX_1, StringId("A"), c_uiPad, 0));
  m_oManager.BlockAction(StringId("A"));
  m_oDriver.Hold(c_uiPad, 0, 1.0f);
  Step();
  EXPECT_EQ(State("A"), 0.0f);
  m_oManager.ClearBlockedAction();
  Step();
  EXPECT_EQ(State("A"), 1.0f);
  m_oManager.RemoveBindingFromAnyAction(c_uiPad, 0);
  EXPECT_TRUE(m_oManager.GetActionBind(StringId("A"), 0, 0)->IsEmpty());
  EXPECT_EQ(m_oManager.GetActionResult(index, E_PLAYER_INDEX_1, 0)->State, 1.0f);  // results stay
  EXPECT_EQ(State("A"), 0.0f);  // but an empty bind is not read
}

TEST_F(InputManagerTest, TheIgnoredControlReadsZero) {
  Add("A", E_ACTIONTYPE_REAL);
  m_oManager.AddNewLayer(0);
  m_oManager.BindDevice(0, c_uiPad);
  m_oManager.BindActionTo(StringId("A"), Bind(c_uiPad, 18), E_PLAYER_INDEX_1, 0);
  m_oDriver.Hold(c_uiPad, 18, 1.0f);
  ASSERT_TRUE(m_oDriver.SetControllerInputIgnored(c_uiPad, 18, true));
  Step();
  EXPECT_EQ(State("A"), 0.0f);
  EXPECT_TRUE(m_oDriver.GetController(c_uiPad)->m_pInputs[18].m_bIgnore);
  ASSERT_TRUE(m_oDriver.SetControllerInputIgnored(c_uiPad, 18, false));
  Step();
  EXPECT_EQ(State("A"), 1.0f);
  EXPECT_FALSE(m_oDriver.SetControllerInputIgnored(c_uiPad, 160, true));
}

TEST_F(InputManagerTest, TheFrameDeltaComesFromTheClock) {
  struct Time {
    uint32_t ms = 0;
  } time;
  const Core::ClockSource source{&time, [](void* t) { return static_cast<Time*>(t)->ms; },
                                 [](void*, uint64_t* v) { *v = 0; return true; },
                                 [](void*, uint64_t* v) { *v = 1000; return true; }, [](void*, uint32_t) {}};
  Core::Clock clock(source);
  ASSERT_EQ(clock.Create(), c_iResultOk);
  Core::Clock* previous = Core::GetClock();
  Core::SetClock(&clock);
  clock.SetFixedFrameTime(50);
  clock.FrameTick(0.0f, 0.0f);
  clock.FrameTick(0.0f, 0.0f);
  Add("REPEAT", E_ACTIONTYPE_REPEAT);
  m_oManager.AddNewLayer(0);
  m_oManager.BindDevice(0, c_uiPad);
  m_oManager.BindActionTo(StringId("REPEAT"), Bind(c_uiPad, 20), E_PLAYER_INDEX_1, 0);
  std::vector<float> states;
  for (int i = 0; i < 5; ++i) {
    if (i == 1) m_oDriver.Hold(c_uiPad, 20, 1.0f);
    m_oDriver.Update(50.0f);
    m_oManager.UpdateActions();
    states.push_back(State("REPEAT"));
  }
  EXPECT_EQ(m_oManager.GetLastActionsDeltaTime(), 0.05f);
  EXPECT_EQ(states, std::vector<float>({0, 1, 1, 0, 1}));
  Core::SetClock(previous);
}

TEST_F(InputManagerTest, TheLastFamilyFollowsTheDeviceThatMovedAnAction) {
  RecordingListener listener;
  m_oManager.AddFamilyListener(&listener);
  Add("GAS", E_ACTIONTYPE_REALPOSITIF);
  m_oManager.AddNewLayer(0);
  m_oManager.AddNewLayer(0);
  m_oManager.BindDevice(0, c_uiPad);
  m_oManager.BindDevice(0, c_uiWheel);
  m_oManager.BindActionTo(StringId("GAS"), Bind(c_uiPad, 5), E_PLAYER_INDEX_1, 0);
  m_oManager.BindActionTo(StringId("GAS"), Bind(c_uiWheel, 5), E_PLAYER_INDEX_1, 1);
  m_oDriver.Hold(c_uiWheel, 5, 1.0f);
  Step();
  Step();
  EXPECT_EQ(m_oManager.GetLastFamilyBinded(0), 32u);
  m_oDriver.Hold(c_uiPad, 5, 1.0f);
  Step();
  EXPECT_EQ(m_oManager.GetLastFamilyBinded(0), 4u);
  EXPECT_EQ(m_oManager.GetPreviousFamilyBinded(0), 32u);
  EXPECT_EQ(listener.m_aCalls, (std::vector<std::pair<uint32_t, uint32_t>>{{32, 0}, {4, 0}}));
}
