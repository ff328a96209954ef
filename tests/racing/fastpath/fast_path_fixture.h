// An object factory with the racing components registered, a game context
// whose editor flag the test sets, and builders of path actors: a parent
// actor with one child per point.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/string.h"
#include "engine/game/game_context.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/object_factory.h"
#include "engine/gameservices/spline/spline_control_point.h"
#include "engine/graphics/graph_node_chunk_pool.h"
#include "racing/registration/racing_components.h"

namespace Arvenne::Racing::Test {

class PathContext : public Game::GameContext {
 public:
  void SetEditor(bool editor) { m_bEditor = editor; }
};

class FastPathFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Graphics::GraphNodeChunkPool::s_oInstance.Create(), 0);
    ASSERT_EQ(GameServices::ObjectFactory::CreateInstance(), 0);
    RegisterRacingComponents(&Factory());
    // The engine's control point, whose corner the paths read.
    Factory().RegisterComponent<GameServices::SplineControlPoint>();
  }
  void TearDown() override {
    if (!GameServices::ObjectFactory::IsNull()) {
      EXPECT_EQ(GameServices::ObjectFactory::DestroyInstance(), 0);
    }
    Graphics::GraphNodeChunkPool::s_oInstance.Destroy();
  }

  GameServices::ObjectFactory& Factory() { return *GameServices::ObjectFactory::GetInstance(); }

  GameServices::Actor* MakeActor(const std::string& name, const Math::Vector3& position,
                                 GameServices::Actor* parent = nullptr) {
    GameServices::Actor* actor =
        Factory().CreateActor(String(name.c_str()), parent, false, GameServices::Actor::E_TYPE_CLASSIC);
    Place(actor, position);
    return actor;
  }

  // World writers that take effect at once (a moved position is read back
  // before any world update).
  static void Place(GameServices::Actor* actor, const Math::Vector3& position) {
    Math::Matrix34 m = Math::M_MATRIX34_IDENTITY;
    m.SetTranslation(position);
    actor->SetWorldMatrix(m);
  }

  template <class T>
  T* Add(GameServices::Actor* actor) {
    return static_cast<T*>(
        Factory().CreateComponent(Core::TypeInfoTraits<T>::GetTypeInfo()->GetTypeName(), actor, false));
  }

  // An actor at `origin` with children CP00, CP01, ... at the points.
  GameServices::Actor* MakePath(const std::string& name, const std::vector<Math::Vector3>& points,
                                GameServices::Actor* parent = nullptr,
                                const Math::Vector3& origin = Math::Vector3(0.0f, 0.0f, 0.0f)) {
    GameServices::Actor* path = MakeActor(name, origin, parent);
    for (size_t i = 0; i < points.size(); ++i)
      MakeActor((i < 10 ? "CP0" : "CP") + std::to_string(i), points[i], path);
    return path;
  }
};

}  // namespace Arvenne::Racing::Test
