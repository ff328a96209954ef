// Loaders of the engine's Lua core. The stock compiler knows nothing of wide
// literals, so every loader first rewrites them: each L"..." becomes an index
// into a table of interned wide strings that the chunk receives as an upvalue.
// The rewritten source is wrapped on its first line as
//   local <table> = ...; return function(...) <source> end
// and the loader runs that wrapper once with the table, keeping the inner
// function as the chunk. Line numbers, varargs, environments and returns of
// the chunk stay as they were; the literals are constants made once per load.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/core/array.h"
#include "engine/core/string.h"
#include "engine/core/utf.h"
#include "engine/lua/lua_core.h"
#include "engine/lua/lua_state_data.h"

namespace {

using LuaPlus::detail::c_szWideLiteralError;
using LuaPlus::detail::c_uWideLiteralMaxUnits;

constexpr const char* c_szLiteralTable = "__arvenne_wl";

bool IsIdentChar(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Level of the long bracket opening at pos ("[==[" is 2), or -1.
int LongBracketLevel(const char* s, size_t n, size_t pos) {
  size_t i = pos + 1;
  int level = 0;
  while (i < n && s[i] == '=') {
    ++i;
    ++level;
  }
  return (i < n && s[i] == '[') ? level : -1;
}

// Moves past the long bracket opening at pos; unterminated runs to the end.
size_t SkipLong(const char* s, size_t n, size_t pos, int level, int& line) {
  size_t i = pos + static_cast<size_t>(level) + 2;
  while (i < n) {
    if (s[i] == '\n') ++line;
    if (s[i] == ']') {
      size_t j = i + 1;
      int closing = 0;
      while (j < n && s[j] == '=') {
        ++j;
        ++closing;
      }
      if (closing == level && j < n && s[j] == ']') return j + 1;
    }
    ++i;
  }
  return n;
}

// Moves past the short string opening at pos. An unfinished string stops at
// the line end, where the compiler reports it.
size_t SkipShort(const char* s, size_t n, size_t pos, int& line) {
  const char quote = s[pos];
  size_t i = pos + 1;
  while (i < n) {
    const char c = s[i];
    if (c == '\\') {
      if (i + 1 < n && s[i + 1] == '\n') ++line;
      i += 2;
      continue;
    }
    if (c == quote) return i + 1;
    if (c == '\n' || c == '\r') return i;
    ++i;
  }
  return n;
}

struct WideLiterals {
  Arvenne::String source;       // the rewritten text
  Arvenne::WString units;       // all literals, one after the other
  Arvenne::Array<uint32_t> ends;  // end of each literal in units
  int iErrorLine = 0;
  const char* pError = nullptr;
};

enum class LiteralScan { Ok, Unfinished, Error };

// Reads the wide literal whose quote is at pos; on success `end` is past it.
LiteralScan ScanWideLiteral(const char* s, size_t n, size_t pos, size_t& end, int& newlines,
                            WideLiterals& out) {
  const char quote = s[pos];
  Arvenne::String bytes;
  size_t i = pos + 1;
  newlines = 0;
  for (;;) {
    if (i >= n) return LiteralScan::Unfinished;
    const char c = s[i];
    if (c == quote) {
      ++i;
      break;
    }
    if (c == '\n' || c == '\r') return LiteralScan::Unfinished;
    if (c != '\\') {
      bytes.push_back(c);
      ++i;
      continue;
    }
    if (++i >= n) return LiteralScan::Unfinished;
    const char e = s[i];
    switch (e) {
      case 'a': bytes.push_back('\a'); ++i; break;
      case 'b': bytes.push_back('\b'); ++i; break;
      case 'f': bytes.push_back('\f'); ++i; break;
      case 'n': bytes.push_back('\n'); ++i; break;
      case 'r': bytes.push_back('\r'); ++i; break;
      case 't': bytes.push_back('\t'); ++i; break;
      case 'v': bytes.push_back('\v'); ++i; break;
      case '\n':
      case '\r':
        bytes.push_back('\n');
        ++newlines;
        ++i;
        if (i < n && (s[i] == '\n' || s[i] == '\r') && s[i] != e) ++i;
        break;
      case 'x': {
        ++i;
        int value = 0, digits = 0;
        while (digits < 2 && i < n) {
          const char h = s[i];
          int v;
          if (h >= '0' && h <= '9') v = h - '0';
          else if (h >= 'a' && h <= 'f') v = h - 'a' + 10;
          else if (h >= 'A' && h <= 'F') v = h - 'A' + 10;
          else break;
          value = value * 16 + v;
          ++digits;
          ++i;
        }
        if (digits == 0) {
          out.pError = "hexadecimal digit expected";
          return LiteralScan::Error;
        }
        bytes.push_back(static_cast<char>(value));
        break;
      }
      default:
        if (e >= '0' && e <= '9') {
          int value = 0, digits = 0;
          while (digits < 3 && i < n && s[i] >= '0' && s[i] <= '9') {
            value = value * 10 + (s[i] - '0');
            ++digits;
            ++i;
          }
          if (value > 255) {
            out.pError = "escape sequence too large";
            return LiteralScan::Error;
          }
          bytes.push_back(static_cast<char>(value));
        } else {
          bytes.push_back(e);  // \\ \" \' and any other character stand for themselves
          ++i;
        }
        break;
    }
  }
  end = i;
  if (!bytes.empty()) {
    char16_t units[c_uWideLiteralMaxUnits];
    auto* source = reinterpret_cast<const unsigned char*>(bytes.data());
    char16_t* target = units;
    // One unit short of the scratch area: a literal of 1024 units or more fails.
    const int result = LuaPlus::detail::ConvertUtf8ToUtf16(
        &source, source + bytes.size(), &target, units + c_uWideLiteralMaxUnits - 1,
        LuaPlus::detail::c_iStrictConversion);
    if (result != LuaPlus::detail::c_iConversionOk) {
      out.pError = c_szWideLiteralError;
      return LiteralScan::Error;
    }
    out.units.append(units, static_cast<uint64_t>(target - units));
  }
  out.ends.push_back(static_cast<uint32_t>(out.units.size()));
  return LiteralScan::Ok;
}

// Rewrites the wide literals of a source. Returns false on a bad literal
// (pError and iErrorLine tell which); out.ends is empty when there was none.
bool RewriteWideLiterals(const char* s, size_t n, WideLiterals& out) {
  size_t i = 0, copied = 0;
  int line = 1;
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '\n') {
      ++line;
      ++i;
    } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
      i += 2;
      const int level = (i < n && s[i] == '[') ? LongBracketLevel(s, n, i) : -1;
      if (level >= 0) {
        i = SkipLong(s, n, i, level, line);
      } else {
        // A short comment ends at a line feed or a carriage return, as Lua ends it.
        while (i < n && s[i] != '\n' && s[i] != '\r') ++i;
      }
    } else if (c == '[') {
      const int level = LongBracketLevel(s, n, i);
      i = level >= 0 ? SkipLong(s, n, i, level, line) : i + 1;
    } else if (c == '"' || c == '\'') {
      i = SkipShort(s, n, i, line);
    } else if (c == 'L' && i + 1 < n && (s[i + 1] == '"' || s[i + 1] == '\'')) {
      size_t end = 0;
      int newlines = 0;
      const LiteralScan scan = ScanWideLiteral(s, n, i + 1, end, newlines, out);
      if (scan == LiteralScan::Error) {
        out.iErrorLine = line;
        return false;
      }
      if (scan == LiteralScan::Unfinished) {
        ++i;  // the compiler reports the unfinished string
        continue;
      }
      out.source.append(s + copied, i - copied);
      // In parentheses, the literal stays one value wherever a string
      // literal may stand, a call's sole argument included ("f L'x'").
      char index[48];
      std::snprintf(index, sizeof(index), "(%s[%d])", c_szLiteralTable, out.ends.size());
      out.source.append(index);
      // Escaped line ends inside the literal keep the following lines in place.
      for (int k = 0; k < newlines; ++k) out.source.push_back('\n');
      line += newlines;
      i = end;
      copied = end;
    } else if (IsIdentChar(c)) {
      while (i < n && IsIdentChar(static_cast<unsigned char>(s[i]))) ++i;
    } else {
      ++i;
    }
  }
  if (!out.ends.empty()) out.source.append(s + copied, n - copied);
  return true;
}

// The chunk name as the core shows it in messages.
void ChunkId(char* out, const char* source, size_t size) {
  if (*source == '=') {
    std::snprintf(out, size, "%s", source + 1);
  } else if (*source == '@') {
    const char* name = source + 1;
    const size_t room = size - sizeof(" '...' ");
    const size_t len = std::strlen(name);
    if (len > room)
      std::snprintf(out, size, "...%s", name + (len - room));
    else
      std::snprintf(out, size, "%s", name);
  } else {
    size_t len = std::strcspn(source, "\n\r");
    const size_t room = size - sizeof(" [string \"...\"] ");
    const bool cut = len > room || source[len] != 0;
    if (len > room) len = room;
    std::snprintf(out, size, "[string \"%.*s%s\"]", static_cast<int>(len), source,
                  cut ? "..." : "");
  }
}

struct LiteralTableCall {
  const WideLiterals* pLiterals;
};

// Runs the wrapper (argument 1) with the table of literals; leaves the chunk.
int BindLiterals(lua_State* L, void* ctx) {
  const WideLiterals& literals = *static_cast<LiteralTableCall*>(ctx)->pLiterals;
  lua_createtable(L, literals.ends.size(), 0);
  uint32_t start = 0;
  for (int k = 0; k < literals.ends.size(); ++k) {
    lua_pushlwstring(L, literals.units.data() + start, literals.ends[k] - start);
    lua_rawseti(L, -2, k + 1);
    start = literals.ends[k];
  }
  lua_call(L, 1, 1);
  return 1;
}

int LoadText(lua_State* L, const char* buffer, size_t size, const char* name) {
  static constexpr char c_aMarker[] = {'L', '"', 0, 'L', '\'', 0};
  const bool mayHaveWide =
      memmem(buffer, size, c_aMarker, 2) != nullptr || memmem(buffer, size, c_aMarker + 3, 2) != nullptr;
  if (!mayHaveWide) return luaL_loadbuffer(L, buffer, size, name);

  WideLiterals literals;
  if (!RewriteWideLiterals(buffer, size, literals)) {
    char id[LUA_IDSIZE];
    ChunkId(id, name, sizeof(id));
    lua_pushfstring(L, "%s:%d: %s", id, literals.iErrorLine, literals.pError);
    return LUA_ERRSYNTAX;
  }
  if (literals.ends.empty()) return luaL_loadbuffer(L, buffer, size, name);

  Arvenne::String wrapped("local ");
  wrapped.append(c_szLiteralTable);
  wrapped.append(" = ...; return function(...) ");
  wrapped.append(literals.source);
  wrapped.append("\nend");
  const int status = luaL_loadbuffer(L, wrapped.data(), wrapped.size(), name);
  if (status != 0) return status;
  LiteralTableCall call{&literals};
  if (LuaPlus::detail::ProtectedCall(L, "LuaState::Load", 1, 1, &BindLiterals, &call) != 0) {
    lua_pushliteral(L, "not enough memory");
    return LUA_ERRMEM;
  }
  return 0;
}

}  // namespace

int luaL_loadchunk(lua_State* L, const char* buffer, size_t size, const char* name,
                   bool allowPrecompiled) {
  if (!name) name = "?";
  if (size > 0 && buffer[0] == LUA_SIGNATURE[0]) {
    if (allowPrecompiled) return luaL_loadbuffer(L, buffer, size, name);
    char id[LUA_IDSIZE];
    ChunkId(id, name, sizeof(id));
    lua_pushfstring(L, "%s: precompiled chunks are not accepted here", id);
    return LUA_ERRSYNTAX;
  }
  return LoadText(L, buffer, size, name);
}

int luaL_loadchunkfile(lua_State* L, const char* path, bool allowPrecompiled) {
  std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
  if (!file) {
    lua_pushfstring(L, "cannot open %s: %s", path ? path : "(null)", std::strerror(errno));
    return LUA_ERRFILE;
  }
  Arvenne::String text;
  char block[4096];
  size_t got;
  while ((got = std::fread(block, 1, sizeof(block), file)) > 0) text.append(block, got);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    lua_pushfstring(L, "cannot read %s", path);
    return LUA_ERRFILE;
  }
  // A first line such as "#!/usr/bin/lua" is not Lua; keep its line end so
  // that line numbers stay right.
  if (!text.empty() && text[0] == '#') {
    uint64_t eol = text.find('\n');
    text.erase(0, eol == Arvenne::String::npos ? text.size() : eol);
  }
  Arvenne::String chunkName("@");
  chunkName.append(path);
  return luaL_loadchunk(L, text.data(), text.size(), chunkName.c_str(), allowPrecompiled);
}

int luaL_loadwbuffer(lua_State* L, const char16_t* buffer, size_t n, const char* name) {
  Arvenne::String text;
  text.reserve(n);
  const char16_t* p = buffer;
  const char16_t* end = buffer + n;
  while (p < end) {
    char bytes[4];
    const uint32_t cp = Arvenne::Utf::DecodeUtf16(p, end);
    text.append(bytes, static_cast<uint64_t>(Arvenne::Utf::EncodeUtf8(cp, bytes) - bytes));
  }
  return luaL_loadchunk(L, text.data(), text.size(), name ? name : "?", false);
}

int luaL_loadwstring(lua_State* L, const char16_t* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return luaL_loadwbuffer(L, s, n, "buffer");
}

int lua_wload(lua_State* L, lua_Reader reader, void* data, const char* name) {
  Arvenne::String bytes;
  for (;;) {
    size_t size = 0;
    const char* piece = reader(L, data, &size);
    if (!piece || size == 0) break;
    bytes.append(piece, size);
  }
  if (bytes.size() % 2 != 0) {
    lua_pushliteral(L, "wide chunk with an odd number of bytes");
    return LUA_ERRSYNTAX;
  }
  Arvenne::WString units;
  units.resize(bytes.size() / 2);
  if (!units.empty()) std::memcpy(units.data(), bytes.data(), bytes.size());
  return luaL_loadwbuffer(L, units.data(), units.size(), name);
}

// --- Base library loaders that know wide literals ---------------------------

namespace {

int LoadResult(lua_State* L, int status) {
  if (status == 0) return 1;
  lua_pushnil(L);
  lua_insert(L, -2);
  return 2;
}

int BaseLoadString(lua_State* L) {
  size_t n;
  const char* s = luaL_checklstring(L, 1, &n);
  const char* name = luaL_optstring(L, 2, s);
  return LoadResult(L, luaL_loadchunk(L, s, n, name, true));
}

int BaseLoadFile(lua_State* L) {
  const char* path = luaL_optstring(L, 1, nullptr);
  if (!path) return LoadResult(L, luaL_loadfile(L, nullptr));
  return LoadResult(L, luaL_loadchunkfile(L, path, true));
}

int BaseDoFile(lua_State* L) {
  const char* path = luaL_optstring(L, 1, nullptr);
  const int top = lua_gettop(L);
  const int status = path ? luaL_loadchunkfile(L, path, true) : luaL_loadfile(L, nullptr);
  if (status != 0) lua_error(L);
  lua_call(L, 0, LUA_MULTRET);
  return lua_gettop(L) - top;
}

// loadstring of a sandbox: text only, bound to the sandbox (upvalue 1).
int SandboxLoadString(lua_State* L) {
  size_t n;
  const char* s = luaL_checklstring(L, 1, &n);
  const char* name = luaL_optstring(L, 2, s);
  const int status = luaL_loadchunk(L, s, n, name, false);
  if (status == 0) {
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_setfenv(L, -2);
  }
  return LoadResult(L, status);
}

constexpr const char* c_aSandboxFunctions[] = {
    "assert",   "error",    "ipairs",       "next",         "pairs",   "pcall",
    "print",    "rawequal", "rawget",       "rawset",       "select",  "tonumber",
    "tostring", "type",     "unpack",       "xpcall",       "getmetatable", "setmetatable",
    "GetTickCount", "_VERSION"};
constexpr const char* c_aSandboxLibraries[] = {"string", "table", "math", "coroutine", "wstring"};

// The pattern functions of the string library are not part of a sandbox: one
// call on a backtracking pattern runs for hours in C, where no instruction
// budget can stop it, and a long pattern recurses past the C stack. Settings
// and configuration texts never need them.
constexpr const char* c_aSandboxLeftOut[] = {"find", "match", "gmatch", "gsub"};

// The largest string that string.rep makes in a sandbox.
constexpr size_t c_uiSandboxRepLimit = size_t(256) << 20;

// string.rep of a sandbox: an empty string or a count below 1 gives the empty
// string at once (the stock one would loop count times over nothing), and a
// result past the limit stops the run as its memory limit would.
int SandboxRep(lua_State* L) {
  size_t length = 0;
  const char* s = luaL_checklstring(L, 1, &length);
  const lua_Number count = luaL_checknumber(L, 2);
  if (length == 0 || !(count >= 1.0)) {
    lua_pushliteral(L, "");
    return 1;
  }
  if (count > static_cast<lua_Number>(c_uiSandboxRepLimit / length)) {
    if (LuaPlus::detail::StateData* data = LuaPlus::detail::GetStateData(L)) data->bBudgetSpent = true;
    return luaL_error(L, "string.rep: the result would be larger than %d bytes", static_cast<int>(c_uiSandboxRepLimit));
  }
  const size_t n = static_cast<size_t>(count);
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  for (size_t i = 0; i < n; ++i) luaL_addlstring(&b, s, length);
  luaL_pushresult(&b);
  return 1;
}

// Pushes a copy of the library table at index without the functions a
// sandbox leaves out.
void PushLibraryCopy(lua_State* L, int index, bool stringLibrary) {
  lua_newtable(L);
  lua_pushnil(L);
  while (lua_next(L, index)) {
    lua_pushvalue(L, -2);
    lua_insert(L, -2);
    lua_rawset(L, -4);
  }
  if (!stringLibrary) return;
  for (const char* name : c_aSandboxLeftOut) {
    lua_pushnil(L);
    lua_setfield(L, -2, name);
  }
  lua_pushcfunction(L, SandboxRep);
  lua_setfield(L, -2, "rep");
}

constexpr const char* c_szSandboxStringKey = "Arvenne.SandboxString";

}  // namespace

void luaL_pushsandboxstring(lua_State* L) {
  lua_getfield(L, LUA_REGISTRYINDEX, c_szSandboxStringKey);
  if (lua_istable(L, -1)) return;
  lua_pop(L, 1);
  lua_getglobal(L, "string");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
  } else {
    PushLibraryCopy(L, lua_gettop(L), true);
    lua_remove(L, -2);
  }
  lua_pushvalue(L, -1);
  lua_setfield(L, LUA_REGISTRYINDEX, c_szSandboxStringKey);
}

void luaL_replacebaseloaders(lua_State* L) {
  lua_pushcfunction(L, BaseLoadString);
  lua_setglobal(L, "loadstring");
  lua_pushcfunction(L, BaseLoadFile);
  lua_setglobal(L, "loadfile");
  lua_pushcfunction(L, BaseDoFile);
  lua_setglobal(L, "dofile");
}

void luaL_pushsandbox(lua_State* L) {
  lua_createtable(L, 0, 32);
  const int env = lua_gettop(L);
  for (const char* name : c_aSandboxFunctions) {
    lua_getglobal(L, name);
    lua_setfield(L, env, name);
  }
  for (const char* name : c_aSandboxLibraries) {
    lua_getglobal(L, name);
    if (lua_istable(L, -1)) {
      PushLibraryCopy(L, lua_gettop(L), std::strcmp(name, "string") == 0);
      lua_setfield(L, env, name);
    }
    lua_pop(L, 1);
  }
  lua_pushvalue(L, env);
  lua_pushcclosure(L, SandboxLoadString, 1);
  lua_setfield(L, env, "loadstring");
  lua_pushvalue(L, env);
  lua_setfield(L, env, "_G");
}
