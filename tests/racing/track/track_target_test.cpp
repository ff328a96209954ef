// Targets tracked frame by frame on small tracks: crossings forward and
// backward with their part and trigger events, laps of a looping root,
// parallel parts of a free area, transition lines, start delays, positions
// that cannot be placed, and listeners that change the manager while they
// are being told.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "racing/track/track_manager.h"
#include "tests/racing/track/track_manager_fixture.h"

namespace Arvenne::Racing::Test {
namespace {

using Strings = std::vector<std::string>;
using GameServices::Actor;

class TrackTargetTest : public TrackManagerFixture {
 protected:
  // Stage: A (0..100 along x) -> B (100..200), with triggers at x = 60 on A
  // and x = 150 on B.
  int32_t BuildChain() {
    Actor* stage = Area("Stage", nullptr)->GetOwner();
    Line("A", stage, {0, 0, 0}, {100, 0, 0});
    Line("B", stage, {100, 0, 0}, {200, 0, 0});
    Link("A", "B");
    return m_pManager->RegisterTrack(m_oParts["Stage"]);
  }
};

TEST_F(TrackTargetTest, CrossingIntoTheNextPartFiresTheRemainingTriggersThenThePartEvents) {
  const int32_t track = BuildChain();
  Tz5TrackTrigger* t98 = Trigger("T98", static_cast<Tz5SplineTrackPart*>(m_oParts["A"]), {98, 0, 0});
  Tz5TrackTrigger* t150 = Trigger("T150", static_cast<Tz5SplineTrackPart*>(m_oParts["B"]), {150, 0, 0});
  EXPECT_NEAR(t98->GetDistance(), 98.0f, 0.05f);
  EventRecorder recorder;
  ListenToParts(recorder);
  m_pManager->AddTargetElementListener(&recorder, t98, &EventRecorder::OnTargetElement);
  m_pManager->AddTargetElementListener(&recorder, t150, &EventRecorder::OnTargetElement);

  PlaceCar({10, 0, 0});
  const int32_t target = CreateCarTarget(track);
  ASSERT_GE(target, 0);
  EXPECT_EQ(CurrentPart(target), "A");
  EXPECT_NEAR(Distance(target), 10.0f, 0.05f);

  for (float x : {30.0f, 60.0f, 90.0f, 95.0f}) DriveTo({x, 0, 0});
  EXPECT_TRUE(recorder.m_aEvents.empty());
  // One frame from 95 to 103: T98 is passed on the way out of A.
  DriveTo({103, 0, 0});
  EXPECT_EQ(CurrentPart(target), "B");
  EXPECT_NEAR(Distance(target), 3.0f, 0.05f);
  EXPECT_EQ(recorder.m_aEvents, (Strings{"T98:0", "A:0", "B:1"}));
  ASSERT_EQ(recorder.m_aPast.size(), 1u);
  EXPECT_NEAR(recorder.m_aPast[0], 5.0f, 0.1f);
  EXPECT_EQ(Counter(target, "A"), 1);
  EXPECT_EQ(Counter(target, "B"), 0);

  recorder.m_aEvents.clear();
  DriveTo({151, 0, 0});
  EXPECT_EQ(recorder.m_aEvents, (Strings{"T150:0"}));
  bool backwards = true;
  ASSERT_TRUE(m_pManager->IsTargetBackwards(target, backwards));
  EXPECT_FALSE(backwards);
}

TEST_F(TrackTargetTest, DrivingBackOverAPartStartEntersThePreviousPartAtItsEnd) {
  const int32_t track = BuildChain();
  EventRecorder recorder;
  ListenToParts(recorder);
  PlaceCar({90, 0, 0});
  const int32_t target = CreateCarTarget(track);
  for (float x : {99.0f, 104.0f, 110.0f}) DriveTo({x, 0, 0});
  ASSERT_EQ(CurrentPart(target), "B");
  recorder.m_aEvents.clear();

  for (float x : {104.0f, 101.0f, 97.0f}) DriveTo({x, 0, 0});
  EXPECT_EQ(CurrentPart(target), "A");
  // The previous part's length minus the gap.
  EXPECT_NEAR(Distance(target), 97.0f, 0.05f);
  EXPECT_EQ(recorder.m_aEvents, (Strings{"B:3", "A:4"}));
  bool backwards = false;
  ASSERT_TRUE(m_pManager->IsTargetBackwards(target, backwards));
  EXPECT_TRUE(backwards);
}

// A square loop of four parts under a root that runs twice.
TEST_F(TrackTargetTest, ALapOfALoopingRootCountsTheRootAndStartsItsPartsAgain) {
  Actor* root = Area("Root", nullptr, 2)->GetOwner();
  Line("P1", root, {0, 0, 0}, {100, 0, 0});
  Line("P2", root, {100, 0, 0}, {100, 100, 0});
  Line("P3", root, {100, 100, 0}, {0, 100, 0});
  Line("P4", root, {0, 100, 0}, {0, 0, 0});
  Link("P1", "P2"), Link("P2", "P3"), Link("P3", "P4");
  const int32_t track = m_pManager->RegisterTrack(m_oParts["Root"]);
  EventRecorder recorder;
  ListenToParts(recorder);

  PlaceCar({10, 0, 0});
  const int32_t target = CreateCarTarget(track);
  std::vector<Math::Vector3> lap;
  for (float s = 20.0f; s <= 400.0f; s += 10.0f) {
    if (s <= 100.0f) lap.push_back({s, 0, 0});
    else if (s <= 200.0f) lap.push_back({100, s - 100.0f, 0});
    else if (s <= 300.0f) lap.push_back({300.0f - s, 100, 0});
    else lap.push_back({0, 400.0f - s, 0});
  }
  for (const Math::Vector3& p : lap) DriveTo(p);
  ASSERT_EQ(CurrentPart(target), "P4");
  EXPECT_EQ(Counter(target, "Root"), 0);
  EXPECT_EQ(Counter(target, "P3"), 1);
  recorder.m_aEvents.clear();

  // Over the finish into the first part.
  DriveTo({5, 0, 0});
  EXPECT_EQ(CurrentPart(target), "P1");
  EXPECT_NEAR(Distance(target), 5.0f, 0.05f);
  EXPECT_EQ(Counter(target, "Root"), 1);
  for (const char* part : {"P1", "P2", "P3", "P4"}) EXPECT_EQ(Counter(target, part), 0) << part;
  // The last part left, the root left and entered again, the first entered.
  EXPECT_EQ(recorder.m_aEvents, (Strings{"P4:0", "Root:2", "P1:1"}));

  // The second lap ends the track: nothing follows the last part.
  for (const Math::Vector3& p : lap) DriveTo(p);
  recorder.m_aEvents.clear();
  DriveTo({5, 0, 0});
  EXPECT_EQ(CurrentPart(target), "P4");
  EXPECT_TRUE(recorder.m_aEvents.empty());
}

TEST_F(TrackTargetTest, InAFreeAreaTheCarSwitchesToAParallelPartAndKeepsTheOldPosition) {
  Tz5AreaTrackPart* area = Area("Free", nullptr);
  area->SetFreeArea(true);
  Line("Left", area->GetOwner(), {0, 0, 0}, {100, 0, 0});
  Line("Right", area->GetOwner(), {0, 10, 0}, {100, 10, 0});
  const int32_t track = m_pManager->RegisterTrack(area);
  PlaceCar({40, 0, 0});
  const int32_t target = CreateCarTarget(track, m_oParts["Left"]);
  ASSERT_EQ(CurrentPart(target), "Left");

  DriveTo({50, 9, 0});
  EXPECT_EQ(CurrentPart(target), "Right");
  EXPECT_NEAR(Distance(target), 50.0f, 0.05f);
  const Array<Tz5TrackTargetCandidate>& candidates = Target(target)->m_aCandidates;
  ASSERT_EQ(candidates.size(), 1);
  EXPECT_EQ(candidates[0].m_pNode->m_pPart, m_oParts["Left"]);
}

TEST_F(TrackTargetTest, ATransitionLineHoldsTheCarOnItsPartUntilItIsCrossed) {
  struct Case {
    bool transitionByLine;
    float x;
    const char* part;
  };
  const Case cases[] = {
      {false, 98.0f, "B"},   // the overlapping next part is nearer
      {true, 98.0f, "A"},    // before the line
      {true, 101.0f, "B"},   // past it
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(index));
    const std::string suffix = std::to_string(index++);
    Actor* stage = Area("Stage" + suffix, nullptr)->GetOwner();
    Tz5SplineTrackPart* a = Line("A" + suffix, stage, {0, 0, 0}, {100, 0, 0});
    Line("B" + suffix, stage, {96, 0.5f, 0}, {196, 0.5f, 0});
    Link("A" + suffix, "B" + suffix);
    // The line through A's last point runs across the track.
    Actor* last = a->GetTrackSpline()->GetCPActor(a->GetTrackSpline()->GetCpCount() - 1);
    last->SetPlacement({100, 0, 0}, {0, 0, -90}, {1, 1, 1});
    ASSERT_NEAR(last->GetWorldMatrix().GetI().y, -1.0f, 1e-4f);
    ASSERT_TRUE(SetProperty(a, "Transition By Line", c.transitionByLine ? "1" : "0"));
    const int32_t track = m_pManager->RegisterTrack(m_oParts["Stage" + suffix]);
    PlaceCar({80, 0.5f, 0});
    const int32_t target = CreateCarTarget(track);
    ASSERT_EQ(CurrentPart(target), "A" + suffix);
    DriveTo({90, 0.5f, 0});
    DriveTo({c.x, 0.5f, 0});
    EXPECT_EQ(CurrentPart(target), c.part + suffix);
    m_pManager->ReleaseTarget(target);
  }
}

TEST_F(TrackTargetTest, AStartDelayHoldsTheTargetForItsTime) {
  const int32_t track = BuildChain();
  PlaceCar({10, 0, 0});
  const int32_t target = CreateCarTarget(track);
  ASSERT_TRUE(m_pManager->SetTargetStartDelay(target, 2.0f));
  for (int frame = 0; frame < 400; ++frame) DriveTo({20, 0, 0}, 0.005f);
  EXPECT_NEAR(Distance(target), 10.0f, 0.01f);
  // Within a frame or two of rounding, the delay is over.
  for (int frame = 0; frame < 2; ++frame) DriveTo({20, 0, 0}, 0.005f);
  EXPECT_NEAR(Distance(target), 20.0f, 0.05f);
  ASSERT_TRUE(m_pManager->SetTargetStartDelay(target, 1.0f));
  ASSERT_TRUE(m_pManager->ClearTargetStartDelay(target));
  DriveTo({30, 0, 0});
  EXPECT_NEAR(Distance(target), 30.0f, 0.05f);
}

TEST_F(TrackTargetTest, APositionThatIsNotFiniteLeavesTheTargetLost) {
  const int32_t track = BuildChain();
  PlaceCar({10, 0, 0});
  const int32_t target = CreateCarTarget(track);
  DriveTo({40, 0, 0});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (const Math::Vector3& p : {Math::Vector3{nan, 0, 0}, Math::Vector3{0, inf, 0}, Math::Vector3{nan, nan, nan}}) {
    DriveTo(p);
    ASSERT_FALSE(std::isfinite(m_pCar->GetWorldPos().x + m_pCar->GetWorldPos().y));
    bool lost = false;
    ASSERT_TRUE(m_pManager->IsTargetLost(target, lost));
    EXPECT_TRUE(lost);
    EXPECT_EQ(CurrentPart(target), "A");
    EXPECT_NEAR(Distance(target), 40.0f, 0.05f);
    for (float d : Target(target)->m_afDistances) EXPECT_TRUE(std::isfinite(d));
  }
  DriveTo({45, 0, 0});
  bool lost = true;
  ASSERT_TRUE(m_pManager->IsTargetLost(target, lost));
  EXPECT_FALSE(lost);
  EXPECT_NEAR(Distance(target), 45.0f, 0.05f);
  // Moves by a distance that is not finite do nothing.
  EXPECT_TRUE(m_pManager->MoveTarget(target, nan));
  EXPECT_NEAR(Distance(target), 45.0f, 0.05f);
}

TEST_F(TrackTargetTest, CreationAndReleaseReuseRecordsAndProbes) {
  EXPECT_EQ(CreateCarTarget(0), -1);  // no track
  const int32_t track = BuildChain();
  PlaceCar({10, 0, 0});
  EXPECT_EQ(m_pManager->CreateTarget(nullptr, track, m_pCar->GetWorldMatrix(), nullptr, 0.0f), -1);
  const int32_t first = CreateCarTarget(track);
  const int32_t second = CreateCarTarget(track + 1);  // modulo the track count
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  const int32_t probe = Target(first)->m_iLinkedFollower;
  ASSERT_NE(m_pManager->GetFollower(probe), nullptr);
  m_pManager->ReleaseTarget(first);
  EXPECT_EQ(Target(first)->m_pObject, nullptr);
  EXPECT_EQ(m_pManager->GetFollower(probe), nullptr);
  EXPECT_EQ(CreateCarTarget(track), first);
  m_pManager->ReleaseTarget(-1);
  m_pManager->ReleaseTarget(7);
  bool lost = false;
  EXPECT_FALSE(m_pManager->IsTargetLost(7, lost));

  // An identity start transform is not placed.
  const int32_t unplaced = m_pManager->CreateTarget(m_pCar, track, Math::Matrix34(10.0f, 0.0f, 0.0f), nullptr, 0.0f);
  EXPECT_EQ(CurrentPart(unplaced), "(none)");

  // A hint places on the hinted part even where another is nearer.
  PlaceCar({100, 0, 0});
  EXPECT_EQ(CurrentPart(CreateCarTarget(track, m_oParts["B"])), "B");

  // MoveTarget carries the target across parts through its probe.
  PlaceCar({90, 0, 0});
  const int32_t moved = CreateCarTarget(track);
  ASSERT_TRUE(m_pManager->MoveTarget(moved, 30.0f));
  EXPECT_EQ(CurrentPart(moved), "B");
  EXPECT_NEAR(Distance(moved), 20.0f, 0.1f);
  EXPECT_FALSE(m_pManager->MoveTarget(99, 1.0f));

  // Saving and restoring rewinds the progress.
  ASSERT_TRUE(m_pManager->SaveTargetState(moved));
  ASSERT_TRUE(m_pManager->MoveTarget(moved, -40.0f));
  EXPECT_EQ(CurrentPart(moved), "A");
  ASSERT_TRUE(m_pManager->RestoreTargetState(moved));
  EXPECT_EQ(CurrentPart(moved), "B");
  EXPECT_NEAR(Distance(moved), 20.0f, 0.1f);

  // A reset puts the target back on its start transform.
  m_pManager->ResetTargets(track);
  EXPECT_EQ(CurrentPart(moved), "A");
  EXPECT_NEAR(Distance(moved), 90.0f, 0.1f);
}

// ---- Listeners that change the manager while they are told ----------------------

class Mischief {
 public:
  Tz5TrackManager* m_pManager = nullptr;
  std::vector<std::string> m_aCalls;
  int32_t m_iTarget = -1;
  Actor* m_pObject = nullptr;
  Tz5TrackPart* m_pKey = nullptr;
  Mischief* m_pOther = nullptr;
  std::string m_sName;
  enum Action { E_NONE, E_REMOVE_SELF_ADD_OTHER, E_REMOVE_OTHER, E_RELEASE_TARGET, E_RECREATE_TARGET, E_RELEASE_PROBE };
  Action m_eAction = E_NONE;

  void OnPart(const Tz5TrackTargetPartEvent& event) {
    m_aCalls.push_back(m_sName + ":" + EventRecorder::Name(event.m_pPart) + ":" + std::to_string(event.m_iCode));
    switch (m_eAction) {
      case E_REMOVE_SELF_ADD_OTHER:
        m_pManager->RemoveTargetPartListener(this, m_pKey, &Mischief::OnPart);
        m_pManager->AddTargetPartListener(m_pOther, m_pKey, &Mischief::OnPart);
        break;
      case E_REMOVE_OTHER:
        m_pManager->RemoveTargetPartListener(m_pOther, m_pKey, &Mischief::OnPart);
        break;
      case E_RELEASE_TARGET:
        m_pManager->ReleaseTarget(m_iTarget);
        break;
      case E_RECREATE_TARGET:
        m_pManager->ReleaseTarget(m_iTarget);
        m_pManager->CreateTarget(m_pObject, 0, m_pObject->GetWorldMatrix(), nullptr, 0.0f);
        break;
      case E_RELEASE_PROBE:
        m_pManager->ReleaseFollower(m_pManager->GetTarget(m_iTarget)->m_iLinkedFollower);
        break;
      default:
        break;
    }
    m_eAction = E_NONE;
  }
  void OnElement(const Tz5TrackTargetElementEvent& event) {
    m_aCalls.push_back(m_sName + ":" + EventRecorder::Name(event.m_pElement));
    if (m_eAction == E_RECREATE_TARGET) {
      m_pManager->ReleaseTarget(m_iTarget);
      m_pManager->CreateTarget(m_pObject, 0, m_pObject->GetWorldMatrix(), nullptr, 0.0f);
    }
    m_eAction = E_NONE;
  }
};

TEST_F(TrackTargetTest, ListenersMayAddAndRemoveListenersWhileTheyAreCalled) {
  const int32_t track = BuildChain();
  Tz5TrackPart* b = m_oParts["B"];
  Mischief first, second, third;
  for (const auto& [listener, name] :
       {std::pair{&first, "first"}, std::pair{&second, "second"}, std::pair{&third, "third"}}) {
    listener->m_pManager = m_pManager;
    listener->m_sName = name;
    listener->m_pKey = b;
  }
  // first removes itself and adds third.
  first.m_eAction = Mischief::E_REMOVE_SELF_ADD_OTHER;
  first.m_pOther = &third;
  m_pManager->AddTargetPartListener(&first, b, &Mischief::OnPart);
  m_pManager->AddTargetPartListener(&second, b, &Mischief::OnPart);
  PlaceCar({90, 0, 0});
  const int32_t target = CreateCarTarget(track);
  DriveTo({104, 0, 0});
  ASSERT_EQ(CurrentPart(target), "B");
  // The listener added during the call waits for the next event.
  EXPECT_EQ(first.m_aCalls, (Strings{"first:B:1"}));
  EXPECT_EQ(second.m_aCalls, (Strings{"second:B:1"}));
  EXPECT_TRUE(third.m_aCalls.empty());
  EXPECT_EQ(m_pManager->GetTargetPartListenerCount(b), 2);

  // second removes third, which comes after it: third is not called.
  second.m_eAction = Mischief::E_REMOVE_OTHER;
  second.m_pOther = &third;
  DriveTo({97, 0, 0});
  EXPECT_EQ(second.m_aCalls, (Strings{"second:B:1", "second:B:3"}));
  EXPECT_TRUE(third.m_aCalls.empty());
  EXPECT_EQ(m_pManager->GetTargetPartListenerCount(b), 1);
}

TEST_F(TrackTargetTest, ListenersMayReleaseOrRecreateTheTargetBeingUpdated) {
  const int32_t track = BuildChain();
  Tz5TrackTrigger* t98 = Trigger("T98", static_cast<Tz5SplineTrackPart*>(m_oParts["A"]), {98, 0, 0});
  struct Case {
    Mischief::Action action;
    bool onElement;
  };
  for (const Case& c : {Case{Mischief::E_RELEASE_TARGET, false}, Case{Mischief::E_RECREATE_TARGET, false},
                        Case{Mischief::E_RECREATE_TARGET, true}, Case{Mischief::E_RELEASE_PROBE, false}}) {
    SCOPED_TRACE(std::to_string(int(c.action)) + (c.onElement ? " element" : " part"));
    Mischief listener;
    listener.m_pManager = m_pManager;
    listener.m_pObject = m_pCar;
    PlaceCar({90, 0, 0});
    listener.m_iTarget = CreateCarTarget(track);
    listener.m_eAction = c.action;
    if (c.onElement)
      m_pManager->AddTargetElementListener(&listener, t98, &Mischief::OnElement);
    else
      m_pManager->AddTargetPartListener(&listener, m_oParts["A"], &Mischief::OnPart);
    DriveTo({104, 0, 0});
    EXPECT_EQ(listener.m_aCalls.size(), 1u);
    DriveTo({110, 0, 0});
    DriveTo({97, 0, 0});
    // A released probe is forgotten: moves fail quietly instead of moving
    // another follower.
    for (int32_t t = 0; t < m_pManager->GetTargetCount(); ++t) {
      EXPECT_TRUE(m_pManager->MoveTarget(t, 1.0f));
      m_pManager->ReleaseTarget(t);
    }
    if (c.onElement)
      m_pManager->RemoveTargetElementListener(&listener, t98, &Mischief::OnElement);
    else
      m_pManager->RemoveTargetPartListener(&listener, m_oParts["A"], &Mischief::OnPart);
  }
}

}  // namespace
}  // namespace Arvenne::Racing::Test
