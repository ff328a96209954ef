// The racing spline's own data: virtual end points, optional flags, and the
// samples into which AI node markers are stamped.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/racing/track/track_fixture.h"

namespace Arvenne::Racing::Test {
namespace {

using Math::Vector3;
using Math::Vector4;

class TrackSplineData : public TrackFixture {};

TEST_F(TrackSplineData, EndPointsShapeTheEndsOnlyWhenSet) {
  const Vector3 world(10.0f, 20.0f, 0.0f);
  auto make = [&](Tz5CatmullSpline& spline, const Vector3* start) {
    spline.SetWorldTransform(world);
    if (start != nullptr) spline.SetStartPoint(*start);
    spline.AddCheckedCp(Vector3(10.0f, 20.0f, 0.0f), "Part", "CP00");
    spline.AddCheckedCp(Vector3(40.0f, 20.0f, 0.0f), "Part", "CP01");
    spline.AddCheckedCp(Vector3(70.0f, 50.0f, 0.0f), "Part", "CP02");
    spline.Rebuild();
  };
  Tz5CatmullSpline plain, atWorld, bent;
  const Vector3 onWorld = world;
  const Vector3 aside(0.0f, 60.0f, 0.0f);
  make(plain, nullptr);
  make(atWorld, &onWorld);
  make(bent, &aside);

  // Stored relative to the spline's world position; the zero vector is unset.
  EXPECT_EQ(atWorld.GetStartPoint(), Vector4(0.0f, 0.0f, 0.0f, 0.0f));
  EXPECT_EQ(atWorld.GetLocalCPSimd(-1), atWorld.GetLocalCPSimd(0));
  EXPECT_FLOAT_EQ(atWorld.GetDistance(), plain.GetDistance());
  EXPECT_EQ(bent.GetStartPoint(), Vector4(-10.0f, 40.0f, 0.0f, 0.0f));
  EXPECT_EQ(bent.GetLocalCPSimd(-1), &bent.GetStartPoint());
  EXPECT_NE(bent.GetDistance(), plain.GetDistance());
  // The end point is still unset: past the last point reads the last point.
  EXPECT_EQ(*bent.GetLocalCPSimd(3), *bent.GetLocalCPSimd(2));

  struct Case {
    Vector3 position;
    float tolerance;
    bool at;
  };
  const Case cases[] = {{aside, 0.0f, true},
                        {{0.05f, 60.0f, 0.0f}, 0.1f, true},
                        {{0.2f, 60.0f, 0.0f}, 0.1f, false},
                        {{-10.0f, 40.0f, 0.0f}, 0.1f, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(bent.IsStartPointAt(c.position, c.tolerance), c.at) << c.position.x << ", " << c.position.y;
    EXPECT_FALSE(bent.IsEndPointAt(c.position, c.tolerance));
  }
  bent.SetEndPoint({100.0f, 50.0f, 0.0f});
  EXPECT_TRUE(bent.IsEndPointAt({100.0f, 50.0f, 0.0f}, 0.0f));
  EXPECT_EQ(bent.GetLocalCPSimd(3), &bent.GetEndPoint());
}

TEST_F(TrackSplineData, OptionalFlagsOutsideTheArrayAreIgnored) {
  Tz5CatmullSpline spline;
  BuildStraight(spline);
  ASSERT_EQ(spline.GetOptionalCount(), 5);
  for (int index : {-1, 5, 1000}) {
    spline.SetOptional(index, true);
    EXPECT_FALSE(spline.IsOptional(index)) << index;
  }
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(spline.IsOptional(i)) << i;
  spline.SetOptional(4, true);
  EXPECT_TRUE(spline.IsOptional(4));
  spline.SetOptional(4, false);
  EXPECT_FALSE(spline.IsOptional(4));
}

class TrackSplineSamples : public TrackFixture {
 protected:
  // The straight, moved to x = 1000, with a marker (90 km/h) on CP02.
  void SetUp() override {
    TrackFixture::SetUp();
    m_oSpline.SetWorldTransform({1000.0f, 0.0f, 0.0f});
    std::vector<GameServices::Actor*> actors =
        Build(m_oSpline, {{1000.0f, 0.0f, 0.0f}, {1025.0f, 0.0f, 0.0f}, {1050.0f, 0.0f, 0.0f},
                          {1075.0f, 0.0f, 0.0f}, {1100.0f, 0.0f, 0.0f}});
    Tz5TrackAINodeData& data = Add<Tz5TrackAINodeMarker>(actors[2])->GetModifiableData();
    data.m_fMaxSpeed = 90.0f;
    data.m_fRatioCurveSensitivity = 0.8f;
    data.m_fMaxDistanceJumps = 5.0f;
    data.m_fAngle = 0.1f;
    m_oSpline.Rebuild();
  }
  void TearDown() override {
    m_oSpline.ClearControlPoints();
    TrackFixture::TearDown();
  }
  Tz5CatmullSpline m_oSpline;
};

TEST_F(TrackSplineSamples, RebuildStampsTheMarkerIntoTheSampleAtItsPoint) {
  m_oSpline.RebuildSamples(false, 0.0f);
  // One sample where each segment after the first begins.
  ASSERT_EQ(m_oSpline.GetSampleCount(), 3);
  for (int i = 0; i < 3; ++i) {
    const Tz5CatmullSpline::Sample& sample = m_oSpline.GetSample(i);
    SCOPED_TRACE(i);
    EXPECT_EQ(sample.m_iIndex, i + 1);
    EXPECT_NEAR(sample.m_fDistance, 25.0f * static_cast<float>(i + 1), 0.5f);
    EXPECT_NEAR(sample.m_vPosition.x, 1000.0f + 25.0f * static_cast<float>(i + 1), 0.5f);  // world space
  }
  const Tz5CatmullSpline::Sample& before = m_oSpline.GetSample(0);
  EXPECT_EQ(Tz5CatmullSpline::GetRatioCurveSensitivity(before), 1.0f);
  EXPECT_EQ(Tz5CatmullSpline::GetMaxSpeed(before), -1.0f);
  const Tz5CatmullSpline::Sample& at = m_oSpline.GetSample(1);
  EXPECT_FLOAT_EQ(Tz5CatmullSpline::GetMaxSpeed(at), 25.0f);  // 90 km/h in m/s
  EXPECT_FLOAT_EQ(Tz5CatmullSpline::GetRatioCurveSensitivity(at), 0.8f);
  EXPECT_FLOAT_EQ(Tz5CatmullSpline::GetMaxDistanceJumps(at), 5.0f);
  EXPECT_FLOAT_EQ(Tz5CatmullSpline::GetAngle(at), 0.1f);
}

TEST_F(TrackSplineSamples, DensifyMergesNewSamplesInOrderOfDistance) {
  m_oSpline.RebuildSamples(true, 20.0f);
  const int count = m_oSpline.GetSampleCount();
  EXPECT_GT(count, 3);
  int stamped = 0;
  for (int i = 0; i < count; ++i) {
    if (i > 0) {
      EXPECT_LE(m_oSpline.GetSample(i - 1).m_fDistance, m_oSpline.GetSample(i).m_fDistance) << i;
    }
    EXPECT_GT(m_oSpline.GetSample(i).m_vPosition.x, 999.0f) << i;
    if (Tz5CatmullSpline::GetMaxSpeed(m_oSpline.GetSample(i)) == 25.0f) ++stamped;
  }
  EXPECT_GE(stamped, 1);
}

TEST_F(TrackSplineSamples, AStepThatIsNotAboveZeroChangesNothing) {
  m_oSpline.RebuildSamples(false, 0.0f);
  ASSERT_EQ(m_oSpline.GetSampleCount(), 3);
  for (float step : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    SCOPED_TRACE(step);
    m_oSpline.Densify(step, true);
    EXPECT_EQ(m_oSpline.GetSampleCount(), 3);
    m_oSpline.RebuildSamples(true, step);
    EXPECT_EQ(m_oSpline.GetSampleCount(), 3);
  }
  // A step too short for the iterator to move ends too.
  m_oSpline.Densify(0.0001f, true);
  EXPECT_GE(m_oSpline.GetSampleCount(), 3);
}

TEST(TrackSplineCornering, SpeedFromRadiusBankAndFriction) {
  struct Case {
    float radius, ratio, angle, stampedMs, friction, gravity, kmh;
  };
  const Case cases[] = {
      // sqrt(10 × 100 × 1 × 1) = 31.62 m/s
      {100.0f, 1.0f, 0.0f, -1.0f, 1.0f, 10.0f, 113.84f},
      // a stamped maximum below it wins
      {100.0f, 1.0f, 0.0f, 25.0f, 1.0f, 10.0f, 90.0f},
      // a stamped maximum above it does not
      {100.0f, 1.0f, 0.0f, 50.0f, 1.0f, 10.0f, 113.84f},
      // banked 45° with μ 0.5: (1 + 0.5) / (1 - 0.5) = 3
      {100.0f, 1.0f, Math::c_fPi / 4.0f, -1.0f, 0.5f, 10.0f, 197.18f},
      // banked beyond the friction's reach: no real speed
      {100.0f, 1.0f, 1.2f, -1.0f, 1.0f, 10.0f, 0.0f},
  };
  for (const Case& c : cases) {
    Tz5CatmullSpline::Sample sample;
    sample.m_fRadius = c.radius;
    sample.m_fSpare1 = c.ratio;
    sample.m_fBankAngle = c.angle;
    sample.m_fSpare2 = c.stampedMs;
    EXPECT_NEAR(Tz5CatmullSpline::GetCorneringSpeedKmh(sample, c.friction, c.gravity), c.kmh, 0.05f)
        << c.angle << " " << c.stampedMs;
  }
}

}  // namespace
}  // namespace Arvenne::Racing::Test
