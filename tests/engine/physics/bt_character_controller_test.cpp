#include "engine/physics/bullet/bt_character_controller.h"

#include <gtest/gtest.h>

#include "engine/physics/physics_factory.h"

namespace {

using namespace Arvenne;
using namespace Arvenne::Physics;
using Math::Vector3;

TEST(BtCharacterController, MovesInTheHorizontalPlaneOnly) {
  Core::StrongPtr<CharacterController> controller;
  ASSERT_EQ(PhysicsFactory::CreateCharacterController(CapsuleControllerDesc(), controller), 0);
  ASSERT_FALSE(controller.IsNull());
  // The position is stored, but no simulator controller was placed.
  EXPECT_FALSE(controller->SetPosition(Vector3(1.0f, 2.0f, 3.0f)));
  uint32_t flags = 0xA5;
  controller->Move(Vector3(0.5f, -1.0f, 10.0f), flags);
  Vector3 position;
  controller->GetPosition(position);
  EXPECT_EQ(position, Vector3(1.5f, 1.0f, 3.0f));
  EXPECT_EQ(flags, 0xA5u);
  EXPECT_EQ(controller->GetCollideActor(), nullptr);
  EXPECT_EQ(controller->GetCharacterActor(), nullptr);
  controller->SetCollision(false);
  controller->SetCollisionGroups(0xFF);
  controller->SetDynamicContactCallback(nullptr, nullptr);
  EXPECT_STREQ(controller->GetTypeInfo()->GetTypeName().c_str(), "Arvenne::Physics::BtCharacterControllerWrapper");
}

TEST(BtCharacterController, TheManagerHasNothingToDo) {
  Core::StrongPtr<ControllerCharacterManager> manager;
  ASSERT_EQ(PhysicsFactory::CreateControllerManager(ControllerCharacterManagerDesc(), manager), 0);
  ASSERT_FALSE(manager.IsNull());
  manager->Manage();
  manager->Destroy();
  EXPECT_STREQ(manager->GetTypeInfo()->GetParent()->GetTypeName().c_str(),
               "Arvenne::Physics::ControllerCharacterManager");
}

}  // namespace
