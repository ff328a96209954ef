// The per-wheel surface noise generator (repeatable, per-wheel sequences, its
// speed scaling, the steering channel, the smallest granularity), the noise
// table reader and blend, and the control point's properties.
#include "racing/vehicle/surface_noise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "engine/lua/lua_object.h"
#include "engine/lua/lua_script.h"
#include "racing/registration/racing_components.h"
#include "tests/racing/vehicle/racing_component_fixture.h"

namespace Arvenne::Racing {
namespace {

Tz5SurfaceNoiseParams Rough() {
  Tz5SurfaceNoiseParams p;
  p.m_fWheelSuspRatio = 0.5f;
  p.m_fAmplitude = 0.8f;
  p.m_fGranularity = 0.5f;
  p.m_fUpRatio = 0.6f;
  return p;
}

// The suspension outputs of one wheel driven along `count` steps of `step` metres.
std::vector<float> Drive(const Tz5SurfaceNoiseParams& params, int wheel, float step = 0.13f, int count = 200,
                         float speed = 20.0f) {
  Tz5SurfaceNoiseState state;
  std::vector<float> outputs;
  for (int i = 1; i <= count; ++i) {
    AdvanceSurfaceNoise(state, params, step * static_cast<float>(i), speed, wheel);
    outputs.push_back(state.m_oSuspension.m_fOutput);
  }
  return outputs;
}

class SurfaceNoise : public ::testing::Test {
 protected:
  void SetUp() override { Tz5WorldPhysic::SetNoiseMaxSpeed(200.0f / 3.6f); }
};

TEST_F(SurfaceNoise, SameWheelAndDistanceGiveTheSameNoiseEveryRun) {
  const std::vector<float> first = Drive(Rough(), 1);
  // The process-wide generator in any state changes nothing.
  std::srand(12345);
  for (int i = 0; i < 17; ++i) (void)std::rand();
  EXPECT_EQ(Drive(Rough(), 1), first);
  // Recorded once: the noise of wheel 1 after 10, 50 and 150 steps, on any
  // machine and in any run.
  EXPECT_NEAR(first[9], 0.132009163f, 1e-6f);
  EXPECT_NEAR(first[49], 0.0141387656f, 1e-6f);
  EXPECT_NEAR(first[149], 0.0148418033f, 1e-6f);
  float peak = 0.0f;
  for (float value : first) {
    EXPECT_GE(value, 0.0f);
    EXPECT_LE(value, Rough().m_fAmplitude);
    peak = std::max(peak, value);
  }
  EXPECT_GT(peak, 0.0f);
}

TEST_F(SurfaceNoise, EachWheelHasItsOwnSequence) {
  const std::vector<float> wheels[4] = {Drive(Rough(), 0), Drive(Rough(), 1), Drive(Rough(), 2), Drive(Rough(), 3)};
  for (int a = 0; a < 4; ++a)
    for (int b = a + 1; b < 4; ++b) EXPECT_NE(wheels[a], wheels[b]) << a << " " << b;
}

TEST_F(SurfaceNoise, QuietSurfacesGiveNothing) {
  Tz5SurfaceNoiseParams noAmplitude = Rough(), noBumps = Rough(), scaled = Rough();
  noAmplitude.m_fAmplitude = 0.0f;
  noBumps.m_fUpRatio = 0.0f;
  scaled.m_fScaleOnSpeed = 0.5f;
  for (const std::vector<float>& outputs :
       {Drive(noAmplitude, 0), Drive(noBumps, 0), Drive(scaled, 0, 0.13f, 200, 0.0f)})
    for (float value : outputs) EXPECT_EQ(value, 0.0f);
  // At a quarter of the full-noise speed (0.5 × the maximum), a quarter of the noise.
  const std::vector<float> full = Drive(Rough(), 2, 0.13f, 200, 20.0f);
  const std::vector<float> slow = Drive(scaled, 2, 0.13f, 200, 0.125f * 200.0f / 3.6f);
  for (size_t i = 0; i < full.size(); ++i) EXPECT_NEAR(slow[i], 0.25f * full[i], 1e-6f);
}

TEST_F(SurfaceNoise, GranularityBelowTheMinimumActsAsTheMinimum) {
  Tz5SurfaceNoiseParams minimum = Rough();
  minimum.m_fGranularity = 0.01f;
  const std::vector<float> expected = Drive(minimum, 0, 0.003f);
  for (float granularity : {0.001f, 0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN()}) {
    Tz5SurfaceNoiseParams fine = Rough();
    fine.m_fGranularity = granularity;
    EXPECT_EQ(Drive(fine, 0, 0.003f), expected) << granularity;
  }
}

TEST_F(SurfaceNoise, NegativeNoiseAndTheSteeringChannel) {
  Tz5SurfaceNoiseParams p = Rough();
  p.m_bAllowNegative = true;
  p.m_fNegativeScale = 1.0f;
  p.m_fSteeringAmplitude = 0.4f;
  p.m_fSteeringGranularity = 2.0f;
  p.m_fSteeringRatio = 0.7f;
  Tz5SurfaceNoiseState off, on;
  on.m_bSteeringEnabled = 1;
  float lowest = 0.0f, steerLow = 0.0f, steerHigh = 0.0f;
  for (int i = 1; i <= 400; ++i) {
    const float d = 0.11f * static_cast<float>(i);
    AdvanceSurfaceNoise(off, p, d, 20.0f, 0);
    AdvanceSurfaceNoise(on, p, d, 20.0f, 0);
    EXPECT_EQ(off.m_oSteering.m_fOutput, 0.0f);
    EXPECT_EQ(on.m_oSuspension.m_fOutput, off.m_oSuspension.m_fOutput);
    lowest = std::min(lowest, on.m_oSuspension.m_fOutput);
    steerLow = std::min(steerLow, on.m_oSteering.m_fOutput);
    steerHigh = std::max(steerHigh, on.m_oSteering.m_fOutput);
    EXPECT_GE(on.m_oSuspension.m_fOutput, -0.5f * p.m_fAmplitude);
    EXPECT_LE(std::fabs(on.m_oSteering.m_fOutput), p.m_fSteeringAmplitude);
  }
  EXPECT_LT(lowest, 0.0f);
  EXPECT_LT(steerLow, 0.0f);  // the steering noise pulls both ways
  EXPECT_GT(steerHigh, 0.0f);
}

// ---- the noise table ----

class NoiseTable : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(m_oHost.Create(), 0); }
  LuaPlus::LuaObject Table(const char* fields) {
    EXPECT_EQ(m_oHost.DoString((std::string("T = {") + fields + "}").c_str()), 0);
    return m_oHost.GetGlobal("T");
  }
  Core::LuaScript m_oHost{Core::LuaScript::E_ENV_SETTINGS};
};

TEST_F(NoiseTable, ReadsClampsAndKeepsTheSteeringKeys) {
  Tz5SurfaceNoiseParams record;
  record.m_fSteeringAmplitude = 0.3f;
  record.m_fSteeringRatio = 0.25f;
  ASSERT_EQ(ReadSurfaceNoiseParams(record, Table("NoiseWheelSuspRatio = 2, NoiseAmplitude = -1, NoiseGranularity = "
                                                 "0.001, NoiseUpRatio = 0.4, AllowNegativeNoise = 1, "
                                                 "ScaleNoiseOnSpeed = 0.5, SteeringNoiseRatio = 0.9")),
            0);
  EXPECT_EQ(record.m_fWheelSuspRatio, 1.0f);
  EXPECT_EQ(record.m_fAmplitude, 0.0f);
  EXPECT_EQ(record.m_fGranularity, 0.01f);
  EXPECT_EQ(record.m_fUpRatio, 0.4f);
  EXPECT_FALSE(record.m_bAllowNegative);  // a number is not a boolean
  EXPECT_EQ(record.m_fNegativeScale, 1.0f);
  EXPECT_EQ(record.m_fScaleOnSpeed, 0.5f);
  EXPECT_EQ(record.m_fSteeringAmplitude, 0.3f);  // absent: kept
  EXPECT_EQ(record.m_fSteeringRatio, 0.9f);
  EXPECT_EQ(record.m_fSteeringGranularity, 1.0f);

  ASSERT_EQ(ReadSurfaceNoiseParams(record, Table("NoiseWheelSuspRatio = 0.2, NoiseAmplitude = 0.3, NoiseGranularity "
                                                 "= 50, NoiseUpRatio = 0.1, AllowNegativeNoise = true, "
                                                 "NegativeNoiseScale = 0.5")),
            0);
  EXPECT_EQ(record.m_fGranularity, 10.0f);
  EXPECT_TRUE(record.m_bAllowNegative);
  EXPECT_EQ(record.m_fNegativeScale, 0.5f);
  EXPECT_EQ(record.m_fScaleOnSpeed, 0.0f);
}

TEST_F(NoiseTable, MissingRequiredNumberIsRefused) {
  const char* tables[] = {"NoiseAmplitude = 0.3, NoiseGranularity = 1, NoiseUpRatio = 0.1",
                          "NoiseWheelSuspRatio = 0.2, NoiseAmplitude = 0.3, NoiseUpRatio = 0.1",
                          "NoiseWheelSuspRatio = 0.2, NoiseAmplitude = 0.3, NoiseGranularity = 1, NoiseUpRatio = 'x'",
                          // A number no float holds is refused, not cast.
                          "NoiseWheelSuspRatio = 0.2, NoiseAmplitude = 1e300, NoiseGranularity = 1, NoiseUpRatio = 0.1"};
  for (const char* fields : tables) {
    Tz5SurfaceNoiseParams record;
    EXPECT_EQ(ReadSurfaceNoiseParams(record, Table(fields)), 0x10002) << fields;
  }
  Tz5SurfaceNoiseParams record;
  EXPECT_EQ(ReadSurfaceNoiseParams(record, LuaPlus::LuaObject()), 0x10002);
}

TEST_F(NoiseTable, OptionalNumberAndBlend) {
  float out = 0.0f;
  EXPECT_TRUE(ReadOptionalNumber(Table("V = 2.5").GetByName("V"), out, 7.0f));
  EXPECT_EQ(out, 2.5f);
  EXPECT_FALSE(ReadOptionalNumber(Table("V = 'no'").GetByName("V"), out, 7.0f));
  EXPECT_EQ(out, 7.0f);
  EXPECT_FALSE(ReadOptionalNumber(Table("V = -1e300").GetByName("V"), out, 7.0f, "V"));
  EXPECT_EQ(out, 7.0f);

  Tz5SurfaceNoiseParams a = Rough(), b, out2;
  a.m_bAllowNegative = true;
  b.m_fWheelSuspRatio = 1.0f;
  b.m_fAmplitude = 0.0f;
  b.m_fGranularity = 2.5f;
  b.m_fUpRatio = 1.0f;
  b.m_fScaleOnSpeed = 1.0f;
  out2.m_fSteeringAmplitude = 0.9f;
  BlendSurfaceNoiseParams(out2, a, b, 0.25f);
  EXPECT_FLOAT_EQ(out2.m_fWheelSuspRatio, 0.625f);
  EXPECT_FLOAT_EQ(out2.m_fAmplitude, 0.6f);
  EXPECT_FLOAT_EQ(out2.m_fGranularity, 1.0f);
  EXPECT_FLOAT_EQ(out2.m_fUpRatio, 0.7f);
  EXPECT_FLOAT_EQ(out2.m_fScaleOnSpeed, 0.25f);
  EXPECT_TRUE(out2.m_bAllowNegative);
  EXPECT_EQ(out2.m_fSteeringAmplitude, 0.9f);  // left as it was
}

class SurfaceNoiseControlPoint : public RacingComponentFixture {};

TEST_F(SurfaceNoiseControlPoint, PropertiesOverTheRecordAsEntered) {
  Tz5SurfaceNoiseControlPoint point(*MakeActor("point"), Factory().GetCreationDesc());
  EXPECT_EQ(point.GetPriority(), 0);
  bool listed = false;
  for (const RacingComponents::Entry& entry : RacingComponents::GetEntries())
    listed |= std::string(entry.pTypeName) == "Arvenne::Racing::Tz5SurfaceNoiseControlPoint";
  EXPECT_TRUE(listed);
  const struct {
    const char* name;
    float value;
    float Tz5SurfaceNoiseParams::*field;
  } properties[] = {{"Noise Wheel Susp Ratio", 3.0f, &Tz5SurfaceNoiseParams::m_fWheelSuspRatio},
                    {"Noise Amplitude", -0.5f, &Tz5SurfaceNoiseParams::m_fAmplitude},
                    {"Noise Granularity", 0.001f, &Tz5SurfaceNoiseParams::m_fGranularity},
                    {"Noise Up Ratio", 0.7f, &Tz5SurfaceNoiseParams::m_fUpRatio}};
  for (const auto& property : properties) {
    Core::MemberTraitsInterface* member = point.FindMember(StringId(property.name));
    ASSERT_NE(member, nullptr) << property.name;
    member->SetValue(&point, &property.value, true);
    EXPECT_EQ(point.GetParams().*property.field, property.value) << property.name;
  }
}

}  // namespace
}  // namespace Arvenne::Racing
