// The asynchronous loader's steps of the engine's start-up and shutdown.
#include "engine/filesystem/file_system_controller.h"
#include "engine/game/async_loader.h"
#include "engine/game/engine_steps.h"
#include "engine/game/game_engine.h"

namespace Arvenne::Game {

namespace {

// Launch modes that build levels read files outside any batch.
constexpr int c_iLaunchBakeLevel = 2;
constexpr int c_iLaunchBuildLevel = 3;

}  // namespace

QV_ENGINE_STEP(StartAsyncLoader, "AsyncLoader::Startup") {
  const GameEngine::CoreInitDesc* core = engine.GetCoreInitDesc();
  const bool editor = core != nullptr ? core->bEditor : engine.IsEditorStart();
  AsyncLoader::Desc desc;
  desc.ReadEngineSettings(editor);
  // Files opened outside the batches are reported only where everything is
  // meant to come through them: not while levels are built or batch lists
  // recorded, nor in an editor, nor before the engine's start-up batches
  // preload the files the engine reads itself.
  const int mode = engine.GetLaunchMode().GetIndex();
  if (Core::FileSystemController* controller = Core::FileSystemController::GetInstance())
    controller->EnableAsyncLoaderWarning(mode != c_iLaunchBakeLevel && mode != c_iLaunchBuildLevel &&
                                         !engine.IsQacLogGen() && !editor &&
                                         EngineSteps::Find("LoadQacLogs") != nullptr);
  return AsyncLoader::Startup(desc);
}

QV_ENGINE_STEP(StopAsyncLoader, "AsyncLoader::Shutdown") {
  AsyncLoader::Shutdown();
  return 0;
}

}  // namespace Arvenne::Game
