// The Lua host: life of the state, runs of texts and files, error reports,
// the printers and the file loaders. The table stack and the libraries are in
// lua_script_tables.cpp.
#include "engine/lua/lua_script.h"

#include <time.h>

#include <algorithm>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/string_enumeration.h"
#include "engine/core/string_functions.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/filesystem/memory_buffer.h"
#include "engine/filesystem/physical_file_system.h"
#include "engine/filesystem/virtual_file.h"
#include "engine/lua/lua_state.h"
#include "engine/lua/lua_state_data.h"
#include "engine/lua/script_debugger.h"
#include "engine/lua/settings_filter.h"
#include "engine/memory/memory.h"

namespace Arvenne::Core {

namespace {

constexpr int c_iFail = 0x10000;

// The namespace walk of the prelude: split on ".", step from the globals into
// each segment, create the last level when it is nil. A missing parent makes
// the indexing fail (destroyNamespace returns instead).
constexpr const char* c_pPreludeDoFile =
    "function dofile( filename )\n"
    "  local chunk = assert( loadfile( filename ) )\n"
    "  return chunk()\n"
    "end\n";

constexpr const char* c_pPreludeDoPhysicalFile =
    "function dophysicalfile( filename )\n"
    "  local chunk = assert( loadphysicalfile( filename ) )\n"
    "  return chunk()\n"
    "end\n";

#define QV_NAMESPACE_WALK                                        \
  "  local t, parent, key = G, nil, nil\n"                       \
  "  for segment in string.gmatch( namespace, '[^%.]+' ) do\n"   \
  "    parent, key = t, segment\n"                               \
  "    t = t[segment]\n"                                         \
  "  end\n"                                                      \
  "  if t == nil then\n"                                         \
  "    t = {}\n"                                                 \
  "    parent[key] = t\n"                                        \
  "  end\n"

#define QV_NAMESPACE_RUN                                                            \
  "  setmetatable( t, { __index = G } )\n"                                          \
  "  setfenv( chunk, t )\n"                                                         \
  "  chunk()\n"                                                                     \
  "  if forbidGlobalCreation == nil or forbidGlobalCreation == true then\n"         \
  "    setmetatable( t, { __index = G, __newindex = function( tbl, k, v )\n"        \
  "      assert( false, 'Creating a global var at runtime. ' .. namespace .. ':' .. tostring( k ) )\n" \
  "    end } )\n"                                                                   \
  "  end\n"

#define QV_NAMESPACE_DECLARE                                   \
  "function declareNamespace( namespace, iDepth )\n"           \
  "  iDepth = iDepth or 0\n" QV_NAMESPACE_WALK                 \
  "  setmetatable( t, { __index = G } )\n"                     \
  "  setfenv( iDepth + 2, t )\n"                               \
  "  return t\n"                                               \
  "end\n"                                                      \
  "function destroyNamespace( namespace )\n"                   \
  "  local t, parent, key = G, nil, nil\n"                     \
  "  for segment in string.gmatch( namespace, '[^%.]+' ) do\n" \
  "    if type( t ) ~= 'table' then return end\n"              \
  "    parent, key = t, segment\n"                             \
  "    t = t[segment]\n"                                       \
  "  end\n"                                                    \
  "  if parent ~= nil then parent[key] = nil end\n"            \
  "end\n"

constexpr const char* c_pPreludeNamespaces =
    "local G = _G\n"
    "function loadNamespace( namespace, filename, forbidGlobalCreation )\n"
    "  local chunk = assert( loadfile( filename ) )\n" QV_NAMESPACE_WALK QV_NAMESPACE_RUN
    "end\n"
    "function loadNamespaceByString( namespace, contentString, forbidGlobalCreation )\n"
    "  local chunk, message = loadstring( contentString )\n"
    "  if chunk == nil then error( message, 2 ) end\n" QV_NAMESPACE_WALK QV_NAMESPACE_RUN
    "end\n" QV_NAMESPACE_DECLARE;

constexpr const char* c_pPreludePhysicalNamespaces =
    "local G = _G\n"
    "function loadNamespaceFromPhysicalFile( namespace, filename, forbidGlobalCreation )\n"
    "  local chunk = assert( loadphysicalfile( filename ) )\n" QV_NAMESPACE_WALK QV_NAMESPACE_RUN
    "end\n" QV_NAMESPACE_DECLARE;

#undef QV_NAMESPACE_WALK
#undef QV_NAMESPACE_RUN
#undef QV_NAMESPACE_DECLARE

const char* StatusPrefix(int status) {
  switch (status) {
    case LUA_YIELD: return "LuaScript Yeld Error: ";
    case LUA_ERRRUN: return "LuaScript Run Error: ";
    case LUA_ERRSYNTAX: return "LuaScript Syntax Error: ";
    case LUA_ERRMEM: return "LuaScript Memory Error: ";
    case LUA_ERRERR: return "LuaScript Error:";
    default: return "LuaScript Unknow Error: ";
  }
}

const char* MessageAt(lua_State* L, int index) {
  const char* message = lua_tostring(L, index);
  return message ? message : "(error object is not a string)";
}

// The message handler of every run: the message with the stack traceback,
// when the debug library is there to give one.
int Traceback(lua_State* L) {
  if (!lua_isstring(L, 1)) return 1;
  lua_getfield(L, LUA_GLOBALSINDEX, "debug");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return 1;
  }
  lua_getfield(L, -1, "traceback");
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 2);
    return 1;
  }
  lua_pushvalue(L, 1);
  lua_pushinteger(L, 2);
  lua_call(L, 2, 1);
  return 1;
}

// A text as a Lua string literal: the statements the host builds take names
// and paths that come from data, which must not be able to end the literal.
String Quote(const char* text) {
  String out("\"");
  for (const char* p = text ? text : ""; *p; ++p) {
    switch (*p) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += *p; break;
    }
  }
  out += '"';
  return out;
}

// Opens one library under a protected call, as the stock openers expect.
struct LibraryOpener {
  lua_CFunction fn;
};

int MakeSandboxStrings(lua_State* L, void*) {
  luaL_pushsandboxstring(L);
  return 0;
}

int OpenSandbox(lua_State* L, void*) {
  luaL_pushsandbox(L);
  // The sandbox becomes the globals of the state: nothing of the full set is
  // reachable from a settings text afterwards.
  lua_replace(L, LUA_GLOBALSINDEX);
  return 0;
}

// The script-visible face of the enumerations' publication.
class EnumHost final : public EnumScriptHost {
 public:
  bool CreateTable(const char* name) override {
    LuaScript* host = LuaScript::GetInstance();
    if (!host || host->GetOpenedTableCount() != 0 || !name) return false;
    // A table published before is an empty proxy whose metatable reads the
    // filled table "_<name>". Filling the proxy and making it the new
    // "_<name>" would leave its old guard reading itself, so a key that no
    // row has would recurse until the stack runs out: a second publication
    // starts from a fresh table instead.
    lua_State* L = host->GetLuaState();
    lua_getglobal(L, name);
    const bool published = lua_istable(L, -1) && lua_getmetatable(L, -1);
    lua_pop(L, published ? 2 : 1);
    if (published) {
      lua_pushnil(L);
      lua_setglobal(L, name);
    }
    return host->CreateTable(name, true);
  }
  void SetNumber(const char* key, double value) override {
    LuaScript* host = LuaScript::GetInstance();
    if (!host || host->GetOpenedTableCount() == 0 || !key) return;
    lua_State* L = host->GetLuaState();
    lua_pushnumber(L, value);
    lua_setfield(L, -2, key);  // the table was just created: no metamethods
  }
  bool CloseTable() override {
    LuaScript* host = LuaScript::GetInstance();
    return host && host->CloseTable();
  }
  int DoString(const char* script) override {
    LuaScript* host = LuaScript::GetInstance();
    return host ? host->DoString(script) : c_iFail;
  }
};

EnumHost s_xEnumHost;

}  // namespace

LuaScript* LuaScript::s_pGlobalInstance = nullptr;

// ---- code buffers ----------------------------------------------------------------------

CodeBuffer::CodeBuffer(uint32_t size) : m_uiSize(size) {
  if (size) m_pBuffer = QV_NEW_ARRAY(char, size, Memory::OT_CoreLib);
  if (!m_pBuffer) m_uiSize = 0;
}

CodeBuffer::~CodeBuffer() {
  if (m_pBuffer) QV_DELETE_ARRAY(m_pBuffer);
}

// ---- life ---------------------------------------------------------------------------------

LuaScript::LuaScript(Environment environment) : m_eEnvironment(environment) {}

LuaScript::~LuaScript() { Destroy(); }

void* LuaScript::LUAAlloc(void* userData, void* block, size_t oldSize, size_t newSize,
                          const char* /*allocationName*/, unsigned int /*flags*/) {
  // States made while this host was the global one keep its address; once it
  // is gone they allocate on, uncounted.
  auto* host = static_cast<LuaScript*>(userData);
  if (host && host == s_pGlobalInstance)
    host->m_iScriptMemory += static_cast<int64_t>(newSize) - static_cast<int64_t>(oldSize);
  if (newSize == 0) {
    if (block) Memory::FreeAlignedInfo(block);
    return nullptr;
  }
  return Memory::ReAllocAlignedInfo(block, newSize, 16, Memory::MakeTag(Memory::OT_LUA), __FILE__,
                                    __LINE__);
}

int LuaScript::Create() {
  if (m_pLuaState) return c_iFail;
  m_iScriptMemory = 0;
  if (this == s_pGlobalInstance) lua_setdefaultallocfunction(&LUAAlloc, this);
  m_iLastErrorCode = 0;
  m_bHasError = false;
  m_pLuaPlusState = LuaPlus::LuaState::Create(false);
  m_pLuaState = m_pLuaPlusState ? m_pLuaPlusState->GetCState() : nullptr;
  if (!m_pLuaState || !lua_checkstack(m_pLuaState, 2048)) return c_iFail;
  lua_State* L = m_pLuaState;

  const bool game = m_eEnvironment == E_ENV_GAME_SCRIPTS;
  m_bSettingsPrologueRan = false;
  const lua_CFunction openers[] = {luaopen_base, luaopen_math, luaopen_table, luaopen_wstring,
                                   luaopen_string, luaopen_debug};
  const int openerCount = game ? 6 : 5;  // settings hosts get no debug library
  for (int i = 0; i < openerCount; ++i) {
    lua_pushcfunction(L, openers[i]);
    lua_pushstring(L, "");
    CheckError(lua_pcall(L, 1, 0, 0));
  }
  LuaPlus::detail::InstallDumpingToString(L);
  // Made before any text can change the globals' "string".
  CheckError(LuaPlus::detail::ProtectedCall(L, "LuaScript::Create", 0, 0, MakeSandboxStrings, nullptr));
  if (game) {
    // loadstring understands wide literals; loadfile and dofile are replaced
    // below by the virtual-drive loaders.
    luaL_replacebaseloaders(L);
  } else {
    CheckError(LuaPlus::detail::ProtectedCall(L, "LuaScript::Create", 0, 0, OpenSandbox, nullptr));
  }

  lua_pushcfunction(L, ScriptError);
  lua_setfield(L, LUA_GLOBALSINDEX, "_ERRORMSG");
  lua_pushcfunction(L, CompileError);
  lua_setfield(L, LUA_GLOBALSINDEX, "_ALERT");
  lua_atpanic(L, ScriptError);

  m_uiOpenedTableCount = 0;
  if (game) {
    RegisterStaticLuaFunc(loadfile, "loadfile");
    RegisterStaticLuaFunc(loadphysicalfile, "loadphysicalfile");
  }
  RegisterStaticLuaFunc(LuaScriptPrint, "print");
  RegisterStaticLuaFunc(LuaScriptPrintWarn, "printWarn");
  RegisterStaticLuaFunc(LuaScriptPrintError, "printError");

  lua_pushcfunction(L, Traceback);
  m_iErrorFuncIndex = lua_gettop(L);

  if (!game) {
    // Set once the libraries are in: the limit is on what settings add.
    lua_setmemorylimit(L, lua_getmemoryused(L) + c_uiSettingsMemoryLimit);
    return 0;
  }
  for (const char* chunk : {c_pPreludeDoFile, c_pPreludeDoPhysicalFile, c_pPreludeNamespaces,
                            c_pPreludePhysicalNamespaces}) {
    const int result = DoString(chunk);
    if (result != 0) return result;
  }
  return 0;
}

void LuaScript::Destroy() {
  if (this == s_pGlobalInstance) ShutdownScriptDebugger();
  if (m_pLuaPlusState) LuaPlus::LuaState::Destroy(m_pLuaPlusState);
  m_pLuaPlusState = nullptr;
  m_pLuaState = nullptr;
  m_uiOpenedTableCount = 0;
  m_xTableStack.clear();
  // The libraries lived in the state: a later Create starts without them.
  m_xLibraries.clear();
  m_iErrorFuncIndex = 0;
}

int LuaScript::CreateGlobalInstance() {
  if (s_pGlobalInstance) {
    QV_LOG_ERROR(LOG_SCRIPT, "LuaScript::CreateGlobalInstance", "The global LuaScript already exists");
    return c_iFail;
  }
  s_pGlobalInstance = QV_NEW(Memory::OT_CoreLib) LuaScript(E_ENV_GAME_SCRIPTS);
  s_pGlobalInstance->Create();
  SetEnumScriptHost(&s_xEnumHost);
  return 0;
}

void LuaScript::DestroyGlobalInstance() {
  if (!s_pGlobalInstance) return;
  if (GetEnumScriptHost() == &s_xEnumHost) SetEnumScriptHost(nullptr);
  s_pGlobalInstance->Destroy();
  // States made from now on must not reach the host being freed.
  lua_DefaultAllocFunction fn = nullptr;
  void* user = nullptr;
  lua_getdefaultallocfunction(&fn, &user);
  if (user == s_pGlobalInstance) lua_setdefaultallocfunction(nullptr, nullptr);
  delete s_pGlobalInstance;
  s_pGlobalInstance = nullptr;
}

int LuaScript::GetErrorFuncIndex() const {
  if (!m_pLuaState || m_iErrorFuncIndex <= 0 || m_iErrorFuncIndex > lua_gettop(m_pLuaState)) return 0;
  return lua_isfunction(m_pLuaState, m_iErrorFuncIndex) ? m_iErrorFuncIndex : 0;
}

// ---- running ---------------------------------------------------------------------------

void LuaScript::CheckError(int status) {
  m_iLastErrorCode = status;
  m_bHasError = false;
  m_sLastError.clear();
  if (status == 0 || !m_pLuaState) return;
  m_sLastError = MessageAt(m_pLuaState, -1);
  m_bHasError = true;
  lua_pop(m_pLuaState, 1);
  QV_LOG_ERROR(LOG_SCRIPT, "LuaScript::CheckError", "%s\n%s", StatusPrefix(status), m_sLastError.c_str());
}

bool LuaScript::RunText(const char* text) {
  const int status = luaL_loadchunk(m_pLuaState, text, std::strlen(text), text, false);
  CheckError(status);
  if (status != 0) return false;
  CheckError(lua_pcall(m_pLuaState, 0, LUA_MULTRET, GetErrorFuncIndex()));
  return m_iLastErrorCode == 0;
}

int LuaScript::DoString(const char* text) {
  if (!m_pLuaState) return c_iFail;
  const int top = lua_gettop(m_pLuaState);
  const bool ok = RunText(text ? text : "");
  // Results would sit above the opened tables and become the current table.
  lua_settop(m_pLuaState, top);
  return ok ? 0 : c_iFail;
}

int LuaScript::DoString(const char* text, int resultIndex, double& out) {
  if (!m_pLuaState || resultIndex < 1) return c_iFail;
  lua_State* L = m_pLuaState;
  const int top = lua_gettop(L);
  int result = c_iFail;
  if (RunText(text ? text : "") && lua_gettop(L) >= top + resultIndex &&
      lua_type(L, top + resultIndex) == LUA_TNUMBER) {
    out = lua_tonumber(L, top + resultIndex);
    result = 0;
  }
  lua_settop(L, top);
  return result;
}

int LuaScript::RunStatement(const char* function, const char* first, const char* second) {
  String statement(function);
  statement += "( ";
  statement += Quote(first);
  if (second) {
    statement += ", ";
    statement += Quote(second);
  }
  statement += " );";
  return DoString(statement);
}

StrongPtr<CodeBuffer> CodeBuffer::ReadFile(const VirtualPath& path, bool warnOutsideLoading, uint32_t sizeLimit) {
  FileSystemController* controller = FileSystemController::GetInstance();
  if (!controller) return StrongPtr<CodeBuffer>();
  StrongPtr<VirtualFile> file;
  OpenFileDesc desc;
  desc.bWarnOutsideLoading = warnOutsideLoading;
  if (controller->OpenFile(path, file, desc) != 0 || !file) return StrongPtr<CodeBuffer>();
  const uint32_t size = file->GetSize();
  if (sizeLimit != 0 && size > sizeLimit) {
    QV_LOG_ERROR(LOG_SCRIPT, "CodeBuffer::ReadFile", "%s is refused unread: its %u bytes are more than the %u allowed",
                 path.c_str(), size, sizeLimit);
    return StrongPtr<CodeBuffer>();
  }
  StrongPtr<CodeBuffer> buffer(QV_NEW(Memory::OT_CoreLib) CodeBuffer(size));
  uint32_t read = 0;
  if (buffer->GetSize() != size || (size && (file->Read(buffer->GetBuffer(), size, &read) != 0 || read < size)))
    return StrongPtr<CodeBuffer>();
  file->Close();
  return buffer;
}

StrongPtr<CodeBuffer> LuaScript::GetCodeBuffer(const VirtualPath& path, uint32_t sizeLimit) {
  if (StrongPtr<CodeBuffer>* cached = m_xCodeCache.GetValue(path.AsString())) return *cached;
  StrongPtr<CodeBuffer> buffer = CodeBuffer::ReadFile(path, false, sizeLimit);
  if (buffer) m_xCodeCache.insert(path.AsString(), buffer);
  return buffer;
}

int LuaScript::DoFile(const VirtualPath& path, const char* nameSpace) {
  if (!m_pLuaState) return c_iFail;
  if (m_eEnvironment != E_ENV_GAME_SCRIPTS) return RunSandboxedFile(path, nameSpace);
  StrongPtr<CodeBuffer> buffer = GetCodeBuffer(path);
  if (buffer && IsScriptDebuggerAttached())
    SendScriptFileToDebugger(path.c_str(), buffer->GetBuffer(), buffer->GetSize());
  buffer = nullptr;
  return nameSpace ? RunStatement("loadNamespace", nameSpace, path.c_str())
                   : RunStatement("dofile", path.c_str(), nullptr);
}

namespace {

struct SandboxRun {
  const char* nameSpace;
};

// Runs the chunk (argument 1) in the globals, or in a namespace table walked
// from the globals (only its last level is created), which reads the globals
// through.
int RunInNamespace(lua_State* L, void* ctx) {
  const char* nameSpace = static_cast<SandboxRun*>(ctx)->nameSpace;
  if (nameSpace) {
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    const char* p = nameSpace;
    while (*p) {
      while (*p == '.') ++p;
      const char* end = p;
      while (*end && *end != '.') ++end;
      if (end == p) break;
      if (!lua_istable(L, -1)) return luaL_error(L, "namespace %s: a parent table is missing", nameSpace);
      lua_pushlstring(L, p, static_cast<size_t>(end - p));
      lua_gettable(L, -2);
      if (lua_isnil(L, -1) && *end == 0) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushlstring(L, p, static_cast<size_t>(end - p));
        lua_pushvalue(L, -2);
        lua_settable(L, -4);
      }
      lua_remove(L, -2);
      p = end;
    }
    if (!lua_istable(L, -1)) return luaL_error(L, "namespace %s is not a table", nameSpace);
    lua_newtable(L);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
    lua_setfenv(L, 1);
  }
  lua_pushvalue(L, 1);
  lua_call(L, 0, 0);
  return 0;
}

// Arguments: the context, then the chunk.
int SandboxRunner(lua_State* L) {
  void* ctx = lua_touserdata(L, 1);
  lua_remove(L, 1);
  return RunInNamespace(L, ctx);
}

}  // namespace

// Settings hosts have no file loaders in their globals: the host reads the
// file itself and runs it as text.
int LuaScript::RunSandboxedFile(const VirtualPath& path, const char* nameSpace) {
  lua_State* L = m_pLuaState;
  StrongPtr<CodeBuffer> buffer = GetCodeBuffer(path, c_uiSettingsFileSizeLimit);
  if (!buffer) {
    lua_pushfstring(L, "Error: cannot load file %s", path.c_str());
    CheckError(LUA_ERRRUN);
    return c_iFail;
  }
  const String chunkName = String("@") + path.AsString();
  const int top = lua_gettop(L);
  const int status = luaL_loadchunk(L, buffer->GetBuffer(), buffer->GetSize(), chunkName.c_str(), false);
  CheckError(status);
  if (status != 0) {
    lua_settop(L, top);
    return c_iFail;
  }
  SandboxRun run{nameSpace};
  lua_pushcfunction(L, SandboxRunner);
  lua_insert(L, -2);
  lua_pushlightuserdata(L, &run);
  lua_insert(L, -2);
  bool stopped = false;
  const int result = RunWithinBudget(2, stopped);
  lua_settop(L, top);
  if (stopped)
    QV_LOG_ERROR(LOG_SCRIPT, "LuaScript::DoFile", "%s was stopped past its instruction or memory limit",
                 path.c_str());
  return result != 0 ? c_iFail : 0;
}

int LuaScript::DoPhysicalFile(const PhysicalPath& path, const char* nameSpace) {
  if (!m_pLuaState) return c_iFail;
  if (m_eEnvironment != E_ENV_GAME_SCRIPTS) {
    QV_LOG_ERROR(LOG_SCRIPT, "LuaScript::DoPhysicalFile", "Settings scripts cannot run host files (%s)",
                 path.c_str());
    return c_iFail;
  }
  return nameSpace ? RunStatement("loadNamespaceFromPhysicalFile", nameSpace, path.c_str())
                   : RunStatement("dophysicalfile", path.c_str(), nullptr);
}

int LuaScript::DoPath(const VirtualPath& folder, bool subFolders) {
  FileSystemController* controller = FileSystemController::GetInstance();
  if (!controller || !m_pLuaState) return c_iFail;
  // Every mount of the folder's drive counts, packages as well as folders;
  // the list comes sorted with each file once. Folders themselves are left
  // out: they are not scripts, and running one would stop the whole run.
  const Array<VirtualPath> paths = controller->GetFileList(folder, false, subFolders, false, false);
  if (paths.empty()) return c_iFail;
  for (const VirtualPath& path : paths)
    if (DoFile(path, nullptr) != 0) return c_iFail;
  return 0;
}

// ---- settings texts ----------------------------------------------------------------------

const char* const LuaScript::c_szSettingsPrologue =
    "setmetatable(_G, {\n\t__index = function(t, key)\n\t\tif nil == rawget(t,key) then\n"
    "\t\t\trawset(t,key, {})\n\t\t\tsetmetatable(rawget(t,key), getmetatable(t))\n\t\tend\n"
    "\t\treturn rawget(t,key)\n\tend\n})\n";

namespace {

constexpr const char* c_szBudgetMessage = "the settings chunk ran out of its instruction budget";

// Instructions between two calls of the budget hook.
constexpr int c_iBudgetStep = 1000;

int64_t ThreadProcessorTime() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The count hook of settings texts, every c_iBudgetStep instructions of every
// thread of the state (coroutines inherit it): the instructions count against
// one budget shared by all threads, and processor time against a deadline,
// which catches loops whose every step is a costly library call. Once spent,
// the hook fires before every instruction of the thread and fails it, so a
// text that catches the error (pcall, coroutine.resume) cannot go on.
void SpendBudget(lua_State* L, lua_Debug*) {
  LuaPlus::detail::StateData* data = LuaPlus::detail::GetStateData(L);
  if (data == nullptr || !data->bBudgetActive) {
    // A coroutine made by a settings text, resumed after the text ended.
    lua_sethook(L, nullptr, 0, 0);
    return;
  }
  if (!data->bBudgetSpent) {
    data->iBudgetLeft -= c_iBudgetStep;
    if (data->iBudgetLeft > 0 && ThreadProcessorTime() < data->iBudgetDeadline) return;
    data->bBudgetSpent = true;
  }
  lua_sethook(L, SpendBudget, LUA_MASKCOUNT, 1);
  luaL_error(L, "%s", c_szBudgetMessage);
}

constexpr const char* c_szStringIndexKey = "Arvenne.StringIndex";
constexpr const char* c_szStringProtectionKey = "Arvenne.StringMetatable";

// While a settings text runs, strings' methods come from the sandbox's string
// library, and the strings' metatable is hidden from getmetatable: otherwise
// ("").find would reach the full library, and a text could change the
// methods of the host's own scripts.
int UseSandboxStringMethods(lua_State* L, void*) {
  lua_pushliteral(L, "");
  if (!lua_getmetatable(L, -1)) return 0;
  lua_getfield(L, -1, "__index");
  lua_setfield(L, LUA_REGISTRYINDEX, c_szStringIndexKey);
  lua_getfield(L, -1, "__metatable");
  lua_setfield(L, LUA_REGISTRYINDEX, c_szStringProtectionKey);
  luaL_pushsandboxstring(L);
  lua_setfield(L, -2, "__index");
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "__metatable");
  return 0;
}

int RestoreStringMethods(lua_State* L, void*) {
  lua_pushliteral(L, "");
  if (!lua_getmetatable(L, -1)) return 0;
  lua_getfield(L, LUA_REGISTRYINDEX, c_szStringIndexKey);
  lua_setfield(L, -2, "__index");
  lua_getfield(L, LUA_REGISTRYINDEX, c_szStringProtectionKey);
  lua_setfield(L, -2, "__metatable");
  lua_pushnil(L);
  lua_setfield(L, LUA_REGISTRYINDEX, c_szStringIndexKey);
  lua_pushnil(L);
  lua_setfield(L, LUA_REGISTRYINDEX, c_szStringProtectionKey);
  return 0;
}

// Argument: the prologue's chunk. Its environment holds the globals (as
// "_G") and the four base functions it calls, taken once, so the function it
// installs never looks them up among the globals again.
int BindPrologue(lua_State* L, void*) {
  lua_createtable(L, 0, 5);
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  lua_setfield(L, -2, "_G");
  for (const char* name : {"rawget", "rawset", "setmetatable", "getmetatable"}) {
    lua_getfield(L, LUA_GLOBALSINDEX, name);
    if (!lua_isfunction(L, -1)) return luaL_error(L, "the settings prologue needs %s", name);
    lua_setfield(L, -2, name);
  }
  lua_setfenv(L, 1);
  lua_call(L, 0, 0);
  return 0;
}

// The settings environment of a game host, kept in the registry. Settings
// texts must not run with the host's full libraries, yet the host's readers
// (and the game's scripts) must find what they set among the host's globals.
// So they run in a sandbox of their own whose globals live in `values`; every
// global a text defines is also made a global of the host, unless the host
// already uses that name for itself (a library, a function, a table of its
// own). Every table a settings text builds is adopted (given the metatable
// that makes missing fields tables), so a later dotted assignment may go
// deeper than the table's constructor did. Missing fields become tables only
// while a settings text runs: the host's readers, which share these tables,
// must still find a missing table missing. The helpers are taken before any
// settings text can rebind them.
constexpr const char* c_szGameHostEnvironmentKey = "Arvenne.SettingsEnvironment";
constexpr const char* c_szGameHostSwitchKey = "Arvenne.SettingsEnvironmentSwitch";
constexpr const char* c_szGameHostPrologue =
    "local hostGlobals = ...\n"
    "local rawget, rawset, setmetatable, getmetatable, next, type =\n"
    "  rawget, rawset, setmetatable, getmetatable, next, type\n"
    "local values, published, active = {}, {}, false\n"
    "local function publish(key, value)\n"
    "  if rawget(hostGlobals, key) == nil or published[key] then\n"
    "    rawset(hostGlobals, key, value)\n"
    "    published[key] = true\n"
    "  end\n"
    "end\n"
    "local vivify = {}\n"
    "local function adopt(value)\n"
    "  if type(value) ~= 'table' or getmetatable(value) ~= nil then return end\n"
    "  setmetatable(value, vivify)\n"
    "  for _, field in next, value do adopt(field) end\n"
    "end\n"
    "vivify.__index = function(t, key)\n"
    "  if not active then return nil end\n"
    "  local v = setmetatable({}, vivify)\n"
    "  rawset(t, key, v)\n"
    "  return v\n"
    "end\n"
    "vivify.__newindex = function(t, key, value)\n"
    "  rawset(t, key, value)\n"
    "  adopt(value)\n"
    "end\n"
    "setmetatable(_G, {\n"
    "  __index = function(t, key)\n"
    "    local v = rawget(values, key)\n"
    "    if v == nil and active then\n"
    "      v = setmetatable({}, vivify)\n"
    "      rawset(values, key, v)\n"
    "      publish(key, v)\n"
    "    end\n"
    "    return v\n"
    "  end,\n"
    "  __newindex = function(t, key, value)\n"
    "    adopt(value)\n"
    "    rawset(values, key, value)\n"
    "    publish(key, value)\n"
    "  end,\n"
    "})\n"
    "return function(on) active = on end\n";

// Pushes the game host's settings environment, made on first use.
int PushGameHostEnvironment(lua_State* L, void*) {
  lua_getfield(L, LUA_REGISTRYINDEX, c_szGameHostEnvironmentKey);
  if (lua_istable(L, -1)) return 1;
  lua_pop(L, 1);
  luaL_pushsandbox(L);
  if (luaL_loadbuffer(L, c_szGameHostPrologue, std::strlen(c_szGameHostPrologue), "=settings environment") != 0)
    return lua_error(L);
  lua_pushvalue(L, -2);
  lua_setfenv(L, -2);
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  lua_call(L, 1, 1);
  lua_setfield(L, LUA_REGISTRYINDEX, c_szGameHostSwitchKey);
  lua_pushvalue(L, -1);
  lua_setfield(L, LUA_REGISTRYINDEX, c_szGameHostEnvironmentKey);
  return 1;
}

// Turns the making of missing tables in the game host's environment on or off.
void SetGameHostEnvironmentActive(lua_State* L, bool active) {
  lua_getfield(L, LUA_REGISTRYINDEX, c_szGameHostSwitchKey);
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  lua_pushboolean(L, active);
  if (lua_pcall(L, 1, 0, 0) != 0) lua_pop(L, 1);
}

}  // namespace

int LuaScript::RunSettingsPrologue() {
  if (m_bSettingsPrologueRan) return 0;
  lua_State* L = m_pLuaState;
  const int top = lua_gettop(L);
  const int status = luaL_loadbuffer(L, c_szSettingsPrologue, std::strlen(c_szSettingsPrologue), "=settings prologue");
  CheckError(status);
  if (status == 0) CheckError(LuaPlus::detail::ProtectedCall(L, "LuaScript::RunSettingsPrologue", 1, 0, BindPrologue, nullptr));
  lua_settop(L, top);
  m_bSettingsPrologueRan = m_iLastErrorCode == 0;
  return m_bSettingsPrologueRan ? 0 : c_iFail;
}

LuaScript::ChunkEnd LuaScript::RunSettingsChunk(const char* text, size_t length, const char* chunkName,
                                                bool constantStoresOnly) {
  lua_State* L = m_pLuaState;
  const int top = lua_gettop(L);
  int status = luaL_loadchunk(L, text, length, chunkName, false);
  CheckError(status);
  if (status != 0) {
    lua_settop(L, top);
    return status == LUA_ERRMEM ? CHUNK_STOPPED : CHUNK_FAILED;
  }
  String why;
  if (constantStoresOnly && !SettingsFilter::IsConstantStoreChunk(L, &why)) {
    QV_LOG_ERROR(LOG_SCRIPT, "LuaScript::DoSettingsString", "%s refused: %s", chunkName + (*chunkName == '=' ? 1 : 0),
                 why.c_str());
    lua_settop(L, top);
    return CHUNK_FAILED;
  }
  const bool gameHost = m_eEnvironment == E_ENV_GAME_SCRIPTS;
  if (gameHost) {
    if (LuaPlus::detail::ProtectedCall(L, "LuaScript::DoSettingsString", 0, 1, PushGameHostEnvironment, nullptr) != 0) {
      lua_settop(L, top);
      return CHUNK_FAILED;
    }
    lua_setfenv(L, -2);
    SetGameHostEnvironmentActive(L, true);
  }
  bool stopped = false;
  status = RunWithinBudget(0, stopped);
  if (gameHost) SetGameHostEnvironmentActive(L, false);
  lua_settop(L, top);
  if (stopped) return CHUNK_STOPPED;
  return status == 0 ? CHUNK_RAN : CHUNK_FAILED;
}

int LuaScript::RunWithinBudget(int nargs, bool& stopped) {
  lua_State* L = m_pLuaState;
  LuaPlus::detail::StateData* data = LuaPlus::detail::GetStateData(L);
  stopped = false;
  if (data == nullptr || data->bBudgetActive) {
    // Not a state of ours, or a run inside a run, which the outer budget bounds.
    const int status = lua_pcall(L, nargs, 0, GetErrorFuncIndex());
    CheckError(status);
    return status;
  }
  // A game host has no memory limit of its own: a settings text gets the one
  // a settings host has, for as long as it runs.
  const size_t memoryLimit = lua_getmemorylimit(L);
  if (memoryLimit == 0) lua_setmemorylimit(L, lua_getmemoryused(L) + c_uiSettingsMemoryLimit);
  if (LuaPlus::detail::ProtectedCall(L, "LuaScript::RunWithinBudget", 0, 0, UseSandboxStringMethods, nullptr) != 0) {
    lua_setmemorylimit(L, memoryLimit);
    lua_pop(L, nargs + 1);
    stopped = true;
    return LUA_ERRMEM;
  }
  data->bBudgetSpent = false;
  data->bBudgetActive = true;
  data->iBudgetLeft = c_iSettingsInstructionBudget;
  data->iBudgetDeadline = ThreadProcessorTime() + int64_t(c_iSettingsTimeLimitMs) * 1000000;
  lua_sethook(L, SpendBudget, LUA_MASKCOUNT, c_iBudgetStep);
  const int status = lua_pcall(L, nargs, 0, GetErrorFuncIndex());
  lua_sethook(L, nullptr, 0, 0);
  data->bBudgetActive = false;
  lua_setmemorylimit(L, memoryLimit);
  CheckError(status);
  LuaPlus::detail::ProtectedCall(L, "LuaScript::RunWithinBudget", 0, 0, RestoreStringMethods, nullptr);
  stopped = status == LUA_ERRMEM || status == LUA_ERRERR || data->bBudgetSpent;
  data->bBudgetSpent = false;
  // What a stopped text built is garbage now: give it back.
  if (stopped) lua_gc(L, LUA_GCCOLLECT, 0);
  return status;
}

int LuaScript::DoSettingsString(const String& text, const char* name, SettingsSource source) {
  if (!m_pLuaState) return c_iFail;
  if (!name) name = "settings";
  if (m_eEnvironment == E_ENV_SETTINGS && RunSettingsPrologue() != 0) return c_iFail;
  const String chunkName = String("=") + name;
  if (source == E_SETTINGS_GAME_DATA) {
    const ChunkEnd end = RunSettingsChunk(text.data(), text.size(), chunkName.c_str(), false);
    if (end == CHUNK_STOPPED)
      QV_LOG_ERROR(LOG_SCRIPT, "LuaScript::DoSettingsString",
                   "%s was stopped past its instruction or memory limit: its remaining lines are refused", name);
    else if (end == CHUNK_FAILED)
      QV_LOG_ERROR(LOG_SCRIPT, "LuaScript::DoSettingsString", "Settings text %s failed", name);
    return end == CHUNK_RAN ? 0 : c_iFail;
  }
  Array<SettingsStatement> statements;
  int result = SettingsFilter::Filter(text, statements) == 0 ? 0 : c_iFail;
  for (const SettingsStatement& statement : statements) {
    const String lineName = Sprintf("=%s line %d", name, statement.iLine);
    const ChunkEnd end = RunSettingsChunk(statement.sText.data(), statement.sText.size(), lineName.c_str(), true);
    if (end == CHUNK_RAN) continue;
    result = c_iFail;
    if (end == CHUNK_STOPPED) {
      QV_LOG_ERROR(LOG_SCRIPT, "LuaScript::DoSettingsString",
                   "%s was stopped at line %d past its instruction or memory limit: its remaining lines are refused",
                   name, statement.iLine);
      break;
    }
  }
  return result;
}

// ---- file loaders --------------------------------------------------------------------------

namespace {

int LoadBytes(lua_State* L, const char* filename, const char* bytes, size_t size) {
  const String chunkName = String("@") + filename;
  if (luaL_loadchunk(L, bytes, size, chunkName.c_str(), true) == 0) return 1;
  lua_pushnil(L);
  lua_insert(L, -2);
  return 2;
}

}  // namespace

int LuaScript::loadfile(lua_State* L) {
  const char* filename = lua_tostring(L, 1);
  if (!filename || !VirtualPath::IsValid(String(filename))) {
    lua_pushnil(L);
    lua_pushfstring(L, "Error: invalid path format %s", filename ? filename : luaL_typename(L, 1));
    return 2;
  }
  int results = 0;
  {
    MemoryBuffer buffer;
    if (buffer.CreateFromFilename(VirtualPath(filename), false, true) == 0 && buffer.GetBuffer())
      results = LoadBytes(L, filename, buffer.GetBuffer(), buffer.GetSize());
  }
  if (results) return results;
  lua_pushnil(L);
  lua_pushfstring(L, "Error: cannot load file %s", filename);
  return 2;
}

int LuaScript::loadphysicalfile(lua_State* L) {
  const char* filename = lua_tostring(L, 1);
  if (!filename || !PhysicalPath::IsValid(String(filename))) {
    lua_pushnil(L);
    lua_pushfstring(L, "Error: invalid path format %s", filename ? filename : luaL_typename(L, 1));
    return 2;
  }
  int results = 0;
  {
    MemoryBuffer buffer;
    if (PhysicalFileSystem::ReadAllMemoryBuffer(PhysicalPath(filename), buffer) == 0 && buffer.GetBuffer())
      results = LoadBytes(L, filename, buffer.GetBuffer(), buffer.GetSize());
  }
  if (results) return results;
  lua_pushnil(L);
  lua_pushfstring(L, "Error: cannot load file %s", filename);
  return 2;
}

// ---- error reports ------------------------------------------------------------------------

int LuaScript::CompileError(lua_State* L) {
  if (lua_gettop(L) == 0 || !lua_isstring(L, 1)) return 1;
  const String message(lua_tostring(L, -1));
  String text("SCRIPT COMPILATION ERROR !!!\r\n\r\n");
  text += message;
  text += "\r\n\r\n";
  const uint64_t last = message.rfind(':');
  const uint64_t before = last == String::npos || last == 0 ? String::npos : message.rfind(':', last - 1);
  if (before != String::npos) {
    text += "Source File : ";
    text += message.substr(0, before);
    text += "\r\n\r\n";
    text += "Line : ";
    text += message.substr(before + 1, last - before - 1);
    text += " \r\n";
  }
  QV_LOG_ERROR(LOG_SCRIPT, "LuaScript::CompileError", "%s", text.c_str());
  return 1;
}

int LuaScript::ScriptError(lua_State* L) {
  String text("SCRIPT RUNTIME ERROR !!!\r\n\r\n");
  if (lua_gettop(L) > 0 && lua_isstring(L, 1)) {
    text += lua_tostring(L, -1);
    text += "\r\n\r\n";
  }
  lua_Debug ar;
  if (!lua_getstack(L, 1, &ar)) return 1;
  lua_getinfo(L, "Snl", &ar);
  if (ar.currentline == -1) {
    lua_Debug caller;
    if (lua_getstack(L, 2, &caller)) {
      ar = caller;
      lua_getinfo(L, "Snl", &ar);
    }
  }
  text += "Source File : ";
  text += ar.short_src;
  text += "\r\n";
  text += "Function Name : ";
  if (ar.name) text += ar.name;
  text += "\r\n";
  text += "Line : ";
  text += Sprintf("%d", ar.currentline);
  text += " \r\n";
  QV_LOG_ERROR(LOG_SCRIPT, "LuaScript::ScriptError", "%s", text.c_str());
  return 1;
}

// ---- printing -------------------------------------------------------------------------------

namespace {

// Joins the arguments as print does; raises the Lua error of a tostring that
// gives no text. The text is built on the Lua side (a buffer the core frees
// even when an error unwinds the call).
void JoinArguments(lua_State* L) {
  const int n = lua_gettop(L);
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  for (int i = 1; i <= n; ++i) {
    if (i > 1) luaL_addchar(&b, '\t');
    lua_getfield(L, LUA_GLOBALSINDEX, "tostring");
    lua_pushvalue(L, i);
    const int status = lua_pcall(L, 1, 1, 0);
    if (status != 0) {
      LuaScript* host = LuaScript::GetInstance();
      if (host && host->GetLuaState() == L) {
        host->CheckError(status);
      } else {
        QV_LOG_ERROR(LOG_SCRIPT, "LuaScriptPrint", "%s\n%s", StatusPrefix(status), MessageAt(L, -1));
        lua_pop(L, 1);
      }
      continue;
    }
    if (!lua_isstring(L, -1)) luaL_error(L, "'tostring' must return a string to 'print'");
    luaL_addvalue(&b);
  }
  luaL_pushresult(&b);
}

int Print(lua_State* L, int level) {
  JoinArguments(L);
  QV_LOG(level, LOG_SCRIPT, "LuaScriptPrint", "%s", lua_tostring(L, -1));
  lua_pop(L, 1);
  return 0;
}

}  // namespace

int LuaScriptPrint(lua_State* L) { return Print(L, LOG_INFO); }

int LuaScriptPrintWarn(lua_State* L) {
  Print(L, LOG_WARNING);
  LuaScriptPrintCallingInfo(L, LOG_WARNING, false);
  return 0;
}

int LuaScriptPrintError(lua_State* L) {
  Print(L, LOG_ERROR);
  LuaScriptPrintCallingInfo(L, LOG_ERROR, true);
  return 0;
}

void LuaScriptPrintCallingInfo(lua_State* L, int logLevel, bool allLevels) {
  lua_Debug ar;
  for (int level = 0; lua_getstack(L, level, &ar); ++level) {
    lua_getinfo(L, "Snl", &ar);
    QV_LOG(logLevel, LOG_SCRIPT, "LuaScriptPrintCallingInfo", "  [%d] %s:%d -- %s [%s]\n", level,
           ar.short_src, ar.currentline, ar.name ? ar.name : "<unknown>", ar.what ? ar.what : "");
    if (!allLevels) break;
  }
}

}  // namespace Arvenne::Core
