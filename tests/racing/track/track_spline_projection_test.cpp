// Projections onto a racing spline within its outer borders, the borders
// around a distance, and the following of a moving position.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/racing/track/track_fixture.h"

namespace Arvenne::Racing::Test {
namespace {

using Math::Vector3;

class TrackSplineProjection : public TrackFixture {};

TEST_F(TrackSplineProjection, StraightAcceptsPositionsWithinItsBordersOnly) {
  Tz5CatmullSpline spline;
  BuildStraight(spline, 8.0f);
  ASSERT_NEAR(spline.GetDistance(), 100.0f, 0.1f);
  struct Case {
    Vector3 position;
    bool valid;
  };
  const Case cases[] = {
      {{50.0f, 7.9f, 0.0f}, true},  {{50.0f, -7.9f, 0.0f}, true},  {{50.0f, 8.1f, 0.0f}, false},
      {{50.0f, -8.1f, 0.0f}, false}, {{12.0f, 7.9f, 0.0f}, true}, {{88.0f, -8.1f, 0.0f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.position.x << ", " << c.position.y);
    Tz5SplineProjection projection;
    float distSq = -1.0f;
    spline.Project(projection, c.position, &distSq);
    EXPECT_EQ(projection.m_bValid, c.valid);
    if (c.valid) {
      EXPECT_NEAR(projection.m_fDistance, c.position.x, 0.1f);
      EXPECT_NEAR(distSq, c.position.y * c.position.y, 0.01f);
      EXPECT_GE(projection.m_iSegment, 0);
    } else {
      EXPECT_EQ(projection.m_iSegment, -1);
      EXPECT_EQ(distSq, -1.0f);  // untouched
    }
  }
}

TEST_F(TrackSplineProjection, ArcUsesTheLeftWidthInsideAndTheRightWidthOutside) {
  Tz5CatmullSpline spline;
  BuildArc(spline);
  ASSERT_NEAR(spline.GetDistance(), 78.54f, 0.1f);
  // Halfway between CP03 and CP04, 52.5 degrees along: the chord's middle
  // lies 50 cos(7.5°) = 49.57 m from the centre.
  const float midChord = c_fArcRadius * std::cos(7.5f * Math::c_fPi / 180.0f);
  ASSERT_NEAR(midChord, 49.57f, 0.01f);
  struct Case {
    const char* what;
    float radius;
    bool valid;
  };
  const Case cases[] = {
      {"11.9 m inside", midChord - 11.9f, true},
      {"12.1 m inside", midChord - 12.1f, false},
      {"5.9 m outside", midChord + 5.9f, true},
      {"6.1 m outside", midChord + 6.1f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tz5SplineProjection projection;
    spline.Project(projection, OnArc(52.5f, c.radius), nullptr);
    EXPECT_EQ(projection.m_bValid, c.valid);
    if (c.valid) {
      EXPECT_EQ(projection.m_iSegment, 3);
      EXPECT_NEAR(projection.m_fT, 0.5f, 0.01f);
      const float expected = 0.5f * (spline.GetCPDistance(3) + spline.GetCPDistance(4));
      EXPECT_NEAR(projection.m_fDistance, expected, 0.01f);
      EXPECT_NEAR(projection.m_fDistance, spline.GetDistance() * 52.5f / 90.0f, 0.2f);
    }
  }
}

TEST_F(TrackSplineProjection, WithoutBordersFifteenMetresEachSide) {
  Tz5CatmullSpline spline;
  BuildStraight(spline, 0.0f);
  Tz5SplineProjection projection;
  spline.Project(projection, {30.0f, 14.9f, 0.0f}, nullptr);
  EXPECT_TRUE(projection.m_bValid);
  spline.Project(projection, {30.0f, -15.1f, 0.0f}, nullptr);
  EXPECT_FALSE(projection.m_bValid);
}

TEST_F(TrackSplineProjection, RangesAreClampedAndAnEmptyRangeProjectsNothing) {
  Tz5CatmullSpline spline;
  BuildStraight(spline);
  const Vector3 p(52.0f, 2.0f, 0.0f);
  struct Case {
    int first, last;
    bool valid;
    int segment;
  };
  const Case cases[] = {
      {0, 4, true, 2},   {-7, 99, true, 2}, {2, 2, false, -1}, {4, 0, false, -1},
      {0, 2, true, 1},   {3, 4, false, -1}, {99, 99, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
    Tz5SplineProjection projection;
    spline.ProjectRange(projection, p, c.first, c.last, nullptr, false);
    EXPECT_EQ(projection.m_bValid, c.valid);
    EXPECT_EQ(projection.m_iSegment, c.segment);
  }
}

TEST_F(TrackSplineProjection, StopAtFirstMinimumKeepsTheFirstLocalMinimum) {
  // A hairpin: the position is near the first leg and nearer the return leg.
  Tz5CatmullSpline spline;
  Build(spline, {{0.0f, 0.0f, 0.0f}, {50.0f, 0.0f, 0.0f}, {100.0f, 0.0f, 0.0f}, {100.0f, 8.0f, 0.0f},
                 {50.0f, 8.0f, 0.0f}, {0.0f, 8.0f, 0.0f}});
  spline.Rebuild();
  const Vector3 p(10.0f, 5.0f, 0.0f);
  Tz5SplineProjection whole, first;
  spline.ProjectRange(whole, p, 0, spline.GetCpCount() - 1, nullptr, false);
  spline.ProjectRange(first, p, 0, spline.GetCpCount() - 1, nullptr, true);
  ASSERT_TRUE(whole.m_bValid);
  ASSERT_TRUE(first.m_bValid);
  EXPECT_EQ(whole.m_iSegment, 4);
  EXPECT_EQ(first.m_iSegment, 0);
}

TEST_F(TrackSplineProjection, SegmentProjectionsClampTheirIndexAndFollowAMovingPoint) {
  Tz5CatmullSpline spline;
  BuildStraight(spline);
  struct Case {
    int segment;
    float x;
    float distance;
  };
  const Case cases[] = {{-3, 10.0f, 10.0f}, {0, 10.0f, 10.0f}, {0, 40.0f, 25.0f},
                        {4, 40.0f, 100.0f}, {99, 40.0f, 100.0f}, {2, -5.0f, 50.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.segment);
    EXPECT_EQ(spline.ClampIndex(c.segment), c.segment < 0 ? 0 : (c.segment > 4 ? 4 : c.segment));
    float distSq = -1.0f;
    EXPECT_NEAR(spline.ProjectOnSegment({c.x, 3.0f, 0.0f}, c.segment, &distSq), c.distance, 0.1f);
    EXPECT_GE(distSq, 9.0f - 0.01f);
  }
  // A point moving forward is followed from the segment it was on.
  int segment = 0;
  for (float x : {10.0f, 30.0f, 60.0f, 99.0f, 40.0f}) {
    SCOPED_TRACE(x);
    const float r = spline.ProjectFromSegment({x, 1.0f, 0.0f}, segment);
    EXPECT_NEAR(r, x, 0.1f);
    EXPECT_EQ(segment, spline.GetLowerBoundCPIndex(r));
  }
}

TEST_F(TrackSplineProjection, OuterBordersAroundADistance) {
  // Borders on CP00 (8/8) and CP02 (4/2) of the straight; none on CP04.
  Tz5CatmullSpline spline;
  std::vector<GameServices::Actor*> actors = BuildStraight(spline, 0.0f);
  const Tz5TrackOuterBorders* a = AddOuterBorders(actors[0], 8.0f, 8.0f);
  const Tz5TrackOuterBorders* b = AddOuterBorders(actors[2], 4.0f, 2.0f);
  struct Case {
    float d;
    bool smooth;
    const Tz5TrackOuterBorders* previous;
    const Tz5TrackOuterBorders* next;
    int previousIndex, nextIndex;
    float factor;
  };
  const Case cases[] = {
      {25.0f, false, a, b, 0, 2, 0.5f},  {25.0f, true, a, b, 0, 2, 0.5f},   {12.5f, true, a, b, 0, 2, 0.1464f},
      {0.0f, false, a, a, 0, 0, 0.0f},   {-20.0f, true, a, a, 0, 0, 0.0f},  {50.0f, true, a, b, 0, 2, 1.0f},
      {60.0f, false, b, nullptr, 2, 3, 0.4f}, {90.0f, false, b, nullptr, 2, 3, 1.0f},
      {500.0f, true, b, nullptr, 2, 3, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.d << (c.smooth ? " smooth" : ""));
    const Tz5TrackOuterBorders* previous = nullptr;
    const Tz5TrackOuterBorders* next = nullptr;
    float factor = -1.0f;
    int previousIndex = -1, nextIndex = -1;
    spline.FindOuterBorders(c.d, &previous, &next, &factor, c.smooth, -1, &previousIndex, &nextIndex);
    EXPECT_EQ(previous, c.previous);
    EXPECT_EQ(next, c.next);
    EXPECT_EQ(previousIndex, c.previousIndex);
    EXPECT_EQ(nextIndex, c.nextIndex);
    EXPECT_NEAR(factor, c.factor, 0.001f);
  }
  // The widths halfway between the two: interpolated.
  const Tz5BorderOffset at = spline.GetOuterBordersAt(25.0f);
  EXPECT_NEAR(at.m_fLeft, 6.0f, 0.01f);
  EXPECT_NEAR(at.m_fRight, 5.0f, 0.01f);
}

TEST_F(TrackSplineProjection, OuterBordersFromASegmentHint) {
  Tz5CatmullSpline spline;
  std::vector<GameServices::Actor*> actors = BuildStraight(spline, 0.0f);
  const Tz5TrackOuterBorders* a = AddOuterBorders(actors[1], 8.0f, 8.0f);
  const Tz5TrackOuterBorders* b = AddOuterBorders(actors[3], 4.0f, 4.0f);
  const Tz5TrackOuterBorders* previous = nullptr;
  const Tz5TrackOuterBorders* next = nullptr;
  float factor = 0.0f;
  int previousIndex = -1, nextIndex = -1;
  // Searched outward from segment 2, then reused while they bracket the hint.
  spline.FindOuterBorders(50.0f, &previous, &next, &factor, false, 2, &previousIndex, &nextIndex);
  EXPECT_EQ(previous, a);
  EXPECT_EQ(next, b);
  EXPECT_EQ(previousIndex, 1);
  EXPECT_EQ(nextIndex, 3);
  EXPECT_NEAR(factor, 0.5f, 0.001f);
  spline.FindOuterBorders(62.5f, &previous, &next, &factor, false, 99, &previousIndex, &nextIndex);
  EXPECT_EQ(previous, b);  // the hint was past the bracket: searched again from the last point
  EXPECT_EQ(next, nullptr);
  EXPECT_EQ(nextIndex, 4);
  EXPECT_NEAR(factor, 0.0f, 0.001f);
}

TEST_F(TrackSplineProjection, NoOuterBordersAnywhere) {
  Tz5CatmullSpline spline;
  BuildStraight(spline, 0.0f);
  const Tz5TrackOuterBorders* previous = reinterpret_cast<const Tz5TrackOuterBorders*>(&spline);
  const Tz5TrackOuterBorders* next = previous;
  float factor = 0.7f;
  for (int hint : {-1, 0, 3}) {
    spline.FindOuterBorders(40.0f, &previous, &next, &factor, true, hint);
    EXPECT_EQ(previous, nullptr);
    EXPECT_EQ(next, nullptr);
    EXPECT_EQ(factor, 0.0f);
  }
}

}  // namespace
}  // namespace Arvenne::Racing::Test
