// Track parts: the stretch of a spline actor's children a part builds its
// spline from, the neighbours that shape its ends, the edits that rebuild it,
// and the lengths a part hands to its area.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/math/vector.h"
#include "racing/track/spline_track_part.h"
#include "racing/track/track_part.h"
#include "racing/track/track_spline.h"
#include "tests/racing/track/track_part_fixture.h"

namespace Arvenne::Racing::Test {
namespace {

using GameServices::Actor;

class TrackPartTest : public TrackPartFixture {
 protected:
  bool SetProperty(Core::MemberRegistry* object, const char* name, const char* text) {
    Core::MemberTraitsInterface* member = object->FindMember(StringId(name));
    return member != nullptr && member->FromString(Factory().GetSerializationContext(), object, String(text));
  }
  static std::string Name(const Actor* actor) { return actor != nullptr ? actor->GetName().c_str() : "(none)"; }
};

constexpr const char* c_szFewPoints = "A spline has less than 3 control points";

TEST_F(TrackPartTest, ThePartBuildsTheStretchOfChildrenItIsGiven) {
  struct Case {
    const char* label;
    bool reverse;
    const char* from;  // a child's name, "X" for an actor that is no child, null for none
    const char* to;
    std::vector<std::string> points;
    const char* previous;
    const char* next;
  };
  const Case cases[] = {
      {"whole", false, nullptr, nullptr, {"A", "B", "C", "D"}, "A", "D"},
      {"reversed", true, nullptr, nullptr, {"D", "C", "B", "A"}, "D", "A"},
      {"from B to C", false, "B", "C", {"B", "C"}, "A", "D"},
      {"from B reversed", true, "B", nullptr, {"B", "A"}, "C", "A"},
      {"to C", false, nullptr, "C", {"A", "B", "C"}, "A", "D"},
      {"from an actor outside", false, "X", nullptr, {}, "A", "D"},
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string suffix = std::to_string(row++);
    Actor* splineActor = MakeSplineActor("Spline" + suffix, {{0, 0, 0}, {30, 0, 0}, {60, 0, 0}, {90, 0, 0}},
                                         {"A", "B", "C", "D"});
    Actor* outside = MakeActor("X" + suffix, nullptr, {0, 50, 0});
    Tz5SplineTrackPart* part = MakeSplinePart("Part" + suffix, splineActor);
    const auto child = [&](const char* name) -> Actor* {
      if (name == nullptr) return nullptr;
      return std::string(name) == "X" ? outside : splineActor->FindChild(String(name));
    };
    LoggedLines().clear();
    part->SetReversed(c.reverse, E_TRACK_SPLINE);
    part->SetControlPoints(child(c.from), child(c.to), E_TRACK_SPLINE);

    EXPECT_EQ(PointNames(part->GetTrackSpline()), c.points);
    EXPECT_EQ(Name(part->GetPreviousNeighbour(E_TRACK_SPLINE)), c.previous);
    EXPECT_EQ(Name(part->GetNextNeighbour(E_TRACK_SPLINE)), c.next);

    // Fewer than 3 points: reported with the part's path at our file and
    // line, and the spline is built all the same.
    const std::vector<LoggedLine> reports = Logged(2, c_szFewPoints);
    ASSERT_EQ(reports.size(), c.points.size() < 3 ? 1u : 0u);
    if (reports.empty()) continue;
    const std::string path = part->GetOwner()->GetFullPath().c_str();
    EXPECT_EQ(reports[0].sMessage.rfind("[" + path + "]: ", 0), 0u) << reports[0].sMessage;
    EXPECT_EQ(reports[0].sFunction, "Tz5SplineTrackPart::UpdateSpline");
    EXPECT_NE(reports[0].sFile.find("racing/track/spline_track_part.cpp"), std::string::npos) << reports[0].sFile;
    EXPECT_GT(reports[0].iLine, 0);
    if (c.points.size() == 2) {
      EXPECT_NEAR(part->GetLength(E_TRACK_SPLINE), 30.0f, 0.1f);
    }
  }
}

TEST_F(TrackPartTest, ALoopTakesItsEndNeighboursFromOverTheEnds) {
  // P0 ... P5 round a circle, P5 placed on P0.
  std::vector<Math::Vector3> points;
  for (int i = 0; i < 5; ++i) {
    const float angle = float(i) * 2.0f * 3.14159265f / 5.0f;
    points.push_back({50.0f * std::cos(angle), 50.0f * std::sin(angle), 0.0f});
  }
  points.push_back(points.front());
  const std::vector<std::string> names = {"P0", "P1", "P2", "P3", "P4", "P5"};
  struct Case {
    bool loop;
    const char* previous;
    const char* next;
  };
  for (const Case& c : {Case{true, "P4", "P1"}, Case{false, "P0", "P5"}}) {
    SCOPED_TRACE(c.loop ? "loop" : "open");
    Actor* splineActor = MakeSplineActor(c.loop ? "Loop" : "Open", points, names);
    splineActor->GetComponent<Tz5TrackSpline>()->SetLoop(c.loop);
    Tz5SplineTrackPart* part = MakeSplinePart(c.loop ? "LoopPart" : "OpenPart", splineActor);
    EXPECT_EQ(PointNames(part->GetTrackSpline()), names);
    EXPECT_EQ(Name(part->GetPreviousNeighbour(E_TRACK_SPLINE)), c.previous);
    EXPECT_EQ(Name(part->GetNextNeighbour(E_TRACK_SPLINE)), c.next);
    EXPECT_EQ(part->GetSlot(E_TRACK_SPLINE)->m_bCachedLoop, c.loop);
  }
}

TEST_F(TrackPartTest, ChangingReverseRunsTheSameStretchTheOtherWay) {
  Actor* splineActor = MakeSplineActor("Spline", {{0, 0, 0}, {30, 0, 0}, {60, 0, 0}, {90, 0, 0}, {120, 0, 0}},
                                       {"A", "B", "C", "D", "E"});
  Tz5SplineTrackPart* part = MakeSplinePart("Part", splineActor);
  part->SetControlPoints(splineActor->FindChild(String("B")), splineActor->FindChild(String("D")), E_TRACK_SPLINE);
  ASSERT_EQ(PointNames(part->GetTrackSpline()), (std::vector<std::string>{"B", "C", "D"}));
  const float length = part->GetLength(E_TRACK_SPLINE);

  ASSERT_TRUE(SetProperty(part, "Reverse", "1"));
  EXPECT_EQ(Name(part->GetFromControlPoint(E_TRACK_SPLINE)), "D");
  EXPECT_EQ(Name(part->GetToControlPoint(E_TRACK_SPLINE)), "B");
  EXPECT_EQ(PointNames(part->GetTrackSpline()), (std::vector<std::string>{"D", "C", "B"}));
  EXPECT_NEAR(part->GetLength(E_TRACK_SPLINE), length, 0.01f);
}

TEST_F(TrackPartTest, SegmentsAtTheEndsStayWithinTheSpline) {
  struct Case {
    const char* label;
    bool withSpline;
    const char* property;
    const char* value;
    int otherEnd;
    int expectStart;
    int expectEnd;
  };
  const Case cases[] = {
      {"start 5 of 6 points", true, "Segments At Start", "5", 1, 4, 1},
      {"start 2 fits", true, "Segments At Start", "2", 1, 2, 1},
      {"start 0", true, "Segments At Start", "0", 1, 1, 1},
      {"end 9 with start 2", true, "Segments At End", "9", 2, 2, 3},
      {"end 1", true, "Segments At End", "1", 2, 2, 1},
      {"start without spline", false, "Segments At Start", "3", 1, 1, 1},
      {"end without spline", false, "Segments At End", "3", 1, 1, 1},
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string suffix = std::to_string(row++);
    Actor* splineActor = c.withSpline ? MakeSplineActor("Spline" + suffix, {{0, 0, 0},
                                                                             {20, 0, 0},
                                                                             {40, 0, 0},
                                                                             {60, 0, 0},
                                                                             {80, 0, 0},
                                                                             {100, 0, 0}})
                                      : nullptr;
    Tz5SplineTrackPart* part = MakeSplinePart("Part" + suffix, splineActor);
    const bool start = std::string(c.property) == "Segments At Start";
    ASSERT_TRUE(SetProperty(part, start ? "Segments At End" : "Segments At Start", std::to_string(c.otherEnd).c_str()));
    ASSERT_TRUE(SetProperty(part, c.property, c.value));
    EXPECT_EQ(part->GetSegmentsAtStart(), c.expectStart);
    EXPECT_EQ(part->GetSegmentsAtEnd(), c.expectEnd);
  }
}

TEST_F(TrackPartTest, EditingNextPartsKeepsOnlySiblingParts) {
  Actor* stage = MakeActor("Stage");
  Add<Tz5AreaTrackPart>(stage);
  Tz5SplineTrackPart* a = MakeLengthPart("A", stage, 10.0f);
  Tz5SplineTrackPart* b = MakeLengthPart("B", stage, 10.0f);
  Tz5SplineTrackPart* elsewhere = MakeLengthPart("C", MakeActor("Other"), 10.0f);
  a->AddNextPart(b);
  a->AddNextPart(elsewhere);
  ASSERT_EQ(a->ResolveNextPart(1), elsewhere);

  a->OnPropertyModified(StringId("Next Parts"), true);
  ASSERT_EQ(a->GetNextPartCount(), 2);
  EXPECT_EQ(a->ResolveNextPart(0), b);
  EXPECT_EQ(a->ResolveNextPart(1), nullptr);
  EXPECT_EQ(a->GetNextParts()[1]->GetUID(), 0u);
}

TEST_F(TrackPartTest, AnAreaIsAsLongAsItsShortestRouteAndFollowsItsChildren) {
  Actor* stage = MakeActor("Stage");
  Tz5AreaTrackPart* area = Add<Tz5AreaTrackPart>(stage);
  Tz5SplineTrackPart* a = MakeLengthPart("A", stage, 10.0f);
  Tz5SplineTrackPart* b = MakeLengthPart("B", stage, 20.0f);
  Tz5SplineTrackPart* c = MakeLengthPart("C", stage, 5.0f);
  MakeLengthPart("D", stage, 100.0f);
  a->AddNextPart(b);
  a->AddNextPart(c);
  area->UpdateLength(E_TRACK_SPLINE);
  EXPECT_FLOAT_EQ(area->GetLength(E_TRACK_SPLINE), 15.0f);

  // A child's new length or pass count reaches the area at once.
  a->SetLength(50.0f, E_TRACK_SPLINE);
  EXPECT_FLOAT_EQ(area->GetLength(E_TRACK_SPLINE), 55.0f);
  a->SetTimes(2);
  EXPECT_FLOAT_EQ(area->GetLength(E_TRACK_SPLINE), 100.0f);

  area->SetFreeNetwork(true);
  area->UpdateLength(E_TRACK_SPLINE);
  EXPECT_EQ(area->GetLength(E_TRACK_SPLINE), Math::c_fFloatMax);
}

TEST_F(TrackPartTest, AtStartAKindOfLengthZeroTakesTheTrackLength) {
  Actor* splineActor = MakeSplineActor("Spline", {{0, 0, 0}, {25, 0, 0}, {50, 0, 0}});
  struct Case {
    const char* label;
    bool withSpline;
    float expected;
  };
  for (const Case& c : {Case{"spline part", true, 50.0f}, Case{"length only", false, 40.0f}}) {
    SCOPED_TRACE(c.label);
    Tz5SplineTrackPart* part = MakeSplinePart(std::string("Part ") + c.label, c.withSpline ? splineActor : nullptr);
    if (!c.withSpline) part->SetLength(40.0f, E_TRACK_SPLINE);
    ASSERT_EQ(part->ComponentStart(m_oContext), 0);
    for (int kind = 0; kind < E_TRACK_SPLINE_KIND_COUNT; ++kind)
      EXPECT_NEAR(part->GetLength(kind), c.expected, 0.1f) << kind;
  }
}

TEST_F(TrackPartTest, RoadNormalsReadAndWriteAsText) {
  Tz5SplineTrackPart* part = MakeSplinePart("Part", nullptr);
  Core::MemberTraitsInterface* normals = part->FindMember(StringId("Road Normals"));
  ASSERT_NE(normals, nullptr);
  ASSERT_TRUE(normals->FromString(Factory().GetSerializationContext(), part, String("0;0;1,0;0.6;0.8")));
  ASSERT_EQ(part->GetRoadNormals().size(), 2);
  EXPECT_FLOAT_EQ(part->GetRoadNormals()[1].y, 0.6f);
  String text;
  ASSERT_TRUE(normals->ToString(Factory().GetSerializationContext(), part, &text));
  EXPECT_NE(std::string(text.c_str()).find("0.6"), std::string::npos) << text.c_str();
}

}  // namespace
}  // namespace Arvenne::Racing::Test
