#include "engine/reflection/clonage.h"

#include "engine/reflection/class_registry.h"

namespace Arvenne::Core {

Reference* Clonage::FindClone(Reference* source) const {
  for (const Pair& pair : m_Pairs)
    if (pair.pSource == source) return pair.pClone;
  return nullptr;
}

Reference* Clonage::Instance(Reference* object) const {
  if (object == nullptr) return nullptr;
  Reference* clone = FindClone(object);
  return clone != nullptr ? clone : object;
}

Reference* Clonage::Clone(Reference* source) {
  if (source == nullptr) return nullptr;
  if (Reference* clone = FindClone(source)) return clone;
  ClassRegistry* registry = ClassRegistry::GetInstance();
  // Without a registry or a creatable class nothing can be cloned; nothing
  // is recorded, so the caller sees null every time.
  Reference* clone = registry != nullptr ? registry->New(source->GetTypeInfo()->GetTypeId()) : nullptr;
  if (clone == nullptr) return nullptr;
  m_Made.push_back(StrongPtr<Reference>(clone));
  AddClone(source, clone);
  return clone->Copy(source, this) == 0 ? clone : nullptr;
}

}  // namespace Arvenne::Core
