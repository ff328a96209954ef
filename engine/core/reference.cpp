#include "engine/core/reference.h"

namespace Arvenne::Core {

const TYPE_INFO* Reference::GetTypeInfo() const { return TypeInfoTraits<Reference>::GetTypeInfo(); }

template <>
const TYPE_INFO* TypeInfoTraits<Reference>::GetTypeInfo() {
  static const TYPE_INFO s_oTypeInfo("Arvenne::Core::Reference",
                                     TypeInfoTraits<Intrusive>::GetTypeInfo());
  return &s_oTypeInfo;
}

}  // namespace Arvenne::Core
