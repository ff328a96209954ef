// The engine's graphics: the driver chosen by the settings, the graphics
// classes registered in the core phase, the video device made after the
// asynchronous loader, and the driver shut down at the end of the core
// destroy phase.
#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/cvar/cvar_manager.h"
#include "engine/game/engine_steps.h"
#include "engine/game/game_engine.h"
#include "engine/graphics/graphics_registration.h"
#include "engine/graphics/video_device.h"
#include "engine/lua/lua_script.h"
#include "engine/reflection/class_registry.h"

namespace Arvenne::Game {

namespace {

constexpr const char* c_szInitializeGraphics = "Arvenne::Game::GameEngine::InitializeGraphics";
constexpr const char* c_szCreateVideoDevice = "Arvenne::Game::GameEngine::CreateVideoDevice";
constexpr const char* c_szNullDriver = "Null";
constexpr const char* c_szVulkanDriver = "Vulkan";
constexpr int c_iResultInvalidDirectXVersion = 0x10001;

int DirectXVersionSetting() {
  const auto* version =
      dynamic_cast<const Core::CVar<int>*>(Core::CVarManager::FindCVar(String("Engine.Device.DirectXVersion")));
  return version != nullptr ? version->Get() : 11;
}

// An integer of the open table, or the default when it is missing.
int ReadInt(Core::LuaScript& script, const char* key, int fallback) {
  int value = fallback;
  if (script.GetType(key) != Core::LuaScript::E_VAR_NUMBER || !script.GetNumber(key, value)) return fallback;
  return value;
}

}  // namespace

int GameEngine::InitializeGraphics() {
  String driver;
  Core::LuaScript* script = Core::LuaScript::GetInstance();
  if (script != nullptr && script->OpenMultiTable("Engine.Device")) {
    if (script->GetType("Driver") == Core::LuaScript::E_VAR_STRING) script->GetStringVar("Driver", driver);
    script->CloseTable();
  }
  if (driver.empty()) driver = c_szNullDriver;
  if (driver == c_szNullDriver) {
    m_bGraphicsNull = true;
  } else if (driver == c_szVulkanDriver) {
    m_bGraphicsNull = false;
  } else {
    QV_LOG_ERROR(Core::LOG_GRAPHICS, c_szInitializeGraphics, "Unknown graphics driver \"%s\"", driver.c_str());
    return c_iResultEngineFailed;
  }
  m_sGraphicsDriver = driver;
  // Graphics objects are made by class id: the registry exists from here to
  // the end of the core destroy phase.
  if (Core::ClassRegistry::IsNull()) {
    const int result = Core::ClassRegistry::CreateInstance();
    if (result != c_iResultOk) return result;
    m_bOwnsClassRegistry = true;
  }
  QV_LOG_INFO(Core::LOG_GRAPHICS, c_szInitializeGraphics, "Graphics driver: %s%s", driver.c_str(),
              m_bGraphicsNull ? " (nothing is drawn)" : "");
  return Graphics::RegisterGraphics(true);
}

void GameEngine::ConfigureVideoDevice(Graphics::GraphicsDescWIN& desc) {
  Core::LuaScript* script = Core::LuaScript::GetInstance();
  if (script != nullptr && script->OpenMultiTable("Engine.Device")) {
    String split = "NONE";
    if (script->GetType("PossibleSplitMode") == Core::LuaScript::E_VAR_STRING)
      script->GetStringVar("PossibleSplitMode", split);
    desc.m_iSplitMode = Graphics::ParseSplitMode(split.c_str());
    if (script->OpenTable(Core::CVarManager::c_szPlatformTable)) {
      desc.m_iWidth = ReadInt(*script, "Width", 1280);
      desc.m_iHeight = ReadInt(*script, "Height", 720);
      desc.m_iVSyncInterval = ReadInt(*script, "VSyncInterval", 1);
      desc.m_iRefreshRate = ReadInt(*script, "RefreshRate", 60);
      int screenMode = 0;
      const Core::LuaScript::VarType type = script->GetType("Fullscreen");
      if (type == Core::LuaScript::E_VAR_NUMBER) {
        script->GetNumber("Fullscreen", screenMode);
      } else if (type == Core::LuaScript::E_VAR_BOOLEAN) {
        bool fullscreen = false;
        script->GetBoolean("Fullscreen", fullscreen);
        screenMode = fullscreen ? 1 : 0;
      }
      desc.m_eScreenMode = Graphics::ScreenMode(screenMode);
      desc.m_iDirectXVersion = DirectXVersionSetting();
      script->CloseTable();
    }
    script->CloseTable();
  }
  if (m_bEditorHost || m_bToolHost) {
    desc.m_iWidth = 256;
    desc.m_iHeight = 256;
    desc.m_eScreenMode = Graphics::ScreenMode(0);
    if (Core::CVar<bool>* vsync = Graphics::VideoDevice::GetVSyncCVar()) *vsync = true;
  }
  if (m_bQacLogGen) desc.m_eScreenMode = Graphics::ScreenMode(0);
}

int GameEngine::CreateVideoDevice(Graphics::GraphicsDescWIN& desc) {
  QV_LOG_INFO(Core::LOG_GRAPHICS, c_szCreateVideoDevice, "Creating video device");
  const Graphics::GraphicsDriver* driver = Graphics::FindGraphicsDriverByVersion(desc.m_iDirectXVersion);
  if (driver == nullptr) {
    QV_LOG_ERROR(Core::LOG_GRAPHICS, "PlatformTraits::CreateGraphics", "Invalid DirectX version %d",
                 desc.m_iDirectXVersion);
    return c_iResultInvalidDirectXVersion;
  }
  if (desc.m_pWindowHandle == nullptr)
    QV_LOG_INFO(Core::LOG_GRAPHICS, c_szCreateVideoDevice, "No render window: the device renders off-screen");
  return driver->pfnCreate(desc);
}

int GameEngine::CreateAndConfigureVideoDevice() {
  ConfigureVideoDevice(m_oGraphicsDesc);
  m_oGraphicsDesc.m_pWindowHandle = GetRenderWindowHandle();
  return CreateVideoDevice(m_oGraphicsDesc);
}

int GameEngine::DestroyGraphics() {
  if (m_bGraphicsNull) {
    const Graphics::GraphicsDriver* driver = Graphics::FindGraphicsDriver(c_szNullDriver);
    return driver != nullptr ? driver->pfnDestroy() : Graphics::UnregisterGraphics();
  }
  QV_LOG_INFO(Core::LOG_GRAPHICS, "Arvenne::Game::GameEngine::DestroyGraphics",
              "GameEngine::PlatformTraits::DestroyGraphics()");
  if (Graphics::VideoDevice* device = Graphics::GetVideoDevice()) device->Destroy();
  const Graphics::GraphicsDriver* driver = Graphics::FindGraphicsDriverByVersion(m_oGraphicsDesc.m_iDirectXVersion);
  if (driver != nullptr && !Graphics::IsVideoDeviceInit()) driver = nullptr;
  // Without a driver for the version nothing was started; what the
  // registration left goes.
  if (driver == nullptr) return Graphics::UnregisterGraphics();
  return driver->pfnDestroy();
}

QV_ENGINE_STEP(InitializeEngineGraphics, "InitializeGraphics") { return engine.InitializeGraphics(); }

QV_ENGINE_STEP(CreateEngineVideoDevice, "CreateVideoDevice") {
  if (engine.UsesGraphicsNULL()) {
    const Graphics::GraphicsDriver* driver = Graphics::FindGraphicsDriver(c_szNullDriver);
    // A program built without the drivers (some tools and tests) runs
    // without a device, as without any manager whose code is absent.
    if (driver == nullptr) {
      QV_LOG_WARNING(Core::LOG_GRAPHICS, c_szCreateVideoDevice,
                     "CreateVideoDevice skipped: the null graphics driver is not built into this program");
      return c_iResultOk;
    }
    return driver->pfnCreate(Graphics::GraphicsDesc());
  }
  const GameEngine::CoreInitDesc* core = engine.GetCoreInitDesc();
  if (core != nullptr && core->pGraphicsDesc != nullptr) {
    core->pGraphicsDesc->m_iDirectXVersion = DirectXVersionSetting();
    engine.GetGraphicsDesc() = *core->pGraphicsDesc;
    return engine.CreateVideoDevice(*core->pGraphicsDesc);
  }
  return engine.CreateAndConfigureVideoDevice();
}

int GameEngine::ReleaseClassRegistry() {
  if (!m_bOwnsClassRegistry) return c_iResultOk;
  m_bOwnsClassRegistry = false;
  return Core::ClassRegistry::DestroyInstance();
}

QV_ENGINE_STEP(DestroyEngineGraphics, "DestroyGraphics") { return engine.DestroyGraphics(); }

QV_ENGINE_STEP(EndEngineRegistry, "Arvenne::End") { return engine.ReleaseClassRegistry(); }

}  // namespace Arvenne::Game
