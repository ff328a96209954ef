#include "engine/physics/bullet/bt_joint_wrapper.h"

#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/core/log.h"
#include "engine/math/transform.h"
#include "engine/physics/bullet/bt_actor_wrapper.h"
#include "engine/physics/bullet/bt_scene_wrapper.h"
#include "engine/physics/bullet/bt_utility.h"

namespace Arvenne::Physics {

using Math::Matrix34;
using Math::Quaternion;
using Math::Vector3;

namespace {

// An optional value: assigned ones count, the others take the default.
float ValueOr(const WrapperParam<float>& param, float fallback) {
  return param.IsValid() ? param.GetIfValid(fallback) : fallback;
}

// A frame (rotation columns may be unnormalised) as a Bullet transform.
btTransform ToTransform(const Matrix34& frame) {
  btTransform transform;
  BtUtility::ConvertMatrixToTransform(frame, transform);
  return transform;
}

// Error reduction and constraint mixing of a spring k, damper c over dt.
void SpringToErpCfm(float k, float c, float dt, float& erp, float& cfm) {
  const float denominator = dt * k + c;
  if (!(denominator > 0.0f)) {
    erp = 0.2f;
    cfm = 0.0f;
    return;
  }
  erp = dt * k / denominator;
  cfm = 1.0f / denominator;
}

// Euler angles X, Y, Z of a rotation, in the six-axis constraint's order
// (R = Rx Ry Rz).
btVector3 EulerXYZ(const btQuaternion& q) {
  const btMatrix3x3 m(q);
  const btScalar sy = btClamped(m[0][2], btScalar(-1), btScalar(1));
  return btVector3(std::atan2(-m[1][2], m[2][2]), std::asin(sy), std::atan2(-m[0][1], m[0][0]));
}

}  // namespace

// ---- common part ------------------------------------------------------------------------------

BtJointWrapper::~BtJointWrapper() { RemoveConstraint(); }

int BtJointWrapper::Create(const JointDesc* desc) {
  m_fBreakForce = m_fBreakTorque = FLT_MAX;
  int result = Joint::Create(desc);
  if (result != 0) return result;
  m_pBtScene = dynamic_cast<BtSceneWrapper*>(desc->m_pScene);
  for (Actor* actor : m_apActors)
    if (m_pBtScene == nullptr && actor != nullptr) m_pBtScene = static_cast<BtActorWrapper*>(actor)->GetBtScene();
  if (m_pBtScene == nullptr || m_pBtScene->GetWorld() == nullptr) {
    QV_LOG_ERROR(Core::LOG_PHYSIC, "Arvenne::Physics::BtJointWrapper::Create", "A joint needs a physics scene");
    Joint::Destroy();
    return 0x10000;
  }
  m_amFrames[0] = LocalFrame(*desc, 0);
  m_amFrames[1] = LocalFrame(*desc, 1);
  btTransform frameA, frameB;
  BodyFrame(0, frameA);
  BodyFrame(1, frameB);
  btRigidBody* a = m_apActors[0] != nullptr ? static_cast<BtActorWrapper*>(m_apActors[0])->GetBody()
                                            : &btTypedConstraint::getFixedBody();
  btRigidBody* b = m_apActors[1] != nullptr ? static_cast<BtActorWrapper*>(m_apActors[1])->GetBody()
                                            : &btTypedConstraint::getFixedBody();
  if (a == nullptr || b == nullptr) {
    Joint::Destroy();
    return 0x10000;
  }
  m_pConstraint = MakeConstraint(*a, *b, frameA, frameB);
  m_pConstraint->setUserConstraintPtr(this);
  result = LoadFromDesc(*desc);
  if (result != 0) {
    Destroy();
    return result;
  }
  m_pBtScene->AddJointConstraint(*this, !m_bCollide);
  return 0;
}

int BtJointWrapper::Destroy() {
  RemoveConstraint();
  return Joint::Destroy();
}

void BtJointWrapper::RemoveConstraint() {
  if (m_pConstraint == nullptr) return;
  if (m_pBtScene != nullptr) m_pBtScene->RemoveJointConstraint(*this);
  delete m_pConstraint;
  m_pConstraint = nullptr;
  m_pBtScene = nullptr;
}

void BtJointWrapper::OnSceneGone() {
  // The world is going: the constraint goes with it, unstepped.
  delete m_pConstraint;
  m_pConstraint = nullptr;
  m_pBtScene = nullptr;
}

int BtJointWrapper::LoadFromDesc(const JointDesc& desc) {
  m_amFrames[0] = LocalFrame(desc, 0);
  m_amFrames[1] = LocalFrame(desc, 1);
  m_bCollide = (desc.m_uiFlags & JointDesc::E_COLLISION_ENABLED) != 0;
  SetBreakLimits(ValueOr(desc.m_xBreakForce, FLT_MAX), ValueOr(desc.m_xBreakTorque, FLT_MAX));
  if (m_pConstraint != nullptr) {
    btTransform frameA, frameB;
    BodyFrame(0, frameA);
    BodyFrame(1, frameB);
    SetConstraintFrames(frameA, frameB);
  }
  return 0;
}

void BtJointWrapper::BodyFrame(int side, btTransform& frame) const {
  const auto* actor = static_cast<const BtActorWrapper*>(m_apActors[side]);
  frame = ToTransform(m_amFrames[side]);
  if (actor == nullptr) return;
  const btTransform com = BtUtility::ToBt(actor->GetCenterOfMassOrientation(), actor->GetCenterOfMassOffset());
  frame = com.inverse() * frame;
}

void BtJointWrapper::SetBreakLimits(float force, float torque) {
  m_fBreakForce = std::isfinite(force) && force >= 0.0f ? force : FLT_MAX;
  m_fBreakTorque = std::isfinite(torque) && torque >= 0.0f ? torque : FLT_MAX;
}

void BtJointWrapper::GetBreakLimits(float& force, float& torque) const {
  force = m_fBreakForce;
  torque = m_fBreakTorque;
}

bool BtJointWrapper::IsBroken() const { return m_pConstraint != nullptr && !m_pConstraint->isEnabled(); }

void BtJointWrapper::PreStep(float dt) {
  if (m_pConstraint == nullptr || !m_pConstraint->isEnabled()) return;
  m_fLastDt = dt;
  btTransform frameA, frameB;
  BodyFrame(0, frameA);
  BodyFrame(1, frameB);
  SetConstraintFrames(frameA, frameB);
  // Bullet compares each row's impulse of the step with one threshold.
  const float limit = std::min(m_fBreakForce, m_fBreakTorque);
  m_pConstraint->setBreakingImpulseThreshold(limit >= FLT_MAX ? SIMD_INFINITY : limit * dt);
  ApplySoftness(dt);
}

// ---- revolute ----------------------------------------------------------------------------------

namespace {

// Bullet's hinge turns about its frames' Z axis; the joint's axis is X.
btTransform HingeFrame(const btTransform& frame) {
  return frame * btTransform(btQuaternion(btVector3(0, 1, 0), SIMD_HALF_PI));
}

}  // namespace

btTypedConstraint* BtRevoluteJointWrapper::MakeConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                                          const btTransform& frameB) {
  return new btHingeConstraint(a, b, HingeFrame(frameA), HingeFrame(frameB));
}

void BtRevoluteJointWrapper::SetConstraintFrames(const btTransform& frameA, const btTransform& frameB) {
  static_cast<btHingeConstraint*>(m_pConstraint)->setFrames(HingeFrame(frameA), HingeFrame(frameB));
}

int BtRevoluteJointWrapper::Create(const JointDesc* desc) {
  const auto* revolute = dynamic_cast<const RevoluteJointDesc*>(desc);
  if (revolute != nullptr) {
    const JointAngularLimitPair& limit = revolute->m_xLimit;
    m_afFirst[0] = limit.fUpper;
    m_afFirst[1] = limit.fLower;
    m_afSecond[0] = limit.fUpper2;
    m_afSecond[1] = limit.fLower2;
    m_fStiffness = limit.fStiffness;
    m_fDamping = limit.fDamping;
    m_fRestitution = limit.fRestitution;
  }
  m_fUpper = m_afFirst[0];
  m_fLower = m_afFirst[1];
  const int result = BtJointWrapper::Create(desc);
  if (result == 0) ApplyLimit();
  return result;
}

void BtRevoluteJointWrapper::ApplyLimit() {
  auto* hinge = static_cast<btHingeConstraint*>(m_pConstraint);
  if (hinge == nullptr) return;
  // The hinge's angle about our X axis turns the other way round its Z.
  hinge->setLimit(-m_fUpper, -m_fLower, 0.9f, 0.3f, 1.0f - m_fRestitution);
}

void BtRevoluteJointWrapper::SetJointLimitation(float t) {
  m_fUpper = m_afFirst[0] + (m_afSecond[0] - m_afFirst[0]) * t;
  m_fLower = m_afFirst[1] + (m_afSecond[1] - m_afFirst[1]) * t;
  ApplyLimit();
}

void BtRevoluteJointWrapper::ApplySoftness(float dt) {
  if (!(m_fStiffness > 0.0f)) return;
  float erp, cfm;
  SpringToErpCfm(m_fStiffness, m_fDamping, dt, erp, cfm);
  m_pConstraint->setParam(BT_CONSTRAINT_STOP_ERP, erp, 5);
  m_pConstraint->setParam(BT_CONSTRAINT_STOP_CFM, cfm, 5);
}

// ---- spherical ---------------------------------------------------------------------------------

btTypedConstraint* BtSphericalJointWrapper::MakeConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                                           const btTransform& frameB) {
  return new btConeTwistConstraint(a, b, frameA, frameB);
}

void BtSphericalJointWrapper::SetConstraintFrames(const btTransform& frameA, const btTransform& frameB) {
  static_cast<btConeTwistConstraint*>(m_pConstraint)->setFrames(frameA, frameB);
}

int BtSphericalJointWrapper::Create(const JointDesc* desc) {
  if (const auto* spherical = dynamic_cast<const SphericalJointDesc*>(desc)) {
    const JointLimitCone& limit = spherical->m_xLimit;
    m_afFirst[0] = limit.fYAngle;
    m_afFirst[1] = limit.fZAngle;
    m_afSecond[0] = limit.fYAngle2;
    m_afSecond[1] = limit.fZAngle2;
  }
  m_fY = m_afFirst[0];
  m_fZ = m_afFirst[1];
  const int result = BtJointWrapper::Create(desc);
  if (result == 0) ApplyLimit();
  return result;
}

void BtSphericalJointWrapper::ApplyLimit() {
  auto* constraint = static_cast<btConeTwistConstraint*>(m_pConstraint);
  if (constraint == nullptr) return;
  // Bullet's cone: first span about Z, second about Y of the frame; the
  // twist about X stays free.
  constraint->setLimit(std::max(m_fZ, 0.0f), std::max(m_fY, 0.0f), SIMD_PI);
}

void BtSphericalJointWrapper::SetJointLimitation(float t) {
  m_fY = m_afFirst[0] + (m_afSecond[0] - m_afFirst[0]) * t;
  m_fZ = m_afFirst[1] + (m_afSecond[1] - m_afFirst[1]) * t;
  ApplyLimit();
}

// ---- six degrees of freedom ---------------------------------------------------------------

btGeneric6DofSpring2Constraint* BtD6JointWrapper::GetD6() const {
  return static_cast<btGeneric6DofSpring2Constraint*>(m_pConstraint);
}

btTypedConstraint* BtD6JointWrapper::MakeConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                                    const btTransform& frameB) {
  return new btGeneric6DofSpring2Constraint(a, b, frameA, frameB, RO_XYZ);
}

void BtD6JointWrapper::SetConstraintFrames(const btTransform& frameA, const btTransform& frameB) {
  GetD6()->setFrames(frameA, frameB);
}

int BtD6JointWrapper::Create(const JointDesc* desc) {
  const auto* d6 = dynamic_cast<const D6JointDesc*>(desc);
  if (d6 == nullptr) return 0x10000;
  m_uiMotions = d6->m_uiMotions;
  const int result = BtJointWrapper::Create(desc);
  if (result != 0) return result;
  ComputeTransformToJointSpace(*desc, m_mTransformToJointSpace);
  m_fDriveStiffnessScale = d6->m_fDriveStiffnessScale;
  return 0;
}

int BtD6JointWrapper::LoadFromDesc(const JointDesc& base) {
  const auto* desc = dynamic_cast<const D6JointDesc*>(&base);
  if (desc == nullptr) return 0x10000;
  // Frames first (the base), turned below by the swing ranges' centres.
  int result = BtJointWrapper::LoadFromDesc(base);
  if (result != 0) return result;
  m_uiMotions = desc->m_uiMotions;
  m_fDriveStiffnessScale = desc->m_fDriveStiffnessScale;

  const D6JointDesc::LimitSoftDesc& linear = desc->m_xLinearLimit;
  m_fLinearExtent = ValueOr(linear.m_xValue, 0.0f);
  m_xLinearSoft = {ValueOr(linear.m_xStiffness, 0.0f), ValueOr(linear.m_xDamping, 0.0f),
                   ValueOr(linear.m_xRestitution, 0.0f)};

  const D6JointDesc::LimitSoftExDesc &swing1 = desc->m_xSwing1Limit, &swing2 = desc->m_xSwing2Limit;
  const float low1 = ValueOr(swing1.m_xLow, 0.0f), high1 = ValueOr(swing1.m_xHigh, 0.0f);
  const float low2 = ValueOr(swing2.m_xLow, 0.0f), high2 = ValueOr(swing2.m_xHigh, 0.0f);
  m_fSwingY = std::fabs(high1 - low1) * 0.5f;
  m_fSwingZ = std::fabs(high2 - low2) * 0.5f;
  if (m_fSwingY == 0.0f) m_fSwingY = 0.01f;
  if (m_fSwingZ == 0.0f) m_fSwingZ = 0.01f;
  m_xSwingSoft = {ValueOr(swing1.m_xStiffness, 0.0f), ValueOr(swing1.m_xDamping, 0.0f),
                  ValueOr(swing1.m_xRestitution, 0.0f)};

  m_fTwistLower = ValueOr(desc->m_xTwistLowLimit.m_xValue, 0.0f);
  m_fTwistUpper = ValueOr(desc->m_xTwistHighLimit.m_xValue, 0.0f);
  if (m_fTwistUpper - m_fTwistLower < 0.01f) m_fTwistUpper += 0.01f;
  m_xTwistSoft = {ValueOr(desc->m_xTwistHighLimit.m_xStiffness, 0.0f), ValueOr(desc->m_xTwistHighLimit.m_xDamping, 0.0f),
                  ValueOr(desc->m_xTwistHighLimit.m_xRestitution, 0.0f)};

  for (int i = 0; i < 6; ++i) {
    const D6JointDesc::DriveDesc& drive = desc->m_axDrives[i];
    m_axDrives[i].fStiffness = ValueOr(drive.m_xStiffness, 0.0f);
    m_axDrives[i].fDamping = ValueOr(drive.m_xDamping, 0.0f);
    m_axDrives[i].fForceLimit = ValueOr(drive.m_xForceLimit, FLT_MAX);
    m_axDrives[i].bAcceleration = (drive.m_iDriveType & D6JointDesc::DriveDesc::c_iAcceleration) != 0;
  }
  m_vDrivePosition = desc->m_vDrivePosition;
  m_qDriveOrientation = desc->m_qDriveOrientation;
  m_vDriveLinearVelocity = desc->m_vDriveLinearVelocity;
  m_vDriveAngularVelocity = desc->m_vDriveAngularVelocity;
  m_bProjection = (desc->m_uiD6Flags & D6JointDesc::E_PROJECTION) != 0;
  m_fProjectionLinear = ValueOr(desc->m_xProjectionLinearTolerance, 0.1f);
  m_fProjectionAngular = ValueOr(desc->m_xProjectionAngularTolerance, 0.0872f);

  // The symmetric cone of the simulator covers the described ranges: the
  // first frame is turned to their centres.
  if ((desc->m_uiD6Flags & D6JointDesc::E_SWING_MODE_1) == 0) {
    const Quaternion turn = Quaternion(Vector3(0.0f, 1.0f, 0.0f), 0.5f * (low1 + high1)) *
                            Quaternion(Vector3(0.0f, 0.0f, 1.0f), 0.5f * (low2 + high2));
    m_amFrames[0] = m_amFrames[0] * Matrix34(turn);
    if (m_pConstraint != nullptr) {
      btTransform frameA, frameB;
      BodyFrame(0, frameA);
      BodyFrame(1, frameB);
      SetConstraintFrames(frameA, frameB);
    }
  }
  if (m_pConstraint != nullptr) {
    ApplyMotions(m_uiMotions);
    ApplyDrives();
    if ((desc->m_uiD6Flags & D6JointDesc::E_SLERP_DRIVE) != 0)
      SetSlerpDrive(&desc->m_axDrives[D6JointDesc::E_DRIVE_SLERP]);
  }
  return 0;
}

void BtD6JointWrapper::PostStep() {
  if (!m_bProjection || m_pConstraint == nullptr || !m_pConstraint->isEnabled() || m_pBtScene == nullptr) return;
  BtActorWrapper* const actors[2] = {static_cast<BtActorWrapper*>(m_apActors[0]),
                                     static_cast<BtActorWrapper*>(m_apActors[1])};
  auto moves = [](const BtActorWrapper* actor) { return actor != nullptr && actor->IsSimulatedDynamic(); };
  // The second body follows the first, unless it cannot be moved.
  const int moved = moves(actors[1]) ? 1 : (moves(actors[0]) ? 0 : -1);
  if (moved < 0) return;
  const int fixed = 1 - moved;
  btTransform frames[2];
  BodyFrame(0, frames[0]);
  BodyFrame(1, frames[1]);
  btRigidBody* body = actors[moved]->GetBody();
  const btTransform fixedWorld = actors[fixed] != nullptr && actors[fixed]->GetBody() != nullptr
                                     ? actors[fixed]->GetBody()->getWorldTransform() * frames[fixed]
                                     : frames[fixed];
  const btTransform movedWorld = body->getWorldTransform() * frames[moved];

  // Linear drift: the moved frame's origin in the fixed frame, beyond what
  // each axis allows (locked: nothing, limited: the extent, free: all).
  const float sign = moved == 1 ? 1.0f : -1.0f;
  const btVector3 offset = fixedWorld.getBasis().transpose() * (movedWorld.getOrigin() - fixedWorld.getOrigin()) * sign;
  btVector3 excess(0, 0, 0);
  for (int axis = 0; axis < 3; ++axis) {
    const uint32_t motion = (m_uiMotions >> (2 * axis)) & 3u;
    if (motion == D6JointDesc::E_FREE) continue;
    const float allowed = motion == D6JointDesc::E_LIMITED ? m_fLinearExtent : 0.0f;
    excess[axis] = offset[axis] - std::clamp(offset[axis], -allowed, allowed);
  }
  const bool linear = excess.length() > m_fProjectionLinear;
  // Angular drift, when every angle is locked: the angle between the frames.
  const bool anglesLocked = ((m_uiMotions >> (2 * D6JointDesc::E_TWIST)) & 0x3Fu) == 0;
  const btQuaternion relative = fixedWorld.getRotation().inverse() * movedWorld.getRotation();
  const bool angular = anglesLocked && relative.getAngleShortestPath() > m_fProjectionAngular;
  if (!linear && !angular) return;

  btTransform target = movedWorld;
  if (angular) target.setBasis(fixedWorld.getBasis());
  if (linear) target.setOrigin(movedWorld.getOrigin() - fixedWorld.getBasis() * excess * sign);
  const btTransform transform = target * frames[moved].inverse();
  body->setWorldTransform(transform);
  body->setInterpolationWorldTransform(transform);
  m_pBtScene->UpdateBounds(body);
  actors[moved]->SyncTriggerObject();
  if (btCollisionObject* trigger = actors[moved]->GetTriggerObject()) m_pBtScene->UpdateBounds(trigger);
}

void BtD6JointWrapper::ApplyMotions(uint32_t motions) {
  btGeneric6DofSpring2Constraint* d6 = GetD6();
  if (d6 == nullptr) return;
  auto motion = [motions](uint32_t axis) { return (motions >> (2 * axis)) & 3u; };
  for (int axis = 0; axis < 3; ++axis) {
    switch (motion(static_cast<uint32_t>(axis))) {
      case D6JointDesc::E_LIMITED: d6->setLimit(axis, -m_fLinearExtent, m_fLinearExtent); break;
      case D6JointDesc::E_FREE: d6->setLimit(axis, 1.0f, -1.0f); break;
      default: d6->setLimit(axis, 0.0f, 0.0f); break;
    }
  }
  // Bullet's angles X, Y, Z are the twist and the two swings.
  const struct {
    uint32_t uiAxis;
    float fLow, fHigh;
  } angles[3] = {{D6JointDesc::E_TWIST, m_fTwistLower, m_fTwistUpper},
                 {D6JointDesc::E_SWING1, -m_fSwingY, m_fSwingY},
                 {D6JointDesc::E_SWING2, -m_fSwingZ, m_fSwingZ}};
  for (int i = 0; i < 3; ++i) {
    switch (motion(angles[i].uiAxis)) {
      case D6JointDesc::E_LIMITED: d6->setLimit(3 + i, angles[i].fLow, angles[i].fHigh); break;
      // The middle angle of the six-axis constraint must stay within a
      // quarter turn; "free" there is the widest range it can take.
      case D6JointDesc::E_FREE:
        if (i == 1)
          d6->setLimit(4, -SIMD_HALF_PI * 0.99f, SIMD_HALF_PI * 0.99f);
        else
          d6->setLimit(3 + i, 1.0f, -1.0f);
        break;
      default: d6->setLimit(3 + i, 0.0f, 0.0f); break;
    }
  }
  d6->setBounce(3, m_xTwistSoft.fRestitution);
  d6->setBounce(4, m_xSwingSoft.fRestitution);
  d6->setBounce(5, m_xSwingSoft.fRestitution);
  for (int axis = 0; axis < 3; ++axis) d6->setBounce(axis, m_xLinearSoft.fRestitution);
}

void BtD6JointWrapper::ApplyDrives() {
  btGeneric6DofSpring2Constraint* d6 = GetD6();
  if (d6 == nullptr) return;
  const btVector3 angles = EulerXYZ(BtUtility::ToBt(m_qDriveOrientation));
  const float targets[6] = {m_vDrivePosition.x, m_vDrivePosition.y, m_vDrivePosition.z,
                            angles.x(),         angles.y(),         angles.z()};
  const float velocities[6] = {m_vDriveLinearVelocity.x,  m_vDriveLinearVelocity.y,  m_vDriveLinearVelocity.z,
                               m_vDriveAngularVelocity.x, m_vDriveAngularVelocity.y, m_vDriveAngularVelocity.z};
  // Bullet index → drive: X, Y, Z, twist, swing, swing (or slerp for the three angles).
  const int drives[6] = {D6JointDesc::E_DRIVE_X,     D6JointDesc::E_DRIVE_Y,     D6JointDesc::E_DRIVE_Z,
                         D6JointDesc::E_DRIVE_TWIST, D6JointDesc::E_DRIVE_SWING, D6JointDesc::E_DRIVE_SWING};
  for (int i = 0; i < 6; ++i) {
    const Drive& drive = m_axDrives[m_bSlerp && i >= 3 ? static_cast<int>(D6JointDesc::E_DRIVE_SLERP) : drives[i]];
    const bool spring = drive.fStiffness > 0.0f || drive.fDamping > 0.0f;
    d6->enableSpring(i, spring);
    if (spring) {
      d6->setStiffness(i, drive.fStiffness, false);
      d6->setDamping(i, drive.fDamping, false);
      d6->setEquilibriumPoint(i, targets[i]);
    }
    // A drive towards a speed: Bullet's motor, as strong as the drive may be.
    const bool motor = drive.fDamping > 0.0f && velocities[i] != 0.0f;
    d6->enableMotor(i, motor);
    if (motor) {
      d6->setTargetVelocity(i, velocities[i]);
      d6->setMaxMotorForce(i, std::min(drive.fForceLimit, drive.fDamping * std::fabs(velocities[i])));
    }
  }
}

void BtD6JointWrapper::ApplySoftness(float dt) {
  btGeneric6DofSpring2Constraint* d6 = GetD6();
  const Soft* soft[6] = {&m_xLinearSoft, &m_xLinearSoft, &m_xLinearSoft, &m_xTwistSoft, &m_xSwingSoft, &m_xSwingSoft};
  for (int i = 0; i < 6; ++i) {
    if (!(soft[i]->fStiffness > 0.0f)) continue;
    float erp, cfm;
    SpringToErpCfm(soft[i]->fStiffness, soft[i]->fDamping, dt, erp, cfm);
    d6->setParam(BT_CONSTRAINT_STOP_ERP, erp, i);
    d6->setParam(BT_CONSTRAINT_STOP_CFM, cfm, i);
  }
}

void BtD6JointWrapper::SetDrivesAcceleration(bool value) {
  if (IsBroken() || !value) return;
  for (Drive& drive : m_axDrives) drive.bAcceleration = true;
  ApplyDrives();
}

void BtD6JointWrapper::SetDriveTargetPosition(const Vector3& position) {
  if (IsBroken()) return;
  m_vDrivePosition = position;
  ApplyDrives();
}

void BtD6JointWrapper::SetDriveTargetOrientation(const Quaternion& orientation) {
  if (IsBroken()) return;
  m_qDriveOrientation = orientation;
  ApplyDrives();
}

void BtD6JointWrapper::SetDriveLinearVelocity(const Vector3& velocity) {
  if (IsBroken()) return;
  m_vDriveLinearVelocity = velocity;
  ApplyDrives();
}

void BtD6JointWrapper::SetDriveAngularVelocity(const Vector3& velocity) {
  if (IsBroken()) return;
  m_vDriveAngularVelocity = velocity;
  ApplyDrives();
}

void BtD6JointWrapper::SetSlerpDrive(const D6JointDesc::DriveDesc* drive) {
  if (IsBroken()) return;
  if (drive == nullptr) {
    m_bSlerp = false;
    ApplyMotions(m_uiMotions);
    ApplyDrives();
    return;
  }
  // Locked angles open to an almost closed limit, so the drive can hold them.
  uint32_t motions = m_uiMotions;
  const float swingY = m_fSwingY, swingZ = m_fSwingZ, twistLower = m_fTwistLower, twistUpper = m_fTwistUpper;
  for (uint32_t axis : {static_cast<uint32_t>(D6JointDesc::E_SWING1), static_cast<uint32_t>(D6JointDesc::E_SWING2),
                        static_cast<uint32_t>(D6JointDesc::E_TWIST)}) {
    if (((motions >> (2 * axis)) & 3u) != D6JointDesc::E_LOCKED) continue;
    motions = (motions & ~(3u << (2 * axis))) | (D6JointDesc::E_LIMITED << (2 * axis));
    if (axis == D6JointDesc::E_SWING1) m_fSwingY = 0.0001f;
    if (axis == D6JointDesc::E_SWING2) m_fSwingZ = 0.0001f;
    if (axis == D6JointDesc::E_TWIST) {
      m_fTwistLower = 0.0f;
      m_fTwistUpper = 0.0001f;
    }
  }
  ApplyMotions(motions);
  m_fSwingY = swingY;
  m_fSwingZ = swingZ;
  m_fTwistLower = twistLower;
  m_fTwistUpper = twistUpper;
  Drive& slerp = m_axDrives[D6JointDesc::E_DRIVE_SLERP];
  slerp.fStiffness = ValueOr(drive->m_xStiffness, 0.0f) * m_fDriveStiffnessScale;
  slerp.fDamping = ValueOr(drive->m_xDamping, 0.0f);
  slerp.fForceLimit = ValueOr(drive->m_xForceLimit, FLT_MAX);
  slerp.bAcceleration = false;
  m_bSlerp = true;
  ApplyDrives();
}

void BtD6JointWrapper::SetSlerpDriveStiffness(float stiffness) {
  if (IsBroken()) return;
  m_axDrives[D6JointDesc::E_DRIVE_SLERP].fStiffness = stiffness * m_fDriveStiffnessScale;
  ApplyDrives();
}

void BtD6JointWrapper::SetSlerpDriveDamping(float damping) {
  if (IsBroken()) return;
  m_axDrives[D6JointDesc::E_DRIVE_SLERP].fDamping = damping;
  ApplyDrives();
}

}  // namespace Arvenne::Physics
