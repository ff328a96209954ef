// Joints over Bullet constraints: revolute, spherical and six degrees of
// freedom.
//
// What Bullet does differently, and how the joints make up for it:
// - Bullet places constraint frames in the bodies' centre-of-mass frames; the
//   joints keep their frames in the actors' frames and hand Bullet the
//   converted frames before every step, so a centre of mass moved later keeps
//   the joint where it was described.
// - Bullet breaks a constraint on an impulse of one step; the joints turn
//   their break force and torque into that impulse for each step's length.
// - Soft limits (stiffness, damping) become the limit's error reduction and
//   constraint mixing for each step's length, the usual spring equivalence.
// - Revolute joints and D6 joints are Bullet's six-axis spring constraint
//   (angles X, Y, Z: twist, first swing, second swing); a D6 swing cone is
//   approximated by the two swing ranges, as that constraint limits each
//   angle on its own. Spherical joints are Bullet's cone-twist constraint,
//   whose cone has the two described half angles.
// - Bullet drives each angle on its own: the slerp drive drives the twist and
//   both swings towards the target orientation's angles with one stiffness.
// - Bullet has no projection: a D6 joint that asks for it moves its second
//   body (the first when the second is the world or not simulated) back
//   after each step once the joint has drifted beyond a tolerance: along the
//   locked and limited linear axes, and in rotation when all three angles
//   are locked. A partly locked rotation is left to the solver: its angles
//   are read through the six-axis constraint's Euler order, and moving one
//   of them back moves the others.
#pragma once

#include <cstdint>

#include "engine/math/matrix.h"
#include "engine/physics/physics_joint.h"

class btTypedConstraint;
class btRigidBody;
class btTransform;
class btGeneric6DofSpring2Constraint;

namespace Arvenne::Physics {

class BtSceneWrapper;

class BtJointWrapper : public Joint {
 public:
  ~BtJointWrapper() override;

  uint32_t SizeOf() const override { return sizeof(BtJointWrapper); }
  // The base bookkeeping, then the constraint, the description's values,
  // and the constraint enters the scene's world.
  int Create(const JointDesc* desc) override;
  // The constraint leaves the world and is deleted; then the bookkeeping.
  int Destroy() override;
  // Actors, frames, collision between the two actors, break limits.
  int LoadFromDesc(const JointDesc& desc) override;
  void SetBreakLimits(float force, float torque) override;
  void GetBreakLimits(float& force, float& torque) const override;
  bool IsBroken() const override;

  // ---- for the scene ---------------------------------------------------------------
  // Before a step of dt: frames, break impulse and soft limits for the step.
  void PreStep(float dt);
  // After a step: the joint's own correction of its bodies, if any.
  virtual void PostStep() {}
  // The scene goes first: forget its world.
  void OnSceneGone();
  btTypedConstraint* GetConstraint() const { return m_pConstraint; }

 protected:
  // The kind's constraint between two bodies (one may be Bullet's fixed body).
  virtual btTypedConstraint* MakeConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                            const btTransform& frameB) = 0;
  virtual void SetConstraintFrames(const btTransform& frameA, const btTransform& frameB) = 0;
  virtual void ApplySoftness(float) {}

  Math::Matrix34 m_amFrames[2] = {Math::M_MATRIX34_IDENTITY, Math::M_MATRIX34_IDENTITY};
  btTypedConstraint* m_pConstraint = nullptr;
  BtSceneWrapper* m_pBtScene = nullptr;
  float m_fBreakForce;
  float m_fBreakTorque;
  bool m_bCollide = false;
  float m_fLastDt = 1.0f / 60.0f;

  // A side's frame in its body's centre-of-mass frame (the world's for no actor).
  void BodyFrame(int side, btTransform& frame) const;

 private:
  void RemoveConstraint();
};

class BtRevoluteJointWrapper final : public BtJointWrapper {
 public:
  uint32_t SizeOf() const override { return sizeof(BtRevoluteJointWrapper); }
  int32_t GetType() const override { return JointDesc::E_REVOLUTE; }
  int Create(const JointDesc* desc) override;
  // upper = first upper + (second upper − first upper) × t, lower likewise.
  void SetJointLimitation(float t) override;
  float GetLower() const { return m_fLower; }
  float GetUpper() const { return m_fUpper; }

 protected:
  btTypedConstraint* MakeConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                    const btTransform& frameB) override;
  void SetConstraintFrames(const btTransform& frameA, const btTransform& frameB) override;
  void ApplySoftness(float dt) override;

 private:
  void ApplyLimit();

  float m_afFirst[2] = {0.1f, -0.1f};   // upper, lower
  float m_afSecond[2] = {0.1f, -0.1f};  // upper, lower
  float m_fUpper = 0.1f, m_fLower = -0.1f;
  float m_fStiffness = 0.0f, m_fDamping = 0.0f, m_fRestitution = 0.0f;
};

class BtSphericalJointWrapper final : public BtJointWrapper {
 public:
  uint32_t SizeOf() const override { return sizeof(BtSphericalJointWrapper); }
  int32_t GetType() const override { return JointDesc::E_SPHERICAL; }
  int Create(const JointDesc* desc) override;
  void SetJointLimitation(float t) override;
  float GetYAngle() const { return m_fY; }
  float GetZAngle() const { return m_fZ; }

 protected:
  btTypedConstraint* MakeConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                    const btTransform& frameB) override;
  void SetConstraintFrames(const btTransform& frameA, const btTransform& frameB) override;

 private:
  void ApplyLimit();

  float m_afFirst[2] = {0.5f, 0.5f};   // y, z
  float m_afSecond[2] = {0.5f, 0.5f};  // y, z
  float m_fY = 0.5f, m_fZ = 0.5f;
};

class BtD6JointWrapper final : public BtJointWrapper {
 public:
  uint32_t SizeOf() const override { return sizeof(BtD6JointWrapper); }
  int32_t GetType() const override { return JointDesc::E_D6; }
  int Create(const JointDesc* desc) override;
  int LoadFromDesc(const JointDesc& desc) override;
  void SetRagdollJoint(bool) override {}
  void SetDrivesAcceleration(bool value) override;
  void SetDriveTargetPosition(const Math::Vector3& position) override;
  void SetDriveTargetOrientation(const Math::Quaternion& orientation) override;
  void SetDriveLinearVelocity(const Math::Vector3& velocity) override;
  void SetDriveAngularVelocity(const Math::Vector3& velocity) override;
  void SetSlerpDrive(const D6JointDesc::DriveDesc* drive) override;
  void SetSlerpDriveStiffness(float stiffness) override;
  void SetSlerpDriveDamping(float damping) override;
  const Math::Matrix44& GetTransformToJointSpace() const override { return m_mTransformToJointSpace; }
  // Projection, when the description asks for it.
  void PostStep() override;

  uint32_t GetMotions() const { return m_uiMotions; }
  // The limits as applied: swing cone half angles, twist pair.
  float GetSwingYAngle() const { return m_fSwingY; }
  float GetSwingZAngle() const { return m_fSwingZ; }
  float GetTwistLower() const { return m_fTwistLower; }
  float GetTwistUpper() const { return m_fTwistUpper; }
  const Math::Quaternion& GetDriveOrientation() const { return m_qDriveOrientation; }
  bool IsSlerpDriveOn() const { return m_bSlerp; }
  bool IsProjecting() const { return m_bProjection; }
  float GetProjectionLinearTolerance() const { return m_fProjectionLinear; }
  float GetProjectionAngularTolerance() const { return m_fProjectionAngular; }
  float GetSlerpStiffness() const { return m_axDrives[D6JointDesc::E_DRIVE_SLERP].fStiffness; }
  float GetSlerpDamping() const { return m_axDrives[D6JointDesc::E_DRIVE_SLERP].fDamping; }

 protected:
  btTypedConstraint* MakeConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                    const btTransform& frameB) override;
  void SetConstraintFrames(const btTransform& frameA, const btTransform& frameB) override;
  void ApplySoftness(float dt) override;

 private:
  struct Drive {
    float fStiffness = 0.0f;
    float fDamping = 0.0f;
    float fForceLimit = 3.4e38f;
    bool bAcceleration = false;
  };
  struct Soft {
    float fStiffness = 0.0f;
    float fDamping = 0.0f;
    float fRestitution = 0.0f;
  };

  btGeneric6DofSpring2Constraint* GetD6() const;
  void ApplyMotions(uint32_t motions);
  void ApplyDrives();

  uint32_t m_uiMotions = 0;
  Math::Matrix44 m_mTransformToJointSpace = Math::M_MATRIX_IDENTITY;
  float m_fDriveStiffnessScale = 1.0f;
  float m_fLinearExtent = 0.0f;
  float m_fSwingY = 0.01f, m_fSwingZ = 0.01f;
  float m_fTwistLower = 0.0f, m_fTwistUpper = 0.01f;
  Soft m_xLinearSoft, m_xSwingSoft, m_xTwistSoft;
  Drive m_axDrives[6];
  Math::Vector3 m_vDrivePosition{0.0f, 0.0f, 0.0f};
  Math::Quaternion m_qDriveOrientation{0.0f, 0.0f, 0.0f, 1.0f};
  Math::Vector3 m_vDriveLinearVelocity{0.0f, 0.0f, 0.0f};
  Math::Vector3 m_vDriveAngularVelocity{0.0f, 0.0f, 0.0f};
  bool m_bSlerp = false;
  bool m_bProjection = false;
  float m_fProjectionLinear = 0.1f;
  float m_fProjectionAngular = 0.0872f;
};

}  // namespace Arvenne::Physics
