// The memory statistics pages of the debug menu, read back as the menu's text
// renderer shows them. The video-memory pool is used because nothing else in
// a test process commits to it.
#include "engine/devtools/memory_stats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/cvar/menu_debug.h"
#include "engine/memory/profiler.h"
#include "tests/support/log_capture.h"

using namespace Arvenne;
using namespace Arvenne::Core;
using namespace Arvenne::Core::MenuDebug;
using Arvenne::Memory::RealTimeProfiler;

namespace {

constexpr uint32_t c_uiTextureVram = Memory::MakeTag(Memory::OT_Texture, Memory::LOC_VRam);

class MemoryStats : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(Create(), 0); }
  void TearDown() override { Destroy(); }

  static Value* Child(Value* parent, const char* name) {
    for (Value* child = parent ? parent->m_pFirstChild : nullptr; child != nullptr; child = child->m_pNext)
      if (child->m_sName == name) return child;
    return nullptr;
  }
  static Value* Pool(const char* name) {
    return Child(Child(Child(GetRootValue(), "Core"), "Memory Stat"), name);
  }
  static std::string Text(const Value* value) {
    char buffer[256];
    value->Format(buffer, sizeof(buffer), true);
    return buffer;
  }
  static std::vector<std::string> VisibleTexts(Value* directory) {
    std::vector<std::string> texts;
    for (Value* child = directory->m_pFirstChild; child != nullptr; child = child->m_pNext)
      if (!child->IsHidden(false)) texts.push_back(Text(child));
    return texts;
  }
};

TEST_F(MemoryStats, EveryPoolListsItsSlotsTotalsAndFrameData) {
  MemStatInit();
  EXPECT_EQ(GetCurrentParentValue(), GetRootValue());
  for (const char* name : {"Main RAM", "DX VRAM", "PHYSICAL RAM"}) {
    SCOPED_TRACE(name);
    Value* pool = Pool(name);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->m_eType, uint32_t(E_TYPE_DIRECTORY));
    EXPECT_FALSE(pool->m_bOpen);
    std::vector<std::string> names;
    for (Value* child = pool->m_pFirstChild; child != nullptr; child = child->m_pNext) {
      names.push_back(child->m_sName.c_str());
      if (child->m_eType == E_TYPE_DIRECTORY) continue;
      EXPECT_EQ(child->m_iMin, 0);
      EXPECT_EQ(child->m_iMax, 2147483647);
      EXPECT_EQ(child->m_iStep, 0);
      EXPECT_EQ(child->m_pfnOnChange, nullptr);
      EXPECT_FALSE(child->m_bSaved);
      EXPECT_TRUE(child->m_bHideIfZero);
    }
    ASSERT_EQ(names.size(), 88u);
    EXPECT_EQ(names[0], "New");
    EXPECT_EQ(names[13], "Texture");
    EXPECT_EQ(names[82], "Code");
    EXPECT_EQ(std::vector<std::string>(names.begin() + 83, names.end()),
              (std::vector<std::string>{"Total size", "Peak size", "Total Current Alloc count", "Total Alloc count",
                                        "Frame data"}));
    Value* frame = Child(pool, "Frame data");
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->m_pFirstChild, nullptr);
    EXPECT_EQ(frame->m_pFirstChild->m_sName, "Alloc count");
    EXPECT_EQ(frame->m_pFirstChild->m_eType, uint32_t(E_TYPE_INT));
    EXPECT_FALSE(frame->m_pFirstChild->m_bHideIfZero);
    ASSERT_NE(frame->m_pFirstChild->m_pNext, nullptr);
    EXPECT_EQ(frame->m_pFirstChild->m_pNext->m_sName, "Max size");
    EXPECT_EQ(frame->m_pFirstChild->m_pNext->m_eDispFormat, uint32_t(E_DISP_BYTES));
    EXPECT_EQ(frame->m_pFirstChild->m_pNext->m_pNext, nullptr);
  }
}

TEST_F(MemoryStats, EntriesShowTheProfilersLiveCounters) {
  MemStatInit();
  Value* vram = Pool("DX VRAM");
  ASSERT_NE(vram, nullptr);
  Value* frame = Child(vram, "Frame data");
  EXPECT_EQ(VisibleTexts(vram), std::vector<std::string>{"[Frame data]"});
  EXPECT_EQ(VisibleTexts(frame), (std::vector<std::string>{"Alloc count : 0", "Max size : 0 B"}));

  RealTimeProfiler::RecordCommit(c_uiTextureVram, 3145728);
  RealTimeProfiler::RecordCommit(c_uiTextureVram, 1048576);
  RealTimeProfiler::RecordDecommit(c_uiTextureVram, 1048576);
  EXPECT_EQ(VisibleTexts(vram), (std::vector<std::string>{"Texture : 3.000 MB", "Total size : 3.000 MB",
                                                          "Peak size : 4.000 MB", "Total Current Alloc count : 1",
                                                          "Total Alloc count : 2", "[Frame data]"}));
  EXPECT_EQ(VisibleTexts(frame), (std::vector<std::string>{"Alloc count : 2", "Max size : 3145728 B"}));

  RealTimeProfiler::ResetFrameCounters();
  EXPECT_EQ(VisibleTexts(frame), (std::vector<std::string>{"Alloc count : 0", "Max size : 0 B"}));
}

TEST_F(MemoryStats, CommandsLeaveTheCountersAlone) {
  MemStatInit();
  Value* vram = Pool("DX VRAM");
  ASSERT_NE(vram, nullptr);
  // Past the entries' maximum, where an editable entry would wrap around.
  RealTimeProfiler::RecordCommit(c_uiTextureVram, 3221225472u);
  const RealTimeProfiler::Slot total = RealTimeProfiler::GetSlot(Memory::LOC_VRam, RealTimeProfiler::c_uiTotalSlot);
  const RealTimeProfiler::Slot texture = RealTimeProfiler::GetSlot(Memory::LOC_VRam, Memory::OT_Texture + 1);
  for (Value* child = vram->m_pFirstChild; child != nullptr; child = child->m_pNext) {
    if (child->m_eType == E_TYPE_DIRECTORY) continue;
    child->Increase(1.0f);
    child->Decrease(10.0f);
  }
  const RealTimeProfiler::Slot after = RealTimeProfiler::GetSlot(Memory::LOC_VRam, RealTimeProfiler::c_uiTotalSlot);
  EXPECT_EQ(after.m_uiCurrentBytes, total.m_uiCurrentBytes);
  EXPECT_EQ(after.m_uiPeakBytes, total.m_uiPeakBytes);
  EXPECT_EQ(after.m_uiBlockCount, total.m_uiBlockCount);
  EXPECT_EQ(after.m_uiTotalBlockCount, total.m_uiTotalBlockCount);
  EXPECT_EQ(RealTimeProfiler::GetSlot(Memory::LOC_VRam, Memory::OT_Texture + 1).m_uiCurrentBytes,
            texture.m_uiCurrentBytes);
}

TEST_F(MemoryStats, SecondCallReusesFoldersAndAddsEntriesAgain) {
  MemStatInit();
  MemStatInit();
  ASSERT_NE(Pool("Main RAM"), nullptr);
  int slots = 0, frames = 0;
  for (Value* child = Pool("Main RAM")->m_pFirstChild; child != nullptr; child = child->m_pNext) {
    if (child->m_sName == "Texture") ++slots;
    if (child->m_sName == "Frame data") ++frames;
  }
  EXPECT_EQ(slots, 2);
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(Child(Pool("Main RAM"), "Frame data")->m_iDescendantCount, 4);
}

TEST_F(MemoryStats, FullMenuSkipsWhatDoesNotFitAndClosesItsFolders) {
  // Room for "Core" and "Memory Stat" and nothing more.
  const int room = c_iPoolSize - GetNbValue() - 2;
  for (int i = 0; i < room; ++i) ASSERT_TRUE(AddBool("Filler", nullptr));
  LogCapture log;
  MemStatInit();
  EXPECT_EQ(GetCurrentParentValue(), GetRootValue());
  Value* stat = Child(Child(GetRootValue(), "Core"), "Memory Stat");
  ASSERT_NE(stat, nullptr);
  EXPECT_EQ(stat->m_pFirstChild, nullptr);
  EXPECT_EQ(log.Errors().size(), 3u);  // one refused folder per pool
}

}  // namespace
