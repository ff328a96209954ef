// Ground snap of value-path control points over a static box: only in the
// editor, only for a point just moved, and only within reach of the ground.
#include <gtest/gtest.h>

#include "engine/graphics/graph_node.h"
#include "engine/physics/physics_query.h"
#include "engine/physics/physics_scene.h"
#include "racing/fastpath/fast_path_comp.h"
#include "tests/racing/vehicle/racing_physics_fixture.h"

namespace Arvenne::Racing {
namespace {

using GameServices::Actor;
using Math::Vector3;

class GroundSnapTest : public Testing::RacingPhysicsFixture {
 protected:
  // The height of the box's top under (x, y).
  float GroundAt(float x, float y) {
    Physics::Scene* scene = Manager().GetScene();
    Physics::PhysicsSceneLock lock(scene, Physics::Read);
    Physics::RaycastHit hit;
    EXPECT_TRUE(scene->RaycastNearest(hit, Math::Ray(Vector3(x, y, 50.0f), Vector3(0, 0, -1), 100.0f),
                                      Physics::E_STATIC_SHAPES, 0xFFFFFFFFu, 0xFFFFFFFFu));
    return hit.m_vPosition.z;
  }
};

TEST_F(GroundSnapTest, SnapsOnlyWhenMovedInTheEditorAndWithinReach) {
  MakeBox("Ground", {0, 0, -10}, {40, 40, 20}, 0);
  const float ground = GroundAt(3.0f, 4.0f);
  struct Case {
    const char* name;
    float above;
    bool editor, moved, snap, expectMoved;
  } cases[] = {
      {"0.05 above: left", 0.05f, true, true, true, false},
      {"0.5 above: onto the ground", 0.5f, true, true, true, true},
      {"1.5 below: onto the ground", -1.5f, true, true, true, true},
      {"2.5 above: out of reach", 2.5f, true, true, true, false},
      {"in the game: left", 0.5f, false, true, true, false},
      {"not moved: left", 0.5f, true, false, true, false},
      {"snap off: left", 0.5f, true, true, false, false},
  };
  for (const Case& c : cases) {
    m_pContext->SetEditor(c.editor);
    Actor* point = MakeActor(c.name, Vector3(0.0f, 0.0f, 0.0f));
    // The world matrix current at once, as after the world's update.
    Math::Matrix34 placement = Math::M_MATRIX34_IDENTITY;
    placement.SetTranslation(Vector3(3.0f, 4.0f, ground + c.above));
    point->SetWorldMatrix(placement);
    auto* value = Add<Tz5FastValuePathComp>(point);
    value->SetGroundSnap(c.snap);
    Graphics::GraphNode* node = point->GetNode();
    ASSERT_NE(node, nullptr);
    node->SetFlag(Graphics::E_GRAPHNODE_FLAG_MOVED, c.moved);
    node->SetFlag(Graphics::E_GRAPHNODE_FLAG_LOCAL_DIRTY, false);
    EXPECT_EQ(value->PostManage(*m_pContext), 0);
    const float z = point->GetPos().z;
    if (c.expectMoved)
      EXPECT_NEAR(z, ground, 1e-3f) << c.name;
    else
      EXPECT_EQ(z, ground + c.above) << c.name;
  }
}

TEST_F(GroundSnapTest, PostManageRegisteredInTheEditorOnly) {
  for (const bool editor : {false, true}) {
    m_pContext->SetEditor(editor);
    auto* value = Add<Tz5FastValuePathComp>(MakeActor("Point", Vector3(0, 0, 0)));
    EXPECT_EQ(value->ComponentPostObjectInit(Factory().GetCreationDesc()), 0);
    EXPECT_EQ(value->HasCallback(GameServices::Component::E_CALLBACK_POST_MANAGE), editor);
  }
}

}  // namespace
}  // namespace Arvenne::Racing
