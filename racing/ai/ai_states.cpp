#include "racing/ai/ai_states.h"

#include <cmath>

#include "racing/ai/ai_driver.h"
#include "racing/ai/ai_manager.h"
#include "racing/ai/ai_settings.h"
#include "racing/controls/controller.h"
#include "racing/vehicle/vehicle.h"

namespace Arvenne::Racing {

namespace {

constexpr float c_fPi = 3.14159265358979f;
constexpr float c_fDegrees = c_fPi / 180.0f;
// Normal_Driving's lateral target returns to the path at this speed (m/s).
constexpr float c_fBlendBackSpeed = 5.0f;

// A transition whose condition is asked of its owner state.
template <class S>
class StateTransition final : public Game::AI::TransitionState {
 public:
  using Condition = bool (*)(S&);
  StateTransition(S* owner, int target, Condition condition)
      : TransitionState(owner, target), m_pState(owner), m_pfnCondition(condition) {}
  bool CheckCondition() override { return m_pfnCondition(*m_pState); }

 private:
  S* m_pState;
  Condition m_pfnCondition;
};

template <class S>
Game::AI::TransitionState* AddStateTransition(S* owner, int target, typename StateTransition<S>::Condition condition) {
  auto* transition = new StateTransition<S>(owner, target, condition);
  owner->AddTransition(transition);
  return transition;
}

class AlwaysTransition final : public Game::AI::TransitionState {
 public:
  using TransitionState::TransitionState;
  bool CheckCondition() override { return true; }
};

Tz5VirtualController* ControllerOf(const Tz5Ai* driver) { return driver != nullptr ? driver->GetController() : nullptr; }

float SettingOr(const Tz5Ai* driver, float Tz5AISettings::*field, float fallback) {
  const Tz5AISettings* settings = driver != nullptr ? driver->GetSettings() : nullptr;
  return settings != nullptr ? settings->*field : fallback;
}

void SetThrottle(Tz5VirtualController* controller, float throttle) {
  if (controller != nullptr)
    controller->SetInputs(controller->GetSteer(), throttle, controller->GetExtraFlag(), controller->GetExtraValue());
}

}  // namespace

float Tz5AiState::StepDelta() { return Tz5AiMgr::StepDelta(true, 0); }

void Tz5AiState::CommandStep() {
  float steer = 0.0f, speedBehavior = 0.0f, extra = -1.0f;
  bool flag = false;
  m_pDriver->ComputeCommands(steer, speedBehavior, flag, extra);
  m_pDriver->UpdateBoost();
  m_pDriver->SendCommands(steer, speedBehavior, m_pDriver->IsBoostActive(), extra);
}

// ---- Idle ----------------------------------------------------------------------------------

Tz5IdleState::Tz5IdleState(Tz5Ai* driver, Game::AI::HFSM* machine, int id, const char* name)
    : Tz5AiState(driver, machine, id, name) {}

void Tz5IdleState::OnEnter() {
  if (Tz5VirtualController* controller = ControllerOf(m_pDriver)) {
    controller->SetHandbrake(1.0f);
    SetThrottle(controller, 0.0f);
  }
  m_pDriver->SendCommands(0.0f, 0.0f, false, 0.0f);
}

void Tz5IdleState::OnExit() {
  if (Tz5VirtualController* controller = ControllerOf(m_pDriver)) controller->SetHandbrake(0.0f);
}

Tz5DrivingIdleState::Tz5DrivingIdleState(Tz5Ai* driver, Game::AI::HFSM* machine)
    : Tz5IdleState(driver, machine, Tz5Ai::E_STATE_DRIVING_IDLE, "Driving_Idle") {
  AddStateTransition<Tz5DrivingIdleState>(this, Tz5Ai::E_STATE_NORMAL_DRIVING,
                                          [](Tz5DrivingIdleState& state) { return state.ShouldLeave(); });
}

bool Tz5DrivingIdleState::ShouldLeave() const {
  const float forced = m_pDriver->GetForcedMaxSpeedValue();
  return forced == -1.0f || forced >= 0.001f || m_pDriver->m_fSpeed > 0.1f;
}

// ---- Countdown ------------------------------------------------------------------------------

Tz5CountdownState::Tz5CountdownState(Tz5Ai* driver, Game::AI::HFSM* machine)
    : Tz5AiState(driver, machine, Tz5Ai::E_STATE_COUNTDOWN, "Countdown") {}

void Tz5CountdownState::OnEnter() {
  if (Tz5VirtualController* controller = ControllerOf(m_pDriver)) {
    controller->SetClutch(1.0f);
    controller->SetHandbrake(1.0f);
    SetThrottle(controller, 1.0f);
  }
  m_bOscillate = (m_pDriver->NextRandom() & 1u) == 0;
  m_fPeriod = 0.35f + 1.25f * m_pDriver->NextUnitRandom();
  m_fConstantThrottle = 0.25f + 0.5f * m_pDriver->NextUnitRandom();
  m_fPhase = 0.0f;
}

void Tz5CountdownState::OnUpdate() {
  const Tz5Vehicle* vehicle = m_pDriver->GetVehicle();
  if (vehicle == nullptr || vehicle->GetControl() != Tz5Vehicle::E_CONTROL_AI) return;
  // The perception's lateral target does not exist yet: it stays 0.
  const float dt = StepDelta();
  if (m_bOscillate) {
    m_fPhase += c_fPi / m_fPeriod * dt;
    m_fValue = std::sin(m_fPhase);
    m_fThrottle = std::fabs(m_fValue);
  } else {
    m_fThrottle = m_fConstantThrottle;
  }
  m_pDriver->SendCommands(0.0f, m_fThrottle, false, 0.0f);
}

void Tz5CountdownState::OnExit() {
  if (Tz5VirtualController* controller = ControllerOf(m_pDriver)) {
    controller->SetClutch(0.0f);
    controller->SetHandbrake(0.0f);
  }
}

// ---- Start ----------------------------------------------------------------------------------

Tz5StartState::Tz5StartState(Tz5Ai* driver, Game::AI::HFSM* machine)
    : Tz5AiState(driver, machine, Tz5Ai::E_STATE_START, "Start") {
  AddStateTransition<Tz5StartState>(this, Tz5Ai::E_STATE_DRIVE,
                                    [](Tz5StartState& state) { return state.m_fStartTimer < 0.0f; });
}

void Tz5StartState::OnEnter() {
  m_fStartTimer = SettingOr(m_pDriver, &Tz5AISettings::m_fStartModeDelay, 1.0f);
  if (Tz5VirtualController* controller = ControllerOf(m_pDriver)) controller->SetHandbrake(0.0f);
}

void Tz5StartState::OnUpdate() {
  m_fStartTimer -= StepDelta();
  m_pDriver->SendCommands(0.0f, 1.0f, false, 0.0f);
}

void Tz5StartState::OnExit() { m_fStartTimer = 0.0f; }

// ---- Drive ----------------------------------------------------------------------------------

Tz5DriveState::Tz5DriveState(Tz5Ai* driver, Game::AI::HFSM* machine)
    : Tz5AiState(driver, machine, Tz5Ai::E_STATE_DRIVE, "Drive") {
  AddStateTransition<Tz5DriveState>(this, Tz5Ai::E_STATE_HALF_TURN,
                                    [](Tz5DriveState& state) { return state.DetectReverse(); });
  AddStateTransition<Tz5DriveState>(this, Tz5Ai::E_STATE_AIRBORNE, [](Tz5DriveState& state) {
    const Game::AI::State* current = state.GetHfsm()->GetCurrentState();
    const Tz5Vehicle* vehicle = state.Driver()->GetVehicle();
    return current != nullptr && current->GetID() != Tz5Ai::E_STATE_AIRBORNE && vehicle != nullptr &&
           !vehicle->IsAnyWheelOnGround();
  });
}

void Tz5DriveState::OnEnter() {
  if (Tz5VirtualController* controller = ControllerOf(m_pDriver)) controller->SetClutch(0.0f);
  if (GetHfsm()->GetCurrentState() == this) m_pDriver->GoToState(Tz5Ai::E_STATE_NORMAL_DRIVING);
  m_bEpisode = false;
  m_fEpisodeClock = 0.0f;
  m_bEpisodeReady = true;
}

void Tz5DriveState::OnUpdate() {
  if (!(m_pDriver->m_fAggressivity > 0.0f)) return;
  const float dt = StepDelta();
  if (!m_bEpisode) {
    if (!m_bEpisodeReady) {
      m_fEpisodeClock += dt;
      if (m_fEpisodeClock > m_fEpisodeCoolDown) m_bEpisodeReady = true;
    }
    return;
  }
  m_pDriver->m_bOvertakeAllowed = false;
  m_pDriver->m_fOvertakeCoolDown = 1.0f + 3.0f * m_pDriver->NextUnitRandom() + 3.0f * m_pDriver->NextUnitRandom();
  m_pDriver->m_fOvertakeCoolDownElapsed = 0.0f;
  if (m_pDriver->HasNeighbourFlags(E_POINT_FRONT)) m_fContactTime += dt;
  m_fEpisodeClock += dt;
  if (m_fEpisodeClock > m_fEpisodeCoolDown || m_fContactTime > m_fContactLimit) {
    m_bEpisode = false;
    m_bEpisodeReady = false;
    m_fEpisodeClock = 0.0f;
    m_fContactTime = 0.0f;
    m_fEpisodeCoolDown = m_pDriver->m_fCoolDownAggressivity;
  }
}

bool Tz5DriveState::DetectReverse() {
  const Tz5TrackProjection& projection = m_pDriver->m_CurrentPathProjection;
  if (!projection.bValid) return false;
  const float length = projection.vTangent.Length();
  if (!(length > 0.0f) || !std::isfinite(length)) return false;
  const Math::Vector3 direction = projection.vTangent * (1.0f / length);
  const float dot = m_pDriver->GetForwardAxis().Dot(direction);
  const float startAngle = SettingOr(m_pDriver, &Tz5AISettings::m_fStartReverseModeAngle, 85.0f);
  if (dot < std::cos(startAngle * c_fDegrees))
    m_fReverseTimer += StepDelta();
  else if (m_fReverseTimer >= 0.0f)
    m_fReverseTimer = 0.0f;
  if (m_fReverseTimer >= SettingOr(m_pDriver, &Tz5AISettings::m_fAntiReverseStart, 0.5f)) {
    m_fReverseTimer = -SettingOr(m_pDriver, &Tz5AISettings::m_fAntiReverseReload, 2.2f);
    return true;
  }
  return false;
}

// ---- AirBorne -------------------------------------------------------------------------------

Tz5AirBorneState::Tz5AirBorneState(Tz5Ai* driver, Game::AI::HFSM* machine)
    : Tz5AiState(driver, machine, Tz5Ai::E_STATE_AIRBORNE, "AirBorne") {
  m_bHasToSuspendPrevStates = true;
  m_pExitTransition = AddStateTransition<Tz5AirBorneState>(this, Tz5Ai::E_STATE_NORMAL_DRIVING,
                                                           [](Tz5AirBorneState& state) { return state.HasLanded(); });
}

void Tz5AirBorneState::OnEnter() {
  m_fGroundTime = 0.0f;
  m_fGroundDelay = 0.1f;
  if (Game::AI::State* previous = GetHfsm()->GetPreviousState(); previous != nullptr && previous != this) {
    previous->Suspend(true);
    m_pExitTransition->SetTargetState(previous);
  }
}

void Tz5AirBorneState::OnUpdate() {
  // The look-ahead turn list belongs to the speed planning.
  m_pDriver->SendCommands(0.0f, 1.0f, false, 0.0f);
}

void Tz5AirBorneState::OnExit() { m_pDriver->ResetControllers(); }

bool Tz5AirBorneState::HasLanded() {
  const Tz5Vehicle* vehicle = m_pDriver->GetVehicle();
  if (vehicle != nullptr && vehicle->IsAnyWheelOnGround()) {
    m_fGroundTime += StepDelta();
    return m_fGroundTime > m_fGroundDelay;
  }
  m_fGroundTime = 0.0f;
  return false;
}

// ---- HalfTurn -------------------------------------------------------------------------------

Tz5HalfTurn::Tz5HalfTurn(Tz5Ai* driver, Game::AI::HFSM* machine)
    : Tz5AiState(driver, machine, Tz5Ai::E_STATE_HALF_TURN, "HalfTurn") {
  AddStateTransition<Tz5HalfTurn>(this, Tz5Ai::E_STATE_NORMAL_DRIVING, [](Tz5HalfTurn& state) { return state.IsDone(); });
}

void Tz5HalfTurn::OnEnter() {
  m_fTimer = m_bJammedMode ? SettingOr(m_pDriver, &Tz5AISettings::m_fAntiJammedDuration, 1.5f)
                           : SettingOr(m_pDriver, &Tz5AISettings::m_fAntiReverseDuration, 1.5f);
}

void Tz5HalfTurn::OnUpdate() {
  Math::Matrix34 frame;
  if (!m_pDriver->GetPartFrame(frame)) return;
  const Math::Vector3 c = m_pDriver->GetCarZAxis().Cross(frame.GetJ());
  const float steer = c.Dot(m_pDriver->GetForwardAxis()) < 0.0f ? -1.0f : 1.0f;
  m_pDriver->SendCommands(steer, -1.0f, false, 0.0f);
}

bool Tz5HalfTurn::IsDone() {
  bool facing = false;
  if (!m_bJammedMode) {
    Math::Matrix34 frame;
    if (!m_pDriver->GetPartFrame(frame)) return false;
    const float stopAngle = SettingOr(m_pDriver, &Tz5AISettings::m_fStopReverseModeAngle, 75.0f);
    facing = m_pDriver->GetForwardAxis().Dot(frame.GetJ()) > std::cos(stopAngle * c_fDegrees);
  }
  m_fTimer -= StepDelta();
  return m_fTimer < 0.0f || facing;
}

// ---- Normal_Driving and the manoeuvres ----------------------------------------------------------

Tz5NormalDrivingState::Tz5NormalDrivingState(Tz5Ai* driver, Game::AI::HFSM* machine)
    : Tz5AiState(driver, machine, Tz5Ai::E_STATE_NORMAL_DRIVING, "Normal_Driving") {}

void Tz5NormalDrivingState::OnEnter() {
  m_fSwayTimer = -1.0f;
  m_fSwayClock = 0.0f;
  m_fSwayOffset = 0.0f;
  m_fBlendClock = 0.0f;
  m_fBlendDuration = 2.0f;
  const Game::AI::State* previous = GetHfsm()->GetPreviousState();
  m_bBlendBack = previous != nullptr &&
                 (previous->GetID() == Tz5Ai::E_STATE_OVERTAKE || previous->GetID() == Tz5Ai::E_STATE_DEFEND);
}

void Tz5NormalDrivingState::OnUpdate() {
  m_fSavedTarget = m_pDriver->m_fManoeuvreOffset;
  m_pDriver->m_fManoeuvreOffset = 0.0f;
  if (m_bBlendBack) {
    const float dt = StepDelta();
    m_fBlendClock += dt;
    const float moved = m_fSavedTarget - (m_fSavedTarget > 0.0f ? 1.0f : -1.0f) * c_fBlendBackSpeed * dt;
    const bool crossed = m_fSavedTarget == 0.0f || (moved > 0.0f) != (m_fSavedTarget > 0.0f);
    m_pDriver->m_fManoeuvreOffset = crossed ? 0.0f : moved;
    if (crossed || m_fBlendClock > m_fBlendDuration) m_bBlendBack = false;
  }
  CommandStep();
}

void Tz5NormalDrivingState::OnExit() {
  const Game::AI::State* next = GetHfsm()->GetCurrentState();
  if (next == nullptr || next->GetID() != Tz5Ai::E_STATE_OVERTAKE) m_pDriver->SetBoost(false);
  m_fSwayClock = 0.0f;
  m_fSwayOffset = 0.0f;
}

Tz5OvertakeState::Tz5OvertakeState(Tz5Ai* driver, Game::AI::HFSM* machine)
    : Tz5ManoeuvreState(driver, machine, Tz5Ai::E_STATE_OVERTAKE, "Overtake") {
  AddTransition(new AlwaysTransition(this, Tz5Ai::E_STATE_NORMAL_DRIVING));
}

Tz5AttackState::Tz5AttackState(Tz5Ai* driver, Game::AI::HFSM* machine)
    : Tz5ManoeuvreState(driver, machine, Tz5Ai::E_STATE_ATTACK, "Attack") {
  AddTransition(new AlwaysTransition(this, Tz5Ai::E_STATE_NORMAL_DRIVING));
}

Tz5DefendBlockState::Tz5DefendBlockState(Tz5Ai* driver, Game::AI::HFSM* machine)
    : Tz5ManoeuvreState(driver, machine, Tz5Ai::E_STATE_DEFEND, "Defend") {
  AddTransition(new AlwaysTransition(this, Tz5Ai::E_STATE_NORMAL_DRIVING));
}

void Tz5DefendBlockState::OnExit() {
  m_pDriver->m_bDefendAllowed = false;
  m_pDriver->m_fDefendCoolDown = 5.0f + 3.0f * m_pDriver->NextUnitRandom();
  m_pDriver->m_fDefendCoolDownElapsed = 0.0f;
}

}  // namespace Arvenne::Racing
