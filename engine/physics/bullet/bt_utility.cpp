#include "engine/physics/bullet/bt_utility.h"

#include <LinearMath/btTransform.h>

#include <algorithm>
#include <cmath>

#include "engine/math/transform.h"

namespace Arvenne::Physics::BtUtility {

bool RotationOf(const Math::Matrix33& matrix, Math::Quaternion& rotation) {
  Math::Vector3 axes[3] = {matrix.GetI(), matrix.GetJ(), matrix.GetK()};
  for (Math::Vector3& axis : axes) {
    const float length = axis.Length();
    if (!std::isfinite(length) || !(length > 0.0f)) return false;
    axis /= length;
  }
  const Math::Matrix33 normalised(axes[0], axes[1], axes[2]);
  Math::QuaternionRotationMatrix(&rotation, &normalised);
  rotation.Normalize();
  return rotation.IsValid();
}

bool PoseOf(const Math::Matrix34& matrix, Math::Quaternion& rotation, Math::Vector3& position,
            Math::Vector3& lengths) {
  if (!matrix.IsValid()) return false;
  lengths = {matrix.GetI().Length(), matrix.GetJ().Length(), matrix.GetK().Length()};
  if (!RotationOf(Math::Matrix33(matrix), rotation)) return false;
  position = matrix.GetTranslation();
  return true;
}

void ConvertMatrixToTransform(const Math::Matrix34& matrix, btTransform& transform) {
  Math::Vector3 scale;
  ConvertMatrixToTransform(matrix, transform, scale);
}

void ConvertMatrixToTransform(const Math::Matrix34& matrix, btTransform& transform, Math::Vector3& scale) {
  Math::Quaternion rotation(0.0f, 0.0f, 0.0f, 1.0f);
  Math::Vector3 position = matrix.GetTranslation();
  if (!PoseOf(matrix, rotation, position, scale)) {
    scale = {matrix.GetI().Length(), matrix.GetJ().Length(), matrix.GetK().Length()};
    rotation = {0.0f, 0.0f, 0.0f, 1.0f};
  }
  transform = ToBt(rotation, position);
}

void ConvertTransformToMatrix(const btTransform& transform, Math::Matrix34& matrix) {
  Math::Quaternion rotation;
  Math::Vector3 position;
  FromBt(transform, rotation, position);
  Math::MatrixRotationQuaternion(&matrix, &rotation);
  matrix.SetTranslation(position);
}

void ConvertTransformToMatrix(const btTransform& transform, Math::Matrix44& matrix) {
  Math::Matrix34 affine;
  ConvertTransformToMatrix(transform, affine);
  matrix = Math::Matrix44(affine);
}

btVector3 ToBt(const Math::Vector3& v) { return btVector3(v.x, v.y, v.z); }

btQuaternion ToBt(const Math::Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }

btTransform ToBt(const Math::Quaternion& rotation, const Math::Vector3& position) {
  return btTransform(ToBt(rotation), ToBt(position));
}

Math::Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

Math::Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

void FromBt(const btTransform& transform, Math::Quaternion& rotation, Math::Vector3& position) {
  rotation = FromBt(transform.getRotation());
  position = FromBt(transform.getOrigin());
}

bool intersectTriangleBox(const Math::Vector3& boxCenter, const Math::Vector3& boxHalfExtents,
                          const Math::Vector3& p0, const Math::Vector3& p1, const Math::Vector3& p2) {
  const Math::Vector3 v[3] = {p0 - boxCenter, p1 - boxCenter, p2 - boxCenter};
  const Math::Vector3& h = boxHalfExtents;
  // The box's own axes: the triangle's extent against the half extents.
  for (int axis = 0; axis < 3; ++axis) {
    const float low = std::min(v[0][axis], std::min(v[1][axis], v[2][axis]));
    const float high = std::max(v[0][axis], std::max(v[1][axis], v[2][axis]));
    if (low > h[axis] || high < -h[axis]) return false;
  }
  // The nine cross products of the box axes with the triangle's edges.
  const Math::Vector3 edges[3] = {v[1] - v[0], v[2] - v[1], v[0] - v[2]};
  for (const Math::Vector3& e : edges) {
    for (int axis = 0; axis < 3; ++axis) {
      Math::Vector3 unit(0.0f, 0.0f, 0.0f);
      unit[axis] = 1.0f;
      const Math::Vector3 a = unit.Cross(e);
      const float d0 = a.Dot(v[0]), d1 = a.Dot(v[1]), d2 = a.Dot(v[2]);
      const float low = std::min(d0, std::min(d1, d2)), high = std::max(d0, std::max(d1, d2));
      const float radius = h.x * std::fabs(a.x) + h.y * std::fabs(a.y) + h.z * std::fabs(a.z);
      if (low > radius || high < -radius) return false;
    }
  }
  // The triangle's plane against the box.
  const Math::Vector3 normal = edges[0].Cross(edges[1]);
  const float distance = normal.Dot(v[0]);
  const float radius = h.x * std::fabs(normal.x) + h.y * std::fabs(normal.y) + h.z * std::fabs(normal.z);
  return std::fabs(distance) <= radius;
}

}  // namespace Arvenne::Physics::BtUtility
