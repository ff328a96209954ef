// The engine steps of the scene graph's storage: the graph node pool, made
// before any node exists and released last, and the orphan volume pools of
// the engine phase. The pool step also makes the graph classes creatable by
// type, which cloning node trees needs.
#include "engine/game/engine_steps.h"
#include "engine/game/game_engine.h"
#include "engine/graphics/bounded_volume.h"
#include "engine/graphics/graph_node.h"
#include "engine/graphics/graph_node_chunk_pool.h"
#include "engine/reflection/class_registry.h"

namespace Arvenne::Game {
namespace {

using Graphics::BoundedVolume;
using Graphics::GraphNode;
using Graphics::GraphNodeChunkPool;

QV_ENGINE_STEP(CreateGraphNodeChunkPool, "GraphNodeChunkPool::Create") {
  const int result = GraphNodeChunkPool::s_oInstance.Create();
  if (result != 0) return result;
  return Core::ClassRegistry::IsNull() ? 0 : GraphNode::RegisterSubTypes(true);
}

QV_ENGINE_STEP(DestroyGraphNodeChunkPool, "GraphNodeChunkPool::Destroy") {
  if (!Core::ClassRegistry::IsNull()) GraphNode::RegisterSubTypes(false);
  return GraphNodeChunkPool::s_oInstance.Destroy();
}

QV_ENGINE_STEP(CreateOrphanVolumePools, "BoundedVolume::CreateOrphanPool") {
  return BoundedVolume::CreateOrphanPool();
}

QV_ENGINE_STEP(DestroyOrphanVolumePools, "BoundedVolume::DestroyOrphanPool") {
  return BoundedVolume::DestroyOrphanPool();
}

}  // namespace
}  // namespace Arvenne::Game
