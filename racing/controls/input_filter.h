// Input filters: turn the race actions of one input device into the values
// the driving aids feed the drive. Steering is damped against the previous
// output, limited in its rate of change (towards the centre, away from it or
// across it, slower at speed) and scaled down by a curve of the car's speed;
// the pedals rise at a limited rate and fall at once; gear actions become
// gear commands. One filter serves up to three players (split screen), each
// player's slot bound to the vehicle component it drives.
//
// Settings come from Lua tables: a complete default table read strictly,
// then per device kind an override table whose keys are all optional. A car
// may override the steering settings through its physics file when the
// filter allows it ("OverrideByDyna").
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/string.h"
#include "engine/math/vector.h"

namespace LuaPlus {
class LuaObject;
}

namespace Arvenne::Racing {

class TZ5VehicleSDK;
class Tz5InputSource;
enum class Tz5RaceAction : int;

using Tz5FilterCurve = Array<Math::Vector2>;

class Tz5InputFilter {
 public:
  // What the filter keeps per player between steps.
  struct PlayerRecord {
    TZ5VehicleSDK* m_pTarget = nullptr;  // not owned; null when unbound
    float m_fPreviousSteer = 0.0f;       // the rate-limited steering of the previous step
    float m_fPreviousSteerCopy = 0.0f;   // the same, for readers
    float m_fAccelerator = 0.0f;
    float m_fBrake = 0.0f;
    float m_fClutch = 0.0f;
  };

  static constexpr uint32_t c_uiDefaultPlayerCount = 3;
  // "Neutral" and "reverse" in the drive's gear numbering; forward gears
  // start at 2.
  static constexpr int c_iGearReverse = 0;
  static constexpr int c_iGearNeutral = 1;
  // The result of a strict load that misses a key.
  static constexpr int c_iMissingKey = 0x10002;

  Tz5InputFilter();
  virtual ~Tz5InputFilter();
  Tz5InputFilter(const Tz5InputFilter&) = delete;
  Tz5InputFilter& operator=(const Tz5InputFilter&) = delete;

  virtual bool HasSteerFilter() const { return m_abGiven[E_GIVEN_STEER_FILTER]; }
  virtual bool HasSteerSpeedFilter() const { return m_abGiven[E_GIVEN_STEER_SPEED_FILTER]; }
  // Binds a player's slot to a vehicle component (the component's
  // SetController does it); a player beyond the records is ignored.
  virtual void SetTarget(TZ5VehicleSDK* target, uint8_t player);
  // Unbinds every slot bound to that component.
  virtual void ClearTarget(const TZ5VehicleSDK* target);
  virtual float GetSteer(uint8_t player) { return FilterSteer(GetRawSteer(player), player); }
  virtual float GetBrake(uint8_t player);
  virtual float GetClutch(uint8_t player);
  virtual float GetHandbrake(uint8_t player);
  virtual float GetAccelerator(uint8_t player);
  // Right minus left steering action.
  virtual float GetRawSteer(uint8_t player);
  virtual float GetTuck(uint8_t player);
  // Once per frame per local player: the shift actions and the H-shifter
  // into the driving aids' gear commands.
  virtual void UpdateGearShift(uint8_t player);
  // Writes the settings into the table `name` of `parent`; with
  // onlyOverrides, only what an override table gave.
  virtual bool SaveToLua(LuaPlus::LuaObject& parent, const char* name, bool onlyOverrides);
  // The steering chain's three steps.
  virtual float RateLimitSteer(float target, float previous, float normalisedSpeed, PlayerRecord& record);
  virtual float ScaleSteer(float value, float normalisedSpeed, const TZ5VehicleSDK* component);
  // Counts above three add zeroed records; smaller counts are ignored.
  virtual void SetPlayerCount(uint32_t count);
  virtual float Damp(float value, float previous);
  virtual float FilterSteer(float raw, uint8_t player);

  void SetDefaults();
  // Strict: every steering key must be there with its type (0x10002 at the
  // first one that is not, values read before it kept). Not strict: every key
  // is optional and the given flags record which keys were there. Values out
  // of their range (not finite, negative rates, Damping outside 0..1) count
  // as mistyped: strictly 0x10002, otherwise skipped with a warning.
  int LoadFromLua(const LuaPlus::LuaObject& table, const char* name, bool strict);
  // The four steering debug values into the value tracker's group "Input
  // Filtering" (on), or the group removed (off); nothing while tracking is
  // off.
  void RegisterDebugValues(bool on);
  // The component's override curve when the filter and the component allow
  // it, else the filter's own.
  const Tz5FilterCurve& GetSteerCurve(const TZ5VehicleSDK* component) const;
  const Tz5FilterCurve& GetSteerSpeedCurve(const TZ5VehicleSDK* component) const;

  // The player's record of `other` into this filter's record, all but the
  // target (a player handed back from one filter to another keeps its
  // steering and pedals).
  void CopyPlayerState(const Tz5InputFilter& other, uint8_t player);
  float GetLastSteer(uint8_t player) const;
  float GetRawAccelerator(uint8_t player) const;
  float GetRawBrake(uint8_t player) const;
  // The driving AI's values, in the drive's conventions.
  float GetSourceSteer(const Tz5InputSource& source) const;
  float GetSourceFilteredSteer(const Tz5InputSource& source);
  float GetSourceAccelerator(const Tz5InputSource& source) const;
  float GetSourceBrake(const Tz5InputSource& source) const;
  float GetSourceHandbrake(const Tz5InputSource& source) const;
  float GetSourceClutch(const Tz5InputSource& source) const;

  // |forward speed| over the target's top speed; 0 without a target or
  // without a usable top speed.
  float GetNormalisedSpeed(const PlayerRecord& record) const;
  // Piecewise linear in x clamped to 0..1; 1.0 with fewer than two points or
  // where no segment holds x.
  static float EvaluateCurve(const Tz5FilterCurve& curve, float x);
  // The physics step the rates apply over.
  float GetStepLength(const PlayerRecord* record) const;

  uint32_t GetPlayerCount() const { return m_aPlayers.size(); }
  // Null beyond the records.
  const PlayerRecord* GetPlayerRecord(uint8_t player) const {
    return player < m_aPlayers.size() ? &m_aPlayers[player] : nullptr;
  }
  PlayerRecord* EditPlayerRecord(uint8_t player) { return player < m_aPlayers.size() ? &m_aPlayers[player] : nullptr; }
  bool IsCounterSteering() const { return m_bCounterSteering; }
  bool GetOverrideByDyna() const { return m_bOverrideByDyna; }
  void SetOverrideByDyna(bool value) { m_bOverrideByDyna = value; }
  float GetSteerSpeedLimitIncrease() const { return m_fSteerSpeedLimitIncrease; }
  float GetSteerSpeedLimitDecrease() const { return m_fSteerSpeedLimitDecrease; }
  float GetCounterSteerSpeedLimit() const { return m_fCounterSteerSpeedLimit; }
  float GetDamping() const { return m_fDamping; }
  void SetDamping(float damping) { m_fDamping = damping; }
  void SetSteerSpeedLimits(float increase, float decrease, float counter) {
    m_fSteerSpeedLimitIncrease = increase;
    m_fSteerSpeedLimitDecrease = decrease;
    m_fCounterSteerSpeedLimit = counter;
  }
  float GetAccSpeedLimitIncrease() const { return m_fAccSpeedLimitIncrease; }
  float GetBrakeSpeedLimitIncrease() const { return m_fBrakeSpeedLimitIncrease; }
  float GetClutchSpeedLimitIncrease() const { return m_fClutchSpeedLimitIncrease; }
  const Tz5FilterCurve& GetOwnSteerCurve() const { return m_aSteerFilter; }
  const Tz5FilterCurve& GetOwnSteerSpeedCurve() const { return m_aSteerSpeedFilter; }
  bool IsDampingGiven() const { return m_abGiven[E_GIVEN_DAMPING]; }
  bool IsSteerSpeedLimitIncreaseGiven() const { return m_abGiven[E_GIVEN_INCREASE]; }
  bool IsSteerSpeedLimitDecreaseGiven() const { return m_abGiven[E_GIVEN_DECREASE]; }
  bool IsCounterSteerSpeedLimitGiven() const { return m_abGiven[E_GIVEN_COUNTER]; }
  bool IsGearCommandIssued() const { return m_bGearCommandIssued; }
  uint8_t GetShifterGear() const { return m_uiShifterGear; }
  const String& GetName() const { return m_sName; }
  // Raw, damped, rate-limited and final steering of the last FilterSteer.
  float GetDebugValue(int index) const { return index >= 0 && index < 4 ? m_afDebug[index] : 0.0f; }

 protected:
  enum Given : int {
    E_GIVEN_DAMPING = 0,
    E_GIVEN_INCREASE,
    E_GIVEN_DECREASE,
    E_GIVEN_COUNTER,
    E_GIVEN_STEER_FILTER,
    E_GIVEN_STEER_SPEED_FILTER,
    E_GIVEN_COUNT
  };

  // A pedal action rate-limited on the way up into `field`.
  float LimitPedal(Tz5RaceAction action, uint8_t player, float PlayerRecord::*field, float limit);
  // The state of a race action for a player.
  static float ActionState(Tz5RaceAction action, uint8_t player);
  // Whether the player's binding of the action is on a real input that is
  // not an analog axis (a button, a key or a hat direction).
  static bool IsBoundToDigitalInput(Tz5RaceAction action, uint8_t player);

  Array<PlayerRecord> m_aPlayers;
  bool m_bCounterSteering = false;
  bool m_bOverrideByDyna = true;
  float m_fSteerSpeedLimitIncrease = 4.0f;
  float m_fSteerSpeedLimitDecrease = 12.0f;
  float m_fCounterSteerSpeedLimit = 16.0f;
  float m_fDamping = 0.0f;
  float m_fAccSpeedLimitIncrease = 3.4028235e38f;
  float m_fBrakeSpeedLimitIncrease = 3.4028235e38f;
  float m_fClutchSpeedLimitIncrease = 3.4028235e38f;
  bool m_abGiven[E_GIVEN_COUNT] = {true, true, true, true, true, true};
  Tz5FilterCurve m_aSteerFilter;
  Tz5FilterCurve m_aSteerSpeedFilter;
  bool m_bGearCommandIssued = false;
  uint8_t m_uiShifterGear = c_iGearNeutral;
  String m_sName;
  float m_afDebug[4] = {};
  bool m_bDebugRegistered = false;
};

// Damping off: for devices whose steering is already smooth.
class Tz5UndampedInputFilter : public Tz5InputFilter {
 public:
  float Damp(float value, float /*previous*/) override { return value; }
};

// A pad: the stick through this filter, steering from buttons or the d-pad
// through a second, undamped filter (not owned).
class Tz5PadInputFilter : public Tz5InputFilter {
 public:
  void SetDPadFilter(Tz5UndampedInputFilter* filter) { m_pDPadFilter = filter; }
  Tz5UndampedInputFilter* GetDPadFilter() const { return m_pDPadFilter; }
  void SetTarget(TZ5VehicleSDK* target, uint8_t player) override;
  void SetPlayerCount(uint32_t count) override;
  float GetSteer(uint8_t player) override;

 private:
  Tz5UndampedInputFilter* m_pDPadFilter = nullptr;
};

// No input at all: every value 0, the steering chain passes values through.
class Tz5NullInputFilter : public Tz5InputFilter {
 public:
  float GetSteer(uint8_t /*player*/) override { return 0.0f; }
  float GetBrake(uint8_t /*player*/) override { return 0.0f; }
  float GetHandbrake(uint8_t /*player*/) override { return 0.0f; }
  float GetAccelerator(uint8_t /*player*/) override { return 0.0f; }
  float GetRawSteer(uint8_t /*player*/) override { return 0.0f; }
  float RateLimitSteer(float target, float, float, PlayerRecord&) override { return target; }
  float ScaleSteer(float value, float, const TZ5VehicleSDK*) override { return value; }
  float Damp(float value, float /*previous*/) override { return value; }
  float FilterSteer(float raw, uint8_t /*player*/) override { return raw; }
};

// Holds a car: brings a moving car to a stop, then keeps it on the handbrake
// while the player may still rev the engine when allowed.
class Tz5HoldInputFilter : public Tz5InputFilter {
 public:
  static constexpr int c_iHoldPlayers = 3;
  // Below this forward speed (m/s) a held car counts as stopped.
  static constexpr float c_fStoppedSpeed = 0.05f;

  float GetSteer(uint8_t /*player*/) override { return 0.0f; }
  float GetHandbrake(uint8_t player) override;
  float GetBrake(uint8_t player) override;
  float GetAccelerator(uint8_t player) override;
  // Players beyond the hold records are ignored.
  void SetStopped(bool on, uint8_t player);
  void SetThrottleAllowed(bool on, uint8_t player);
  bool IsStopped(uint8_t player) const { return player < c_iHoldPlayers && m_abStopped[player]; }
  bool IsThrottleAllowed(uint8_t player) const { return player < c_iHoldPlayers && m_abThrottleAllowed[player]; }

 private:
  bool IsTargetReversing(uint8_t player) const;

  bool m_abStopped[c_iHoldPlayers] = {true, true, true};
  bool m_abThrottleAllowed[c_iHoldPlayers] = {true, true, true};
};

}  // namespace Arvenne::Racing
