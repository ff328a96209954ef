// The device object a platform driver keeps in a controller slot: its handle
// to the device and the device's outputs (force feedback, lights, display).
// The slot owns it and deletes it when the slot is reset or destroyed.
//
// The game side (a wheel's force-feedback controller, the debug panel) writes
// the forces, the lights' share and the display value, then marks them
// pending; the thread that samples input sends them on the slot's next poll.
// The values are atomics and the pending flag is set with release and taken
// with acquire, so the input thread never reads half of an update, and an
// update made while one is being sent is sent on the next poll, not lost.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>

#include "engine/input/input_enums.h"

namespace Arvenne::Input {

struct Controller;

// A force from the game: not finite reads 0, and it is held to -1..1.
inline float SanitiseForce(float value) {
  if (!std::isfinite(value)) return 0.0f;
  return value < -1.0f ? -1.0f : (value > 1.0f ? 1.0f : value);
}

// A share (the rev lights' ratio): not finite reads 0, held to 0..1.
inline float SanitiseRatio(float value) {
  if (!std::isfinite(value)) return 0.0f;
  return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

// The forces a device plays, nominally -1 to 1.
struct ControllerForces {
  float m_fConstantForce = 0.0f;
  float m_fSpringCoefficient = 0.0f;
  float m_fDamperCoefficient = 0.0f;
  float m_fLowVibration = 0.0f;
  float m_fHighVibration = 0.0f;
  float m_fPedalMotor0 = 0.0f;
  float m_fPedalMotor1 = 0.0f;
  float m_fSpringCentre = 0.0f;
};

class ControllerDeviceGeneric {
 public:
  // The platform kinds of device object.
  enum Type : int32_t {
    E_TYPE_NONE = 0,
    E_TYPE_DINPUT = 1,  // a joystick, wheel, keyboard or mouse read as such
    E_TYPE_XINPUT = 2,  // a pad in the controller layout
  };

  explicit ControllerDeviceGeneric(int32_t type = E_TYPE_NONE, Controller* owner = nullptr)
      : m_iType(type), m_pOwner(owner) {}
  virtual ~ControllerDeviceGeneric() = default;
  ControllerDeviceGeneric(const ControllerDeviceGeneric&) = delete;
  ControllerDeviceGeneric& operator=(const ControllerDeviceGeneric&) = delete;

  // ---- the device's outputs (nothing for devices without them) -----------------------------
  // Zeroes the forces, stops the effects, switches lights, display and
  // rumble off; the effects stay stopped until RestartForces.
  virtual void StopForces() {}
  virtual void RestartForces() {}
  virtual void CreateEffects() {}
  // Sends the pending forces (input thread, on a successful poll).
  virtual void ApplyForces() {}
  // Sends the lights' share and the display value.
  virtual void UpdateLights() {}

  int32_t GetType() const { return m_iType; }
  bool HasForceFeedback() const { return m_bHasForceFeedback != 0; }
  bool IsStopped() const { return m_bStopped != 0; }
  Controller* GetOwner() const { return m_pOwner; }
  const WheelFamily& GetWheelFamily() const { return m_eWheelFamily; }
  void SetWheelFamily(int family) { m_eWheelFamily = family; }

  // ---- the game side -----------------------------------------------------------------------------
  // Stores the forces (each sanitised) and marks them pending.
  void SetForces(const ControllerForces& forces);
  ControllerForces GetForces() const;
  // The share of the rev lights to light, held to 0..1.
  void SetLightRatio(float ratio) { m_fLightRatio.store(SanitiseRatio(ratio), std::memory_order_relaxed); }
  float GetLightRatio() const { return m_fLightRatio.load(std::memory_order_relaxed); }
  void SetDisplayValue(int32_t value) { m_iDisplayValue.store(value, std::memory_order_relaxed); }
  int32_t GetDisplayValue() const { return m_iDisplayValue.load(std::memory_order_relaxed); }
  void MarkPending() { m_bPending.store(1, std::memory_order_release); }
  bool IsPending() const { return m_bPending.load(std::memory_order_acquire) != 0; }

 protected:
  // Takes the pending mark (input thread): true when there was one, and the
  // values written before it are visible.
  bool TakePending() { return m_bPending.exchange(0, std::memory_order_acq_rel) != 0; }
  void StoreForces(const ControllerForces& forces);

  int32_t m_iType = E_TYPE_NONE;
  uint8_t m_bHasForceFeedback = 0;
  uint8_t m_bStopped = 1;
  Controller* m_pOwner = nullptr;
  WheelFamily m_eWheelFamily;

 private:
  std::atomic<float> m_fLightRatio{0.0f};
  std::atomic<int32_t> m_iDisplayValue{0};
  std::atomic<float> m_afForces[8] = {};
  std::atomic<uint8_t> m_bPending{0};
};

}  // namespace Arvenne::Input
