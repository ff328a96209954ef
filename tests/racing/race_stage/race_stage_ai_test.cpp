// The race stage with its car driven by the AI (an opponent: the race leaves
// it AI-controlled after the preparation): the level's AI manager gives it a
// driver when the race is set up, which idles through the preparation, revs
// through the countdown with the brake held and drives from the release.
// The same run in a second process gives the same states and commands.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/bitfield.h"
#include "engine/gameservices/object_factory.h"
#include "racing/ai/ai_driver.h"
#include "racing/ai/ai_manager.h"
#include "racing/controls/controller.h"
#include "tests/racing/race_stage/race_stage_race.h"
#include "tests/support/second_process.h"

namespace Arvenne::Racing::Testing {
namespace {

constexpr const char* c_pMarker = "RACE-STAGE-AI:";

class RaceStageAiTest : public RaceStageRaceFixture {
 protected:
  struct Log {
    // The driver's state at each frame, by run sub-state: preparing (1),
    // counting down (2), racing (0).
    std::vector<int> m_aPreparing, m_aCountdown, m_aRacing;
    float m_fCountdownBrake = 1.0f;
    float m_fCountdownMostThrottle = 0.0f;
    float m_fCountdownLeastThrottle = 1.0f;
    uint64_t m_uiHash = 0xCBF29CE484222325ull;
  };

  void Fold(float value) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    for (size_t i = 0; i < sizeof(value); ++i) {
      m_oLog.m_uiHash ^= bytes[i];
      m_oLog.m_uiHash *= 0x100000001B3ull;
    }
  }

  // From the intro to one second after the release.
  void Drive() {
    m_pVehicle->SetOpponentFlag(1);
    for (int i = 0; i < 100 && RaceStateId() != Tz5Race::E_STATE_INTRO; ++i) Frame();
    ASSERT_EQ(RaceStateId(), Tz5Race::E_STATE_INTRO) << "the first load did not launch the race";
    Tz5AiMgr* manager = Tz5AiMgr::GetInstance();
    ASSERT_NE(manager, nullptr) << "the level has no AI manager";
    m_pRace->EnterRunState();
    const int limit = FramesFor(15.0f);
    int release = -1;
    Tz5VirtualController* controller = m_pVehicle->GetVirtualController();
    ASSERT_NE(controller, nullptr);
    for (int i = 0; i < limit && !HasFatalFailure(); ++i) {
      Frame();
      Tz5Ai* driver = manager->FindDriver(m_pVehicle);
      const int state = driver != nullptr ? driver->GetCurrentStateId() : -1;
      const int run = RunStateId();
      if (run == 1) m_oLog.m_aPreparing.push_back(state);
      if (run == 2) {
        m_oLog.m_aCountdown.push_back(state);
        m_oLog.m_fCountdownBrake = std::min(m_oLog.m_fCountdownBrake, controller->GetHandbrake());
        m_oLog.m_fCountdownMostThrottle = std::max(m_oLog.m_fCountdownMostThrottle, controller->GetThrottleBrake());
        m_oLog.m_fCountdownLeastThrottle = std::min(m_oLog.m_fCountdownLeastThrottle, controller->GetThrottleBrake());
      }
      if (run == 0) {
        if (release < 0) release = i;
        m_oLog.m_aRacing.push_back(state);
        if (i > release + FramesFor(1.0f)) break;
      }
      Fold(static_cast<float>(state));
      Fold(controller->GetSteer());
      Fold(controller->GetThrottleBrake());
      Fold(controller->GetHandbrake());
      Fold(Position().y);
    }
  }

  Log m_oLog;
};

TEST_F(RaceStageAiTest, TheTrainerTrackIdNamesTheLevelAndItsSelectiveLoadBit) {
  Tz5AiMgr* manager = Tz5AiMgr::GetInstance();
  ASSERT_NE(manager, nullptr);
  ASSERT_NE(manager->GetOwnSettings(), nullptr);
  GameServices::ObjectFactory* factory = GameServices::ObjectFactory::GetInstance();
  ASSERT_NE(factory, nullptr);
  Core::Bitfield bits;
  factory->SetSelectiveLoadId(bits);
  EXPECT_STREQ(manager->GetTrainerTrackId().c_str(), "RACESTAGE_-1");
  bits.Set(0);
  factory->SetSelectiveLoadId(bits);
  EXPECT_STREQ(manager->GetTrainerTrackId().c_str(), "RACESTAGE_1");
}

TEST_F(RaceStageAiTest, IdlesRevsAndDrivesFromTheRelease) {
  Drive();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(m_pVehicle->GetControl(), Tz5Vehicle::E_CONTROL_AI);
  ASSERT_FALSE(m_oLog.m_aPreparing.empty());
  ASSERT_FALSE(m_oLog.m_aCountdown.empty());
  ASSERT_FALSE(m_oLog.m_aRacing.empty());
  for (int state : m_oLog.m_aPreparing) ASSERT_EQ(state, Tz5Ai::E_STATE_IDLE);
  for (int state : m_oLog.m_aCountdown) ASSERT_EQ(state, Tz5Ai::E_STATE_COUNTDOWN);
  for (int state : m_oLog.m_aRacing) ASSERT_EQ(state, Tz5Ai::E_STATE_NORMAL_DRIVING);
  // Revving on the grid: the throttle moves within [0, 1], the brake held.
  EXPECT_EQ(m_oLog.m_fCountdownBrake, 1.0f);
  EXPECT_GT(m_oLog.m_fCountdownMostThrottle, 0.0f);
  EXPECT_LE(m_oLog.m_fCountdownMostThrottle, 1.0f);
  EXPECT_GE(m_oLog.m_fCountdownLeastThrottle, 0.0f);
  // Released: the brake let go.
  EXPECT_EQ(m_pVehicle->GetVirtualController()->GetHandbrake(), 0.0f);
}

// Run by the test below in a second process.
TEST_F(RaceStageAiTest, DISABLED_PrintRun) {
  Drive();
  std::printf("%s%zu %zu %zu %016" PRIx64 "\n", c_pMarker, m_oLog.m_aPreparing.size(), m_oLog.m_aCountdown.size(),
              m_oLog.m_aRacing.size(), m_oLog.m_uiHash);
}

TEST_F(RaceStageAiTest, TwoProcessesDriveTheSameRun) {
  Arvenne::Test::SecondProcess second;
  ASSERT_TRUE(second.Start("RaceStageAiTest.DISABLED_PrintRun")) << second.GetCommand();
  Drive();
  char text[128];
  std::snprintf(text, sizeof(text), "%zu %zu %zu %016" PRIx64, m_oLog.m_aPreparing.size(),
                m_oLog.m_aCountdown.size(), m_oLog.m_aRacing.size(), m_oLog.m_uiHash);
  bool succeeded = false;
  const std::string output = second.Finish(succeeded);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(succeeded) << output;
  EXPECT_EQ(Arvenne::Test::SecondProcess::After(output, c_pMarker), std::string(text)) << output;
  EXPECT_FALSE(m_oLog.m_aRacing.empty());
}

}  // namespace
}  // namespace Arvenne::Racing::Testing
