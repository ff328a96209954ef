#include "engine/gameservices/curve.h"

#include "engine/reflection/type_info_traits.h"

QV_DEFINE_TYPE_INFO(Arvenne::GameServices::Curve, "Arvenne::GameServices::Curve", Arvenne::Core::Reference)

namespace Arvenne::GameServices {

const TYPE_INFO* Curve::GetTypeInfo() const { return Core::TypeInfoTraits<Curve>::GetTypeInfo(); }

int Curve::Create(const Desc* desc) {
  if (desc != nullptr && desc->pAbscissa != nullptr && desc->pOrdinate != nullptr)
    SetKeys(desc->pAbscissa, desc->pOrdinate);
  return 0;
}

}  // namespace Arvenne::GameServices
