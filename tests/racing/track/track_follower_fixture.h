// A track manager over small tracks the follower and query tests build: chains
// of parts that only carry a length (for the walk across part ends), and
// straight spline parts along x (for matrices, cars and searches), with
// listeners that record the events they receive.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "racing/track/spline_track_part.h"
#include "racing/track/track_manager.h"
#include "racing/track/track_part.h"
#include "racing/track/track_spline.h"
#include "racing/track/track_trigger.h"
#include "tests/racing/track/track_part_fixture.h"

namespace Arvenne::Racing::Test {

// Records the element events of followers.
struct FollowerElementLog {
  void OnElement(const Tz5TrackFollowerElementEvent& event) { aEvents.push_back(event); }
  std::vector<Tz5TrackFollowerElementEvent> aEvents;
};

// Records the part events of followers as "part:code".
struct FollowerPartLog {
  void OnPart(const Tz5TrackFollowerPartEvent& event) {
    aEvents.push_back(event.m_pPart->GetOwner()->GetName().c_str() + std::string(":") +
                      std::to_string(event.m_iCode));
  }
  std::vector<std::string> aEvents;
};

class TrackFollowerFixture : public TrackPartFixture {
 protected:
  Tz5TrackManager* MakeManager() {
    auto* manager = Add<Tz5TrackManager>(MakeActor("TrackManager"));
    EXPECT_EQ(manager->ComponentPostObjectInit(Factory().GetCreationDesc()), 0);
    return manager;
  }

  // Parts of those lengths under the root, each following the previous one.
  std::vector<Tz5SplineTrackPart*> MakeChain(GameServices::Actor* root, const std::vector<float>& lengths,
                                             const std::string& prefix = "Part") {
    std::vector<Tz5SplineTrackPart*> parts;
    for (size_t i = 0; i < lengths.size(); ++i) {
      parts.push_back(MakeLengthPart(prefix + std::to_string(i), root, lengths[i]));
      if (i > 0) parts[i - 1]->AddNextPart(parts[i]);
    }
    return parts;
  }

  // A spline part on a straight line along x from x0 to x1, a point every
  // 25 m (at least three).
  Tz5SplineTrackPart* MakeStraightPart(const std::string& name, GameServices::Actor* parent, float x0, float x1,
                                       float y = 0.0f) {
    std::vector<Math::Vector3> points;
    const int segments = std::max(2, int((x1 - x0) / 25.0f + 0.5f));
    for (int i = 0; i <= segments; ++i) points.push_back({x0 + (x1 - x0) * float(i) / float(segments), y, 0.0f});
    return MakeSplinePart(name, MakeSplineActor(name + "_Spline", points), parent);
  }

  // A start transform looking along +x (not the identity: a target is placed
  // only from a turned start).
  static Math::Matrix34 StartAt(float x, float y = 0.0f) {
    return Math::Matrix34(Math::Vector3(0.0f, -1.0f, 0.0f), Math::Vector3(1.0f, 0.0f, 0.0f),
                          Math::Vector3(0.0f, 0.0f, 1.0f), Math::Vector3(x, y, 0.0f));
  }

  // A car actor standing at (x, y, 0).
  GameServices::Actor* MakeCar(const std::string& name, float x, float y = 0.0f) {
    return MakeActor(name, nullptr, {x, y, 0.0f});
  }

  // A trigger on the part where the actor stands, started as a level starts it.
  Tz5TrackTrigger* MakeTrigger(const std::string& name, Tz5SplineTrackPart* part, const Math::Vector3& position) {
    Tz5TrackTrigger* trigger = Add<Tz5TrackTrigger>(MakeActor(name, nullptr, position));
    EXPECT_EQ(trigger->ComponentPostObjectInit(Factory().GetCreationDesc()), 0);
    trigger->SetSplineTrackPart(part);
    EXPECT_EQ(trigger->ComponentStart(m_oContext), 0);
    return trigger;
  }

  static std::string NameOf(const Tz5TrackPart* part) {
    return part != nullptr ? part->GetOwner()->GetName().c_str() : "(none)";
  }
};

}  // namespace Arvenne::Racing::Test
