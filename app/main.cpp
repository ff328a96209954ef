// Process entry of the game: names the game, reads the few arguments the
// entry itself understands, starts the engine on the runtime folder and stops
// it again. The frame loop comes with the game context.
//
// Arguments:
//   -root FOLDER     the runtime folder (the data); default: the working folder
//   -windowed        the settings statement "Engine.Device.PC.Fullscreen = 0;"
//   -setting TEXT    one settings statement, run at start-up after the files
//
// The log goes to "<game>.log" in the working folder and to standard error,
// both written by the engine's core module. The exit code is 0 when the
// engine started and stopped cleanly, 1 otherwise.
#include <malloc.h>

#include <cstdio>
#include <cstring>

#include "engine/core/string.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/filesystem/host_path.h"
#include "engine/game/game_engine.h"

namespace {

constexpr const char* c_szGameName = "HYL9";
constexpr const char* c_szVersionName = "HYL9 v1.0";

void PrintUsage(const char* program) {
  std::fprintf(stderr, "usage: %s [-root FOLDER] [-windowed] [-setting STATEMENT]...\n", program);
}

}  // namespace

int main(int argc, char** argv) {
  // Memory freed each frame stays with the process instead of being returned
  // to the kernel and faulted in again on the next frame.
  mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);

  using Arvenne::Game::GameEngine;
  GameEngine::SetName(c_szGameName);
  GameEngine::SetVersionName(c_szVersionName);
  GameEngine engine;

  Arvenne::String root;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (std::strcmp(argument, "-root") == 0 && i + 1 < argc) {
      // A POSIX folder is given in the engine's host-path form.
      root = Arvenne::Core::HostPath::FromPosix(argv[++i]).AsString();
    } else if (std::strcmp(argument, "-windowed") == 0) {
      engine.AddCommandLine("Engine.Device.PC.Fullscreen = 0;");
    } else if (std::strcmp(argument, "-setting") == 0 && i + 1 < argc) {
      engine.AddCommandLine(argv[++i]);
    } else {
      PrintUsage(argv[0]);
      return 1;
    }
  }

  const int created = engine.Create(nullptr, root, Arvenne::Core::E_DEFAULT);
  if (created != 0) std::fprintf(stderr, "%s: start-up failed (0x%X)\n", c_szGameName, unsigned(created));
  const int destroyed = engine.Destroy();
  if (destroyed != 0) std::fprintf(stderr, "%s: shutdown failed (0x%X)\n", c_szGameName, unsigned(destroyed));
  return created == 0 && destroyed == 0 ? 0 : 1;
}
