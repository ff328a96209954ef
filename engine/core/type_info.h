// Run-time type records. Each described class has one record, built on first
// use by TypeInfoTraits<T>::GetTypeInfo(), naming the class, its base class and
// a 32-bit id hashed from the full name, so that code can ask what an object is
// without the language's RTTI.
#pragma once

#include <cstdint>

struct TYPE_INFO {
  // `name` is the fully qualified class name and must outlive the record
  // (records are made from string literals).
  TYPE_INFO(const char* name, const TYPE_INFO* parent);
  TYPE_INFO(const TYPE_INFO&) = delete;
  TYPE_INFO& operator=(const TYPE_INFO&) = delete;

  const char* GetTypeName() const { return m_sTypeName; }
  // The part after the last ':' of the full name.
  const char* GetLiteTypeName() const { return m_sLiteTypeName; }
  uint32_t GetTypeId() const { return m_uiTypeId; }
  const TYPE_INFO* GetParent() const { return m_pParent; }
  bool IsRoot() const { return m_pParent == nullptr; }

  bool IsA(const TYPE_INFO* other) const { return other != nullptr && other->m_uiTypeId == m_uiTypeId; }
  // This record or one of its ancestors is `other`.
  bool IsKindOf(const TYPE_INFO* other) const;

 private:
  const char* m_sTypeName;
  const char* m_sLiteTypeName;
  uint32_t m_uiTypeId;
  const TYPE_INFO* m_pParent;
};

namespace Arvenne::Core {

// Specialised per described class (see the classes' headers).
template <class T>
struct TypeInfoTraits {
  static const TYPE_INFO* GetTypeInfo();
};

}  // namespace Arvenne::Core
