// Followers on parts with splines: trigger events, path splines, matrices
// and a leader target at a branch.
#include <string>
#include <vector>

#include "racing/track/track_follower.h"
#include "racing/track/track_manager.h"
#include "tests/racing/track/track_follower_fixture.h"

namespace Arvenne::Racing::Test {
namespace {

class TrackFollowerSplineTest : public TrackFollowerFixture {
 protected:
  // Part_A (0..100) then Part_B (100..200) along x under "Stage".
  void Build() {
    m_pManager = MakeManager();
    m_pRoot = MakeArea("Stage", nullptr);
    m_pA = MakeStraightPart("Part_A", m_pRoot->GetOwner(), 0.0f, 100.0f);
    m_pB = MakeStraightPart("Part_B", m_pRoot->GetOwner(), 100.0f, 200.0f);
    m_pA->AddNextPart(m_pB);
    ASSERT_EQ(m_pManager->RegisterTrack(m_pRoot), 0);
    m_iFollower = m_pManager->CreateFollower(0, false, -1, -1.0f);
  }

  float Distance(int kind) const { return m_pManager->GetFollower(m_iFollower)->m_afDistances[kind]; }

  Tz5TrackManager* m_pManager = nullptr;
  Tz5AreaTrackPart* m_pRoot = nullptr;
  Tz5SplineTrackPart* m_pA = nullptr;
  Tz5SplineTrackPart* m_pB = nullptr;
  int32_t m_iFollower = -1;
};

TEST_F(TrackFollowerSplineTest, TriggersReportPassingInBothDirections) {
  Build();
  Tz5TrackTrigger* trigger = MakeTrigger("Trigger", m_pA, {30.0f, 0.0f, 0.0f});
  ASSERT_NEAR(trigger->GetDistance(), 30.0f, 0.05f);
  m_pManager->ResetFollower(m_iFollower);  // the trigger joined the part after the follower was placed
  FollowerElementLog log;
  m_pManager->AddFollowerElementListener(&log, trigger, &FollowerElementLog::OnElement);

  m_pManager->AdvanceFollower(m_iFollower, 40.0f, nullptr, 0, true);
  ASSERT_EQ(log.aEvents.size(), 1u);
  EXPECT_EQ(log.aEvents[0].m_iDirection, 0);
  EXPECT_NEAR(log.aEvents[0].m_fDistancePast, 10.0f, 0.05f);
  EXPECT_EQ(log.aEvents[0].m_iFollower, m_iFollower);
  m_pManager->AdvanceFollower(m_iFollower, 5.0f, nullptr, 0, true);
  EXPECT_EQ(log.aEvents.size(), 1u);
  m_pManager->AdvanceFollower(m_iFollower, -20.0f, nullptr, 0, true);
  ASSERT_EQ(log.aEvents.size(), 2u);
  EXPECT_EQ(log.aEvents[1].m_iDirection, 1);
  EXPECT_NEAR(log.aEvents[1].m_fDistancePast, -5.0f, 0.05f);
  // Without notification the flags follow, silently.
  m_pManager->AdvanceFollower(m_iFollower, 20.0f, nullptr, 0, false);
  EXPECT_EQ(log.aEvents.size(), 2u);
  m_pManager->AdvanceFollower(m_iFollower, -20.0f, nullptr, 0, true);
  EXPECT_EQ(log.aEvents.size(), 3u);
  // Into the next part and back from its start: entered from its end, the
  // part's triggers count as passed, then the one ahead of the follower is
  // passed backward.
  m_pManager->AdvanceFollower(m_iFollower, 100.0f, nullptr, 0, true);
  ASSERT_EQ(NameOf(m_pManager->GetFollowerPart(m_iFollower)), "Part_B");
  ASSERT_EQ(log.aEvents.size(), 4u);
  EXPECT_EQ(log.aEvents[3].m_iDirection, 0);
  m_pManager->AdvanceFollower(m_iFollower, -100.0f, nullptr, 0, true);
  ASSERT_EQ(log.aEvents.size(), 5u);
  EXPECT_EQ(log.aEvents[4].m_iDirection, 1);
  EXPECT_NEAR(log.aEvents[4].m_fDistancePast, -5.0f, 0.05f);
}

// Moving on a path spline keeps the track distance in step; a part without
// that path spline uses the track spline's distance.
TEST_F(TrackFollowerSplineTest, PathSplineDistancesStayInStepWithTheTrack) {
  Build();
  GameServices::Actor* path = MakeSplineActor(
      "Path", {{0.0f, 4.0f, 0.0f}, {25.0f, -4.0f, 0.0f}, {50.0f, 4.0f, 0.0f}, {75.0f, -4.0f, 0.0f}, {100.0f, 4.0f, 0.0f}});
  m_pA->SetPathSpline02(path->GetComponent<Tz5TrackSpline>());
  ASSERT_NE(m_pA->GetSpline(E_PATH_SPLINE_02), nullptr);
  const float pathLength = m_pA->GetLength(E_PATH_SPLINE_02);
  ASSERT_GT(pathLength, 100.5f);
  // As a level's start does: kinds without a spline take the track's length.
  m_pA->SetLength(m_pA->GetLength(E_TRACK_SPLINE), E_PATH_SPLINE_01);
  for (int kind : {E_PATH_SPLINE_01, E_PATH_SPLINE_02}) m_pB->SetLength(m_pB->GetLength(E_TRACK_SPLINE), kind);
  m_pManager->ResetFollower(m_iFollower);

  ASSERT_TRUE(m_pManager->SetFollowerSplineKind(m_iFollower, E_PATH_SPLINE_02));
  // Near the path's third point, 4 m beside the track.
  m_pManager->AdvanceFollower(m_iFollower, 52.0f, nullptr, E_PATH_SPLINE_02, false);
  const Tz5CatmullSpline* spline = m_pA->GetSpline(E_PATH_SPLINE_02);
  EXPECT_NEAR(Distance(E_PATH_SPLINE_02), 52.0f, 0.05f);
  EXPECT_NEAR(Distance(E_TRACK_SPLINE), spline->PathToTrackDistance(spline->GetLowerBoundCPIndex(52.0f), 52.0f),
              0.05f);
  EXPECT_LT(Distance(E_TRACK_SPLINE), 52.0f);
  EXPECT_FLOAT_EQ(Distance(E_PATH_SPLINE_01), Distance(E_TRACK_SPLINE));
  EXPECT_NEAR(m_pManager->GetFollowerDistanceOnPart(m_iFollower, true), 52.0f, 0.05f);

  // The own matrix stands on the path, the track's on the track.
  Math::Matrix34 own;
  Math::Matrix34 track;
  ASSERT_TRUE(m_pManager->GetFollowerSplineMatrix(m_iFollower, own, true));
  ASSERT_TRUE(m_pManager->GetFollowerSplineMatrix(m_iFollower, track, false));
  EXPECT_NEAR(track.GetO().y, 0.0f, 0.01f);
  EXPECT_GT(own.GetO().y, 3.0f);
  EXPECT_NEAR(track.GetO().x, Distance(E_TRACK_SPLINE), 0.1f);

  // On past the path's end: on Part_B every kind reads the track distance.
  m_pManager->AdvanceFollower(m_iFollower, pathLength - 52.0f + 10.0f, nullptr, E_PATH_SPLINE_02, false);
  ASSERT_EQ(NameOf(m_pManager->GetFollowerPart(m_iFollower)), "Part_B");
  EXPECT_NEAR(Distance(E_TRACK_SPLINE), 10.0f, 0.1f);
  EXPECT_FLOAT_EQ(Distance(E_PATH_SPLINE_02), Distance(E_TRACK_SPLINE));
  EXPECT_FLOAT_EQ(Distance(E_PATH_SPLINE_01), Distance(E_TRACK_SPLINE));
  ASSERT_TRUE(m_pManager->GetFollowerSplineMatrix(m_iFollower, own, true));
  EXPECT_NEAR(own.GetO().x, 110.0f, 0.1f);
}

TEST_F(TrackFollowerSplineTest, MatrixModesChooseWhatIsKeptUpToDate) {
  Build();
  m_pManager->AdvanceFollower(m_iFollower, 30.0f, nullptr, 0, false);
  Math::Matrix34 matrix;
  ASSERT_TRUE(m_pManager->GetFollowerSplineMatrix(m_iFollower, matrix, false));
  EXPECT_NEAR(matrix.GetO().x, 30.0f, 0.05f);
  ASSERT_TRUE(m_pManager->SetFollowerMatrixMode(m_iFollower, E_MATRIX_NONE, false));
  m_pManager->AdvanceFollower(m_iFollower, 30.0f, nullptr, 0, false);
  ASSERT_TRUE(m_pManager->GetFollowerSplineMatrix(m_iFollower, matrix, false));
  EXPECT_NEAR(matrix.GetO().x, 30.0f, 0.05f);
  ASSERT_TRUE(m_pManager->SetFollowerMatrixMode(m_iFollower, E_MATRIX_TRACK_AND_OWN, true));
  ASSERT_TRUE(m_pManager->GetFollowerSplineMatrix(m_iFollower, matrix, false));
  EXPECT_NEAR(matrix.GetO().x, 60.0f, 0.05f);
  EXPECT_FALSE(m_pManager->SetFollowerMatrixMode(-1, 0, true));
  EXPECT_FALSE(m_pManager->SetFollowerSplineKind(42, 1));
  EXPECT_FALSE(m_pManager->SetFollowerLeader(m_iFollower, 3));
}

// SHORTEST would take the shorter branch; the leader stands on the other.
TEST_F(TrackFollowerSplineTest, ALeaderDrawsTheFollowerOntoItsBranch) {
  m_pManager = MakeManager();
  m_pRoot = MakeArea("Stage", nullptr);
  Tz5SplineTrackPart* first = MakeStraightPart("First", m_pRoot->GetOwner(), 0.0f, 50.0f);
  Tz5SplineTrackPart* longer = MakeStraightPart("Longer", m_pRoot->GetOwner(), 50.0f, 150.0f);
  Tz5SplineTrackPart* shorter = MakeStraightPart("Shorter", m_pRoot->GetOwner(), 50.0f, 100.0f, 30.0f);
  first->AddNextPart(shorter);
  first->AddNextPart(longer);
  m_pManager->RegisterTrack(m_pRoot);
  const int32_t plain = m_pManager->CreateFollower(0, false, -1, -1.0f);
  const int32_t led = m_pManager->CreateFollower(0, false, -1, -1.0f);
  const int32_t leader = m_pManager->CreateTarget(MakeCar("Leader", 100.0f), 0, StartAt(100.0f), longer, -1.0f);
  ASSERT_EQ(NameOf(m_pManager->GetTargetPart(leader)), "Longer");
  ASSERT_TRUE(m_pManager->SetFollowerLeader(led, leader));
  for (int32_t f : {plain, led}) m_pManager->AdvanceFollower(f, 60.0f, nullptr, 0, false);
  EXPECT_EQ(NameOf(m_pManager->GetFollowerPart(plain)), "Shorter");
  EXPECT_EQ(NameOf(m_pManager->GetFollowerPart(led)), "Longer");
}

}  // namespace
}  // namespace Arvenne::Racing::Test
