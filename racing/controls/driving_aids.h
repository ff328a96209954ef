// The driving aids: the last stage between a car's driver and its drive.
// Once per physics step they collect the driver's values (the player's input
// filter, the virtual controller, or the driving AI's input source behind
// it), apply what makes a rally car drivable with a pad (first gear and
// reverse engaged for the driver, the car held on the handbrake while it
// stands, an automatic clutch, a steering pull, road noise in the steering)
// and write the drive's six analog inputs. They also carry out the gear
// commands of the input filter's gear handling.
//
// Each vehicle component owns one, created through the class registry so that
// the game can stand its own class in for this one.
#pragma once

#include <cstdint>

#include "engine/core/reference.h"
#include "engine/reflection/type_info_traits.h"

namespace Arvenne::Racing {

class TZ5VehicleSDK;
class Tz5Vehicle;

class TZ5VehicleDrivingAids : public Core::Reference {
 public:
  // The drive's gear numbers the aids engage.
  static constexpr int c_iGearReverse = 0;
  static constexpr int c_iGearNeutral = 1;
  static constexpr int c_iGearFirst = 2;
  // Clutch modes (SetClutchMode): 0 the driver's clutch; 1 and 3 automatic
  // (3 also presses it on the handbrake at low speed); 2 the handbrake alone
  // presses it at low speed.
  static constexpr int c_iClutchManual = 0;
  static constexpr int c_iClutchAuto = 1;
  static constexpr int c_iClutchHandbrake = 2;
  static constexpr int c_iClutchAutoHandbrake = 3;
  // Seconds the brake (or, in reverse, the accelerator) is held at
  // standstill before the gearbox changes direction.
  static constexpr float c_fHoldToReverse = 0.6f;

  TZ5VehicleDrivingAids() = default;
  ~TZ5VehicleDrivingAids() override;
  const TYPE_INFO* GetTypeInfo() const override;
  uint32_t SizeOf() const override { return sizeof(TZ5VehicleDrivingAids); }

  // Nothing to reset: the carried-over states (hold timer, brake taps, clutch
  // latch, handbrake hold) outlive a rebuilt drive on purpose. 0.
  virtual int Reset() { return 0; }
  // The steering lock of the car's wheel ("Wheel Max Steer angle").
  virtual void FetchWheelSettings();
  // One physics step of length dt.
  virtual void Update(float dt);
  // The road surface's steering noise added to the steer input.
  virtual void ApplySteeringNoise();
  // Level 1 and 2 hand the steering to their hook; other levels return it.
  virtual float ApplyStabilityHelp(float steer, uint8_t player, bool fromInputSource);
  // The game's hooks; here they return the steering unchanged.
  virtual float StabilityHelpLevel1(float steer, int variant) { return steer; }
  virtual float StabilityHelpLevel2(float steer, int variant) { return steer; }
  virtual float FilterBrake(float brake) { return brake; }
  // Gear commands. Each writes the drive's target gear, extra shift time,
  // automatic-box change flag and automatic-box timer; none targets a gear
  // below reverse or above the top gear (such a command does nothing).
  virtual void ShiftUp();
  virtual void ShiftDown();
  virtual void ShiftToGear(int gear);

  void SetOwner(TZ5VehicleSDK* sdk) { m_pVehicleSdk = sdk; }
  TZ5VehicleSDK* GetOwner() const { return m_pVehicleSdk; }
  void SetStabilityHelp(int mode, int level) {
    m_iStabilityHelpMode = mode;
    m_iStabilityHelpLevel = level;
  }
  int GetStabilityHelpMode() const { return m_iStabilityHelpMode; }
  int GetStabilityHelpLevel() const { return m_iStabilityHelpLevel; }
  // Also the drive's automatic gear selection (its negation).
  void SetManualGearbox(bool manual);
  // Also the gearbox's use of its shift times (mode ≠ 0), re-applied to the drive.
  void SetClutchMode(int mode);
  int GetClutchMode() const { return m_iClutchMode; }

  bool IsManualGearbox() const { return m_bManualGearbox; }
  bool IsReversing() const { return m_bReversing; }
  bool IsBrakeTapReverse() const { return m_bBrakeTapReverse; }
  void SetBrakeTapReverse(bool on) { m_bBrakeTapReverse = on; }
  bool IsInstantForward() const { return m_bInstantForward; }
  void SetInstantForward(bool on) { m_bInstantForward = on; }
  bool IsAutoFirstGear() const { return m_bAutoFirstGear; }
  void SetAutoFirstGear(bool on) { m_bAutoFirstGear = on; }
  bool IsReverseByBrake() const { return m_bReverseByBrake; }
  void SetReverseByBrake(bool on) { m_bReverseByBrake = on; }
  bool IsReverseAllowed() const { return m_bReverseAllowed; }
  void SetReverseAllowed(bool on) { m_bReverseAllowed = on; }
  bool HasFullBrakes() const { return m_bFullBrakes; }
  void SetFullBrakes(bool on) { m_bFullBrakes = on; }
  bool IsThrottleEnabled() const { return m_bThrottleEnabled; }
  void SetThrottleEnabled(bool on) { m_bThrottleEnabled = on; }
  // The steering pull: to one side or both, amount 0..1 (0 = none), scaled by
  // the strength (0.05).
  void SetPull(bool left, bool right, float amount) {
    m_bPullLeft = left;
    m_bPullRight = right;
    m_fPullAmount = amount;
  }
  void SetPullStrength(float strength) { m_fPullStrength = strength; }
  float GetPullAmount() const { return m_fPullAmount; }
  float GetPullStrength() const { return m_fPullStrength; }
  float GetMaxSteerAngle() const { return m_fMaxSteerAngle; }
  float GetElapsedTime() const { return m_fElapsedTime; }
  int GetBrakeTapState() const { return m_iBrakeTapState; }
  bool IsHoldTimerRunning() const { return m_bHoldTimerRunning; }
  float GetHoldTimer() const { return m_fHoldTimer; }
  bool IsHandbrakeHeld() const { return m_bHandbrakeHeld; }
  bool IsLaunchClutchHeld() const { return m_bLaunchClutchHeld; }

  // The creatable class with the class registry (a registry that knows it
  // already counts as done); 0x10000 without a registry.
  static int RegisterClass(bool registering);
  // The aids of a vehicle component: through the class registry when it
  // knows the class (the game's class then stands in), else this class.
  static TZ5VehicleDrivingAids* Create();

 protected:
  // The driver's values of one step, before the aids.
  struct DriverInputs {
    float m_fSteer = 0.0f;
    float m_fAccel = 0.0f;
    float m_fBrake = 0.0f;
    float m_fHandbrake = 0.0f;
    float m_fClutch = 0.0f;
    float m_fRawAccel = 0.0f;
    float m_fRawBrake = 0.0f;
    bool m_bFromSource = false;
  };

  // The step's driver values; false when this car's inputs are not the aids'
  // to write (a network car, or a car without the controller its type needs).
  bool ReadDriver(const Tz5Vehicle& vehicle, uint8_t player, DriverInputs& out) const;
  // An engagement of the step: first gear or reverse, at once.
  void EngageGear(int gear);
  // Runs the hold timer one step; true once it has run past c_fHoldToReverse
  // (the timer then stops).
  bool RunHoldTimer(float dt);

  int m_iStabilityHelpMode = 0;
  int m_iStabilityHelpLevel = 0;
  TZ5VehicleSDK* m_pVehicleSdk = nullptr;
  bool m_bManualGearbox = false;
  bool m_bAutoFirstGear = false;
  float m_fElapsedTime = 0.0f;
  int m_iBrakeTapState = 0;
  bool m_bBrakeTapReverse = false;
  bool m_bInstantForward = false;
  bool m_bReversing = false;
  bool m_bHoldTimerRunning = false;
  float m_fHoldTimer = 0.0f;
  bool m_bReverseByBrake = true;
  bool m_bReverseAllowed = true;
  bool m_bFullBrakes = true;
  bool m_bThrottleEnabled = true;
  bool m_bPullLeft = false;
  bool m_bPullRight = false;
  float m_fPullAmount = 0.0f;
  float m_fPullStrength = 0.05f;
  float m_fMaxSteerAngle = 0.6f;
  bool m_bHandbrakeHeld = false;
  int m_iClutchMode = c_iClutchAuto;
  bool m_bLaunchClutchHeld = false;
};

}  // namespace Arvenne::Racing

QV_DECLARE_TYPE_INFO(Arvenne::Racing::TZ5VehicleDrivingAids)
