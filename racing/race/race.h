// The race of a level: the component that owns the entrant slots, the race
// tracks entrants can be placed on, the race state machine and the ranking,
// and the hooks through which the game turns it into its own race.
//
// The race registers no car itself: it reads the race manager's vehicle list,
// whose position k becomes entrant index k when the race is prepared, and
// attaches to each car a slot, its statistics and a track target. The race's
// states (slot 0 Base, 1 First Load, 2 Intro, 3 Run, 4 End, 5 Podium) drive
// it from the first load to the end; the game replaces some of them.
//
// One race runs at a time: the current race is a process-wide pointer that
// the game sets when it picks the race of a level and the race manager
// clears when the level unloads.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/component.h"
#include "engine/gameservices/entity_holder.h"
#include "engine/math/matrix.h"
#include "engine/math/vector.h"

namespace Arvenne {
namespace Audio {
class IAudioDriver;
}
namespace Game {
class GameStateManager;
}
}  // namespace Arvenne

namespace Arvenne::Racing {

class Tz5CatchUp;
class Tz5RaceStartingGrid;
class Tz5RaceState;
class Tz5RaceTrack;
class Tz5RubberBanding;
class Tz5TrackPart;
class Tz5Vehicle;
class Tz5VehicleRaceStats;

// One entrant slot: the chain of transforms the entrant is placed along at
// the start (its start position last) and how far along it the entrant is.
struct Tz5RaceEntrant {
  Array<Math::Matrix34> m_aStartTransforms;
  int32_t m_iCurrentTransform = 0;

  bool IsAtLastTransform() const { return m_iCurrentTransform >= m_aStartTransforms.size() - 1; }
};

class Tz5Race : public GameServices::Component {
  QV_MEMBER_REGISTRY(Tz5Race);

 public:
  static constexpr int c_iMaxEntrants = 50;
  static constexpr int c_iStateSlots = 16;
  static constexpr int16_t c_iPriority = 11;
  static constexpr float c_fDefaultShiftLookAhead = 256.0f;
  // What Manage returns without a track manager.
  static constexpr int c_iNoTrackManager = 0x10000;

  // The framework's state slots (and ids of the states it puts there).
  enum StateSlot : int {
    E_STATE_BASE = 0,
    E_STATE_FIRST_LOAD = 1,
    E_STATE_INTRO = 2,
    E_STATE_RUN = 3,
    E_STATE_END = 4,
    E_STATE_PODIUM = 5,
  };

  // a before b: negative; after: positive; equal: 0. A strict weak order
  // (equal entries keep their order under a stable sort).
  using RankingComparator = int (*)(const Tz5VehicleRaceStats* const* a, const Tz5VehicleRaceStats* const* b);

  Tz5Race(GameServices::Actor& owner, GameServices::CreationDesc& desc);
  ~Tz5Race() override;

  // ---- the current race (null when none) ----
  static Tz5Race* GetCurrentRace() { return s_pCurrentRace; }
  static void SetCurrentRace(Tz5Race* race);

  // ---- component hooks ----
  int Manage(Game::GameContext& context) override;
  // Start transforms move with the world.
  int OnShift(Game::GameContext& context, const Math::Vector3& shift) override;
  int AfterPhysicsStep(Game::GameContext& context) override;
  // Every event the race hears goes to its top state.
  void OnEvent(Core::EventChannelID channel, const Core::Event& event) override;

  // ---- own operations ----
  virtual int CustomOperation() { return 0; }
  // The game's end-of-race flow.
  virtual void OnRaceOver() {}
  // The engine's main state is the one it was created in (1).
  virtual bool IsMainStateRunning() const;
  virtual void LaunchRace();
  // PrepareRace, then the Intro state.
  virtual void StartRace();
  // Registers the race tracks, measures their checkpoints, places every car
  // and lets the states set up; the first failure of a state is returned.
  virtual int SetUpRace();
  // Empties the slots' statistics (keeping their start transforms) and the
  // counters; "RaceResetEvent".
  virtual void ResetRace();
  // Entrant indices, statistics, start placement and physics of every car,
  // lap counts; "RacePreparedEvent".
  virtual void PrepareRace();
  virtual int TearDownRace();
  virtual void EnterFirstLoadState();
  virtual void EnterIntroState();
  // The End state, then "RaceEndEvent".
  virtual void EndRace();
  virtual void EnterPodiumState();
  virtual void EnterBaseState();
  virtual void EnterRunState();
  // In a network game the game tells the network manager that the local
  // player is ready.
  virtual int SignalReady() { return 0; }
  // The framework's six states into slots 0 to 5, each created at once.
  virtual int CreateStates();
  virtual RankingComparator GetRankingComparator() const { return &CompareRanking; }
  // PlaceVehicleOnTrack(car, 0) for every car of the race manager, in order.
  virtual void PlaceAllVehicles();
  // Every car leaves its track; slots and start positions are emptied.
  virtual void ReleaseAllVehicles();
  // Fills the car's start chain from the race track's starting grid and gives
  // the car a track target on the race track, at its start position.
  virtual void PlaceVehicleOnTrack(Tz5Vehicle* vehicle, int raceTrackIndex);
  virtual void ReleaseVehicleFromTrack(Tz5Vehicle* vehicle);
  // Where the car of that index (taken as 16-bit unsigned) will be `distance`
  // ahead along its track (now for distance <= 0); `fallback` when unknown.
  virtual Math::Vector3 GetPredictedPosition(int vehicleIndex, float distance, const Math::Vector3& fallback) const;
  // A length of the stage, for the game; -1 here.
  virtual float GetStageMetric() const { return -1.0f; }
  // Whether a finished car stays driven by the AI.
  virtual bool KeepsVehicleActive(Tz5Vehicle* vehicle) const { return false; }

  // The ranking rules: running condition, not given up, more laps, finished,
  // smaller total time (finished) or smaller playable remaining distance
  // (not finished). A null entry, or a distance that is not a number, ranks
  // after every other.
  static int CompareRanking(const Tz5VehicleRaceStats* const* a, const Tz5VehicleRaceStats* const* b);
  // The same as a "less" predicate for the standard sorts.
  static bool RanksBefore(const Tz5VehicleRaceStats* a, const Tz5VehicleRaceStats* b) {
    return CompareRanking(&a, &b) < 0;
  }

  // ---- entrants ----
  // Slot 0 for an index outside 0..49.
  Tz5RaceEntrant* GetEntrant(int index);
  const Tz5RaceEntrant* GetEntrant(int index) const;
  // Null for an index outside 0..49 or an empty slot.
  Tz5VehicleRaceStats* GetVehicleRaceStats(int index) const;
  // The 50 entries by entrant index, and in ranking order (the first
  // GetEntrantCount are set).
  Tz5VehicleRaceStats* const* GetStatsByEntrant() const { return m_apStatsByEntrant; }
  Tz5VehicleRaceStats** GetRanking() { return m_apRanking; }
  const Tz5VehicleRaceStats* const* GetRanking() const { return m_apRanking; }

  // ---- states ----
  bool IsRunning() const { return TopStateId() == E_STATE_RUN; }
  bool IsFinished() const {
    const int id = TopStateId();
    return id == E_STATE_END || id == E_STATE_PODIUM;
  }
  bool IsOnPodium() const { return TopStateId() == E_STATE_PODIUM; }
  Game::GameStateManager* GetStateManager() const { return m_pStateManager; }
  // Null outside 0..15.
  Tz5RaceState* GetState(int slot) const;
  // The race owns the state from then on; the previous one of the slot is
  // destroyed. A slot outside 0..15 refuses it (and destroys it).
  void SetState(int slot, Tz5RaceState* state);

  // ---- the race clock (the Run state's; 0 without one) ----
  int32_t GetRaceTime() const;
  // Until the Run state's finish deadline; the largest int32 while none.
  int32_t GetRaceDuration() const;
  void SetRaceTime(int32_t steps);

  // ---- race tracks (0, null or -1 for an index out of range) ----
  int GetRaceTrackCount() const { return m_oRaceTracks.size(); }
  // Null when the holder names no actor with a race track.
  Tz5RaceTrack* GetRaceTrack(int index) const;
  // Appends a holder naming the race track's actor (levels fill the
  // property; tools and tests call this).
  void AddRaceTrack(const Tz5RaceTrack* raceTrack);
  float GetLapLength(int raceTrackIndex) const;
  int32_t GetCheckpointCount(int raceTrackIndex) const;
  Tz5TrackPart* GetStartPart(int raceTrackIndex) const;
  Tz5RaceStartingGrid* GetStartingGrid(int raceTrackIndex) const;
  int32_t GetRootTrackId(int raceTrackIndex) const;
  Tz5TrackPart* GetLapPart(const Tz5VehicleRaceStats* stats) const;
  Tz5TrackPart* GetPlayablePart(const Tz5VehicleRaceStats* stats) const;
  void GetCheckpointDistances(const Tz5VehicleRaceStats* stats, Array<float>& out) const;

  // ---- an entrant's progress along its race track (-1 when unknown) ----
  float GetEntrantDistance(const Tz5VehicleRaceStats* stats, bool laps) const;
  float GetEntrantPlayableDistance(const Tz5VehicleRaceStats* stats) const;
  float GetEntrantRemainingDistance(const Tz5VehicleRaceStats* stats, bool laps) const;
  float GetEntrantPlayableRemainingDistance(const Tz5VehicleRaceStats* stats) const;

  // The world shift follows the point `GetShiftLookAhead` ahead of the
  // camera's car; nothing without a camera mode manager.
  void UpdateShiftReferencePoint();
  // ResetRace and StartRace, counting one more restart.
  void RestartRace();

  // ---- fields ----
  int32_t GetLapCount() const { return m_iLapCount; }
  void SetLapCount(int32_t laps) { m_iLapCount = laps; }
  int32_t GetEntrantCount() const { return m_iEntrantCount; }
  bool IsReplay() const { return m_bReplay; }
  void SetReplay(bool replay) { m_bReplay = replay; }
  int32_t GetRestartCount() const { return m_iRestartCount; }
  float GetShiftLookAhead() const { return m_fShiftLookAhead; }
  void SetShiftLookAhead(float distance) { m_fShiftLookAhead = distance; }
  Tz5CatchUp* GetCatchUp() const { return m_pCatchUp; }
  Tz5RubberBanding* GetRubberBanding() const { return m_pRubberBanding; }
  Audio::IAudioDriver* GetAudioDriver() const { return m_pAudioDriver; }
  bool IsPlayAlone() const { return m_bPlayAlone; }
  void SetPlayAlone(bool alone) { m_bPlayAlone = alone; }
  bool IsConfigAI() const { return m_bConfigAI; }
  void SetConfigAI(bool configAI) { m_bConfigAI = configAI; }
  bool GetCountdownFlag() const { return m_bCountdownFlag; }
  void SetCountdownFlag(bool flag) { m_bCountdownFlag = flag; }

 protected:
  int PostObjectInit(GameServices::CreationDesc& desc) override;
  int Start(Game::GameContext& context) override;
  int Stop(Game::GameContext& context) override;

  // Pops every state, then pushes the state of the slot (when there is
  // one) without transition.
  void EnterStateOfSlot(int slot);
  // The id of the state manager's top state; -1 when none.
  int TopStateId() const;
  // The race track an entrant is on: null for null statistics or a race
  // track index out of range.
  Tz5RaceTrack* RaceTrackOf(const Tz5VehicleRaceStats* stats) const;
  // Start transforms' count and progress of every slot back to 0.
  void ClearStartTransforms();
  // Start, then one hook of each state in slot order: the first failure.
  template <class Hook>
  int ForEachState(Hook hook);

  Tz5RaceEntrant m_aEntrants[c_iMaxEntrants];
  Tz5VehicleRaceStats* m_apStatsByEntrant[c_iMaxEntrants] = {};
  Tz5VehicleRaceStats* m_apRanking[c_iMaxEntrants] = {};
  int32_t m_iLapCount = 0;
  int32_t m_iEntrantCount = 0;
  bool m_bReplay = false;
  int32_t m_iRestartCount = 0;
  float m_fShiftLookAhead = c_fDefaultShiftLookAhead;
  Tz5CatchUp* m_pCatchUp = nullptr;
  Tz5RubberBanding* m_pRubberBanding = nullptr;
  GameServices::EntityPropertyVector m_oRaceTracks;
  Game::GameStateManager* m_pStateManager = nullptr;
  Tz5RaceState* m_apStates[c_iStateSlots] = {};
  Audio::IAudioDriver* m_pAudioDriver = nullptr;
  bool m_bPlayAlone = false;
  bool m_bConfigAI = false;
  bool m_bCountdownFlag = true;

 private:
  // The race's clock as the statistics read it.
  static bool ReadCurrentRaceTime(int32_t& outRaceTime);

  static inline Tz5Race* s_pCurrentRace = nullptr;
};

}  // namespace Arvenne::Racing

QV_DECLARE_TYPE_INFO(Arvenne::Racing::Tz5Race)
