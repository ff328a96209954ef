#include "engine/lua/lua_object.h"

#include <climits>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/string.h"
#include "engine/lua/lua_state_data.h"

using Arvenne::Core::LOG_SCRIPT;

namespace LuaPlus {

namespace {

constexpr const char* c_aTypeNames[] = {"no value", "nil",      "boolean", "userdata",
                                        "number",   "string",   "table",   "function",
                                        "userdata", "thread",   "wstring"};

const char* NameOfType(int type) {
  return (type >= -1 && type <= LUA_TWSTRING) ? c_aTypeNames[type + 1] : "?";
}

void PushName(lua_State* L, const char* key) {
  if (key)
    lua_pushstring(L, key);
  else
    lua_pushnil(L);
}

}  // namespace

// --- LuaStackObject ----------------------------------------------------------

int LuaStackObject::Type() const { return lua_exttype(GetCState(), m_iIndex); }
const char* LuaStackObject::TypeName() const { return NameOfType(Type()); }
bool LuaStackObject::GetBoolean() const { return lua_toboolean(GetCState(), m_iIndex) != 0; }
int LuaStackObject::GetInteger() const {
  return detail::TruncateToInt32(lua_tonumber(GetCState(), m_iIndex));
}
double LuaStackObject::GetNumber() const { return lua_tonumber(GetCState(), m_iIndex); }
const char* LuaStackObject::GetString() const {
  return lua_type(GetCState(), m_iIndex) == LUA_TSTRING ? lua_tostring(GetCState(), m_iIndex)
                                                         : nullptr;
}
const char16_t* LuaStackObject::GetWString() const {
  return lua_iswstringvalue(GetCState(), m_iIndex) ? lua_towstring(GetCState(), m_iIndex) : nullptr;
}
void LuaStackObject::Pop() { lua_remove(GetCState(), m_iIndex); }

// --- binding -----------------------------------------------------------------

void LuaObject::Bind(lua_State* L) {
  m_L = L;
  if (!L) return;
  detail::StateData* data = detail::GetStateData(L);
  if (!data) return;
  m_pPrev = nullptr;
  m_pNext = data->pFirstHandle;
  if (m_pNext) m_pNext->m_pPrev = this;
  data->pFirstHandle = this;
}

void LuaObject::Unlink() {
  detail::StateData* data = detail::GetStateData(m_L);
  if (data) {
    if (m_pPrev)
      m_pPrev->m_pNext = m_pNext;
    else if (data->pFirstHandle == this)
      data->pFirstHandle = m_pNext;
    if (m_pNext) m_pNext->m_pPrev = m_pPrev;
  }
  m_pNext = m_pPrev = nullptr;
}

void LuaObject::ReleaseValue() {
  if (m_iRef != LUA_NOREF) luaL_unref(m_L, LUA_REGISTRYINDEX, m_iRef);
  m_iRef = LUA_NOREF;
  m_iType = LUA_TNIL;
  m_xValue.d = 0.0;
  m_uLength = 0;
}

void LuaObject::Reset() {
  if (!m_L) return;
  ReleaseValue();
  Unlink();
  m_L = nullptr;
}

void LuaObject::Rebind(lua_State* L) {
  if (m_L == L) {
    ReleaseValue();
    return;
  }
  Reset();
  Bind(L);
}

void LuaObject::SetFromStack(int index) {
  lua_State* L = m_L;
  const int type = lua_type(L, index);
  m_iType = type;
  switch (type) {
    case LUA_TNONE:
    case LUA_TNIL:
      return;
    case LUA_TBOOLEAN:
      m_xValue.b = lua_toboolean(L, index);
      return;
    case LUA_TNUMBER:
      m_xValue.d = lua_tonumber(L, index);
      return;
    case LUA_TLIGHTUSERDATA:
      m_xValue.p = lua_touserdata(L, index);
      return;
    case LUA_TSTRING:
      m_xValue.p = const_cast<char*>(lua_tolstring(L, index, &m_uLength));
      break;
    case LUA_TUSERDATA:
      m_xValue.p = lua_touserdata(L, index);
      if (lua_iswstringvalue(L, index)) {
        m_iType = LUA_TWSTRING;
        m_uLength = lua_objlen(L, index) / 2 - 1;
      }
      break;
    default:
      m_xValue.p = const_cast<void*>(lua_topointer(L, index));
      break;
  }
  lua_pushvalue(L, index);
  m_iRef = luaL_ref(L, LUA_REGISTRYINDEX);
}

void LuaObject::AssignFromTop(lua_State* L) {
  Rebind(L);
  SetFromStack(-1);
  lua_pop(L, 1);
}

void LuaObject::PushValue(lua_State* L) const {
  switch (m_iType) {
    case LUA_TBOOLEAN: lua_pushboolean(L, m_xValue.b); break;
    case LUA_TNUMBER: lua_pushnumber(L, m_xValue.d); break;
    case LUA_TLIGHTUSERDATA: lua_pushlightuserdata(L, m_xValue.p); break;
    default:
      if (m_iRef != LUA_NOREF)
        lua_rawgeti(L, LUA_REGISTRYINDEX, m_iRef);
      else
        lua_pushnil(L);
      break;
  }
}

// --- construction ------------------------------------------------------------

LuaObject::LuaObject(const LuaObject& src) {
  if (!src.m_L) return;
  Bind(src.m_L);
  if (src.m_iRef != LUA_NOREF) {
    lua_rawgeti(m_L, LUA_REGISTRYINDEX, src.m_iRef);
    m_iRef = luaL_ref(m_L, LUA_REGISTRYINDEX);
  }
  m_iType = src.m_iType;
  m_xValue = src.m_xValue;
  m_uLength = src.m_uLength;
}

LuaObject::LuaObject(LuaObject&& src) noexcept {
  if (!src.m_L) return;
  Bind(src.m_L);
  m_iRef = src.m_iRef;
  m_iType = src.m_iType;
  m_xValue = src.m_xValue;
  m_uLength = src.m_uLength;
  src.m_iRef = LUA_NOREF;
  src.Reset();
}

LuaObject::LuaObject(const LuaStackObject& so) {
  if (!so.GetState()) return;
  Bind(so.GetCState());
  SetFromStack(so.GetIndex());
}

LuaObject::LuaObject(lua_State* L) {
  if (L) Bind(L);
}

LuaObject::LuaObject(lua_State* L, int index) {
  if (!L) return;
  Bind(L);
  SetFromStack(index);
}

LuaObject& LuaObject::operator=(const LuaObject& src) {
  if (this == &src) return *this;
  if (!src.m_L) {
    Reset();
    return *this;
  }
  Rebind(src.m_L);
  if (src.m_iRef != LUA_NOREF) {
    lua_rawgeti(m_L, LUA_REGISTRYINDEX, src.m_iRef);
    m_iRef = luaL_ref(m_L, LUA_REGISTRYINDEX);
  }
  m_iType = src.m_iType;
  m_xValue = src.m_xValue;
  m_uLength = src.m_uLength;
  return *this;
}

LuaObject& LuaObject::operator=(LuaObject&& src) noexcept {
  if (this == &src) return *this;
  if (!src.m_L) {
    Reset();
    return *this;
  }
  Rebind(src.m_L);
  m_iRef = src.m_iRef;
  m_iType = src.m_iType;
  m_xValue = src.m_xValue;
  m_uLength = src.m_uLength;
  src.m_iRef = LUA_NOREF;
  src.Reset();
  return *this;
}

LuaObject& LuaObject::operator=(const LuaStackObject& so) {
  if (!so.GetState()) {
    Reset();
    return *this;
  }
  Rebind(so.GetCState());
  SetFromStack(so.GetIndex());
  return *this;
}

// --- tests and reads -----------------------------------------------------------

const char* LuaObject::TypeName() const { return NameOfType(m_iType); }

bool LuaObject::IsCFunction() const { return GetCFunction() != nullptr; }

lua_CFunction LuaObject::GetCFunction() const {
  if (m_iType != LUA_TFUNCTION) return nullptr;
  PushValue(m_L);
  lua_CFunction f = lua_tocfunction(m_L, -1);
  lua_pop(m_L, 1);
  return f;
}

bool LuaObject::IsConvertibleToNumber() const {
  double d;
  switch (m_iType) {
    case LUA_TNUMBER: return true;
    case LUA_TSTRING: return detail::StringToNumber(GetString(), m_uLength, &d);
    case LUA_TWSTRING: return detail::WideToNumber(GetWString(), m_uLength, &d);
    default: return false;
  }
}

const void* LuaObject::GetLuaPointer() const {
  switch (m_iType) {
    case LUA_TLIGHTUSERDATA:
    case LUA_TTABLE:
    case LUA_TFUNCTION:
    case LUA_TUSERDATA:
      return m_xValue.p;
    default:
      return nullptr;
  }
}

int LuaObject::GetInteger() const {
  return m_iType == LUA_TNUMBER ? detail::TruncateToInt32(m_xValue.d) : 0;
}

size_t LuaObject::StrLen() const {
  switch (m_iType) {
    case LUA_TSTRING:
    case LUA_TWSTRING:
      return m_uLength;
    case LUA_TUSERDATA: {
      PushValue(m_L);
      const size_t n = lua_objlen(m_L, -1);
      lua_pop(m_L, 1);
      return n;
    }
    default:
      return 0;
  }
}

size_t LuaObject::GetCount() const {
  if (m_iType == LUA_TSTRING || m_iType == LUA_TWSTRING) return m_uLength;
  if (m_iType != LUA_TTABLE && m_iType != LUA_TUSERDATA) return 0;
  PushValue(m_L);
  const size_t n = lua_objlen(m_L, -1);
  lua_pop(m_L, 1);
  return n;
}

int LuaObject::GetTableCount() const {
  if (m_iType != LUA_TTABLE) return 0;
  int count = 0;
  auto op = [&](lua_State* L) {
    PushValue(L);
    lua_pushnil(L);
    while (lua_next(L, -2)) {
      ++count;
      lua_pop(L, 1);
    }
    return 0;
  };
  detail::Protected(m_L, "LuaObject::GetTableCount", 0, 0, op);
  return count;
}

int LuaObject::ToInteger() const { return detail::TruncateToInt32(ToNumber()); }

double LuaObject::ToNumber() const {
  double d = 0.0;
  switch (m_iType) {
    case LUA_TNUMBER: return m_xValue.d;
    case LUA_TSTRING: return detail::StringToNumber(GetString(), m_uLength, &d) ? d : 0.0;
    case LUA_TWSTRING: return detail::WideToNumber(GetWString(), m_uLength, &d) ? d : 0.0;
    default: return 0.0;
  }
}

const char* LuaObject::ToString() {
  if (m_iType == LUA_TNUMBER) {
    lua_pushnumber(m_L, m_xValue.d);
    lua_tolstring(m_L, -1, nullptr);
    AssignFromTop(m_L);
  }
  return GetString();
}

const char16_t* LuaObject::ToWString() {
  if (m_iType == LUA_TNUMBER) {
    lua_pushnumber(m_L, m_xValue.d);
    lua_tolwstring(m_L, -1, nullptr);
    AssignFromTop(m_L);
  }
  return GetWString();
}

size_t LuaObject::ToStrLen() {
  if (m_iType == LUA_TNUMBER) ToString();
  return (m_iType == LUA_TSTRING || m_iType == LUA_TWSTRING) ? m_uLength : 0;
}

// --- assignments ---------------------------------------------------------------

LuaObject& LuaObject::AssignNil(LuaState* L) {
  Rebind(reinterpret_cast<lua_State*>(L));
  return *this;
}

LuaObject& LuaObject::AssignBoolean(LuaState* L, bool value) {
  Rebind(reinterpret_cast<lua_State*>(L));
  m_iType = LUA_TBOOLEAN;
  m_xValue.b = value;
  return *this;
}

LuaObject& LuaObject::AssignInteger(LuaState* L, int value) {
  return AssignNumber(L, static_cast<double>(value));
}

LuaObject& LuaObject::AssignNumber(LuaState* L, double value) {
  Rebind(reinterpret_cast<lua_State*>(L));
  m_iType = LUA_TNUMBER;
  m_xValue.d = value;
  return *this;
}

LuaObject& LuaObject::AssignString(LuaState* state, const char* s, int len) {
  lua_State* L = reinterpret_cast<lua_State*>(state);
  if (!s) return AssignNil(state);
  lua_pushlstring(L, s, len < 0 ? std::strlen(s) : static_cast<size_t>(len));
  AssignFromTop(L);
  return *this;
}

LuaObject& LuaObject::AssignWString(LuaState* state, const char16_t* s, int len) {
  lua_State* L = reinterpret_cast<lua_State*>(state);
  if (!s) return AssignNil(state);
  if (len < 0)
    lua_pushwstring(L, s);
  else
    lua_pushlwstring(L, s, static_cast<size_t>(len));
  AssignFromTop(L);
  return *this;
}

LuaObject& LuaObject::AssignLightUserData(LuaState* L, void* p) {
  Rebind(reinterpret_cast<lua_State*>(L));
  m_iType = LUA_TLIGHTUSERDATA;
  m_xValue.p = p;
  return *this;
}

LuaObject& LuaObject::AssignUserData(LuaState* state, void* p) {
  lua_State* L = reinterpret_cast<lua_State*>(state);
  *static_cast<void**>(lua_newuserdata(L, sizeof(void*))) = p;
  AssignFromTop(L);
  return *this;
}

LuaObject& LuaObject::AssignNewTable(LuaState* state, int narray, int nhash) {
  lua_State* L = reinterpret_cast<lua_State*>(state);
  lua_createtable(L, narray, nhash);
  AssignFromTop(L);
  return *this;
}

// --- table reads -----------------------------------------------------------------

bool LuaObject::CheckTable(const char* where) const {
  if (m_iType == LUA_TTABLE) return true;
  QV_LOG_ERROR(LOG_SCRIPT, where, "the handle holds a %s value, not a table", TypeName());
  return false;
}

template <class PushKey>
LuaObject LuaObject::Read(const char* where, PushKey&& pushKey) const {
  LuaObject result(m_L);
  if (!m_L) return result;
  auto op = [&](lua_State* L) {
    PushValue(L);
    pushKey(L);
    lua_gettable(L, -2);
    return 1;
  };
  if (detail::Protected(m_L, where, 0, 1, op) == 0) result.AssignFromTop(m_L);
  return result;
}

template <class PushKey>
LuaObject LuaObject::RawRead(const char* where, PushKey&& pushKey) const {
  LuaObject result(m_L);
  if (!m_L || !CheckTable(where)) return result;
  lua_checkstack(m_L, 3);
  PushValue(m_L);
  pushKey(m_L);
  lua_rawget(m_L, -2);
  result.AssignFromTop(m_L);
  lua_pop(m_L, 1);
  return result;
}

LuaObject LuaObject::GetByName(const char* key) const {
  return Read("LuaObject::GetByName", [key](lua_State* L) { PushName(L, key); });
}
LuaObject LuaObject::GetByIndex(int key) const {
  return Read("LuaObject::GetByIndex", [key](lua_State* L) { lua_pushinteger(L, key); });
}
LuaObject LuaObject::GetByObject(const LuaObject& key) const {
  return Read("LuaObject::GetByObject", [&key](lua_State* L) { key.PushValue(L); });
}
LuaObject LuaObject::RawGetByName(const char* key) const {
  return RawRead("LuaObject::RawGetByName", [key](lua_State* L) { PushName(L, key); });
}
LuaObject LuaObject::RawGetByIndex(int key) const {
  return RawRead("LuaObject::RawGetByIndex", [key](lua_State* L) { lua_pushinteger(L, key); });
}
LuaObject LuaObject::RawGetByObject(const LuaObject& key) const {
  return RawRead("LuaObject::RawGetByObject", [&key](lua_State* L) { key.PushValue(L); });
}

LuaObject LuaObject::Lookup(const char* path) const {
  LuaObject current(*this);
  if (!path) return LuaObject(m_L);
  const char* segment = path;
  for (;;) {
    const char* dot = std::strchr(segment, '.');
    const size_t len = dot ? static_cast<size_t>(dot - segment) : std::strlen(segment);
    if (!current.IsTable()) return LuaObject(m_L);
    double number;
    if (detail::StringToNumber(segment, len, &number)) {
      current = current.RawGetByIndex(detail::TruncateToInt32(number));
    } else {
      const Arvenne::String name(segment, len);
      current = current.RawGetByName(name.c_str());
    }
    if (!dot) return current;
    segment = dot + 1;
  }
}

LuaObject LuaObject::GetMetaTable() const {
  LuaObject result(m_L);
  if (!m_L) return result;
  PushValue(m_L);
  if (lua_getmetatable(m_L, -1)) result.AssignFromTop(m_L);
  lua_pop(m_L, 1);
  return result;
}

// --- table writes ----------------------------------------------------------------

template <class KeyFn, class ValueFn>
LuaObject& LuaObject::Write(const char* where, bool raw, KeyFn&& pushKey, ValueFn&& pushValue) {
  if (!m_L) {
    QV_LOG_ERROR(LOG_SCRIPT, where, "write through a handle bound to no state");
    return *this;
  }
  if (raw && !CheckTable(where)) return *this;
  auto op = [&](lua_State* L) {
    this->PushValue(L);
    pushKey(L);
    pushValue(L);
    if (raw)
      lua_rawset(L, -3);
    else
      lua_settable(L, -3);
    return 0;
  };
  detail::Protected(m_L, where, 0, 0, op);
  return *this;
}

#define QV_LUA_DEFINE_WRITES(Name, Params, PushExpr)                                            \
  LuaObject& LuaObject::Set##Name(const LuaObject& key Params) {                                  \
    return Write("LuaObject::Set" #Name, false, [&](lua_State* L) { key.PushValue(L); },          \
                 [&](lua_State* L) { PushExpr; });                                                 \
  }                                                                                                \
  LuaObject& LuaObject::Set##Name(int key Params) {                                               \
    return Write("LuaObject::Set" #Name, false, [&](lua_State* L) { lua_pushinteger(L, key); },   \
                 [&](lua_State* L) { PushExpr; });                                                 \
  }                                                                                                \
  LuaObject& LuaObject::Set##Name(const char* key Params) {                                       \
    return Write("LuaObject::Set" #Name, false, [&](lua_State* L) { PushName(L, key); },          \
                 [&](lua_State* L) { PushExpr; });                                                 \
  }                                                                                                \
  LuaObject& LuaObject::RawSet##Name(const LuaObject& key Params) {                               \
    return Write("LuaObject::RawSet" #Name, true, [&](lua_State* L) { key.PushValue(L); },        \
                 [&](lua_State* L) { PushExpr; });                                                 \
  }                                                                                                \
  LuaObject& LuaObject::RawSet##Name(int key Params) {                                            \
    return Write("LuaObject::RawSet" #Name, true, [&](lua_State* L) { lua_pushinteger(L, key); }, \
                 [&](lua_State* L) { PushExpr; });                                                 \
  }                                                                                                \
  LuaObject& LuaObject::RawSet##Name(const char* key Params) {                                    \
    return Write("LuaObject::RawSet" #Name, true, [&](lua_State* L) { PushName(L, key); },        \
                 [&](lua_State* L) { PushExpr; });                                                 \
  }

#define QV_COMMA ,
QV_LUA_DEFINE_WRITES(Nil, , lua_pushnil(L))
QV_LUA_DEFINE_WRITES(Boolean, QV_COMMA bool value, lua_pushboolean(L, value))
QV_LUA_DEFINE_WRITES(Integer, QV_COMMA int value, lua_pushinteger(L, value))
QV_LUA_DEFINE_WRITES(Number, QV_COMMA double value, lua_pushnumber(L, value))
QV_LUA_DEFINE_WRITES(String, QV_COMMA const char* s QV_COMMA int len,
                     if (!s) lua_pushnil(L);
                     else lua_pushlstring(L, s, len < 0 ? std::strlen(s) : size_t(len)))
QV_LUA_DEFINE_WRITES(WString, QV_COMMA const char16_t* s QV_COMMA int len,
                     if (!s) lua_pushnil(L);
                     else if (len < 0) lua_pushwstring(L, s);
                     else lua_pushlwstring(L, s, size_t(len)))
QV_LUA_DEFINE_WRITES(LightUserData, QV_COMMA void* p, lua_pushlightuserdata(L, p))
QV_LUA_DEFINE_WRITES(UserData, QV_COMMA void* p,
                     *static_cast<void**>(lua_newuserdata(L, sizeof(void*))) = p)
QV_LUA_DEFINE_WRITES(Object, QV_COMMA const LuaObject& value, value.PushValue(L))
#undef QV_COMMA
#undef QV_LUA_DEFINE_WRITES

namespace {

template <class PushKey>
LuaObject CreateTableAt(const LuaObject& table, const char* where, PushKey&& pushKey,
                        int narray, int nhash) {
  LuaObject result(table.GetCState());
  if (!table.GetCState()) return result;
  auto op = [&](lua_State* L) {
    table.PushValue(L);
    pushKey(L);
    lua_createtable(L, narray, nhash);
    lua_pushvalue(L, -1);
    lua_insert(L, 1);
    lua_settable(L, -3);
    lua_pop(L, 1);
    return 1;
  };
  if (detail::Protected(table.GetCState(), where, 0, 1, op) == 0) {
    result = LuaObject(table.GetCState(), -1);
    lua_pop(table.GetCState(), 1);
  }
  return result;
}

}  // namespace

int detail::StateFunctionTrampoline(lua_State* L) {
  auto f = *static_cast<LuaStateCFunction*>(lua_touserdata(L, lua_upvalueindex(1)));
  return f(reinterpret_cast<LuaState*>(L));
}

LuaObject LuaObject::CreateTable(const char* key, int narray, int nhash) {
  return CreateTableAt(*this, "LuaObject::CreateTable", [key](lua_State* L) { PushName(L, key); },
                       narray, nhash);
}
LuaObject LuaObject::CreateTable(int key, int narray, int nhash) {
  return CreateTableAt(*this, "LuaObject::CreateTable",
                       [key](lua_State* L) { lua_pushinteger(L, key); }, narray, nhash);
}
LuaObject LuaObject::CreateTable(const LuaObject& key, int narray, int nhash) {
  return CreateTableAt(*this, "LuaObject::CreateTable", [&key](lua_State* L) { key.PushValue(L); },
                       narray, nhash);
}

void LuaObject::Register(const char* name, lua_CFunction f, int nupvalues) {
  if (!m_L) return;
  auto op = [&](lua_State* L) {
    lua_pushcclosure(L, f, nupvalues);
    PushValue(L);
    PushName(L, name);
    lua_pushvalue(L, 1);
    lua_settable(L, -3);
    return 0;
  };
  detail::Protected(m_L, "LuaObject::Register", nupvalues, 0, op);
}

void LuaObject::Register(const char* name, LuaStateCFunction f, int nupvalues) {
  if (!m_L) return;
  auto op = [&](lua_State* L) {
    *static_cast<LuaStateCFunction*>(lua_newuserdata(L, sizeof(f))) = f;
    lua_insert(L, 1);
    lua_pushcclosure(L, detail::StateFunctionTrampoline, nupvalues + 1);
    PushValue(L);
    PushName(L, name);
    lua_pushvalue(L, 1);
    lua_settable(L, -3);
    return 0;
  };
  detail::Protected(m_L, "LuaObject::Register", nupvalues, 0, op);
}

void LuaObject::SetMetaTable(const LuaObject& mt) {
  if (!m_L) return;
  auto op = [&](lua_State* L) {
    PushValue(L);
    if (mt.IsTable())
      mt.PushValue(L);
    else
      lua_pushnil(L);
    lua_setmetatable(L, -2);
    return 0;
  };
  detail::Protected(m_L, "LuaObject::SetMetaTable", 0, 0, op);
}

// --- table utilities ---------------------------------------------------------------

void LuaObject::CallTableFunction(const char* name, int pos, const LuaObject* value) {
  if (!m_L) return;
  auto op = [&](lua_State* L) {
    lua_pushliteral(L, "table");
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (!lua_istable(L, -1)) return luaL_error(L, "the table library is not open");
    lua_pushstring(L, name);
    lua_rawget(L, -2);
    if (!lua_isfunction(L, -1)) return luaL_error(L, "table.%s is not a function", name);
    int nargs = 1;
    PushValue(L);
    if (pos != INT_MIN) {
      lua_pushinteger(L, pos);
      ++nargs;
    }
    if (value) {
      value->PushValue(L);
      ++nargs;
    }
    lua_call(L, nargs, 0);
    return 0;
  };
  detail::Protected(m_L, "LuaObject::CallTableFunction", 0, 0, op);
}

void LuaObject::Insert(const LuaObject& value) { CallTableFunction("insert", INT_MIN, &value); }
void LuaObject::Insert(int pos, const LuaObject& value) { CallTableFunction("insert", pos, &value); }
void LuaObject::Remove(int pos) { CallTableFunction("remove", pos, nullptr); }
void LuaObject::Sort() { CallTableFunction("sort", INT_MIN, nullptr); }

LuaObject LuaObject::Clone() const {
  if (!IsTable()) return *this;
  LuaObject seen(m_L);
  seen.AssignNewTable(GetState());
  return CloneTable(seen);
}

LuaObject LuaObject::CloneTable(LuaObject& seen) const {
  LuaObject copy = seen.RawGetByObject(*this);
  if (copy.IsTable()) return copy;
  copy.AssignNewTable(GetState(), static_cast<int>(GetCount()), GetTableCount());
  seen.RawSetObject(*this, copy);
  LuaObject mt = GetMetaTable();
  if (mt.IsTable()) copy.SetMetaTable(mt);
  for (LuaTableIterator it(*this); it; it.Next()) {
    if (it.GetValue().IsTable())
      copy.SetObject(it.GetKey(), it.GetValue().CloneTable(seen));
    else
      copy.SetObject(it.GetKey(), it.GetValue());
  }
  return copy;
}

namespace {

// Rebuilds a plain value in dest's state; false for types that are not copied.
bool CopyPlain(const LuaObject& src, LuaObject& dest, LuaState* state) {
  switch (src.Type()) {
    case LUA_TBOOLEAN: dest.AssignBoolean(state, src.GetBoolean()); return true;
    case LUA_TNUMBER: dest.AssignNumber(state, src.GetNumber()); return true;
    case LUA_TSTRING: dest.AssignString(state, src.GetString()); return true;
    case LUA_TWSTRING: dest.AssignWString(state, src.GetWString()); return true;
    default: return false;
  }
}

// seen maps source tables (by address) to their copies, in dest's state, so
// that shared and cyclic tables are copied once.
void DeepCloneInto(const LuaObject& src, LuaObject& dest, LuaState* state, LuaObject& seen) {
  if (!src.IsTable()) {
    CopyPlain(src, dest, state);
    return;
  }
  LuaObject address(state);
  address.AssignLightUserData(state, const_cast<void*>(src.GetLuaPointer()));
  LuaObject known = seen.RawGetByObject(address);
  if (known.IsTable()) {
    dest = known;
    return;
  }
  dest.AssignNewTable(state);
  seen.RawSetObject(address, dest);
  for (LuaTableIterator it(src); it; it.Next()) {
    LuaObject key(reinterpret_cast<lua_State*>(state));
    CopyPlain(it.GetKey(), key, state);
    LuaObject value(reinterpret_cast<lua_State*>(state));
    if (it.GetValue().IsTable())
      DeepCloneInto(it.GetValue(), value, state, seen);
    else if (!CopyPlain(it.GetValue(), value, state))
      continue;
    dest.SetObject(key, value);
  }
}

}  // namespace

void LuaObject::DeepClone(LuaObject& dest) const {
  lua_State* L = dest.m_L ? dest.m_L : m_L;
  if (!L) return;
  LuaState* state = reinterpret_cast<LuaState*>(L);
  LuaObject seen(L);
  seen.AssignNewTable(state);
  DeepCloneInto(*this, dest, state, seen);
}

LuaStackObject LuaObject::Push() const {
  if (!m_L) return LuaStackObject();
  lua_checkstack(m_L, 1);
  PushValue(m_L);
  return LuaStackObject(m_L, lua_gettop(m_L));
}

bool LuaObject::operator==(const LuaObject& other) const {
  lua_State* L = m_L ? m_L : other.m_L;
  if (!L) return true;  // two unbound handles, both nil
  int equal = 0;
  auto op = [&](lua_State* S) {
    PushValue(S);
    other.PushValue(S);
    equal = lua_equal(S, -2, -1);
    return 0;
  };
  detail::Protected(L, "LuaObject::operator==", 0, 0, op);
  return equal != 0;
}

bool LuaObject::operator<(const LuaObject& other) const {
  lua_State* L = m_L ? m_L : other.m_L;
  if (!L) return false;
  int less = 0;
  auto op = [&](lua_State* S) {
    PushValue(S);
    other.PushValue(S);
    less = lua_lessthan(S, -2, -1);
    return 0;
  };
  detail::Protected(L, "LuaObject::operator<", 0, 0, op);
  return less != 0;
}

// --- LuaTableIterator ----------------------------------------------------------------

LuaTableIterator::LuaTableIterator(const LuaObject& table, bool reset)
    : m_xKey(table.GetCState()), m_xValue(table.GetCState()), m_xTable(table) {
  if (reset) Reset();
}

bool LuaTableIterator::Next() {
  lua_State* L = m_xTable.GetCState();
  if (!L || !m_xTable.IsTable()) {
    m_bDone = true;
    return false;
  }
  const int top = lua_gettop(L);
  auto op = [&](lua_State* S) {
    m_xTable.PushValue(S);
    m_xKey.PushValue(S);
    if (!lua_next(S, -2)) return 0;
    return 2;
  };
  if (detail::Protected(L, "LuaTableIterator::Next", 0, LUA_MULTRET, op) != 0 ||
      lua_gettop(L) == top) {
    m_bDone = true;
    return false;
  }
  m_xValue.AssignFromTop(L);
  m_xKey.AssignFromTop(L);
  m_bDone = false;
  return true;
}

void LuaTableIterator::Reset() {
  m_xKey.AssignNil(m_xTable.GetState());
  Next();
}

void LuaTableIterator::Invalidate() {
  m_xKey.AssignNil(m_xTable.GetState());
  m_xValue.AssignNil(m_xTable.GetState());
}

// --- closing a state ---------------------------------------------------------------

namespace detail {

void CloseState(lua_State* L) {
  StateData* data = GetStateData(L);
  if (!data) {
    lua_close(L);
    return;
  }
  if (data->pMain != L) return;
  int leaked = 0;
  for (LuaObject* h = data->pFirstHandle; h;) {
    LuaObject* next = h->m_pNext;
    h->m_pNext = h->m_pPrev = nullptr;
    h->m_iRef = LUA_NOREF;
    h->m_iType = LUA_TNIL;
    h->m_xValue.d = 0.0;
    h->m_uLength = 0;
    h->m_L = nullptr;
    ++leaked;
    h = next;
  }
  data->pFirstHandle = nullptr;
  if (leaked)
    QV_LOG_ERROR(LOG_SCRIPT, "LuaState::Destroy",
                 "%d value handles were still bound to the state; they now hold nil", leaked);
  lua_close(L);
  delete data;
}

}  // namespace detail

}  // namespace LuaPlus
