#include "engine/physics/physics_joint.h"

#include "engine/core/log.h"
#include "engine/physics/physics_actor.h"
#include "engine/physics/physics_scene.h"

namespace Arvenne::Physics {

JointDesc::JointDesc(const JointDesc& other) : Core::Intrusive(other) { *this = other; }

JointDesc& JointDesc::operator=(const JointDesc& other) {
  if (this == &other) return *this;
  m_iType = other.m_iType;
  m_pScene = other.m_pScene;
  for (int i = 0; i < 2; ++i) {
    m_apActors[i] = other.m_apActors[i];
    m_avLocalAnchor[i] = other.m_avLocalAnchor[i];
    m_avLocalAxis[i] = other.m_avLocalAxis[i];
    m_avLocalNormal[i] = other.m_avLocalNormal[i];
  }
  m_uiFlags = other.m_uiFlags;
  m_sName = other.m_sName;
  return *this;
}

int JointDesc::Validate() const {
  if (m_apActors[0] == nullptr && m_apActors[1] == nullptr) return 0x10000;
  for (const Actor* actor : m_apActors)
    if (actor != nullptr && !actor->IsDynamic()) return 0x10000;
  return 0;
}

JointDesc* JointDesc::Clone() const { return QV_NEW(Memory::OT_PhysicsLib) JointDesc(*this); }

Joint::~Joint() { Joint::Destroy(); }

int Joint::Create(const JointDesc* desc) {
  if (desc == nullptr) return 0x10000;
  const int result = desc->Validate();
  if (result != 0) return result;
  Destroy();
  m_apActors[0] = desc->m_apActors[0];
  m_apActors[1] = desc->m_apActors[1];
  m_pScene = desc->m_pScene;
  if (m_apActors[0] != nullptr) m_apActors[0]->AddJoint(m_apActors[1], this);
  if (m_apActors[1] != nullptr) m_apActors[1]->AddJoint(m_apActors[0], this);
  if (m_pScene != nullptr) m_pScene->_AddJoint(*this);
  m_bRegistered = true;
  return 0;
}

int Joint::Destroy() {
  if (!m_bRegistered) return 0;
  m_bRegistered = false;
  // The actors' maps hold references: keep the joint alive until done.
  Core::StrongPtr<Joint> keepAlive(GetNbStrongRefs() > 0 ? this : nullptr);
  if (m_apActors[0] != nullptr) m_apActors[0]->RemoveJoint(*this);
  if (m_apActors[1] != nullptr) m_apActors[1]->RemoveJoint(*this);
  if (m_pScene != nullptr) m_pScene->_RemoveJoint(*this);
  return 0;
}

}  // namespace Arvenne::Physics
