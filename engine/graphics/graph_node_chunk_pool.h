// The store behind every graph node: local matrices, world matrices and slot
// records in three parallel arrays indexed by slot, plus one record per chunk
// of 128 slots. A node keeps only its slot index; everything it reads or
// writes about its transform and state goes through here.
//
// The per-frame update walks memory linearly. Each chunk's used slots are kept
// at its front, parents before children and dynamic nodes before static ones,
// and chunks form a tree that mirrors the node hierarchy (a node lies in its
// parent's chunk or in a child chunk of it), so updating a chunk and then its
// child chunks always reads parent matrices that are already current. Chunks
// without changes are skipped whole, and the static tail of a chunk is skipped
// unless the origin shifted or static nodes are asked for.
//
// Each array lives in its own reserved gigabyte of address space, committed as
// the pool grows (doubling from 1,000 chunks up to 128,000), so references to a
// node's matrices stay valid for the node's life. Everything runs on the main
// thread except the items of ClearDirtyPhysicsFlag, which work on disjoint
// chunks while the main thread waits.
#pragma once

#include <cstdint>

#include "engine/math/matrix.h"
#include "engine/math/vector.h"
#include "engine/memory/virtual_memory_buffer.h"

namespace Arvenne::Graphics {

class GraphNode;

// One slot's record. The parent slot is -1 for a node without parent; the next
// free slot means something only while the slot is free.
struct GraphNodeData {
  int32_t m_iParentIndex = -1;
  uint16_t m_uiFlags = 0;
  GraphNode* m_pOwner = nullptr;
  int32_t m_iNextFree = -1;
  int32_t m_iIndex = -1;
};

struct GraphNodeChunk {
  int32_t m_iIndex = -1;
  int32_t m_iParentChunk = -1;       // chunk holding the parents of this chunk's nodes
  int32_t m_iFirstChildChunk = -1;
  int32_t m_iNextSiblingChunk = -1;
  int32_t m_iFreeCount = 0;
  int32_t m_iFreeHead = -1;          // lowest free slot; the free list ascends
  int32_t m_iFirstStaticSlot = -1;   // position of the first static node after sorting
  uint8_t m_uiNeedsSort = 0;
  uint8_t m_uiDirty = 0;
  uint8_t m_uiIsFree = 0;
  int32_t m_iNextFreeChunk = -1;
  // Highest position whose node reported a moved world matrix since the last
  // update, so that the next update reaches it even in the static tail and
  // clears the mark. -1 when none: a moved node at position 0 counts too.
  int32_t m_iHighestMovedSlot = -1;
};

class GraphNodeChunkPool {
 public:
  static constexpr int c_iChunkSize = 128;
  static constexpr int c_iInitialChunkCount = 1000;
  // Doubling from 1,000 reaches 128,000; the next doubling would pass the
  // reservations.
  static constexpr int c_iMaxChunkCount = 128000;
  static constexpr uint32_t c_uiReservedBytes = 0x40000000;

  GraphNodeChunkPool();
  ~GraphNodeChunkPool();
  GraphNodeChunkPool(const GraphNodeChunkPool&) = delete;
  GraphNodeChunkPool& operator=(const GraphNodeChunkPool&) = delete;

  static GraphNodeChunkPool s_oInstance;
  static GraphNodeChunkPool& GetInstance() { return s_oInstance; }

  // Reserves the arrays, commits the first 1,000 chunks and places the dummy
  // root (the slot under which nodes without a parent gather) in the first.
  // 0x10000 when address space or a chunk cannot be had, or when the pool
  // exists already.
  int Create();
  // Releases the arrays. Nodes still alive lose their slots' contents; their
  // destruction afterwards is harmless. Returns 0.
  int Destroy();
  bool IsCreated() const { return m_iChunkCount > 0; }

  // A slot for `node`: in a fresh chunk of its own with `ownChunk`, else near
  // its parent (under the dummy root when it has none). Null when no chunk can
  // be had.
  GraphNodeData* AllocateGraphNodeData(GraphNode* node, bool ownChunk);
  void FreeGraphNodeData(int slot);
  void FreeGraphNodeData(GraphNodeData* data);

  // Places `node`'s slot below `parent`'s: in the parent's chunk or a child
  // chunk of it, moving the node (and the children that must follow) when it
  // lies elsewhere. 0, or 0x10000 when no chunk could be had: the node then
  // keeps its slot, recorded with its new parent so that no index dangles.
  int Link(GraphNode* node, GraphNode* parent);
  // Moves the slot under the dummy root, parent -1. On failure (no chunk) the
  // slot stays where it is but loses its parent, and 0x10000 is returned.
  int Unlink(int slot);
  // Whether `count` more chunks could still be had, growth included: a link
  // or unlink of a subtree of n nodes needs at most n.
  bool HasRoomForChunks(int count) const;

  // Called after every flag change of a node with its previous flags.
  void SetFlagDirty(GraphNodeData* data, uint16_t oldFlags);

  // The per-frame update of the scene under `root`: its chunk, then the chunk
  // tree below it, parents first.
  void Update(GraphNode* root);
  // Clears the dirty-physics flag of every node of every chunk in use (dummy
  // chunks excepted), in one job set on the task scheduler.
  void ClearDirtyPhysicsFlag();

  void SetCameraPosition(const Math::Vector3& position) { m_vCameraPosition = position; }
  const Math::Vector3& GetCameraPosition() const { return m_vCameraPosition; }
  void SetShifted(bool shifted) { m_bShifted = shifted; }
  bool IsJustShifted() const { return m_bShifted; }
  void SetUpdateStatic(bool updateStatic) { m_bUpdateStatic = updateStatic; }
  bool IsUpdateStatic() const { return m_bUpdateStatic; }
  void ForbidChanges(bool forbid) { m_bForbidChanges = forbid; }
  bool AreChangesForbidden() const { return m_bForbidChanges; }

  GraphNodeData* GetGraphNodeData(int slot) const { return &m_pGraphNodeData[slot]; }
  Math::Matrix34& GetLocalMatrix(int slot) const { return m_pLocalMatrices[slot]; }
  Math::Matrix34& GetLocalMatrix(const GraphNodeData* data) const { return m_pLocalMatrices[data->m_iIndex]; }
  Math::Matrix34& GetWorldMatrix(int slot) const { return m_pWorldMatrices[slot]; }
  Math::Matrix34& GetWorldMatrix(const GraphNodeData* data) const { return m_pWorldMatrices[data->m_iIndex]; }

  // Inspection, for statistics, the debug menu and tests.
  int GetChunkCount() const { return m_iChunkCount; }
  const GraphNodeChunk* GetChunk(int chunk) const { return &m_pChunks[chunk]; }
  int GetDummyRootChunk() const { return m_iDummyRootChunk; }
  int GetDummyRootSlot() const { return m_iDummyRootSlot; }
  int GetFreeChunkCount() const { return m_iFreeChunkCount; }
  bool IsDummyChunk(int chunk) const;
  // Whether `chunk`'s parent chunk is `parentChunk`.
  bool IsChildChunk(int parentChunk, int chunk) const;
  float GetFillingRatio() const;
  // Static and dynamic nodes of one chunk, of a chunk and every chunk below
  // it, and of every chunk in use.
  void GetChunkStaticDynamicCount(int chunk, int& statics, int& dynamics) const;
  void GetChunkStaticDynamicCountRec(int chunk, int& statics, int& dynamics) const;
  void GetNodeStaticDynamicCount(int& statics, int& dynamics) const;
  // Walks the free slots of a chunk: true when they ascend, match the free
  // count and are all marked free.
  bool CheckFreelistOrder(int chunk) const;

  // Lowers the ceiling of the pool's growth (never above c_iMaxChunkCount), so
  // that the behaviour at the ceiling can be exercised without committing
  // gigabytes.
  void SetMaxChunkCount(int count);
  int GetMaxChunkCount() const { return m_iMaxChunkCount; }

  // Debug menu switches ("GraphNodePool").
  static bool s_bActivateSelfAssert;
  static bool s_bLogUpdateTime;
  static bool s_bPrintNodesCount;
  static bool s_bDrawVisitedNodes;
  static bool s_bDrawAllNodes;
  static bool s_bPrintfNodesName;
  static float s_fNodeDrawDistance;
  static float s_fNodeSize;
  static bool s_bZTest;

 private:
  int ChunkOf(int slot) const { return slot / c_iChunkSize; }
  int PositionOf(int slot) const { return slot % c_iChunkSize; }
  GraphNodeChunk* ChunkOfData(const GraphNodeData* data) const { return &m_pChunks[ChunkOf(data->m_iIndex)]; }

  GraphNodeChunk* AllocateChunk();
  GraphNodeChunk* AllocateChunkInternal();
  GraphNodeData* AllocGraphNodeDataInChunk(GraphNodeChunk* chunk);
  GraphNodeChunk* GetChunkForAlloc(const GraphNodeData* parentData);
  void FreeChunk(GraphNodeChunk* chunk);
  void CompactChunk(GraphNodeChunk* chunk);
  void SortChunk(GraphNodeChunk* chunk);
  void SwapGraphNodeData(int a, int b, bool remap);
  void UpdateChunk(GraphNodeChunk* chunk);
  void UpdateChunkChildren(GraphNodeChunk* chunk, bool dirty);
  int Resize(int count);
  bool IsValidChunkPointer(const GraphNodeChunk* chunk) const;
  bool IsValidPointer(const void* pointer) const;
  void SelfAssert(bool condition) const;
  void AddDebugMenuEntries();

  Math::Matrix34* m_pLocalMatrices = nullptr;
  Math::Matrix34* m_pWorldMatrices = nullptr;
  GraphNodeData* m_pGraphNodeData = nullptr;
  GraphNodeChunk* m_pChunks = nullptr;
  Memory::VirtualMemoryBuffer m_xLocalMatrixRegion;
  Memory::VirtualMemoryBuffer m_xWorldMatrixRegion;
  Memory::VirtualMemoryBuffer m_xGraphNodeDataRegion;
  Memory::VirtualMemoryBuffer m_xChunkRegion;
  int32_t m_iDummyRootChunk = -1;
  int32_t m_iDummyRootSlot = -1;
  int32_t m_iFreeChunkHead = -1;
  int32_t m_iChunkCount = 0;
  bool m_bShifted = false;
  bool m_bUpdateStatic = false;
  bool m_bForbidChanges = false;
  Math::Vector3 m_vCameraPosition{0.0f, 0.0f, 0.0f};
  int32_t m_iFreeChunkCount = 0;
  int32_t m_iMaxChunkCount = c_iMaxChunkCount;
  bool m_bDebugMenuAdded = false;
};

}  // namespace Arvenne::Graphics
