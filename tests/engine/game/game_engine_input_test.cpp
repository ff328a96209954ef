// The engine's input: made over the driver the settings name, destroyed with
// the engine's managers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "drivers/input/input_driver_null.h"
#include "engine/core/mutex.h"
#include "engine/core/result.h"
#include "engine/core/thread.h"
#include "engine/game/engine_steps.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "engine/input/input_driver.h"
#include "engine/input/input_handler.h"
#include "engine/input/input_manager.h"
#include "engine/lua/lua_script.h"
#include "tests/engine/game/engine_fixture.h"
#include "tests/support/log_capture.h"

using namespace Arvenne;
using namespace Arvenne::Game;
using EngineFixture::EngineTest;

using GameEngineInputTest = EngineTest;
namespace fs = std::filesystem;

TEST_F(GameEngineInputTest, TheEngineMakesItsInputOverTheNullDriverAndDestroysIt) {
  GameEngine engine;
  LogCapture log;
  ASSERT_EQ(Start(engine), c_iResultOk);
  EXPECT_NE(log.Take().find("Creating inputs"), std::string::npos);
  Input::InputManager* manager = engine.GetInputManager();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(Input::InputManager::GetInstance(), manager);
  EXPECT_FALSE(manager->IsUpdateThreaded());
  Input::InputDriver* driver = Input::InputDriver::GetInstance();
  ASSERT_NE(driver, nullptr);
  EXPECT_EQ(manager->GetDriver(), driver);
  EXPECT_NE(dynamic_cast<Input::InputDriverNull*>(driver), nullptr);
  // Without a window the keyboard and mouse are read, the mouse not
  // exclusively.
  int32_t value = -1;
  driver->GetControllerParameter(Input::c_uiMouseSlot, Input::E_CONTROLLER_PARAM_EXCLUSIVE, value);
  EXPECT_EQ(value, 0);
  driver->GetControllerParameter(Input::c_uiKeyboardSlot, Input::E_CONTROLLER_PARAM_EXCLUSIVE, value);
  EXPECT_EQ(value, 1);
  driver->GetControllerParameter(Input::c_uiMouseSlot, Input::E_CONTROLLER_PARAM_READ_ENABLED, value);
  EXPECT_EQ(value, 1);
  // A second creation changes nothing.
  EXPECT_EQ(engine.CreateInput(), c_iResultEngineFailed);
  EXPECT_EQ(engine.GetInputManager(), manager);
  EXPECT_EQ(manager->UpdateDriver(), c_iResultOk);

  EXPECT_EQ(engine.Destroy(), c_iResultOk);
  EXPECT_EQ(engine.GetInputManager(), nullptr);
  EXPECT_EQ(Input::InputManager::GetInstance(), nullptr);
  EXPECT_EQ(Input::InputDriver::GetInstance(), nullptr);
}

TEST_F(GameEngineInputTest, WithoutItsStepThereIsNoInput) {
  const ScopedEngineStep none("CreateInput", nullptr);
  GameEngine engine;
  LogCapture log;
  ASSERT_EQ(Start(engine), c_iResultOk);
  EXPECT_NE(log.Take().find("CreateInput skipped"), std::string::npos);
  EXPECT_EQ(engine.GetInputManager(), nullptr);
  EXPECT_EQ(Input::InputDriver::GetInstance(), nullptr);
  EXPECT_EQ(engine.Destroy(), c_iResultOk);
}

TEST_F(GameEngineInputTest, AnUnknownDriverStopsTheStart) {
  AddSettings("Engine.Input = { Driver = \"Nothing\" }\n");
  GameEngine engine;
  LogCapture log;
  EXPECT_EQ(Start(engine), c_iResultFail);
  EXPECT_NE(log.Take().find("Unknown input driver \"Nothing\""), std::string::npos);
  EXPECT_EQ(engine.GetInputManager(), nullptr);
  EXPECT_EQ(engine.Destroy(), c_iResultOk);
}

TEST_F(GameEngineInputTest, TheSettingsChooseTheScriptAndTheThread) {
  EngineFixture::WriteFile(m_oRoot / "COMMON/INPUT/START.TXT", "0 plug 0 4 0x028E045E 0 0 Pad\n1 set 0 18 1\n");
  AddSettings(
      "Engine.Input = { Driver = \"Null\", Script = \"COMMON:/INPUT/START.TXT\", UseThreadedUpdate = true,"
      " SamplingFrequencyMs = 4 }\n");
  GameEngine engine;
  ASSERT_EQ(Start(engine), c_iResultOk);
  Input::InputManager* manager = engine.GetInputManager();
  ASSERT_NE(manager, nullptr);
  EXPECT_TRUE(manager->IsUpdateThreaded());
  EXPECT_EQ(manager->GetInputUpdateFrequency(), 4.0f);
  EXPECT_EQ(manager->UpdateDriver(), c_iResultOk);  // releases the thread
  Input::InputDriver* driver = Input::InputDriver::GetInstance();
  for (int wait = 0; wait < 500 && manager->GetThreadSampleCount() < 2; ++wait) Core::Thread::Sleep(2);
  {
    Core::Lock lock(manager->GetDriverMutex());
    EXPECT_TRUE(driver->IsControllerConnected(0));
    EXPECT_EQ(driver->GetControllerState(0, 18), 1.0f);
  }
  EXPECT_EQ(engine.Destroy(), c_iResultOk);
}

namespace {

std::string ReadSampleBindings() {
  std::ifstream file(ARVENNE_DATA_DIR "/COMMON/SETTINGS/INPUTBINDINGS.LUA", std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

TEST_F(GameEngineInputTest, TheBindingsFileGivesTheActionsAndPresets) {
  EngineFixture::WriteFile(m_oRoot / "COMMON/SETTINGS/INPUTBINDINGS.LUA", ReadSampleBindings());
  GameEngine engine;
  LogCapture log;
  ASSERT_EQ(Start(engine), c_iResultOk);
  EXPECT_NE(log.Take().find("Creating input actions and presets"), std::string::npos);
  Input::InputManager* manager = engine.GetInputManager();
  ASSERT_NE(manager, nullptr);
  EXPECT_GE(manager->FindAction(StringId("ACTION_MENU_VALIDATE")), 0);
  EXPECT_NE(manager->FindPresetByName(String("DefaultXInputPad")), nullptr);
  EXPECT_EQ(engine.LoadInputConfig(), c_iResultOk);
  EXPECT_EQ(engine.Destroy(), c_iResultOk);
}

// Whatever is wrong with the file, the start goes on with input that reads
// nothing, and the file runs nothing outside its own values.
TEST_F(GameEngineInputTest, ABadBindingsFileLeavesInputInert) {
  const fs::path marker = m_oRoot / "MARKER";
  struct Case {
    const char* text;  // null: no file
    const char* message;
  };
  const std::string escape = "os.execute('touch " + marker.string() + "')\n";
  const std::string load = "dofile('" + (m_oRoot / "COMMON/SETTINGS/SETTINGS.cfg").string() + "')\n";
  std::string huge = "InputActions = {}\n";
  huge.resize(Core::LuaScript::c_uiSettingsFileSizeLimit + 1, ' ');
  const Case cases[] = {
      {nullptr, "No input binding configuration file found."},
      {"while true do end", "InputBindings was stopped past its instruction or memory limit"},
      {"InputActions = { A = {} }\nlocal s = ('a'):rep(40)\nlocal x = s:find(('a*'):rep(30) .. 'c')\n",
       "Input bindings configuration file COMMON:/SETTINGS/INPUTBINDINGS.LUA is invalid !"},
      {huge.c_str(), "COMMON:/SETTINGS/INPUTBINDINGS.LUA is refused unread"},
      {escape.c_str(), "Input bindings configuration file COMMON:/SETTINGS/INPUTBINDINGS.LUA is invalid !"},
      {load.c_str(), "Input bindings configuration file COMMON:/SETTINGS/INPUTBINDINGS.LUA is invalid !"},
      {"InputActions = { A = { Type = 9 } }\nInputCommonActions = {}\nInputPresets = {}\nInputKeyBindings = {}\n",
       "COMMON:/SETTINGS/INPUTBINDINGS.LUA: table InputActions, entry \"A\", key \"Type\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    fs::remove(m_oRoot / "COMMON/SETTINGS/INPUTBINDINGS.LUA");
    if (c.text != nullptr) EngineFixture::WriteFile(m_oRoot / "COMMON/SETTINGS/INPUTBINDINGS.LUA", c.text);
    GameEngine engine;
    LogCapture log;
    ASSERT_EQ(Start(engine), c_iResultOk);
    const std::string logged = log.Take();
    EXPECT_NE(logged.find(c.message), std::string::npos) << logged;
    EXPECT_NE(logged.find("not loaded (0x10000): the game goes on with the default bindings"), std::string::npos);
    ASSERT_NE(engine.GetInputManager(), nullptr);
    EXPECT_EQ(engine.GetInputManager()->GetActionCount(), 0);
    // The refusal is the load's result.
    EXPECT_EQ(engine.LoadInputConfig(), c_iResultEngineFailed);
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_EQ(engine.Destroy(), c_iResultOk);
  }
}

TEST_F(GameEngineInputTest, NoBindingsWithoutInput) {
  GameEngine engine;
  EXPECT_EQ(engine.LoadInputConfig(), c_iResultEngineFailed);
}

TEST_F(GameEngineInputTest, AMainUnloadStopsThePadsAndASignInChangeClearsTheHandlers) {
  GameEngine engine;
  ASSERT_EQ(Start(engine), c_iResultOk);
  Input::InputDriver* driver = Input::InputDriver::GetInstance();
  ASSERT_NE(driver, nullptr);
  for (uint32_t slot : {0u, 1u, 2u}) driver->SetControllerParameter(slot, Input::E_CONTROLLER_PARAM_VIBRATION, 1);
  EXPECT_EQ(engine.OnBeginUnload(nullptr, nullptr), c_iResultOk);
  int32_t value = -1;
  for (uint32_t slot : {0u, 1u, 2u}) {
    driver->GetControllerParameter(slot, Input::E_CONTROLLER_PARAM_VIBRATION, value);
    EXPECT_EQ(value, slot < 2 ? 0 : 1) << slot;
  }

  struct Menu : Input::GenericInputHandler {};
  Menu menu;
  Input::InputHandler::PushCurrentHandler(&menu);
  Input::InputHandler::ActivateCurrentHandler();
  engine.OnSignInUserChanged(1);
  EXPECT_EQ(Input::InputHandler::GetCurrentHandler(), nullptr);
  EXPECT_FALSE(menu.IsActive());
  EXPECT_EQ(engine.Destroy(), c_iResultOk);
}
