// Call dispatch: exposes ordinary engine functions and member functions to
// Lua without a hand-written native function per binding.
//
// LPCD::Value<T> says, per C++ type, which Lua type an argument must have and
// how a value is read (Get) and pushed (Push). It is a class template so that
// other areas can add their types (vectors, colours, identifiers) by
// specialising it in their own headers. LPCD::Get and LPCD::Push are the
// plain-function faces of it.
//
// A bound function is a native closure whose upvalue 1 holds the function's
// address. When called, the dispatcher checks every argument's Lua type
// first (the first mismatch raises "bad argument #n to 'name' (...)" and the
// engine function does not run), then converts them, calls, and pushes the
// result. No C++ object is alive while a Lua error can unwind the call.
#pragma once

#include <cstdint>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/core/callback.h"
#include "engine/core/color.h"
#include "engine/core/intrusive.h"
#include "engine/core/narrow_number.h"
#include "engine/core/string.h"
#include "engine/core/string_id.h"
#include "engine/lua/lua_core.h"
#include "engine/math/vector.h"

namespace Arvenne::Core {

// Base of engine records that read and write themselves as Lua values.
class LuaCustomLoader {
 public:
  virtual ~LuaCustomLoader() = default;
  // Fills the record from the Lua value at index; false when it does not fit.
  virtual bool Load(lua_State* L, int index) = 0;
  // Pushes the record as one Lua value.
  virtual void Push(lua_State* L) const = 0;
};

}  // namespace Arvenne::Core

namespace LPCD {

// Lua type tag that matches any value (no check).
constexpr int c_iAnyLuaType = -2;

template <class T, class Enable = void>
struct Value;  // not defined: the type cannot cross the binding

template <class T>
struct Value<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> &&
                                 (sizeof(T) < 4 || (sizeof(T) == 4 && std::is_signed_v<T>))>> {
  static constexpr int c_iLuaType = LUA_TNUMBER;
  static void Get(T& out, lua_State* L, int index) {
    out = static_cast<T>(LuaPlus::detail::TruncateToInt32(lua_tonumber(L, index)));
  }
  static void Push(lua_State* L, T value) { lua_pushnumber(L, static_cast<lua_Number>(value)); }
};

template <class T>
struct Value<T, std::enable_if_t<std::is_integral_v<T> && std::is_unsigned_v<T> && sizeof(T) == 4>> {
  static constexpr int c_iLuaType = LUA_TNUMBER;
  static void Get(T& out, lua_State* L, int index) {
    out = static_cast<T>(LuaPlus::detail::TruncateToInt64(lua_tonumber(L, index)));
  }
  static void Push(lua_State* L, T value) { lua_pushnumber(L, static_cast<lua_Number>(value)); }
};

template <class T>
struct Value<T, std::enable_if_t<std::is_integral_v<T> && std::is_signed_v<T> && sizeof(T) == 8>> {
  static constexpr int c_iLuaType = LUA_TNUMBER;
  static void Get(T& out, lua_State* L, int index) {
    out = static_cast<T>(LuaPlus::detail::TruncateToInt64(lua_tonumber(L, index)));
  }
  static void Push(lua_State* L, T value) { lua_pushnumber(L, static_cast<lua_Number>(value)); }
};

template <class T>
struct Value<T, std::enable_if_t<std::is_integral_v<T> && std::is_unsigned_v<T> && sizeof(T) == 8>> {
  static constexpr int c_iLuaType = LUA_TNUMBER;
  // Values from 2^63 up stay positive; others truncate as signed numbers.
  static void Get(T& out, lua_State* L, int index) {
    const double d = lua_tonumber(L, index);
    if (d >= 9223372036854775808.0 && d < 18446744073709551616.0)
      out = static_cast<T>(d);
    else
      out = static_cast<T>(LuaPlus::detail::TruncateToInt64(d));
  }
  static void Push(lua_State* L, T value) { lua_pushnumber(L, static_cast<lua_Number>(value)); }
};

template <class T>
struct Value<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static constexpr int c_iLuaType = LUA_TNUMBER;
  static void Get(T& out, lua_State* L, int index) {
    if constexpr (sizeof(T) < sizeof(double))
      out = Arvenne::Core::NarrowToFloat(lua_tonumber(L, index));
    else
      out = static_cast<T>(lua_tonumber(L, index));
  }
  static void Push(lua_State* L, T value) { lua_pushnumber(L, static_cast<lua_Number>(value)); }
};

template <>
struct Value<bool> {
  static constexpr int c_iLuaType = LUA_TBOOLEAN;
  static void Get(bool& out, lua_State* L, int index) { out = lua_toboolean(L, index) != 0; }
  static void Push(lua_State* L, bool value) { lua_pushboolean(L, value); }
};

template <>
struct Value<const char*> {
  static constexpr int c_iLuaType = LUA_TSTRING;
  static void Get(const char*& out, lua_State* L, int index) { out = lua_tostring(L, index); }
  static void Push(lua_State* L, const char* value) {
    if (value)
      lua_pushstring(L, value);
    else
      lua_pushnil(L);
  }
};

template <>
struct Value<Arvenne::String> {
  static constexpr int c_iLuaType = LUA_TSTRING;
  // Numbers are converted (in their slot); values without text give "".
  static void Get(Arvenne::String& out, lua_State* L, int index) {
    size_t n = 0;
    const char* s = lua_tolstring(L, index, &n);
    if (s)
      out.assign(s, n);
    else
      out.clear();
  }
  static void Push(lua_State* L, const Arvenne::String& value) {
    lua_pushlstring(L, value.data(), value.size());
  }
};

template <>
struct Value<Arvenne::WString> {
  static constexpr int c_iLuaType = LUA_TWSTRING;
  static void Get(Arvenne::WString& out, lua_State* L, int index) {
    size_t n = 0;
    const char16_t* s = lua_tolwstring(L, index, &n);
    if (s)
      out.assign(s, n);
    else
      out.clear();
  }
  static void Push(lua_State* L, const Arvenne::WString& value) {
    lua_pushlwstring(L, value.data(), value.size());
  }
};

template <class T>
struct Value<T, std::enable_if_t<std::is_base_of_v<Arvenne::Core::LuaCustomLoader, T>>> {
  static constexpr int c_iLuaType = c_iAnyLuaType;
  // Reads only the value on top of the stack (index -1 or the top index).
  static void Get(T& out, lua_State* L, int index) {
    if (index == -1 || index == lua_gettop(L)) out.Load(L, index);
  }
  static void Push(lua_State* L, const T& value) { value.Push(L); }
};

template <>
struct Value<Arvenne::StringId> {
  static constexpr int c_iLuaType = LUA_TSTRING;
  static void Get(Arvenne::StringId& out, lua_State* L, int index) {
    const char* s = lua_tostring(L, index);
    out = s ? Arvenne::StringId(s) : Arvenne::StringId();
  }
  static void Push(lua_State* L, const Arvenne::StringId& value) { lua_pushstring(L, value.c_str()); }
};

namespace detail {
// Vectors travel as tables of numbers at keys 1..N; a pushed vector gets the
// global "Vector<N>" as its metatable when that global holds a table.
void GetComponents(lua_State* L, int index, float* out, int n);
void PushComponents(lua_State* L, const float* in, int n, const char* metatableGlobal);
}  // namespace detail

template <>
struct Value<Arvenne::Math::Vector2> {
  static constexpr int c_iLuaType = LUA_TTABLE;
  static void Get(Arvenne::Math::Vector2& out, lua_State* L, int index) {
    float c[2];
    detail::GetComponents(L, index, c, 2);
    out = Arvenne::Math::Vector2(c[0], c[1]);
  }
  static void Push(lua_State* L, const Arvenne::Math::Vector2& v) {
    const float c[2] = {v.x, v.y};
    detail::PushComponents(L, c, 2, "Vector2");
  }
};

template <>
struct Value<Arvenne::Math::Vector3> {
  static constexpr int c_iLuaType = LUA_TTABLE;
  static void Get(Arvenne::Math::Vector3& out, lua_State* L, int index) {
    float c[3];
    detail::GetComponents(L, index, c, 3);
    out = Arvenne::Math::Vector3(c[0], c[1], c[2]);
  }
  static void Push(lua_State* L, const Arvenne::Math::Vector3& v) {
    const float c[3] = {v.x, v.y, v.z};
    detail::PushComponents(L, c, 3, "Vector3");
  }
};

template <>
struct Value<Arvenne::Math::Vector4> {
  static constexpr int c_iLuaType = LUA_TTABLE;
  static void Get(Arvenne::Math::Vector4& out, lua_State* L, int index) {
    float c[4];
    detail::GetComponents(L, index, c, 4);
    out = Arvenne::Math::Vector4(c[0], c[1], c[2], c[3]);
  }
  static void Push(lua_State* L, const Arvenne::Math::Vector4& v) {
    const float c[4] = {v.x, v.y, v.z, v.w};
    detail::PushComponents(L, c, 4, "Vector4");
  }
};

// Colours travel as tables of four numbers at keys 1..4, pushed as Vector4s.
template <>
struct Value<Arvenne::Graphics::Color> {
  static constexpr int c_iLuaType = LUA_TTABLE;
  static void Get(Arvenne::Graphics::Color& out, lua_State* L, int index) {
    if (index < 0 && index > LUA_REGISTRYINDEX) index = lua_gettop(L) + index + 1;
    float c[4];
    detail::GetComponents(L, index, c, 4);
    out = Arvenne::Graphics::Color(c[0], c[1], c[2], c[3]);
  }
  static void Push(lua_State* L, const Arvenne::Graphics::Color& v) {
    const float c[4] = {v.m_fRed, v.m_fGreen, v.m_fBlue, v.m_fAlpha};
    detail::PushComponents(L, c, 4, "Vector4");
  }
};

// A callback given by a script is the name of a Lua function: it arrives as a
// new script callback calling it (null for an absent or empty name), and no
// callback goes back to a script.
template <>
struct Value<Arvenne::Core::StrongPtr<Arvenne::CallbackBase>> {
  static constexpr int c_iLuaType = LUA_TSTRING;
  static void Get(Arvenne::Core::StrongPtr<Arvenne::CallbackBase>& out, lua_State* L, int index);
  static void Push(lua_State*, const Arvenne::Core::StrongPtr<Arvenne::CallbackBase>&) {}
};

// The Lua type tag an argument of the pointed type must have.
template <class T>
constexpr int ExpectedType(T*) {
  return Value<std::remove_cv_t<T>>::c_iLuaType;
}

template <class T>
void Get(T& out, lua_State* L, int index) {
  Value<T>::Get(out, L, index);
}

template <class T>
void Push(lua_State* L, const T& value) {
  Value<std::decay_t<T>>::Push(L, value);
}

// The object argument of a member-function binding: a full user data holding
// the object's pointer, or a table whose "__object" field is a light or full
// user data. Anything else (a null object included) raises the argument error.
void* LuaGetBoundObject(lua_State* L, int index);

namespace detail {

template <class T>
using Arg = std::remove_cv_t<std::remove_reference_t<T>>;

const char* TypeNameOf(lua_State* L, int type);

template <class T>
void CheckArg(lua_State* L, int index) {
  constexpr int expected = Value<T>::c_iLuaType;
  if constexpr (expected != c_iAnyLuaType) {
    const int actual = lua_exttype(L, index);
    if (actual != expected)
      luaL_argerror(L, index,
                    lua_pushfstring(L, "%s expected, got %s", TypeNameOf(L, expected),
                                    TypeNameOf(L, actual)));
  }
}

template <class R, class... A, class F, std::size_t... I>
int Invoke(lua_State* L, int first, F&& f, std::index_sequence<I...>) {
  (CheckArg<Arg<A>>(L, first + static_cast<int>(I)), ...);
  if constexpr (std::is_void_v<R>) {
    {
      std::tuple<Arg<A>...> args;
      (Get(std::get<I>(args), L, first + static_cast<int>(I)), ...);
      std::apply(f, args);
    }
    return 0;
  } else {
    // The arguments are gone before anything is pushed.
    auto result = [&]() -> Arg<R> {
      std::tuple<Arg<A>...> args;
      (Get(std::get<I>(args), L, first + static_cast<int>(I)), ...);
      return std::apply(f, args);
    }();
    Push(L, result);
    return 1;
  }
}

template <class F>
F Bound(lua_State* L) {
  F fn;
  std::memcpy(&fn, lua_touserdata(L, lua_upvalueindex(1)), sizeof(F));
  return fn;
}

}  // namespace detail

template <class F>
struct Dispatcher;

template <class R, class... A>
struct Dispatcher<R (*)(A...)> {
  static int Call(lua_State* L) {
    auto fn = detail::Bound<R (*)(A...)>(L);
    return detail::Invoke<R, A...>(L, 1, fn, std::index_sequence_for<A...>{});
  }
};

template <class C, class R, class... A>
struct Dispatcher<R (C::*)(A...)> {
  static int Call(lua_State* L) {
    auto fn = detail::Bound<R (C::*)(A...)>(L);
    C* object = static_cast<C*>(LuaGetBoundObject(L, 1));
    return detail::Invoke<R, A...>(
        L, 2, [object, fn](auto&... a) -> R { return (object->*fn)(a...); },
        std::index_sequence_for<A...>{});
  }
};

template <class C, class R, class... A>
struct Dispatcher<R (C::*)(A...) const> {
  static int Call(lua_State* L) {
    auto fn = detail::Bound<R (C::*)(A...) const>(L);
    const C* object = static_cast<const C*>(LuaGetBoundObject(L, 1));
    return detail::Invoke<R, A...>(
        L, 2, [object, fn](auto&... a) -> R { return (object->*fn)(a...); },
        std::index_sequence_for<A...>{});
  }
};

// Pushes the dispatcher closure of fn (a function or member-function pointer).
template <class F>
void PushFunction(lua_State* L, F fn) {
  std::memcpy(lua_newuserdata(L, sizeof(F)), &fn, sizeof(F));
  lua_pushcclosure(L, &Dispatcher<F>::Call, 1);
}

// Stores the dispatcher closure of fn under name in the table at index.
template <class F>
void Register(lua_State* L, int index, const char* name, F fn) {
  if (index < 0 && index > LUA_REGISTRYINDEX) index = lua_gettop(L) + index + 1;
  PushFunction(L, fn);
  lua_setfield(L, index, name);
}

}  // namespace LPCD
