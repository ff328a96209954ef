#include "racing/race/race.h"

#include <cfloat>

#include "engine/audio/audio_driver.h"
#include "engine/core/events/core_event_manager.h"
#include "engine/core/log.h"
#include "engine/cvar/menu_debug.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "engine/game/game_state_manager.h"
#include "engine/gameservices/object_factory.h"
#include "engine/graphics/graph_node.h"
#include "engine/math/quaternion.h"
#include "engine/memory/memory.h"
#include "engine/reflection/member_makers.h"
#include "racing/ai/ai_manager.h"
#include "racing/controls/controller.h"
#include "racing/race/catch_up.h"
#include "racing/race/hud_base.h"
#include "racing/race/race_events.h"
#include "racing/race/race_manager.h"
#include "racing/race/race_state.h"
#include "racing/race/race_state_run.h"
#include "racing/race/race_stats.h"
#include "racing/race/race_track.h"
#include "racing/race/start_positions.h"
#include "racing/registration/racing_components.h"
#include "racing/track/track_manager.h"
#include "racing/track/track_part.h"
#include "racing/track/track_trigger.h"
#include "racing/vehicle/vehicle.h"

QV_DEFINE_MEMBER_REGISTRY(Arvenne::Racing::Tz5Race, "Tz5Race", Arvenne::GameServices::Component)
QV_RACING_COMPONENT(Arvenne::Racing::Tz5Race)

namespace Arvenne::Racing {

namespace {

constexpr const char* c_pStateManagerName = "Tz5 Race - State Manager";
constexpr const char* c_pDebugFolder = "Race";
// The spline kind of the targets the race gives its cars ("Path Spline 01").
constexpr int32_t c_iPathSpline01 = 1;

enum LaunchModeIndex : int { E_LAUNCH_LOAD_LEVEL = 1, E_LAUNCH_BAKE_LEVEL = 2, E_LAUNCH_AI_TRAINER_TEST = 6 };

bool IsEditorContext() {
  const Game::GameContext* context = Game::GameContext::GetInstance();
  return context != nullptr && context->IsEditor();
}

int LaunchModeOf(const Game::GameEngine* engine) {
  return engine != nullptr ? engine->GetLaunchMode().GetIndex() : 0;
}

// A level loaded or baked by the tools, or a data build: no race is run.
bool IsToolRun() {
  const Game::GameEngine* engine = Game::GameEngine::GetInstance();
  const int mode = LaunchModeOf(engine);
  return mode == E_LAUNCH_LOAD_LEVEL || mode == E_LAUNCH_BAKE_LEVEL || (engine != nullptr && engine->IsQacLogGen());
}

}  // namespace

void Tz5Race::DeclareMyMembers(Core::MemberMap& map) {
  map.Add(Core::MakeOffsetMember("NbLaps", &Tz5Race::m_iLapCount));
  map.Add(Core::MakeOffsetMember("Race Tracks", &Tz5Race::m_oRaceTracks));
  map.Add(Core::MakeOffsetMember("(Editor) Play Alone", &Tz5Race::m_bPlayAlone));
  map.Add(Core::MakeOffsetMember("(Editor) Config IA", &Tz5Race::m_bConfigAI));
}

Tz5Race::Tz5Race(GameServices::Actor& owner, GameServices::CreationDesc& desc)
    : Component(owner, desc), m_oRaceTracks(&owner) {
  m_iPriority = c_iPriority;
}

Tz5Race::~Tz5Race() {
  if (Core::CoreEventManager* events = Core::CoreEventManager::GetInstance()) events->UnregisterListener(this);
  if (s_pCurrentRace == this) s_pCurrentRace = nullptr;
  // The race manager keeps the level's race between load and unload; a race
  // destroyed before that must not be restarted or sent to its base state.
  if (Tz5RaceManager* manager = Tz5RaceManager::GetInstance(); manager != nullptr && manager->GetRace() == this)
    manager->SetRace(nullptr);
  for (int slot = 0; slot < c_iStateSlots; ++slot) SetState(slot, nullptr);
  delete m_pStateManager;
  m_pStateManager = nullptr;
  m_oRaceTracks.clear();
}

// ---- The current race ------------------------------------------------------------------

void Tz5Race::SetCurrentRace(Tz5Race* race) {
  s_pCurrentRace = race;
  Tz5VehicleRaceStats::SetRaceTimeSource(&Tz5Race::ReadCurrentRaceTime);
}

bool Tz5Race::ReadCurrentRaceTime(int32_t& outRaceTime) {
  if (s_pCurrentRace == nullptr) return false;
  outRaceTime = s_pCurrentRace->GetRaceTime();
  return true;
}

// ---- States ---------------------------------------------------------------------------

Tz5RaceState* Tz5Race::GetState(int slot) const {
  return slot >= 0 && slot < c_iStateSlots ? m_apStates[slot] : nullptr;
}

void Tz5Race::SetState(int slot, Tz5RaceState* state) {
  const bool valid = slot >= 0 && slot < c_iStateSlots;
  Tz5RaceState* old = valid ? m_apStates[slot] : state;
  if (valid) m_apStates[slot] = state;
  if (old == nullptr || (valid && old == state)) return;
  if (m_pStateManager != nullptr) m_pStateManager->RemoveFromStacks(old, false);
  old->Destroy();
  delete old;
}

int Tz5Race::CreateStates() {
  constexpr uint32_t tag = Memory::OT_RacingLib;
  Tz5RaceState* states[] = {
      QV_NEW(tag) Tz5RaceState(E_STATE_BASE, this), QV_NEW(tag) Tz5RaceStateFirstLoad(this),
      QV_NEW(tag) Tz5RaceStateIntro(this),          QV_NEW(tag) Tz5RaceStateRun(this),
      QV_NEW(tag) Tz5RaceStateEnd(this),            QV_NEW(tag) Tz5RaceState(E_STATE_PODIUM, this)};
  for (int slot = 0; slot < static_cast<int>(sizeof(states) / sizeof(states[0])); ++slot) {
    SetState(slot, states[slot]);
    states[slot]->Create();
  }
  return 0;
}

int Tz5Race::TopStateId() const {
  const Game::GameState* top = m_pStateManager != nullptr ? m_pStateManager->GetTop() : nullptr;
  return top != nullptr ? top->GetStateID() : -1;
}

void Tz5Race::EnterStateOfSlot(int slot) {
  if (m_pStateManager == nullptr) return;
  m_pStateManager->PopAllState();
  m_pStateManager->PushNoTransition(GetState(slot));
}

void Tz5Race::EnterFirstLoadState() { EnterStateOfSlot(E_STATE_FIRST_LOAD); }
void Tz5Race::EnterIntroState() { EnterStateOfSlot(E_STATE_INTRO); }
void Tz5Race::EnterPodiumState() { EnterStateOfSlot(E_STATE_PODIUM); }
void Tz5Race::EnterBaseState() { EnterStateOfSlot(E_STATE_BASE); }
void Tz5Race::EnterRunState() { EnterStateOfSlot(E_STATE_RUN); }

void Tz5Race::EndRace() {
  EnterStateOfSlot(E_STATE_END);
  SendRaceAnnouncement(Tz5RaceEvents::RaceEnd());
}

template <class Hook>
int Tz5Race::ForEachState(Hook hook) {
  for (Tz5RaceState* state : m_apStates) {
    if (state == nullptr) continue;
    if (const int result = hook(*state); result != 0) return result;
  }
  return 0;
}

// ---- The race clock ----------------------------------------------------------------------

namespace {
Tz5RaceStateRun* RunStateOf(const Tz5Race& race) {
  return dynamic_cast<Tz5RaceStateRun*>(race.GetState(Tz5Race::E_STATE_RUN));
}
}  // namespace

int32_t Tz5Race::GetRaceTime() const {
  const Tz5RaceStateRun* run = RunStateOf(*this);
  return run != nullptr ? run->GetRaceTime() : 0;
}

int32_t Tz5Race::GetRaceDuration() const {
  const Tz5RaceStateRun* run = RunStateOf(*this);
  return run != nullptr ? run->GetRemainingTime() : 0;
}

void Tz5Race::SetRaceTime(int32_t steps) {
  if (Tz5RaceStateRun* run = RunStateOf(*this)) run->SetStepCount(steps);
}

// ---- Component hooks ----------------------------------------------------------------------

int Tz5Race::PostObjectInit(GameServices::CreationDesc& desc) {
  if (const int result = Component::PostObjectInit(desc); result != 0) return result;
  RegisterCallback(E_CALLBACK_MANAGE);
  RegisterCallback(E_CALLBACK_AFTER_PHYSICS_STEP);
  RegisterCallback(E_CALLBACK_SHIFT);
  if (Core::CoreEventManager* events = Core::CoreEventManager::GetInstance())
    events->RegisterListenerToMultipleChannels(
        this, Core::Bitfield(Core::EventChannelID::evChannelGame_FLAG | Core::EventChannelID::evChannelNetwork_FLAG));
  m_pAudioDriver = Audio::IAudioDriver::s_pAudioDriver;
  if (!IsEditorContext()) {
    m_bPlayAlone = false;
    m_bConfigAI = false;
  }
  m_pCatchUp = nullptr;
  // The network manager keeps no actor list and no terrain asks for
  // predicted positions yet: nothing to register with either.
  if (m_pStateManager == nullptr) m_pStateManager = QV_NEW(Memory::OT_RacingLib) Game::GameStateManager();
  m_pStateManager->SetName(String(c_pStateManagerName));
  return CreateStates();
}

int Tz5Race::Start(Game::GameContext& context) {
  if (const int result = Component::Start(context); result != 0) return result;
  if (context.IsEditor()) return 0;
  if (m_bPlayAlone || m_bConfigAI) {
    if (Tz5RaceManager* manager = Tz5RaceManager::GetInstance()) manager->SetSinglePlayer();
  }
  m_pCatchUp = GetOwner()->GetComponent<Tz5CatchUp>();
  // The driving AI's rubber banding does not exist yet.
  m_pRubberBanding = nullptr;
  if (const int result = ForEachState([](Tz5RaceState& state) { return state.OnRaceStart(); }); result != 0)
    return result;
  if (const int result = SetUpRace(); result != 0) return result;
  if (!IsToolRun()) {
    ResetRace();
    EnterFirstLoadState();
  }
  return 0;
}

int Tz5Race::Stop(Game::GameContext& context) {
  if (context.IsEditor()) return 0;
  if (Core::MenuDebug::IsInitialized()) Core::MenuDebug::Remove(c_pDebugFolder);
  if (m_pStateManager != nullptr) m_pStateManager->PopAllState();
  if (const int result = TearDownRace(); result != 0) return result;
  if (const int result = ForEachState([](Tz5RaceState& state) { return state.OnRaceStop(); }); result != 0)
    return result;
  ResetRace();
  ClearStartTransforms();
  return Component::Stop(context);
}

int Tz5Race::Manage(Game::GameContext& context) {
  if (const int result = Component::Manage(context); result != 0) return result;
  if (context.IsEditor()) return 0;
  if (Tz5TrackManager::GetInstance() == nullptr) return c_iNoTrackManager;
  if (m_pStateManager != nullptr) m_pStateManager->Update(&context);
  return 0;
}

int Tz5Race::AfterPhysicsStep(Game::GameContext& context) {
  if (const int result = Component::AfterPhysicsStep(context); result != 0) return result;
  Tz5RaceState* top =
      m_pStateManager != nullptr ? dynamic_cast<Tz5RaceState*>(m_pStateManager->GetTop()) : nullptr;
  return top != nullptr ? top->AfterPhysicsStep(&context) : 0;
}

void Tz5Race::OnEvent(Core::EventChannelID channel, const Core::Event& event) {
  Component::OnEvent(channel, event);
  Tz5RaceState* top =
      m_pStateManager != nullptr ? dynamic_cast<Tz5RaceState*>(m_pStateManager->GetTop()) : nullptr;
  if (top != nullptr) top->OnRaceEvent(event);
}

int Tz5Race::OnShift(Game::GameContext& context, const Math::Vector3& shift) {
  if (const int result = Component::OnShift(context, shift); result != 0) return result;
  for (Tz5RaceEntrant& entrant : m_aEntrants) {
    for (Math::Matrix34& transform : entrant.m_aStartTransforms) {
      if (transform.IsIdentity()) continue;
      transform.SetTranslation(transform.GetTranslation() - shift);
    }
  }
  return 0;
}

// ---- Race flow ---------------------------------------------------------------------------

bool Tz5Race::IsMainStateRunning() const {
  const Game::GameEngine* engine = Game::GameEngine::GetInstance();
  return engine != nullptr && engine->GetMainState() == Game::GameEngine::E_STATE_READY;
}

void Tz5Race::LaunchRace() { StartRace(); }

void Tz5Race::StartRace() {
  PrepareRace();
  EnterIntroState();
}

void Tz5Race::RestartRace() {
  const int32_t restarts = m_iRestartCount;
  ResetRace();
  m_iRestartCount = restarts + 1;
  StartRace();
}

int Tz5Race::SetUpRace() {
  if (Tz5TrackManager* tracks = Tz5TrackManager::GetInstance()) {
    for (int i = 0; i < GetRaceTrackCount(); ++i) {
      Tz5RaceTrack* raceTrack = GetRaceTrack(i);
      if (raceTrack == nullptr) continue;
      raceTrack->SetTrackIndex(tracks->RegisterTrack(raceTrack->GetRootTrack()));
      Array<float>& distances = raceTrack->GetCheckpointDistances();
      distances.clear();
      const Tz5TrackPart* lap = raceTrack->GetLapPart();
      for (int c = 0; c < raceTrack->GetCheckpointCount(); ++c) {
        const Tz5TrackTrigger* trigger = raceTrack->GetCheckpoint(c);
        if (trigger == nullptr) {
          distances.push_back(0.0f);
          continue;
        }
        const Array<float> occurrences = tracks->GetMarkerOccurrences(trigger->GetMarkerId(), lap, false);
        if (!occurrences.empty()) distances.push_back(occurrences[0]);
      }
    }
    if (GetRaceTrackCount() > 0) PlaceAllVehicles();
  }
  if (const int result = ForEachState([](Tz5RaceState& state) { return state.OnRaceSetUp(); }); result != 0)
    return result;
  // The driving AI takes the race's cars; the camera modes, which would
  // hear of the set-up too, do not exist yet.
  if (Tz5AiMgr* ai = Tz5AiMgr::GetInstance()) ai->OnRaceReady();
  return 0;
}

int Tz5Race::TearDownRace() {
  if (const int result = ForEachState([](Tz5RaceState& state) { return state.OnRaceTearDown(); }); result != 0)
    return result;
  if (Tz5AiMgr* ai = Tz5AiMgr::GetInstance()) ai->DeactivateAll();
  if (Tz5TrackManager* tracks = Tz5TrackManager::GetInstance()) {
    for (int i = 0; i < GetRaceTrackCount(); ++i) {
      Tz5RaceTrack* raceTrack = GetRaceTrack(i);
      if (raceTrack == nullptr || raceTrack->GetTrackIndex() < 0) continue;
      tracks->UnregisterTrack(raceTrack->GetTrackIndex());
      // The slot may serve another track from now on.
      raceTrack->SetTrackIndex(-1);
    }
    ReleaseAllVehicles();
  }
  m_pCatchUp = nullptr;
  m_pRubberBanding = nullptr;
  return 0;
}

void Tz5Race::ResetRace() {
  for (int k = 0; k < c_iMaxEntrants; ++k) {
    m_aEntrants[k].m_iCurrentTransform = 0;
    m_apStatsByEntrant[k] = nullptr;
    m_apRanking[k] = nullptr;
  }
  if (Tz5HudBase* hud = Tz5HudBase::GetInstance()) hud->OnRaceReset();
  m_iEntrantCount = 0;
  m_iRestartCount = 0;
  m_fShiftLookAhead = c_fDefaultShiftLookAhead;
  SendRaceAnnouncement(Tz5RaceEvents::RaceReset());
}

void Tz5Race::ClearStartTransforms() {
  for (Tz5RaceEntrant& entrant : m_aEntrants) {
    entrant.m_iCurrentTransform = 0;
    entrant.m_aStartTransforms.clear();
  }
}

void Tz5Race::PrepareRace() {
  Tz5TrackManager* tracks = Tz5TrackManager::GetInstance();
  if (IsToolRun() || tracks == nullptr) return;
  for (int i = 0; i < GetRaceTrackCount(); ++i) {
    Tz5RaceTrack* raceTrack = GetRaceTrack(i);
    if (raceTrack == nullptr) continue;
    if (Tz5TrackPart* lap = raceTrack->GetLapPart()) lap->SetTimes(m_iLapCount);
  }
  for (int i = 0; i < GetRaceTrackCount(); ++i) {
    const Tz5RaceTrack* raceTrack = GetRaceTrack(i);
    if (raceTrack != nullptr && raceTrack->GetTrackIndex() >= 0) tracks->ResetTargets(raceTrack->GetTrackIndex());
  }
  Tz5RaceManager* manager = Tz5RaceManager::GetInstance();
  const int vehicleCount = manager != nullptr ? manager->GetVehicleCount() : 0;
  if (vehicleCount > c_iMaxEntrants)
    QV_LOG_WARNING(Core::LOG_COMMON, "Tz5Race::PrepareRace", "%d cars for %d entrant slots: the last %d do not race",
                   vehicleCount, c_iMaxEntrants, vehicleCount - c_iMaxEntrants);
  const int entrants = vehicleCount < c_iMaxEntrants ? vehicleCount : c_iMaxEntrants;
  for (int k = 0; k < entrants; ++k) {
    Tz5Vehicle* vehicle = manager->GetVehicle(k);
    if (vehicle == nullptr) continue;
    Tz5VehicleRaceStats* stats = vehicle->GetRaceStats();
    vehicle->SetEntrantIndex(k);
    m_apStatsByEntrant[k] = stats;
    m_apRanking[k] = stats;
    if (stats != nullptr) stats->ResetForRace();
    vehicle->ResetRaceState();
    vehicle->SetWaitingForStart(true);

    bool placed = false;
    Tz5RaceEntrant& entrant = m_aEntrants[k];
    if (vehicle->HasPhysicActor() && !entrant.m_aStartTransforms.empty()) {
      entrant.m_iCurrentTransform = 0;
      const Math::Matrix34& start = entrant.m_aStartTransforms[0];
      const Math::Vector3 position = start.GetTranslation();
      const Math::Quaternion rotation(start);
      vehicle->SetRespawnPose(position, rotation);
      if (vehicle->GetControl() == Tz5Vehicle::E_CONTROL_NETWORK)
        vehicle->Teleport(position, rotation, 0.0f);
      else
        vehicle->Respawn();
      Graphics::GraphNode::UpdateHierarchy(vehicle->GetOwner()->GetNode());
      placed = !start.IsIdentity();
    }
    if (vehicle->GetKindValue() == 0) {
      vehicle->SetControlsEnabled(false);
      if (Tz5HumanController* human = vehicle->GetOwner()->GetComponent<Tz5HumanController>()) {
        human->Reset();
        human->SetEnabled(true);
      }
    }
    vehicle->SetPhysicsDisabled(!placed, true);
    tracks->SetTargetStartDelay(vehicle->GetTrackFollower(), FLT_MAX);
  }
  m_iEntrantCount = entrants;
  // The driving AI's manager, which would hear of it, does not exist yet.
  SendRaceAnnouncement(Tz5RaceEvents::RacePrepared());
}

// ---- Placement ---------------------------------------------------------------------------

void Tz5Race::PlaceAllVehicles() {
  Tz5RaceManager* manager = Tz5RaceManager::GetInstance();
  if (manager == nullptr) return;
  for (int i = 0; i < manager->GetVehicleCount(); ++i) PlaceVehicleOnTrack(manager->GetVehicle(i), 0);
}

void Tz5Race::PlaceVehicleOnTrack(Tz5Vehicle* vehicle, int raceTrackIndex) {
  Tz5TrackManager* tracks = Tz5TrackManager::GetInstance();
  if (tracks == nullptr || vehicle == nullptr || raceTrackIndex < 0 || raceTrackIndex >= GetRaceTrackCount()) return;
  Tz5RaceTrack* raceTrack = GetRaceTrack(raceTrackIndex);
  if (raceTrack == nullptr || raceTrack->GetTrackIndex() < 0) return;
  const int k = vehicle->GetEntrantIndex();
  if (k < 0 || k >= c_iMaxEntrants) {
    // Only the first 50 cars of the list race; the others have no slot.
    QV_LOG_WARNING(Core::LOG_COMMON, "Tz5Race::PlaceVehicleOnTrack", "Car %s has no entrant slot (index %d)",
                   vehicle->GetOwner()->GetName().c_str(), k);
    return;
  }
  Tz5VehicleRaceStats* stats = vehicle->GetRaceStats();
  const Game::GameEngine* engine = Game::GameEngine::GetInstance();
  if (LaunchModeOf(engine) == E_LAUNCH_AI_TRAINER_TEST && vehicle->GetTrackFollower() >= 0) {
    tracks->ReleaseTarget(vehicle->GetTrackFollower());
    vehicle->SetTrackFollower(-1);
    if (stats != nullptr) stats->SetRaceTrackIndex(-1);
  }
  Tz5RaceEntrant& entrant = m_aEntrants[k];
  if (entrant.m_aStartTransforms.empty() && stats != nullptr) {
    if (Tz5RaceStartingGrid* grid = raceTrack->GetStartingGrid()) {
      Tz5RaceStartingGrid::FillStartTransforms(grid, stats->GetStartOrder(), entrant.m_aStartTransforms);
      entrant.m_iCurrentTransform = 0;
    }
  }
  const Math::Matrix34 placement =
      entrant.m_aStartTransforms.empty() ? Math::Matrix34(0.0f, 0.0f, 0.0f) : entrant.m_aStartTransforms.back();
  if (vehicle->GetTrackFollower() < 0 && stats != nullptr) {
    const int32_t target = tracks->CreateTarget(vehicle->GetOwner(), raceTrack->GetTrackIndex(), placement,
                                                raceTrack->GetStartPart(), -1.0f);
    vehicle->SetTrackFollower(target);
    stats->SetRaceTrackIndex(raceTrackIndex);
    tracks->SetTargetSplineKind(target, c_iPathSpline01);
  }
}

void Tz5Race::ReleaseVehicleFromTrack(Tz5Vehicle* vehicle) {
  if (vehicle == nullptr) return;
  Tz5VehicleRaceStats* stats = vehicle->GetRaceStats();
  if (stats == nullptr || stats->GetRaceTrackIndex() < 0) return;
  if (vehicle->GetTrackFollower() >= 0) {
    if (Tz5TrackManager* tracks = Tz5TrackManager::GetInstance()) tracks->ReleaseTarget(vehicle->GetTrackFollower());
  }
  vehicle->SetTrackFollower(-1);
  stats->SetRaceTrackIndex(-1);
}

void Tz5Race::ReleaseAllVehicles() {
  if (Tz5TrackManager::GetInstance() == nullptr) return;
  if (Tz5RaceManager* manager = Tz5RaceManager::GetInstance()) {
    for (int i = 0; i < manager->GetVehicleCount(); ++i) ReleaseVehicleFromTrack(manager->GetVehicle(i));
  }
  ClearStartTransforms();
  for (int i = 0; i < GetRaceTrackCount(); ++i) {
    if (Tz5RaceTrack* raceTrack = GetRaceTrack(i)) raceTrack->ResetStartPositions();
  }
}

}  // namespace Arvenne::Racing
