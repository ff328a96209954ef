// The scene graph's storage is made and released by its engine steps.
#include <gtest/gtest.h>

#include "engine/game/engine_steps.h"
#include "engine/game/game_engine.h"
#include "engine/graphics/bounded_volume.h"
#include "engine/graphics/graph_node.h"
#include "engine/graphics/graph_node_chunk_pool.h"
#include "engine/reflection/class_registry.h"

using namespace Arvenne;
using namespace Arvenne::Game;
using Arvenne::Graphics::BoundedVolume;
using Arvenne::Graphics::GraphNodeChunkPool;

namespace {

int RunStep(GameEngine& engine, const char* name) {
  const EngineStepFunction step = EngineSteps::Find(name);
  EXPECT_NE(step, nullptr) << name;
  return step != nullptr ? step(engine) : -1;
}

TEST(SceneGraphSteps, ThePoolsAreMadeAndReleasedByTheirSteps) {
  ASSERT_EQ(Core::ClassRegistry::CreateInstance(), 0);
  const uint32_t nodeType = Core::TypeInfoTraits<Graphics::GraphNode>::GetTypeInfo()->GetTypeId();
  {
    GameEngine engine;
    EXPECT_EQ(RunStep(engine, "GraphNodeChunkPool::Create"), 0);
    EXPECT_TRUE(GraphNodeChunkPool::s_oInstance.IsCreated());
    EXPECT_NE(Core::ClassRegistry::GetInstance()->FindClass(nodeType), nullptr);
    EXPECT_EQ(RunStep(engine, "BoundedVolume::CreateOrphanPool"), 0);
    for (int type = 0; type < Graphics::VOLUME_TYPE_COUNT; ++type)
      EXPECT_NE(BoundedVolume::GetOrphanVolumePool(static_cast<Graphics::VolumeType>(type)), nullptr);

    EXPECT_EQ(RunStep(engine, "BoundedVolume::DestroyOrphanPool"), 0);
    EXPECT_EQ(BoundedVolume::GetOrphanVolumePool(Graphics::VOLUME_TYPE_LIGHT), nullptr);
    EXPECT_EQ(RunStep(engine, "GraphNodeChunkPool::Destroy"), 0);
    EXPECT_FALSE(GraphNodeChunkPool::s_oInstance.IsCreated());
    EXPECT_EQ(Core::ClassRegistry::GetInstance()->FindClass(nodeType), nullptr);
  }
  Core::ClassRegistry::DestroyInstance();
}

}  // namespace
