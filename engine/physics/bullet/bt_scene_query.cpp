// The scene queries of BtSceneWrapper: rays, sphere and capsule sweeps,
// sphere and capsule overlaps.
//
// Bullet filters a query per collision object; the engine filters per shape
// (group and surface mask) and, on height fields, per triangle. So the
// queries walk the broadphase trees themselves and test each shape of each
// candidate actor on its own:
// - rays use the shapes' exact ray tests, which skip refused triangles and
//   go on to the next one;
// - sweeps first ask whether the volume already overlaps the shape at its
//   start (a hit at distance 0: Bullet's casts miss what they start in),
//   else cast Bullet's convex shapes against each shape's geometry and drop
//   refused triangles in the result callback;
// - overlaps ask Bullet's collision algorithms for a contact.
// Bullet's broadphase ray test keeps one traversal stack for all callers,
// which concurrent readers would share; every query here has its own stack
// on the call stack. Sweeps and overlaps go through Bullet's collision
// algorithms, whose pools are not made for several threads: they take the
// scene's query mutex.
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "engine/core/log.h"
#include "engine/math/transform.h"
#include "engine/physics/bullet/bt_actor_wrapper.h"
#include "engine/physics/bullet/bt_scene_wrapper.h"
#include "engine/physics/bullet/bt_shape_wrappers.h"
#include "engine/physics/bullet/bt_utility.h"
#include "engine/physics/physics_material.h"

namespace Arvenne::Physics {

using BtUtility::FromBt;
using BtUtility::ToBt;
using Core::LOG_PHYSIC;
using Math::Quaternion;
using Math::Vector3;

namespace {

constexpr int c_iStackSize = 256;
constexpr int c_iMaxSweepHits = 16;

BtQueryFilter MakeFilter(ShapesType type, uint32_t groupMask, uint32_t materialMask) {
  BtQueryFilter filter;
  filter.uiShapesType = static_cast<uint32_t>(type);
  filter.uiGroupMask = groupMask;
  filter.uiMaterialMask = materialMask;
  filter.bAnyMaterial = materialMask == c_uiAnyMaterial;
  return filter;
}

// The faces whose index means something to the caller.
bool HasFaces(const BtShapeWrapper& shape) {
  return shape.GetKind() == Shape::E_HEIGHT_FIELD || shape.GetKind() == Shape::E_TRIANGLE_MESH;
}

// Walks the shapes of the actors whose collision objects a traversal meets:
// the actor must be of a wanted kind (static, dynamic), the shape must take
// queries, belong to that object (triggers live in the trigger object) and
// pass the filter's shape test.
class ShapeVisitor : public btDbvt::ICollide {
 public:
  explicit ShapeVisitor(const BtQueryFilter& filter) : m_xFilter(filter) {}

  void Process(const btDbvtNode* leaf) override {
    if (m_bDone) return;
    const auto* proxy = static_cast<const btBroadphaseProxy*>(leaf->data);
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const auto* actor = object != nullptr ? static_cast<const BtActorWrapper*>(object->getUserPointer()) : nullptr;
    if (actor == nullptr) return;
    const uint32_t kind = actor->IsDynamic() ? E_DYNAMIC_SHAPES : E_STATIC_SHAPES;
    if ((m_xFilter.uiShapesType & kind) == 0) return;
    const bool triggerObject = object->getUserIndex() == BtActorWrapper::E_TRIGGER_OBJECT;
    bool posed = false;
    Quaternion rotation;
    Vector3 position;
    for (Shape* shape : actor->GetShapes()) {
      if (!shape->GetFlag(Shape::E_SCENE_QUERY) || shape->GetFlag(Shape::E_TRIGGER) != triggerObject ||
          !m_xFilter.PassesShape(*shape))
        continue;
      if (!posed) {
        actor->GetPose(rotation, position);
        posed = true;
      }
      VisitShape(*static_cast<const BtShapeWrapper*>(shape), object, rotation, position);
      if (m_bDone) return;
    }
  }

 protected:
  virtual void VisitShape(const BtShapeWrapper& shape, const btCollisionObject* object, const Quaternion& rotation,
                          const Vector3& position) = 0;

  // The shape's transform in the world.
  static btTransform ShapeWorld(const BtShapeWrapper& shape, const Quaternion& rotation, const Vector3& position) {
    return ToBt(rotation * shape.GetPoseRotation(), Math::VectorTransform(rotation, shape.GetPosePosition()) + position);
  }

  const BtQueryFilter& m_xFilter;
  bool m_bDone = false;
};

// The broadphase trees walked along a segment, the cast volume's box (around
// the origin) swept along it.
void WalkSegment(btDbvtBroadphase& broadphase, const btVector3& from, const btVector3& direction, float length,
                 const btVector3& boxMin, const btVector3& boxMax, btDbvt::ICollide& visitor) {
  const btDbvtNode* storage[c_iStackSize];
  btAlignedObjectArray<const btDbvtNode*> stack;
  stack.initializeFromBuffer(storage, 0, c_iStackSize);
  btVector3 inverse;
  unsigned int signs[3];
  for (int axis = 0; axis < 3; ++axis) {
    inverse[axis] = direction[axis] == 0.0f ? BT_LARGE_FLOAT : 1.0f / direction[axis];
    signs[axis] = inverse[axis] < 0.0f;
  }
  const btVector3 to = from + direction * length;
  for (btDbvt& tree : broadphase.m_sets)
    tree.rayTestInternal(tree.m_root, from, to, inverse, signs, length, boxMin, boxMax, stack, visitor);
}

void WalkVolume(btDbvtBroadphase& broadphase, const btVector3& boxMin, const btVector3& boxMax,
                btDbvt::ICollide& visitor) {
  const btDbvtNode* storage[c_iStackSize];
  btNodeStack stack;
  stack.initializeFromBuffer(storage, 0, c_iStackSize);
  const btDbvtVolume volume = btDbvtVolume::FromMM(boxMin, boxMax);
  for (btDbvt& tree : broadphase.m_sets) tree.collideTVNoStackAlloc(tree.m_root, volume, stack, visitor);
}

// A usable ray: finite origin, direction of some length, length > 0 and finite.
bool UsableRay(const Math::Ray& ray, Vector3& direction) {
  if (!ray.origin.IsValid() || !ray.direction.IsValid() || !std::isfinite(ray.length) || !(ray.length > 0.0f))
    return false;
  const float norm = ray.direction.Length();
  if (!(norm > 0.0f)) return false;
  direction = ray.direction / norm;
  return true;
}

// ---- rays ---------------------------------------------------------------------------------

class RayVisitor final : public ShapeVisitor {
 public:
  RayVisitor(const BtQueryFilter& filter, const Math::Ray& ray, RaycastHit* hits, int maxHits)
      : ShapeVisitor(filter), m_xRay(ray), m_pHits(hits), m_iMaxHits(maxHits) {}

  int GetCount() const { return m_iCount; }

 protected:
  void VisitShape(const BtShapeWrapper& shape, const btCollisionObject*, const Quaternion& rotation,
                  const Vector3& position) override {
    RaycastHit hit;
    if (!shape.RaycastShape(m_xRay, hit, &m_xFilter, rotation, position)) return;
    if (m_iMaxHits == 0) {
      // Nearest: later shapes need only look closer.
      m_pHits[0] = hit;
      m_iCount = 1;
      m_xRay.length = hit.m_fDistance;
      return;
    }
    m_pHits[m_iCount++] = hit;
    if (m_iCount >= m_iMaxHits) m_bDone = true;
  }

 private:
  Math::Ray m_xRay;
  RaycastHit* m_pHits;
  // 0: keep the nearest hit only.
  int m_iMaxHits;
  int m_iCount = 0;
};

// ---- sweeps -------------------------------------------------------------------------------

// The closest accepted hit of a cast against one or more shapes.
struct SweepResult final : btCollisionWorld::ConvexResultCallback {
  const BtQueryFilter* pFilter = nullptr;
  const BtShapeWrapper* pShape = nullptr;
  btTransform xShapeWorld;
  bool bFound = false;
  const BtShapeWrapper* pHitShape = nullptr;
  btVector3 vPoint{0, 0, 0};
  btVector3 vNormal{0, 0, 0};
  uint32_t uiFace = 0;

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
    if (result.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
    const uint32_t face = result.m_localShapeInfo != nullptr && HasFaces(*pShape)
                              ? static_cast<uint32_t>(result.m_localShapeInfo->m_triangleIndex)
                              : 0u;
    if (!pFilter->PassesFace(*pShape, face)) return m_closestHitFraction;
    m_closestHitFraction = result.m_hitFraction;
    bFound = true;
    pHitShape = pShape;
    vPoint = result.m_hitPointLocal;
    vNormal = normalInWorldSpace ? result.m_hitNormalLocal : xShapeWorld.getBasis() * result.m_hitNormalLocal;
    uiFace = face;
    return result.m_hitFraction;
  }
};

// The first contact of the cast volume at its start with one shape, on a
// face the filter accepts.
struct StartContact final : btCollisionWorld::ContactResultCallback {
  const BtQueryFilter* pFilter = nullptr;
  const BtShapeWrapper* pShape = nullptr;
  bool bFound = false;
  btVector3 vPoint{0, 0, 0};
  uint32_t uiFace = 0;

  btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int index1) override {
    if (bFound || point.getDistance() > 0.0f) return 0.0f;
    const uint32_t face = HasFaces(*pShape) && index1 >= 0 ? static_cast<uint32_t>(index1) : 0u;
    if (!pFilter->PassesFace(*pShape, face)) return 0.0f;
    bFound = true;
    vPoint = point.getPositionWorldOnB();
    uiFace = face;
    return 0.0f;
  }
};

class SweepVisitor final : public ShapeVisitor {
 public:
  SweepVisitor(const BtQueryFilter& filter, btCollisionWorld& world, btCollisionObject& start,
               const btConvexShape& cast, const btTransform& from, const btTransform& to, float length,
               SweepHit* hits, int maxHits)
      : ShapeVisitor(filter), m_xWorld(world), m_xStart(start), m_xCast(cast), m_xFrom(from), m_xTo(to),
        m_fLength(length), m_pHits(hits), m_iMaxHits(maxHits) {
    m_xNearest.pFilter = &filter;
  }

  int GetCount() const { return m_iCount; }

 protected:
  void VisitShape(const BtShapeWrapper& shape, const btCollisionObject* object, const Quaternion& rotation,
                  const Vector3& position) override {
    btCollisionShape* geometry = shape.GetCollisionShape();
    if (geometry == nullptr) return;
    const btTransform world = ShapeWorld(shape, rotation, position);
    // A sweep that starts inside a shape hits it at once: distance 0, the
    // normal against the motion, the position a point of the overlap.
    SweepResult start;
    if (StartsOverlapped(shape, *geometry, world, start)) {
      if (m_iMaxHits == 0) {
        Fill(m_pHits[0], start);
        m_iCount = 1;
        m_bDone = true;
        return;
      }
      Fill(m_pHits[m_iCount++], start);
      if (m_iCount >= m_iMaxHits) m_bDone = true;
      return;
    }
    if (m_iMaxHits == 0) {
      m_xNearest.pShape = &shape;
      m_xNearest.xShapeWorld = world;
      btCollisionWorld::objectQuerySingle(&m_xCast, m_xFrom, m_xTo, const_cast<btCollisionObject*>(object), geometry, world, m_xNearest, 0.0f);
      if (m_xNearest.bFound) {
        Fill(m_pHits[0], m_xNearest);
        m_iCount = 1;
      }
      return;
    }
    SweepResult result;
    result.pFilter = &m_xFilter;
    result.pShape = &shape;
    result.xShapeWorld = world;
    btCollisionWorld::objectQuerySingle(&m_xCast, m_xFrom, m_xTo, const_cast<btCollisionObject*>(object), geometry, world, result, 0.0f);
    if (!result.bFound) return;
    Fill(m_pHits[m_iCount++], result);
    if (m_iCount >= m_iMaxHits) m_bDone = true;
  }

 private:
  bool StartsOverlapped(const BtShapeWrapper& shape, btCollisionShape& geometry, const btTransform& world,
                        SweepResult& result) {
    btCollisionObject object;
    object.setCollisionShape(&geometry);
    object.setWorldTransform(world);
    StartContact contact;
    contact.pFilter = &m_xFilter;
    contact.pShape = &shape;
    m_xWorld.contactPairTest(&m_xStart, &object, contact);
    if (!contact.bFound) return false;
    result.m_closestHitFraction = 0.0f;
    result.bFound = true;
    result.pHitShape = &shape;
    result.vPoint = contact.vPoint;
    result.vNormal = -(m_xTo.getOrigin() - m_xFrom.getOrigin()) / m_fLength;
    result.uiFace = contact.uiFace;
    return true;
  }

  void Fill(SweepHit& hit, const SweepResult& result) const {
    const BtShapeWrapper& shape = *result.pHitShape;
    const BtActorWrapper* actor = shape.GetBtActor();
    hit.m_pActorUserData = actor != nullptr ? &actor->GetBtUserData() : nullptr;
    hit.m_pActor = shape.GetActor();
    hit.m_pShape = const_cast<BtShapeWrapper*>(&shape);
    hit.m_vPosition = FromBt(result.vPoint);
    hit.m_vNormal = FromBt(result.vNormal.length2() > 0.0f ? result.vNormal.normalized() : result.vNormal);
    hit.m_fDistance = result.m_closestHitFraction * m_fLength;
    const btVector3 direction = (m_xTo.getOrigin() - m_xFrom.getOrigin()) / m_fLength;
    hit.m_vCenter = FromBt(m_xFrom.getOrigin() + direction * hit.m_fDistance);
    hit.m_uiFaceIndex = result.uiFace;
    hit.m_uiGroup = shape.GetFilterData().word0;
    hit.m_uiMaterialMask = BtSceneWrapper::ProcessLocationHitMaterialMask(&shape, result.uiFace,
                                                                          shape.GetFilterData().word1);
  }

  btCollisionWorld& m_xWorld;
  // The cast volume at the start.
  btCollisionObject& m_xStart;
  const btConvexShape& m_xCast;
  btTransform m_xFrom;
  btTransform m_xTo;
  float m_fLength;
  SweepHit* m_pHits;
  // 0: keep the nearest hit only.
  int m_iMaxHits;
  int m_iCount = 0;
  SweepResult m_xNearest;
};

// ---- overlaps -----------------------------------------------------------------------------

struct ContactFound final : btCollisionWorld::ContactResultCallback {
  bool bFound = false;
  btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    if (point.getDistance() <= 0.0f) bFound = true;
    return 0.0f;
  }
};

class OverlapVisitor final : public ShapeVisitor {
 public:
  OverlapVisitor(const BtQueryFilter& filter, btCollisionWorld& world, btCollisionObject& volume)
      : ShapeVisitor(filter), m_xWorld(world), m_xVolume(volume) {}

  bool IsFound() const { return m_bDone; }

 protected:
  void VisitShape(const BtShapeWrapper& shape, const btCollisionObject*, const Quaternion& rotation,
                  const Vector3& position) override {
    btCollisionShape* geometry = shape.GetCollisionShape();
    if (geometry == nullptr) return;
    btCollisionObject object;
    object.setCollisionShape(geometry);
    object.setWorldTransform(ShapeWorld(shape, rotation, position));
    ContactFound contact;
    m_xWorld.contactPairTest(&m_xVolume, &object, contact);
    if (contact.bFound) m_bDone = true;
  }

 private:
  btCollisionWorld& m_xWorld;
  btCollisionObject& m_xVolume;
};

// The pose and half height of a capsule's Bullet shape (along X) from its
// two points; false when the capsule is not usable.
bool CapsuleFrame(const Math::Capsule& capsule, btTransform& pose, float& halfHeight) {
  if (!capsule.point0.IsValid() || !capsule.point1.IsValid() || !std::isfinite(capsule.radius) ||
      !(capsule.radius > 0.0f))
    return false;
  const Vector3 axis = capsule.point0 - capsule.point1;
  const float length = axis.Length();
  if (!std::isfinite(length)) return false;
  halfHeight = 0.5f * length;
  const Quaternion rotation = length > 0.0f
                                  ? Math::QuaternionRotationVectors(Vector3(1.0f, 0.0f, 0.0f), axis / length)
                                  : Quaternion(0.0f, 0.0f, 0.0f, 1.0f);
  pose = ToBt(rotation, (capsule.point0 + capsule.point1) * 0.5f);
  return true;
}

bool UsableSphere(const Math::Sphere& sphere) {
  return sphere.center.IsValid() && std::isfinite(sphere.radius) && sphere.radius > 0.0f;
}

}  // namespace

uint32_t BtSceneWrapper::ProcessLocationHitMaterialMask(const Shape* shape, uint32_t face, uint32_t defaultMask) {
  const auto* wrapper = dynamic_cast<const BtShapeWrapper*>(shape);
  const Material* material = wrapper != nullptr ? wrapper->GetOwnFaceMaterial(face) : nullptr;
  return material != nullptr ? material->GetMask() : defaultMask;
}

bool BtSceneWrapper::RaycastNearest(RaycastHit& hit, const Math::Ray& ray, ShapesType type, uint32_t groupMask,
                                    uint32_t materialMask) {
  btDbvtBroadphase* broadphase = GetBroadphase();
  Vector3 direction;
  if (broadphase == nullptr || !UsableRay(ray, direction)) return false;
  const BtQueryFilter filter = MakeFilter(type, groupMask, materialMask);
  Math::Ray unit(ray.origin, direction, ray.length);
  RaycastHit nearest;
  RayVisitor visitor(filter, unit, &nearest, 0);
  WalkSegment(*broadphase, ToBt(ray.origin), ToBt(direction), ray.length, btVector3(0, 0, 0), btVector3(0, 0, 0),
              visitor);
  if (visitor.GetCount() == 0) return false;
  hit = nearest;
  return true;
}

uint32_t BtSceneWrapper::Raycast(RaycastHit* hits, int maxHits, const Math::Ray& ray, ShapesType type,
                                 uint32_t groupMask, uint32_t materialMask) {
  btDbvtBroadphase* broadphase = GetBroadphase();
  Vector3 direction;
  if (hits == nullptr || maxHits <= 0 || broadphase == nullptr || !UsableRay(ray, direction)) return 0;
  const BtQueryFilter filter = MakeFilter(type, groupMask, materialMask);
  Math::Ray unit(ray.origin, direction, ray.length);
  RayVisitor visitor(filter, unit, hits, maxHits);
  WalkSegment(*broadphase, ToBt(ray.origin), ToBt(direction), ray.length, btVector3(0, 0, 0), btVector3(0, 0, 0),
              visitor);
  return static_cast<uint32_t>(visitor.GetCount());
}

int BtSceneWrapper::Sweep(const btConvexShape& cast, const btTransform& from, const Vector3& motion,
                          const BtQueryFilter& filter, SweepHit* hits, int maxHits) {
  btDbvtBroadphase* broadphase = GetBroadphase();
  const float length = motion.Length();
  if (broadphase == nullptr || !motion.IsValid() || !std::isfinite(length) || !(length > 0.0f)) return 0;
  btTransform to = from;
  to.setOrigin(from.getOrigin() + ToBt(motion));
  btVector3 boxMin, boxMax;
  btTransform rotation(from.getBasis());
  cast.getAabb(rotation, boxMin, boxMax);
  btCollisionObject start;
  start.setCollisionShape(const_cast<btConvexShape*>(&cast));
  start.setWorldTransform(from);
  std::lock_guard<std::mutex> guard(m_xQueryMutex);
  SweepVisitor visitor(filter, *GetWorld(), start, cast, from, to, length, hits, maxHits);
  WalkSegment(*broadphase, from.getOrigin(), ToBt(motion / length), length, boxMin, boxMax, visitor);
  return visitor.GetCount();
}

bool BtSceneWrapper::SphereSweep(SweepHit& hit, const Math::Sphere& sphere, const Vector3& target, ShapesType type,
                                 uint32_t groupMask, uint32_t materialMask) {
  if (!UsableSphere(sphere) || !target.IsValid()) return false;
  btSphereShape cast(sphere.radius);
  SweepHit nearest;
  if (Sweep(cast, ToBt(Quaternion(0.0f, 0.0f, 0.0f, 1.0f), sphere.center), target - sphere.center,
            MakeFilter(type, groupMask, materialMask), &nearest, 0) == 0)
    return false;
  hit = nearest;
  return true;
}

bool BtSceneWrapper::SphereSweep(SweepHitArray& hits, const Math::Sphere& sphere, const Vector3& target,
                                 ShapesType type, uint32_t groupMask, uint32_t materialMask) {
  if (!UsableSphere(sphere) || !target.IsValid()) return false;
  btSphereShape cast(sphere.radius);
  SweepHit found[c_iMaxSweepHits];
  const int count = Sweep(cast, ToBt(Quaternion(0.0f, 0.0f, 0.0f, 1.0f), sphere.center), target - sphere.center,
                          MakeFilter(type, groupMask, materialMask), found, c_iMaxSweepHits);
  for (int i = 0; i < count; ++i) hits.push_back(found[i]);
  return count > 0;
}

bool BtSceneWrapper::CapsuleSweep(SweepHitArray& hits, const Math::Capsule& capsule, const Vector3& motion,
                                  ShapesType type, uint32_t groupMask, uint32_t materialMask) {
  btTransform pose;
  float halfHeight = 0.0f;
  if (!CapsuleFrame(capsule, pose, halfHeight)) return false;
  btCapsuleShapeX cast(capsule.radius, 2.0f * halfHeight);
  SweepHit found[c_iMaxSweepHits];
  const int count = Sweep(cast, pose, motion, MakeFilter(type, groupMask, materialMask), found, c_iMaxSweepHits);
  if (count >= c_iMaxSweepHits)
    QV_LOG_WARNING(LOG_PHYSIC, "Arvenne::Physics::BtSceneWrapper::CapsuleSweep",
                   "CapsuleSweep not enough max sweep result");
  for (int i = 0; i < count; ++i) hits.push_back(found[i]);
  return count > 0;
}

bool BtSceneWrapper::Overlaps(btCollisionShape& volume, const btTransform& pose, const BtQueryFilter& filter) {
  btDbvtBroadphase* broadphase = GetBroadphase();
  if (broadphase == nullptr) return false;
  btCollisionObject object;
  object.setCollisionShape(&volume);
  object.setWorldTransform(pose);
  btVector3 boxMin, boxMax;
  volume.getAabb(pose, boxMin, boxMax);
  std::lock_guard<std::mutex> guard(m_xQueryMutex);
  OverlapVisitor visitor(filter, *GetWorld(), object);
  WalkVolume(*broadphase, boxMin, boxMax, visitor);
  return visitor.IsFound();
}

bool BtSceneWrapper::SphereOverlaps(const Math::Sphere& sphere, ShapesType type, uint32_t groupMask) {
  if (!UsableSphere(sphere)) return false;
  btSphereShape volume(sphere.radius);
  return Overlaps(volume, ToBt(Quaternion(0.0f, 0.0f, 0.0f, 1.0f), sphere.center),
                  MakeFilter(type, groupMask, c_uiAnyMaterial));
}

bool BtSceneWrapper::CapsuleOverlaps(const Math::Capsule& capsule, ShapesType type, uint32_t groupMask) {
  btTransform pose;
  float halfHeight = 0.0f;
  if (!CapsuleFrame(capsule, pose, halfHeight)) return false;
  btCapsuleShapeX volume(capsule.radius, 2.0f * halfHeight);
  return Overlaps(volume, pose, MakeFilter(type, groupMask, c_uiAnyMaterial));
}

}  // namespace Arvenne::Physics
