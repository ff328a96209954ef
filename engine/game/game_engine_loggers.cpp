// Test-run log files: an automated race or AI-training run gets a CSV file of
// its own under the working directory, fed with the AI category's messages
// only (each prefixed with the writing thread), beside the engine's main log.
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/core/string_functions.h"
#include "engine/devtools/frame_value_logger.h"
#include "engine/filesystem/host_path.h"
#include "engine/game/game_engine.h"

namespace Arvenne::Game {

namespace {

constexpr const char* c_szCreateLoggers = "Arvenne::Game::GameEngine::CreateLoggers";

constexpr int c_iLaunchModeRaceTest = 5;
constexpr int c_iLaunchModeAITrainerTest = 6;

// The longest working directory the run logs accept, in characters.
constexpr size_t c_uiWorkingDirectorySize = 512;

// A run name becomes part of a file name: it may not leave its folder.
bool IsSafeRunName(const String& name) {
  const char* text = name.c_str();
  return std::strchr(text, '/') == nullptr && std::strchr(text, '\\') == nullptr && std::strstr(text, "..") == nullptr;
}

}  // namespace

int GameEngine::CreateLoggers(const Core::CMUnitTestDesc& desc) {
  const int mode = m_eLaunchMode.GetIntValue();
  if (mode != c_iLaunchModeRaceTest && mode != c_iLaunchModeAITrainerTest) return c_iResultOk;

  const String& runName = desc.m_aTexts[3];
  const String name = runName.empty() ? GetName() : runName;
  if (!IsSafeRunName(name)) {
    QV_LOG_ERROR(Core::LOG_COMMON, c_szCreateLoggers, "The run name %s is not a valid file name", name.c_str());
    return c_iResultFail;
  }
  const bool race = mode == c_iLaunchModeRaceTest;
  const String file = race ? Sprintf("Event_%s_LoadId%d.csv", name.c_str(), int(desc.m_iIdentifier))
                           : Sprintf("AIPopulation_%s.csv", name.c_str());
  const char* folderName = race ? "AIReports" : "AIPopulation";

  char workingDirectory[c_uiWorkingDirectorySize];
  if (getcwd(workingDirectory, sizeof workingDirectory) == nullptr) {
    if (errno == ERANGE) {
      QV_LOG_ERROR(Core::LOG_COMMON, c_szCreateLoggers, "The working directory is longer than %u characters",
                   unsigned(c_uiWorkingDirectorySize - 1));
    } else {
      QV_LOG_ERROR(Core::LOG_COMMON, c_szCreateLoggers, "Could not read the working directory : %s",
                   std::strerror(errno));
    }
    return c_iResultFail;
  }
  Core::PhysicalPath folder = Core::HostPath::FromPosix(workingDirectory);
  if (const int result = folder.Join(String(folderName)); result != c_iResultOk) return result;

  // Without its folder the file still lands in the working directory.
  String path = file;
  if (!MakeDirectoryRecursive(folder)) {
    QV_LOG_ERROR(Core::LOG_COMMON, c_szCreateLoggers, "Could not create directory %s", folder.c_str());
  } else {
    path = Sprintf("%s/%s", Core::HostPath::ToPosix(folder).c_str(), file.c_str());
  }

  if (m_pCoreModule == nullptr) {
    QV_LOG_ERROR(Core::LOG_COMMON, c_szCreateLoggers, "No core module to log %s", path.c_str());
    return c_iResultFail;
  }
  return m_pCoreModule->AddLogOuput(Core::LOG_OUTPUT_FILE, Core::LOG_FORMATER_SIMPLE, Core::LOG_INFO, Core::LOG_AI,
                                    path);
}

}  // namespace Arvenne::Game
