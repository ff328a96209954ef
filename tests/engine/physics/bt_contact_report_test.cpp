#include "engine/physics/bullet/bt_contact_report.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/engine/physics/physics_test_world.h"

using namespace PhysicsTest;

namespace {

constexpr uint32_t c_uiAllEvents =
    ContactPair::E_TOUCH_PERSISTS | ContactPair::E_TOUCH_FOUND | ContactPair::E_TOUCH_LOST;

// The pairs of one step, copied out of the pool, which is then emptied as the
// simulation manager does after dispatching.
std::vector<ContactPair> StepAndTake(World& world) {
  world.Step(1);
  ContactPairPool& pool = world->GetContactPools()[0];
  std::vector<ContactPair> pairs(pool.GetPairs().begin(), pool.GetPairs().end());
  pool.Clear();
  return pairs;
}

Core::StrongPtr<Material> MakeMaterial(float restitution, uint32_t mask) {
  MaterialDesc desc;
  desc.m_fRestitution = restitution;
  Core::StrongPtr<Material> material;
  EXPECT_EQ(PhysicsFactory::CreateMaterial(desc, material), 0);
  material->SetMask(mask);
  return material;
}

}  // namespace

TEST(BtUserContactReportWrapper, FoundOncePersistsThenLostOnce) {
  World world;
  Actor* ground = world.Ground();
  Actor* ball = world.Sphere({0.0f, 0.0f, 0.5f}, 0.5f, 1.0f);
  ball->SetContactReportFlags(c_uiAllEvents);

  std::vector<ContactPair> pairs = StepAndTake(world);
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(pairs[0].m_uiFlags, static_cast<uint32_t>(ContactPair::E_TOUCH_FOUND));
  // The ground was made first: it is side A; the normal points from B to A.
  EXPECT_EQ(pairs[0].m_pActorA, ground);
  EXPECT_EQ(pairs[0].m_pActorB, ball);
  ASSERT_GT(pairs[0].m_iPointCount, 0);
  ASSERT_NE(pairs[0].m_pPoints, nullptr);
  EXPECT_TRUE(pairs[0].m_pPoints[0].m_vNormal.Equals({0.0f, 0.0f, -1.0f}, 1e-4f));
  EXPECT_NEAR(pairs[0].m_pPoints[0].m_vPosition.z, 0.0f, 0.02f);
  EXPECT_EQ(pairs[0].m_vVelocityA, Vector3(0.0f, 0.0f, 0.0f));

  for (int step = 0; step < 20; ++step) {
    pairs = StepAndTake(world);
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].m_uiFlags, static_cast<uint32_t>(ContactPair::E_TOUCH_PERSISTS));
  }

  ball->SetBodyFlag(Body::E_DISABLE_GRAVITY, true);
  ball->SetWorldPositionDirectly({0.0f, 0.0f, 5.0f}, true);
  pairs = StepAndTake(world);
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(pairs[0].m_uiFlags, static_cast<uint32_t>(ContactPair::E_TOUCH_LOST));
  EXPECT_EQ(pairs[0].m_iPointCount, 0);
  EXPECT_EQ(pairs[0].m_pPoints, nullptr);
  EXPECT_TRUE(StepAndTake(world).empty());
}

TEST(BtUserContactReportWrapper, OnlyTheEventsAskedFor) {
  World world;
  world.Ground();
  Actor* quiet = world.Sphere({0.0f, 0.0f, 0.5f}, 0.5f, 1.0f);
  Actor* foundOnly = world.Sphere({3.0f, 0.0f, 0.5f}, 0.5f, 1.0f);
  foundOnly->SetContactReportFlags(ContactPair::E_TOUCH_FOUND);
  std::vector<ContactPair> pairs = StepAndTake(world);
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(pairs[0].m_pActorB, foundOnly);
  EXPECT_TRUE(StepAndTake(world).empty());
  EXPECT_EQ(quiet->GetContactReportFlags(), 0u);
}

TEST(BtUserContactReportWrapper, SlidingBodyAgainstStaticGround) {
  World world;
  world.Ground();
  Actor* box = world.Box({0.0f, 0.0f, 0.5f}, {1.0f, 1.0f, 1.0f}, 1.0f);
  box->SetContactReportFlags(c_uiAllEvents);
  box->SetLinearVelocity({3.0f, 0.0f, 0.0f});
  const std::vector<ContactPair> pairs = StepAndTake(world);
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(pairs[0].m_vVelocityA, Vector3(0.0f, 0.0f, 0.0f));
  EXPECT_GT(pairs[0].m_vVelocityB.x, 2.0f);
  EXPECT_GE(pairs[0].m_iPointCount, 1);
  float impulse = 0.0f;
  for (int i = 0; i < pairs[0].m_iPointCount; ++i) impulse += pairs[0].m_pPoints[i].m_fImpulse;
  EXPECT_GT(impulse, 0.0f);
}

TEST(BtUserContactReportWrapper, PairsComeInTheOrderTheirShapesWereMade) {
  World world;
  Actor* ground = world.Ground();
  std::vector<Actor*> boxes;
  for (int i = 0; i < 4; ++i) {
    boxes.push_back(world.Box({static_cast<float>(i) * 3.0f, 0.0f, 0.5f}, {1.0f, 1.0f, 1.0f}, 1.0f));
    boxes.back()->SetContactReportFlags(c_uiAllEvents);
  }
  // Two boxes resting on each other, made in the reverse order.
  Actor* top = world.Box({20.0f, 0.0f, 1.49f}, {1.0f, 1.0f, 1.0f}, 1.0f);
  Actor* bottom = world.Box({20.0f, 0.0f, 0.5f}, {1.0f, 1.0f, 1.0f}, 1.0f);
  top->SetContactReportFlags(c_uiAllEvents);
  bottom->SetContactReportFlags(c_uiAllEvents);
  const std::vector<ContactPair> pairs = StepAndTake(world);
  ASSERT_EQ(pairs.size(), 6u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(pairs[i].m_pActorA, ground);
    EXPECT_EQ(pairs[i].m_pActorB, boxes[i]);
  }
  EXPECT_EQ(pairs[4].m_pActorA, ground);
  EXPECT_EQ(pairs[4].m_pActorB, bottom);
  EXPECT_EQ(pairs[5].m_pActorA, top);
  EXPECT_EQ(pairs[5].m_pActorB, bottom);
  for (const ContactPair& pair : pairs) EXPECT_LT(pair.m_pShapeA->GetSerial(), pair.m_pShapeB->GetSerial());
}

TEST(BtUserContactReportWrapper, HeightFieldSideCarriesTheTrianglesMask) {
  World world;
  Core::StrongPtr<Material> soil = MakeMaterial(0.0f, 0x10);
  Core::StrongPtr<Material> rock = MakeMaterial(0.0f, 0x20);
  std::vector<HeightFieldSample> samples(16);
  for (HeightFieldSample& sample : samples) sample.uiMaterialIndex1 = 1;  // second triangles: rock
  auto* field = new HeightFieldShapeDesc();
  field->m_uiRows = field->m_uiColumns = 4;
  field->m_pSamples = samples.data();
  field->m_uiSampleCount = 16;
  field->m_fRowScale = field->m_fColumnScale = 2.0f;
  field->m_aMaterials.push_back(soil.Get());
  field->m_aMaterials.push_back(rock.Get());
  Actor* terrain = world.Make(Matrix34(0.0f, 0.0f, 0.0f), {field}, 0.0f);
  EXPECT_EQ(terrain->GetShape(0)->GetFilterData().word1, 0x30u);
  // Cell (1, 1) spans x 2..4, y -2..-4; without the diagonal bit its split
  // runs from (1, 2) to (2, 1): near (3.6, -3.6) lies the second triangle.
  ShapeDesc* shape = World::SphereShape(0.3f);
  shape->m_aMaterials.push_back(soil.Get());
  Actor* ball = world.Make(Matrix34(3.6f, -3.6f, 0.29f), {shape}, 1.0f);
  ball->SetContactReportFlags(c_uiAllEvents);
  std::vector<ContactPair> pairs = StepAndTake(world);
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(pairs[0].m_pActorA, terrain);
  EXPECT_EQ(pairs[0].m_uiMaterialA, 0x20u);
  EXPECT_EQ(pairs[0].m_uiMaterialB, 0x10u);
  EXPECT_EQ(pairs[0].m_vVelocityA, Vector3(0.0f, 0.0f, 0.0f));
  ball->SetWorldPositionDirectly({2.4f, -2.4f, 0.29f}, true);
  pairs = StepAndTake(world);
  ASSERT_FALSE(pairs.empty());
  EXPECT_EQ(pairs.back().m_uiMaterialA, 0x10u);
}

TEST(BtUserContactReportWrapper, AShapeRemovedWhileTouchingEndsWithoutEvent) {
  World world;
  world.Ground();
  Actor* pair = world.Make(Matrix34(0.0f, 0.0f, 0.5f),
                           {World::BoxShape({1.0f, 1.0f, 1.0f}), World::BoxShape({1.0f, 1.0f, 1.0f}, 0, Matrix34(3.0f, 0.0f, 0.0f))},
                           1.0f);
  pair->SetContactReportFlags(c_uiAllEvents);
  ASSERT_EQ(StepAndTake(world).size(), 2u);
  pair->GetShape(1)->Destroy();
  const std::vector<ContactPair> pairs = StepAndTake(world);
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(pairs[0].m_uiFlags, static_cast<uint32_t>(ContactPair::E_TOUCH_PERSISTS));
  // An actor leaving the scene takes its touches along silently.
  world->RemoveActors(world->GetActors(), 1, 1);
  EXPECT_TRUE(StepAndTake(world).empty());
}

TEST(BtUserContactReportWrapper, TriggersWithoutCallbackAreDropped) {
  World world;
  ShapeDesc* zone = World::BoxShape({4.0f, 4.0f, 4.0f}, 11);
  zone->m_uiFlags = Shape::E_TRIGGER;
  zone->m_uiFlags |= Shape::E_SCENE_QUERY;
  world.Make(Matrix34(0.0f, 0.0f, 0.0f), {zone}, 0.0f);
  Actor* ball = world.Sphere({0.0f, 0.0f, 0.0f}, 0.5f, 1.0f);
  ball->SetContactReportFlags(c_uiAllEvents);
  ball->SetBodyFlag(Body::E_DISABLE_GRAVITY, true);
  EXPECT_TRUE(StepAndTake(world).empty());
  EXPECT_EQ(ball->GetWorldPositionDirectly(), Vector3(0.0f, 0.0f, 0.0f));  // triggers do not push
}
