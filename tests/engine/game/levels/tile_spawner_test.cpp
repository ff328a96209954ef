// Tile spawners and the engine's tile notifier: which children run while
// their tile is loaded or absent.
#include "engine/gameservices/tile_spawner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/result.h"
#include "engine/game/engine_steps.h"
#include "engine/game/game_engine.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/object_factory.h"
#include "engine/graphics/graph_node_chunk_pool.h"
#include "tests/engine/game/levels/level_test_support.h"

using namespace Arvenne;
using namespace Arvenne::GameServices;

namespace {

std::vector<std::string>& Journal() {
  static std::vector<std::string> s_aJournal;
  return s_aJournal;
}

// Journals its starts and stops under its actor's name.
class MarkerComponent : public Component {
  QV_MEMBER_REGISTRY(MarkerComponent);

 public:
  MarkerComponent(Actor& owner, CreationDesc& desc) : Component(owner, desc) {}
  static int s_iStartResult;

 protected:
  int Start(Game::GameContext&) override {
    Journal().push_back("start " + std::string(GetOwner()->GetName().c_str()));
    return s_iStartResult;
  }
  int Stop(Game::GameContext&) override {
    Journal().push_back("stop " + std::string(GetOwner()->GetName().c_str()));
    return 0;
  }
};
int MarkerComponent::s_iStartResult = 0;

}  // namespace

QV_DEFINE_MEMBER_REGISTRY(MarkerComponent, "TileSpawnerTest::MarkerComponent", Arvenne::GameServices::Component)
void MarkerComponent::DeclareMyMembers(Core::MemberMap&) {}

namespace {

class TileSpawnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Journal().clear();
    MarkerComponent::s_iStartResult = 0;
    ASSERT_EQ(Graphics::GraphNodeChunkPool::s_oInstance.Create(), 0);
    ASSERT_EQ(ObjectFactory::CreateInstance(), 0);
    m_pEngine->RegisterComponents(ObjectFactory::GetInstance());
    ObjectFactory::GetInstance()->RegisterComponent<MarkerComponent>(StringId("Test", StringId::ST_Copy));
    ASSERT_EQ(Game::EngineSteps::Find("CreateTileNotifier")(*m_pEngine), c_iResultOk);
    m_pNotifier = TileNotifier::GetEngineInstance();
    ASSERT_NE(m_pNotifier, nullptr);
  }
  void TearDown() override {
    EXPECT_EQ(ObjectFactory::DestroyInstance(), 0);
    delete m_pEngine;
    Graphics::GraphNodeChunkPool::s_oInstance.Destroy();
  }

  ObjectFactory& Factory() { return *ObjectFactory::GetInstance(); }

  // A spawner actor for tile (x, y) with two children A and B carrying a
  // marker each; B starts frozen when asked.
  TileSpawner* MakeSpawner(const char* name, int x, int y, bool startFrozen, bool frozenB) {
    Actor* actor = Factory().CreateActor(String(name), nullptr, false, Actor::E_TYPE_CLASSIC);
    auto* spawner = static_cast<TileSpawner*>(Factory().CreateComponent(
        Core::TypeInfoTraits<TileSpawner>::GetTypeInfo()->GetTypeName(), actor, true));
    spawner->SetTileId(x, y);
    spawner->SetStartFrozen(startFrozen);
    for (const char* child : {"A", "B"}) {
      Actor* a = Factory().CreateActor(String(name) + child, actor, false, Actor::E_TYPE_CLASSIC);
      Factory().CreateComponent(Core::TypeInfoTraits<MarkerComponent>::GetTypeInfo()->GetTypeName(), a, true);
      if (child[0] == 'B') a->SetFrozen(frozenB);
    }
    return spawner;
  }
  Actor* Child(TileSpawner* spawner, int i) { return spawner->GetOwner()->GetChildrenList()[i]; }

  LevelTest::ClockedContext m_oContext;
  Game::GameEngine* m_pEngine = new Game::GameEngine();
  TileNotifier* m_pNotifier = nullptr;
};

}  // namespace

TEST_F(TileSpawnerTest, ASpawnerIsRegisteredOnceFromItsStartToItsStopOrDestruction) {
  TileSpawner* first = MakeSpawner("S", 0, 0, false, false);
  TileSpawner* second = MakeSpawner("T", 0, 0, false, false);
  ASSERT_EQ(first->ComponentStart(m_oContext), c_iResultOk);
  // A second registration of the same spawner is ignored.
  m_pNotifier->AddTileSpawner(first);
  ASSERT_EQ(second->ComponentStart(m_oContext), c_iResultOk);
  EXPECT_EQ(m_pNotifier->GetTileSpawners().size(), 2);
  EXPECT_EQ(first->ComponentStop(m_oContext), c_iResultOk);
  ASSERT_EQ(m_pNotifier->GetTileSpawners().size(), 1);
  EXPECT_EQ(m_pNotifier->GetTileSpawners()[0], second);
  // Destroyed while registered: the notifier forgets it.
  Factory().DestroyActor(second->GetOwner(), true);
  EXPECT_EQ(m_pNotifier->GetTileSpawners().size(), 0);
}

TEST_F(TileSpawnerTest, ReadinessBringsTheChildrenIntoTheChosenState) {
  struct Case {
    bool bStartFrozen;
    std::vector<std::string> aJournal;
    bool bFrozenA, bFrozenB;
  };
  // A runs and B is frozen at first (neither started).
  const Case cases[] = {
      {true, {}, true, true},
      {false, {"start SB"}, false, false},
  };
  for (const Case& c : cases) {
    Journal().clear();
    TileSpawner* spawner = MakeSpawner("S", 1, 2, c.bStartFrozen, true);
    float progress = 0.0f;
    bool ready = false;
    ASSERT_EQ(spawner->ComponentStart(m_oContext), c_iResultOk);
    ASSERT_EQ(spawner->ComponentUpdateTillReady(m_oContext, progress, ready), c_iResultOk);
    EXPECT_TRUE(ready);
    EXPECT_EQ(progress, 1.0f);
    EXPECT_EQ(Journal(), c.aJournal) << c.bStartFrozen;
    EXPECT_EQ(Child(spawner, 0)->IsFrozen(), c.bFrozenA);
    EXPECT_EQ(Child(spawner, 1)->IsFrozen(), c.bFrozenB);
    // The stop sets every child's flag to the setting, starting nothing.
    Journal().clear();
    ASSERT_EQ(spawner->ComponentStop(m_oContext), c_iResultOk);
    EXPECT_TRUE(Journal().empty());
    EXPECT_EQ(Child(spawner, 0)->IsFrozen(), c.bStartFrozen);
    EXPECT_EQ(Child(spawner, 1)->IsFrozen(), c.bStartFrozen);
    Factory().DestroyActor(spawner->GetOwner(), true);
  }
}

TEST_F(TileSpawnerTest, ATileNoticeReachesOnlyTheSpawnersOfThatTile) {
  struct Case {
    bool bStartFrozen;
    bool bReady;
    const char* pExpected;
  };
  const Case cases[] = {
      // A started child is not started again, a stopped one not stopped.
      {true, true, "start SB"},
      {false, true, "stop SA"},
      {true, false, "stop SA"},
      {false, false, "start SB"},
  };
  for (const Case& c : cases) {
    Journal().clear();
    TileSpawner* spawner = MakeSpawner("S", 4, 2, c.bStartFrozen, true);
    TileSpawner* other = MakeSpawner("O", 2, 4, c.bStartFrozen, true);
    // SA runs; SB is frozen and not started.
    ASSERT_EQ(Child(spawner, 0)->Start(), c_iResultOk);
    m_pNotifier->AddTileSpawner(spawner);
    m_pNotifier->AddTileSpawner(other);
    Journal().clear();
    ASSERT_EQ(m_pNotifier->NotifyTile(4, 2, c.bReady), c_iResultOk);
    std::string text;
    for (const std::string& entry : Journal()) text += (text.empty() ? "" : " ") + entry;
    EXPECT_EQ(text, c.pExpected) << c.bStartFrozen << c.bReady;
    const bool running = c.bReady == c.bStartFrozen;
    EXPECT_EQ(Child(spawner, 0)->IsFrozen(), !running);
    EXPECT_EQ(Child(spawner, 1)->IsFrozen(), !running);
    EXPECT_TRUE(Child(other, 1)->IsFrozen());
    Factory().DestroyActor(spawner->GetOwner(), true);
    Factory().DestroyActor(other->GetOwner(), true);
  }
}

TEST_F(TileSpawnerTest, AFailingStartEndsTheNoticeWithItsResult) {
  TileSpawner* spawner = MakeSpawner("S", 0, 0, true, true);
  Child(spawner, 0)->SetFrozen(true);
  m_pNotifier->AddTileSpawner(spawner);
  MarkerComponent::s_iStartResult = 0x10005;
  EXPECT_EQ(m_pNotifier->NotifyTile(0, 0, true), 0x10005);
  // The second child was not reached.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"start SA"}));
  EXPECT_TRUE(Child(spawner, 1)->IsFrozen());
  MarkerComponent::s_iStartResult = 0;
  Factory().DestroyActor(spawner->GetOwner(), true);
}

TEST(TileNotifierTest, TileCoordinatesAreHalfTilesFromTheMainChunk) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    Math::Vector3 vChunk, vMain, vSize;
    bool bOk;
    int32_t iX, iY;
  };
  const Case cases[] = {
      {{2048, 1024, 0}, {0, 0, 0}, {1024, 1024, 0}, true, 4, 2},
      {{1536, 512, 0}, {-512, -512, 0}, {1024, 1024, 0}, true, 4, 2},
      {{-1000, -100, 0}, {0, 0, 0}, {1024, 1024, 0}, true, -1, 0},
      {{2048, 1024, 0}, {0, 0, 0}, {0, 1024, 0}, false, 0, 0},
      {{2048, 1024, 0}, {0, 0, 0}, {-1024, 1024, 0}, false, 0, 0},
      {{nan, 1024, 0}, {0, 0, 0}, {1024, 1024, 0}, false, 0, 0},
      {{inf, 1024, 0}, {0, 0, 0}, {1024, 1024, 0}, false, 0, 0},
      {{3e38f, 0, 0}, {0, 0, 0}, {1e-30f, 1, 0}, false, 0, 0},
  };
  for (const Case& c : cases) {
    int32_t x = 0, y = 0;
    EXPECT_EQ(TileNotifier::ComputeTileCoordinates(c.vChunk, c.vMain, c.vSize, x, y), c.bOk) << c.vChunk.x;
    if (!c.bOk) continue;
    EXPECT_EQ(x, c.iX);
    EXPECT_EQ(y, c.iY);
  }
}
