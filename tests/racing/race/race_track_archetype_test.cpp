// The race track makes its checkpoint triggers from the game's track trigger
// archetype, found on the ARCHETYPES drive of a running engine.
#include <gtest/gtest.h>

#include "engine/filesystem/host_path.h"
#include "engine/game/game_engine.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/object_factory.h"
#include "racing/race/race_track.h"
#include "racing/track/track_trigger.h"
#include "tests/engine/game/engine_fixture.h"
#include "tests/racing/racing_engine.h"

namespace Arvenne::Racing::Test {
namespace {

class RaceTrackArchetypeTest : public EngineFixture::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    const String root = Core::HostPath::FromPosix(ARVENNE_DATA_DIR).AsString();
    Game::GameEngine::CoreInitDesc core;
    core.pDefaultDevice = &root;
    ASSERT_EQ(m_oEngine.Create(core, Game::GameEngine::EngineInitDesc()), 0);
  }
  void TearDown() override {
    m_oEngine.Destroy();
    EngineTest::TearDown();
  }
  RacingEngine m_oEngine;
};

TEST_F(RaceTrackArchetypeTest, CreateTrackTriggerMakesATriggerActorUnderTheTrack) {
  GameServices::ObjectFactory* factory = GameServices::ObjectFactory::GetInstance();
  ASSERT_NE(factory, nullptr);
  GameServices::Actor* actor = factory->CreateActor(String("RaceTrack"), nullptr, false,
                                                    GameServices::Actor::E_TYPE_CLASSIC);
  auto* track = static_cast<Tz5RaceTrack*>(factory->CreateComponent(StringId("Tz5RaceTrack"), actor, false));
  ASSERT_NE(track, nullptr);
  GameServices::Actor* trigger = track->CreateTrackTrigger(String("CP_1"));
  ASSERT_NE(trigger, nullptr);
  EXPECT_EQ(trigger->GetName(), String("CP_1"));
  EXPECT_EQ(trigger->GetParent(), actor);
  EXPECT_NE(trigger->GetComponent<Tz5TrackTrigger>(), nullptr);
}

}  // namespace
}  // namespace Arvenne::Racing::Test
