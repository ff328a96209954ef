// Level data may link parts in any way: a seeded series of random part trees
// (cycles of next parts, parts that never end, parts of length 0, splines
// with repeated or non-finite points) through every build, route and graph
// function. Each ends and none answers NaN.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/math/vector.h"
#include "racing/track/spline_track_part.h"
#include "racing/track/track_node.h"
#include "racing/track/track_part.h"
#include "racing/track/track_route.h"
#include "tests/racing/track/track_part_fixture.h"

namespace Arvenne::Racing::Test {
namespace {

using GameServices::Actor;

class TrackRandomTest : public TrackPartFixture {
 protected:
  std::mt19937 m_oRandom{20261217u};
  std::vector<Tz5TrackPart*> m_aParts;
  int m_iNames = 0;

  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_oRandom); }
  float Length() {
    // A few parts of length 0, the others up to 100 m.
    return Pick(0, 5) == 0 ? 0.0f : std::uniform_real_distribution<float>(0.0f, 100.0f)(m_oRandom);
  }
  std::string NextName() { return "P" + std::to_string(m_iNames++); }

  // A spline actor whose points repeat or are not finite now and then.
  Actor* MakeBadSpline(Actor* parent) {
    std::vector<Math::Vector3> points;
    const int count = Pick(0, 6);
    for (int i = 0; i < count; ++i) {
      const int kind = Pick(0, 5);
      if (kind == 0 && !points.empty()) {
        points.push_back(points.back());
      } else if (kind == 1) {
        points.push_back({std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f});
      } else if (kind == 2) {
        points.push_back({std::numeric_limits<float>::infinity(), 1.0f, 0.0f});
      } else {
        points.push_back({float(i) * 20.0f, float(Pick(-5, 5)), 0.0f});
      }
    }
    return MakeSplineActor(NextName(), points, {}, parent);
  }

  void BuildChildren(Actor* parent, int depth) {
    std::vector<Tz5TrackPart*> siblings;
    const int count = Pick(1, 4);
    for (int i = 0; i < count; ++i) {
      Tz5TrackPart* part = nullptr;
      if (depth < 2 && Pick(0, 3) == 0) {
        Tz5AreaTrackPart* area = MakeArea(NextName(), parent, Pick(-1, 3));
        area->SetFreeArea(Pick(0, 7) == 0);
        BuildChildren(area->GetOwner(), depth + 1);
        part = area;
      } else if (Pick(0, 9) == 0) {
        Tz5SplineTrackPart* spline = MakeSplinePart(NextName(), MakeBadSpline(nullptr), parent);
        spline->SetTimes(Pick(-1, 3));
        part = spline;
      } else {
        part = MakeLengthPart(NextName(), parent, Length(), Pick(-1, 3));
      }
      siblings.push_back(part);
      m_aParts.push_back(part);
    }
    for (Tz5TrackPart* part : siblings) {
      const int links = Pick(0, 2);
      for (int l = 0; l < links; ++l) part->AddNextPart(siblings[Pick(0, int(siblings.size()) - 1)]);
      // Now and then a link out of the parent, which levels should not hold.
      if (Pick(0, 15) == 0 && !m_aParts.empty()) part->AddNextPart(m_aParts[Pick(0, int(m_aParts.size()) - 1)]);
    }
  }

  static void ExpectNumber(float value, const char* what) { EXPECT_FALSE(std::isnan(value)) << what; }

  void ExpectNodeNumbers(const Tz5TrackNode* node) {
    for (int kind = 0; kind < E_TRACK_SPLINE_KIND_COUNT; ++kind) {
      ExpectNumber(node->m_afDistanceToParentEnd[kind], "distance to parent end");
      ExpectNumber(node->m_afDistanceFromParentStart[kind], "distance from parent start");
    }
    for (const Tz5TrackNode* child : node->m_aChildren) ExpectNodeNumbers(child);
  }

  void RunRouteFunctions(Tz5TrackPart* root) {
    for (Tz5TrackPart* part : m_aParts) {
      for (int kind = 0; kind < E_TRACK_SPLINE_KIND_COUNT; ++kind) {
        part->UpdateLength(kind);
        ExpectNumber(part->GetLength(kind), "length");
        ExpectNumber(GetShortestRouteLength(part, 0.0f, kind), "route");
        ExpectNumber(GetShortestRouteLengthBackward(part, 0.0f, kind), "route backward");
      }
      IsStartPart(part);
      Array<Tz5TrackPart*> found;
      GetChildParts(part, found);
      GetPredecessors(part, found);
      FindStartPart(part);
    }
    ResetPassCounts(root);
    DecrementChildPassCounts(root);
    for (float distance : {-50.0f, 0.0f, 37.5f, 150.0f, 1000.0f}) {
      for (Tz5TrackPart* start : {root, m_aParts[Pick(0, int(m_aParts.size()) - 1)]}) {
        ResetPassCounts(root);
        Tz5SplineTrackPart* part = nullptr;
        float along = 0.0f;
        if (LocateRouteDistance(start, distance, part, along)) {
          ASSERT_NE(part, nullptr);
          ExpectNumber(along, "route distance");
        }
      }
    }
  }

  void RunGraphFunctions(Tz5TrackPart* root) {
    Tz5TrackNode tree;
    BuildNodeTree(&tree, root);
    ExpectNodeNumbers(&tree);
    Tz5TrackNode probe;
    BuildNodeTree(&probe, root);
    Tz5TrackNodeArray leaves;
    CollectLeaves(&tree, leaves, E_LEAVES_ALL);
    Tz5TrackDistanceScratch scratch;
    const int count = std::min<int>(leaves.size(), 5);
    for (int i = 0; i < count; ++i) {
      const Tz5TrackNode* a = leaves[i];
      ExpectNumber(GetDistanceFromStart(a, 10.0f, root, true, 0), "from start");
      ExpectNumber(GetDistanceToEnd(a, 10.0f, root, true, 0), "to end");
      for (float value : GetMarkerOccurrences(a, 10.0f, root, true)) ExpectNumber(value, "occurrence");
      for (int j = 0; j < count; ++j) {
        const Tz5TrackNode* b = leaves[j];
        float distance = 0.0f;
        if (GetSignedDistance(a, 10.0f, b, 20.0f, &scratch, 500.0f, distance, 0)) ExpectNumber(distance, "signed");
        ExpectNumber(GetLinkDistance(a, b, 0.0f, 500.0f, E_LINK_FORWARD, 0), "link");
        Tz5TrackNode* onProbe = FindNodeByPart(&probe, b->m_pPart);
        for (Tz5CursorDistanceMode mode :
             {E_CURSOR_DISTANCE_NEAREST, E_CURSOR_DISTANCE_BACKWARD, E_CURSOR_DISTANCE_FORWARD}) {
          if (GetSignedDistanceToCursor(a, 10.0f, onProbe, 20.0f, &scratch, mode, 500.0f, distance, 0))
            ExpectNumber(distance, "to cursor");
        }
      }
    }
    PrepareEntryFromEnd(&tree, true);
    CopyPassCounters(&tree, &probe);
    ResetDistances(&tree);
    ExpectNodeNumbers(&tree);
  }
};

TEST_F(TrackRandomTest, EveryFunctionEndsOnRandomPartTreesWithoutNaN) {
  for (int tree = 0; tree < 1000; ++tree) {
    SCOPED_TRACE(tree);
    m_aParts.clear();
    Tz5AreaTrackPart* root = MakeArea(NextName(), nullptr, Pick(-1, 3));
    root->SetFreeNetwork(Pick(0, 15) == 0);
    m_aParts.push_back(root);
    BuildChildren(root->GetOwner(), 0);
    RunRouteFunctions(root);
    RunGraphFunctions(root);
    if (HasFatalFailure() || HasNonfatalFailure()) return;
    LoggedLines().clear();
    // The splines' actors hang outside the tree: the whole factory goes.
    Array<Actor*> roots;
    for (Actor* actor : Actor::s_oActors)
      if (actor->GetParent() == nullptr) roots.push_back(actor);
    for (Actor* actor : roots) Factory().DestroyActor(actor, true);
  }
}

}  // namespace
}  // namespace Arvenne::Racing::Test
