// The phases of a race as game states held by the race component's own state
// manager. The race drives its states through the hooks below (start, set-up,
// tear-down, stop, the physics step and its events); the game derives its own
// Intro, Run, End and podium states from these classes.
//
// Race states never take part in menu input: pushing or popping one leaves
// the input handler list alone.
#pragma once

#include <cstdint>

#include "engine/game/game_state_manager.h"

namespace Arvenne::Core {
class Event;
}

namespace Arvenne::Game {
class GameContext;
}

namespace Arvenne::Racing {

class Tz5Race;

class Tz5RaceState : public Game::GameState {
 public:
  // The slots of the race's state table, which are also the states' ids.
  static constexpr int32_t c_iBase = 0;
  static constexpr int32_t c_iFirstLoad = 1;
  static constexpr int32_t c_iIntro = 2;
  static constexpr int32_t c_iRun = 3;
  static constexpr int32_t c_iEnd = 4;
  static constexpr int32_t c_iPodium = 5;

  // `race` is not owned and may be null: every hook then does nothing.
  Tz5RaceState(int32_t stateId, Tz5Race* race);
  ~Tz5RaceState() override = default;

  int GetStateID() const override { return m_iStateId; }
  Tz5Race* GetRace() const { return m_pRace; }

  // ---- The race's hooks; all no-ops answering 0 here.
  // The race component starts; a non-zero result aborts the start.
  virtual int OnRaceStart() { return 0; }
  // The race's SetUpRace.
  virtual int OnRaceSetUp() { return 0; }
  // The race's TearDownRace.
  virtual int OnRaceTearDown() { return 0; }
  // The race component stops, after its tear-down.
  virtual int OnRaceStop() { return 0; }
  // On the race's top state after every physics step.
  virtual int AfterPhysicsStep(Game::GameContext* context) { return 0; }
  // On the race's top state for every event the race receives.
  virtual void OnRaceEvent(const Core::Event& event) {}

 private:
  int32_t m_iStateId;
  Tz5Race* m_pRace;
};

// Waits for the engine to finish loading, then launches the race.
class Tz5RaceStateFirstLoad : public Tz5RaceState {
 public:
  explicit Tz5RaceStateFirstLoad(Tz5Race* race);

  // The terrain around the intro camera's start is streamed in while the
  // engine loads (when there is a camera mode manager and a heightmap).
  void OnPush() override;
  void OnPop() override;
  // Once the engine's main state is running: the race's LaunchRace.
  void Update(Game::GameContext* context) override;
};

// Tells the HUD that the intro begins; the game's intro decides when the race
// moves on, the framework's never leaves by itself.
class Tz5RaceStateIntro : public Tz5RaceState {
 public:
  explicit Tz5RaceStateIntro(Tz5Race* race);

  void OnPush() override;
};

// Tells the HUD that the race is over; in the race-test launch mode it ends
// the program's frame loop.
class Tz5RaceStateEnd : public Tz5RaceState {
 public:
  explicit Tz5RaceStateEnd(Tz5Race* race);

  void OnPush() override;
  void Update(Game::GameContext* context) override;
};

}  // namespace Arvenne::Racing
