#include "engine/core/thread_config.h"

namespace Arvenne {

namespace {

// Constant-initialised, so it is complete before any start-up code reads it.
constinit ArvenneThreadConfig g_xThreadConfig = {
    {0, 0, "ArvenneThread"},
    {1, 0, "ArvenneThread"},
    {1, -2},
    {1, 0, "ArvenneThread"},
    {1, 0, "ArvenneThread"},
    {0, 0, "ArvenneThread"},
    {0, 0, "ArvenneThread"},
    {1, 0, "ArvenneThread"},
    {1, 0, "ArvenneThread"},
    {0, 0, "ArvenneThread"},
    {1, 0, "Profile"},
    {1, 0, "ArvenneThread"},
    {2, 0, "ArvenneThread"},
    {1, 0, "ArvenneThread"},
    4,
    0x3A,
    -1,
    0,
    -1,
    0,
};

}  // namespace

int CoreThreadConfig::EncodeMultiCoreID(int core0, int core1, int core2, int core3, int core4,
                                        int core5) {
  const int cores[] = {core0, core1, core2, core3, core4, core5};
  unsigned value = 0x80000000u;
  for (unsigned i = 0; i < 6; ++i) value |= static_cast<unsigned>(cores[i] & 1) << i;
  return static_cast<int>(value);
}

ArvenneThreadConfig* GetArvenneThreadConfig() { return &g_xThreadConfig; }

}  // namespace Arvenne
