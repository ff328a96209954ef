// The spline iterators: point tests and curvature relevance, sub-step sizes
// and default steps, sub-step, distance and fixed-step walks, curvature
// records with and without road normals.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/game/game_engine.h"
#include "engine/gameservices/spline/catmull_spline.h"
#include "tests/engine/gameservices/spline/spline_fixtures.h"

namespace {

using namespace SplineTest;
using FixedStepIterator = CatmullSpline::FixedStepIterator;
using Iterator = CatmullSpline::Iterator;
using CatmullIterator = CatmullSpline::CatmullIterator;

void BuildZigzag(CatmullSpline& spline, bool closed) {
  Build(spline, {{0, 0, 0}, {10, 0, 0}, {20, 5, 0}, {30, 5, 0}, {40, 0, 0}}, closed);
}

// ---- point tests and relevance ---------------------------------------------------------

TEST(CatmullIterator, PointTestsDetectTheClampedEnds) {
  CatmullSpline open, closed;
  BuildZigzag(open, false);
  BuildZigzag(closed, true);
  struct Case {
    const CatmullSpline* spline;
    int segment;
    bool first, last, all;
  };
  const Case cases[] = {
      {&open, 0, false, true, false},  {&open, 1, true, true, true},   {&open, 2, true, true, true},
      {&open, 3, true, false, false},  {&closed, 0, true, true, true}, {&closed, 3, true, true, true},
      {&closed, 4, true, true, true},
  };
  for (const Case& c : cases) {
    const Iterator it(c.spline, c.segment);
    EXPECT_EQ(it.FirstPointsAreDistinct(), c.first) << c.spline->GetClosed() << " " << c.segment;
    EXPECT_EQ(it.LastPointsAreDistinct(), c.last) << c.spline->GetClosed() << " " << c.segment;
    EXPECT_EQ(it.AllPointsAreDistinct(), c.all) << c.spline->GetClosed() << " " << c.segment;
  }
}

TEST(CatmullIterator, CurvatureRelevanceAtTheOpenEnds) {
  CatmullSpline three, two;
  Build(three, {{0, 0, 0}, {10, 0, 0}, {20, 5, 0}});
  Build(two, {{0, 0, 0}, {10, 0, 0}});
  struct Case {
    const CatmullSpline* spline;
    int segment;
    float t;
    bool relevant;
  };
  const Case cases[] = {
      {&three, 0, 0.25f, false}, {&three, 0, 0.5f, true},  {&three, 0, 0.75f, true},
      {&three, 1, 0.25f, true},  {&three, 1, 0.5f, true},  {&three, 1, 0.75f, false},
      {&two, 0, 0.25f, false},   {&two, 0, 0.5f, true},    {&two, 0, 0.75f, false},
  };
  for (const Case& c : cases) {
    Iterator it(c.spline, c.segment);
    it.MoveStep(c.t);
    ASSERT_FLOAT_EQ(it.GetCurrentSubStep(), c.t);
    EXPECT_EQ(it.CurvInfosAreRelevant(), c.relevant) << c.spline->GetCpCount() << " " << c.segment << " " << c.t;
    it.ComputeCurvatureInfos(c.t);
    EXPECT_EQ(it.GetCurvatureInfos().m_bRelevant, c.relevant);
  }
}

TEST(CatmullIterator, SubStepSizeFromTheChord) {
  CatmullSpline spline;
  BuildStraight(spline);
  Iterator it(&spline, 0);
  it.SetSubStepDistance(0.2f);
  struct Case {
    Vector3 a, b;
    float size;
  };
  const Case cases[] = {{{1, 2, 3}, {1, 2, 3}, 1.0f}, {{0, 0, 0}, {0, 6, 8}, 0.02f}, {{0, 0, 0}, {0.1f, 0, 0}, 1.0f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(it.GetSubStepSize(c.a, c.b), c.size);
}

TEST(CatmullIterator, LastSegment) {
  CatmullSpline spline;
  BuildZigzag(spline, false);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Iterator(&spline, i).IsLastPoint(), i == 3) << "open " << i;
  BuildZigzag(spline, true);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Iterator(&spline, i).IsLastPoint(), i == 4) << "closed " << i;
}

TEST(CatmullIterator, InvalidateLeavesNoSpline) {
  CatmullSpline spline;
  BuildStraight(spline);
  FixedStepIterator it(&spline, 0);
  EXPECT_TRUE(it.IsValid());
  it.Invalidate();
  EXPECT_FALSE(it.IsValid());
  EXPECT_EQ(it.GetCatmullSpline(), nullptr);
  it.MoveForward(10.0f, true);
  it.Move(-1.0f, true);
  EXPECT_FALSE(CatmullIterator().IsValid());
  EXPECT_TRUE(CatmullIterator().IsEnded());
}

// ---- steps -------------------------------------------------------------------------------

TEST(CatmullIterator, DefaultStepsFollowTheUnitScale) {
  CatmullSpline spline;
  BuildStraight(spline);
  EXPECT_FLOAT_EQ(FixedStepIterator(&spline, -1.0f, 0).GetFixedStep(), 0.1f);
  EXPECT_FLOAT_EQ(FixedStepIterator().GetFixedStep(), 0.1f);
  EXPECT_FLOAT_EQ(CatmullIterator(&spline, 0).GetSubStepDistance(), 0.2f);

  Arvenne::Game::GameEngine engine;
  engine.SetUnitScale(2.0f);
  EXPECT_FLOAT_EQ(FixedStepIterator(&spline, -1.0f, 0).GetFixedStep(), 0.05f);
  EXPECT_FLOAT_EQ(CatmullIterator(&spline, 0).GetSubStepDistance(), 0.1f);
  EXPECT_FLOAT_EQ(CatmullSpline::GetDefaultFixedStep(), 0.05f);
  EXPECT_FLOAT_EQ(CatmullSpline::GetDefaultSubStepDistance(), 0.1f);
  engine.SetUnitScale(0.0f);  // no scale to divide by: the plain steps
  EXPECT_FLOAT_EQ(CatmullSpline::GetDefaultFixedStep(), 0.1f);
}

TEST(CatmullIterator, UnusableStepsSelectTheDefault) {
  CatmullSpline spline;
  BuildStraight(spline);
  for (float step : {0.0f, -1.0f, -5.0f, NAN, INFINITY}) {
    FixedStepIterator it(&spline, step, 0);
    EXPECT_FLOAT_EQ(it.GetFixedStep(), 0.1f) << step;
    EXPECT_FLOAT_EQ(it.GetSubStepDistance(), 0.1f) << step;
    EXPECT_FLOAT_EQ(FixedStepIterator(it, step).GetFixedStep(), 0.1f) << step;
    Iterator walk(&spline, 0);
    walk.SetSubStepDistance(step);
    EXPECT_FLOAT_EQ(walk.GetSubStepDistance(), 0.2f) << step;
    // A walk with it ends.
    it.MoveForward(30.0f, false);
    EXPECT_NEAR(it.GetCurrentDistance(), 30.0f, 1e-3f);
  }
  const FixedStepIterator coarse(FixedStepIterator(&spline, 0), 0.5f);
  EXPECT_FLOAT_EQ(coarse.GetFixedStep(), 0.5f);
  EXPECT_FLOAT_EQ(coarse.GetSubStepDistance(), 0.5f);
}

TEST(CatmullIterator, RebuildSamplesWithTheGivenStep) {
  // A coarse step measures a curved spline shorter: the length is a sum of
  // sample chords.
  CatmullSpline fine, coarse;
  BuildArc(fine);
  coarse.Clear();
  for (int k = 0; k < 7; ++k) coarse.AddCp(ArcPoint(c_fArcStep * static_cast<float>(k)));
  const float step = 20.0f;
  coarse.Rebuild(-1, nullptr, false, &step);
  EXPECT_LT(coarse.GetDistance(), fine.GetDistance() - 0.05f);
  EXPECT_GT(coarse.GetDistance(), 75.0f);
}

// ---- sub-step walks ------------------------------------------------------------------------

TEST(CatmullIterator, SubStepWalkEndsOnTheLastPoint) {
  for (bool closed : {false, true}) {
    CatmullSpline spline;
    BuildZigzag(spline, closed);
    CatmullIterator it(&spline, 0);
    int steps = 0;
    while (!it.IsEnded() && steps < 100000) {
      it.Move(-1.0f, false);
      ++steps;
    }
    EXPECT_TRUE(it.IsEnded());
    EXPECT_EQ(it.GetCurrentIndex(), closed ? 4 : 3);
    EXPECT_FLOAT_EQ(it.GetCurrentSubStep(), 1.0f);
    EXPECT_TRUE(Near(it.GetLocalPos(), closed ? Vector3(0, 0, 0) : Vector3(40, 0, 0), 1e-4f));
    EXPECT_NEAR(it.GetCurrentDistance(), spline.GetDistance(), 0.05f) << closed;
  }
}

TEST(CatmullIterator, MoveThatDoesNotMoveEndsTheWalk) {
  CatmullSpline spline;
  BuildStraight(spline);
  CatmullIterator it(&spline, 1);
  const Vector3 here = it.GetLocalPos();
  it.MoveCurrentPosition(here);
  EXPECT_TRUE(it.IsEnded());
  it.Move(-1.0f, false);
  EXPECT_TRUE(Near(it.GetLocalPos(), here, 0.0f));
}

TEST(CatmullIterator, DistanceWalkWithAndWithoutWholeSteps) {
  CatmullSpline spline;
  BuildArc(spline);
  Iterator whole(&spline, 0);
  whole.MoveForward(10.05f, true, false);
  EXPECT_LE(whole.GetCurrentDistance(), 10.05f);
  EXPECT_GT(whole.GetCurrentDistance(), 10.05f - 0.25f);
  EXPECT_GE(whole.GetPreviousDistance(), 0.0f);
  EXPECT_LT(whole.GetPreviousDistance(), whole.GetCurrentDistance());
  // The remembered sample lets the next call continue with whole steps.
  whole.MoveForward(10.0f, true, false);
  EXPECT_LE(whole.GetCurrentDistance(), 20.05f);
  EXPECT_GT(whole.GetCurrentDistance(), 20.05f - 0.25f);

  Iterator exact(&spline, 0);
  exact.MoveForward(10.05f, false, true);
  EXPECT_NEAR(exact.GetCurrentDistance(), 10.05f, 0.0011f);
  EXPECT_EQ(exact.GetPreviousDistance(), -1.0f);
  EXPECT_NEAR(exact.GetCurvatureInfos().m_fDistance, exact.GetCurrentDistance(), 1e-6f);

  // Nothing to walk: nothing moves.
  const Vector3 before = exact.GetLocalPos();
  exact.MoveForward(0.0005f, false, false);
  exact.MoveForward(-3.0f, false, true);
  EXPECT_TRUE(Near(exact.GetLocalPos(), before, 0.0f));
}

// ---- fixed-step walks ---------------------------------------------------------------------

TEST(CatmullIterator, FixedStepWalksStopAtTheEnds) {
  CatmullSpline spline;
  BuildStraight(spline);
  FixedStepIterator it(&spline, 0);
  EXPECT_TRUE(it.IsAtStart());
  it.MoveForward(150.0f, false);
  EXPECT_TRUE(it.IsEnded());
  EXPECT_NEAR(it.GetCurrentDistance(), spline.GetDistance(), 1e-3f);
  EXPECT_TRUE(Near(it.GetLocalPos(), {100, 0, 0}, 1e-3f));
  it.MoveForward(5.0f, false);  // ended: stays
  EXPECT_NEAR(it.GetCurrentDistance(), spline.GetDistance(), 1e-3f);

  it.MoveBackward(50.0f, false);
  EXPECT_FALSE(it.IsEnded());
  EXPECT_NEAR(it.GetCurrentDistance(), 50.0f, 1e-3f);
  EXPECT_TRUE(Near(it.GetLocalPos(), {50, 0, 0}, 1e-3f));
  EXPECT_TRUE(Near(it.GetDir(), {1, 0, 0}, 1e-5f));  // along increasing distance

  it.MoveBackward(80.0f, false);
  EXPECT_TRUE(it.IsAtStart());
  EXPECT_NEAR(it.GetCurrentDistance(), 0.0f, 1e-3f);
  EXPECT_TRUE(Near(it.GetLocalPos(), {0, 0, 0}, 1e-3f));
  it.MoveBackward(5.0f, false);  // at the start: stays
  EXPECT_NEAR(it.GetCurrentDistance(), 0.0f, 1e-3f);

  it.MoveForward(12.5f, false);
  EXPECT_FALSE(it.IsAtStart());
  EXPECT_NEAR(it.GetCurrentDistance(), 12.5f, 1e-3f);
  EXPECT_NEAR(it.GetLocalPos().x, 12.5f, 1e-3f);
}

TEST(CatmullIterator, FixedStepWalkReachesEachControlPoint) {
  for (bool closed : {false, true}) {
    CatmullSpline spline;
    if (closed) {
      BuildZigzag(spline, true);
    } else {
      BuildArc(spline);
    }
    for (int k = 1; k < spline.GetCpCount(); ++k) {
      FixedStepIterator it(&spline, 0);
      it.MoveForward(spline.GetCPDistance(k), false);
      EXPECT_TRUE(Near(it.GetLocalPos(), spline.GetLocalCP(k), 0.1f)) << closed << " point " << k;
    }
  }
}

TEST(CatmullIterator, FixedStepWalksInPiecesMatchOneWalk) {
  CatmullSpline spline;
  BuildArc(spline);
  FixedStepIterator pieces(&spline, 0), whole(&spline, 0);
  for (int i = 0; i < 20; ++i) pieces.MoveForward(3.3f, false);
  whole.MoveForward(66.0f, false);
  EXPECT_TRUE(Near(pieces.GetLocalPos(), whole.GetLocalPos(), 1e-3f));
  EXPECT_NEAR(pieces.GetCurrentDistance(), 66.0f, 1e-3f);
  // Back and forth lands where a direct walk does.
  pieces.MoveBackward(20.0f, true);
  pieces.MoveForward(4.0f, true);
  FixedStepIterator direct(&spline, 0);
  direct.MoveForward(50.0f, true);
  EXPECT_TRUE(Near(pieces.GetLocalPos(), direct.GetLocalPos(), 0.01f));
  EXPECT_NEAR(pieces.GetCurrentDistance(), 50.0f, 0.01f);
  EXPECT_GT(pieces.GetDir().Dot(direct.GetDir()), 0.9999f);
}

TEST(CatmullIterator, FixedStepNonPositiveMovesChangeNothing) {
  CatmullSpline spline;
  BuildArc(spline);
  FixedStepIterator it(&spline, 0);
  it.MoveForward(20.0f, false);
  const Vector3 pos = it.GetLocalPos();
  const float distance = it.GetCurrentDistance();
  for (float d : {0.0f, -4.0f, NAN}) {
    it.MoveForward(d, true);
    it.MoveBackward(d, true);
    EXPECT_TRUE(Near(it.GetLocalPos(), pos, 0.0f)) << d;
    EXPECT_EQ(it.GetCurrentDistance(), distance) << d;
  }
  EXPECT_NEAR(it.GetCurvatureInfos().m_fRadius, c_fArcRadius, 3.0f);
}

TEST(CatmullIterator, CopiesWalkTheSameSpline) {
  CatmullSpline spline;
  BuildArc(spline);
  FixedStepIterator it(&spline, 1);
  it.MoveForward(5.0f, false);
  FixedStepIterator copy(it);
  EXPECT_EQ(copy.GetCatmullSpline(), &spline);
  it.MoveForward(7.0f, true);
  copy.MoveForward(7.0f, true);
  EXPECT_TRUE(Near(it.GetLocalPos(), copy.GetLocalPos(), 0.0f));
  EXPECT_TRUE(Near(it.GetWorldPos(), copy.GetLocalPos(), 0.0f));

  copy.Reset(3);
  EXPECT_TRUE(Near(copy.GetLocalPos(), spline.GetLocalCP(3), 0.0f));
  EXPECT_EQ(copy.GetCurrentDistance(), spline.GetCPDistance(3));
  copy.MoveForward(1.0f, false);
  EXPECT_NEAR(copy.GetCurrentDistance(), spline.GetCPDistance(3) + 1.0f, 1e-3f);
}

// ---- curvature records ---------------------------------------------------------------------

TEST(CatmullIterator, RoadNormalsTiltTheUpVector) {
  CatmullSpline spline;
  Build(spline, {{0, 0, 0}, {20, 0, 0}});
  const float tilt = c_fPi / 6.0f;
  const Arvenne::Array<Vector3> normals = {{0, 0, 1}, {0, std::sin(tilt), std::cos(tilt)}};
  const Arvenne::Array<float> distances = {0.0f, 10.0f};
  spline.SetRoadNormalsInfos(normals, distances);

  struct Case {
    float d, angle;
  };
  const Case cases[] = {{5.0f, tilt * 0.5f}, {0.0f, 0.0f}, {10.0f, tilt}, {15.0f, tilt}};
  for (const Case& c : cases) {
    CurvatureInfos infos;
    spline.GetPosDirAtDistance(0, c.d, &infos);
    EXPECT_TRUE(Near(infos.m_vUp, {0, std::sin(c.angle), std::cos(c.angle)}, 1e-4f)) << c.d;
    EXPECT_NEAR(infos.m_fBankAngle, c.angle, 1e-4f) << c.d;
    EXPECT_TRUE(Near(infos.m_vTangent, {1, 0, 0}, 1e-4f)) << c.d;
  }
  // Normals and distances that cannot give a direction leave the up vector.
  const Arvenne::Array<Vector3> zero = {{0, 0, 0}, {0, 0, 0}};
  spline.SetRoadNormalsInfos(zero, distances);
  CurvatureInfos infos;
  spline.GetPosDirAtDistance(0, 5.0f, &infos);
  EXPECT_TRUE(Near(infos.m_vUp, {0, 0, 1}, 0.0f));
  spline.ClearRoadNormalsInfos();
  EXPECT_EQ(spline.GetRoadNormalInfos(), nullptr);
}

TEST(CatmullIterator, DerivativesWithoutALevelPartGiveAStraightRecord) {
  struct Case {
    const char* name;
    Vector3 a, b, c;
  };
  const Case cases[] = {
      {"vertical", {0, 0, 0}, {0, 0, 10}, {0, 0, 20}},
      {"vertical down", {0, 0, 20}, {0, 0, 10}, {0, 0, 0}},
      {"standing still", {3, 3, 3}, {3, 3, 3}, {3, 3, 3}},
  };
  for (const Case& c : cases) {
    CatmullSpline spline;
    Build(spline, {c.a, c.b, c.c});
    CatmullIterator it(&spline, 0);
    for (int i = 0; i < 50 && !it.IsEnded(); ++i) {
      const CurvatureInfos& record = it.GetCurvatureInfos();
      EXPECT_TRUE(Near(record.m_vTangent, {0, 0, 0}, 0.0f)) << c.name;
      EXPECT_EQ(record.m_fRadius, Arvenne::Math::c_fFloatMax) << c.name;
      EXPECT_EQ(record.m_fBankAngle, 0.0f) << c.name;
      EXPECT_TRUE(Finite(record.m_vNormal)) << c.name;
      EXPECT_TRUE(Finite(it.GetDir())) << c.name;
      it.Move(-1.0f, true);
    }
  }
}

TEST(CatmullIterator, CurvatureRecordOfACircle) {
  CatmullSpline spline;
  BuildArc(spline);
  Iterator it(&spline, 2);
  it.MoveStep(0.5f);
  it.Move(0.0f, true);
  const CurvatureInfos& record = it.GetCurvatureInfos();
  EXPECT_NEAR(record.m_fRadius, c_fArcRadius, 3.0f);
  EXPECT_EQ(record.m_iIndex, 2);
  EXPECT_TRUE(Near(record.m_vUp, {0, 0, 1}, 0.0f));
  EXPECT_TRUE(record.m_bRelevant);
  EXPECT_TRUE(record.m_bBankInward);
  // The normal points to the centre, the tangent along the circle.
  const Vector3 inward = Vector3(-record.m_vPosition.x, -record.m_vPosition.y, 0).GetNormalized();
  EXPECT_GT(record.m_vNormal.Dot(inward), 0.999f);
  EXPECT_NEAR(record.m_vTangent.Dot(inward), 0.0f, 0.02f);
  // The spare values are carried untouched.
  EXPECT_EQ(record.m_fSpare1, 1.0f);
  EXPECT_EQ(record.m_fSpare2, -1.0f);
  EXPECT_EQ(record.m_fSpare3, -1.0f);
}

TEST(CatmullIterator, EvaluationHelpers) {
  CatmullSpline spline;
  BuildArc(spline);
  Iterator it(&spline, 1);
  const CatmullSpline::CPData& a = spline.GetCPData(1);
  const CatmullSpline::CPData& b = spline.GetCPData(2);
  for (float t : {0.0f, 0.3f, 1.0f}) {
    Vector3 p, up(9, 9, 9), d;
    it.EvaluateBezier(t, &p, &up);
    it.EvaluateBezierDir(t, &d);
    EXPECT_TRUE(Near(p, CatmullSpline::BezierCubic(a.m_vLocalPos, a.m_vOutControl, b.m_vInControl, b.m_vLocalPos, t),
                     1e-4f));
    EXPECT_TRUE(Near(d, CatmullSpline::BezierCubicDirection(a.m_vLocalPos, a.m_vOutControl, b.m_vInControl,
                                                            b.m_vLocalPos, t),
                     1e-3f));
    EXPECT_TRUE(Near(up, {0, 0, 1}, 0.0f));
  }
  Vector3 untouched(7, 7, 7);
  it.EvaluateBezier(0.5f, &untouched, nullptr);
  EXPECT_TRUE(Near(untouched, {7, 7, 7}, 0.0f));
  // The segment's frames come from its two points' handles.
  EXPECT_TRUE(Near(it.GetStartMatrix().GetTranslation(), a.m_vLocalPos, 0.0f));
  EXPECT_TRUE(Near(it.GetEndMatrix().GetTranslation(), b.m_vLocalPos, 0.0f));
}

}  // namespace
