// Mass properties of solid shapes and of a body made of several of them.
//
// A body's inertia comes from the exact volume integrals of its shapes (not
// from bounding boxes): each shape contributes with one density, chosen so
// that the shapes together weigh the body's mass, and the tensor is taken
// about the body's centre of mass, wherever the caller puts it. The tensor is
// then diagonalised: the simulator turns the body about its principal axes.
#pragma once

#include "engine/math/matrix.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace Arvenne::Physics {

// A solid of density 1 in its own frame: volume, centre, and inertia tensor
// about that centre (row-major 3 × 3).
struct SolidMass {
  double dVolume = 0.0;
  Math::Vector3 vCenter{0.0f, 0.0f, 0.0f};
  double aInertia[3][3] = {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}};
};

SolidMass BoxMass(const Math::Vector3& halfExtents);
SolidMass SphereMass(float radius);
// A capsule along its local Y axis: radius and half the length of the
// cylinder between the caps.
SolidMass CapsuleMass(float radius, float halfHeight);

// A body's mass properties about a given centre of mass.
class BodyMassBuilder {
 public:
  // A shape at a pose (rotation and translation) in the body's frame.
  void Add(const SolidMass& solid, const Math::Quaternion& rotation, const Math::Vector3& position);

  struct Result {
    float fMass = 0.0f;
    // Principal moments.
    Math::Vector3 vInertia{1.0f, 1.0f, 1.0f};
    // The principal frame: rotation in the body frame; translation the centre.
    Math::Quaternion qPrincipal{0.0f, 0.0f, 0.0f, 1.0f};
    Math::Vector3 vCenter{0.0f, 0.0f, 0.0f};
  };
  // The properties for the body's mass and centre of mass. Without volume
  // (no solid added) the moments are (1, 1, 1) about an unrotated frame, as
  // for a body whose inertia cannot be measured.
  Result Compute(float mass, const Math::Vector3& centerOfMass) const;

  bool HasVolume() const { return m_dVolume > 0.0; }

 private:
  // Sum over the shapes of volume, first moments and second moments about
  // the body's origin.
  double m_dVolume = 0.0;
  double m_aFirst[3] = {0.0, 0.0, 0.0};
  double m_aSecond[3][3] = {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}};
};

// Eigen-decomposition of a symmetric 3 × 3 matrix by Jacobi rotations:
// eigenvalues into `values`, eigenvectors as the columns of `vectors`. An
// already diagonal matrix keeps its order and the identity.
void DiagonalizeSymmetric(const double matrix[3][3], double values[3], double vectors[3][3]);

}  // namespace Arvenne::Physics
