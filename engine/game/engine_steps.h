// The steps of the game engine's start-up and shutdown, and the registration
// by which the subsystems supply what runs under them.
//
// Each of the six phases (three creation phases, then the three destroy
// phases in reverse) walks a fixed list of step names in its own order. A
// step runs the function registered under its name; a step whose subsystem
// is not built yet has none, and the walk logs "<step> skipped" and goes on.
// No empty stand-in pretends to be a manager.
//
// A creation phase stops at the first failing step that the engine tests and
// returns its result; a destroy phase runs every step, logs each failure and
// returns the first, so one failing manager never leaves the others running.
// A destroy step finds out itself whether its manager exists: the engine
// calls Destroy after a failed Create too.
//
// Subsystems register at start-up, in any of their source files:
//
//     QV_ENGINE_STEP(StartAsyncLoader, "AsyncLoader::Startup") {
//       return Arvenne::Game::AsyncLoader::Startup(...);   // `engine` is the GameEngine
//     }
//
// One name may stand in several places of the lists (a destroy that the
// engine repeats); its function runs at each.
#pragma once

#include <cstdint>

#include "engine/core/startup_registration.h"

namespace Arvenne::Game {

class GameEngine;

using EngineStepFunction = int (*)(GameEngine& engine);

enum EnginePhase : int {
  E_PHASE_CREATE_CORE,
  E_PHASE_CREATE_ENGINE,
  E_PHASE_CREATE_GAME,
  E_PHASE_DESTROY_GAME,
  E_PHASE_DESTROY_ENGINE,
  E_PHASE_DESTROY_CORE,
  E_PHASE_COUNT
};

struct EngineStepSlot {
  const char* pName;     // the name the step's function is registered under
  bool bTested;          // creation phases: a failure ends the phase
  const char* pLogText;  // logged (information) before the step, run or skipped; may be null
};

class EngineSteps {
 public:
  // The phase's steps in the order they run, and their count.
  static const EngineStepSlot* GetPhase(EnginePhase phase, int& count);
  static const char* GetPhaseName(EnginePhase phase);
  // The first position of the name in the phase, or -1.
  static int IndexOf(EnginePhase phase, const char* name);
  // Whether any phase lists the name.
  static bool IsKnown(const char* name);

  // Supplies the function of a step. False (logged error) for a name that no
  // phase lists, a null function, or a name that already has one: two
  // subsystems never silently share a step.
  static bool Register(const char* name, EngineStepFunction function);
  // Puts a function in place of the step's current one (null removes it) and
  // returns the one it replaces; for a game that substitutes a step and for
  // tests. A name no phase lists is refused (logged) and null returned.
  static EngineStepFunction Replace(const char* name, EngineStepFunction function);
  // The registered function, or null.
  static EngineStepFunction Find(const char* name);

  // Walks the steps [first, last) of the phase with the engine (last -1: to
  // the end). Creation phases stop at the first failing tested step and
  // return its result; an untested step's failure is logged and the walk
  // goes on. Destroy phases run every step and return the first failure.
  static int Run(GameEngine& engine, EnginePhase phase, int first = 0, int last = -1);
};

// Replaces a step's function for the life of the object, then puts the
// previous one back.
class ScopedEngineStep {
 public:
  ScopedEngineStep(const char* name, EngineStepFunction function)
      : m_pName(name), m_pfnPrevious(EngineSteps::Replace(name, function)) {}
  ~ScopedEngineStep() { EngineSteps::Replace(m_pName, m_pfnPrevious); }
  ScopedEngineStep(const ScopedEngineStep&) = delete;
  ScopedEngineStep& operator=(const ScopedEngineStep&) = delete;

 private:
  const char* m_pName;
  EngineStepFunction m_pfnPrevious;
};

}  // namespace Arvenne::Game

// QV_ENGINE_STEP(Id, "Step name") { ... } defines the function `Id` that runs
// under the step's name, with the engine as `engine`, and registers it before
// main.
#define QV_ENGINE_STEP(id, stepName)                                         \
  static int id(::Arvenne::Game::GameEngine& engine);                        \
  QV_STARTUP_FUNCTION(QV_STARTUP_CONCAT(RegisterEngineStep_, id)) {          \
    ::Arvenne::Game::EngineSteps::Register(stepName, &id);                   \
  }                                                                          \
  static int id([[maybe_unused]] ::Arvenne::Game::GameEngine& engine)
