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

}  // namespace Arvenne::Racing
