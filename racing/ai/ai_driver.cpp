#include "racing/ai/ai_driver.h"

#include <cmath>

#include "engine/game/ai/hfsm.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/physics/rigid_body.h"
#include "engine/math/quaternion.h"
#include "engine/math/transform.h"
#include "engine/physics/physics_actor.h"
#include "racing/ai/ai_manager.h"
#include "racing/ai/ai_settings.h"
#include "racing/ai/ai_states.h"
#include "racing/ai/grip_circle.h"
#include "racing/ai/pid.h"
#include "racing/controls/controller.h"
#include "racing/race/race_stats.h"
#include "racing/track/track_manager.h"
#include "racing/vehicle/vehicle_sdk.h"
#include "racing/vehicledrive/vehicle_drive4w.h"

namespace Arvenne::Racing {

namespace {

constexpr int c_iTurnReserve = 20;
// Followers step along the track at this resolution (metres).
constexpr float c_fFollowerStep = 1.0f;
constexpr float c_fReverseGearMinimum = 0.75f;

Math::Vector3 Rotate(const Math::Quaternion& rotation, const Math::Vector3& v) {
  return Math::VectorTransform(rotation, v);
}

}  // namespace

Tz5Ai::Tz5Ai(Tz5AISettings* settings, bool shared) : Tz5AiBase(settings, shared) {}

Tz5Ai::~Tz5Ai() {
  delete m_pTurnLimiter;
  m_pTurnLimiter = nullptr;
}

// ---- lifecycle ------------------------------------------------------------------------------

void Tz5Ai::Init() {
  Tz5AiBase::Init();
  if (Tz5Vehicle* vehicle = GetVehicle(); vehicle != nullptr && !m_bListening) {
    for (int group : c_aiListenedGroups) vehicle->AddVehicleListener(group, this);
    m_bListening = true;
    // The drive values the boost and traction logic read: the engine's peak
    // torque, its torque multiplier and the drive's idle rate.
    if (const TZ5VehicleSDK* sdk = vehicle->GetVehicleSDK(); sdk != nullptr && sdk->GetDrive() != nullptr) {
      const PxVehicleEngineData& engine = sdk->GetDrive()->m_driveSimData.getEngineData();
      m_fVehicleValueA = engine.m_fPeakTorque;
      m_fVehicleValueB = 1.0f;
      m_fVehicleValueC = engine.m_fMaxOmega;
    }
  }
  m_bFrozenDriver = false;
  m_afTurnDistances.reserve(c_iTurnReserve);
  m_afTurnRadii.reserve(c_iTurnReserve);
  if (m_pTurnLimiter == nullptr) m_pTurnLimiter = QV_NEW(Memory::OT_RacingLib) Tz5GripCircle(GetVehicle(), true);
  m_pTurnLimiter->SetBudget(c_fTurnLimiterBudget);
}

void Tz5Ai::BuildStateMachine() {
  DestroyStateMachine();
  m_pStateMachine = new Game::AI::HFSM(m_sName.c_str());
  Game::AI::HFSM* machine = m_pStateMachine;
  Game::AI::State* root = machine->GetRootState();
  auto* idle = new Tz5IdleState(this, machine);
  auto* drive = new Tz5DriveState(this, machine);
  machine->AddState(root, idle, false);
  machine->AddState(root, new Tz5DrivingIdleState(this, machine), false);
  machine->AddState(root, new Tz5CountdownState(this, machine), false);
  machine->AddState(root, new Tz5StartState(this, machine), false);
  machine->AddState(root, drive, false);
  machine->AddState(root, new Tz5HalfTurn(this, machine), false);
  machine->AddState(drive, new Tz5AirBorneState(this, machine), false);
  machine->AddState(drive, new Tz5NormalDrivingState(this, machine), false);
  machine->AddState(drive, new Tz5OvertakeState(this, machine), false);
  machine->AddState(drive, new Tz5DefendBlockState(this, machine), false);
  machine->AddState(drive, new Tz5AttackState(this, machine), false);
  machine->Init();
  machine->GoToFirstState(idle);
}

void Tz5Ai::DrawStartDelays() {
  m_fAttackDelay = 8.0f + 6.0f * NextUnitRandom();
  m_fOvertakeDelay = 3.0f + 5.0f * NextUnitRandom();
  m_fLaneReturnDuration = 3.0f + 5.0f * NextUnitRandom();
  m_bAttackDelayOver = false;
  m_bOvertakeDelayOver = true;
  m_bLaneReturning = true;
  m_fLaneReturnOffset = 0.0f;
  m_fLaneReturnElapsed = 0.0f;
  m_fAttackDelayElapsed = 0.0f;
  m_fOvertakeDelayElapsed = 0.0f;
}

void Tz5Ai::Reset() {
  Tz5AiBase::Reset();
  m_fExtraLateralOffset = 0.0f;
  m_fJamTimer = 0.0f;
  m_fSlidingJamTimer = 0.0f;
  m_bRankTargetLocked = false;
  m_fBrakePredict = FLT_MAX;
  m_bOvertakeAllowed = true;
  m_bDefendAllowed = true;
  m_iTargetRank = -1;
  m_bRankTargetDone = true;
  m_fStateScratch = -1.0f;
  if (m_pStateMachine != nullptr) {
    if (Game::AI::State* idle = m_pStateMachine->FindStateFromID(E_STATE_IDLE)) m_pStateMachine->GoToFirstState(idle);
  }
  m_fAggressivity = 0.0f;
  m_bBoostArmed = false;
  m_bBoosting = false;
  m_fBoostReserve = 0.0f;
  m_fBoostTimer = 0.0f;
  m_fBoostElapsed = 0.0f;
  m_fBoostDelay = 0.0f;
  m_bAvoiding = false;
  m_fSpeedCapOverride = -1.0f;
  m_fOvertakeCoolDown = -1.0f;
  m_fOvertakeCoolDownElapsed = 0.0f;
  m_fDefendCoolDown = -1.0f;
  m_fDefendCoolDownElapsed = 0.0f;
  ResetControllers();
  UpdateProjections();
  DrawStartDelays();
  m_bLookAheadWrapped = false;
  m_bTurnBraking = false;
  m_fPositiveMargin = 0.0f;
  m_fNegativeMargin = 0.0f;
  m_fAvoidRatioA = 1.0f;
  m_fAvoidRatioB = 1.0f;
  m_fAvoidRatioC = 1.0f;
  ResyncFollowers();
  m_fHookTimer = 0.0f;
  m_bHookPending = false;
}

void Tz5Ai::ResetControllers() { Tz5AiBase::ResetControllers(); }

void Tz5Ai::Release() {
  Tz5AiBase::Release();
  if (Tz5Vehicle* vehicle = GetVehicle(); vehicle != nullptr && m_bListening) {
    for (int group : c_aiListenedGroups) vehicle->RemoveVehicleListener(group, this);
  }
  m_bListening = false;
  DestroyStateMachine();
  delete m_pTurnLimiter;
  m_pTurnLimiter = nullptr;
}

// ---- per frame ------------------------------------------------------------------------------

void Tz5Ai::AdvanceCoolDowns(float dt) {
  if (!m_bOvertakeAllowed && m_fOvertakeCoolDown > 0.0f) {
    m_fOvertakeCoolDownElapsed += dt;
    if (m_fOvertakeCoolDown < m_fOvertakeCoolDownElapsed) {
      m_bOvertakeAllowed = true;
      m_fOvertakeCoolDownElapsed = 0.0f;
      m_fOvertakeCoolDown = -1.0f;
    }
  }
  if (!m_bDefendAllowed && m_fDefendCoolDown > 0.0f) {
    m_fDefendCoolDownElapsed += dt;
    if (m_fDefendCoolDown < m_fDefendCoolDownElapsed) {
      m_bDefendAllowed = true;
      m_fDefendCoolDownElapsed = 0.0f;
      m_fDefendCoolDown = -1.0f;
    }
  }
}

void Tz5Ai::AdvanceStartDelays(float dt) {
  if (m_bLaneReturning && GetVehicle() != nullptr) {
    m_fLaneReturnElapsed += dt;
    float f = m_fLaneReturnDuration > 0.0f ? m_fLaneReturnElapsed / m_fLaneReturnDuration : 1.0f;
    f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
    m_fLaneReturnOffset = m_CurrentPathProjection.fLateralOffset * (1.0f - f);
    if (f >= 1.0f) {
      m_bLaneReturning = false;
      m_fLaneReturnElapsed = 0.0f;
      m_fLaneReturnOffset = 0.0f;
    }
  } else if (!m_bLaneReturning) {
    m_fLaneReturnOffset = 0.0f;
  }
  if (!m_bAttackDelayOver) {
    m_fAttackDelayElapsed += dt;
    if (m_fAttackDelay < m_fAttackDelayElapsed) {
      m_fAttackDelayElapsed = 0.0f;
      m_bAttackDelayOver = true;
      if (Tz5AiMgr* manager = Tz5AiMgr::GetInstance()) manager->m_bAnticipateCollisions = false;
    }
  }
  if (!m_bOvertakeDelayOver) {
    m_fOvertakeDelayElapsed += dt;
    if (m_fOvertakeDelay < m_fOvertakeDelayElapsed) {
      m_fOvertakeDelayElapsed = 0.0f;
      m_bOvertakeDelayOver = true;
    }
  }
}

void Tz5Ai::Update() {
  // The stuck watchdog belongs to the recovery behaviour, which comes with
  // the driving laws.
  UpdateTimers();
  const float dt = Tz5AiMgr::StepDelta(false, 0);
  const bool normal = GetCurrentStateId() == E_STATE_NORMAL_DRIVING;
  if (normal) AdvanceCoolDowns(dt);
  UpdateNeighbourFlags();
  if (normal && (!m_bAttackDelayOver || !m_bOvertakeDelayOver || m_bLaneReturning)) AdvanceStartDelays(dt);
  ClearNeighbours();
  m_fHookTimer -= dt;
  if (m_fHookTimer < 0.0f) {
    if (m_bHookPending) {
      OnHookTimer();
      m_bHookPending = false;
    }
    m_fHookTimer = 0.0f;
  }
}

// ---- commands -------------------------------------------------------------------------------

float Tz5Ai::ApplySteerDelay(float steer, float s0, float dt, float delay) {
  if (!(delay > 0.0f) || steer == s0) return steer;
  const float step = dt / delay;
  const float sign = s0 > steer ? -1.0f : 1.0f;
  const float moved = s0 + step * sign;
  return (steer - moved) * sign < 0.0f ? steer : moved;
}

float Tz5Ai::ApplyReverseGear(float speedBehavior) {
  Tz5Vehicle* vehicle = GetVehicle();
  if (vehicle == nullptr || vehicle->GetCurrentGear() != static_cast<int>(PxVehicleGearsData::eREVERSE))
    return speedBehavior;
  if (speedBehavior <= 0.0f) {
    if (TZ5VehicleSDK* sdk = vehicle->GetVehicleSDK(); sdk != nullptr && sdk->GetDrive() != nullptr) {
      PxVehicleDriveDynData& drive = sdk->GetDrive()->m_driveDynData;
      drive.m_uiCurrentGear = PxVehicleGearsData::eNEUTRAL;
      drive.m_uiTargetGear = PxVehicleGearsData::eNEUTRAL;
      drive.m_uiGearUpPressed = 0;
      drive.m_uiGearDownPressed = 0;
    }
    return 1.0f;
  }
  return speedBehavior > c_fReverseGearMinimum ? speedBehavior : c_fReverseGearMinimum;
}

float Tz5Ai::ApplySpeedBounds(float speedBehavior) const {
  if (!(speedBehavior > m_fMinSpeedBehaviourAllowed)) return m_fMinSpeedBehaviourAllowed;
  const float cap = std::fmin(m_fMaxSpeedBehaviourAllowed, m_SkillPerformance.fMaxAccelerator);
  return std::fmin(speedBehavior, cap);
}

void Tz5Ai::ComputeCommands(float& steer, float& speedBehavior, bool& flag, float& extra) {
  flag = false;
  extra = 0.0f;
  if (!m_CurrentPathProjection.bValid) {
    steer = 0.0f;
    speedBehavior = 0.0f;
    return;
  }
  // The steering law and the speed planning come with the driving laws:
  // until then the target is straight on and the behaviour neutral, and only
  // the delays and bounds below apply.
  const float dt = Tz5AiMgr::StepDelta(true, 0);
  if (const Tz5AISettings* settings = GetSettings(); settings != nullptr && m_pSteerController != nullptr)
    m_pSteerController->SetGains(settings->m_fSteeringP, settings->m_fSteeringI, settings->m_fSteeringD);
  steer = ApplySteerDelay(0.0f, GetSteer(), dt, m_fSteerDelayTime);
  float b = 0.0f;
  const float speedKmh = m_fSpeed * 3.6f;
  if (speedKmh >= m_fMinSpeedForCorrections) b = b < -1.0f ? -1.0f : (b > 1.0f ? 1.0f : b);
  b = ApplyReverseGear(b);
  speedBehavior = ApplySpeedBounds(b);
}

void Tz5Ai::SendCommands(float steer, float speedBehavior, bool boost, float extra) {
  Tz5AiBase::SendCommands(steer, speedBehavior, boost, extra);
}

// ---- timers and requests ----------------------------------------------------------------------

bool Tz5Ai::RequestTimer(float duration, bool goIdle) {
  const bool accepted = Tz5AiBase::RequestTimer(duration, goIdle);
  if (accepted && goIdle) {
    if (Tz5Vehicle* vehicle = GetVehicle()) vehicle->RequestRecovery();
    GoToState(E_STATE_IDLE);
  }
  return accepted;
}

void Tz5Ai::OnVehicleReset() {
  m_bLaneReturning = true;
  ResetControllers();
  m_bTurnBraking = false;
  m_fDefendCoolDown = 5.0f + 3.0f * NextUnitRandom();
  m_bDefendAllowed = false;
  m_fDefendCoolDownElapsed = 0.0f;
  const Tz5AISettings* settings = GetSettings();
  m_fJamTimer = -(settings != nullptr ? settings->m_fAntiBigJamStart : 15.0f);
  ResyncFollowers();
}

void Tz5Ai::StartHookTimer() {
  m_bHookPending = true;
  m_fHookTimer = 1.0f;
}

void Tz5Ai::FireHookNow() {
  if (m_fHookTimer > 0.0f) OnHookTimer();
}

float Tz5Ai::GetForcedMaxSpeed() const { return m_fForcedMaxSpeed >= 0.0f ? m_fForcedMaxSpeed : FLT_MAX; }

void Tz5Ai::SetSectionDebug(bool on) {
  m_bDisplaySection = on;
  m_bDisplayTarget = on;
  m_bDrawCurvInfosScan = on;
}

void Tz5Ai::SetBorderDebug(bool on) {
  m_bDisplaySection = on;
  m_bDisplayTarget = on;
  m_bDisplayBorderPrediction = on;
}

float Tz5Ai::GetMaxBrakeDeceleration() { return GetDrivenWheelGrip() * m_fGravity * m_fRatioMaxBrakeDecel; }

float Tz5Ai::GetEngineBrakeDeceleration() {
  const Tz5AISettings* settings = GetSettings();
  const float curve = settings != nullptr ? settings->GetEngineBrakeDecel(m_fSpeed) : -1.0f;
  return curve >= 0.0f ? curve : m_fDefaultEngineBrakeRatio * m_fGravity;
}

// ---- track ----------------------------------------------------------------------------------

void Tz5Ai::OnVehicleEvent(const Tz5VehicleEventRecord* record, Tz5Vehicle* vehicle) {
  if (record == nullptr || record->m_iGroup > 2 || vehicle != GetVehicle()) return;
  m_CurrentPathProjection.Clear();
}

void Tz5Ai::UpdateProjections() {
  Tz5TrackManager* tracks = Tz5TrackManager::GetInstance();
  const Tz5Vehicle* vehicle = GetVehicle();
  if (tracks == nullptr || vehicle == nullptr || vehicle->GetTrackFollower() < 0) return;
  const Math::Vector3 up = GetUpVector();
  const Math::Vector3 position = vehicle->GetOwner()->GetWorldMatrix().GetTranslation();
  auto project = [&](Tz5TrackProjection& out, bool ownKind) {
    Tz5TrackLateralInfo info;
    if (!tracks->GetTargetLateralInfo(info, vehicle->GetTrackFollower(), up, ownKind)) return;
    out.iPart = info.m_iSegment;
    out.vPoint = info.m_vPosition;
    out.vTangent = info.m_vDirection;
    out.fDistance = (position - info.m_vPosition).Length();
    out.bValid = info.m_bValid;
    out.fLateralOffset = info.m_fLateralOffset;
  };
  project(m_CurrentPathProjection, true);
  project(m_CentrePathProjection, false);
}

void Tz5Ai::CreateFollowers() {
  Tz5TrackManager* tracks = Tz5TrackManager::GetInstance();
  const Tz5Vehicle* vehicle = GetVehicle();
  if (tracks == nullptr || vehicle == nullptr || vehicle->GetTrackFollower() < 0) return;
  if (m_iLookAheadFollower < 0)
    m_iLookAheadFollower = tracks->CreateFollowerForTarget(vehicle->GetTrackFollower(), -1, c_fFollowerStep);
  if (m_iTargetFollower < 0)
    m_iTargetFollower =
        tracks->CreateFollowerForTarget(vehicle->GetTrackFollower(), m_iLookAheadFollower, c_fFollowerStep);
}

void Tz5Ai::ReleaseFollowers() {
  if (Tz5TrackManager* tracks = Tz5TrackManager::GetInstance()) {
    if (m_iTargetFollower >= 0) tracks->ReleaseFollower(m_iTargetFollower);
    if (m_iLookAheadFollower >= 0) tracks->ReleaseFollower(m_iLookAheadFollower);
  }
  m_iTargetFollower = -1;
  m_iLookAheadFollower = -1;
}

void Tz5Ai::ResyncFollowers() {
  Tz5TrackManager* tracks = Tz5TrackManager::GetInstance();
  const Tz5Vehicle* vehicle = GetVehicle();
  if (tracks == nullptr || vehicle == nullptr || vehicle->GetTrackFollower() < 0) return;
  if (m_iTargetFollower >= 0) tracks->CopyTargetToFollower(m_iTargetFollower, vehicle->GetTrackFollower());
  if (m_iLookAheadFollower >= 0) tracks->CopyTargetToFollower(m_iLookAheadFollower, vehicle->GetTrackFollower());
}

bool Tz5Ai::GetPartFrame(Math::Matrix34& out) const {
  const Tz5TrackManager* tracks = Tz5TrackManager::GetInstance();
  const Tz5Vehicle* vehicle = GetVehicle();
  if (tracks == nullptr || vehicle == nullptr || vehicle->GetTrackFollower() < 0) return false;
  return tracks->GetTargetSplineMatrix(vehicle->GetTrackFollower(), out, true);
}

Math::Vector3 Tz5Ai::GetForwardAxis() const {
  const Tz5Vehicle* vehicle = GetVehicle();
  if (vehicle == nullptr) return Math::Vector3(0.0f, -1.0f, 0.0f);
  return Rotate(vehicle->GetWorldQuaternion(), Math::Vector3(0.0f, -1.0f, 0.0f));
}

Math::Vector3 Tz5Ai::GetCarZAxis() const {
  const Tz5Vehicle* vehicle = GetVehicle();
  if (vehicle == nullptr) return Math::Vector3(0.0f, 0.0f, 1.0f);
  return Rotate(vehicle->GetWorldQuaternion(), Math::Vector3(0.0f, 0.0f, 1.0f));
}

int Tz5Ai::GetCurrentRank() const {
  const Tz5Vehicle* vehicle = GetVehicle();
  const Tz5VehicleRaceStats* stats = vehicle != nullptr ? vehicle->GetRaceStats() : nullptr;
  return stats != nullptr ? stats->GetPosition() : -1;
}

}  // namespace Arvenne::Racing
