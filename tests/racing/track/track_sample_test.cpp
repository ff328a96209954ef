// The track sample of data/: a stage of a straight and a quarter circle,
// loaded headless from its XML form and from its binary conversion. The
// parts measure their splines, the route walks from the straight into the
// arc, and positions project onto the splines within their outer borders.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/filesystem/host_path.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "engine/game/level_chunk.h"
#include "engine/game/level_manager.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/object_factory.h"
#include "racing/registration/racing_components.h"
#include "racing/track/spline_track_part.h"
#include "racing/track/track_part.h"
#include "racing/track/track_route.h"
#include "racing/track/track_spline.h"
#include "tests/engine/game/engine_fixture.h"
#include "tests/racing/racing_engine.h"

namespace Arvenne::Racing::Test {
namespace {

using GameServices::Actor;
using GameServices::ObjectFactory;

class TrackSampleTest : public EngineFixture::EngineTest, public testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    const String root = Core::HostPath::FromPosix(ARVENNE_DATA_DIR).AsString();
    Game::GameEngine::CoreInitDesc core;
    core.pDefaultDevice = &root;
    ASSERT_EQ(m_oEngine.Create(core, Game::GameEngine::EngineInitDesc()), 0);
    Load(GetParam());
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

TEST_P(TrackSampleTest, PartsMeasureTheirSplinesAndTheRouteRunsThroughThem) {
  Tz5TrackPart* stage = Find<Tz5AreaTrackPart>("Stage");
  Tz5SplineTrackPart* straight = Find<Tz5SplineTrackPart>("Part_Straight");
  Tz5SplineTrackPart* arc = Find<Tz5SplineTrackPart>("Part_Arc");
  ASSERT_NE(stage, nullptr);
  ASSERT_NE(straight, nullptr);
  ASSERT_NE(arc, nullptr);
  EXPECT_NEAR(straight->GetLength(E_TRACK_SPLINE), 100.0f, 0.1f);
  EXPECT_NEAR(arc->GetLength(E_TRACK_SPLINE), 78.54f, 0.1f);
  EXPECT_NEAR(stage->GetLength(E_TRACK_SPLINE), 178.54f, 0.2f);
  EXPECT_EQ(FindStartPart(stage), straight);

  ResetPassCounts(stage);
  Tz5SplineTrackPart* part = nullptr;
  float along = 0.0f;
  ASSERT_TRUE(LocateRouteDistance(stage, 150.0f, part, along));
  EXPECT_EQ(part, arc);
  EXPECT_NEAR(along, 50.0f, 0.1f);
}

TEST_P(TrackSampleTest, PositionsProjectWithinTheOuterBorders) {
  const Tz5CatmullSpline* straight = Find<Tz5SplineTrackPart>("Part_Straight")->GetTrackSpline();
  const Tz5CatmullSpline* arc = Find<Tz5SplineTrackPart>("Part_Arc")->GetTrackSpline();
  ASSERT_NE(straight, nullptr);
  ASSERT_NE(arc, nullptr);

  // The arc's chord from 45 to 60 degrees, at 52.5 degrees: its middle lies
  // 49.57 m from the centre; the left border (inside) is 12 m, the right 6 m.
  const float angle = (-90.0f + 52.5f) * 3.14159265f / 180.0f;
  const float middle = 50.0f * std::cos(7.5f * 3.14159265f / 180.0f);
  const auto onArc = [&](float radius) {
    return Math::Vector3{100.0f + radius * std::cos(angle), 50.0f + radius * std::sin(angle), 0.0f};
  };
  struct Case {
    const char* label;
    const Tz5CatmullSpline* spline;
    Math::Vector3 position;
    bool valid;
  };
  const Case cases[] = {
      {"straight, 7.9 m left", straight, {50.0f, 7.9f, 0.0f}, true},
      {"straight, 7.9 m right", straight, {50.0f, -7.9f, 0.0f}, true},
      {"straight, 8.1 m left", straight, {50.0f, 8.1f, 0.0f}, false},
      {"straight, 8.1 m right", straight, {50.0f, -8.1f, 0.0f}, false},
      {"arc, 11.9 m inside", arc, onArc(middle - 11.9f), true},
      {"arc, 12.1 m inside", arc, onArc(middle - 12.1f), false},
      {"arc, 5.9 m outside", arc, onArc(middle + 5.9f), true},
      {"arc, 6.1 m outside", arc, onArc(middle + 6.1f), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Tz5SplineProjection projection;
    c.spline->Project(projection, c.position);
    EXPECT_EQ(projection.m_bValid, c.valid);
    if (c.spline == straight && c.valid) {
      EXPECT_NEAR(projection.m_fDistance, 50.0f, 0.1f);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(XmlAndBinary, TrackSampleTest,
                         testing::Values("DATA:/LEVELS/TRACKTEST/TRACKTEST.QLM",
                                         "DATA:/LEVELS/TRACKTESTB/TRACKTESTB.QLM"));

#ifdef ARVENNE_LEVELCONVERT_PATH
// The binary track sample is the converter's output: converting the XML
// sample again gives the same bytes.
TEST(TrackSampleFilesTest, TheBinarySampleIsTheConvertersOutput) {
  namespace fs = std::filesystem;
  const fs::path data = fs::path(ARVENNE_DATA_DIR) / "COMMON";
  const fs::path out = fs::temp_directory_path() / ("arvenne_tracktestb_" + std::to_string(getpid()));
  fs::create_directories(out);
  const std::string command = std::string("'") + ARVENNE_LEVELCONVERT_PATH + "' --drive DATA '" + data.string() +
                              "' --drive COMMON '" + data.string() + "' --drive ARCHETYPES '" +
                              (data / "ARCHETYPES").string() +
                              "' --rebase DATA:/LEVELS/TRACKTEST DATA:/LEVELS/TRACKTESTB '" +
                              (data / "LEVELS/TRACKTEST/TRACKTEST.QLM").string() + "' '" +
                              (out / "TRACKTESTB.QLM").string() + "' > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  EXPECT_EQ(EngineFixture::ReadFile(out / "TRACKTESTB.QLM"),
            EngineFixture::ReadFile(data / "LEVELS/TRACKTESTB/TRACKTESTB.QLM"));
  fs::remove_all(out);
}
#endif

}  // namespace
}  // namespace Arvenne::Racing::Test
