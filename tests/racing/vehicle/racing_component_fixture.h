// An object factory with the racing components registered and the graph
// node pool its actors need, for the tests of the racing components.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/string.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/object_factory.h"
#include "engine/graphics/graph_node_chunk_pool.h"

namespace Arvenne::Racing {

class RacingComponentFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Graphics::GraphNodeChunkPool::s_oInstance.Create(), 0);
    ASSERT_EQ(GameServices::ObjectFactory::CreateInstance(), 0);
  }
  void TearDown() override {
    if (!GameServices::ObjectFactory::IsNull()) {
      EXPECT_EQ(GameServices::ObjectFactory::DestroyInstance(), 0);
    }
    Graphics::GraphNodeChunkPool::s_oInstance.Destroy();
  }
  GameServices::ObjectFactory& Factory() { return *GameServices::ObjectFactory::GetInstance(); }
  GameServices::Actor* MakeActor(const char* name) { return Factory().CreateActor(String(name), nullptr, false, GameServices::Actor::E_TYPE_CLASSIC); }
  template <class T>
  T* Add(GameServices::Actor* actor) {
    return static_cast<T*>(Factory().CreateComponent(Core::TypeInfoTraits<T>::GetTypeInfo()->GetTypeName(), actor, false));
  }
};

}  // namespace Arvenne::Racing
