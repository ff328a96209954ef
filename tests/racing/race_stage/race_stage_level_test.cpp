// The race stage's level in both forms (XML and its binary conversion): its
// ground, its track, checkpoints, race track and starting grid, its end line
// and the race car as the level file describes them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/gameservices/physics/physics_manager.h"
#include "engine/gameservices/trigger_base.h"
#include "engine/physics/physics_query.h"
#include "engine/physics/physics_scene.h"
#include "racing/controls/controller.h"
#include "racing/race/portal_action.h"
#include "racing/race/portal_trigger.h"
#include "racing/race/race.h"
#include "racing/race/race_events.h"
#include "racing/race/race_stats.h"
#include "racing/race/race_track.h"
#include "racing/race/start_positions.h"
#include "racing/track/spline_track_part.h"
#include "racing/track/track_manager.h"
#include "racing/track/track_part.h"
#include "racing/track/track_trigger.h"
#include "tests/racing/race_stage/race_stage_fixture.h"

namespace Arvenne::Racing::Testing {
namespace {

using Math::Vector3;

class RaceStageFormsTest : public RaceStageFixture, public testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    RaceStageFixture::SetUp();
    if (!HasFatalFailure()) LoadLevel(GetParam());
  }
};

TEST_P(RaceStageFormsTest, TheTrackRunsStraightAlongYWithItsCheckpoints) {
  Tz5TrackManager* manager = Tz5TrackManager::GetInstance();
  ASSERT_NE(manager, nullptr);
  auto* stage = FindComponent<Tz5AreaTrackPart>("Stage");
  ASSERT_NE(stage, nullptr);
  struct PartCase {
    const char* name;
    float length;
    const char* next;  // the part that follows, none for the last
  };
  for (const PartCase& c : {PartCase{"START", c_fStartLength, "LAP"}, PartCase{"LAP", c_fLapLength, "END"},
                            PartCase{"END", c_fEndLength, nullptr}}) {
    SCOPED_TRACE(c.name);
    auto* part = FindComponent<Tz5SplineTrackPart>(c.name);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetOwner()->GetParent(), stage->GetOwner());
    // The road and the path the cars' targets follow (the spline's lengths
    // are sums of sampled chords, a few centimetres off over a kilometre).
    EXPECT_NEAR(part->GetLength(0), c.length, 0.5f);
    EXPECT_NEAR(part->GetLength(1), c.length, 0.5f);
    ASSERT_EQ(part->GetNextPartCount(), c.next != nullptr ? 1 : 0);
    if (c.next != nullptr) {
      EXPECT_EQ(part->ResolveNextPart(0), FindComponent<Tz5TrackPart>(c.next));
    }
  }
  auto* lap = FindComponent<Tz5TrackPart>("LAP");
  const char* checkpoints[2] = {"CP_1", "CP_2"};
  for (int i = 0; i < 2; ++i) {
    auto* trigger = FindComponent<Tz5TrackTrigger>(checkpoints[i]);
    ASSERT_NE(trigger, nullptr) << checkpoints[i];
    EXPECT_EQ(trigger->GetSplineTrackPart(), lap);
    EXPECT_NEAR(trigger->GetDistance(), c_afCheckpoints[i], 0.5f) << checkpoints[i];
  }
}

TEST_P(RaceStageFormsTest, TheRaceTrackNamesThePartsTheCheckpointsAndOneStartPositionFacingY) {
  auto* track = FindComponent<Tz5RaceTrack>("RaceTrack");
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(track->GetRootTrack(), FindComponent<Tz5AreaTrackPart>("Stage"));
  EXPECT_EQ(track->GetStartPart(), FindComponent<Tz5TrackPart>("START"));
  EXPECT_EQ(track->GetLapPart(), FindComponent<Tz5TrackPart>("LAP"));
  EXPECT_EQ(track->GetPlayablePart(), FindComponent<Tz5TrackPart>("LAP"));
  ASSERT_EQ(track->GetCheckpointCount(), 2);
  EXPECT_EQ(track->GetCheckpoint(0), FindComponent<Tz5TrackTrigger>("CP_1"));
  EXPECT_EQ(track->GetCheckpoint(1), FindComponent<Tz5TrackTrigger>("CP_2"));
  EXPECT_EQ(track->GetAdditionalPartCount(), 0);
  Tz5RaceStartingGrid* grid = track->GetStartingGrid();
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->GetStartPositionCount(), 1);
  ASSERT_EQ(track->GetStartPositionCount(), 1);
  Tz5RaceStartPosition* position = track->GetStartPosition(0);
  EXPECT_EQ(grid->GetStartPosition(0), position);
  // The position itself is the whole chain: a car placed there faces +Y (a
  // half turn about Z: not the identity rotation of an empty place).
  Array<Math::Matrix34> chain;
  Tz5RaceStartingGrid::FillStartTransforms(grid, 0, chain);
  ASSERT_EQ(chain.size(), 1);
  const Math::Matrix34& start = chain[0];
  EXPECT_NEAR(start.GetTranslation().y, c_fStartPositionY, 1e-3f);
  EXPECT_NEAR(start.GetTranslation().x, 0.0f, 1e-3f);
  const Vector3 forward = start * Vector3(0.0f, -1.0f, 0.0f) - start.GetTranslation();
  EXPECT_NEAR(forward.y, 1.0f, 1e-5f);
  EXPECT_FALSE(Math::Matrix33(start).IsIdentity());
}

TEST_P(RaceStageFormsTest, TheRaceRunsOneLapOnItsRaceTrack) {
  auto* race = FindComponent<Tz5Race>("Race");
  ASSERT_NE(race, nullptr);
  EXPECT_EQ(race->GetLapCount(), 1);
  ASSERT_EQ(race->GetRaceTrackCount(), 1);
  EXPECT_EQ(race->GetRaceTrack(0), FindComponent<Tz5RaceTrack>("RaceTrack"));
  EXPECT_TRUE(race->GetCountdownFlag());
}

TEST_P(RaceStageFormsTest, TheEndLineClosesTheLapFacingTheCarsThatComeAlongY) {
  auto* line = FindComponent<Tz5PortalTrigger>("EndLine");
  auto* action = FindComponent<Tz5PortalAction>("EndLine");
  ASSERT_NE(line, nullptr);
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(line->GetAction(), action);
  EXPECT_EQ(line->GetType(), Tz5PortalTrigger::E_TYPE_VERTICAL);
  EXPECT_EQ(line->GetSide(), Tz5PortalTrigger::E_SIDE_NORMAL);
  EXPECT_EQ(action->GetActionType(), E_PORTAL_END_LINE);
  EXPECT_EQ(action->GetId(), 0);
  EXPECT_EQ(action->GetRace(), FindComponent<Tz5Race>("Race"));
  // 30 m wide across the road at the lap's end, from below the ground to
  // 6 m up; its front faces the cars coming from the start (-Y), so that a
  // car driving along the stage crosses it from front to back.
  line->UpdatePortal();
  EXPECT_NEAR(line->GetNormal().y, -1.0f, 1e-5f);
  EXPECT_TRUE(line->CrossesPortal(Vector3(0.0f, c_fLapEndY - 0.5f, 0.0f), Vector3(0.0f, c_fLapEndY + 0.5f, 0.0f)));
  EXPECT_TRUE(line->CrossesPortal(Vector3(14.0f, c_fLapEndY - 0.5f, 1.0f), Vector3(14.0f, c_fLapEndY + 0.5f, 1.0f)));
  EXPECT_FALSE(line->CrossesPortal(Vector3(0.0f, c_fLapEndY + 0.5f, 0.0f), Vector3(0.0f, c_fLapEndY - 0.5f, 0.0f)));
  EXPECT_FALSE(line->CrossesPortal(Vector3(16.0f, c_fLapEndY - 0.5f, 0.0f), Vector3(16.0f, c_fLapEndY + 0.5f, 0.0f)));
}

TEST_P(RaceStageFormsTest, TheRaceCarSetsTriggersOffOnTheGround) {
  EXPECT_NE(m_pCar->GetComponent<GameServices::TriggeringType>(), nullptr);
  EXPECT_NE(m_pCar->GetComponent<Tz5VehicleRaceStats>(), nullptr);
  EXPECT_NE(m_pCar->GetComponent<Tz5HumanController>(), nullptr);
  EXPECT_NE(m_pCar->GetComponent<Tz5VirtualController>(), nullptr);
  EXPECT_FLOAT_EQ(Chassis()->GetMass(), 1300.0f);  // its DYN was read
  // The ground under the whole stage.
  Physics::Scene* scene = GameServices::PhysicsManager::GetInstance()->GetScene();
  for (float y : {c_fStageY, c_fLapY + 750.0f, c_fLapEndY + c_fEndLength}) {
    Physics::RaycastHit hit;
    ASSERT_TRUE(scene->RaycastNearest(hit, Math::Ray(Vector3(0.0f, y, 10.0f), Vector3(0.0f, 0.0f, -1.0f), 30.0f),
                                      Physics::E_STATIC_SHAPES, 64, Physics::c_uiAnyMaterial))
        << y;
    EXPECT_NEAR(hit.m_vPosition.z, 0.0f, 0.01f);
  }
  EXPECT_EQ(Find("Ramp"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(XmlAndBinary, RaceStageFormsTest, testing::Values(RaceStageFixture::c_pLevel,
                                                                           RaceStageFixture::c_pBinaryLevel));

#ifdef ARVENNE_LEVELCONVERT_PATH
// The binary level is the converter's output: converting the XML level
// again gives the same bytes.
TEST(RaceStageFilesTest, TheBinaryLevelIsTheConvertersOutput) {
  namespace fs = std::filesystem;
  const fs::path data = fs::path(ARVENNE_DATA_DIR) / "COMMON";
  const fs::path out = fs::temp_directory_path() / ("arvenne_racestageb_" + std::to_string(getpid()));
  fs::create_directories(out);
  const std::string command = std::string("'") + ARVENNE_LEVELCONVERT_PATH + "' --drive DATA '" + data.string() +
                              "' --drive COMMON '" + data.string() + "' --drive ARCHETYPES '" +
                              (data / "ARCHETYPES").string() +
                              "' --rebase DATA:/LEVELS/RACESTAGE DATA:/LEVELS/RACESTAGEB '" +
                              (data / "LEVELS/RACESTAGE/RACESTAGE.QLM").string() + "' '" +
                              (out / "RACESTAGEB.QLM").string() + "' > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  EXPECT_EQ(EngineFixture::ReadFile(out / "RACESTAGEB.QLM"),
            EngineFixture::ReadFile(data / "LEVELS/RACESTAGEB/RACESTAGEB.QLM"));
  fs::remove_all(out);
}
#endif

}  // namespace
}  // namespace Arvenne::Racing::Testing
