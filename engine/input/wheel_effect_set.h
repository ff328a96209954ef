// The force-feedback effect set of one steering wheel, as the game's force
// model sees it: a block of parameters (the engine's share of its rev range,
// the gear, and five force levels) that the model writes once per frame and
// the input driver turns into device effects. Each write raises the "changed"
// flag, which the driver takes when it sends the block. The driver creates the
// effects on the device ("created") and pauses or resumes them with the race.
//
// The set stores what it is given: keeping the values finite and in range is
// the writer's part. A driver (or a test's recorder) derives from it and
// overrides the pause, resume and write hooks.
#pragma once

#include <cstdint>

#include "engine/input/input_enums.h"

namespace Arvenne::Input {

class WheelEffectSet {
 public:
  enum Parameter : int {
    E_ENGINE_SPEED_RATIO = 0,  // 0..1
    E_GEAR,                    // the drive's gear number (0 reverse, 1 neutral, 2 first ...)
    E_RESERVED_0,              // two words and one 32-bit word the driver reads as 0
    E_RESERVED_1,
    E_RESERVED_WORD,
    E_LATERAL_FORCE,        // -1..1
    E_SPEED_FORCE,          // -1..1
    E_GRIP_FORCE,           // -1..1
    E_LOAD_TRANSFER_FORCE,  // 0..1
    E_ENGINE_FORCE,         // -1..1
    E_PARAMETER_COUNT
  };

  struct Parameters {
    float m_fEngineSpeedRatio = 0.0f;
    int32_t m_iGear = 0;
    float m_afReserved[2] = {};
    int32_t m_iReserved = 0;
    float m_fLateralForce = 0.0f;
    float m_fSpeedForce = 0.0f;
    float m_fGripForce = 0.0f;
    float m_fLoadTransferForce = 0.0f;
    float m_fEngineForce = 0.0f;
  };

  WheelEffectSet() = default;
  explicit WheelEffectSet(int wheelFamily) { m_eWheelFamily = wheelFamily; }
  virtual ~WheelEffectSet() = default;
  WheelEffectSet(const WheelEffectSet&) = delete;
  WheelEffectSet& operator=(const WheelEffectSet&) = delete;

  // Stops or restarts the device's effects (a pause menu, a replay).
  virtual void Pause() {}
  virtual void Resume() {}

  // Each stores its parameter, then raises the changed flag.
  void SetEngineSpeedRatio(float ratio) { Write(E_ENGINE_SPEED_RATIO, m_oParameters.m_fEngineSpeedRatio, ratio); }
  void SetGear(int32_t gear) { Write(E_GEAR, m_oParameters.m_iGear, gear); }
  // The three reserved words, each set to 0 in turn.
  void ClearReserved() {
    Write(E_RESERVED_0, m_oParameters.m_afReserved[0], 0.0f);
    Write(E_RESERVED_1, m_oParameters.m_afReserved[1], 0.0f);
    Write(E_RESERVED_WORD, m_oParameters.m_iReserved, 0);
  }
  void SetLateralForce(float force) { Write(E_LATERAL_FORCE, m_oParameters.m_fLateralForce, force); }
  void SetSpeedForce(float force) { Write(E_SPEED_FORCE, m_oParameters.m_fSpeedForce, force); }
  void SetGripForce(float force) { Write(E_GRIP_FORCE, m_oParameters.m_fGripForce, force); }
  void SetLoadTransferForce(float force) { Write(E_LOAD_TRANSFER_FORCE, m_oParameters.m_fLoadTransferForce, force); }
  void SetEngineForce(float force) { Write(E_ENGINE_FORCE, m_oParameters.m_fEngineForce, force); }

  const Parameters& GetParameters() const { return m_oParameters; }
  bool IsChanged() const { return m_bChanged; }
  // The driver takes the flag when it sends the block.
  void ClearChanged() { m_bChanged = false; }
  bool IsCreated() const { return m_bCreated; }
  void SetCreated(bool created) { m_bCreated = created; }
  const WheelFamily& GetWheelFamily() const { return m_eWheelFamily; }
  void SetWheelFamily(int family) { m_eWheelFamily = family; }

 protected:
  // After each parameter is stored and the flag raised.
  virtual void OnParameterWritten(Parameter /*parameter*/) {}

 private:
  template <class T>
  void Write(Parameter parameter, T& field, T value) {
    field = value;
    m_bChanged = true;
    OnParameterWritten(parameter);
  }

  Parameters m_oParameters;
  bool m_bChanged = false;
  bool m_bCreated = false;
  WheelFamily m_eWheelFamily;
};

}  // namespace Arvenne::Input
