#include "racing/controls/controller.h"

#include <algorithm>
#include <cmath>

#include "engine/game/game_context.h"
#include "engine/gameservices/actor.h"
#include "engine/input/input_manager.h"
#include "racing/controls/race_actions.h"
#include "racing/registration/racing_components.h"
#include "racing/vehicle/vehicle_sdk.h"

QV_DEFINE_MEMBER_REGISTRY(Arvenne::Racing::Tz5Controller, "Tz5Controller", Arvenne::GameServices::Component)
QV_DEFINE_MEMBER_REGISTRY(Arvenne::Racing::Tz5HumanController, "Tz5HumanController", Arvenne::Racing::Tz5Controller)
QV_DEFINE_MEMBER_REGISTRY(Arvenne::Racing::Tz5NetworkController, "Tz5NetworkController",
                          Arvenne::Racing::Tz5Controller)
QV_DEFINE_MEMBER_REGISTRY(Arvenne::Racing::Tz5VirtualController, "Tz5VirtualController",
                          Arvenne::Racing::Tz5Controller)
QV_RACING_COMPONENT(Arvenne::Racing::Tz5Controller)
QV_RACING_COMPONENT(Arvenne::Racing::Tz5HumanController)
QV_RACING_COMPONENT(Arvenne::Racing::Tz5NetworkController)
QV_RACING_COMPONENT(Arvenne::Racing::Tz5VirtualController)

namespace Arvenne::Racing {

namespace {

// The vehicle's notification kinds the human controller listens to.
constexpr int c_iKindRaceStarted = 3;
constexpr int c_iKindRaceFinished = 4;

float PlayerActionState(Tz5RaceAction action, uint8_t player) {
  const Input::InputManager* input = Input::InputManager::GetInstance();
  return input != nullptr ? input->GetActionState(Tz5RaceActionId(action), player) : 0.0f;
}

}  // namespace

void Tz5PadInput(float x, float y, float deadZone, float& outX, float& outY) {
  outX = 0.0f;
  outY = 0.0f;
  const float length = std::sqrt(x * x + y * y);
  if (!(length > 0.0f) || !std::isfinite(length)) return;
  const float magnitude = std::min(1.0f, length);
  if (deadZone > magnitude || !(deadZone < 1.0f)) return;
  const float scale = (magnitude - deadZone) / (1.0f - deadZone) / length;
  outX = x * scale;
  outY = y * scale;
}

// ---- Tz5Controller -----------------------------------------------------------------------------

void Tz5Controller::DeclareMyMembers(Core::MemberMap&) {}

Tz5Controller::Tz5Controller(GameServices::Actor& owner, GameServices::CreationDesc& desc) : Component(owner, desc) {}

Tz5Controller::~Tz5Controller() = default;

bool Tz5Controller::IsEditorContext(const Game::GameContext& context) { return context.IsEditor(); }

int Tz5Controller::PostObjectInit(GameServices::CreationDesc& desc) {
  if (const int result = Component::PostObjectInit(desc); result != 0) return result;
  RegisterCallback(E_CALLBACK_MANAGE);
  m_pVehicle = GetOwner()->GetComponent<Tz5Vehicle>();
  return m_pVehicle != nullptr ? 0 : 0x10000;
}

int Tz5Controller::Manage(Game::GameContext& context) { return Component::Manage(context); }

int Tz5Controller::Start(Game::GameContext& context) { return Component::Start(context); }

int Tz5Controller::Stop(Game::GameContext& context) { return Component::Stop(context); }

// ---- Tz5HumanController ------------------------------------------------------------------------

void Tz5HumanController::DeclareMyMembers(Core::MemberMap&) {}

Tz5HumanController::Tz5HumanController(GameServices::Actor& owner, GameServices::CreationDesc& desc)
    : Tz5Controller(owner, desc) {}

// The vehicle lives on the same actor and goes with it: a listener left
// behind by a controller destroyed without Stop dies with its table.
Tz5HumanController::~Tz5HumanController() = default;

int Tz5HumanController::Manage(Game::GameContext& context) { return Tz5Controller::Manage(context); }

int Tz5HumanController::Start(Game::GameContext& context) {
  if (const int result = Tz5Controller::Start(context); result != 0) return result;
  if (IsEditorContext(context)) return 0;
  GameServices::Actor* owner = GetOwner();
  m_pVirtualController = owner->GetComponent<Tz5VirtualController>();
  if (m_pVirtualController != nullptr)
    m_pVirtualController->SetEnabled(m_pVehicle != nullptr && m_pVehicle->GetControl() == Tz5Vehicle::E_CONTROL_AI);
  m_pVehicleSdk = owner->GetComponent<TZ5VehicleSDK>();
  if (m_pVehicle != nullptr && !m_bListening) {
    m_pVehicle->AddVehicleListener(c_iKindRaceStarted, this);
    m_pVehicle->AddVehicleListener(c_iKindRaceFinished, this);
    m_bListening = true;
  }
  return 0;
}

int Tz5HumanController::Stop(Game::GameContext& context) {
  if (const int result = Tz5Controller::Stop(context); result != 0) return result;
  if (IsEditorContext(context)) return 0;
  if (m_bListening && m_pVehicle != nullptr) {
    m_pVehicle->RemoveVehicleListener(c_iKindRaceStarted, this);
    m_pVehicle->RemoveVehicleListener(c_iKindRaceFinished, this);
  }
  m_bListening = false;
  return 0;
}

void Tz5HumanController::Reset() {
  if (m_pVirtualController == nullptr) return;
  m_pVirtualController->Reset();
  m_pVirtualController->SetEnabled(m_pVehicle != nullptr && m_pVehicle->GetControl() == Tz5Vehicle::E_CONTROL_AI);
}

void Tz5HumanController::SetVehicle(Tz5Vehicle* vehicle) {
  Tz5Controller::SetVehicle(vehicle);
  if (m_pVirtualController != nullptr) m_pVirtualController->SetVehicle(vehicle);
}

void Tz5HumanController::SetVirtualControl(bool on) {
  SetEnabled(!on);
  if (m_pVirtualController != nullptr) m_pVirtualController->SetEnabled(on);
}

void Tz5HumanController::OnVehicleNotification(int kind) {
  if (kind == c_iKindRaceFinished && m_pVehicle != nullptr && m_pVehicle->GetControl() == Tz5Vehicle::E_CONTROL_HUMAN)
    SetVirtualControl(true);
}

void Tz5HumanController::OnVehicleEvent(const Tz5VehicleEventRecord* record, Tz5Vehicle*) {
  if (record != nullptr) OnVehicleNotification(record->m_iGroup);
}

float Tz5HumanController::ReadPadSteerAxis() const {
  const uint8_t player = m_pVehicle != nullptr ? m_pVehicle->GetLocalPlayerIndex() : 0;
  return PlayerActionState(Tz5RaceAction::E_LEAN_RIGHT, player) - PlayerActionState(Tz5RaceAction::E_LEAN_LEFT, player);
}

float Tz5HumanController::ComputePadThrottleBrake() {
  const uint8_t player = m_pVehicle != nullptr ? m_pVehicle->GetLocalPlayerIndex() : 0;
  float accelerate = PlayerActionState(Tz5RaceAction::E_ACCELERATE, player);
  float brake = PlayerActionState(Tz5RaceAction::E_BRAKE, player);
  const float x = ReadPadSteerAxis();
  const Tz5Vehicle::DriftStyle style = m_pVehicle != nullptr ? m_pVehicle->GetDriftStyle() : Tz5Vehicle::E_DRIFT_NONE;
  switch (style) {
    case Tz5Vehicle::E_DRIFT_VIRER:
      if (accelerate > 0.0f && brake > 0.0f) return -1.0f;
      break;
    case Tz5Vehicle::E_DRIFT_BRAKE:
      if (m_pVehicle->GetChassisSpeed() > 0.0f && accelerate > 0.0f) brake = 0.0f;
      break;
    case Tz5Vehicle::E_DRIFT_NONE:
      if (accelerate > 0.0f && brake > 0.0f) accelerate = 0.0f;
      break;
    default:
      break;
  }
  float outX = 0.0f;
  float outY = 0.0f;
  Tz5PadInput(x, accelerate - brake, c_fPadDeadZone, outX, outY);
  return outY;
}

float Tz5HumanController::ComputePadSteer() {
  float outX = 0.0f;
  float outY = 0.0f;
  Tz5PadInput(ReadPadSteerAxis(), 0.0f, c_fPadDeadZone, outX, outY);
  return outX;
}

// ---- Tz5VirtualController ----------------------------------------------------------------------

void Tz5VirtualController::DeclareMyMembers(Core::MemberMap&) {}

Tz5VirtualController::Tz5VirtualController(GameServices::Actor& owner, GameServices::CreationDesc& desc)
    : Tz5Controller(owner, desc) {}

Tz5VirtualController::~Tz5VirtualController() = default;

void Tz5VirtualController::Reset() {
  m_fThrottleBrake = 0.0f;
  m_fSteer = 0.0f;
}

void Tz5VirtualController::SetEnabled(bool enabled) {
  m_bEnabled = enabled;
  if (m_pVehicle != nullptr) m_pVehicle->SetControlsEnabled(enabled);
}

void Tz5VirtualController::SetInputs(float steer, float throttleBrake, bool extraFlag, float extraValue) {
  m_fPreviousSteer = m_fSteer;
  m_fSteer = steer;
  m_fThrottleBrake = throttleBrake;
  m_bExtraFlag = extraFlag;
  m_fExtraValue = extraValue;
}

// ---- Tz5NetworkController ----------------------------------------------------------------------

void Tz5NetworkController::DeclareMyMembers(Core::MemberMap&) {}

Tz5NetworkController::Tz5NetworkController(GameServices::Actor& owner, GameServices::CreationDesc& desc)
    : Tz5Controller(owner, desc) {}

Tz5NetworkController::~Tz5NetworkController() = default;

int Tz5NetworkController::Manage(Game::GameContext& context) {
  if (const int result = Tz5Controller::Manage(context); result != 0) return result;
  if (IsEditorContext(context)) return 0;
  if (m_pVehicle != nullptr && m_pVehicle->GetControl() == Tz5Vehicle::E_CONTROL_NETWORK && m_bEnabled) {
    m_pVehicle->SetNetworkControlValue(m_fNetworkValue);
    // A steering value that is not a number reads as centred.
    const float steer = std::isnan(m_fNetworkSteer) ? 0.0f : std::clamp(m_fNetworkSteer, -1.0f, 1.0f);
    m_pVehicle->SetSteeringInput(steer);
    m_pVehicle->SetSteeringReset(false);
  }
  return 0;
}

}  // namespace Arvenne::Racing
