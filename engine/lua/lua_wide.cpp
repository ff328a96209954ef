// Wide strings on the stock core: a full user data holding the UTF-16 units
// and a 16-bit zero, under the registry metatable "wstring". Every wide
// string is interned through a weak-valued cache keyed by its bytes, so equal
// texts are one object: rawequal, table keys and identity then behave as they
// do for strings, and unused texts are still collected.
#include <cstdio>
#include <cstring>

#include "engine/core/array.h"
#include "engine/core/string.h"
#include "engine/core/utf.h"
#include "engine/lua/lua_core.h"

namespace {

constexpr const char* c_szWideMeta = "wstring";
char s_cWideCacheKey;

int WideLibraryOpen(lua_State* L);

// Pushes the metatable of wide strings, making it (and the library table it
// indexes) on first use.
void PushWideMeta(lua_State* L) {
  lua_getfield(L, LUA_REGISTRYINDEX, c_szWideMeta);
  if (!lua_isnil(L, -1)) return;
  lua_pop(L, 1);
  WideLibraryOpen(L);
  lua_pop(L, 1);
  lua_getfield(L, LUA_REGISTRYINDEX, c_szWideMeta);
}

void PushWideCache(lua_State* L) {
  lua_pushlightuserdata(L, &s_cWideCacheKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (!lua_isnil(L, -1)) return;
  lua_pop(L, 1);
  lua_newtable(L);
  lua_createtable(L, 0, 1);
  lua_pushliteral(L, "v");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  lua_pushlightuserdata(L, &s_cWideCacheKey);
  lua_pushvalue(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

const char16_t* WideData(lua_State* L, int index, size_t* len) {
  auto* units = static_cast<const char16_t*>(lua_touserdata(L, index));
  if (len) *len = lua_objlen(L, index) / 2 - 1;
  return units;
}

size_t WideLength(const char16_t* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

// UTF-8 of a wide text; broken surrogates become U+FFFD.
Arvenne::String ToUtf8(const char16_t* s, size_t n) {
  Arvenne::String out;
  out.reserve(n);
  const char16_t* p = s;
  const char16_t* end = s + n;
  while (p < end) {
    char buffer[4];
    const uint32_t cp = Arvenne::Utf::DecodeUtf16(p, end);
    char* stop = Arvenne::Utf::EncodeUtf8(cp, buffer);
    out.append(buffer, static_cast<uint64_t>(stop - buffer));
  }
  return out;
}

// Lenient UTF-8 to UTF-16 for texts that come from scripts at run time.
Arvenne::WString FromUtf8(const char* s, size_t n) {
  Arvenne::WString out;
  auto* p = reinterpret_cast<const unsigned char*>(s);
  auto* end = p + n;
  while (p < end) {
    char16_t buffer[2];
    const uint32_t cp = Arvenne::Utf::DecodeUtf8(p, end);
    char16_t* stop = Arvenne::Utf::EncodeUtf16(cp, buffer);
    out.append(buffer, static_cast<uint64_t>(stop - buffer));
  }
  return out;
}

// The values the wide operators mix with wide strings.
bool IsWideOperand(lua_State* L, int index) {
  return lua_type(L, index) == LUA_TSTRING || lua_type(L, index) == LUA_TNUMBER ||
         lua_iswstringvalue(L, index);
}

// A wide text from a wide string, a string (UTF-8) or a number.
Arvenne::WString ToWide(lua_State* L, int index) {
  size_t n;
  if (lua_iswstringvalue(L, index)) {
    const char16_t* s = WideData(L, index, &n);
    return Arvenne::WString(s, n);
  }
  const char* s = lua_tolstring(L, index, &n);
  return FromUtf8(s, n);
}

// Relative positions as the string library takes them.
ptrdiff_t Position(ptrdiff_t pos, size_t len) {
  if (pos < 0) pos += static_cast<ptrdiff_t>(len) + 1;
  return pos >= 0 ? pos : 0;
}

int WLen(lua_State* L) {
  size_t n;
  luaL_checklwstring(L, 1, &n);
  lua_pushinteger(L, static_cast<lua_Integer>(n));
  return 1;
}

int WSub(lua_State* L) {
  size_t n;
  const char16_t* s = luaL_checklwstring(L, 1, &n);
  ptrdiff_t start = Position(luaL_checkinteger(L, 2), n);
  ptrdiff_t stop = Position(luaL_optinteger(L, 3, -1), n);
  if (start < 1) start = 1;
  if (stop > static_cast<ptrdiff_t>(n)) stop = static_cast<ptrdiff_t>(n);
  if (start <= stop)
    lua_pushlwstring(L, s + start - 1, static_cast<size_t>(stop - start + 1));
  else
    lua_pushlwstring(L, s, 0);
  return 1;
}

int WByte(lua_State* L) {
  size_t n;
  const char16_t* s = luaL_checklwstring(L, 1, &n);
  ptrdiff_t start = Position(luaL_optinteger(L, 2, 1), n);
  ptrdiff_t stop = Position(luaL_optinteger(L, 3, start), n);
  if (start < 1) start = 1;
  if (stop > static_cast<ptrdiff_t>(n)) stop = static_cast<ptrdiff_t>(n);
  if (start > stop) return 0;
  const int count = static_cast<int>(stop - start + 1);
  luaL_checkstack(L, count, "string slice too long");
  for (int i = 0; i < count; ++i) lua_pushinteger(L, s[start - 1 + i]);
  return count;
}

int WChar(lua_State* L) {
  const int n = lua_gettop(L);
  for (int i = 1; i <= n; ++i) {
    const lua_Integer unit = luaL_checkinteger(L, i);
    luaL_argcheck(L, unit >= 0 && unit <= 0xFFFF, i, "invalid value");
  }
  Arvenne::WString out;
  for (int i = 1; i <= n; ++i) out.push_back(static_cast<char16_t>(lua_tointeger(L, i)));
  lua_pushlwstring(L, out.data(), out.size());
  return 1;
}

// Repeating nothing gives nothing at once, and a result past 128 M units is
// refused before any work: a settings text could otherwise loop for hours
// inside one call.
int WRep(lua_State* L) {
  size_t n;
  const char16_t* s = luaL_checklwstring(L, 1, &n);
  const lua_Integer count = luaL_checkinteger(L, 2);
  if (n == 0 || count <= 0) {
    lua_pushlwstring(L, s, 0);
    return 1;
  }
  constexpr size_t c_uiMaxUnits = size_t(128) << 20;
  if (static_cast<uint64_t>(count) > c_uiMaxUnits / n) return luaL_error(L, "wstring.rep: the result is too long");
  luaL_Buffer b;
  luaL_wbuffinit(L, &b);
  for (lua_Integer i = 0; i < count; ++i) luaL_addlwstring(&b, s, n);
  luaL_pushwresult(&b);
  return 1;
}

// Case mapping of ASCII and Latin-1, the letters of the game's texts that
// need no tables.
char16_t MapCase(char16_t c, bool upper) {
  if (upper) {
    if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
  } else {
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
  }
  return c;
}

int WMapCase(lua_State* L, bool upper) {
  size_t n;
  const char16_t* s = luaL_checklwstring(L, 1, &n);
  Arvenne::WString out(s, n);
  for (auto& c : out) c = MapCase(c, upper);
  lua_pushlwstring(L, out.data(), out.size());
  return 1;
}
int WUpper(lua_State* L) { return WMapCase(L, true); }
int WLower(lua_State* L) { return WMapCase(L, false); }

// Plain search (no patterns): start and end positions, or nil. The search
// takes time linear in both lengths (a table of the longest border of each
// prefix of the searched text), so no text and pattern make one call slow.
int WFind(lua_State* L) {
  size_t n, m;
  const char16_t* s = luaL_checklwstring(L, 1, &n);
  const char16_t* what = luaL_checklwstring(L, 2, &m);
  ptrdiff_t init = Position(luaL_optinteger(L, 3, 1), n) - 1;
  if (init < 0) init = 0;
  const size_t start = static_cast<size_t>(init);
  if (m == 0 || start + m > n) {
    if (m == 0 && start <= n) {
      lua_pushinteger(L, static_cast<lua_Integer>(start + 1));
      lua_pushinteger(L, static_cast<lua_Integer>(start));
      return 2;
    }
    lua_pushnil(L);
    return 1;
  }
  Arvenne::Array<size_t> border;
  border.resize(m);
  border[0] = 0;
  for (size_t i = 1, k = 0; i < m; ++i) {
    while (k > 0 && what[i] != what[k]) k = border[k - 1];
    if (what[i] == what[k]) ++k;
    border[i] = k;
  }
  for (size_t i = start, k = 0; i < n; ++i) {
    while (k > 0 && s[i] != what[k]) k = border[k - 1];
    if (s[i] == what[k]) ++k;
    if (k == m) {
      lua_pushinteger(L, static_cast<lua_Integer>(i + 2 - m));
      lua_pushinteger(L, static_cast<lua_Integer>(i + 1));
      return 2;
    }
  }
  lua_pushnil(L);
  return 1;
}

// Strict conversion: nil and a message for text that is not UTF-8.
int WFromUtf8(lua_State* L) {
  size_t n;
  const char* s = luaL_checklstring(L, 1, &n);
  Arvenne::WString out;
  out.resize(n);
  auto* source = reinterpret_cast<const unsigned char*>(s);
  char16_t* target = out.data();
  const int result = LuaPlus::detail::ConvertUtf8ToUtf16(
      &source, source + n, &target, out.data() + n, LuaPlus::detail::c_iStrictConversion);
  if (result != LuaPlus::detail::c_iConversionOk) {
    lua_pushnil(L);
    lua_pushstring(L, LuaPlus::detail::c_szWideLiteralError);
    return 2;
  }
  lua_pushlwstring(L, out.data(), static_cast<size_t>(target - out.data()));
  return 1;
}

int WToUtf8(lua_State* L) {
  size_t n;
  const char16_t* s = luaL_checklwstring(L, 1, &n);
  const Arvenne::String text = ToUtf8(s, n);
  lua_pushlstring(L, text.data(), text.size());
  return 1;
}

int WConcat(lua_State* L) {
  if (!IsWideOperand(L, 1) || !IsWideOperand(L, 2))
    return luaL_error(L, "attempt to concatenate a %s value",
                      luaL_typename(L, IsWideOperand(L, 1) ? 2 : 1));
  Arvenne::WString a = ToWide(L, 1);
  a.append(ToWide(L, 2));
  lua_pushlwstring(L, a.data(), a.size());
  return 1;
}

int CompareWide(lua_State* L) {
  size_t n, m;
  const char16_t* a = luaL_checklwstring(L, 1, &n);
  const char16_t* b = luaL_checklwstring(L, 2, &m);
  const size_t common = n < m ? n : m;
  for (size_t i = 0; i < common; ++i)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return n < m ? -1 : (n > m ? 1 : 0);
}
int WLess(lua_State* L) {
  lua_pushboolean(L, CompareWide(L) < 0);
  return 1;
}
int WLessEqual(lua_State* L) {
  lua_pushboolean(L, CompareWide(L) <= 0);
  return 1;
}

const luaL_Reg c_aWideFunctions[] = {
    {"len", WLen},         {"sub", WSub},     {"byte", WByte},
    {"char", WChar},       {"rep", WRep},     {"upper", WUpper},
    {"lower", WLower},     {"find", WFind},   {"fromutf8", WFromUtf8},
    {"toutf8", WToUtf8},   {nullptr, nullptr}};

// Leaves the library table on the stack; the registry metatable indexes it.
int WideLibraryOpen(lua_State* L) {
  luaL_newmetatable(L, c_szWideMeta);
  lua_getfield(L, -1, "__index");
  if (lua_istable(L, -1)) {
    lua_remove(L, -2);
    return 1;
  }
  lua_pop(L, 1);
  lua_createtable(L, 0, 12);
  for (const luaL_Reg* r = c_aWideFunctions; r->name; ++r) {
    lua_pushcfunction(L, r->func);
    lua_setfield(L, -2, r->name);
  }
  lua_pushvalue(L, -1);
  lua_setfield(L, -3, "__index");
  lua_pushcfunction(L, WToUtf8);
  lua_setfield(L, -3, "__tostring");
  lua_pushcfunction(L, WLen);
  lua_setfield(L, -3, "__len");
  lua_pushcfunction(L, WConcat);
  lua_setfield(L, -3, "__concat");
  lua_pushcfunction(L, WLess);
  lua_setfield(L, -3, "__lt");
  lua_pushcfunction(L, WLessEqual);
  lua_setfield(L, -3, "__le");
  lua_remove(L, -2);
  return 1;
}

}  // namespace

void lua_pushlwstring(lua_State* L, const char16_t* s, size_t n) {
  luaL_checkstack(L, 4, "wide string");
  PushWideCache(L);
  lua_pushlstring(L, n ? reinterpret_cast<const char*>(s) : "", n * sizeof(char16_t));
  lua_pushvalue(L, -1);
  lua_rawget(L, -3);
  if (!lua_isnil(L, -1)) {
    lua_replace(L, -3);
    lua_pop(L, 1);
    return;
  }
  lua_pop(L, 1);
  auto* block = static_cast<char16_t*>(lua_newuserdata(L, (n + 1) * sizeof(char16_t)));
  if (n) std::memcpy(block, s, n * sizeof(char16_t));
  block[n] = 0;
  PushWideMeta(L);
  lua_setmetatable(L, -2);
  lua_pushvalue(L, -1);
  lua_insert(L, -4);  // wide, cache, key, wide
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

void lua_pushwstring(lua_State* L, const char16_t* s) {
  if (!s)
    lua_pushnil(L);
  else
    lua_pushlwstring(L, s, WideLength(s));
}

bool lua_iswstringvalue(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return false;
  lua_getfield(L, LUA_REGISTRYINDEX, c_szWideMeta);
  const bool wide = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  return wide;
}

int lua_iswstring(lua_State* L, int index) {
  return lua_type(L, index) == LUA_TNUMBER || lua_iswstringvalue(L, index);
}

int lua_exttype(lua_State* L, int index) {
  const int type = lua_type(L, index);
  if (type == LUA_TUSERDATA && lua_iswstringvalue(L, index)) return LUA_TWSTRING;
  return type;
}

const char16_t* lua_tolwstring(lua_State* L, int index, size_t* len) {
  if (index < 0 && index > LUA_REGISTRYINDEX) index = lua_gettop(L) + index + 1;
  if (lua_iswstringvalue(L, index)) return WideData(L, index, len);
  if (lua_type(L, index) == LUA_TNUMBER) {
    char text[64];
    const int n = std::snprintf(text, sizeof(text), LUA_NUMBER_FMT, lua_tonumber(L, index));
    char16_t units[64];
    for (int i = 0; i < n; ++i) units[i] = static_cast<unsigned char>(text[i]);
    lua_pushlwstring(L, units, static_cast<size_t>(n));
    lua_replace(L, index);
    // A collector step when one is due (the core checks before every new
    // string), then the slot is read again.
    lua_pushlstring(L, "", 0);
    lua_pop(L, 1);
    return WideData(L, index, len);
  }
  if (len) *len = 0;
  return nullptr;
}

const char16_t* luaL_checklwstring(lua_State* L, int arg, size_t* len) {
  const char16_t* s = lua_tolwstring(L, arg, len);
  if (!s) luaL_typerror(L, arg, "wstring");
  return s;
}

void luaL_wbuffinit(lua_State* L, luaL_Buffer* B) { luaL_buffinit(L, B); }

void luaL_addlwstring(luaL_Buffer* B, const char16_t* s, size_t n) {
  luaL_addlstring(B, reinterpret_cast<const char*>(s), n * sizeof(char16_t));
}

void luaL_addwstring(luaL_Buffer* B, const char16_t* s) { luaL_addlwstring(B, s, WideLength(s)); }

void luaL_pushwresult(luaL_Buffer* B) {
  lua_State* L = B->L;
  luaL_pushresult(B);
  size_t bytes;
  const char* data = lua_tolstring(L, -1, &bytes);
  // Units travel as bytes; copy them out to get 16-bit alignment.
  Arvenne::WString units;
  units.resize(bytes / sizeof(char16_t));
  if (!units.empty()) std::memcpy(units.data(), data, units.size() * sizeof(char16_t));
  lua_pop(L, 1);
  lua_pushlwstring(L, units.data(), units.size());
}

namespace {

// The base library's "type", answering "wstring" for wide strings, which the
// stock core holds as user data.
int WideAwareType(lua_State* L) {
  luaL_checkany(L, 1);
  if (lua_iswstringvalue(L, 1))
    lua_pushliteral(L, "wstring");
  else
    lua_pushstring(L, luaL_typename(L, 1));
  return 1;
}

}  // namespace

int luaopen_wstring(lua_State* L) {
  WideLibraryOpen(L);
  lua_pushvalue(L, -1);
  lua_setglobal(L, "wstring");
  lua_pushcfunction(L, WideAwareType);
  lua_setglobal(L, "type");
  return 1;
}
