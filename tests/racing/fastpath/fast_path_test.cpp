// Fast paths built from an actor's children: points, loop, segment lengths,
// rebuild detection, value paths, the path component's buttons, its debug
// strip and debug-menu entry.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/cvar/menu_debug.h"
#include "engine/gameservices/spline/catmull_spline.h"
#include "engine/gameservices/spline/spline_control_point.h"
#include "engine/graphics/render_utils_recorder.h"
#include "racing/fastpath/fast_path.h"
#include "racing/fastpath/fast_path_comp.h"
#include "racing/fastpath/multi_path.h"
#include "tests/racing/fastpath/fast_path_fixture.h"

namespace Arvenne::Racing {
namespace {

using GameServices::Actor;
using Math::Vector3;

class FastPathTest : public Test::FastPathFixture {};

TEST_F(FastPathTest, PointsLoopAndSegmentLengths) {
  // Three children, Loop false: an open spline of three points; the last
  // index measures the closing segment.
  Actor* open = MakePath("Open", {{0, 0, 0}, {30, 0, 0}, {30, 40, 0}}, nullptr, {5, 5, 0});
  Tz5FastPath path(open);
  ASSERT_NE(path.GetSpline(), nullptr);
  EXPECT_FALSE(path.IsLoop());
  EXPECT_FALSE(path.GetSpline()->GetClosed());
  EXPECT_EQ(path.GetCPCount(), 3);
  EXPECT_EQ(path.GetSpline()->GetWorldTransform(), Vector3(5, 5, 0));
  struct Case {
    int index;
    float length;
  } cases[] = {{0, 30.0f}, {1, 40.0f}, {2, 50.0f}, {3, 0.0f}, {-1, 0.0f}, {100, 0.0f}};
  for (const Case& c : cases) EXPECT_NEAR(path.GetSegmentLength(c.index), c.length, 1e-4f) << c.index;
  EXPECT_NEAR(path.GetCP(2).y, 40.0f, 1e-4f);
  EXPECT_EQ(path.GetCP(3), Vector3(0, 0, 0));
  EXPECT_EQ(path.GetCP(-1), Vector3(0, 0, 0));

  // The path component's Loop closes the spline.
  Actor* looped = MakePath("Looped", {{0, 0, 0}, {30, 0, 0}, {30, 40, 0}});
  Add<Tz5FastPathComp>(looped)->SetLoop(true);
  Tz5FastPath loop(looped);
  EXPECT_TRUE(loop.IsLoop());
  EXPECT_TRUE(loop.GetSpline()->GetClosed());

  // A section without path component whose only successor is itself.
  Actor* sectionActor = MakePath("Section", {{0, 0, 0}, {30, 0, 0}, {30, 40, 0}});
  auto* section = Add<Tz5MultiPathSection>(sectionActor);
  section->GetModifiableSuccessors().push_back(section);
  Tz5FastPath closed(sectionActor);
  EXPECT_TRUE(closed.IsLoop());
  EXPECT_TRUE(closed.GetSpline()->GetClosed());
}

TEST_F(FastPathTest, PathWithoutChildrenAnswersNothing) {
  Tz5FastPath path(MakeActor("Empty", {1, 2, 3}));
  EXPECT_EQ(path.GetSpline(), nullptr);
  EXPECT_EQ(path.GetCPCount(), 0);
  EXPECT_EQ(path.GetCP(0), Vector3(0, 0, 0));
  EXPECT_EQ(path.GetSegmentLength(0), 0.0f);
  EXPECT_FALSE(path.NeedsRebuild(true));
  path.Draw(Core::Color32(255, 0, 0), true);
  Tz5FastPath none(nullptr);
  EXPECT_EQ(none.GetCPCount(), 0);
  EXPECT_FALSE(none.NeedsRebuild(true));
}

TEST_F(FastPathTest, NeedsRebuild) {
  Actor* owner = MakePath("Path", {{0, 0, 0}, {20, 0, 0}, {40, 10, 0}, {60, 10, 0}}, nullptr, {3.7f, 0.1f, 0});
  auto* corner = Add<GameServices::SplineControlPoint>(owner->GetChildrenList()[1]);
  Tz5FastPath path(owner);
  // Untouched: never out of date, however often asked.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(path.NeedsRebuild(true));

  // Moving one child by a little: out of date; without rebuild it stays so.
  Place(owner->GetChildrenList()[2], Vector3(40.0f, 10.001f, 0.0f));
  EXPECT_TRUE(path.NeedsRebuild(false));
  EXPECT_TRUE(path.NeedsRebuild(true));
  EXPECT_NEAR(path.GetCP(2).y, 10.001f, 1e-5f);
  EXPECT_FALSE(path.NeedsRebuild(true));

  // Changing one corner value.
  corner->SetCorner(0.5f);
  EXPECT_TRUE(path.NeedsRebuild(true));
  EXPECT_EQ(path.GetSpline()->GetCPData(1).m_fCorner, 0.5f);
  EXPECT_FALSE(path.NeedsRebuild(true));

  // A child more.
  MakeActor("CP04", {80, 10, 0}, owner);
  EXPECT_TRUE(path.NeedsRebuild(true));
  EXPECT_EQ(path.GetCPCount(), 5);

  // Removing all children leaves the previous spline.
  while (owner->HasChildren()) Factory().DestroyActor(owner->GetChildrenList()[0], true);
  EXPECT_FALSE(path.NeedsRebuild(true));
  path.Build();
  EXPECT_EQ(path.GetCPCount(), 5);
}

TEST_F(FastPathTest, ValuePathSkipsChildrenWithoutValue) {
  Actor* owner = MakePath("Values", {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
  const Array<Actor*>& children = owner->GetChildrenList();
  Add<Tz5FastValuePathComp>(children[0])->SetValue(10.0f);
  Add<Tz5FastValuePathComp>(children[2])->SetValue(30.0f);
  Tz5FastValuePath path(owner);
  ASSERT_EQ(path.GetValues().size(), 3);
  EXPECT_EQ(path.GetValue(0), 10.0f);
  EXPECT_EQ(path.GetValue(1), 30.0f);
  EXPECT_EQ(path.GetValue(2), 0.0f);
  EXPECT_EQ(path.GetValue(3), 0.0f);
  Tz5FastValuePath empty(MakeActor("NoPoints", {0, 0, 0}));
  EXPECT_TRUE(empty.GetValues().empty());
}

TEST_F(FastPathTest, ReverseButton) {
  for (const int n : {1, 2, 5}) {
    std::vector<Vector3> points;
    for (int i = 0; i < n; ++i) points.push_back(Vector3(10.0f * static_cast<float>(i), 0, 0));
    Actor* owner = MakePath("Reverse" + std::to_string(n), points);
    std::vector<Actor*> before(owner->GetChildrenList().begin(), owner->GetChildrenList().end());
    auto* comp = Add<Tz5FastPathComp>(owner);
    Core::MemberTraitsInterface* button = comp->FindMember(StringId("Reverse"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->FromString(Factory().GetSerializationContext(), comp, String("")));
    ASSERT_EQ(owner->GetChildrenList().size(), n);
    for (int i = 0; i < n; ++i) EXPECT_EQ(owner->GetChildrenList()[i], before[n - 1 - i]) << n << " " << i;
  }
}

TEST_F(FastPathTest, DebugStripThroughTheRecorder) {
  Racing::Test::PathContext context;
  Graphics::ScopedRenderUtilsRecorder recorder;
  struct Case {
    const char* name;
    bool loop, editor, debugDraw, global;
    int vertices;
  } cases[] = {
      {"off", false, false, false, false, -1},
      {"open, in game", false, false, true, false, 3},
      {"looped, in the editor", true, true, true, false, 4},
      {"through the menu switch", true, false, false, true, 4},
  };
  for (const Case& c : cases) {
    recorder->Clear();
    Actor* owner = MakePath(c.name, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    auto* comp = Add<Tz5FastPathComp>(owner);
    comp->SetLoop(c.loop);
    comp->SetDebugDraw(c.debugDraw);
    Tz5FastPathComp::DrawAIPaths() = c.global;
    context.SetEditor(c.editor);
    EXPECT_EQ(comp->Manage(context), 0);
    Tz5FastPathComp::DrawAIPaths() = false;
    const Graphics::DebugPrimitive* strip = recorder->FindPrimitive(Graphics::DebugPrimitive::BATCH);
    if (c.vertices < 0) {
      EXPECT_EQ(strip, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(strip, nullptr) << c.name;
    EXPECT_EQ(strip->m_iType, Graphics::PCT_LINE_STRIP) << c.name;
    EXPECT_EQ(strip->m_bDepthTest, !c.editor) << c.name;
    ASSERT_EQ(strip->m_aVertices.size(), c.vertices) << c.name;
    for (int i = 0; i < c.vertices; ++i) {
      const Graphics::DebugPrimitive::Vertex& v = strip->m_aVertices[i];
      EXPECT_EQ(v.m_xColor, Core::Color32(0, 255, 255, 192)) << c.name;
      EXPECT_EQ(v.m_vPosition, owner->GetChildrenList()[i % 3]->GetWorldPos()) << c.name << " " << i;
    }
  }
}

TEST_F(FastPathTest, DebugMenuEntryAddedOnce) {
  namespace MD = Core::MenuDebug;
  ASSERT_EQ(MD::Create(), 0);
  for (int i = 0; i < 3; ++i) {
    auto* comp = Add<Tz5FastPathComp>(MakeActor("Path" + std::to_string(i), {0, 0, 0}));
    EXPECT_EQ(comp->ComponentPostObjectInit(Factory().GetCreationDesc()), 0);
    EXPECT_TRUE(comp->HasCallback(GameServices::Component::E_CALLBACK_MANAGE));
  }
  EXPECT_TRUE(Tz5FastPathComp::IsDebugMenuEntryAdded());
  int entries = -1;
  ASSERT_TRUE(MD::DirectoryExists("Pathfind"));
  if (MD::OpenDirectory("Pathfind")) {
    if (MD::DirectoryExists("Racing") && MD::OpenDirectory("Racing")) {
      entries = MD::GetChildCount();
      MD::CloseDirectory();
    }
    MD::CloseDirectory();
  }
  EXPECT_EQ(entries, 1);
  MD::Destroy();
}

TEST_F(FastPathTest, CopyControlPointsFromRoads) {
  struct Case {
    const char* name;
    int roads;
    bool addLast;
    int children;
  } cases[] = {{"one road, last point left out", 1, false, 4},
               {"one road, all points", 1, true, 5},
               {"two chained roads, shared points left out", 2, false, 8},
               {"two chained roads, all points", 2, true, 10}};
  for (const Case& c : cases) {
    Array<Actor*> roads;
    for (int r = 0; r < c.roads; ++r) {
      std::vector<Vector3> points;
      for (int i = 0; i < 5; ++i) points.push_back(Vector3(40.0f * r + 10.0f * i, 3.0f, 0.0f));
      roads.push_back(MakePath(std::string(c.name) + " road " + std::to_string(r), points));
    }
    Actor* owner = MakePath(c.name, {{0, 0, 0}, {1, 0, 0}});
    auto* comp = Add<Tz5FastPathComp>(owner);
    comp->SetAddLastSplinePoint(c.addLast);
    comp->CopyControlPoints(roads);
    ASSERT_EQ(owner->GetChildrenList().size(), c.children) << c.name;
    EXPECT_EQ(owner->GetChildrenList()[0]->GetWorldPos(), roads[0]->GetChildrenList()[0]->GetWorldPos()) << c.name;
    EXPECT_EQ(owner->GetChildrenList()[1]->GetName(), String("CP01")) << c.name;
  }
  // Without a road source the button does nothing.
  Actor* owner = MakePath("NoRoad", {{0, 0, 0}, {1, 0, 0}});
  auto* comp = Add<Tz5FastPathComp>(owner);
  comp->RebuildFromRoad();
  EXPECT_EQ(owner->GetChildrenList().size(), 2);
}

TEST_F(FastPathTest, PropertiesInOrder) {
  auto* comp = Add<Tz5FastPathComp>(MakeActor("Props", {0, 0, 0}));
  EXPECT_FALSE(comp->GetLoop());
  EXPECT_FALSE(comp->GetDebugDraw());
  EXPECT_TRUE(comp->GetRecursiveRoad());
  EXPECT_TRUE(comp->GetAddLastSplinePoint());
  const char* names[] = {"Loop", "Reverse", "Debug draw", "Road Source", "Recursive Road", "AddLastSplinePoint",
                         "Rebuild From Road"};
  for (const char* name : names) EXPECT_NE(comp->FindMember(StringId(name)), nullptr) << name;
  // Buttons and the debug switch are never saved.
  for (const char* name : {"Reverse", "Debug draw", "Rebuild From Road"})
    EXPECT_NE(comp->FindMember(StringId(name))->flags & Core::MF_NoSerialize, 0u) << name;
  auto* value = Add<Tz5FastValuePathComp>(MakeActor("Value", {0, 0, 0}));
  EXPECT_TRUE(value->GetGroundSnap());
  EXPECT_EQ(value->GetValue(), 0.0f);
  EXPECT_NE(value->FindMember(StringId("Value")), nullptr);
  EXPECT_NE(value->FindMember(StringId("Ground Snap")), nullptr);
}

}  // namespace
}  // namespace Arvenne::Racing
