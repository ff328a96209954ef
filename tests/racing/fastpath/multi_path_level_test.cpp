// The multi-path sample of data/ loaded headless from its XML form and from
// its binary conversion: the network lists and builds its sections, a fast
// path on the looped square answers what the AI's border generator asks, the
// road mask collects the first section's spline, and stopping empties the
// network. The race-stage sample gives the road mask its three track splines.
#include <gtest/gtest.h>

#include "engine/filesystem/host_path.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "engine/game/level_chunk.h"
#include "engine/game/level_manager.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/object_factory.h"
#include "engine/gameservices/spline/catmull_spline.h"
#include "racing/fastpath/fast_path.h"
#include "racing/fastpath/multi_path.h"
#include "racing/track/racing_control_point.h"
#include "racing/track/road_mask_save_callback.h"
#include "racing/track/spline_track_part.h"
#include "racing/track/track_spline.h"
#include "tests/engine/game/engine_fixture.h"
#include "tests/racing/racing_engine.h"

namespace Arvenne::Racing::Test {
namespace {

using GameServices::Actor;
using GameServices::ObjectFactory;

class SampleLevelTest : public EngineFixture::EngineTest {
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

  void Load(const char* path) {
    auto* manager = GameServices::LevelManager::GetEngineInstance();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->SetNextLevel(String(path)), 0);
    for (int frame = 0; frame < 3000; ++frame) {
      ASSERT_EQ(m_oEngine.GetGameContext()->RenderOneFrame(), 0);
      const GameServices::Level* level = manager->GetCurrentLevel();
      if (!manager->HasNextLevel() && level != nullptr && !level->IsLoading() &&
          level->GetSubState() == Game::LevelChunk::E_STATE_READY)
        return;
    }
    FAIL() << path << " did not load";
  }

  template <class T>
  static T* Find(const char* actorName) {
    Actor* actor = ObjectFactory::GetInstance()->GetActorByName(String(actorName));
    return actor != nullptr ? actor->GetComponent<T>() : nullptr;
  }

  RacingEngine m_oEngine;
};

class MultiPathSampleTest : public SampleLevelTest, public testing::WithParamInterface<const char*> {};

TEST_P(MultiPathSampleTest, NetworkPathsAndTheLoopedSquare) {
  Load(GetParam());
  Tz5MultiPath* network = Find<Tz5MultiPath>("Net");
  ASSERT_NE(network, nullptr);
  ASSERT_EQ(network->GetSectionCount(), 4);
  const char* names[] = {"A", "B", "C", "D"};
  const int counts[] = {5, 4, 6, 6};
  for (int i = 0; i < 4; ++i) {
    const Tz5MultiPathSection* section = network->GetSection(i);
    ASSERT_NE(section, nullptr) << i;
    EXPECT_EQ(section->GetOwner()->GetName(), String(names[i]));
    ASSERT_NE(section->GetPath(), nullptr) << names[i];
    EXPECT_EQ(section->GetPath()->GetCPCount(), counts[i]) << names[i];
  }
  // The straights measure their chords; the bends are longer than theirs.
  EXPECT_NEAR(network->GetSection(0)->GetPath()->GetSpline()->GetDistance(), 100.0f, 0.05f);
  EXPECT_NEAR(network->GetSection(1)->GetPath()->GetSpline()->GetDistance(), 60.0f, 0.05f);
  for (int i = 2; i < 4; ++i) {
    const Tz5FastPath* path = network->GetSection(i)->GetPath();
    float chords = 0.0f;
    for (int k = 0; k + 1 < path->GetCPCount(); ++k) chords += path->GetSegmentLength(k);
    EXPECT_GE(path->GetSpline()->GetDistance(), chords - 0.01f) << names[i];
  }
  // B branches to C and D, which both lead back to A.
  const Tz5MultiPathSection* a = network->GetSection(0);
  ASSERT_EQ(network->GetSection(1)->GetSuccessors().size(), 2);
  for (int i = 2; i < 4; ++i) {
    ASSERT_EQ(network->GetSection(i)->GetSuccessors().size(), 1) << names[i];
    EXPECT_EQ(network->GetSection(i)->GetSuccessors()[0], a) << names[i];
  }
  // C's points carry the values 10 to 60.
  const auto* values = dynamic_cast<const Tz5FastValuePath*>(network->GetSection(2)->GetPath());
  ASSERT_NE(values, nullptr);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(values->GetValue(k), 10.0f * static_cast<float>(k + 1)) << k;
  // B's racing control point.
  const Actor* bPoint = network->GetSection(1)->GetOwner()->GetChildrenList()[2];
  ASSERT_NE(bPoint->GetComponent<Tz5RacingControlPoint>(), nullptr);
  EXPECT_EQ(bPoint->GetComponent<Tz5RacingControlPoint>()->GetRespawnDistance(), 30.0f);

  // The border generator's view of the looped square.
  Actor* loopActor = ObjectFactory::GetInstance()->GetActorByName(String("Loop"));
  ASSERT_NE(loopActor, nullptr);
  Tz5FastPath loop(loopActor);
  EXPECT_TRUE(loop.IsLoop());
  ASSERT_EQ(loop.GetCPCount(), 8);
  float perimeter = 0.0f;
  for (int k = 0; k < loop.GetCPCount(); ++k) perimeter += loop.GetSegmentLength(k);
  EXPECT_NEAR(perimeter, 160.0f, 1e-3f);
  EXPECT_NEAR(loop.GetSegmentLength(7), 20.0f, 1e-4f);
  EXPECT_NEAR(loop.GetCP(0).x, 100.0f, 1e-4f);

  // The road mask takes A's spline first.
  Tz5RoadMaskSaveCallback callback;
  Array<const GameServices::CatmullSpline*> splines;
  callback.CollectSplines(splines);
  ASSERT_GE(splines.size(), 1);
  EXPECT_EQ(splines[0], a->GetPath()->GetSpline());

  // Stopping the network empties it.
  ASSERT_EQ(network->ComponentStop(*m_oEngine.GetGameContext()), 0);
  EXPECT_EQ(network->GetSectionCount(), 0);
  for (const char* name : names) EXPECT_EQ(Find<Tz5MultiPathSection>(name)->GetPath(), nullptr) << name;
  // And unloading the level after that leaves nothing behind.
  Load("DATA:/LEVELS/TRACKTEST/TRACKTEST.QLM");
  EXPECT_EQ(Find<Tz5MultiPath>("Net"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(XmlAndBinary, MultiPathSampleTest,
                         testing::Values("DATA:/LEVELS/MULTIPATH/MULTIPATH.QLM",
                                         "DATA:/LEVELS/MULTIPATHB/MULTIPATHB.QLM"));

TEST_F(SampleLevelTest, RoadMaskCollectsTheRaceStageTrackSplines) {
  Load("DATA:/LEVELS/RACESTAGE/RACESTAGE.QLM");
  Tz5RoadMaskSaveCallback callback;
  Array<const GameServices::CatmullSpline*> splines;
  callback.CollectSplines(splines);
  ASSERT_EQ(splines.size(), 3);
  for (const char* part : {"START", "LAP", "END"}) {
    const Tz5SplineTrackPart* track = Find<Tz5SplineTrackPart>(part);
    ASSERT_NE(track, nullptr) << part;
    bool listed = false;
    for (const GameServices::CatmullSpline* spline : splines) listed = listed || spline == track->GetTrackSpline();
    EXPECT_TRUE(listed) << part;
  }
}

}  // namespace
}  // namespace Arvenne::Racing::Test
