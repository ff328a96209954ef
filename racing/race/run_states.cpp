#include "racing/race/run_states.h"

#include <cmath>

#include "engine/audio/audio_driver.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "engine/math/matrix.h"
#include "racing/race/race.h"
#include "racing/race/race_manager.h"
#include "racing/race/race_state_run.h"
#include "racing/race/race_stats.h"
#include "racing/vehicle/vehicle.h"
#include "racing/vehicle/vehicle_enums.h"

namespace Arvenne::Racing {

namespace {

// The race manager's cars in list order (the entrant order); `visit` may
// start or place cars but never changes the list. Only the first 50 cars
// of the list have an entrant: the others do not race, and the start
// neither waits for them nor walks another car's start places for them.
template <class Visit>
void ForEachRaceVehicle(Visit&& visit) {
  Tz5RaceManager* manager = Tz5RaceManager::GetInstance();
  if (manager == nullptr) return;
  const Array<Tz5Vehicle*>& vehicles = manager->GetVehicles();
  for (int i = 0; i < vehicles.size() && i < Tz5Race::c_iMaxEntrants; ++i)
    if (Tz5Vehicle* vehicle = vehicles[i]) visit(vehicle);
}

}  // namespace

// ---- racing ---------------------------------------------------------------------------------

Tz5RunState::Tz5RunState(int32_t stateId, Tz5Race* race, Tz5RaceStateRun* owner)
    : Tz5RaceState(stateId, race), m_pOwner(owner) {}

Tz5RunState::~Tz5RunState() = default;

bool Tz5RunState::IsWaiting(const Tz5Vehicle* vehicle) {
  const Tz5VehicleRaceStats* stats = vehicle != nullptr ? vehicle->GetRaceStats() : nullptr;
  return stats != nullptr && !stats->IsStarted();
}

bool Tz5RunState::IsLocal(const Tz5Vehicle* vehicle) { return vehicle != nullptr && vehicle->GetOpponentFlag() == 0; }

bool Tz5RunState::IsEmptyPlace(const Math::Matrix34& transform) { return Math::Matrix33(transform).IsIdentity(); }

bool Tz5RunState::StandsOnStartPosition(const Tz5Race* race, const Tz5Vehicle* vehicle) {
  if (race == nullptr || vehicle == nullptr) return false;
  const Tz5RaceEntrant* entrant = race->GetEntrant(vehicle->GetEntrantIndex());
  return entrant != nullptr && entrant->IsAtLastTransform();
}

// ---- preparation ----------------------------------------------------------------------------

Tz5RunStatePreparation::Tz5RunStatePreparation(int32_t stateId, Tz5Race* race, Tz5RaceStateRun* owner)
    : Tz5RunState(stateId, race, owner) {
  SetName("Tz5 Race - Run State - Preparation");
}

Tz5RunStatePreparation::~Tz5RunStatePreparation() = default;

void Tz5RunStatePreparation::OnPush() {
  Tz5RunState::OnPush();
  if (m_pOwner == nullptr) return;
  m_fRemaining = m_fDuration;
  ForEachRaceVehicle([this](Tz5Vehicle* vehicle) {
    if (IsWaiting(vehicle)) m_pOwner->AdvanceVehicleStartPath(vehicle);
  });
}

void Tz5RunStatePreparation::Update(Game::GameContext* context) {
  // Written so that a NaN stops the preparation as an ended one does.
  if (!(m_fRemaining >= 0.0f)) return;
  m_fRemaining -= context != nullptr ? context->GetLastDeltaTime() : 0.0f;
  if (m_fRemaining < 0.0f) EndPreparation();
}

void Tz5RunStatePreparation::EndPreparation() {
  if (m_pOwner == nullptr) return;
  ForEachRaceVehicle([this](Tz5Vehicle* vehicle) {
    if (IsWaiting(vehicle)) m_pOwner->PlaceVehicleOnStartPath(vehicle);
  });
  m_pOwner->EnterCountdown();
}

void Tz5RunStatePreparation::OnPop() {
  // Race states never push an input handler, so the base's pop has nothing
  // to take back.
  ReturnControlToPlayers();
}

void Tz5RunStatePreparation::ReturnControlToPlayers() {
  ForEachRaceVehicle([](Tz5Vehicle* vehicle) {
    if (IsLocal(vehicle) && IsWaiting(vehicle) && vehicle->GetControl() != Tz5Vehicle::E_CONTROL_NETWORK)
      vehicle->SetControlType(Core::GenericStringEnum(Tz5ControlType::GetStart(), Tz5ControlType::GetCount(),
                                                      Tz5Vehicle::E_CONTROL_HUMAN));
  });
}

// ---- countdown ------------------------------------------------------------------------------

Tz5RunStateCountdown::Tz5RunStateCountdown(int32_t stateId, Tz5Race* race, Tz5RaceStateRun* owner)
    : Tz5RunState(stateId, race, owner), m_pAudioDriver(Audio::IAudioDriver::s_pAudioDriver) {
  SetName("Tz5 Race - Run State - Countdown");
}

Tz5RunStateCountdown::~Tz5RunStateCountdown() = default;

int Tz5RunStateCountdown::Create() {
  if (const int result = Tz5RunState::Create(); result != 0) return result;
  // The engine has no sound bank component: the identifiers stay unset
  // unless the game gives them (SetSoundIdentifier), and the countdown is
  // then silent.
  return 0;
}

void Tz5RunStateCountdown::OnPush() {
  Tz5RunState::OnPush();
  Tz5Race* race = GetRace();
  if (race == nullptr || m_pOwner == nullptr) return;
  m_fRemaining = c_fDuration;
  // A path camera flies over the stage: the cars are released without
  // being shown ready.
  if (const Game::GameEngine* engine = Game::GameEngine::GetInstance(); engine != nullptr && engine->UsePathCamera())
    return;
  ForEachRaceVehicle([this, race](Tz5Vehicle* vehicle) {
    if (IsWaiting(vehicle) && StandsOnStartPosition(race, vehicle)) m_pOwner->OnVehicleReadyToStart(vehicle);
  });
}

void Tz5RunStateCountdown::Update(Game::GameContext* context) {
  Tz5Race* race = GetRace();
  if (race == nullptr || m_pOwner == nullptr) return;
  const float previous = m_fRemaining;
  m_fRemaining -= context != nullptr ? context->GetLastDeltaTime() : 0.0f;
  if (m_fRemaining <= 0.0f) {
    if (HasLocalVehicleOnStartLine()) PlayCountdownSound(E_SOUND_GO);
    bool allStarted = true;
    const bool notify = race->GetCountdownFlag();
    ForEachRaceVehicle([&](Tz5Vehicle* vehicle) {
      if (!IsWaiting(vehicle)) return;
      if (StandsOnStartPosition(race, vehicle))
        m_pOwner->StartVehicleRace(vehicle, notify);
      else
        allStarted = false;
    });
    // Cars still on their way to the start get another preparation.
    if (allStarted)
      m_pOwner->EnterRacing();
    else
      m_pOwner->EnterPreparation();
    return;
  }
  if (std::trunc(m_fRemaining) != std::trunc(previous) && HasLocalVehicleOnStartLine()) PlayCountdownSound(E_SOUND_TICK);
}

bool Tz5RunStateCountdown::HasLocalVehicleOnStartLine() const {
  const Tz5Race* race = GetRace();
  bool found = false;
  ForEachRaceVehicle([&](Tz5Vehicle* vehicle) {
    found = found || (IsWaiting(vehicle) && IsLocal(vehicle) && StandsOnStartPosition(race, vehicle));
  });
  return found;
}

void Tz5RunStateCountdown::PlayCountdownSound(int index) {
  if (index < 0 || index >= E_SOUND_COUNT) return;
  const uint32_t sound = m_auiSoundIds[index];
  if (sound == c_uiNoSound || m_pAudioDriver == nullptr) return;
  if (m_uiSoundInstance != 0 && m_pAudioDriver->IsSoundInstanceValid(m_uiSoundInstance) &&
      m_pAudioDriver->IsSoundInstancePlaying(m_uiSoundInstance))
    m_pAudioDriver->SoundInstanceCommand(m_uiSoundInstance, Audio::E_AUDIO_COMMAND_STOP, nullptr);
  Audio::SoundPlayDesc desc;
  desc.m_fVolume = 1.0f;
  m_uiSoundInstance = m_pAudioDriver->PlaySoundResource(sound, nullptr, &desc, false);
}

}  // namespace Arvenne::Racing
