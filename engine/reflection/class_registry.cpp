#include "engine/reflection/class_registry.h"

#include "engine/core/result.h"

namespace Arvenne::Core {

ClassRegistry* ClassRegistry::s_pSingletonInstance = nullptr;

ClassRegistry::~ClassRegistry() { m_AllocatedObjects.Clear(); }

int ClassRegistry::CreateInstance() {
  if (s_pSingletonInstance != nullptr) return c_iResultFail;
  s_pSingletonInstance = QV_NEW(Memory::MakeTag(Memory::OT_CoreLib)) ClassRegistry();
  return c_iResultOk;
}

int ClassRegistry::DestroyInstance() {
  if (s_pSingletonInstance == nullptr) return c_iResultFail;
  delete s_pSingletonInstance;
  s_pSingletonInstance = nullptr;
  return c_iResultOk;
}

int ClassRegistry::ReplaceInstance(ClassRegistry* registry) {
  if (s_pSingletonInstance == nullptr) return c_iResultFail;
  s_pSingletonInstance = registry;
  return c_iResultOk;
}

int ClassRegistry::Register(const TYPE_INFO* record) {
  if (record == nullptr) return c_iResultFail;
  auto [it, inserted] = m_Classes.try_emplace(record->GetTypeId(), record);
  if (!inserted && it->second != nullptr) return c_iResultAlreadyRegistered;
  it->second = record;
  return c_iResultOk;
}

int ClassRegistry::Unregister(const TYPE_INFO* record) { return UnregisterChain(record, 0); }

int ClassRegistry::UnregisterChain(const TYPE_INFO* record, size_t depth) {
  if (record == nullptr) return c_iResultFail;
  // A cycle of overloads would recurse for ever; a chain can be at most as
  // long as there are overloads.
  if (depth > m_Overloads.size()) return c_iResultFail;
  const uint32_t id = record->GetTypeId();
  const TYPE_INFO* overload = FindOverload(id);
  if (overload != nullptr && overload != record) {
    const int result = UnregisterChain(overload, depth + 1);
    if (result != c_iResultOk) return result;
  }
  if (const TYPE_INFO* parent = record->GetParent()) {
    auto parentOverload = m_Overloads.find(parent->GetTypeId());
    if (parentOverload != m_Overloads.end() && parentOverload->second != nullptr &&
        parentOverload->second->GetTypeId() == id)
      m_Overloads.erase(parentOverload);
  }
  m_Classes.erase(id);
  return c_iResultOk;
}

int ClassRegistry::Overload(uint32_t baseId, uint32_t driverId) {
  if (baseId == 0) return c_iResultNoBaseId;
  if (driverId == 0) return c_iResultNoDriverId;
  m_Overloads[baseId] = FindClass(driverId);
  return c_iResultOk;
}

const TYPE_INFO* ClassRegistry::FindClass(uint32_t typeId) const {
  auto it = m_Classes.find(typeId);
  return it != m_Classes.end() ? it->second : nullptr;
}

const TYPE_INFO* ClassRegistry::FindOverload(uint32_t typeId) const {
  auto it = m_Overloads.find(typeId);
  return it != m_Overloads.end() ? it->second : nullptr;
}

uint32_t ClassRegistry::GetTypeIdByName(StringId name) const {
  for (const auto& [id, record] : m_Classes)
    if (record != nullptr && record->GetTypeName() == name) return id;
  return static_cast<uint32_t>(-1);
}

Reference* ClassRegistry::New(uint32_t typeId) {
  const TYPE_INFO* record = FindClass(typeId);
  // A class overloading itself, or a cycle of overloads, would never end:
  // the walk stops after as many steps as there are overloads.
  size_t steps = m_Overloads.size();
  for (uint32_t id = typeId; steps-- > 0;) {
    const TYPE_INFO* overload = FindOverload(id);
    if (overload == nullptr || overload->GetTypeId() == id) break;
    record = overload;
    id = overload->GetTypeId();
  }
  if (record == nullptr || record->GetCreator() == nullptr) return nullptr;
  Reference* object = record->GetCreator()();
  if (object != nullptr && m_bTraceAllocations) m_AllocatedObjects.InsertFront(object);
  return object;
}

}  // namespace Arvenne::Core
