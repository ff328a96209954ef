#include "engine/physics/bullet/bt_actor_wrapper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/physics/bullet/bt_scene_wrapper.h"
#include "engine/physics/bullet/bt_shape_wrappers.h"
#include "tests/engine/physics/physics_test_world.h"
#include "tests/support/log_capture.h"

using namespace PhysicsTest;

namespace {

constexpr float c_fDt = 1.0f / 120.0f;
const float c_fNaN = std::numeric_limits<float>::quiet_NaN();
const float c_fInf = std::numeric_limits<float>::infinity();

}  // namespace

TEST(BtActorWrapper, BoxInertiaAndCentreOfMass) {
  World world;
  Actor* box = world.Box({1.0f, 2.0f, 3.0f}, {2.0f, 4.0f, 6.0f}, 12.0f);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetMass(), 12.0f);
  const Vector3 inertia = box->GetInertiaTensor();
  EXPECT_NEAR(inertia.x, 52.0f, 1e-3f);
  EXPECT_NEAR(inertia.y, 40.0f, 1e-3f);
  EXPECT_NEAR(inertia.z, 20.0f, 1e-3f);

  const Matrix34 before = box->GetWorldMatrixDirectly();
  ASSERT_TRUE(box->SetCenterOfMassOffset({0.0f, 0.0f, 1.0f}));
  const Vector3 moved = box->GetInertiaTensor();
  EXPECT_NEAR(moved.x, 64.0f, 1e-3f);
  EXPECT_NEAR(moved.y, 52.0f, 1e-3f);
  EXPECT_NEAR(moved.z, 20.0f, 1e-3f);
  EXPECT_TRUE(box->GetWorldMatrixDirectly().Equals(before, 1e-6f));
  EXPECT_TRUE(box->GetWorldCenterOfMass().Equals({1.0f, 2.0f, 4.0f}, 1e-6f));
  EXPECT_EQ(box->GetCenterOfMassOffset(), Vector3(0.0f, 0.0f, 1.0f));
  // The mass keeps the centre.
  ASSERT_TRUE(box->SetMass(24.0f));
  EXPECT_NEAR(box->GetInertiaTensor().x, 128.0f, 1e-3f);
  EXPECT_TRUE(box->GetWorldMatrixDirectly().Equals(before, 1e-6f));
}

TEST(BtActorWrapper, AStaticActor) {
  World world;
  Actor* wall = world.Box({0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, 0.0f);
  ASSERT_NE(wall, nullptr);
  EXPECT_FALSE(wall->IsDynamic());
  EXPECT_FALSE(wall->IsDynamicWithShapes());
  EXPECT_FALSE(wall->HasBody());
  EXPECT_FALSE(wall->SetMass(3.0f));
  EXPECT_FALSE(wall->SetLinearVelocity({1.0f, 0.0f, 0.0f}));
  EXPECT_EQ(wall->GetLinearVelocity(), Vector3(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(wall->GetScene(), &world.GetScene());
  EXPECT_STREQ(wall->GetName(), "");
}

TEST(BtActorWrapper, UnusableValuesAreRefusedAndChangeNothing) {
  LogCapture log;
  World world({}, {0.0f, 0.0f, 0.0f});
  Actor* box = world.Box({0.0f, 0.0f, 5.0f}, {1.0f, 1.0f, 1.0f}, 2.0f);
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(box->SetLinearVelocity({1.0f, 0.0f, 0.0f}));
  const Matrix34 pose = box->GetWorldMatrixDirectly();
  log.Take();

  struct Case {
    const char* what;
    bool (*apply)(Actor&);
  };
  const Case cases[] = {
      {"mass 0", [](Actor& a) { return a.SetMass(0.0f); }},
      {"mass -1", [](Actor& a) { return a.SetMass(-1.0f); }},
      {"mass NaN", [](Actor& a) { return a.SetMass(c_fNaN); }},
      {"mass inf", [](Actor& a) { return a.SetMass(c_fInf); }},
      {"centre NaN", [](Actor& a) { return a.SetCenterOfMassOffset({c_fNaN, 0.0f, 0.0f}); }},
      {"velocity inf", [](Actor& a) { return a.SetLinearVelocity({0.0f, c_fInf, 0.0f}); }},
      {"spin NaN", [](Actor& a) { return a.SetAngularVelocity({0.0f, 0.0f, c_fNaN}); }},
      {"pose NaN", [](Actor& a) { return a.SetWorldMatrixDirectly(Matrix34(c_fNaN, 0.0f, 0.0f), true); }},
      {"pose flat", [](Actor& a) { return a.SetWorldMatrixDirectly(Math::M_MATRIX34_0, true); }},
      {"position inf", [](Actor& a) { return a.SetWorldPositionDirectly({c_fInf, 0.0f, 0.0f}, true); }},
      {"rotation null", [](Actor& a) { return a.SetWorldOrientationDirectly({0.0f, 0.0f, 0.0f, 0.0f}, true); }},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.apply(*box)) << c.what;
    EXPECT_EQ(box->GetMass(), 2.0f) << c.what;
    EXPECT_EQ(box->GetCenterOfMassOffset(), Vector3(0.0f, 0.0f, 0.0f)) << c.what;
    EXPECT_EQ(box->GetLinearVelocity(), Vector3(1.0f, 0.0f, 0.0f)) << c.what;
    EXPECT_EQ(box->GetAngularVelocity(), Vector3(0.0f, 0.0f, 0.0f)) << c.what;
    EXPECT_TRUE(box->GetWorldMatrixDirectly().Equals(pose, 0.0f)) << c.what;
    EXPECT_FALSE(log.Errors().empty()) << c.what;
    log.Take();
  }
}

TEST(BtActorWrapper, CreationRefusesUnusableBodies) {
  LogCapture log;
  World world;
  for (float mass : {0.0f, -2.0f, c_fNaN}) {
    ShapeDesc* shape = World::BoxShape({1.0f, 1.0f, 1.0f});
    BodyDesc body;
    body.m_fMass = mass;
    ActorDesc desc;
    desc.m_pScene = &world.GetScene();
    desc.m_pBodyDesc = &body;
    desc.m_aShapeDescs.push_back(shape);
    EXPECT_EQ(PhysicsFactory::CreateActor(desc), nullptr) << mass;
    delete shape;
  }
  EXPECT_EQ(world.Make(Matrix34(c_fNaN, 0.0f, 0.0f), {World::BoxShape({1.0f, 1.0f, 1.0f})}, 1.0f), nullptr);
  EXPECT_EQ(world->ActorCount(), 0);
  EXPECT_FALSE(log.Errors().empty());
}

TEST(BtActorWrapper, AnActorAddedTwiceIsRefusedAndWarned) {
  LogCapture log;
  World world;
  Actor* box = world.Box({0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, 1.0f);
  ASSERT_NE(box, nullptr);
  log.Take();
  EXPECT_EQ(box->AddToScene(world.GetScene()), 0x10000);
  Scene::ActorArray list;
  list.push_back(box);
  world->AddActors(list, -1, -1);
  EXPECT_EQ(world->ActorCount(), 1);
  EXPECT_EQ(world->GetDynamicActors().size(), 1);
  EXPECT_EQ(CountOccurrences(log.Take(), "already in a scene"), 2);
  world->RemoveActors(list, -1, -1);
  EXPECT_EQ(box->GetScene(), nullptr);
  EXPECT_EQ(box->AddToScene(world.GetScene()), 0);
}

TEST(BtActorWrapper, OneCallIsOneStepOfExactlyDt) {
  World world;
  Actor* ball = world.Sphere({0.0f, 0.0f, 10.0f}, 0.5f, 1.0f);
  ASSERT_NE(ball, nullptr);
  world.Step(1, c_fDt);
  EXPECT_FLOAT_EQ(ball->GetLinearVelocity().z, -9.81f * c_fDt);
  EXPECT_FLOAT_EQ(ball->GetWorldPositionDirectly().z, 10.0f - 9.81f * c_fDt * c_fDt);
  world.Step(2, c_fDt);
  EXPECT_NEAR(ball->GetLinearVelocity().z, -9.81f * 3.0f * c_fDt, 1e-5f);
}

TEST(BtActorWrapper, ForceModes) {
  World world({}, {0.0f, 0.0f, 0.0f});
  struct Case {
    Actor::ForceMode mode;
    float expected;  // velocity after one step of a 2 kg body pushed by 10
  };
  const Case cases[] = {
      {Actor::E_FORCE, 10.0f / 2.0f * c_fDt},        {Actor::E_IMPULSE, 5.0f},
      {Actor::E_VELOCITY_CHANGE, 10.0f},             {Actor::E_SMOOTH_IMPULSE, 10.0f / 2.0f * c_fDt},
      {Actor::E_SMOOTH_VELOCITY_CHANGE, 10.0f / 2.0f * c_fDt}, {Actor::E_ACCELERATION, 10.0f * c_fDt},
  };
  for (const Case& c : cases) {
    Actor* box = world.Box({0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, 2.0f);
    box->SetLinearDamping(0.0f);
    box->AddForce({10.0f, 0.0f, 0.0f}, c.mode);
    world.Step(1, c_fDt);
    EXPECT_NEAR(box->GetLinearVelocity().x, c.expected, 1e-5f) << c.mode;
    world->RemoveActors(world->GetActors(), -1, -1);
  }
}

TEST(BtActorWrapper, SimulationOffIgnoresForcesAndVelocities) {
  World world;
  Actor* box = world.Box({0.0f, 0.0f, 5.0f}, {1.0f, 1.0f, 1.0f}, 2.0f);
  box->SetBodyFlag(Body::E_DISABLE_SIMULATION, true);
  box->AddForce({100.0f, 0.0f, 0.0f}, Actor::E_IMPULSE);
  box->AddTorque({0.0f, 0.0f, 100.0f}, Actor::E_IMPULSE);
  EXPECT_FALSE(box->SetLinearVelocity({3.0f, 0.0f, 0.0f}));
  world.Step(30);
  EXPECT_EQ(box->GetLinearVelocity(), Vector3(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(box->GetWorldPositionDirectly(), Vector3(0.0f, 0.0f, 5.0f));
}

TEST(BtActorWrapper, ForcesAtAPositionTurnTheBody) {
  World world({}, {0.0f, 0.0f, 0.0f});
  Actor* box = world.Box({0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, 1.0f);
  box->AddForceAtPos({0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, Actor::E_IMPULSE);
  EXPECT_NEAR(box->GetLinearVelocity().y, 1.0f, 1e-6f);
  EXPECT_GT(box->GetAngularVelocity().z, 0.0f);
  // Modes that cannot act at a point are refused with the simulator's error.
  LogCapture log;
  box->AddForceAtLocalPos({0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, Actor::E_VELOCITY_CHANGE);
  box->AddForceAtPos({0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, Actor::E_ACCELERATION);
  EXPECT_EQ(CountOccurrences(log.Take(), "PhysX : "), 2);
  EXPECT_NEAR(box->GetLinearVelocity().y, 1.0f, 1e-6f);
}

TEST(BtActorWrapper, DampingPerStepMayExceedOne) {
  World world({}, {0.0f, 0.0f, 0.0f});
  Actor* box = world.Box({0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, 1.0f);
  box->SetLinearDamping(3.0f);
  box->SetAngularDamping(2.0f);
  box->SetLinearVelocity({4.0f, 0.0f, 0.0f});
  box->SetAngularVelocity({0.0f, 0.0f, 1.0f});
  world.Step(1, 0.5f);
  EXPECT_NEAR(box->GetLinearVelocity().x, 4.0f / (1.0f + 0.5f * 3.0f), 1e-5f);
  EXPECT_NEAR(box->GetAngularVelocity().z, 1.0f / (1.0f + 0.5f * 2.0f), 1e-5f);
}

TEST(BtActorWrapper, AngularSpeedIsClampedPerBody) {
  World world({}, {0.0f, 0.0f, 0.0f});
  Actor* fast = world.Box({0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, 1.0f);
  Actor* faster = world.Box({5.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, 1.0f);
  EXPECT_EQ(fast->GetMaxAngularVelocity(), BtActorWrapper::c_fDefaultMaxAngularVelocity);
  faster->SetMaxAngularVelocity(50.0f);
  fast->SetAngularDamping(0.0f);
  faster->SetAngularDamping(0.0f);
  fast->SetAngularVelocity({0.0f, 0.0f, 100.0f});
  faster->SetAngularVelocity({0.0f, 0.0f, 100.0f});
  world.Step(1);
  EXPECT_NEAR(fast->GetAngularVelocity().Length(), 7.0f, 1e-4f);
  EXPECT_NEAR(faster->GetAngularVelocity().Length(), 50.0f, 1e-3f);
}

TEST(BtActorWrapper, GravityOffSurvivesTheScenesGravity) {
  World world;
  Actor* floating = world.Box({0.0f, 0.0f, 5.0f}, {1.0f, 1.0f, 1.0f}, 1.0f);
  Actor* falling = world.Box({5.0f, 0.0f, 5.0f}, {1.0f, 1.0f, 1.0f}, 1.0f);
  floating->SetBodyFlag(Body::E_DISABLE_GRAVITY, true);
  world->SetGravity({0.0f, 0.0f, -20.0f});
  world.Step(30);
  EXPECT_EQ(floating->GetWorldPositionDirectly().z, 5.0f);
  EXPECT_LT(falling->GetWorldPositionDirectly().z, 4.9f);
  floating->SetBodyFlag(Body::E_DISABLE_GRAVITY, false);
  world.Step(10);
  EXPECT_LT(floating->GetWorldPositionDirectly().z, 5.0f);
}

TEST(BtActorWrapper, KinematicMovesReachTheirTarget) {
  World world;
  Actor* lift = world.Box({0.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 0.2f}, 1.0f);
  lift->SetBodyFlag(Body::E_KINEMATIC, true);
  EXPECT_TRUE(lift->IsKinematic());
  world.Step(5);
  EXPECT_EQ(lift->GetWorldPositionDirectly(), Vector3(0.0f, 0.0f, 0.0f));  // no gravity on kinematic bodies
  lift->MoveWorldPositionDirectly({0.0f, 0.0f, 0.5f});
  EXPECT_EQ(lift->GetWorldPositionDirectly().z, 0.0f);  // moves during the step
  world.Step(1, 0.25f);
  EXPECT_NEAR(lift->GetWorldPositionDirectly().z, 0.5f, 1e-6f);
  EXPECT_NEAR(lift->GetLinearVelocity().z, 2.0f, 1e-4f);
}

TEST(BtActorWrapper, FilterWords) {
  World world;
  Actor* bare = world.Make(Matrix34(0.0f, 0.0f, 0.0f), {}, 1.0f);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->GetContactReportFlags(), 0u);
  Actor* box = world.Make(Matrix34(0.0f, 0.0f, 0.0f),
                          {World::BoxShape({1.0f, 1.0f, 1.0f}), World::SphereShape(0.5f)}, 1.0f);
  // Dynamic bodies mark word 3 with 2 at creation (over its initial 1).
  EXPECT_EQ(box->GetShape(0)->GetFilterData().word3, 3u);
  box->SetShapesFilterFlags(0x2, false);
  EXPECT_EQ(box->GetShape(0)->GetFilterData().word3, 1u);
  box->SetShapesFilterFlags(0x10, true);
  EXPECT_EQ(box->GetShape(1)->GetFilterData().word3, 0x11u);
  box->SetContactReportFlags(5);
  EXPECT_EQ(box->GetContactReportFlags(), 5u);
  box->SetCollisionGroup(9);
  EXPECT_EQ(box->GetShape(1)->GetFilterData().word0, 9u);
  box->SetMaterialMask(0x80);
  EXPECT_EQ(box->GetShape(0)->GetFilterData().word1, 0x80u);
}

TEST(BtActorWrapper, ShapeCountLimitAndUnbuiltKinds) {
  LogCapture log;
  World world;
  ShapeDesc* box = World::BoxShape({1.0f, 1.0f, 1.0f});
  ActorDesc desc;
  for (int i = 0; i < 65536; ++i) desc.m_aShapeDescs.push_back(box);
  EXPECT_EQ(PhysicsFactory::CreateActor(desc), nullptr);
  EXPECT_NE(log.Take().find("Too many shapes 65536"), std::string::npos);

  ShapeDesc mesh;
  mesh.m_uiKind = Shape::E_TRIANGLE_MESH;
  Actor* fixed = world.Make(Matrix34(0.0f, 0.0f, 0.0f), {}, 0.0f);
  // A mesh description without its mesh cannot be built.
  EXPECT_EQ(fixed->CreateShape(&mesh), 0x10000);
  EXPECT_EQ(fixed->ShapeCount(), 0);
  EXPECT_NE(log.Take().find("Can't create PhysX Shape"), std::string::npos);
  Actor* moving = world.Make(Matrix34(0.0f, 0.0f, 0.0f), {}, 1.0f);
  EXPECT_EQ(moving->CreateShape(&mesh), 0x10000);
  EXPECT_NE(log.Take().find("Invalid shape type (Mesh) for dynamic actor"), std::string::npos);
  ShapeDesc* plane = World::Plane();
  EXPECT_EQ(moving->CreateShape(plane), 0x10000);
  EXPECT_EQ(moving->CreateShape(box), 0);
  EXPECT_EQ(moving->ShapeCount(), 1);
  delete plane;
  delete box;
}

TEST(BtActorWrapper, WorldScaleReachesTheShapes) {
  World world({}, {0.0f, 0.0f, 0.0f});
  Actor* box = world.Box({0.0f, 0.0f, 0.0f}, {1.0f, 2.0f, 3.0f}, 1.0f);
  auto* shape = dynamic_cast<BtBoxShapeWrapper*>(box->GetShape(0));
  ASSERT_NE(shape, nullptr);
  Matrix34 scaled(Vector3(1.0f, 1.0f, 1.0f), Quaternion(0.0f, 0.0f, 0.0f, 1.0f), Vector3(2.0f, 2.0f, 2.0f));
  ASSERT_TRUE(box->SetWorldMatrixDirectly(scaled, false));
  EXPECT_EQ(shape->GetHalfExtents(), Vector3(1.0f, 2.0f, 3.0f));
  EXPECT_TRUE(box->GetWorldMatrixDirectly().Equals(scaled, 1e-6f));
  ASSERT_TRUE(box->SetWorldMatrixDirectly(scaled, false));
  EXPECT_EQ(shape->GetHalfExtents(), Vector3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(box->GetShape(0), shape);
}

TEST(BtActorWrapper, SleepRequestsAndSolverIterations) {
  World world;
  Actor* box = world.Box({0.0f, 0.0f, 5.0f}, {1.0f, 1.0f, 1.0f}, 1.0f);
  box->RequestSleep(true);
  box->ApplySleepRequest();
  EXPECT_TRUE(box->IsSleeping());
  world.Step(5);
  EXPECT_EQ(box->GetWorldPositionDirectly().z, 5.0f);
  box->RequestSleep(false);
  box->ApplySleepRequest();
  EXPECT_FALSE(box->IsSleeping());

  auto& scene = static_cast<BtSceneWrapper&>(world.GetScene());
  world.Step(1);
  EXPECT_EQ(scene.GetSolverIterationCount(), 4);
  box->SetSolverIterationCount(12, 2);
  uint32_t position, velocity;
  box->GetSolverIterationCount(position, velocity);
  EXPECT_EQ(position, 12u);
  EXPECT_EQ(velocity, 2u);
  world.Step(1);
  EXPECT_EQ(scene.GetSolverIterationCount(), 12);
}

TEST(BtActorWrapper, RaycastOnItsOwnShapes) {
  World world;
  Actor* pair = world.Make(Matrix34(0.0f, 0.0f, 0.0f),
                           {World::BoxShape({2.0f, 2.0f, 2.0f}, 0, Matrix34(0.0f, 0.0f, 0.0f)),
                            World::SphereShape(1.0f, 4, Matrix34(0.0f, 0.0f, 5.0f))},
                           0.0f);
  RaycastHit hit;
  Math::Ray down;
  down.origin = {0.0f, 0.0f, 10.0f};
  down.direction = {0.0f, 0.0f, -1.0f};
  down.length = 100.0f;
  ASSERT_TRUE(pair->Raycast(hit, down));
  EXPECT_EQ(hit.m_pShape, pair->GetShape(1));
  EXPECT_EQ(hit.m_pActor, pair);
  EXPECT_NEAR(hit.m_fDistance, 4.0f, 1e-4f);
  EXPECT_EQ(hit.m_uiGroup, 4u);
  down.origin = {0.5f, 0.0f, 3.0f};
  ASSERT_TRUE(pair->Raycast(hit, down));
  EXPECT_EQ(hit.m_pShape, pair->GetShape(0));
  EXPECT_NEAR(hit.m_vPosition.z, 1.0f, 1e-4f);
  EXPECT_TRUE(hit.m_vNormal.Equals({0.0f, 0.0f, 1.0f}, 1e-5f));
  down.length = 1.5f;
  EXPECT_FALSE(pair->Raycast(hit, down));
}
