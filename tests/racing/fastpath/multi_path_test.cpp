// Multi-path networks: the graph walk over a table of small graphs, the
// buttons, clearing, shifting, destroyed sections, the full network, the
// path labels and arrows, and the AI border zigzag.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/gameservices/spline/catmull_spline.h"
#include "engine/graphics/render_utils_recorder.h"
#include "racing/ai/ai_node_track_marker.h"
#include "racing/fastpath/fast_path.h"
#include "racing/fastpath/multi_path.h"
#include "racing/track/racing_control_point.h"
#include "tests/racing/fastpath/fast_path_fixture.h"
#include "tests/support/log_capture.h"

namespace Arvenne::Racing {
namespace {

using GameServices::Actor;
using Math::Vector3;

class MultiPathTest : public Test::FastPathFixture {
 protected:
  // A network actor with one section per name, each a short path of three
  // points; `edges` lists each section's "SectionsAfter" by name.
  Tz5MultiPath* MakeNetwork(const std::vector<std::string>& names,
                            const std::map<std::string, std::vector<std::string>>& edges, bool loop) {
    Actor* actor = MakeActor("Net", {0, 0, 0});
    Tz5MultiPath* network = Add<Tz5MultiPath>(actor);
    network->SetLoop(loop);
    m_aSections.clear();
    float y = 0.0f;
    for (const std::string& name : names) {
      Actor* section = MakePath(name, {{0, y, 0}, {10, y, 0}, {20, y, 0}}, actor);
      m_aSections[name] = Add<Tz5MultiPathSection>(section);
      y += 10.0f;
    }
    for (const auto& [from, targets] : edges)
      for (const std::string& to : targets) m_aSections[from]->AddSectionAfter(m_aSections[to]);
    network->SetFirstSection(m_aSections[names.front()]);
    EXPECT_EQ(network->ComponentPostObjectInit(Factory().GetCreationDesc()), 0);
    return network;
  }

  std::string Listed(const Tz5MultiPath& network) {
    std::string out;
    for (int i = 0; i < network.GetSectionCount(); ++i)
      out += network.GetSection(i) != nullptr ? network.GetSection(i)->GetOwner()->GetName().c_str() : "-";
    return out;
  }
  std::string Successors(const std::string& name) {
    std::string out;
    for (const Tz5MultiPathSection* s : m_aSections[name]->GetSuccessors())
      out += s != nullptr ? s->GetOwner()->GetName().c_str() : "-";
    return out;
  }

  Racing::Test::PathContext m_oContext;
  std::map<std::string, Tz5MultiPathSection*> m_aSections;
};

TEST_F(MultiPathTest, GraphWalks) {
  struct Case {
    const char* name;
    std::vector<std::string> sections;
    std::map<std::string, std::vector<std::string>> edges;
    bool loop;
    int start;
    const char* listed;
    // Successors of each section after the walk, in section order.
    std::vector<const char*> successors;
  } cases[] = {
      {"one section looping on itself", {"A"}, {}, true, 0, "A", {"A"}},
      {"chain, no loop", {"A", "B", "C"}, {{"A", {"B"}}, {"B", {"C"}}}, false, 0, "ABC", {"B", "C", ""}},
      {"chain, loop closed by the walk", {"A", "B", "C"}, {{"A", {"B"}}, {"B", {"C"}}}, true, 0, "ABC",
       {"B", "C", "A"}},
      {"chain leading back to A", {"A", "B", "C"}, {{"A", {"B"}}, {"B", {"C"}}, {"C", {"A"}}}, true, 0, "ABC",
       {"B", "C", "A"}},
      {"branch whose arms lead back", {"A", "B", "C", "D"},
       {{"A", {"B"}}, {"B", {"C", "D"}}, {"C", {"A"}}, {"D", {"A"}}}, true, 0, "ABCD", {"B", "CD", "A", "A"}},
      {"looping section that branches", {"A", "B", "D"}, {{"A", {"B"}}, {"B", {"A", "D"}}}, true, 0x10000, "AB",
       {"B", "AD", ""}},
      {"reachable along two routes", {"A", "B", "C", "D"},
       {{"A", {"B", "C"}}, {"B", {"D"}}, {"C", {"D"}}, {"D", {"A"}}}, true, 0, "ABDC", {"BC", "D", "D", "A"}},
  };
  for (const Case& c : cases) {
    Tz5MultiPath* network = MakeNetwork(c.sections, c.edges, c.loop);
    EXPECT_EQ(network->ComponentStart(m_oContext), c.start) << c.name;
    EXPECT_EQ(Listed(*network), c.listed) << c.name;
    for (size_t i = 0; i < c.sections.size(); ++i)
      EXPECT_EQ(Successors(c.sections[i]), c.successors[i]) << c.name << " " << c.sections[i];
    // Every listed section has its path, a value path by default.
    for (int i = 0; i < network->GetSectionCount(); ++i) {
      ASSERT_NE(network->GetSection(i)->GetPath(), nullptr) << c.name;
      EXPECT_NE(dynamic_cast<Tz5FastValuePath*>(network->GetSection(i)->GetPath()), nullptr) << c.name;
    }
  }
}

TEST_F(MultiPathTest, LoneSectionClosesWhenRebuilt) {
  Tz5MultiPath* network = MakeNetwork({"A"}, {}, true);
  ASSERT_EQ(network->ComponentStart(m_oContext), 0);
  Tz5FastPath* path = m_aSections["A"]->GetPath();
  // Built before the walk linked it to itself: open; a rebuild closes it.
  EXPECT_FALSE(path->IsLoop());
  path->Build();
  EXPECT_TRUE(path->IsLoop());
  EXPECT_TRUE(path->GetSpline()->GetClosed());
}

TEST_F(MultiPathTest, RebuildSectionsAcceptsABranchingLoop) {
  Tz5MultiPath* network = MakeNetwork({"A", "B", "D"}, {{"A", {"B"}}, {"B", {"A", "D"}}}, true);
  network->SetValuePath(false);
  network->RebuildSections();
  EXPECT_EQ(Listed(*network), "AB");
  EXPECT_EQ(m_aSections["D"]->GetPath(), nullptr);
  EXPECT_EQ(dynamic_cast<Tz5FastValuePath*>(m_aSections["A"]->GetPath()), nullptr);
  // Again: cleared first, so the successors are not doubled.
  network->RebuildSections();
  EXPECT_EQ(Successors("B"), "AD");
}

TEST_F(MultiPathTest, ClearSectionsAndStop) {
  Tz5MultiPath* network = MakeNetwork({"A", "B"}, {{"A", {"B"}}}, true);
  ASSERT_EQ(network->ComponentStart(m_oContext), 0);
  network->ClearSections();
  EXPECT_EQ(network->GetSectionCount(), 0);
  EXPECT_EQ(network->GetSection(0), nullptr);
  for (const char* name : {"A", "B"}) {
    EXPECT_EQ(m_aSections[name]->GetPath(), nullptr) << name;
    EXPECT_TRUE(m_aSections[name]->GetSuccessors().empty()) << name;
  }
}

TEST_F(MultiPathTest, RebuildSectionButton) {
  // Outside a network nothing happens.
  Actor* lone = MakePath("Lone", {{0, 0, 0}, {10, 0, 0}});
  auto* section = Add<Tz5MultiPathSection>(lone);
  section->RebuildSection();
  EXPECT_EQ(section->GetPath(), nullptr);
  // In one, the section is cleared and built with the network's setting.
  Tz5MultiPath* network = MakeNetwork({"A", "B"}, {{"A", {"B"}}}, true);
  network->SetValuePath(false);
  m_aSections["A"]->RebuildSection();
  ASSERT_NE(m_aSections["A"]->GetPath(), nullptr);
  EXPECT_EQ(dynamic_cast<Tz5FastValuePath*>(m_aSections["A"]->GetPath()), nullptr);
  EXPECT_EQ(Successors("A"), "B");
}

TEST_F(MultiPathTest, ShiftMovesEveryListedSpline) {
  Tz5MultiPath* network = MakeNetwork({"A", "B", "C"}, {{"A", {"B"}}, {"B", {"C"}}}, false);
  ASSERT_EQ(network->ComponentStart(m_oContext), 0);
  std::vector<Vector3> before;
  for (int i = 0; i < 3; ++i) before.push_back(network->GetSection(i)->GetPath()->GetCP(1));
  EXPECT_EQ(network->OnShift(m_oContext, Vector3(100, -50, 2)), 0);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(network->GetSection(i)->GetPath()->GetCP(1), before[i] - Vector3(100, -50, 2)) << i;
}

TEST_F(MultiPathTest, DestroyedSectionLeavesANullEntryInGameAndEditor) {
  for (const bool editor : {false, true}) {
    m_oContext.SetEditor(editor);
    Tz5MultiPath* network = MakeNetwork({"A", "B", "C"}, {{"A", {"B"}}, {"B", {"C"}}}, true);
    ASSERT_EQ(network->ComponentStart(m_oContext), 0);
    Factory().DestroyActor(m_aSections["B"]->GetOwner(), true);
    EXPECT_EQ(network->GetSectionCount(), 3);
    EXPECT_EQ(Listed(*network), "A-C");
    EXPECT_EQ(Successors("A"), "");
    // Shifting and drawing skip the entry.
    Graphics::ScopedRenderUtilsRecorder recorder;
    network->SetDebugDraw(true);
    network->SetShowTrackBorder(true);
    EXPECT_EQ(network->OnShift(m_oContext, Vector3(1, 0, 0)), 0);
    EXPECT_EQ(network->Manage(m_oContext), 0);
    EXPECT_EQ(recorder->CountTexts(Graphics::RecordedText::WORLD), editor ? 2 : 0);
  }
}

TEST_F(MultiPathTest, FullNetworkStopsWithAnError) {
  std::vector<std::string> names;
  std::map<std::string, std::vector<std::string>> edges;
  for (int i = 0; i < 66; ++i) names.push_back("S" + std::to_string(i));
  for (int i = 0; i + 1 < 66; ++i) edges[names[i]] = {names[i + 1]};
  Tz5MultiPath* network = MakeNetwork(names, edges, false);
  LogCapture log;
  EXPECT_EQ(network->ComponentStart(m_oContext), 0x10000);
  EXPECT_EQ(network->GetSectionCount(), Tz5MultiPath::c_iMaxSections);
  EXPECT_EQ(m_aSections["S64"]->GetPath(), nullptr);
  const std::string text = log.Take();
  EXPECT_NE(text.find("Network Net"), std::string::npos) << text;
  EXPECT_NE(text.find("S64"), std::string::npos) << text;
}

TEST_F(MultiPathTest, StartWithoutFirstSectionOrPoints) {
  Actor* actor = MakeActor("Empty", {0, 0, 0});
  Tz5MultiPath* network = Add<Tz5MultiPath>(actor);
  ASSERT_EQ(network->ComponentPostObjectInit(Factory().GetCreationDesc()), 0);
  EXPECT_EQ(network->ComponentStart(m_oContext), 0);
  EXPECT_EQ(network->GetSectionCount(), 0);
  auto* bare = Add<Tz5MultiPathSection>(MakeActor("Bare", {0, 0, 0}, actor));
  network->SetFirstSection(bare);
  EXPECT_EQ(network->AddSection(nullptr, true), 0);
  Tz5MultiPath* other = Add<Tz5MultiPath>(MakeActor("Other", {0, 0, 0}));
  other->SetFirstSection(bare);
  ASSERT_EQ(other->ComponentPostObjectInit(Factory().GetCreationDesc()), 0);
  EXPECT_EQ(other->ComponentStart(m_oContext), 0);
  EXPECT_EQ(other->GetSectionCount(), 0);
}

TEST_F(MultiPathTest, ToggleRacingControlPointDisplay) {
  Tz5MultiPath* network = MakeNetwork({"A", "B"}, {{"A", {"B"}}}, true);
  Add<Tz5RacingControlPoint>(m_aSections["A"]->GetOwner()->GetChildrenList()[0]);
  network->ToggleRacingCPDisplay();
  EXPECT_TRUE(network->GetRacingCPDisplay());
  for (const char* name : {"A", "B"}) EXPECT_TRUE(m_aSections[name]->GetRacingCPDisplay()) << name;
  m_aSections["B"]->ToggleRacingCPDisplay();
  EXPECT_FALSE(m_aSections["B"]->GetRacingCPDisplay());
  EXPECT_TRUE(m_aSections["A"]->GetRacingCPDisplay());
}

TEST_F(MultiPathTest, LabelAndArrowHead) {
  struct Case {
    float length, label, head;
  } cases[] = {{5.0f, 2.5f, 5.0f}, {100.0f, 50.0f, 60.0f}};
  for (const Case& c : cases) {
    Actor* network = MakeActor("Net", {0, 0, 0});
    Add<Tz5MultiPath>(network);
    Actor* actor = MakePath("Straight", {{0, 0, 0}, {c.length, 0, 0}}, network);
    auto* section = Add<Tz5MultiPathSection>(actor);
    Graphics::ScopedRenderUtilsRecorder recorder;
    section->DrawPath(true);  // builds the path, draws nothing yet
    EXPECT_EQ(recorder->GetTexts().size(), 0);
    ASSERT_NE(section->GetPath(), nullptr);
    section->DrawPath(true);
    const Graphics::RecordedText* label = recorder->FindText("Straight");
    ASSERT_NE(label, nullptr);
    EXPECT_NEAR(label->m_vPosition.x, c.label, 1e-3f);
    EXPECT_EQ(label->m_fSize, 0.75f);
    const Graphics::DebugPrimitive* cone = recorder->FindPrimitive(Graphics::DebugPrimitive::WIRE_CONE);
    ASSERT_NE(cone, nullptr);
    EXPECT_NEAR(cone->m_avPoint[0].x, c.head, 1e-3f);
    EXPECT_NEAR(cone->m_avPoint[1].x, -1.0f, 1e-5f);
    EXPECT_NEAR(cone->m_fLength, c.head - c.label, 1e-3f);
    EXPECT_FLOAT_EQ(cone->m_fAngle, 1.5707964f);
    EXPECT_FALSE(cone->m_bDepthTest);
    // Blue, alpha 0.75 × 255 truncated.
    EXPECT_EQ(cone->m_xColor, Core::Color32(0, 0, 255, 191));
  }
}

// Border widths along a 100 m straight with markers on its control points
// (every 25 m): left is +y, right -y of the direction of travel.
TEST_F(MultiPathTest, TrackBorders) {
  struct Marker {
    int point;
    bool symmetric, interpolate, removeAll;
    float width, left, right;
  };
  struct Sample {
    float x, left, right;
  };
  struct Case {
    const char* name;
    std::vector<Marker> markers;
    std::vector<Sample> samples;
  } cases[] = {
      {"no marker", {}, {{0.0f, 15, 15}, {50.0f, 15, 15}, {99.0f, 15, 15}}},
      {"symmetric 4", {{0, true, false, false, 4, 0, 0}}, {{0.0f, 4, 4}, {60.0f, 4, 4}}},
      {"left 3 right 8 towards a symmetric 6",
       {{1, false, true, false, 0, 3, 8}, {3, true, false, false, 6, 0, 0}},
       {{10.0f, 15, 15}, {25.5f, 3, 8}, {50.0f, 4.5f, 7}, {75.0f, 6, 6}, {90.0f, 6, 6}}},
      {"negative width", {{0, true, false, false, -1, 0, 0}}, {{10.0f, 15, 15}}},
      {"negative side", {{0, false, false, false, 0, 5, -2}}, {{10.0f, 15, 15}}},
      {"restrictions removed", {{0, true, false, true, 4, 0, 0}}, {{10.0f, 15, 15}}},
      {"later marker replaces", {{0, true, false, false, 4, 0, 0}, {2, true, false, false, 9, 0, 0}},
       {{20.0f, 4, 4}, {60.0f, 9, 9}}},
  };
  for (const Case& c : cases) {
    Actor* actor = MakePath(c.name, {{0, 0, 0}, {25, 0, 0}, {50, 0, 0}, {75, 0, 0}, {100, 0, 0}});
    for (const Marker& m : c.markers) {
      auto* marker = Add<GameServices::Tz5AINodeTrackMarker>(actor->GetChildrenList()[m.point]);
      marker->m_bSymmetricMaxLateralOffset = m.symmetric;
      marker->m_bInterpolateMaxLateralOffset = m.interpolate;
      marker->m_bRemoveAllRestrictions = m.removeAll;
      marker->m_fMaxLateralOffset = m.width;
      marker->m_fMaxLateralOffsetLeft = m.left;
      marker->m_fMaxLateralOffsetRight = m.right;
    }
    auto* section = Add<Tz5MultiPathSection>(actor);
    section->Rebuild(false);
    Graphics::ScopedRenderUtilsRecorder recorder;
    section->DrawTrackBorders();
    const Graphics::DebugPrimitive* strip = recorder->FindPrimitive(Graphics::DebugPrimitive::BATCH);
    ASSERT_NE(strip, nullptr) << c.name;
    EXPECT_EQ(strip->m_iType, Graphics::PCT_LINE_STRIP);
    const Array<Graphics::DebugPrimitive::Vertex>& v = strip->m_aVertices;
    // About one pair every 0.2 m.
    ASSERT_GE(v.size(), 2 * 490) << c.name;
    ASSERT_LE(v.size(), 2 * 510) << c.name;
    EXPECT_EQ(v[0].m_xColor, Core::Color32(0, 255, 255, 127)) << c.name;
    for (const Sample& s : c.samples) {
      int pair = 0;
      while (pair + 1 < v.size() / 2 && v[2 * pair + 2].m_vPosition.x <= s.x) ++pair;
      EXPECT_NEAR(v[2 * pair].m_vPosition.x, s.x, 0.25f) << c.name << " at " << s.x;
      EXPECT_NEAR(v[2 * pair].m_vPosition.y, s.left, 0.1f) << c.name << " at " << s.x;
      EXPECT_NEAR(v[2 * pair + 1].m_vPosition.y, -s.right, 0.1f) << c.name << " at " << s.x;
    }
    for (int k = 0; k < v.size(); ++k) EXPECT_TRUE(std::isfinite(v[k].m_vPosition.y)) << c.name;
  }
}

TEST_F(MultiPathTest, BordersOverAZeroSpanHaveNoNaN) {
  // On a loop the only interpolating marker blends towards itself, a lap
  // further: every border point stays finite.
  Actor* actor = MakePath("Closed", {{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0}});
  auto* marker = Add<GameServices::Tz5AINodeTrackMarker>(actor->GetChildrenList()[0]);
  marker->m_bInterpolateMaxLateralOffset = true;
  marker->m_fMaxLateralOffset = 5.0f;
  auto* section = Add<Tz5MultiPathSection>(actor);
  section->GetModifiableSuccessors().push_back(section);
  section->Rebuild(false);
  ASSERT_TRUE(section->GetPath()->IsLoop());
  Graphics::ScopedRenderUtilsRecorder recorder;
  section->DrawTrackBorders();
  const Graphics::DebugPrimitive* strip = recorder->FindPrimitive(Graphics::DebugPrimitive::BATCH);
  ASSERT_NE(strip, nullptr);
  ASSERT_GT(strip->m_aVertices.size(), 100);
  for (const Graphics::DebugPrimitive::Vertex& v : strip->m_aVertices) {
    EXPECT_TRUE(std::isfinite(v.m_vPosition.x) && std::isfinite(v.m_vPosition.y));
  }
}

}  // namespace
}  // namespace Arvenne::Racing
