// The engine's Lua host: one Lua state with the libraries scripts may use,
// the engine's script-visible functions (printing into the log, loading files
// from the virtual drives, namespaces), runs of texts and files with their
// errors reported into the log, and a cursor over the state's tables (the
// table stack) with strictly typed reads for the configuration readers.
//
// A host is made for one of two kinds of text. The game's own scripts (the
// global host) get the full set: base, math, table, wstring, string and
// debug, the file loaders and the namespace functions. Settings hosts (the
// default) run the user's and the engine's settings texts: their globals are
// a sandbox without debug, file loaders, environments or precompiled chunks,
// so a settings file can only compute and assign values; their state may hold
// at most c_uiSettingsMemoryLimit bytes, and they read their tables raw (the
// settings prologue makes every missing field a new table, and a read must
// not change the settings).
//
// Settings texts run through DoSettingsString, on any host, and files through
// DoFile on a settings host: every chunk stops after an instruction budget
// and a processor-time limit (C library calls included: the sandbox has no
// function whose single call can run without bound), and a text from the user goes through
// SettingsFilter and runs one accepted statement at a time, each only when
// its compiled code stores constants and nothing else. On a game host they
// never run with the host's libraries: they run in a sandbox environment the
// host keeps for them, and each global they define becomes a global of the
// host too (unless the host already uses the name for itself), so that the
// engine's configuration readers find it.
//
// The current table of every table operation is the globals when no table is
// open, otherwise the value on top of the Lua stack: callers keep the stack
// balanced (every successful open is matched by one CloseTable) and leave no
// other values above the newest opened table.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "engine/core/array.h"
#include "engine/core/intrusive.h"
#include "engine/core/narrow_number.h"
#include "engine/core/sorted_pair_vector.h"
#include "engine/core/string.h"
#include "engine/core/string_functions.h"
#include "engine/filesystem/path.h"
#include "engine/lua/lpcd.h"
#include "engine/lua/lua_core.h"

namespace LuaPlus {
class LuaState;
class LuaObject;
}

namespace Arvenne::Core {

// The bytes of a script file, shared between the code cache and its users.
class CodeBuffer : public Intrusive {
 public:
  explicit CodeBuffer(uint32_t size);
  ~CodeBuffer() override;
  CodeBuffer(const CodeBuffer&) = delete;
  CodeBuffer& operator=(const CodeBuffer&) = delete;

  // The whole file of the virtual drives; null when it does not open or
  // reads short. A file larger than sizeLimit (when not 0) is refused unread,
  // with an error.
  static StrongPtr<CodeBuffer> ReadFile(const VirtualPath& path, bool warnOutsideLoading, uint32_t sizeLimit = 0);

  uint32_t SizeOf() const override { return sizeof(CodeBuffer); }
  char* GetBuffer() const { return m_pBuffer; }
  uint32_t GetSize() const { return m_uiSize; }

 private:
  char* m_pBuffer = nullptr;
  uint32_t m_uiSize = 0;
};

class LuaScript {
 public:
  // What GetType answers.
  enum VarType : int {
    E_VAR_NIL = 0,  // also light and full user data and threads
    E_VAR_BOOLEAN = 1,
    E_VAR_NUMBER = 2,
    E_VAR_STRING = 3,
    E_VAR_WSTRING = 4,
    E_VAR_TABLE = 5,
    E_VAR_FUNCTION = 6,
  };

  // Which texts the host runs (see the file comment).
  enum Environment : int {
    E_ENV_SETTINGS = 0,
    E_ENV_GAME_SCRIPTS = 1,
  };

  explicit LuaScript(Environment environment = E_ENV_SETTINGS);
  virtual ~LuaScript();
  LuaScript(const LuaScript&) = delete;
  LuaScript& operator=(const LuaScript&) = delete;

  // Builds the state and its environment; 0, or 0x10000 (a host that already
  // has a state keeps it and fails).
  int Create();
  void Destroy();

  // The global host runs the game's own scripts; it is the one whose
  // allocation function every later state uses. A second creation fails.
  static int CreateGlobalInstance();
  static void DestroyGlobalInstance();
  static LuaScript* GetInstance() { return s_pGlobalInstance; }
  static bool IsNull() { return s_pGlobalInstance == nullptr; }

  lua_State* GetLuaState() const { return m_pLuaState; }
  LuaPlus::LuaState* GetLuaPlusState() const { return m_pLuaPlusState; }
  Environment GetEnvironment() const { return m_eEnvironment; }
  int GetLastErrorCode() const { return m_iLastErrorCode; }
  // Null after a success. The text is the host's own copy.
  const char* GetLastErrorName() const { return m_bHasError ? m_sLastError.c_str() : nullptr; }
  const char* GetLastActionName() const { return m_pLastActionName; }
  unsigned GetOpenedTableCount() const { return m_uiOpenedTableCount; }
  int GetErrorFuncIndex() const;
  // Bytes currently held by the states that allocate through this host.
  int64_t GetScriptMemory() const { return m_iScriptMemory; }
  bool GetCheckLibs() const { return m_bCheckLibs; }
  // Reads "Engine.Script.CheckLibs" into the library check switch.
  void SettingsLoaded();

  // ---- running --------------------------------------------------------------
  // Compiles and runs a text; 0 or 0x10000. The chunk's results are dropped.
  int DoString(const char* text);
  int DoString(const String& text) { return DoString(text.c_str()); }
  // Runs the text and reads its result number `resultIndex` (1 = the first)
  // as a number into out; 0x10000 when the run fails or that result is no
  // number (out is then unchanged).
  int DoString(const char* text, int resultIndex, double& out);
  // Runs a file of the virtual drives; with a namespace its globals land in
  // the global table of that (dotted) name.
  int DoFile(const VirtualPath& path, const char* nameSpace = nullptr);
  // The same for a host file (game scripts only).
  int DoPhysicalFile(const PhysicalPath& path, const char* nameSpace = nullptr);
  // Runs every file of a virtual folder in path order, stopping at the first
  // failure; `subFolders` also runs the files of its sub-folders. An empty
  // folder fails.
  int DoPath(const VirtualPath& folder, bool subFolders);
  // Records a run status and logs it when it is a failure (message popped).
  void CheckError(int status);

  // ---- settings texts ------------------------------------------------------------
  // Where a settings text comes from: the game's own data (run as one chunk),
  // or the user (the user settings file, command-line setting lines).
  enum SettingsSource : int {
    E_SETTINGS_GAME_DATA = 0,
    E_SETTINGS_USER = 1,
  };
  // Every settings chunk stops after this many Lua instructions, and a
  // settings host's state holds at most this much: a text that reaches
  // either limit is stopped there and its remaining lines are refused.
  static constexpr int c_iSettingsInstructionBudget = 10000000;
  static constexpr size_t c_uiSettingsMemoryLimit = size_t(32) << 20;
  // A settings text also stops after this much processor time: a loop over
  // costly library calls spends little of the instruction budget. A sound
  // settings file needs a few milliseconds.
  static constexpr int c_iSettingsTimeLimitMs = 500;
  // A settings, bindings or configuration file larger than this is refused
  // unread: sound ones are a few kilobytes.
  static constexpr uint32_t c_uiSettingsFileSizeLimit = uint32_t(1) << 20;
  // The text run before the first settings text of a settings host: a
  // missing field of the globals, or of a table made through it, reads as a
  // new empty table of the same kind, so that deep dotted assignments need
  // no declarations. It runs with the base functions it calls bound apart
  // from the globals, so a settings line that assigns "rawget" or
  // "setmetatable" changes nothing for the lines after it.
  static const char* const c_szSettingsPrologue;
  // Runs a settings text (`name` names it in messages). 0, or 0x10000 when
  // it failed, was stopped or had statements refused; each is logged, and
  // what ran before stays in the tables.
  int DoSettingsString(const String& text, const char* name, SettingsSource source);

  // ---- the table stack ---------------------------------------------------------
  bool OpenTable(const char* name, bool fallbackToGlobals = false);
  bool OpenTable(int index);
  bool OpenMultiTable(const char* path);
  // Pushes the tables of a dotted path from the globals, without an entry:
  // their number, 0 on failure. The caller pops them.
  int RawOpenMultiTable(const char* path);
  bool CloseTable();
  bool CreateTable(const char* name, bool open);
  bool CreateMultiTable(const char* path, bool keepOpen);
  // A new empty table counted as opened, without an entry.
  void PushTable();
  void DeleteVar(const char* name, bool collect);
  VarType GetType(const char* name);
  VarType GetType(int index) const;
  void RegisterStaticLuaFunc(lua_CFunction fn, const char* name);
  void RegisterStaticLuaTableFunc(lua_CFunction fn, const char* name);
  // How many trailing segments of a dotted path are missing from the current
  // table (0: the whole path exists as tables).
  int CheckTableDepth(const char* path);

  // ---- typed reads -----------------------------------------------------------------
  // A field of the current table, or of the table at tableIndex: stored only
  // when its Lua type is exactly the expected one (no number from digits, no
  // text from a number), a number fits the destination's type and a text
  // holds no NUL byte; otherwise the destination keeps its value (the last
  // two refusals are logged, with the table and the key).
  template <class T>
  bool GetValue(const char* name, T& out) {
    return GetValue(CurrentTableIndex(), name, out);
  }
  template <class T>
  bool GetValue(int tableIndex, const char* name, T& out);

  bool GetBoolean(const char* name, bool& out) { return GetValue(name, out); }
  bool GetBoolean(int table, const char* name, bool& out) { return GetValue(table, name, out); }
  bool GetNumber(const char* name, int& out) { return GetValue(name, out); }
  bool GetNumber(int table, const char* name, int& out) { return GetValue(table, name, out); }
  bool GetNumber(const char* name, unsigned& out) { return GetValue(name, out); }
  bool GetNumber(int table, const char* name, unsigned& out) { return GetValue(table, name, out); }
  bool GetNumber(const char* name, float& out) { return GetValue(name, out); }
  bool GetNumber(int table, const char* name, float& out) { return GetValue(table, name, out); }
  bool GetNumber(const char* name, double& out) { return GetValue(name, out); }
  bool GetNumber(int table, const char* name, double& out) { return GetValue(table, name, out); }
  bool GetNumber(const char* name, int64_t& out) { return GetValue(name, out); }
  bool GetNumber(const char* name, uint64_t& out) { return GetValue(name, out); }
  bool GetFloatVar(const char* name, float& out) { return GetValue(name, out); }
  bool GetFloatVar(int table, const char* name, float& out) { return GetValue(table, name, out); }
  bool GetStringVar(const char* name, String& out) { return GetValue(name, out); }
  bool GetStringVar(int table, const char* name, String& out) { return GetValue(table, name, out); }
  bool GetWStringVar(const char* name, WString& out) { return GetValue(name, out); }
  bool GetWStringVar(int table, const char* name, WString& out) { return GetValue(table, name, out); }
  // The plain read, then the same field of the sub-table named after the
  // running platform (or else its family) overrides it. Returns whether the
  // plain read found a boolean.
  bool GetPlatformBoolean(const char* name, bool& out);
  // The sub-table names GetPlatformBoolean looks for ("PC" and "PC" here).
  static void SetPlatformTableNames(const char* platform, const char* family);

  // ---- typed writes ----------------------------------------------------------------
  // Store a value in a field of the current table (the globals when no table
  // is open); false when there is no state or a metamethod failed.
  bool SetBoolean(const char* name, bool value);
  bool SetNumber(const char* name, double value);
  bool SetString(const char* name, const String& value);

  // Handles on the current table (the globals when no table is open) and on
  // a global, for walking lists and tables in code.
  LuaPlus::LuaObject GetCurrentTable() const;
  LuaPlus::LuaObject GetGlobal(const char* name) const;

  // ---- libraries (namespaces shared by reference count) -----------------------------
  int AddLibRef(const String& name, const VirtualPath& path);
  int LoadLib(const VirtualPath& path, const String& name);
  int ReleaseLibRef(const String& name);
  // The reference count of a library, 0 when it is not registered.
  int GetLibRefCount(const String& name) const;

  // ---- script-visible functions --------------------------------------------------
  static int loadfile(lua_State* L);
  static int loadphysicalfile(lua_State* L);
  static int ScriptError(lua_State* L);
  static int CompileError(lua_State* L);

 private:
  struct TableEntry {
    String sPath;
    int iCount = 0;
  };
  struct LibEntry {
    String sName;
    String sNamespace;
    String sPath;
    int iRefCount = 0;
  };

  static void* LUAAlloc(void* userData, void* block, size_t oldSize, size_t newSize,
                        const char* allocationName, unsigned int flags);

  StrongPtr<CodeBuffer> GetCodeBuffer(const VirtualPath& path, uint32_t sizeLimit = 0);
  // Logs that a typed read refused the value of a field of the current table.
  void ReportRefusedValue(const char* name, const char* why) const;
  int CurrentTableIndex() const;
  // Pushes a field of the table at tableIndex, through its metamethods, under
  // a protected call: a failing metamethod is logged and gives nil.
  void PushField(int tableIndex, const char* name);
  // Stores the value on top of the stack (popped) in a field of the table at
  // tableIndex; false when a metamethod failed.
  bool SetField(int tableIndex, const char* name);
  // Replaces the newest n entries by one entry of their values.
  void MergeEntries(int n, const char* path);
  // Compiles and runs a text, leaving its results on the stack; the status
  // goes through CheckError.
  bool RunText(const char* text);
  int RunSandboxedFile(const VirtualPath& path, const char* nameSpace);
  // Runs the settings prologue once per state.
  int RunSettingsPrologue();
  // How one settings chunk ended.
  enum ChunkEnd { CHUNK_RAN, CHUNK_FAILED, CHUNK_STOPPED };
  // Compiles and runs one settings chunk within the budget; with
  // `constantStoresOnly`, runs it only when its code stores constants.
  ChunkEnd RunSettingsChunk(const char* text, size_t length, const char* chunkName, bool constantStoresOnly);
  int RunStatement(const char* function, const char* first, const char* second);
  // Calls the function below its nargs arguments on top of the stack (all
  // popped) within the settings limits: the instruction budget, the processor
  // time limit, the memory limit (set for the run on a host without one) and
  // the sandbox's string methods. The call's status goes through CheckError;
  // `stopped` tells that a limit ended it.
  int RunWithinBudget(int nargs, bool& stopped);

  int64_t m_iScriptMemory = 0;
  bool m_bCheckLibs = false;
  Environment m_eEnvironment;
  SortedPairVector<String, StrongPtr<CodeBuffer>> m_xCodeCache;
  SortedPairVector<String, LibEntry> m_xLibraries;
  Array<TableEntry> m_xTableStack;
  const char* m_pLastActionName = nullptr;
  String m_sLastError;
  bool m_bHasError = false;
  int m_iLastErrorCode = 0;
  lua_State* m_pLuaState = nullptr;
  LuaPlus::LuaState* m_pLuaPlusState = nullptr;
  unsigned m_uiOpenedTableCount = 0;
  int m_iErrorFuncIndex = 0;
  bool m_bSettingsPrologueRan = false;

  static LuaScript* s_pGlobalInstance;
};

// The script-visible printers: the arguments joined by tabs, logged in the
// script category at information, warning or error level; the last two
// follow it with the call stack (warning: the printer's own level only).
int LuaScriptPrint(lua_State* L);
int LuaScriptPrintWarn(lua_State* L);
int LuaScriptPrintError(lua_State* L);
// Logs one line per call level from level 0 up ("  [%d] %s:%d -- %s [%s]"),
// only level 0 unless allLevels.
void LuaScriptPrintCallingInfo(lua_State* L, int logLevel, bool allLevels);

template <class T>
bool LuaScript::GetValue(int tableIndex, const char* name, T& out) {
  static_assert(!std::is_pointer_v<T>, "the text would not outlive the read: use an engine string");
  if (!m_pLuaState || !name || !lua_checkstack(m_pLuaState, 4)) return false;
  PushField(tableIndex, name);
  bool match = LPCD::Value<T>::c_iLuaType == LPCD::c_iAnyLuaType ||
               lua_exttype(m_pLuaState, -1) == LPCD::Value<T>::c_iLuaType;
  if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
    // A number the destination cannot hold is refused, not cast.
    if (match) {
      const double number = lua_tonumber(m_pLuaState, -1);
      T narrowed{};
      match = NarrowNumber(number, narrowed);
      if (match)
        out = narrowed;
      else
        ReportRefusedValue(name, Sprintf("%.17g does not fit %s", number, NumberTypeName<T>()).c_str());
    }
  } else {
    if constexpr (std::is_same_v<T, String> || std::is_same_v<T, StringId>) {
      // Names, keys and paths end at a NUL byte in the engine: one inside
      // would make the text read as another.
      size_t length = 0;
      const char* text = match ? lua_tolstring(m_pLuaState, -1, &length) : nullptr;
      if (text != nullptr && std::memchr(text, 0, length) != nullptr) {
        match = false;
        ReportRefusedValue(name, "the text holds a NUL byte");
      }
    }
    if (match) LPCD::Get(out, m_pLuaState, -1);
  }
  lua_pop(m_pLuaState, 1);
  return match;
}

}  // namespace Arvenne::Core
