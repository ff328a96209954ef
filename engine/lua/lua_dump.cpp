// Text dump of Lua values: "key = value" lines with tab indentation and
// braces, meant both for reading and for saving script data that is run
// again later. Everything written reads back with the engine's loaders:
// strings escape with decimal escapes (the stock core has no \x), wide
// strings as L"..." in UTF-8, keys that are reserved words as ["..."], and
// infinities and NaN as expressions.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/core/array.h"
#include "engine/core/log.h"
#include "engine/core/string.h"
#include "engine/core/utf.h"
#include "engine/lua/lua_state.h"
#include "engine/lua/lua_state_data.h"
#include "engine/memory/memory.h"

using Arvenne::Core::LOG_SCRIPT;

namespace LuaPlus {

// --- writers ---------------------------------------------------------------------

LuaStateOutFile::~LuaStateOutFile() {
  if (m_bOwns && m_pFile) std::fclose(m_pFile);
}

bool LuaStateOutFile::Open(const char* name) {
  Close();
  if (!name) return false;
  m_pFile = name[0] == '+' ? std::fopen(name + 1, "a+b") : std::fopen(name, "wb");
  m_bOwns = m_pFile != nullptr;
  return m_pFile != nullptr;
}

void LuaStateOutFile::Close() {
  if (m_bOwns && m_pFile) std::fclose(m_pFile);
  m_pFile = nullptr;
  m_bOwns = false;
}

bool LuaStateOutFile::Assign(std::FILE* file) {
  Close();
  m_pFile = file;
  m_bOwns = false;
  return true;
}

void LuaStateOutFile::Print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  VPrint(format, args);
  va_end(args);
}

void LuaStateOutFile::VPrint(const char* format, va_list args) {
  char local[800];
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(local, sizeof(local), format, copy);
  va_end(copy);
  if (n <= 0) return;
  if (static_cast<size_t>(n) < sizeof(local)) {
    Write(local, static_cast<size_t>(n));
    return;
  }
  Arvenne::String text;
  text.resize(static_cast<uint64_t>(n));
  std::vsnprintf(text.data(), static_cast<size_t>(n) + 1, format, args);
  Write(text.data(), text.size());
}

void LuaStateOutFile::Indent(unsigned int n) {
  static const char c_aTabs[] = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
  if (n > 499) n = 499;
  while (n > 0) {
    const unsigned chunk = n < 16 ? n : 16;
    Write(c_aTabs, chunk);
    n -= chunk;
  }
}

void LuaStateOutFile::Write(const char* text, size_t length) {
  if (m_pFile) std::fwrite(text, 1, length, m_pFile);
}

LuaStateOutString::~LuaStateOutString() { Arvenne::Memory::FreeAlignedInfo(m_pBuffer); }

void LuaStateOutString::Write(const char* text, size_t length) {
  if (length == 0) return;
  if (m_uCapacity < m_uLength + length + 1) {
    while (m_uCapacity < m_uLength + length + 1) m_uCapacity += m_uGrowthStep;
    m_pBuffer = static_cast<char*>(Arvenne::Memory::ReAllocAlignedInfo(
        m_pBuffer, m_uCapacity, 16, Arvenne::Memory::MakeTag(Arvenne::Memory::OT_LUA), __FILE__,
        __LINE__));
  }
  std::memcpy(m_pBuffer + m_uLength, text, length);
  m_uLength += length;
  m_pBuffer[m_uLength] = 0;
}

void LuaStateOutDebug::Write(const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    const char c = text[i];
    if (c == '\n' || m_uLineLength + 1 >= sizeof(m_aLine)) {
      m_aLine[m_uLineLength] = 0;
      QV_LOG_INFO(LOG_SCRIPT, "LuaStateOutDebug", "%s", m_aLine);
      m_uLineLength = 0;
      if (c == '\n') continue;
    }
    if (c != '\r') m_aLine[m_uLineLength++] = c;
  }
}

void LuaStateOutDebug::Close() {
  if (m_uLineLength == 0) return;
  m_aLine[m_uLineLength] = 0;
  QV_LOG_INFO(LOG_SCRIPT, "LuaStateOutDebug", "%s", m_aLine);
  m_uLineLength = 0;
}

// --- dumping -------------------------------------------------------------------------

namespace {

constexpr const char* c_aReservedWords[] = {
    "and", "break", "do", "else", "elseif", "end", "false", "for", "function", "if", "in",
    "local", "nil", "not", "or", "repeat", "return", "then", "true", "until", "while"};

bool IsIdentifier(const char* s, size_t n) {
  if (n == 0 || (s[0] >= '0' && s[0] <= '9')) return false;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
      return false;
  }
  for (const char* word : c_aReservedWords)
    if (std::strlen(word) == n && std::memcmp(word, s, n) == 0) return false;
  return true;
}

void WriteEscapedByte(LuaStateOutFile& w, unsigned char c) {
  static const char c_aControl[] = "abtnvfr";
  if (c >= 7 && c <= 13)
    w.Print("\\%c", c_aControl[c - 7]);
  else if (c == '"' || c == '\\')
    w.Print("\\%c", c);
  else if (c >= 0x20 && c < 0x7F)
    w.Print("%c", c);
  else
    w.Print("\\%03u", c);  // decimal: what the stock core reads back
}

void WriteQuoted(LuaStateOutFile& w, const char* s, size_t n) {
  w.Print("\"");
  for (size_t i = 0; i < n; ++i) WriteEscapedByte(w, static_cast<unsigned char>(s[i]));
  w.Print("\"");
}

// Wide literals are limited in length when read back, so a long text is
// written as a concatenation of pieces.
constexpr size_t c_uWidePieceUnits = 512;

void WriteWide(LuaStateOutFile& w, const char16_t* s, size_t n) {
  w.Print("L\"");
  const char16_t* p = s;
  const char16_t* end = s + n;
  size_t units = 0;
  while (p < end) {
    if (units >= c_uWidePieceUnits) {
      w.Print("\" .. L\"");
      units = 0;
    }
    char bytes[4];
    const char16_t* start = p;
    const uint32_t cp = Arvenne::Utf::DecodeUtf16(p, end);
    units += static_cast<size_t>(p - start);
    const char* stop = Arvenne::Utf::EncodeUtf8(cp, bytes);
    for (const char* b = bytes; b < stop; ++b) WriteEscapedByte(w, static_cast<unsigned char>(*b));
  }
  w.Print("\"");
}

void WriteNumber(LuaStateOutFile& w, double d, const char* format) {
  if (std::isnan(d))
    w.Print("(0/0)");
  else if (std::isinf(d))
    w.Print(d > 0 ? "(1/0)" : "(-1/0)");
  else
    w.Print(format, d);
}

// The key part before " = "; false when the key has no written form.
bool WriteKey(LuaStateOutFile& w, const LuaObject& key) {
  switch (key.Type()) {
    case LUA_TNUMBER:
      w.Print("[");
      WriteNumber(w, key.GetNumber(), "%.16g");
      w.Print("]");
      return true;
    case LUA_TSTRING:
      if (IsIdentifier(key.GetString(), key.StrLen())) {
        w.Print("%s", key.GetString());
      } else {
        w.Print("[");
        WriteQuoted(w, key.GetString(), key.StrLen());
        w.Print("]");
      }
      return true;
    case LUA_TWSTRING:
      w.Print("[");
      WriteWide(w, key.GetWString(), key.StrLen());
      w.Print("]");
      return true;
    case LUA_TBOOLEAN:
      w.Print(key.GetBoolean() ? "[true]" : "[false]");
      return true;
    default:
      return false;
  }
}

bool IsOpaque(int type) {
  return type == LUA_TUSERDATA || type == LUA_TLIGHTUSERDATA || type == LUA_TFUNCTION ||
         type == LUA_TTHREAD;
}

// Source and first line of a script function.
void FunctionSource(const LuaObject& f, const char*& source, int& line) {
  lua_State* L = f.GetCState();
  lua_Debug ar;
  f.PushValue(L);
  source = "?";
  line = 0;
  if (lua_getinfo(L, ">S", &ar)) {
    source = ar.source;
    line = ar.linedefined;
  }
}

void WriteIndentOrSpace(LuaStateOutFile& w, int level, unsigned maxLevel) {
  if (static_cast<unsigned>(level) < maxLevel)
    w.Indent(level == -1 ? 0u : static_cast<unsigned>(level));
  else
    w.Print(" ");
}

// Writers that a FormattedWrite function may address, while it runs.
LuaStateOutFile* s_aActiveWriters[16];
int s_iActiveWriters = 0;

LuaStateOutFile* ActiveWriter(void* p) {
  for (int i = 0; i < s_iActiveWriters; ++i)
    if (s_aActiveWriters[i] == p) return s_aActiveWriters[i];
  return nullptr;
}

int LuaFilePrint(lua_State* L) {
  LuaStateOutFile* w = ActiveWriter(lua_touserdata(L, 1));
  if (!w) return luaL_argerror(L, 1, "not a writer of a running dump");
  const int n = lua_gettop(L);  // the writer, the format and its values
  lua_getglobal(L, "string");
  if (!lua_istable(L, -1)) return luaL_error(L, "string.format is not available");
  lua_getfield(L, -1, "format");
  if (!lua_isfunction(L, -1)) return luaL_error(L, "string.format is not available");
  lua_remove(L, -2);
  lua_insert(L, 2);
  lua_call(L, n - 1, 1);
  size_t len;
  const char* text = lua_tolstring(L, -1, &len);
  if (text && len) w->Print("%.*s", static_cast<int>(len), text);
  return 0;
}

int LuaFileIndent(lua_State* L) {
  LuaStateOutFile* w = ActiveWriter(lua_touserdata(L, 1));
  if (!w) return luaL_argerror(L, 1, "not a writer of a running dump");
  const lua_Integer level = luaL_checkinteger(L, 2);
  w->Indent(level > 0 ? static_cast<unsigned>(level) : 0u);
  return 0;
}

// A table whose metatable has a FormattedWrite function writes itself.
bool CallFormatting(const LuaObject& table, LuaStateOutFile& w, int level, unsigned flags,
                    unsigned maxLevel) {
  const LuaObject mt = table.GetMetaTable();
  if (!mt.IsTable()) return false;
  const LuaObject format = mt.RawGetByName("FormattedWrite");
  if (!format.IsFunction()) return false;
  lua_State* L = table.GetCState();
  LuaObject globals(L, LUA_GLOBALSINDEX);
  if (globals.RawGetByName("LuaFilePrint").IsNil()) globals.Register("LuaFilePrint", LuaFilePrint);
  if (globals.RawGetByName("LuaFileIndent").IsNil()) globals.Register("LuaFileIndent", LuaFileIndent);
  if (s_iActiveWriters >= 16) return false;
  s_aActiveWriters[s_iActiveWriters++] = &w;
  auto op = [&](lua_State* S) {
    format.PushValue(S);
    lua_pushlightuserdata(S, &w);
    table.PushValue(S);
    lua_pushboolean(S, (flags & c_uiDumpAlphabetical) != 0);
    lua_pushinteger(S, level);
    lua_pushinteger(S, static_cast<lua_Integer>(maxLevel));
    lua_pushboolean(S, (flags & c_uiDumpWriteAll) != 0);
    lua_pushboolean(S, (flags & c_uiDumpTablePointers) != 0);
    lua_call(S, 7, 0);
    return 0;
  };
  detail::Protected(L, "LuaState::DumpObject", 0, 0, op);
  --s_iActiveWriters;
  return true;
}

// Order of hash-part keys: numbers ascending, then strings, then the rest.
bool KeyBefore(const LuaObject& a, const LuaObject& b) {
  if (a.Type() == b.Type()) {
    if (a.Type() == LUA_TBOOLEAN) return !a.GetBoolean();
    return a < b;
  }
  return a.Type() == LUA_TNUMBER || (a.Type() == LUA_TSTRING && b.Type() != LUA_TNUMBER);
}

struct Entry {
  LuaObject key;
  LuaObject value;
};

// Merge sort: ends whatever the comparison answers.
void SortEntries(Arvenne::Array<Entry>& entries) {
  const int n = entries.size();
  Arvenne::Array<int> order(n), scratch(n);
  for (int i = 0; i < n; ++i) order[i] = i;
  for (int width = 1; width < n; width *= 2) {
    for (int start = 0; start < n; start += 2 * width) {
      const int mid = std::min(start + width, n), stop = std::min(start + 2 * width, n);
      int i = start, j = mid, k = start;
      while (i < mid && j < stop)
        scratch[k++] = KeyBefore(entries[order[i]].key, entries[order[j]].key) ||
                               !KeyBefore(entries[order[j]].key, entries[order[i]].key)
                           ? order[i++]
                           : order[j++];
      while (i < mid) scratch[k++] = order[i++];
      while (j < stop) scratch[k++] = order[j++];
    }
    order.swap(scratch);
  }
  Arvenne::Array<Entry> sorted;
  sorted.reserve(n);
  for (int i = 0; i < n; ++i) sorted.push_back(entries[order[i]]);
  entries.swap(sorted);
}

bool DumpValue(LuaStateOutFile& w, const LuaObject& key, const LuaObject& value, unsigned flags,
          int level, unsigned maxLevel);

void Separator(LuaStateOutFile& w, const char* text, int level, unsigned maxLevel) {
  w.Print("%s", text);
  if (static_cast<unsigned>(level + 1) < maxLevel) w.Print("\r\n");
}

// Tables being written, outermost first: a table met again inside itself is
// written as nil instead of recursing without end.
thread_local Arvenne::Array<const void*> s_xDumpPath;
constexpr int c_iMaxDumpDepth = 200;

bool DumpTableBody(LuaStateOutFile& w, const LuaObject& table, unsigned flags, int level,
                   unsigned maxLevel);

bool DumpTable(LuaStateOutFile& w, const LuaObject& table, unsigned flags, int level,
               unsigned maxLevel) {
  const void* self = table.GetLuaPointer();
  if (s_xDumpPath.size() >= c_iMaxDumpDepth ||
      std::find(s_xDumpPath.begin(), s_xDumpPath.end(), self) != s_xDumpPath.end()) {
    // Written as nil so the text still reads back; the caller hears of it.
    QV_LOG_WARNING(LOG_SCRIPT, "LuaState::DumpObject",
                   s_xDumpPath.size() >= c_iMaxDumpDepth ? "A table nested more than %d levels deep was dumped as nil"
                                                         : "A table that contains itself was dumped as nil (%d levels)",
                   c_iMaxDumpDepth);
    w.Print("nil --[[ cyclic or too deep ]]");
    return false;
  }
  s_xDumpPath.push_back(self);
  const bool result = DumpTableBody(w, table, flags, level, maxLevel);
  s_xDumpPath.pop_back();
  return result;
}

bool DumpTableBody(LuaStateOutFile& w, const LuaObject& table, unsigned flags, int level,
                   unsigned maxLevel) {
  const unsigned indent = level == -1 ? 0u : static_cast<unsigned>(level);
  const unsigned inner = flags & ~c_uiDumpKeyWritten;
  if (CallFormatting(table, w, level, flags, maxLevel)) return false;
  const bool open = static_cast<unsigned>(level + 1) < maxLevel;
  if (level != -1) {
    if (open) {
      w.Print("\r\n");
      w.Indent(indent);
    }
    if (flags & c_uiDumpTablePointers)
      w.Print("{ --%8x\r\n", static_cast<unsigned>(reinterpret_cast<uintptr_t>(table.GetLuaPointer())));
    else
      w.Print("{");
    if (open) w.Print("\r\n");
  }
  const LuaObject nilKey(table.GetCState());
  int n = 1;
  while (!table.RawGetByIndex(n).IsNil()) ++n;
  for (int i = 1; i < n; ++i) {
    if (i > 1 && level != -1) Separator(w, ",", level, maxLevel);
    const LuaObject element = table.RawGetByIndex(i);
    if (IsOpaque(element.Type())) {
      // A placeholder keeps the positions of the elements that follow.
      WriteIndentOrSpace(w, level + 1, maxLevel);
      w.Print("nil");
      continue;
    }
    DumpValue(w, nilKey, element, inner, level + 1, maxLevel);
  }
  auto inArrayPart = [n](const LuaObject& k) {
    if (n <= 1 || !k.IsNumber()) return false;
    const double d = k.GetNumber();
    return d >= 1 && d < n && d == std::floor(d);
  };
  Arvenne::Array<Entry> entries;
  for (LuaTableIterator it(table); it; it.Next())
    if (!inArrayPart(it.GetKey())) entries.push_back(Entry{it.GetKey(), it.GetValue()});
  if (flags & c_uiDumpAlphabetical) SortEntries(entries);
  if (!entries.empty() && n > 1 && level != -1) Separator(w, ", ", level, maxLevel);
  for (const Entry& e : entries)
    if (DumpValue(w, e.key, e.value, inner, level + 1, maxLevel) && level != -1)
      Separator(w, ",", level, maxLevel);
  if (entries.empty() && n > 1 && level != -1) Separator(w, ",", level, maxLevel);
  w.Indent(indent);
  if (level == 0) {
    w.Print("}");
    if (maxLevel > 1) w.Print("\r\n\r\n");
    if (maxLevel != 0) w.Print("\r\n");
    return true;
  }
  if (level > 0) w.Print("}");
  return true;
}

bool DumpValue(LuaStateOutFile& w, const LuaObject& key, const LuaObject& value, unsigned flags,
          int level, unsigned maxLevel) {
  if (value.IsNil() || value.IsNone()) return false;
  if (!(flags & c_uiDumpKeyWritten)) {
    if (IsOpaque(value.Type())) {
      // Written as a block comment and reported as not written, so that no
      // separator follows it and the text still reads back.
      if (!(flags & c_uiDumpWriteAll)) return false;
      WriteIndentOrSpace(w, level, maxLevel);
      w.Print("--[[ ");
      if (!key.IsNil() && WriteKey(w, key)) w.Print(" = ");
      if (value.Type() == LUA_TFUNCTION && !value.IsCFunction()) {
        const char* source;
        int line;
        FunctionSource(value, source, line);
        w.Print("'function: %s %d'", source, line);
      } else if (value.Type() == LUA_TFUNCTION) {
        w.Print("'cfunction: %p'", reinterpret_cast<void*>(value.GetCFunction()));
      } else {
        w.Print("'%s: %p'", value.TypeName(), value.GetLuaPointer());
      }
      w.Print(" ]]");
      if (level == 0 && maxLevel != 0) w.Print("\r\n");
      return false;
    }
    if (!key.IsNil()) {
      // A key without a written form (a table, say) cannot be read back.
      if (!key.IsBoolean() && !key.IsNumber() && !key.IsString() && !key.IsWString()) return false;
      WriteIndentOrSpace(w, level, maxLevel);
      WriteKey(w, key);
      w.Print(" = ");
    } else {
      WriteIndentOrSpace(w, level, maxLevel);
    }
  }
  switch (value.Type()) {
    case LUA_TBOOLEAN: w.Print(value.GetBoolean() ? "true" : "false"); break;
    case LUA_TNUMBER: WriteNumber(w, value.GetNumber(), "%.14g"); break;
    case LUA_TSTRING: WriteQuoted(w, value.GetString(), value.StrLen()); break;
    case LUA_TWSTRING: WriteWide(w, value.GetWString(), value.StrLen()); break;
    case LUA_TTABLE:
      if (DumpTable(w, value, flags, level, maxLevel)) return true;
      break;
    default: break;
  }
  if (level == 0 && maxLevel != 0) w.Print("\r\n");
  return true;
}

bool DumpNamed(LuaStateOutFile& w, const char* name, const LuaObject& value, unsigned flags,
               int level, unsigned maxLevel, const char* lineEnd) {
  if (value.IsNil() || value.IsNone()) return false;
  if (IsOpaque(value.Type())) {
    if (!(flags & c_uiDumpWriteAll) || !name) return false;
    w.Print("-- %s", name);
    if (value.Type() == LUA_TFUNCTION && !value.IsCFunction()) {
      const char* source;
      int line;
      FunctionSource(value, source, line);
      w.Print(" = '!!!FUNCTION!!! %s %d'\r\n", source, line);
    } else if (value.Type() == LUA_TFUNCTION) {
      w.Print(" = '!!!CFUNCTION!!!'\r\n");
    } else {
      w.Print(" = '!!!USERDATA!!!'\r\n");
    }
    return true;
  }
  WriteIndentOrSpace(w, level, maxLevel);
  if (name) w.Print("%s = ", name);
  const bool written = DumpValue(w, LuaObject(value.GetCState()), value, flags | c_uiDumpKeyWritten,
                            level, maxLevel);
  w.Print("%s", lineEnd);
  return written;
}

}  // namespace

bool LuaState::DumpObject(LuaStateOutFile& writer, const LuaObject& key, const LuaObject& value,
                          unsigned int flags, int level, unsigned int maxLevel) {
  return DumpValue(writer, key, value, flags, level, maxLevel);
}

bool LuaState::DumpObject(LuaStateOutFile& writer, const char* name, const LuaObject& value,
                          unsigned int flags, int level, unsigned int maxLevel) {
  return DumpNamed(writer, name, value, flags, level, maxLevel, "\r\n");
}

bool LuaState::DumpObject(const char* fileName, const char* name, const LuaObject& value,
                          unsigned int flags, int level, unsigned int maxLevel) {
  if (fileName && std::strcmp(fileName, "@") == 0) {
    LuaStateOutDebug debug;
    return DumpNamed(debug, name, value, flags, level, maxLevel, "\n");
  }
  LuaStateOutFile file;
  if (!file.Open(fileName)) {
    QV_LOG_ERROR(LOG_SCRIPT, "LuaState::DumpObject", "cannot open \"%s\"", fileName ? fileName : "");
    return false;
  }
  return DumpNamed(file, name, value, flags, level, maxLevel, "\n");
}

bool LuaState::DumpObject(const char* fileName, const LuaObject& key, const LuaObject& value,
                          unsigned int flags, int level, unsigned int maxLevel) {
  if (key.IsString()) return DumpObject(fileName, key.GetString(), value, flags, level, maxLevel);
  if (fileName && std::strcmp(fileName, "@") == 0) {
    LuaStateOutDebug debug;
    return DumpValue(debug, key, value, flags, level, maxLevel);
  }
  LuaStateOutFile file;
  if (!file.Open(fileName)) {
    QV_LOG_ERROR(LOG_SCRIPT, "LuaState::DumpObject", "cannot open \"%s\"", fileName ? fileName : "");
    return false;
  }
  return DumpValue(file, key, value, flags, level, maxLevel);
}

bool LuaState::DumpGlobals(LuaStateOutFile& writer, unsigned int flags, unsigned int maxLevel) {
  const LuaObject globals = GetGlobals();
  for (LuaTableIterator it(globals); it; it.Next()) {
    if (it.GetValue().IsTable() && it.GetValue().GetLuaPointer() == globals.GetLuaPointer())
      continue;
    DumpValue(writer, it.GetKey(), it.GetValue(), flags, 0, maxLevel);
  }
  return true;
}

bool LuaState::DumpGlobals(const char* fileName, unsigned int flags, unsigned int maxLevel) {
  LuaStateOutFile file;
  if (!file.Open(fileName)) {
    QV_LOG_ERROR(LOG_SCRIPT, "LuaState::DumpGlobals", "cannot open \"%s\"", fileName ? fileName : "");
    return false;
  }
  return DumpGlobals(file, flags, maxLevel);
}

// --- script globals -----------------------------------------------------------------

namespace {

bool OptBoolean(lua_State* L, int arg, bool def) {
  return lua_type(L, arg) == LUA_TBOOLEAN ? lua_toboolean(L, arg) != 0 : def;
}

unsigned OptMaxLevel(lua_State* L, int arg) {
  return lua_type(L, arg) == LUA_TNUMBER
             ? static_cast<unsigned>(detail::TruncateToInt64(lua_tonumber(L, arg)))
             : 0xFFFFFFFFu;
}

// An open file of the io library, or null.
std::FILE* IoFile(lua_State* L, int arg) {
  if (lua_type(L, arg) != LUA_TUSERDATA || !lua_getmetatable(L, arg)) return nullptr;
  luaL_getmetatable(L, LUA_FILEHANDLE);
  const bool isFile = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  return isFile ? *static_cast<std::FILE**>(lua_touserdata(L, arg)) : nullptr;
}

}  // namespace

int detail::LuaDumpGlobalsFunction(lua_State* L) {
  const unsigned flags = (OptBoolean(L, 4, false) ? c_uiDumpWriteAll : 0u) |
                         (OptBoolean(L, 2, true) ? c_uiDumpAlphabetical : 0u);
  const unsigned maxLevel = OptMaxLevel(L, 3);
  LuaState* state = LuaState::CastState(L);
  if (std::FILE* f = IoFile(L, 1)) {
    LuaStateOutFile writer;
    writer.Assign(f);
    state->DumpGlobals(writer, flags, maxLevel);
  } else if (lua_type(L, 1) == LUA_TSTRING) {
    state->DumpGlobals(lua_tostring(L, 1), flags, maxLevel);
  }
  return 0;
}

int detail::LuaDumpObjectFunction(lua_State* L) {
  LuaState* state = LuaState::CastState(L);
  if (lua_gettop(L) == 1 && lua_istable(L, 1)) {
    bool pushed = false;
    {
      LuaStateOutString writer(10000);
      state->DumpObject(writer, static_cast<const char*>(nullptr), LuaObject(L, 1), c_uiDumpAlphabetical, 0,
                        0xFFFFFFFFu);
      if (writer.GetBuffer()) {
        lua_pushlstring(L, writer.GetBuffer(), writer.GetLength());
        pushed = true;
      }
    }
    if (!pushed) lua_pushnil(L);
    return 1;
  }
  const unsigned flags = (OptBoolean(L, 7, false) ? c_uiDumpWriteAll : 0u) |
                         (OptBoolean(L, 4, true) ? c_uiDumpAlphabetical : 0u);
  const int level = lua_type(L, 5) == LUA_TNUMBER ? detail::TruncateToInt32(lua_tonumber(L, 5)) : 0;
  const unsigned maxLevel = OptMaxLevel(L, 6);
  std::FILE* f = IoFile(L, 1);
  const char* fileName = lua_type(L, 1) == LUA_TSTRING ? lua_tostring(L, 1) : nullptr;
  if (!f && !fileName) return 0;
  int results = 0;
  {
    const LuaObject key(L, 2), value(L, 3);
    if (fileName && std::strcmp(fileName, ":string") == 0) {
      LuaStateOutString writer(10000);
      state->DumpObject(writer, key, value, flags, level, maxLevel);
      if (writer.GetBuffer()) lua_pushlstring(L, writer.GetBuffer(), writer.GetLength());
      else lua_pushnil(L);
      results = 1;
    } else if (fileName) {
      state->DumpObject(fileName, key, value, flags, level, maxLevel);
    } else {
      LuaStateOutFile writer;
      writer.Assign(f);
      state->DumpObject(writer, key, value, flags, level, maxLevel);
    }
  }
  return results;
}

// The core's tostring, extended: a table without __tostring gives its usual
// text followed by its dump. The stock function is upvalue 1.
int detail::ToStringFunction(lua_State* L) {
  luaL_checkany(L, 1);
  bool plainTable = lua_type(L, 1) == LUA_TTABLE;
  if (plainTable && luaL_getmetafield(L, 1, "__tostring")) {
    lua_pop(L, 1);
    plainTable = false;
  }
  if (!plainTable) {
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    lua_call(L, 1, 1);
    return 1;
  }
  lua_pushfstring(L, "%s: %p", luaL_typename(L, 1), lua_topointer(L, 1));
  bool pushed = false;
  {
    LuaStateOutString writer(10000);
    LuaState::CastState(L)->DumpObject(writer, static_cast<const char*>(nullptr), LuaObject(L, 1),
                                       c_uiDumpAlphabetical | c_uiDumpWriteAll, 0, 0xFFFFFFFFu);
    if (writer.GetBuffer()) {
      lua_pushlstring(L, writer.GetBuffer(), writer.GetLength());
      pushed = true;
    }
  }
  if (pushed) lua_concat(L, 2);
  return 1;
}

void detail::InstallDumpingToString(lua_State* L) {
  lua_getfield(L, LUA_GLOBALSINDEX, "tostring");
  if (!lua_isfunction(L, -1) || lua_tocfunction(L, -1) == ToStringFunction) {
    lua_pop(L, 1);
    return;
  }
  lua_pushcclosure(L, ToStringFunction, 1);
  lua_setfield(L, LUA_GLOBALSINDEX, "tostring");
}

}  // namespace LuaPlus
