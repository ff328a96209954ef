#include "engine/resource/resource.h"

namespace Arvenne::Core {

const TYPE_INFO* Resource::GetTypeInfo() const { return TypeInfoTraits<Resource>::GetTypeInfo(); }

template <>
const TYPE_INFO* TypeInfoTraits<Resource>::GetTypeInfo() {
  static const TYPE_INFO s_oTypeInfo("Arvenne::Core::Resource", TypeInfoTraits<Reference>::GetTypeInfo());
  return &s_oTypeInfo;
}

}  // namespace Arvenne::Core
