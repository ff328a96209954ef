// Value handles, stack objects and table iteration: the way engine and game
// code hold and read Lua values (configuration tables, console-variable
// tables, arguments and results of script functions).
//
// A bound handle keeps its value alive: collectable values (strings, wide
// strings, tables, functions, user data, threads) are anchored in the
// registry for as long as the handle holds them, plain values (nil, booleans,
// numbers, light user data) are held in the handle itself. Every bound handle
// is linked into its state's list, so handles still alive when the state is
// destroyed are reported and detached instead of dangling.
//
// Every operation that can raise a Lua error (metamethods, bad keys, a
// failing table function) runs under a protected call: an error becomes a
// logged message and a nil or unchanged result, never the end of the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/core/narrow_number.h"
#include "engine/lua/lua_core.h"

namespace LuaPlus {

class LuaState;
class LuaObject;
class LuaTableIterator;

namespace detail {
void CloseState(lua_State* L);
}

// Function bound with the state instead of the raw lua_State.
using LuaStateCFunction = int (*)(LuaState* state);

// One slot of a state's stack: (state, index). Keeps nothing alive.
class LuaStackObject {
 public:
  LuaStackObject() = default;
  LuaStackObject(LuaState* state, int index) : m_pState(state), m_iIndex(index) {}
  LuaStackObject(lua_State* L, int index)
      : m_pState(reinterpret_cast<LuaState*>(L)), m_iIndex(index) {}

  LuaState* GetState() const { return m_pState; }
  lua_State* GetCState() const { return reinterpret_cast<lua_State*>(m_pState); }
  int GetIndex() const { return m_iIndex; }

  int Type() const;
  const char* TypeName() const;
  bool IsNil() const { return Type() == LUA_TNIL; }
  bool IsNone() const { return Type() == LUA_TNONE; }
  bool IsBoolean() const { return Type() == LUA_TBOOLEAN; }
  bool IsNumber() const { return Type() == LUA_TNUMBER; }
  bool IsInteger() const { return IsNumber(); }
  bool IsString() const { return Type() == LUA_TSTRING; }
  bool IsWString() const { return Type() == LUA_TWSTRING; }
  bool IsTable() const { return Type() == LUA_TTABLE; }
  bool IsFunction() const { return Type() == LUA_TFUNCTION; }
  bool GetBoolean() const;
  int GetInteger() const;
  double GetNumber() const;
  // Past the float range: the infinity of the number's sign.
  float GetFloat() const { return Arvenne::Core::NarrowToFloat(GetNumber()); }
  // Null unless the slot holds a string (numbers are not converted).
  const char* GetString() const;
  const char16_t* GetWString() const;
  void Pop();

 private:
  LuaState* m_pState = nullptr;
  int m_iIndex = 0;
};

class LuaObject {
 public:
  LuaObject() noexcept = default;
  LuaObject(const LuaObject& src);
  LuaObject(LuaObject&& src) noexcept;
  LuaObject(const LuaStackObject& so);  // NOLINT: converts like the stack slot it reads
  explicit LuaObject(lua_State* L);
  explicit LuaObject(LuaState* L) : LuaObject(reinterpret_cast<lua_State*>(L)) {}
  LuaObject(lua_State* L, int index);
  LuaObject(LuaState* L, int index) : LuaObject(reinterpret_cast<lua_State*>(L), index) {}
  ~LuaObject() { Reset(); }

  LuaObject& operator=(const LuaObject& src);
  LuaObject& operator=(LuaObject&& src) noexcept;
  LuaObject& operator=(const LuaStackObject& so);

  // Unbinds: the handle holds nil and no state.
  void Reset();

  LuaState* GetState() const { return reinterpret_cast<LuaState*>(m_L); }
  lua_State* GetCState() const { return m_L; }

  // --- type tests (tag comparisons; nothing converts) --------------------
  int Type() const { return m_iType; }
  const char* TypeName() const;
  bool IsNil() const { return m_iType == LUA_TNIL; }
  bool IsNone() const { return m_iType == LUA_TNONE; }
  bool IsBoolean() const { return m_iType == LUA_TBOOLEAN; }
  bool IsInteger() const { return m_iType == LUA_TNUMBER; }
  bool IsNumber() const { return m_iType == LUA_TNUMBER; }
  bool IsString() const { return m_iType == LUA_TSTRING; }
  bool IsWString() const { return m_iType == LUA_TWSTRING; }
  bool IsTable() const { return m_iType == LUA_TTABLE; }
  bool IsFunction() const { return m_iType == LUA_TFUNCTION; }
  bool IsCFunction() const;
  bool IsUserData() const { return m_iType == LUA_TUSERDATA || m_iType == LUA_TLIGHTUSERDATA; }
  bool IsLightUserData() const { return m_iType == LUA_TLIGHTUSERDATA; }
  bool IsConvertibleToInteger() const { return IsConvertibleToNumber(); }
  bool IsConvertibleToNumber() const;
  bool IsConvertibleToString() const { return m_iType == LUA_TNUMBER || m_iType == LUA_TSTRING; }
  bool IsConvertibleToWString() const {
    return m_iType == LUA_TNUMBER || m_iType == LUA_TWSTRING;
  }

  // --- typed reads (the caller tests the type first) ----------------------
  // The Lua truth rule: false only for nil and false.
  bool GetBoolean() const {
    return !(m_iType == LUA_TNIL || m_iType == LUA_TNONE ||
             (m_iType == LUA_TBOOLEAN && !m_xValue.b));
  }
  int GetInteger() const;
  // Past the float range: the infinity of the number's sign.
  float GetFloat() const { return Arvenne::Core::NarrowToFloat(GetNumber()); }
  double GetDouble() const { return GetNumber(); }
  double GetNumber() const { return m_iType == LUA_TNUMBER ? m_xValue.d : 0.0; }
  // Null for anything but a string (respectively a wide string).
  const char* GetString() const {
    return m_iType == LUA_TSTRING ? static_cast<const char*>(m_xValue.p) : nullptr;
  }
  // A string holding a NUL byte: the engine's names, keys and paths end at
  // the first one, so such a text would read as another name. Readers refuse
  // it where a name is expected.
  bool HasNulByte() const {
    return m_iType == LUA_TSTRING && std::memchr(m_xValue.p, 0, StrLen()) != nullptr;
  }
  const char16_t* GetWString() const {
    return m_iType == LUA_TWSTRING ? static_cast<const char16_t*>(m_xValue.p) : nullptr;
  }
  void* GetLightUserData() const { return m_iType == LUA_TLIGHTUSERDATA ? m_xValue.p : nullptr; }
  void* GetUserData() const { return IsUserData() ? m_xValue.p : nullptr; }
  const void* GetLuaPointer() const;
  lua_CFunction GetCFunction() const;
  size_t StrLen() const;
  // The length operator of the value: the border of a table, the length of a
  // string or wide string, the size of a user data block.
  size_t GetCount() const;
  // Number of entries with a non-nil value.
  int GetTableCount() const;

  // --- conversions --------------------------------------------------------
  int ToInteger() const;
  double ToNumber() const;
  // A number is replaced in the handle by its text first.
  const char* ToString();
  const char16_t* ToWString();
  size_t ToStrLen();

  // --- assignments (bind to L first when it differs) -----------------------
  LuaObject& AssignNil(LuaState* L);
  LuaObject& AssignBoolean(LuaState* L, bool value);
  LuaObject& AssignInteger(LuaState* L, int value);
  LuaObject& AssignNumber(LuaState* L, double value);
  LuaObject& AssignString(LuaState* L, const char* s, int len = -1);
  LuaObject& AssignWString(LuaState* L, const char16_t* s, int len = -1);
  LuaObject& AssignLightUserData(LuaState* L, void* p);
  // A new box: a full user data whose block holds p.
  LuaObject& AssignUserData(LuaState* L, void* p);
  LuaObject& AssignNewTable(LuaState* L, int narray = 0, int nhash = 0);
  LuaObject& AssignObject(const LuaObject& src) { return *this = src; }

  // --- table reads ----------------------------------------------------------
  // With metamethods (__index).
  LuaObject GetByName(const char* key) const;
  LuaObject GetByIndex(int key) const;
  LuaObject GetByObject(const LuaObject& key) const;
  LuaObject GetByObject(const LuaStackObject& key) const { return GetByObject(LuaObject(key)); }
  // Raw; a handle that holds no table gives nil (and a logged error).
  LuaObject operator[](const char* key) const { return RawGetByName(key); }
  LuaObject operator[](int key) const { return RawGetByIndex(key); }
  LuaObject operator[](const LuaObject& key) const { return RawGetByObject(key); }
  LuaObject operator[](const LuaStackObject& key) const { return RawGetByObject(LuaObject(key)); }
  LuaObject RawGetByName(const char* key) const;
  LuaObject RawGetByIndex(int key) const;
  LuaObject RawGetByObject(const LuaObject& key) const;
  LuaObject RawGetByObject(const LuaStackObject& key) const { return RawGetByObject(LuaObject(key)); }
  // Dotted path of raw reads; numeric segments are integer keys.
  LuaObject Lookup(const char* path) const;
  LuaObject GetMetaTable() const;

  // --- table writes: Set* with metamethods, RawSet* direct -----------------
#define QV_LUA_WRITE_FAMILY(Name, ...)                   \
  LuaObject& Set##Name(const LuaObject& key __VA_ARGS__); \
  LuaObject& Set##Name(int key __VA_ARGS__);              \
  LuaObject& Set##Name(const char* key __VA_ARGS__);      \
  LuaObject& RawSet##Name(const LuaObject& key __VA_ARGS__); \
  LuaObject& RawSet##Name(int key __VA_ARGS__);           \
  LuaObject& RawSet##Name(const char* key __VA_ARGS__);
  QV_LUA_WRITE_FAMILY(Nil)
  QV_LUA_WRITE_FAMILY(Boolean, , bool value)
  QV_LUA_WRITE_FAMILY(Integer, , int value)
  QV_LUA_WRITE_FAMILY(Number, , double value)
  QV_LUA_WRITE_FAMILY(String, , const char* s, int len = -1)
  QV_LUA_WRITE_FAMILY(WString, , const char16_t* s, int len = -1)
  QV_LUA_WRITE_FAMILY(LightUserData, , void* p)
  QV_LUA_WRITE_FAMILY(UserData, , void* p)
  QV_LUA_WRITE_FAMILY(Object, , const LuaObject& value)
#undef QV_LUA_WRITE_FAMILY

  LuaObject CreateTable(const char* key, int narray = 0, int nhash = 0);
  LuaObject CreateTable(int key, int narray = 0, int nhash = 0);
  LuaObject CreateTable(const LuaObject& key, int narray = 0, int nhash = 0);

  // Stores a native closure of f under name; the nupvalues values on top of
  // the stack become its upvalues (and are popped).
  void Register(const char* name, lua_CFunction f, int nupvalues = 0);
  // Stores a closure that calls f with the state; f travels in upvalue 1.
  void Register(const char* name, LuaStateCFunction f, int nupvalues = 0);
  void Unregister(const char* name) { SetNil(name); }
  // A table or user data gets its own metatable, other types the shared one
  // of their type; a non-table mt removes it.
  void SetMetaTable(const LuaObject& mt);

  // --- table utilities (table.insert / remove / sort; failures logged) ------
  void Insert(const LuaObject& value);
  void Insert(int pos, const LuaObject& value);
  void Remove(int pos);
  void Sort();
  // Copy of a table (nested tables cloned too, metatable shared); other
  // values are returned as they are. Tables that contain themselves are
  // cloned once, keeping the cycle, instead of recursing without end.
  LuaObject Clone() const;
  // Rebuilds this value in dest's state: booleans, numbers, strings, wide
  // strings and tables; entries of other types are skipped.
  void DeepClone(LuaObject& dest) const;

  // Pushes the value on the handle's stack; the stack object of the new top.
  LuaStackObject Push() const;
  // Pushes the value on L's stack (L must share the handle's state).
  void PushValue(lua_State* L) const;

  // Equality and order of the state (with metamethods); errors give false.
  bool operator==(const LuaObject& other) const;
  bool operator<(const LuaObject& other) const;

 private:
  friend class LuaTableIterator;
  friend class LuaState;
  friend void detail::CloseState(lua_State* L);

  void Bind(lua_State* L);
  void Unlink();
  void ReleaseValue();
  // Reads the value at index of m_L (pseudo-indices allowed).
  void SetFromStack(int index);
  void Rebind(lua_State* L);
  void AssignFromTop(lua_State* L);  // takes the value on top of L's stack and pops it
  bool CheckTable(const char* where) const;
  template <class KeyFn, class ValueFn>
  LuaObject& Write(const char* where, bool raw, KeyFn&& pushKey, ValueFn&& pushValue);
  template <class PushKey>
  LuaObject Read(const char* where, PushKey&& pushKey) const;
  template <class PushKey>
  LuaObject RawRead(const char* where, PushKey&& pushKey) const;
  LuaObject CloneTable(LuaObject& seen) const;
  void CallTableFunction(const char* name, int pos, const LuaObject* value);

  LuaObject* m_pNext = nullptr;
  LuaObject* m_pPrev = nullptr;
  union Value {
    double d;
    int b;
    void* p;  // light user data, or the data of a collectable value
  } m_xValue{0.0};
  int m_iType = LUA_TNIL;
  int m_iRef = LUA_NOREF;  // registry slot anchoring a collectable value
  size_t m_uLength = 0;     // length of strings and wide strings
  lua_State* m_L = nullptr;
};

// Walks a table: the array part in index order, then the hash part, as the
// core's next does. Entries may be set to nil during the walk; new keys must
// not be added.
class LuaTableIterator {
 public:
  explicit LuaTableIterator(const LuaObject& table, bool reset = true);
  ~LuaTableIterator() = default;
  LuaTableIterator(const LuaTableIterator&) = delete;
  LuaTableIterator& operator=(const LuaTableIterator&) = delete;

  explicit operator bool() const { return !m_bDone; }
  bool IsValid() const { return !m_bDone; }
  bool Next();
  LuaTableIterator& operator++() {
    Next();
    return *this;
  }
  LuaObject& GetKey() { return m_xKey; }
  LuaObject& GetValue() { return m_xValue; }
  void Reset();
  void Invalidate();

 private:
  LuaObject m_xKey;
  LuaObject m_xValue;
  LuaObject m_xTable;
  bool m_bDone = false;
};

}  // namespace LuaPlus
