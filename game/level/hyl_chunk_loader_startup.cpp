// The chunk loader's place among the game's managers, with its object name.
#include "game/application/hyl_game_engine.h"
#include "game/application/hyl_game_steps.h"
#include "game/level/hyl_chunk_loader.h"

QV_HYL_GAME_STEP(CreateChunkLoader, "HylChunkLoader") {
  return HylGameSteps::CreateEngineObject<HylChunkLoader>(engine, "HylChunkLoader");
}
