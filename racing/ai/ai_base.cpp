#include "racing/ai/ai_base.h"

#include <cfloat>
#include <cmath>

#include "engine/cvar/menu_debug.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "engine/game/ai/hfsm.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/physics/rigid_body.h"
#include "engine/math/geometry.h"
#include "engine/math/matrix.h"
#include "engine/physics/physics_actor.h"
#include "engine/physics/physics_shape.h"
#include "racing/ai/ai_settings.h"
#include "racing/ai/pid.h"
#include "racing/controls/controller.h"
#include "racing/track/track_manager.h"
#include "racing/vehicle/vehicle.h"
#include "racing/vehicle/vehicle_sdk.h"

namespace Arvenne::Racing {

namespace MD = Core::MenuDebug;

namespace {

// The game engine's mode in which no driver adds debug entries (the AI
// trainer's runs).
constexpr int c_iNoMenuMode = 6;
constexpr float c_fBoundsInflation = 1.01f;

Math::Vector3 ProjectOnPlane(const Math::Vector3& v, const Math::Vector3& n) { return v - n * v.Dot(n); }

Math::Vector3 Normalised(const Math::Vector3& v) {
  const float length = v.Length();
  return length > 0.0f ? v * (1.0f / length) : v;
}

}  // namespace

Tz5AiBase::Tz5AiBase(Tz5AISettings* settings, bool shared) : m_pSettings(settings), m_bSharedSettings(shared) {}

Tz5AiBase::~Tz5AiBase() {
  m_aNeighbours.clear();
  DestroyStateMachine();
  for (Tz5Pid** pid : {&m_pSteerController, &m_pAccelPid, &m_pBrakePid, &m_pFixedPid, &m_pSpeedLimiterPid}) {
    delete *pid;
    *pid = nullptr;
  }
}

Tz5Vehicle* Tz5AiBase::GetVehicle() const { return m_pController != nullptr ? m_pController->GetVehicle() : nullptr; }

Tz5AISettings* Tz5AiBase::GetSettings() const { return m_pSettings; }

uint32_t Tz5AiBase::NextRandom() { return static_cast<uint32_t>(m_oRandom.Next()); }

float Tz5AiBase::NextUnitRandom() { return static_cast<float>(NextRandom() * (1.0 / 4294967296.0)); }

float Tz5AiBase::FrameDelta() {
  const Game::GameContext* context = Game::GameContext::GetInstance();
  return context != nullptr ? context->GetLastDeltaTime() : 0.0f;
}

// ---- lifecycle ----------------------------------------------------------------------------

void Tz5AiBase::Init() {
  GameServices::Actor* owner = m_pController != nullptr ? m_pController->GetOwner() : nullptr;
  const GameServices::RigidBody* body = owner != nullptr ? owner->GetComponent<GameServices::RigidBody>() : nullptr;
  const Physics::Actor* actor = body != nullptr ? body->GetPhysicActor(0) : nullptr;
  if (actor != nullptr && actor->ShapeCount() > 0) {
    Math::Vector3 low(FLT_MAX, FLT_MAX, FLT_MAX), high(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (int i = 0; i < actor->ShapeCount(); ++i) {
      const Physics::Shape* shape = actor->GetShape(static_cast<uint32_t>(i));
      if (shape == nullptr) continue;
      const Math::AxisBox box = shape->GetWorldBounds();
      for (int k = 0; k < 3; ++k) {
        low[k] = std::fmin(low[k], box.min[k]);
        high[k] = std::fmax(high[k], box.max[k]);
      }
    }
    if (low.x <= high.x) {
      Math::Vector3 size = (high - low) * c_fBoundsInflation;
      if (size.x > size.y) std::swap(size.x, size.y);
      m_vFootprint = size;
    }
  }
  BuildStateMachine();
  const Tz5AISettings* settings = GetSettings();
  const float window = settings != nullptr ? settings->m_fPidIntegralDuration : 0.3f;
  auto make = [window](float p, float i, float d) {
    Tz5Pid* pid = QV_NEW(Memory::MakeTag(Memory::OT_RacingLib)) Tz5Pid(p, i, d, c_iPidSamples);
    pid->SetWindow(window);
    return pid;
  };
  if (settings != nullptr) {
    m_pSteerController = make(settings->m_fSteeringP, settings->m_fSteeringI, settings->m_fSteeringD);
    m_pAccelPid = make(settings->m_fAccelP, settings->m_fAccelI, settings->m_fAccelD);
    m_pBrakePid = make(settings->m_fBrakeP, settings->m_fBrakeI, settings->m_fBrakeD);
    m_pSpeedLimiterPid = make(settings->m_fSpeedLimiterP, settings->m_fSpeedLimiterI, settings->m_fSpeedLimiterD);
  } else {
    m_pSteerController = make(1.0f, 0.5f, 0.5f);
    m_pAccelPid = make(1.0f, 0.5f, 0.5f);
    m_pBrakePid = make(1.0f, 0.5f, 0.5f);
    m_pSpeedLimiterPid = make(4.0f, 10.0f, 0.0f);
  }
  m_pFixedPid = make(1.0f, 0.5f, 0.5f);
  m_pSpeedLimiterPid->Reset(false);
  m_fGravity = c_fGravity;
  if (Tz5TrackManager* tracks = Tz5TrackManager::GetInstance(); tracks != nullptr && m_pTrackHandle == nullptr)
    m_pTrackHandle = tracks->CreateSearchContext();
}

void Tz5AiBase::Reset() {
  m_uiResetField0 = 0;
  m_uiResetField1 = 0;
  m_iWorkInt = 0;
  if (m_pStateMachine != nullptr) m_pStateMachine->Reset();
  m_aNeighbours.clear();
  m_iNeighbourFlags = 0;
  m_bTimerActive = false;
  m_fTimerDuration = -1.0f;
  m_fTimerElapsed = 0.0f;
  m_bTimerFlag = false;
  m_bTimer2Active = false;
  m_fTimer2Elapsed = 0.0f;
  m_fTimer2Duration = 0.0f;
  for (Math::Vector3& v : m_avWork) v = Math::Vector3(0.0f, 0.0f, 0.0f);
  ResetControllers();
  m_fLastFriction = 0.0f;
  for (float& f : m_afLastWheelFriction) f = 0.0f;
  m_fForcedMaxSpeed = -1.0f;
}

void Tz5AiBase::Release() {
  for (Tz5Pid** pid : {&m_pSteerController, &m_pAccelPid, &m_pBrakePid, &m_pFixedPid, &m_pSpeedLimiterPid}) {
    delete *pid;
    *pid = nullptr;
  }
  if (Tz5TrackManager* tracks = Tz5TrackManager::GetInstance(); tracks != nullptr && m_pTrackHandle != nullptr)
    tracks->DestroySearchContext(&m_pTrackHandle);
  m_pTrackHandle = nullptr;
}

void Tz5AiBase::ResetControllers() {
  for (Tz5Pid* pid : {m_pSteerController, m_pAccelPid, m_pBrakePid, m_pFixedPid, m_pSpeedLimiterPid})
    if (pid != nullptr) pid->Reset(false);
}

// ---- debug menu --------------------------------------------------------------------------

bool Tz5AiBase::OpenMenuFolders() const {
  if (!MD::IsInitialized()) return false;
  const String game = Game::GameEngine::GetName();
  const char* folders[] = {game.c_str(), "AI", "Race", m_sName.c_str()};
  int opened = 0;
  for (const char* folder : folders) {
    if (!MD::OpenDirectory(folder)) break;
    ++opened;
  }
  if (opened == 4) return true;
  for (int i = 0; i < opened; ++i) MD::CloseDirectory();
  return false;
}

void Tz5AiBase::AddDebugMenu() {
  const Game::GameEngine* engine = Game::GameEngine::GetInstance();
  if (engine != nullptr && engine->GetMode() == c_iNoMenuMode) return;
  if (!OpenMenuFolders()) return;
  if (MD::OpenDirectory("Deceleration")) {
    MD::AddBool("ActiveAerodrag", &m_bActiveAerodrag);
    MD::AddBool("ActiveDowngrade", &m_bActiveDowngrade);
    MD::AddBool("DisplayDeceleration", &m_bDisplayDeceleration);
    MD::CloseDirectory();
  }
  MD::AddBool("DisplaySpeedBehavior", &m_bDisplaySpeedBehavior);
  MD::AddBool("DisplaySteer", &m_bDisplaySteer);
  MD::AddFloat("MinSpeedBehaviourAllowed", &m_fMinSpeedBehaviourAllowed, -1.0f, 1.0f, 0.05f);
  MD::AddFloat("MaxSpeedBehaviourAllowed", &m_fMaxSpeedBehaviourAllowed, -1.0f, 1.0f, 0.05f);
  for (int i = 0; i < 4; ++i) MD::CloseDirectory();
}

void Tz5AiBase::RemoveDebugMenu() {
  if (!OpenMenuFolders()) return;
  if (MD::OpenDirectory("Deceleration")) {
    MD::Remove("ActiveAerodrag");
    MD::Remove("ActiveDowngrade");
    MD::Remove("DisplayDeceleration");
    MD::CloseDirectory();
  }
  MD::Remove("DisplaySpeedBehavior");
  MD::Remove("DisplaySteer");
  MD::Remove("MinSpeedBehaviourAllowed");
  MD::Remove("MaxSpeedBehaviourAllowed");
  for (int i = 0; i < 4; ++i) MD::CloseDirectory();
}

// The driver's texts in the world belong to the AI's debug drawing; the base
// has nothing to draw without it.
void Tz5AiBase::DebugDraw() {}

// ---- controller ---------------------------------------------------------------------------

void Tz5AiBase::SendCommands(float steer, float speedBehavior, bool boost, float extra) {
  if (m_pController != nullptr) m_pController->SetInputs(steer, speedBehavior, boost, extra);
}

float Tz5AiBase::GetSteer() const { return m_pController != nullptr ? m_pController->GetSteer() : 0.0f; }
float Tz5AiBase::GetPreviousSteer() const {
  return m_pController != nullptr ? m_pController->GetPreviousSteer() : 0.0f;
}
float Tz5AiBase::GetSpeedBehavior() const {
  return m_pController != nullptr ? m_pController->GetThrottleBrake() : 0.0f;
}
float Tz5AiBase::GetHandbrake() const { return m_pController != nullptr ? m_pController->GetHandbrake() : 0.0f; }
float Tz5AiBase::GetClutch() const { return m_pController != nullptr ? m_pController->GetClutch() : 0.0f; }
float Tz5AiBase::GetExtraValue() const { return m_pController != nullptr ? m_pController->GetExtraValue() : 0.0f; }

// ---- state machine --------------------------------------------------------------------------

Game::AI::State* Tz5AiBase::GoToState(int id) {
  if (m_pStateMachine == nullptr) return nullptr;
  Game::AI::State* state = m_pStateMachine->FindStateFromID(id);
  if (state != nullptr) m_pStateMachine->GoToNextState(state);
  return state;
}

void Tz5AiBase::UpdateStateMachine() {
  if (m_pStateMachine != nullptr) m_pStateMachine->Update();
}

void Tz5AiBase::DestroyStateMachine() {
  delete m_pStateMachine;
  m_pStateMachine = nullptr;
}

int Tz5AiBase::GetCurrentStateId() const {
  const Game::AI::State* state = m_pStateMachine != nullptr ? m_pStateMachine->GetCurrentState() : nullptr;
  return state != nullptr ? state->GetID() : -2;
}

// ---- timers ---------------------------------------------------------------------------------

void Tz5AiBase::SetForcedMaxSpeed(float speed) {
  m_fForcedMaxSpeed = speed;
  if (m_pSpeedLimiterPid != nullptr) m_pSpeedLimiterPid->Reset(true);
}

bool Tz5AiBase::RequestTimer(float duration, bool flag) {
  if (m_bTimerActive) return false;
  m_fTimerDuration = duration;
  m_bTimerFlag = flag;
  m_fTimerElapsed = 0.0f;
  m_bTimerActive = true;
  return true;
}

void Tz5AiBase::UpdateTimers() {
  const float delta = FrameDelta();
  if (m_bTimerActive) {
    m_fTimerElapsed += delta;
    if (m_fTimerElapsed >= m_fTimerDuration) {
      m_bTimerActive = false;
      m_fTimerElapsed = 0.0f;
      m_bTimerFlag = false;
      if (Tz5Vehicle* vehicle = GetVehicle()) vehicle->RespawnOnTrack(0.0f);
    }
  }
  if (m_bTimer2Active) {
    m_fTimer2Elapsed += delta;
    if (m_fTimer2Elapsed > m_fTimer2Duration) {
      m_bTimer2Active = false;
      m_fTimer2Elapsed = 0.0f;
    }
  }
}

// ---- neighbours -----------------------------------------------------------------------------

bool Tz5AiBase::HasNeighbour(const Tz5AiBase* driver) const {
  for (const Tz5Neighbour& neighbour : m_aNeighbours)
    if (neighbour.m_pDriver == driver) return true;
  return false;
}

void Tz5AiBase::UpdateNeighbourFlags() {
  m_iNeighbourFlags = 0;
  for (const Tz5Neighbour& neighbour : m_aNeighbours) m_iNeighbourFlags |= neighbour.m_iFlags;
}

void Tz5AiBase::ClearNeighbours() {
  m_aNeighbours.clear();
  m_iNeighbourFlags = 0;
}

// ---- physics --------------------------------------------------------------------------------

Math::Vector3 Tz5AiBase::GetUpVector() const {
  const Tz5Vehicle* vehicle = GetVehicle();
  const TZ5VehicleSDK* sdk = vehicle != nullptr ? vehicle->GetVehicleSDK() : nullptr;
  Math::Vector3 normal(0.0f, 0.0f, 0.0f);
  if (sdk != nullptr) {
    for (int wheel = 0; wheel < 4; ++wheel) {
      const PxVehicleWheelQueryResult& result = sdk->GetWheelQueryResult(wheel);
      if (!result.m_bIsInAir) normal += result.m_tireContactNormal;
    }
  }
  const float length = normal.Length();
  if (!(length > 1e-6f) || !std::isfinite(length)) return Math::Vector3(0.0f, 0.0f, 1.0f);
  return normal * (1.0f / length);
}

int Tz5AiBase::ClassifyPoint(const Math::Vector3& point, const Math::Vector3& reference) const {
  const Math::Vector3 up = GetUpVector();
  const Tz5Vehicle* vehicle = GetVehicle();
  const GameServices::Actor* owner = vehicle != nullptr ? vehicle->GetOwner() : nullptr;
  const Math::Matrix34 world = owner != nullptr ? owner->GetWorldMatrix() : Math::M_MATRIX34_IDENTITY;
  const Math::Vector3 forward = Normalised(ProjectOnPlane(-world.GetJ(), up));
  const Math::Vector3 lateral = Normalised(ProjectOnPlane(world.GetI(), up));
  const Math::Vector3 d = ProjectOnPlane(point - reference, up);
  const float limit = m_vFootprint.y * 0.5f * c_fLengthMargin * 0.75f;
  const float along = forward.Dot(d);
  int result = E_POINT_ALONGSIDE;
  if (along >= limit)
    result = E_POINT_FRONT;
  else if (along <= -limit)
    result = E_POINT_REAR;
  return result | (lateral.Dot(d) >= 0.0f ? E_POINT_LEFT : E_POINT_RIGHT);
}

float Tz5AiBase::GetAeroDeceleration(float targetSpeed) const {
  const Tz5Vehicle* vehicle = GetVehicle();
  const TZ5VehicleSDK* sdk = vehicle != nullptr ? vehicle->GetVehicleSDK() : nullptr;
  if (sdk == nullptr) return 0.0f;
  const float vmax = vehicle->GetMaxSpeed();
  const float mass = sdk->GetChassisMass();
  if (!(vmax > 0.0f) || !(mass > 0.0f)) return 0.0f;
  const PxVehicleExtendedSettings& extended = sdk->GetExtendedBlock();
  const float k = extended.m_fDragForce + extended.m_fAdditionalDragThrottleOff;
  const float v = std::fmin(m_fSpeed, vmax);
  const float target = std::fmin(targetSpeed, vmax);
  return 0.5f * (k * target * target / (vmax * vmax) / mass + k * v * v / (vmax * vmax) / mass);
}

float Tz5AiBase::GetSlopeDeceleration() const { return m_fGravity * std::sin(0.0f); }

float Tz5AiBase::GetDrivenWheelGrip() const {
  const Tz5Vehicle* vehicle = GetVehicle();
  const TZ5VehicleSDK* sdk = vehicle != nullptr ? vehicle->GetVehicleSDK() : nullptr;
  if (sdk == nullptr || sdk->GetDrive() == nullptr) return 0.0f;
  // Every wheel of the drive model is driven.
  float sum = 0.0f;
  for (int wheel = 0; wheel < 4; ++wheel) sum += sdk->GetWheelQueryResult(wheel).m_fTireFriction;
  return sum * 0.25f * sdk->GetTireFrictionMultiplier();
}

float Tz5AiBase::GetFriction() {
  const Tz5Vehicle* vehicle = GetVehicle();
  const TZ5VehicleSDK* sdk = vehicle != nullptr ? vehicle->GetVehicleSDK() : nullptr;
  if (sdk == nullptr || sdk->GetDrive() == nullptr) return c_fDefaultFriction;
  float sum = 0.0f;
  for (int wheel = 0; wheel < 4; ++wheel) {
    float friction = sdk->GetWheelQueryResult(wheel).m_fTireFriction * sdk->GetTireFrictionMultiplier();
    if (friction == 0.0f)
      friction = m_afLastWheelFriction[wheel];
    else
      m_afLastWheelFriction[wheel] = friction;
    sum += friction;
  }
  return sum * 0.25f;
}

float Tz5AiBase::CorneringSpeed(float friction, float gravity, float radius, float bankAngle, bool bankedTowards,
                                float maxSpeed) {
  const float unlimited = maxSpeed > 0.0f ? maxSpeed : FLT_MAX;
  const float t = std::tan(bankAngle);
  float g;
  if (bankedTowards) {
    const float denominator = 1.0f - friction * t;
    // The bank alone holds the car at any speed.
    if (!(denominator > 0.0f)) return unlimited;
    g = (friction + t) / denominator;
  } else {
    const float numerator = friction - t;
    if (!(numerator > 0.0f)) return 0.0f;
    g = numerator / (friction * t + 1.0f);
  }
  const float squared = g * gravity * radius;
  if (!(squared > 0.0f) || !std::isfinite(squared)) return squared > 0.0f ? unlimited : 0.0f;
  const float speed = std::sqrt(squared);
  if (maxSpeed > 0.0f && speed >= maxSpeed) return maxSpeed;
  return speed;
}

float Tz5AiBase::GetCorneringSpeed(float radius, float bankAngle, bool bankedTowards, float maxSpeed) {
  float friction = GetFriction();
  if (friction == 0.0f)
    friction = m_fLastFriction;
  else
    m_fLastFriction = friction;
  return CorneringSpeed(friction, m_fGravity, radius, bankAngle, bankedTowards, maxSpeed);
}

}  // namespace Arvenne::Racing
