// The vehicle characteristics: the turning radius against speed, the
// decelerations implied by the top speed, and their properties.
#include "racing/vehicle/vehicle_carac.h"

#include <gtest/gtest.h>

#include "engine/game/game_context.h"
#include "tests/racing/vehicle/racing_component_fixture.h"

namespace Arvenne::Racing {
namespace {

class VehicleCaracTest : public RacingComponentFixture {
 protected:
  void SetUp() override {
    RacingComponentFixture::SetUp();
    Factory().RegisterComponent<Tz5VehicleCarac>(StringId("Racing"));
    m_pCarac = Add<Tz5VehicleCarac>(MakeActor("car"));
    ASSERT_NE(m_pCarac, nullptr);
  }
  void Table(std::initializer_list<float> kmh, std::initializer_list<float> radii) {
    Array<float> speeds, turning;
    for (float v : kmh) speeds.push_back(v);
    for (float r : radii) turning.push_back(r);
    m_pCarac->SetSpeedRefs(speeds);
    m_pCarac->SetTurningRadii(turning);
  }
  int Start() {
    Game::GameContext context;
    return m_pCarac->ComponentStart(context);
  }
  Tz5VehicleCarac* m_pCarac = nullptr;
};

TEST_F(VehicleCaracTest, PropertiesAreRegisteredUnderTheirKeys) {
  for (const char* key : {"Braking time from top speed", "Deceleration time from top speed", "TimeToMaxSteering",
                          "TimeToResetSteering", "SpeedRef", "TurningRadius"})
    EXPECT_NE(m_pCarac->FindMember(StringId(key)), nullptr) << key;
}

TEST_F(VehicleCaracTest, TurningRadiusFollowsTheSpeedTable) {
  struct Case {
    std::initializer_list<float> kmh, radii;
    float speed, radius;
  };
  const Case cases[] = {
      {{0.0f, 100.0f}, {5.0f, 20.0f}, 50.0f / 3.6f, 12.5f},
      {{0.0f, 100.0f}, {5.0f, 20.0f}, 100.0f / 3.6f, 20.0f},
      {{0.0f, 100.0f}, {5.0f, 20.0f}, 250.0f / 3.6f, 20.0f},
      {{0.0f, 100.0f}, {5.0f, 20.0f}, -3.0f, 5.0f},  // a negative speed counts as 0
      // Below the first reference speed the first interval is extrapolated.
      {{50.0f, 100.0f}, {10.0f, 20.0f}, 25.0f / 3.6f, 5.0f},
      // Between the second and third reference speeds.
      {{0.0f, 50.0f, 150.0f}, {4.0f, 8.0f, 28.0f}, 100.0f / 3.6f, 18.0f},
      {{80.0f}, {9.0f}, 10.0f, 9.0f},  // a single reference speed
      {{}, {}, 10.0f, 0.0f},           // no table
  };
  for (const Case& c : cases) {
    Table(c.kmh, c.radii);
    const Tz5VehicleCarac::Evaluation e = m_pCarac->EvaluateAtSpeed(c.speed);
    EXPECT_NEAR(e.m_fTurningRadius, c.radius, 1e-4f) << "speed " << c.speed;
    EXPECT_GE(e.m_fSpeed, 0.0f);
  }
}

TEST_F(VehicleCaracTest, StartDerivesTheDecelerationsFromTheTopSpeed) {
  Table({0.0f, 72.0f}, {5.0f, 20.0f});  // top speed 20 m/s
  m_pCarac->SetBrakingTime(4.0f);
  m_pCarac->SetDecelerationTime(10.0f);
  m_pCarac->SetTimeToMaxSteering(0.5f);
  m_pCarac->SetTimeToResetSteering(0.25f);
  ASSERT_EQ(Start(), 0);
  const Tz5VehicleCarac::Evaluation e = m_pCarac->EvaluateAtSpeed(5.0f);
  EXPECT_FLOAT_EQ(e.m_fBrakingDeceleration, 5.0f);
  EXPECT_FLOAT_EQ(e.m_fDeceleration, 2.0f);
  EXPECT_FLOAT_EQ(e.m_fTimeToMaxSteering, 0.5f);
  EXPECT_FLOAT_EQ(e.m_fTimeToResetSteering, 0.25f);
  EXPECT_FLOAT_EQ(e.m_fSpeed, 5.0f);
}

TEST_F(VehicleCaracTest, TimesOfZeroOrLessGiveNoDeceleration) {
  Table({0.0f, 72.0f}, {5.0f, 20.0f});
  for (const float time : {0.0f, -2.0f}) {
    m_pCarac->SetBrakingTime(time);
    m_pCarac->SetDecelerationTime(time);
    ASSERT_EQ(Start(), 0);
    EXPECT_EQ(m_pCarac->GetBrakingDeceleration(), 0.0f) << time;
    EXPECT_EQ(m_pCarac->GetDeceleration(), 0.0f) << time;
    m_pCarac->SetComponentState(GameServices::Component::E_STATE_INITIALIZED);
  }
}

TEST_F(VehicleCaracTest, HalvingTheBrakingTimeDoublesTheBrakingDeceleration) {
  Table({0.0f, 72.0f}, {5.0f, 20.0f});
  m_pCarac->SetBrakingTime(4.0f);
  ASSERT_EQ(Start(), 0);
  ASSERT_FLOAT_EQ(m_pCarac->GetBrakingDeceleration(), 5.0f);
  // Through the property, as an editor or a script sets it.
  const float half = 2.0f;
  m_pCarac->FindMember(StringId("Braking time from top speed"))->SetValue(m_pCarac, &half, true);
  EXPECT_FLOAT_EQ(m_pCarac->GetBrakingDeceleration(), 10.0f);
  EXPECT_FLOAT_EQ(m_pCarac->GetBrakingTime(), 2.0f);
  // A positive time after none implies the deceleration from the table.
  m_pCarac->SetBrakingTime(0.0f);
  EXPECT_EQ(m_pCarac->GetBrakingDeceleration(), 0.0f);
  m_pCarac->SetBrakingTime(8.0f);
  EXPECT_FLOAT_EQ(m_pCarac->GetBrakingDeceleration(), 2.5f);
}

}  // namespace
}  // namespace Arvenne::Racing
