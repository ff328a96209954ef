// Conversions between the engine's math types and Bullet's, and the reading
// of poses out of engine matrices.
//
// Engine matrices may carry scale on their axes; Bullet transforms cannot.
// A pose is read as the normalised axes (rotation), the translation and the
// axis lengths (scale), which callers apply to the geometry themselves.
#pragma once

#include "engine/math/matrix.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

class btQuaternion;
class btTransform;
class btVector3;

namespace Arvenne::Physics::BtUtility {

// Rotation, translation and axis lengths of a matrix; false when the matrix
// is not finite or an axis has no length.
bool PoseOf(const Math::Matrix34& matrix, Math::Quaternion& rotation, Math::Vector3& position,
            Math::Vector3& lengths);
// The rotation of a 3 × 3 matrix whose axes are normalised first; false as above.
bool RotationOf(const Math::Matrix33& matrix, Math::Quaternion& rotation);

void ConvertMatrixToTransform(const Math::Matrix34& matrix, btTransform& transform);
void ConvertMatrixToTransform(const Math::Matrix34& matrix, btTransform& transform, Math::Vector3& scale);
void ConvertTransformToMatrix(const btTransform& transform, Math::Matrix34& matrix);
void ConvertTransformToMatrix(const btTransform& transform, Math::Matrix44& matrix);

// Whether a triangle overlaps an axis-aligned box (centre, half extents):
// the separating-axis test of Akenine-Möller (box axes, the nine edge cross
// products, then the triangle's plane). Touching counts as overlapping.
bool intersectTriangleBox(const Math::Vector3& boxCenter, const Math::Vector3& boxHalfExtents,
                          const Math::Vector3& p0, const Math::Vector3& p1, const Math::Vector3& p2);

btVector3 ToBt(const Math::Vector3& v);
btQuaternion ToBt(const Math::Quaternion& q);
btTransform ToBt(const Math::Quaternion& rotation, const Math::Vector3& position);
Math::Vector3 FromBt(const btVector3& v);
Math::Quaternion FromBt(const btQuaternion& q);
void FromBt(const btTransform& transform, Math::Quaternion& rotation, Math::Vector3& position);

}  // namespace Arvenne::Physics::BtUtility
