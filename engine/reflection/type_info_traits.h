// Type records of the value types that reflected members hold, and of class
// template instances. Members are matched to their text converters by the
// record's type id, so every value type a member may have needs a record;
// templates compose their name from the argument's record
// ("Arvenne::Array< Arvenne::float32 >", "Arvenne::Core::StrongPtr<
// Arvenne::Core::Reference >"), pointer arguments adding one '*' per level.
#pragma once

#include <cstdint>
#include <type_traits>

#include "engine/core/array.h"
#include "engine/core/intrusive.h"
#include "engine/core/string.h"
#include "engine/core/string_id.h"
#include "engine/core/type_info.h"

namespace Arvenne::Core {

// Defines TypeInfoTraits<TYPE>::GetTypeInfo() in one source file: a record
// named NAME whose parent is PARENT's record (void: none), built on first use.
#define QV_DEFINE_TYPE_INFO(TYPE, NAME, PARENT)                                             \
  template <>                                                                                \
  const TYPE_INFO* ::Arvenne::Core::TypeInfoTraits<TYPE>::GetTypeInfo() {                    \
    static const TYPE_INFO s_oTypeInfo(NAME, ::Arvenne::Core::TypeInfoDetail::ParentTypeInfo<PARENT>()); \
    return &s_oTypeInfo;                                                                      \
  }

// In a header, at global scope after the class: announces the record defined
// in a source file, so that other files use it instead of instantiating their
// own.
#define QV_DECLARE_TYPE_INFO(TYPE) \
  template <>                      \
  const TYPE_INFO* ::Arvenne::Core::TypeInfoTraits<TYPE>::GetTypeInfo();

namespace TypeInfoDetail {
template <class P>
const TYPE_INFO* ParentTypeInfo() {
  if constexpr (std::is_void_v<P>)
    return nullptr;
  else
    return TypeInfoTraits<P>::GetTypeInfo();
}

// The record of a template argument with its pointers stripped, and how many
// were stripped.
template <class T>
struct Pointee {
  using Type = T;
  static constexpr unsigned c_uiDepth = 0;
};
template <class T>
struct Pointee<T*> {
  using Type = typename Pointee<T>::Type;
  static constexpr unsigned c_uiDepth = Pointee<T>::c_uiDepth + 1;
};
template <class T>
struct Pointee<T* const> : Pointee<T*> {};

}  // namespace TypeInfoDetail

// Value types.
template <> const TYPE_INFO* TypeInfoTraits<bool>::GetTypeInfo();
template <> const TYPE_INFO* TypeInfoTraits<int8_t>::GetTypeInfo();
template <> const TYPE_INFO* TypeInfoTraits<uint8_t>::GetTypeInfo();
template <> const TYPE_INFO* TypeInfoTraits<int32_t>::GetTypeInfo();
template <> const TYPE_INFO* TypeInfoTraits<uint32_t>::GetTypeInfo();
template <> const TYPE_INFO* TypeInfoTraits<int64_t>::GetTypeInfo();
template <> const TYPE_INFO* TypeInfoTraits<uint64_t>::GetTypeInfo();
template <> const TYPE_INFO* TypeInfoTraits<float>::GetTypeInfo();
template <> const TYPE_INFO* TypeInfoTraits<double>::GetTypeInfo();
template <> const TYPE_INFO* TypeInfoTraits<String>::GetTypeInfo();
template <> const TYPE_INFO* TypeInfoTraits<WString>::GetTypeInfo();
template <> const TYPE_INFO* TypeInfoTraits<StringId>::GetTypeInfo();

// Class templates: the record of each instance is built on first use.
template <class T, int O, uint32_t G>
struct TypeInfoTraits<Array<T, O, G>> {
  static const TYPE_INFO* GetTypeInfo() {
    static const TYPE_INFO s_oTypeInfo("Arvenne::Array",
                                       nullptr,
                                       TypeInfoTraits<typename TypeInfoDetail::Pointee<T>::Type>::GetTypeInfo(),
                                       TypeInfoDetail::Pointee<T>::c_uiDepth);
    return &s_oTypeInfo;
  }
};

template <class T>
struct TypeInfoTraits<StrongPtr<T>> {
  static const TYPE_INFO* GetTypeInfo() {
    static const TYPE_INFO s_oTypeInfo("Arvenne::Core::StrongPtr", nullptr,
                                       TypeInfoTraits<typename TypeInfoDetail::Pointee<T>::Type>::GetTypeInfo(),
                                       TypeInfoDetail::Pointee<T>::c_uiDepth);
    return &s_oTypeInfo;
  }
};

template <class T>
struct TypeInfoTraits<WeakPtr<T>> {
  static const TYPE_INFO* GetTypeInfo() {
    static const TYPE_INFO s_oTypeInfo("Arvenne::Core::WeakPtr", nullptr,
                                       TypeInfoTraits<typename TypeInfoDetail::Pointee<T>::Type>::GetTypeInfo(),
                                       TypeInfoDetail::Pointee<T>::c_uiDepth);
    return &s_oTypeInfo;
  }
};

}  // namespace Arvenne::Core
