// The steps by which the game creates and destroys its own managers, in the
// fixed order of the game-manager creation and destruction, and the
// registration by which each manager's area supplies what runs under them.
//
// The lists are the game's counterpart of the engine's (engine_steps.h): the
// game engine walks them in CreateGameManagers and DestroyGameManagers. A
// step runs the function registered under its name; a step whose manager is
// not built yet has none, and the walk logs "<step> skipped" and goes on.
//
// The area that builds a manager registers its steps before main, in any of
// its source files:
//
//     QV_HYL_GAME_STEP(CreateRaceManager, "HylRaceManager") {
//       return HylGameSteps::CreateEngineObject<HylRaceManager>(engine, "HylRaceManager");
//     }
//     QV_HYL_GAME_STEP(DestroyStats, "HylStats::DestroyInstance") { ... }
//
// `engine` is the HylGameEngine. Engine objects are named by their step (the
// object names of the creation table); singletons and the other steps are
// named "<Class>::<Operation>".
//
// Creation stops at the first failing step of the list and returns its result
// (what was created stays for the destruction that follows). Destruction runs
// every step, so one failing manager never leaves the others alive, and
// returns the first failure.
//
// A step may stand under a condition (the camera-views editor, the livery
// manager, the editor objects, the message-box label scale): when it does not
// hold, the step is passed over without a line.
#pragma once

#include <cstdint>

#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/core/startup_registration.h"
#include "engine/core/string_id.h"
#include "engine/game/base_object.h"
#include "engine/memory/memory.h"

class HylGameEngine;

using HylGameStepFunction = int (*)(HylGameEngine& engine);

enum HylGamePhase : int { E_HYL_PHASE_CREATE = 0, E_HYL_PHASE_DESTROY = 1, E_HYL_PHASE_COUNT = 2 };

// When a step runs at all.
enum HylGameStepCondition : int {
  E_HYL_STEP_ALWAYS = 0,
  // The console variable HYL.Tools.CarCameraEditor is set.
  E_HYL_STEP_CAR_CAMERA_EDITOR = 1,
  // The script table "Game" holds "LiveryManager" true.
  E_HYL_STEP_LIVERY_MANAGER = 2,
  // The engine runs hosted by the editor.
  E_HYL_STEP_EDITOR_HOSTED = 3,
  // The system's language writes with Chinese, Japanese or Korean characters.
  E_HYL_STEP_CJK_LOCALE = 4,
};

struct HylGameStepSlot {
  const char* pName;
  HylGameStepCondition eCondition;
};

class HylGameSteps {
 public:
  // The phase's steps in the order they run, and their count.
  static const HylGameStepSlot* GetPhase(HylGamePhase phase, int& count);
  // The position of the name in the phase, or -1.
  static int IndexOf(HylGamePhase phase, const char* name);
  static bool IsKnown(const char* name);

  // Supplies the function of a step. False (logged error) for a name that no
  // list holds, a null function, or a name that has one already.
  static bool Register(const char* name, HylGameStepFunction function);
  // Puts a function in place of the step's current one (null removes it) and
  // returns the one it replaces; for tests. A name no list holds is refused
  // (logged) and null returned.
  static HylGameStepFunction Replace(const char* name, HylGameStepFunction function);
  static HylGameStepFunction Find(const char* name);

  // Walks the phase with the engine: creation stops at the first failure,
  // destruction runs every step and returns the first failure.
  static int Run(HylGameEngine& engine, HylGamePhase phase);

  // Builds an engine object of class T, names it and creates it with the
  // engine as parent on the game level of the object stack. A failed
  // creation deletes the object again (it never joined the stack) and is
  // returned. `created`, when given, receives the object.
  template <class T>
  static int CreateEngineObject(Arvenne::Game::BaseObject& engine, const char* name, T** created = nullptr) {
    T* object = QV_NEW(Arvenne::Memory::OT_GameProject) T();
    const Arvenne::Game::BaseObject::Desc desc(Arvenne::StringId(name, Arvenne::StringId::ST_Copy),
                                               Arvenne::Game::E_STACK_LEVEL_GAME);
    if (const int result = object->Create(&engine, &desc); result != Arvenne::c_iResultOk) {
      if (object->GetParent() == nullptr) delete object;
      return result;
    }
    if (created != nullptr) *created = object;
    return Arvenne::c_iResultOk;
  }
};

// Replaces a step's function for the life of the object, then puts the
// previous one back (tests).
class ScopedHylGameStep {
 public:
  ScopedHylGameStep(const char* name, HylGameStepFunction function)
      : m_pName(name), m_pfnPrevious(HylGameSteps::Replace(name, function)) {}
  ~ScopedHylGameStep() { HylGameSteps::Replace(m_pName, m_pfnPrevious); }
  ScopedHylGameStep(const ScopedHylGameStep&) = delete;
  ScopedHylGameStep& operator=(const ScopedHylGameStep&) = delete;

 private:
  const char* m_pName;
  HylGameStepFunction m_pfnPrevious;
};

// QV_HYL_GAME_STEP(Id, "Step name") { ... } defines the function `Id` that
// runs under the step's name, with the game engine as `engine`, and registers
// it before main.
#define QV_HYL_GAME_STEP(id, stepName)                                     \
  static int id(::HylGameEngine& engine);                                  \
  QV_STARTUP_FUNCTION(QV_STARTUP_CONCAT(RegisterHylGameStep_, id)) {       \
    ::HylGameSteps::Register(stepName, &id);                               \
  }                                                                        \
  static int id([[maybe_unused]] ::HylGameEngine& engine)
