// The running race. While it is the race's top state the Run state keeps the
// race clock, turns the track manager's notifications about the cars into
// race events (which reach every peer and come back through the race),
// feeds those events to the cars' race statistics, ranks the entrants, gives
// up and finishes them, respawns lost cars, applies catch-up, and ends the
// race once nobody is left racing.
//
// The clock comes from the fixed physics step alone: the race time is the
// number of steps counted since the state was pushed times the step length,
// so a run with the same inputs gives the same times.
//
// An inner state machine of run sub-states (preparation, countdown, racing)
// brings the entrants to the line and releases them; the start-sequence
// operations are defined beside the sub-states (race_state_run_start.cpp).
// The game derives its own Run state from this class.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "racing/race/race_state.h"

namespace Arvenne::Racing {

class Tz5RunState;
class Tz5Vehicle;
class Tz5VehicleRaceStats;
struct Tz5TrackTargetPartEvent;
struct Tz5TrackTargetElementEvent;

class Tz5RaceStateRun : public Tz5RaceState {
 public:
  static constexpr int c_iRunStateCount = 6;
  static constexpr int c_iMaxEntrants = 50;
  // A finish deadline of this value means there is none.
  static constexpr int32_t c_iNoDeadline = INT32_MAX;
  static constexpr int32_t c_iDefaultFinishGrace = 30000;
  // How far below a whole millisecond a step-derived time still counts as
  // it: the products of the step and the count are not exact in binary.
  static constexpr double c_dClockTolerance = 1e-6;

  explicit Tz5RaceStateRun(Tz5Race* race);
  // Destroys and deletes the run sub-states, then the run state manager.
  ~Tz5RaceStateRun() override;

  // ---- GameState
  // The run state manager, then CreateRunStates; both once.
  int Create() override;
  // Counters reset, the HUD told, the start sequence begun.
  void OnPush() override;
  // Pops every run sub-state first.
  void OnPop() override;
  void Update(Game::GameContext* context) override;

  // ---- Tz5RaceState: forwarded to the run sub-states in slot order, the
  // first non-zero result answered.
  int OnRaceStart() override;
  // Registers the track notifications first.
  int OnRaceSetUp() override;
  // Unregisters the track notifications after the sub-states agreed.
  int OnRaceTearDown() override;
  int OnRaceStop() override;
  // The top sub-state's hook; a failing one keeps the step out of the count.
  int AfterPhysicsStep(Game::GameContext* context) override;
  void OnRaceEvent(const Core::Event& event) override;

  // ---- Own operations, in the order derived states rely on.
  // The start sequence (race_state_run_start.cpp).
  virtual void AdvanceVehicleStartPath(Tz5Vehicle* vehicle);
  virtual void PlaceVehicleOnStartPath(Tz5Vehicle* vehicle);
  virtual void OnVehicleReadyToStart(Tz5Vehicle* vehicle);
  virtual void StartVehicleRace(Tz5Vehicle* vehicle, bool notify);
  // An entrant's first lap record was just made; empty here.
  virtual void OnVehicleFirstLapStarted(Tz5Vehicle* vehicle) {}
  virtual void FinishVehicleRace(Tz5Vehicle* vehicle);
  virtual void EnterPreparation();
  virtual void EnterCountdown();
  virtual void EnterRacing();
  // The track manager's word about a car, sent on as a race event.
  virtual void OnLapTrackPartNotification(const Tz5TrackTargetPartEvent& event);
  virtual void OnAdditionalTrackPartNotification(const Tz5TrackTargetPartEvent& event);
  virtual void OnTrackTriggerNotification(const Tz5TrackTargetElementEvent& event);
  // The race events' effect on one entrant's statistics.
  virtual void OnVehicleForceStartFirstLap(Tz5VehicleRaceStats* stats, int32_t raceTime);
  virtual void OnVehicleLapStart(Tz5VehicleRaceStats* stats, bool backward, int32_t raceTime);
  virtual void OnVehicleLapEnd(Tz5VehicleRaceStats* stats, bool backward, int32_t raceTime);
  virtual void OnVehicleCheckpoint(Tz5VehicleRaceStats* stats, int checkpoint, bool backward, int32_t raceTime);
  virtual void EnterStartSequence();
  // Lost cars back on their track (unless the physics editor holds them).
  virtual void ManageVehicleRespawns();
  // Ranks the entrants with the race's comparator; equal ones keep their
  // entrant order.
  virtual void UpdatePositions();
  // Arms the deadline at the first finish of a player's entrant and gives up
  // everyone still running (but peers' cars) once it is reached.
  virtual void ManageFinishDeadline();
  // Finishes the entrants that completed the laps or gave up.
  virtual void ManageVehicleEndRace();
  virtual int CreateRunStates();
  virtual void RegisterTrackNotifications(bool registering);

  // ---- The clock and the counters, read and set by the race.
  // The race time from the step count and the physics manager's fixed step.
  void UpdateRaceTime();
  // Sets the step count, then the race time from it.
  void SetStepCount(int32_t steps);
  int32_t GetStepCount() const { return m_iStepCount; }
  int32_t GetRaceTime() const { return m_iRaceTime; }
  int32_t GetFinishDeadline() const { return m_iFinishDeadline; }
  void SetFinishDeadline(int32_t deadline) { m_iFinishDeadline = deadline; }
  int32_t GetFinishGrace() const { return m_iFinishGrace; }
  void SetFinishGrace(int32_t grace) { m_iFinishGrace = grace; }
  // The deadline less the race time; c_iNoDeadline while there is none.
  int32_t GetRemainingTime() const;
  // Milliseconds of `steps` physics steps of `stepSeconds`, truncated toward
  // zero after the clock tolerance, saturated to the int32 range; 0 for a
  // step that is not a finite number.
  static int32_t ComputeRaceTime(int32_t steps, float stepSeconds);

  // ---- The run sub-states.
  Game::GameStateManager* GetRunStateManager() const { return m_pRunStateManager; }
  // Null outside 0 to 5 or for an empty slot.
  Tz5RunState* GetRunState(int id) const;
  // The run state manager's top state when it is one of the slots; null else.
  Tz5RunState* GetTopRunState() const;

 protected:
  Game::GameStateManager* m_pRunStateManager = nullptr;
  Tz5RunState* m_apRunStates[c_iRunStateCount] = {};

 private:
  // Calls `hook` on each run sub-state in slot order; the first non-zero
  // result is answered at once.
  template <class Hook>
  int ForEachRunState(Hook hook);
  // Takes back every listener the last registration added.
  void StopTrackListening();

  // What the track notifications' registration added, so that exactly that
  // is taken back: at tear-down, and when the state goes without one (a
  // refused tear-down) so that the track manager keeps no pointer to it.
  enum TrackListenerKind : int { E_LISTEN_LAP, E_LISTEN_CHECKPOINT, E_LISTEN_ADDITIONAL };
  struct TrackListening {
    const void* m_pKey;
    TrackListenerKind m_eKind;
  };
  Array<TrackListening> m_aTrackListening;

  int32_t m_iStepCount = 0;
  int32_t m_iRaceTime = 0;
  int32_t m_iFinishDeadline = c_iNoDeadline;
  int32_t m_iFinishGrace = c_iDefaultFinishGrace;
};

}  // namespace Arvenne::Racing
