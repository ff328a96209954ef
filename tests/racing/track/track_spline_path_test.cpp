// A path spline beside its track spline: where each path point lies along
// the track, and conversions between path and track distances, including
// paths whose tables give nothing to interpolate.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/racing/track/track_fixture.h"

namespace Arvenne::Racing::Test {
namespace {

using Math::Vector3;

class TrackSplinePath : public TrackFixture {
 protected:
  void SetUp() override {
    TrackFixture::SetUp();
    BuildStraight(m_oTrack, 0.0f);
  }
  void TearDown() override {
    m_oTrack.ClearControlPoints();
    TrackFixture::TearDown();
  }
  // A path through the points, tied to the track.
  void MakePath(Tz5CatmullSpline& path, const std::vector<Vector3>& points) {
    for (size_t i = 0; i < points.size(); ++i) path.AddCheckedCp(points[i], "Part", "P");
    path.Rebuild();
    path.SetTrackSpline(&m_oTrack);
    path.ComputeTrackDistances();
  }
  Tz5CatmullSpline m_oTrack;
};

TEST_F(TrackSplinePath, APathFiveMetresBesideAStraightTrack) {
  Tz5CatmullSpline path;
  MakePath(path, {{0.0f, 5.0f, 0.0f}, {20.0f, 5.0f, 0.0f}, {40.0f, 5.0f, 0.0f}, {60.0f, 5.0f, 0.0f},
                  {80.0f, 5.0f, 0.0f}, {100.0f, 5.0f, 0.0f}});
  ASSERT_EQ(path.GetTrackDistances().size(), 6);
  for (int j = 0; j < 6; ++j) EXPECT_NEAR(path.GetTrackDistances()[j], 20.0f * static_cast<float>(j), 0.1f) << j;

  for (float pathDistance : {0.0f, 7.5f, 33.0f, 50.0f, 81.0f, 99.0f}) {
    SCOPED_TRACE(pathDistance);
    const int segment = path.GetLowerBoundCPIndex(pathDistance);
    const float track = path.PathToTrackDistance(segment, pathDistance);
    EXPECT_NEAR(track, pathDistance, 0.1f);
    const int back = path.FindTrackDistanceSegment(0, track);
    EXPECT_EQ(back, segment);
    EXPECT_NEAR(path.TrackToPathDistance(back, track), pathDistance, 0.01f);
  }
  // The last point answers its own entries.
  EXPECT_NEAR(path.PathToTrackDistance(5, 12345.0f), 100.0f, 0.1f);
  EXPECT_NEAR(path.TrackToPathDistance(5, -3.0f), path.GetDistance(), 0.001f);
}

TEST_F(TrackSplinePath, AReversedPathStoresZerosAndConvertsWithoutDividing) {
  Tz5CatmullSpline path;
  MakePath(path, {{100.0f, 5.0f, 0.0f}, {60.0f, 5.0f, 0.0f}, {20.0f, 5.0f, 0.0f}, {0.0f, 5.0f, 0.0f}});
  ASSERT_EQ(path.GetTrackDistances().size(), 4);
  for (float d : path.GetTrackDistances()) EXPECT_EQ(d, 0.0f);
  // Every track span is empty: each segment answers its start.
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const float converted = path.TrackToPathDistance(i, 50.0f);
    EXPECT_TRUE(std::isfinite(converted));
    EXPECT_FLOAT_EQ(converted, path.GetCPDistance(i));
    EXPECT_EQ(path.PathToTrackDistance(i, 10.0f), 0.0f);
  }
}

TEST_F(TrackSplinePath, IndicesOutsideTheTablesAreClamped) {
  Tz5CatmullSpline path;
  MakePath(path, {{0.0f, 5.0f, 0.0f}, {40.0f, 5.0f, 0.0f}, {80.0f, 5.0f, 0.0f}});
  const float last = path.GetDistance();
  struct Case {
    int segment;
    float d;
    float track;  // PathToTrackDistance
    float back;   // TrackToPathDistance of the track distance d
  };
  const Case cases[] = {
      {-5, 20.0f, 20.0f, 20.0f},  // clamped to the first segment
      {2, 20.0f, 80.0f, last},    // the last point
      {3, 20.0f, 0.0f, last},     // past the track table: nothing; past the path table: its last entry
      {1000, 20.0f, 0.0f, last},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.segment);
    EXPECT_NEAR(path.PathToTrackDistance(c.segment, c.d), c.track, 0.1f);
    EXPECT_NEAR(path.TrackToPathDistance(c.segment, c.d), c.back, 0.1f);
  }
  struct SegmentCase {
    int hint;
    float d;
    int segment;
  };
  const SegmentCase segments[] = {{-1, 50.0f, 1}, {99, 50.0f, 1}, {2, 10.0f, 0}, {0, 500.0f, 2}, {1, -10.0f, 0}};
  for (const SegmentCase& c : segments) {
    EXPECT_EQ(path.FindTrackDistanceSegment(c.hint, c.d), c.segment) << c.hint << " " << c.d;
  }
}

TEST_F(TrackSplinePath, WithoutTrackDistancesNothingIsReadPastTheTables) {
  Tz5CatmullSpline path;
  path.AddCheckedCp(Vector3(0.0f, 5.0f, 0.0f), "Part", "P0");
  path.AddCheckedCp(Vector3(50.0f, 5.0f, 0.0f), "Part", "P1");
  path.AddCheckedCp(Vector3(90.0f, 5.0f, 0.0f), "Part", "P2");
  path.Rebuild();
  // No track spline: the table stays empty.
  path.ComputeTrackDistances();
  EXPECT_TRUE(path.GetTrackDistances().empty());
  EXPECT_EQ(path.PathToTrackDistance(1, 60.0f), 0.0f);
  EXPECT_FLOAT_EQ(path.TrackToPathDistance(1, 60.0f), path.GetCPDistance(1));
  EXPECT_EQ(path.FindTrackDistanceSegment(7, 60.0f), 7);
  // A track of one point is no track either.
  Tz5CatmullSpline lonely;
  lonely.AddCheckedCp(Vector3(0.0f, 0.0f, 0.0f), "Part", "T0");
  lonely.Rebuild();
  path.SetTrackSpline(&lonely);
  path.ComputeTrackDistances();
  EXPECT_TRUE(path.GetTrackDistances().empty());
}

}  // namespace
}  // namespace Arvenne::Racing::Test
