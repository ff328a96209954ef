#include "engine/memory/profiler.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <mutex>

#include "engine/core/log.h"
#include "engine/memory/virtual_memory_buffer.h"

namespace Arvenne::Memory {

namespace {

constexpr const char* c_apSlotNames[OT_Count] = {
    "New", "Malloc", "STL Default", "STL String", "STL Map", "STL Vector", "Mapped",
    "MemOverhead", "SmallHeap", "Array", "BlockPool", "StringId", "OsThread", "Texture",
    "IndexBuffer", "IndexBuffe Dynamic", "VertexBuffer", "VertexBuffer Dynamic",
    "VertexBufferEdge", "Shader", "Animation", "RenderTarget", "CommandBuffer", "ConstantBuffer",
    "GraphNode", "Particles", "HH-Particles", "Water", "Grass", "GFX SpeedTree", "GFXCommon",
    "DoubleBuffer", "RenderPass", "DrawCommand", "ShaderData", "Geometry", "Render instances",
    "Audio", "FileSystem", "QacLoader", "AsynLoader", "XML", "Flash", "LUA", "PhysX", "SpeedTree",
    "Terrain", "GIS", "ImGui", "Raknet", "CarDeformer", "Profiler", "Movie Player", "Components",
    "Actor", "HUD", "UX", "XBox", "XBoxD3D", "XBoxAudio", "Debug", "CoreLib", "MemoryLib",
    "GraphicsLib", "ImageLib", "MathLib", "AnimLib", "AudioLib", "DevaZir", "ZVRLib", "PopcornFX",
    "InputLib", "PhysicsLib", "LeaderboarLib", "NetworkLib", "RacingLib", "SteamWrapper",
    "ContentPipeline", "GameProject", "UnitTest", "AssetEditor", "OS", "Code",
};
static_assert(sizeof(c_apSlotNames) / sizeof(c_apSlotNames[0]) == OT_Count);

constexpr const char* c_apPoolNames[RealTimeProfiler::c_uiPoolCount] = {"Main RAM", "DX VRAM",
                                                                        "PHYSICAL RAM"};

using Slot = RealTimeProfiler::Slot;
using Pool = Slot[RealTimeProfiler::c_uiSlotCount];

// Zero-initialised at load time, so the counters are usable before any static
// constructor runs. A zero record is a fresh one: both names empty.
constinit Pool s_aPools[RealTimeProfiler::c_uiPoolCount] = {};

// Buffers of different owners commit under different locks, yet share a pool
// total; commits are page-sized and rare, so one lock here costs nothing.
constinit std::mutex s_xLock;

// Set by every commit, cleared by the frame reset: a frame without commits
// (the usual one) leaves every per-frame counter at zero and has nothing to
// clear. A commit racing with the reset counts in one frame or the next, as
// it would with the lock alone.
constinit std::atomic<bool> s_bFrameCountersUsed{false};

uint32_t PoolIndex(uint32_t tag) {
  uint32_t location = TagLocation(tag);
  return location < RealTimeProfiler::c_uiPoolCount ? location : LOC_MainRam;
}

uint32_t SlotIndex(uint32_t tag) {
  uint32_t type = TagObjectType(tag);
  return type < OT_Count ? type + 1 : RealTimeProfiler::c_uiUserSideSlot;
}

void Commit(Slot& slot, uint64_t bytes) {
  slot.m_uiCurrentBytes += bytes;
  slot.m_uiFrameBytes += bytes;
  if (slot.m_uiCurrentBytes > slot.m_uiPeakBytes) slot.m_uiPeakBytes = slot.m_uiCurrentBytes;
  ++slot.m_uiBlockCount;
  ++slot.m_uiTotalBlockCount;
  ++slot.m_uiFrameBlockCount;
  if (bytes > slot.m_uiFrameLargestBytes) slot.m_uiFrameLargestBytes = bytes;
}

// Releasing more than was committed leaves zero rather than a wrapped count.
void Decommit(Slot& slot, uint64_t bytes) {
  slot.m_uiCurrentBytes -= bytes < slot.m_uiCurrentBytes ? bytes : slot.m_uiCurrentBytes;
  if (slot.m_uiBlockCount) --slot.m_uiBlockCount;
}

void EmitLine(const char* line) {
  Core::LogFormattedMessage(0, 0, __FILE__, "RealTimeProfilerLog", __LINE__, "%s", line);
}

void EmitSlotLine(const char* name, const Slot& slot) {
  char line[160];
  std::snprintf(line, sizeof line, "  %32s : %9" PRIu64 " bytes (peak=%9" PRIu64
                ", Blocks:%u, xx bytes/block)",
                name, slot.m_uiCurrentBytes, slot.m_uiPeakBytes, slot.m_uiBlockCount);
  EmitLine(line);
}

}  // namespace

const char* RealTimeProfiler::Slot::GetSlotName(uint32_t objectType) {
  if (objectType < OT_Count) return c_apSlotNames[objectType];
  QV_LOG_ERROR(0, "RealTimeProfiler::Slot::GetSlotName", "Missing enum name %d",
               static_cast<int>(objectType));
  return "Unknown";
}

const char* RealTimeProfiler::GetPoolName(uint32_t location) {
  if (location < c_uiPoolCount) return c_apPoolNames[location];
  QV_LOG_WARNING(0, "RealTimeProfiler::GetPoolName", "Missing enum name");
  return "Unknown";
}

void RealTimeProfiler::ResetFrameCounters() {
  if (!s_bFrameCountersUsed.load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> guard(s_xLock);
  s_bFrameCountersUsed.store(false, std::memory_order_relaxed);
  for (Pool& pool : s_aPools) {
    for (Slot& slot : pool) {
      slot.m_uiFrameBytes = 0;
      slot.m_uiFrameBlockCount = 0;
      slot.m_uiFrameLargestBytes = 0;
    }
  }
}

void RealTimeProfiler::RecordCommit(uint32_t tag, uint64_t bytes) {
  Pool& pool = s_aPools[PoolIndex(tag)];
  std::lock_guard<std::mutex> guard(s_xLock);
  Commit(pool[SlotIndex(tag)], bytes);
  Commit(pool[c_uiTotalSlot], bytes);
  s_bFrameCountersUsed.store(true, std::memory_order_release);
}

void RealTimeProfiler::RecordDecommit(uint32_t tag, uint64_t bytes) {
  Pool& pool = s_aPools[PoolIndex(tag)];
  std::lock_guard<std::mutex> guard(s_xLock);
  Decommit(pool[SlotIndex(tag)], bytes);
  Decommit(pool[c_uiTotalSlot], bytes);
}

RealTimeProfiler::Slot RealTimeProfiler::GetSlot(uint32_t location, uint32_t slot) {
  if (location >= c_uiPoolCount || slot >= c_uiSlotCount) return Slot{};
  std::lock_guard<std::mutex> guard(s_xLock);
  return s_aPools[location][slot];
}

const RealTimeProfiler::Slot* RealTimeProfiler::GetLiveSlot(uint32_t location, uint32_t slot) {
  if (location >= c_uiPoolCount || slot >= c_uiSlotCount) return nullptr;
  return &s_aPools[location][slot];
}

void RealTimeProfilerRecordCommit(uint32_t tag, uint64_t bytes) {
  RealTimeProfiler::RecordCommit(tag, bytes);
}

void RealTimeProfilerLog(const char* title) {
  static constexpr char c_acStars[] =
      "****************************************************************";
  static_assert(sizeof(c_acStars) == 65);
  char line[160];
  EmitLine(c_acStars);
  if (title) {
    std::snprintf(line, sizeof line, "RT-Ram-Profiler LOG (%s)", title);
    EmitLine(line);
  } else {
    EmitLine("RT-Ram-Profiler");
  }
  EmitLine(c_acStars);

  // This runs when the heap has refused a request, so it works on the stack
  // only, and logs from a copy so that no lock is held inside the logger.
  for (uint32_t location = 0; location < RealTimeProfiler::c_uiPoolCount; ++location) {
    Pool pool;
    {
      std::lock_guard<std::mutex> guard(s_xLock);
      std::memcpy(pool, s_aPools[location], sizeof pool);
    }
    EmitLine(c_apPoolNames[location]);
    EmitLine("-----------------------------");
    for (uint32_t type = 0; type < OT_Count; ++type) {
      const Slot& slot = pool[type + 1];
      if (slot.m_uiPeakBytes != 0) EmitSlotLine(c_apSlotNames[type], slot);
    }
    EmitLine("-- Total:");
    EmitSlotLine("", pool[RealTimeProfiler::c_uiTotalSlot]);
    EmitSlotLine("User-side Alloc", pool[RealTimeProfiler::c_uiUserSideSlot]);
  }
}

}  // namespace Arvenne::Memory
