// Tz5VehicleCarac: how a car handles as the driving logic sees it. It holds
// the times to brake and to coast down from top speed, how fast the steering
// moves, and the turning radius as a function of speed; the racing vehicle
// turns a steering input into a rate-limited wheel angle with it.
//
// Top speed is implied by the last reference speed; the two decelerations
// follow from it and their times at start, and changing the braking time at
// run time rescales the braking deceleration so the implied top speed stays.
#pragma once

#include "engine/core/array.h"
#include "engine/gameservices/component.h"

namespace Arvenne::Racing {

class Tz5VehicleCarac : public GameServices::Component {
  QV_MEMBER_REGISTRY(Tz5VehicleCarac);

 public:
  // The characteristics at one speed.
  struct Evaluation {
    float m_fSpeed = 0.0f;  // m/s, not negative
    float m_fTurningRadius = 0.0f;
    float m_fTimeToMaxSteering = 0.0f;
    float m_fBrakingDeceleration = 0.0f;
    float m_fDeceleration = 0.0f;
    float m_fTimeToResetSteering = 0.0f;
  };

  Tz5VehicleCarac(GameServices::Actor& owner, GameServices::CreationDesc& desc);
  ~Tz5VehicleCarac() override;

  // Speed in m/s; the reference speeds are km/h. Below the first reference
  // speed the first interval is extrapolated; at or beyond the last one (and
  // with a single one) the last radius holds; an empty table gives radius 0.
  Evaluation EvaluateAtSpeed(float speed) const;

  float GetBrakingTime() const { return m_fBrakingTime; }
  // A new positive time rescales the braking deceleration so the implied top
  // speed stays (from the reference table when no positive time gave one
  // yet); a time of 0 or less leaves no braking deceleration.
  void SetBrakingTime(float seconds);
  float GetDecelerationTime() const { return m_fDecelerationTime; }
  void SetDecelerationTime(float seconds) { m_fDecelerationTime = seconds; }
  float GetTimeToMaxSteering() const { return m_fTimeToMaxSteering; }
  void SetTimeToMaxSteering(float seconds) { m_fTimeToMaxSteering = seconds; }
  float GetTimeToResetSteering() const { return m_fTimeToResetSteering; }
  void SetTimeToResetSteering(float seconds) { m_fTimeToResetSteering = seconds; }
  float GetBrakingDeceleration() const { return m_fBrakingDeceleration; }
  float GetDeceleration() const { return m_fDeceleration; }
  const Array<float>& GetSpeedRefs() const { return m_aSpeedRefs; }
  void SetSpeedRefs(const Array<float>& kmh) { m_aSpeedRefs = kmh; }
  const Array<float>& GetTurningRadii() const { return m_aTurningRadii; }
  void SetTurningRadii(const Array<float>& metres) { m_aTurningRadii = metres; }

  // The last reference speed in m/s; 0 without any.
  float GetTopSpeed() const;
  // Top speed over the time it takes to lose it; a time of 0 or less (or
  // not finite) gives no deceleration.
  static float DecelerationFrom(float topSpeed, float seconds);

 protected:
  int Start(Game::GameContext& context) override;

 private:
  float m_fBrakingTime = 0.0f;
  float m_fDecelerationTime = 0.0f;
  float m_fTimeToMaxSteering = 0.0f;
  float m_fTimeToResetSteering = 0.0f;
  float m_fBrakingDeceleration = 0.0f;
  float m_fDeceleration = 0.0f;
  Array<float> m_aSpeedRefs;
  Array<float> m_aTurningRadii;
};

}  // namespace Arvenne::Racing
