// A rigid pose (rotation then translation) as the drive model passes poses
// between the chassis body, the wheel rays and its own integration. The
// drive model keeps poses in this form, rather than as matrices, because it
// integrates the chassis rotation as a quaternion.
#pragma once

#include "engine/math/quaternion.h"
#include "engine/math/transform.h"
#include "engine/math/vector.h"

namespace Arvenne::Racing {

struct PxVehicleTransform {
  Math::Quaternion q{0.0f, 0.0f, 0.0f, 1.0f};
  Math::Vector3 p{0.0f, 0.0f, 0.0f};

  PxVehicleTransform() = default;
  PxVehicleTransform(const Math::Quaternion& rotation, const Math::Vector3& position) : q(rotation), p(position) {}

  Math::Vector3 rotate(const Math::Vector3& v) const { return Math::VectorTransform(q, v); }
  Math::Vector3 rotateInv(const Math::Vector3& v) const { return Math::VectorTransform(q.GetConjugate(), v); }
  Math::Vector3 transform(const Math::Vector3& v) const { return rotate(v) + p; }
  // This pose applied after `local`: the pose of a child given in this frame.
  PxVehicleTransform operator*(const PxVehicleTransform& local) const {
    return {Math::QuaternionMultiply(q, local.q), transform(local.p)};
  }
  bool isFinite() const { return q.IsValid() && p.IsValid(); }
};

// A rotation held as its three columns, for the passes that turn many
// vectors by one chassis rotation: each turn is then three scaled additions.
struct PxVehicleRotation {
  Math::Vector3 c0, c1, c2;

  explicit PxVehicleRotation(const Math::Quaternion& q)
      : c0(Math::VectorTransform(q, Math::Vector3(1.0f, 0.0f, 0.0f))),
        c1(Math::VectorTransform(q, Math::Vector3(0.0f, 1.0f, 0.0f))),
        c2(Math::VectorTransform(q, Math::Vector3(0.0f, 0.0f, 1.0f))) {}

  Math::Vector3 rotate(const Math::Vector3& v) const { return c0 * v.x + c1 * v.y + c2 * v.z; }
  Math::Vector3 rotateInv(const Math::Vector3& v) const { return {c0.Dot(v), c1.Dot(v), c2.Dot(v)}; }
};

}  // namespace Arvenne::Racing
