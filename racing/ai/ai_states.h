// The AI driver's states on the engine's hierarchical state machine: idle on
// the grid, revving through the countdown, the full-throttle start, driving
// (with its manoeuvre children), the jump and the half turn of a car facing
// backwards. The driver builds them (Tz5Ai::BuildStateMachine) and the AI
// manager requests the states that follow the race.
#pragma once

#include "engine/game/ai/hfsm.h"

namespace Arvenne::Racing {

class Tz5Ai;

class Tz5AiState : public Game::AI::State {
 public:
  Tz5AiState(Tz5Ai* driver, Game::AI::HFSM* machine, int id, const char* name, bool root = false)
      : State(machine, id, name, root), m_pDriver(driver) {}

  Tz5Ai* Driver() const { return m_pDriver; }

 protected:
  // The AI step time (physics time, job 0).
  static float StepDelta();
  // The common ending of the driving states: commands computed, boost
  // updated, commands sent.
  void CommandStep();

  Tz5Ai* m_pDriver;
};

// On the grid or stopped: brake held, no throttle.
class Tz5IdleState : public Tz5AiState {
 public:
  Tz5IdleState(Tz5Ai* driver, Game::AI::HFSM* machine, int id = 0, const char* name = "Idle");
  void OnEnter() override;
  void OnExit() override;
};

// Stopped by a forced maximum speed of 0; left when the cap is lifted or the
// car moves.
class Tz5DrivingIdleState : public Tz5IdleState {
 public:
  Tz5DrivingIdleState(Tz5Ai* driver, Game::AI::HFSM* machine);
  virtual bool ShouldLeave() const;
};

// The engine revved on the grid, brake and clutch held.
class Tz5CountdownState : public Tz5AiState {
 public:
  Tz5CountdownState(Tz5Ai* driver, Game::AI::HFSM* machine);
  void OnEnter() override;
  void OnUpdate() override;
  void OnExit() override;

  bool m_bOscillate = true;
  float m_fPeriod = 1.0f;
  float m_fConstantThrottle = 0.5f;
  float m_fValue = 0.0f;
  float m_fPhase = 0.0f;
  // The last throttle sent.
  float m_fThrottle = 0.0f;
};

// Full throttle for the settings' "Start mode delay", then Drive.
class Tz5StartState : public Tz5AiState {
 public:
  Tz5StartState(Tz5Ai* driver, Game::AI::HFSM* machine);
  void OnEnter() override;
  void OnUpdate() override;
  void OnExit() override;

  float m_fStartTimer = 0.0f;
};

// The parent of the driving states; entered itself, it hands over to
// Normal_Driving at once. Watches for a car facing backwards.
class Tz5DriveState : public Tz5AiState {
 public:
  Tz5DriveState(Tz5Ai* driver, Game::AI::HFSM* machine);
  void OnEnter() override;
  void OnUpdate() override;
  // The condition of the transition to HalfTurn; counts the time spent
  // facing backwards, and once it fires the reload delay.
  bool DetectReverse();

  float m_fReverseTimer = 0.0f;
  bool m_bEpisode = false;
  float m_fEpisodeClock = 0.0f;
  float m_fEpisodeCoolDown = 5.0f;
  float m_fContactTime = 0.0f;
  float m_fContactLimit = 0.0f;
  bool m_bEpisodeReady = true;
};

// In the air: no steering, full throttle; the states left are suspended and
// resumed on landing.
class Tz5AirBorneState : public Tz5AiState {
 public:
  Tz5AirBorneState(Tz5Ai* driver, Game::AI::HFSM* machine);
  void OnEnter() override;
  void OnUpdate() override;
  void OnExit() override;
  bool HasLanded();

  float m_fGroundTime = 0.0f;
  float m_fGroundDelay = 0.1f;
  Game::AI::TransitionState* m_pExitTransition = nullptr;
};

// Full lock and full reverse until the car faces the track again.
class Tz5HalfTurn : public Tz5AiState {
 public:
  Tz5HalfTurn(Tz5Ai* driver, Game::AI::HFSM* machine);
  void OnEnter() override;
  void OnUpdate() override;
  bool IsDone();

  bool m_bJammedMode = false;
  float m_fTimer = 0.0f;
};

// Following the lateral target and the driver's own commands.
class Tz5NormalDrivingState : public Tz5AiState {
 public:
  Tz5NormalDrivingState(Tz5Ai* driver, Game::AI::HFSM* machine);
  void OnEnter() override;
  void OnUpdate() override;
  void OnExit() override;

  float m_fSwayTimer = -1.0f;
  float m_fSwayClock = 0.0f;
  float m_fSwayOffset = 0.0f;
  bool m_bBlendBack = false;
  float m_fBlendClock = 0.0f;
  float m_fBlendDuration = 2.0f;
  float m_fSavedTarget = 0.0f;
};

// The manoeuvres in traffic. Nothing gives the driver a car to overtake,
// attack or defend against yet: each drives on like Normal_Driving and hands
// back to it.
class Tz5ManoeuvreState : public Tz5AiState {
 public:
  using Tz5AiState::Tz5AiState;
  void OnUpdate() override { CommandStep(); }
};

class Tz5OvertakeState : public Tz5ManoeuvreState {
 public:
  Tz5OvertakeState(Tz5Ai* driver, Game::AI::HFSM* machine);
};

class Tz5AttackState : public Tz5ManoeuvreState {
 public:
  Tz5AttackState(Tz5Ai* driver, Game::AI::HFSM* machine);
};

class Tz5DefendBlockState : public Tz5ManoeuvreState {
 public:
  Tz5DefendBlockState(Tz5Ai* driver, Game::AI::HFSM* machine);
  void OnExit() override;
};

}  // namespace Arvenne::Racing
