// The track manager's own tables: tracks and their slots, markers bound to
// the tracks that hold their parts, listener registration, the world shift,
// the editor, and the instance pointer across two levels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "racing/track/track_manager.h"
#include "tests/racing/track/track_manager_fixture.h"

namespace Arvenne::Racing::Test {
namespace {

using GameServices::Actor;

class TrackManagerTest : public TrackManagerFixture {};

TEST_F(TrackManagerTest, TheManagerTypeIsMadeByNameAndBecomesTheInstance) {
  EXPECT_STREQ(Core::TypeInfoTraits<Tz5TrackManager>::GetTypeInfo()->GetTypeName().c_str(), "Tz5TrackManager");
  EXPECT_EQ(Tz5TrackManager::GetInstance(), m_pManager);
  EXPECT_TRUE(m_pManager->HasCallback(GameServices::Component::E_CALLBACK_MANAGE));
  EXPECT_TRUE(m_pManager->HasCallback(GameServices::Component::E_CALLBACK_SHIFT));
}

TEST_F(TrackManagerTest, InTheEditorTheManagerAsksForNoFrameCallbacks) {
  Game::GameEngine engine;
  Game::GameContext::Desc desc;
  desc.bEditor = true;
  desc.pGameEngine = &engine;
  ASSERT_EQ(m_oContext.Create(&desc), 0);
  ASSERT_TRUE(GameServices::Actor::IsEditorMode());
  auto* editorManager = Add<Tz5TrackManager>(MakeActor("EditorManager"));
  ASSERT_EQ(editorManager->ComponentPostObjectInit(Factory().GetCreationDesc()), 0);
  EXPECT_FALSE(editorManager->HasCallback(GameServices::Component::E_CALLBACK_MANAGE));
  EXPECT_FALSE(editorManager->HasCallback(GameServices::Component::E_CALLBACK_SHIFT));
  EXPECT_EQ(Tz5TrackManager::GetInstance(), editorManager);
}

TEST_F(TrackManagerTest, AnOlderManagerGoingLeavesTheNewerInstanceInPlace) {
  Tz5TrackManager* older = m_pManager;
  Actor* newerActor = MakeActor("NewLevelManager");
  auto* newer = Add<Tz5TrackManager>(newerActor);
  ASSERT_EQ(newer->ComponentPostObjectInit(Factory().GetCreationDesc()), 0);
  ASSERT_EQ(Tz5TrackManager::GetInstance(), newer);
  Factory().DestroyActor(older->GetOwner(), true);
  m_pManager = nullptr;
  EXPECT_EQ(Tz5TrackManager::GetInstance(), newer);
  Factory().DestroyActor(newerActor, true);
  EXPECT_EQ(Tz5TrackManager::GetInstance(), nullptr);
}

TEST_F(TrackManagerTest, TracksTakeTheFirstFreeSlotAndMarkersFollowThem) {
  Actor* first = Area("First", nullptr)->GetOwner();
  Line("F1", first, {0, 0, 0}, {100, 0, 0});
  Actor* second = Area("Second", nullptr)->GetOwner();
  Line("S1", second, {0, 50, 0}, {100, 50, 0});
  Actor* third = Area("Third", nullptr)->GetOwner();
  Line("T1", third, {0, 90, 0}, {100, 90, 0});

  EXPECT_EQ(m_pManager->RegisterTrack(nullptr), -1);
  // A marker added before its track binds when the track comes.
  const int32_t early = m_pManager->AddMarker(m_oParts["S1"], 10.0f);
  EXPECT_EQ(m_pManager->GetMarker(early)->m_iTrack, -1);
  EXPECT_EQ(m_pManager->RegisterTrack(m_oParts["First"]), 0);
  EXPECT_EQ(m_pManager->RegisterTrack(m_oParts["Second"]), 1);
  EXPECT_EQ(m_pManager->GetMarker(early)->m_iTrack, 1);
  ASSERT_NE(m_pManager->GetMarker(early)->m_pNode, nullptr);
  EXPECT_EQ(m_pManager->GetMarker(early)->m_pNode->m_pPart, m_oParts["S1"]);

  const int32_t onFirst = m_pManager->AddMarker(m_oParts["F1"], 20.0f);
  const int32_t onRoot = m_pManager->AddMarker(m_oParts["First"], 5.0f);
  EXPECT_EQ(m_pManager->GetMarker(onFirst)->m_iTrack, 0);
  EXPECT_EQ(m_pManager->GetMarker(onRoot)->m_iTrack, 0);

  // Unregistering frees the slot and unbinds its markers; the third track
  // takes index 0 and binds none of them (its tree lacks their parts).
  m_pManager->UnregisterTrack(0);
  EXPECT_EQ(m_pManager->GetTrackRoot(0), nullptr);
  EXPECT_EQ(m_pManager->GetReferenceCursor(0), nullptr);
  EXPECT_EQ(m_pManager->GetMarker(onFirst)->m_iTrack, -1);
  EXPECT_EQ(m_pManager->GetMarker(onFirst)->m_pNode, nullptr);
  EXPECT_EQ(m_pManager->RegisterTrack(m_oParts["Third"]), 0);
  EXPECT_EQ(m_pManager->GetMarker(onFirst)->m_iTrack, -1);
  // Registered again, the first track binds its markers again.
  EXPECT_EQ(m_pManager->RegisterTrack(m_oParts["First"]), 2);
  EXPECT_EQ(m_pManager->GetMarker(onFirst)->m_iTrack, 2);
  EXPECT_EQ(m_pManager->GetMarkerOccurrences(onFirst, m_oParts["First"], true).size(), 1);

  m_pManager->UnregisterTrack(-1);
  m_pManager->UnregisterTrack(3);
  m_pManager->RemoveMarker(-1);
  m_pManager->RemoveMarker(99);
  m_pManager->RemoveMarker(onFirst);
  const Tz5TrackMarker* removed = m_pManager->GetMarker(onFirst);
  EXPECT_EQ(removed->m_iTrack, -1);
  EXPECT_EQ(removed->m_pPart, nullptr);
  EXPECT_EQ(m_pManager->GetMarkerCount(), 3);
  EXPECT_TRUE(m_pManager->GetMarkerOccurrences(onFirst, m_oParts["First"], true).empty());
  EXPECT_EQ(m_pManager->GetMarker(3), nullptr);
}

TEST_F(TrackManagerTest, ListenerPairsComeAndGoWithTheirListeners) {
  Actor* stage = Area("Stage", nullptr)->GetOwner();
  Tz5TrackPart* a = Line("A", stage, {0, 0, 0}, {100, 0, 0});
  Tz5TrackPart* b = Line("B", stage, {100, 0, 0}, {200, 0, 0});
  EventRecorder one, two;
  // Removing what was never added changes nothing.
  m_pManager->RemoveTargetPartListener(&one, a, &EventRecorder::OnTargetPart);
  EXPECT_EQ(m_pManager->GetTargetPartListenerKeyCount(), 0);
  m_pManager->AddTargetPartListener(&one, a, &EventRecorder::OnTargetPart);
  m_pManager->AddTargetPartListener(&two, a, &EventRecorder::OnTargetPart);
  m_pManager->AddTargetPartListener(&one, b, &EventRecorder::OnTargetPart);
  m_pManager->AddFollowerPartListener(&one, a, &EventRecorder::OnFollowerPart);
  EXPECT_EQ(m_pManager->GetTargetPartListenerKeyCount(), 2);
  EXPECT_EQ(m_pManager->GetTargetPartListenerCount(a), 2);
  EXPECT_EQ(m_pManager->GetFollowerPartListenerKeyCount(), 1);
  m_pManager->RemoveTargetPartListener(&two, b, &EventRecorder::OnTargetPart);  // not on that key
  EXPECT_EQ(m_pManager->GetTargetPartListenerCount(b), 1);

  m_pManager->NotifyTargetPart(static_cast<Tz5TrackPart*>(a), 1, nullptr);
  EXPECT_EQ(one.m_aEvents, (std::vector<std::string>{"A:1"}));
  EXPECT_EQ(two.m_aEvents, (std::vector<std::string>{"A:1"}));
  m_pManager->NotifyFollowerPart(a, 4, 0);
  EXPECT_EQ(one.m_aEvents.back(), "A:4");

  // The last listener of a key takes the key's pair with it; later pairs
  // move down.
  m_pManager->RemoveTargetPartListener(&one, a, &EventRecorder::OnTargetPart);
  m_pManager->RemoveTargetPartListener(&two, a, &EventRecorder::OnTargetPart);
  EXPECT_EQ(m_pManager->GetTargetPartListenerKeyCount(), 1);
  EXPECT_EQ(m_pManager->GetTargetPartListenerCount(a), 0);
  EXPECT_EQ(m_pManager->GetTargetPartListenerCount(b), 1);
  m_pManager->NotifyTargetPart(a, 0, nullptr);
  EXPECT_EQ(two.m_aEvents.size(), 1u);
}

TEST_F(TrackManagerTest, TheWorldShiftMovesOnlyComputedMatrices) {
  Actor* stage = Area("Stage", nullptr)->GetOwner();
  Line("A", stage, {0, 0, 0}, {100, 0, 0});
  const int32_t track = m_pManager->RegisterTrack(m_oParts["Stage"]);
  PlaceCar({30, 0, 0});
  const int32_t target = CreateCarTarget(track);
  DriveTo({40, 0, 0});
  Tz5TrackTarget* t = Target(target);
  const Math::Vector3 before = t->m_aMatrices[E_TRACK_SPLINE].GetO();
  ASSERT_FALSE(Math::Matrix33(t->m_aMatrices[E_TRACK_SPLINE]).IsIdentity());
  ASSERT_TRUE(t->m_aMatrices[E_PATH_SPLINE_01].IsIdentity());
  EXPECT_EQ(m_pManager->OnShift(m_oContext, {10, 20, 0}), 0);
  const Math::Vector3 after = t->m_aMatrices[E_TRACK_SPLINE].GetO();
  EXPECT_NEAR(after.x, before.x - 10.0f, 1e-4f);
  EXPECT_NEAR(after.y, before.y - 20.0f, 1e-4f);
  EXPECT_TRUE(t->m_aMatrices[E_PATH_SPLINE_01].IsIdentity());
}

}  // namespace
}  // namespace Arvenne::Racing::Test
