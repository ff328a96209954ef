#include "engine/physics/physics_joint.h"

#include <algorithm>
#include <cfloat>

#include "engine/core/log.h"
#include "engine/math/transform.h"
#include "engine/physics/physics_actor.h"
#include "engine/physics/physics_scene.h"

namespace Arvenne::Physics {

namespace {

float DefaultContactDistance(float range) { return std::min(0.1f, 0.49f * range); }

}  // namespace

JointAngularLimitPair::JointAngularLimitPair(float lower, float upper, float contactDistance)
    : fContactDistance(contactDistance == -1.0f ? DefaultContactDistance(upper - lower) : contactDistance),
      fUpper(upper),
      fLower(lower),
      fUpper2(upper),
      fLower2(lower) {}

JointAngularLimitPair::JointAngularLimitPair(float lower, float upper, float lower2, float upper2,
                                             float contactDistance)
    : fContactDistance(contactDistance == -1.0f ? DefaultContactDistance(upper2 - lower2) : contactDistance),
      fUpper(upper),
      fLower(lower),
      fUpper2(upper2),
      fLower2(lower2) {}

JointLimitCone::JointLimitCone(float yAngle, float zAngle, float contactDistance)
    : fContactDistance(contactDistance == -1.0f ? DefaultContactDistance(std::min(yAngle, zAngle)) : contactDistance),
      fYAngle(yAngle),
      fZAngle(zAngle),
      fYAngle2(yAngle),
      fZAngle2(zAngle) {}

JointLimitCone::JointLimitCone(float yAngle, float zAngle, float yAngle2, float zAngle2, float contactDistance)
    : fContactDistance(contactDistance == -1.0f ? DefaultContactDistance(std::min(yAngle, zAngle)) : contactDistance),
      fYAngle(yAngle),
      fZAngle(zAngle),
      fYAngle2(yAngle2),
      fZAngle2(zAngle2) {}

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
  m_xBreakForce = other.m_xBreakForce;
  m_xBreakTorque = other.m_xBreakTorque;
  return *this;
}

int JointDesc::Validate() const {
  if (m_apActors[0] == nullptr && m_apActors[1] == nullptr) return 0x10000;
  for (const Actor* actor : m_apActors)
    if (actor != nullptr && !actor->IsDynamic()) return 0x10000;
  return 0;
}

JointDesc* JointDesc::Clone() const { return QV_NEW(Memory::OT_PhysicsLib) JointDesc(*this); }
JointDesc* RevoluteJointDesc::Clone() const { return QV_NEW(Memory::OT_PhysicsLib) RevoluteJointDesc(*this); }
JointDesc* SphericalJointDesc::Clone() const { return QV_NEW(Memory::OT_PhysicsLib) SphericalJointDesc(*this); }
JointDesc* PrismaticJointDesc::Clone() const { return QV_NEW(Memory::OT_PhysicsLib) PrismaticJointDesc(*this); }
JointDesc* CylindricalJointDesc::Clone() const { return QV_NEW(Memory::OT_PhysicsLib) CylindricalJointDesc(*this); }
JointDesc* D6JointDesc::Clone() const { return QV_NEW(Memory::OT_PhysicsLib) D6JointDesc(*this); }

void Joint::GetBreakLimits(float& force, float& torque) const { force = torque = FLT_MAX; }

void Joint::WaitWriteable() const {
  for (const Actor* actor : m_apActors) {
    if (actor == nullptr) continue;
    if (Scene* scene = actor->GetScene()) {
      scene->WaitWriteable(false);
      return;
    }
  }
}

Math::Matrix34 Joint::LocalFrame(const JointDesc& desc, int side) {
  const Math::Vector3 axis = desc.m_avLocalAxis[side], normal = desc.m_avLocalNormal[side];
  Math::Matrix34 frame = Math::M_MATRIX34_IDENTITY;
  frame.SetColumn(0, axis);
  frame.SetColumn(1, normal);
  frame.SetColumn(2, axis.Cross(normal).GetNormalized());
  frame.SetColumn(3, desc.m_avLocalAnchor[side]);
  return frame;
}

void Joint::ComputeTransformToJointSpace(const JointDesc& desc, Math::Matrix44& out) {
  if (desc.m_apActors[0] == nullptr) {
    out = Math::M_MATRIX_IDENTITY;
    return;
  }
  const Math::Matrix34 frame = LocalFrame(desc, 0);
  Math::Matrix34 inverse;
  Math::Matrix34InverseTRS(&inverse, &frame);
  out = Math::Matrix44(inverse);
}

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
