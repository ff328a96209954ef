// The engine-wide table of thread settings: one entry per long-lived engine
// thread (its core, priority and name), and the shape of the job system's
// worker pool.
#pragma once

#include <cstdint>

namespace Arvenne {

struct CoreThreadConfig {
  int iCore = 1;
  int iPriority = 0;
  const char* pName = "ArvenneThread";
};

struct ArvenneThreadConfig {
  // The general task managers: the game engine's and the file system's.
  CoreThreadConfig xGeneral{1, 0, "ArvenneThread"};
  CoreThreadConfig xProfile{1, 0, "Profile"};
  CoreThreadConfig xHttpClient{1, 0, "HttpClient"};
  // Job system: workers (the main thread comes on top), the cores they are
  // spread over, the cores whose workers take priority-0 work, and a setting
  // kept for the scheduler.
  uint32_t uiTaskSchedulerWorkerCount = 4;
  uint32_t uiTaskSchedulerCoreMask = 58;
  uint32_t uiTaskSchedulerLowPriorityCoreMask = 0xFFFFFFFFu;
  int iTaskSchedulerSetting = 0;
};

const ArvenneThreadConfig& GetArvenneThreadConfig();

}  // namespace Arvenne
