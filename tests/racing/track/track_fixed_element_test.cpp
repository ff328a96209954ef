// Fixed elements and triggers: their properties, their distance along the
// part, the marker they hold with the track manager while started, and the
// part's trigger list.
#include <gtest/gtest.h>

#include "engine/gameservices/previewable_camera.h"
#include "engine/reflection/member_registry.h"
#include "racing/track/track_fixed_element.h"
#include "racing/track/track_manager.h"
#include "racing/track/track_trigger.h"
#include "tests/racing/track/track_manager_fixture.h"

namespace Arvenne::Racing::Test {
namespace {

using GameServices::Actor;

class TrackFixedElementTest : public TrackManagerFixture {
 protected:
  Tz5SplineTrackPart* Straight() {
    Actor* stage = Area("Stage", nullptr)->GetOwner();
    return Line("A", stage, {0, 0, 0}, {100, 0, 0});
  }
};

TEST_F(TrackFixedElementTest, PropertiesAreDeclaredInOrderWithTheirDefaults) {
  auto* element = Add<Tz5TrackFixedElement>(MakeActor("Element"));
  std::vector<std::string> names;
  for (Core::MemberIterator it = element->GetIterator(); it.IsValid(); ++it) names.push_back((*it)->name.c_str());
  EXPECT_EQ(names, (std::vector<std::string>{"Fov", "Spline Track Part", "Gizmo Icon"}));
  EXPECT_EQ(element->FindMember(StringId("Gizmo Icon"))->flags & 8u, 8u);
  EXPECT_EQ(std::string(element->GetGizmoIconPath().c_str()), "DATA:/ENGINE/EDITOR/TRACK_ELEMENT.QTX");
  EXPECT_EQ(element->GetMarkerId(), -1);
  EXPECT_NE(dynamic_cast<GameServices::PreviewableCamera*>(element), nullptr);
  auto* trigger = Add<Tz5TrackTrigger>(MakeActor("Trigger"));
  EXPECT_STREQ(Core::TypeInfoTraits<Tz5TrackTrigger>::GetTypeInfo()->GetTypeName().c_str(), "Tz5TrackTrigger");
  EXPECT_NE(trigger->FindMember(StringId("Spline Track Part")), nullptr);
}

TEST_F(TrackFixedElementTest, AStartedElementHoldsAMarkerAtItsDistanceUntilItStops) {
  Tz5SplineTrackPart* part = Straight();
  const int32_t track = m_pManager->RegisterTrack(m_oParts["Stage"]);
  auto* element = Add<Tz5TrackFixedElement>(MakeActor("Element", nullptr, {42, 3, 0}));
  ASSERT_EQ(element->ComponentPostObjectInit(Factory().GetCreationDesc()), 0);
  element->SetSplineTrackPart(part);
  EXPECT_EQ(element->GetSplineTrackPart(), part);
  ASSERT_EQ(element->ComponentStart(m_oContext), 0);
  EXPECT_NEAR(element->GetDistance(), 42.0f, 0.05f);
  const int32_t marker = element->GetMarkerId();
  ASSERT_GE(marker, 0);
  EXPECT_EQ(m_pManager->GetMarker(marker)->m_iTrack, track);
  EXPECT_NEAR(m_pManager->GetMarker(marker)->m_fDistance, 42.0f, 0.05f);

  // Moving the actor moves the distance.
  element->GetOwner()->SetPlacement({60, 0, 0}, {0, 0, 0}, {1, 1, 1});
  element->OnActorPropertyModified(StringId("Position"), true);
  EXPECT_NEAR(element->GetDistance(), 60.0f, 0.05f);

  ASSERT_EQ(element->ComponentStop(m_oContext), 0);
  EXPECT_EQ(element->GetMarkerId(), -1);
  EXPECT_EQ(m_pManager->GetMarker(marker)->m_pPart, nullptr);
}

TEST_F(TrackFixedElementTest, AnElementStoppingAfterTheNextLevelsManagerStartedLeavesItsMarkersAlone) {
  Tz5SplineTrackPart* part = Straight();
  m_pManager->RegisterTrack(m_oParts["Stage"]);
  auto* element = Add<Tz5TrackFixedElement>(MakeActor("Element", nullptr, {42, 0, 0}));
  ASSERT_EQ(element->ComponentPostObjectInit(Factory().GetCreationDesc()), 0);
  element->SetSplineTrackPart(part);
  ASSERT_EQ(element->ComponentStart(m_oContext), 0);
  ASSERT_EQ(element->GetMarkerId(), 0);

  auto* next = Add<Tz5TrackManager>(MakeActor("NextLevelManager"));
  ASSERT_EQ(next->ComponentPostObjectInit(Factory().GetCreationDesc()), 0);
  next->RegisterTrack(m_oParts["Stage"]);
  const int32_t nextMarker = next->AddMarker(part, 10.0f);
  ASSERT_EQ(nextMarker, 0);
  ASSERT_EQ(element->ComponentStop(m_oContext), 0);
  EXPECT_EQ(element->GetMarkerId(), -1);
  EXPECT_EQ(next->GetMarker(nextMarker)->m_pPart, part);
}

TEST_F(TrackFixedElementTest, AnElementWithoutPartMeasuresAndRegistersNothing) {
  Straight();
  auto* element = Add<Tz5TrackFixedElement>(MakeActor("Element", nullptr, {42, 0, 0}));
  ASSERT_EQ(element->ComponentPostObjectInit(Factory().GetCreationDesc()), 0);
  ASSERT_EQ(element->ComponentStart(m_oContext), 0);
  EXPECT_EQ(element->GetDistance(), 0.0f);
  EXPECT_EQ(element->GetMarkerId(), -1);
  EXPECT_EQ(m_pManager->GetMarkerCount(), 0);
}

TEST_F(TrackFixedElementTest, ATriggerStartedTwiceIsListedOnceOnItsPart) {
  Tz5SplineTrackPart* part = Straight();
  Tz5TrackTrigger* trigger = Trigger("Trigger", part, {25, 0, 0});
  ASSERT_EQ(trigger->ComponentStop(m_oContext), 0);
  ASSERT_EQ(trigger->ComponentStart(m_oContext), 0);
  ASSERT_EQ(part->GetTriggers().size(), 1);
  EXPECT_EQ(part->GetTriggers()[0], trigger);
  EXPECT_NEAR(GetTriggerDistance(trigger), 25.0f, 0.05f);
}

}  // namespace
}  // namespace Arvenne::Racing::Test
