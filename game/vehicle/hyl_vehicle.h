// HylVehicle: the game's car, the component on a car actor over the racing
// framework's vehicle, and the hub of the car's other game components: they
// find it on their actor and read its getters (speed, damage, dirt, tyres,
// wheels). It adds the driver's aids and their switches, the time with
// collisions off after a respawn, the fade of ghost and remote cars, the
// lights mode chosen by the level's time of day, and the car's start-up and
// shutdown over the framework's.
//
// Components this build does not have yet (sound, shaders, breakables,
// deformer, crew animations, HUD, replays, the tyres' life) stay absent:
// every rule that needs one takes its "absent" branch.
#pragma once

#include <cstdint>

#include "engine/core/events/deferred_event_listener.h"
#include "engine/core/string.h"
#include "engine/math/vector.h"
#include "racing/vehicle/vehicle.h"

class HylVehicleSDK;
namespace Arvenne::Racing {
class Tz5PhysicWheel;
}

// Whether a tyre has run out of life (the tyres' life and wear state answers).
class HylTyreLossSource {
 public:
  virtual ~HylTyreLossSource() = default;
  virtual bool IsTyreLost(int wheel) = 0;
};

class HylVehicle : public Arvenne::Racing::Tz5Vehicle {
  QV_MEMBER_REGISTRY(HylVehicle);

 public:
  static constexpr int c_iResultRefused = 0x10000;
  static constexpr int c_iAccelRingSize = 15;
  // The child entries the car resolves (see the start-up).
  enum ChildEntry : int {
    E_CHILD_WHEEL_AO = 0,      // 0-3
    E_CHILD_SKID_MARKS = 4,    // 4-7
    E_CHILD_EFFECTOR = 8,
    E_CHILD_WEAR_AND_TEAR = 9,
    E_CHILD_VEHICLE_SDK = 10,
    E_CHILD_GARAGE_SETUP = 11,
    E_CHILD_COPILOT_ANIM = 12,
    E_CHILD_PILOT_ANIM = 13,
    E_CHILD_COUNT = 14,
  };
  // The level's time of day for the lights; false when the level has none.
  using DayTimeQuery = bool (*)(unsigned& hour, unsigned& minute);
  // Whether the race keeps a car's control kind as asked (the race manager
  // and the network layer decide); without an answer it does.
  using ControlGate = bool (*)(const HylVehicle& car);

  HylVehicle(Arvenne::GameServices::Actor& owner, Arvenne::GameServices::CreationDesc& desc);
  ~HylVehicle() override;

  // ---- component hooks ----
  int PostObjectInit(Arvenne::GameServices::CreationDesc& desc) override;
  int Start(Arvenne::Game::GameContext& context) override;
  int Stop(Arvenne::Game::GameContext& context) override;
  int Manage(Arvenne::Game::GameContext& context) override;
  int PostManage(Arvenne::Game::GameContext& context) override;
  int PostUpdate(Arvenne::Game::GameContext& context) override;
  int AfterPhysicsStep(Arvenne::Game::GameContext& context) override;

  // ---- the framework's operations the car extends ----
  void Teleport(const Arvenne::Math::Vector3& position, const Arvenne::Math::Quaternion& rotation,
                float settleTime) override;
  void SetControl(Control control) override;
  void SetGameplayMultipliers(float a, float b, float c, float d) override;
  void SetVisibleInView(bool visible, uint16_t view) override;

  // ---- getters ----
  float GetSpeedKmh() const { return GetAbsForwardSpeed() * 3.6f; }
  float GetForwardSpeed() const;
  float GetEngineRpm() const;
  float GetDamageRatio() const { return m_fDamageRatio; }
  float GetDirtRatio() const { return m_fDirtRatio; }
  float GetDirtWipersRatio() const { return m_fDirtWipersRatio; }
  void SetDamageRatio(float ratio) { m_fDamageRatio = ratio; }
  void SetDirtRatio(float ratio) { m_fDirtRatio = ratio; }
  float GetTyreHealth(int wheel) const;
  bool IsTyreLost(int wheel) const;
  bool IsBrakePressed() const;
  bool IsHandbrakePressed() const;
  bool IsOnSurfaceFlag() const { return (GetGroundMaterialMask() & (1u << 29)) != 0; }
  bool IsWheelOnSurfaceFlag(int wheel) const;
  // Entry 4 + wheel of the child table; null outside 0..3.
  Arvenne::GameServices::Component* GetWheelSkidMarks(int wheel) const {
    return wheel >= 0 && wheel < 4 ? m_apChildComponents[E_CHILD_SKID_MARKS + wheel] : nullptr;
  }
  Arvenne::GameServices::Component* GetChildComponent(int entry) const {
    return entry >= 0 && entry < E_CHILD_COUNT ? m_apChildComponents[entry] : nullptr;
  }
  HylVehicleSDK* GetGameVehicleSDK() const;
  int GetCurrentGearCopy() const { return m_nCurrentGear; }
  int GetWheelsOnGround() const { return m_nWheelsOnGround; }
  float GetBodyMass() const { return m_fBodyMass; }
  float GetUnderbodyOffset() const { return m_fUnderbodyOffset; }
  float GetAxleDistance() const { return m_fAxleDistance; }

  // ---- wheels (tyre fitting belongs to the wheels) ----
  // 0, or 0x10000 with the outputs found so far.
  int GetWheels(Arvenne::Racing::Tz5PhysicWheel*& frontLeft, Arvenne::Racing::Tz5PhysicWheel*& frontRight,
                Arvenne::Racing::Tz5PhysicWheel*& rearLeft, Arvenne::Racing::Tz5PhysicWheel*& rearRight) const;
  // Each wheel's rolling speed (m/s); 0 without a drive.
  void GetWheelSpeeds(float& frontLeft, float& frontRight, float& rearLeft, float& rearRight) const;

  // ---- collisions off after a respawn ----
  // Ignored unless t > 0.
  void SetNoCollisionTime(float seconds);
  float GetNoCollisionTime() const { return static_cast<float>(m_llNoCollisionMicros) * 1e-6f; }
  // One frame of the timer (Manage runs it with the frame time).
  void UpdateNoCollisionTimer(float frameTime);

  // ---- acceleration ring (after each physics step) ----
  // One sample from the forward speed and the step length; none when the
  // step length is not positive.
  void AddAccelerationSample(float forwardSpeed, float stepLength);
  int GetAccelIndex() const { return m_nAccelIndex; }
  float GetAccelSample(int index, float* stepLength = nullptr) const;

  // ---- ghosts and remote cars ----
  // 1 at 100 m or more, else (d - 4) / 96 clamped to [0, 1].
  static float DistanceFade(float distance);
  float DistanceFadeTowards(const HylVehicle& other) const;
  void SetForcedGhostAlpha(float alpha) { m_fForcedGhostAlpha = alpha; }
  float GetForcedGhostAlpha() const { return m_fForcedGhostAlpha; }
  float GetGhostAlpha() const { return m_fGhostAlpha; }
  // The ghost update of a car on replay channel 1 towards player 0's camera
  // car (null: none): the fade used, 1 without a camera car.
  float UpdateGhost(const HylVehicle* cameraCar);
  int GetReplayChannel() const { return m_iReplayChannel; }
  void SetReplayChannel(int channel) { m_iReplayChannel = channel; }

  // ---- driving aids ----
  void SwitchBrakeHelp();
  void SwitchTractionControl();
  void SwitchStabilityHelp();
  void SwitchShiftMode();
  void LockInNeutral(bool lock);
  bool HasBrakeHelp() const { return m_bBrakeHelp != 0; }
  bool HasTractionControl() const { return m_bTractionControl != 0; }
  bool HasStabilityHelp() const { return m_bStabilityHelp != 0; }
  bool IsSequentialShift() const { return m_bSequentialShift != 0; }
  // The last message a switch showed (empty in network games).
  const Arvenne::WString& GetLastAidMessage() const { return m_sLastAidMessage; }
  // The car the script table "HylVehicle" acts on: the one initialised last.
  static HylVehicle* GetScriptVehicle() { return s_pScriptVehicle; }

  // ---- lights ----
  // The day-time rule: the lights mode at that hour and minute starting from
  // `mode`; `night` tells whether it is night.
  static int DayTimeLightsMode(unsigned hour, unsigned minute, int mode, bool& night);
  void ApplyDayTimeLights();
  void UpdateLightsForGameState() {}
  void SwitchLights();
  int GetLightsMode() const { return m_nLightsMode; }
  void SetLightsMode(int mode) { m_nLightsMode = mode; }
  int GetLightsOnMode() const { return m_nLightsOnMode; }
  int GetLightsOffMode() const { return m_nLightsOffMode; }
  bool IsNight() const { return m_bNight; }
  static void SetDayTimeQuery(DayTimeQuery query) { s_pfnDayTime = query; }
  static void SetControlGate(ControlGate gate) { s_pfnControlGate = gate; }

  // ---- tyres, puddles, respawn ----
  void AddTirePuncture(int wheel, float amount);
  void EnterPuddle() { ++m_iPuddleEntries; }
  int GetPuddleEntries() const { return m_iPuddleEntries; }
  void RequestRespawn(uint8_t request, uint8_t second);
  bool IsRespawnRequested() const { return m_bRespawnRequested != 0; }
  void TakeOverTrackFollowers(HylVehicle* other);
  HylTyreLossSource* GetTyreLossSource() const { return m_pTyreLoss; }
  void SetTyreLossSource(HylTyreLossSource* source) { m_pTyreLoss = source; }
  bool IsStartedCar() const { return m_bCarStarted; }
  // The car listens on the core event channel 0; it acts on none of the
  // events yet.
  void OnEvent(Arvenne::Core::EventChannelID channel, const Arvenne::Core::Event& event) {}
  bool IsListening() const { return m_oListener.IsRegistered(); }

 private:
  void RegisterScriptFunctions();
  void ApplyDrivingAidDefaults();
  void ShowAidMessage(const char16_t* text);
  // Undoes what Start did, in reverse; harmless when nothing was done.
  void UndoStart(Arvenne::Game::GameContext& context);
  void SetCollisionsOn(bool on);
  bool IsEditorContext(const Arvenne::Game::GameContext& context) const;

  // Reflected.
  float m_fUnderbodyOffset = 0.0f;

  Arvenne::Core::DeferredEventListener<HylVehicle> m_oListener;

  Arvenne::GameServices::Component* m_apChildComponents[E_CHILD_COUNT] = {};
  HylTyreLossSource* m_pTyreLoss = nullptr;
  uint8_t m_bRespawnRequested = 0;
  uint8_t m_bRespawnSecond = 0;
  float m_fDamageRatio = 0.0f;
  float m_fDirtRatio = 0.0f;
  float m_fDirtWipersRatio = 0.0f;
  // Collisions off: the time left in whole microseconds, so that frames
  // count exactly (400 frames of 5 ms are 2 s).
  int64_t m_llNoCollisionMicros = 0;
  bool m_bAnyWheelOnGround = false;
  int m_nPrevWheelsOnGround = 0;
  int m_nWheelsOnGround = 0;
  float m_fForcedGhostAlpha = -1.0f;
  float m_fGhostAlpha = 0.0f;
  float m_fBodyMass = 0.0f;
  float m_afReplayTyreHealth[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  int m_nLightsMode = 0;
  int m_nLightsOnMode = 0;
  int m_nLightsOffMode = 0;
  bool m_bNight = false;
  uint8_t m_bBrakeHelp = 1;
  uint8_t m_bTractionControl = 1;
  uint8_t m_bStabilityHelp = 0;
  uint8_t m_nSavedControllerMode = 1;
  uint8_t m_bSequentialShift = 0;
  uint8_t m_bCollidedThisFrame = 0;
  int m_nCurrentGear = 2;
  float m_fAxleDistance = 0.0f;
  float m_fLastForwardSpeed = 0.0f;
  int m_nAccelIndex = 0;
  float m_afAccel[c_iAccelRingSize] = {};
  float m_afAccelStep[c_iAccelRingSize] = {};
  float m_fMotionStartDelay = -1.0f;
  float m_fMotionRestartDelay = 0.0f;
  float m_fLateStartTime = 0.0f;
  uint8_t m_bLateStartPenaltyGiven = 0;
  int m_nOffTrackStartTime = 0;
  uint8_t m_bOffTrack = 0;
  float m_afTiltFactors[2] = {0.0f, 0.0f};
  int m_iReplayChannel = 0;
  int m_iPuddleEntries = 0;
  Arvenne::WString m_sLastAidMessage;
  bool m_bCarStarted = false;      // Start ran the framework's start
  bool m_bScriptRegistered = false;

  static HylVehicle* s_pScriptVehicle;
  static DayTimeQuery s_pfnDayTime;
  static ControlGate s_pfnControlGate;
};
