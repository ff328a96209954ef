#include "engine/memory/profiler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/memory/virtual_memory_buffer.h"
#include "tests/support/log_capture.h"

using namespace Arvenne::Memory;
using Profiler = RealTimeProfiler;

namespace {

// Collects the dump's lines (one log message each) for the duration of a test.
class ProfilerLog : public testing::Test {
 protected:
  std::vector<std::string> TakeLines() {
    std::vector<std::string> lines;
    std::string text = m_xCapture.Take();
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      lines.push_back(text.substr(start, end - start));
    return lines;
  }
  LogCapture m_xCapture;
};

}  // namespace

TEST(RealTimeProfiler, SlotAndPoolNames) {
  struct Case { uint32_t type; const char* name; };
  const Case cases[] = {{OT_New, "New"}, {OT_STLDefault, "STL Default"}, {OT_MemOverhead, "MemOverhead"},
                        {OT_IndexBufferDynamic, "IndexBuffe Dynamic"}, {OT_HHParticles, "HH-Particles"},
                        {OT_GFXSpeedTree, "GFX SpeedTree"}, {OT_RenderInstances, "Render instances"},
                        {OT_MoviePlayer, "Movie Player"}, {OT_CoreLib, "CoreLib"},
                        {OT_LeaderboarLib, "LeaderboarLib"}, {OT_OS, "OS"}, {OT_Code, "Code"}};
  for (const Case& c : cases) EXPECT_STREQ(Profiler::Slot::GetSlotName(c.type), c.name) << c.type;
  std::set<std::string> names;
  for (uint32_t t = 0; t < OT_Count; ++t) names.insert(Profiler::Slot::GetSlotName(t));
  EXPECT_EQ(names.size(), 83u);
  EXPECT_EQ(names.count("Unknown"), 0u);

  EXPECT_STREQ(Profiler::GetPoolName(LOC_MainRam), "Main RAM");
  EXPECT_STREQ(Profiler::GetPoolName(LOC_VRam), "DX VRAM");
  EXPECT_STREQ(Profiler::GetPoolName(LOC_PhysicalRam), "PHYSICAL RAM");
}

TEST(RealTimeProfiler, UnknownValuesLogMissingEnumName) {
  struct Case { bool pool; uint32_t value; const char* message; };
  const Case cases[] = {{false, 83, "Missing enum name 83"}, {false, 0xFFFFFFFFu, "Missing enum name -1"},
                        {true, LOC_PoolDefault, "Missing enum name"}, {true, 200, "Missing enum name"}};
  for (const Case& c : cases) {
    LogCapture capture;
    const char* name = c.pool ? Profiler::GetPoolName(c.value) : Profiler::Slot::GetSlotName(c.value);
    std::string log = capture.Take();
    EXPECT_STREQ(name, "Unknown") << c.value;
    EXPECT_NE(log.find(c.message), std::string::npos) << log;
  }
}

TEST(RealTimeProfiler, CommitsFeedSlotAndPoolTotal) {
  const uint32_t tex = MakeTag(OT_Texture, LOC_VRam);
  Profiler::RecordCommit(tex, 4096);
  Profiler::RecordCommit(tex, 65536);
  Profiler::RecordDecommit(tex, 4096);
  Profiler::RecordCommit(MakeTag(OT_Shader, LOC_VRam), 1000);
  // Locations without a pool count as main memory; object types beyond the
  // table go to the user-side record.
  Profiler::RecordCommit(MakeTag(OT_Array, LOC_PoolDefault), 300);
  Profiler::RecordCommit(MakeTag(200), 50);

  struct Case { uint32_t location, slot; uint64_t bytes, frameBytes, peak; uint32_t blocks, total, frameBlocks; uint64_t largest; };
  const Case cases[] = {
      {LOC_VRam, OT_Texture + 1, 65536, 69632, 69632, 1, 2, 2, 65536},
      {LOC_VRam, OT_Shader + 1, 1000, 1000, 1000, 1, 1, 1, 1000},
      {LOC_VRam, Profiler::c_uiTotalSlot, 66536, 70632, 69632, 2, 3, 3, 65536},  // peak of the total, not the sum of peaks
      {LOC_MainRam, OT_Array + 1, 300, 300, 300, 1, 1, 1, 300},
      {LOC_MainRam, Profiler::c_uiUserSideSlot, 50, 50, 50, 1, 1, 1, 50},
      {LOC_MainRam, Profiler::c_uiTotalSlot, 350, 350, 350, 2, 2, 2, 300},
      {LOC_PhysicalRam, Profiler::c_uiTotalSlot, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Profiler::Slot s = Profiler::GetSlot(c.location, c.slot);
    SCOPED_TRACE(testing::Message() << "pool " << c.location << " slot " << c.slot);
    EXPECT_EQ(s.m_uiCurrentBytes, c.bytes);
    EXPECT_EQ(s.m_uiFrameBytes, c.frameBytes);
    EXPECT_EQ(s.m_uiPeakBytes, c.peak);
    EXPECT_EQ(s.m_uiBlockCount, c.blocks);
    EXPECT_EQ(s.m_uiTotalBlockCount, c.total);
    EXPECT_EQ(s.m_uiFrameBlockCount, c.frameBlocks);
    EXPECT_EQ(s.m_uiFrameLargestBytes, c.largest);
    EXPECT_EQ(s.m_xName, nullptr);
    EXPECT_EQ(s.m_xPath, nullptr);
  }

  Profiler::ResetFrameCounters();
  for (const Case& c : cases) {
    Profiler::Slot s = Profiler::GetSlot(c.location, c.slot);
    EXPECT_EQ(s.m_uiFrameBytes, 0u);
    EXPECT_EQ(s.m_uiFrameBlockCount, 0u);
    EXPECT_EQ(s.m_uiFrameLargestBytes, 0u);
    EXPECT_EQ(s.m_uiCurrentBytes, c.bytes);
    EXPECT_EQ(s.m_uiPeakBytes, c.peak);
    EXPECT_EQ(s.m_uiBlockCount, c.blocks);
    EXPECT_EQ(s.m_uiTotalBlockCount, c.total);
  }

  // Releasing more than is held stops at zero.
  Profiler::RecordDecommit(MakeTag(OT_Shader, LOC_VRam), 5000);
  Profiler::RecordDecommit(MakeTag(OT_Shader, LOC_VRam), 5000);
  Profiler::Slot s = Profiler::GetSlot(LOC_VRam, OT_Shader + 1);
  EXPECT_EQ(s.m_uiCurrentBytes, 0u);
  EXPECT_EQ(s.m_uiBlockCount, 0u);
  EXPECT_EQ(s.m_uiPeakBytes, 1000u);
}

TEST_F(ProfilerLog, DumpListsSlotsWithAPeakThenTotals) {
  Profiler::RecordCommit(MakeTag(OT_StringId), 65536);
  Profiler::RecordCommit(MakeTag(OT_New), 4096);
  Profiler::RecordDecommit(MakeTag(OT_New), 4096);  // gone, but it had a peak
  Profiler::RecordCommit(MakeTag(OT_Texture, LOC_VRam), 1234567);
  Profiler::RecordCommit(MakeTag(OT_Texture, LOC_VRam), 100);
  Profiler::RecordCommit(MakeTag(250, LOC_PhysicalRam), 10);

  RealTimeProfilerLog("after load");
  const std::string stars(64, '*');
  const std::vector<std::string> expected = {
      stars,
      "RT-Ram-Profiler LOG (after load)",
      stars,
      "Main RAM",
      "-----------------------------",
      "                               New :         0 bytes (peak=     4096, Blocks:0, xx bytes/block)",
      "                          StringId :     65536 bytes (peak=    65536, Blocks:1, xx bytes/block)",
      "-- Total:",
      "                                   :     65536 bytes (peak=    69632, Blocks:1, xx bytes/block)",
      "                   User-side Alloc :         0 bytes (peak=        0, Blocks:0, xx bytes/block)",
      "DX VRAM",
      "-----------------------------",
      "                           Texture :   1234667 bytes (peak=  1234667, Blocks:2, xx bytes/block)",
      "-- Total:",
      "                                   :   1234667 bytes (peak=  1234667, Blocks:2, xx bytes/block)",
      "                   User-side Alloc :         0 bytes (peak=        0, Blocks:0, xx bytes/block)",
      "PHYSICAL RAM",
      "-----------------------------",
      "-- Total:",
      "                                   :        10 bytes (peak=       10, Blocks:1, xx bytes/block)",
      "                   User-side Alloc :        10 bytes (peak=       10, Blocks:1, xx bytes/block)",
  };
  EXPECT_EQ(TakeLines(), expected);

  RealTimeProfilerLog(nullptr);
  std::vector<std::string> lines = TakeLines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], "RT-Ram-Profiler");
}

TEST_F(ProfilerLog, CountsWiderThanNineDigitsAreNotTruncated) {
  Profiler::RecordCommit(MakeTag(OT_Mapped), 0x123456789ull);
  RealTimeProfilerLog(nullptr);
  std::vector<std::string> lines = TakeLines();
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[5],
            "                            Mapped : 4886718345 bytes (peak=4886718345, Blocks:1, xx bytes/block)");
}

TEST(RealTimeProfiler, VirtualMemoryCommitsAreCounted) {
  const uint32_t tag = MakeTag(OT_StringId);
  Arvenne::Memory::VirtualMemoryBuffer buffer(tag, 0);
  ASSERT_EQ(buffer.Reserve(8u << 20), 0);
  ASSERT_EQ(buffer.Commit(100), 0);
  ASSERT_EQ(buffer.Commit(buffer.GetCommittedBytes() + 1), 0);
  Profiler::Slot s = Profiler::GetSlot(LOC_MainRam, OT_StringId + 1);
  EXPECT_EQ(s.m_uiCurrentBytes, 2ull * VirtualMemoryBuffer::c_uiCommitStep);
  EXPECT_EQ(s.m_uiBlockCount, 2u);
  EXPECT_EQ(Profiler::GetSlot(LOC_MainRam, Profiler::c_uiTotalSlot).m_uiCurrentBytes,
            2ull * VirtualMemoryBuffer::c_uiCommitStep);
}
