// The framework's force-feedback model of a steering wheel: once per frame it
// turns the state of one player's car into the force levels and engine values
// of the wheel's effect set. Speed firms the wheel up, front grip gives it
// weight and fades as the front tyres slip, the load moving across the car
// pulls it sideways, and the engine shakes it near and past the rev limit.
//
// A car value that cannot give a term (no weight, no top speed, no torque
// range) leaves that term at 0, and nothing that is not finite reaches the
// effect set or the smoothed states. The game derives its own model from
// this one and keeps its states, Reset, SetPaused and SetEffectSet.
#pragma once

#include "engine/core/string.h"
#include "engine/input/input_enums.h"

namespace Arvenne::Input {
class WheelEffectSet;
}

namespace Arvenne::Racing {

class TZ5VehicleSDK;

class Tz5WheelForceFeedback {
 public:
  Tz5WheelForceFeedback() = default;
  virtual ~Tz5WheelForceFeedback() = default;
  Tz5WheelForceFeedback(const Tz5WheelForceFeedback&) = delete;
  Tz5WheelForceFeedback& operator=(const Tz5WheelForceFeedback&) = delete;

  // The car whose state the wheel plays; not owned.
  virtual void SetVehicle(TZ5VehicleSDK* sdk) { m_pVehicleSdk = sdk; }
  // The four smoothed states back to 0.
  virtual void Reset();
  // Once per frame.
  virtual void Update();

  // The wheel's effect set (not owned; null detaches); the model takes the
  // set's wheel family.
  void SetEffectSet(Input::WheelEffectSet* effectSet);
  // Pauses or resumes the set's effects once the device has created them;
  // the model runs while not paused. Nothing without an effect set.
  void SetPaused(bool paused);

  TZ5VehicleSDK* GetVehicle() const { return m_pVehicleSdk; }
  Input::WheelEffectSet* GetEffectSet() const { return m_pEffectSet; }
  const Input::WheelFamily& GetWheelFamily() const { return m_eWheelFamily; }
  bool IsActive() const { return m_bActive; }
  float GetLateralState() const { return m_fLateralState; }
  float GetBalanceState() const { return m_fBalanceState; }
  float GetGripForce() const { return m_fGripForce; }
  float GetSpeedState() const { return m_fSpeedState; }
  const String& GetName() const { return m_sName; }
  void SetName(const String& name) { m_sName = name; }

  // Gains of the terms.
  float m_fSpeedGain = 1.0f;
  float m_fGripGain = 1.0f;
  float m_fSlipGain = 1.5f;
  float m_fLateralGain = 0.7f;
  float m_fBalanceGain = 0.0f;
  float m_fTransferGain = 1.0f;
  float m_fEngineGain = 0.3f;
  // Not used by this model; the game's model reads them.
  float m_afExtraGains[2] = {1.0f, 1.0f};

 protected:
  // Engine speed ratio, gear and the reserved words.
  void WriteEngineState(float engineSpeedRatio, int gear);

  Input::WheelFamily m_eWheelFamily;
  TZ5VehicleSDK* m_pVehicleSdk = nullptr;
  Input::WheelEffectSet* m_pEffectSet = nullptr;
  float m_fLateralState = 0.0f;
  float m_fBalanceState = 0.0f;
  float m_fGripForce = 0.0f;
  float m_fSpeedState = 0.0f;
  String m_sName;
  bool m_bActive = false;
};

}  // namespace Arvenne::Racing
