// The route walk: route lengths over branches, laps and cycles, the start
// part of an area, and distances along a route turned into a part and a
// distance on it.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "engine/math/vector.h"
#include "racing/track/spline_track_part.h"
#include "racing/track/track_part.h"
#include "racing/track/track_route.h"
#include "tests/racing/track/track_part_fixture.h"

namespace Arvenne::Racing::Test {
namespace {

using GameServices::Actor;
constexpr float c_fUnreachable = Math::c_fFloatMax;

class TrackRouteTest : public TrackPartFixture {
 public:
  // Parts by name, for the tables.
  std::map<std::string, Tz5TrackPart*> m_oParts;

  Tz5SplineTrackPart* Part(const std::string& name, Actor* parent, float length, int times = 1) {
    Tz5SplineTrackPart* part = MakeLengthPart(name, parent, length, times);
    m_oParts[name] = part;
    return part;
  }
  Tz5AreaTrackPart* Area(const std::string& name, Actor* parent, int times = 1) {
    Tz5AreaTrackPart* area = MakeArea(name, parent, times);
    m_oParts[name] = area;
    return area;
  }
  void Link(const std::string& from, const std::string& to) { m_oParts[from]->AddNextPart(m_oParts[to]); }
  static std::string NameOf(const Tz5TrackPart* part) {
    return part != nullptr ? part->GetOwner()->GetName().c_str() : "(none)";
  }
};

TEST_F(TrackRouteTest, RouteLengthsTakeTheShortestBranchAndEndOnCycles) {
  struct Case {
    const char* label;
    std::function<void(TrackRouteTest&, Actor*)> build;
    const char* part;
    float forward;
    float backward;
  };
  const Case cases[] = {
      {"chain",
       [](TrackRouteTest& t, Actor* root) {
         t.Part("A", root, 10), t.Part("B", root, 20), t.Part("C", root, 30);
         t.Link("A", "B"), t.Link("B", "C");
       },
       "B", 50.0f, 30.0f},
      {"two branches",
       [](TrackRouteTest& t, Actor* root) {
         t.Part("A", root, 10), t.Part("B", root, 300), t.Part("C", root, 200);
         t.Link("A", "B"), t.Link("A", "C");
       },
       "A", 210.0f, 10.0f},
      {"laps count", [](TrackRouteTest& t, Actor* root) { t.Part("A", root, 100, 3); }, "A", 300.0f, 300.0f},
      {"a part that never ends",
       [](TrackRouteTest& t, Actor* root) {
         t.Part("A", root, 10), t.Part("Z", root, 10, 0), t.Part("C", root, 10);
         t.Link("A", "Z"), t.Link("Z", "C");
       },
       "A", c_fUnreachable, 10.0f},
      {"a cycle with no way out",
       [](TrackRouteTest& t, Actor* root) {
         t.Part("A", root, 10), t.Part("B", root, 20);
         t.Link("A", "B"), t.Link("B", "A");
       },
       "A", c_fUnreachable, c_fUnreachable},
      {"a cycle with a way out",
       [](TrackRouteTest& t, Actor* root) {
         t.Part("A", root, 10), t.Part("B", root, 20), t.Part("C", root, 30);
         t.Link("A", "B"), t.Link("B", "A"), t.Link("B", "C");
       },
       "A", 60.0f, c_fUnreachable},
      {"a part following itself",
       [](TrackRouteTest& t, Actor* root) {
         t.Part("A", root, 10);
         t.Link("A", "A");
       },
       "A", c_fUnreachable, c_fUnreachable},
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    m_oParts.clear();
    Actor* root = MakeActor("Root" + std::to_string(row++));
    Add<Tz5AreaTrackPart>(root);
    c.build(*this, root);
    const Tz5TrackPart* part = m_oParts[c.part];
    EXPECT_FLOAT_EQ(GetShortestRouteLength(part, 0.0f, E_TRACK_SPLINE), c.forward);
    EXPECT_FLOAT_EQ(GetShortestRouteLengthBackward(part, 0.0f, E_TRACK_SPLINE), c.backward);
  }
}

TEST_F(TrackRouteTest, AnAreaStartsAtTheChildNobodyFollows) {
  Actor* stage = Area("Stage", nullptr)->GetOwner();
  Part("A", stage, 100), Part("B", stage, 50);
  Link("A", "B");
  EXPECT_EQ(FindStartPart(m_oParts["Stage"]), m_oParts["A"]);
  EXPECT_TRUE(IsStartPart(m_oParts["A"]));
  EXPECT_FALSE(IsStartPart(m_oParts["B"]));
  EXPECT_TRUE(IsStartPart(m_oParts["Stage"]));
  Array<Tz5TrackPart*> predecessors;
  GetPredecessors(m_oParts["B"], predecessors);
  ASSERT_EQ(predecessors.size(), 1);
  EXPECT_EQ(predecessors[0], m_oParts["A"]);

  // A free area walks only its spline parts.
  Tz5AreaTrackPart* free = Area("Free", nullptr);
  Part("S1", free->GetOwner(), 10), Area("Inner", free->GetOwner()), Part("S2", free->GetOwner(), 10);
  for (bool freeArea : {false, true}) {
    free->SetFreeArea(freeArea);
    Array<Tz5TrackPart*> children;
    GetChildParts(free, children);
    EXPECT_EQ(children.size(), freeArea ? 2 : 3);
  }
  Array<Tz5TrackPart*> none;
  GetChildParts(m_oParts["S1"], none);
  EXPECT_TRUE(none.empty());
}

TEST_F(TrackRouteTest, ARouteDistanceLandsOnAPartAndADistanceAlongIt) {
  struct Case {
    const char* label;
    std::function<void(TrackRouteTest&)> build;
    const char* start;  // the part the walk starts from (an area starts at its start part)
    float distance;
    const char* part;   // null: no part
    float along;
  };
  const Case cases[] = {
      {"laps of one part", [](TrackRouteTest& t) { t.Part("P", nullptr, 100, 3); }, "P", 250.0f, "P", 50.0f},
      {"before a lone part", [](TrackRouteTest& t) { t.Part("P", nullptr, 100, 3); }, "P", -10.0f, nullptr, 0.0f},
      {"the shorter of two routes",
       [](TrackRouteTest& t) {
         Actor* root = t.Area("Root", nullptr)->GetOwner();
         t.Part("A", root, 100), t.Part("B", root, 300), t.Part("C", root, 200);
         t.Link("A", "B"), t.Link("A", "C");
       },
       "A", 150.0f, "C", 50.0f},
      {"not into a part that never ends",
       [](TrackRouteTest& t) {
         Actor* root = t.Area("Root", nullptr)->GetOwner();
         t.Part("A", root, 100), t.Part("Z", root, 100, 0), t.Part("C", root, 50);
         t.Link("A", "Z"), t.Link("A", "C");
       },
       "A", 120.0f, "C", 20.0f},
      {"into the second part of an area",
       [](TrackRouteTest& t) {
         Actor* stage = t.Area("Stage", nullptr)->GetOwner();
         t.Part("Straight", stage, 100), t.Part("Arc", stage, 78.54f);
         t.Link("Straight", "Arc");
       },
       "Stage", 150.0f, "Arc", 50.0f},
      {"laps of an area",
       [](TrackRouteTest& t) {
         Actor* root = t.Area("Root", nullptr, 3)->GetOwner();
         t.Part("Lap", root, 1000);
       },
       "Root", 2100.0f, "Lap", 100.0f},
      {"back into the previous part",
       [](TrackRouteTest& t) {
         Actor* root = t.Area("Root", nullptr)->GetOwner();
         t.Part("A", root, 100), t.Part("B", root, 100);
         t.Link("A", "B");
       },
       "B", -30.0f, "A", 70.0f},
      {"round a cycle of parts",
       [](TrackRouteTest& t) {
         Actor* root = t.Area("Root", nullptr)->GetOwner();
         t.Part("A", root, 100), t.Part("B", root, 100);
         t.Link("A", "B"), t.Link("B", "A");
       },
       "A", 250.0f, "A", 50.0f},
      {"across a part of length 0",
       [](TrackRouteTest& t) {
         Actor* root = t.Area("Root", nullptr)->GetOwner();
         t.Part("A", root, 100), t.Part("Z", root, 0), t.Part("B", root, 100);
         t.Link("A", "Z"), t.Link("Z", "B");
       },
       "A", 150.0f, nullptr, 0.0f},
      {"round a cycle of parts of length 0",
       [](TrackRouteTest& t) {
         Actor* root = t.Area("Root", nullptr)->GetOwner();
         t.Part("A", root, 0), t.Part("B", root, 0);
         t.Link("A", "B"), t.Link("B", "A");
       },
       "A", 10.0f, nullptr, 0.0f},
      {"back across a part of length 0",
       [](TrackRouteTest& t) {
         Actor* root = t.Area("Root", nullptr)->GetOwner();
         t.Part("A", root, 100), t.Part("Z", root, 0), t.Part("B", root, 100);
         t.Link("A", "Z"), t.Link("Z", "B");
       },
       "B", -10.0f, nullptr, 0.0f},
  };
  Tz5SplineTrackPart* sentinel = MakeLengthPart("Sentinel", nullptr, 1.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    m_oParts.clear();
    c.build(*this);
    Tz5TrackPart* start = m_oParts[c.start];
    ResetPassCounts(start);
    if (start->AsSplineTrackPart() == nullptr) {
      // A walk from an area starts at its start part, in its first pass.
      ASSERT_NE(FindStartPart(start), nullptr);
    }
    LoggedLines().clear();
    Tz5SplineTrackPart* part = sentinel;
    float along = -1.0f;
    const bool found = LocateRouteDistance(start, c.distance, part, along);
    EXPECT_EQ(found, c.part != nullptr);
    EXPECT_EQ(NameOf(part), c.part != nullptr ? c.part : "(none)");
    if (c.part != nullptr) {
      EXPECT_NEAR(along, c.along, 0.01f);
    } else {
      EXPECT_EQ(along, -1.0f);
    }
    // A part of length 0 that the walk must cross ends it with a warning.
    const bool zeroLength = std::string(c.label).find("length 0") != std::string::npos;
    EXPECT_EQ(Logged(1, "cannot be crossed").size(), zeroLength ? 1u : 0u);
  }
}

TEST_F(TrackRouteTest, PassCountsFollowTheWalk) {
  Actor* root = Area("Root", nullptr, 3)->GetOwner();
  Tz5SplineTrackPart* lap = Part("Lap", root, 1000, 2);
  Tz5SplineTrackPart* part = nullptr;
  float along = 0.0f;
  ASSERT_TRUE(LocateRouteDistance(m_oParts["Root"], 4500.0f, part, along));
  EXPECT_EQ(part, lap);
  EXPECT_NEAR(along, 500.0f, 0.01f);
  EXPECT_EQ(m_oParts["Root"]->GetPassCount(), 2);
  EXPECT_EQ(lap->GetPassCount(), 0);

  // Back within the part: its passes go back one by one.
  lap->SetPassCount(1);
  ASSERT_TRUE(LocateRouteDistance(lap, -600.0f, part, along));
  EXPECT_EQ(part, lap);
  EXPECT_NEAR(along, 400.0f, 0.01f);
  EXPECT_EQ(lap->GetPassCount(), 0);

  lap->SetPassCount(1);
  ResetPassCounts(m_oParts["Root"]);
  EXPECT_EQ(lap->GetPassCount(), 0);
  EXPECT_EQ(m_oParts["Root"]->GetPassCount(), 2);
}

}  // namespace
}  // namespace Arvenne::Racing::Test
