// The steering and pedal filters: the steering chain (damping, rate limits,
// speed curves), the pedal limiter over keys and axes, the variants, the
// settings tables and the bounds of the player records.
#include "racing/controls/input_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/value_tracker.h"
#include "engine/lua/lua_object.h"
#include "engine/lua/lua_script.h"
#include "racing/controls/controller.h"
#include "racing/vehicle/vehicle_sdk.h"
#include "tests/racing/controls/controls_input.h"
#include "tests/racing/vehicle/racing_component_fixture.h"
#include "tests/support/log_capture.h"

namespace Arvenne::Core {
struct ValueTrackerTestAccess {
  static void Enable(bool on) { ValueTracker::s_bTrackingEnabled = on; }
};
}  // namespace Arvenne::Core

namespace Arvenne::Racing {
namespace {

using Testing::c_uiFirstPadButton;
using Testing::c_uiKeyboard;
using Testing::c_uiPad;

constexpr float c_fStep = 1.0f / 60.0f;
constexpr uint8_t c_uiPlayer = 2;  // a car that no registered player drives

class InputFilterTest : public RacingComponentFixture {
 protected:
  void SetUp() override {
    RacingComponentFixture::SetUp();
    m_oInput.Create();
    Factory().RegisterComponent<TZ5VehicleSDK>(StringId("Racing"));
    m_pTarget = Add<TZ5VehicleSDK>(MakeActor("car"));
    ASSERT_NE(m_pTarget, nullptr);
    m_pTarget->SetStepLength(c_fStep);
  }

  // The record's previous value, then one FilterSteer of `raw`.
  float Filter(Tz5InputFilter& filter, float previous, float raw) {
    filter.SetTarget(m_pTarget, c_uiPlayer);
    filter.EditPlayerRecord(c_uiPlayer)->m_fPreviousSteer = previous;
    return filter.FilterSteer(raw, c_uiPlayer);
  }

  Testing::ControlsInput m_oInput;
  TZ5VehicleSDK* m_pTarget = nullptr;
};

// ---- the steering chain ----

TEST_F(InputFilterTest, DampingZeroKeepsTheRawValueAndOneNeverMoves) {
  Tz5InputFilter filter;
  EXPECT_EQ(filter.Damp(0.7f, 0.1f), 0.7f);
  filter.SetDamping(1.0f);
  EXPECT_EQ(filter.Damp(0.7f, 0.1f), 0.1f);
  filter.SetTarget(m_pTarget, c_uiPlayer);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(filter.FilterSteer(1.0f, c_uiPlayer), 0.0f);
  EXPECT_EQ(filter.GetLastSteer(c_uiPlayer), 0.0f);
}

TEST_F(InputFilterTest, RateLimitsAtRestFollowTheDirectionOfTheChange) {
  const struct {
    float previous, raw, expected;
    bool counter;
  } cases[] = {
      {0.0f, 1.0f, 4.0f / 60.0f, false},          // away from the centre
      {1.0f, 0.0f, 1.0f - 12.0f / 60.0f, false},  // back towards it
      {0.5f, -0.5f, 0.5f - 16.0f / 60.0f, true},  // across it
      {0.0f, -1.0f, -4.0f / 60.0f, false},
      {0.0f, 0.05f, 0.05f, false},                // within one step: reached
  };
  for (const auto& c : cases) {
    Tz5InputFilter filter;
    EXPECT_NEAR(Filter(filter, c.previous, c.raw), c.expected, 1e-6f) << c.previous << " -> " << c.raw;
    EXPECT_EQ(filter.IsCounterSteering(), c.counter) << c.previous << " -> " << c.raw;
    EXPECT_NEAR(filter.GetLastSteer(c_uiPlayer), c.expected, 1e-6f);
  }
}

TEST_F(InputFilterTest, FullDeflectionRisesOneStepPerPhysicsStep) {
  Tz5InputFilter filter;
  filter.SetTarget(m_pTarget, c_uiPlayer);
  for (int i = 1; i <= 15; ++i)
    EXPECT_NEAR(filter.FilterSteer(1.0f, c_uiPlayer), std::min(1.0f, i * 4.0f / 60.0f), 1e-5f) << i;
  EXPECT_NEAR(filter.FilterSteer(1.0f, c_uiPlayer), 1.0f, 1e-6f);
  // The debug values: raw, damped, rate-limited, final.
  EXPECT_EQ(filter.GetDebugValue(0), 1.0f);
  EXPECT_EQ(filter.GetDebugValue(3), filter.GetLastSteer(c_uiPlayer));
}

TEST_F(InputFilterTest, SpeedScalesTheOutputAndTheRate) {
  Tz5InputFilter filter;
  Tz5InputFilter::PlayerRecord record;
  record.m_pTarget = m_pTarget;
  EXPECT_NEAR(filter.ScaleSteer(1.0f, 0.5f, nullptr), 0.25f, 1e-6f);
  EXPECT_NEAR(filter.RateLimitSteer(1.0f, 0.0f, 0.5f, record), 4.0f * 0.4f / 60.0f, 1e-6f);
  // Beyond the top speed the curves hold their last point.
  EXPECT_NEAR(filter.ScaleSteer(1.0f, 3.0f, nullptr), 0.1f, 1e-6f);
  EXPECT_NEAR(filter.ScaleSteer(1.0f, 0.0f, nullptr), 1.0f, 1e-6f);
}

TEST_F(InputFilterTest, CarOverridesApplyOnlyWhileTheFilterAllowsThem) {
  Tz5InputFilter filter;
  Tz5InputFilter::PlayerRecord record;
  record.m_pTarget = m_pTarget;
  m_pTarget->EditSteerCurve() = Tz5FilterCurve{Math::Vector2(0.0f, 0.5f), Math::Vector2(1.0f, 0.5f)};
  Core::MemberRegistry& sdk = *m_pTarget;
  const bool on = true;
  const float increase = 6.0f;
  sdk.FindMember(StringId("Override Steer curve for filtering"))->SetValue(&sdk, &on, true);
  sdk.FindMember(StringId("SteerSpeedLimitIncrease Override for filtering"))->SetValue(&sdk, &increase, true);
  EXPECT_NEAR(filter.ScaleSteer(1.0f, 0.5f, m_pTarget), 0.5f, 1e-6f);
  EXPECT_NEAR(filter.RateLimitSteer(1.0f, 0.0f, 0.0f, record), 6.0f / 60.0f, 1e-6f);
  filter.SetOverrideByDyna(false);
  EXPECT_NEAR(filter.ScaleSteer(1.0f, 0.5f, m_pTarget), 0.25f, 1e-6f);
  EXPECT_NEAR(filter.RateLimitSteer(1.0f, 0.0f, 0.0f, record), 4.0f / 60.0f, 1e-6f);
}

TEST_F(InputFilterTest, CurveEvaluation) {
  const Tz5FilterCurve curve{Math::Vector2(0.0f, 1.0f), Math::Vector2(0.5f, 0.5f), Math::Vector2(1.0f, 1.0f)};
  const struct {
    float x, y;
  } cases[] = {{0.0f, 1.0f}, {0.25f, 0.75f}, {0.5f, 0.5f}, {0.75f, 0.75f}, {-2.0f, 1.0f}, {NAN, 1.0f}};
  for (const auto& c : cases) EXPECT_NEAR(Tz5InputFilter::EvaluateCurve(curve, c.x), c.y, 1e-6f) << c.x;
  EXPECT_EQ(Tz5InputFilter::EvaluateCurve(Tz5FilterCurve{Math::Vector2(0.0f, 0.3f)}, 0.5f), 1.0f);
  EXPECT_EQ(Tz5InputFilter::EvaluateCurve(Tz5FilterCurve{}, 0.5f), 1.0f);
}

TEST_F(InputFilterTest, WithoutTargetOrBeyondTheRecordsTheSteeringIsZero) {
  Tz5InputFilter filter;
  EXPECT_EQ(filter.FilterSteer(1.0f, c_uiPlayer), 0.0f);
  filter.SetTarget(m_pTarget, c_uiPlayer);
  EXPECT_EQ(filter.FilterSteer(1.0f, 3), 0.0f);
  EXPECT_EQ(filter.FilterSteer(1.0f, 255), 0.0f);
  filter.ClearTarget(m_pTarget);
  EXPECT_EQ(filter.GetPlayerRecord(c_uiPlayer)->m_pTarget, nullptr);
  EXPECT_EQ(filter.FilterSteer(1.0f, c_uiPlayer), 0.0f);
}

TEST_F(InputFilterTest, NormalisedSpeedIsZeroWithoutAUsableTopSpeed) {
  Tz5InputFilter filter;
  filter.SetTarget(m_pTarget, c_uiPlayer);
  // A car without a drive has neither speed nor top speed: 0/0.
  ASSERT_EQ(m_pTarget->GetMaxSpeed(), 0.0f);
  EXPECT_EQ(filter.GetNormalisedSpeed(*filter.GetPlayerRecord(c_uiPlayer)), 0.0f);
  const float step = filter.FilterSteer(1.0f, c_uiPlayer);
  EXPECT_TRUE(std::isfinite(step));
  EXPECT_NEAR(step, 4.0f / 60.0f, 1e-6f);
  Tz5InputFilter::PlayerRecord none;
  EXPECT_EQ(filter.GetNormalisedSpeed(none), 0.0f);
}

TEST_F(InputFilterTest, DebugValuesGoIntoTheValueTrackerWhileTrackingIsOn) {
  Tz5InputFilter filter;
  ASSERT_EQ(Core::ValueTracker::CreateInstance(), 0);
  Core::ValueTracker& tracker = *Core::ValueTracker::GetInstance();
  filter.RegisterDebugValues(true);  // tracking off: nothing
  EXPECT_EQ(tracker.GetTrackerVar(String("Input Filtering"), String("1 - Raw Steer")), nullptr);
  Core::ValueTrackerTestAccess::Enable(true);
  filter.RegisterDebugValues(true);
  for (const char* name : {"1 - Raw Steer", "2 - Damped Steer", "3 - Damped Filtered Steer",
                           "4 - Damped Filtered Clamped Steer"})
    EXPECT_NE(tracker.GetTrackerVar(String("Input Filtering"), String(name)), nullptr) << name;
  filter.RegisterDebugValues(false);
  EXPECT_EQ(tracker.GetTrackerVar(String("Input Filtering"), String("1 - Raw Steer")), nullptr);
  Core::ValueTrackerTestAccess::Enable(false);
  Core::ValueTracker::DestroyInstance();
}

// ---- pedals ----

TEST_F(InputFilterTest, PedalsRiseAtTheirRateAndFallAtOnce) {
  Tz5InputFilter filter;
  m_oInput.Bind("ACTION_RACE_ACCELERATE", c_uiKeyboard, 30, c_uiPlayer, 1.0f);
  m_oInput.Bind("ACTION_RACE_BRAKE", c_uiPad, 4, c_uiPlayer);
  m_oInput.Hold(c_uiKeyboard, 30, 1.0f);
  m_oInput.Hold(c_uiPad, 4, 0.8f);
  m_oInput.Step();
  // A key of sensitivity 1.0: (1 + 2) × 0.25 × 8 + 2 = 8 per second.
  for (int i = 1; i <= 7; ++i) EXPECT_NEAR(filter.GetAccelerator(c_uiPlayer), i * 8.0f / 60.0f, 1e-5f) << i;
  // An axis passes at once (no limit by default).
  EXPECT_EQ(filter.GetBrake(c_uiPlayer), 0.8f);
  m_oInput.Hold(c_uiKeyboard, 30, 0.0f);
  m_oInput.Step();
  EXPECT_EQ(filter.GetAccelerator(c_uiPlayer), 0.0f);
  EXPECT_EQ(filter.GetPlayerRecord(c_uiPlayer)->m_fAccelerator, 0.0f);
}

TEST_F(InputFilterTest, AnAnalogPedalRisesAtTheFilterLimit) {
  Tz5InputFilter filter;
  Core::LuaScript host{Core::LuaScript::E_ENV_SETTINGS};
  ASSERT_EQ(host.Create(), 0);
  ASSERT_EQ(host.DoString("T = { AccSpeedLimitIncrease = 6 }"), 0);
  ASSERT_EQ(filter.LoadFromLua(host.GetGlobal("T"), "PadFiltering", false), 0);
  m_oInput.Bind("ACTION_RACE_ACCELERATE", c_uiPad, 5, c_uiPlayer);
  m_oInput.Hold(c_uiPad, 5, 1.0f);
  m_oInput.Step();
  EXPECT_NEAR(filter.GetAccelerator(c_uiPlayer), 0.1f, 1e-6f);
  EXPECT_NEAR(filter.GetAccelerator(c_uiPlayer), 0.2f, 1e-6f);
}

TEST_F(InputFilterTest, AnUnboundPedalReadsZero) {
  Tz5InputFilter filter;
  EXPECT_EQ(filter.GetAccelerator(c_uiPlayer), 0.0f);
  EXPECT_EQ(filter.GetBrake(c_uiPlayer), 0.0f);
  EXPECT_EQ(filter.GetClutch(c_uiPlayer), 0.0f);
  // Bound for another player only.
  m_oInput.Bind("ACTION_RACE_CLUTCH", c_uiPad, 3, 0);
  m_oInput.Hold(c_uiPad, 3, 1.0f);
  m_oInput.Step();
  EXPECT_EQ(filter.GetClutch(c_uiPlayer), 0.0f);
  EXPECT_EQ(filter.GetClutch(0), 1.0f);
}

TEST_F(InputFilterTest, RawStatesTuckAndHandbrake) {
  Tz5InputFilter filter;
  m_oInput.Bind("ACTION_RACE_LEAN_LEFT", c_uiPad, 0, c_uiPlayer);
  m_oInput.Bind("ACTION_RACE_LEAN_RIGHT", c_uiPad, 1, c_uiPlayer);
  m_oInput.Bind("ACTION_RACE_HAND_BRAKE", c_uiPad, c_uiFirstPadButton, c_uiPlayer);
  m_oInput.Bind("ACTION_RACE_TUCK_IN", c_uiPad, 2, c_uiPlayer);
  m_oInput.Hold(c_uiPad, 0, 0.25f);
  m_oInput.Hold(c_uiPad, 1, 0.75f);
  m_oInput.Hold(c_uiPad, c_uiFirstPadButton, 1.0f);
  m_oInput.Hold(c_uiPad, 2, 0.5f);
  m_oInput.Step();
  EXPECT_EQ(filter.GetRawSteer(c_uiPlayer), 0.5f);
  EXPECT_EQ(filter.GetHandbrake(c_uiPlayer), 1.0f);
  EXPECT_EQ(filter.GetTuck(c_uiPlayer), 0.5f);
}

// ---- player records ----

TEST_F(InputFilterTest, PlayerIndicesBeyondTheRecordsGiveZeroOrDoNothing) {
  Tz5InputFilter filter;
  // Player 3 has input bindings but no record.
  m_oInput.Bind("ACTION_RACE_ACCELERATE", c_uiPad, 5, 3);
  m_oInput.Bind("ACTION_RACE_BRAKE", c_uiPad, 4, 3);
  m_oInput.Hold(c_uiPad, 5, 1.0f);
  m_oInput.Hold(c_uiPad, 4, 1.0f);
  m_oInput.Step();
  EXPECT_EQ(filter.GetAccelerator(3), 0.0f);
  EXPECT_EQ(filter.GetBrake(3), 0.0f);
  EXPECT_EQ(filter.GetClutch(200), 0.0f);
  EXPECT_EQ(filter.GetRawAccelerator(3), 0.0f);
  EXPECT_EQ(filter.GetLastSteer(3), 0.0f);
  Tz5InputFilter other;
  other.SetPlayerCount(8);
  other.EditPlayerRecord(5)->m_fPreviousSteerCopy = 0.5f;
  filter.CopyPlayerState(other, 5);  // nothing to copy into
  EXPECT_EQ(filter.GetPlayerCount(), 3u);
  filter.SetTarget(m_pTarget, 7);
  Tz5HoldInputFilter hold;
  hold.SetStopped(false, 9);
  hold.SetThrottleAllowed(false, 9);
  EXPECT_FALSE(hold.IsStopped(9));
  EXPECT_EQ(hold.GetHandbrake(9), 0.0f);
  EXPECT_EQ(hold.GetBrake(9), 0.0f);
  EXPECT_EQ(hold.GetAccelerator(9), 0.0f);
  // More records when asked; fewer than three are never kept.
  filter.SetPlayerCount(2);
  EXPECT_EQ(filter.GetPlayerCount(), 3u);
  filter.SetPlayerCount(6);
  EXPECT_EQ(filter.GetPlayerCount(), 6u);
  EXPECT_EQ(filter.GetAccelerator(3), 1.0f);
}

TEST_F(InputFilterTest, CopyPlayerStateKeepsTheTarget) {
  Tz5InputFilter from;
  Tz5InputFilter to;
  to.SetTarget(m_pTarget, 1);
  Tz5InputFilter::PlayerRecord& record = *from.EditPlayerRecord(1);
  record.m_fPreviousSteer = record.m_fPreviousSteerCopy = 0.3f;
  record.m_fAccelerator = 0.4f;
  record.m_fBrake = 0.5f;
  record.m_fClutch = 0.6f;
  to.CopyPlayerState(from, 1);
  const Tz5InputFilter::PlayerRecord& copy = *to.GetPlayerRecord(1);
  EXPECT_EQ(copy.m_pTarget, m_pTarget);
  EXPECT_EQ(copy.m_fPreviousSteer, 0.3f);
  EXPECT_EQ(to.GetLastSteer(1), 0.3f);
  EXPECT_EQ(copy.m_fAccelerator, 0.4f);
  EXPECT_EQ(copy.m_fBrake, 0.5f);
  EXPECT_EQ(copy.m_fClutch, 0.6f);
}

// ---- the driving AI's source ----

class FixedSource : public Tz5InputSource {
 public:
  float GetSteer() const override { return m_fSteer; }
  float GetThrottleBrake() const override { return m_fThrottle; }
  float GetHandbrake() const override { return 0.25f; }
  float GetClutch() const override { return 0.75f; }
  float m_fSteer = 0.0f;
  float m_fThrottle = 0.0f;
};

TEST_F(InputFilterTest, SourceValuesInTheDriveConventions) {
  Tz5InputFilter filter;
  FixedSource source;
  source.m_fSteer = 2.0f;
  source.m_fThrottle = -0.5f;
  EXPECT_EQ(filter.GetSourceSteer(source), -1.0f);
  EXPECT_EQ(filter.GetSourceFilteredSteer(source), -0.9999f);
  EXPECT_EQ(filter.GetSourceAccelerator(source), 0.0f);
  EXPECT_EQ(filter.GetSourceBrake(source), 0.5f);
  EXPECT_EQ(filter.GetSourceHandbrake(source), 0.25f);
  EXPECT_EQ(filter.GetSourceClutch(source), 0.75f);
  // Smoothing runs the steering chain of the source's player.
  source.SetPlayerIndex(1);
  source.SetSteerSmoothing(true);
  filter.SetTarget(m_pTarget, 1);
  source.m_fSteer = -1.0f;
  EXPECT_NEAR(filter.GetSourceFilteredSteer(source), 4.0f / 60.0f, 1e-6f);
}

// ---- variants ----

TEST_F(InputFilterTest, Variants) {
  Tz5UndampedInputFilter undamped;
  undamped.SetDamping(1.0f);
  EXPECT_EQ(undamped.Damp(0.7f, 0.1f), 0.7f);

  Tz5NullInputFilter null;
  m_oInput.Bind("ACTION_RACE_ACCELERATE", c_uiPad, 5, c_uiPlayer);
  m_oInput.Bind("ACTION_RACE_LEAN_RIGHT", c_uiPad, 1, c_uiPlayer);
  m_oInput.Hold(c_uiPad, 5, 1.0f);
  m_oInput.Hold(c_uiPad, 1, 1.0f);
  m_oInput.Step();
  null.SetTarget(m_pTarget, c_uiPlayer);
  Tz5InputFilter::PlayerRecord record;
  EXPECT_EQ(null.GetSteer(c_uiPlayer), 0.0f);
  EXPECT_EQ(null.GetAccelerator(c_uiPlayer), 0.0f);
  EXPECT_EQ(null.GetBrake(c_uiPlayer), 0.0f);
  EXPECT_EQ(null.GetHandbrake(c_uiPlayer), 0.0f);
  EXPECT_EQ(null.GetRawSteer(c_uiPlayer), 0.0f);
  EXPECT_EQ(null.FilterSteer(0.6f, c_uiPlayer), 0.6f);
  EXPECT_EQ(null.RateLimitSteer(0.6f, 0.0f, 0.5f, record), 0.6f);
  EXPECT_EQ(null.ScaleSteer(0.6f, 0.5f, nullptr), 0.6f);
  EXPECT_EQ(null.Damp(0.6f, 0.0f), 0.6f);
}

TEST_F(InputFilterTest, PadFilterSteersFromButtonsThroughItsDPadFilter) {
  Tz5UndampedInputFilter dpad;
  Tz5PadInputFilter pad;
  pad.SetDPadFilter(&dpad);
  pad.SetDamping(1.0f);  // the stick's filter would never move
  pad.SetTarget(m_pTarget, c_uiPlayer);
  EXPECT_EQ(dpad.GetPlayerRecord(c_uiPlayer)->m_pTarget, m_pTarget);
  pad.SetPlayerCount(4);
  EXPECT_EQ(dpad.GetPlayerCount(), 4u);

  m_oInput.Bind("ACTION_RACE_LEAN_LEFT", c_uiPad, 0, c_uiPlayer);
  m_oInput.Bind("ACTION_RACE_LEAN_RIGHT", c_uiPad, 1, c_uiPlayer);
  m_oInput.Hold(c_uiPad, 1, 1.0f);
  m_oInput.Step();
  EXPECT_EQ(pad.GetSteer(c_uiPlayer), 0.0f);  // the stick: damped through

  m_oInput.Bind("ACTION_RACE_LEAN_LEFT", c_uiPad, c_uiFirstPadButton, c_uiPlayer);
  m_oInput.Bind("ACTION_RACE_LEAN_RIGHT", c_uiPad, c_uiFirstPadButton + 1, c_uiPlayer);
  m_oInput.Hold(c_uiPad, c_uiFirstPadButton + 1, 1.0f);
  m_oInput.Step();
  EXPECT_NEAR(pad.GetSteer(c_uiPlayer), 4.0f / 60.0f, 1e-6f);
  EXPECT_NEAR(dpad.GetLastSteer(c_uiPlayer), 4.0f / 60.0f, 1e-6f);
}

TEST_F(InputFilterTest, HoldFilterStopsThenHoldsTheCar) {
  Tz5HoldInputFilter hold;
  hold.SetTarget(m_pTarget, c_uiPlayer);
  m_oInput.Bind("ACTION_RACE_ACCELERATE", c_uiPad, 5, c_uiPlayer);
  m_oInput.Bind("ACTION_RACE_LEAN_RIGHT", c_uiPad, 1, c_uiPlayer);
  m_oInput.Hold(c_uiPad, 5, 0.6f);
  m_oInput.Hold(c_uiPad, 1, 1.0f);
  m_oInput.Step();
  // Stopped (the default): handbrake on, no brake, the player revs.
  EXPECT_EQ(hold.GetSteer(c_uiPlayer), 0.0f);
  EXPECT_EQ(hold.GetHandbrake(c_uiPlayer), 1.0f);
  EXPECT_EQ(hold.GetBrake(c_uiPlayer), 0.0f);
  EXPECT_EQ(hold.GetAccelerator(c_uiPlayer), 0.6f);
  hold.SetThrottleAllowed(false, c_uiPlayer);
  EXPECT_EQ(hold.GetAccelerator(c_uiPlayer), 0.0f);
  // Moving: braked, no throttle.
  hold.SetThrottleAllowed(true, c_uiPlayer);
  hold.SetStopped(false, c_uiPlayer);
  EXPECT_EQ(hold.GetBrake(c_uiPlayer), 1.0f);
  EXPECT_EQ(hold.GetAccelerator(c_uiPlayer), 0.0f);
  // The car (without a drive it stands) counts as stopped at the next look.
  EXPECT_EQ(hold.GetHandbrake(c_uiPlayer), 1.0f);
  EXPECT_TRUE(hold.IsStopped(c_uiPlayer));
  // Without a target nothing stops the car.
  Tz5HoldInputFilter loose;
  loose.SetStopped(false, 0);
  EXPECT_EQ(loose.GetHandbrake(0), 0.0f);
}

// ---- settings ----

class FilterSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(m_oHost.Create(), 0); }
  LuaPlus::LuaObject Table(const std::string& fields) {
    EXPECT_EQ(m_oHost.DoString(("T = {" + fields + "}").c_str()), 0) << fields;
    return m_oHost.GetGlobal("T");
  }
  // A table's text with its keys sorted, to compare saves.
  static std::string Dump(const LuaPlus::LuaObject& value) {
    if (value.IsBoolean()) return value.GetBoolean() ? "true" : "false";
    if (value.IsNumber()) {
      char text[32];
      std::snprintf(text, sizeof(text), "%.9g", value.GetNumber());
      return text;
    }
    if (!value.IsTable()) return "?";
    std::vector<std::string> entries;
    for (const char* key : c_apKeys) {
      const LuaPlus::LuaObject v = value[key];
      if (!v.IsNil()) entries.push_back(std::string(key) + "=" + Dump(v));
    }
    for (int i = 1; i <= static_cast<int>(value.GetCount()); ++i) entries.push_back(Dump(value[i]));
    std::string out = "{";
    for (const std::string& e : entries) out += e + ",";
    return out + "}";
  }
  static constexpr const char* c_apKeys[] = {
      "OverrideByDyna", "SteerSpeedLimitIncrease", "SteerSpeedLimitDecrease", "CounterSteerSpeedLimit", "Damping",
      "SteerFilter",    "SteerSpeedFilter",        "AccSpeedLimitIncrease",   "BrakeSpeedLimitIncrease",
      "ClutchSpeedLimitIncrease"};
  static constexpr const char* c_szFull =
      "OverrideByDyna = false, SteerSpeedLimitIncrease = 5, SteerSpeedLimitDecrease = 10, "
      "CounterSteerSpeedLimit = 20, Damping = 0.5, SteerFilter = {{0, 1}, {1, 0.5}}, "
      "SteerSpeedFilter = {{0, 1}, {0.5, 0.5}}";
  Core::LuaScript m_oHost{Core::LuaScript::E_ENV_SETTINGS};
};

TEST_F(FilterSettingsTest, StrictLoadReadsEveryKeyAndClosesTheCurves) {
  Tz5InputFilter filter;
  ASSERT_EQ(filter.LoadFromLua(Table(c_szFull), "Default", true), 0);
  EXPECT_FALSE(filter.GetOverrideByDyna());
  EXPECT_EQ(filter.GetSteerSpeedLimitIncrease(), 5.0f);
  EXPECT_EQ(filter.GetSteerSpeedLimitDecrease(), 10.0f);
  EXPECT_EQ(filter.GetCounterSteerSpeedLimit(), 20.0f);
  EXPECT_EQ(filter.GetDamping(), 0.5f);
  EXPECT_EQ(filter.GetOwnSteerCurve().size(), 2);
  // (0, 1), (0.5, 0.5) gets (1, 1) and reads 0.75 at 0.75.
  const Tz5FilterCurve& speed = filter.GetOwnSteerSpeedCurve();
  ASSERT_EQ(speed.size(), 3);
  EXPECT_EQ(speed[2].x, 1.0f);
  EXPECT_EQ(speed[2].y, 1.0f);
  EXPECT_NEAR(Tz5InputFilter::EvaluateCurve(speed, 0.75f), 0.75f, 1e-6f);
  // A strict load touches neither the name nor the given flags.
  EXPECT_EQ(std::string(filter.GetName().c_str()), "Default");
  EXPECT_TRUE(filter.HasSteerFilter());
}

TEST_F(FilterSettingsTest, StrictLoadStopsAtTheFirstBadKeyNamingIt) {
  const struct {
    const char* replace;  // the key as written in the bad table
    const char* with;
    const char* key;
  } cases[] = {
      {"Damping = 0.5", "Dampening = 0.5", "Damping"},
      {"Damping = 0.5", "Damping = 'soft'", "Damping"},
      {"Damping = 0.5", "Damping = 1.5", "Damping"},
      {"Damping = 0.5", "Damping = 0/0", "Damping"},
      {"Damping = 0.5", "Damping = 1/0", "Damping"},
      {"CounterSteerSpeedLimit = 20", "CounterSteerSpeedLimit = -1", "CounterSteerSpeedLimit"},
      {"SteerSpeedFilter = {{0, 1}, {0.5, 0.5}}", "SteerSpeedFilter = 3", "SteerSpeedFilter"},
      {"OverrideByDyna = false", "OverrideByDyna = 0", "OverrideByDyna"},
  };
  for (const auto& c : cases) {
    std::string text = c_szFull;
    text.replace(text.find(c.replace), std::string(c.replace).size(), c.with);
    Tz5InputFilter filter;
    LogCapture log;
    EXPECT_EQ(filter.LoadFromLua(Table(text), "Default", true), 0x10002) << c.with;
    ASSERT_EQ(log.Errors().size(), 1u) << c.with;
    EXPECT_NE(log.Errors()[0].find(c.key), std::string::npos) << log.Errors()[0];
    if (std::string(c.key) == "Damping") {
      // The keys before it were read; what follows stays at its default.
      EXPECT_EQ(filter.GetSteerSpeedLimitIncrease(), 5.0f);
      EXPECT_EQ(filter.GetCounterSteerSpeedLimit(), 20.0f);
      EXPECT_EQ(filter.GetDamping(), 0.0f);
      EXPECT_EQ(filter.GetOwnSteerCurve().size(), 5);
    }
  }
}

TEST_F(FilterSettingsTest, OverrideSetsWhatItGivesAndRecordsIt) {
  Tz5InputFilter filter;
  ASSERT_EQ(filter.LoadFromLua(Table("Damping = 0.25, SteerFilter = {{0, 0.8}, 'x', {0.5}, {0.5, 0.4}}, "
                                     "BrakeSpeedLimitIncrease = 7"),
                               "PadFiltering", false),
            0);
  EXPECT_EQ(std::string(filter.GetName().c_str()), "PadFiltering");
  EXPECT_EQ(filter.GetDamping(), 0.25f);
  EXPECT_TRUE(filter.IsDampingGiven());
  EXPECT_FALSE(filter.IsSteerSpeedLimitIncreaseGiven());
  EXPECT_FALSE(filter.IsSteerSpeedLimitDecreaseGiven());
  EXPECT_FALSE(filter.IsCounterSteerSpeedLimitGiven());
  EXPECT_TRUE(filter.HasSteerFilter());
  EXPECT_FALSE(filter.HasSteerSpeedFilter());
  EXPECT_EQ(filter.GetSteerSpeedLimitIncrease(), 4.0f);
  EXPECT_EQ(filter.GetBrakeSpeedLimitIncrease(), 7.0f);
  // Entries that are not pairs of numbers are skipped; (1, 1) closes it.
  const Tz5FilterCurve& curve = filter.GetOwnSteerCurve();
  ASSERT_EQ(curve.size(), 3);
  EXPECT_EQ(curve[1].x, 0.5f);
  EXPECT_EQ(curve[2].y, 1.0f);
  EXPECT_EQ(filter.GetOwnSteerSpeedCurve().size(), 5);
}

TEST_F(FilterSettingsTest, OverrideSkipsValuesOutOfRangeWithAWarning) {
  Tz5InputFilter filter;
  LogCapture log;
  ASSERT_EQ(filter.LoadFromLua(Table("Damping = -0.5, SteerSpeedLimitIncrease = 1/0, CounterSteerSpeedLimit = 0/0, "
                                     "AccSpeedLimitIncrease = -3, SteerSpeedLimitDecrease = 9"),
                               "KeyboardFiltering", false),
            0);
  EXPECT_EQ(filter.GetDamping(), 0.0f);
  EXPECT_FALSE(filter.IsDampingGiven());
  EXPECT_EQ(filter.GetSteerSpeedLimitIncrease(), 4.0f);
  EXPECT_FALSE(filter.IsSteerSpeedLimitIncreaseGiven());
  EXPECT_EQ(filter.GetCounterSteerSpeedLimit(), 16.0f);
  EXPECT_EQ(filter.GetAccSpeedLimitIncrease(), 3.4028235e38f);
  EXPECT_EQ(filter.GetSteerSpeedLimitDecrease(), 9.0f);
  EXPECT_TRUE(filter.IsSteerSpeedLimitDecreaseGiven());
  int warnings = 0;
  for (const LogCapture::Record& record : log.Records()) warnings += record.iLevel == 1;
  EXPECT_EQ(warnings, 4);
  EXPECT_TRUE(log.Errors().empty());
  const std::string text = log.Take();
  for (const char* key : {"Damping", "SteerSpeedLimitIncrease", "CounterSteerSpeedLimit", "AccSpeedLimitIncrease"})
    EXPECT_NE(text.find(key), std::string::npos) << key;
}

TEST_F(FilterSettingsTest, SaveWritesTheKeysEachTableCarries) {
  Tz5InputFilter filter;
  LuaPlus::LuaObject root = Table("");
  ASSERT_TRUE(filter.SaveToLua(root, "PadFiltering", false));
  ASSERT_TRUE(filter.SaveToLua(root, "DeviceFiltering", false));
  const LuaPlus::LuaObject pad = root["PadFiltering"];
  for (const char* key : c_apKeys) EXPECT_FALSE(pad[key].IsNil()) << key;
  EXPECT_EQ(Dump(pad["SteerFilter"]), "{{0,1,},{0.25,0.349999994,},{0.5,0.25,},{0.75,0.200000003,},{1,0.100000001,},}");
  const LuaPlus::LuaObject device = root["DeviceFiltering"];
  EXPECT_TRUE(device["AccSpeedLimitIncrease"].IsNil());
  EXPECT_FALSE(device["Damping"].IsNil());

  // Only overrides: what the override table gave, and the car flag only for
  // the steering wheel.
  Tz5InputFilter wheel;
  ASSERT_EQ(wheel.LoadFromLua(Table("Damping = 0.2, SteerSpeedFilter = {{0, 1}, {1, 0.3}}"), "SteeringWheelFiltering",
                              false),
            0);
  ASSERT_TRUE(wheel.SaveToLua(root, "SteeringWheelFiltering", true));
  ASSERT_TRUE(wheel.SaveToLua(root, "PadFiltering", true));
  EXPECT_EQ(Dump(root["SteeringWheelFiltering"]), "{OverrideByDyna=true,Damping=0.200000003,SteerSpeedFilter={{0,1,},{1,0.300000012,},},}");
  EXPECT_EQ(Dump(root["PadFiltering"]),
            "{Damping=0.200000003,SteerSpeedFilter={{0,1,},{1,0.300000012,},},AccSpeedLimitIncrease=3.40282347e+38,"
            "BrakeSpeedLimitIncrease=3.40282347e+38,ClutchSpeedLimitIncrease=3.40282347e+38,}");
}

TEST_F(FilterSettingsTest, SaveLoadSaveIsStable) {
  Tz5InputFilter first;
  ASSERT_EQ(first.LoadFromLua(Table(c_szFull), "Default", true), 0);
  LuaPlus::LuaObject root = Table("");
  ASSERT_TRUE(first.SaveToLua(root, "KeyboardFiltering", false));
  Tz5InputFilter second;
  ASSERT_EQ(second.LoadFromLua(root["KeyboardFiltering"], "Default", true), 0);
  ASSERT_EQ(second.LoadFromLua(root["KeyboardFiltering"], "KeyboardFiltering", false), 0);
  LuaPlus::LuaObject again = Table("");
  ASSERT_TRUE(second.SaveToLua(again, "KeyboardFiltering", false));
  EXPECT_EQ(Dump(again["KeyboardFiltering"]), Dump(root["KeyboardFiltering"]));
}

TEST_F(FilterSettingsTest, DefaultsMatchTheVehicleComponentsDefaultCurves) {
  Tz5InputFilter filter;
  Tz5FilterCurve steer;
  Tz5FilterCurve speed;
  TZ5VehicleSDK::GetDefaultSteerCurve(steer);
  TZ5VehicleSDK::GetDefaultSteerSpeedCurve(speed);
  ASSERT_EQ(steer.size(), 5);
  EXPECT_EQ(steer[1].y, 0.35f);
  EXPECT_EQ(speed[2].y, 0.4f);
  EXPECT_EQ(std::string(filter.GetName().c_str()), "Default");
  EXPECT_TRUE(filter.GetOverrideByDyna());
}

}  // namespace
}  // namespace Arvenne::Racing
