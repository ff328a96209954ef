#include "racing/vehicle/vehicle_drive_binding.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/math/matrix.h"
#include "engine/math/quaternion.h"
#include "engine/memory/memory.h"
#include "engine/physics/physics_actor.h"
#include "engine/physics/physics_row_constraint.h"
#include "engine/physics/physics_scene.h"
#include "engine/physics/physics_shape.h"
#include "racing/vehicledrive/vehicle_constraint.h"

namespace Arvenne::Racing {

namespace {

Math::Matrix34 MatrixOf(const PxVehicleTransform& pose) {
  Math::Matrix34 m(pose.q);
  m.SetTranslation(pose.p.x, pose.p.y, pose.p.z);
  return m;
}

Physics::Actor* ActorOf(const void* handle) { return static_cast<Physics::Actor*>(const_cast<void*>(handle)); }

}  // namespace

// ---- Chassis ---------------------------------------------------------------------

PxVehicleTransform Tz5ChassisBody::getGlobalPose() const {
  return {m_rActor.GetWorldOrientationDirectly(), m_rActor.GetWorldPositionDirectly()};
}

PxVehicleTransform Tz5ChassisBody::getCMassLocalPose() const {
  return {m_rActor.GetCenterOfMassOrientation(), m_rActor.GetCenterOfMassOffset()};
}

float Tz5ChassisBody::getMass() const { return m_rActor.GetMass(); }

Math::Vector3 Tz5ChassisBody::getMassSpaceInertiaTensor() const { return m_rActor.GetInertiaTensor(); }

Math::Vector3 Tz5ChassisBody::getLinearVelocity() const { return m_rActor.GetLinearVelocity(); }

Math::Vector3 Tz5ChassisBody::getAngularVelocity() const { return m_rActor.GetAngularVelocity(); }

bool Tz5ChassisBody::isSleeping() const { return m_rActor.IsSleeping(); }

bool Tz5ChassisBody::isKinematic() const { return m_rActor.IsKinematic(); }

bool Tz5ChassisBody::isSimulationDisabled() const {
  return m_rActor.GetBodyFlag(Physics::Body::E_DISABLE_SIMULATION);
}

void Tz5ChassisBody::resetMotion() {
  const Math::Vector3 zero(0.0f, 0.0f, 0.0f);
  m_rActor.SetLinearVelocity(zero);
  m_rActor.SetAngularVelocity(zero);
  m_rActor.ClearForces();
}

void Tz5ChassisBody::setShapeLocalPose(uint32_t shapeIndex, const PxVehicleTransform& pose) {
  if (shapeIndex >= static_cast<uint32_t>(m_rActor.ShapeCount()) || !pose.isFinite()) {
    QV_LOG_ERROR(Core::LOG_PHYSIC, "Tz5ChassisBody::setShapeLocalPose",
                 "Wheel shape %u: the chassis has %d shapes (or the pose is not finite); the pose is not set",
                 shapeIndex, m_rActor.ShapeCount());
    return;
  }
  m_rActor.GetShape(shapeIndex)->SetLocalPose(MatrixOf(pose));
}

// ---- Wheel rays --------------------------------------------------------------------

PxVehicleQueryFilterData Tz5WheelQueryFilter::Make(uint32_t blockingGroups, uint32_t touchingGroups,
                                                   uint32_t materialMask, uint32_t movingIgnoredGroups) {
  PxVehicleQueryFilterData data;
  data.m_auiWords[0] = blockingGroups;
  data.m_auiWords[1] = touchingGroups;
  data.m_auiWords[2] = materialMask;
  data.m_auiWords[3] = movingIgnoredGroups;
  return data;
}

namespace {

void CopyHit(const Physics::RaycastHit& from, uint16_t flags, PxVehicleRaycastHit& to) {
  to = PxVehicleRaycastHit();
  to.m_pActor = from.m_pActor;
  to.m_pShape = from.m_pShape;
  to.m_uiFaceIndex = from.m_uiFaceIndex;
  to.m_uiFlags = flags;
  to.m_position = from.m_vPosition;
  to.m_normal = from.m_vNormal;
  to.m_fDistance = from.m_fDistance;
}

}  // namespace

void Tz5WheelRaySource::raycast(const PxVehicleWheelRay& ray, PxVehicleRaycastResult& result) {
  // A new batch: the touching hits of the previous one are no longer read.
  if (m_bExecuted) {
    m_uiTouchCount = 0;
    m_bExecuted = false;
  }
  ++m_uiRays;
  result = PxVehicleRaycastResult();
  const uint32_t* words = ray.m_filterData.m_auiWords;
  const uint32_t blocking = words[0], touching = words[1] & ~words[0];
  if ((blocking | touching) == 0) return;
  const uint32_t types = ray.m_uiQueryFlags & Physics::E_ALL_SHAPES;
  const auto shapes = static_cast<Physics::ShapesType>(types != 0 ? types : Physics::E_ALL_SHAPES);
  const uint32_t materials = words[2] != 0 ? words[2] : Physics::c_uiAnyMaterial;

  Physics::RaycastHit hits[c_uiMaxCandidates];
  const uint32_t count = m_rScene.Raycast(hits, static_cast<int>(c_uiMaxCandidates),
                                          Math::Ray(ray.m_origin, ray.m_direction, ray.m_fLength), shapes,
                                          blocking | touching, materials);
  // Candidates the car sees at all, split into blocking and touching ones.
  bool seen[c_uiMaxCandidates];
  int block = -1;
  for (uint32_t i = 0; i < count; ++i) {
    const Physics::RaycastHit& hit = hits[i];
    const uint32_t group = 1u << (hit.m_uiGroup & 31);
    const bool moving =
        hit.m_pShape != nullptr && (hit.m_pShape->GetFilterData().word3 & Tz5WheelQueryFilter::c_uiMovingBodyFlag) != 0;
    seen[i] = hit.m_pActor != m_pChassis && !(moving && (words[3] & group) != 0);
    if (!seen[i] || (blocking & group) == 0) continue;
    if (block < 0 || hit.m_fDistance < hits[block].m_fDistance) block = static_cast<int>(i);
  }
  if (block >= 0) {
    CopyHit(hits[block], ray.m_uiHitFlags, result.m_block);
    result.m_bHasBlock = 1;
  }

  // Touching hits in front of the block, nearest first.
  uint32_t order[c_uiMaxCandidates];
  uint32_t touches = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const Physics::RaycastHit& hit = hits[i];
    if (!seen[i] || (touching & (1u << (hit.m_uiGroup & 31))) == 0) continue;
    if (block >= 0 && !(hit.m_fDistance < hits[block].m_fDistance)) continue;
    uint32_t at = touches++;
    for (; at > 0 && hits[order[at - 1]].m_fDistance > hit.m_fDistance; --at) order[at] = order[at - 1];
    order[at] = i;
  }
  uint32_t keep = ray.m_uiMaxTouches < PxVehicleWheelRay::c_uiMaxTouches ? ray.m_uiMaxTouches
                                                                           : PxVehicleWheelRay::c_uiMaxTouches;
  if (touches < keep) keep = touches;
  if (keep > c_uiMaxTouchesPerBatch - m_uiTouchCount) keep = c_uiMaxTouchesPerBatch - m_uiTouchCount;
  if (keep == 0) return;
  PxVehicleRaycastHit* stored = m_aTouches + m_uiTouchCount;
  for (uint32_t k = 0; k < keep; ++k) CopyHit(hits[order[k]], ray.m_uiHitFlags, stored[k]);
  m_uiTouchCount += keep;
  result.m_pTouches = stored;
  result.m_uiNbTouches = keep;
}

const void* Tz5WheelRaySource::getMaterial(const void* shape, uint32_t faceIndex) const {
  const auto* s = static_cast<const Physics::Shape*>(shape);
  if (s == nullptr) return nullptr;
  return faceIndex == c_uiFirstMaterial ? s->GetMaterial() : s->GetFaceMaterial(faceIndex);
}

PxVehicleActorKind Tz5WheelRaySource::getActorKind(const void* actor) const {
  const Physics::Actor* a = ActorOf(actor);
  if (a == nullptr || !a->IsDynamic()) return PxVehicleActorKind::eSTATIC;
  return a->IsKinematic() ? PxVehicleActorKind::eKINEMATIC : PxVehicleActorKind::eDYNAMIC;
}

Math::Vector3 Tz5WheelRaySource::getPointVelocity(const void* actor, const Math::Vector3& point) const {
  const Physics::Actor* a = ActorOf(actor);
  if (a == nullptr || !a->IsDynamic()) return {0.0f, 0.0f, 0.0f};
  return a->GetPointVelocity(point);
}

void Tz5WheelRaySource::addForceAtPosition(const void* actor, const Math::Vector3& force,
                                           const Math::Vector3& position) {
  Physics::Actor* a = ActorOf(actor);
  if (a == nullptr || !a->IsDynamic() || a->IsKinematic()) return;
  a->AddForceAtPos(force, position, Physics::Actor::E_FORCE);
}

// ---- Rows ------------------------------------------------------------------------

namespace {

// One block's constraint connector held by a row constraint on the chassis.
// It frees itself when the constraint goes.
class DriveConstraintLink final : public PxVehicleConstraintLink, public Physics::RowConstraintSource {
 public:
  explicit DriveConstraintLink(PxVehicleConstraintShader& shader) : m_rShader(shader) {}
  ~DriveConstraintLink() override = default;

  bool Bind(Physics::Actor& chassis) {
    m_pConstraint = Physics::RowConstraint::Create(chassis, *this);
    return m_pConstraint != nullptr;
  }

  Physics::RowConstraint* GetConstraint() const { return m_pConstraint; }
  void markDirty() override { m_pConstraint->MarkDirty(); }
  void release() override { m_pConstraint->Release(); }

  uint32_t BuildRows(const Math::Matrix34& centerOfMassPose, Physics::ConstraintRow (&rows)[c_uiMaxRows]) override {
    const PxVehicleTransform pose(Math::Quaternion(centerOfMassPose), centerOfMassPose.GetTranslation());
    PxVehicleConstraintRow built[PxVehicleConstraintShader::c_uiMaxRows];
    const uint32_t count = m_rShader.buildRows(pose, built);
    for (uint32_t i = 0; i < count; ++i) {
      const PxVehicleConstraintRow& from = built[i];
      Physics::ConstraintRow& to = rows[i];
      to.m_vLinear = from.m_linear;
      to.m_vAngular = from.m_angular;
      to.m_fGeometricError = from.m_fGeometricError;
      to.m_fVelocityTarget = from.m_fVelocityTarget;
      to.m_fMinImpulse = from.m_fMinImpulse;
      to.m_fMaxImpulse = from.m_fMaxImpulse;
      to.m_fStiffness = from.m_fStiffness;
      to.m_fDamping = from.m_fDamping;
      to.m_uiFlags = 0;
      if (from.m_uiFlags & PxVehicleConstraintRow::eSPRING) to.m_uiFlags |= Physics::ConstraintRow::E_SPRING;
      if (from.m_uiFlags & PxVehicleConstraintRow::eACCELERATION_SPRING)
        to.m_uiFlags |= Physics::ConstraintRow::E_ACCELERATION_SPRING;
    }
    return count;
  }

  void OnRowConstraintRelease() override {
    // The last release frees the drive and the connector with it: nothing of
    // either is touched afterwards.
    PxVehicleConstraintShader& shader = m_rShader;
    shader.attachLink(nullptr);
    delete this;
    shader.onConstraintRelease();
  }

 private:
  PxVehicleConstraintShader& m_rShader;
  Physics::RowConstraint* m_pConstraint = nullptr;
};

}  // namespace

int SetupDrive4WOnActor(PxVehicleDrive4W* drive, Tz5WheelRaySource* raySource, Tz5ChassisBody* chassis,
                        const PxVehicleWheelsSimData& wheelsSimData, const PxVehicleDriveSimData4W& driveSimData,
                        uint32_t nonDrivenWheelCount, PxVehicleDriveHooks* hooks, void* hookUser) {
  const int result =
      setupDrive4W(drive, raySource, chassis, wheelsSimData, driveSimData, nonDrivenWheelCount, hooks, hookUser);
  if (result != c_iResultOk) return result;
  for (uint32_t b = 0; b < drive->m_wheelsDynData.m_uiNbWheels4; ++b) {
    PxVehicleConstraintShader& shader = *drive->m_wheelsDynData.m_pWheels4DynData[b].m_pVehicleConstraints;
    if (shader.getLink() != nullptr) continue;
    auto* link = new DriveConstraintLink(shader);
    if (!link->Bind(chassis->GetActor())) {
      // Never bound: no release will come for it.
      delete link;
      QV_LOG_ERROR(Core::LOG_PHYSIC, "SetupDrive4WOnActor",
                   "The chassis actor takes no constraint (not a dynamic actor in a scene): wheel block %u has no "
                   "suspension-limit or sticky-tyre rows",
                   b);
      return c_iResultFail;
    }
    shader.attachLink(link);
    link->markDirty();
  }
  return c_iResultOk;
}

uint32_t GetDriveRowConstraints(const PxVehicleDrive4W& drive, Physics::RowConstraint** out, uint32_t capacity) {
  uint32_t count = 0;
  for (uint32_t b = 0; b < drive.m_wheelsDynData.m_uiNbWheels4 && count < capacity; ++b) {
    const PxVehicleConstraintShader* shader = drive.m_wheelsDynData.m_pWheels4DynData[b].m_pVehicleConstraints;
    const auto* link = shader != nullptr ? dynamic_cast<const DriveConstraintLink*>(shader->getLink()) : nullptr;
    if (link != nullptr && link->GetConstraint() != nullptr) out[count++] = link->GetConstraint();
  }
  return count;
}

// ---- Post-step -------------------------------------------------------------------

namespace {

bool Finite(const Math::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void LogSkipped(const char* what) {
  QV_LOG_ERROR(Core::LOG_PHYSIC, "ApplyDrivePostStep", "The drive asked for a %s that is not finite; it is skipped",
               what);
}

}  // namespace

int ApplyDrivePostStep(PxVehicleDrive4W& drive, Physics::Actor& chassis) {
  PxVehicleDrivePostStepRequest& post = drive.m_postStep;
  int result = c_iResultOk;
  const auto skip = [&result](const char* what) {
    LogSkipped(what);
    result = c_iResultFail;
  };
  const Math::Vector3 zero(0.0f, 0.0f, 0.0f);
  if (!chassis.IsSleeping() || post.m_uiWakeUp) {
    if (getVehicleModelGlobals().m_uiUpdateMode == c_uiVehicleUpdateVelocityChange) {
      if (Finite(post.m_newLinearVelocity))
        chassis.SetLinearVelocity(post.m_newLinearVelocity);
      else
        skip("linear velocity");
      if (Finite(post.m_newAngularVelocity))
        chassis.SetAngularVelocity(post.m_newAngularVelocity);
      else
        skip("angular velocity");
    } else {
      if (!Finite(post.m_linearAcceleration))
        skip("linear acceleration");
      else if (!(post.m_linearAcceleration == zero))
        chassis.AddForce(post.m_linearAcceleration, Physics::Actor::E_ACCELERATION);
      if (!Finite(post.m_angularAcceleration))
        skip("angular acceleration");
      else if (!(post.m_angularAcceleration == zero))
        chassis.AddTorque(post.m_angularAcceleration, Physics::Actor::E_ACCELERATION);
    }
  }
  if (post.m_uiPositionRequest) {
    post.m_uiPositionRequest = 0;
    if (Finite(post.m_requestedPosition)) {
      Math::Matrix34 pose(Math::Quaternion(0.0f, 0.0f, 0.0f, 1.0f));
      pose.SetTranslation(post.m_requestedPosition.x, post.m_requestedPosition.y, post.m_requestedPosition.z);
      chassis.SetWorldMatrixDirectly(pose, false);
    } else {
      skip("position");
    }
  }
  if (post.m_uiWakeUp) {
    chassis.RequestSleep(false);
    chassis.ApplySleepRequest();
  }
  return result;
}

}  // namespace Arvenne::Racing
