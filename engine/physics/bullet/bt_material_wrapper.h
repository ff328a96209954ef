// Arvenne::Physics::BtMaterialWrapper - the simulation values of a physical
// material. Bullet has no material object: contacts read these values when
// they are made (see the scene's contact callback).
#pragma once

#include "engine/physics/physics_material.h"

namespace Arvenne::Physics {

class BtMaterialWrapper : public Material {
 public:
  BtMaterialWrapper() = default;

  uint32_t SizeOf() const override { return sizeof(BtMaterialWrapper); }
  // 0, or 0x10000 (logged, nothing changed) for unusable values.
  int Create(const MaterialDesc& desc) override;
  void PrintInfos() const override;
  float GetRestitution() const override { return m_xDesc.m_fRestitution; }
  float GetStaticFriction() const override { return m_xDesc.m_fStaticFriction; }
  float GetDynamicFriction() const override { return m_xDesc.m_fDynamicFriction; }
  int32_t GetFrictionCombineMode() const override { return m_xDesc.m_iFrictionCombineMode; }
  int32_t GetRestitutionCombineMode() const override { return m_xDesc.m_iRestitutionCombineMode; }
  const MaterialDesc& GetDesc() const { return m_xDesc; }

 private:
  MaterialDesc m_xDesc;
};

}  // namespace Arvenne::Physics
