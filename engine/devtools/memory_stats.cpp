#include "engine/devtools/memory_stats.h"

#include <cstdint>

#include "engine/cvar/menu_debug.h"
#include "engine/memory/profiler.h"

namespace Arvenne::Core {

namespace {

using Memory::RealTimeProfiler;

constexpr int c_iMaxShown = 2147483647;

// The menu binds mutable variables; with a step of 0 it never writes them, so
// the profiler's counters are only read. Unsigned counters are read through
// their signed type, which the language lets alias them.
int64_t* Bytes(const uint64_t& counter) { return reinterpret_cast<int64_t*>(const_cast<uint64_t*>(&counter)); }
int* Count(const uint32_t& counter) { return reinterpret_cast<int*>(const_cast<uint32_t*>(&counter)); }

void AddBytes(const char* name, const uint64_t& counter, bool hideIfZero, MenuDebug::eDispFormat format) {
  MenuDebug::AddInt64(name, Bytes(counter), 0, c_iMaxShown, 0, nullptr, nullptr, hideIfZero, format);
}

void AddCount(const char* name, const uint32_t& counter, bool hideIfZero) {
  MenuDebug::AddInt(name, Count(counter), 0, c_iMaxShown, 0, nullptr, nullptr, hideIfZero, MenuDebug::E_DISP_DEFAULT);
}

void AddPool(uint32_t location) {
  for (uint32_t type = 0; type < Memory::OT_Count; ++type) {
    AddBytes(RealTimeProfiler::Slot::GetSlotName(type), RealTimeProfiler::GetLiveSlot(location, type + 1)->m_uiCurrentBytes,
             true, MenuDebug::E_DISP_MEGABYTES);
  }
  const RealTimeProfiler::Slot& total = *RealTimeProfiler::GetLiveSlot(location, RealTimeProfiler::c_uiTotalSlot);
  AddBytes("Total size", total.m_uiCurrentBytes, true, MenuDebug::E_DISP_MEGABYTES);
  AddBytes("Peak size", total.m_uiPeakBytes, true, MenuDebug::E_DISP_MEGABYTES);
  AddCount("Total Current Alloc count", total.m_uiBlockCount, true);
  AddCount("Total Alloc count", total.m_uiTotalBlockCount, true);
  if (MenuDebug::OpenDirectory("Frame data")) {
    AddCount("Alloc count", total.m_uiFrameBlockCount, false);
    // The profiler measures the frame's largest block in 64 bits.
    AddBytes("Max size", total.m_uiFrameLargestBytes, false, MenuDebug::E_DISP_BYTES);
    MenuDebug::CloseDirectory();
  }
}

}  // namespace

void MemStatInit() {
  // A folder that cannot be added is skipped with its contents; OpenDirectory
  // then leaves the current folder as it was, so every close below matches
  // an open that succeeded.
  if (!MenuDebug::OpenDirectory("Core")) return;
  if (MenuDebug::OpenDirectory("Memory Stat")) {
    for (uint32_t location = 0; location < RealTimeProfiler::c_uiPoolCount; ++location) {
      if (!MenuDebug::OpenDirectory(RealTimeProfiler::GetPoolName(location))) continue;
      AddPool(location);
      MenuDebug::CloseDirectory();
    }
    MenuDebug::CloseDirectory();
  }
  MenuDebug::CloseDirectory();
}

}  // namespace Arvenne::Core
