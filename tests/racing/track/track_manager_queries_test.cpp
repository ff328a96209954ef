#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/math/vector.h"
#include "racing/track/track_manager.h"
#include "racing/track/track_search_context.h"
#include "tests/racing/track/track_follower_fixture.h"

namespace Arvenne::Racing::Test {
namespace {

class TrackQueryTest : public TrackFollowerFixture {
 protected:
  // Three straight parts of 100 m along x in a chain under "Stage".
  void Build(int times = 1) {
    m_pManager = MakeManager();
    m_pRoot = MakeArea("Stage", nullptr, times);
    m_aParts.push_back(MakeStraightPart("Part_A", m_pRoot->GetOwner(), 0.0f, 100.0f));
    m_aParts.push_back(MakeStraightPart("Part_B", m_pRoot->GetOwner(), 100.0f, 200.0f));
    m_aParts.push_back(MakeStraightPart("Part_C", m_pRoot->GetOwner(), 200.0f, 300.0f));
    m_aParts[0]->AddNextPart(m_aParts[1]);
    m_aParts[1]->AddNextPart(m_aParts[2]);
    ASSERT_EQ(m_pManager->RegisterTrack(m_pRoot), 0);
  }

  int32_t MakeTarget(const std::string& name, float x, Tz5TrackPart* hint = nullptr) {
    const int32_t target = m_pManager->CreateTarget(MakeCar(name, x), 0, StartAt(x), hint, -1.0f);
    EXPECT_GE(target, 0);
    return target;
  }

  Tz5TrackManager* m_pManager = nullptr;
  Tz5AreaTrackPart* m_pRoot = nullptr;
  std::vector<Tz5SplineTrackPart*> m_aParts;
};

TEST_F(TrackQueryTest, ATargetReadsItsPartDistancesAndMatrix) {
  Build();
  const int32_t target = MakeTarget("Car", 60.0f, m_aParts[0]);
  Tz5TrackSplineKind kind;
  float distance = -1.0f;
  EXPECT_EQ(NameOf(m_pManager->GetTargetPart(target, &kind, &distance)), "Part_A");
  EXPECT_EQ(int(kind.GetIndex()), 0);
  EXPECT_NEAR(distance, 60.0f, 0.05f);
  EXPECT_NEAR(m_pManager->GetTargetDistanceOnPart(target, false), 60.0f, 0.05f);
  EXPECT_NEAR(m_pManager->GetTargetDistanceFromPartStart(target, m_pRoot, true, 0), 60.0f, 0.05f);
  EXPECT_NEAR(m_pManager->GetTargetDistanceToPartEnd(target, m_pRoot, true, 0), 240.0f, 0.05f);
  EXPECT_NEAR(m_pManager->GetTargetDistanceToPartEnd(target, m_aParts[0], true, 0), 40.0f, 0.05f);
  EXPECT_EQ(m_pManager->GetTargetDistanceFromPartStart(target, m_aParts[1], true, 0), -1.0f);
  EXPECT_NEAR(m_pManager->GetTargetSplineLength(target, true), 100.0f, 0.05f);
  EXPECT_GT(m_pManager->GetTargetCurvatureInfoCount(target), 0);
  EXPECT_NE(m_pManager->GetTargetCurvatureInfo(target, 0), nullptr);
  EXPECT_EQ(m_pManager->GetTargetCurvatureInfo(target, -1), nullptr);

  // Matrices come with the first frame's tracking.
  m_pManager->UpdateTargets(0.005f);
  Math::Matrix34 matrix;
  ASSERT_TRUE(m_pManager->GetTargetSplineMatrix(target, matrix, true));
  EXPECT_NEAR(matrix.GetO().x, 60.0f, 0.05f);
  EXPECT_NEAR(matrix.GetJ().x, 1.0f, 1e-3f);
  Math::Matrix34 start;
  ASSERT_TRUE(m_pManager->GetTargetStartMatrix(target, start));
  EXPECT_EQ(start.GetO().x, 60.0f);

  Math::Matrix34 ahead;
  ASSERT_TRUE(m_pManager->GetTargetMatrixAhead(target, 0.0f, ahead, nullptr, false));
  EXPECT_EQ(ahead.GetO().x, matrix.GetO().x);
  ASSERT_TRUE(m_pManager->GetTargetMatrixAhead(target, 70.0f, ahead, nullptr, false));
  EXPECT_NEAR(ahead.GetO().x, 130.0f, 0.1f);
  ASSERT_TRUE(m_pManager->GetTargetMatrixAhead(target, -100.0f, ahead, nullptr, false));
  EXPECT_NEAR(ahead.GetO().x, 0.0f, 0.1f);
  // Reading ahead moves the probe, never the target.
  EXPECT_NEAR(m_pManager->GetTargetDistanceOnPart(target, false), 60.0f, 0.05f);
  EXPECT_FALSE(m_pManager->GetTargetMatrixAhead(target, std::numeric_limits<float>::quiet_NaN(), ahead, nullptr,
                                                false));
}

TEST_F(TrackQueryTest, TheLateralOffsetIsMeasuredAcrossTheSpline) {
  Build();
  GameServices::Actor* car = MakeCar("Car", 60.0f);
  const int32_t target = m_pManager->CreateTarget(car, 0, StartAt(60.0f), m_aParts[0], -1.0f);
  car->SetPlacement({60.0f, 3.0f, 2.0f}, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
  m_pManager->UpdateTargets(0.005f);
  Tz5TrackLateralInfo info;
  ASSERT_TRUE(m_pManager->GetTargetLateralInfo(info, target, {0.0f, 0.0f, 1.0f}, false));
  EXPECT_TRUE(info.m_bValid);
  EXPECT_NEAR(info.m_vPosition.x, 60.0f, 0.05f);
  EXPECT_NEAR(info.m_fDistanceSquared, 13.0f, 0.1f);
  // Up × direction points to the left of the track: the car is 3 m left.
  EXPECT_NEAR(info.m_fLateralOffset, 3.0f, 0.05f);
  EXPECT_FALSE(m_pManager->GetTargetLateralInfo(info, 7, {0.0f, 0.0f, 1.0f}, false));
}

// A root of three laps: with laps the completed passes count, without them
// the distance stays within one lap.
TEST_F(TrackQueryTest, DistancesFromTheStartCountCompletedLaps) {
  Build(3);
  const int32_t target = MakeTarget("Car", 60.0f, m_aParts[0]);
  ASSERT_TRUE(m_pManager->MoveTarget(target, 600.0f));
  EXPECT_EQ(NameOf(m_pManager->GetTargetPart(target)), "Part_A");
  EXPECT_NEAR(m_pManager->GetTargetDistanceFromPartStart(target, m_pRoot, true, 0), 660.0f, 0.1f);
  EXPECT_NEAR(m_pManager->GetTargetDistanceFromPartStart(target, m_pRoot, false, 0), 60.0f, 0.1f);
  EXPECT_NEAR(m_pManager->GetTargetDistanceToPartEnd(target, m_pRoot, true, 0), 240.0f, 0.1f);
  // The end of the last lap holds it.
  ASSERT_TRUE(m_pManager->MoveTarget(target, 1000.0f));
  EXPECT_EQ(NameOf(m_pManager->GetTargetPart(target)), "Part_C");
  EXPECT_NEAR(m_pManager->GetTargetDistanceFromPartStart(target, m_pRoot, true, 0), 900.0f, 0.1f);
}

TEST_F(TrackQueryTest, TheMatrixAheadOfAFollowerUsesItsLookAhead) {
  Build();
  const int32_t follower = m_pManager->CreateFollowerOnTrack(0, -1.0f);
  const int32_t ahead = m_pManager->GetFollower(follower)->m_iLinkedFollower;
  m_pManager->AdvanceFollower(follower, 40.0f, nullptr, 0, false);
  m_pManager->AdvanceFollower(ahead, 5.0f, nullptr, 0, false);
  Math::Matrix34 own;
  Math::Matrix34 matrix;
  ASSERT_TRUE(m_pManager->GetFollowerSplineMatrix(follower, own, false));
  ASSERT_TRUE(m_pManager->GetFollowerMatrixAhead(follower, 0.0f, matrix, nullptr, false));
  EXPECT_EQ(matrix.GetO().x, own.GetO().x);
  EXPECT_FLOAT_EQ(m_pManager->GetFollowerDistanceOnPart(ahead, false), 5.0f);
  ASSERT_TRUE(m_pManager->GetFollowerMatrixAhead(follower, 150.0f, matrix, nullptr, false));
  EXPECT_NEAR(matrix.GetO().x, 190.0f, 0.1f);
  EXPECT_EQ(NameOf(m_pManager->GetFollowerPart(ahead)), "Part_B");
  EXPECT_FLOAT_EQ(m_pManager->GetFollowerDistanceOnPart(follower, false), 40.0f);
}

TEST_F(TrackQueryTest, FollowerQueriesFailOnATrackWithoutLeaves) {
  m_pManager = MakeManager();
  Tz5AreaTrackPart* empty = MakeArea("Empty", nullptr);
  m_pManager->RegisterTrack(empty);
  const int32_t follower = m_pManager->CreateFollower(0, false, -1, -1.0f);
  ASSERT_GE(follower, 0);
  for (int32_t f : {follower, -1, 5}) {
    SCOPED_TRACE(f);
    Tz5TrackSplineKind kind;
    Math::Matrix34 matrix;
    Array<Tz5CurvatureInfos> curvatures;
    GameServices::CatmullSpline::FixedStepIterator iterator;
    EXPECT_FALSE(m_pManager->GetFollowerSplineKind(f, kind));
    EXPECT_EQ(m_pManager->GetFollowerPart(f), nullptr);
    EXPECT_EQ(m_pManager->GetFollowerDistanceOnPart(f, true), 0.0f);
    EXPECT_EQ(m_pManager->GetFollowerDistanceFromTrackStart(f, 0), -1.0f);
    EXPECT_EQ(m_pManager->GetFollowerDistanceFromPartStart(f, empty, true, 0), -1.0f);
    EXPECT_EQ(m_pManager->GetFollowerDistanceToTrackEnd(f, 0), -1.0f);
    EXPECT_EQ(m_pManager->GetFollowerDistanceToPartEnd(f, empty, false, 0), -1.0f);
    EXPECT_EQ(m_pManager->GetFollowerSplineLength(f, false), -1.0f);
    EXPECT_EQ(m_pManager->GetFollowerCurvatureInfoCount(f), -1);
    EXPECT_EQ(m_pManager->GetFollowerCurvatureInfo(f, 0), nullptr);
    EXPECT_FALSE(m_pManager->GetFollowerCurvatures(f, curvatures, false));
    EXPECT_FALSE(m_pManager->GetFollowerIterator(f, iterator, false));
    EXPECT_FALSE(m_pManager->GetFollowerSplineMatrix(f, matrix, false));
    m_pManager->AdvanceFollower(f, 10.0f, nullptr, 0, true);
  }
}

TEST_F(TrackQueryTest, FollowerCurvaturesIteratorAndLength) {
  Build();
  const int32_t follower = m_pManager->CreateFollower(0, false, -1, -1.0f);
  m_pManager->AdvanceFollower(follower, 130.0f, nullptr, 0, false);
  Array<Tz5CurvatureInfos> curvatures;
  ASSERT_TRUE(m_pManager->GetFollowerCurvatures(follower, curvatures, true));
  EXPECT_EQ(curvatures.size(), m_pManager->GetFollowerCurvatureInfoCount(follower));
  EXPECT_NEAR(m_pManager->GetFollowerSplineLength(follower, false), 100.0f, 0.05f);
  GameServices::CatmullSpline::FixedStepIterator iterator;
  ASSERT_TRUE(m_pManager->GetFollowerIterator(follower, iterator, true));
  EXPECT_EQ(iterator.GetCatmullSpline(), m_aParts[1]->GetTrackSpline());
  EXPECT_NEAR(iterator.GetWorldPos().x, 130.0f, 0.1f);
}

// b 30 m behind a and not within the search ahead: -30. On a looping part
// b is both 20 m ahead of a and (through the previous pass) 30 m behind:
// the nearer, 20.
TEST_F(TrackQueryTest, FindTargetFromTargetGivesTheNearerWay) {
  Build();
  const int32_t a = MakeTarget("A", 60.0f, m_aParts[0]);
  const int32_t b = MakeTarget("B", 30.0f, m_aParts[0]);
  const int32_t c = MakeTarget("C", 150.0f, m_aParts[1]);
  float distance = 0.0f;
  ASSERT_TRUE(m_pManager->FindTargetFromTarget(a, b, 40.0f, distance, nullptr));
  EXPECT_NEAR(distance, -30.0f, 0.1f);
  ASSERT_TRUE(m_pManager->FindTargetFromTarget(a, c, 100.0f, distance, nullptr));
  EXPECT_NEAR(distance, 90.0f, 0.1f);
  ASSERT_TRUE(m_pManager->FindTargetFromTarget(c, a, 100.0f, distance, nullptr));
  EXPECT_NEAR(distance, -90.0f, 0.1f);
  EXPECT_FALSE(m_pManager->FindTargetFromTarget(a, c, 50.0f, distance, nullptr));
  EXPECT_FALSE(m_pManager->FindTargetFromTarget(a, 17, 50.0f, distance, nullptr));
  // Reading never moves the target.
  EXPECT_NEAR(m_pManager->GetTargetDistanceOnPart(a, false), 60.0f, 0.05f);
}

TEST_F(TrackQueryTest, FindTargetFromTargetOnALoopTakesTheNearerPass) {
  m_pManager = MakeManager();
  m_pRoot = MakeArea("Loop", nullptr, 2);
  m_aParts.push_back(MakeStraightPart("Part_L", m_pRoot->GetOwner(), 0.0f, 50.0f));
  m_pManager->RegisterTrack(m_pRoot);
  const int32_t a = MakeTarget("A", 10.0f, m_aParts[0]);
  const int32_t b = MakeTarget("B", 30.0f, m_aParts[0]);
  ASSERT_TRUE(m_pManager->MoveTarget(a, 50.0f));
  ASSERT_EQ(m_pManager->GetTarget(a)->m_pTree->m_iPassCounter, 1);
  float distance = 0.0f;
  ASSERT_TRUE(m_pManager->FindTargetFromTarget(a, b, 40.0f, distance, nullptr));
  EXPECT_NEAR(distance, 20.0f, 0.1f);
  EXPECT_FALSE(m_pManager->FindTargetFromTarget(a, b, 15.0f, distance, nullptr));
  EXPECT_EQ(distance, Math::c_fFloatMax);
}

// Every part has Times 1: nothing forward leads back to a trigger behind.
TEST_F(TrackQueryTest, DistanceToAMarkerBehindDependsOnTheMode) {
  Build();
  const int32_t target = MakeTarget("Car", 60.0f, m_aParts[0]);
  const int32_t behind = m_pManager->AddMarker(m_aParts[0], 55.0f);
  const int32_t ahead = m_pManager->AddMarker(m_aParts[1], 20.0f);
  float distance = 0.0f;
  EXPECT_FALSE(m_pManager->GetDistanceTargetToMarker(target, behind, distance, nullptr, 3, 1000.0f, 0));
  ASSERT_TRUE(m_pManager->GetDistanceTargetToMarker(target, behind, distance, nullptr, 1, 1000.0f, 0));
  EXPECT_NEAR(distance, -5.0f, 0.05f);
  ASSERT_TRUE(m_pManager->GetDistanceTargetToMarker(target, ahead, distance, nullptr, 3, 1000.0f, 0));
  EXPECT_NEAR(distance, 60.0f, 0.05f);
  EXPECT_FALSE(m_pManager->GetDistanceTargetToMarker(target, ahead, distance, nullptr, 3, 50.0f, 0));
  EXPECT_FALSE(m_pManager->GetDistanceTargetToMarker(target, 9, distance, nullptr, 1, 1000.0f, 0));
  m_pManager->RemoveMarker(ahead);
  EXPECT_FALSE(m_pManager->GetDistanceTargetToMarker(target, ahead, distance, nullptr, 1, 1000.0f, 0));
}

TEST_F(TrackQueryTest, SearchContextsHoldOneProbePerTrack) {
  Build();
  const int32_t target = MakeTarget("Car", 60.0f, m_aParts[0]);
  Tz5TrackSearchContext* context = m_pManager->CreateSearchContext();
  ASSERT_NE(context, nullptr);
  EXPECT_FALSE(m_pManager->AddProbeCursor(nullptr, target));
  EXPECT_FALSE(m_pManager->AddProbeCursor(context, 4));
  EXPECT_TRUE(m_pManager->AddProbeCursor(context, target));
  EXPECT_FALSE(m_pManager->AddProbeCursor(context, target));
  ASSERT_EQ(context->m_aProbes.size(), 1);

  // Distances through the caller's probe.
  const int32_t follower = m_pManager->CreateFollower(0, false, -1, -1.0f);
  m_pManager->AdvanceFollower(follower, 150.0f, context, 0, false);
  float distance = 0.0f;
  ASSERT_TRUE(m_pManager->GetDistanceTargetToFollower(target, follower, distance, context, 1000.0f, 3, 0));
  EXPECT_NEAR(distance, 90.0f, 0.05f);
  ASSERT_TRUE(m_pManager->GetDistanceTargetToFollower(target, follower, distance, context, 1000.0f, 0, 0));
  EXPECT_NEAR(distance, 90.0f, 0.05f);
  EXPECT_FALSE(m_pManager->GetDistanceTargetToFollower(target, follower, distance, context, 1000.0f, 2, 0));
  const int32_t other = m_pManager->CreateFollower(0, false, -1, -1.0f);
  ASSERT_TRUE(m_pManager->GetDistanceFollowerToFollower(follower, other, distance, context, 1000.0f, 1, 0));
  EXPECT_NEAR(distance, -150.0f, 0.05f);
  ASSERT_TRUE(m_pManager->GetDistanceFollowerToFollower(other, follower, distance, nullptr, 1000.0f, 0, 0));
  EXPECT_NEAR(distance, 150.0f, 0.05f);
  EXPECT_FALSE(m_pManager->GetDistanceFollowerToFollower(other, follower, distance, nullptr, 100.0f, 0, 0));

  EXPECT_TRUE(m_pManager->RemoveProbeCursor(context, target));
  EXPECT_FALSE(m_pManager->RemoveProbeCursor(context, target));
  EXPECT_FALSE(m_pManager->GetDistanceTargetToFollower(target, follower, distance, context, 1000.0f, 3, 0));
  m_pManager->DestroySearchContext(&context);
  EXPECT_EQ(context, nullptr);
  m_pManager->DestroySearchContext(&context);
}

TEST_F(TrackQueryTest, TargetQueriesFailForInvalidTargets) {
  Build();
  Tz5TrackSplineKind kind;
  Tz5TrackChannel channel;
  Math::Matrix34 matrix;
  float distance = 0.0f;
  for (int32_t t : {-1, 0, 3}) {
    SCOPED_TRACE(t);
    EXPECT_FALSE(m_pManager->GetTargetSplineKind(t, kind));
    EXPECT_FALSE(m_pManager->GetTargetChannel(t, channel));
    EXPECT_EQ(m_pManager->GetTargetPart(t), nullptr);
    EXPECT_EQ(m_pManager->GetTargetDistanceOnPart(t, false), 0.0f);
    EXPECT_EQ(m_pManager->GetTargetDistanceFromPartStart(t, m_pRoot, true, 0), -1.0f);
    EXPECT_FALSE(m_pManager->GetTargetSplineMatrix(t, matrix, false));
    EXPECT_FALSE(m_pManager->GetTargetStartMatrix(t, matrix));
    EXPECT_FALSE(m_pManager->GetTargetCandidateDistance(t, m_aParts[0], distance));
    EXPECT_FALSE(m_pManager->GetDistanceTargetToFollowerCandidates(t, 0, distance, nullptr, 100.0f, 0, 0));
  }
}

}  // namespace
}  // namespace Arvenne::Racing::Test

namespace Arvenne::Racing::Test {
namespace {

// Candidate positions are the other parts the car also projects on (the
// per-frame tracking fills them); the queries read whichever are there.
TEST_F(TrackQueryTest, CandidatePositionsAnswerDistancesToFollowers) {
  Build();
  const int32_t target = MakeTarget("Car", 60.0f, m_aParts[0]);
  Tz5TrackTarget* record = m_pManager->GetTarget(target);
  Tz5TrackTargetCandidate onB;
  onB.m_pNode = FindNodeByPart(record->m_pTree, m_aParts[1]);
  onB.m_afDistances[0] = 10.0f;
  Tz5TrackTargetCandidate onA;
  onA.m_pNode = FindNodeByPart(record->m_pTree, m_aParts[0]);
  onA.m_afDistances[0] = 80.0f;
  record->m_aCandidates.push_back(onA);
  record->m_aCandidates.push_back(onB);

  float distance = 0.0f;
  Tz5TrackSplineKind kind;
  ASSERT_TRUE(m_pManager->GetTargetCandidateDistance(target, m_aParts[1], distance, &kind));
  EXPECT_EQ(distance, 10.0f);
  EXPECT_FALSE(m_pManager->GetTargetCandidateDistance(target, m_aParts[2], distance));

  const int32_t follower = m_pManager->CreateFollower(0, false, -1, -1.0f);
  m_pManager->AdvanceFollower(follower, 130.0f, nullptr, 0, false);
  // The smallest distance ahead: from the candidate on Part_B.
  ASSERT_TRUE(m_pManager->GetDistanceTargetToFollowerCandidates(target, follower, distance, nullptr, 1000.0f, 0, 0));
  EXPECT_NEAR(distance, 20.0f, 0.01f);
  ASSERT_TRUE(m_pManager->GetDistanceTargetToFollowerCandidates(target, follower, distance, nullptr, 1000.0f, 3, 0));
  EXPECT_NEAR(distance, 20.0f, 0.01f);
  EXPECT_FALSE(m_pManager->GetDistanceTargetToFollowerCandidates(target, follower, distance, nullptr, 15.0f, 0, 0));
  // Both candidates ahead of the follower: the one closest behind it.
  m_pManager->AdvanceFollower(follower, -125.0f, nullptr, 0, false);
  ASSERT_TRUE(m_pManager->GetDistanceTargetToFollowerCandidates(target, follower, distance, nullptr, 1000.0f, 1, 0));
  EXPECT_NEAR(distance, -75.0f, 0.01f);
}

}  // namespace
}  // namespace Arvenne::Racing::Test
