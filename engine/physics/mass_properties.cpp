#include "engine/physics/mass_properties.h"

#include <cmath>

#include "engine/math/transform.h"

namespace Arvenne::Physics {

namespace {

constexpr double c_dPi = 3.14159265358979323846;

void SetDiagonal(SolidMass& solid, double x, double y, double z) {
  solid.aInertia[0][0] = x;
  solid.aInertia[1][1] = y;
  solid.aInertia[2][2] = z;
}

}  // namespace

SolidMass BoxMass(const Math::Vector3& halfExtents) {
  const double a = halfExtents.x, b = halfExtents.y, c = halfExtents.z;
  SolidMass solid;
  solid.dVolume = 8.0 * a * b * c;
  SetDiagonal(solid, solid.dVolume * (b * b + c * c) / 3.0, solid.dVolume * (a * a + c * c) / 3.0,
              solid.dVolume * (a * a + b * b) / 3.0);
  return solid;
}

SolidMass SphereMass(float radius) {
  const double r = radius;
  SolidMass solid;
  solid.dVolume = 4.0 / 3.0 * c_dPi * r * r * r;
  const double i = 0.4 * solid.dVolume * r * r;
  SetDiagonal(solid, i, i, i);
  return solid;
}

SolidMass CapsuleMass(float radius, float halfHeight) {
  const double r = radius, h = halfHeight;
  const double cylinder = c_dPi * r * r * 2.0 * h;
  const double cap = 2.0 / 3.0 * c_dPi * r * r * r;  // one hemisphere
  // A hemisphere's centroid lies 3r/8 from its flat face; about its own
  // centroid, across the axis, its moment is 83/320 m r².
  const double capOffset = h + 3.0 * r / 8.0;
  const double across = cylinder * (3.0 * r * r + 4.0 * h * h) / 12.0 +
                        2.0 * cap * (83.0 / 320.0 * r * r + capOffset * capOffset);
  const double along = cylinder * r * r / 2.0 + 2.0 * cap * 0.4 * r * r;
  SolidMass solid;
  solid.dVolume = cylinder + 2.0 * cap;
  SetDiagonal(solid, across, along, across);
  return solid;
}

void BodyMassBuilder::Add(const SolidMass& solid, const Math::Quaternion& rotation, const Math::Vector3& position) {
  if (!(solid.dVolume > 0.0)) return;
  Math::Matrix33 rot(rotation);
  double r[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = rot(i, j);

  // Second moments about the solid's own centre, from its inertia tensor:
  // I = tr(C)·E − C, so tr(C) = tr(I)/2 and C = tr(C)·E − I.
  const double trace = 0.5 * (solid.aInertia[0][0] + solid.aInertia[1][1] + solid.aInertia[2][2]);
  double local[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) local[i][j] = (i == j ? trace : 0.0) - solid.aInertia[i][j];

  const Math::Vector3 centerF = Math::VectorTransform(rotation, solid.vCenter) + position;
  const double g[3] = {centerF.x, centerF.y, centerF.z};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      double rotated = 0.0;
      for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l) rotated += r[i][k] * local[k][l] * r[j][l];
      m_aSecond[i][j] += rotated + solid.dVolume * g[i] * g[j];
    }
    m_aFirst[i] += solid.dVolume * g[i];
  }
  m_dVolume += solid.dVolume;
}

BodyMassBuilder::Result BodyMassBuilder::Compute(float mass, const Math::Vector3& centerOfMass) const {
  Result result;
  result.fMass = mass;
  result.vCenter = centerOfMass;
  if (!(m_dVolume > 0.0)) return result;

  const double density = static_cast<double>(mass) / m_dVolume;
  const double c[3] = {centerOfMass.x, centerOfMass.y, centerOfMass.z};
  double second[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      second[i][j] = density * (m_aSecond[i][j] - c[i] * m_aFirst[j] - m_aFirst[i] * c[j] + m_dVolume * c[i] * c[j]);
  const double trace = second[0][0] + second[1][1] + second[2][2];
  double inertia[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) inertia[i][j] = (i == j ? trace : 0.0) - second[i][j];

  double values[3];
  double vectors[3][3];
  DiagonalizeSymmetric(inertia, values, vectors);
  // A right-handed principal frame.
  const double det = vectors[0][0] * (vectors[1][1] * vectors[2][2] - vectors[1][2] * vectors[2][1]) -
                     vectors[0][1] * (vectors[1][0] * vectors[2][2] - vectors[1][2] * vectors[2][0]) +
                     vectors[0][2] * (vectors[1][0] * vectors[2][1] - vectors[1][1] * vectors[2][0]);
  if (det < 0.0)
    for (int i = 0; i < 3; ++i) vectors[i][2] = -vectors[i][2];

  Math::Matrix33 frame(static_cast<float>(vectors[0][0]), static_cast<float>(vectors[0][1]),
                       static_cast<float>(vectors[0][2]), static_cast<float>(vectors[1][0]),
                       static_cast<float>(vectors[1][1]), static_cast<float>(vectors[1][2]),
                       static_cast<float>(vectors[2][0]), static_cast<float>(vectors[2][1]),
                       static_cast<float>(vectors[2][2]));
  Math::QuaternionRotationMatrix(&result.qPrincipal, &frame);
  result.qPrincipal.Normalize();
  result.vInertia = {static_cast<float>(values[0]), static_cast<float>(values[1]), static_cast<float>(values[2])};
  return result;
}

void DiagonalizeSymmetric(const double matrix[3][3], double values[3], double vectors[3][3]) {
  double a[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      a[i][j] = matrix[i][j];
      vectors[i][j] = i == j ? 1.0 : 0.0;
    }
  for (int sweep = 0; sweep < 50; ++sweep) {
    const double off = a[0][1] * a[0][1] + a[0][2] * a[0][2] + a[1][2] * a[1][2];
    const double scale = a[0][0] * a[0][0] + a[1][1] * a[1][1] + a[2][2] * a[2][2];
    if (off <= 1e-24 * (scale > 0.0 ? scale : 1.0)) break;
    for (int p = 0; p < 2; ++p) {
      for (int q = p + 1; q < 3; ++q) {
        if (a[p][q] == 0.0) continue;
        // The rotation in the (p, q) plane that zeroes a[p][q].
        const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
        const double t = (theta >= 0.0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
        const double cs = 1.0 / std::sqrt(t * t + 1.0);
        const double sn = t * cs;
        for (int k = 0; k < 3; ++k) {
          const double akp = a[k][p], akq = a[k][q];
          a[k][p] = cs * akp - sn * akq;
          a[k][q] = sn * akp + cs * akq;
        }
        for (int k = 0; k < 3; ++k) {
          const double apk = a[p][k], aqk = a[q][k];
          a[p][k] = cs * apk - sn * aqk;
          a[q][k] = sn * apk + cs * aqk;
        }
        for (int k = 0; k < 3; ++k) {
          const double vkp = vectors[k][p], vkq = vectors[k][q];
          vectors[k][p] = cs * vkp - sn * vkq;
          vectors[k][q] = sn * vkp + cs * vkq;
        }
      }
    }
  }
  for (int i = 0; i < 3; ++i) values[i] = a[i][i];
}

}  // namespace Arvenne::Physics
