// The per-wheel suspension and tyre pass, the default tyre model and the
// constraint rows.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "racing/vehicledrive/vehicle_drive_internal.h"
#include "tests/racing/vehicledrive/drive_fixtures.h"

namespace Arvenne::Racing::VehicleDriveDetail {
namespace {

using Math::Quaternion;
using Math::Vector3;

// One block whose wheel 0 stands on the cached plane z = 0, directly under
// the centre of mass, with a still chassis.
struct Pass {
  PxVehicleWheels4SimData sim;
  PxVehicleWheels4DynData dyn;
  PxVehicleConstraintData rows{};
  PxVehicleWheelQueryResult results[4];
  PxVehicleDriveDynData state;
  PxVehicleExtendedSettings ext;
  PxVehicleTireLoadFilterData filter;
  PxVehicleTireFrictionTable* table = PxVehicleTireFrictionTable::allocate(1, 1);
  PxVehicleMaterialLookup lookup;
  float steer[4] = {};
  bool driven[4] = {};
  uint8_t braking[4] = {};
  bool active[4] = {true, false, false, false};
  const void* shaderData[4] = {};
  uint32_t hits[4] = {};
  float travel[4] = {};
  BlockPassInput in;
  BlockPassOutput out;

  Pass() {
    Testing::SampleDrive::InitModel();
    PxVehicleWheelData& wheel = sim.m_wheels[0];
    wheel.m_fRadius = 0.3f;
    wheel.m_fRecipRadius = 1.0f / 0.3f;
    wheel.m_fMOI = 1.0f;
    wheel.m_fRecipMOI = 1.0f;
    PxVehicleSuspensionData& s = sim.m_suspensions[0];
    s.m_fMaxCompression = 0.2f;
    s.m_fRecipMaxCompression = 5.0f;
    s.m_fMaxDroop = 0.1f;
    s.m_fRecipMaxDroop = 10.0f;
    s.m_fSprungMass = 300.0f;
    sim.m_afTireRestLoads[0] = 320.0f;
    sim.m_afRecipTireRestLoads[0] = 1.0f / 320.0f;
    sim.m_suspDownwardTravelDirections[0] = Vector3(0.0f, 0.0f, -1.0f);
    shaderData[0] = &sim.m_tires[0];
    dyn.m_aafCachedHitPlanes[0][2] = 1.0f;
    dyn.m_afCachedFrictionMultipliers[0] = 1.0f;
    dyn.m_auiCachedHitCounts[0] = 1;
    state.m_auiResetSuspension[0] = 0;
    state.m_afPrevSuspCompression[0] = 0.0f;
    const void* none[1] = {nullptr};
    const uint32_t zero[1] = {0};
    table->setup(1, 1, none, zero);
    lookup.build(*table);

    in.m_fH = 0.001f;
    in.m_gravity = Vector3(0.0f, 0.0f, -10.0f);
    in.m_fGravity = 10.0f;
    in.m_fRecipGravity = 0.1f;
    in.m_pSteerAngles = steer;
    in.m_pDriven = driven;
    in.m_pBraking = braking;
    in.m_pActive = active;
    in.m_pExtended = &ext;
    in.m_pFirstBlock = &sim;
    in.m_fSprungMassSum = 1200.0f;
    in.m_pLoadFilter = &filter;
    in.m_pFrictionTable = table;
    in.m_pMaterialLookup = &lookup;
    in.m_pfnTireForce = &PxVehicleComputeTireForceDefault;
    in.m_ppShaderData = shaderData;
    in.m_pBumpStopHits = hits;
    in.m_pTravelBeyondMaxCompression = travel;
  }
  ~Pass() { table->release(); }
  Pass(const Pass&) = delete;

  // The chassis (and wheel centre) placed for compression w of wheel 0.
  void setCompression(float w) {
    in.m_chassis = PxVehicleTransform(Quaternion(0.0f, 0.0f, 0.0f, 1.0f), Vector3(0.0f, 0.0f, 0.3f - w));
  }
  void run() {
    for (auto& contact : dyn.m_aContacts) contact.m_bPresent = 0;
    const SuspensionMemory memory{state.m_afPrevSuspCompression, state.m_afSmoothedSuspSpeed,
                                  state.m_afTyreCompression,     state.m_afTyreCompressionSpeed,
                                  state.m_afSuspPreload,         state.m_auiResetSuspension,
                                  state.m_auiBumpStopLatch,      state.m_afTyreTorques,
                                  state.m_afLateralTyreForces,   state.m_auiConstraintActive};
    for (auto& r : results) r = PxVehicleWheelQueryResult();
    out = BlockPassOutput();
    ProcessSuspensionTyreBlock(in, sim, dyn, rows, results, memory, out);
  }
};

TEST(VehicleSuspensionTyre, EdgeCases) {
  struct Case {
    const char* what;
    std::function<void()> check;
  } cases[] = {
      {"a hit beyond max droop: in air, compression -max droop, no force",
       [] {
         Pass p;
         p.sim.m_suspensions[0].m_fSpringStrength = 50000.0f;
         p.setCompression(-0.15f);
         p.run();
         EXPECT_EQ(p.results[0].m_bIsInAir, 1);
         EXPECT_FLOAT_EQ(p.results[0].m_fSuspJounce, -0.1f);
         EXPECT_EQ(p.results[0].m_fSuspSpringForce, 0.0f);
         EXPECT_EQ(p.out.m_force, Vector3(0.0f));
         EXPECT_FALSE(p.out.m_abTimersTouched[0]);
       }},
      {"0.05 m beyond max compression with word 69 clear: a 25000 N bump stop",
       [] {
         Pass p;
         p.ext.m_uiSuspensionLimitByConstraint = 0;
         p.setCompression(0.25f);
         p.run();
         EXPECT_NEAR(p.results[0].m_fSuspSpringForce, 25000.0f, 1.0f);
         EXPECT_EQ(p.hits[0], 1u);
         EXPECT_NEAR(p.travel[0], 0.05f, 1e-6f);
         EXPECT_FLOAT_EQ(p.results[0].m_fSuspJounce, 0.2f);
         EXPECT_EQ(p.state.m_auiBumpStopLatch[0], 1u);
         EXPECT_EQ(p.rows.m_abSuspLimitActive[0], 0);
         EXPECT_NEAR(p.out.m_force.z, 25000.0f, 1.0f);
       }},
      {"with word 69 set the limit is a row instead",
       [] {
         Pass p;
         p.ext.m_uiSuspensionLimitSpring = 1;
         p.setCompression(0.25f);
         p.run();
         EXPECT_EQ(p.rows.m_abSuspLimitActive[0], 1);
         EXPECT_NEAR(p.rows.m_afSuspLimitError[0], 0.05f, 1e-6f);
         EXPECT_EQ(p.rows.m_uiSuspLimitSpring, 1u);
         EXPECT_EQ(p.state.m_auiConstraintActive[0], 1u);
         EXPECT_EQ(p.state.m_auiBumpStopLatch[0], 0u);
         EXPECT_EQ(p.results[0].m_fSuspSpringForce, 0.0f);
       }},
      {"damping limit 2000 bounds compression damping of 5000, not extension",
       [] {
         Pass p;
         PxVehicleSuspensionData& s = p.sim.m_suspensions[0];
         s.m_fSpringStrength = 100000.0f;
         s.m_fCompressionDamping = 5000.0f;
         s.m_fExtensionDamping = 5000.0f;
         p.sim.m_fSuspDampingLimit = 2000.0f;
         p.sim.m_fSuspSpeedSmoothing = 1.0f;  // k = 1: the smoothed speed is the raw speed
         p.state.m_afPrevSuspCompression[0] = 0.1f;
         p.setCompression(0.101f);
         p.run();
         EXPECT_NEAR(p.results[0].m_fSuspJounceSpeed, 1.0f, 1e-3f);
         EXPECT_NEAR(p.results[0].m_fSuspSpringForce, 10100.0f + 2000.0f, 2.0f);
         p.state.m_afPrevSuspCompression[0] = 0.1f;
         p.state.m_afSmoothedSuspSpeed[0] = 0.0f;
         p.setCompression(0.099f);
         p.run();
         EXPECT_NEAR(p.results[0].m_fSuspSpringForce, 9900.0f - 5000.0f, 2.0f);
       }},
      {"a still wheel on still ground: no slip, no slip speed",
       [] {
         Pass p;
         p.sim.m_suspensions[0].m_fSpringStrength = 30000.0f;
         p.setCompression(0.1f);
         p.run();
         EXPECT_EQ(p.results[0].m_bIsInAir, 0);
         EXPECT_EQ(p.results[0].m_fLongitudinalSlip, 0.0f);
         EXPECT_EQ(p.results[0].m_fLongitudinalSlipSpeed, 0.0f);
         EXPECT_EQ(p.results[0].m_fLateralSlip, 0.0f);
         EXPECT_EQ(p.state.m_afTyreTorques[0], 0.0f);
         EXPECT_EQ(p.rows.m_abStickyForwardActive[0], 1);  // |v| < L, still wheel, no throttle
       }},
      {"the tyre load: suspension share plus the wheel's weight",
       [] {
         Pass p;
         p.sim.m_suspensions[0].m_fSpringStrength = 30000.0f;
         p.sim.m_wheels[0].m_fMass = 20.0f;
         p.filter.m_fMinFilteredNormalisedLoad = 0.0f;
         p.filter.m_fMaxNormalisedLoad = 10.0f;
         p.filter.m_fMaxFilteredNormalisedLoad = 10.0f;
         p.filter.m_fDenominator = 0.1f;
         p.setCompression(0.1f);
         p.dyn.m_afWheelSpeeds[0] = 100.0f;  // spinning: the tyre force saturates
         p.run();
         // 3000 N of spring and 200 N of wheel, times friction 1.
         EXPECT_FLOAT_EQ(p.results[0].m_fTireFriction, 1.0f);
         EXPECT_NEAR(p.state.m_afTyreTorques[0], -0.3f * 3200.0f, 1.0f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.check();
  }
}

TEST(VehicleSuspensionTyre, ProgressiveFactor) {
  PxVehicleSuspensionData s;
  s.m_uiProgressive = 1;
  s.m_fMaxCompression = 0.2f;
  struct Case {
    float remaining, factor;
  } cases[] = {{0.13f, 5.5f}, {0.25f, 1.0f}, {0.5f, 1.0f}, {0.01f, 10.0f}, {0.0f, 10.0f}, {0.24f, 1.375f}};
  for (const Case& c : cases)
    EXPECT_NEAR(ProgressiveFactor(s, s.m_fMaxCompression * (1.0f - c.remaining)), c.factor, 1e-4f) << c.remaining;
  s.m_uiProgressive = 0;
  EXPECT_EQ(ProgressiveFactor(s, 0.19f), 1.0f);
  // Without travel to measure, no factor (and no division by zero).
  s.m_uiProgressive = 1;
  s.m_fMaxCompression = 0.0f;
  EXPECT_EQ(ProgressiveFactor(s, 0.05f), 1.0f);
  s.m_fMaxCompression = -0.1f;
  EXPECT_EQ(ProgressiveFactor(s, 0.05f), 1.0f);
}

TEST(VehicleSuspensionTyre, SoftTyreSettlesWhereBothSpringsBalance) {
  PxVehicleSuspensionData s;
  s.m_fSpringStrength = 50000.0f;
  s.m_fTyreSpringStrength = 200000.0f;
  s.m_fTyreDamping = 2000.0f;
  float c = 0.0f, u = 0.0f, force = 0.0f;
  for (int i = 0; i < 20000; ++i) force = SoftTyreSuspensionForce(s, 20.0f, 0.1f, 0.0f, 0.0f, 1e30f, 0.001f, c, u);
  // k (w - c) = k_t c.
  EXPECT_NEAR(c, 0.1f * 50000.0f / 250000.0f, 1e-5f);
  EXPECT_NEAR(force, 200000.0f * c, 1.0f);
  // A massless wheel keeps a rigid tyre.
  c = u = 0.0f;
  force = SoftTyreSuspensionForce(s, 0.0f, 0.1f, 0.0f, 0.0f, 1e30f, 0.001f, c, u);
  EXPECT_EQ(c, 0.0f);
  EXPECT_FLOAT_EQ(force, 5000.0f);
}

// The default tyre model written out again in double precision.
void ReferenceTireForce(const PxVehicleTireData& tire, double friction, double longSlip, double latSlip,
                        double camber, double radius, double restLoad, double normLoad, double load, double g,
                        double out[4]) {
  out[0] = out[1] = out[2] = out[3] = 0.0;
  if (longSlip == 0.0 && latSlip == 0.0 && camber == 0.0) return;
  const double x = normLoad * 3.0 / tire.m_fLatStiffX;
  const double latStiff = std::min(1.0, x - x * x / 3.0 + x * x * x / 27.0) * restLoad * tire.m_fLatStiffY;
  const double longStiff = g * tire.m_fLongitudinalStiffnessPerUnitGravity;
  const double t = std::tan(latSlip - g * tire.m_fCamberStiffnessPerUnitGravity * camber / latStiff);
  const double s = std::sqrt(t * latStiff * t * latStiff + longStiff * longSlip * longStiff * longSlip) /
                   (friction * load);
  const double F = std::min(1.0, s - s * s / 3.0 + s * s * s / 27.0);
  double r = 1.0;
  if (s <= 2.0 * std::numbers::pi) {
    const double a = (1.0 / g) * (1.0 / tire.m_fLongitudinalStiffnessPerUnitGravity) * latStiff;
    r = 0.5 * (1.0 + a - std::cos(s / 2.0) * (1.0 - a));
  }
  const double m = friction * load / std::sqrt(r * t * r * t + longSlip * longSlip);
  out[1] = F * longSlip * m;
  out[0] = -out[1] * radius;
  out[2] = -(r * t) * F * m;
  out[3] = (r * t) * (s - s * s + s * s * s / 3.0 - s * s * s * s / 27.0) * m;
}

TEST(VehicleSuspensionTyre, DefaultTyreForceMatchesTheFormulas) {
  PxVehicleTireData tire;
  tire.m_fLatStiffY = 18.0f;
  tire.m_fLongitudinalStiffnessPerUnitGravity = 1500.0f;
  tire.m_fRecipLongitudinalStiffnessPerUnitGravity = 1.0f / 1500.0f;
  const float g = 11.81f, restLoad = 320.0f * g, radius = 0.32f;
  struct Case {
    float longSlip, latSlip, camber, normLoad, friction;
  } cases[] = {
      {0.1f, 0.0f, 0.0f, 1.0f, 1.0f},     {-0.3f, 0.05f, 0.0f, 1.2f, 0.9f}, {0.0f, 0.1f, 0.02f, 0.8f, 1.1f},
      {0.02f, -0.2f, -0.03f, 2.5f, 1.0f}, {0.5f, 0.3f, 0.0f, 0.5f, 0.7f},   {0.003f, 0.001f, 0.0f, 1.0f, 1.0f},
      {-1.0f, 0.0f, 0.0f, 1.6f, 0.6f},    {0.0f, 0.0f, 0.05f, 1.0f, 1.0f},  {0.0f, 0.0f, 0.0f, 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    float out[4];
    PxVehicleComputeTireForceDefault(&tire, c.friction, c.longSlip, c.latSlip, c.camber, 10.0f, radius, 1.0f / radius,
                                     restLoad, c.normLoad, c.normLoad * restLoad, g, 1.0f / g, out[0], out[1], out[2],
                                     out[3]);
    double expected[4];
    ReferenceTireForce(tire, c.friction, c.longSlip, c.latSlip, c.camber, radius, restLoad, c.normLoad,
                       c.normLoad * restLoad, g, expected);
    for (int k = 0; k < 4; ++k) {
      const double scale = std::max(std::fabs(expected[k]), 1e-3);
      EXPECT_LE(std::fabs(out[k] - expected[k]) / scale, 1e-4)
          << "output " << k << " at slips " << c.longSlip << ", " << c.latSlip << ", camber " << c.camber;
    }
  }
  // No load, no force (rather than a division by zero).
  float out[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  PxVehicleComputeTireForceDefault(&tire, 1.0f, 0.2f, 0.1f, 0.0f, 1.0f, radius, 1.0f / radius, restLoad, 0.0f, 0.0f, g,
                                   1.0f / g, out[0], out[1], out[2], out[3]);
  for (float value : out) EXPECT_EQ(value, 0.0f);
}

TEST(VehicleSuspensionTyre, RowsFollowTheChassis) {
  PxVehicleConstraintShader shader;
  PxVehicleConstraintData& d = shader.m_data;
  d.m_aSuspTravelDirections[1] = Vector3(0.0f, 0.0f, -1.0f);
  d.m_aSuspForceAppOffsets[1] = Vector3(1.0f, 0.0f, 0.0f);
  d.m_abSuspLimitActive[1] = 1;
  d.m_afSuspLimitError[1] = 0.02f;
  d.m_abStickyForwardActive[2] = 1;
  d.m_aStickyForwardDirs[2] = Vector3(0.0f, -1.0f, 0.0f);
  d.m_aStickyForwardLevers[2] = Vector3(0.0f, 0.0f, -0.3f);
  d.m_afStickyForwardTargets[2] = 0.004f;
  d.m_abStickySideActive[0] = 1;
  d.m_aStickySideDirs[0] = Vector3(1.0f, 0.0f, 0.0f);
  // A chassis rolled a quarter turn about its forward (y) axis.
  const PxVehicleTransform pose(Quaternion(Vector3(0.0f, 1.0f, 0.0f), 1.5707963f), Vector3(5.0f));
  PxVehicleConstraintRow rows[PxVehicleConstraintShader::c_uiMaxRows];
  ASSERT_EQ(shader.buildRows(pose, rows), 3u);
  EXPECT_TRUE(rows[0].m_linear.Equals(pose.rotate(Vector3(0.0f, 0.0f, -1.0f)), 1e-6f));
  EXPECT_TRUE(rows[0].m_angular.Equals(pose.rotate(Vector3(1.0f, 0.0f, 0.0f)).Cross(rows[0].m_linear), 1e-6f));
  EXPECT_EQ(rows[0].m_fGeometricError, 0.02f);
  EXPECT_EQ(rows[0].m_fMaxImpulse, 0.0f);
  EXPECT_EQ(rows[0].m_uiFlags, 0);
  EXPECT_EQ(rows[1].m_linear, Vector3(0.0f, -1.0f, 0.0f));
  EXPECT_EQ(rows[1].m_fVelocityTarget, 0.004f);
  EXPECT_EQ(rows[1].m_fDamping, 1000.0f);
  EXPECT_EQ(rows[1].m_uiFlags, PxVehicleConstraintRow::eSPRING | PxVehicleConstraintRow::eACCELERATION_SPRING);
  EXPECT_EQ(rows[2].m_linear, Vector3(1.0f, 0.0f, 0.0f));
  d.m_uiSuspLimitSpring = 1;
  d.m_fSuspLimitStiffness = 12000.0f;
  shader.buildRows(pose, rows);
  EXPECT_GT(rows[0].m_fMaxImpulse, 1e30f);
  EXPECT_EQ(rows[0].m_fStiffness, 12000.0f);
  EXPECT_EQ(rows[0].m_uiFlags, PxVehicleConstraintRow::eSPRING | PxVehicleConstraintRow::eACCELERATION_SPRING);
}

}  // namespace
}  // namespace Arvenne::Racing::VehicleDriveDetail
