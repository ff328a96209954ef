// Tz5Ai - the AI driver of one computer-controlled car. It builds the
// driver's state machine, keeps the car's projections onto the track, the
// followers that run ahead of it on the track manager, the start-phase
// delays and cool-downs, and listens to the car's events. Each physics step
// the current state asks it for commands (ComputeCommands) and sends them to
// the car's virtual controller.
//
// The driving laws (speed planning, steering target, collision and boost
// behaviour) come on top of this class; until they exist the commands are
// neutral (no steering, no throttle) once the bounds below are applied.
#pragma once

#include <cfloat>
#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/string_id.h"
#include "engine/math/vector.h"
#include "racing/ai/ai_base.h"
#include "racing/vehicle/vehicle.h"

namespace Arvenne::Racing {

class Tz5GripCircle;

// The car projected onto one path of its current track part.
struct Tz5TrackProjection {
  int iPart = 0;
  Math::Vector3 vPoint{FLT_MAX, FLT_MAX, FLT_MAX};
  Math::Vector3 vTangent{FLT_MAX, FLT_MAX, FLT_MAX};
  float fDistance = FLT_MAX;
  // The tangent is not zero.
  bool bValid = false;
  // Signed, in the plane perpendicular to the car's up vector.
  float fLateralOffset = 0.0f;

  void Clear() { *this = Tz5TrackProjection(); }
};

// A car near this one.
struct Tz5OtherCar {
  class Tz5Controller* pController = nullptr;
  float fDistance = 0.0f;
  int iFlags = 0;
  float fLateralGap = 0.0f;
};

// One result of the manager's collision anticipation.
struct Tz5CollisionCandidate {
  Tz5AiBase* pOther = nullptr;
  float fTime = 0.0f;
  Math::Vector3 vOtherPosition{0.0f, 0.0f, 0.0f};
  Math::Vector3 vOwnPosition{0.0f, 0.0f, 0.0f};
  Math::Vector3 vContact{0.0f, 0.0f, 0.0f};
  float fSweptDistance = 0.0f;
  int iOwnClass = 0;
  int iOtherClass = 0;
  bool bFlag = false;
};

// The performance the driver is allowed.
struct Tz5SkillPerformance {
  StringId sName;
  StringId sProfile;
  float fRatio = 1.0f;
  float fSpeedMax = -1.0f;
  float fRatioCurveSensitivity = 1.0f;
  float fMaxAccelerator = 1.0f;
  float fDegradation = 0.0f;
};

class Tz5Ai : public Tz5AiBase, public Tz5VehicleListener {
 public:
  // The driver's states.
  enum StateId : int {
    E_STATE_IDLE = 0,
    E_STATE_COUNTDOWN = 1,
    E_STATE_START = 2,
    E_STATE_DRIVE = 4,
    E_STATE_NORMAL_DRIVING = 5,
    E_STATE_DRIVING_IDLE = 7,
    E_STATE_OVERTAKE = 8,
    E_STATE_ATTACK = 9,
    E_STATE_DEFEND = 10,
    E_STATE_AIRBORNE = 11,
    E_STATE_HALF_TURN = 12,
  };
  // The vehicle events the driver listens to.
  static constexpr int c_aiListenedGroups[3] = {Tz5Vehicle::E_GROUP_STATE, Tz5Vehicle::E_GROUP_CONTROLS,
                                                Tz5Vehicle::E_GROUP_TELEPORT};
  static constexpr float c_fTurnLimiterBudget = 12.0f;

  Tz5Ai(Tz5AISettings* settings, bool shared);
  ~Tz5Ai() override;

  void Init() override;
  void Reset() override;
  void Update() override;
  void Release() override;
  void ResetControllers() override;
  void ComputeCommands(float& steer, float& speedBehavior, bool& flag, float& extra) override;
  void SendCommands(float steer, float speedBehavior, bool boost, float extra) override;

  void UpdateBoost() override {}
  bool DecideBoost() override { return false; }
  void StartBoost() override {}
  void ConsumeBoost(float) override {}
  void SetBoost(bool on) override { m_bBoosting = on; }
  bool IsBoostActive() const override { return m_bBoosting; }
  void SetBoostReserve(float reserve) override { m_fBoostReserve = reserve; }
  void AddBoostReserve(float reserve) override { m_fBoostReserve += reserve; }
  void ConsumeBoostReserve(float reserve) override { m_fBoostReserve -= reserve; }
  bool CanAttack() const override { return m_bAttackDelayOver; }

  // With `goIdle`, an accepted request also asks the car for a reset and
  // sends the driver to Idle.
  bool RequestTimer(float duration, bool goIdle) override;
  void OnVehicleReset() override;
  float GetMaxBrakeDeceleration() override;
  float GetEngineBrakeDeceleration() override;
  void BuildStateMachine() override;

  virtual void CreateFollowers();
  virtual void ReleaseFollowers();
  // m_fForcedMaxSpeed when set, else the largest float.
  virtual float GetForcedMaxSpeed() const;
  virtual void SetSectionDebug(bool on);
  virtual void SetBorderDebug(bool on);
  virtual void StartHookTimer();
  virtual void FireHookNow();
  virtual void AdjustMaxSpeed(float& maxKmh) {}
  virtual void OnHookTimer() {}
  // The followers back on the car's target, the turn list rebuilt.
  void ResyncFollowers();
  // The car's projections onto its current path and onto the centre path.
  void UpdateProjections();
  // The lateral margins of the steering target; the steering law sets them.
  virtual void UpdateMargins() {}
  // The car's race rank (0-based); -1 without statistics.
  int GetCurrentRank() const;

  // The vehicle's car events (teleport, state, controls) invalidate the
  // current projection.
  void OnVehicleEvent(const Tz5VehicleEventRecord* record, Tz5Vehicle* vehicle) override;

  // ---- the rules of ComputeCommands' tail, on their own for their callers
  // The steering moved from s0 towards `steer` by at most dt / delay.
  static float ApplySteerDelay(float steer, float s0, float dt, float delay);
  // In reverse gear a braking or idle behaviour puts the gearbox in neutral
  // and accelerates; an accelerating one is at least 0.75.
  float ApplyReverseGear(float speedBehavior);
  // Within the allowed bounds and the skill's maximum accelerator.
  float ApplySpeedBounds(float speedBehavior) const;

  // The car's forward axis (the rotation applied to -Y) and up axis.
  Math::Vector3 GetForwardAxis() const;
  Math::Vector3 GetCarZAxis() const;
  // The frame of the car's current track part (its target's spline
  // matrix); false when the track has none.
  bool GetPartFrame(Math::Matrix34& out) const;

  bool m_bFrozenDriver = false;
  bool m_bActivePredictColVehicle = true;
  bool m_bActiveWallAvoidance = false;
  bool m_bActiveOvertake = true;
  bool m_bActiveDefend = true;
  Tz5TrackProjection m_CurrentPathProjection;
  Tz5TrackProjection m_CentrePathProjection;
  Array<float> m_afTurnDistances;
  Array<float> m_afTurnRadii;
  float m_fStateScratch = -1.0f;
  float m_fTurnSpeedLimit = 0.0f;
  float m_fMinSpeedForCorrections = 35.0f;
  float m_fManoeuvreOffset = 0.0f;
  float m_fBrakeRelaxBand = 0.2f;
  bool m_bBoostArmed = false;
  bool m_bBoosting = false;
  float m_fBoostReserve = 0.0f;
  float m_fBoostTimer = 0.0f;
  float m_fBoostElapsed = 0.0f;
  float m_fBoostDelay = 0.0f;
  float m_fJamTimer = 0.0f;
  float m_fSlidingJamTimer = 0.0f;
  float m_fFollowerCatchUpTime = 2.0f;
  float m_fFollowerCatchUpElapsed = 0.0f;
  float m_fVehicleValueA = 500.0f;
  float m_fVehicleValueB = 1.0f;
  float m_fVehicleValueC = 0.0f;
  bool m_bOvertakeAllowed = true;
  float m_fOvertakeCoolDown = -1.0f;
  float m_fOvertakeCoolDownElapsed = 0.0f;
  bool m_bDefendAllowed = true;
  float m_fDefendCoolDown = -1.0f;
  float m_fDefendCoolDownElapsed = 0.0f;
  float m_fTargetLateralOffset = 0.0f;
  float m_fTargetDistanceRatio = 1.0f;
  float m_fAvoidRatioA = 1.0f;
  float m_fAvoidRatioB = 1.0f;
  float m_fAvoidRatioC = 1.0f;
  float m_fTargetDistance = -1.0f;
  float m_fTargetDistanceUsed = -1.0f;
  float m_fPositiveMargin = 0.0f;
  float m_fNegativeMargin = 0.0f;
  int m_iTargetRank = -1;
  bool m_bRankTargetDone = true;
  bool m_bAtOrBehindTargetRank = false;
  bool m_bRankTargetLocked = false;
  int m_iWantedRank = -1;
  Array<Tz5OtherCar> m_aOtherCars;
  Array<Tz5CollisionCandidate> m_aCollisionCandidates;
  Tz5Controller* m_pCollisionPartner = nullptr;
  float m_fCollisionTime = -1.0f;
  float m_fBrakePredict = FLT_MAX;
  float m_fRatioMaxBrakeDecel = 0.8f;
  float m_fRatioFullBrake = 0.8f;
  bool m_bAvoiding = false;
  float m_fOffRoadTargetOffsetCoeff = 2.0f;
  float m_fExtraLateralOffset = 0.0f;
  float m_fAggressivity = 0.0f;
  float m_fCoolDownAggressivity = 5.0f;
  float m_fSpeedCapOverride = -1.0f;
  bool m_bAttackDelayOver = false;
  bool m_bOvertakeDelayOver = true;
  bool m_bLaneReturning = true;
  float m_fLaneReturnOffset = 0.0f;
  float m_fLaneReturnDuration = 0.0f;
  float m_fAttackDelay = 0.0f;
  float m_fOvertakeDelay = 0.0f;
  float m_fLaneReturnElapsed = 0.0f;
  float m_fAttackDelayElapsed = 0.0f;
  float m_fOvertakeDelayElapsed = 0.0f;
  Tz5SkillPerformance m_SkillPerformance;
  bool m_bLookAheadWrapped = false;
  bool m_bTurnBraking = false;
  bool m_bDisplaySection = false;
  bool m_bDisplayTarget = false;
  bool m_bDrawCurvInfosScan = false;
  bool m_bDisplayBorderPrediction = false;
  // The state machine's turn limiter (the grip circle), budget 12 m/s².
  Tz5GripCircle* m_pTurnLimiter = nullptr;
  float m_fTimePredictCol = 0.5f;
  float m_fThrottleDelayTime = 0.5f;
  float m_fSteerDelayTime = 0.05f;
  int m_iForecastIndex = -1;
  float m_fHookTimer = 0.0f;
  bool m_bHookPending = false;
  // Followers on the track manager: the look-ahead and the steering target.
  int m_iLookAheadFollower = -1;
  int m_iTargetFollower = -1;

 private:
  void DrawStartDelays();
  void AdvanceCoolDowns(float dt);
  void AdvanceStartDelays(float dt);
  bool m_bListening = false;
};

}  // namespace Arvenne::Racing
