// The engine and user settings. Every console variable takes its value from
// the engine settings shipped with the data and then from the user's own
// file under the documents folder, which overrides them; the command line's
// settings statements come last. The engine settings also run on the global
// script host (sandboxed), where the configuration readers find the
// "Engine" table.
//
// The user's folder is one UTF-8 host path ("$XDG_DATA_HOME/My Games/<game>"),
// used whole for reading and for writing: a path the system cannot take is a
// logged failure, never a shortened path that names another file.
#include <climits>

#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/cvar/cvar_manager.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/filesystem/host_path.h"
#include "engine/filesystem/memory_buffer.h"
#include "engine/filesystem/physical_file.h"
#include "engine/filesystem/physical_file_system.h"
#include "engine/filesystem/virtual_file.h"
#include "engine/game/game_engine.h"
#include "engine/lua/lua_script.h"
#include "engine/memory/budget.h"

namespace Arvenne::Game {

namespace {

constexpr const char* c_szLoadSettings = "Arvenne::Game::GameEngine::LoadSettings";
constexpr const char* c_szSaveUserSettings = "Arvenne::Game::GameEngine::SaveUserSettings";
constexpr const char* c_szSettingsFile = "COMMON:/SETTINGS/SETTINGS.cfg";
constexpr const char* c_szSettingsOpenName = "COMMON:/SETTINGS/SETTINGS.CFG";
constexpr const char* c_szUserSettingsFile = "UserSettings.cfg";

// The whole engine settings file; 0x10000 (logged) when none can be read.
int ReadEngineSettings(String& text) {
  Core::FileSystemController* controller = Core::FileSystemController::GetInstance();
  if (controller == nullptr) return c_iResultEngineFailed;
  // The enciphered stand-by file is shipped data this installation does not
  // carry: without SETTINGS.cfg there are no engine settings.
  if (!controller->Exists(Core::VirtualPath(c_szSettingsFile), true)) {
    QV_LOG_ERROR(Core::LOG_COMMON, c_szLoadSettings, "No engine settings file %s", c_szSettingsFile);
    return c_iResultEngineFailed;
  }
  Core::StrongPtr<Core::VirtualFile> file;
  if (controller->OpenFile(Core::VirtualPath(c_szSettingsOpenName), file, Core::OpenFileDesc()) != 0 || !file) {
    QV_LOG_ERROR(Core::LOG_COMMON, c_szLoadSettings, "Cannot open %s", c_szSettingsFile);
    return c_iResultEngineFailed;
  }
  const uint32_t size = file->GetSize();
  if (size > Core::LuaScript::c_uiSettingsFileSizeLimit) {
    QV_LOG_ERROR(Core::LOG_COMMON, c_szLoadSettings, "%s is refused unread: its %u bytes are more than the %u allowed",
                 c_szSettingsFile, size, Core::LuaScript::c_uiSettingsFileSizeLimit);
    return c_iResultEngineFailed;
  }
  text.resize(size);
  uint32_t read = 0;
  if (size != 0 && (file->Read(text.data(), size, &read) != 0 || read != size)) {
    QV_LOG_ERROR(Core::LOG_COMMON, c_szLoadSettings, "Cannot read %s", c_szSettingsFile);
    text.clear();
    return c_iResultEngineFailed;
  }
  return c_iResultOk;
}

// The user's settings file, or an empty path without a usable folder.
Core::PhysicalPath UserSettingsFile(const Core::PhysicalPath& folder) {
  if (folder.empty() || !MakeDirectoryRecursive(folder)) return Core::PhysicalPath();
  return Core::PhysicalPath::Combine(folder, Core::PhysicalPath(c_szUserSettingsFile));
}

// Whether the user's settings file is small enough to be read; one larger is
// refused unread, with an error, and the game goes on with the defaults.
bool FitsSettingsLimit(const Core::PhysicalPath& path) {
  Core::StrongPtr<Core::VirtualFile> file;
  if (Core::PhysicalFileSystem::OpenFile(path, file) != c_iResultOk || !file) return true;  // the read reports it
  const uint32_t size = file->GetSize();
  file->Close();
  if (size <= Core::LuaScript::c_uiSettingsFileSizeLimit) return true;
  QV_LOG_ERROR(Core::LOG_COMMON, c_szLoadSettings, "%s is refused unread: its %u bytes are more than the %u allowed",
               path.c_str(), size, Core::LuaScript::c_uiSettingsFileSizeLimit);
  return false;
}

}  // namespace

bool MakeDirectoryRecursive(const Core::PhysicalPath& path) {
  if (path.empty()) return false;
  Core::PhysicalPath folder(path);
  String& text = folder.AsString();
  if (text.size() > 1 && (text.back() == '/' || text.back() == '\\')) text.pop_back();
  if (Core::HostPath::ToPosix(folder).size() >= PATH_MAX) {
    QV_LOG_ERROR(Core::LOG_COMMON, "Arvenne::Game::MakeDirectoryRecursive", "Path too long : %s", folder.c_str());
    return false;
  }
  // A plain file of that name counts as existing for mkdir, not as a folder.
  if (Core::PhysicalFileSystem::MakeDirectory(folder, true) != c_iResultOk ||
      Core::PhysicalFileSystem::GetHostEntry(folder) != Core::PhysicalFileSystem::HOST_FOLDER) {
    QV_LOG_ERROR(Core::LOG_COMMON, "Arvenne::Game::MakeDirectoryRecursive", "Cannot create the folder %s",
                 folder.c_str());
    return false;
  }
  return true;
}

Core::PhysicalPath GameEngine::GetUserSettingsPath() const {
  const Core::PhysicalPath documents = Core::HostPath::GetDocumentsFolder();
  if (documents.empty()) return Core::PhysicalPath();
  return Core::PhysicalPath::Combine(documents, Core::PhysicalPath(String("My Games/") + GetName()));
}

int GameEngine::LoadSettings(const char* settingsText, bool editor) {
  QV_LOG_INFO(Core::LOG_COMMON, c_szLoadSettings, "Loading settings");
  Core::LuaScript* script = Core::LuaScript::GetInstance();

  String engineText;
  if (settingsText != nullptr) {
    engineText = settingsText;
  } else if (const int result = ReadEngineSettings(engineText); result != c_iResultOk) {
    return result;
  }
  if (script != nullptr) script->DoSettingsString(engineText, "COMMON:/SETTINGS/SETTINGS.cfg", Core::LuaScript::E_SETTINGS_GAME_DATA);

  String userText;
  if (!Core::Budget::IsBudgetPresetActive() && !editor) {
    m_bUserSettingsLoaded = false;
    const Core::PhysicalPath folder = GetUserSettingsPath();
    // Saves into the user's folder that were killed mid-write left their
    // temporary files; those of processes that are gone are removed.
    if (!folder.empty() && Core::PhysicalFileSystem::GetHostEntry(folder) == Core::PhysicalFileSystem::HOST_FOLDER)
      Core::PhysicalFile::RemoveStaleTemporariesIn(Core::HostPath::Resolve(folder));
    const Core::PhysicalPath file = UserSettingsFile(folder);
    Core::MemoryBuffer buffer;
    if (!file.empty() && Core::PhysicalFileSystem::Exists(file) && FitsSettingsLimit(file) &&
        Core::PhysicalFileSystem::ReadAllMemoryBuffer(file, buffer) == c_iResultOk) {
      userText.assign(buffer.GetBuffer(), buffer.GetSize());
      m_bUserSettingsLoaded = true;
      QV_LOG_INFO(Core::LOG_COMMON, c_szLoadSettings, "User settings read from %s", file.c_str());
    }
  }
  for (const String& statement : m_aCommandLineSettings) {
    userText += "\n";
    userText += statement;
  }

  if (Core::CVarManager::InitManager(engineText, userText) != c_iResultOk)
    QV_LOG_WARNING(Core::LOG_COMMON, c_szLoadSettings, "Configuration was not loaded properly.");
  return c_iResultOk;
}

int GameEngine::SaveUserSettings() {
  const Core::PhysicalPath folder = GetUserSettingsPath();
  if (folder.empty()) {
    QV_LOG_ERROR(Core::LOG_COMMON, c_szSaveUserSettings, "No documents folder: the user settings are not saved");
    return c_iResultEngineFailed;
  }
  const Core::PhysicalPath file = UserSettingsFile(folder);
  if (file.empty()) return c_iResultEngineFailed;
  const int result = Core::CVarManager::SaveToFile(file, true);
  if (result != c_iResultOk)
    QV_LOG_ERROR(Core::LOG_COMMON, c_szSaveUserSettings, "Cannot save the user settings to %s", file.c_str());
  return result;
}

}  // namespace Arvenne::Game
