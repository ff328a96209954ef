#include "engine/physics/bullet/bt_scene_wrapper.h"

#include <gtest/gtest.h>

#include "tests/engine/physics/physics_test_world.h"

using namespace PhysicsTest;

TEST(BtSceneWrapper, BoxOfHeightTwoRestsOnThePlane) {
  World world;
  world.Ground();
  Actor* box = world.Box({0.0f, 0.0f, 3.0f}, {2.0f, 2.0f, 2.0f}, 10.0f);
  ASSERT_NE(box, nullptr);
  world.Step(600);
  EXPECT_NEAR(box->GetWorldPositionDirectly().z, 1.0f, 0.01f);
}
