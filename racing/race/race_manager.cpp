#include "racing/race/race_manager.h"

#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/core/string_id.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "engine/game/level_chunk.h"
#include "engine/game/level_manager.h"
#include "engine/game/network_manager.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/physics/rigid_body.h"
#include "engine/physics/physics_shape.h"
#include "racing/controls/controller.h"
#include "racing/race/race.h"
#include "racing/vehicle/vehicle.h"

namespace Arvenne::Racing {

Tz5RaceManager* Tz5RaceManager::s_pInstance = nullptr;

namespace {

// The editor's test launches that hand every car to the AI.
constexpr int c_iLaunchNone = 0;
constexpr int c_iLaunchRaceTest = 5;
constexpr int c_iLaunchAITrainerTest = 6;
// What the game engine is asked to enter when a race restarts.
constexpr int c_iRestartGameState = 4;
// The filter value of a player's shape.
constexpr uint32_t c_uiPlayerShapeFilter = 2;

bool IsInEditor(const Game::GameContext* context) {
  if (context == nullptr) context = Game::GameContext::GetInstance();
  return context != nullptr && context->IsEditor();
}

bool IsNetworkGameRunning() {
  const Game::NetworkManager* network = Game::NetworkManager::GetInstance();
  return network != nullptr && network->IsNetworkAlive();
}

int GetLaunchMode() {
  const Game::GameEngine* engine = Game::GameEngine::GetInstance();
  return engine != nullptr ? static_cast<int>(engine->GetLaunchMode().GetIndex()) : c_iLaunchNone;
}

// The engine's main level chunk: that of its current level.
Game::LevelChunk* FindMainLevelChunk() {
  const GameServices::LevelManager* levels = GameServices::LevelManager::GetEngineInstance();
  const GameServices::Level* level = levels != nullptr ? levels->GetCurrentLevel() : nullptr;
  return level != nullptr ? level->GetMainLevelChunk() : nullptr;
}

// Prop kinds that exist in a level only once their subsystems are built;
// they are asked for by type name so that the test follows them there.
const StringId& BreakableRigidBodyType() {
  static const StringId s_oName("Arvenne::GameServices::BreakableRigidBody");
  return s_oName;
}
const StringId& ClothTemplateType() {
  static const StringId s_oName("Arvenne::GameServices::ClothTemplate");
  return s_oName;
}
const StringId& AnimRaceTriggerType() {
  static const StringId s_oName("Tz5AnimRaceTrigger");
  return s_oName;
}
const StringId& SplineAnimatorType() {
  static const StringId s_oName("Tz5SplineAnimator");
  return s_oName;
}

}  // namespace

Tz5RaceManager::Tz5RaceManager() { s_pInstance = this; }

Tz5RaceManager::~Tz5RaceManager() {
  if (s_pInstance == this) s_pInstance = nullptr;
}

Tz5Vehicle* Tz5RaceManager::GetVehicle(int index) const {
  return index >= 0 && index < m_aVehicles.size() ? m_aVehicles[index] : nullptr;
}

bool Tz5RaceManager::IsMainChunk(const Game::LevelChunk* chunk) {
  if (chunk == nullptr) return true;
  const Game::GameEngine* engine = Game::GameEngine::GetInstance();
  if (const Game::ILevelManager* levels = engine != nullptr ? engine->GetLevelManager() : nullptr)
    return levels->IsMainChunk(chunk);
  return chunk->IsMain();
}

// ---- object-stack hooks ---------------------------------------------------------------------

int Tz5RaceManager::OnPostManage(Game::GameContext* context) {
  if (const int result = BaseObject::OnPostManage(context); result != c_iResultOk) return result;
  if (m_iRestartSettleFrames >= c_iRestartSettlePasses) return c_iResultOk;
  const int before = m_iRestartSettleFrames++;
  if (before == c_iRestartSettlePasses - 1) return RestoreDynamicActors();
  return c_iResultOk;
}

int Tz5RaceManager::OnBeginActorLoad(Game::GameContext* context, Game::LevelChunk* chunk) {
  if (const int result = BaseObject::OnBeginActorLoad(context, chunk); result != c_iResultOk) return result;
  m_iMaxVehicleCount = c_iVehicleBudget;
  return c_iResultOk;
}

int Tz5RaceManager::OnLoaded(Game::GameContext* context, Game::LevelChunk* chunk) {
  if (const int result = BaseObject::OnLoaded(context, chunk); result != c_iResultOk) return result;
  if (!IsMainChunk(chunk)) return c_iResultOk;
  m_pRace = Tz5Race::GetCurrentRace();
  return RecordDynamicActors();
}

int Tz5RaceManager::OnBeginUnload(Game::GameContext* context, Game::LevelChunk* chunk) {
  if (const int result = BaseObject::OnBeginUnload(context, chunk); result != c_iResultOk) return result;
  if (!IsMainChunk(chunk)) return c_iResultOk;
  if (m_pRace != nullptr) m_pRace->EnterBaseState();
  m_aVehicles.clear();
  m_pRace = nullptr;
  Tz5Race::SetCurrentRace(nullptr);
  m_aRecordedActors.clear();
  return c_iResultOk;
}

int Tz5RaceManager::OnReady(Game::GameContext* context, Game::LevelChunk* chunk) {
  if (const int result = BaseObject::OnReady(context, chunk); result != c_iResultOk) return result;
  if (IsInEditor(context)) return c_iResultOk;
  ApplyTestLaunchControl();
  if (GetLaunchMode() != c_iLaunchNone) {
    if (const Game::GameEngine* engine = Game::GameEngine::GetInstance())
      SetDayTime(engine->GetStartHours(), engine->GetStartMinutes());
  }
  // The engine's start-stop and environment-settings triggers take their
  // player tests from IsHumanVehicleActor and GetEnvironmentPlayer; the
  // engine has neither trigger yet, so there is nothing to install.
  return c_iResultOk;
}

void Tz5RaceManager::ApplyTestLaunchControl() {
  if (m_pRace == nullptr) return;
  if (m_pRace->IsConfigAI() && !m_aVehicles.empty()) {
    // The editor's AI configuration: the AI takes the player's car only.
    Tz5Vehicle* first = m_aVehicles[0];
    if (first != nullptr && first->GetControl() == Tz5Vehicle::E_CONTROL_HUMAN) SwitchVehicleToAI(first);
    return;
  }
  const int mode = GetLaunchMode();
  if (IsNetworkGameRunning() || (mode != c_iLaunchRaceTest && mode != c_iLaunchAITrainerTest)) return;
  for (Tz5Vehicle* vehicle : m_aVehicles) SwitchVehicleToAI(vehicle);
}

void Tz5RaceManager::SwitchVehicleToAI(Tz5Vehicle* vehicle) {
  if (vehicle == nullptr) return;
  vehicle->SetInRace(true);
  vehicle->SetControl(Tz5Vehicle::E_CONTROL_AI);
  vehicle->SetControlsEnabled(true);
  if (Tz5VirtualController* controller = vehicle->GetVirtualController()) controller->SetEnabled(true);
}

// ---- own operations -------------------------------------------------------------------------

void Tz5RaceManager::SetSinglePlayer() {
  m_iLocalPlayerCount = 1;
  m_iMaxVehicleCount = 1;
}

int Tz5RaceManager::RestartRace() {
  m_iRestartSettleFrames = 0;
  if (m_pRace == nullptr) return c_iResultOk;
  // The GUI layer sits above the racing framework; the game's manager closes
  // its menu around this restart.
  m_pRace->RestartRace();
  if (Game::GameEngine* engine = Game::GameEngine::GetInstance()) engine->EnterGameState(c_iRestartGameState);
  return StopDynamicActors();
}

String Tz5RaceManager::GetSkidMarkTexturePath() const { return String("Data:/Textures/FX/SkidMark.QTX"); }

bool Tz5RaceManager::IsDynamicProp(const GameServices::Actor& actor) const {
  if (!actor.GetStatic() && actor.GetComponent<Tz5Vehicle>() == nullptr &&
      (actor.GetComponent<GameServices::RigidBody>() != nullptr ||
       actor.GetComponent(BreakableRigidBodyType()) != nullptr || actor.GetComponent(ClothTemplateType()) != nullptr))
    return true;
  // Spline spawners are recorded while their runtime flag is clear; the
  // engine has no spawner yet.
  return actor.GetComponent(AnimRaceTriggerType()) != nullptr || actor.GetComponent(SplineAnimatorType()) != nullptr;
}

void Tz5RaceManager::RecordDynamicActor(GameServices::Actor* actor) {
  if (actor == nullptr || actor->IsFrozen()) return;
  if (IsDynamicProp(*actor)) {
    Tz5RecordedActor record;
    record.m_xActor = actor;
    record.m_mLocalTransform = actor->GetLocalMatrix();
    m_aRecordedActors.push_back(record);
  }
  for (GameServices::Actor* child : actor->GetChildrenList()) RecordDynamicActor(child);
}

int Tz5RaceManager::RecordDynamicActors() {
  m_aRecordedActors.clear();
  const Game::LevelChunk* chunk = FindMainLevelChunk();
  GameServices::Actor* root = chunk != nullptr ? chunk->GetActor() : nullptr;
  if (root == nullptr) return c_iResultOk;
  RecordDynamicActor(root);
  return c_iResultOk;
}

int Tz5RaceManager::RestoreDynamicActors() {
  int first = c_iResultOk;
  for (const Tz5RecordedActor& record : m_aRecordedActors) {
    GameServices::Actor* actor = record.m_xActor.Get();
    if (actor == nullptr) continue;
    actor->SetLocalMatrix(record.m_mLocalTransform);
    const int result = actor->Start();
    if (first == c_iResultOk) first = result;
  }
  return first;
}

int Tz5RaceManager::StopDynamicActors() {
  int first = c_iResultOk;
  for (const Tz5RecordedActor& record : m_aRecordedActors) {
    GameServices::Actor* actor = record.m_xActor.Get();
    if (actor == nullptr) continue;
    const int result = actor->Stop();
    if (first == c_iResultOk) first = result;
  }
  return first;
}

void Tz5RaceManager::SetDayTime(int hours, int minutes) {
  // The clock belongs to the level's day-time component, which the engine
  // does not have yet: without one there is no clock to set.
  (void)hours;
  (void)minutes;
}

// ---- the triggers' player tests ----------------------------------------------------------------

bool Tz5RaceManager::IsHumanVehicleActor(GameServices::Actor* actor) {
  const Tz5Vehicle* vehicle = actor != nullptr ? actor->GetComponent<Tz5Vehicle>() : nullptr;
  return vehicle != nullptr && vehicle->GetControl() == Tz5Vehicle::E_CONTROL_HUMAN;
}

uint16_t Tz5RaceManager::GetEnvironmentPlayer(GameServices::Actor* actor, Physics::Shape* shape) {
  if (shape == nullptr || !IsHumanVehicleActor(actor)) return c_uiNoPlayer;
  // The first filter word of a shape is its collision group.
  if (shape->GetFilterData().word0 != c_uiPlayerShapeFilter) return c_uiNoPlayer;
  return actor->GetComponent<Tz5Vehicle>()->GetLocalPlayerIndex();
}

}  // namespace Arvenne::Racing
