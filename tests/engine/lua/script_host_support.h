// Shared pieces of the script host tests: a record of every logged event
// with its level and category, and a file system controller that serves the
// drive "TEST:/" from a fresh host folder.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/filesystem/physical_file_system.h"
#include "engine/filesystem/virtual_file.h"
#include "engine/lua/lua_script.h"
#include "tests/engine/filesystem/temp_folder.h"

namespace ScriptTest {

struct LogEvent {
  int iLevel;
  int iCategory;
  std::string sMessage;
};

inline std::vector<LogEvent> g_xEvents;

inline void Record(uint16_t level, uint16_t category, const char*, const char*, int, const char* message) {
  g_xEvents.push_back(LogEvent{level, category, message});
}

// Collects the log for its lifetime.
class LogRecord {
 public:
  LogRecord() : m_pPrevious(Arvenne::UserLogCallback) {
    g_xEvents.clear();
    Arvenne::UserLogCallback = &Record;
  }
  ~LogRecord() { Arvenne::UserLogCallback = m_pPrevious; }
  const std::vector<LogEvent>& Events() const { return g_xEvents; }
  void Clear() { g_xEvents.clear(); }
  // The first event whose message contains the text, or null.
  const LogEvent* Find(const std::string& text) const {
    for (const LogEvent& e : g_xEvents)
      if (e.sMessage.find(text) != std::string::npos) return &e;
    return nullptr;
  }
  bool Has(const std::string& text) const { return Find(text) != nullptr; }

 private:
  Arvenne::LogCallback m_pPrevious;
};

// "TEST:/..." resolves to the same relative path in a temporary host folder.
class FolderController final : public Arvenne::Core::FileSystemController {
 public:
  // The folder is also mounted and aliased as "TEST:/" in the controller's
  // own tables, so that listings see it.
  FolderController() : m_pPrevious(SetInstance(this)) {
    EXPECT_EQ(FileSystemController::Mount(m_xFolder.Path(), Arvenne::Core::E_DEFAULT), 0);
    EXPECT_EQ(FileSystemController::AddAlias(Arvenne::Core::VirtualPath("TEST:/"), m_xFolder.Path()), 0);
  }
  ~FolderController() override { SetInstance(m_pPrevious); }

  int OpenFile(const Arvenne::Core::VirtualPath& path, Arvenne::Core::StrongPtr<Arvenne::Core::VirtualFile>& file,
               const Arvenne::Core::OpenFileDesc&) override {
    ++m_iOpens;
    const Arvenne::Core::PathProxy real = GetRealPath(path);
    if (real.IsNull()) return 0x1000C;
    return Arvenne::Core::PhysicalFileSystem::OpenFile(real, file);
  }
  Arvenne::Core::PathProxy GetRealPath(const Arvenne::Core::VirtualPath& path) override {
    if (path.GetDriveName() != "TEST") return Arvenne::Core::PathProxy();
    Arvenne::Core::PhysicalPath real = m_xFolder.Path();
    const Arvenne::String relative = path.GetDriveRelative();
    if (!relative.empty()) real.Join(relative);
    return Arvenne::Core::PathProxy(real);
  }
  Arvenne::Core::VirtualPath FindFirstVirtualPath(const Arvenne::Core::PhysicalPath&) override {
    return Arvenne::Core::VirtualPath();
  }
  int Mount(const Arvenne::Core::Path&, Arvenne::Core::StorageDevice) override { return 0x10000; }
  int UnMount(const Arvenne::Core::Path&, Arvenne::Core::StorageDevice) override { return 0x10000; }
  int AddAlias(const Arvenne::Core::VirtualPath&, const Arvenne::Core::PhysicalPath&) override { return 0x10000; }
  int RemoveAlias(const Arvenne::Core::VirtualPath&, const Arvenne::Core::PhysicalPath&) override { return 0x10000; }

  void Put(const std::string& name, const std::string& text) { m_xFolder.Put(name, text); }
  const Arvenne::Core::Testing::TempFolder& Folder() const { return m_xFolder; }
  int Opens() const { return m_iOpens; }

 private:
  Arvenne::Core::Testing::TempFolder m_xFolder;
  Arvenne::Core::FileSystemController* m_pPrevious;
  int m_iOpens = 0;
};

// Reads a global of the host's state as text ("nil" when absent).
inline std::string Global(Arvenne::Core::LuaScript& host, const char* name) {
  lua_State* L = host.GetLuaState();
  lua_getfield(L, LUA_GLOBALSINDEX, name);
  std::string text = lua_isnil(L, -1) ? "nil" : (lua_tostring(L, -1) ? lua_tostring(L, -1) : lua_typename(L, lua_type(L, -1)));
  lua_pop(L, 1);
  return text;
}

}  // namespace ScriptTest
