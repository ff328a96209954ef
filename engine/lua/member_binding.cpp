#include "engine/lua/member_binding.h"

#include <cstdint>

#include "engine/core/string.h"
#include "engine/core/string_id.h"
#include "engine/lua/lpcd.h"
#include "engine/math/vector.h"
#include "engine/reflection/member_registry.h"
#include "engine/reflection/type_info_traits.h"

namespace Arvenne::GameServices::LuaBinding {

namespace {

using Core::MemberRegistry;
using Core::MemberTraitsInterface;
using Core::TypeInfoTraits;

enum class Kind { Bool, Float, Int, String, Vector2, Vector3, Vector4, Other };

Kind KindOf(const TYPE_INFO* type) {
  const uint32_t id = type->GetTypeId();
  if (id == TypeInfoTraits<bool>::GetTypeInfo()->GetTypeId()) return Kind::Bool;
  if (id == TypeInfoTraits<float>::GetTypeInfo()->GetTypeId()) return Kind::Float;
  if (id == TypeInfoTraits<int32_t>::GetTypeInfo()->GetTypeId()) return Kind::Int;
  if (id == TypeInfoTraits<String>::GetTypeInfo()->GetTypeId()) return Kind::String;
  if (id == TypeInfoTraits<Math::Vector2>::GetTypeInfo()->GetTypeId()) return Kind::Vector2;
  if (id == TypeInfoTraits<Math::Vector3>::GetTypeInfo()->GetTypeId()) return Kind::Vector3;
  if (id == TypeInfoTraits<Math::Vector4>::GetTypeInfo()->GetTypeId()) return Kind::Vector4;
  return Kind::Other;
}

const char* ObjectTypeName(const MemberRegistry* object) { return object->GetTypeInfo()->GetTypeName().c_str(); }

struct Target {
  MemberRegistry* object;
  MemberTraitsInterface* traits;
  const char* name;
};

// Lua errors unwind past this frame without running destructors, so
// everything that can raise one runs before any value with a destructor
// exists.
Target FindTarget(lua_State* L) {
  auto* object = static_cast<MemberRegistry*>(LPCD::LuaGetBoundObject(L, 1));
  const char* name = lua_tostring(L, 2);
  if (name == nullptr) name = "";
  MemberTraitsInterface* traits = object->FindMember(StringId(name));
  if (traits == nullptr)
    luaL_error(L, "\"%s\" is not a member variable of \"%s\" component.", name, ObjectTypeName(object));
  return Target{object, traits, name};
}

[[noreturn]] void RaiseUnsupported(lua_State* L, const Target& target) {
  luaL_error(L, "Type %s of member %s::%s not (yet) supported.",
             target.traits->GetTypeInfo()->GetTypeName().c_str(), ObjectTypeName(target.object), target.name);
  // luaL_error does not return.
  __builtin_unreachable();
}

template <class T>
void PushMember(lua_State* L, const Target& target) {
  T value{};
  target.traits->GetValue(&value, target.object);
  LPCD::Push(L, value);
}

template <class T>
void StoreArgument(lua_State* L, const Target& target, int index) {
  T value{};
  LPCD::Get(value, L, index);
  target.traits->SetValue(target.object, &value, true);
}

}  // namespace

int MemberGetter(lua_State* L) {
  const Target target = FindTarget(L);
  switch (KindOf(target.traits->GetTypeInfo())) {
    case Kind::Bool: PushMember<bool>(L, target); break;
    case Kind::Float: PushMember<float>(L, target); break;
    case Kind::Int: PushMember<int32_t>(L, target); break;
    case Kind::String: PushMember<String>(L, target); break;
    case Kind::Vector2: PushMember<Math::Vector2>(L, target); break;
    case Kind::Vector3: PushMember<Math::Vector3>(L, target); break;
    case Kind::Vector4: PushMember<Math::Vector4>(L, target); break;
    case Kind::Other: RaiseUnsupported(L, target);
  }
  return 1;
}

int MemberSetter(lua_State* L) {
  const Target target = FindTarget(L);
  if ((target.traits->flags & Core::MF_ReadOnly) != 0)
    luaL_error(L, "%s::%s is readonly.", ObjectTypeName(target.object), target.name);
  switch (KindOf(target.traits->GetTypeInfo())) {
    case Kind::Bool: {
      const bool value = lua_toboolean(L, 3) != 0;
      target.traits->SetValue(target.object, &value, true);
      break;
    }
    case Kind::Float: StoreArgument<float>(L, target, 3); break;
    case Kind::Int: StoreArgument<int32_t>(L, target, 3); break;
    case Kind::String: StoreArgument<String>(L, target, 3); break;
    case Kind::Vector2: StoreArgument<Math::Vector2>(L, target, 3); break;
    case Kind::Vector3: StoreArgument<Math::Vector3>(L, target, 3); break;
    case Kind::Vector4: StoreArgument<Math::Vector4>(L, target, 3); break;
    case Kind::Other: RaiseUnsupported(L, target);
  }
  return 0;
}

}  // namespace Arvenne::GameServices::LuaBinding
