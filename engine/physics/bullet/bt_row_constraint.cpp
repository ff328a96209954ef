// The row constraint over Bullet: a typed constraint between the actor's
// body and Bullet's fixed body whose rows are rebuilt by the source each time
// the solver prepares it. Soft rows become Bullet's error reduction and
// constraint force mixing: for a spring k and damper c over a step h, the
// implicit spring impulse -h k (x + h v) - h c (v - target) is reached with
// cfm = 1 / (h (h k + c)) and a velocity bias (c target - k x) / (h k + c).
// Bullet's iteration with mixing diverges once the mixing exceeds the row's
// inverse mass (its mixing is relative to it); softer rows are then solved as hard rows driven to the
// velocity the implicit spring reaches from the velocity the solver starts
// from.
#include <btBulletDynamicsCommon.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/memory/memory.h"
#include "engine/physics/bullet/bt_actor_wrapper.h"
#include "engine/physics/bullet/bt_scene_wrapper.h"
#include "engine/physics/bullet/bt_utility.h"
#include "engine/physics/physics_row_constraint.h"

namespace Arvenne::Physics {
namespace {

class BtRowConstraint final : public btTypedConstraint, public RowConstraint {
 public:
  BtRowConstraint(BtActorWrapper& actor, BtSceneWrapper& scene, RowConstraintSource& source)
      : btTypedConstraint(CONTACT_CONSTRAINT_TYPE, *actor.GetBody(), getFixedBody()),
        m_rActor(actor),
        m_rScene(scene),
        m_rSource(source) {}

  void MarkDirty() override { m_rActor.GetBody()->activate(); }

  void Release() override {
    m_rScene.GetWorld()->removeConstraint(this);
    m_rActor.GetBody()->activate();
    m_rSource.OnRowConstraintRelease();
    delete this;
  }

  Actor& GetActor() const override { return m_rActor; }
  uint32_t GetRowCount() const override { return m_uiRowCount; }

  void getInfo1(btConstraintInfo1* info) override {
    const btTransform& transform = m_rbA.getCenterOfMassTransform();
    Math::Quaternion rotation;
    Math::Vector3 position;
    BtUtility::FromBt(transform, rotation, position);
    Math::Matrix34 pose(rotation);
    pose.SetTranslation(position.x, position.y, position.z);
    uint32_t count = m_rSource.BuildRows(pose, m_aRows);
    if (count > RowConstraintSource::c_uiMaxRows) count = RowConstraintSource::c_uiMaxRows;
    m_uiRowCount = count;
    info->m_numConstraintRows = static_cast<int>(count);
    info->nub = 0;
  }

  void getInfo2(btConstraintInfo2* info) override {
    const btScalar step = info->fps > 0.0f ? 1.0f / info->fps : 0.0f;
    const btScalar inverseMass = m_rbA.getInvMass();
    const btMatrix3x3& inverseInertia = m_rbA.getInvInertiaTensorWorld();
    for (uint32_t i = 0; i < m_uiRowCount; ++i) {
      const ConstraintRow& row = m_aRows[i];
      const int at = static_cast<int>(i) * info->rowskip;
      const btVector3 linear = BtUtility::ToBt(row.m_vLinear);
      const btVector3 angular = BtUtility::ToBt(row.m_vAngular);
      for (int axis = 0; axis < 3; ++axis) {
        info->m_J1linearAxis[at + axis] = linear[axis];
        info->m_J1angularAxis[at + axis] = angular[axis];
      }
      info->m_lowerLimit[at] = row.m_fMinImpulse;
      info->m_upperLimit[at] = row.m_fMaxImpulse;
      if ((row.m_uiFlags & ConstraintRow::E_SPRING) != 0 && step > 0.0f) {
        // Per unit of the row's effective mass for acceleration springs.
        const btScalar diagonal = inverseMass * linear.length2() + angular.dot(inverseInertia * angular);
        const btScalar mass = diagonal > 0.0f ? 1.0f / diagonal : 0.0f;
        const bool acceleration = (row.m_uiFlags & ConstraintRow::E_ACCELERATION_SPRING) != 0;
        const btScalar soft = step * row.m_fStiffness + row.m_fDamping;
        if (soft > 0.0f && mass > 0.0f) {
          const btScalar bias = (row.m_fDamping * row.m_fVelocityTarget - row.m_fStiffness * row.m_fGeometricError) / soft;
          const btScalar softness = (acceleration ? 1.0f : mass) / (step * soft);
          if (softness < 1.0f) {
            // Stiff enough for the solver's own mixing (Bullet's is relative
            // to the row's inverse mass and converges below 1): rows acting
            // together (a car's four wheels) then share the load as one
            // implicit spring system.
            info->cfm[at] = softness;
            info->m_constraintError[at] = bias;
            continue;
          }
          // The row's velocity as the solver starts from it: the forces of
          // this step (gravity) already applied.
          const btVector3 linearVelocity = m_rbA.getLinearVelocity() + m_rbA.getTotalForce() * (inverseMass * step);
          const btVector3 angularVelocity =
              m_rbA.getAngularVelocity() + (inverseInertia * m_rbA.getTotalTorque()) * step;
          const btScalar velocity = linear.dot(linearVelocity) + angular.dot(angularVelocity);
          info->cfm[at] = 0.0f;
          info->m_constraintError[at] = (softness * velocity + bias) / (1.0f + softness);
        } else {
          // Neither spring nor damper: the row exerts nothing.
          info->m_lowerLimit[at] = 0.0f;
          info->m_upperLimit[at] = 0.0f;
          info->m_constraintError[at] = 0.0f;
        }
      } else {
        info->cfm[at] = 0.0f;
        info->m_constraintError[at] = row.m_fVelocityTarget - info->erp * info->fps * row.m_fGeometricError;
      }
    }
  }

  btScalar getParam(int, int) const override { return 0.0f; }
  void setParam(int, btScalar, int) override {}

 private:
  BtActorWrapper& m_rActor;
  BtSceneWrapper& m_rScene;
  RowConstraintSource& m_rSource;
  ConstraintRow m_aRows[RowConstraintSource::c_uiMaxRows];
  uint32_t m_uiRowCount = 0;
};

}  // namespace

RowConstraint* RowConstraint::Create(Actor& body, RowConstraintSource& source) {
  auto& actor = static_cast<BtActorWrapper&>(body);
  BtSceneWrapper* scene = actor.GetBtScene();
  if (!actor.IsDynamic() || actor.GetBody() == nullptr || scene == nullptr || scene->GetWorld() == nullptr) {
    QV_LOG_ERROR(Core::LOG_PHYSIC, "Arvenne::Physics::RowConstraint::Create",
                 "A row constraint needs a dynamic actor in a scene");
    return nullptr;
  }
  auto* constraint = new BtRowConstraint(actor, *scene, source);
  scene->GetWorld()->addConstraint(constraint, true);
  return constraint;
}

}  // namespace Arvenne::Physics
