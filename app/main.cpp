// Process entry of the game: names the game, reads the few arguments the
// entry itself understands, starts the engine on the runtime folder and stops
// it again. The frame loop comes with the game context.
//
// Arguments:
//   -root FOLDER     the runtime folder (the data); default: the working folder
//   -windowed        the settings statement "Engine.Device.PC.Fullscreen = 0;"
//   -setting TEXT    one settings statement, run at start-up after the files
//   -level PATH      load that level and wait until it is ready (the frame
//                    loop then runs the steps in order and quits after the
//                    last one and 60 more frames)
//   -chunk PATH      load that internal chunk of the current level, let 60
//                    frames pass and unload it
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
#include "engine/gameservices/object_factory.h"
#include "racing/registration/racing_components.h"

namespace {

constexpr const char* c_szGameName = "HYL9";
constexpr const char* c_szVersionName = "HYL9 v1.0";

// The game's engine: the engine's own components, then the racing
// framework's, so that levels can create cars.
class HylGameEngine : public Arvenne::Game::GameEngine {
 public:
  void RegisterComponents(Arvenne::GameServices::ObjectFactory* factory) override {
    GameEngine::RegisterComponents(factory);
    if (factory != nullptr) factory->SetComponentCategoryName(Arvenne::StringId("Racing", Arvenne::StringId::ST_Static));
    Arvenne::Racing::RegisterRacingComponents(factory);
  }
};

void PrintUsage(const char* program) {
  std::fprintf(stderr, "usage: %s [-root FOLDER] [-windowed] [-setting STATEMENT]... [-level PATH | -chunk PATH]...\n",
               program);
}

}  // namespace

int main(int argc, char** argv) {
  // Memory freed each frame stays with the process instead of being returned
  // to the kernel and faulted in again on the next frame.
  mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);

  using Arvenne::Game::GameEngine;
  GameEngine::SetName(c_szGameName);
  GameEngine::SetVersionName(c_szVersionName);
  HylGameEngine engine;

  Arvenne::String root;
  Arvenne::Array<Hyl::LevelTour::Step> tour;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (std::strcmp(argument, "-root") == 0 && i + 1 < argc) {
      // A POSIX folder is given in the engine's host-path form.
      root = Arvenne::Core::HostPath::FromPosix(argv[++i]).AsString();
    } else if (std::strcmp(argument, "-windowed") == 0) {
      engine.AddCommandLine("Engine.Device.PC.Fullscreen = 0;");
    } else if (std::strcmp(argument, "-setting") == 0 && i + 1 < argc) {
      engine.AddCommandLine(argv[++i]);
    } else if (std::strcmp(argument, "-level") == 0 && i + 1 < argc) {
      tour.push_back(Hyl::LevelTour::Step{Hyl::LevelTour::Step::E_LEVEL, Arvenne::String(argv[++i])});
    } else if (std::strcmp(argument, "-chunk") == 0 && i + 1 < argc) {
      tour.push_back(Hyl::LevelTour::Step{Hyl::LevelTour::Step::E_CHUNK, Arvenne::String(argv[++i])});
    } else {
      PrintUsage(argv[0]);
      return 1;
    }
  }

  // SIGTERM and SIGINT ask for a quit: the frame loop ends after its frame
  // and the engine stops in order; a second one ends the process at once.
  Arvenne::Core::InstallQuitSignalHandlers();
  const int created = engine.Create(nullptr, root, Arvenne::Core::E_DEFAULT);
  if (created != 0) std::fprintf(stderr, "%s: start-up failed (0x%X)\n", c_szGameName, unsigned(created));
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
    if (!toured) std::fprintf(stderr, "%s: the level tour did not finish\n", c_szGameName);
  }
  const int destroyed = engine.Destroy();
  if (destroyed != 0) std::fprintf(stderr, "%s: shutdown failed (0x%X)\n", c_szGameName, unsigned(destroyed));
  return created == 0 && toured && destroyed == 0 ? 0 : 1;
}
