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
#include "engine/core/string_enumeration.h"
#include "engine/core/string_id.h"
#include "engine/core/type_info.h"
#include "engine/math/vector.h"

namespace Arvenne::Core {

// Defines TypeInfoTraits<TYPE>::GetTypeInfo() in one source file: a record
// named NAME whose parent is PARENT's record (void: none), built on first use
// as a function-local static (parents first, whatever the order in which
// files are initialised).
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
template <> const TYPE_INFO* TypeInfoTraits<Math::Vector2>::GetTypeInfo();
template <> const TYPE_INFO* TypeInfoTraits<Math::Vector3>::GetTypeInfo();
template <> const TYPE_INFO* TypeInfoTraits<Math::Vector4>::GetTypeInfo();
template <> const TYPE_INFO* TypeInfoTraits<GenericStringEnum>::GetTypeInfo();
template <> const TYPE_INFO* TypeInfoTraits<DynamicStringEnum>::GetTypeInfo();

// Class templates: the record of each instance is built on first use, named
// after the template (Tag::c_pName) and its argument. Instances that differ
// only in arguments the record does not name share one record.
template <class Tag, class T>
struct TemplateTypeInfoTraits {
  static const TYPE_INFO* GetTypeInfo() {
    using Argument = TypeInfoDetail::Pointee<T>;
    static const TYPE_INFO s_oTypeInfo(Tag::c_pName, nullptr,
                                       TypeInfoTraits<typename Argument::Type>::GetTypeInfo(), Argument::c_uiDepth);
    return &s_oTypeInfo;
  }
};

namespace TypeInfoDetail {
struct ArrayName {
  static constexpr const char* c_pName = "Arvenne::Array";
};
struct StrongPtrName {
  static constexpr const char* c_pName = "Arvenne::Core::StrongPtr";
};
struct WeakPtrName {
  static constexpr const char* c_pName = "Arvenne::Core::WeakPtr";
};
}  // namespace TypeInfoDetail

template <class T, int O, uint32_t G>
struct TypeInfoTraits<Array<T, O, G>> : TemplateTypeInfoTraits<TypeInfoDetail::ArrayName, T> {};
template <class T>
struct TypeInfoTraits<StrongPtr<T>> : TemplateTypeInfoTraits<TypeInfoDetail::StrongPtrName, T> {};
template <class T>
struct TypeInfoTraits<WeakPtr<T>> : TemplateTypeInfoTraits<TypeInfoDetail::WeakPtrName, T> {};

}  // namespace Arvenne::Core
