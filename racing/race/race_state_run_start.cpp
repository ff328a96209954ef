// The Run state's side of the start sequence: it owns the run sub-states,
// moves its inner machine between them, and does to each car what the
// sub-states decide (walk it along its start places, show it ready, release
// it into the race). The game's Run state overrides the marked operations
// to add its own cameras, AI and presentation.
#include <algorithm>

#include "engine/core/events/event.h"
#include "engine/game/game_state_manager.h"
#include "engine/gameservices/actor.h"
#include "engine/math/matrix.h"
#include "engine/math/quaternion.h"
#include "engine/math/transform.h"
#include "engine/memory/memory.h"
#include "racing/ai/ai_manager.h"
#include "racing/race/hud_base.h"
#include "racing/race/race.h"
#include "racing/race/race_events.h"
#include "racing/race/race_state_run.h"
#include "racing/race/race_stats.h"
#include "racing/race/run_states.h"
#include "racing/track/track_manager.h"
#include "racing/vehicle/vehicle.h"

namespace Arvenne::Racing {

namespace {

// Makes `state` the only state of the run state manager: every popped state
// hears OnPop, the new one OnPush.
void MakeOnlyRunState(Game::GameStateManager* manager, Tz5RunState* state) {
  if (manager == nullptr) return;
  manager->PopAllState();
  manager->PushNoTransition(state);
}

// The car's track target follows the car again from now on.
void ClearTargetStartDelay(const Tz5Vehicle* vehicle) {
  if (Tz5TrackManager* tracks = Tz5TrackManager::GetInstance())
    tracks->SetTargetStartDelay(vehicle->GetTrackFollower(), 0.0f);
}

}  // namespace

int Tz5RaceStateRun::CreateRunStates() {
  Tz5Race* race = GetRace();
  m_apRunStates[Tz5RunState::E_RUN_RACING] =
      QV_NEW(Memory::OT_RacingLib) Tz5RunState(Tz5RunState::E_RUN_RACING, race, this);
  m_apRunStates[Tz5RunState::E_RUN_RACING]->Create();
  m_apRunStates[Tz5RunState::E_RUN_PREPARATION] =
      QV_NEW(Memory::OT_RacingLib) Tz5RunStatePreparation(Tz5RunState::E_RUN_PREPARATION, race, this);
  m_apRunStates[Tz5RunState::E_RUN_PREPARATION]->Create();
  m_apRunStates[Tz5RunState::E_RUN_COUNTDOWN] =
      QV_NEW(Memory::OT_RacingLib) Tz5RunStateCountdown(Tz5RunState::E_RUN_COUNTDOWN, race, this);
  m_apRunStates[Tz5RunState::E_RUN_COUNTDOWN]->Create();
  return 0;
}

void Tz5RaceStateRun::EnterStartSequence() { EnterPreparation(); }

void Tz5RaceStateRun::EnterPreparation() {
  MakeOnlyRunState(m_pRunStateManager, m_apRunStates[Tz5RunState::E_RUN_PREPARATION]);
}

void Tz5RaceStateRun::EnterCountdown() {
  MakeOnlyRunState(m_pRunStateManager, m_apRunStates[Tz5RunState::E_RUN_COUNTDOWN]);
}

void Tz5RaceStateRun::EnterRacing() { MakeOnlyRunState(m_pRunStateManager, m_apRunStates[Tz5RunState::E_RUN_RACING]); }

void Tz5RaceStateRun::AdvanceVehicleStartPath(Tz5Vehicle* vehicle) {
  Tz5Race* race = GetRace();
  if (vehicle == nullptr || race == nullptr) return;
  Tz5RaceEntrant* entrant = race->GetEntrant(vehicle->GetEntrantIndex());
  if (entrant == nullptr) return;
  const Array<Math::Matrix34>& chain = entrant->m_aStartTransforms;
  if (chain.empty()) return;
  const int current = std::min(entrant->m_iCurrentTransform + 1, chain.size() - 1);
  entrant->m_iCurrentTransform = current;
  // An index left negative names no place: nothing to drive to.
  if (current < 0) return;
  const Math::Matrix34& target = chain[current];
  // Empty places are not driven to, nor is the first place after them: the
  // end of the preparation puts the car there directly.
  if (Tz5RunState::IsEmptyPlace(target) || (current > 0 && Tz5RunState::IsEmptyPlace(chain[current - 1]))) return;
  // Driving a car to its place is the driving AI's work (control type AI,
  // the place as its goal); without an AI manager the car stays where the
  // race put it, and Network cars are never taken over.
}

void Tz5RaceStateRun::PlaceVehicleOnStartPath(Tz5Vehicle* vehicle) {
  Tz5Race* race = GetRace();
  if (vehicle == nullptr || race == nullptr) return;
  Tz5RaceEntrant* entrant = race->GetEntrant(vehicle->GetEntrantIndex());
  if (entrant == nullptr) return;
  const Array<Math::Matrix34>& chain = entrant->m_aStartTransforms;
  const int current = entrant->m_iCurrentTransform;
  if (current < 1 || current >= chain.size()) return;
  const Math::Matrix34& place = chain[current];
  if (Tz5RunState::IsEmptyPlace(place) || !Tz5RunState::IsEmptyPlace(chain[current - 1])) return;
  vehicle->SetPhysicsDisabled(false, false);
  Math::Quaternion rotation;
  Math::QuaternionRotationMatrix(&rotation, &place);
  vehicle->SetRespawnPose(place.GetO(), rotation);
  vehicle->Respawn();
}

void Tz5RaceStateRun::OnVehicleReadyToStart(Tz5Vehicle* vehicle) {
  if (vehicle == nullptr || GetRace() == nullptr) return;
  // The chase camera for the car's player belongs to the race cameras, which
  // do not exist in the framework yet; the AI revs its engine.
  if (Tz5AiMgr* ai = Tz5AiMgr::GetInstance()) ai->OnVehicleCountdown(vehicle);
  ClearTargetStartDelay(vehicle);
  if (Tz5HudBase* hud = Tz5HudBase::GetInstance()) hud->OnVehicleReadyToStart(vehicle);
}

void Tz5RaceStateRun::StartVehicleRace(Tz5Vehicle* vehicle, bool notify) {
  Tz5Race* race = GetRace();
  if (vehicle == nullptr || race == nullptr) return;
  vehicle->OnRaceStart();
  if (Tz5VehicleRaceStats* stats = vehicle->GetRaceStats()) stats->BeginRace();
  vehicle->SetWaitingForStart(false);
  vehicle->SetHoldSwitch(false);
  if (Tz5HudBase* hud = Tz5HudBase::GetInstance()) hud->OnVehicleStarted(vehicle);
  if (notify) {
    // Lap timing starts at the release rather than at the car's first
    // crossing of the lap part.
    Core::Event event(&Tz5RaceEvents::ForceStartFirstLap());
    event.SetOrigin(__FILE__, __func__, __LINE__);
    event.SetParam(0, Core::Variant(static_cast<int32_t>(vehicle->GetIdentifier())));
    event.SetParam(1, Core::Variant(GetRaceTime()));
    SendRaceNetworkEvent(race->GetOwner(), vehicle->GetOwner(), event);
  }
  ClearTargetStartDelay(vehicle);
  if (Tz5AiMgr* ai = Tz5AiMgr::GetInstance()) ai->OnVehicleStart(vehicle);
}

}  // namespace Arvenne::Racing
