// Which virtual drives exist and onto which folders and packages of the
// installation they map. The drive tables are fixed here; the mapping itself
// (aliases, plug-ins, package reading) is the file system's. Folders of a
// drive are added in table order, and the file system searches a drive's
// newest folder first, so a later entry overrides an earlier one.
#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/filesystem/physical_file_system.h"
#include "engine/filesystem/mount_map.h"
#include "engine/game/game_engine.h"
#include "engine/lua/lua_script.h"

namespace Arvenne::Game {

namespace {

constexpr const char* c_szMount = "Arvenne::Game::GameEngine::Mount";

// Where the packages of the first install chunk are.
constexpr const char* c_szPackageFolder = "DATA:/QKG/CHUNK_0";

}  // namespace

void GameEngine::initMountVars() {
  DefineMountVar("PlatForm", "Win32");
  DefineMountVar("Language", SystemInfo::SystemLanguages(0).c_str());
}

void GameEngine::DefineMountVar(const String& name, const String& value) {
  if (String* current = m_MountVars.GetValue(name)) {
    *current = value;
    return;
  }
  m_MountVars.insert(name, value);
}

String GameEngine::GetMountVar(const String& name) {
  if (const String* value = m_MountVars.GetValue(name)) return *value;
  m_MountVars.insert(name, String());
  return String();
}

Core::VirtualPath GameEngine::GetMountMapPath() const {
  return Core::VirtualPath::Combine(Core::VirtualPath("RUNTIME:/COMMON"), GetAppPath());
}

int GameEngine::Mount(const String* root, Core::StorageDevice device, bool editor) {
  Core::FileSystemController* controller = Core::FileSystemController::GetInstance();
  if (controller == nullptr) {
    QV_LOG_ERROR(Core::LOG_COMMON, c_szMount, "No file system to mount on");
    return c_iResultEngineFailed;
  }
  if (root != nullptr) {
    // A relative root is taken from the device's folder, as the controller
    // takes it when mounting; the alias names the same folder.
    const Core::PhysicalPath folder =
        Core::PhysicalPath::Flatten(Core::PhysicalFileSystem::MakeAbsolute(Core::PhysicalPath(*root), device));
    const int mounted = controller->Mount(folder, device);
    if (mounted != c_iResultOk && mounted != Core::c_iResultAlreadyMounted) {
      QV_LOG_ERROR(Core::LOG_COMMON, c_szMount, "Cannot mount the root folder %s", folder.c_str());
      return mounted;
    }
    if (const int aliased = controller->AddAlias(Core::VirtualPath("Runtime:/"), folder);
        aliased != c_iResultOk) {
      return aliased;
    }
  }

  Core::MountMap map;
  const String device0;
  map.MergeMountPath(m_MountVars, "DATA:/", "COMMON", device0);
  if (editor) {
    map.MergeMountPath(m_MountVars, "ASSETS:/", "ASSETS", device0);
    map.MergeMountPath(m_MountVars, "TOOLSSETTINGS:/", "SETTINGS", device0);
  }
  map.MergeMountPath(m_MountVars, "COMMON:/", "COMMON", device0);
  map.MergeMountPath(m_MountVars, "TUNING:/", "COMMON/TUNING", device0);
  map.MergeMountPath(m_MountVars, "ARCHETYPES:/", "COMMON/ENGINE/ARCHETYPES", device0);
  map.MergeMountPath(m_MountVars, "ARCHETYPES:/", "COMMON/ARCHETYPES", device0);
  map.MergeMountPath(m_MountVars, "DATA:/", "%PlatForm%", device0);
  const int result = map.MountAll(device, true);
  if (result != c_iResultOk)
    QV_LOG_ERROR(Core::LOG_COMMON, c_szMount, "Mounting the core drives failed : 0x%X", unsigned(result));
  return result;
}

int GameEngine::MountLocals() {
  SystemInfo::SystemInfo* system = SystemInfo::SystemInfo::GetSystemInfo();
  DefineMountVar("Region", system->GetAppLocaleRegion().c_str());
  DefineMountVar("Language", system->GetAppLocaleLanguage().c_str());

  Core::MountMap map;
  const String device0;
  map.MergeMountPath(m_MountVars, "REGION:/", "COMMON/LOCALISATION/%Region%", device0);
  map.MergeMountPath(m_MountVars, "REGION:/", "%PlatForm%/LOCALISATION/%Region%", device0);
  map.MergeMountPath(m_MountVars, "VOICES:/", "COMMON/SOUNDS/VOICES/%Language%", device0);
  if (IsEditorContext()) {
    map.MergeMountPath(m_MountVars, "VOICES:/", "%PlatForm%/SOUNDS/VOICES/FR", device0);
    map.MergeMountPath(m_MountVars, "VOICES:/", "%PlatForm%/SOUNDS/VOICES/EN", device0);
  } else {
    map.MergeMountPath(m_MountVars, "VOICES:/", "%PlatForm%/SOUNDS/VOICES/EN", device0);
    map.MergeMountPath(m_MountVars, "VOICES:/", "%PlatForm%/SOUNDS/VOICES/%Language%", device0);
  }
  return map.MountAll(m_eStorageDevice, false);
}

int GameEngine::MountQkgs(bool editor) {
  bool usePackages = m_bForceQkgs;
  if (!usePackages) {
    Core::LuaScript* script = Core::LuaScript::GetInstance();
    if (script != nullptr && script->OpenTable("Engine")) {
      script->GetBoolean("UseQkg", usePackages);
      script->CloseTable();
    }
  }
  if (editor || m_bQacLogGen || !usePackages) return c_iResultOk;

  Core::FileSystemController* controller = Core::FileSystemController::GetInstance();
  if (controller == nullptr) return c_iResultOk;
  const Array<Core::VirtualPath> packages =
      controller->GetFileList(Core::VirtualPath(c_szPackageFolder), false, true, false, false);
  Array<int> tickets;
  tickets.reserve(packages.size());
  for (const Core::VirtualPath& package : packages) tickets.push_back(controller->MountAsync(package, Core::E_DEFAULT));
  // The mount worker takes them in order: the last ticket done means all are.
  if (!tickets.empty()) controller->WaitMounted(tickets.back());
  return c_iResultOk;
}

}  // namespace Arvenne::Game
