// The race manager's place among the game's managers: created after the
// interface manager and before the weather, with its object name.
#include "game/application/hyl_game_engine.h"
#include "game/application/hyl_game_steps.h"
#include "game/race/hyl_race_manager.h"

QV_HYL_GAME_STEP(CreateRaceManager, "HylRaceManager") {
  return HylGameSteps::CreateEngineObject<HylRaceManager>(engine, "HylRaceManager");
}
