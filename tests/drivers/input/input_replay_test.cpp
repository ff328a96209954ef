// A stream recorded from a test driver replays on the null driver to the
// same action states, bit for bit and update for update, in another process
// too.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "drivers/input/input_driver_null.h"
#include "engine/core/clock.h"
#include "engine/input/input_manager.h"
#include "engine/input/input_script.h"
#include "tests/engine/filesystem/temp_folder.h"
#include "tests/engine/input/input_test_driver.h"
#include "tests/support/second_process.h"

using namespace Arvenne;
using namespace Arvenne::Input;
using Arvenne::Input::Testing::TestDriver;

namespace {

constexpr const char* c_szMarker = "INPUT-STATES:";
constexpr const char* c_szScriptVariable = "ARVENNE_INPUT_REPLAY_SCRIPT";
constexpr int c_iFrames = 240;

// Frames of 16 ms exactly.
class FixedClock {
 public:
  FixedClock() : m_oClock(m_xSource) {
    m_oClock.Create();
    m_oClock.SetFixedFrameTime(16);
    m_oClock.FrameTick(0.0f, 0.0f);
    m_oClock.FrameTick(0.0f, 0.0f);
    m_pPrevious = Core::GetClock();
    Core::SetClock(&m_oClock);
  }
  ~FixedClock() { Core::SetClock(m_pPrevious); }

 private:
  Core::ClockSource m_xSource{nullptr, [](void*) { return 0u; }, [](void*, uint64_t* v) { *v = 0; return true; },
                              [](void*, uint64_t* v) { *v = 1000; return true; }, [](void*, uint32_t) {}};
  Core::Clock m_oClock;
  Core::Clock* m_pPrevious = nullptr;
};

// Every action type on the pad, the wheel and the keyboard, for two players
// with two layers each.
struct Binding {
  const char* name;
  ActionTypeValue type;
  uint32_t controller;
  uint32_t input;
  float sensitivity;
};
constexpr Binding c_aBindings[] = {
    {"STEER", E_ACTIONTYPE_REAL, 0, 0, 0.0f},          {"GAS", E_ACTIONTYPE_REALPOSITIF, 0, 5, 1.0f},
    {"BRAKE", E_ACTIONTYPE_REALPOSITIF, 0, 4, -0.5f},  {"VALIDATE", E_ACTIONTYPE_JUSTPRESSED, 0, 18, 0.0f},
    {"BACK", E_ACTIONTYPE_JUSTRELEASED, 0, 17, 0.0f},  {"DOWN", E_ACTIONTYPE_REPEAT, 0, 146, 0.0f},
    {"HOLD", E_ACTIONTYPE_DELAYEDPRESSED, 0, 16, 0.0f}, {"LOOK", E_ACTIONTYPE_POINTER, 0, 2, 0.0f},
    {"WHEEL", E_ACTIONTYPE_REAL, 1, 0, 0.0f},          {"PEDAL", E_ACTIONTYPE_REALPOSITIF, 1, 1, 0.0f},
    {"KEY", E_ACTIONTYPE_JUSTPRESSED, 14, 30, 0.0f},
};

void SetUpManager(InputManager& manager) {
  for (const Binding& binding : c_aBindings) {
    Action action;
    action.Name = StringId(binding.name);
    action.Type = static_cast<int>(binding.type);
    manager.AddAction(action);
  }
  for (uint8_t player = 0; player < 2; ++player) {
    manager.AddNewLayer(player);
    manager.AddNewLayer(player);
  }
  manager.BindDevice(0, 0);
  manager.BindDevice(0, 1);
  manager.BindDevice(1, 14);
  for (const Binding& binding : c_aBindings) {
    ActionBind bind;
    bind.Controller = binding.controller;
    bind.ControllerInputId = binding.input;
    bind.Filtering.Sensitivity = binding.sensitivity;
    const int layer = binding.controller == 1 ? 1 : 0;
    manager.BindActionTo(StringId(binding.name), bind, binding.controller == 14 ? E_PLAYER_INDEX_2 : E_PLAYER_INDEX_1,
                         layer);
  }
}

// The bits of every action's state for every player after each frame.
std::string RunFrames(InputDriver& driver, InputRecorder* recorder) {
  FixedClock clock;
  InputManager manager;
  EXPECT_EQ(manager.Create(&driver, false, -1.0f), c_iResultOk);
  SetUpManager(manager);
  if (recorder != nullptr) {
    recorder->Start(driver);
    manager.SetRecorder(recorder);
  }
  std::string states;
  char hex[16];
  for (int frame = 0; frame < c_iFrames; ++frame) {
    EXPECT_EQ(manager.UpdateDriver(), c_iResultOk);
    for (const Binding& binding : c_aBindings)
      for (int player : {0, 1, 5}) {
        const float state = manager.GetActionState(StringId(binding.name), static_cast<PlayerIndex>(player));
        uint32_t bits;
        std::memcpy(&bits, &state, sizeof(bits));
        std::snprintf(hex, sizeof(hex), "%08x", bits);
        states += hex;
      }
    states += '\n';
  }
  manager.SetRecorder(nullptr);
  return states;
}

// A test driver moving its controls from a fixed pseudo-random sequence,
// plugging and unplugging on its way.
std::string RecordSession(std::string& script) {
  TestDriver driver;
  EXPECT_EQ(driver.CreateDefault(), c_iResultOk);
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  driver.m_xOnUpdate = [&](TestDriver& d) {
    const uint64_t frame = d.GetLastUpdateFrame();
    if (frame == 2) d.Plug(0, 4, 0x028E045E, 0, "XInput Controller 0");
    if (frame == 30) d.Plug(1, 32, 0xC24F046D, 0x77, "Wheel");
    if (frame == 40) d.Plug(14, 1, 0, 0, "Keyboard");
    if (frame == 150) d.Unplug(1);
    if (frame == 190) d.Plug(1, 32, 0xC24F046D, 0x77, "Wheel");
    Controller& pad = *d.GetController(0);
    for (uint32_t axis = 0; axis < 6; ++axis)
      if (next() % 4 == 0) pad.m_pCurrentState[axis] = static_cast<float>(next() % 20001u) / 10000.0f - 1.0f;
    for (uint32_t button : {16u, 17u, 18u, 146u})
      if (next() % 6 == 0) pad.m_pCurrentState[button] = pad.m_pCurrentState[button] == 0.0f ? 1.0f : 0.0f;
    Controller& wheel = *d.GetController(1);
    wheel.m_pCurrentState[0] = static_cast<float>(next() % 1000u) / 999.0f * 2.0f - 1.0f;
    wheel.m_pCurrentState[1] = static_cast<float>(frame % 17u) / 16.0f;
    d.GetController(14)->m_pCurrentState[30] = (frame / 7) % 2 ? 1.0f : 0.0f;
  };
  InputRecorder recorder;
  const std::string states = RunFrames(driver, &recorder);
  script = recorder.GetText().c_str();
  return states;
}

std::string ReplaySession(const std::string& script) {
  InputDriverNull driver;
  EXPECT_EQ(driver.Create(InputDriverDesc()), c_iResultOk);
  EXPECT_EQ(driver.SetScript(script.c_str(), script.size(), "recorded"), c_iResultOk);
  return RunFrames(driver, nullptr);
}

}  // namespace

// Run by the test below in a second process.
TEST(InputReplay, DISABLED_PrintReplayedStates) {
  const char* path = std::getenv(c_szScriptVariable);
  ASSERT_NE(path, nullptr);
  std::ifstream in(path, std::ios::binary);
  std::stringstream script;
  script << in.rdbuf();
  const std::string states = ReplaySession(script.str());
  std::string line;
  for (char c : states) line += c == '\n' ? ';' : c;
  std::printf("%s%s\n", c_szMarker, line.c_str());
}

TEST(InputReplay, ARecordedStreamReplaysToTheSameActionStates) {
  std::string script;
  const std::string recorded = RecordSession(script);
  ASSERT_GT(script.size(), 1000u);
  // The session moves its actions: presses (1), negative and fractional
  // values.
  EXPECT_NE(recorded.find("3f800000"), std::string::npos);
  EXPECT_NE(recorded.find("bf"), std::string::npos);
  EXPECT_EQ(ReplaySession(script), recorded);

  Core::Testing::TempFolder folder;
  folder.Put("replay.txt", script);
  setenv(c_szScriptVariable, folder.Host("replay.txt").c_str(), 1);
  Arvenne::Test::SecondProcess second;
  ASSERT_TRUE(second.Start("InputReplay.DISABLED_PrintReplayedStates")) << second.GetCommand();
  bool succeeded = false;
  const std::string output = second.Finish(succeeded);
  ASSERT_TRUE(succeeded) << output;
  ASSERT_NE(output.find(c_szMarker), std::string::npos) << output;
  std::string here;
  for (char c : recorded) here += c == '\n' ? ';' : c;
  EXPECT_EQ(Arvenne::Test::SecondProcess::After(output, c_szMarker), here);
}
