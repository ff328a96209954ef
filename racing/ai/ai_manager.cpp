#include "racing/ai/ai_manager.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/core/string_functions.h"
#include "engine/cvar/menu_debug.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "engine/game/ai/hfsm.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/object_factory.h"
#include "engine/gameservices/physics/physics_manager.h"
#include "engine/gameservices/physics/rigid_body.h"
#include "engine/input/input_manager.h"
#include "engine/math/transform.h"
#include "engine/physics/physics_actor.h"
#include "engine/physics/physics_scene.h"
#include "racing/ai/ai_driver.h"
#include "racing/ai/ai_settings.h"
#include "racing/controls/controller.h"
#include "racing/race/race_manager.h"
#include "racing/race/race_stats.h"
#include "racing/registration/racing_components.h"
#include "racing/track/track_manager.h"
#include "racing/vehicle/vehicle.h"

QV_DEFINE_MEMBER_REGISTRY(Arvenne::Racing::Tz5AiMgr, "Tz5AiMgr", Arvenne::GameServices::Component)
QV_RACING_COMPONENT(Arvenne::Racing::Tz5AiMgr)

namespace Arvenne::Racing {

namespace {

constexpr const char* c_pFunction = "Tz5AiMgr";
constexpr int c_iControllerAI = Tz5Vehicle::E_CONTROL_AI;
// Below this speed (m/s) a car counts as standing for the forecast.
constexpr float c_fStandingSpeed = 1.0f;
constexpr float c_fMinRange = 15.0f;
constexpr float c_fMaxRange = 100.0f;
constexpr float c_fNoSweep = 1e-5f;
constexpr int c_iSweepIterations = 64;
constexpr float c_fContactTolerance = 1e-4f;
// Physics time of one AI step when no physics manager runs.
constexpr float c_fDefaultStep = 1.0f / 60.0f;

// Closest points of segments p1q1 and p2q2 (s and t their parameters).
float SegmentDistanceSquared(const Math::Vector3& p1, const Math::Vector3& q1, const Math::Vector3& p2,
                             const Math::Vector3& q2, Math::Vector3& c1, Math::Vector3& c2) {
  const Math::Vector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  const float a = d1.Dot(d1), e = d2.Dot(d2), f = d2.Dot(r);
  float s = 0.0f, t = 0.0f;
  constexpr float eps = 1e-12f;
  if (a <= eps && e <= eps) {
    c1 = p1;
    c2 = p2;
    return (c1 - c2).LengthSquared();
  }
  if (a <= eps) {
    t = std::clamp(f / e, 0.0f, 1.0f);
  } else {
    const float c = d1.Dot(r);
    if (e <= eps) {
      s = std::clamp(-c / a, 0.0f, 1.0f);
    } else {
      const float b = d1.Dot(d2);
      const float denom = a * e - b * b;
      s = denom > eps ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
      t = (b * s + f) / e;
      if (t < 0.0f) {
        t = 0.0f;
        s = std::clamp(-c / a, 0.0f, 1.0f);
      } else if (t > 1.0f) {
        t = 1.0f;
        s = std::clamp((b - c) / a, 0.0f, 1.0f);
      }
    }
  }
  c1 = p1 + d1 * s;
  c2 = p2 + d2 * t;
  return (c1 - c2).LengthSquared();
}

const Physics::Actor* ChassisOf(const Tz5AiBase* driver) {
  const Tz5Vehicle* vehicle = driver != nullptr ? driver->GetVehicle() : nullptr;
  const GameServices::RigidBody* body = vehicle != nullptr ? vehicle->GetRigidBody() : nullptr;
  return body != nullptr ? body->GetPhysicActor(0) : nullptr;
}

bool IsDrivenByAI(const Tz5AiBase* driver) {
  const Tz5Vehicle* vehicle = driver->GetVehicle();
  return vehicle != nullptr && vehicle->GetControl() == c_iControllerAI;
}

}  // namespace

Tz5AiMgr* Tz5AiMgr::s_pInstance = nullptr;

void Tz5AiMgr::DeclareMyMembers(Core::MemberMap&) {}

void Tz5AiJobSet::ExecuteRange(enki::JobSetPartition range, uint32_t) {
  for (uint32_t i = range.start; i < range.end; ++i) m_pManager->UpdateDriverStep(m_ppDrivers[i]);
}

Tz5AiMgr::Tz5AiMgr(GameServices::Actor& owner, GameServices::CreationDesc& desc) : Component(owner, desc) {
  s_pInstance = this;
  m_iPriority = c_iPriority;
  m_pTaskSet = QV_NEW(Memory::OT_RacingLib) Tz5AiJobSet();
  m_pTaskSet->m_pManager = this;
  m_pTaskSet->m_uiSetSize = 0;
  if (GameServices::PhysicsManager* physics = GameServices::PhysicsManager::GetInstance())
    physics->OnUseMultiThreadAIChanged(true);
}

Tz5AiMgr::~Tz5AiMgr() {
  for (Tz5AiBase* driver : m_aActiveDrivers) DestroyDriver(driver);
  for (Tz5AiBase* driver : m_aInactiveDrivers) DestroyDriver(driver);
  m_aActiveDrivers.clear();
  m_aInactiveDrivers.clear();
  if (GameServices::PhysicsManager* physics = GameServices::PhysicsManager::GetInstance())
    physics->OnUseMultiThreadAIChanged(false);
  GameServices::g_bUseMultiThreadAI.store(false);
  delete m_pTaskSet;
  m_pTaskSet = nullptr;
  if (s_pInstance == this) s_pInstance = nullptr;
}

int Tz5AiMgr::PostObjectInit(GameServices::CreationDesc& desc) {
  if (const int result = Component::PostObjectInit(desc); result != c_iResultOk) return result;
  RegisterCallback(E_CALLBACK_MANAGE);
  RegisterCallback(E_CALLBACK_BEFORE_PHYSICS_STEP);
  RegisterCallback(E_CALLBACK_AFTER_PHYSICS_STEP);
  m_pOwnSettings = GetOwner()->GetComponent<Tz5AISettings>();
  if (m_pOwnSettings == nullptr) {
    QV_LOG_ERROR(Core::LOG_AI, c_pFunction, "The actor %s has no Tz5AISettings", GetOwner()->GetName().c_str());
    return c_iResultNoSettings;
  }
  return c_iResultOk;
}

// ---- time ------------------------------------------------------------------------------------

void Tz5AiMgr::InitStepFrequencies() {
  for (int& frequency : m_aiStepFrequency) frequency = 1;
}

float Tz5AiMgr::GetStepDelta(bool physicsStep, int job) const {
  if (!physicsStep) {
    const Game::GameContext* context = Game::GameContext::GetInstance();
    return context != nullptr ? context->GetLastDeltaTime() : 0.0f;
  }
  const GameServices::PhysicsManager* physics = GameServices::PhysicsManager::GetInstance();
  const float step = physics != nullptr
                         ? physics->GetFixedStep() * physics->GetSimulationTimeRatio() * physics->GetTimeFactor()
                         : c_fDefaultStep;
  const int frequency = job >= 0 && job < c_iStepJobs ? m_aiStepFrequency[job] : 1;
  return step * static_cast<float>(frequency);
}

float Tz5AiMgr::StepDelta(bool physicsStep, int job) {
  if (s_pInstance != nullptr) return s_pInstance->GetStepDelta(physicsStep, job);
  if (!physicsStep) {
    const Game::GameContext* context = Game::GameContext::GetInstance();
    return context != nullptr ? context->GetLastDeltaTime() : 0.0f;
  }
  const GameServices::PhysicsManager* physics = GameServices::PhysicsManager::GetInstance();
  return physics != nullptr ? physics->GetFixedStep() * physics->GetSimulationTimeRatio() * physics->GetTimeFactor()
                            : c_fDefaultStep;
}

uint64_t Tz5AiMgr::DriverSeed(uint64_t seed, uint8_t index) {
  // A 64-bit mix, so that neighbouring indices give unrelated streams.
  uint64_t z = seed + 0x9E3779B97F4A7C15ull * (static_cast<uint64_t>(index) + 1);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return z != 0 ? z : 1;
}

// ---- drivers ---------------------------------------------------------------------------------

Tz5AiBase* Tz5AiMgr::CreateAI(Tz5AISettings* settings) {
  return QV_NEW(Memory::OT_RacingLib) Tz5Ai(settings, settings == m_pOwnSettings);
}

void Tz5AiMgr::GetDefaultAiValues(float& first, float& second) const {
  first = 2.5f;
  second = 1.2f;
}

Tz5AiBase* Tz5AiMgr::AddVehicle(Tz5VirtualController* controller, bool active) {
  if (controller == nullptr || controller->GetVehicle() == nullptr) return nullptr;
  int index;
  if (!m_aFreeIndices.empty()) {
    index = m_aFreeIndices[0];
    m_aFreeIndices.erase(m_aFreeIndices.begin());
  } else {
    index = m_aActiveDrivers.size() + m_aInactiveDrivers.size();
  }
  if (index >= m_iMaxVehicles || index >= c_iMaxVehicles) {
    QV_LOG_ERROR(Core::LOG_AI, c_pFunction, "%s: more than %d AI cars, this one gets no driver",
                 controller->GetOwner()->GetName().c_str(), c_iMaxVehicles);
    return nullptr;
  }
  GameServices::Actor* owner = controller->GetOwner();
  Tz5AISettings* settings = owner->GetComponent<Tz5AISettings>();
  if (settings == nullptr || m_bOwnSettingsForAll) settings = m_pOwnSettings;
  Tz5AiBase* driver = CreateAI(settings);
  driver->SetIndex(static_cast<uint8_t>(index));
  driver->SeedRandom(DriverSeed(m_uiSeed, static_cast<uint8_t>(index)));
  driver->SetName(owner->GetName());
  driver->SetController(controller);
  driver->Init();
  driver->AddDebugMenu();
  if (active) m_aInactiveDrivers.push_back(driver);
  SetActive(driver, active);
  return driver;
}

void Tz5AiMgr::SetActive(Tz5AiBase* driver, bool active) {
  if (driver == nullptr) return;
  auto* ai = static_cast<Tz5Ai*>(driver);
  Array<Tz5AiBase*>& from = active ? m_aInactiveDrivers : m_aActiveDrivers;
  Array<Tz5AiBase*>& to = active ? m_aActiveDrivers : m_aInactiveDrivers;
  for (int i = 0; i < from.size(); ++i) {
    if (from[i] == driver) {
      from.erase(from.begin() + i);
      break;
    }
  }
  if (std::find(to.begin(), to.end(), driver) == to.end()) to.push_back(driver);
  Tz5TrackManager* tracks = Tz5TrackManager::GetInstance();
  const Tz5Vehicle* vehicle = driver->GetVehicle();
  const int target = vehicle != nullptr ? vehicle->GetTrackFollower() : -1;
  if (active) {
    ai->CreateFollowers();
    if (tracks != nullptr && target >= 0 && driver->GetTrackHandle() != nullptr)
      tracks->AddProbeCursor(driver->GetTrackHandle(), target);
  } else {
    ai->ReleaseFollowers();
    if (tracks != nullptr && target >= 0 && driver->GetTrackHandle() != nullptr)
      tracks->RemoveProbeCursor(driver->GetTrackHandle(), target);
  }
  driver->Reset();
  RefreshTaskSet();
}

void Tz5AiMgr::RefreshTaskSet() {
  if (m_pTaskSet == nullptr) return;
  m_pTaskSet->m_uiSetSize = static_cast<uint32_t>(m_aActiveDrivers.size());
  m_pTaskSet->m_ppDrivers = m_aActiveDrivers.data();
}

void Tz5AiMgr::DestroyDriver(Tz5AiBase* driver) {
  if (driver == nullptr) return;
  driver->Release();
  driver->RemoveDebugMenu();
  delete driver;
}

void Tz5AiMgr::RemoveVehicle(Tz5VirtualController* controller) {
  for (Array<Tz5AiBase*>* list : {&m_aActiveDrivers, &m_aInactiveDrivers}) {
    for (int i = 0; i < list->size(); ++i) {
      Tz5AiBase* driver = (*list)[i];
      if (driver->GetController() != controller) continue;
      list->erase(list->begin() + i);
      m_aFreeIndices.push_back(driver->GetIndex());
      DestroyDriver(driver);
      RefreshTaskSet();
      return;
    }
  }
}

void Tz5AiMgr::RemoveAll() {
  for (Tz5AiBase* driver : m_aActiveDrivers) DestroyDriver(driver);
  for (Tz5AiBase* driver : m_aInactiveDrivers) DestroyDriver(driver);
  m_aActiveDrivers.clear();
  m_aInactiveDrivers.clear();
  m_aFreeIndices.clear();
  RefreshTaskSet();
}

Tz5Ai* Tz5AiMgr::FindDriverIn(const Array<Tz5AiBase*>& drivers, const Tz5Vehicle* vehicle) const {
  if (vehicle == nullptr) return nullptr;
  for (Tz5AiBase* driver : drivers)
    if (driver->GetVehicle() == vehicle) return static_cast<Tz5Ai*>(driver);
  return nullptr;
}

Tz5Ai* Tz5AiMgr::FindDriver(const Tz5Vehicle* vehicle) const { return FindDriverIn(m_aActiveDrivers, vehicle); }

// ---- the race ------------------------------------------------------------------------------------

void Tz5AiMgr::OnRaceReady() {
  while (!m_aActiveDrivers.empty()) SetActive(m_aActiveDrivers.back(), false);
  Tz5RaceManager* race = Tz5RaceManager::GetInstance();
  if (race != nullptr) {
    for (int i = 0; i < race->GetVehicleCount(); ++i) {
      Tz5Vehicle* vehicle = race->GetVehicle(i);
      if (vehicle == nullptr || vehicle->GetVehicleIndex() < 0) continue;
      Tz5VirtualController* controller = vehicle->GetVirtualController();
      if (controller == nullptr || vehicle->GetControl() == Tz5Vehicle::E_CONTROL_NETWORK) continue;
      // A car entered after the manager started gets its driver now.
      if (Tz5Ai* driver = FindDriverIn(m_aInactiveDrivers, vehicle))
        SetActive(driver, true);
      else
        AddVehicle(controller, true);
    }
  }
  StartTrainer();
}

void Tz5AiMgr::DeactivateAll() {
  while (!m_aActiveDrivers.empty()) SetActive(m_aActiveDrivers.back(), false);
}

void Tz5AiMgr::ResetAll() {
  for (Tz5AiBase* driver : m_aActiveDrivers) driver->Reset();
  for (Tz5AiBase* driver : m_aInactiveDrivers) driver->Reset();
  m_aiCounters[0] = m_aiCounters[1] = 0;
  m_fCollisionHorizon = 1.0f;
  m_bKeepSlowMo = false;
  m_bResetFlag = false;
  if (m_bRestoreTimeOnExit) SetSlowMo(2);
}

void Tz5AiMgr::OnVehicleRespawn(Tz5Vehicle* vehicle, const Math::Matrix34&) {
  Tz5Ai* driver = FindDriver(vehicle);
  if (driver == nullptr) return;
  // The draws a respawn state would take; no driver state receives them.
  driver->NextRandom();
  driver->NextRandom();
  driver->NextRandom();
  driver->GoToState(13);
}

void Tz5AiMgr::OnVehicleCountdown(Tz5Vehicle* vehicle) {
  if (Tz5Ai* driver = FindDriver(vehicle)) driver->GoToState(Tz5Ai::E_STATE_COUNTDOWN);
}

void Tz5AiMgr::OnVehicleStart(Tz5Vehicle* vehicle) {
  if (Tz5Ai* driver = FindDriver(vehicle)) driver->GoToState(Tz5Ai::E_STATE_DRIVE);
}

void Tz5AiMgr::OnVehicleFinish(Tz5Vehicle* vehicle, bool stop) {
  if (!stop) return;
  if (Tz5Ai* driver = FindDriver(vehicle)) driver->SetForcedMaxSpeed(0.0f);
}

// No trainer exists in this build: checkpoints have no one to tell.
void Tz5AiMgr::OnCheckpoint(Tz5VehicleRaceStats*) {}

String Tz5AiMgr::GetTrainerTrackId() const {
  String path;
  if (const Game::GameEngine* engine = Game::GameEngine::GetInstance()) path = engine->GetCurrentLevel();
  const char* text = path.c_str();
  const char* name = text;
  for (const char* c = text; *c != '\0'; ++c)
    if (*c == '/' || *c == '\\') name = c + 1;
  String base(name);
  const char* dot = nullptr;
  for (const char* c = base.c_str(); *c != '\0'; ++c)
    if (*c == '.') dot = c;
  if (dot != nullptr) base = String(base.c_str(), static_cast<size_t>(dot - base.c_str()));
  int n = -1;
  if (const GameServices::ObjectFactory* factory = GameServices::ObjectFactory::GetInstance()) {
    const Core::Bitfield bits = factory->GetSelectiveLoadId();
    for (int bit = 0; bit < 32; ++bit) {
      if (bits.IsSet(bit)) {
        n = bit + 1;
        break;
      }
    }
  }
  if (n < 0) QV_LOG_WARNING(Core::LOG_AI, c_pFunction, "Track index not found for export Data !");
  return Sprintf("%s_%d", base.c_str(), n);
}

void Tz5AiMgr::StartTrainer() { m_bAnticipateCollisions = true; }

void Tz5AiMgr::SetDriverWatched(int index, bool watched) {
  if (index < 0 || index >= m_aActiveDrivers.size()) return;
  static_cast<Tz5Ai*>(m_aActiveDrivers[index])->SetBorderDebug(watched);
}

// ---- component hooks ------------------------------------------------------------------------------

int Tz5AiMgr::Start(Game::GameContext& context) {
  if (const int result = Component::Start(context); result != c_iResultOk) return result;
  InitStepFrequencies();
  if (m_pOwnSettings != nullptr) {
    m_pOwnSettings->m_bDisplayDebugInfos = false;
    m_pOwnSettings->m_bForceNoBoostAtAll = false;
  }
  // Cars that have a driver already (a race set up before this start) keep
  // it as it is.
  if (!context.IsEditor()) {
    if (Tz5RaceManager* race = Tz5RaceManager::GetInstance()) {
      for (int i = 0; i < race->GetVehicleCount(); ++i) {
        Tz5Vehicle* vehicle = race->GetVehicle(i);
        if (vehicle == nullptr || vehicle->GetControl() == Tz5Vehicle::E_CONTROL_NETWORK) continue;
        Tz5VirtualController* controller = vehicle->GetVirtualController();
        if (controller != nullptr && FindDriverIn(m_aInactiveDrivers, vehicle) == nullptr &&
            FindDriverIn(m_aActiveDrivers, vehicle) == nullptr)
          AddVehicle(controller, false);
      }
    }
  }
  ApplySubSteps(m_iSubSteps);
  m_bUseMinSweep = true;
  m_fMinSweepDistance = 0.3f;
  return c_iResultOk;
}

int Tz5AiMgr::Stop(Game::GameContext& context) {
  if (!context.IsEditor()) RemoveAll();
  for (Tz5AiBase* driver : m_aActiveDrivers) DestroyDriver(driver);
  for (Tz5AiBase* driver : m_aInactiveDrivers) DestroyDriver(driver);
  m_aActiveDrivers.clear();
  m_aInactiveDrivers.clear();
  RefreshTaskSet();
  if (Core::MenuDebug::IsInitialized()) {
    const String game = Game::GameEngine::GetName();
    if (Core::MenuDebug::OpenDirectory(game.c_str())) {
      if (Core::MenuDebug::OpenDirectory("AI")) {
        if (Core::MenuDebug::OpenDirectory("Race")) {
          Core::MenuDebug::Remove("Switch Cam Mode");
          Core::MenuDebug::Remove("SlowMo Factor");
          Core::MenuDebug::Remove("SlowMo Enabled");
          Core::MenuDebug::CloseDirectory();
        }
        Core::MenuDebug::CloseDirectory();
      }
      Core::MenuDebug::CloseDirectory();
    }
  }
  return Component::Stop(context);
}

int Tz5AiMgr::Manage(Game::GameContext& context) {
  if (context.IsEditor()) return c_iResultOk;
  CheckSwitchHumanPlayer(context);
  bool anyAI = false;
  for (Tz5AiBase* driver : m_aActiveDrivers) anyAI = anyAI || IsDrivenByAI(driver);
  if (!anyAI) return c_iResultOk;
  for (Tz5AiBase* base : m_aActiveDrivers) {
    auto* driver = static_cast<Tz5Ai*>(base);
    Tz5Vehicle* vehicle = driver->GetVehicle();
    if (vehicle == nullptr) continue;
    if (!vehicle->IsMotorAlive() && driver->GetCurrentStateId() != Tz5Ai::E_STATE_IDLE)
      driver->GoToState(Tz5Ai::E_STATE_IDLE);
    if (IsDrivenByAI(driver) && vehicle->IsOwnerStarted()) driver->Update();
  }
  return c_iResultOk;
}

void Tz5AiMgr::UpdateDriverStep(Tz5AiBase* base) {
  auto* driver = static_cast<Tz5Ai*>(base);
  Tz5Vehicle* vehicle = driver->GetVehicle();
  if (vehicle == nullptr) return;
  driver->m_fSpeed = vehicle->GetAbsForwardSpeed();
  driver->UpdateMargins();
  const Tz5VirtualController* controller = driver->GetController();
  if (vehicle->GetControl() == c_iControllerAI && controller != nullptr && controller->IsEnabled() &&
      !vehicle->GetOwner()->IsFrozen() && !driver->m_bFrozenDriver)
    driver->UpdateStateMachine();
}

int Tz5AiMgr::BeforePhysicsStep(Game::GameContext& context) {
  if (context.IsEditor() || m_aActiveDrivers.empty()) return c_iResultOk;
  GameServices::PhysicsManager* physics = GameServices::PhysicsManager::GetInstance();
  Physics::Scene* scene = physics != nullptr ? physics->GetScene() : nullptr;
  const bool threaded = GameServices::g_bUseMultiThreadAI.load();
  Physics::PhysicsSceneLock lock(scene, Physics::Write, false);
  if (scene != nullptr && (threaded || GameServices::g_bUseMultiThreadVehiclePhysic.load())) lock.Lock();
  auto onFrequency = [physics, this](int job) {
    return physics == nullptr ||
           physics->IsStepOnFrequency(static_cast<GameServices::PhysicsManager::Frequency>(m_aiStepFrequency[job]));
  };
  if (onFrequency(2)) {
    for (Tz5AiBase* driver : m_aActiveDrivers) static_cast<Tz5Ai*>(driver)->m_aCollisionCandidates.clear();
    if (m_bAnticipateCollisions) {
      for (int i = 0; i < m_aActiveDrivers.size(); ++i) {
        auto* a = static_cast<Tz5Ai*>(m_aActiveDrivers[i]);
        if (a->m_bFrozenDriver) continue;
        for (int j = i + 1; j < m_aActiveDrivers.size(); ++j) {
          auto* b = static_cast<Tz5Ai*>(m_aActiveDrivers[j]);
          if (!b->m_bFrozenDriver) AnticipateCollision(a, b);
        }
        // Choosing the collision partner belongs to the collision behaviour.
      }
    }
  }
  if (onFrequency(3)) {
    for (Tz5AiBase* driver : m_aActiveDrivers) {
      const Tz5Vehicle* vehicle = driver->GetVehicle();
      if (vehicle != nullptr && vehicle->IsMotorAlive()) static_cast<Tz5Ai*>(driver)->UpdateProjections();
    }
  }
  enki::TaskScheduler* scheduler = enki::TaskScheduler::GetInstance();
  if (threaded && scheduler != nullptr && m_pTaskSet != nullptr && m_aActiveDrivers.size() > 1) {
    lock.Unlock();
    RefreshTaskSet();
    scheduler->AddTaskSetToPipe(m_pTaskSet, enki::JobPriority_High);
    scheduler->WaitforTaskSet(m_pTaskSet);
  } else {
    for (Tz5AiBase* driver : m_aActiveDrivers) UpdateDriverStep(driver);
  }
  return c_iResultOk;
}

// ---- collision forecast ------------------------------------------------------------------------

bool Tz5AiMgr::SweepCapsules(const Math::Capsule& a, const Math::Capsule& b, const Math::Vector3& direction,
                             float length, float& outDistance, Math::Vector3& outPoint) {
  const float radii = a.radius + b.radius;
  float t = 0.0f;
  for (int i = 0; i < c_iSweepIterations; ++i) {
    Math::Vector3 ca, cb;
    const Math::Vector3 shift = direction * t;
    const float gap = std::sqrt(SegmentDistanceSquared(a.point0 + shift, a.point1 + shift, b.point0, b.point1, ca, cb)) -
                      radii;
    if (gap <= c_fContactTolerance) {
      Math::Vector3 normal = cb - ca;
      const float distance = normal.Length();
      normal = distance > 0.0f ? normal * (1.0f / distance) : direction;
      outDistance = t;
      outPoint = ca + normal * a.radius;
      return true;
    }
    // The capsules cannot touch before the gap is swept.
    t += gap;
    if (t > length) return false;
  }
  return false;
}

bool Tz5AiMgr::AnticipateCollision(Tz5Ai* a, Tz5Ai* b) {
  const Physics::Actor* chassisA = ChassisOf(a);
  const Physics::Actor* chassisB = ChassisOf(b);
  if (chassisA == nullptr || chassisB == nullptr) return false;
  const Math::Vector3 xA = chassisA->GetWorldPositionDirectly(), xB = chassisB->GetWorldPositionDirectly();
  Math::Vector3 vA = chassisA->GetLinearVelocity(), vB = chassisB->GetLinearVelocity();
  const Math::Quaternion qA = chassisA->GetWorldOrientationDirectly(), qB = chassisB->GetWorldOrientationDirectly();
  const Math::Vector3 forwardA = Math::VectorTransform(qA, Math::Vector3(0.0f, -1.0f, 0.0f));
  const Math::Vector3 forwardB = Math::VectorTransform(qB, Math::Vector3(0.0f, -1.0f, 0.0f));
  const Math::Vector3 upA = Math::VectorTransform(qA, Math::Vector3(0.0f, 0.0f, 1.0f));
  const Math::Vector3 upB = Math::VectorTransform(qB, Math::Vector3(0.0f, 0.0f, 1.0f));
  if (m_bPredictVelocity) {
    const float dt = GetStepDelta(true, 2);
    vA += forwardA * (-a->GetVehicle()->GetChassisAccelerationY() * dt);
    vB += forwardB * (-b->GetVehicle()->GetChassisAccelerationY() * dt);
  }
  const Math::Vector3 relative = vA - vB;
  const float s = relative.Length();
  const float range = std::clamp(2.0f * s, c_fMinRange, c_fMaxRange);
  if ((xA - xB).LengthSquared() > range * range) return false;
  if (vA.Length() < c_fStandingSpeed) vA = Math::Vector3(0.0f, 0.0f, 0.0f);
  if (vB.Length() < c_fStandingSpeed) vB = Math::Vector3(0.0f, 0.0f, 0.0f);
  float length = s * m_fCollisionHorizon;
  if (!m_bUseMinSweep && length < c_fNoSweep) return false;
  if (m_bUseMinSweep) length = std::max(length, m_fMinSweepDistance);
  auto capsule = [this](const Tz5Ai* driver, const Math::Vector3& x, const Math::Vector3& forward,
                        const Math::Vector3& up, Math::Vector3& centre) {
    const Math::Vector3& footprint = driver->m_vFootprint;
    const float radius = footprint.x * 0.5f * m_fWidthMargin;
    const float half = std::max(footprint.y * 0.5f * m_fLengthMargin - radius, 0.0f);
    centre = x + up * footprint.z;
    return Math::Capsule(centre - forward * half, radius, centre + forward * half);
  };
  Math::Vector3 centreA, centreB;
  const Math::Capsule capsuleA = capsule(a, xA, forwardA, upA, centreA);
  const Math::Capsule capsuleB = capsule(b, xB, forwardB, upB, centreB);
  // The sweep needs a unit direction: cars at the same velocity sweep along
  // the unit diagonal.
  const Math::Vector3 direction =
      s > 0.0f ? relative * (1.0f / s) : Math::Vector3(1.0f, 1.0f, 1.0f) * (1.0f / std::sqrt(3.0f));
  float distance = 0.0f;
  Math::Vector3 contact;
  if (!SweepCapsules(capsuleA, capsuleB, direction, length, distance, contact)) return false;
  const float t = distance / length * m_fCollisionHorizon;
  const Math::Vector3 qPosA = xA + vA * t, qPosB = xB + vB * t;
  Tz5CollisionCandidate forA;
  forA.pOther = b;
  forA.fTime = t;
  forA.vOtherPosition = qPosB;
  forA.vOwnPosition = qPosA;
  forA.vContact = contact;
  forA.fSweptDistance = distance;
  forA.iOwnClass = a->ClassifyPoint(contact, centreA);
  forA.iOtherClass = b->ClassifyPoint(contact + (qPosA - xA) - (qPosB - xB), centreB);
  Tz5CollisionCandidate forB = forA;
  forB.pOther = a;
  forB.vOtherPosition = qPosA;
  forB.vOwnPosition = qPosB;
  forB.iOwnClass = forA.iOtherClass;
  forB.iOtherClass = forA.iOwnClass;
  a->m_aCollisionCandidates.push_back(forA);
  b->m_aCollisionCandidates.push_back(forB);
  return true;
}

// ---- switching and slow motion -----------------------------------------------------------------

namespace {

constexpr float c_fDoublePressSeconds = 0.7f;
constexpr float c_fSwitchDelaySeconds = 0.2f;

bool Pressed(const char* action) {
  const Input::InputManager* input = Input::InputManager::GetInstance();
  return input != nullptr && input->IsActionTriggered(StringId(action), Input::E_PLAYER_INDEX_1);
}

}  // namespace

bool Tz5AiMgr::IsToggleSwitchCamPressed() const {
  return Pressed("ACTION_AI_SELECT") && Pressed("ACTION_AI_PREVIOUS_PLAYER");
}
bool Tz5AiMgr::IsNextPlayerPressed() const { return Pressed("ACTION_AI_NEXT_PLAYER"); }
bool Tz5AiMgr::IsPreviousPlayerPressed() const { return Pressed("ACTION_AI_PREVIOUS_PLAYER"); }
bool Tz5AiMgr::IsBackToHumanPressed() const {
  return Pressed("ACTION_AI_SELECT") && Pressed("ACTION_AI_HUMAN_PLAYER");
}
bool Tz5AiMgr::IsToggleControlPressed() const { return Pressed("ACTION_AI_TOGGLE"); }

void Tz5AiMgr::CheckSwitchHumanPlayer(Game::GameContext& context) {
  const float frame = context.GetUnmodifiedTime();
  m_fClock += frame;
  if (m_fClock - m_fLastTogglePress > c_fDoublePressSeconds) m_bTogglePressedOnce = false;
  // No trainer exists in this build: the control toggle and the way back to
  // the human's car, which only a trainer's runs offer, are never read.
  if (IsToggleSwitchCamPressed()) {
    m_bSwitchCamMode = !m_bSwitchCamMode;
    if (!m_bSwitchCamMode) {
      SetHumanIndex(m_iHumanDriver);
      GiveToHuman(m_iHumanDriver);
    } else {
      m_bRestoreTimeOnExit = true;
    }
    m_fSwitchDelay = 0.0f;
    return;
  }
  if (!m_bSwitchCamMode) return;
  // The watched car's texts belong to the AI's debug drawing.
  m_fSwitchDelay += frame;
  if (m_fSwitchDelay < c_fSwitchDelaySeconds) return;
  if (IsNextPlayerPressed())
    WatchNext();
  else if (IsPreviousPlayerPressed())
    WatchPrevious();
  else
    OnNoSwitchInput();
}


void Tz5AiMgr::WatchNext() {
  const int count = m_aActiveDrivers.size();
  if (count > 0) SetHumanIndex((m_iCurrentDriver + 1) % count);
}

void Tz5AiMgr::WatchPrevious() {
  const int count = m_aActiveDrivers.size();
  if (count > 0) SetHumanIndex((m_iCurrentDriver - 1 + count) % count);
}

void Tz5AiMgr::SetHumanIndex(int index) {
  if (index == m_iCurrentDriver || index < 0 || index >= m_aActiveDrivers.size()) return;
  if (m_iCurrentDriver >= 0 && m_iCurrentDriver < m_aActiveDrivers.size()) {
    const Tz5Vehicle* current = m_aActiveDrivers[m_iCurrentDriver]->GetVehicle();
    if (current != nullptr && current->GetControl() == Tz5Vehicle::E_CONTROL_HUMAN) GiveToAI(m_iCurrentDriver);
  }
  // The race cameras, which would follow the new car, do not exist yet.
  SetDriverWatched(m_iCurrentDriver, false);
  SetDriverWatched(index, true);
  m_iCurrentDriver = index;
  m_fSwitchDelay = 0.0f;
}

void Tz5AiMgr::GiveToAI(int index) {
  if (index < 0 || index >= m_aActiveDrivers.size()) return;
  Tz5AiBase* driver = m_aActiveDrivers[index];
  Tz5Vehicle* vehicle = driver->GetVehicle();
  if (vehicle == nullptr || vehicle->GetControl() == Tz5Vehicle::E_CONTROL_AI) return;
  vehicle->SetControl(Tz5Vehicle::E_CONTROL_AI);
  OnGiveToAI(index);
  driver->ResetControllers();
  if (Tz5VirtualController* controller = driver->GetController()) controller->SetEnabled(true);
}

void Tz5AiMgr::GiveToHuman(int index) {
  if (index < 0 || index >= m_aActiveDrivers.size()) return;
  auto* driver = static_cast<Tz5Ai*>(m_aActiveDrivers[index]);
  Tz5Vehicle* vehicle = driver->GetVehicle();
  if (driver->m_bFrozenDriver || vehicle == nullptr) return;
  vehicle->SetControl(Tz5Vehicle::E_CONTROL_HUMAN);
  OnGiveToHuman(index);
  if (Tz5VirtualController* controller = driver->GetController()) controller->SetEnabled(false);
  if (m_bRestoreTimeOnExit && !m_bKeepSlowMo) SetSlowMo(2);
}

void Tz5AiMgr::SetSlowMo(int kind) {
  Game::GameContext* context = Game::GameContext::GetInstance();
  switch (kind) {
    case 0:
      if (context != nullptr) context->SetTimeFactor(0.0f);
      break;
    case 1:
      if (context != nullptr) context->SetTimeFactor(m_fSlowMoFactor);
      m_iSlowMoSubSteps = static_cast<int>(static_cast<float>(m_iSubSteps) * m_fSlowMoFactor);
      ApplySubSteps(m_iSlowMoSubSteps);
      break;
    default:
      if (context != nullptr) context->SetTimeFactor(1.0f);
      ApplySubSteps(m_iSubSteps);
      break;
  }
}

// The vehicle physics steps its AI cars at a fixed sub-step count in this
// build; the counts are kept for when it takes them.
void Tz5AiMgr::ApplySubSteps(int) {}

}  // namespace Arvenne::Racing
