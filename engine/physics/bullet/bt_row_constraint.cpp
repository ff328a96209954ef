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
//
// A body stepped alone (SimulateAlone) is solved here by the same
// sequential-impulse rule as Bullet's solver applies to joint rows, on that
// one body against the world, with the rows kept in memory the caller's
// allocator lends: Bullet's own solver would step through its pools and
// could not be kept to one body without a world of its own.
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>

#include "engine/core/log.h"
#include "engine/memory/memory.h"
#include "engine/physics/bullet/bt_actor_wrapper.h"
#include "engine/physics/bullet/bt_scene_wrapper.h"
#include "engine/physics/bullet/bt_utility.h"
#include "engine/physics/physics_constraint_allocator.h"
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

// One row of a stepped-alone body as the solver keeps it. getInfo2 writes
// the first fields through pointers that skip from row to row by the
// structure's size; the rest is derived from them.
struct AloneRow {
  btVector3 m_linear;
  btVector3 m_angular;
  btVector3 m_worldLinear;  // the world's side: no row of ours writes it
  btVector3 m_worldAngular;
  btVector3 m_angularComponent;  // inverse inertia × angular
  btScalar m_fRhs;               // the constraint error, then the impulse target
  btScalar m_fCfm;
  btScalar m_fLower;
  btScalar m_fUpper;
  btScalar m_fJacobianDiagonalInverse;
  btScalar m_fApplied;
};
static_assert(sizeof(AloneRow) % sizeof(btScalar) == 0, "rows are reached in steps of whole scalars");

constexpr int c_iResultFail = 0x10000;
constexpr btScalar c_fMaxAloneLinearSpeed = 100.0f;

int RefuseAlone(const char* why) {
  QV_LOG_ERROR(Core::LOG_PHYSIC, "Arvenne::Physics::RowConstraint::SimulateAlone", "The body is not stepped: %s", why);
  return c_iResultFail;
}

}  // namespace

int RowConstraint::SimulateAlone(Actor& body, RowConstraint* const* constraints, uint32_t count,
                                 const AloneStepDesc& desc, ConstraintAllocator& allocator) {
  auto& actor = static_cast<BtActorWrapper&>(body);
  btRigidBody* rigid = actor.GetBody();
  BtSceneWrapper* scene = actor.GetBtScene();
  if (rigid == nullptr || scene == nullptr || scene->GetWorld() == nullptr || !actor.IsSimulatedDynamic())
    return RefuseAlone("it is not a simulated dynamic body in a scene");
  const btScalar h = desc.m_fStep;
  if (!(std::isfinite(h) && h > 0.0f)) return RefuseAlone("the step is not positive and finite");
  if (!desc.m_vGravity.IsValid()) return RefuseAlone("the gravity is not finite");
  if (count > 0 && constraints == nullptr) return RefuseAlone("the constraint list is missing");
  for (uint32_t c = 0; c < count; ++c)
    if (constraints[c] == nullptr || &constraints[c]->GetActor() != &body)
      return RefuseAlone("a constraint is missing or holds another body");
  const btContactSolverInfo& settings = scene->GetWorld()->getSolverInfo();

  // Every constraint's rows for the pose of now and the memory for their
  // data, before anything of the body changes.
  uint32_t total = 0;
  uint32_t* rowCounts = nullptr;
  if (count > 0) {
    rowCounts = reinterpret_cast<uint32_t*>(allocator.ReserveConstraintData(count * sizeof(uint32_t)));
    if (rowCounts == nullptr) return RefuseAlone("no memory for the row counts");
  }
  for (uint32_t c = 0; c < count; ++c) {
    auto* constraint = static_cast<BtRowConstraint*>(constraints[c]);
    btTypedConstraint::btConstraintInfo1 info1;
    info1.m_numConstraintRows = 0;
    info1.nub = 0;
    if (constraint->isEnabled()) constraint->getInfo1(&info1);
    rowCounts[c] = static_cast<uint32_t>(info1.m_numConstraintRows);
    total += rowCounts[c];
  }
  AloneRow* rows = nullptr;
  if (total > 0) {
    uint8_t* memory = allocator.ReserveConstraintData(total * static_cast<uint32_t>(sizeof(AloneRow)));
    if (memory == nullptr || reinterpret_cast<uintptr_t>(memory) % alignof(AloneRow) != 0)
      return RefuseAlone("the allocator lends no aligned memory for the rows");
    rows = reinterpret_cast<AloneRow*>(memory);
  }
  // The motion before the rows, as the scene's step begins it: awake, damped,
  // the gravity among the forces of the step.
  rigid->activate(true);
  actor.ApplyDamping(h);
  const btScalar invMass = rigid->getInvMass();
  if (invMass > 0.0f) rigid->applyCentralForce(BtUtility::ToBt(desc.m_vGravity) / invMass);
  const btMatrix3x3& invInertia = rigid->getInvInertiaTensorWorld();
  const btVector3 forceImpulse = rigid->getTotalForce() * invMass * h;
  btVector3 torqueImpulse = rigid->getTotalTorque() * invInertia * h;
  if ((rigid->getFlags() & BT_ENABLE_GYROSCOPIC_FORCE_EXPLICIT) != 0)
    torqueImpulse -= rigid->computeGyroscopicForceExplicit(settings.m_maxGyroscopicForce) * invInertia * h;
  if ((rigid->getFlags() & BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_WORLD) != 0)
    torqueImpulse += rigid->computeGyroscopicImpulseImplicit_World(h);
  if ((rigid->getFlags() & BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY) != 0)
    torqueImpulse += rigid->computeGyroscopicImpulseImplicit_Body(h);
  const btVector3 linearVelocity = rigid->getLinearVelocity();
  const btVector3 angularVelocity = rigid->getAngularVelocity();

  const btVector3 zero(0.0f, 0.0f, 0.0f);
  uint32_t first = 0;
  for (uint32_t c = 0; c < count; ++c) {
    if (rowCounts[c] == 0) continue;
    auto* constraint = static_cast<BtRowConstraint*>(constraints[c]);
    AloneRow* block = rows + first;
    for (uint32_t i = 0; i < rowCounts[c]; ++i) {
      AloneRow* row = new (block + i) AloneRow;
      row->m_linear = row->m_angular = row->m_worldLinear = row->m_worldAngular = zero;
      row->m_fRhs = 0.0f;
      row->m_fCfm = settings.m_globalCfm;
      row->m_fLower = -SIMD_INFINITY;
      row->m_fUpper = SIMD_INFINITY;
      row->m_fApplied = 0.0f;
    }
    btTypedConstraint::btConstraintInfo2 info2;
    info2.fps = 1.0f / h;
    info2.erp = settings.m_erp;
    info2.m_J1linearAxis = block->m_linear;
    info2.m_J1angularAxis = block->m_angular;
    info2.m_J2linearAxis = block->m_worldLinear;
    info2.m_J2angularAxis = block->m_worldAngular;
    info2.rowskip = static_cast<int>(sizeof(AloneRow) / sizeof(btScalar));
    info2.m_constraintError = &block->m_fRhs;
    info2.cfm = &block->m_fCfm;
    info2.m_lowerLimit = &block->m_fLower;
    info2.m_upperLimit = &block->m_fUpper;
    info2.m_numIterations = static_cast<int>(desc.m_uiPositionIterations + desc.m_uiVelocityIterations);
    info2.m_damping = settings.m_damping;
    constraint->getInfo2(&info2);
    const btScalar breaking = constraint->getBreakingImpulseThreshold();
    for (uint32_t i = 0; i < rowCounts[c]; ++i) {
      AloneRow& row = block[i];
      row.m_fUpper = btMin(row.m_fUpper, breaking);
      row.m_fLower = btMax(row.m_fLower, -breaking);
      row.m_angularComponent = invInertia * row.m_angular;
      const btScalar diagonal = invMass * row.m_linear.dot(row.m_linear) + row.m_angularComponent.dot(row.m_angular);
      row.m_fJacobianDiagonalInverse = btFabs(diagonal) > SIMD_EPSILON ? 1.0f / diagonal : 0.0f;
      const btScalar velocity =
          row.m_linear.dot(linearVelocity + forceImpulse) + row.m_angular.dot(angularVelocity + torqueImpulse);
      row.m_fRhs = (row.m_fRhs - velocity * info2.m_damping) * row.m_fJacobianDiagonalInverse;
    }
    first += rowCounts[c];
  }

  // Sequential impulses over the rows, in their order.
  btVector3 deltaLinear = zero, deltaAngular = zero;
  const uint32_t iterations = total > 0 ? desc.m_uiPositionIterations + desc.m_uiVelocityIterations : 0;
  for (uint32_t iteration = 0; iteration < iterations; ++iteration) {
    for (uint32_t i = 0; i < total; ++i) {
      AloneRow& row = rows[i];
      btScalar delta = row.m_fRhs - row.m_fApplied * row.m_fCfm -
                       (row.m_linear.dot(deltaLinear) + row.m_angular.dot(deltaAngular)) * row.m_fJacobianDiagonalInverse;
      const btScalar sum = row.m_fApplied + delta;
      if (sum < row.m_fLower) {
        delta = row.m_fLower - row.m_fApplied;
        row.m_fApplied = row.m_fLower;
      } else if (sum > row.m_fUpper) {
        delta = row.m_fUpper - row.m_fApplied;
        row.m_fApplied = row.m_fUpper;
      } else {
        row.m_fApplied = sum;
      }
      deltaLinear += row.m_linear * (invMass * delta);
      deltaAngular += row.m_angularComponent * delta;
    }
  }

  // The solved motion, clamped as the scene clamps it, then the new pose.
  btVector3 linear = linearVelocity + deltaLinear + forceImpulse;
  btVector3 angular = angularVelocity + deltaAngular + torqueImpulse;
  const btScalar linearSpeed2 = linear.length2();
  if (linearSpeed2 > c_fMaxAloneLinearSpeed * c_fMaxAloneLinearSpeed)
    linear *= c_fMaxAloneLinearSpeed / std::sqrt(linearSpeed2);
  const btScalar limit = actor.GetMaxAngularVelocity();
  const btScalar angularSpeed2 = angular.length2();
  if (angularSpeed2 > limit * limit) angular *= limit / std::sqrt(angularSpeed2);
  rigid->setLinearVelocity(linear);
  rigid->setAngularVelocity(angular);
  btTransform pose;
  rigid->predictIntegratedTransform(h, pose);
  rigid->proceedToTransform(pose);
  rigid->clearForces();
  rigid->activate(true);
  scene->GetWorld()->updateSingleAabb(rigid);
  actor.SyncTriggerObject();
  return 0;
}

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
