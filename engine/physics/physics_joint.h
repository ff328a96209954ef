// Joints: constraints linking two actors, or one actor and the world.
//
// This header holds what every joint shares: the description's base record
// and the joint's bookkeeping (its two actors, its scene, its entries in both
// actors' joint maps and in the scene's joint list). The joint kinds and their
// simulator constraints derive from these classes.
#pragma once

#include <cstdint>

#include "engine/core/intrusive.h"
#include "engine/core/string.h"
#include "engine/math/matrix.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/physics/wrapper_param.h"

namespace Arvenne::Physics {

class Actor;
class Scene;

// An angular limit for the simulator: the pair of angles (upper, lower) and a
// second pair the joint may blend towards (SetJointLimitation).
struct JointAngularLimitPair {
  // The contact distance of -1 asks for min(0.1, 0.49 × the range).
  JointAngularLimitPair(float lower, float upper, float contactDistance = -1.0f);
  JointAngularLimitPair(float lower, float upper, float lower2, float upper2, float contactDistance = -1.0f);

  float fRestitution = 0.0f;
  float fBounceThreshold = 0.5f;
  float fStiffness = 0.0f;
  float fDamping = 0.0f;
  float fContactDistance = 0.0f;
  float fUpper = 0.0f, fLower = 0.0f;
  float fUpper2 = 0.0f, fLower2 = 0.0f;
};

// A cone limit: half angles about Y and Z, and a second pair to blend to.
struct JointLimitCone {
  // The contact distance of -1 asks for min(0.1, 0.49 × the smaller angle).
  JointLimitCone(float yAngle, float zAngle, float contactDistance = -1.0f);
  JointLimitCone(float yAngle, float zAngle, float yAngle2, float zAngle2, float contactDistance = -1.0f);

  float fRestitution = 0.0f;
  float fBounceThreshold = 0.5f;
  float fStiffness = 0.0f;
  float fDamping = 0.0f;
  float fContactDistance = 0.0f;
  float fYAngle = 0.0f, fZAngle = 0.0f;
  float fYAngle2 = 0.0f, fZAngle2 = 0.0f;
};

class JointDesc : public Core::Intrusive {
 public:
  enum Type : int32_t {
    E_TYPE_NONE = 0,
    E_REVOLUTE = 1,
    E_SPHERICAL = 2,
    E_PRISMATIC = 3,
    E_CYLINDRICAL = 4,
    E_D6 = 6,
  };
  enum Flag : uint32_t {
    // The two jointed actors collide with each other.
    E_COLLISION_ENABLED = 1u << 0,
    E_RAGDOLL = 1u << 1,
  };

  JointDesc() = default;
  JointDesc(const JointDesc& other);
  JointDesc& operator=(const JointDesc& other);
  ~JointDesc() override = default;

  uint32_t SizeOf() const override { return sizeof(JointDesc); }
  // 0x10000 when a given actor is not dynamic or when both are null.
  virtual int Validate() const;
  // A new description of the same kind with the same values.
  virtual JointDesc* Clone() const;

  int32_t m_iType = E_TYPE_NONE;
  Scene* m_pScene = nullptr;
  // Null stands for the world.
  Actor* m_apActors[2] = {nullptr, nullptr};
  // Per side, in that actor's frame.
  Math::Vector3 m_avLocalAnchor[2] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
  Math::Vector3 m_avLocalAxis[2] = {{1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};
  Math::Vector3 m_avLocalNormal[2] = {{0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
  uint32_t m_uiFlags = 0;
  String m_sName;
  // The force and torque beyond which the joint breaks; unset: never.
  WrapperParam<float> m_xBreakForce;
  WrapperParam<float> m_xBreakTorque;
};

class RevoluteJointDesc : public JointDesc {
 public:
  RevoluteJointDesc() { m_iType = E_REVOLUTE; }
  uint32_t SizeOf() const override { return sizeof(RevoluteJointDesc); }
  JointDesc* Clone() const override;

  // Rotation about the local axis, between lower and upper.
  JointAngularLimitPair m_xLimit{-0.1f, 0.1f, -0.1f, 0.1f};
};

class SphericalJointDesc : public JointDesc {
 public:
  SphericalJointDesc() { m_iType = E_SPHERICAL; }
  uint32_t SizeOf() const override { return sizeof(SphericalJointDesc); }
  JointDesc* Clone() const override;

  // The cone the local axis stays in (free twist about it).
  JointLimitCone m_xLimit{0.5f, 0.5f, 0.5f, 0.5f};
};

class PrismaticJointDesc : public JointDesc {
 public:
  PrismaticJointDesc() { m_iType = E_PRISMATIC; }
  uint32_t SizeOf() const override { return sizeof(PrismaticJointDesc); }
  JointDesc* Clone() const override;
};

class CylindricalJointDesc : public JointDesc {
 public:
  CylindricalJointDesc() { m_iType = E_CYLINDRICAL; }
  uint32_t SizeOf() const override { return sizeof(CylindricalJointDesc); }
  JointDesc* Clone() const override;
};

// Six degrees of freedom, each locked, limited or free, with soft limits and
// drives. Every value is optional: only assigned ones reach the simulator.
class D6JointDesc : public JointDesc {
 public:
  enum Motion : uint32_t { E_LOCKED = 0, E_LIMITED = 1, E_FREE = 2 };
  // Axes of the motion word, two bits each from bit 0.
  enum Axis : uint32_t { E_X = 0, E_Y = 1, E_Z = 2, E_TWIST = 3, E_SWING1 = 4, E_SWING2 = 5 };
  // The drives, in this order.
  enum Drive : uint32_t { E_DRIVE_X = 0, E_DRIVE_Y, E_DRIVE_Z, E_DRIVE_SWING, E_DRIVE_TWIST, E_DRIVE_SLERP };
  enum D6Flag : uint32_t {
    // Pull the bodies back when the joint drifts beyond the tolerances.
    E_PROJECTION = 1u << 0,
    // The third further value was read.
    E_THIRD_VALUE = 1u << 1,
    // The slerp drive replaces the swing and twist drives.
    E_SLERP_DRIVE = 1u << 2,
    // The swing ranges are taken as they are, not centred.
    E_SWING_MODE_1 = 1u << 3,
  };

  // A limit with a value, restitution, stiffness and damping (stiffness > 0:
  // a soft limit that acts as a spring).
  struct LimitSoftDesc {
    WrapperParam<float> m_xValue;
    WrapperParam<float> m_xRestitution;
    WrapperParam<float> m_xStiffness;
    WrapperParam<float> m_xDamping;
  };
  // A range with restitution, stiffness and damping.
  struct LimitSoftExDesc {
    WrapperParam<float> m_xLow;
    WrapperParam<float> m_xHigh;
    WrapperParam<float> m_xRestitution;
    WrapperParam<float> m_xStiffness;
    WrapperParam<float> m_xDamping;
  };
  // Drive type bits: 1 acceleration (mass-independent).
  struct DriveDesc {
    static constexpr int32_t c_iAcceleration = 1;
    int32_t m_iDriveType = 0;
    WrapperParam<float> m_xStiffness;
    WrapperParam<float> m_xDamping;
    WrapperParam<float> m_xForceLimit;
  };

  D6JointDesc() { m_iType = E_D6; }
  uint32_t SizeOf() const override { return sizeof(D6JointDesc); }
  JointDesc* Clone() const override;

  uint32_t GetMotion(Axis axis) const { return (m_uiMotions >> (2 * axis)) & 3u; }
  void SetMotion(Axis axis, Motion motion) {
    m_uiMotions = (m_uiMotions & ~(3u << (2 * axis))) | ((static_cast<uint32_t>(motion) & 3u) << (2 * axis));
  }

  // Six 2-bit motions: X, Y, Z, twist, first swing, second swing from bit 0.
  uint32_t m_uiMotions = 0;
  // Extent of the limited linear axes.
  LimitSoftDesc m_xLinearLimit;
  LimitSoftExDesc m_xSwing1Limit;
  LimitSoftExDesc m_xSwing2Limit;
  LimitSoftDesc m_xTwistLowLimit;
  LimitSoftDesc m_xTwistHighLimit;
  DriveDesc m_axDrives[6];
  Math::Vector3 m_vDrivePosition{0.0f, 0.0f, 0.0f};
  Math::Quaternion m_qDriveOrientation{0.0f, 0.0f, 0.0f, 1.0f};
  Math::Vector3 m_vDriveLinearVelocity{0.0f, 0.0f, 0.0f};
  Math::Vector3 m_vDriveAngularVelocity{0.0f, 0.0f, 0.0f};
  WrapperParam<float> m_xProjectionLinearTolerance;
  WrapperParam<float> m_xProjectionAngularTolerance;
  // Contact distance of the swing cone (read when E_THIRD_VALUE is set).
  WrapperParam<float> m_xSwingContactDistance;
  // Multiplies the slerp drive's stiffness.
  float m_fDriveStiffnessScale = 1.0f;
  uint32_t m_uiD6Flags = 0;
};

class Joint : public Core::Intrusive {
 public:
  // Limit, motor and spring records of joint descriptions, as physics files
  // may carry them (PhysicsReader::ReadJointLimitDesc and the others).
  struct LimitDesc {
    float m_fValue = 0.0f;
    float m_fRestitution = 0.0f;
  };
  struct LimitPairDesc {
    LimitDesc m_xLow;
    LimitDesc m_xHigh;
  };
  struct MotorDesc {
    float m_fVelocityTarget = 0.0f;
    float m_fMaxForce = 0.0f;
    // The motor lets the joint spin on beyond its target instead of braking.
    bool m_bFreeSpin = false;
  };
  struct SpringDesc {
    float m_fSpring = 0.0f;
    float m_fDamper = 0.0f;
    float m_fTargetValue = 0.0f;
  };

  Joint() = default;
  Joint(const Joint&) = delete;
  Joint& operator=(const Joint&) = delete;
  // Leaves both actors' maps and the scene's list.
  ~Joint() override;

  uint32_t SizeOf() const override { return sizeof(Joint); }

  // Validates the description, keeps its actors and scene, and enters the
  // joint in both actors' maps and in the scene's list. 0 or the failure.
  virtual int Create(const JointDesc* desc);
  // Undoes Create's bookkeeping; 0.
  virtual int Destroy();
  virtual int LoadFromDesc(const JointDesc&) { return 0; }
  virtual int SaveToDesc(JointDesc&) const { return 0; }
  virtual Scene* GetScene() const { return m_pScene; }
  virtual void GetActors(Actor** first, Actor** second) const {
    if (first != nullptr) *first = m_apActors[0];
    if (second != nullptr) *second = m_apActors[1];
  }
  // Joint kind (JointDesc::Type); 0 for the base.
  virtual int32_t GetType() const { return JointDesc::E_TYPE_NONE; }
  // The force and torque beyond which the joint breaks (the largest float:
  // never).
  virtual void SetBreakLimits(float, float) {}
  virtual void GetBreakLimits(float& force, float& torque) const;
  // Called with true when the joint joins a ragdoll.
  virtual void SetRagdollJoint(bool) {}
  // Blends the limit from its first pair (0) to its second (1).
  virtual void SetJointLimitation(float) {}
  // True once the simulator broke the constraint.
  virtual bool IsBroken() const { return false; }

  // ---- six degrees of freedom; the other kinds ignore them -------------------------
  virtual void SetDrivesAcceleration(bool) {}
  virtual void SetDriveTargetPosition(const Math::Vector3&) {}
  virtual void SetDriveTargetOrientation(const Math::Quaternion&) {}
  virtual void SetDriveLinearVelocity(const Math::Vector3&) {}
  virtual void SetDriveAngularVelocity(const Math::Vector3&) {}
  // Null: back to the described swing and twist motions.
  virtual void SetSlerpDrive(const D6JointDesc::DriveDesc*) {}
  virtual void SetSlerpDriveStiffness(float) {}
  virtual void SetSlerpDriveDamping(float) {}
  // The inverse of actor 0's joint frame (identity for the other kinds).
  virtual const Math::Matrix44& GetTransformToJointSpace() const { return Math::M_MATRIX_IDENTITY; }

  // Returns once the scene of the first actor (or else the second) may be written.
  void WaitWriteable() const;
  // The inverse of actor 0's frame of the description; identity without actor 0.
  static void ComputeTransformToJointSpace(const JointDesc& desc, Math::Matrix44& out);
  // A side's joint frame: columns axis, normal, normalised axis × normal;
  // translation the anchor.
  static Math::Matrix34 LocalFrame(const JointDesc& desc, int side);

 protected:
  Actor* m_apActors[2] = {nullptr, nullptr};
  Scene* m_pScene = nullptr;
  bool m_bRegistered = false;
};

}  // namespace Arvenne::Physics
