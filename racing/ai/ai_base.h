// Tz5AiBase - what every AI driver needs whatever its driving logic: the
// settings it reads, the controller it drives, the car's footprint, the
// driver's state machine, the steering controller and four PID controllers,
// two small timers, the driver's debug-menu entries and the physical formulas
// (aerodynamic deceleration, cornering speed, tyre friction).
//
// The AI manager creates one driver per AI-capable car, sets its controller,
// then calls Init and AddDebugMenu; activation and deactivation call Reset;
// the manager calls Update every frame and ticks the state machine every
// physics step; removal calls Release, RemoveDebugMenu and the destructor.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/random.h"
#include "engine/core/string.h"
#include "engine/math/vector.h"

namespace Arvenne::Game::AI {
class HFSM;
class State;
}  // namespace Arvenne::Game::AI

namespace Arvenne::Racing {

class Tz5AISettings;
class Tz5Pid;
class Tz5TrackSearchContext;
class Tz5Vehicle;
class Tz5VirtualController;

// Points around a car as ClassifyPoint sees them: front or rear (or
// neither), then left or right.
enum Tz5PointClass : int {
  E_POINT_ALONGSIDE = 0,
  E_POINT_FRONT = 1,
  E_POINT_REAR = 2,
  E_POINT_LEFT = 4,
  E_POINT_RIGHT = 8,
};

class Tz5AiBase;

// Another driver near this one, with what is known of where it stands.
struct Tz5Neighbour {
  Tz5AiBase* m_pDriver = nullptr;
  int m_iFlags = 0;
};

class Tz5AiBase {
 public:
  static constexpr float c_fGravity = 9.81f;
  // The friction used while the car's wheels report none.
  static constexpr float c_fDefaultFriction = 1.2f;
  static constexpr int c_iPidSamples = 1300;
  // The manager's length margin of the car capsule; ClassifyPoint's front
  // and rear limits start at three quarters of it.
  static constexpr float c_fLengthMargin = 1.2f;

  // `shared`: the settings are the AI manager's own rather than the car's.
  Tz5AiBase(Tz5AISettings* settings, bool shared);
  virtual ~Tz5AiBase();
  Tz5AiBase(const Tz5AiBase&) = delete;
  Tz5AiBase& operator=(const Tz5AiBase&) = delete;

  virtual void Init();
  virtual void Reset();
  // One AI step of the frame.
  virtual void Update() = 0;
  virtual void Release();
  virtual void AddDebugMenu();
  virtual void RemoveDebugMenu();
  virtual void ResetControllers();
  // Steering, speed behaviour (-1 full brake .. 1 full throttle), a flag and
  // an extra value for the controller.
  virtual void ComputeCommands(float& steer, float& speedBehavior, bool& flag, float& extra) = 0;

  // ---- forwarders to the controller
  virtual void SendCommands(float steer, float speedBehavior, bool boost, float extra);
  virtual float GetSteer() const;
  virtual float GetPreviousSteer() const;
  virtual float GetSpeedBehavior() const;
  virtual float GetHandbrake() const;
  virtual float GetClutch() const;
  virtual float GetExtraValue() const;

  // ---- boost and attack, owned by the concrete driver
  virtual void UpdateBoost() = 0;
  virtual bool DecideBoost() = 0;
  virtual void StartBoost() = 0;
  virtual void ConsumeBoost(float seconds) = 0;
  virtual void SetBoost(bool on) = 0;
  virtual bool IsBoostActive() const = 0;
  virtual void SetBoostReserve(float reserve) = 0;
  virtual void AddBoostReserve(float reserve) = 0;
  virtual void ConsumeBoostReserve(float reserve) = 0;
  virtual bool CanAttack() const = 0;

  // Starts the request timer, whose end puts the car back on the track;
  // refused (false) while it runs.
  virtual bool RequestTimer(float duration, bool flag);
  virtual void OnVehicleReset() = 0;
  // The mean grip of the driven wheels; 0 without a drive.
  virtual float GetDrivenWheelGrip() const;
  // The mean friction of the four wheels; 1.2 without wheel data.
  virtual float GetFriction();
  virtual float GetMaxBrakeDeceleration() = 0;
  virtual float GetEngineBrakeDeceleration() = 0;
  virtual void DebugDraw();
  virtual void BuildStateMachine() = 0;
  virtual void ComputeSpeedBehavior(float& speedBehavior, float speedKmh, float maxKmh, float sensitivity) {}
  virtual void BrakeForTurn(float& speedBehavior, float speedKmh) {}
  // The highest speed (m/s) on a turn of that radius and bank (radians),
  // banked towards the turn's inside or away from it; capped at maxSpeed
  // when that is above 0.
  virtual float GetCorneringSpeed(float radius, float bankAngle, bool bankedTowards, float maxSpeed);

  // The rule of GetCorneringSpeed for a friction coefficient: a bank that
  // leaves no grip gives 0; a bank towards the inside that holds the car
  // whatever its speed gives no limit (maxSpeed when above 0, else the
  // largest float). Never NaN. The simple simulation asks it too.
  static float CorneringSpeed(float friction, float gravity, float radius, float bankAngle, bool bankedTowards,
                              float maxSpeed);

  // ---- state machine
  // The state with that identifier, made current; null (nothing changes)
  // when there is none.
  Game::AI::State* GoToState(int id);
  void UpdateStateMachine();
  void DestroyStateMachine();
  Game::AI::HFSM* GetStateMachine() const { return m_pStateMachine; }
  // The current state's identifier; -2 without a machine or state.
  int GetCurrentStateId() const;

  void SetForcedMaxSpeed(float speed);
  float GetForcedMaxSpeedValue() const { return m_fForcedMaxSpeed; }
  void UpdateTimers();
  // Front (1), rear (2) or neither (0), plus left (4) or right (8), of a
  // point seen from a reference on the car, in the plane of the car's up
  // vector.
  int ClassifyPoint(const Math::Vector3& point, const Math::Vector3& reference) const;
  float GetAeroDeceleration(float targetSpeed) const;
  float GetSlopeDeceleration() const;
  // The vehicle's ground normal; world Z when that is zero or not finite.
  Math::Vector3 GetUpVector() const;
  bool HasNeighbourFlags(int mask) const { return (m_iNeighbourFlags & mask) == mask; }
  bool HasNeighbour(const Tz5AiBase* driver) const;
  void UpdateNeighbourFlags();
  void ClearNeighbours();

  // ---- links
  void SetController(Tz5VirtualController* controller) { m_pController = controller; }
  Tz5VirtualController* GetController() const { return m_pController; }
  Tz5Vehicle* GetVehicle() const;
  Tz5AISettings* GetSettings() const;
  bool HasSharedSettings() const { return m_bSharedSettings; }
  const String& GetName() const { return m_sName; }
  void SetName(const String& name) { m_sName = name; }
  uint8_t GetIndex() const { return m_uiIndex; }
  void SetIndex(uint8_t index) { m_uiIndex = index; }
  Tz5TrackSearchContext* GetTrackHandle() const { return m_pTrackHandle; }
  // The driver's own random stream: start delays, revving, boost and
  // respawn draws repeat with the seed and never race other drivers'.
  void SeedRandom(uint64_t seed) { m_oRandom.SetState(seed); }
  uint32_t NextRandom();
  // In [0, 1).
  float NextUnitRandom();

  Tz5VirtualController* m_pController = nullptr;
  String m_sName;
  Tz5AISettings* m_pSettings;
  bool m_bSharedSettings;
  Tz5Pid* m_pSteerController = nullptr;
  Tz5Pid* m_pAccelPid = nullptr;
  Tz5Pid* m_pBrakePid = nullptr;
  Tz5Pid* m_pFixedPid = nullptr;
  Tz5Pid* m_pSpeedLimiterPid = nullptr;
  float m_fForcedMaxSpeed = -1.0f;
  // The car's absolute forward speed, written by the manager before each step.
  float m_fSpeed = 0.0f;
  uint64_t m_uiResetField0 = 0;
  int m_iUnsetIndex = -1;
  // The last target point, the target's lateral axis and its origin.
  Math::Vector3 m_avWork[3] = {};
  Game::AI::HFSM* m_pStateMachine = nullptr;
  int m_iWorkInt = 0;
  Array<Tz5Neighbour> m_aNeighbours;
  int m_iNeighbourFlags = 0;
  // Width, length, height in metres; the width is never the larger.
  Math::Vector3 m_vFootprint{0.0f, 0.0f, 0.0f};
  uint64_t m_uiResetField1 = 0;
  bool m_bActiveAerodrag = true;
  bool m_bActiveDowngrade = true;
  bool m_bDisplayDeceleration = false;
  bool m_bDisplaySpeedBehavior = false;
  bool m_bDisplaySteer = false;
  float m_fBrakeDecelRatio = 0.8f;
  float m_fDefaultEngineBrakeRatio = 0.35f;
  float m_fSafetyFactor = 2.0f;
  float m_fMinSpeedBehaviourAllowed = -1.0f;
  float m_fMaxSpeedBehaviourAllowed = 1.0f;
  bool m_bTimerActive = false;
  float m_fTimerDuration = -1.0f;
  float m_fTimerElapsed = 0.0f;
  bool m_bTimerFlag = false;
  float m_fTimer2Duration = 0.0f;
  float m_fTimer2Elapsed = 0.0f;
  bool m_bTimer2Active = false;
  float m_fGravity = c_fGravity;
  float m_fLastFriction = 0.0f;
  float m_afLastWheelFriction[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  Tz5TrackSearchContext* m_pTrackHandle = nullptr;
  // The last heading and velocity errors of the steering law.
  float m_fLastHeadingError = 0.0f;
  float m_fLastVelocityError = 0.0f;

 protected:
  // The frame's delta for the timers (the AI manager's, outside the physics
  // step).
  static float FrameDelta();
  bool OpenMenuFolders() const;

  uint8_t m_uiIndex = 0;
  Core::Random m_oRandom;
};

}  // namespace Arvenne::Racing
