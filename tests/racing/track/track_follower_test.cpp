#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "racing/track/track_follower.h"
#include "racing/track/track_manager.h"
#include "tests/racing/track/track_follower_fixture.h"

namespace Arvenne::Racing::Test {
namespace {

class TrackFollowerTest : public TrackFollowerFixture {
 protected:
  // A root area of `times` passes over a chain of parts of those lengths,
  // registered, and a follower on it (without look-ahead).
  void Build(const std::vector<float>& lengths, int times = 1) {
    m_pManager = MakeManager();
    m_pRoot = MakeArea("Stage", nullptr, times);
    m_aParts = MakeChain(m_pRoot->GetOwner(), lengths);
    ASSERT_EQ(m_pManager->RegisterTrack(m_pRoot), 0);
    m_iFollower = m_pManager->CreateFollower(0, false, -1, -1.0f);
    ASSERT_GE(m_iFollower, 0);
    m_pManager->AddFollowerPartListener(&m_oLog, m_pRoot, &FollowerPartLog::OnPart);
    for (Tz5SplineTrackPart* part : m_aParts) m_pManager->AddFollowerPartListener(&m_oLog, part, &FollowerPartLog::OnPart);
  }

  Tz5TrackFollower* Follower() const { return m_pManager->GetFollower(m_iFollower); }
  std::string PartName() const { return NameOf(m_pManager->GetFollowerPart(m_iFollower)); }
  float Distance() const { return m_pManager->GetFollowerDistanceOnPart(m_iFollower, false); }
  Tz5TrackNode* RootNode() const { return Follower()->m_pTree; }

  Tz5TrackManager* m_pManager = nullptr;
  Tz5AreaTrackPart* m_pRoot = nullptr;
  std::vector<Tz5SplineTrackPart*> m_aParts;
  int32_t m_iFollower = -1;
  FollowerPartLog m_oLog;
};

TEST_F(TrackFollowerTest, StartsOnTheFirstPartAndCrossesForwardWithEvents) {
  Build({100.0f, 50.0f, 30.0f});
  EXPECT_EQ(PartName(), "Part0");
  EXPECT_EQ(Distance(), 0.0f);
  m_pManager->AdvanceFollower(m_iFollower, 120.0f, nullptr, E_TRACK_SPLINE, true);
  EXPECT_EQ(PartName(), "Part1");
  EXPECT_FLOAT_EQ(Distance(), 20.0f);
  EXPECT_FALSE(Follower()->m_bBackwards);
  EXPECT_EQ(m_oLog.aEvents, (std::vector<std::string>{"Part0:0", "Part1:1"}));
  EXPECT_FLOAT_EQ(m_pManager->GetFollowerDistanceFromTrackStart(m_iFollower, E_TRACK_SPLINE), 120.0f);
  EXPECT_FLOAT_EQ(m_pManager->GetFollowerDistanceToTrackEnd(m_iFollower, E_TRACK_SPLINE), 60.0f);

  m_oLog.aEvents.clear();
  m_pManager->AdvanceFollower(m_iFollower, -30.0f, nullptr, E_TRACK_SPLINE, true);
  EXPECT_EQ(PartName(), "Part0");
  EXPECT_FLOAT_EQ(Distance(), 90.0f);
  EXPECT_TRUE(Follower()->m_bBackwards);
  EXPECT_EQ(m_oLog.aEvents, (std::vector<std::string>{"Part1:3", "Part0:4"}));
}

TEST_F(TrackFollowerTest, WithoutNotificationNoEventIsSent) {
  Build({100.0f, 50.0f});
  m_pManager->AdvanceFollower(m_iFollower, 120.0f, nullptr, E_TRACK_SPLINE, false);
  EXPECT_EQ(PartName(), "Part1");
  EXPECT_TRUE(m_oLog.aEvents.empty());
}

TEST_F(TrackFollowerTest, TheStartAndTheEndOfTheTrackHoldTheFollower) {
  Build({100.0f, 50.0f, 30.0f});
  m_pManager->AdvanceFollower(m_iFollower, -25.0f, nullptr, E_TRACK_SPLINE, true);
  EXPECT_EQ(PartName(), "Part0");
  EXPECT_EQ(Distance(), 0.0f);
  m_pManager->AdvanceFollower(m_iFollower, 1000.0f, nullptr, E_TRACK_SPLINE, true);
  EXPECT_EQ(PartName(), "Part2");
  EXPECT_FLOAT_EQ(Distance(), 30.0f);
}

// A root of two passes: past the last part's end the follower is on the
// first part again, the root was left and entered again (event 2) and has
// one pass completed; past the end of the second pass it stops.
TEST_F(TrackFollowerTest, ALoopingRootIsPassedAgainThenEndsOnItsLastPass) {
  Build({100.0f, 50.0f, 30.0f}, 2);
  m_pManager->AdvanceFollower(m_iFollower, 190.0f, nullptr, E_TRACK_SPLINE, true);
  EXPECT_EQ(PartName(), "Part0");
  EXPECT_FLOAT_EQ(Distance(), 10.0f);
  EXPECT_EQ(RootNode()->m_iPassCounter, 1);
  EXPECT_EQ(m_oLog.aEvents,
            (std::vector<std::string>{"Part0:0", "Part1:1", "Part1:0", "Part2:1", "Part2:0", "Stage:2", "Part0:1"}));
  EXPECT_FLOAT_EQ(m_pManager->GetFollowerDistanceFromPartStart(m_iFollower, m_pRoot, true, E_TRACK_SPLINE),
                  190.0f);
  EXPECT_FLOAT_EQ(m_pManager->GetFollowerDistanceFromPartStart(m_iFollower, m_pRoot, false, E_TRACK_SPLINE),
                  10.0f);

  m_pManager->AdvanceFollower(m_iFollower, 500.0f, nullptr, E_TRACK_SPLINE, true);
  EXPECT_EQ(PartName(), "Part2");
  EXPECT_FLOAT_EQ(Distance(), 30.0f);
  EXPECT_EQ(RootNode()->m_iPassCounter, 1);

  // Back over the line: the previous pass of the root is entered from its
  // end (event 5 for the root, left at its start and entered again).
  m_oLog.aEvents.clear();
  m_pManager->AdvanceFollower(m_iFollower, -190.0f, nullptr, E_TRACK_SPLINE, true);
  EXPECT_EQ(PartName(), "Part2");
  EXPECT_FLOAT_EQ(Distance(), 20.0f);
  EXPECT_EQ(RootNode()->m_iPassCounter, 0);
  EXPECT_EQ(m_oLog.aEvents, (std::vector<std::string>{"Part2:3", "Part1:4", "Part1:3", "Part0:4", "Part0:3",
                                                      "Stage:5", "Part2:4"}));
}

// Two next parts after the first: SHORTEST takes the one with less to run
// to the end of the root, LONGEST the other, equal lengths the first child.
TEST_F(TrackFollowerTest, BranchesAreChosenByTheBehaviour) {
  struct Case {
    float fLeft;
    float fRight;
    int iBehaviour;
    const char* pExpected;
  };
  const Case cases[] = {
      {80.0f, 40.0f, 0, "Right"}, {80.0f, 40.0f, 1, "Left"}, {40.0f, 80.0f, 0, "Left"},
      {40.0f, 80.0f, 1, "Right"}, {60.0f, 60.0f, 0, "Left"}, {60.0f, 60.0f, 1, "Left"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fLeft) + "/" + std::to_string(c.fRight) + " behaviour " +
                 std::to_string(c.iBehaviour));
    Tz5TrackManager* manager = MakeManager();
    Tz5AreaTrackPart* root = MakeArea("Stage", nullptr);
    Tz5SplineTrackPart* first = MakeLengthPart("First", root->GetOwner(), 10.0f);
    Tz5SplineTrackPart* left = MakeLengthPart("Left", root->GetOwner(), c.fLeft);
    Tz5SplineTrackPart* right = MakeLengthPart("Right", root->GetOwner(), c.fRight);
    first->AddNextPart(left);
    first->AddNextPart(right);
    const int32_t track = manager->RegisterTrack(root);
    const int32_t follower = manager->CreateFollower(track, false, -1, -1.0f);
    ASSERT_TRUE(manager->SetFollowerBehaviour(follower, Tz5TrackPointBehaviour(c.iBehaviour)));
    manager->AdvanceFollower(follower, 15.0f, nullptr, E_TRACK_SPLINE, false);
    EXPECT_EQ(NameOf(manager->GetFollowerPart(follower)), c.pExpected);
    EXPECT_FLOAT_EQ(manager->GetFollowerDistanceOnPart(follower, false), 5.0f);
  }
}

// RANDOM draws from the engine's shared generator: the low 32 bits of its
// next state modulo the number of candidates.
TEST_F(TrackFollowerTest, RandomBehaviourDrawsFromTheSharedGenerator) {
  m_pManager = MakeManager();
  Tz5AreaTrackPart* root = MakeArea("Stage", nullptr);
  Tz5SplineTrackPart* first = MakeLengthPart("First", root->GetOwner(), 10.0f);
  Tz5SplineTrackPart* left = MakeLengthPart("Left", root->GetOwner(), 40.0f);
  Tz5SplineTrackPart* right = MakeLengthPart("Right", root->GetOwner(), 80.0f);
  first->AddNextPart(left);
  first->AddNextPart(right);
  m_pManager->RegisterTrack(root);
  const uint64_t saved = Core::Random::s_oInstance.GetState();
  for (uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    SCOPED_TRACE(seed);
    Core::Random::s_oInstance.SetState(seed);
    Core::Random copy = Core::Random::s_oInstance;
    const char* expected = (uint32_t(copy.Next() & 0xFFFFFFFFu) % 2u) == 0 ? "Left" : "Right";
    const int32_t follower = m_pManager->CreateFollower(0, false, -1, -1.0f);
    m_pManager->SetFollowerBehaviour(follower, Tz5TrackPointBehaviour(2));
    m_pManager->AdvanceFollower(follower, 15.0f, nullptr, 0, false);
    EXPECT_EQ(NameOf(m_pManager->GetFollowerPart(follower)), expected);
    EXPECT_EQ(Core::Random::s_oInstance.GetState(), copy.GetState());
    m_pManager->ReleaseFollower(follower);
  }
  Core::Random::s_oInstance.SetState(saved);
}

TEST(TrackFollowerRoute, KeepsTheLastHundredPartsWithoutAllocating) {
  Tz5TrackRoute route;
  std::vector<Tz5SplineTrackPart*> parts(105);
  for (size_t i = 0; i < parts.size(); ++i) {
    parts[i] = reinterpret_cast<Tz5SplineTrackPart*>(uintptr_t(0x1000 + 16 * i));
    route.push_back(parts[i]);
  }
  ASSERT_EQ(route.size(), Tz5TrackRoute::c_iCapacity);
  EXPECT_EQ(route[0], parts[5]);
  EXPECT_EQ(route[99], parts[104]);
  route.pop_front(3);
  EXPECT_EQ(route.size(), 97);
  EXPECT_EQ(route[0], parts[8]);
  route.pop_front(0);
  route.pop_front(-2);
  EXPECT_EQ(route.size(), 97);
  route.pop_front(500);
  EXPECT_TRUE(route.empty());
}

TEST_F(TrackFollowerTest, ExcludedAndPreferredPartsNarrowTheChoice) {
  m_pManager = MakeManager();
  Tz5AreaTrackPart* root = MakeArea("Stage", nullptr);
  Tz5SplineTrackPart* first = MakeLengthPart("First", root->GetOwner(), 10.0f);
  Tz5SplineTrackPart* left = MakeLengthPart("Left", root->GetOwner(), 40.0f);
  Tz5SplineTrackPart* right = MakeLengthPart("Right", root->GetOwner(), 80.0f);
  first->AddNextPart(left);
  first->AddNextPart(right);
  m_pManager->RegisterTrack(root);
  const int32_t excluding = m_pManager->CreateFollower(0, false, -1, -1.0f);
  m_pManager->GetFollower(excluding)->m_aExcludedParts.push_back(left);
  const int32_t preferring = m_pManager->CreateFollower(0, false, -1, -1.0f);
  m_pManager->GetFollower(preferring)->m_aPreferredParts.push_back(right);
  const int32_t blocked = m_pManager->CreateFollower(0, false, -1, -1.0f);
  m_pManager->GetFollower(blocked)->m_aExcludedParts.push_back(left);
  m_pManager->GetFollower(blocked)->m_aExcludedParts.push_back(right);
  for (int32_t f : {excluding, preferring, blocked}) m_pManager->AdvanceFollower(f, 15.0f, nullptr, 0, false);
  EXPECT_EQ(NameOf(m_pManager->GetFollowerPart(excluding)), "Right");
  EXPECT_EQ(NameOf(m_pManager->GetFollowerPart(preferring)), "Right");
  EXPECT_EQ(NameOf(m_pManager->GetFollowerPart(blocked)), "First");
  EXPECT_FLOAT_EQ(m_pManager->GetFollowerDistanceOnPart(blocked, false), 10.0f);
}

TEST_F(TrackFollowerTest, AFollowerStopsWhereNoNextPartCarriesItsChannel) {
  Build({100.0f, 50.0f});
  m_aParts[1]->SetChannels(Core::Bitfield(1u, &GetTrackChannelEnumeration()));  // "Channel01" only
  ASSERT_TRUE(m_pManager->SetFollowerChannel(m_iFollower, Tz5TrackChannel(3)));  // "Channel02": bit 1
  m_pManager->AdvanceFollower(m_iFollower, 120.0f, nullptr, E_TRACK_SPLINE, false);
  EXPECT_EQ(PartName(), "Part0");
  EXPECT_FLOAT_EQ(Distance(), 100.0f);
  ASSERT_TRUE(m_pManager->SetFollowerChannel(m_iFollower, Tz5TrackChannel(0)));
  m_pManager->AdvanceFollower(m_iFollower, 1.0f, nullptr, E_TRACK_SPLINE, false);
  EXPECT_EQ(PartName(), "Part1");
}

// The child follows its parent's route at the branch, whatever its own
// behaviour would choose.
TEST_F(TrackFollowerTest, AChildFollowsItsParentsRouteAtBranches) {
  m_pManager = MakeManager();
  Tz5AreaTrackPart* root = MakeArea("Stage", nullptr);
  Tz5SplineTrackPart* first = MakeLengthPart("First", root->GetOwner(), 10.0f);
  Tz5SplineTrackPart* left = MakeLengthPart("Left", root->GetOwner(), 40.0f);
  Tz5SplineTrackPart* right = MakeLengthPart("Right", root->GetOwner(), 80.0f);
  first->AddNextPart(left);
  first->AddNextPart(right);
  m_pManager->RegisterTrack(root);
  const int32_t parent = m_pManager->CreateFollower(0, false, -1, -1.0f);
  const int32_t child = m_pManager->CreateFollower(0, false, parent, -1.0f);
  ASSERT_EQ(m_pManager->GetFollower(child)->m_pParent, m_pManager->GetFollower(parent));
  m_pManager->SetFollowerBehaviour(parent, Tz5TrackPointBehaviour(1));  // LONGEST: Right
  m_pManager->SetFollowerBehaviour(child, Tz5TrackPointBehaviour(0));   // SHORTEST would take Left
  m_pManager->RebuildRoute(m_pManager->GetFollower(parent));
  m_pManager->GetFollower(parent)->m_oRoute.push_back(first);
  m_pManager->AdvanceFollower(parent, 20.0f, nullptr, 0, false);
  ASSERT_EQ(NameOf(m_pManager->GetFollowerPart(parent)), "Right");
  m_pManager->AdvanceFollower(child, 15.0f, nullptr, 0, false);
  EXPECT_EQ(NameOf(m_pManager->GetFollowerPart(child)), "Right");
  EXPECT_EQ(m_pManager->GetFollower(child)->m_iRouteIndex, 0);
}

TEST_F(TrackFollowerTest, NonFiniteDistancesAreRefused) {
  Build({100.0f, 50.0f});
  m_pManager->AdvanceFollower(m_iFollower, 30.0f, nullptr, E_TRACK_SPLINE, false);
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity()}) {
    m_pManager->AdvanceFollower(m_iFollower, bad, nullptr, E_TRACK_SPLINE, true);
    EXPECT_EQ(PartName(), "Part0");
    EXPECT_FLOAT_EQ(Distance(), 30.0f);
    Math::Matrix34 matrix = Math::M_MATRIX34_0;
    EXPECT_FALSE(m_pManager->GetFollowerMatrixAhead(m_iFollower, bad, matrix, nullptr, false));
  }
  EXPECT_TRUE(m_oLog.aEvents.empty());
}

// A part of no length that repeats without end (Times 0) used to hold a move
// in an endless loop: the move now stops on it.
TEST_F(TrackFollowerTest, AMoveIntoAPartOfNoLengthStopsThere) {
  for (int times : {0, 1, 3}) {
    SCOPED_TRACE(times);
    Tz5TrackManager* manager = MakeManager();
    Tz5AreaTrackPart* root = MakeArea("Stage", nullptr);
    Tz5SplineTrackPart* first = MakeLengthPart("First", root->GetOwner(), 10.0f);
    Tz5SplineTrackPart* empty = MakeLengthPart("Empty", root->GetOwner(), 0.0f, times);
    Tz5SplineTrackPart* last = MakeLengthPart("Last", root->GetOwner(), 10.0f);
    first->AddNextPart(empty);
    empty->AddNextPart(last);
    const int32_t follower = manager->CreateFollower(manager->RegisterTrack(root), false, -1, -1.0f);
    manager->AdvanceFollower(follower, 50.0f, nullptr, E_TRACK_SPLINE, true);
    EXPECT_EQ(NameOf(manager->GetFollowerPart(follower)), "Empty");
    EXPECT_EQ(manager->GetFollowerDistanceOnPart(follower, false), 0.0f);
  }
}

TEST_F(TrackFollowerTest, ReleasingAParentClearsItsChildrensLinks) {
  Build({100.0f, 50.0f});
  const int32_t child = m_pManager->CreateFollower(0, false, m_iFollower, -1.0f);
  const int32_t grandChild = m_pManager->CreateFollower(0, false, child, -1.0f);
  Tz5TrackFollower* childRecord = m_pManager->GetFollower(child);
  m_pManager->ReleaseFollower(m_iFollower);
  EXPECT_EQ(m_pManager->GetFollower(m_iFollower), nullptr);
  EXPECT_EQ(childRecord->m_pParent, nullptr);
  EXPECT_EQ(m_pManager->GetFollower(grandChild)->m_pParent, childRecord);
  // The child moves on without its parent's route (ASan would see a freed parent).
  m_pManager->AdvanceFollower(child, 120.0f, nullptr, E_TRACK_SPLINE, false);
  EXPECT_EQ(NameOf(m_pManager->GetFollowerPart(child)), "Part1");
  // The freed slot is taken by the next follower.
  EXPECT_EQ(m_pManager->CreateFollower(0, false, -1, -1.0f), m_iFollower);
}

TEST_F(TrackFollowerTest, ReleasingAFollowerReleasesItsLookAheadAndForgetsLinksToIt) {
  m_pManager = MakeManager();
  m_pRoot = MakeArea("Stage", nullptr);
  MakeChain(m_pRoot->GetOwner(), {100.0f});
  m_pManager->RegisterTrack(m_pRoot);
  const int32_t follower = m_pManager->CreateFollowerOnTrack(0, -1.0f);
  const int32_t ahead = m_pManager->GetFollower(follower)->m_iLinkedFollower;
  ASSERT_GE(ahead, 0);
  const int32_t other = m_pManager->CreateFollower(0, false, -1, -1.0f);
  m_pManager->GetFollower(other)->m_iLinkedFollower = ahead;
  m_pManager->ReleaseFollower(follower);
  EXPECT_EQ(m_pManager->GetFollower(follower), nullptr);
  EXPECT_EQ(m_pManager->GetFollower(ahead), nullptr);
  EXPECT_EQ(m_pManager->GetFollower(other)->m_iLinkedFollower, -1);
  m_pManager->ReleaseFollower(follower);  // twice: nothing
  m_pManager->ReleaseFollower(-1);
  m_pManager->ReleaseFollower(99);
}

// A listener that releases the follower it hears about: the move ends, the
// record goes after it.
struct Releaser {
  void OnPart(const Tz5TrackFollowerPartEvent& event) {
    ++iCalls;
    pManager->ReleaseFollower(event.m_iFollower);
  }
  Tz5TrackManager* pManager = nullptr;
  int iCalls = 0;
};

TEST_F(TrackFollowerTest, AListenerMayReleaseTheFollowerBeingMoved) {
  Build({100.0f, 50.0f, 30.0f});
  Releaser releaser{m_pManager};
  m_pManager->AddFollowerPartListener(&releaser, m_aParts[0], &Releaser::OnPart);
  m_pManager->AdvanceFollower(m_iFollower, 170.0f, nullptr, E_TRACK_SPLINE, true);
  EXPECT_EQ(releaser.iCalls, 1);
  EXPECT_EQ(m_pManager->GetFollower(m_iFollower), nullptr);
}

// A listener that moves another follower with the manager's own context
// while the first one is crossing.
struct Mover {
  void OnPart(const Tz5TrackFollowerPartEvent& event) {
    if (event.m_iFollower != iMoved) pManager->AdvanceFollower(iMoved, 120.0f, nullptr, E_TRACK_SPLINE, true);
  }
  Tz5TrackManager* pManager = nullptr;
  int32_t iMoved = -1;
};

TEST_F(TrackFollowerTest, AListenerMayMoveAnotherFollowerDuringACrossing) {
  Build({100.0f, 50.0f, 30.0f});
  Mover mover{m_pManager, m_pManager->CreateFollower(0, false, -1, -1.0f)};
  m_pManager->AddFollowerPartListener(&mover, m_aParts[0], &Mover::OnPart);
  m_pManager->AdvanceFollower(m_iFollower, 120.0f, nullptr, E_TRACK_SPLINE, true);
  EXPECT_EQ(PartName(), "Part1");
  EXPECT_EQ(NameOf(m_pManager->GetFollowerPart(mover.iMoved)), "Part1");
  // Both crossings were told, each event once.
  int crossings = 0;
  for (const std::string& event : m_oLog.aEvents) crossings += (event == "Part0:0" || event == "Part1:1") ? 1 : 0;
  EXPECT_EQ(crossings, 4);
}

TEST_F(TrackFollowerTest, ReleasingFollowersLinkedInACircleEnds) {
  Build({100.0f});
  const int32_t other = m_pManager->CreateFollower(0, false, -1, -1.0f);
  m_pManager->GetFollower(m_iFollower)->m_iLinkedFollower = other;
  m_pManager->GetFollower(other)->m_iLinkedFollower = m_iFollower;
  m_pManager->ReleaseFollower(m_iFollower);
  EXPECT_EQ(m_pManager->GetFollower(m_iFollower), nullptr);
  EXPECT_EQ(m_pManager->GetFollower(other), nullptr);
}

TEST_F(TrackFollowerTest, CopySaveAndRestoreKeepPositionAndCounters) {
  Build({100.0f, 50.0f, 30.0f}, 2);
  const int32_t other = m_pManager->CreateFollower(0, false, -1, -1.0f);
  m_pManager->AdvanceFollower(m_iFollower, 200.0f, nullptr, E_TRACK_SPLINE, false);
  ASSERT_TRUE(m_pManager->CopyFollower(other, m_iFollower));
  EXPECT_EQ(NameOf(m_pManager->GetFollowerPart(other)), "Part0");
  EXPECT_FLOAT_EQ(m_pManager->GetFollowerDistanceOnPart(other, false), 20.0f);
  EXPECT_EQ(m_pManager->GetFollower(other)->m_pTree->m_iPassCounter, 1);
  EXPECT_FALSE(m_pManager->CopyFollower(other, 42));

  Tz5TrackCursorState state;
  Tz5TrackFollower* follower = Follower();
  m_pManager->SaveCursorState(follower, state);
  EXPECT_EQ(state.m_iNodeIndex, 1);
  EXPECT_EQ(state.m_aiPassCounters[0], 1);
  m_pManager->AdvanceFollower(m_iFollower, 150.0f, nullptr, E_TRACK_SPLINE, false);
  ASSERT_EQ(PartName(), "Part2");
  m_pManager->RestoreCursorState(follower, state);
  EXPECT_EQ(PartName(), "Part0");
  EXPECT_FLOAT_EQ(Distance(), 20.0f);
  EXPECT_EQ(RootNode()->m_iPassCounter, 1);
}

TEST_F(TrackFollowerTest, CopyingOntoAFollowerOfAnotherTrackFails) {
  Build({100.0f, 50.0f});
  Tz5AreaTrackPart* otherRoot = MakeArea("Other", nullptr);
  MakeChain(otherRoot->GetOwner(), {10.0f, 10.0f, 10.0f}, "Other");
  const int32_t otherTrack = m_pManager->RegisterTrack(otherRoot);
  const int32_t other = m_pManager->CreateFollower(otherTrack, false, -1, -1.0f);
  EXPECT_FALSE(m_pManager->CopyFollower(other, m_iFollower));
  EXPECT_EQ(m_pManager->CreateFollowerLike(other, false, -1.0f) >= 0, true);
  EXPECT_EQ(m_pManager->GetFollower(m_pManager->CreateFollowerLike(other, false, -1.0f))->m_iTrack, otherTrack);
}

TEST_F(TrackFollowerTest, CreationFailsWithoutATrack) {
  m_pManager = MakeManager();
  EXPECT_EQ(m_pManager->CreateFollower(0, true, -1, -1.0f), -1);
  EXPECT_EQ(m_pManager->CreateFollowerLike(0, false, -1.0f), -1);
  EXPECT_EQ(m_pManager->CreateFollowerForTarget(0, -1, -1.0f), -1);
  Tz5AreaTrackPart* root = MakeArea("Stage", nullptr);
  MakeChain(root->GetOwner(), {10.0f});
  m_pManager->RegisterTrack(root);
  m_pManager->RegisterTrack(root);
  m_pManager->UnregisterTrack(1);
  // Track 3 is slot 1 (modulo the count), which is free.
  EXPECT_EQ(m_pManager->CreateFollower(3, false, -1, -1.0f), -1);
  const int32_t follower = m_pManager->CreateFollower(2, false, -1, 0.5f);
  ASSERT_GE(follower, 0);
  EXPECT_EQ(m_pManager->GetFollower(follower)->m_iTrack, 0);
  EXPECT_EQ(m_pManager->GetFollower(follower)->m_fStep, 0.5f);
}

TEST_F(TrackFollowerTest, ResetPutsFollowersBackAtTheStart) {
  Build({100.0f, 50.0f, 30.0f}, 2);
  m_pManager->AdvanceFollower(m_iFollower, 250.0f, nullptr, E_TRACK_SPLINE, false);
  ASSERT_EQ(RootNode()->m_iPassCounter, 1);
  m_pManager->ResetFollowers(-1);
  EXPECT_EQ(PartName(), "Part0");
  EXPECT_EQ(Distance(), 0.0f);
  EXPECT_EQ(RootNode()->m_iPassCounter, 0);
}

}  // namespace
}  // namespace Arvenne::Racing::Test
