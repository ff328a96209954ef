#include "engine/physics/bullet/bt_shape_wrappers.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <LinearMath/btConvexHullComputer.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btConcaveShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/CollisionShapes/btStaticPlaneShape.h>
#include <BulletCollision/CollisionShapes/btTriangleCallback.h>
#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/math/transform.h"
#include "engine/physics/bullet/bt_actor_wrapper.h"
#include "engine/physics/bullet/bt_mesh_wrapper.h"
#include "engine/physics/bullet/bt_scene_wrapper.h"
#include "engine/physics/bullet/bt_utility.h"
#include "engine/physics/physics_material.h"

namespace Arvenne::Physics {

using Core::LOG_PHYSIC;
using Math::Quaternion;
using Math::Vector3;

namespace {

// Capsules whose caps would overlap keep a sliver of cylinder.
constexpr float c_fMinCapsuleHalfHeight = 0.01f;
// Bullet's usual margin, reduced for small boxes so it never exceeds a fifth
// of the thinnest side (it is taken inside the box).
constexpr float c_fBoxMargin = 0.04f;
constexpr float c_fBoundsInflation = 1.01f;

bool IsFinite(float value) { return std::isfinite(value); }
bool IsPositive(float value) { return std::isfinite(value) && value > 0.0f; }

float MaxComponent(const Vector3& v) { return std::max(v.x, std::max(v.y, v.z)); }

}  // namespace

// ---- the height field as a Bullet shape -------------------------------------------------

namespace {

// Bullet's own height field cannot leave holes, split each cell along its own
// diagonal or tell triangles apart; this concave shape asks the wrapper for
// every triangle instead, giving Bullet the triangle's index, which comes
// back in contacts and ray hits.
class BtHeightFieldShape final : public btConcaveShape {
 public:
  explicit BtHeightFieldShape(const BtHeightFieldShapeWrapper& field) : m_pField(&field) {
    // A concave type that no Bullet algorithm takes for one of its own shapes.
    m_shapeType = FAST_CONCAVE_MESH_PROXYTYPE;
  }

  void getAabb(const btTransform& t, btVector3& aabbMin, btVector3& aabbMax) const override {
    btVector3 localMin, localMax;
    LocalBounds(localMin, localMax);
    btTransformAabb(localMin, localMax, getMargin(), t, aabbMin, aabbMax);
  }

  void processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                           const btVector3& aabbMax) const override {
    const BtHeightFieldShapeWrapper& field = *m_pField;
    const uint32_t rows = field.GetRows(), columns = field.GetColumns();
    if (rows < 2 || columns < 2) return;
    const float rowScale = field.GetRowScale(), columnScale = field.GetColumnScale();
    // Rows run along +X, columns along -Y.
    const int rowFirst = static_cast<int>(std::floor(aabbMin.x() / rowScale));
    const int rowLast = static_cast<int>(std::floor(aabbMax.x() / rowScale));
    const int columnFirst = static_cast<int>(std::floor(-aabbMax.y() / columnScale));
    const int columnLast = static_cast<int>(std::floor(-aabbMin.y() / columnScale));
    const int rowEnd = std::min(rowLast, static_cast<int>(rows) - 2);
    const int columnEnd = std::min(columnLast, static_cast<int>(columns) - 2);
    Vector3 corners[3];
    btVector3 triangle[3];
    for (int r = std::max(rowFirst, 0); r <= rowEnd; ++r) {
      for (int c = std::max(columnFirst, 0); c <= columnEnd; ++c) {
        const uint32_t cell = static_cast<uint32_t>(r) * columns + static_cast<uint32_t>(c);
        for (uint32_t k = 0; k < 2; ++k) {
          const uint32_t face = cell * 2 + k;
          if (!field.GetTriangle(face, corners)) continue;
          const float low = std::min(corners[0].z, std::min(corners[1].z, corners[2].z));
          const float high = std::max(corners[0].z, std::max(corners[1].z, corners[2].z));
          if (high < aabbMin.z() || low > aabbMax.z()) continue;
          for (int i = 0; i < 3; ++i) triangle[i].setValue(corners[i].x, corners[i].y, corners[i].z);
          callback->processTriangle(triangle, 0, static_cast<int>(face));
        }
      }
    }
  }

  void calculateLocalInertia(btScalar, btVector3& inertia) const override { inertia.setValue(0, 0, 0); }
  void setLocalScaling(const btVector3&) override {}
  const btVector3& getLocalScaling() const override { return m_xScaling; }
  const char* getName() const override { return "ArvenneHeightField"; }

 private:
  void LocalBounds(btVector3& localMin, btVector3& localMax) const {
    const BtHeightFieldShapeWrapper& field = *m_pField;
    const float length = static_cast<float>(field.GetRows() - 1) * field.GetRowScale();
    const float width = static_cast<float>(field.GetColumns() - 1) * field.GetColumnScale();
    const float thickness = field.GetThickness();
    localMin.setValue(0.0f, -width, field.GetMinHeight() + std::min(thickness, 0.0f));
    localMax.setValue(length, 0.0f, field.GetMaxHeight() + std::max(thickness, 0.0f));
  }

  const BtHeightFieldShapeWrapper* m_pField;
  btVector3 m_xScaling{1, 1, 1};
};

}  // namespace

// ---- common part -----------------------------------------------------------------------------

BtShapeWrapper::~BtShapeWrapper() {
  BtShapeWrapper::Destroy();
  delete m_pCollisionShape;
}

BtActorWrapper* BtShapeWrapper::GetBtActor() const { return static_cast<BtActorWrapper*>(GetActor()); }

int BtShapeWrapper::Destroy() {
  BtActorWrapper* actor = GetBtActor();
  if (actor == nullptr) return 0;
  // Alive until the actor no longer uses this shape's geometry.
  Core::StrongPtr<Shape> keepAlive(GetNbStrongRefs() > 0 ? this : nullptr);
  if (BtSceneWrapper* scene = actor->GetBtScene()) scene->UnregisterShape(*this);
  Shape::Destroy();
  actor->OnShapesChanged();
  return 0;
}

void BtShapeWrapper::SetCollisionShape(btCollisionShape* shape) {
  btCollisionShape* old = m_pCollisionShape;
  m_pCollisionShape = shape;
  if (shape != nullptr) shape->setUserPointer(this);
  NotifyActor();
  delete old;
}

void BtShapeWrapper::SetPose(const Quaternion& rotation, const Vector3& position) {
  m_qRotation = rotation;
  m_vPosition = position;
}

void BtShapeWrapper::NotifyActor() const {
  if (BtActorWrapper* actor = GetBtActor()) actor->OnShapesChanged();
}

void BtShapeWrapper::TakeMaterials(const ShapeDesc& desc, BtActorWrapper& actor) {
  if (!desc.m_aMaterials.empty()) {
    Shape::SetMaterials(desc.m_aMaterials.data(), desc.m_aMaterials.size());
    return;
  }
  Material* fallback = nullptr;
  if (BtSceneWrapper* scene = actor.GetTargetScene()) fallback = scene->GetDefaultMaterial();
  Shape::SetMaterials(&fallback, fallback != nullptr ? 1 : 0);
}

void BtShapeWrapper::SetLocalPosition(const Vector3& position) {
  if (!position.IsValid()) return;
  m_vPosition = position;
  NotifyActor();
}

void BtShapeWrapper::SetLocalRotation(const Math::Matrix33& rotation) {
  Quaternion q;
  if (!BtUtility::RotationOf(rotation, q)) return;
  m_qRotation = q;
  NotifyActor();
}

void BtShapeWrapper::SetLocalPose(const Math::Matrix34& pose) {
  Quaternion q;
  Vector3 position, lengths;
  if (!BtUtility::PoseOf(pose, q, position, lengths)) return;
  SetPose(q, position);
  NotifyActor();
}

Math::Matrix34 BtShapeWrapper::GetLocalPose() const {
  return Math::Matrix34(m_vPosition, m_qRotation, Vector3(1.0f, 1.0f, 1.0f));
}

void BtShapeWrapper::SetFlag(Flag flag, bool value) {
  const bool changed = GetFlag(flag) != value;
  BtActorWrapper* actor = GetBtActor();
  BtSceneWrapper* scene = actor != nullptr && m_iSlot >= 0 ? actor->GetBtScene() : nullptr;
  if (scene != nullptr) scene->CountReportingShape(*this, -1);
  Shape::SetFlag(flag, value);
  if (scene != nullptr) scene->CountReportingShape(*this, 1);
  if (!changed) return;
  if (actor == nullptr) return;
  // A trigger lives in another collision object; simulation only filters.
  if (flag == E_TRIGGER)
    actor->OnShapesChanged();
  else if (flag == E_SIMULATION)
    actor->OnShapeFiltersChanged();
}

void BtShapeWrapper::SetFilterData(const FilterData& data) {
  const bool groupChanged = data.word0 != GetFilterData().word0;
  BtActorWrapper* actor = GetBtActor();
  BtSceneWrapper* scene = actor != nullptr && m_iSlot >= 0 ? actor->GetBtScene() : nullptr;
  if (scene != nullptr) scene->CountReportingShape(*this, -1);
  Shape::SetFilterData(data);
  if (scene != nullptr) scene->CountReportingShape(*this, 1);
  if (groupChanged && actor != nullptr) actor->OnShapeFiltersChanged();
}

int BtShapeWrapper::SetMaterials(Material* const* materials, int count) { return Shape::SetMaterials(materials, count); }

Material* BtShapeWrapper::GetFaceMaterial(uint32_t) const { return GetMaterial(); }

uint32_t BtShapeWrapper::GetFaceMask(uint32_t) const { return GetFilterData().word1; }

Math::AxisBox BtShapeWrapper::GetWorldBounds() const {
  Math::AxisBox box;
  box.min = box.max = m_vPosition;
  const BtActorWrapper* actor = GetBtActor();
  if (m_pCollisionShape == nullptr || actor == nullptr) return box;
  Quaternion actorRotation;
  Vector3 actorPosition;
  actor->GetPose(actorRotation, actorPosition);
  btTransform world = BtUtility::ToBt(actorRotation * m_qRotation,
                                      Math::VectorTransform(actorRotation, m_vPosition) + actorPosition);
  btVector3 aabbMin, aabbMax;
  m_pCollisionShape->getAabb(world, aabbMin, aabbMax);
  const btVector3 center = (aabbMin + aabbMax) * 0.5f;
  const btVector3 half = (aabbMax - aabbMin) * (0.5f * c_fBoundsInflation);
  box.min = BtUtility::FromBt(center - half);
  box.max = BtUtility::FromBt(center + half);
  return box;
}

bool BtShapeWrapper::RaycastShape(const Math::Ray& ray, RaycastHit& hit) const {
  const BtActorWrapper* actor = GetBtActor();
  if (actor == nullptr) return false;
  Quaternion actorRotation;
  Vector3 actorPosition;
  actor->GetPose(actorRotation, actorPosition);
  return RaycastShape(ray, hit, nullptr, actorRotation, actorPosition);
}

bool BtShapeWrapper::RaycastShape(const Math::Ray& ray, RaycastHit& hit, const BtQueryFilter* filter,
                                  const Quaternion& actorRotation, const Vector3& actorPosition) const {
  if (!ray.origin.IsValid() || !ray.direction.IsValid() || !(ray.length >= 0.0f)) return false;
  const Quaternion rotation = actorRotation * m_qRotation;
  const Vector3 position = Math::VectorTransform(actorRotation, m_vPosition) + actorPosition;
  const Quaternion inverse = rotation.GetConjugate();
  const Vector3 origin = Math::VectorTransform(inverse, ray.origin - position);
  Vector3 direction = Math::VectorTransform(inverse, ray.direction);
  const float length = direction.Length();
  if (!(length > 0.0f)) return false;
  direction /= length;
  float distance = 0.0f;
  Vector3 normal(0.0f, 0.0f, 0.0f);
  uint32_t face = 0;
  const bool found = filter != nullptr
                         ? RaycastLocalFiltered(origin, direction, ray.length, distance, normal, face, *filter)
                         : RaycastLocal(origin, direction, ray.length, distance, normal, face);
  if (!found) return false;
  hit.m_pActor = GetActor();
  hit.m_pShape = const_cast<BtShapeWrapper*>(this);
  hit.m_fDistance = distance;
  hit.m_vPosition = ray.origin + ray.direction * (distance / ray.direction.Length());
  hit.m_vNormal = Math::VectorTransform(rotation, normal);
  hit.m_uiFaceIndex = face;
  hit.m_uiGroup = GetFilterData().word0;
  hit.m_uiMaterialMask = GetFaceMask(face);
  return true;
}

bool BtQueryFilter::PassesFace(const BtShapeWrapper& shape, uint32_t face) const {
  if (bAnyMaterial) return true;
  const Material* material = shape.GetOwnFaceMaterial(face);
  return material == nullptr || (material->GetMask() & uiMaterialMask) != 0;
}

// ---- box ---------------------------------------------------------------------------------

int BtBoxShapeWrapper::Build(const ShapeDesc& desc, BtActorWrapper& actor) {
  Quaternion rotation;
  Vector3 position, lengths;
  const Vector3& size = desc.m_vBoxSize;
  if (!BtUtility::PoseOf(desc.m_mLocalTransform, rotation, position, lengths) || !IsFinite(size.x) ||
      !IsFinite(size.y) || !IsFinite(size.z) || size.x < 0.0f || size.y < 0.0f || size.z < 0.0f) {
    return 0x10000;
  }
  TakeMaterials(desc, actor);
  m_mBasePose = desc.m_mLocalTransform;
  m_vSize = size;
  m_vScale = {1.0f, 1.0f, 1.0f};
  const Vector3& actorScale = actor.GetScale();
  m_vHalfExtents = lengths * size * 0.5f * actorScale;
  SetPose(rotation, position * actorScale);
  btBoxShape* box = new btBoxShape(BtUtility::ToBt(m_vHalfExtents));
  const float thinnest = std::min(m_vHalfExtents.x, std::min(m_vHalfExtents.y, m_vHalfExtents.z));
  box->setMargin(std::min(c_fBoxMargin, 0.2f * thinnest));
  SetCollisionShape(box);
  return 0;
}

void BtBoxShapeWrapper::Rebuild() {
  Quaternion rotation;
  Vector3 position, lengths;
  if (!BtUtility::PoseOf(m_mBasePose, rotation, position, lengths)) return;
  m_vHalfExtents = m_vSize * 0.5f * m_vScale;
  SetPose(rotation, position * m_vScale);
  btBoxShape* box = new btBoxShape(BtUtility::ToBt(m_vHalfExtents));
  const float thinnest = std::min(m_vHalfExtents.x, std::min(m_vHalfExtents.y, m_vHalfExtents.z));
  box->setMargin(std::min(c_fBoxMargin, 0.2f * thinnest));
  SetCollisionShape(box);
}

void BtBoxShapeWrapper::SetLocalTransform(const Math::Matrix34& pose) {
  if (!pose.IsValid()) return;
  m_mBasePose = pose;
  Rebuild();
}

void BtBoxShapeWrapper::SetLocalScale(const Vector3& scale) {
  if (!scale.IsValid()) return;
  m_vScale = scale;
  Rebuild();
}

void BtBoxShapeWrapper::SetDimensions(const Vector3& size) {
  if (!size.IsValid() || size.x < 0.0f || size.y < 0.0f || size.z < 0.0f) return;
  m_vSize = size;
  Rebuild();
}

bool BtBoxShapeWrapper::GetSolidMass(SolidMass& solid) const {
  solid = BoxMass(m_vHalfExtents);
  return solid.dVolume > 0.0;
}

bool BtBoxShapeWrapper::RaycastLocal(const Vector3& origin, const Vector3& direction, float maxDistance,
                                     float& distance, Vector3& normal, uint32_t& face) const {
  const Vector3& h = m_vHalfExtents;
  face = 0;
  if (std::fabs(origin.x) <= h.x && std::fabs(origin.y) <= h.y && std::fabs(origin.z) <= h.z) {
    distance = 0.0f;
    normal = -direction;
    return true;
  }
  float tNear = -1e30f, tFar = 1e30f;
  int axisNear = -1;
  for (int axis = 0; axis < 3; ++axis) {
    const float o = origin[axis], d = direction[axis], half = h[axis];
    if (std::fabs(d) < 1e-12f) {
      if (o < -half || o > half) return false;
      continue;
    }
    float t1 = (-half - o) / d, t2 = (half - o) / d;
    if (t1 > t2) std::swap(t1, t2);
    if (t1 > tNear) {
      tNear = t1;
      axisNear = axis;
    }
    tFar = std::min(tFar, t2);
    if (tNear > tFar) return false;
  }
  if (axisNear < 0 || tNear < 0.0f || tNear > maxDistance) return false;
  distance = tNear;
  normal = {0.0f, 0.0f, 0.0f};
  normal[axisNear] = direction[axisNear] > 0.0f ? -1.0f : 1.0f;
  return true;
}

// ---- plane ---------------------------------------------------------------------------------

int BtPlaneShapeWrapper::Build(const ShapeDesc& desc, BtActorWrapper& actor) {
  Quaternion rotation;
  Vector3 position, lengths;
  if (!BtUtility::PoseOf(desc.m_mLocalTransform, rotation, position, lengths)) return 0x10000;
  TakeMaterials(desc, actor);
  SetPose(rotation, position);
  SetCollisionShape(new btStaticPlaneShape(btVector3(1, 0, 0), 0));
  return 0;
}

Vector3 BtPlaneShapeWrapper::GetPlaneNormal() const {
  Quaternion actorRotation(0.0f, 0.0f, 0.0f, 1.0f);
  Vector3 actorPosition(0.0f, 0.0f, 0.0f);
  if (const BtActorWrapper* actor = GetBtActor()) actor->GetPose(actorRotation, actorPosition);
  return Math::VectorTransform(actorRotation * m_qRotation, Vector3(1.0f, 0.0f, 0.0f));
}

float BtPlaneShapeWrapper::GetPlaneDistance() const {
  Quaternion actorRotation(0.0f, 0.0f, 0.0f, 1.0f);
  Vector3 actorPosition(0.0f, 0.0f, 0.0f);
  if (const BtActorWrapper* actor = GetBtActor()) actor->GetPose(actorRotation, actorPosition);
  const Vector3 origin = Math::VectorTransform(actorRotation, m_vPosition) + actorPosition;
  return -GetPlaneNormal().Dot(origin);
}

void BtPlaneShapeWrapper::SetPlaneNormal(const Vector3& normal) {
  if (!normal.IsValid() || !(normal.LengthSquare() > 0.0f)) return;
  SetWorldPlane(normal.GetNormalized(), GetPlaneDistance());
}

void BtPlaneShapeWrapper::SetPlaneDistance(float distance) {
  if (!IsFinite(distance)) return;
  SetWorldPlane(GetPlaneNormal(), distance);
}

void BtPlaneShapeWrapper::SetWorldPlane(const Vector3& normal, float distance) {
  // The plane's pose: its origin is the point of the plane nearest the world
  // origin, its X axis the normal.
  const Math::AngleAxis turn(Vector3(1.0f, 0.0f, 0.0f), normal);
  const Quaternion worldRotation(turn);
  const Vector3 worldPosition = normal * -distance;
  Quaternion actorRotation(0.0f, 0.0f, 0.0f, 1.0f);
  Vector3 actorPosition(0.0f, 0.0f, 0.0f);
  if (const BtActorWrapper* actor = GetBtActor()) actor->GetPose(actorRotation, actorPosition);
  const Quaternion inverse = actorRotation.GetConjugate();
  SetPose(inverse * worldRotation, Math::VectorTransform(inverse, worldPosition - actorPosition));
  NotifyActor();
}

bool BtPlaneShapeWrapper::RaycastLocal(const Vector3& origin, const Vector3& direction, float maxDistance,
                                       float& distance, Vector3& normal, uint32_t& face) const {
  face = 0;
  if (origin.x <= 0.0f) {
    distance = 0.0f;
    normal = -direction;
    return true;
  }
  if (direction.x >= 0.0f) return false;
  const float t = -origin.x / direction.x;
  if (t > maxDistance) return false;
  distance = t;
  normal = {1.0f, 0.0f, 0.0f};
  return true;
}

// ---- sphere --------------------------------------------------------------------------------

int BtSphereShapeWrapper::Build(const ShapeDesc& desc, BtActorWrapper& actor) {
  Quaternion rotation;
  Vector3 position, lengths;
  if (!BtUtility::PoseOf(desc.m_mLocalTransform, rotation, position, lengths) || !IsPositive(desc.m_fSphereRadius))
    return 0x10000;
  TakeMaterials(desc, actor);
  m_mBasePose = desc.m_mLocalTransform;
  m_fRadius = desc.m_fSphereRadius;
  const Vector3& actorScale = actor.GetScale();
  m_fScale = MaxComponent(actorScale);
  SetPose(rotation, position * actorScale);
  SetCollisionShape(new btSphereShape(m_fRadius * m_fScale));
  return 0;
}

void BtSphereShapeWrapper::Rebuild() {
  SetCollisionShape(new btSphereShape(m_fRadius * m_fScale));
}

void BtSphereShapeWrapper::SetLocalTransform(const Math::Matrix34& pose) {
  Quaternion rotation;
  Vector3 position, lengths;
  if (!BtUtility::PoseOf(pose, rotation, position, lengths)) return;
  m_mBasePose = pose;
  SetPose(rotation, position);
  NotifyActor();
}

void BtSphereShapeWrapper::SetLocalScale(const Vector3& scale) {
  Quaternion rotation;
  Vector3 position, lengths;
  if (!scale.IsValid() || !BtUtility::PoseOf(m_mBasePose, rotation, position, lengths)) return;
  m_fScale = MaxComponent(scale);
  SetPose(rotation, position * scale);
  Rebuild();
}

void BtSphereShapeWrapper::SetRadius(float radius) {
  if (!IsPositive(radius)) return;
  m_fRadius = radius;
  Rebuild();
}

bool BtSphereShapeWrapper::GetSolidMass(SolidMass& solid) const {
  solid = SphereMass(GetSimulatedRadius());
  return solid.dVolume > 0.0;
}

bool BtSphereShapeWrapper::RaycastLocal(const Vector3& origin, const Vector3& direction, float maxDistance,
                                        float& distance, Vector3& normal, uint32_t& face) const {
  face = 0;
  const float r = GetSimulatedRadius();
  const float c = origin.LengthSquare() - r * r;
  if (c <= 0.0f) {
    distance = 0.0f;
    normal = -direction;
    return true;
  }
  const float b = origin.Dot(direction);
  const float discriminant = b * b - c;
  if (b > 0.0f || discriminant < 0.0f) return false;
  const float t = -b - std::sqrt(discriminant);
  if (t < 0.0f || t > maxDistance) return false;
  distance = t;
  normal = (origin + direction * t).GetNormalized();
  return true;
}

// ---- capsule -------------------------------------------------------------------------------

int BtCapsuleShapeWrapper::Build(const ShapeDesc& desc, BtActorWrapper& actor) {
  Quaternion rotation;
  Vector3 position, lengths;
  if (!BtUtility::PoseOf(desc.m_mLocalTransform, rotation, position, lengths) ||
      !IsPositive(desc.m_fCapsuleRadius) || !IsFinite(desc.m_fCapsuleHeight) || desc.m_fCapsuleHeight < 0.0f) {
    return 0x10000;
  }
  TakeMaterials(desc, actor);
  m_mBasePose = desc.m_mLocalTransform;
  m_fRadius = desc.m_fCapsuleRadius;
  m_fHeight = desc.m_fCapsuleHeight;
  m_vScale = {1.0f, 1.0f, 1.0f};
  const Vector3& actorScale = actor.GetScale();
  m_fSimRadius = m_fRadius * std::max(lengths.x * actorScale.x, lengths.z * actorScale.z);
  m_fSimHalfHeight = m_fHeight * lengths.y * actorScale.y * 0.5f - m_fSimRadius;
  if (m_fSimHalfHeight <= 0.0f) m_fSimHalfHeight = c_fMinCapsuleHalfHeight;
  SetPose(rotation, position * actorScale);
  SetCollisionShape(new btCapsuleShape(m_fSimRadius, 2.0f * m_fSimHalfHeight));
  return 0;
}

void BtCapsuleShapeWrapper::Rebuild() {
  Quaternion rotation;
  Vector3 position, lengths;
  if (!BtUtility::PoseOf(m_mBasePose, rotation, position, lengths)) return;
  m_fSimRadius = m_fRadius * std::max(m_vScale.x, m_vScale.z);
  m_fSimHalfHeight = m_fHeight * m_vScale.y * 0.5f - m_fSimRadius;
  if (m_fSimHalfHeight <= 0.0f) m_fSimHalfHeight = c_fMinCapsuleHalfHeight;
  SetPose(rotation, position * m_vScale);
  SetCollisionShape(new btCapsuleShape(m_fSimRadius, 2.0f * m_fSimHalfHeight));
}

void BtCapsuleShapeWrapper::SetLocalTransform(const Math::Matrix34& pose) {
  if (!pose.IsValid()) return;
  m_mBasePose = pose;
  Rebuild();
}

void BtCapsuleShapeWrapper::SetLocalScale(const Vector3& scale) {
  if (!scale.IsValid()) return;
  m_vScale = scale;
  Rebuild();
}

void BtCapsuleShapeWrapper::SetRadius(float radius) {
  if (!IsPositive(radius)) return;
  m_fRadius = radius;
  Rebuild();
}

void BtCapsuleShapeWrapper::SetHeight(float height) {
  if (!IsFinite(height) || height < 0.0f) return;
  m_fHeight = height;
  Rebuild();
}

Vector3 BtCapsuleShapeWrapper::GetDimensions() const {
  return {2.0f * m_fRadius * m_vScale.x, m_fHeight * m_vScale.y, 2.0f * m_fRadius * m_vScale.z};
}

bool BtCapsuleShapeWrapper::GetSolidMass(SolidMass& solid) const {
  solid = CapsuleMass(m_fSimRadius, m_fSimHalfHeight);
  return solid.dVolume > 0.0;
}

bool BtCapsuleShapeWrapper::RaycastLocal(const Vector3& origin, const Vector3& direction, float maxDistance,
                                         float& distance, Vector3& normal, uint32_t& face) const {
  face = 0;
  const float r = m_fSimRadius, h = m_fSimHalfHeight;
  const float clampedY = std::clamp(origin.y, -h, h);
  const Vector3 nearest(0.0f, clampedY, 0.0f);
  if ((origin - nearest).LengthSquare() <= r * r) {
    distance = 0.0f;
    normal = -direction;
    return true;
  }
  float best = maxDistance;
  bool found = false;
  // The cylinder's side.
  const float a = direction.x * direction.x + direction.z * direction.z;
  if (a > 1e-12f) {
    const float b = origin.x * direction.x + origin.z * direction.z;
    const float c = origin.x * origin.x + origin.z * origin.z - r * r;
    const float discriminant = b * b - a * c;
    if (discriminant >= 0.0f) {
      const float t = (-b - std::sqrt(discriminant)) / a;
      const float y = origin.y + direction.y * t;
      if (t >= 0.0f && t <= best && y >= -h && y <= h) {
        best = t;
        found = true;
        normal = Vector3(origin.x + direction.x * t, 0.0f, origin.z + direction.z * t).GetNormalized();
      }
    }
  }
  // The two caps.
  for (float capY : {-h, h}) {
    const Vector3 center(0.0f, capY, 0.0f);
    const Vector3 relative = origin - center;
    const float b = relative.Dot(direction);
    const float c = relative.LengthSquare() - r * r;
    const float discriminant = b * b - c;
    if (discriminant < 0.0f) continue;
    const float t = -b - std::sqrt(discriminant);
    if (t < 0.0f || t > best) continue;
    const Vector3 point = origin + direction * t;
    if ((capY < 0.0f && point.y > -h) || (capY > 0.0f && point.y < h)) continue;
    best = t;
    found = true;
    normal = (point - center).GetNormalized();
  }
  if (found) distance = best;
  return found;
}

// ---- height field --------------------------------------------------------------------------

namespace {

// A field's triangle count must fit the 32-bit face index.
constexpr uint64_t c_uiMaxSamples = uint64_t(1) << 26;

}  // namespace

int BtHeightFieldShapeWrapper::ValidateDesc(const HeightFieldShapeDesc& desc) {
  const char* problem = nullptr;
  const uint64_t samples = static_cast<uint64_t>(desc.m_uiRows) * desc.m_uiColumns;
  if (desc.m_uiRows < 2 || desc.m_uiColumns < 2)
    problem = "fewer than 2 rows or columns";
  else if (samples > c_uiMaxSamples)
    problem = "too many samples";
  else if (desc.m_pSamples == nullptr || desc.m_uiSampleCount < samples)
    problem = "fewer samples than rows x columns";
  else if (!IsPositive(desc.m_fRowScale) || !IsPositive(desc.m_fColumnScale) || !IsPositive(desc.m_fHeightScale) ||
           !IsFinite(desc.m_fThickness))
    problem = "a scale that is not finite and positive";
  if (problem == nullptr) return 0;
  QV_LOG_ERROR(LOG_PHYSIC, "Arvenne::Physics::BtHeightFieldShapeWrapper::Build",
               "Refused height field (%u rows, %u columns, %u samples): %s", desc.m_uiRows, desc.m_uiColumns,
               desc.m_uiSampleCount, problem);
  return 0x10000;
}

int BtHeightFieldShapeWrapper::Build(const ShapeDesc& desc, BtActorWrapper& actor) {
  if (desc.m_uiKind != E_HEIGHT_FIELD) return 0x10000;
  const HeightFieldShapeDesc* field = dynamic_cast<const HeightFieldShapeDesc*>(&desc);
  if (field == nullptr || ValidateDesc(*field) != 0) return 0x10000;
  Quaternion rotation;
  Vector3 position, lengths;
  if (!BtUtility::PoseOf(desc.m_mLocalTransform, rotation, position, lengths)) return 0x10000;
  TakeMaterials(desc, actor);
  m_uiRows = field->m_uiRows;
  m_uiColumns = field->m_uiColumns;
  m_fHeightScale = field->m_fHeightScale;
  m_fRowScale = field->m_fRowScale;
  m_fColumnScale = field->m_fColumnScale;
  m_fThickness = field->m_fThickness;
  m_bBoundaryEdges = field->m_bBoundaryEdges;
  const int count = static_cast<int>(m_uiRows * m_uiColumns);
  m_aSamples.assign(field->m_pSamples, field->m_pSamples + count);
  UpdateHeightRange();
  SetPose(rotation, position);
  SetCollisionShape(new BtHeightFieldShape(*this));
  return 0;
}

int BtHeightFieldShapeWrapper::ModifySamples(uint32_t firstRow, uint32_t firstColumn,
                                             const HeightFieldShapeDesc& desc) {
  const uint64_t samples = static_cast<uint64_t>(desc.m_uiRows) * desc.m_uiColumns;
  const bool inside = static_cast<uint64_t>(firstRow) + desc.m_uiRows <= m_uiRows &&
                      static_cast<uint64_t>(firstColumn) + desc.m_uiColumns <= m_uiColumns;
  if (!inside || desc.m_pSamples == nullptr || desc.m_uiSampleCount < samples) {
    QV_LOG_ERROR(LOG_PHYSIC, "Arvenne::Physics::BtHeightFieldShapeWrapper::ModifySamples",
                 "Refused height-field change: %u x %u samples (%u given) at row %u, column %u of a %u x %u field",
                 desc.m_uiRows, desc.m_uiColumns, desc.m_uiSampleCount, firstRow, firstColumn, m_uiRows,
                 m_uiColumns);
    return 0x10000;
  }
  if (BtActorWrapper* actor = GetBtActor()) TakeMaterials(desc, *actor);
  for (uint32_t r = 0; r < desc.m_uiRows; ++r) {
    for (uint32_t c = 0; c < desc.m_uiColumns; ++c) {
      m_aSamples[static_cast<int>((firstRow + r) * m_uiColumns + firstColumn + c)] =
          desc.m_pSamples[r * desc.m_uiColumns + c];
    }
  }
  UpdateHeightRange();
  // A new Bullet shape drops every contact cached against the old surface.
  SetCollisionShape(new BtHeightFieldShape(*this));
  return 0;
}

void BtHeightFieldShapeWrapper::UpdateHeightRange() {
  int16_t low = INT16_MAX, high = INT16_MIN;
  for (const HeightFieldSample& sample : m_aSamples) {
    low = std::min(low, sample.iHeight);
    high = std::max(high, sample.iHeight);
  }
  m_fMinHeight = static_cast<float>(low) * m_fHeightScale;
  m_fMaxHeight = static_cast<float>(high) * m_fHeightScale;
}

uint32_t BtHeightFieldShapeWrapper::GetTriangleMaterialIndex(uint32_t face) const {
  const uint32_t cell = face / 2;
  const uint32_t row = cell / m_uiColumns, column = cell % m_uiColumns;
  if (m_uiColumns == 0 || row + 1 >= m_uiRows || column + 1 >= m_uiColumns) return HeightFieldSample::c_uiHoleMaterial;
  const HeightFieldSample& sample = m_aSamples[static_cast<int>(cell)];
  const uint8_t index = (face & 1u) == 0 ? sample.uiMaterialIndex0 : sample.uiMaterialIndex1;
  return index & HeightFieldSample::c_uiMaterialMask;
}

bool BtHeightFieldShapeWrapper::GetTriangle(uint32_t face, Vector3 corners[3]) const {
  if (m_uiColumns == 0 || face / 2 >= m_uiRows * m_uiColumns) return false;
  const HeightFieldSample& first = m_aSamples[int(face / 2)];
  const uint8_t material = (face & 1u) != 0 ? first.uiMaterialIndex1 : first.uiMaterialIndex0;
  if ((material & HeightFieldSample::c_uiMaterialMask) == HeightFieldSample::c_uiHoleMaterial) return false;
  return GetCellTriangle(face, corners);
}

bool BtHeightFieldShapeWrapper::GetCellTriangle(uint32_t face, Vector3 corners[3]) const {
  if (m_uiColumns == 0) return false;
  const uint32_t cell = face / 2;
  const uint32_t row = cell / m_uiColumns, column = cell % m_uiColumns;
  if (row + 1 >= m_uiRows || column + 1 >= m_uiColumns) return false;
  const HeightFieldSample* samples = m_aSamples.data();
  const HeightFieldSample& first = samples[cell];
  const bool second = (face & 1u) != 0;
  auto vertex = [&](uint32_t r, uint32_t c) {
    return Vector3(static_cast<float>(r) * m_fRowScale, -static_cast<float>(c) * m_fColumnScale,
                   static_cast<float>(samples[r * m_uiColumns + c].iHeight) * m_fHeightScale);
  };
  const Vector3 v0 = vertex(row, column), v1 = vertex(row, column + 1), v2 = vertex(row + 1, column),
                v3 = vertex(row + 1, column + 1);
  // Counter-clockwise seen from above, so the faces point up (+Z).
  if ((first.uiMaterialIndex0 & HeightFieldSample::c_uiDiagonalBit) != 0) {
    corners[0] = v0;
    corners[1] = second ? v1 : v3;
    corners[2] = second ? v3 : v2;
  } else {
    corners[0] = second ? v1 : v0;
    corners[1] = second ? v3 : v1;
    corners[2] = v2;
  }
  return true;
}

Material* BtHeightFieldShapeWrapper::GetFaceMaterial(uint32_t face) const {
  const uint32_t index = GetTriangleMaterialIndex(face);
  if (index >= static_cast<uint32_t>(m_aMaterials.size())) return GetMaterial();
  Material* material = m_aMaterials[static_cast<int>(index)].Get();
  return material != nullptr ? material : GetMaterial();
}

Material* BtHeightFieldShapeWrapper::GetOwnFaceMaterial(uint32_t face) const {
  const uint32_t index = GetTriangleMaterialIndex(face);
  return index < static_cast<uint32_t>(m_aMaterials.size()) ? m_aMaterials[static_cast<int>(index)].Get() : nullptr;
}

uint32_t BtHeightFieldShapeWrapper::GetFaceMask(uint32_t face) const {
  const uint32_t index = GetTriangleMaterialIndex(face);
  if (index < static_cast<uint32_t>(m_aMaterials.size()) && m_aMaterials[static_cast<int>(index)])
    return m_aMaterials[static_cast<int>(index)]->GetMask();
  return GetFilterData().word1;
}

namespace {

// Möller–Trumbore, both sides.
bool RayTriangle(const Vector3& origin, const Vector3& direction, const Vector3 corners[3], float& t) {
  const Vector3 e1 = corners[1] - corners[0], e2 = corners[2] - corners[0];
  const Vector3 p = direction.Cross(e2);
  const float det = e1.Dot(p);
  if (std::fabs(det) < 1e-12f) return false;
  const float inverse = 1.0f / det;
  const Vector3 s = origin - corners[0];
  const float u = s.Dot(p) * inverse;
  if (u < 0.0f || u > 1.0f) return false;
  const Vector3 q = s.Cross(e1);
  const float v = direction.Dot(q) * inverse;
  if (v < 0.0f || u + v > 1.0f) return false;
  t = e2.Dot(q) * inverse;
  return t >= 0.0f;
}

}  // namespace

bool BtHeightFieldShapeWrapper::RaycastLocal(const Vector3& origin, const Vector3& direction, float maxDistance,
                                             float& distance, Vector3& normal, uint32_t& face) const {
  return WalkRay(origin, direction, maxDistance, distance, normal, face, nullptr);
}

bool BtHeightFieldShapeWrapper::RaycastLocalFiltered(const Vector3& origin, const Vector3& direction,
                                                     float maxDistance, float& distance, Vector3& normal,
                                                     uint32_t& face, const BtQueryFilter& filter) const {
  return WalkRay(origin, direction, maxDistance, distance, normal, face, &filter);
}

bool BtHeightFieldShapeWrapper::WalkRay(const Vector3& origin, const Vector3& direction, float maxDistance,
                                        float& distance, Vector3& normal, uint32_t& face,
                                        const BtQueryFilter* filter) const {
  // Clip the ray to the field's box, then walk the cells it crosses in order:
  // the first cell with a hit holds the nearest one.
  const float length = static_cast<float>(m_uiRows - 1) * m_fRowScale;
  const float width = static_cast<float>(m_uiColumns - 1) * m_fColumnScale;
  const float boxMin[3] = {0.0f, -width, m_fMinHeight + std::min(m_fThickness, 0.0f)};
  const float boxMax[3] = {length, 0.0f, m_fMaxHeight + std::max(m_fThickness, 0.0f)};
  float tEnter = 0.0f, tExit = maxDistance;
  for (int axis = 0; axis < 3; ++axis) {
    const float o = origin[axis], d = direction[axis];
    if (std::fabs(d) < 1e-12f) {
      if (o < boxMin[axis] || o > boxMax[axis]) return false;
      continue;
    }
    float t1 = (boxMin[axis] - o) / d, t2 = (boxMax[axis] - o) / d;
    if (t1 > t2) std::swap(t1, t2);
    tEnter = std::max(tEnter, t1);
    tExit = std::min(tExit, t2);
    if (tEnter > tExit) return false;
  }
  // Cell coordinates: u along rows (+X), v along columns (-Y).
  const float du = direction.x / m_fRowScale, dv = -direction.y / m_fColumnScale;
  const Vector3 start = origin + direction * tEnter;
  const int lastRow = static_cast<int>(m_uiRows) - 2, lastColumn = static_cast<int>(m_uiColumns) - 2;
  int row = std::clamp(static_cast<int>(std::floor(start.x / m_fRowScale)), 0, lastRow);
  int column = std::clamp(static_cast<int>(std::floor(-start.y / m_fColumnScale)), 0, lastColumn);
  const int stepRow = du > 0.0f ? 1 : -1, stepColumn = dv > 0.0f ? 1 : -1;
  auto nextBoundary = [&](int cell, int step, float position, float delta) {
    if (std::fabs(delta) < 1e-12f) return 1e30f;
    const float edge = static_cast<float>(step > 0 ? cell + 1 : cell);
    return tEnter + (edge - position) / delta;
  };
  float tRow = nextBoundary(row, stepRow, start.x / m_fRowScale, du);
  float tColumn = nextBoundary(column, stepColumn, -start.y / m_fColumnScale, dv);
  const float deltaRow = std::fabs(du) < 1e-12f ? 1e30f : std::fabs(1.0f / du);
  const float deltaColumn = std::fabs(dv) < 1e-12f ? 1e30f : std::fabs(1.0f / dv);
  Vector3 corners[3];
  for (uint32_t guard = 0; guard <= m_uiRows + m_uiColumns; ++guard) {
    float best = tExit;
    bool found = false;
    for (uint32_t k = 0; k < 2; ++k) {
      const uint32_t candidate = (static_cast<uint32_t>(row) * m_uiColumns + static_cast<uint32_t>(column)) * 2 + k;
      float t;
      if (!GetTriangle(candidate, corners) || !RayTriangle(origin, direction, corners, t) || t > best) continue;
      if (filter != nullptr && !filter->PassesFace(*this, candidate)) continue;
      best = t;
      found = true;
      face = candidate;
      normal = (corners[1] - corners[0]).Cross(corners[2] - corners[0]).GetNormalized();
    }
    if (found) {
      distance = best;
      if (normal.Dot(direction) > 0.0f) normal = -normal;
      return true;
    }
    if (std::min(tRow, tColumn) > tExit) return false;
    if (tRow < tColumn) {
      row += stepRow;
      tRow += deltaRow;
    } else {
      column += stepColumn;
      tColumn += deltaColumn;
    }
    if (row < 0 || row > lastRow || column < 0 || column > lastColumn) return false;
  }
  return false;
}

// ---- convex ------------------------------------------------------------------------------

namespace {

// Bullet's usual margin, never more than a fifth of the hull's thinnest extent.
constexpr float c_fConvexMargin = 0.04f;

}  // namespace

BtConvexShapeWrapper::~BtConvexShapeWrapper() { Destroy(); }

int BtConvexShapeWrapper::Build(const ShapeDesc& desc, BtActorWrapper& actor) {
  Quaternion rotation;
  Vector3 position, lengths;
  if (desc.m_pConvexMesh == nullptr || desc.m_pConvexMesh->GetCooked() == nullptr ||
      !BtUtility::PoseOf(desc.m_mLocalTransform, rotation, position, lengths))
    return 0x10000;
  TakeMaterials(desc, actor);
  m_xMesh = desc.m_pConvexMesh;
  m_bOwnsMesh = false;
  m_mBasePose = desc.m_mLocalTransform;
  m_vLengths = lengths;
  m_vScale = actor.GetScale();
  return Rebuild();
}

int BtConvexShapeWrapper::Rebuild() {
  Quaternion rotation;
  Vector3 position, lengths;
  const CookedMesh* mesh = m_xMesh ? m_xMesh->GetCooked() : nullptr;
  if (mesh == nullptr || !BtUtility::PoseOf(m_mBasePose, rotation, position, lengths)) return 0x10000;
  const Vector3 scale = m_vLengths * m_vScale;
  m_aVertices.clear();
  Array<float, 0, Memory::OT_PhysX> coords;
  for (const Vector3& vertex : mesh->aVertices) {
    const Vector3 scaled = vertex * scale;
    m_aVertices.push_back(scaled);
    coords.push_back(scaled.x);
    coords.push_back(scaled.y);
    coords.push_back(scaled.z);
  }
  const int count = m_aVertices.size();
  // The exact faces, for rays.
  btConvexHullComputer hull;
  if (hull.compute(coords.data(), 12, count, 0.0f, 0.0f) < 0.0f || hull.faces.size() < 4) return 0x10000;
  btVector3 center(0, 0, 0);
  for (int i = 0; i < hull.vertices.size(); ++i) center += hull.vertices[i];
  center /= static_cast<btScalar>(hull.vertices.size());
  m_aPolygonVertices.clear();
  m_aPolygonSizes.clear();
  for (int f = 0; f < hull.faces.size(); ++f) {
    const btConvexHullComputer::Edge* start = &hull.edges[hull.faces[f]];
    const btConvexHullComputer::Edge* edge = start;
    int corners = 0;
    do {
      const btVector3& corner = hull.vertices[edge->getSourceVertex()];
      m_aPolygonVertices.push_back(Vector3(corner.x(), corner.y(), corner.z()));
      ++corners;
      edge = edge->getNextEdgeOfFace();
    } while (edge != start && corners <= hull.vertices.size());
    m_aPolygonSizes.push_back(corners);
  }
  m_aPlanes.clear();
  for (int f = 0; f < hull.faces.size(); ++f) {
    const btConvexHullComputer::Edge* edge = &hull.edges[hull.faces[f]];
    const btVector3& a = hull.vertices[edge->getSourceVertex()];
    const btVector3& b = hull.vertices[edge->getTargetVertex()];
    const btVector3& c = hull.vertices[edge->getNextEdgeOfFace()->getTargetVertex()];
    btVector3 n = (b - a).cross(c - a);
    if (n.length2() <= 0.0f) continue;
    n.normalize();
    if (n.dot(a - center) < 0.0f) n = -n;
    m_aPlanes.push_back(n.x());
    m_aPlanes.push_back(n.y());
    m_aPlanes.push_back(n.z());
    m_aPlanes.push_back(n.dot(a));
  }
  // Bullet's hull: shrunk by the margin, which grows it back.
  btVector3 low(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), high = -low;
  for (int i = 0; i < hull.vertices.size(); ++i) {
    low.setMin(hull.vertices[i]);
    high.setMax(hull.vertices[i]);
  }
  const btVector3 extent = high - low;
  const float margin = std::min(c_fConvexMargin, 0.2f * std::min(extent.x(), std::min(extent.y(), extent.z())));
  btConvexHullComputer shrunk;
  const btScalar shrink = shrunk.compute(coords.data(), 12, count, margin, 0.25f);
  btConvexHullShape* shape = new btConvexHullShape();
  const btConvexHullComputer& source = shrink > 0.0f ? shrunk : hull;
  for (int i = 0; i < source.vertices.size(); ++i) shape->addPoint(source.vertices[i], false);
  shape->recalcLocalAabb();
  shape->setMargin(shrink > 0.0f ? shrink : 0.0f);
  SetPose(rotation, position * m_vScale);
  SetCollisionShape(shape);
  return 0;
}

void BtConvexShapeWrapper::SetLocalTransform(const Math::Matrix34& pose) {
  Quaternion rotation;
  Vector3 position, lengths;
  if (!BtUtility::PoseOf(pose, rotation, position, lengths)) return;
  m_mBasePose = pose;
  m_vLengths = lengths;
  SetLocalScale(Vector3(1.0f, 1.0f, 1.0f));
}

void BtConvexShapeWrapper::SetLocalScale(const Vector3& scale) {
  if (!scale.IsValid() || !(scale.x > 0.0f && scale.y > 0.0f && scale.z > 0.0f)) return;
  m_vScale = scale;
  Rebuild();
}

Vector3 BtConvexShapeWrapper::GetDimensions() const {
  if (m_aVertices.empty()) return {0.0f, 0.0f, 0.0f};
  Vector3 low = m_aVertices[0], high = m_aVertices[0];
  for (const Vector3& v : m_aVertices) {
    low = Vector3(std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z));
    high = Vector3(std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z));
  }
  return high - low;
}

int BtConvexShapeWrapper::UpdateConvex(const VertexArray& points, Engine* engine) {
  if (!m_bOwnsMesh) {
    auto* own = QV_NEW(Memory::OT_PhysX) BtConvexMeshWrapper();
    Core::StrongPtr<ConvexMesh> keep(own);
    ConvexMeshDesc desc;
    desc.m_pEngine = engine;
    desc.m_uiVertexCount = static_cast<uint32_t>(points.size());
    desc.m_pVertices = points.data();
    const int result = own->Create(desc);
    if (result != 0) return result;
    m_xMesh = keep;
    m_bOwnsMesh = true;
  } else {
    const int result = m_xMesh->UpdateMesh(points, engine);
    if (result != 0) return result;
  }
  return Rebuild();
}

bool BtConvexShapeWrapper::GetSolidMass(SolidMass& solid) const {
  const CookedMesh* mesh = m_xMesh ? m_xMesh->GetCooked() : nullptr;
  if (mesh == nullptr || !(mesh->fVolume > 0.0f)) return false;
  // Scaling by s: volume × sx sy sz, centre × s, second moments Sij × si sj.
  const Vector3 s = m_vLengths * m_vScale;
  const double det = static_cast<double>(s.x) * s.y * s.z;
  const double scale[3] = {s.x, s.y, s.z};
  const float* I = mesh->afInertia;
  const double inertia[3][3] = {{I[0], I[3], I[4]}, {I[3], I[1], I[5]}, {I[4], I[5], I[2]}};
  const double half = 0.5 * (inertia[0][0] + inertia[1][1] + inertia[2][2]);
  double second[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      second[i][j] = ((i == j ? half : 0.0) - inertia[i][j]) * scale[i] * scale[j] * std::fabs(det);
  const double trace = second[0][0] + second[1][1] + second[2][2];
  solid.dVolume = mesh->fVolume * std::fabs(det);
  solid.vCenter = mesh->vCenterOfMass * s;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) solid.aInertia[i][j] = (i == j ? trace : 0.0) - second[i][j];
  return solid.dVolume > 0.0;
}

bool BtConvexShapeWrapper::RaycastLocal(const Vector3& origin, const Vector3& direction, float maxDistance,
                                        float& distance, Vector3& normal, uint32_t& face) const {
  // Clip the ray by every face plane; the last plane entered gives the normal.
  float tNear = -1e30f, tFar = maxDistance;
  int enter = -1;
  const int planes = m_aPlanes.size() / 4;
  if (planes == 0) return false;
  for (int i = 0; i < planes; ++i) {
    const Vector3 n(m_aPlanes[4 * i], m_aPlanes[4 * i + 1], m_aPlanes[4 * i + 2]);
    const float d = m_aPlanes[4 * i + 3];
    const float denom = n.Dot(direction), dist = d - n.Dot(origin);
    if (std::fabs(denom) < 1e-12f) {
      if (dist < 0.0f) return false;
      continue;
    }
    const float t = dist / denom;
    if (denom < 0.0f) {
      if (t > tNear) {
        tNear = t;
        enter = i;
      }
    } else {
      tFar = std::min(tFar, t);
    }
    if (tNear > tFar) return false;
  }
  if (enter < 0 || tNear < 0.0f || tNear > maxDistance) return false;
  distance = tNear;
  normal = Vector3(m_aPlanes[4 * enter], m_aPlanes[4 * enter + 1], m_aPlanes[4 * enter + 2]);
  face = 0;
  return true;
}

// ---- triangle mesh ------------------------------------------------------------------------

BtTriangleMeshShapeWrapper::~BtTriangleMeshShapeWrapper() {
  // The actor lets go of the geometry before the triangles it reads go.
  Destroy();
  SetCollisionShape(nullptr);
  delete m_pTriangles;
}

int BtTriangleMeshShapeWrapper::Build(const ShapeDesc& desc, BtActorWrapper& actor) {
  Quaternion rotation;
  Vector3 position, lengths;
  if (desc.m_pTriangleMesh == nullptr || desc.m_pTriangleMesh->GetCooked() == nullptr ||
      !BtUtility::PoseOf(desc.m_mLocalTransform, rotation, position, lengths))
    return 0x10000;
  TakeMaterials(desc, actor);
  m_xMesh = desc.m_pTriangleMesh;
  const float uniform = (lengths.x + lengths.y + lengths.z) / 3.0f;
  m_vMeshScale = actor.GetScale() * uniform;
  SetPose(rotation, position);
  return Rebuild();
}

int BtTriangleMeshShapeWrapper::Rebuild() {
  const CookedMesh* mesh = m_xMesh ? m_xMesh->GetCooked() : nullptr;
  if (mesh == nullptr || mesh->aTriangles.empty()) return 0x10000;
  // Bullet reads the triangles where they are: a new copy for the new
  // geometry, the old one freed once the old geometry is gone.
  Array<float, 0, Memory::OT_PhysX> vertices;
  for (const Vector3& vertex : mesh->aVertices) {
    const Vector3 scaled = vertex * m_vMeshScale;
    vertices.push_back(scaled.x);
    vertices.push_back(scaled.y);
    vertices.push_back(scaled.z);
  }
  auto* triangles = new btTriangleIndexVertexArray(
      mesh->aTriangles.size(), reinterpret_cast<int*>(const_cast<TriangleIndices*>(mesh->aTriangles.data())), 12,
      mesh->aVertices.size(), vertices.data(), 12);
  btTriangleIndexVertexArray* old = m_pTriangles;
  Array<float, 0, Memory::OT_PhysX> oldVertices = std::move(m_aVertices);
  m_aVertices = std::move(vertices);
  m_pTriangles = triangles;
  SetCollisionShape(new btBvhTriangleMeshShape(triangles, true, true));
  delete old;
  return 0;
}

void BtTriangleMeshShapeWrapper::SetLocalScale(const Vector3& scale) {
  if (!scale.IsValid() || !(scale.x > 0.0f && scale.y > 0.0f && scale.z > 0.0f)) return;
  m_vMeshScale = scale;
  Rebuild();
}

namespace {

struct NearestTriangle final : btTriangleRaycastCallback {
  NearestTriangle(const btVector3& from, const btVector3& to) : btTriangleRaycastCallback(from, to) {}
  btScalar reportHit(const btVector3& normal, btScalar fraction, int, int triangle) override {
    if (fraction < m_hitFraction) {
      m_hitFraction = fraction;
      vNormal = normal;
      iTriangle = triangle;
      bFound = true;
    }
    return m_hitFraction;
  }
  btVector3 vNormal{0, 0, 0};
  int iTriangle = 0;
  bool bFound = false;
};

}  // namespace

bool BtTriangleMeshShapeWrapper::RaycastLocal(const Vector3& origin, const Vector3& direction, float maxDistance,
                                              float& distance, Vector3& normal, uint32_t& face) const {
  auto* shape = static_cast<btBvhTriangleMeshShape*>(GetCollisionShape());
  if (shape == nullptr || !std::isfinite(maxDistance)) return false;
  const btVector3 from = BtUtility::ToBt(origin), to = BtUtility::ToBt(origin + direction * maxDistance);
  NearestTriangle callback(from, to);
  shape->performRaycast(&callback, from, to);
  if (!callback.bFound) return false;
  distance = callback.m_hitFraction * maxDistance;
  normal = BtUtility::FromBt(callback.vNormal.normalized());
  face = static_cast<uint32_t>(callback.iTriangle);
  return true;
}

// ---- builders ------------------------------------------------------------------------------

namespace {

template <class W>
Shape* BuildBtShape(const ShapeDesc& desc, BtActorWrapper& actor) {
  W* shape = QV_NEW(Memory::OT_PhysX) W();
  int result = shape->Shape::Create(&desc);
  if (result == 0) result = shape->Build(desc, actor);
  if (result != 0) {
    QV_LOG_ERROR(LOG_PHYSIC, "Arvenne::Physics::BuildBtShape", "Can't create PhysX Shape for actor %s",
                 actor.GetName());
    delete shape;
    return nullptr;
  }
  return shape;
}

}  // namespace

namespace BtUtility {

const CreateShapeHelper pCreationHelper[] = {
    {Shape::E_BOX, &BuildBtShape<BtBoxShapeWrapper>},
    {Shape::E_PLANE, &BuildBtShape<BtPlaneShapeWrapper>},
    {Shape::E_SPHERE, &BuildBtShape<BtSphereShapeWrapper>},
    {Shape::E_CONVEX, &BuildBtShape<BtConvexShapeWrapper>},
    {Shape::E_TRIANGLE_MESH, &BuildBtShape<BtTriangleMeshShapeWrapper>},
    {Shape::E_CAPSULE, &BuildBtShape<BtCapsuleShapeWrapper>},
    {Shape::E_HEIGHT_FIELD, &BuildBtShape<BtHeightFieldShapeWrapper>},
    {0, nullptr},
};

ShapeBuilder FindShapeBuilder(uint32_t kind) {
  for (const CreateShapeHelper* helper = pCreationHelper; helper->pfnBuild != nullptr; ++helper)
    if (helper->uiKind == kind) return helper->pfnBuild;
  return nullptr;
}

}  // namespace BtUtility

}  // namespace Arvenne::Physics
