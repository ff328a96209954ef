// Which processor and priority each engine thread asks for, and how the task
// scheduler starts, kept in one process-wide table so a platform can tune its
// threads in one place. Priorities use the engine's scale: 0 normal, -2 lowest,
// +2 highest (-15 idle and +15 time-critical at the ends).
#pragma once

namespace Arvenne {

struct CoreThreadConfig {
  int m_iProcessor = 0;
  int m_iPriority = 0;
  const char* m_sName = "ArvenneThread";

  // A processor value naming several processors: the top bit set and bit i set
  // for every i-th argument whose low bit is set.
  static int EncodeMultiCoreID(int core0, int core1, int core2, int core3, int core4, int core5);
};

struct OtherThreadConfig {
  int m_iAffinityMask = 0;
  int m_iPriority = 0;
};

struct ArvenneThreadConfig {
  CoreThreadConfig m_oMain;
  CoreThreadConfig m_oAsyncLoader;
  OtherThreadConfig m_oAsyncDispatcher;
  CoreThreadConfig m_oTaskManager;  // task-manager workers; the HTTP client copies it
  CoreThreadConfig m_oReadThread;
  CoreThreadConfig m_oReserved6;
  CoreThreadConfig m_oReserved7;
  CoreThreadConfig m_oReserved8;
  CoreThreadConfig m_oInputs;
  CoreThreadConfig m_oReserved10;
  CoreThreadConfig m_oProfile;
  CoreThreadConfig m_oOnlineServices;
  CoreThreadConfig m_oWorldStreamer;
  CoreThreadConfig m_oReserved14;

  // The scheduler is asked for m_iSchedulerThreadCount + 1 threads, the caller
  // included; its workers take processors from the masks in turn.
  int m_iSchedulerThreadCount;
  int m_iSchedulerCoreMask;
  int m_iSchedulerSecondCoreMask;
  int m_iSchedulerFlags;
  int m_iReserved0;
  int m_iReserved1;
};

ArvenneThreadConfig* GetArvenneThreadConfig();

}  // namespace Arvenne
