// Process entry of the game: names the game, builds its application object
// (HylGameEngine), hands it the command line, starts the engine on the
// runtime folder, runs the frame loop and stops the engine again.
//
// Arguments of this platform's host, taken first (each with the following
// argument as its value):
//   -root FOLDER     the runtime folder (the data); default: the working folder
//   -setting TEXT    one settings statement, run at start-up after the files
//                    ("Engine.Device.PC.Fullscreen = 0;" runs windowed)
//   -level PATH      load that level and wait until it is ready (the frame
//                    loop then runs the steps in order and quits after the
//                    last one and 60 more frames)
//   -chunk PATH      load that internal chunk of the current level, let 60
//                    frames pass and unload it
// Every other argument goes, lower-cased, to the game's own command line
// (HylGameEngine::ParseArg); one the game does not take is logged and
// otherwise ignored. Without a level the run starts and stops.
//
// The log goes to "<game>.log" in the working folder and to standard error,
// both written by the engine's core module. The exit code is 0 when the
// engine started, ran and stopped cleanly, 1 otherwise. SIGTERM and SIGINT
// end the run as a quit would (exit code 0 after an orderly shutdown); a
// second signal ends the process at once.
#include <malloc.h>

#include <cstdio>
#include <cstring>

#include "engine/core/quit_request.h"
#include "engine/core/string.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/filesystem/host_path.h"
#include "app/level_tour.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "game/application/hyl_game_engine.h"

namespace {

// A host argument that lacks its value.
void ReportMissingValue(const char* argument) {
  std::fprintf(stderr, "%s: the argument %s needs a value\n", HylGameEngine::c_szGameName, argument);
}

}  // namespace

int main(int argc, char** argv) {
  // Memory freed each frame stays with the process instead of being returned
  // to the kernel and faulted in again on the next frame.
  mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);

  using Arvenne::Game::GameEngine;
  GameEngine::SetName(HylGameEngine::c_szGameName);
  GameEngine::SetVersionName(HylGameEngine::c_szVersionName);
  HylGameEngine engine;

  Arvenne::String root;
  Arvenne::Array<Hyl::LevelTour::Step> tour;
  // What the host does not take goes to the game, the program's path first.
  Arvenne::Array<char*> gameArguments;
  gameArguments.push_back(argv[0]);
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    const bool hostArgument = std::strcmp(argument, "-root") == 0 || std::strcmp(argument, "-setting") == 0 ||
                              std::strcmp(argument, "-level") == 0 || std::strcmp(argument, "-chunk") == 0;
    if (!hostArgument) {
      gameArguments.push_back(argv[i]);
      continue;
    }
    if (i + 1 >= argc) {
      ReportMissingValue(argument);
      return 1;
    }
    const char* value = argv[++i];
    if (std::strcmp(argument, "-root") == 0) {
      // A POSIX folder is given in the engine's host-path form.
      root = Arvenne::Core::HostPath::FromPosix(value).AsString();
    } else if (std::strcmp(argument, "-setting") == 0) {
      engine.AddCommandLine(value);
    } else if (std::strcmp(argument, "-level") == 0) {
      tour.push_back(Hyl::LevelTour::Step{Hyl::LevelTour::Step::E_LEVEL, Arvenne::String(value)});
    } else {
      tour.push_back(Hyl::LevelTour::Step{Hyl::LevelTour::Step::E_CHUNK, Arvenne::String(value)});
    }
  }
  engine.ParseArgs(gameArguments.size(), gameArguments.data());

  // SIGTERM and SIGINT ask for a quit: the frame loop ends after its frame
  // and the engine stops in order; a second one ends the process at once.
  Arvenne::Core::InstallQuitSignalHandlers();
  const int created = engine.Create(nullptr, root, Arvenne::Core::E_DEFAULT);
  if (created != 0)
    std::fprintf(stderr, "%s: start-up failed (0x%X)\n", HylGameEngine::c_szGameName, unsigned(created));
  bool toured = true;
  if (created == 0 && !tour.empty()) {
    auto* job = new Hyl::LevelTour(tour);
    const Arvenne::Game::BaseObject::Desc desc(Arvenne::StringId("LevelTour", Arvenne::StringId::ST_Static),
                                               Arvenne::Game::E_STACK_LEVEL_GAME);
    Arvenne::Game::GameContext* context = engine.GetGameContext();
    if (context == nullptr || job->Create(&engine, &desc) != 0) {
      if (job->GetParent() == nullptr) delete job;
      toured = false;
    } else {
      context->Run();
      // A quit asked from outside is a normal end, not an unfinished tour.
      toured = job->IsDone() || Arvenne::Core::IsQuitRequested();
    }
    if (!toured) std::fprintf(stderr, "%s: the level tour did not finish\n", HylGameEngine::c_szGameName);
  }
  const int destroyed = engine.Destroy();
  if (destroyed != 0)
    std::fprintf(stderr, "%s: shutdown failed (0x%X)\n", HylGameEngine::c_szGameName, unsigned(destroyed));
  return created == 0 && toured && destroyed == 0 ? 0 : 1;
}
