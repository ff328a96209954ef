// The spline itself: curve formulas, handles, the distance table and length,
// distance and frame queries, lower bounds, projections, index checks and
// copies.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/assertion.h"
#include "engine/core/log.h"
#include "engine/gameservices/spline/catmull_spline.h"
#include "tests/engine/gameservices/spline/spline_fixtures.h"
#include "tests/support/log_capture.h"

namespace {

using namespace SplineTest;

// ---- curve formulas ----------------------------------------------------------------

struct FormulaCase {
  float p0, p1, p2, p3, t;
};

// Values whose sums round differently in another order.
const FormulaCase c_aFormulaCases[] = {
    {0.1f, 1.7f, -3.3f, 12.9f, 0.37f}, {1e4f, 3.3f, 0.003f, -7.1f, 0.91f}, {-2.5f, 0.2f, 0.7f, 1.3f, 0.13f},
    {5.0f, 5.0f, 5.0f, 5.0f, 0.5f},    {0.3f, -0.3f, 0.6f, 9.2f, 1.0f},    {7.7f, 1.1f, 2.2f, 3.3f, 0.0f},
};

TEST(CatmullSplineFormulas, CatmullInterpolateFollowsItsTermOrder) {
  for (const FormulaCase& c : c_aFormulaCases) {
    const float t2 = c.t * c.t, t3 = t2 * c.t;
    const float a = ((c.p0 + c.p0) - 5.0f * c.p1 + 4.0f * c.p2 - c.p3) * t2;
    const float b = (c.p2 - c.p0) * c.t + (c.p1 + c.p1);
    const float cc = ((3.0f * c.p1 - c.p0) - 3.0f * c.p2 + c.p3) * t3;
    EXPECT_EQ(CatmullSpline::CatmullInterpolate(c.p0, c.p1, c.p2, c.p3, c.t), ((a + b) + cc) * 0.5f) << c.t;
  }
}

TEST(CatmullSplineFormulas, CatmullInterpolatePassesThroughTheInnerPoints) {
  for (const FormulaCase& c : c_aFormulaCases) {
    EXPECT_FLOAT_EQ(CatmullSpline::CatmullInterpolate(c.p0, c.p1, c.p2, c.p3, 0.0f), c.p1);
    EXPECT_NEAR(CatmullSpline::CatmullInterpolate(c.p0, c.p1, c.p2, c.p3, 1.0f), c.p2,
                1e-6f * (std::fabs(c.p0) + std::fabs(c.p3) + 1.0f));
  }
  for (float t : {0.0f, 0.25f, 0.5f, 0.9f, 1.0f}) EXPECT_FLOAT_EQ(CatmullSpline::CatmullInterpolate(4, 4, 4, 4, t), 4);
}

TEST(CatmullSplineFormulas, CatmullRomIsCatmullInterpolatePerComponentWithTFirst) {
  const Vector3 p0(0.1f, 5.0f, -2.0f), p1(1.7f, 4.0f, 0.2f), p2(-3.3f, 3.0f, 0.7f), p3(12.9f, 1.0f, 1.3f);
  for (float t : {0.0f, 0.37f, 0.5f, 1.0f}) {
    const Vector3 r = CatmullSpline::CatmullRom(t, p0, p1, p2, p3);
    EXPECT_EQ(r.x, CatmullSpline::CatmullInterpolate(p0.x, p1.x, p2.x, p3.x, t));
    EXPECT_EQ(r.y, CatmullSpline::CatmullInterpolate(p0.y, p1.y, p2.y, p3.y, t));
    EXPECT_EQ(r.z, CatmullSpline::CatmullInterpolate(p0.z, p1.z, p2.z, p3.z, t));
  }
}

TEST(CatmullSplineFormulas, BezierCubicFollowsItsTermOrderAndEndsOnTheOuterPoints) {
  for (const FormulaCase& c : c_aFormulaCases) {
    const Vector3 p0(c.p0, c.p1, 1), p1(c.p1, c.p2, 2), p2(c.p2, c.p3, 3), p3(c.p3, c.p0, 4);
    const float s = 1.0f - c.t, s2 = s * s, s3 = s2 * s, t2 = c.t * c.t, t3 = t2 * c.t;
    const Vector3 r = CatmullSpline::BezierCubic(p0, p1, p2, p3, c.t);
    for (int k = 0; k < 3; ++k) {
      const float expected = (((3.0f * p1[k]) * s2) * c.t + s3 * p0[k]) + ((3.0f * p2[k]) * s) * t2 + t3 * p3[k];
      EXPECT_EQ(r[k], expected) << c.t << " component " << k;
    }
    const Vector3 d = CatmullSpline::BezierCubicDirection(p0, p1, p2, p3, c.t);
    for (int k = 0; k < 3; ++k) {
      const float expected =
          (((p2[k] - p1[k]) * 3.0f) * 2.0f) * s * c.t + ((p1[k] - p0[k]) * 3.0f) * s2 + ((p3[k] - p2[k]) * 3.0f) * t2;
      EXPECT_EQ(d[k], expected) << c.t << " component " << k;
    }
  }
  const Vector3 p0(1, 2, 3), p1(4, -1, 0), p2(7, 7, 2), p3(-2, 5, 9);
  EXPECT_TRUE(Near(CatmullSpline::BezierCubic(p0, p1, p2, p3, 0.0f), p0, 0.0f));
  EXPECT_TRUE(Near(CatmullSpline::BezierCubic(p0, p1, p2, p3, 1.0f), p3, 0.0f));
  EXPECT_TRUE(Near(CatmullSpline::BezierCubicDirection(p0, p1, p2, p3, 0.0f), (p1 - p0) * 3.0f, 0.0f));
  EXPECT_TRUE(Near(CatmullSpline::BezierCubicDirection(p0, p1, p2, p3, 1.0f), (p3 - p2) * 3.0f, 0.0f));
}

// ---- counts, anchors, handles ------------------------------------------------------------

TEST(CatmullSpline, SegmentCountAndAnchorFlags) {
  CatmullSpline spline;
  for (int i = 0; i < 5; ++i) spline.AddCp(Vector3(static_cast<float>(i) * 10.0f, 0, 0));
  EXPECT_EQ(spline.GetCpCountWithClosed(), 4);
  spline.SetClosed(true);
  EXPECT_EQ(spline.GetCpCountWithClosed(), 5);

  struct Case {
    bool start, end;
    int index;
    bool isStart, isEnd;
  };
  const Case cases[] = {
      {false, false, 0, false, false}, {false, false, 4, false, false}, {true, false, 0, true, false},
      {true, false, 4, false, false},  {false, true, 4, false, true},   {false, true, 0, false, false},
      {true, true, 3, false, false},
  };
  for (const Case& c : cases) {
    spline.RemoveStartAnchor();
    spline.RemoveEndAnchor();
    if (c.start) spline.AddStartAnchor(Arvenne::Math::M_MATRIX34_IDENTITY);
    if (c.end) spline.AddEndAnchor(Arvenne::Math::M_MATRIX34_IDENTITY);
    EXPECT_EQ(spline.IsStartAnchor(c.index), c.isStart) << c.index;
    EXPECT_EQ(spline.IsEndAnchor(c.index), c.isEnd) << c.index;
  }
}

TEST(CatmullSpline, HandlesOfTheBuildingEdgeCases) {
  struct Case {
    const char* name;
    bool closed;
    std::vector<Vector3> points;
    std::vector<float> corners;
    int startAnchor;  // 0 none, 1 identity (Y = +Y)
    int endAnchor;
    int index;
    Vector3 in, out;
  };
  const Case cases[] = {
      // Two points, open: handles on the chord a sixth from their point.
      {"two open, first", false, {{0, 0, 0}, {12, 0, 0}}, {0, 0}, 0, 0, 0, {-2, 0, 0}, {2, 0, 0}},
      {"two open, last", false, {{0, 0, 0}, {12, 0, 0}}, {0, 0}, 0, 0, 1, {10, 0, 0}, {14, 0, 0}},
      // Two points, closed: both neighbours are the other point.
      {"two closed", true, {{0, 0, 0}, {12, 0, 0}}, {0, 0}, 0, 0, 0, {0, 0, 0}, {0, 0, 0}},
      {"two closed, last", true, {{0, 0, 0}, {12, 0, 0}}, {0, 0}, 0, 0, 1, {12, 0, 0}, {12, 0, 0}},
      // A middle corner of 1: a third along the chords to the neighbours.
      {"corner middle", false, {{0, 0, 0}, {9, 0, 0}, {9, 9, 0}}, {1, 1, 1}, 0, 0, 1, {6, 0, 0}, {9, 3, 0}},
      // The ends of an open spline are never corner-blended.
      {"corner end", false, {{0, 0, 0}, {9, 0, 0}, {9, 9, 0}}, {1, 1, 1}, 0, 0, 0, {-1.5f, 0, 0}, {1.5f, 0, 0}},
      // Start anchor: a third of the first chord along its Y axis.
      {"start anchor", false, {{0, 0, 0}, {9, 0, 0}}, {0, 0}, 1, 0, 0, {0, -3, 0}, {0, 3, 0}},
      // End anchor: the curve arrives moving along -Y.
      {"end anchor", false, {{0, 0, 0}, {9, 0, 0}}, {0, 0}, 0, 1, 1, {9, 3, 0}, {9, -3, 0}},
  };
  for (const Case& c : cases) {
    CatmullSpline spline;
    spline.SetClosed(c.closed);
    for (size_t i = 0; i < c.points.size(); ++i) spline.AddCp(c.points[i], c.corners[i]);
    if (c.startAnchor) spline.AddStartAnchor(Arvenne::Math::M_MATRIX34_IDENTITY);
    if (c.endAnchor) spline.AddEndAnchor(Arvenne::Math::M_MATRIX34_IDENTITY);
    spline.Rebuild();
    const CatmullSpline::CPData& cp = spline.GetCPData(c.index);
    EXPECT_TRUE(Near(cp.m_vInControl, c.in, 1e-5f)) << c.name;
    EXPECT_TRUE(Near(cp.m_vOutControl, c.out, 1e-5f)) << c.name;
  }
}

TEST(CatmullSpline, EndAnchorMakesTheCurveArriveAlongMinusY) {
  CatmullSpline spline;
  spline.AddCp({0, 0, 0});
  spline.AddCp({9, 0, 0});
  spline.AddEndAnchor(Arvenne::Math::M_MATRIX34_IDENTITY);
  spline.Rebuild();
  Vector3 dir;
  spline.GetLocalPosDirAtDistance(0, spline.GetDistance() - 0.001f, nullptr, &dir);
  EXPECT_TRUE(Near(dir, {0, -1, 0}, 0.01f));
}

TEST(CatmullSpline, TwoPointsClosedMakeTwoStraightSegments) {
  CatmullSpline spline;
  Build(spline, {{0, 0, 0}, {12, 0, 0}}, true);
  EXPECT_NEAR(spline.GetDistance(), 24.0f, 0.01f);
  for (float d = 0.0f; d < 24.0f; d += 0.7f) {
    Vector3 pos;
    spline.GetLocalPosDirAtDistance(0, d, &pos);
    EXPECT_NEAR(pos.y, 0.0f, 1e-5f) << d;
    EXPECT_NEAR(pos.x, d <= 12.0f ? d : 24.0f - d, 0.11f) << d;
  }
}

// A spline that answers points of its own before its first and after its
// last point, as a spline chained to its neighbours does.
class ChainedSpline : public CatmullSpline {
 public:
  Vector4 m_vBefore{-10, 6, 0, 0};
  Vector4 m_vAfter{30, 6, 0, 0};

  const Vector4* GetLocalCPSimd(int i) const override {
    if (GetCpCount() > 0 && i < 0) return &m_vBefore;
    if (GetCpCount() > 0 && i >= GetCpCount()) return &m_vAfter;
    return CatmullSpline::GetLocalCPSimd(i);
  }
};

TEST(CatmullSpline, OwnPointsBeyondTheEndsShapeTheEnds) {
  ChainedSpline chained;
  CatmullSpline plain;
  for (CatmullSpline* s : {static_cast<CatmullSpline*>(&chained), &plain}) {
    for (int i = 0; i < 3; ++i) s->AddCp(Vector3(10.0f * static_cast<float>(i), 0, 0));
    s->Rebuild();
  }
  struct Case {
    const char* name;
    const CatmullSpline* spline;
    int index;
    Vector3 in, out;
  };
  const float sixth = 20.0f / 6.0f;
  const Case cases[] = {
      {"chained start: (P1 - before) / 6", &chained, 0, {-sixth, 1, 0}, {sixth, -1, 0}},
      {"chained end: (after - P1) / 6", &chained, 2, {20 - sixth, -1, 0}, {20 + sixth, 1, 0}},
      {"inner point unchanged", &chained, 1, {10 - sixth, 0, 0}, {10 + sixth, 0, 0}},
      {"plain start: clamped", &plain, 0, {-10.0f / 6.0f, 0, 0}, {10.0f / 6.0f, 0, 0}},
  };
  for (const Case& c : cases) {
    const CatmullSpline::CPData& cp = c.spline->GetCPData(c.index);
    EXPECT_TRUE(Near(cp.m_vInControl, c.in, 1e-5f)) << c.name;
    EXPECT_TRUE(Near(cp.m_vOutControl, c.out, 1e-5f)) << c.name;
  }

  // The iterators see the same neighbours: the end segments have distinct
  // outer points, so their whole length gives relevant curvature records.
  CatmullSpline::Iterator first(&chained, 0), last(&chained, 1);
  EXPECT_TRUE(first.AllPointsAreDistinct());
  EXPECT_TRUE(last.AllPointsAreDistinct());
  first.MoveStep(0.25f);
  last.MoveStep(0.75f);
  EXPECT_TRUE(first.CurvInfosAreRelevant());
  EXPECT_TRUE(last.CurvInfosAreRelevant());
  Vector3 dir;
  chained.GetLocalPosDirAtDistance(0, 0.0f, nullptr, &dir);
  EXPECT_TRUE(Near(dir, Vector3(sixth, -1, 0).GetNormalized(), 1e-3f));
  EXPECT_FALSE(chained.IsMalformed());
}

// ---- straight and arc ------------------------------------------------------------------------

TEST(CatmullSpline, StraightDistancesLengthAndFrame) {
  CatmullSpline spline;
  BuildStraight(spline);
  EXPECT_FALSE(spline.IsMalformed());
  EXPECT_NEAR(spline.GetDistance(), 100.0f, 0.01f);
  ASSERT_EQ(spline.GetCPDistances().size(), 5);
  for (int k = 0; k < 5; ++k) {
    EXPECT_GE(spline.GetCPDistance(k), 25.0f * static_cast<float>(k) - 1e-4f) << k;
    EXPECT_LE(spline.GetCPDistance(k), 25.0f * static_cast<float>(k) + 0.1f) << k;
  }
  Matrix34 frame;
  spline.GetMatrixAtDistance(60.0f, &frame, true, true);
  EXPECT_TRUE(Near(frame.GetTranslation(), {60, 0, 0}, 0.1f));
  EXPECT_TRUE(Near(frame.GetJ(), {1, 0, 0}, 1e-5f));
  EXPECT_TRUE(Near(frame.GetI(), {0, -1, 0}, 1e-5f));
  EXPECT_TRUE(Near(frame.GetK(), {0, 0, 1}, 1e-5f));
}

TEST(CatmullSpline, OpenSplineTableRunsFromZeroToTheLength) {
  CatmullSpline spline;
  BuildArc(spline);
  const int n = spline.GetCpCount();
  EXPECT_EQ(spline.GetCPDistance(0), 0.0f);
  EXPECT_EQ(spline.GetCPDistance(n - 1), spline.GetDistance());
  for (int k = 1; k < n; ++k) EXPECT_LE(spline.GetCPDistance(k - 1), spline.GetCPDistance(k));
  // One record per segment start but the first; none for the last point.
  EXPECT_EQ(spline.GetCurvatureInfosCount(), n - 2);
}

TEST(CatmullSpline, ArcLengthAndControlPointDistances) {
  CatmullSpline spline;
  BuildArc(spline);
  EXPECT_NEAR(spline.GetDistance(), 78.54f, 0.1f);
  for (int k = 0; k < 7; ++k) EXPECT_NEAR(spline.GetCPDistance(k), 13.09f * static_cast<float>(k), 0.1f) << k;
}

TEST(CatmullSpline, ArcPointsProjectToTheirArcLength) {
  CatmullSpline spline;
  BuildArc(spline);
  for (float phi : {0.0f, 0.1f, 0.3f, 0.5f, 0.7f, 0.9f, 1.1f, 1.3f, 1.5f, c_fPi / 2.0f}) {
    const CatmullSpline::SplinePosition at = spline.GetPositionOnSpline(ArcPoint(phi));
    ASSERT_TRUE(at.m_bValid);
    EXPECT_NEAR(at.m_fDistance, c_fArcRadius * phi, 0.1f) << phi;
  }
}

TEST(CatmullSpline, ArcInnerSegmentsFollowTheCircle) {
  CatmullSpline spline;
  BuildArc(spline);
  for (float d = spline.GetCPDistance(1); d <= spline.GetCPDistance(5); d += 0.5f) {
    Vector3 pos, dir;
    CurvatureInfos infos;
    spline.GetLocalPosDirAtDistance(0, d, &pos, &dir, nullptr, nullptr, &infos);
    EXPECT_NEAR(pos.Length(), c_fArcRadius, 0.01f) << d;
    const float angle = std::atan2(pos.y, pos.x);
    const Vector3 tangent(-std::sin(angle), std::cos(angle), 0.0f);
    EXPECT_GE(dir.Dot(tangent), std::cos(c_fPi / 180.0f)) << d;
    EXPECT_NEAR(infos.m_fRadius, c_fArcRadius, 3.0f) << d;
    EXPECT_TRUE(infos.m_bBankInward);
  }
}

// ---- distance queries ------------------------------------------------------------------------

TEST(CatmullSpline, ClosedSplineWrapsRequestedDistances) {
  CatmullSpline spline;
  Build(spline, {{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0}}, true);
  const float length = spline.GetDistance();
  ASSERT_GT(length, 60.0f);
  struct Case {
    float asked, same;
  };
  const Case cases[] = {{-1.0f, length - 1.0f}, {length + 1.0f, 1.0f}, {-length - 3.0f, length - 3.0f},
                        {5.0f * length + 2.5f, 2.5f}, {1e9f, std::fmod(1e9f, length)}};
  for (const Case& c : cases) {
    Vector3 a, b;
    spline.GetLocalPosDirAtDistance(0, c.asked, &a);
    spline.GetLocalPosDirAtDistance(0, c.same, &b);
    EXPECT_TRUE(Near(a, b, 1e-3f)) << c.asked;
  }
}

TEST(CatmullSpline, OpenSplineStopsQueriesAtItsEnds) {
  CatmullSpline spline;
  BuildStraight(spline);
  Vector3 pos;
  spline.GetLocalPosDirAtDistance(0, -10.0f, &pos);
  EXPECT_TRUE(Near(pos, {0, 0, 0}, 1e-5f));
  spline.GetLocalPosDirAtDistance(0, 500.0f, &pos);
  EXPECT_TRUE(Near(pos, {100, 0, 0}, 1e-3f));
}

TEST(CatmullSpline, QueryAtAControlPointGivesTheResetFrame) {
  CatmullSpline spline;
  Arvenne::Math::Matrix34 anchor(Arvenne::Math::M_MATRIX34_IDENTITY);
  anchor.SetJ({0, 0.6f, 0.8f});
  anchor.SetK({0, -0.8f, 0.6f});
  spline.AddCp({0, 0, 0});
  spline.AddCp({10, 0, 0});
  spline.AddStartAnchor(anchor);
  spline.Rebuild();
  Vector3 pos, dir, up;
  spline.GetLocalPosDirAtDistance(0, 0.0f, &pos, &dir, &up);
  EXPECT_TRUE(Near(pos, {0, 0, 0}, 0.0f));
  EXPECT_TRUE(Near(dir, {0, 0.6f, 0.8f}, 1e-6f));
  EXPECT_TRUE(Near(up, {0, -0.8f, 0.6f}, 1e-6f));
}

TEST(CatmullSpline, WorldFormsAddTheWorldTransform) {
  CatmullSpline spline;
  spline.SetWorldTransform({1000, 0, 5});
  for (int i = 0; i < 5; ++i) spline.AddCp(Vector3(1000.0f + 25.0f * static_cast<float>(i), 0, 5));
  spline.Rebuild();
  EXPECT_TRUE(Near(spline.GetLocalCP(1), {25, 0, 0}, 0.0f));
  EXPECT_TRUE(Near(spline.GetCP(1), {1025, 0, 5}, 0.0f));

  Vector3 local, world;
  CurvatureInfos infos;
  spline.GetLocalPosDirAtDistance(0, 30.0f, &local);
  spline.GetPosDirAtDistance(30.0f, &world, nullptr, nullptr, nullptr, &infos);
  EXPECT_TRUE(Near(world, local + Vector3(1000, 0, 5), 1e-3f));
  EXPECT_TRUE(Near(infos.m_vPosition, world, 1e-3f));

  Matrix34 frame;
  spline.GetMatrixAtDistance(30.0f, &frame, true, true);
  EXPECT_TRUE(Near(frame.GetTranslation(), world, 1e-3f));

  spline.OnShift({1000, 0, 0});
  EXPECT_TRUE(Near(spline.GetCP(1), {25, 0, 5}, 0.0f));
  EXPECT_TRUE(Near(spline.GetEndCp(), {100, 0, 5}, 0.0f));
}

TEST(CatmullSpline, CacheIteratorHoldsTheStartOfTheWalk) {
  CatmullSpline spline;
  BuildStraight(spline);
  CatmullSpline::FixedStepIterator cache;
  Vector3 a, b;
  spline.GetLocalPosDirAtDistance(1, 30.0f, &a, nullptr, nullptr, nullptr, nullptr, &cache);
  EXPECT_TRUE(cache.IsValid());
  EXPECT_EQ(cache.GetCurrentIndex(), 1);
  EXPECT_NEAR(cache.GetCurrentDistance(), spline.GetCPDistance(1), 1e-6f);
  spline.GetLocalPosDirAtDistance(1, 40.0f, &b, nullptr, nullptr, nullptr, nullptr, &cache);
  EXPECT_NEAR(a.x, 30.0f, 0.1f);
  EXPECT_NEAR(b.x, 40.0f, 0.1f);

  // A cache that belongs to another spline is not continued.
  CatmullSpline other;
  Build(other, {{0, 0, 0}, {0, 100, 0}});
  spline.GetLocalPosDirAtDistance(1, 45.0f, &b, nullptr, nullptr, nullptr, nullptr, &cache);
  other.GetLocalPosDirAtDistance(0, 50.0f, &b, nullptr, nullptr, nullptr, nullptr, &cache);
  EXPECT_TRUE(Near(b, {0, 50, 0}, 0.1f));
}

// ---- frames ----------------------------------------------------------------------------------

TEST(CatmullSpline, FrameKinds) {
  CatmullSpline spline;
  Build(spline, {{0, 0, 0}, {10, 0, 5}, {20, 0, 10}});
  const Vector3 slope = Vector3(2, 0, 1) / std::sqrt(5.0f);

  Matrix34 flat, solid, loose;
  spline.GetLocalMatrixAtDistance(5.0f, &flat, false, true);
  spline.GetLocalMatrixAtDistance(5.0f, &solid, true, true);
  spline.GetLocalMatrixAtDistance(5.0f, &loose, true, false);

  EXPECT_TRUE(Near(flat.GetJ(), {1, 0, 0}, 1e-4f));
  EXPECT_TRUE(Near(flat.GetI(), {0, -1, 0}, 1e-4f));
  EXPECT_TRUE(Near(flat.GetK(), {0, 0, 1}, 1e-6f));

  EXPECT_TRUE(Near(solid.GetJ(), slope, 1e-3f));
  EXPECT_TRUE(Near(solid.GetI(), {0, -1, 0}, 1e-3f));
  EXPECT_TRUE(Near(solid.GetK(), solid.GetI().Cross(solid.GetJ()), 1e-5f));
  EXPECT_NEAR(solid.GetK().Length(), 1.0f, 1e-5f);

  // Not orthonormal: X = Y × up keeps the length of the level direction.
  EXPECT_NEAR(loose.GetI().Length(), 2.0f / std::sqrt(5.0f), 1e-3f);
  EXPECT_TRUE(Near(loose.GetK(), loose.GetI().Cross(loose.GetJ()), 1e-5f));
}

TEST(CatmullSpline, VerticalDirectionsLogMalformedAndUseX) {
  struct Case {
    const char* name;
    Vector3 from, to;
    bool threeD;
  };
  const Case cases[] = {
      {"up, along the up vector", {0, 0, 0}, {0, 0, 20}, true},
      {"down, parallel to the up vector", {0, 0, 20}, {0, 0, 0}, true},
      {"up, flat", {0, 0, 0}, {0, 0, 20}, false},
  };
  for (const Case& c : cases) {
    CatmullSpline spline;
    Build(spline, {c.from, (c.from + c.to) * 0.5f, c.to});
    LogCapture log;
    Matrix34 frame;
    spline.GetLocalMatrixAtDistance(5.0f, &frame, c.threeD, true);
    EXPECT_EQ(CountOccurrences(log.Take(), "Spline malformed"), 1) << c.name;
    EXPECT_TRUE(frame.IsValid()) << c.name;
    EXPECT_TRUE(Near(frame.GetJ(), {1, 0, 0}, 1e-6f)) << c.name;
    EXPECT_TRUE(Near(frame.GetI(), {0, -1, 0}, 1e-6f)) << c.name;
  }
}

TEST(CatmullSpline, FramesOfSplinesWithoutSegmentsAreIdentityAtTheOrigin) {
  CatmullSpline spline;
  spline.SetWorldTransform({5, 6, 7});
  spline.AddCp({5, 6, 7});
  spline.Rebuild();
  Matrix34 local, world;
  spline.GetLocalMatrixAtDistance(3.0f, &local, true, true);
  spline.GetMatrixAtDistance(3.0f, &world, false, false);
  EXPECT_TRUE(local.Equals(Arvenne::Math::M_MATRIX34_IDENTITY, 0.0f));
  EXPECT_TRUE(world.Equals(Matrix34(5, 6, 7), 0.0f));

  Vector3 pos(9, 9, 9);
  spline.GetPosDirAtDistance(3.0f, &pos);
  EXPECT_TRUE(Near(pos, {9, 9, 9}, 0.0f));
}

TEST(CatmullSpline, ControlPointFramesPointAlongTheirHandles) {
  // Far from the local origin, so that an axis taken from the handle's
  // absolute position would show.
  CatmullSpline spline;
  Build(spline, {{0, 100, 0}, {25, 100, 0}, {50, 100, 0}, {75, 100, 0}});
  const Matrix34 out = spline.GetCPMatrix(2, true);
  EXPECT_TRUE(Near(out.GetTranslation(), {50, 100, 0}, 0.0f));
  EXPECT_TRUE(Near(out.GetJ(), {1, 0, 0}, 1e-6f));
  EXPECT_TRUE(Near(out.GetI(), {0, -1, 0}, 1e-6f));
  EXPECT_TRUE(Near(out.GetK(), {0, 0, 1}, 1e-6f));
  // The incoming handle lies behind the point.
  const Matrix34 in = spline.GetCPMatrix(2, false);
  EXPECT_TRUE(Near(in.GetJ(), {-1, 0, 0}, 1e-6f));
  EXPECT_TRUE(Near(in.GetI(), {0, 1, 0}, 1e-6f));
  // Moving the whole curve moves the frames without turning them.
  CatmullSpline moved;
  Build(moved, {{0, -40, 7}, {25, -40, 7}, {50, -40, 7}, {75, -40, 7}});
  const Matrix34 shifted = moved.GetCPMatrix(2, true);
  for (int axis = 0; axis < 3; ++axis) EXPECT_TRUE(Near(shifted.GetVector(axis), out.GetVector(axis), 1e-6f));
  // A segment's frames are those of its two points.
  const CatmullSpline::Iterator it(&spline, 1);
  EXPECT_TRUE(it.GetStartMatrix().Equals(spline.GetCPMatrix(1, true), 0.0f));
  EXPECT_TRUE(it.GetEndMatrix().Equals(spline.GetCPMatrix(2, false), 0.0f));
}

// ---- lower bound -------------------------------------------------------------------------------

TEST(CatmullSpline, LowerBoundCases) {
  CatmullSpline spline;
  BuildStraight(spline);
  const float d2 = spline.GetCPDistance(2);
  struct Case {
    int hint;  // -2: the form without hint
    float d;
    int expected;
  };
  const Case cases[] = {
      {-2, d2, 1},       {2, d2, 2},          {-2, 0.0f, 0},     {-2, -5.0f, 0},    {-2, 1000.0f, 3},
      {-2, d2 + 0.01f, 2}, {-2, 10.0f, 0},    {4, 10.0f, 0},     {-1, 60.0f, 2},    {9, 60.0f, 2},
      {0, 1000.0f, 3},   {3, spline.GetDistance(), 3}, {-2, NAN, 0}, {1, NAN, 0},
  };
  for (const Case& c : cases) {
    const int got = c.hint == -2 ? spline.GetLowerBoundCPIndex(c.d) : spline.GetLowerBoundCPIndex(c.hint, c.d);
    EXPECT_EQ(got, c.expected) << "hint " << c.hint << " distance " << c.d;
  }
}

// ---- projections -----------------------------------------------------------------------------

TEST(CatmullSpline, ProjectionCases) {
  CatmullSpline open;
  BuildStraight(open);
  CatmullSpline closed;
  Build(closed, {{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0}}, true);
  const float budgetOne = 1.0f;
  const float unlimited = Arvenne::Math::c_fFloatMax;

  struct Case {
    const char* name;
    const CatmullSpline* spline;
    Vector3 p;
    const float* budget;
    unsigned first, last;
    int index;
    float ratio, distSq;
  };
  const Case cases[] = {
      {"on the chord", &open, {60, 0, 0}, &unlimited, 0, 0xFFFFFFFFu, 2, 0.4f, 0.0f},
      {"beside the chord", &open, {30, 5, 0}, &unlimited, 0, 0xFFFFFFFFu, 1, 0.2f, 25.0f},
      {"tie: the first segment wins", &open, {25, 3, 0}, &unlimited, 0, 0xFFFFFFFFu, 0, 1.0f, 9.0f},
      {"budget ends the scan", &open, {60, 0, 0}, &budgetOne, 0, 0xFFFFFFFFu, 0, 1.0f, 1225.0f},
      {"range", &open, {10, 0, 0}, &unlimited, 2, 3, 2, 0.0f, 1600.0f},
      {"last below first scans to the end", &open, {90, 0, 0}, &unlimited, 2, 1, 3, 0.6f, 0.0f},
      {"first beyond the points starts at 0", &open, {10, 1, 0}, &unlimited, 7, 1, 0, 0.4f, 1.0f},
      {"closing segment", &closed, {0, 10, 0}, &unlimited, 0, 0xFFFFFFFFu, 3, 0.5f, 0.0f},
      {"wrapping scan", &closed, {10, 1, 0}, &unlimited, 3, 1, 0, 0.5f, 1.0f},
      {"wrapping scan skips the middle", &closed, {20, 10, 0}, &unlimited, 3, 1, 0, 1.0f, 100.0f},
  };
  for (const Case& c : cases) {
    float distSq = -1.0f;
    const CatmullSpline::SplinePosition at = c.spline->GetPositionOnSpline(c.p, *c.budget, c.first, c.last, &distSq);
    EXPECT_TRUE(at.m_bValid) << c.name;
    EXPECT_EQ(at.m_iIndex, c.index) << c.name;
    EXPECT_NEAR(at.m_fRatio, c.ratio, 1e-4f) << c.name;
    EXPECT_NEAR(distSq, c.distSq, 1e-3f) << c.name;
    const CatmullSpline& s = *c.spline;
    const float start = s.GetCPDistance(c.index);
    const float end = (s.GetClosed() && c.index == s.GetCpCount() - 1) ? s.GetDistance() : s.GetCPDistance(c.index + 1);
    EXPECT_NEAR(at.m_fDistance, start + (end - start) * c.ratio, 1e-3f) << c.name;
  }
}

TEST(CatmullSpline, ProjectionWithoutSegments) {
  CatmullSpline empty;
  float distSq = -1.0f;
  EXPECT_FALSE(empty.GetPositionOnSpline({1, 2, 3}, Arvenne::Math::c_fFloatMax, 0, 0xFFFFFFFFu, &distSq).m_bValid);
  EXPECT_EQ(distSq, -1.0f);

  CatmullSpline single;
  Build(single, {{4, 0, 0}});
  const CatmullSpline::SplinePosition at = single.GetPositionOnSpline({1, 2, 3}, Arvenne::Math::c_fFloatMax, 0,
                                                                      0xFFFFFFFFu, &distSq);
  EXPECT_TRUE(at.m_bValid);
  EXPECT_EQ(at.m_iIndex, 0);
  EXPECT_EQ(at.m_fDistance, 0.0f);
  EXPECT_EQ(distSq, Arvenne::Math::c_fFloatMax);

  // Points that were never built have no copy to project onto.
  CatmullSpline unbuilt;
  unbuilt.AddCp({0, 0, 0});
  unbuilt.AddCp({10, 0, 0});
  distSq = -1.0f;
  EXPECT_FALSE(unbuilt.GetPositionOnSpline({5, 1, 0}, Arvenne::Math::c_fFloatMax, 0, 0xFFFFFFFFu, &distSq).m_bValid);
  EXPECT_EQ(distSq, -1.0f);
}

TEST(CatmullSpline, ProjectionRefreshesACopyLeftStaleByNewPoints) {
  CatmullSpline spline;
  Build(spline, {{0, 0, 0}, {10, 0, 0}});
  spline.AddCp({10, 10, 0});  // not rebuilt: the copy of the points is stale
  float distSq = -1.0f;
  const CatmullSpline::SplinePosition at =
      spline.GetPositionOnSpline({11, 5, 0}, Arvenne::Math::c_fFloatMax, 0, 0xFFFFFFFFu, &distSq);
  ASSERT_TRUE(at.m_bValid);
  EXPECT_EQ(at.m_iIndex, 1);
  EXPECT_NEAR(at.m_fRatio, 0.5f, 1e-6f);
  EXPECT_NEAR(distSq, 1.0f, 1e-5f);
}

TEST(CatmullSpline, ProjectedDistanceOnSegment) {
  const Vector4 a(0, 0, 0, 0), b(10, 0, 0, 0);
  EXPECT_FLOAT_EQ(CatmullSpline::GetProjectedDistanceOnSegment({15, 3, 0, 0}, a, b), 1.5f);
  EXPECT_FLOAT_EQ(CatmullSpline::GetProjectedDistanceOnSegment({-5, 0, 0, 0}, a, b), -0.5f);
  EXPECT_FLOAT_EQ(CatmullSpline::GetProjectedDistanceOnSegment({2.5f, 7, 0, 0}, a, b), 0.25f);
  EXPECT_EQ(CatmullSpline::GetProjectedDistanceOnSegment({15, 3, 0, 0}, a, {0.01f, 0, 0, 0}), 0.0f);
}

// ---- malformed splines and bad indices --------------------------------------------------------

TEST(CatmullSpline, CoincidentPointsMarkTheSplineMalformed) {
  struct Case {
    const char* name;
    std::vector<Vector3> points;
    bool closed;
    bool malformed;
  };
  const Case cases[] = {
      {"sound", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, false, false},
      {"two at one place", {{3, 3, 3}, {3, 3, 3}}, false, true},
      {"repeated first point", {{0, 0, 0}, {0, 0, 0}, {10, 0, 0}}, false, true},
      {"repeated middle point", {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {20, 0, 0}}, false, true},
      {"closing on the first point", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}}, true, true},
      {"open back to the first point", {{0, 0, 0}, {10, 0, 0}, {0, 0, 0}}, false, false},
      {"not finite", {{0, 0, 0}, {NAN, 0, 0}, {10, 0, 0}}, false, true},
      {"single point", {{1, 2, 3}}, false, false},
  };
  for (const Case& c : cases) {
    CatmullSpline spline;
    spline.SetClosed(c.closed);
    for (const Vector3& p : c.points) spline.AddCp(p);
    spline.Rebuild();
    EXPECT_EQ(spline.IsMalformed(), c.malformed) << c.name;
  }
  // A curve that never moves stops its sampling at once.
  CatmullSpline still;
  Build(still, {{3, 3, 3}, {3, 3, 3}});
  EXPECT_EQ(still.GetDistance(), 0.0f);
  // A new build of sound points clears the mark.
  Build(still, {{3, 3, 3}, {4, 3, 3}});
  EXPECT_FALSE(still.IsMalformed());
}

TEST(CatmullSpline, IndicesOutOfRangeAssertAndReadTheNearestEntry) {
  CatmullSpline spline;
  BuildStraight(spline);
  CatmullSpline empty;
  const float length = spline.GetDistance();

  Arvenne::QvErrorSilent(true);
  struct Case {
    const char* name;
    float got, expected;
  };
  Arvenne::QvErrorRecorder recorder;
  const Case cases[] = {
      {"distance -1", spline.GetCPDistance(-1), 0.0f},
      {"distance 5", spline.GetCPDistance(5), length},
      {"distance of an empty spline", empty.GetCPDistance(0), 0.0f},
      {"frame -1", spline.GetCPMatrix(-1, true).GetTranslation().x, 0.0f},
      {"frame 9", spline.GetCPMatrix(9, false).GetTranslation().x, 100.0f},
      {"frame of an empty spline", empty.GetCPMatrix(0, true).GetI().x, 1.0f},
      {"iterator at 9", CatmullSpline::FixedStepIterator(&spline, 9).GetCurrentDistance(), length},
      {"iterator at -3", CatmullSpline::Iterator(&spline, -3).GetLocalPos().x, 0.0f},
      {"curvature record 99", spline.GetCurvatureInfos(99).m_fDistance,
       spline.GetCurvatureInfos(spline.GetCurvatureInfosCount() - 1).m_fDistance},
      {"curvature record of an empty spline", empty.GetCurvatureInfos(0).m_fRadius, -1.0f},
  };
  EXPECT_EQ(recorder.GetAssertCount(), 10);
  for (const Case& c : cases) EXPECT_FLOAT_EQ(c.got, c.expected) << c.name;

  // In range: no report.
  spline.GetCPDistance(4);
  spline.GetCPMatrix(0, true);
  CatmullSpline::FixedStepIterator(&spline, 4);
  EXPECT_EQ(recorder.GetAssertCount(), 10);
  Arvenne::QvErrorSilent(false);
}

// ---- copies ------------------------------------------------------------------------------------

TEST(CatmullSpline, CopyKeepsWorkingAfterItsSourceIsDestroyed) {
  auto source = std::make_unique<CatmullSpline>();
  BuildArc(*source);
  Vector3 expected;
  source->GetLocalPosDirAtDistance(0, 40.0f, &expected);

  CatmullSpline copy(*source);
  CatmullSpline assigned;
  Build(assigned, {{0, 0, 0}, {1, 0, 0}});
  assigned = *source;
  Arvenne::Array<CatmullSpline> array;
  array.push_back(*source);
  array.push_back(copy);
  source.reset();

  for (const CatmullSpline* s : {&copy, &assigned, &array[0], &array[1]}) {
    Vector3 pos;
    s->GetLocalPosDirAtDistance(0, 40.0f, &pos);
    EXPECT_TRUE(Near(pos, expected, 0.0f));
    EXPECT_TRUE(s->GetPositionOnSpline(ArcPoint(0.5f)).m_bValid);
  }
  // Moved and self-assigned splines stay sound.
  CatmullSpline moved(std::move(copy));
  Vector3 pos;
  moved.GetLocalPosDirAtDistance(0, 40.0f, &pos);
  EXPECT_TRUE(Near(pos, expected, 0.0f));
  CatmullSpline& self = assigned;
  assigned = self;
  assigned.GetLocalPosDirAtDistance(0, 40.0f, &pos);
  EXPECT_TRUE(Near(pos, expected, 0.0f));
}

TEST(CatmullSpline, CopyOfAStaleSplineBuildsItsOwnPoints) {
  CatmullSpline source;
  for (int i = 0; i < 5; ++i) source.AddCp(Vector3(25.0f * static_cast<float>(i), 0, 0));
  source.RebuildSimd();
  source.AddCp({125, 0, 0});  // the copy of the points is stale now
  CatmullSpline copy(source);
  copy.Rebuild();
  EXPECT_NEAR(copy.GetDistance(), 125.0f, 0.01f);
  EXPECT_EQ(copy.GetLocalCPSimd(5)->x, 125.0f);
}

TEST(CatmullSpline, ClearKeepsTheSettingsAndDropsThePoints) {
  CatmullSpline spline;
  spline.SetClosed(true);
  spline.SetWorldTransform({1, 2, 3});
  spline.AddStartAnchor(Arvenne::Math::M_MATRIX34_IDENTITY);
  for (int i = 0; i < 5; ++i) spline.AddCp(Vector3(25.0f * static_cast<float>(i), 0, 0));
  spline.Rebuild();
  spline.Clear();
  EXPECT_EQ(spline.GetCpCount(), 0);
  EXPECT_EQ(spline.GetDistance(), 0.0f);
  EXPECT_TRUE(spline.GetCPDistances().empty());
  EXPECT_FALSE(spline.HasStartAnchor());
  EXPECT_TRUE(spline.GetClosed());
  EXPECT_TRUE(Near(spline.GetWorldTransform(), {1, 2, 3}, 0.0f));
  EXPECT_EQ(spline.GetLocalCPSimd(0), nullptr);
}

TEST(CatmullSpline, AnchorsAreStoredInLocalSpace) {
  CatmullSpline spline;
  spline.SetWorldTransform({100, 0, 0});
  spline.AddStartAnchor(Matrix34(110, 5, 0));
  spline.AddEndAnchor(Matrix34(90, 5, 0));
  EXPECT_TRUE(Near(spline.GetStartAnchor().GetTranslation(), {10, 5, 0}, 0.0f));
  EXPECT_TRUE(Near(spline.GetEndAnchor().GetTranslation(), {-10, 5, 0}, 0.0f));
  spline.RemoveEndAnchor();
  EXPECT_FALSE(spline.HasEndAnchor());
  EXPECT_TRUE(spline.HasStartAnchor());
}

TEST(CatmullSpline, PointRemovalAndIndexResolution) {
  CatmullSpline spline;
  for (int i = 0; i < 4; ++i) spline.AddCp(Vector3(static_cast<float>(i), 0, 0));
  struct Case {
    bool closed;
    int i, real;
  };
  const Case cases[] = {{false, -1, 0}, {false, 5, 3}, {false, 2, 2}, {true, -1, 3},
                        {true, 4, 0},   {true, 5, 1},  {true, -9, 3}};
  for (const Case& c : cases) {
    spline.SetClosed(c.closed);
    EXPECT_EQ(spline.GetRealIndex(c.i), c.real) << c.closed << " " << c.i;
    EXPECT_EQ(spline.GetLocalCPSimd(c.i)->x, static_cast<float>(c.real));
  }
  spline.SetClosed(false);
  spline.RemoveCpAt(1);
  spline.RemoveLastCp();
  ASSERT_EQ(spline.GetCpCount(), 2);
  EXPECT_EQ(spline.GetLocalCP(1).x, 2.0f);
  EXPECT_EQ(spline.GetLocalEndCp().x, 2.0f);
  EXPECT_EQ(spline.GetLocalCPSimd(1)->x, 2.0f);
}

// ---- allocation -------------------------------------------------------------------------------

TEST(CatmullSpline, WalksAndQueriesAllocateNothing) {
  if (!AllocationCounter::IsAvailable()) GTEST_SKIP() << "needs the sanitizer's allocation hooks";
  CatmullSpline spline;
  BuildArc(spline);
  CatmullSpline closed;
  Build(closed, {{0, 0, 0}, {20, 0, 0}, {20, 20, 0}}, true);

  AllocationCounter counter;
  float sum = 0.0f;
  CatmullSpline::FixedStepIterator cache;
  for (float d = -10.0f; d < 100.0f; d += 3.7f) {
    Vector3 pos, dir, up;
    CurvatureInfos infos;
    Matrix34 frame;
    spline.GetLocalPosDirAtDistance(2, d, &pos, &dir, &up, nullptr, &infos, &cache);
    spline.GetPosDirAtDistance(d, &pos, &dir, &up);
    spline.GetMatrixAtDistance(d, &frame, true, true, nullptr, &infos);
    closed.GetLocalMatrixAtDistance(d, &frame, false, true);
    sum += pos.x + frame.m[3] + static_cast<float>(spline.GetLowerBoundCPIndex(1, d));
    sum += spline.GetPositionOnSpline(pos).m_fDistance;
  }
  CatmullSpline::FixedStepIterator walk(&spline, 0);
  walk.MoveForward(70.0f, true);
  walk.MoveBackward(30.0f, true);
  CatmullSpline::Iterator byDistance(&spline, 0);
  byDistance.MoveForward(50.0f, false, true);
  CatmullSpline::CatmullIterator steps(&closed, 0);
  while (!steps.IsEnded()) steps.Move(-1.0f, true);
  sum += walk.GetCurrentDistance() + byDistance.GetCurrentDistance() + steps.GetCurrentDistance();
  EXPECT_EQ(counter.Get(), 0);
  EXPECT_TRUE(std::isfinite(sum));
}

}  // namespace
