// The sample levels of data/: the XML level and its binary conversion load
// into the same actors, the tile spawners having set their children.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/filesystem/host_path.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "engine/game/level_chunk.h"
#include "engine/game/level_manager.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/object_factory.h"
#include "engine/gameservices/physics/physics_manager.h"
#include "engine/gameservices/physics/rigid_body.h"
#include "engine/gameservices/tile_spawner.h"
#include "tests/engine/game/engine_fixture.h"

using namespace Arvenne;
using namespace Arvenne::Game;
using Arvenne::GameServices::Actor;
using Arvenne::GameServices::ObjectFactory;
using Arvenne::GameServices::TileSpawner;

namespace {

class SampleLevelTest : public EngineFixture::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    const String root = Core::HostPath::FromPosix(ARVENNE_DATA_DIR).AsString();
    GameEngine::CoreInitDesc core;
    core.pDefaultDevice = &root;
    ASSERT_EQ(m_oEngine.Create(core, GameEngine::EngineInitDesc()), 0);
  }
  void TearDown() override {
    m_oEngine.Destroy();
    EngineTest::TearDown();
  }

  void Load(const char* path) {
    auto* manager = GameServices::LevelManager::GetEngineInstance();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->SetNextLevel(String(path)), 0);
    for (int frame = 0; frame < 3000; ++frame) {
      ASSERT_EQ(m_oEngine.GetGameContext()->RenderOneFrame(), 0);
      const GameServices::Level* level = manager->GetCurrentLevel();
      if (!manager->HasNextLevel() && level != nullptr && !level->IsLoading() &&
          level->GetSubState() == LevelChunk::E_STATE_READY)
        return;
    }
    FAIL() << path << " did not load";
  }

  void ExpectSampleActors() {
    ObjectFactory* factory = ObjectFactory::GetInstance();
    const LevelChunk* main = GameServices::LevelManager::GetEngineInstance()->GetCurrentLevel()->GetMainLevelChunk();
    ASSERT_NE(main->GetActor(), nullptr);
    const Actor::ActorList& layers = main->GetActor()->GetChildrenList();
    ASSERT_EQ(layers.size(), 2);
    EXPECT_EQ(layers[0]->GetName(), String("Layer_A"));
    EXPECT_EQ(layers[1]->GetName(), String("Layer_B"));
    Actor* lid = factory->GetActorByName(String("Lid"));
    Actor* light = factory->GetActorByName(String("Light_Red"));
    Actor* crate = factory->GetActorByName(String("Crate"));
    ASSERT_NE(lid, nullptr);
    ASSERT_NE(light, nullptr);
    ASSERT_NE(crate, nullptr);
    EXPECT_FALSE(lid->IsFrozen());
    EXPECT_TRUE(lid->IsStarted());
    EXPECT_TRUE(light->IsFrozen());
    EXPECT_FALSE(light->IsStarted());
    const TileSpawner* spawner = crate->GetComponent<TileSpawner>();
    ASSERT_NE(spawner, nullptr);
    EXPECT_EQ(spawner->GetTileIdX(), 3);
    EXPECT_EQ(spawner->GetTileIdY(), 7);
    EXPECT_FALSE(spawner->IsStartFrozen());
    ASSERT_NE(main->GetZoneList(), nullptr);
  }

  GameEngine m_oEngine;
};

}  // namespace

TEST_F(SampleLevelTest, TheXmlSampleLoads) {
  Load("DATA:/LEVELS/SAMPLE/SAMPLE.QLM");
  ExpectSampleActors();
}

// The physics of the sample: its settings reach the manager, the ground and
// the four leaning towers of five boxes are bodies, and the towers fall onto
// the ground without going through it.
TEST_F(SampleLevelTest, TheSampleBoxesFallOntoTheGround) {
  Load("DATA:/LEVELS/SAMPLE/SAMPLE.QLM");
  ASSERT_FALSE(GameServices::PhysicsManager::IsNull());
  EXPECT_EQ(GameServices::PhysicsManager::GetInstance()->GetGravity(), Math::Vector3(0.0f, 0.0f, -9.81f));
  ObjectFactory* factory = ObjectFactory::GetInstance();
  Actor* ground = factory->GetActorByName(String("Ground"));
  ASSERT_NE(ground, nullptr);
  ASSERT_NE(ground->GetComponent<GameServices::RigidBody>(), nullptr);
  EXPECT_EQ(ground->GetComponent<GameServices::RigidBody>()->GetTypeValue(), GameServices::RigidBody::E_TYPE_STATIC);
  struct Box {
    Actor* pActor;
    Math::Vector3 vStart;
  };
  std::vector<Box> boxes;
  for (int i = 1; i <= 20; ++i) {
    char name[16];
    std::snprintf(name, sizeof(name), "Box_%02d", i);
    Actor* box = factory->GetActorByName(String(name));
    ASSERT_NE(box, nullptr) << name;
    const GameServices::RigidBody* body = box->GetComponent<GameServices::RigidBody>();
    ASSERT_NE(body, nullptr) << name;
    EXPECT_EQ(body->GetTypeValue(), GameServices::RigidBody::E_TYPE_DYNAMIC) << name;
    ASSERT_NE(body->GetPhysicActor(0), nullptr) << name;
    boxes.push_back({box, box->GetWorldMatrix().GetTranslation()});
  }
  const uint64_t stepsBefore = GameServices::PhysicsManager::GetInstance()->GetSimulatedStepCount();
  for (int frame = 0; frame < 180; ++frame) ASSERT_EQ(m_oEngine.GetGameContext()->RenderOneFrame(), 0);
  EXPECT_GT(GameServices::PhysicsManager::GetInstance()->GetSimulatedStepCount(), stepsBefore);
  int moved = 0;
  for (const Box& box : boxes) {
    const Math::Vector3 now = box.pActor->GetWorldMatrix().GetTranslation();
    // A unit box resting on the ground's top (z = 0) has its centre at 0.5
    // or above, whichever way it lies.
    EXPECT_GT(now.z, 0.45f) << box.pActor->GetName().c_str();
    if (std::fabs(now.x - box.vStart.x) > 0.05f || std::fabs(now.z - box.vStart.z) > 0.05f) ++moved;
  }
  // The towers lean: their upper boxes fall.
  EXPECT_GE(moved, 4);
}

TEST_F(SampleLevelTest, TheBinarySampleLoadsTheSame) {
  Load("DATA:/LEVELS/SAMPLEB/SAMPLEB.QLM");
  ExpectSampleActors();
}

#ifdef ARVENNE_LEVELCONVERT_PATH
// The binary sample is the converter's output: converting the XML sample
// again gives the same bytes.
TEST(SampleLevelFilesTest, TheBinarySampleIsTheConvertersOutput) {
  namespace fs = std::filesystem;
  const fs::path data = fs::path(ARVENNE_DATA_DIR) / "COMMON";
  const fs::path out = fs::temp_directory_path() / ("arvenne_sampleb_" + std::to_string(getpid()));
  fs::create_directories(out);
  for (const char* name : {"SAMPLE", "ROOM"}) {
    const std::string target = std::string(name) == "SAMPLE" ? "SAMPLEB.QLM" : "ROOM.QLM";
    const std::string command = std::string("'") + ARVENNE_LEVELCONVERT_PATH + "' --drive DATA '" + data.string() +
                                "' --drive COMMON '" + data.string() + "' --drive ARCHETYPES '" +
                                (data / "ARCHETYPES").string() +
                                "' --rebase DATA:/LEVELS/SAMPLE DATA:/LEVELS/SAMPLEB '" +
                                (data / "LEVELS/SAMPLE" / (std::string(name) + ".QLM")).string() + "' '" +
                                (out / target).string() + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_EQ(EngineFixture::ReadFile(out / target), EngineFixture::ReadFile(data / "LEVELS/SAMPLEB" / target))
        << target;
  }
  fs::remove_all(out);
}
#endif
