// Level data the racing spline refuses: points that are not finite or repeat
// the previous one, inconsistent road normals; and a spline left with fewer
// than two points, whose every query fails cleanly.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/racing/track/track_fixture.h"
#include "tests/support/log_capture.h"

namespace Arvenne::Racing::Test {
namespace {

using Math::Vector3;

constexpr float c_fNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float c_fInf = std::numeric_limits<float>::infinity();

class TrackSplineFaults : public TrackFixture {};

TEST_F(TrackSplineFaults, BadControlPointsAreLeftOutWithAWarningNamingPartAndActor) {
  struct Case {
    const char* actor;
    Vector3 position;
    bool added;
  };
  const Case cases[] = {
      {"CP_A", {0.0f, 0.0f, 0.0f}, true},      {"CP_NaN", {c_fNaN, 0.0f, 0.0f}, false},
      {"CP_B", {10.0f, 0.0f, 0.0f}, true},     {"CP_Inf", {20.0f, c_fInf, 0.0f}, false},
      {"CP_Twin", {10.005f, 0.0f, 0.0f}, false}, {"CP_C", {10.02f, 0.0f, 0.0f}, true},
  };
  Tz5CatmullSpline spline;
  int count = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.actor);
    LogCapture log;
    GameServices::Actor* actor = MakeActor(c.actor, c.position);
    EXPECT_EQ(spline.AddCheckedCp(actor, "Stage/Part_Straight"), c.added);
    const std::string text = log.Take();
    if (c.added) {
      ++count;
      EXPECT_EQ(text.find(c.actor), std::string::npos) << text;
    } else {
      EXPECT_NE(text.find(c.actor), std::string::npos) << text;
      EXPECT_NE(text.find("Stage/Part_Straight"), std::string::npos) << text;
    }
    EXPECT_EQ(spline.GetCpCount(), count);
    EXPECT_EQ(spline.GetOptionalCount(), count);
  }
  spline.Rebuild();
  EXPECT_FALSE(spline.IsMalformed());
  EXPECT_EQ(spline.GetCPActor(2)->GetName(), String("CP_C"));
  // The position form checks the same way.
  LogCapture log;
  EXPECT_FALSE(spline.AddCheckedCp(Vector3(c_fNaN, 0.0f, 0.0f), "Part_Arc", "Loose"));
  EXPECT_NE(log.Take().find("Part_Arc"), std::string::npos);
  EXPECT_FALSE(spline.AddCheckedCp(nullptr, "Part_Arc"));
}

// Each query on a spline of `points` points must end without reading past
// its tables and report nothing found.
void ExpectQueriesFailCleanly(Tz5CatmullSpline& spline) {
  const Vector3 p(1.0f, 1.0f, 0.0f);
  Tz5SplineProjection projection;
  float distSq = -1.0f;
  spline.Project(projection, p, &distSq);
  EXPECT_FALSE(projection.m_bValid);
  EXPECT_EQ(projection.m_iSegment, -1);
  EXPECT_EQ(distSq, -1.0f);
  spline.ProjectRange(projection, p, -3, 40, &distSq, true);
  EXPECT_FALSE(projection.m_bValid);
  EXPECT_EQ(spline.ProjectOnSegment(p, 3, &distSq), 0.0f);
  EXPECT_EQ(spline.ClampIndex(3), 0);
  EXPECT_EQ(spline.GetCPDistanceSafe(3), 0.0f);
  int segment = 5;
  EXPECT_EQ(spline.ProjectFromSegment(p, segment), 0.0f);
  const Tz5TrackOuterBorders* previous = nullptr;
  const Tz5TrackOuterBorders* next = nullptr;
  float factor = -1.0f;
  spline.FindOuterBorders(3.0f, &previous, &next, &factor, true, 4);
  EXPECT_EQ(previous, nullptr);
  EXPECT_EQ(next, nullptr);
  EXPECT_EQ(factor, 0.0f);
  EXPECT_EQ(spline.GetOuterBordersAt(3.0f).m_fLeft, Tz5CatmullSpline::c_fDefaultOuterWidth);
  spline.ComputeTrackDistances();
  EXPECT_TRUE(spline.GetTrackDistances().empty());
  EXPECT_EQ(spline.PathToTrackDistance(0, 1.0f), 0.0f);
  EXPECT_TRUE(std::isfinite(spline.TrackToPathDistance(2, 1.0f)));
  spline.RebuildSamples(true, 20.0f);
  EXPECT_EQ(spline.GetSampleCount(), 0);
  spline.Densify(10.0f, true);
  EXPECT_EQ(spline.GetSampleCount(), 0);
}

TEST_F(TrackSplineFaults, UnderTwoPointsEveryQueryFailsCleanly) {
  Tz5CatmullSpline empty;
  empty.Rebuild();
  ExpectQueriesFailCleanly(empty);

  // A track whose points were all refused but one, tied to a path of one.
  Tz5CatmullSpline single;
  LogCapture log;
  single.AddCheckedCp(MakeActor("CP00", {5.0f, 5.0f, 0.0f}), "Part");
  single.AddCheckedCp(MakeActor("CP01", {5.0f, 5.0f, 0.001f}), "Part");
  single.AddCheckedCp(MakeActor("CP02", {c_fNaN, 5.0f, 0.0f}), "Part");
  single.Rebuild();
  ASSERT_EQ(single.GetCpCount(), 1);
  ExpectQueriesFailCleanly(single);
  Tz5CatmullSpline path;
  path.SetTrackSpline(&single);
  ExpectQueriesFailCleanly(path);
  single.ClearControlPoints();
}

TEST(TrackSplineRoadNormals, UsedOnlyWhenConsistent) {
  using Normals = Array<Vector3>;
  using Distances = Array<float>;
  const Vector3 up(0.0f, 0.0f, 1.0f);
  const Vector3 tilted(0.0f, 0.1f, 1.0f);
  struct Case {
    const char* what;
    Normals normals;
    Distances distances;
    bool used;
  };
  const Case cases[] = {
      {"consistent", Normals{up, tilted, up}, Distances{0.0f, 50.0f, 100.0f}, true},
      {"more normals than distances", Normals{up, tilted, up}, Distances{0.0f, 100.0f}, true},
      {"fewer normals than distances", Normals{up, up}, Distances{0.0f, 50.0f, 100.0f}, false},
      {"distances not ascending", Normals{up, tilted, up}, Distances{0.0f, 60.0f, 60.0f}, false},
      {"distance not finite", Normals{up, up}, Distances{0.0f, c_fNaN}, false},
      {"normal not finite", Normals{up, Vector3(c_fInf, 0.0f, 1.0f)}, Distances{0.0f, 10.0f}, false},
      {"zero normal", Normals{up, Vector3(0.0f, 0.0f, 0.0f)}, Distances{0.0f, 10.0f}, false},
      {"normals without distances", Normals{up}, Distances{}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tz5CatmullSpline spline;
    LogCapture log;
    EXPECT_EQ(spline.SetCheckedRoadNormals(c.normals, c.distances, "Part_Bumpy"), c.used);
    EXPECT_EQ(spline.GetRoadNormalInfos() != nullptr, c.used);
    const std::string text = log.Take();
    EXPECT_EQ(text.find("Part_Bumpy") != std::string::npos, !c.used) << text;
  }
  // Empty arrays clear the normals without a word.
  Tz5CatmullSpline spline;
  const Normals normals{up, up};
  const Distances distances{0.0f, 1.0f};
  ASSERT_TRUE(spline.SetCheckedRoadNormals(normals, distances, "Part"));
  LogCapture log;
  const Normals noNormals;
  const Distances noDistances;
  EXPECT_TRUE(spline.SetCheckedRoadNormals(noNormals, noDistances, "Part"));
  EXPECT_EQ(spline.GetRoadNormalInfos(), nullptr);
  EXPECT_TRUE(log.Take().empty());
}

}  // namespace
}  // namespace Arvenne::Racing::Test
