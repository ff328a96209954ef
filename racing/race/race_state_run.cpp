#include "racing/race/race_state_run.h"

#include <charconv>
#include <cmath>

#include "engine/core/events/event.h"
#include "engine/core/variant.h"
#include "engine/game/game_engine.h"
#include "engine/game/network_manager.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/physics/physics_manager.h"
#include "engine/memory/memory.h"
#include "racing/ai/ai_manager.h"
#include "racing/race/catch_up.h"
#include "racing/race/hud_base.h"
#include "racing/race/race.h"
#include "racing/race/race_events.h"
#include "racing/race/race_manager.h"
#include "racing/race/race_stats.h"
#include "racing/race/race_track.h"
#include "racing/race/run_states.h"
#include "racing/track/track_manager.h"
#include "racing/vehicle/vehicle.h"
#include "racing/vehicle/vehicle_physic_editor.h"

namespace Arvenne::Racing {

namespace {

constexpr int c_iLaunchModePathTest = 4;

// The double a float step length was written as: the shortest decimal that
// reads back as the same float (0.01f gives 0.01, not 0.0099999998), so that
// 100 steps of a 100 Hz clock make a second.
double WidenStep(float step) {
  char text[32];
  const auto written = std::to_chars(text, text + sizeof(text), step);
  double widened = step;
  if (written.ec == std::errc()) std::from_chars(text, written.ptr, widened);
  return widened;
}

// The race manager's car of that identifier; null without a manager.
Tz5Vehicle* FindVehicle(int32_t identifier) {
  Tz5RaceManager* manager = Tz5RaceManager::GetInstance();
  return manager != nullptr ? manager->GetVehicleById(identifier) : nullptr;
}

// The racing vehicle of the actor a track notification is about.
Tz5Vehicle* VehicleOf(GameServices::Actor* actor) {
  return actor != nullptr ? actor->GetComponent<Tz5Vehicle>() : nullptr;
}

// A car of a player: one on this machine, or one whose player slot (its
// identifier) a peer occupies.
bool IsOfPlayer(const Tz5Vehicle& vehicle) {
  if (Tz5RunState::IsLocal(&vehicle)) return true;
  const Game::NetworkManager* network = Game::NetworkManager::GetInstance();
  return network != nullptr && network->SlotIsOccupied(vehicle.GetIdentifier());
}

int32_t SaturatedSum(int32_t a, int32_t b) {
  const int64_t sum = int64_t(a) + int64_t(b);
  if (sum > INT32_MAX) return INT32_MAX;
  if (sum < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(sum);
}

}  // namespace

Tz5RaceStateRun::Tz5RaceStateRun(Tz5Race* race) : Tz5RaceState(c_iRun, race) { SetName("Tz5 Race State - Run"); }

Tz5RaceStateRun::~Tz5RaceStateRun() {
  StopTrackListening();
  // Each sub-state leaves the manager's stacks before it is deleted, so the
  // manager never holds a pointer to a deleted state.
  for (Tz5RunState*& state : m_apRunStates) {
    if (state == nullptr) continue;
    if (m_pRunStateManager != nullptr) m_pRunStateManager->RemoveFromStacks(state, false);
    state->Destroy();
    delete state;
    state = nullptr;
  }
  delete m_pRunStateManager;
  m_pRunStateManager = nullptr;
}

int Tz5RaceStateRun::Create() {
  if (const int result = GameState::Create(); result != 0) return result;
  // Made once: a second Create would orphan the sub-states already made.
  if (m_pRunStateManager != nullptr) return 0;
  m_pRunStateManager = QV_NEW(Memory::OT_RacingLib) Game::GameStateManager();
  m_pRunStateManager->SetName("Tz5 Race - Run State Manager");
  return CreateRunStates();
}

void Tz5RaceStateRun::OnPush() {
  GameState::OnPush();
  if (GetRace() == nullptr) return;
  m_iStepCount = 0;
  m_iRaceTime = 0;
  m_iFinishDeadline = c_iNoDeadline;
  if (Tz5HudBase* hud = Tz5HudBase::GetInstance()) hud->OnRaceRun();
  EnterStartSequence();
}

void Tz5RaceStateRun::OnPop() {
  if (m_pRunStateManager != nullptr) m_pRunStateManager->PopAllState();
  GameState::OnPop();
}

// ---- the run sub-states -------------------------------------------------------------------------

Tz5RunState* Tz5RaceStateRun::GetRunState(int id) const {
  return id >= 0 && id < c_iRunStateCount ? m_apRunStates[id] : nullptr;
}

Tz5RunState* Tz5RaceStateRun::GetTopRunState() const {
  if (m_pRunStateManager == nullptr) return nullptr;
  const Game::GameState* top = m_pRunStateManager->GetTop();
  if (top == nullptr) return nullptr;
  for (Tz5RunState* state : m_apRunStates) {
    if (state != nullptr && state == top) return state;
  }
  return nullptr;
}

template <class Hook>
int Tz5RaceStateRun::ForEachRunState(Hook hook) {
  for (Tz5RunState* state : m_apRunStates) {
    if (state == nullptr) continue;
    if (const int result = hook(*state); result != 0) return result;
  }
  return 0;
}

int Tz5RaceStateRun::OnRaceStart() {
  return ForEachRunState([](Tz5RunState& state) { return state.OnRaceStart(); });
}

int Tz5RaceStateRun::OnRaceSetUp() {
  RegisterTrackNotifications(true);
  return ForEachRunState([](Tz5RunState& state) { return state.OnRaceSetUp(); });
}

int Tz5RaceStateRun::OnRaceTearDown() {
  if (const int result = ForEachRunState([](Tz5RunState& state) { return state.OnRaceTearDown(); }); result != 0) {
    return result;
  }
  RegisterTrackNotifications(false);
  return 0;
}

int Tz5RaceStateRun::OnRaceStop() {
  return ForEachRunState([](Tz5RunState& state) { return state.OnRaceStop(); });
}

// ---- the clock -----------------------------------------------------------------------------------

int32_t Tz5RaceStateRun::ComputeRaceTime(int32_t steps, float stepSeconds) {
  if (!std::isfinite(stepSeconds)) return 0;
  const double milliseconds = double(steps) * WidenStep(stepSeconds) * 1000.0;
  const double magnitude = std::trunc(std::fabs(milliseconds) + c_dClockTolerance);
  if (magnitude >= double(INT32_MAX)) return milliseconds < 0.0 ? INT32_MIN : INT32_MAX;
  const int32_t whole = static_cast<int32_t>(magnitude);
  return milliseconds < 0.0 ? -whole : whole;
}

void Tz5RaceStateRun::UpdateRaceTime() {
  // Without a physics manager the clock counts steps of the default rate.
  const GameServices::PhysicsManager* physics = GameServices::PhysicsManager::GetInstance();
  const float step = physics != nullptr ? physics->GetFixedStep() : GameServices::PhysicsManager::c_f120HzStep;
  m_iRaceTime = ComputeRaceTime(m_iStepCount, step);
}

void Tz5RaceStateRun::SetStepCount(int32_t steps) {
  m_iStepCount = steps;
  UpdateRaceTime();
}

int32_t Tz5RaceStateRun::GetRemainingTime() const {
  if (m_iFinishDeadline == c_iNoDeadline) return c_iNoDeadline;
  return SaturatedSum(m_iFinishDeadline, m_iRaceTime == INT32_MIN ? INT32_MAX : -m_iRaceTime);
}

int Tz5RaceStateRun::AfterPhysicsStep(Game::GameContext* context) {
  if (Tz5RunState* top = GetTopRunState()) {
    if (const int result = top->AfterPhysicsStep(context); result != 0) return result;
  }
  if (m_iStepCount < INT32_MAX) ++m_iStepCount;
  return 0;
}

// ---- the frame -----------------------------------------------------------------------------------

void Tz5RaceStateRun::Update(Game::GameContext* context) {
  Tz5Race* race = GetRace();
  if (race == nullptr) return;
  const Game::GameEngine* engine = Game::GameEngine::GetInstance();
  if (engine != nullptr && engine->GetLaunchMode().GetIndex() == c_iLaunchModePathTest) return;

  UpdateRaceTime();
  race->UpdateShiftReferencePoint();

  // Catch-up (rubber banding belongs to the driving AI, absent so far).
  Tz5VehicleRaceStats* const* statsByEntrant = race->GetStatsByEntrant();
  Tz5CatchUp* catchUp = race->GetCatchUp();
  if (catchUp != nullptr && !catchUp->IsActive()) catchUp = nullptr;
  if (catchUp != nullptr) {
    catchUp->ComputeSpread(statsByEntrant);
    catchUp->UpdateStep();
  }

  for (int i = 0; i < c_iMaxEntrants; ++i) {
    Tz5VehicleRaceStats* stats = statsByEntrant[i];
    if (stats == nullptr) continue;
    stats->SetDistances(race->GetEntrantDistance(stats, false), race->GetEntrantDistance(stats, true),
                        race->GetEntrantPlayableDistance(stats), race->GetEntrantRemainingDistance(stats, false),
                        race->GetEntrantPlayableRemainingDistance(stats));
    Tz5Vehicle* vehicle = stats->GetVehicle();
    if (catchUp != nullptr && vehicle != nullptr && !vehicle->IsHumanDriven()) {
      catchUp->ApplyHandicap(vehicle, stats->GetPlayableRemainingDistance());
    }
  }

  if (m_pRunStateManager != nullptr) m_pRunStateManager->Update(context);

  ManageVehicleRespawns();
  ManageFinishDeadline();
  ManageVehicleEndRace();
  UpdatePositions();

  for (int i = 0; i < c_iMaxEntrants; ++i) {
    if (statsByEntrant[i] != nullptr && !statsByEntrant[i]->IsFinished()) return;
  }
  race->EndRace();
}

// ---- track notifications -------------------------------------------------------------------------

void Tz5RaceStateRun::RegisterTrackNotifications(bool registering) {
  // A second registration does not listen twice.
  StopTrackListening();
  if (!registering) return;
  Tz5Race* race = GetRace();
  Tz5TrackManager* tracks = Tz5TrackManager::GetInstance();
  if (race == nullptr || tracks == nullptr) return;
  for (int t = 0; t < race->GetRaceTrackCount(); ++t) {
    const Tz5RaceTrack* raceTrack = race->GetRaceTrack(t);
    if (raceTrack == nullptr) continue;
    if (const Tz5TrackPart* lap = raceTrack->GetLapPart()) {
      tracks->AddTargetPartListener(this, lap, &Tz5RaceStateRun::OnLapTrackPartNotification);
      m_aTrackListening.push_back({lap, E_LISTEN_LAP});
      for (int c = 0; c < raceTrack->GetCheckpointCount(); ++c) {
        const Tz5TrackTrigger* trigger = raceTrack->GetCheckpoint(c);
        if (trigger == nullptr) continue;
        tracks->AddTargetElementListener(this, trigger, &Tz5RaceStateRun::OnTrackTriggerNotification);
        m_aTrackListening.push_back({trigger, E_LISTEN_CHECKPOINT});
      }
    }
    for (int a = 0; a < raceTrack->GetAdditionalPartCount(); ++a) {
      const Tz5TrackPart* part = raceTrack->GetAdditionalPart(a);
      if (part == nullptr) continue;
      tracks->AddTargetPartListener(this, part, &Tz5RaceStateRun::OnAdditionalTrackPartNotification);
      m_aTrackListening.push_back({part, E_LISTEN_ADDITIONAL});
    }
  }
}

void Tz5RaceStateRun::StopTrackListening() {
  Tz5TrackManager* tracks = Tz5TrackManager::GetInstance();
  if (tracks != nullptr) {
    // The keys are only compared: a part or trigger gone since is no harm.
    for (const TrackListening& listening : m_aTrackListening) {
      switch (listening.m_eKind) {
        case E_LISTEN_LAP:
          tracks->RemoveTargetPartListener(this, static_cast<const Tz5TrackPart*>(listening.m_pKey),
                                           &Tz5RaceStateRun::OnLapTrackPartNotification);
          break;
        case E_LISTEN_CHECKPOINT:
          tracks->RemoveTargetElementListener(this, static_cast<const Tz5TrackTrigger*>(listening.m_pKey),
                                              &Tz5RaceStateRun::OnTrackTriggerNotification);
          break;
        case E_LISTEN_ADDITIONAL:
          tracks->RemoveTargetPartListener(this, static_cast<const Tz5TrackPart*>(listening.m_pKey),
                                           &Tz5RaceStateRun::OnAdditionalTrackPartNotification);
          break;
      }
    }
  }
  m_aTrackListening.clear();
}

namespace {

// Sends a race event about `vehicle` from the race's actor to every peer.
void SendAbout(Tz5Race& race, Tz5Vehicle& vehicle, Core::Event& event) {
  event.SetOrigin(__FILE__, __func__, __LINE__);
  SendRaceNetworkEvent(race.GetOwner(), vehicle.GetOwner(), event);
}

// The race track a car's statistics run on; null, and `inRange` false, when
// the car has no statistics or their index names no race track of the race.
Tz5RaceTrack* RaceTrackOf(Tz5Race& race, const Tz5Vehicle& vehicle, bool& inRange) {
  const Tz5VehicleRaceStats* stats = vehicle.GetRaceStats();
  const int32_t index = stats != nullptr ? stats->GetRaceTrackIndex() : -1;
  inRange = index >= 0 && index < race.GetRaceTrackCount();
  return inRange ? race.GetRaceTrack(index) : nullptr;
}

}  // namespace

void Tz5RaceStateRun::OnLapTrackPartNotification(const Tz5TrackTargetPartEvent& event) {
  Tz5Race* race = GetRace();
  Tz5Vehicle* vehicle = VehicleOf(event.m_pObject);
  if (race == nullptr || vehicle == nullptr || vehicle->GetRaceStats() == nullptr) return;
  Core::Event lap(&Tz5RaceEvents::LapTrackPart());
  lap.SetParam(0, Core::Variant(int(event.m_iCode)));
  lap.SetParam(1, Core::Variant(vehicle->GetIdentifier()));
  lap.SetParam(2, Core::Variant(int(m_iRaceTime)));
  SendAbout(*race, *vehicle, lap);
}

void Tz5RaceStateRun::OnTrackTriggerNotification(const Tz5TrackTargetElementEvent& event) {
  Tz5Race* race = GetRace();
  Tz5Vehicle* vehicle = VehicleOf(event.m_pObject);
  if (race == nullptr || vehicle == nullptr) return;
  bool inRange = false;
  const Tz5RaceTrack* raceTrack = RaceTrackOf(*race, *vehicle, inRange);
  if (!inRange) return;
  // A trigger the race track does not list counts as its first checkpoint.
  const int found = raceTrack != nullptr ? raceTrack->FindCheckpoint(event.m_pElement) : -1;
  Core::Event trigger(&Tz5RaceEvents::TrackTrigger());
  trigger.SetParam(0, Core::Variant(found >= 0 ? found : 0));
  trigger.SetParam(1, Core::Variant(event.m_iDirection != 0));
  trigger.SetParam(2, Core::Variant(vehicle->GetIdentifier()));
  trigger.SetParam(3, Core::Variant(int(m_iRaceTime)));
  SendAbout(*race, *vehicle, trigger);
}

void Tz5RaceStateRun::OnAdditionalTrackPartNotification(const Tz5TrackTargetPartEvent& event) {
  Tz5Race* race = GetRace();
  Tz5Vehicle* vehicle = VehicleOf(event.m_pObject);
  if (race == nullptr || vehicle == nullptr) return;
  bool inRange = false;
  const Tz5RaceTrack* raceTrack = RaceTrackOf(*race, *vehicle, inRange);
  if (raceTrack == nullptr) return;
  const int index = raceTrack->FindAdditionalPart(event.m_pPart);
  if (index < 0) return;
  Core::Event additional(&Tz5RaceEvents::AdditionalTrackPart());
  additional.SetParam(0, Core::Variant(int(event.m_iCode)));
  additional.SetParam(1, Core::Variant(vehicle->GetIdentifier()));
  additional.SetParam(2, Core::Variant(int(m_iRaceTime)));
  additional.SetParam(3, Core::Variant(index));
  SendAbout(*race, *vehicle, additional);
}

// ---- race events ---------------------------------------------------------------------------------

void Tz5RaceStateRun::OnRaceEvent(const Core::Event& event) {
  if (Tz5RaceEvents::Is(event, Tz5RaceEvents::LapTrackPart())) {
    if (Tz5Vehicle* vehicle = FindVehicle(event.GetParam(1).GetInt())) {
      Tz5VehicleRaceStats* stats = vehicle->GetRaceStats();
      if (stats == nullptr) return;
      const int32_t t = event.GetParam(2).GetInt();
      switch (event.GetParam(0).GetInt()) {
        case E_PART_ENTERED_AT_START:
          OnVehicleLapStart(stats, false, t);
          break;
        case E_PART_PASSED_AGAIN_FORWARD:
          OnVehicleLapEnd(stats, false, t);
          OnVehicleLapStart(stats, false, t);
          break;
        case E_PART_LEFT_AT_START:
          OnVehicleLapStart(stats, true, t);
          break;
        case E_PART_ENTERED_AT_END:
          OnVehicleLapEnd(stats, true, t);
          break;
        case E_PART_PASSED_AGAIN_BACKWARD:
          OnVehicleLapStart(stats, true, t);
          OnVehicleLapEnd(stats, true, t);
          break;
        default:
          OnVehicleLapEnd(stats, false, t);
          break;
      }
    }
  } else if (Tz5RaceEvents::Is(event, Tz5RaceEvents::TrackTrigger())) {
    if (Tz5Vehicle* vehicle = FindVehicle(event.GetParam(2).GetInt())) {
      Tz5VehicleRaceStats* stats = vehicle->GetRaceStats();
      if (stats == nullptr) return;
      OnVehicleCheckpoint(stats, event.GetParam(0).GetInt(), event.GetParam(1).GetBool(), event.GetParam(3).GetInt());
    }
  } else if (Tz5RaceEvents::Is(event, Tz5RaceEvents::ForceStartFirstLap())) {
    if (Tz5Vehicle* vehicle = FindVehicle(event.GetParam(0).GetInt())) {
      OnVehicleForceStartFirstLap(vehicle->GetRaceStats(), event.GetParam(1).GetInt());
    }
  } else if (Tz5RaceEvents::Is(event, Tz5RaceEvents::GiveUp())) {
    if (Tz5Vehicle* vehicle = FindVehicle(event.GetParam(0).GetInt())) {
      if (Tz5VehicleRaceStats* stats = vehicle->GetRaceStats()) stats->SetGivenUp(true);
    }
  }
  if (Tz5RunState* top = GetTopRunState()) top->OnRaceEvent(event);
}

void Tz5RaceStateRun::OnVehicleForceStartFirstLap(Tz5VehicleRaceStats* stats, int32_t raceTime) {
  if (stats == nullptr || GetRace() == nullptr) return;
  stats->ForceStartFirstLap(raceTime);
  OnVehicleFirstLapStarted(stats->GetVehicle());
}

void Tz5RaceStateRun::OnVehicleLapStart(Tz5VehicleRaceStats* stats, bool backward, int32_t raceTime) {
  if (stats == nullptr || GetRace() == nullptr) return;
  const int before = stats->GetLapRecords().size();
  stats->OnLapStart(raceTime, backward);
  if (before == 0 && stats->GetLapRecords().size() > 0) OnVehicleFirstLapStarted(stats->GetVehicle());
}

void Tz5RaceStateRun::OnVehicleLapEnd(Tz5VehicleRaceStats* stats, bool backward, int32_t raceTime) {
  if (stats == nullptr || GetRace() == nullptr) return;
  stats->OnLapEnd(raceTime, backward);
}

void Tz5RaceStateRun::OnVehicleCheckpoint(Tz5VehicleRaceStats* stats, int checkpoint, bool backward,
                                          int32_t raceTime) {
  if (stats == nullptr || GetRace() == nullptr) return;
  stats->OnCheckpoint(raceTime, checkpoint, backward);
}

// ---- respawns, ranking, finishing ------------------------------------------------------------------

void Tz5RaceStateRun::ManageVehicleRespawns() {
  Tz5Race* race = GetRace();
  if (race == nullptr) return;
  if (const Tz5VehiclePhysicEditor* editor = Tz5VehiclePhysicEditor::GetInstance()) {
    if (editor->IsHoldingLostVehicleRespawn()) return;
  }
  const Tz5TrackManager* tracks = Tz5TrackManager::GetInstance();
  if (tracks == nullptr) return;
  Tz5VehicleRaceStats* const* statsByEntrant = race->GetStatsByEntrant();
  for (int i = 0; i < c_iMaxEntrants; ++i) {
    const Tz5VehicleRaceStats* stats = statsByEntrant[i];
    if (stats == nullptr || stats->IsFinished()) continue;
    Tz5Vehicle* vehicle = stats->GetVehicle();
    if (vehicle == nullptr || vehicle->GetTrackFollower() < 0) continue;
    bool lost = false;
    if (tracks->IsTargetLost(vehicle->GetTrackFollower(), lost) && lost) vehicle->RespawnOnTrack(0.0f);
  }
}

void Tz5RaceStateRun::UpdatePositions() {
  Tz5Race* race = GetRace();
  if (race == nullptr) return;
  Tz5VehicleRaceStats* const* statsByEntrant = race->GetStatsByEntrant();
  Tz5VehicleRaceStats** ranking = race->GetRanking();
  int count = 0;
  for (int i = 0; i < c_iMaxEntrants; ++i) count += statsByEntrant[i] != nullptr ? 1 : 0;

  // The sort starts from the last frame's ranking when it still holds exactly
  // these entrants, so that a ranking that barely changes between frames
  // costs one pass whatever the entrant order; otherwise from entrant order.
  // Each entry's entrant slot goes with it, for ties.
  int entrantOf[c_iMaxEntrants];
  bool seen[c_iMaxEntrants] = {};
  bool keep = true;
  for (int p = 0; p < count && keep; ++p) {
    const Tz5VehicleRaceStats* stats = ranking[p];
    const Tz5Vehicle* vehicle = stats != nullptr ? stats->GetVehicle() : nullptr;
    const int k = vehicle != nullptr ? vehicle->GetEntrantIndex() : -1;
    keep = k >= 0 && k < c_iMaxEntrants && !seen[k] && statsByEntrant[k] == stats;
    if (keep) {
      seen[k] = true;
      entrantOf[p] = k;
    }
  }
  if (!keep) {
    count = 0;
    for (int i = 0; i < c_iMaxEntrants; ++i) {
      if (statsByEntrant[i] == nullptr) continue;
      entrantOf[count] = i;
      ranking[count++] = statsByEntrant[i];
    }
  }
  for (int i = count; i < c_iMaxEntrants; ++i) ranking[i] = nullptr;

  // An insertion sort, equal entrants in entrant order: the same ranking as a
  // stable sort from entrant order, whatever order it starts from. A
  // comparator that is no order still ends in bounds, and the frame
  // allocates nothing.
  if (const Tz5Race::RankingComparator compare = race->GetRankingComparator()) {
    for (int i = 1; i < count; ++i) {
      Tz5VehicleRaceStats* moving = ranking[i];
      const int entrant = entrantOf[i];
      int j = i;
      for (; j > 0; --j) {
        const int order = compare(&moving, &ranking[j - 1]);
        if (order > 0 || (order == 0 && entrant > entrantOf[j - 1])) break;
        ranking[j] = ranking[j - 1];
        entrantOf[j] = entrantOf[j - 1];
      }
      ranking[j] = moving;
      entrantOf[j] = entrant;
    }
  }

  for (int p = 0; p < count; ++p) {
    Tz5VehicleRaceStats* stats = ranking[p];
    stats->SetPosition(p);
    const Tz5VehicleRaceStats* ahead = ranking[p == 0 ? count - 1 : p - 1];
    const Tz5VehicleRaceStats* behind = ranking[p == count - 1 ? 0 : p + 1];
    stats->SetNeighbours(ahead->GetVehicle(), behind->GetVehicle());
  }
}

void Tz5RaceStateRun::ManageFinishDeadline() {
  Tz5Race* race = GetRace();
  if (race == nullptr) return;
  Tz5VehicleRaceStats* const* statsByEntrant = race->GetStatsByEntrant();
  if (m_iFinishDeadline == c_iNoDeadline) {
    bool anyFinished = false;
    bool anyRacing = false;
    for (int i = 0; i < c_iMaxEntrants; ++i) {
      const Tz5VehicleRaceStats* stats = statsByEntrant[i];
      if (stats == nullptr || stats->IsGivenUp()) continue;
      const Tz5Vehicle* vehicle = stats->GetVehicle();
      if (vehicle == nullptr || !IsOfPlayer(*vehicle)) continue;
      (stats->IsFinished() ? anyFinished : anyRacing) = true;
    }
    if (anyFinished && anyRacing) m_iFinishDeadline = SaturatedSum(m_iRaceTime, m_iFinishGrace);
  }
  if (m_iFinishDeadline == c_iNoDeadline || m_iRaceTime < m_iFinishDeadline) return;
  for (int i = 0; i < c_iMaxEntrants; ++i) {
    Tz5VehicleRaceStats* stats = statsByEntrant[i];
    if (stats == nullptr || stats->IsFinished()) continue;
    const Tz5Vehicle* vehicle = stats->GetVehicle();
    if (vehicle != nullptr && vehicle->GetControl() != Tz5Vehicle::E_CONTROL_NETWORK) stats->SetGivenUp(true);
  }
}

void Tz5RaceStateRun::ManageVehicleEndRace() {
  Tz5Race* race = GetRace();
  if (race == nullptr) return;
  Tz5VehicleRaceStats* const* statsByEntrant = race->GetStatsByEntrant();
  // In a network game the entrant of a seat nobody holds (a peer who left)
  // gives up. Seat i is entrant i; there are no more entrants than 50, so a
  // session of more seats ends the scan there.
  if (const Game::NetworkManager* network = Game::NetworkManager::GetInstance();
      network != nullptr && network->IsNetworkAlive()) {
    const int seats = network->GetMaxPlayerSlots();
    for (int seat = 0; seat < seats && seat < c_iMaxEntrants; ++seat) {
      Tz5VehicleRaceStats* stats = statsByEntrant[seat];
      if (stats != nullptr && !stats->IsGivenUp() && !network->SlotIsOccupied(seat)) stats->SetGivenUp(true);
    }
  }
  const int32_t lapCount = race->GetLapCount();
  for (int i = 0; i < c_iMaxEntrants; ++i) {
    Tz5VehicleRaceStats* stats = statsByEntrant[i];
    if (stats == nullptr || stats->IsFinished()) continue;
    const bool lapsDone = lapCount > 0 && stats->GetCurrentLap() >= lapCount;
    if (!lapsDone && !stats->IsGivenUp()) continue;
    Tz5Vehicle* vehicle = stats->GetVehicle();
    FinishVehicleRace(vehicle);
    if (vehicle != nullptr && stats->IsGivenUp()) {
      Core::Event giveUp(&Tz5RaceEvents::GiveUp());
      giveUp.SetParam(0, Core::Variant(vehicle->GetIdentifier()));
      SendAbout(*race, *vehicle, giveUp);
    }
  }
}

void Tz5RaceStateRun::FinishVehicleRace(Tz5Vehicle* vehicle) {
  if (vehicle == nullptr || GetRace() == nullptr) return;
  if (Tz5VehicleRaceStats* stats = vehicle->GetRaceStats()) stats->FinishRace();
  vehicle->OnRaceFinish();
  // The session layer's end-line report has no receiver yet; the AI brings
  // its car to a stop.
  if (Tz5AiMgr* ai = Tz5AiMgr::GetInstance()) ai->OnVehicleFinish(vehicle, true);
  if (Tz5HudBase* hud = Tz5HudBase::GetInstance()) hud->OnVehicleFinished(vehicle);
}

}  // namespace Arvenne::Racing
