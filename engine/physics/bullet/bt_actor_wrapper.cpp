#include "engine/physics/bullet/bt_actor_wrapper.h"

#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/math/transform.h"
#include "engine/physics/bullet/bt_engine_wrapper.h"
#include "engine/physics/bullet/bt_scene_wrapper.h"
#include "engine/physics/bullet/bt_shape_wrappers.h"
#include "engine/physics/bullet/bt_utility.h"
#include "engine/physics/mass_properties.h"
#include "engine/physics/owner_node.h"

namespace Arvenne::Physics {

using BtUtility::FromBt;
using BtUtility::ToBt;
using Core::LOG_PHYSIC;
using Math::Quaternion;
using Math::Vector3;

namespace {

// A child this close to the body's frame is the body's shape itself.
constexpr float c_fSameFrameTolerance = 1e-6f;
// A scale read back from a world matrix carries rounding of a few units in
// the last place: a change this small (relative) keeps the collision as it
// is, rather than rebuild it and drop its contacts on every move.
constexpr float c_fSameScaleTolerance = 1e-5f;
// Compounds with more children than this keep a tree of their children.
constexpr int c_iCompoundTreeThreshold = 8;

BtShapeWrapper* AsBt(Shape* shape) { return static_cast<BtShapeWrapper*>(shape); }

bool IsIdentity(const Quaternion& q, const Vector3& p) {
  return std::fabs(q.x) <= c_fSameFrameTolerance && std::fabs(q.y) <= c_fSameFrameTolerance &&
         std::fabs(q.z) <= c_fSameFrameTolerance && p.IsNearlyZero(c_fSameFrameTolerance);
}

bool IsSameScale(const Vector3& a, const Vector3& b) {
  const auto same = [](float x, float y) { return std::fabs(x - y) <= c_fSameScaleTolerance * std::fabs(y); };
  return same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z);
}

bool IsFiniteNonNegative(float value) { return std::isfinite(value) && value >= 0.0f; }

void LogRefused(const char* function, const char* what, const BtActorWrapper& actor) {
  QV_LOG_ERROR(LOG_PHYSIC, function, "Refused %s for the physics actor '%s'", what, actor.GetName());
}

}  // namespace

BtActorWrapper::BtActorWrapper() { m_xUserData.m_pActor = this; }

BtActorWrapper::~BtActorWrapper() { BtActorWrapper::Destroy(); }

BtSceneWrapper* BtActorWrapper::GetBtScene() const { return static_cast<BtSceneWrapper*>(GetScene()); }

BtSceneWrapper* BtActorWrapper::GetTargetScene() const {
  Scene* scene = GetScene() != nullptr ? GetScene() : GetCreationScene();
  return static_cast<BtSceneWrapper*>(scene);
}

const char* BtActorWrapper::GetName() const {
  const Graphics::GraphNode* owner = GetOwner();
  return owner != nullptr ? OwnerName(*owner) : "";
}

bool BtActorWrapper::IsSimulatedDynamic() const {
  return IsDynamic() && !IsKinematic() && !GetBodyFlag(Body::E_DISABLE_SIMULATION);
}

// ---- creation --------------------------------------------------------------------------------

int BtActorWrapper::Create(const ActorDesc* desc) {
  int result = Actor::Create(desc);
  if (result != 0) return result;
  if (m_pBody != nullptr) return 0x10000;
  const bool dynamic = desc->m_pBodyDesc != nullptr;
  _SetDynamic(dynamic);
  _SetHasBody(dynamic);

  const Math::Matrix34 world(desc->m_xGlobalPose.GetIfValid(Math::M_MATRIX_IDENTITY));
  Quaternion rotation;
  Vector3 position, scale;
  if (!BtUtility::PoseOf(world, rotation, position, scale)) {
    LogRefused("Arvenne::Physics::BtActorWrapper::Create", "a pose that is not finite or has a null axis", *this);
    return 0x10000;
  }
  m_vScale = scale;

  m_pEmptyShape = new btEmptyShape();
  btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, m_pEmptyShape, btVector3(0, 0, 0));
  info.m_linearDamping = 0.0f;
  info.m_angularDamping = 0.0f;
  m_pBody = new btRigidBody(info);
  m_pBody->setUserPointer(this);
  m_pBody->setUserIndex(E_BODY_OBJECT);
  m_pBody->setCollisionFlags(m_pBody->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
  SetPoseInternal(rotation, position, false);

  m_bCreating = true;
  result = CreateShapes(desc->m_aShapeDescs);
  m_bCreating = false;
  if (result != 0) return result;
  RebuildCollision();

  if (dynamic) {
    const BodyDesc& body = *desc->m_pBodyDesc;
    if (!SetMass(body.m_fMass) || !SetCenterOfMassOffset(body.m_vCenterOfMass)) return 0x10000;
    if (body.m_fLinearDamping != -1.0f) SetLinearDamping(body.m_fLinearDamping);
    if (body.m_fAngularDamping != -1.0f) SetAngularDamping(body.m_fAngularDamping);
    if (body.m_fMaxAngularVelocity != -1.0f) SetMaxAngularVelocity(body.m_fMaxAngularVelocity);
    if (body.m_iSolverPositionIterationCount != -1 || body.m_iSolverVelocityIterationCount != -1) {
      uint32_t positionCount, velocityCount;
      GetSolverIterationCount(positionCount, velocityCount);
      if (body.m_iSolverPositionIterationCount != -1)
        positionCount = static_cast<uint32_t>(std::max(body.m_iSolverPositionIterationCount, 1));
      if (body.m_iSolverVelocityIterationCount != -1)
        velocityCount = static_cast<uint32_t>(std::max(body.m_iSolverVelocityIterationCount, 1));
      SetSolverIterationCount(positionCount, velocityCount);
    }
    const float linearSleep = m_pBody->getLinearSleepingThreshold();
    const float angularSleep = m_pBody->getAngularSleepingThreshold();
    m_pBody->setSleepingThresholds(
        body.m_fSleepLinearVelocity != -1.0f && IsFiniteNonNegative(body.m_fSleepLinearVelocity)
            ? body.m_fSleepLinearVelocity
            : linearSleep,
        body.m_fSleepAngularVelocity != -1.0f && IsFiniteNonNegative(body.m_fSleepAngularVelocity)
            ? body.m_fSleepAngularVelocity
            : angularSleep);
    const bool kinematic = (body.m_uiFlags & BodyDesc::E_FLAG_KINEMATIC) != 0;
    if (kinematic) SetBodyFlag(Body::E_KINEMATIC, true);
    SetShapesFilterFlags(kinematic ? 3u : 2u, true);
    if ((body.m_uiFlags & BodyDesc::E_FLAG_DISABLE_GRAVITY) != 0) SetBodyFlag(Body::E_DISABLE_GRAVITY, true);
  }
  if ((desc->m_iActorFlags & ActorDesc::E_FLAG_COLLISION_DISABLED) != 0)
    SetActorFlag(E_ACTOR_FLAG_COLLISION_DISABLED, true);
  if (Scene* scene = GetCreationScene()) {
    result = AddToScene(*scene);
    if (result != 0) return result;
  }
  return 0;
}

int BtActorWrapper::CreateShape(const ShapeDesc* desc) {
  if (desc == nullptr || m_pBody == nullptr) return 0x10000;
  if (desc->m_uiKind == Shape::E_TRIANGLE_MESH && IsDynamic()) {
    QV_LOG_ERROR(LOG_PHYSIC, "Arvenne::Physics::BtActorWrapper::CreateShape",
                 "Invalid shape type (Mesh) for dynamic actor");
    return 0x10000;
  }
  const BtUtility::ShapeBuilder build = BtUtility::FindShapeBuilder(desc->m_uiKind);
  if (build == nullptr) return 0;
  if (IsDynamic() && (desc->m_uiKind == Shape::E_PLANE || desc->m_uiKind == Shape::E_HEIGHT_FIELD)) {
    QV_LOG_ERROR(LOG_PHYSIC, "Arvenne::Physics::BtActorWrapper::CreateShape",
                 "Invalid shape type (%s) for dynamic actor",
                 desc->m_uiKind == Shape::E_PLANE ? "Plane" : "HeightField");
    return 0x10000;
  }
  Shape* shape = build(*desc, *this);
  if (shape == nullptr) return 0x10000;
  shape->_SetActor(this);
  Core::StrongPtr_AddRef(shape);
  m_aShapes.push_back(shape);
  if (BtSceneWrapper* scene = GetBtScene()) scene->RegisterShape(*AsBt(shape));
  OnShapesChanged();
  return 0;
}

int BtActorWrapper::CreateShapes(const Array<ShapeDesc*, 0, Memory::OT_PhysicsLib>& descs) {
  if (descs.size() > c_iMaxShapeCount) {
    QV_LOG_ERROR(LOG_PHYSIC, "Arvenne::Physics::BtActorWrapper::CreateShapes", "Too many shapes %i", descs.size());
    return 0x10000;
  }
  const bool outer = !m_bCreating;
  m_bCreating = true;
  int result = 0;
  for (const ShapeDesc* desc : descs) {
    if (desc == nullptr) continue;
    result = CreateShape(desc);
    if (result != 0) break;
  }
  if (outer) {
    m_bCreating = false;
    OnShapesChanged();
  }
  return result;
}

int BtActorWrapper::Destroy() {
  if (m_bDestroying) return 0;
  m_bDestroying = true;
  if (Scene* scene = GetScene()) RemoveFromScene(*scene);
  Actor::Destroy();
  ReleaseJoints();
  delete m_pTriggerObject;
  m_pTriggerObject = nullptr;
  delete m_pTriggerCompound;
  m_pTriggerCompound = nullptr;
  delete m_pBody;
  m_pBody = nullptr;
  delete m_pCompound;
  m_pCompound = nullptr;
  delete m_pEmptyShape;
  m_pEmptyShape = nullptr;
  return 0;
}

// ---- scene ---------------------------------------------------------------------------------

int BtActorWrapper::AddToScene(Scene& scene) {
  if (m_pBody == nullptr) return 0x10000;
  if (GetScene() != nullptr || _IsRegistered()) {
    QV_LOG_WARNING(LOG_PHYSIC, "Arvenne::Physics::BtActorWrapper::AddToScene",
                   "The physics actor '%s' is already in a scene: not added again", GetName());
    return 0x10000;
  }
  if (!scene._AddActor(*this)) return 0x10000;
  _SetScene(&scene);
  BtSceneWrapper& bt = static_cast<BtSceneWrapper&>(scene);
  for (Shape* shape : m_aShapes) bt.RegisterShape(*AsBt(shape));
  if (IsDynamic()) ApplyGravityState();
  bt.AddActorObjects(*this);
  if (m_bHasKinematicTarget) bt.AddKinematicMove(*this);
  bt.MarkSolverIterationsDirty();
  return 0;
}

int BtActorWrapper::RemoveFromScene(Scene& scene) {
  if (GetScene() != &scene) return 0x10000;
  BtSceneWrapper& bt = static_cast<BtSceneWrapper&>(scene);
  bt.RemoveActorObjects(*this);
  for (Shape* shape : m_aShapes) bt.UnregisterShape(*AsBt(shape));
  scene._RemoveActor(*this);
  _SetScene(nullptr);
  bt.MarkSolverIterationsDirty();
  return 0;
}

// ---- the body's geometry -------------------------------------------------------------------

void BtActorWrapper::OnShapesChanged() {
  if (m_bCreating || m_bDestroying) return;
  RebuildCollision();
}

void BtActorWrapper::OnShapeFiltersChanged() {
  if (m_bCreating || m_bDestroying) return;
  RefreshSimulationGroups();
}

void BtActorWrapper::RebuildCollision() {
  if (m_pBody == nullptr) return;
  BtSceneWrapper* scene = GetBtScene();
  const Quaternion comInverse = m_qComRotation.GetConjugate();

  int bodyCount = 0, triggerCount = 0;
  BtShapeWrapper* single = nullptr;
  for (Shape* shape : m_aShapes) {
    if (AsBt(shape)->GetCollisionShape() == nullptr) continue;
    if (shape->GetFlag(Shape::E_TRIGGER)) {
      ++triggerCount;
    } else {
      ++bodyCount;
      single = AsBt(shape);
    }
  }

  // The body: nothing, one shape in the body's own frame, or a compound.
  btCollisionShape* bodyShape = m_pEmptyShape;
  btCompoundShape* compound = nullptr;
  if (bodyCount == 1) {
    const Quaternion rotation = comInverse * single->GetPoseRotation();
    const Vector3 position = Math::VectorTransform(comInverse, single->GetPosePosition() - m_vComPosition);
    if (IsIdentity(rotation, position)) bodyShape = single->GetCollisionShape();
  }
  if (bodyCount > 0 && bodyShape == m_pEmptyShape) {
    compound = new btCompoundShape(bodyCount > c_iCompoundTreeThreshold, bodyCount);
    for (Shape* shape : m_aShapes) {
      BtShapeWrapper* bt = AsBt(shape);
      if (bt->GetCollisionShape() == nullptr || shape->GetFlag(Shape::E_TRIGGER)) continue;
      const Quaternion rotation = comInverse * bt->GetPoseRotation();
      const Vector3 position = Math::VectorTransform(comInverse, bt->GetPosePosition() - m_vComPosition);
      compound->addChildShape(ToBt(rotation, position), bt->GetCollisionShape());
    }
    bodyShape = compound;
  }
  const bool inWorld = scene != nullptr && m_pBody->getBroadphaseHandle() != nullptr;
  if (inWorld) scene->RemoveActorObjects(*this);
  m_pBody->setCollisionShape(bodyShape);
  delete m_pCompound;
  m_pCompound = compound;

  // The trigger object, placed at the actor's pose.
  delete m_pTriggerCompound;
  m_pTriggerCompound = nullptr;
  if (triggerCount == 0) {
    delete m_pTriggerObject;
    m_pTriggerObject = nullptr;
  } else {
    if (m_pTriggerObject == nullptr) {
      m_pTriggerObject = new btCollisionObject();
      m_pTriggerObject->setUserPointer(this);
      m_pTriggerObject->setUserIndex(E_TRIGGER_OBJECT);
    }
    int flags = btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    flags |= IsDynamic() ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    m_pTriggerObject->setCollisionFlags(flags);
    m_pTriggerObject->forceActivationState(IsDynamic() ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    m_pTriggerCompound = new btCompoundShape(triggerCount > c_iCompoundTreeThreshold, triggerCount);
    for (Shape* shape : m_aShapes) {
      BtShapeWrapper* bt = AsBt(shape);
      if (bt->GetCollisionShape() == nullptr || !shape->GetFlag(Shape::E_TRIGGER)) continue;
      m_pTriggerCompound->addChildShape(ToBt(bt->GetPoseRotation(), bt->GetPosePosition()), bt->GetCollisionShape());
    }
    m_pTriggerObject->setCollisionShape(m_pTriggerCompound);
    SyncTriggerObject();
  }
  RefreshSimulationGroups();
  if (inWorld) scene->AddActorObjects(*this);
}

void BtActorWrapper::RefreshSimulationGroups() {
  uint32_t groups = 0;
  for (Shape* shape : m_aShapes) {
    if (shape->GetFlag(Shape::E_TRIGGER) || !shape->GetFlag(Shape::E_SIMULATION)) continue;
    groups |= 1u << (shape->GetFilterData().word0 & 31u);
  }
  if ((GetActorFlags() & E_ACTOR_FLAG_COLLISION_DISABLED) != 0) groups = 0;
  m_uiSimulationGroups = groups;
  if (BtSceneWrapper* scene = GetBtScene()) scene->RefreshActorFilters(*this);
}

void BtActorWrapper::SyncTriggerObject() {
  if (m_pTriggerObject == nullptr) return;
  Quaternion rotation;
  Vector3 position;
  GetPose(rotation, position);
  const btTransform transform = ToBt(rotation, position);
  m_pTriggerObject->setWorldTransform(transform);
  m_pTriggerObject->setInterpolationWorldTransform(transform);
}

// ---- flags -----------------------------------------------------------------------------------

void BtActorWrapper::SetActorFlag(int32_t flag, bool value) {
  Actor::SetActorFlag(flag, value);
  if ((flag & E_ACTOR_FLAG_COLLISION_DISABLED) != 0) {
    for (Shape* shape : m_aShapes) shape->SetFlag(Shape::E_SIMULATION, !value);
    RefreshSimulationGroups();
  }
}

void BtActorWrapper::SetBodyFlag(uint32_t flag, bool value) {
  Actor::SetBodyFlag(flag, value);
  if (m_pBody == nullptr || !IsDynamic()) return;
  if ((flag & Body::E_KINEMATIC) != 0) ApplyKinematicState();
  if ((flag & Body::E_DISABLE_GRAVITY) != 0) ApplyGravityState();
  if ((flag & Body::E_DISABLE_SIMULATION) != 0) {
    if (value) {
      m_pBody->setLinearVelocity(btVector3(0, 0, 0));
      m_pBody->setAngularVelocity(btVector3(0, 0, 0));
      m_pBody->forceActivationState(DISABLE_SIMULATION);
    } else {
      m_pBody->forceActivationState(IsKinematic() ? DISABLE_DEACTIVATION : ACTIVE_TAG);
      m_pBody->activate(true);
    }
  }
  if ((flag & (Body::E_KINEMATIC | Body::E_DISABLE_SIMULATION)) != 0) {
    if (BtSceneWrapper* scene = GetBtScene()) scene->RefreshActorFilters(*this);
  }
}

void BtActorWrapper::ApplyKinematicState() {
  int flags = m_pBody->getCollisionFlags();
  if (IsKinematic()) {
    m_pBody->setMassProps(0.0f, btVector3(0, 0, 0));
    flags = (flags | btCollisionObject::CF_KINEMATIC_OBJECT) & ~btCollisionObject::CF_STATIC_OBJECT;
    m_pBody->setCollisionFlags(flags);
    m_pBody->setLinearVelocity(btVector3(0, 0, 0));
    m_pBody->setAngularVelocity(btVector3(0, 0, 0));
    if (!GetBodyFlag(Body::E_DISABLE_SIMULATION)) m_pBody->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    m_pBody->setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    m_bHasKinematicTarget = false;
    ApplyMassToBody();
    if (!GetBodyFlag(Body::E_DISABLE_SIMULATION)) {
      m_pBody->forceActivationState(ACTIVE_TAG);
      m_pBody->activate(true);
    }
  }
}

void BtActorWrapper::ApplyGravityState() {
  if (m_pBody == nullptr || !IsDynamic()) return;
  if (GetBodyFlag(Body::E_DISABLE_GRAVITY)) {
    m_pBody->setFlags(m_pBody->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    m_pBody->setGravity(btVector3(0, 0, 0));
  } else {
    m_pBody->setFlags(m_pBody->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    const BtSceneWrapper* scene = GetBtScene();
    m_pBody->setGravity(scene != nullptr ? ToBt(scene->GetGravity()) : btVector3(0, 0, 0));
  }
}

// ---- mass ---------------------------------------------------------------------------------

bool BtActorWrapper::ComputeMass(float mass, const Vector3& center) {
  BodyMassBuilder builder;
  for (Shape* shape : m_aShapes) {
    if (shape->GetFlag(Shape::E_TRIGGER) || !shape->GetFlag(Shape::E_SIMULATION)) continue;
    SolidMass solid;
    if (AsBt(shape)->GetSolidMass(solid)) builder.Add(solid, AsBt(shape)->GetPoseRotation(), AsBt(shape)->GetPosePosition());
  }
  const BodyMassBuilder::Result result = builder.Compute(mass, center);
  if (!result.vInertia.IsValid() || !result.qPrincipal.IsValid()) return false;
  Quaternion rotation;
  Vector3 position;
  GetPose(rotation, position);
  m_fMass = result.fMass;
  m_vInertia = result.vInertia;
  m_qComRotation = result.qPrincipal;
  m_vComPosition = result.vCenter;
  // The actor keeps its pose; the body moves to the new centre of mass.
  SetPoseInternal(rotation, position, false);
  ApplyMassToBody();
  RebuildCollision();
  return true;
}

void BtActorWrapper::ApplyMassToBody() {
  if (m_pBody == nullptr || !IsDynamic() || IsKinematic()) return;
  m_pBody->setMassProps(m_fMass, ToBt(m_vInertia));
  m_pBody->updateInertiaTensor();
}

bool BtActorWrapper::SetMass(float mass) {
  if (m_pBody == nullptr || !IsDynamic()) return false;
  if (!std::isfinite(mass) || !(mass > 0.0f)) {
    QV_LOG_ERROR(LOG_PHYSIC, "Arvenne::Physics::BtActorWrapper::SetMass",
                 "Refused mass %g for the physics actor '%s'", mass, GetName());
    return false;
  }
  return ComputeMass(mass, m_vComPosition);
}

bool BtActorWrapper::SetCenterOfMassOffset(const Vector3& offset) {
  if (m_pBody == nullptr || !IsDynamic()) return false;
  if (!offset.IsValid()) {
    LogRefused("Arvenne::Physics::BtActorWrapper::SetCenterOfMassOffset", "a centre of mass that is not finite",
               *this);
    return false;
  }
  if (!(m_fMass > 0.0f)) return false;
  return ComputeMass(m_fMass, offset);
}

Vector3 BtActorWrapper::GetWorldCenterOfMass() const {
  return m_pBody != nullptr ? FromBt(m_pBody->getCenterOfMassPosition()) : Vector3(0.0f, 0.0f, 0.0f);
}

bool BtActorWrapper::SetCenterOfMassOrientation(const Quaternion& rotation) {
  if (m_pBody == nullptr || !IsDynamic()) return false;
  if (!rotation.IsValid() || !(rotation.SquareNorm() > 0.0f)) {
    LogRefused("Arvenne::Physics::BtActorWrapper::SetCenterOfMassOrientation",
               "an orientation that is not finite or null", *this);
    return false;
  }
  Quaternion pose;
  Vector3 position;
  GetPose(pose, position);
  m_qComRotation = rotation;
  m_qComRotation.Normalize();
  SetPoseInternal(pose, position, false);
  RebuildCollision();
  return true;
}

bool BtActorWrapper::SetInertiaTensor(const Vector3& inertia) {
  if (m_pBody == nullptr || !IsDynamic()) return false;
  if (!inertia.IsValid() || inertia.x < 0.0f || inertia.y < 0.0f || inertia.z < 0.0f) {
    LogRefused("Arvenne::Physics::BtActorWrapper::SetInertiaTensor", "an inertia that is not finite and positive",
               *this);
    return false;
  }
  m_vInertia = inertia;
  ApplyMassToBody();
  return true;
}

// ---- forces --------------------------------------------------------------------------------

namespace {

enum class Mode { Force, Impulse, VelocityChange, Acceleration };

// The engine's modes as the simulator's: 1 impulse, 2 velocity change,
// 5 acceleration, anything else force.
Mode ModeOf(Actor::ForceMode mode) {
  switch (mode) {
    case Actor::E_IMPULSE:
      return Mode::Impulse;
    case Actor::E_VELOCITY_CHANGE:
      return Mode::VelocityChange;
    case Actor::E_ACCELERATION:
      return Mode::Acceleration;
    default:
      return Mode::Force;
  }
}

}  // namespace

bool BtActorWrapper::CanTakeForce() const {
  return m_pBody != nullptr && IsDynamic() && !IsKinematic() && !GetBodyFlag(Body::E_DISABLE_SIMULATION);
}

void BtActorWrapper::Wake() {
  if (m_pBody != nullptr && IsDynamic() && !GetBodyFlag(Body::E_DISABLE_SIMULATION)) m_pBody->activate(true);
}

void BtActorWrapper::AddForce(const Vector3& force, ForceMode mode) {
  if (!CanTakeForce() || !force.IsValid()) return;
  const btVector3 f = ToBt(force);
  switch (ModeOf(mode)) {
    case Mode::Force:
      m_pBody->applyCentralForce(f);
      break;
    case Mode::Impulse:
      m_pBody->applyCentralImpulse(f);
      break;
    case Mode::VelocityChange:
      m_pBody->setLinearVelocity(m_pBody->getLinearVelocity() + f);
      break;
    case Mode::Acceleration:
      m_pBody->applyCentralForce(f * m_fMass);
      break;
  }
  Wake();
}

void BtActorWrapper::AddLocalForce(const Vector3& force, ForceMode mode) {
  Quaternion rotation;
  Vector3 position;
  GetPose(rotation, position);
  AddForce(Math::VectorTransform(rotation, force), mode);
}

void BtActorWrapper::AddForceAtPos(const Vector3& force, const Vector3& position, ForceMode mode) {
  if (!CanTakeForce() || !force.IsValid() || !position.IsValid()) return;
  const Mode simulatorMode = ModeOf(mode);
  if (simulatorMode != Mode::Force && simulatorMode != Mode::Impulse) {
    BtArvenneErrorCallback::reportError(BtArvenneErrorCallback::E_INVALID_PARAMETER,
                                        "AddForceAtPos: only force and impulse modes act at a position", __FILE__,
                                        __LINE__);
    return;
  }
  const btVector3 relative = ToBt(position) - m_pBody->getCenterOfMassPosition();
  if (simulatorMode == Mode::Force)
    m_pBody->applyForce(ToBt(force), relative);
  else
    m_pBody->applyImpulse(ToBt(force), relative);
  Wake();
}

void BtActorWrapper::AddForceAtLocalPos(const Vector3& force, const Vector3& position, ForceMode mode) {
  Quaternion rotation;
  Vector3 origin;
  GetPose(rotation, origin);
  AddForceAtPos(force, Math::VectorTransform(rotation, position) + origin, mode);
}

void BtActorWrapper::AddLocalForceAtLocalPos(const Vector3& force, const Vector3& position, ForceMode mode) {
  Quaternion rotation;
  Vector3 origin;
  GetPose(rotation, origin);
  AddForceAtPos(Math::VectorTransform(rotation, force), Math::VectorTransform(rotation, position) + origin, mode);
}

void BtActorWrapper::AddLocalForceAtPos(const Vector3& force, const Vector3& position, ForceMode mode) {
  Quaternion rotation;
  Vector3 origin;
  GetPose(rotation, origin);
  AddForceAtPos(Math::VectorTransform(rotation, force), position, mode);
}

void BtActorWrapper::AddTorque(const Vector3& torque, ForceMode mode) {
  if (!CanTakeForce() || !torque.IsValid()) return;
  const btVector3 t = ToBt(torque);
  switch (ModeOf(mode)) {
    case Mode::Force:
      m_pBody->applyTorque(t);
      break;
    case Mode::Impulse:
      m_pBody->applyTorqueImpulse(t);
      break;
    case Mode::VelocityChange:
      m_pBody->setAngularVelocity(m_pBody->getAngularVelocity() + t);
      break;
    case Mode::Acceleration:
      m_pBody->applyTorque(m_pBody->getInvInertiaTensorWorld().inverse() * t);
      break;
  }
  Wake();
}

void BtActorWrapper::ClearForces() {
  if (m_pBody != nullptr) m_pBody->clearForces();
}

// ---- velocities ----------------------------------------------------------------------------

Vector3 BtActorWrapper::GetLinearVelocity() const {
  return m_pBody != nullptr ? FromBt(m_pBody->getLinearVelocity()) : Vector3(0.0f, 0.0f, 0.0f);
}

Vector3 BtActorWrapper::GetAngularVelocity() const {
  return m_pBody != nullptr ? FromBt(m_pBody->getAngularVelocity()) : Vector3(0.0f, 0.0f, 0.0f);
}

bool BtActorWrapper::SetLinearVelocity(const Vector3& velocity) {
  if (m_pBody == nullptr || !IsDynamic() || GetBodyFlag(Body::E_DISABLE_SIMULATION)) return false;
  if (!velocity.IsValid()) {
    LogRefused("Arvenne::Physics::BtActorWrapper::SetLinearVelocity", "a velocity that is not finite", *this);
    return false;
  }
  m_pBody->setLinearVelocity(ToBt(velocity));
  Wake();
  return true;
}

bool BtActorWrapper::SetAngularVelocity(const Vector3& velocity) {
  if (m_pBody == nullptr || !IsDynamic() || GetBodyFlag(Body::E_DISABLE_SIMULATION)) return false;
  if (!velocity.IsValid()) {
    LogRefused("Arvenne::Physics::BtActorWrapper::SetAngularVelocity", "a velocity that is not finite", *this);
    return false;
  }
  m_pBody->setAngularVelocity(ToBt(velocity));
  Wake();
  return true;
}

void BtActorWrapper::SetMaxAngularVelocity(float velocity) {
  if (!IsFiniteNonNegative(velocity)) {
    LogRefused("Arvenne::Physics::BtActorWrapper::SetMaxAngularVelocity", "a speed that is not finite and positive",
               *this);
    return;
  }
  m_fMaxAngularVelocity = velocity;
}

void BtActorWrapper::SetSleepThreshold(float threshold) {
  if (m_pBody == nullptr || !IsFiniteNonNegative(threshold)) return;
  m_pBody->setSleepingThresholds(threshold, m_pBody->getAngularSleepingThreshold());
}

float BtActorWrapper::GetSleepThreshold() const {
  return m_pBody != nullptr ? m_pBody->getLinearSleepingThreshold() : 0.0f;
}

void BtActorWrapper::SetLinearDamping(float damping) {
  if (!IsFiniteNonNegative(damping)) {
    LogRefused("Arvenne::Physics::BtActorWrapper::SetLinearDamping", "a damping that is not finite and positive",
               *this);
    return;
  }
  m_fLinearDamping = damping;
}

void BtActorWrapper::SetAngularDamping(float damping) {
  if (!IsFiniteNonNegative(damping)) {
    LogRefused("Arvenne::Physics::BtActorWrapper::SetAngularDamping", "a damping that is not finite and positive",
               *this);
    return;
  }
  m_fAngularDamping = damping;
}

void BtActorWrapper::ApplyDamping(float dt) {
  if (m_pBody == nullptr || !IsSimulatedDynamic() || !m_pBody->isActive()) return;
  if (m_fLinearDamping > 0.0f) m_pBody->setLinearVelocity(m_pBody->getLinearVelocity() / (1.0f + dt * m_fLinearDamping));
  if (m_fAngularDamping > 0.0f)
    m_pBody->setAngularVelocity(m_pBody->getAngularVelocity() / (1.0f + dt * m_fAngularDamping));
}

Vector3 BtActorWrapper::GetPointVelocity(const Vector3& position) const {
  if (m_pBody == nullptr || !IsDynamic()) return {0.0f, 0.0f, 0.0f};
  return FromBt(m_pBody->getVelocityInLocalPoint(ToBt(position) - m_pBody->getCenterOfMassPosition()));
}

Vector3 BtActorWrapper::GetLocalPointVelocity(const Vector3& position) const {
  Quaternion rotation;
  Vector3 origin;
  GetPose(rotation, origin);
  return GetPointVelocity(Math::VectorTransform(rotation, position) + origin);
}

// ---- sleep ------------------------------------------------------------------------------------

bool BtActorWrapper::IsSleeping() const { return m_pBody != nullptr && IsDynamic() && !m_pBody->isActive(); }

void BtActorWrapper::ApplySleepRequest() {
  if (m_pBody != nullptr && IsDynamic() && !GetBodyFlag(Body::E_DISABLE_SIMULATION)) {
    if (GetSleepFlag() == E_SLEEP) {
      m_pBody->setLinearVelocity(btVector3(0, 0, 0));
      m_pBody->setAngularVelocity(btVector3(0, 0, 0));
      m_pBody->setActivationState(ISLAND_SLEEPING);
    } else if (GetSleepFlag() == E_WAKE_UP) {
      m_pBody->activate(true);
    }
  }
  SetSleepRequest(E_SLEEP_NONE);
}

// ---- filter words --------------------------------------------------------------------------

void BtActorWrapper::SetContactReportFlags(uint32_t flags) {
  for (Shape* shape : m_aShapes) {
    FilterData data = shape->GetFilterData();
    data.word2 = flags;
    shape->SetFilterData(data);
  }
}

uint32_t BtActorWrapper::GetContactReportFlags() const {
  return m_aShapes.empty() ? 0u : m_aShapes[0]->GetFilterData().word2;
}

void BtActorWrapper::SetCollisionGroup(int group) {
  const bool outer = !m_bCreating;
  m_bCreating = true;
  for (Shape* shape : m_aShapes) {
    FilterData data = shape->GetFilterData();
    data.word0 = static_cast<uint32_t>(group);
    shape->SetFilterData(data);
  }
  if (outer) {
    m_bCreating = false;
    RefreshSimulationGroups();
  }
}

void BtActorWrapper::SetMaterialMask(uint32_t mask) {
  for (Shape* shape : m_aShapes) {
    FilterData data = shape->GetFilterData();
    data.word1 = mask;
    shape->SetFilterData(data);
  }
}

void BtActorWrapper::SetMaterial(Material* material) {
  for (Shape* shape : m_aShapes) shape->SetMaterials(&material, material != nullptr ? 1 : 0);
}

void BtActorWrapper::SetShapesFilterFlags(uint32_t bits, bool value) {
  for (Shape* shape : m_aShapes) {
    FilterData data = shape->GetFilterData();
    data.word3 = value ? (data.word3 | bits) : (data.word3 & ~bits);
    shape->SetFilterData(data);
  }
}

bool BtActorWrapper::Raycast(RaycastHit& hit, const Math::Ray& ray) const {
  bool found = false;
  for (Shape* shape : m_aShapes) {
    RaycastHit candidate;
    if (!shape->RaycastShape(ray, candidate)) continue;
    if (!found || candidate.m_fDistance < hit.m_fDistance) {
      hit = candidate;
      found = true;
    }
  }
  return found;
}

// ---- pose ---------------------------------------------------------------------------------

void BtActorWrapper::GetPose(Quaternion& rotation, Vector3& position) const {
  if (m_pBody == nullptr) {
    rotation = {0.0f, 0.0f, 0.0f, 1.0f};
    position = {0.0f, 0.0f, 0.0f};
    return;
  }
  Quaternion bodyRotation;
  Vector3 bodyPosition;
  BtUtility::FromBt(m_pBody->getWorldTransform(), bodyRotation, bodyPosition);
  rotation = bodyRotation * m_qComRotation.GetConjugate();
  position = bodyPosition - Math::VectorTransform(rotation, m_vComPosition);
}

void BtActorWrapper::SetPoseInternal(const Quaternion& rotation, const Vector3& position, bool wake) {
  if (m_pBody == nullptr) return;
  const Quaternion bodyRotation = rotation * m_qComRotation;
  const btTransform transform = ToBt(bodyRotation, position + Math::VectorTransform(rotation, m_vComPosition));
  m_pBody->setWorldTransform(transform);
  m_pBody->setInterpolationWorldTransform(transform);
  m_bHasKinematicTarget = false;
  SyncTriggerObject();
  if (BtSceneWrapper* scene = GetBtScene()) {
    scene->UpdateBounds(m_pBody);
    if (m_pTriggerObject != nullptr) scene->UpdateBounds(m_pTriggerObject);
  }
  if (wake) Wake();
}

bool BtActorWrapper::ChangeWorldScale(const Vector3& scale) {
  if (IsSameScale(scale, m_vScale)) return false;
  m_vScale = scale;
  const bool outer = !m_bCreating;
  m_bCreating = true;
  for (Shape* shape : m_aShapes) shape->SetLocalScale(scale);
  if (outer) {
    m_bCreating = false;
    RebuildCollision();
  }
  return true;
}

Math::Matrix34 BtActorWrapper::GetWorldMatrixDirectly() const {
  Quaternion rotation;
  Vector3 position;
  GetPose(rotation, position);
  return Math::Matrix34(position, rotation, m_vScale);
}

bool BtActorWrapper::SetWorldMatrixDirectly(const Math::Matrix34& world, bool wake) {
  Quaternion rotation;
  Vector3 position, scale;
  if (m_pBody == nullptr || !BtUtility::PoseOf(world, rotation, position, scale)) {
    LogRefused("Arvenne::Physics::BtActorWrapper::SetWorldMatrixDirectly",
               "a world matrix that is not finite or has a null axis", *this);
    return false;
  }
  SetPoseInternal(rotation, position, wake);
  ChangeWorldScale(scale);
  return true;
}

Vector3 BtActorWrapper::GetWorldPositionDirectly() const {
  Quaternion rotation;
  Vector3 position;
  GetPose(rotation, position);
  return position;
}

bool BtActorWrapper::SetWorldPositionDirectly(const Vector3& position, bool wake) {
  if (m_pBody == nullptr || !position.IsValid()) {
    LogRefused("Arvenne::Physics::BtActorWrapper::SetWorldPositionDirectly", "a position that is not finite", *this);
    return false;
  }
  Quaternion rotation;
  Vector3 current;
  GetPose(rotation, current);
  SetPoseInternal(rotation, position, wake);
  return true;
}

Quaternion BtActorWrapper::GetWorldOrientationDirectly() const {
  Quaternion rotation;
  Vector3 position;
  GetPose(rotation, position);
  return rotation;
}

bool BtActorWrapper::SetWorldOrientationDirectly(const Quaternion& rotation, bool wake) {
  if (m_pBody == nullptr || !rotation.IsValid() || !(rotation.SquareNorm() > 0.0f)) {
    LogRefused("Arvenne::Physics::BtActorWrapper::SetWorldOrientationDirectly",
               "an orientation that is not finite or null", *this);
    return false;
  }
  Quaternion current;
  Vector3 position;
  GetPose(current, position);
  Quaternion normalised = rotation;
  normalised.Normalize();
  SetPoseInternal(normalised, position, wake);
  return true;
}

bool BtActorWrapper::SetWorldTRSDirectly(const Vector3& position, const Quaternion& rotation, const Vector3& scale,
                                         bool wake) {
  const bool scaleValid = scale.IsValid() && scale.x > 0.0f && scale.y > 0.0f && scale.z > 0.0f;
  if (m_pBody == nullptr || !position.IsValid() || !rotation.IsValid() || !(rotation.SquareNorm() > 0.0f) ||
      !scaleValid) {
    LogRefused("Arvenne::Physics::BtActorWrapper::SetWorldTRSDirectly", "a pose that is not finite", *this);
    return false;
  }
  Quaternion normalised = rotation;
  normalised.Normalize();
  SetPoseInternal(normalised, position, wake);
  ChangeWorldScale(scale);
  return true;
}

void BtActorWrapper::MoveWorldTRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale,
                                  bool directly) {
  if (!IsKinematic()) {
    if (!SetWorldTRSDirectly(position, rotation, scale, true)) return;
  } else {
    const bool scaleValid = scale.IsValid() && scale.x > 0.0f && scale.y > 0.0f && scale.z > 0.0f;
    if (m_pBody == nullptr || !position.IsValid() || !rotation.IsValid() || !(rotation.SquareNorm() > 0.0f) ||
        !scaleValid) {
      LogRefused("Arvenne::Physics::BtActorWrapper::MoveWorldTRS", "a pose that is not finite", *this);
      return;
    }
    m_qKinematicRotation = rotation;
    m_qKinematicRotation.Normalize();
    m_vKinematicPosition = position;
    ChangeWorldScale(scale);
    if (!m_bHasKinematicTarget) {
      m_bHasKinematicTarget = true;
      if (BtSceneWrapper* scene = GetBtScene()) scene->AddKinematicMove(*this);
    }
  }
  if (!directly) {
    if (Graphics::GraphNode* owner = GetOwner()) OwnerSetWorldMatrix(*owner, Math::Matrix34(position, rotation, scale));
  }
}

void BtActorWrapper::MoveWorldMatrix(const Math::Matrix34& world, bool directly) {
  Quaternion rotation;
  Vector3 position, scale;
  if (!BtUtility::PoseOf(world, rotation, position, scale)) {
    LogRefused("Arvenne::Physics::BtActorWrapper::MoveWorldMatrix", "a world matrix that is not finite", *this);
    return;
  }
  MoveWorldTRS(position, rotation, scale, directly);
}

void BtActorWrapper::MoveWorldPosition(const Vector3& position, bool directly) {
  const Quaternion rotation = m_bHasKinematicTarget ? m_qKinematicRotation : GetWorldOrientationDirectly();
  MoveWorldTRS(position, rotation, m_vScale, directly);
}

void BtActorWrapper::MoveWorldOrientation(const Quaternion& rotation, bool directly) {
  const Vector3 position = m_bHasKinematicTarget ? m_vKinematicPosition : GetWorldPositionDirectly();
  MoveWorldTRS(position, rotation, m_vScale, directly);
}

void BtActorWrapper::ApplyKinematicTarget() {
  if (!m_bHasKinematicTarget || m_pBody == nullptr) return;
  m_bHasKinematicTarget = false;
  if (!IsKinematic()) return;
  // Only the current transform moves: the step derives the body's velocity
  // from where it was (its interpolation transform) to the target.
  const Quaternion bodyRotation = m_qKinematicRotation * m_qComRotation;
  m_pBody->setWorldTransform(
      ToBt(bodyRotation, m_vKinematicPosition + Math::VectorTransform(m_qKinematicRotation, m_vComPosition)));
}

// ---- solver ---------------------------------------------------------------------------------

void BtActorWrapper::GetSolverIterationCount(uint32_t& position, uint32_t& velocity) const {
  position = m_uiPositionIterations;
  velocity = m_uiVelocityIterations;
}

void BtActorWrapper::SetSolverIterationCount(uint32_t position, uint32_t velocity) {
  m_uiPositionIterations = std::clamp(position, 1u, 255u);
  m_uiVelocityIterations = std::clamp(velocity, 1u, 255u);
  if (BtSceneWrapper* scene = GetBtScene()) scene->MarkSolverIterationsDirty();
}

}  // namespace Arvenne::Physics
