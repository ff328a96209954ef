// The real-time memory profiler: per-frame counters of the engine's
// reserved-then-committed memory, one pool per memory location.
//
// Each pool holds 85 counter records: record 0 is the pool total, records 1 to
// 83 the slots of object types 0 to 82, record 84 "User-side Alloc". Only the
// commits of the virtual memory buffers feed it (through RecordCommit, which
// RealTimeProfilerRecordCommit of virtual_memory_buffer.h forwards to, and
// RecordDecommit); ordinary heap blocks are not counted, so the allocation path
// stays a plain malloc. The frame loop clears the per-frame counters once per
// rendered frame; RealTimeProfilerLog dumps everything, and is also what the
// allocator writes when the heap refuses a request.
#pragma once

#include <cstdint>

#include "engine/memory/memory.h"

namespace Arvenne::Memory {

class RealTimeProfiler {
 public:
  // Stands in for the interned-name type until string identifiers exist: a
  // single text pointer, null for the empty name, so the record keeps its size.
  using NameId = const char*;

  // One counter record.
  struct Slot {
    uint64_t m_uiCurrentBytes;
    uint64_t m_uiFrameBytes;        // committed since the last frame reset
    uint64_t m_uiPeakBytes;         // peak of m_uiCurrentBytes
    uint32_t m_uiBlockCount;        // live blocks; the count the log shows
    uint32_t m_uiTotalBlockCount;   // every block ever committed
    uint32_t m_uiFrameBlockCount;   // blocks committed since the last frame reset
    uint64_t m_uiFrameLargestBytes; // largest single commit since the last frame reset
    NameId m_xName;
    NameId m_xPath;

    // The display name of an object type; "Unknown" (with an error logged)
    // for any other value.
    static const char* GetSlotName(uint32_t objectType);
  };

  static constexpr uint32_t c_uiPoolCount = 3;
  static constexpr uint32_t c_uiSlotCount = OT_Count + 2;
  static constexpr uint32_t c_uiTotalSlot = 0;
  static constexpr uint32_t c_uiUserSideSlot = OT_Count + 1;

  // "Main RAM", "DX VRAM", "PHYSICAL RAM"; "Unknown" (with a warning logged)
  // for any other location.
  static const char* GetPoolName(uint32_t location);

  // Clears the per-frame counters of every record of every pool.
  static void ResetFrameCounters();

  // The feed of the virtual memory buffers: bytes committed to or released
  // from a block of the given allocation tag. The tag's location picks the
  // pool (locations without a pool count as main memory) and its object type
  // the slot; the pool total follows every change. Callers may hold their own
  // locks; the profiler serialises its writers itself.
  static void RecordCommit(uint32_t tag, uint64_t bytes);
  static void RecordDecommit(uint32_t tag, uint64_t bytes);

  // A consistent copy of one record, for displays and tests.
  static Slot GetSlot(uint32_t location, uint32_t slot);
  // The live record itself, at the same address for the life of the process,
  // for displays that show the counters as they change (read without the
  // writers' lock); null outside the tables.
  static const Slot* GetLiveSlot(uint32_t location, uint32_t slot);
};

// Dumps every pool: a title block, then per pool its name and each slot with a
// non-zero peak, the pool total and the "User-side Alloc" record; one log
// message (level 0, category 0) per line.
void RealTimeProfilerLog(const char* title);

}  // namespace Arvenne::Memory
