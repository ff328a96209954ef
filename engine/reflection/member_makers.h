// The ways a class declares a member: a value stored in the object (named
// by a pointer to member), a value reached through a getter and a setter or
// through a getter alone, and an action with no value (a callback such as an editor button,
// never serialised or hashed). Each maker returns new traits for
// MemberMap::Add.
#pragma once

#include <memory>
#include <type_traits>

#include "engine/reflection/member_registry.h"

namespace Arvenne::Core {

// What the three kinds share for a value of type T: conversion through the
// context, copying and notification. Kinds supply Load and Store.
template <class T>
class TypedMemberTraits : public MemberTraitsInterface {
 public:
  using MemberTraitsInterface::MemberTraitsInterface;

  const TYPE_INFO* GetTypeInfo() const override { return TypeInfoTraits<T>::GetTypeInfo(); }

  bool ToString(SerializationContext& context, const MemberRegistry* object, String* out) const override {
    if (object == nullptr || out == nullptr) return false;
    if (auto writer = context.FindMemberWriter<T>()) {
      const GenericMember<T> member(const_cast<MemberRegistry*>(object), const_cast<TypedMemberTraits*>(this));
      if (writer(member, *out)) return true;
    } else if (auto valueWriter = context.FindValueWriter<T>()) {
      if (valueWriter(Load(object), *out)) return true;
    }
    out->clear();
    return false;
  }

  bool FromString(SerializationContext& context, MemberRegistry* object, const String& text) override {
    if (object == nullptr) return false;
    if (auto reader = context.FindMemberReader<T>()) {
      GenericMember<T> member(object, this);
      return reader(member, text);
    }
    if (auto valueReader = context.FindValueReader<T>()) {
      T value{};
      if (!valueReader(value, text)) return false;
      SetValue(object, &value, true);
      return true;
    }
    return false;
  }

  bool CopyValue(MemberRegistry* target, const MemberRegistry* source,
                 const MemberTraitsInterface* sourceTraits) override {
    if (target == nullptr || source == nullptr || sourceTraits == nullptr) return false;
    if (sourceTraits->GetTypeInfo()->GetTypeId() != GetTypeInfo()->GetTypeId()) return false;
    T value{};
    sourceTraits->GetValue(&value, source);
    Store(target, value);
    return true;
  }

  void SetValue(MemberRegistry* object, const void* value, bool flag) override {
    if (object == nullptr || value == nullptr) return;
    Store(object, *static_cast<const T*>(value));
    object->OnPropertyModified(name, flag);
  }

  void GetValue(void* out, const MemberRegistry* object) const override {
    if (out == nullptr || object == nullptr) return;
    T* value = static_cast<T*>(out);
    // Copy construction, not assignment: a holder's assignment copies
    // members, its copy takes the pointer.
    T loaded = Load(object);
    std::destroy_at(value);
    std::construct_at(value, std::move(loaded));
  }

 protected:
  virtual T Load(const MemberRegistry* object) const = 0;
  virtual void Store(MemberRegistry* object, const T& value) = 0;
};

template <class C, class T>
class OffsetMemberTraits final : public TypedMemberTraits<T> {
 public:
  OffsetMemberTraits(StringId name, uint32_t flags, T C::*member)
      : TypedMemberTraits<T>(name, flags), m_pMember(member) {}

  void* GetValuePtr(MemberRegistry* object) const override {
    return object != nullptr ? &(static_cast<C*>(object)->*m_pMember) : nullptr;
  }

 protected:
  T Load(const MemberRegistry* object) const override { return static_cast<const C*>(object)->*m_pMember; }
  void Store(MemberRegistry* object, const T& value) override { static_cast<C*>(object)->*m_pMember = value; }

 private:
  T C::*m_pMember;
};

template <class C, class T, class Getter, class Setter>
class PropertyMemberTraits final : public TypedMemberTraits<T> {
 public:
  PropertyMemberTraits(StringId name, uint32_t flags, Getter getter, Setter setter)
      : TypedMemberTraits<T>(name, flags), m_pGetter(getter), m_pSetter(setter) {}

  void* GetValuePtr(MemberRegistry*) const override { return nullptr; }

 protected:
  T Load(const MemberRegistry* object) const override { return (static_cast<const C*>(object)->*m_pGetter)(); }
  void Store(MemberRegistry* object, const T& value) override { (static_cast<C*>(object)->*m_pSetter)(value); }

 private:
  Getter m_pGetter;
  Setter m_pSetter;
};

// A value reached through a getter alone: written by nobody, read by
// scripts, saved and listed like any other.
template <class C, class T, class Getter>
class GetterMemberTraits final : public TypedMemberTraits<T> {
 public:
  GetterMemberTraits(StringId name, uint32_t flags, Getter getter)
      : TypedMemberTraits<T>(name, flags), m_pGetter(getter) {}

  void* GetValuePtr(MemberRegistry*) const override { return nullptr; }

 protected:
  T Load(const MemberRegistry* object) const override { return (static_cast<const C*>(object)->*m_pGetter)(); }
  void Store(MemberRegistry*, const T&) override {}

 private:
  Getter m_pGetter;
};

template <class C>
class CallbackMemberTraits final : public MemberTraitsInterface {
 public:
  CallbackMemberTraits(StringId name, uint32_t flags, void (C::*action)())
      : MemberTraitsInterface(name, flags), m_pAction(action) {}

  const TYPE_INFO* GetTypeInfo() const override { return TypeInfoTraits<CallbackMemberType>::GetTypeInfo(); }
  bool ToString(SerializationContext&, const MemberRegistry*, String* out) const override {
    if (out != nullptr) out->clear();
    return true;
  }
  // Writing the member runs the action.
  bool FromString(SerializationContext&, MemberRegistry* object, const String&) override {
    SetValue(object, nullptr, true);
    return object != nullptr;
  }
  // An action has no value to copy.
  bool CopyValue(MemberRegistry*, const MemberRegistry*, const MemberTraitsInterface*) override { return true; }
  void SetValue(MemberRegistry* object, const void*, bool flag) override {
    if (object == nullptr) return;
    (static_cast<C*>(object)->*m_pAction)();
    object->OnPropertyModified(name, flag);
  }
  void GetValue(void*, const MemberRegistry*) const override {}
  void* GetValuePtr(MemberRegistry*) const override { return nullptr; }

 private:
  void (C::*m_pAction)();
};

constexpr uint32_t c_uiMemberTraitsTag = Memory::MakeTag(Memory::OT_CoreLib);

template <class C, class T>
MemberTraitsInterface* MakeOffsetMember(const char* name, T C::*member, uint32_t flags = 0) {
  return QV_NEW(c_uiMemberTraitsTag) OffsetMemberTraits<C, T>(StringId(name), flags, member);
}

// Getter: T or const T& (C::*)() const; setter: void (C::*)(T or const T&).
template <class C, class R, class A>
MemberTraitsInterface* MakePropertyMember(const char* name, R (C::*getter)() const, void (C::*setter)(A),
                                          uint32_t flags = 0) {
  using T = std::remove_cvref_t<R>;
  static_assert(std::is_same_v<T, std::remove_cvref_t<A>>, "getter and setter disagree on the type");
  return QV_NEW(c_uiMemberTraitsTag)
      PropertyMemberTraits<C, T, R (C::*)() const, void (C::*)(A)>(StringId(name), flags, getter, setter);
}

// Getter: T or const T& (C::*)() const. The member is always read-only.
template <class C, class R>
MemberTraitsInterface* MakeGetterMember(const char* name, R (C::*getter)() const, uint32_t flags = 0) {
  using T = std::remove_cvref_t<R>;
  return QV_NEW(c_uiMemberTraitsTag)
      GetterMemberTraits<C, T, R (C::*)() const>(StringId(name), flags | MF_ReadOnly, getter);
}

// Callback members are never serialised nor hashed: bit 0 of the flags is
// cleared and bit 1 set. No member without an action.
template <class C>
MemberTraitsInterface* MakeCallbackMember(const char* name, void (C::*action)(), uint32_t flags = 0) {
  if (action == nullptr) return nullptr;
  return QV_NEW(c_uiMemberTraitsTag)
      CallbackMemberTraits<C>(StringId(name), (flags & ~uint32_t(MF_NoHash)) | MF_NoSerialize, action);
}

}  // namespace Arvenne::Core
