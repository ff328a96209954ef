// Seeded random splines and queries: repeated and non-finite points among
// the data, indices and distances anywhere. Every query must end and answer
// finite values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "tests/racing/track/track_fixture.h"

namespace Arvenne::Racing::Test {
namespace {

using Math::Vector3;

class TrackSplineRandom : public TrackFixture {};

TEST_F(TrackSplineRandom, QueriesOnRandomSplinesEndWithFiniteAnswers) {
  std::mt19937 random(4321u);
  std::uniform_real_distribution<float> coordinate(-200.0f, 200.0f);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::uniform_int_distribution<int> index(-5, 30);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  auto randomPoint = [&]() { return Vector3(coordinate(random), coordinate(random), coordinate(random) * 0.05f); };

  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    Tz5CatmullSpline track;
    Tz5CatmullSpline path;
    std::vector<GameServices::Actor*> actors;
    const int count = static_cast<int>(unit(random) * 12.0f);
    Vector3 previous = randomPoint();
    for (int i = 0; i < count; ++i) {
      // Mostly a walk forward; sometimes a repeat or a point that is not finite.
      const float kind = unit(random);
      Vector3 p = previous + Vector3(5.0f + unit(random) * 40.0f, (unit(random) - 0.5f) * 40.0f, 0.0f);
      if (kind < 0.1f) p = previous;
      else if (kind < 0.15f) p.y = nan;
      actors.push_back(MakeActor("CP", p));
      if (unit(random) < 0.3f) AddOuterBorders(actors.back(), unit(random) * 20.0f, unit(random) * 20.0f);
      if (unit(random) < 0.3f) Add<Tz5TrackAINodeMarker>(actors.back())->GetModifiableData().m_fMaxSpeed = 50.0f;
      track.AddCheckedCp(actors.back(), "Random");
      path.AddCheckedCp(p + Vector3(0.0f, 4.0f, 0.0f), "Random", "P");
      if (p.IsValid()) previous = p;
    }
    if (unit(random) < 0.3f) track.SetStartPoint(randomPoint());
    if (unit(random) < 0.3f) track.SetEndPoint(randomPoint());
    track.Rebuild();
    path.Rebuild();
    path.SetTrackSpline(&track);
    path.ComputeTrackDistances();
    track.RebuildSamples(unit(random) < 0.5f, unit(random) * 30.0f - 5.0f);
    path.RebuildSamples(true, 7.0f);
    for (int s = 0; s < track.GetSampleCount(); ++s) EXPECT_TRUE(std::isfinite(track.GetSample(s).m_fDistance));

    for (int q = 0; q < 30; ++q) {
      const Vector3 p = previous + randomPoint() * 0.5f;
      const float d = coordinate(random);
      Tz5SplineProjection projection;
      float distSq = 0.0f;
      track.ProjectRange(projection, p, index(random), index(random), &distSq, unit(random) < 0.5f);
      if (projection.m_bValid) {
        EXPECT_TRUE(std::isfinite(projection.m_fDistance));
        EXPECT_GE(projection.m_iSegment, 0);
        EXPECT_LT(projection.m_iSegment, track.GetCpCount() - 1);
      }
      int segment = index(random);
      EXPECT_TRUE(std::isfinite(track.ProjectFromSegment(p, segment)));
      EXPECT_TRUE(std::isfinite(track.ProjectOnSegment(p, index(random))));
      const Tz5TrackOuterBorders* a = nullptr;
      const Tz5TrackOuterBorders* b = nullptr;
      float factor = nan;
      int previousIndex = index(random), nextIndex = index(random);
      track.FindOuterBorders(q == 0 ? nan : d, &a, &b, &factor, unit(random) < 0.5f, index(random), &previousIndex,
                             &nextIndex);
      EXPECT_TRUE(factor >= 0.0f && factor <= 1.0f) << factor;
      const Tz5BorderOffset widths = track.GetOuterBordersAt(d);
      EXPECT_TRUE(std::isfinite(widths.m_fLeft) && std::isfinite(widths.m_fRight));
      EXPECT_TRUE(std::isfinite(path.PathToTrackDistance(index(random), d)));
      EXPECT_TRUE(std::isfinite(path.TrackToPathDistance(index(random), d)));
      const int found = path.FindTrackDistanceSegment(index(random), d);
      if (!path.GetTrackDistances().empty()) {
        EXPECT_GE(found, 0);
        EXPECT_LT(found, path.GetCpCount());
      }
    }
    track.Densify(unit(random) * 50.0f, true);
    path.ClearControlPoints();
    track.ClearControlPoints();
  }
}

}  // namespace
}  // namespace Arvenne::Racing::Test
