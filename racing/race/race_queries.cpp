// What the race answers about its entrants, its race tracks and their
// progress, and the ranking rule.
#include <cmath>
#include <cstdint>

#include "engine/game/game_engine.h"
#include "racing/race/race.h"
#include "racing/race/race_manager.h"
#include "racing/race/race_stats.h"
#include "racing/race/race_track.h"
#include "racing/race/start_positions.h"
#include "racing/track/track_manager.h"
#include "racing/track/track_part.h"
#include "racing/vehicle/vehicle.h"

namespace Arvenne::Racing {

namespace {
// The spline kind the entrants' progress is measured on (the track spline).
constexpr int c_iTrackSpline = 0;

// Negative, 0 or positive as a before, equal to or after b.
template <class T>
int Order(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}
}  // namespace

// ---- Entrants ------------------------------------------------------------------------------

Tz5RaceEntrant* Tz5Race::GetEntrant(int index) {
  return &m_aEntrants[index >= 0 && index < c_iMaxEntrants ? index : 0];
}

const Tz5RaceEntrant* Tz5Race::GetEntrant(int index) const {
  return &m_aEntrants[index >= 0 && index < c_iMaxEntrants ? index : 0];
}

Tz5VehicleRaceStats* Tz5Race::GetVehicleRaceStats(int index) const {
  return index >= 0 && index < c_iMaxEntrants ? m_apStatsByEntrant[index] : nullptr;
}

// ---- Ranking -------------------------------------------------------------------------------

int Tz5Race::CompareRanking(const Tz5VehicleRaceStats* const* pa, const Tz5VehicleRaceStats* const* pb) {
  const Tz5VehicleRaceStats* a = pa != nullptr ? *pa : nullptr;
  const Tz5VehicleRaceStats* b = pb != nullptr ? *pb : nullptr;
  if (a == nullptr || b == nullptr) return Order(a == nullptr, b == nullptr);
  const Tz5Vehicle* va = a->GetVehicle();
  const Tz5Vehicle* vb = b->GetVehicle();
  // Running condition first.
  if (const int order = Order(va == nullptr || !va->IsMotorAlive(), vb == nullptr || !vb->IsMotorAlive()))
    return order;
  if (const int order = Order(a->IsGivenUp(), b->IsGivenUp())) return order;
  // More laps first.
  if (const int order = Order(b->GetCurrentLap(), a->GetCurrentLap())) return order;
  if (const int order = Order(!a->IsFinished(), !b->IsFinished())) return order;
  if (a->IsFinished()) return Order(a->GetTotalTimeWithPenalty(true), b->GetTotalTimeWithPenalty(true));
  // A distance that is not a number says nothing of the entrant's progress:
  // it ranks after every number, so that the order stays a strict weak one.
  const float da = a->GetPlayableRemainingDistance();
  const float db = b->GetPlayableRemainingDistance();
  if (const int order = Order(std::isnan(da), std::isnan(db))) return order;
  return std::isnan(da) ? 0 : Order(da, db);
}

// ---- Race tracks ----------------------------------------------------------------------------

Tz5RaceTrack* Tz5Race::GetRaceTrack(int index) const {
  if (index < 0 || index >= m_oRaceTracks.size() || m_oRaceTracks[index].Get() == nullptr) return nullptr;
  auto* holder = dynamic_cast<GameServices::ActorWeakPtrHolder*>(m_oRaceTracks[index]->GetHolder());
  if (holder == nullptr) return nullptr;
  holder->Refresh();
  GameServices::Actor* actor = holder->GetPtr();
  return actor != nullptr ? actor->GetComponent<Tz5RaceTrack>() : nullptr;
}

void Tz5Race::AddRaceTrack(const Tz5RaceTrack* raceTrack) {
  GameServices::EntityProperty* element = m_oRaceTracks.AddNew();
  if (element == nullptr) return;
  if (auto* holder = dynamic_cast<GameServices::ActorWeakPtrHolder*>(element->GetHolder()))
    *holder = Core::WeakPtr<GameServices::Actor>(raceTrack != nullptr ? raceTrack->GetOwner() : nullptr);
}

Tz5RaceTrack* Tz5Race::RaceTrackOf(const Tz5VehicleRaceStats* stats) const {
  return stats != nullptr ? GetRaceTrack(stats->GetRaceTrackIndex()) : nullptr;
}

float Tz5Race::GetLapLength(int raceTrackIndex) const {
  const Tz5RaceTrack* raceTrack = GetRaceTrack(raceTrackIndex);
  const Tz5TrackPart* lap = raceTrack != nullptr ? raceTrack->GetLapPart() : nullptr;
  return lap != nullptr ? lap->GetLength(c_iTrackSpline) : 0.0f;
}

int32_t Tz5Race::GetCheckpointCount(int raceTrackIndex) const {
  const Tz5RaceTrack* raceTrack = GetRaceTrack(raceTrackIndex);
  return raceTrack != nullptr ? raceTrack->GetCheckpointCount() : 0;
}

Tz5TrackPart* Tz5Race::GetStartPart(int raceTrackIndex) const {
  const Tz5RaceTrack* raceTrack = GetRaceTrack(raceTrackIndex);
  return raceTrack != nullptr ? raceTrack->GetStartPart() : nullptr;
}

Tz5RaceStartingGrid* Tz5Race::GetStartingGrid(int raceTrackIndex) const {
  const Tz5RaceTrack* raceTrack = GetRaceTrack(raceTrackIndex);
  return raceTrack != nullptr ? raceTrack->GetStartingGrid() : nullptr;
}

int32_t Tz5Race::GetRootTrackId(int raceTrackIndex) const {
  const Tz5RaceTrack* raceTrack = GetRaceTrack(raceTrackIndex);
  return raceTrack != nullptr ? raceTrack->GetTrackIndex() : -1;
}

Tz5TrackPart* Tz5Race::GetLapPart(const Tz5VehicleRaceStats* stats) const {
  const Tz5RaceTrack* raceTrack = RaceTrackOf(stats);
  return raceTrack != nullptr ? raceTrack->GetLapPart() : nullptr;
}

Tz5TrackPart* Tz5Race::GetPlayablePart(const Tz5VehicleRaceStats* stats) const {
  const Tz5RaceTrack* raceTrack = RaceTrackOf(stats);
  return raceTrack != nullptr ? raceTrack->GetPlayablePart() : nullptr;
}

void Tz5Race::GetCheckpointDistances(const Tz5VehicleRaceStats* stats, Array<float>& out) const {
  if (const Tz5RaceTrack* raceTrack = RaceTrackOf(stats)) out = raceTrack->GetCheckpointDistances();
}

// ---- Progress -------------------------------------------------------------------------------

namespace {
// The track target of the entrant's car with its track manager; false when
// one of them is missing.
bool TargetOf(const Tz5VehicleRaceStats* stats, Tz5TrackManager*& tracks, int32_t& target) {
  tracks = Tz5TrackManager::GetInstance();
  const Tz5Vehicle* vehicle = stats != nullptr ? stats->GetVehicle() : nullptr;
  if (tracks == nullptr || vehicle == nullptr) return false;
  target = vehicle->GetTrackFollower();
  return true;
}
}  // namespace

float Tz5Race::GetEntrantDistance(const Tz5VehicleRaceStats* stats, bool laps) const {
  Tz5TrackManager* tracks = nullptr;
  int32_t target = -1;
  const Tz5TrackPart* lap = GetLapPart(stats);
  if (!TargetOf(stats, tracks, target) || lap == nullptr) return -1.0f;
  return tracks->GetTargetDistanceFromPartStart(target, lap, laps, c_iTrackSpline);
}

float Tz5Race::GetEntrantPlayableDistance(const Tz5VehicleRaceStats* stats) const {
  Tz5TrackManager* tracks = nullptr;
  int32_t target = -1;
  const Tz5TrackPart* playable = GetPlayablePart(stats);
  if (!TargetOf(stats, tracks, target) || playable == nullptr) return -1.0f;
  return tracks->GetTargetDistanceFromPartStart(target, playable, false, c_iTrackSpline);
}

float Tz5Race::GetEntrantRemainingDistance(const Tz5VehicleRaceStats* stats, bool laps) const {
  Tz5TrackManager* tracks = nullptr;
  int32_t target = -1;
  const Tz5TrackPart* lap = GetLapPart(stats);
  if (!TargetOf(stats, tracks, target) || lap == nullptr) return -1.0f;
  return tracks->GetTargetDistanceToPartEnd(target, lap, laps, c_iTrackSpline);
}

float Tz5Race::GetEntrantPlayableRemainingDistance(const Tz5VehicleRaceStats* stats) const {
  Tz5TrackManager* tracks = nullptr;
  int32_t target = -1;
  const Tz5TrackPart* playable = GetPlayablePart(stats);
  if (!TargetOf(stats, tracks, target) || playable == nullptr) return -1.0f;
  return tracks->GetTargetDistanceToPartEnd(target, playable, false, c_iTrackSpline);
}

Math::Vector3 Tz5Race::GetPredictedPosition(int vehicleIndex, float distance, const Math::Vector3& fallback) const {
  // The engine has no camera target to follow yet (the game answers that
  // query): the prediction always comes from the car's own track target.
  Tz5TrackManager* tracks = Tz5TrackManager::GetInstance();
  const Tz5RaceManager* manager = Tz5RaceManager::GetInstance();
  const int index = static_cast<uint16_t>(vehicleIndex);
  if (tracks == nullptr || manager == nullptr || index >= manager->GetVehicleCount()) return fallback;
  const Tz5Vehicle* vehicle = manager->GetVehicle(index);
  const int32_t target = vehicle != nullptr ? vehicle->GetTrackFollower() : -1;
  if (target < 0) return fallback;
  Math::Matrix34 matrix;
  const bool found = distance <= 0.0f ? tracks->GetTargetSplineMatrix(target, matrix, false)
                                      : tracks->GetTargetMatrixAhead(target, distance, matrix, nullptr, false);
  return found ? matrix.GetTranslation() : fallback;
}

void Tz5Race::UpdateShiftReferencePoint() {
  // The shift reference follows the camera's car, through the camera mode
  // manager, which does not exist yet: the engine keeps its own reference.
}

}  // namespace Arvenne::Racing
