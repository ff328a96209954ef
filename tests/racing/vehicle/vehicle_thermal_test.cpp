// The engine, brake and tyre temperature models: their formulas against a
// computation in double, the neutral default thermal mass, the brake's
// bounds and the engine fan's hysteresis.
#include "racing/vehicle/vehicle_thermal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace Arvenne::Racing {
namespace {

TEST(VehicleThermal, DefaultThermalMassKeepsEveryModelAtTwenty) {
  for (float heat : {0.0f, 1.0e3f, 1.0e6f, 1.0e9f, -1.0e9f}) {
    Tz5EngineTemperatureModel engine;
    Tz5TemperatureModel brake;
    engine.m_bEnabled = brake.m_bEnabled = 1;
    for (int i = 0; i < 500; ++i) {
      engine.UpdateEngineTemperature(heat, 30.0f, 0.01f);
      brake.UpdateTemperature(heat, 30.0f, 0.01f);
    }
    EXPECT_FLOAT_EQ(engine.m_fTemperature, 20.0f) << heat;
    EXPECT_FLOAT_EQ(engine.m_fCoreTemperature, 20.0f) << heat;
    EXPECT_FLOAT_EQ(brake.m_fTemperature, 20.0f) << heat;
    EXPECT_EQ(engine.m_bFanRunning, 0);
  }
}

TEST(VehicleThermal, DisabledModelsDoNotMove) {
  Tz5EngineTemperatureModel engine;
  Tz5TemperatureModel tyre;
  engine.m_fThermalMass = tyre.m_fThermalMass = 10.0f;
  engine.UpdateEngineTemperature(1.0e5f, 0.0f, 0.1f);
  tyre.UpdateTemperature(1.0e5f, 0.0f, 0.1f);
  EXPECT_EQ(engine.m_fTemperature, 20.0f);
  EXPECT_EQ(engine.m_fCoreTemperature, 20.0f);
  EXPECT_EQ(tyre.m_fTemperature, 20.0f);
}

TEST(VehicleThermal, EngineStepMatchesItsFormula) {
  struct Case {
    float surface, core, heat, speed, dt, timeConstant;
    bool fanRunning;
  };
  const Case cases[] = {{95.0f, 90.0f, 2.0e4f, 10.0f, 0.05f, 2.0f, true},
                        {40.0f, 35.0f, 5.0e4f, -25.0f, 0.01f, 1.0f, false},
                        {120.0f, 130.0f, 0.0f, 0.0f, 0.02f, 0.5f, true}};
  for (const Case& c : cases) {
    Tz5EngineTemperatureModel engine;
    engine.m_bEnabled = 1;
    engine.m_fThermalMass = 500.0f;
    engine.m_fTimeConstant = c.timeConstant;
    engine.m_fTemperature = c.surface;
    engine.m_fCoreTemperature = c.core;
    engine.m_bFanRunning = c.fanRunning ? 1 : 0;
    engine.UpdateEngineTemperature(c.heat, c.speed, c.dt);

    const double mass = 500.0, a = c.surface + double(c.heat) * c.dt / mass, w = double(c.dt) / c.timeConstant;
    double core = a * w + (1.0 - w) * c.core;
    const double e = core - 20.0, fan = c.fanRunning ? 40.0 : 0.0;
    core -= (std::fabs(double(c.speed)) + e * 0.01 + fan) * (e * 0.01 * e) * c.dt / mass;
    const double surface = core * w + a * (1.0 - w);
    EXPECT_NEAR(engine.m_fCoreTemperature, core, 1e-4 * std::fabs(core));
    EXPECT_NEAR(engine.m_fTemperature, surface, 1e-4 * std::fabs(surface));
    EXPECT_FLOAT_EQ(engine.m_fHighestSeen, std::max(20.0f, engine.m_fTemperature));
  }
}

TEST(VehicleThermal, FanSwitchesOnAboveEightyAndOffBelowSixty) {
  Tz5EngineTemperatureModel engine;
  engine.m_bEnabled = 1;
  // The core temperature the step ends with, and whether the fan then runs.
  const struct {
    float core;
    int running;
  } sequence[] = {{70.0f, 0}, {80.0f, 0}, {80.05f, 1}, {70.0f, 1}, {60.0f, 1}, {59.95f, 0}, {70.0f, 0}};
  for (const auto& step : sequence) {
    engine.m_fTemperature = engine.m_fCoreTemperature = step.core;
    engine.UpdateEngineTemperature(0.0f, 0.0f, 0.01f);
    EXPECT_EQ(engine.m_bFanRunning, step.running) << step.core;
    EXPECT_EQ(engine.GetFanCooling(), step.running ? 40.0f : 0.0f) << step.core;
  }
  // Without a fan nothing switches.
  engine.m_bFanPresent = 0;
  engine.m_bFanRunning = 0;
  engine.m_fTemperature = engine.m_fCoreTemperature = 95.0f;
  engine.UpdateEngineTemperature(0.0f, 0.0f, 0.01f);
  EXPECT_EQ(engine.m_bFanRunning, 0);
}

TEST(VehicleThermal, BrakeStaysBetweenAmbientAndItsMaximum) {
  struct Case {
    float start, heat, speed, mass;
    float expected;  // < 0: the formula
  };
  const Case cases[] = {{4990.0f, 1.0e9f, 0.0f, 1.0e4f, 5000.0f},  // overheated: held at the maximum
                        {25.0f, -1.0e7f, 0.0f, 1.0e4f, 20.0f},     // cooled past the air: held at ambient
                        {300.0f, 0.0f, 5000.0f, 100.0f, 20.0f},    // strong cooling stops at ambient
                        {200.0f, 5.0e4f, 15.0f, 100.0f, -1.0f}};   // ordinary step
  for (const Case& c : cases) {
    Tz5TemperatureModel brake;
    brake.m_bEnabled = 1;
    brake.m_fThermalMass = c.mass;
    brake.m_fTemperature = c.start;
    brake.UpdateTemperature(c.heat, c.speed, 0.01f);
    double expected = c.expected;
    if (expected < 0.0) {
      double t = c.start + double(c.heat) * 0.01 / c.mass;
      const double e = t - 20.0;
      t -= (std::fabs(double(c.speed)) + e * 0.01) * (e * 0.01 * e) * 0.01 / c.mass;
      expected = t;
    }
    EXPECT_NEAR(brake.m_fTemperature, expected, 1e-4 * expected) << c.start << " " << c.heat;
    EXPECT_GE(brake.m_fTemperature, 20.0f);
    EXPECT_LE(brake.m_fTemperature, 5000.0f);
    EXPECT_EQ(brake.m_fHighestSeen, std::max(20.0f, brake.m_fTemperature));
    EXPECT_EQ(brake.m_fLowestSeen, 20.0f);
  }
}

}  // namespace
}  // namespace Arvenne::Racing
