#include "engine/memory/virtual_memory_buffer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/result.h"
#include "engine/memory/memory.h"

using namespace Arvenne;
using namespace Arvenne::Memory;

namespace {

constexpr uint32_t c_uiMiB = 1024 * 1024;

// Protection of the mapping that starts at `address`, and its length.
struct Mapping {
  std::string sPerms;
  uint64_t uiLength = 0;
};
Mapping FindMapping(const void* address) {
  Mapping m;
  FILE* f = std::fopen("/proc/self/maps", "r");
  if (!f) return m;
  char line[512];
  while (std::fgets(line, sizeof line, f)) {
    unsigned long long begin = 0, end = 0;
    char perms[8] = {};
    if (std::sscanf(line, "%llx-%llx %7s", &begin, &end, perms) == 3 &&
        begin == reinterpret_cast<uintptr_t>(address)) {
      m.sPerms = perms;
      m.uiLength = end - begin;
      break;
    }
  }
  std::fclose(f);
  return m;
}

}  // namespace

TEST(VirtualMemoryBuffer, CommitsInWholeStepsAndOnlyGrows) {
  VirtualMemoryBuffer buffer(MakeTag(OT_StringId), 1);
  ASSERT_EQ(buffer.Reserve(16 * c_uiMiB), c_iResultOk);
  EXPECT_EQ(buffer.GetCommittedBytes(), 0u);

  struct Step { uint32_t uiRequest; uint32_t uiCommitted; };
  const Step steps[] = {
      {4 * c_uiMiB, 4 * c_uiMiB},      {4 * c_uiMiB, 4 * c_uiMiB}, {4 * c_uiMiB + 1, 6 * c_uiMiB},
      {1, 6 * c_uiMiB},                {6 * c_uiMiB + 1, 8 * c_uiMiB},
      {16 * c_uiMiB, 16 * c_uiMiB},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(buffer.Commit(s.uiRequest), c_iResultOk) << s.uiRequest;
    EXPECT_EQ(buffer.GetCommittedBytes(), s.uiCommitted) << s.uiRequest;
    // The committed part is writable and the rest still reserved only.
    EXPECT_EQ(FindMapping(buffer.GetBase()).sPerms.substr(0, 2), "rw");
    EXPECT_EQ(FindMapping(buffer.GetBase()).uiLength, s.uiCommitted);
    if (s.uiCommitted < buffer.GetReservedBytes()) {
      EXPECT_EQ(FindMapping(buffer.GetBase() + s.uiCommitted).sPerms.substr(0, 3), "---");
    }
  }
  std::memset(buffer.GetBase(), 0x5A, buffer.GetCommittedBytes());
  EXPECT_EQ(buffer.GetBase()[16 * c_uiMiB - 1], 0x5A);
}

TEST(VirtualMemoryBuffer, CommitNeverPassesTheReservation) {
  // A reservation that is not a whole number of steps: the last step is cut.
  VirtualMemoryBuffer buffer(MakeTag(OT_GraphNode), 0);
  ASSERT_EQ(buffer.Reserve(3 * c_uiMiB), c_iResultOk);
  EXPECT_EQ(buffer.Commit(2 * c_uiMiB + 1), c_iResultOk);
  EXPECT_EQ(buffer.GetCommittedBytes(), 3 * c_uiMiB);
  buffer.GetBase()[3 * c_uiMiB - 1] = 1;

  const uint32_t tooFar[] = {3 * c_uiMiB + 1, 64 * c_uiMiB, 0xFFFFFFFFu};
  for (uint32_t request : tooFar) {
    EXPECT_EQ(buffer.Commit(request), c_iResultFail) << request;
    EXPECT_EQ(buffer.GetCommittedBytes(), 3 * c_uiMiB) << request;
  }

  VirtualMemoryBuffer fresh(MakeTag(OT_GraphNode), 0);
  EXPECT_EQ(fresh.Reserve(4 * c_uiMiB), c_iResultOk);
  EXPECT_EQ(fresh.Commit(5 * c_uiMiB), c_iResultFail);
  EXPECT_EQ(fresh.GetCommittedBytes(), 0u);
  EXPECT_EQ(FindMapping(fresh.GetBase()).sPerms.substr(0, 3), "---");
}

TEST(VirtualMemoryBuffer, ReservationLifecycle) {
  VirtualMemoryBuffer buffer(MakeTag(OT_StringId), 7);
  EXPECT_EQ(buffer.GetFlag(), 7);
  EXPECT_EQ(buffer.Commit(1), c_iResultFail);  // nothing reserved yet
  EXPECT_EQ(buffer.Reserve(0), c_iResultFail);
  ASSERT_EQ(buffer.Reserve(2 * c_uiMiB), c_iResultOk);
  uint8_t* base = buffer.GetBase();
  EXPECT_EQ(buffer.Reserve(2 * c_uiMiB), c_iResultFail);  // the first reservation stays
  EXPECT_EQ(buffer.GetBase(), base);
  ASSERT_EQ(buffer.Commit(10), c_iResultOk);
  buffer.Release();
  EXPECT_EQ(buffer.GetBase(), nullptr);
  EXPECT_EQ(buffer.GetCommittedBytes(), 0u);
  EXPECT_TRUE(FindMapping(base).sPerms.empty() || FindMapping(base).uiLength != 2 * c_uiMiB);
  ASSERT_EQ(buffer.Reserve(4 * c_uiMiB), c_iResultOk);
  EXPECT_EQ(buffer.Commit(4 * c_uiMiB), c_iResultOk);
}
