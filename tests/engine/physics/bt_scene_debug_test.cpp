#include "engine/physics/bullet/bt_scene_debug.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <string>
#include <vector>

#include "engine/graphics/render_utils_recorder.h"
#include "engine/physics/bullet/bt_scene_wrapper.h"
#include "engine/physics/physics_factory.h"
#include "tests/engine/devtools/imgui_context.h"
#include "tests/engine/physics/physics_test_world.h"

namespace PhysicsTest {
namespace {

using Graphics::DebugPrimitive;
using Graphics::RecordedText;
using Graphics::ScopedRenderUtilsRecorder;
using namespace Arvenne::Physics::SceneDebug;

int CountFilled(const Graphics::RenderUtilsRecorder& recorder, Core::Color32 color) {
  int count = 0;
  for (const DebugPrimitive& primitive : recorder.GetPrimitives())
    count += primitive.m_eKind == DebugPrimitive::FILL_BOX && primitive.m_xColor == color ? 1 : 0;
  return count;
}

// Three boxes in a world without gravity: static, dynamic awake (moving),
// dynamic asleep.
struct ThreeBoxes {
  ThreeBoxes() : world(AllGroupsTuning(), Vector3(0.0f, 0.0f, 0.0f)) {
    fixed = world.Box({0.0f, 10.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, 0.0f);
    awake = world.Box({0.0f, 20.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, 1.0f);
    asleep = world.Box({0.0f, 30.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, 1.0f);
    awake->SetLinearVelocity({1.0f, 0.0f, 0.0f});
    asleep->RequestSleep(true);
    asleep->ApplySleepRequest();
  }
  Engine& GetEngine() { return *world->GetEngine(); }
  World world;
  Actor* fixed;
  Actor* awake;
  Actor* asleep;
};

TEST(BtSceneDebug, ActorAndSleepFiltersAsOneTable) {
  ThreeBoxes boxes;
  ASSERT_FALSE(boxes.awake->IsSleeping());
  ASSERT_TRUE(boxes.asleep->IsSleeping());
  // Expected: static, awake, asleep drawn, for actor filter a (rows) and sleep filter s (columns).
  const bool expected[4][3][3] = {
      {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},  // none
      {{1, 0, 0}, {0, 0, 0}, {1, 0, 0}},  // static only; a static actor counts as asleep
      {{0, 1, 1}, {0, 1, 0}, {0, 0, 1}},  // dynamic only
      {{1, 1, 1}, {0, 1, 0}, {1, 0, 1}},  // both
  };
  for (int a = 0; a < 4; ++a) {
    for (int s = 0; s < 3; ++s) {
      SCOPED_TRACE("actor filter " + std::to_string(a) + ", sleep filter " + std::to_string(s));
      boxes.GetEngine().SetTypeFilter(a);
      boxes.GetEngine().SetDynamicStateFilter(s);
      ScopedRenderUtilsRecorder recorder;
      boxes.world->RenderDebug(false, Vector3(0.0f, 0.0f, 0.0f));
      EXPECT_EQ(CountFilled(*recorder, c_xStaticColors.xFill), expected[a][s][0] ? 1 : 0);
      EXPECT_EQ(CountFilled(*recorder, c_xAwakeColors.xFill), expected[a][s][1] ? 1 : 0);
      EXPECT_EQ(CountFilled(*recorder, c_xAsleepColors.xFill), expected[a][s][2] ? 1 : 0);
    }
  }
  // An actor's own debug-render switch draws it whatever the filters say.
  boxes.GetEngine().SetTypeFilter(Engine::E_SHOW_NONE);
  boxes.asleep->EnableDebugRender(true);
  ScopedRenderUtilsRecorder recorder;
  boxes.world->RenderDebug(false, Vector3(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(CountFilled(*recorder, c_xAsleepColors.xFill), 1);
  EXPECT_EQ(recorder->CountPrimitives(DebugPrimitive::WIRE_BOX), 1);
}

TEST(BtSceneDebug, NothingWithoutARecorder) {
  ThreeBoxes boxes;
  boxes.GetEngine().SetTypeFilter(Engine::E_SHOW_ALL);
  ASSERT_EQ(Graphics::GetRenderUtils(), nullptr);
  boxes.world->RenderDebug(false, Vector3(0.0f, 0.0f, 0.0f));  // no renderer: nothing to draw into, no crash
  ScopedRenderUtilsRecorder recorder;
  boxes.world->RenderDebug(false, Vector3(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(recorder->CountPrimitives(DebugPrimitive::FILL_BOX), 3);
}

TEST(BtSceneDebug, DistanceIsMeasuredToTheNearestPointOfTheBounds) {
  World world(AllGroupsTuning(), Vector3(0.0f, 0.0f, 0.0f));
  world->GetEngine()->SetTypeFilter(Engine::E_SHOW_ALL);
  // Centre 262 away, half size 10 (bounds inflated by 1 %): nearest point ~251.9, not drawn.
  world.Box({262.0f, 0.0f, 0.0f}, {20.0f, 20.0f, 20.0f}, 0.0f);
  // Centre 258 away: nearest point ~247.9, drawn though its centre is beyond 250.
  world.Box({0.0f, 258.0f, 0.0f}, {20.0f, 20.0f, 20.0f}, 0.0f);
  ScopedRenderUtilsRecorder recorder;
  world->RenderDebug(false, Vector3(0.0f, 0.0f, 0.0f));
  ASSERT_EQ(recorder->CountPrimitives(DebugPrimitive::FILL_BOX), 1);
  EXPECT_FLOAT_EQ(recorder->FindPrimitive(DebugPrimitive::FILL_BOX)->m_xBox.center.y, 258.0f);
}

TEST(BtSceneDebug, TriggersVisualisationFlagGroupsAndShapeKinds) {
  World world(AllGroupsTuning(), Vector3(0.0f, 0.0f, 0.0f));
  Engine& engine = *world->GetEngine();
  engine.SetTypeFilter(Engine::E_SHOW_ALL);
  ShapeDesc* trigger = World::BoxShape({1.0f, 1.0f, 1.0f});
  trigger->m_uiFlags |= Shape::E_TRIGGER;
  world.Make(Matrix34(0.0f, 5.0f, 0.0f), {trigger});
  ShapeDesc* hidden = World::SphereShape(1.0f);
  hidden->m_uiFlags &= ~uint32_t(Shape::E_VISUALIZATION);
  world.Make(Matrix34(0.0f, 10.0f, 0.0f), {hidden});
  world.Make(Matrix34(0.0f, 15.0f, 0.0f), {World::CapsuleShape(3.0f, 0.5f, 4)});
  world.Ground(-1.0f);
  {
    ScopedRenderUtilsRecorder recorder;
    world->RenderDebug(false, Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(recorder->CountPrimitives(DebugPrimitive::WIRE_BOX), 0);      // the trigger
    EXPECT_EQ(recorder->CountPrimitives(DebugPrimitive::FILL_SPHERE), 0);   // no visualisation flag
    ASSERT_EQ(recorder->CountPrimitives(DebugPrimitive::FILL_CAPSULE), 1);
    const DebugPrimitive* capsule = recorder->FindPrimitive(DebugPrimitive::WIRE_CAPSULE);
    ASSERT_NE(capsule, nullptr);
    EXPECT_NEAR((capsule->m_avPoint[1] - capsule->m_avPoint[0]).Length(), 2.0f, 1e-4f);  // height 3 minus the caps
    EXPECT_FLOAT_EQ(capsule->m_fRadius, 0.5f);
    const DebugPrimitive* plane = recorder->FindPrimitive(DebugPrimitive::FILL_BOX);
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(plane->m_xColor, c_xPlaneColor);
    EXPECT_FLOAT_EQ(plane->m_xBox.extents.y, 100.0f);
  }
  // Show all shapes ignores the visualisation flag, never the trigger flag;
  // the group mask hides group 4.
  engine.SetOverrideActorDebugRender(true);
  engine.GetCollisionGroupFilter() = 0xFFFFFFFFu & ~(1u << 4);
  ScopedRenderUtilsRecorder recorder;
  world->RenderDebug(false, Vector3(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(recorder->CountPrimitives(DebugPrimitive::FILL_SPHERE), 1);
  EXPECT_EQ(recorder->CountPrimitives(DebugPrimitive::WIRE_BOX), 0);
  EXPECT_EQ(recorder->CountPrimitives(DebugPrimitive::FILL_CAPSULE), 0);
}

TEST(BtSceneDebug, MaterialMarkingLabelsAndPositionMarker) {
  World world(AllGroupsTuning(), Vector3(0.0f, 0.0f, 0.0f));
  Engine& engine = *world->GetEngine();
  engine.SetTypeFilter(Engine::E_SHOW_ALL);
  Actor* fixed = world.Box({0.0f, 10.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, 0.0f);
  Actor* moving = world.Box({0.0f, 20.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, 2.5f);
  moving->SetLinearVelocity({0.0f, 1.0f, 0.0f});
  fixed->EnableDebugRenderName(true);
  moving->EnableDebugRenderName(true);
  engine.SetShowDefaultPhysicalMaterials(true);
  engine.SetShowGlobalPose(true);
  ScopedRenderUtilsRecorder recorder;
  world->RenderDebug(false, Vector3(0.0f, 0.0f, 0.0f));
  // Shapes without a material of their own use the default one: both marked.
  EXPECT_EQ(CountFilled(*recorder, c_xDefaultMaterialColors.xFill), 2);
  ASSERT_EQ(recorder->CountTexts(RecordedText::WORLD), 2);
  const std::string staticLabel = std::string(fixed->GetName()) + " STATIC";
  const RecordedText* label = recorder->FindText(staticLabel.c_str());
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->m_xColor, Graphics::Color(1.0f, 0.0f, 0.0f));
  const RecordedText* mass = recorder->FindText("(2.50 Kg)");
  ASSERT_NE(mass, nullptr);
  EXPECT_EQ(mass->m_xColor, Graphics::Color(1.0f, 1.0f, 1.0f));
  EXPECT_EQ(mass->m_vPosition, moving->GetWorldPositionDirectly());
  int markers = 0;
  for (const DebugPrimitive& primitive : recorder->GetPrimitives()) {
    if (primitive.m_eKind == DebugPrimitive::WIRE_SPHERE) {
      EXPECT_EQ(primitive.m_xColor, c_xPositionColor);
      EXPECT_FLOAT_EQ(primitive.m_fRadius, 1.0f);
      ++markers;
    }
  }
  EXPECT_EQ(markers, 2);
}

// A flat field of 20 × 20 samples, 1 m apart, with one hole triangle.
struct FlatField {
  std::vector<HeightFieldSample> samples = std::vector<HeightFieldSample>(400);
  HeightFieldShapeDesc desc;
  FlatField() {
    desc.m_uiRows = 20;
    desc.m_uiColumns = 20;
    desc.m_pSamples = samples.data();
    desc.m_uiSampleCount = 400;
    samples[5 * 20 + 5].uiMaterialIndex0 = HeightFieldSample::c_uiHoleMaterial;
  }
};

TEST(BtSceneDebug, HeightFieldDrawnWithinItsRadius) {
  World world(AllGroupsTuning(), Vector3(0.0f, 0.0f, 0.0f));
  Engine& engine = *world->GetEngine();
  engine.SetTypeFilter(Engine::E_SHOW_ALL);
  FlatField field;
  world.Make(Matrix34(0.0f, 0.0f, 0.0f), {new HeightFieldShapeDesc(field.desc)});
  struct Case { Vector3 camera; float radius; int triangles; bool hole; };
  const Case cases[] = {
      {{5.5f, -5.5f, 2.0f}, 2.0f, 2 * 5 * 5, true},    // cells 3..7 around the camera's cell, hole inside
      {{15.0f, -15.0f, 2.0f}, 1.0f, 2 * 2 * 2, false}, // cells 14..15
      {{5.5f, -5.5f, 2.0f}, 100.0f, 2 * 19 * 19, true}, // the whole field
      {{0.0f, 0.0f, 2.0f}, 0.2f, 2, false},           // one cell at the corner
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radius);
    engine.SetDisplaySize(c.radius);
    ScopedRenderUtilsRecorder recorder;
    world->RenderDebug(false, c.camera);
    const DebugPrimitive* batch = recorder->FindPrimitive(DebugPrimitive::BATCH);
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->m_iType, Graphics::PCT_TRIANGLE_LIST);
    EXPECT_EQ(batch->m_aVertices.size(), 3 * c.triangles);
    bool hole = false;
    for (const DebugPrimitive::Vertex& vertex : batch->m_aVertices) {
      EXPECT_LE((vertex.m_vPosition - c.camera).Length(), c.radius + 6.0f);
      if (vertex.m_xColor == Core::Color32(63, 223, 223, 64)) hole = true;  // white minus the static fill
    }
    EXPECT_EQ(hole, c.hole);
  }
}

// ---- introspector -----------------------------------------------------------------------

struct IntrospectorWorld {
  IntrospectorWorld() : world(AllGroupsTuning(), Vector3(0.0f, 0.0f, 0.0f)) {
    mixed = world.Make(Matrix34(0.0f, 5.0f, 0.0f),
                       {World::BoxShape({1.0f, 1.0f, 1.0f}), World::SphereShape(0.5f, 0, Matrix34(0.0f, 2.0f, 0.0f))},
                       1.0f);
    boxes = world.Make(Matrix34(0.0f, 10.0f, 0.0f),
                       {World::BoxShape({1.0f, 1.0f, 1.0f}), World::BoxShape({1.0f, 1.0f, 1.0f}, 0, Matrix34(2.0f, 0.0f, 0.0f)),
                        World::BoxShape({1.0f, 1.0f, 1.0f}, 0, Matrix34(4.0f, 0.0f, 0.0f))},
                       0.0f);
    terrain = world.Make(Matrix34(0.0f, 0.0f, 0.0f), {new HeightFieldShapeDesc(field.desc)});
    const std::vector<Vector3> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    const uint32_t indices[6] = {0, 1, 2, 2, 1, 3};
    TriangleMeshDesc meshDesc;
    meshDesc.m_pEngine = world->GetEngine();
    meshDesc.m_uiVertexCount = 4;
    meshDesc.m_pVertices = points.data();
    meshDesc.m_uiTriangleCount = 2;
    meshDesc.m_pIndices = indices;
    EXPECT_EQ(PhysicsFactory::CreateTriangleMesh(meshDesc, mesh), 0);
    ShapeDesc* meshShape = new ShapeDesc();
    meshShape->m_uiKind = Shape::E_TRIANGLE_MESH;
    meshShape->m_pTriangleMesh = mesh.Get();
    road = world.Make(Matrix34(0.0f, 40.0f, 0.0f), {meshShape});
  }
  FlatField field;
  World world;
  Core::StrongPtr<TriangleMesh> mesh;
  Actor* mixed;
  Actor* boxes;
  Actor* terrain;
  Actor* road;
};

TEST(BtSceneDebug, IntrospectorRowsOrderAndTotals) {
  IntrospectorWorld w;
  ASSERT_NE(w.road, nullptr);
  IntrospectorSettings settings;
  Array<IntrospectorRow> rows;
  IntrospectorTotals totals;
  const Vector3 camera(0.0f, 0.0f, 0.0f);
  CollectIntrospectorRows(w.world->GetActors(), settings, rows, totals, nullptr, camera, 250.0f);
  EXPECT_EQ(totals.iActors, 4);
  EXPECT_EQ(totals.iShapes, 7);
  // Collapsed, by shape count; the triangle mesh (toggle off) lists nothing.
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0].pActor, w.boxes);
  EXPECT_EQ(rows[0].sType, "eBOX");
  EXPECT_EQ(rows[0].iShapes, 3);
  EXPECT_TRUE(rows[0].bStatic);
  EXPECT_EQ(rows[1].pActor, w.mixed);
  EXPECT_EQ(rows[1].sType, "MULTIPLE");
  EXPECT_FALSE(rows[1].bStatic);
  EXPECT_EQ(rows[2].pActor, w.terrain);
  EXPECT_EQ(rows[2].iTriangles, 20 * 20 * 2);

  settings.iOrder = IntrospectorSettings::ORDER_TRIANGLES;
  settings.abGeometry[Shape::E_TRIANGLE_MESH] = true;
  CollectIntrospectorRows(w.world->GetActors(), settings, rows, totals, nullptr, camera, 250.0f);
  ASSERT_EQ(rows.size(), 4);
  EXPECT_EQ(rows[0].pActor, w.terrain);
  EXPECT_EQ(rows[1].pActor, w.road);
  EXPECT_EQ(rows[1].iTriangles, 2);

  settings.bCollapse = false;
  settings.bListStatic = false;
  w.mixed->SetActorFlag(Actor::E_ACTOR_FLAG_SELECTED, true);
  ScopedRenderUtilsRecorder recorder;
  CollectIntrospectorRows(w.world->GetActors(), settings, rows, totals, &*recorder, camera, 250.0f);
  ASSERT_EQ(rows.size(), 2);  // one row per shape of the one dynamic actor
  EXPECT_EQ(rows[0].sType, "eBOX");
  EXPECT_EQ(rows[1].sType, "eSPHERE");
  EXPECT_EQ(totals.iSelectedActors, 1);
  EXPECT_EQ(totals.iSelectedShapes, 2);
  EXPECT_EQ(totals.iSelectedTriangles, 0);
  EXPECT_EQ(CountFilled(*recorder, c_xSelectedColors.xFill), 1);  // selected shapes drawn in red
  EXPECT_EQ(recorder->CountPrimitives(DebugPrimitive::FILL_SPHERE), 1);
}

TEST(BtSceneDebug, IntrospectorWindowInAHeadlessFrame) {
  IntrospectorWorld w;
  ImGuiTestContext context(1024.0f, 768.0f);
  GetIntrospectorSettings() = IntrospectorSettings();
  GetIntrospectorSettings().bFocusOnSelect = true;
  ImGui::NewFrame();
  ImGui::Begin("Physics Introspector");
  Vector3 focus(0.0f, 0.0f, 0.0f);
  EXPECT_FALSE(w.world->Introspector(&focus, Vector3(0.0f, 0.0f, 0.0f)));
  ImGui::End();
  ImGui::Render();
  EXPECT_EQ(focus, Vector3(0.0f, 0.0f, 0.0f));
  EXPECT_FALSE(w.mixed->IsSelected());
  GetIntrospectorSettings() = IntrospectorSettings();
}

}  // namespace
}  // namespace PhysicsTest
