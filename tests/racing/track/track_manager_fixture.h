// A track manager on an actor of its own, spline parts over straight
// splines, a car actor that the tests move, and listeners that record what
// the manager tells them.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/math/vector.h"
#include "racing/track/spline_track_part.h"
#include "racing/track/track_manager.h"
#include "racing/track/track_node.h"
#include "racing/track/track_trigger.h"
#include "tests/racing/track/track_part_fixture.h"

namespace Arvenne::Racing::Test {

// Part and element events as "part:code" and "trigger:direction".
class EventRecorder {
 public:
  void OnTargetPart(const Tz5TrackTargetPartEvent& event) {
    m_aEvents.push_back(Name(event.m_pPart) + ":" + std::to_string(event.m_iCode));
  }
  void OnTargetElement(const Tz5TrackTargetElementEvent& event) {
    m_aEvents.push_back(Name(event.m_pElement) + ":" + std::to_string(event.m_iDirection));
    m_aPast.push_back(event.m_fDistancePast);
  }
  void OnFollowerPart(const Tz5TrackFollowerPartEvent& event) {
    m_aEvents.push_back(Name(event.m_pPart) + ":" + std::to_string(event.m_iCode));
  }

  static std::string Name(const GameServices::Component* component) {
    return component != nullptr && component->GetOwner() != nullptr ? component->GetOwner()->GetName().c_str() : "?";
  }

  std::vector<std::string> m_aEvents;
  std::vector<float> m_aPast;
};

class TrackManagerFixture : public TrackPartFixture {
 protected:
  void SetUp() override {
    TrackPartFixture::SetUp();
    m_pManager = Add<Tz5TrackManager>(MakeActor("TrackManager"));
    ASSERT_EQ(m_pManager->ComponentPostObjectInit(Factory().GetCreationDesc()), 0);
    m_pCar = MakeActor("Car");
  }
  void TearDown() override {
    m_pManager = nullptr;
    TrackPartFixture::TearDown();
  }

  // A spline part along a line from `from` to `to` with `segments` segments,
  // on its own spline actor.
  Tz5SplineTrackPart* Line(const std::string& name, GameServices::Actor* parent, const Math::Vector3& from,
                           const Math::Vector3& to, int segments = 4) {
    std::vector<Math::Vector3> points;
    for (int i = 0; i <= segments; ++i) points.push_back(from + (to - from) * (float(i) / float(segments)));
    Tz5SplineTrackPart* part = MakeSplinePart(name, MakeSplineActor("Spline_" + name, points), parent);
    m_oParts[name] = part;
    return part;
  }
  Tz5AreaTrackPart* Area(const std::string& name, GameServices::Actor* parent, int times = 1) {
    Tz5AreaTrackPart* area = MakeArea(name, parent, times);
    m_oParts[name] = area;
    return area;
  }
  void Link(const std::string& from, const std::string& to) { m_oParts[from]->AddNextPart(m_oParts[to]); }

  bool SetProperty(Core::MemberRegistry* object, const char* name, const char* text) {
    Core::MemberTraitsInterface* member = object->FindMember(StringId(name));
    return member != nullptr && member->FromString(Factory().GetSerializationContext(), object, String(text));
  }

  // A trigger on the part at that world position, started as in a race.
  Tz5TrackTrigger* Trigger(const std::string& name, Tz5SplineTrackPart* part, const Math::Vector3& position) {
    Tz5TrackTrigger* trigger = Add<Tz5TrackTrigger>(MakeActor(name, nullptr, position));
    EXPECT_EQ(trigger->ComponentPostObjectInit(Factory().GetCreationDesc()), 0);
    trigger->SetSplineTrackPart(part);
    EXPECT_EQ(trigger->ComponentStart(m_oContext), 0);
    return trigger;
  }

  // The car standing at p, heading along +x (its start transform turned, so
  // that targets are placed from it).
  void PlaceCar(const Math::Vector3& p) { m_pCar->SetPlacement(p, {0.0f, 0.0f, 90.0f}, {1.0f, 1.0f, 1.0f}); }

  int32_t CreateCarTarget(int32_t track, Tz5TrackPart* hint = nullptr) {
    return m_pManager->CreateTarget(m_pCar, track, m_pCar->GetWorldMatrix(), hint, 0.0f);
  }

  // Moves the car and runs one frame of tracking.
  void DriveTo(const Math::Vector3& p, float deltaTime = 0.005f) {
    PlaceCar(p);
    m_pManager->UpdateTargets(deltaTime);
  }

  Tz5TrackTarget* Target(int32_t index) { return m_pManager->GetTarget(index); }
  std::string CurrentPart(int32_t index) {
    const Tz5TrackTarget* target = Target(index);
    return target != nullptr && target->m_pCurrentNode != nullptr ? EventRecorder::Name(target->m_pCurrentNode->m_pPart)
                                                                   : "(none)";
  }
  float Distance(int32_t index) { return Target(index)->m_afDistances[E_TRACK_SPLINE]; }
  int32_t Counter(int32_t index, const std::string& part) {
    const Tz5TrackNode* node = FindNodeByPart(Target(index)->m_pTree, m_oParts[part]);
    return node != nullptr ? node->m_iPassCounter : -99;
  }

  void ListenToParts(EventRecorder& recorder) {
    for (const auto& [name, part] : m_oParts)
      m_pManager->AddTargetPartListener(&recorder, part, &EventRecorder::OnTargetPart);
  }

  Tz5TrackManager* m_pManager = nullptr;
  GameServices::Actor* m_pCar = nullptr;
  std::map<std::string, Tz5TrackPart*> m_oParts;
};

}  // namespace Arvenne::Racing::Test
