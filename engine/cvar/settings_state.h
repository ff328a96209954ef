// One Lua state holding a settings text once it has run: the table tree that
// console variables read their values from and write them into.
//
// Every text runs in a sandbox environment (no os, io, package, debug,
// loadlib, dofile or loadfile) behind a prologue that turns any missing field
// into a new table, so that a deep dotted assignment needs no declarations.
// Texts from the game's data run as they are (RunTrusted); texts from the
// user (the user settings file, command-line settings) go through
// SettingsFilter first and only their value assignments run (RunUser).
//
// Reading and writing work on a stack of open tables, the innermost one being
// the current table; with none open, the sandbox's globals are current.
#pragma once

#include "engine/core/string.h"

// Only this file's source includes the Lua headers: variables that include
// this header through cvar.h do not pull them in.
namespace LuaPlus {
class LuaState;
class LuaObject;
}

namespace Arvenne::Core {

class CVarSettingsState {
 public:
  // The settings prologue, run before every settings text.
  static const char* const c_szPrologue;

  CVarSettingsState() = default;
  ~CVarSettingsState();
  CVarSettingsState(const CVarSettingsState&) = delete;
  CVarSettingsState& operator=(const CVarSettingsState&) = delete;

  // A new state with its sandbox and the prologue run; 0, or 0x10000 (logged).
  int Create();
  bool IsCreated() const { return m_pState != nullptr; }

  // 0, or 0x10000 when the text failed to compile or run (the error is
  // logged; what ran before the error stays in the tables).
  int RunTrusted(const String& text, const char* chunkName);
  // Runs the accepted statements of the text one by one; 0, or 0x10000 when
  // a statement was refused or failed (each is logged, the others still run).
  int RunUser(const String& text);

  // Opens the field of the current table when it is a table; with `create`,
  // a missing (nil) field becomes a new empty table first.
  bool OpenTable(const char* name, bool create = false);
  // Opens the entry at an integer key of the current table (1 for a list's first).
  bool OpenTable(int index);
  // Opens each dotted segment in turn; on failure closes what it opened.
  bool OpenMultiTable(const char* path);
  // Closes what the last successful open opened (one table, or a whole path).
  bool CloseTable();
  // A new empty table in the current table under that name, opened.
  bool CreateTable(const char* name) { return SetNewTable(name) && OpenTable(name); }
  int GetOpenDepth() const;

  // Typed reads of a field of the current table: true when the field holds
  // that Lua type (a boolean, a number, a string), the target unchanged otherwise.
  bool ReadBool(const char* name, bool& out) const;
  bool ReadNumber(const char* name, double& out) const;
  bool ReadString(const char* name, String& out) const;

  void WriteBool(const char* name, bool value);
  void WriteNumber(const char* name, double value);
  void WriteString(const char* name, const String& value);

  // The current table (the sandbox's globals when none is open).
  LuaPlus::LuaObject GetCurrentTable() const;
  LuaPlus::LuaObject GetGlobal(const char* name) const;

 private:
  struct Tables;  // the sandbox's globals and the stack of open tables

  bool SetNewTable(const char* name);
  void Destroy();

  LuaPlus::LuaState* m_pState = nullptr;
  Tables* m_pTables = nullptr;
};

}  // namespace Arvenne::Core
