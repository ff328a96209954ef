// A timed race on the race stage, headless at the fixed step in launch mode
// RaceTest: the race's first load launches it, the test takes it from the
// intro to the run, the start sequence holds the car on its start position
// through the preparation (7 s) and the countdown (3 s) and releases it; the
// null driver's pad then drives it through the human controller, the default
// input filter and the driving aids (full throttle, a brief wiggle) past both
// checkpoints to the end of the lap, where the end line announces it; the
// race finishes it, ends and, in this launch mode, quits. The same race in a
// second process gives the same times and poses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "racing/vehicledrive/vehicle_drive4w.h"
#include "tests/racing/race_stage/race_stage_race.h"
#include "tests/support/second_process.h"

namespace Arvenne::Racing::Testing {
namespace {

using Dyn = PxVehicleDriveDynData;
constexpr const char* c_pMarker = "RACE-STAGE:";

// What the race showed, frame by frame.
struct RaceLog {
  int m_iRunFrame = -1;           // the frame the Run state was pushed in
  int m_iCountdownFrame = -1;     // the first frame of the countdown
  int m_iReleaseFrame = -1;       // the first frame of the racing sub-state
  int m_iEndFrame = -1;           // the frame the race reached its End state
  std::vector<int> m_aRunStates;  // the run sub-states in the order they came
  // Before the release: the car's largest speed and move over the ground
  // (it may still settle on its springs) from where it stood when the Run
  // state began, and whether its statistics stayed untouched; its control
  // while preparing, counting down and racing.
  float m_fSpeedBeforeRelease = 0.0f;
  float m_fMoveBeforeRelease = 0.0f;
  bool m_bStatsStillBeforeRelease = true;
  int m_iControlPreparing = -1;
  int m_iControlCountingDown = -1;
  int m_iControlRacing = -1;
  float m_fAcceleratorRacing = 0.0f;
  // The car's y at each frame from the Run state's push.
  std::vector<float> m_aY;
  uint64_t m_uiPoseHash = 0xCBF29CE484222325ull;
};

class RaceStageRaceTest : public RaceStageRaceFixture {
 protected:
  void Fold(const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
      m_oLog.m_uiPoseHash ^= bytes[i];
      m_oLog.m_uiPoseHash *= 0x100000001B3ull;
    }
  }

  // From the intro to the end: the run, the release (where the test hands
  // the pad its script) and the drive, until the program is asked to quit.
  void Race() {
    for (int i = 0; i < 100 && RaceStateId() != Tz5Race::E_STATE_INTRO; ++i) Frame();
    ASSERT_EQ(RaceStateId(), Tz5Race::E_STATE_INTRO) << "the first load did not launch the race";
    m_pRace->EnterRunState();
    m_oLog.m_iRunFrame = m_iFrame;
    const Math::Vector3 start = Position();
    const int limit = FramesFor(80.0f);
    for (int i = 0; i < limit && !m_pContext->IsQuit() && !HasFatalFailure(); ++i) {
      Frame();
      const int run = RunStateId();
      if (run >= 0 && (m_oLog.m_aRunStates.empty() || m_oLog.m_aRunStates.back() != run))
        m_oLog.m_aRunStates.push_back(run);
      const int control = static_cast<int>(m_pVehicle->GetControl());
      if (run == 1) m_oLog.m_iControlPreparing = control;
      if (run == 2) {
        if (m_oLog.m_iCountdownFrame < 0) m_oLog.m_iCountdownFrame = m_iFrame;
        m_oLog.m_iControlCountingDown = control;
      }
      if (m_oLog.m_iReleaseFrame < 0) {
        if (run == 0) {
          // Released in this frame: the pad's script starts with the next.
          m_oLog.m_iReleaseFrame = m_iFrame;
          StartDriveScript();
        } else {
          const Math::Vector3 velocity = Chassis()->GetLinearVelocity();
          const Math::Vector3 move = Position() - start;
          m_oLog.m_fSpeedBeforeRelease = std::max(m_oLog.m_fSpeedBeforeRelease, std::hypot(velocity.x, velocity.y));
          m_oLog.m_fMoveBeforeRelease = std::max(m_oLog.m_fMoveBeforeRelease, std::hypot(move.x, move.y));
          m_oLog.m_bStatsStillBeforeRelease = m_oLog.m_bStatsStillBeforeRelease && !m_pStats->IsStarted() &&
                                              m_pStats->GetLapRecords().empty() && m_pStats->GetTopSpeed() == 0.0f;
        }
      } else if (m_iFrame == m_oLog.m_iReleaseFrame + FramesFor(1.0f)) {
        m_oLog.m_iControlRacing = control;
        m_oLog.m_fAcceleratorRacing = m_pSdk->GetDrive()->m_driveDynData.getAnalogInput(Dyn::eANALOG_INPUT_ACCEL);
      }
      if (RaceStateId() == Tz5Race::E_STATE_END && m_oLog.m_iEndFrame < 0) m_oLog.m_iEndFrame = m_iFrame;
      const Math::Vector3 position = Position();
      const Math::Quaternion rotation = Chassis()->GetWorldOrientationDirectly();
      Fold(&position, sizeof(position));
      Fold(&rotation, sizeof(rotation));
      m_oLog.m_aY.push_back(position.y);
    }
  }

  // The car's y in a frame counted from the engine's creation.
  float YAt(int frame) const {
    const int index = frame - m_oLog.m_iRunFrame - 1;
    return index >= 0 && index < static_cast<int>(m_oLog.m_aY.size()) ? m_oLog.m_aY[index] : std::nan("");
  }
  float Seconds(int frames) const { return static_cast<float>(frames) * FrameTime(); }

  RaceLog m_oLog;
};

TEST_F(RaceStageRaceTest, TheCarIsTimedFromTheReleaseToTheEndOfTheLap) {
  // The manager entered the level's one car; the first load prepared it.
  ASSERT_EQ(m_xRaceManager->GetVehicleCount(), 1);
  EXPECT_EQ(m_xRaceManager->GetVehicle(0), m_pVehicle);
  EXPECT_EQ(m_xRaceManager->GetRace(), m_pRace);
  Race();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(m_pRace->GetEntrantCount(), 1);
  EXPECT_EQ(m_pVehicle->GetEntrantIndex(), 0);
  EXPECT_EQ(m_pRace->GetVehicleRaceStats(0), m_pStats);
  EXPECT_TRUE(m_oAnnouncements.Heard(Tz5RaceEvents::RacePrepared()));

  // States: first load, intro, run, end; the program was asked to quit.
  std::string states;
  for (int state : m_aRaceStates) states += std::to_string(state) + " ";
  ASSERT_GE(m_aRaceStates.size(), 4u) << states;
  EXPECT_EQ(m_aRaceStates[m_aRaceStates.size() - 4], Tz5Race::E_STATE_FIRST_LOAD);
  EXPECT_EQ(m_aRaceStates[m_aRaceStates.size() - 3], Tz5Race::E_STATE_INTRO);
  EXPECT_EQ(m_aRaceStates[m_aRaceStates.size() - 2], Tz5Race::E_STATE_RUN);
  EXPECT_EQ(m_aRaceStates.back(), Tz5Race::E_STATE_END);
  EXPECT_TRUE(m_pContext->IsQuit());

  // The start sequence: 7 s of preparation, 3 s of countdown, then racing;
  // the car is AI-driven (the test launch) until the preparation ends.
  EXPECT_EQ(m_oLog.m_aRunStates, (std::vector<int>{1, 2, 0}));
  ASSERT_GT(m_oLog.m_iCountdownFrame, 0);
  ASSERT_GT(m_oLog.m_iReleaseFrame, 0);
  EXPECT_NEAR(Seconds(m_oLog.m_iCountdownFrame - m_oLog.m_iRunFrame), 7.0f, 1.5f * FrameTime());
  EXPECT_NEAR(Seconds(m_oLog.m_iReleaseFrame - m_oLog.m_iCountdownFrame), 3.0f, 1.5f * FrameTime());
  EXPECT_EQ(m_oLog.m_iControlPreparing, Tz5Vehicle::E_CONTROL_AI);
  EXPECT_EQ(m_oLog.m_iControlCountingDown, Tz5Vehicle::E_CONTROL_HUMAN);
  EXPECT_EQ(m_oLog.m_iControlRacing, Tz5Vehicle::E_CONTROL_HUMAN);
  // Still until the release, on its wheels at the start position.
  EXPECT_LT(m_oLog.m_fSpeedBeforeRelease, 0.05f);
  EXPECT_LT(m_oLog.m_fMoveBeforeRelease, 0.02f);
  EXPECT_TRUE(m_oLog.m_bStatsStillBeforeRelease);
  // The release's lap start, at the race time of the release.
  const std::vector<SentEvent> forced = m_oNetwork.Named(Tz5RaceEvents::ForceStartFirstLap());
  ASSERT_EQ(forced.size(), 1u);
  EXPECT_EQ(forced[0].m_iFrame, m_oLog.m_iReleaseFrame);
  ASSERT_EQ(forced[0].m_aArguments.size(), 2u);
  EXPECT_EQ(forced[0].m_aArguments[0], m_pVehicle->GetIdentifier());
  const int released = forced[0].m_aArguments[1];
  EXPECT_NEAR(released, 10000, 10);
  // The pad's full throttle reached the drive through the filter and aids.
  EXPECT_EQ(m_oLog.m_fAcceleratorRacing, 1.0f);

  // Checkpoints 0 then 1, forward; the lap part left at its end.
  const std::vector<SentEvent> triggers = m_oNetwork.Named(Tz5RaceEvents::TrackTrigger());
  ASSERT_EQ(triggers.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(triggers[i].m_aArguments.size(), 4u);
    EXPECT_EQ(triggers[i].m_aArguments[0], i);
    EXPECT_EQ(triggers[i].m_aArguments[1], 0);  // forward
    EXPECT_EQ(triggers[i].m_aArguments[2], m_pVehicle->GetIdentifier());
    EXPECT_NEAR(YAt(triggers[i].m_iFrame), c_fLapY + c_afCheckpoints[i], 3.0f);
  }
  const std::vector<SentEvent> laps = m_oNetwork.Named(Tz5RaceEvents::LapTrackPart());
  ASSERT_EQ(laps.size(), 2u);
  EXPECT_EQ(laps[0].m_aArguments[0], 1);  // entered at its start
  EXPECT_NEAR(YAt(laps[0].m_iFrame), c_fLapY, 3.0f);
  EXPECT_EQ(laps[1].m_aArguments[0], 0);  // left at its end
  const int lapEndFrame = laps[1].m_iFrame;
  EXPECT_NEAR(YAt(lapEndFrame), c_fLapEndY, 3.0f);
  // The end line's actor heard the crossing within a frame of it: EndLine,
  // entered (flag 1), line 0, the car, the race time.
  const std::vector<SentEvent> crossed = m_oNetwork.Named(Tz5RaceEvents::CheckPointCrossed());
  ASSERT_EQ(crossed.size(), 1u);
  ASSERT_EQ(crossed[0].m_aArguments.size(), 5u);
  EXPECT_EQ(crossed[0].m_aArguments[0], static_cast<int>(E_PORTAL_END_LINE));
  EXPECT_EQ(crossed[0].m_aArguments[1], 1);
  EXPECT_EQ(crossed[0].m_aArguments[2], 0);
  EXPECT_EQ(crossed[0].m_aArguments[3], m_pVehicle->GetIdentifier());
  EXPECT_LE(std::abs(crossed[0].m_iFrame - lapEndFrame), 1);
  EXPECT_NEAR(crossed[0].m_aArguments[4], laps[1].m_aArguments[2], 20);

  // Finished at the lap's end; the race ended and was announced.
  EXPECT_TRUE(m_pStats->IsFinished());
  EXPECT_FALSE(m_pStats->IsGivenUp());
  EXPECT_TRUE(m_oAnnouncements.Heard(Tz5RaceEvents::RaceEnd()));
  EXPECT_LE(m_oLog.m_iEndFrame - lapEndFrame, 1);
  EXPECT_TRUE(m_oNetwork.Named(Tz5RaceEvents::GiveUp()).empty());

  // The statistics: one lap, timed from the release, its splits in order.
  ASSERT_EQ(m_pStats->GetLapRecords().size(), 1);
  EXPECT_EQ(m_pStats->GetLapRecords()[0].m_iStartTime, released);
  EXPECT_EQ(m_pStats->GetLapRecords()[0].m_iEndTime, laps[1].m_aArguments[2]);
  EXPECT_EQ(m_pStats->GetCurrentLap(), 1);
  const int split0 = m_pStats->GetCheckpointTime(0, 0, false);
  const int split1 = m_pStats->GetCheckpointTime(0, 1, false);
  const int lap = m_pStats->GetLapTime(0, false);
  EXPECT_GT(split0, 0);
  EXPECT_LT(split0, split1);
  EXPECT_LT(split1, lap);
  EXPECT_EQ(m_pStats->GetTotalTime(true), lap);
  EXPECT_EQ(m_pStats->GetTotalTimeWithPenalty(true), lap);
  EXPECT_EQ(split0, triggers[0].m_aArguments[3] - released);
  EXPECT_EQ(split1, triggers[1].m_aArguments[3] - released);
  EXPECT_EQ(m_pStats->GetPosition(), 0);
  EXPECT_EQ(m_pStats->GetVehicleAhead(), m_pVehicle);
  EXPECT_EQ(m_pStats->GetVehicleBehind(), m_pVehicle);
  EXPECT_GT(m_pStats->GetTopSpeed(), 40.0f);
  // The lap was driven, not jumped: about 37 s at the car's top speed of
  // some 48 m/s, its times on the fixed step's clock.
  EXPECT_GT(lap, 30000);
  EXPECT_LT(lap, 45000);
  std::printf("stage %d ms, splits %d %d ms\n", lap, split0, split1);
}

// ---- two processes ------------------------------------------------------------------------------

// Run by the test below in a second process.
TEST_F(RaceStageRaceTest, DISABLED_PrintRace) {
  Race();
  std::printf("%s%d %d %d %016" PRIx64 "\n", c_pMarker, m_pStats->GetTotalTime(true),
              m_pStats->GetCheckpointTime(0, 0, false), m_pStats->GetCheckpointTime(0, 1, false),
              m_oLog.m_uiPoseHash);
}

// The second process races at the same time as this one.
TEST_F(RaceStageRaceTest, TwoProcessesTimeTheSameRace) {
  Arvenne::Test::SecondProcess second;
  ASSERT_TRUE(second.Start("RaceStageRaceTest.DISABLED_PrintRace")) << second.GetCommand();
  Race();
  char text[128];
  std::snprintf(text, sizeof(text), "%d %d %d %016" PRIx64, m_pStats->GetTotalTime(true),
                m_pStats->GetCheckpointTime(0, 0, false), m_pStats->GetCheckpointTime(0, 1, false),
                m_oLog.m_uiPoseHash);
  std::printf("%s%s\n", c_pMarker, text);
  bool succeeded = false;
  const std::string output = second.Finish(succeeded);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(succeeded) << output;
  EXPECT_EQ(Arvenne::Test::SecondProcess::After(output, c_pMarker), std::string(text)) << output;
  EXPECT_TRUE(m_pStats->IsFinished());  // a whole race was compared
}

}  // namespace
}  // namespace Arvenne::Racing::Testing
