#include "engine/physics/bullet/bt_utility.h"

#include <LinearMath/btTransform.h>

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

}  // namespace Arvenne::Physics::BtUtility
