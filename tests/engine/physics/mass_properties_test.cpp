#include "engine/physics/mass_properties.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Arvenne;
using namespace Arvenne::Physics;
using Math::Quaternion;
using Math::Vector3;

namespace {

const Quaternion c_qIdentity(0.0f, 0.0f, 0.0f, 1.0f);

}  // namespace

TEST(MassProperties, BoxAboutItsCentreAndAboutAnOffsetCentreOfMass) {
  BodyMassBuilder builder;
  builder.Add(BoxMass({1.0f, 2.0f, 3.0f}), c_qIdentity, {0.0f, 0.0f, 0.0f});
  const BodyMassBuilder::Result centred = builder.Compute(12.0f, {0.0f, 0.0f, 0.0f});
  EXPECT_NEAR(centred.vInertia.x, 52.0f, 1e-4f);
  EXPECT_NEAR(centred.vInertia.y, 40.0f, 1e-4f);
  EXPECT_NEAR(centred.vInertia.z, 20.0f, 1e-4f);
  EXPECT_TRUE(centred.qPrincipal.Equals(c_qIdentity, 1e-6f));

  const BodyMassBuilder::Result offset = builder.Compute(12.0f, {0.0f, 0.0f, 1.0f});
  EXPECT_NEAR(offset.vInertia.x, 64.0f, 1e-4f);
  EXPECT_NEAR(offset.vInertia.y, 52.0f, 1e-4f);
  EXPECT_NEAR(offset.vInertia.z, 20.0f, 1e-4f);
}

TEST(MassProperties, ExactSolids) {
  struct Case {
    const char* name;
    SolidMass solid;
    double volume;
    double across;  // moment about X (density 1)
    double along;   // moment about Y
  };
  const double pi = 3.14159265358979323846;
  // Capsule of radius 1 and cylinder half-length 1: cylinder 2π, caps 4π/3.
  const double cylinder = 2.0 * pi, cap = 2.0 / 3.0 * pi, offset = 1.0 + 3.0 / 8.0;
  const Case cases[] = {
      {"sphere", SphereMass(2.0f), 4.0 / 3.0 * pi * 8.0, 0.4 * 4.0 / 3.0 * pi * 8.0 * 4.0,
       0.4 * 4.0 / 3.0 * pi * 8.0 * 4.0},
      {"capsule", CapsuleMass(1.0f, 1.0f), cylinder + 2.0 * cap,
       cylinder * (3.0 + 4.0) / 12.0 + 2.0 * cap * (83.0 / 320.0 + offset * offset),
       cylinder / 2.0 + 2.0 * cap * 0.4},
      {"box", BoxMass({1.0f, 1.0f, 1.0f}), 8.0, 8.0 * 2.0 / 3.0, 8.0 * 2.0 / 3.0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(c.solid.dVolume, c.volume, 1e-6) << c.name;
    EXPECT_NEAR(c.solid.aInertia[0][0], c.across, 1e-5) << c.name;
    EXPECT_NEAR(c.solid.aInertia[1][1], c.along, 1e-5) << c.name;
  }
}

TEST(MassProperties, RotatedShapeGivesRotatedPrincipalFrame) {
  BodyMassBuilder builder;
  const Quaternion turn(Vector3(0.0f, 0.0f, 1.0f), 0.5f);
  builder.Add(BoxMass({1.0f, 2.0f, 3.0f}), turn, {0.0f, 0.0f, 0.0f});
  const BodyMassBuilder::Result result = builder.Compute(12.0f, {0.0f, 0.0f, 0.0f});
  // The moments stay those of the box; the frame turns with it.
  float moments[3] = {result.vInertia.x, result.vInertia.y, result.vInertia.z};
  std::sort(moments, moments + 3);
  EXPECT_NEAR(moments[0], 20.0f, 1e-3f);
  EXPECT_NEAR(moments[1], 40.0f, 1e-3f);
  EXPECT_NEAR(moments[2], 52.0f, 1e-3f);
  const float dot = std::fabs(result.qPrincipal.Dot(turn));
  EXPECT_GT(dot, 0.7f);
}

TEST(MassProperties, NoVolumeGivesUnitMoments) {
  BodyMassBuilder builder;
  const BodyMassBuilder::Result result = builder.Compute(5.0f, {1.0f, 2.0f, 3.0f});
  EXPECT_FALSE(builder.HasVolume());
  EXPECT_EQ(result.fMass, 5.0f);
  EXPECT_EQ(result.vInertia, Vector3(1.0f, 1.0f, 1.0f));
}

TEST(MassProperties, TwoBoxesShareTheMassByVolume) {
  BodyMassBuilder builder;
  // Two unit cubes one metre either side of the origin: about the origin,
  // I_xx = 2 × (m/6 + 0), I_yy = I_zz = 2 × (m/6 + m·1²) with m half the mass.
  builder.Add(BoxMass({0.5f, 0.5f, 0.5f}), c_qIdentity, {1.0f, 0.0f, 0.0f});
  builder.Add(BoxMass({0.5f, 0.5f, 0.5f}), c_qIdentity, {-1.0f, 0.0f, 0.0f});
  const BodyMassBuilder::Result result = builder.Compute(2.0f, {0.0f, 0.0f, 0.0f});
  EXPECT_NEAR(result.vInertia.x, 2.0f / 6.0f, 1e-5f);
  EXPECT_NEAR(result.vInertia.y, 2.0f / 6.0f + 2.0f, 1e-5f);
  EXPECT_NEAR(result.vInertia.z, 2.0f / 6.0f + 2.0f, 1e-5f);
}
