#include "engine/core/namable.h"

namespace Arvenne::Core {

const TYPE_INFO* Namable::GetTypeInfo() const { return TypeInfoTraits<Namable>::GetTypeInfo(); }

template <>
const TYPE_INFO* TypeInfoTraits<Namable>::GetTypeInfo() {
  static const TYPE_INFO s_oTypeInfo("Arvenne::Core::Namable", TypeInfoTraits<Reference>::GetTypeInfo());
  return &s_oTypeInfo;
}

int Namable::Copy(Reference* source, Clonage* clonage) {
  if (const int result = Reference::Copy(source, clonage); result != 0) return result;
  if (source != nullptr && source->GetTypeInfo()->IsKindOf(TypeInfoTraits<Namable>::GetTypeInfo()))
    m_Name = static_cast<Namable*>(source)->m_Name;
  return 0;
}

}  // namespace Arvenne::Core
