#include "engine/physics/bullet/bt_material_wrapper.h"

#include "engine/core/log.h"

namespace Arvenne::Physics {

int BtMaterialWrapper::Create(const MaterialDesc& desc) {
  const int result = ValidateMaterialDesc(desc);
  if (result != 0) return result;
  m_xDesc = desc;
  return 0;
}

void BtMaterialWrapper::PrintInfos() const {
  QV_LOG_INFO(Core::LOG_PHYSIC, "Arvenne::Physics::BtMaterialWrapper::PrintInfos",
              "Material mask 0x%08X: restitution %g, static friction %g, dynamic friction %g, combine modes %d/%d",
              GetMask(), m_xDesc.m_fRestitution, m_xDesc.m_fStaticFriction, m_xDesc.m_fDynamicFriction,
              m_xDesc.m_iFrictionCombineMode, m_xDesc.m_iRestitutionCombineMode);
}

}  // namespace Arvenne::Physics
