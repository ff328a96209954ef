// Run-time type records. Each described class has one record, built on first
// use by TypeInfoTraits<T>::GetTypeInfo(), naming the class, its base class and
// a 32-bit id hashed from the full name, so that code can ask what an object is
// without the language's RTTI. Records of class template instances name their
// argument's record too ("Arvenne::Array< Arvenne::uint32* >").
//
// Every record is a node of one global list in construction order, so tools
// can walk all the types the process knows. A record also carries what the
// reflection layer hangs on a class: its member map (declared lazily, owned by
// the record) and the function that creates an instance by id. Those two are
// filled after construction, once per class, which is why they may be set on a
// const record; the naming fields never change.
//
// The record's implementation lives with the reflection layer
// (engine/reflection/type_info.cpp), which owns the member maps it deletes;
// this header only forward-declares them, so the core library below it stays
// free of reflection includes.
#pragma once

#include <cstdint>

#include "engine/core/string_id.h"

namespace Arvenne::Core {
class MemberMap;
class Reference;
}  // namespace Arvenne::Core

struct TYPE_INFO {
  using CreatorFunction = Arvenne::Core::Reference* (*)();

  // An empty record: empty names, id 0, no parent, no parameter.
  TYPE_INFO();
  // `name` is the fully qualified class name. With a parameter the full name
  // becomes "name< parameter's full name ** >" (one '*' per pointer depth).
  TYPE_INFO(const char* name, const TYPE_INFO* parent, const TYPE_INFO* parameter = nullptr,
            unsigned pointerDepth = 0);
  // Unlinks the record and deletes its member map.
  ~TYPE_INFO();
  TYPE_INFO(const TYPE_INFO&) = delete;
  TYPE_INFO& operator=(const TYPE_INFO&) = delete;

  Arvenne::StringId GetTypeName() const { return m_TypeName; }
  // The part after the last ':' of the full name; a template instance's
  // short name is its full name.
  Arvenne::StringId GetLiteTypeName() const { return m_LiteTypeName; }
  uint32_t GetTypeId() const { return m_uiTypeId; }
  const TYPE_INFO* GetParent() const { return m_pParent; }
  const TYPE_INFO* GetParameter() const { return m_pParameter; }
  unsigned GetPointerDepth() const { return m_uiPointerDepth; }
  bool IsRoot() const { return m_pParent == nullptr; }
  bool IsTemplate() const { return m_pParameter != nullptr; }

  // This very type (names compare by interned identity).
  bool IsA(const Arvenne::StringId& name) const { return m_TypeName == name; }
  bool IsA(unsigned typeId) const { return m_uiTypeId == typeId; }
  bool IsA(const TYPE_INFO* other) const { return other != nullptr && other->m_uiTypeId == m_uiTypeId; }
  // This type or one of its ancestors.
  bool IsKindOf(const Arvenne::StringId& name) const;
  bool IsKindOf(unsigned typeId) const;
  bool IsKindOf(const TYPE_INFO* other) const { return other != nullptr && IsKindOf(other->m_uiTypeId); }

  // The global list, in construction order.
  static const TYPE_INFO* GetFirstTypeInfo() { return s_pFirstTypeInfo; }
  const TYPE_INFO* GetNextTypeInfo() const { return m_pNext; }
  const TYPE_INFO* GetPreviousTypeInfo() const { return m_pPrevious; }

  // Null until the class's members are declared; the record owns the map.
  Arvenne::Core::MemberMap* GetMemberMap() const { return m_pMemberMap; }
  // Takes ownership; a map already set is deleted first.
  void SetMemberMap(Arvenne::Core::MemberMap* map) const;
  // Null for a class that cannot be created by id.
  CreatorFunction GetCreator() const { return m_pfnCreator; }
  void SetCreator(CreatorFunction creator) const { m_pfnCreator = creator; }

 private:
  // Links the record at the end of the global list (previous already set).
  void AppendToGlobalList();

  TYPE_INFO* m_pPrevious = nullptr;
  TYPE_INFO* m_pNext = nullptr;
  mutable Arvenne::Core::MemberMap* m_pMemberMap = nullptr;
  mutable CreatorFunction m_pfnCreator = nullptr;
  Arvenne::StringId m_TypeName;
  Arvenne::StringId m_LiteTypeName;
  uint32_t m_uiTypeId = 0;
  const TYPE_INFO* m_pParent = nullptr;
  const TYPE_INFO* m_pParameter = nullptr;
  unsigned m_uiPointerDepth = 0;

  static TYPE_INFO* s_pFirstTypeInfo;
  static TYPE_INFO* s_pLastTypeInfo;
};

namespace Arvenne::Core {

// Specialised per described class (see the classes' headers); records of
// value types and class templates are in engine/reflection/type_info_traits.h.
template <class T>
struct TypeInfoTraits {
  static const TYPE_INFO* GetTypeInfo();
};

}  // namespace Arvenne::Core
