// The engine's input: the driver chosen by the settings and the input manager
// over it, made in the engine phase and destroyed in the engine's destroy
// phase.
#include "engine/core/log.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/core/result.h"
#include "engine/game/engine_steps.h"
#include "engine/game/game_engine.h"
#include "engine/input/input_definitions.h"
#include "engine/input/input_driver.h"
#include "engine/input/input_manager.h"
#include "engine/lua/lua_script.h"
#include "engine/memory/memory.h"

namespace Arvenne::Game {

namespace {
constexpr const char* c_szCreateInput = "Arvenne::Game::GameEngine::CreateInput";
constexpr const char* c_szLoadInputConfig = "Arvenne::Game::GameEngine::LoadInputConfig";
constexpr const char* c_szInputBindingsFile = "COMMON:/SETTINGS/INPUTBINDINGS.LUA";
}  // namespace

int GameEngine::CreateInput() {
  Input::InputDriverDesc desc;
  desc.ReadEngineSettings();
  return CreateInput(desc);
}

int GameEngine::CreateInput(Input::InputDriverDesc desc) {
  if (m_pInputManager != nullptr) return c_iResultEngineFailed;
  QV_LOG_INFO(Core::LOG_COMMON, c_szCreateInput, "Creating inputs");
  int result = ConfigureInput(&desc);
  if (result != c_iResultOk) return result;
  result = Input::InputDriver::CreateDriver(desc);
  if (result != c_iResultOk) return result;
  m_pInputManager = CreateInputManager();
  if (m_pInputManager == nullptr || m_pInputManager->Create(Input::InputDriver::GetInstance()) != c_iResultOk) {
    delete m_pInputManager;
    m_pInputManager = nullptr;
    result = Input::InputDriver::DestroyDriver();
    return result != c_iResultOk ? result : c_iResultEngineFailed;
  }
  return c_iResultOk;
}

int GameEngine::ConfigureInput(Input::InputDriverDesc* desc) {
  if (desc == nullptr) return c_iResultEngineFailed;
  if (desc->m_pWindow == nullptr) {
    desc->m_pWindow = GetRenderWindowHandle();
    desc->m_bKeyboardMouseReadEnabled = 1;
    desc->m_bMouseExclusive = 0;
  }
  return c_iResultOk;
}

Input::InputManager* GameEngine::CreateInputManager() { return QV_NEW(Memory::OT_InputLib) Input::InputManager(); }

void GameEngine::DestroyInput() {
  if (m_pInputManager != nullptr) {
    // The pads stop vibrating before their driver goes.
    if (Input::InputDriver* driver = m_pInputManager->GetDriver()) {
      driver->SetControllerParameter(0, Input::E_CONTROLLER_PARAM_VIBRATION, 0);
      driver->SetControllerParameter(1, Input::E_CONTROLLER_PARAM_VIBRATION, 0);
    }
    m_pInputManager->Destroy();
    delete m_pInputManager;
    m_pInputManager = nullptr;
  }
  Input::InputDriver::DestroyDriver();
}

int GameEngine::LoadInputConfig() {
  if (m_pInputManager == nullptr) return c_iResultEngineFailed;
  QV_LOG_INFO(Core::LOG_COMMON, c_szLoadInputConfig, "Creating input actions and presets");
  Core::FileSystemController* files = Core::FileSystemController::GetInstance();
  const Core::VirtualPath path(c_szInputBindingsFile);
  if (files == nullptr || !files->Exists(path, true)) {
    QV_LOG_WARNING(Core::LOG_COMMON, c_szLoadInputConfig, "No input binding configuration file found.");
    return c_iResultEngineFailed;
  }
  const Core::StrongPtr<Core::CodeBuffer> code =
      Core::CodeBuffer::ReadFile(path, false, Core::LuaScript::c_uiSettingsFileSizeLimit);
  // The file runs in a settings host: it can compute and assign values, but
  // has no access to files, the system or other chunks.
  Core::LuaScript host(Core::LuaScript::E_ENV_SETTINGS);
  if (!code || host.Create() != c_iResultOk ||
      host.DoSettingsString(String(code->GetBuffer(), code->GetSize()), "InputBindings",
                            Core::LuaScript::E_SETTINGS_GAME_DATA) != c_iResultOk) {
    QV_LOG_WARNING(Core::LOG_COMMON, c_szLoadInputConfig, "Input bindings configuration file %s is invalid !",
                   c_szInputBindingsFile);
    return c_iResultEngineFailed;
  }
  return m_pInputManager->LoadConfig(host, c_szInputBindingsFile);
}

QV_ENGINE_STEP(CreateEngineInput, "CreateInput") { return engine.CreateInput(); }

// An engine made without input has no bindings to load. Bindings that do not
// load never stop the game: it goes on with the bindings the manager holds.
QV_ENGINE_STEP(LoadEngineInputConfig, "LoadInputConfig") {
  if (engine.GetInputManager() == nullptr) return c_iResultOk;
  if (const int result = engine.LoadInputConfig(); result != c_iResultOk)
    QV_LOG_WARNING(Core::LOG_COMMON, c_szLoadInputConfig,
                   "Input bindings of %s not loaded (0x%x): the game goes on with the default bindings",
                   c_szInputBindingsFile, static_cast<unsigned>(result));
  return c_iResultOk;
}

QV_ENGINE_STEP(DestroyEngineInput, "DestroyInput") {
  engine.DestroyInput();
  return c_iResultOk;
}

}  // namespace Arvenne::Game
