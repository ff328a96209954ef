// Creation of engine objects by type id. Modules register the records of
// their creatable classes (each record carrying a creation function); a
// platform module may then overload a base class with its driver class, so
// that code asking for the base gets the platform's implementation without
// naming it. Overloads chain: a base overloaded by a driver that is itself
// overloaded creates the most specific class.
#pragma once

#include <cstdint>

#include "engine/core/intrusive.h"
#include "engine/core/reference.h"
#include "engine/core/string_id.h"
#include "engine/core/type_info.h"
#include "engine/memory/allocator.h"

namespace Arvenne::Core {

class ClassRegistry {
 public:
  static constexpr int c_iResultAlreadyRegistered = 0x10023;
  static constexpr int c_iResultNoBaseId = 0x10025;
  static constexpr int c_iResultNoDriverId = 0x10026;

  using ClassMap = Arvenne::map<uint32_t, const TYPE_INFO*>;

  ClassRegistry() = default;
  ClassRegistry(const ClassRegistry&) = delete;
  ClassRegistry& operator=(const ClassRegistry&) = delete;
  virtual ~ClassRegistry();

  // Singleton: 0, or 0x10000 when there is one already (Create) or none
  // (Destroy, Replace). Replace does not destroy the registry it replaces.
  static int CreateInstance();
  static int DestroyInstance();
  static int ReplaceInstance(ClassRegistry* registry);
  static ClassRegistry* GetInstance() { return s_pSingletonInstance; }
  static bool IsNull() { return s_pSingletonInstance == nullptr; }
  int Create() { return 0; }
  int Destroy() { return 0; }

  // 0x10023 when the id is mapped already (the first record stays).
  int Register(const TYPE_INFO* record);
  // Unregisters whatever overloads the class first, and the class's own
  // overload of its parent.
  int Unregister(const TYPE_INFO* record);
  // Makes the registered record of `driverId` stand in for `baseId`; an id
  // that is not registered removes the effect of an earlier overload.
  int Overload(uint32_t baseId, uint32_t driverId);

  const TYPE_INFO* FindClass(uint32_t typeId) const;
  const TYPE_INFO* GetClass(uint32_t typeId) const { return FindClass(typeId); }
  // The direct overload of the id (no chain is followed).
  const TYPE_INFO* FindOverload(uint32_t typeId) const;
  // The id of the registered class of that full name, or -1.
  uint32_t GetTypeIdByName(StringId name) const;

  // A new object of the most specific class standing for the id, with no
  // strong reference yet; null when no creatable class is registered.
  Reference* New(uint32_t typeId);

  // While on, New lists every object it creates (as long as it lives).
  void TraceAllocation(bool trace) { m_bTraceAllocations = trace; }
  const WeakList<Reference>& GetAllocatedObjects() const { return m_AllocatedObjects; }
  const ClassMap& GetClassMap() const { return m_Classes; }
  int ClassCount() const { return static_cast<int>(m_Classes.size()); }

  static constexpr const char* s_pSingletonName = "ClassRegistry";

 private:
  int UnregisterChain(const TYPE_INFO* record, size_t depth);

  ClassMap m_Classes;
  ClassMap m_Overloads;
  bool m_bTraceAllocations = false;
  WeakList<Reference> m_AllocatedObjects;

  static ClassRegistry* s_pSingletonInstance;
};

// The creation function a module stores in a creatable class's record.
template <class T>
Reference* CreateClassInstance() {
  return QV_NEW(Memory::MakeTag(Memory::OT_CoreLib)) T();
}

// A module's registration of one creatable class with the registry instance
// (`registering` true) or its removal (false), as its RegisterSubTypes does:
// a class registered already counts as done. 0x10000 without a registry.
template <class T>
int RegisterCreatableClass(bool registering) {
  ClassRegistry* registry = ClassRegistry::GetInstance();
  if (registry == nullptr) return 0x10000;
  const TYPE_INFO* record = TypeInfoTraits<T>::GetTypeInfo();
  if (!registering) return registry->Unregister(record);
  record->SetCreator(&CreateClassInstance<T>);
  const int result = registry->Register(record);
  return result == ClassRegistry::c_iResultAlreadyRegistered ? 0 : result;
}

// The same for a platform class that stands in for its base class.
template <class T>
int RegisterDriverClass(bool registering) {
  const int result = RegisterCreatableClass<T>(registering);
  const TYPE_INFO* record = TypeInfoTraits<T>::GetTypeInfo();
  if (result != 0 || !registering || record->GetParent() == nullptr) return result;
  return ClassRegistry::GetInstance()->Overload(record->GetParent()->GetTypeId(), record->GetTypeId());
}

}  // namespace Arvenne::Core
