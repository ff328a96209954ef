#include "engine/graphics/graph_node_chunk_pool.h"

#include <algorithm>
#include <utility>

#include "engine/core/assertion.h"
#include "engine/core/log.h"
#include "engine/core/tasks/task_scheduler.h"
#include "engine/cvar/menu_debug.h"
#include "engine/graphics/graph_node.h"
#include "engine/memory/memory.h"

namespace Arvenne::Graphics {

using Math::Matrix34;

GraphNodeChunkPool GraphNodeChunkPool::s_oInstance;

bool GraphNodeChunkPool::s_bActivateSelfAssert = false;
bool GraphNodeChunkPool::s_bLogUpdateTime = false;
bool GraphNodeChunkPool::s_bPrintNodesCount = false;
bool GraphNodeChunkPool::s_bDrawVisitedNodes = false;
bool GraphNodeChunkPool::s_bDrawAllNodes = false;
bool GraphNodeChunkPool::s_bPrintfNodesName = false;
float GraphNodeChunkPool::s_fNodeDrawDistance = 100.0f;
float GraphNodeChunkPool::s_fNodeSize = 0.5f;
bool GraphNodeChunkPool::s_bZTest = false;

namespace {

constexpr int c_iSize = GraphNodeChunkPool::c_iChunkSize;
constexpr uint16_t c_uiLocalDirty = E_GRAPHNODE_FLAG_LOCAL_DIRTY;
constexpr uint16_t c_uiMoved = E_GRAPHNODE_FLAG_MOVED;
constexpr uint16_t c_uiStatic = E_GRAPHNODE_FLAG_STATIC;
constexpr uint16_t c_uiWorldForced = E_GRAPHNODE_FLAG_WORLD_FORCED;
constexpr uint16_t c_uiShifted = E_GRAPHNODE_FLAG_SHIFTED;
constexpr uint16_t c_uiFree = E_GRAPHNODE_FLAG_FREE;
constexpr uint32_t c_uiTag = Memory::MakeTag(Memory::OT_GraphNode);
// Fewest chunks in use for which clearing the physics flags wakes sleeping
// workers (a free chunk costs nothing to pass).
constexpr int c_iChunksWorthAWake = 64;

constexpr uint32_t c_uiMatrixBytesPerChunk = sizeof(Matrix34) * c_iSize;
constexpr uint32_t c_uiDataBytesPerChunk = sizeof(GraphNodeData) * c_iSize;
static_assert(uint64_t(c_uiMatrixBytesPerChunk) * GraphNodeChunkPool::c_iMaxChunkCount <=
              GraphNodeChunkPool::c_uiReservedBytes);

// world = parent world x local.
inline void ComputeWorld(Matrix34* world, const Matrix34* local, int slot, int parent) {
  Math::RowOps::AffineMultiply(world[slot].m, world[parent].m, local[slot].m);
}

// Clears the dirty-physics flag of the nodes of each chunk of its range.
class ClearPhysicsFlagJob : public enki::IJobSet {
 public:
  ClearPhysicsFlagJob(GraphNodeChunkPool& pool, uint32_t chunkCount) : IJobSet(chunkCount), m_rPool(pool) {}
  void ExecuteRange(enki::JobSetPartition range, uint32_t) override {
    for (uint32_t chunk = range.start; chunk < range.end; ++chunk) ClearChunk(static_cast<int>(chunk));
  }

 private:
  void ClearChunk(int chunk) {
    const GraphNodeChunk* record = m_rPool.GetChunk(chunk);
    if (record->m_uiIsFree != 0 || m_rPool.IsDummyChunk(chunk)) return;
    const bool bStatics = m_rPool.IsUpdateStatic();
    // A chunk waiting for its sort may have holes among its used slots and
    // statics anywhere: walk all of it then, judging each node.
    const bool bSorted = record->m_uiNeedsSort == 0;
    int end = bSorted ? c_iSize - record->m_iFreeCount : c_iSize;
    if (bSorted && record->m_iFirstStaticSlot >= 0 && !bStatics) end = std::min(end, record->m_iFirstStaticSlot);
    for (int position = 0; position < end; ++position) {
      GraphNodeData* data = m_rPool.GetGraphNodeData(chunk * c_iSize + position);
      if ((data->m_uiFlags & c_uiFree) != 0) continue;
      if (!bSorted && !bStatics && (data->m_uiFlags & c_uiStatic) != 0) continue;
      data->m_uiFlags &= static_cast<uint16_t>(~E_GRAPHNODE_FLAG_DIRTY_PHYSICS);
    }
  }

  GraphNodeChunkPool& m_rPool;
};

}  // namespace

GraphNodeChunkPool::GraphNodeChunkPool()
    : m_xLocalMatrixRegion(c_uiTag, 0),
      m_xWorldMatrixRegion(c_uiTag, 0),
      m_xGraphNodeDataRegion(c_uiTag, 0),
      m_xChunkRegion(c_uiTag, 0) {}

GraphNodeChunkPool::~GraphNodeChunkPool() { Destroy(); }

// ---- Creation and growth ------------------------------------------------------

int GraphNodeChunkPool::Create() {
  if (IsCreated()) {
    QV_LOG_ERROR(Core::LOG_GRAPHICS, "Arvenne::Graphics::GraphNodeChunkPool::Create", "the node pool exists already");
    return 0x10000;
  }
  AddDebugMenuEntries();
  Memory::VirtualMemoryBuffer* regions[] = {&m_xLocalMatrixRegion, &m_xWorldMatrixRegion, &m_xGraphNodeDataRegion,
                                            &m_xChunkRegion};
  for (Memory::VirtualMemoryBuffer* region : regions) region->Reserve(c_uiReservedBytes);
  m_pLocalMatrices = reinterpret_cast<Matrix34*>(m_xLocalMatrixRegion.GetBase());
  m_pWorldMatrices = reinterpret_cast<Matrix34*>(m_xWorldMatrixRegion.GetBase());
  m_pGraphNodeData = reinterpret_cast<GraphNodeData*>(m_xGraphNodeDataRegion.GetBase());
  m_pChunks = reinterpret_cast<GraphNodeChunk*>(m_xChunkRegion.GetBase());
  if (m_pLocalMatrices == nullptr || m_pWorldMatrices == nullptr || m_pGraphNodeData == nullptr ||
      m_pChunks == nullptr || Resize(c_iInitialChunkCount) != 0) {
    QV_LOG_ERROR(Core::LOG_GRAPHICS, "Arvenne::Graphics::GraphNodeChunkPool::Create",
                 "cannot reserve the node pool's address space");
    Destroy();
    return 0x10000;
  }
  GraphNodeChunk* chunk = AllocateChunk();
  if (chunk == nullptr) {
    Destroy();
    return 0x10000;
  }
  GraphNodeData* root = AllocGraphNodeDataInChunk(chunk);
  m_iDummyRootChunk = chunk->m_iIndex;
  m_iDummyRootSlot = root->m_iIndex;
  return 0;
}

int GraphNodeChunkPool::Destroy() {
  m_xLocalMatrixRegion.Release();
  m_xWorldMatrixRegion.Release();
  m_xGraphNodeDataRegion.Release();
  m_xChunkRegion.Release();
  m_pLocalMatrices = nullptr;
  m_pWorldMatrices = nullptr;
  m_pGraphNodeData = nullptr;
  m_pChunks = nullptr;
  m_iDummyRootChunk = -1;
  m_iDummyRootSlot = -1;
  m_iFreeChunkHead = -1;
  m_iChunkCount = 0;
  m_iFreeChunkCount = 0;
  return 0;
}

void GraphNodeChunkPool::SetMaxChunkCount(int count) {
  m_iMaxChunkCount = std::clamp(count, c_iInitialChunkCount, c_iMaxChunkCount);
}

int GraphNodeChunkPool::Resize(int count) {
  if (count <= m_iChunkCount) return 0;
  const uint32_t chunks = static_cast<uint32_t>(count);
  if (m_xLocalMatrixRegion.Commit(chunks * c_uiMatrixBytesPerChunk) != 0 ||
      m_xWorldMatrixRegion.Commit(chunks * c_uiMatrixBytesPerChunk) != 0 ||
      m_xGraphNodeDataRegion.Commit(chunks * c_uiDataBytesPerChunk) != 0 ||
      m_xChunkRegion.Commit(chunks * static_cast<uint32_t>(sizeof(GraphNodeChunk))) != 0)
    return 0x10000;
  for (int i = m_iChunkCount; i < count; ++i) {
    GraphNodeChunk* chunk = ::new (static_cast<void*>(&m_pChunks[i])) GraphNodeChunk();
    chunk->m_iIndex = i;
    chunk->m_iFreeCount = c_iSize;
    chunk->m_iFreeHead = i * c_iSize;
    chunk->m_uiIsFree = 1;
    chunk->m_iNextFreeChunk = i + 1 < count ? i + 1 : -1;
    for (int position = 0; position < c_iSize; ++position) {
      const int slot = i * c_iSize + position;
      GraphNodeData* data = ::new (static_cast<void*>(&m_pGraphNodeData[slot])) GraphNodeData();
      data->m_iIndex = slot;
      data->m_uiFlags = c_uiFree;
      data->m_iNextFree = position + 1 < c_iSize ? slot + 1 : -1;
    }
  }
  // The new chunks go to the end of the free list.
  if (m_iFreeChunkHead < 0) {
    m_iFreeChunkHead = m_iChunkCount;
  } else {
    int last = m_iFreeChunkHead;
    while (m_pChunks[last].m_iNextFreeChunk >= 0) last = m_pChunks[last].m_iNextFreeChunk;
    m_pChunks[last].m_iNextFreeChunk = m_iChunkCount;
  }
  m_iFreeChunkCount += count - m_iChunkCount;
  m_iChunkCount = count;
  return 0;
}

bool GraphNodeChunkPool::HasRoomForChunks(int count) const {
  return m_iFreeChunkCount + (m_iMaxChunkCount - m_iChunkCount) >= count;
}

// ---- Chunks -------------------------------------------------------------------

GraphNodeChunk* GraphNodeChunkPool::AllocateChunkInternal() {
  if (m_iFreeChunkHead < 0) return nullptr;
  GraphNodeChunk* chunk = &m_pChunks[m_iFreeChunkHead];
  m_iFreeChunkHead = chunk->m_iNextFreeChunk;
  --m_iFreeChunkCount;
  chunk->m_iParentChunk = -1;
  chunk->m_iFirstChildChunk = -1;
  chunk->m_iNextSiblingChunk = -1;
  chunk->m_iNextFreeChunk = -1;
  const int base = chunk->m_iIndex * c_iSize;
  for (int position = 0; position < c_iSize; ++position)
    m_pGraphNodeData[base + position].m_iNextFree = position + 1 < c_iSize ? base + position + 1 : -1;
  chunk->m_iFreeHead = base;
  chunk->m_iFreeCount = c_iSize;
  chunk->m_uiNeedsSort = 0;
  chunk->m_uiDirty = 0;
  chunk->m_uiIsFree = 0;
  chunk->m_iFirstStaticSlot = -1;
  chunk->m_iHighestMovedSlot = -1;
  return chunk;
}

GraphNodeChunk* GraphNodeChunkPool::AllocateChunk() {
  if (!IsCreated()) return nullptr;
  GraphNodeChunk* chunk = AllocateChunkInternal();
  if (chunk != nullptr) return chunk;
  const int grown = std::min(m_iChunkCount * 2, m_iMaxChunkCount);
  if (grown > m_iChunkCount && Resize(grown) == 0) chunk = AllocateChunkInternal();
  if (chunk == nullptr)
    QV_LOG_ERROR(Core::LOG_GRAPHICS, "Arvenne::Graphics::GraphNodeChunkPool::AllocateChunk",
                 "the node pool cannot grow past %d chunks", m_iChunkCount);
  return chunk;
}

GraphNodeData* GraphNodeChunkPool::AllocGraphNodeDataInChunk(GraphNodeChunk* chunk) {
  GraphNodeData* data = &m_pGraphNodeData[chunk->m_iFreeHead];
  chunk->m_iFreeHead = data->m_iNextFree;
  data->m_pOwner = nullptr;
  data->m_iParentIndex = -1;
  data->m_uiFlags = 0;
  data->m_iNextFree = -1;
  --chunk->m_iFreeCount;
  chunk->m_uiDirty = 1;
  return data;
}

GraphNodeChunk* GraphNodeChunkPool::GetChunkForAlloc(const GraphNodeData* parentData) {
  GraphNodeChunk* parentChunk = ChunkOfData(parentData);
  if (parentChunk->m_iFreeCount > 0) return parentChunk;
  for (int child = parentChunk->m_iFirstChildChunk; child >= 0; child = m_pChunks[child].m_iNextSiblingChunk) {
    if (m_pChunks[child].m_iFreeCount > 0) return &m_pChunks[child];
  }
  GraphNodeChunk* chunk = AllocateChunk();
  if (chunk == nullptr) return nullptr;
  // Growth never moves the records: parentChunk is still valid.
  chunk->m_iParentChunk = parentChunk->m_iIndex;
  chunk->m_iNextSiblingChunk = parentChunk->m_iFirstChildChunk;
  parentChunk->m_iFirstChildChunk = chunk->m_iIndex;
  return chunk;
}

void GraphNodeChunkPool::FreeChunk(GraphNodeChunk* chunk) {
  // An empty chunk holds no parents, so nothing can live in its child chunks.
  SelfAssert(chunk->m_iFirstChildChunk < 0);
  if (chunk->m_iParentChunk >= 0) {
    GraphNodeChunk* parent = &m_pChunks[chunk->m_iParentChunk];
    if (parent->m_iFirstChildChunk == chunk->m_iIndex) {
      parent->m_iFirstChildChunk = chunk->m_iNextSiblingChunk;
    } else {
      int previous = parent->m_iFirstChildChunk;
      while (previous >= 0 && m_pChunks[previous].m_iNextSiblingChunk != chunk->m_iIndex)
        previous = m_pChunks[previous].m_iNextSiblingChunk;
      if (previous >= 0) m_pChunks[previous].m_iNextSiblingChunk = chunk->m_iNextSiblingChunk;
    }
  }
  chunk->m_iParentChunk = -1;
  chunk->m_iNextSiblingChunk = -1;
  chunk->m_iNextFreeChunk = m_iFreeChunkHead;
  m_iFreeChunkHead = chunk->m_iIndex;
  chunk->m_uiIsFree = 1;
  chunk->m_uiDirty = 0;
  chunk->m_uiNeedsSort = 0;
  ++m_iFreeChunkCount;
}

bool GraphNodeChunkPool::IsDummyChunk(int chunk) const {
  return chunk == m_iDummyRootChunk || m_pChunks[chunk].m_iParentChunk == m_iDummyRootChunk;
}

bool GraphNodeChunkPool::IsChildChunk(int parentChunk, int chunk) const {
  return m_pChunks[chunk].m_iParentChunk == parentChunk;
}

bool GraphNodeChunkPool::IsValidChunkPointer(const GraphNodeChunk* chunk) const {
  return chunk >= m_pChunks && chunk < m_pChunks + m_iChunkCount;
}

bool GraphNodeChunkPool::IsValidPointer(const void* pointer) const {
  const auto within = [pointer](const void* base, size_t bytes) {
    const uint8_t* p = static_cast<const uint8_t*>(pointer);
    const uint8_t* b = static_cast<const uint8_t*>(base);
    return base != nullptr && p >= b && p < b + bytes;
  };
  const size_t slots = static_cast<size_t>(m_iChunkCount) * c_iSize;
  return within(m_pLocalMatrices, slots * sizeof(Matrix34)) || within(m_pWorldMatrices, slots * sizeof(Matrix34)) ||
         within(m_pGraphNodeData, slots * sizeof(GraphNodeData)) ||
         within(m_pChunks, static_cast<size_t>(m_iChunkCount) * sizeof(GraphNodeChunk));
}

void GraphNodeChunkPool::SelfAssert(bool condition) const { QV_ASSERT(condition); }

float GraphNodeChunkPool::GetFillingRatio() const {
  if (m_iChunkCount == 0) return 0.0f;
  int64_t free = 0;
  for (int i = 0; i < m_iChunkCount; ++i) {
    if (m_pChunks[i].m_uiIsFree == 0) free += m_pChunks[i].m_iFreeCount;
  }
  return 1.0f - static_cast<float>(free) / (static_cast<float>(m_iChunkCount) * c_iSize);
}

bool GraphNodeChunkPool::CheckFreelistOrder(int chunk) const {
  const GraphNodeChunk& record = m_pChunks[chunk];
  int count = 0;
  int previous = -1;
  for (int slot = record.m_iFreeHead; slot >= 0; slot = m_pGraphNodeData[slot].m_iNextFree) {
    if (slot <= previous || ChunkOf(slot) != chunk || (m_pGraphNodeData[slot].m_uiFlags & c_uiFree) == 0 ||
        ++count > c_iSize)
      return false;
    previous = slot;
  }
  return count == record.m_iFreeCount;
}

// ---- Slots ----------------------------------------------------------------------

GraphNodeData* GraphNodeChunkPool::AllocateGraphNodeData(GraphNode* node, bool ownChunk) {
  if (!IsCreated()) return nullptr;
  GraphNodeChunk* chunk;
  GraphNode* parent = node->GetParentNode();
  if (ownChunk)
    chunk = AllocateChunk();
  else
    chunk = GetChunkForAlloc(parent != nullptr ? parent->GetGraphNodeData() : &m_pGraphNodeData[m_iDummyRootSlot]);
  if (chunk == nullptr) return nullptr;
  GraphNodeData* data = AllocGraphNodeDataInChunk(chunk);
  data->m_pOwner = node;
  if (parent != nullptr) data->m_iParentIndex = parent->GetGraphNodeDataIndex();
  chunk->m_uiNeedsSort = 1;
  return data;
}

void GraphNodeChunkPool::FreeGraphNodeData(int slot) { FreeGraphNodeData(&m_pGraphNodeData[slot]); }

void GraphNodeChunkPool::FreeGraphNodeData(GraphNodeData* data) {
  if ((data->m_uiFlags & c_uiFree) != 0) {
    QV_LOG_ERROR(Core::LOG_GRAPHICS, "Arvenne::Graphics::GraphNodeChunkPool::FreeGraphNodeData",
                 "slot %d is free already", data->m_iIndex);
    return;
  }
  GraphNodeChunk* chunk = ChunkOfData(data);
  const int slot = data->m_iIndex;
  data->m_uiFlags = c_uiFree;
  data->m_pOwner = nullptr;
  data->m_iParentIndex = -1;
  // The list runs in ascending slot order: the slot goes after the nearest
  // free slot below it in the chunk. That one is found by looking down the
  // records rather than along the list, so freeing slots in ascending order
  // (the children of a wide actor tree going in turn) costs one step each.
  int previous = -1;
  if (chunk->m_iFreeHead >= 0 && chunk->m_iFreeHead < slot) {
    previous = slot - 1;
    while ((m_pGraphNodeData[previous].m_uiFlags & c_uiFree) == 0) --previous;
  }
  if (previous < 0) {
    data->m_iNextFree = chunk->m_iFreeHead;
    chunk->m_iFreeHead = slot;
  } else {
    data->m_iNextFree = m_pGraphNodeData[previous].m_iNextFree;
    m_pGraphNodeData[previous].m_iNextFree = slot;
  }
  ++chunk->m_iFreeCount;
  chunk->m_uiNeedsSort = 1;
  if (chunk->m_iFreeCount == c_iSize) FreeChunk(chunk);
}

int GraphNodeChunkPool::Link(GraphNode* node, GraphNode* parent) {
  GraphNodeData* data = node->GetGraphNodeData();
  const GraphNodeData* parentData = parent->GetGraphNodeData();
  const int parentSlot = parentData->m_iIndex;
  if (data->m_iParentIndex == parentSlot) {
    data->m_iParentIndex = parentSlot;
    return 0;
  }
  const int chunk = ChunkOf(data->m_iIndex);
  const int parentChunk = ChunkOf(parentSlot);
  if (chunk == parentChunk) {
    data->m_iParentIndex = parentSlot;
    if (data->m_iIndex < parentSlot) m_pChunks[chunk].m_uiNeedsSort = 1;
    return 0;
  }
  if (IsChildChunk(parentChunk, chunk)) {
    data->m_iParentIndex = parentSlot;
    return 0;
  }
  GraphNodeChunk* target = GetChunkForAlloc(parentData);
  if (target == nullptr) {
    // Keep every index sound: the node stays in its chunk, recorded below its
    // parent (the frame update may then see it out of order).
    data->m_iParentIndex = parentSlot;
    return 0x10000;
  }
  GraphNodeData* moved = AllocGraphNodeDataInChunk(target);
  m_pLocalMatrices[moved->m_iIndex] = m_pLocalMatrices[data->m_iIndex];
  m_pWorldMatrices[moved->m_iIndex] = m_pWorldMatrices[data->m_iIndex];
  moved->m_uiFlags = data->m_uiFlags;
  moved->m_pOwner = node;
  moved->m_iParentIndex = parentSlot;
  data->m_pOwner = nullptr;
  node->RemapGraphNodeData(moved, true);
  FreeGraphNodeData(data);
  target->m_uiNeedsSort = 1;
  return 0;
}

int GraphNodeChunkPool::Unlink(int slot) {
  GraphNodeData* data = &m_pGraphNodeData[slot];
  GraphNode* node = data->m_pOwner;
  GraphNodeChunk* target = GetChunkForAlloc(&m_pGraphNodeData[m_iDummyRootSlot]);
  if (target == nullptr || node == nullptr) {
    data->m_iParentIndex = -1;
    return 0x10000;
  }
  GraphNodeData* moved = AllocGraphNodeDataInChunk(target);
  m_pLocalMatrices[moved->m_iIndex] = m_pLocalMatrices[slot];
  m_pWorldMatrices[moved->m_iIndex] = m_pWorldMatrices[slot];
  moved->m_uiFlags = data->m_uiFlags;
  moved->m_pOwner = node;
  moved->m_iParentIndex = -1;
  data->m_pOwner = nullptr;
  node->RemapGraphNodeData(moved, true);
  FreeGraphNodeData(data);
  target->m_uiNeedsSort = 1;
  return 0;
}

void GraphNodeChunkPool::SetFlagDirty(GraphNodeData* data, uint16_t oldFlags) {
  GraphNodeChunk* chunk = ChunkOfData(data);
  const uint16_t flags = data->m_uiFlags;
  if ((flags & (c_uiLocalDirty | c_uiMoved)) != 0) chunk->m_uiDirty = 1;
  if (((flags ^ oldFlags) & c_uiStatic) != 0) chunk->m_uiNeedsSort = 1;
  if ((flags & c_uiMoved) != 0) chunk->m_iHighestMovedSlot = std::max(chunk->m_iHighestMovedSlot, PositionOf(data->m_iIndex));
}

// ---- Compaction and sorting -----------------------------------------------------

void GraphNodeChunkPool::SwapGraphNodeData(int a, int b, bool remap) {
  GraphNodeData* dataA = &m_pGraphNodeData[a];
  GraphNodeData* dataB = &m_pGraphNodeData[b];
  std::swap(m_pWorldMatrices[a], m_pWorldMatrices[b]);
  std::swap(m_pLocalMatrices[a], m_pLocalMatrices[b]);
  std::swap(dataA->m_uiFlags, dataB->m_uiFlags);
  std::swap(dataA->m_pOwner, dataB->m_pOwner);
  std::swap(dataA->m_iParentIndex, dataB->m_iParentIndex);
  if (!remap) return;
  // A parent and its child swapped: the child now names its own slot.
  if (dataA->m_iParentIndex == a) dataA->m_iParentIndex = b;
  if (dataB->m_iParentIndex == b) dataB->m_iParentIndex = a;
  if (dataB->m_pOwner != nullptr) dataB->m_pOwner->RemapGraphNodeData(dataB, false);
  if (dataA->m_pOwner != nullptr) dataA->m_pOwner->RemapGraphNodeData(dataA, false);
  if (dataA->m_pOwner != nullptr) dataA->m_pOwner->RemapGraphNodeData(dataA, true);
  if (dataB->m_pOwner != nullptr) dataB->m_pOwner->RemapGraphNodeData(dataB, true);
}

void GraphNodeChunkPool::CompactChunk(GraphNodeChunk* chunk) {
  if (chunk->m_iFreeCount == 0 || chunk->m_iFreeCount == c_iSize) return;
  const int base = chunk->m_iIndex * c_iSize;
  for (int position = c_iSize - 1; position >= 0; --position) {
    const int slot = base + position;
    if ((m_pGraphNodeData[slot].m_uiFlags & c_uiFree) != 0) continue;
    if (chunk->m_iFreeHead < 0 || chunk->m_iFreeHead > slot) break;
    GraphNodeData* free = AllocGraphNodeDataInChunk(chunk);
    SwapGraphNodeData(slot, free->m_iIndex, true);
    FreeGraphNodeData(slot);
  }
  chunk->m_uiNeedsSort = 1;
}

void GraphNodeChunkPool::SortChunk(GraphNodeChunk* chunk) {
  CompactChunk(chunk);
  const int base = chunk->m_iIndex * c_iSize;
  const int used = c_iSize - chunk->m_iFreeCount;
  const auto isStatic = [this, base](int position) {
    return (m_pGraphNodeData[base + position].m_uiFlags & c_uiStatic) != 0;
  };
  const auto inChunk = [base](int slot) { return slot >= base && slot < base + c_iSize; };

  // Static nodes that are ancestors of dynamic nodes of this chunk must stay
  // in the part that is updated every frame.
  bool marked[c_iSize] = {};
  for (int position = 0; position < used; ++position) {
    if (isStatic(position) && !marked[position]) continue;
    for (int parent = m_pGraphNodeData[base + position].m_iParentIndex; inChunk(parent);
         parent = m_pGraphNodeData[parent].m_iParentIndex) {
      const int at = parent - base;
      if (!isStatic(at) || marked[at]) break;
      marked[at] = true;
    }
  }

  int16_t keys[c_iSize];
  int16_t sorted[c_iSize];
  for (int position = 0; position < used; ++position) {
    const GraphNode* owner = m_pGraphNodeData[base + position].m_pOwner;
    if (owner == nullptr) {
      // The dummy root belongs to no node; it keeps the first position.
      keys[position] = -2048;
    } else {
      const int depth = owner->GetDepth();
      keys[position] = static_cast<int16_t>(isStatic(position) && !marked[position] ? depth : depth - 1024);
    }
    sorted[position] = keys[position];
  }
  std::sort(sorted, sorted + used);

  bool moved[c_iSize] = {};
  for (int position = 0; position < used;) {
    const int16_t key = keys[position];
    if (key == sorted[position]) {
      ++position;
      continue;
    }
    int other = -1;
    if (key < sorted[position]) {
      for (int j = 0; j < position && other < 0; ++j)
        if (sorted[j] == key && keys[j] != sorted[j]) other = j;
    } else {
      for (int j = position + 1; j < used && other < 0; ++j)
        if (sorted[j] == key && keys[j] != sorted[j]) other = j;
    }
    SelfAssert(other >= 0);
    if (other < 0) break;
    SwapGraphNodeData(base + position, base + other, false);
    std::swap(keys[position], keys[other]);
    std::swap(marked[position], marked[other]);
    moved[position] = moved[other] = true;
  }

  // Children before parents, so that a parent writes its new slot into
  // records that already sit where their owners look for them.
  chunk->m_iFirstStaticSlot = -1;
  chunk->m_iHighestMovedSlot = -1;
  for (int position = used - 1; position >= 0; --position) {
    GraphNodeData* data = &m_pGraphNodeData[base + position];
    if (moved[position] && data->m_pOwner != nullptr) data->m_pOwner->RemapGraphNodeDataOptim(data);
    if (isStatic(position) && !marked[position]) chunk->m_iFirstStaticSlot = position;
    // Positions changed: the moved mark that the next update must reach is
    // wherever the moved nodes now are.
    if ((data->m_uiFlags & c_uiMoved) != 0 && chunk->m_iHighestMovedSlot < 0) chunk->m_iHighestMovedSlot = position;
  }
  chunk->m_uiNeedsSort = 0;
}

// ---- Frame update -------------------------------------------------------------------

void GraphNodeChunkPool::UpdateChunk(GraphNodeChunk* chunk) {
  if (chunk->m_uiDirty == 0 && !m_bShifted) return;
  chunk->m_uiDirty = 0;
  if (chunk->m_uiNeedsSort != 0) SortChunk(chunk);
  int end = c_iSize - chunk->m_iFreeCount;
  if (chunk->m_iFirstStaticSlot >= 0 && !m_bShifted && !m_bUpdateStatic) end = std::min(end, chunk->m_iFirstStaticSlot);
  // Moved static nodes lie past the range: reach them so they lose the mark.
  end = std::max(end, chunk->m_iHighestMovedSlot + 1);

  // The chunk's record is written once after the loop: kept in locals, its
  // fields need not be stored again for every node.
  const int base = chunk->m_iIndex * c_iSize;
  GraphNodeData* const records = m_pGraphNodeData;
  Matrix34* const world = m_pWorldMatrices;
  const Matrix34* const local = m_pLocalMatrices;
  bool bDirty = false;
  int highestMoved = -1;
  for (int position = 0; position < end; ++position) {
    const int slot = base + position;
    GraphNodeData& data = records[slot];
    const int parent = data.m_iParentIndex;
    if (parent < 0) continue;
    const uint16_t flags = data.m_uiFlags;
    const uint16_t parentFlags = records[parent].m_uiFlags;
    if ((flags & c_uiLocalDirty) != 0 || (parentFlags & c_uiMoved) != 0) {
      ComputeWorld(world, local, slot, parent);
      data.m_uiFlags = static_cast<uint16_t>((flags & 0xFF3E) | 0x000E);
      bDirty = true;
      highestMoved = position;
    } else if ((flags & c_uiWorldForced) != 0) {
      if ((parentFlags & c_uiShifted) != 0) ComputeWorld(world, local, slot, parent);
      data.m_uiFlags = static_cast<uint16_t>((flags & 0xFF3F) | 0x0006);
      bDirty = true;
      highestMoved = position;
    } else if ((parentFlags & c_uiShifted) != 0) {
      ComputeWorld(world, local, slot, parent);
      data.m_uiFlags = static_cast<uint16_t>((flags & 0xFFBB) | 0x0088);
      // Visited again next frame so the shift mark is cleared.
      bDirty = true;
    } else {
      data.m_uiFlags = static_cast<uint16_t>(flags & 0xFF7B);
    }
  }
  if (bDirty) chunk->m_uiDirty = 1;
  chunk->m_iHighestMovedSlot = highestMoved;
}

void GraphNodeChunkPool::UpdateChunkChildren(GraphNodeChunk* chunk, bool dirty) {
  for (int child = chunk->m_iFirstChildChunk; child >= 0; child = m_pChunks[child].m_iNextSiblingChunk) {
    if (dirty) m_pChunks[child].m_uiDirty = 1;
    UpdateChunk(&m_pChunks[child]);
  }
  for (int child = chunk->m_iFirstChildChunk; child >= 0; child = m_pChunks[child].m_iNextSiblingChunk)
    UpdateChunkChildren(&m_pChunks[child], m_pChunks[child].m_uiDirty != 0);
}

void GraphNodeChunkPool::Update(GraphNode* root) {
  if (!IsCreated() || root == nullptr) return;
  GraphNodeChunk* chunk = ChunkOfData(root->GetGraphNodeData());
  if (s_bPrintNodesCount && root->GetChildNode() != nullptr) {
    // The counts are shown by the debug text of the render loop; they are
    // gathered here so that the walks match what the update visits.
    int statics = 0;
    int dynamics = 0;
    GetChunkStaticDynamicCountRec(chunk->m_iIndex, statics, dynamics);
    GetNodeStaticDynamicCount(statics, dynamics);
  }
  UpdateChunk(chunk);
  UpdateChunkChildren(chunk, chunk->m_uiDirty != 0);
  if (root->GetFlag(c_uiShifted)) {
    root->DisableFlag(c_uiShifted);
    chunk->m_uiDirty = 1;
  }
  // The root itself is never recomputed here: a move given to it by an
  // immediate update has just been passed down, and would otherwise make its
  // children move again every frame.
  if (root->GetFlag(c_uiMoved)) root->DisableFlag(c_uiMoved);
}

void GraphNodeChunkPool::ClearDirtyPhysicsFlag() {
  if (!IsCreated()) return;
  ClearPhysicsFlagJob job(*this, static_cast<uint32_t>(m_iChunkCount));
  enki::TaskScheduler* scheduler = enki::TaskScheduler::GetInstance();
  if (scheduler == nullptr) {
    job.ExecuteRange({0, job.m_uiSetSize}, 0);
    return;
  }
  // A chunk is cleared in well under a microsecond, while waking a worker
  // costs several: a small pool is shared only with the workers awake.
  if (m_iChunkCount - m_iFreeChunkCount < c_iChunksWorthAWake)
    scheduler->AddTaskSetToPipeForWait(&job, enki::JobPriority_High);
  else
    scheduler->AddTaskSetToPipe(&job, enki::JobPriority_High);
  scheduler->WaitforTaskSet(&job);
}

// ---- Counting ---------------------------------------------------------------------

void GraphNodeChunkPool::GetChunkStaticDynamicCount(int chunk, int& statics, int& dynamics) const {
  const int base = chunk * c_iSize;
  for (int position = 0; position < c_iSize; ++position) {
    const uint16_t flags = m_pGraphNodeData[base + position].m_uiFlags;
    if ((flags & c_uiStatic) != 0)
      ++statics;
    else if ((flags & c_uiFree) == 0)
      ++dynamics;
  }
}

void GraphNodeChunkPool::GetChunkStaticDynamicCountRec(int chunk, int& statics, int& dynamics) const {
  GetChunkStaticDynamicCount(chunk, statics, dynamics);
  for (int child = m_pChunks[chunk].m_iFirstChildChunk; child >= 0; child = m_pChunks[child].m_iNextSiblingChunk)
    GetChunkStaticDynamicCountRec(child, statics, dynamics);
}

void GraphNodeChunkPool::GetNodeStaticDynamicCount(int& statics, int& dynamics) const {
  for (int chunk = 0; chunk < m_iChunkCount; ++chunk) {
    if (m_pChunks[chunk].m_uiIsFree == 0) GetChunkStaticDynamicCount(chunk, statics, dynamics);
  }
}

// ---- Debug menu -------------------------------------------------------------------

void GraphNodeChunkPool::AddDebugMenuEntries() {
  if (m_bDebugMenuAdded || !Core::MenuDebug::IsInitialized()) return;
  m_bDebugMenuAdded = true;
  namespace Menu = Core::MenuDebug;
  Menu::OpenDirectory("GraphNodePool");
  Menu::AddBool("Activate self assert", &s_bActivateSelfAssert);
  Menu::AddBool("Log update time", &s_bLogUpdateTime);
  Menu::AddBool("Print nodes count", &s_bPrintNodesCount);
  Menu::AddBool("Draw visited nodes", &s_bDrawVisitedNodes);
  Menu::AddBool("Draw all nodes", &s_bDrawAllNodes);
  Menu::AddBool("Printf nodes name", &s_bPrintfNodesName);
  Menu::AddFloat("Node Draw Distance", &s_fNodeDrawDistance, 10.0f, 5000.0f, 10.0f);
  Menu::AddFloat("Node Size", &s_fNodeSize, 0.1f, 1.0f, 0.05f);
  Menu::AddBool("ZTest", &s_bZTest);
  Menu::CloseDirectory();
}

}  // namespace Arvenne::Graphics
