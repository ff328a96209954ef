// Shared set-up of the scene graph tests: the node pool and the orphan volume
// pools exist for each test, a class registry serves cloning, and helpers
// build matrices and check the pool's invariants.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/graphics/bounded_volume.h"
#include "engine/graphics/graph_node.h"
#include "engine/graphics/graph_node_chunk_pool.h"
#include "engine/math/matrix.h"
#include "engine/reflection/class_registry.h"

namespace Arvenne::Graphics::Test {

using Core::StrongPtr;
using Math::Matrix34;
using Math::Vector3;

inline GraphNodeChunkPool& Pool() { return GraphNodeChunkPool::s_oInstance; }

class GraphFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Pool().Create(), 0);
    ASSERT_EQ(BoundedVolume::CreateOrphanPool(), 0);
    if (Core::ClassRegistry::IsNull()) {
      ASSERT_EQ(Core::ClassRegistry::CreateInstance(), 0);
      m_bOwnsRegistry = true;
    }
    ASSERT_EQ(GraphNode::RegisterSubTypes(true), 0);
  }
  void TearDown() override {
    if (m_bOwnsRegistry) Core::ClassRegistry::DestroyInstance();
    BoundedVolume::DestroyOrphanPool();
    Pool().SetMaxChunkCount(GraphNodeChunkPool::c_iMaxChunkCount);
    Pool().SetShifted(false);
    Pool().SetUpdateStatic(false);
    Pool().Destroy();
  }

 private:
  bool m_bOwnsRegistry = false;
};

inline StrongPtr<GraphNode> MakeNode(const char* name = "", bool keepStaticState = false) {
  StrongPtr<GraphNode> node(new GraphNode(keepStaticState));
  node->SetName(StringId(name));
  return node;
}

inline int ChunkOf(const GraphNode* node) { return node->GetGraphNodeDataIndex() / GraphNodeChunkPool::c_iChunkSize; }
inline int PositionOf(const GraphNode* node) {
  return node->GetGraphNodeDataIndex() % GraphNodeChunkPool::c_iChunkSize;
}

// Rotation about a unit axis, then per-axis scale, then translation.
inline Matrix34 Transform(const Vector3& axis, float angle, const Vector3& scale, const Vector3& translation) {
  Matrix34 rotation(Math::AngleAxis(axis, angle));
  Matrix34 scaling(Vector3(0.0f), scale);
  Matrix34 result = rotation * scaling;
  result.SetTranslation(translation);
  return result;
}

// Element-wise relative closeness: |a - b| <= tolerance * max(1, |a|, |b|).
inline ::testing::AssertionResult Near(const Matrix34& a, const Matrix34& b, float tolerance = 1e-5f) {
  for (int i = 0; i < 12; ++i) {
    const float scale = std::fmax(1.0f, std::fmax(std::fabs(a.m[i]), std::fabs(b.m[i])));
    if (!(std::fabs(a.m[i] - b.m[i]) <= tolerance * scale))
      return ::testing::AssertionFailure() << "element " << i << ": " << a.m[i] << " vs " << b.m[i];
  }
  return ::testing::AssertionSuccess();
}

// Every slot in use names its node and its parent's slot and lies in its
// parent's chunk or in a child chunk of it; every sorted chunk keeps its used
// slots in front, parents before children and dynamic nodes before the first
// static slot; free lists ascend.
inline ::testing::AssertionResult CheckPool() {
  GraphNodeChunkPool& pool = Pool();
  const int size = GraphNodeChunkPool::c_iChunkSize;
  int freeChunks = 0;
  for (int chunk = 0; chunk < pool.GetChunkCount(); ++chunk) {
    const GraphNodeChunk* record = pool.GetChunk(chunk);
    if (record->m_uiIsFree != 0) {
      ++freeChunks;
      continue;
    }
    if (!pool.CheckFreelistOrder(chunk)) return ::testing::AssertionFailure() << "free list of chunk " << chunk;
    const int used = size - record->m_iFreeCount;
    for (int position = 0; position < size; ++position) {
      const int slot = chunk * size + position;
      const GraphNodeData* data = pool.GetGraphNodeData(slot);
      if ((data->m_uiFlags & E_GRAPHNODE_FLAG_FREE) != 0) {
        if (record->m_uiNeedsSort == 0 && position < used)
          return ::testing::AssertionFailure() << "hole at " << slot << " in sorted chunk " << chunk;
        continue;
      }
      if (record->m_uiNeedsSort == 0 && position >= used)
        return ::testing::AssertionFailure() << "used slot " << slot << " past the used count";
      if (slot == pool.GetDummyRootSlot()) continue;
      const GraphNode* owner = data->m_pOwner;
      if (owner == nullptr) return ::testing::AssertionFailure() << "slot " << slot << " has no owner";
      if (owner->GetGraphNodeDataIndex() != slot)
        return ::testing::AssertionFailure() << "slot " << slot << " owner says " << owner->GetGraphNodeDataIndex();
      const GraphNode* parent = owner->GetParentNode();
      const int parentSlot = parent != nullptr ? parent->GetGraphNodeDataIndex() : -1;
      if (data->m_iParentIndex != parentSlot)
        return ::testing::AssertionFailure() << "slot " << slot << " parent " << data->m_iParentIndex << " vs "
                                             << parentSlot;
      if (parent == nullptr) continue;
      const int parentChunk = parentSlot / size;
      if (parentChunk != chunk && record->m_iParentChunk != parentChunk)
        return ::testing::AssertionFailure() << "slot " << slot << " lies outside its parent's chunk tree";
      if (record->m_uiNeedsSort != 0) continue;
      if (parentChunk == chunk && parentSlot > slot)
        return ::testing::AssertionFailure() << "slot " << slot << " before its parent " << parentSlot;
      const bool isStatic = (data->m_uiFlags & E_GRAPHNODE_FLAG_STATIC) != 0;
      if (!isStatic && record->m_iFirstStaticSlot >= 0 && position >= record->m_iFirstStaticSlot)
        return ::testing::AssertionFailure() << "dynamic slot " << slot << " after the first static slot";
    }
  }
  if (freeChunks != pool.GetFreeChunkCount())
    return ::testing::AssertionFailure() << "free chunk count " << pool.GetFreeChunkCount() << " vs " << freeChunks;
  return ::testing::AssertionSuccess();
}

}  // namespace Arvenne::Graphics::Test
