#include "engine/physics/bullet/bt_scene_wrapper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/tasks/task_scheduler.h"
#include "tests/engine/physics/physics_test_world.h"
#include "tests/support/log_capture.h"
#include "tests/support/second_process.h"

using namespace PhysicsTest;

namespace {

// Counts the trigger events it receives.
class TriggerLog : public TriggerCallback {
 public:
  void OnTrigger(const TriggerPairReport* pairs, uint32_t count) override {
    for (uint32_t i = 0; i < count; ++i) {
      if (pairs[i].m_uiEvents & ContactPair::E_TOUCH_FOUND) ++m_iFound;
      if (pairs[i].m_uiEvents & ContactPair::E_TOUCH_LOST) ++m_iLost;
      m_pLastOther = pairs[i].m_pOtherActor;
    }
  }
  int m_iFound = 0;
  int m_iLost = 0;
  Actor* m_pLastOther = nullptr;
};

Actor* TriggerBox(World& world, const Vector3& position, const Vector3& size, int group = 11) {
  ShapeDesc* shape = World::BoxShape(size, group);
  shape->m_uiFlags = Shape::E_TRIGGER | Shape::E_SCENE_QUERY;
  return world.Make(Matrix34(position.x, position.y, position.z), {shape}, 0.0f);
}

}  // namespace

TEST(BtSceneWrapper, BoxOfHeightTwoRestsOnThePlane) {
  World world;
  world.Ground();
  Actor* box = world.Box({0.0f, 0.0f, 3.0f}, {2.0f, 2.0f, 2.0f}, 10.0f);
  ASSERT_NE(box, nullptr);
  world.Step(600);
  EXPECT_NEAR(box->GetWorldPositionDirectly().z, 1.0f, 0.01f);
  EXPECT_TRUE(box->IsSleeping());
}

TEST(BtSceneWrapper, TuningPairsHoldBothWays) {
  World world("Physic.SetCollisionGroupPair(3, 7, true)");
  EXPECT_TRUE(world->GetCollisionGroupPairFlag(3, 7));
  EXPECT_TRUE(world->GetCollisionGroupPairFlag(7, 3));
  EXPECT_FALSE(world->GetCollisionGroupPairFlag(3, 3));
  world->SetCollisionGroupPairFlag(7, 3, false);
  EXPECT_FALSE(world->GetCollisionGroupPairFlag(3, 7));
}

TEST(BtSceneWrapper, BadGroupsAreLuaArgumentErrorsAndChangeNothing) {
  World world("Physic.SetCollisionGroupPair(1, 2, true)");
  Core::LuaScript& host = *Core::LuaScript::GetInstance();
  LogCapture log;
  const char* calls[] = {
      "Physic.SetCollisionGroupPair(32, 1, true)", "Physic.SetCollisionGroupPair(1, -1, true)",
      "Physic.SetCollisionGroupPair(2.5, 1, true)", "Physic.SetCollisionGroupPair('x', 1, true)",
      "Physic.SetCollisionGroupPair(1, 2, 'no')",   "Physic.SetCollisionGroupPair(1, 2)",
  };
  for (const char* call : calls) {
    EXPECT_NE(host.DoString(call), 0) << call;
    for (uint32_t a = 0; a < 32; ++a)
      for (uint32_t b = 0; b < 32; ++b)
        ASSERT_EQ(world->GetCollisionGroupPairFlag(a, b), (a == 1 && b == 2) || (a == 2 && b == 1)) << call;
  }
  EXPECT_NE(log.Take().find("bad argument"), std::string::npos);
  world->SetCollisionGroupPairFlag(32, 1, true);
  world->SetCollisionGroupPairFlag(1, 40, true);
  EXPECT_FALSE(world->GetCollisionGroupPairFlag(32, 1));
  EXPECT_FALSE(world->GetCollisionGroupPairFlag(1, 0));
  EXPECT_EQ(CountOccurrences(log.Take(), "groups run from 0 to 31"), 2);
}

TEST(BtSceneWrapper, TheBindingDiesWithTheScene) {
  LogCapture log;
  World world("Physic.SetCollisionGroupPair(1, 2, true)");
  Core::LuaScript& host = *Core::LuaScript::GetInstance();
  ASSERT_EQ(host.DoString("Saved = Physic.SetCollisionGroupPair"), 0);
  world.DeleteScene();
  EXPECT_NE(host.DoString("Saved(1, 2, true)"), 0);
  EXPECT_NE(log.Take().find("the physics scene no longer exists"), std::string::npos);
}

TEST(BtSceneWrapper, SampleTuningFile) {
  World world(SampleTuning());
  struct Case {
    uint32_t a, b;
    bool collide;
  };
  const Case cases[] = {{0, 0, true},   {0, 6, true},   {1, 2, true},  {2, 3, true},   {5, 16, true},
                        {6, 7, true},   {17, 17, true}, {12, 0, false}, {12, 12, false}, {12, 6, false},
                        {11, 2, false}, {9, 6, false}, {4, 1, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(world->GetCollisionGroupPairFlag(c.a, c.b), c.collide) << c.a << "," << c.b;
    EXPECT_EQ(world->GetCollisionGroupPairFlag(c.b, c.a), c.collide) << c.b << "," << c.a;
  }
}

TEST(BtSceneWrapper, MissingOrBrokenTuningFails) {
  LogCapture log;
  Arvenne::Test::TestFileSystem files;
  ASSERT_EQ(Core::LuaScript::CreateGlobalInstance(), 0);
  Core::StrongPtr<Engine> engine;
  ASSERT_EQ(PhysicsFactory::CreateEngine(EngineDesc(), engine), 0);
  SceneDesc desc;
  desc.m_xEngine = engine;
  EXPECT_EQ(PhysicsFactory::CreateScene(desc), nullptr);  // no file
  files.Add("TUNING:/PHYSIC.LUA", BytesOf("this is not Lua"));
  EXPECT_EQ(PhysicsFactory::CreateScene(desc), nullptr);
  EXPECT_EQ(engine->SceneCount(), 0);
  Core::LuaScript::DestroyGlobalInstance();
  files.Add("TUNING:/PHYSIC.LUA", BytesOf(""));
  EXPECT_EQ(PhysicsFactory::CreateScene(desc), nullptr);  // no script host
  EXPECT_NE(log.Take().find("No script host"), std::string::npos);
  SceneDesc noEngine;
  EXPECT_EQ(PhysicsFactory::CreateScene(noEngine), nullptr);
}

TEST(BtSceneWrapper, PairsNeverEnabledDoNotCollideButTriggersReport) {
  World world("");
  TriggerLog triggers;
  world->SetTriggerCallback(&triggers);
  world.Ground();
  TriggerBox(world, {0.0f, 0.0f, 0.0f}, {4.0f, 4.0f, 2.0f});
  Actor* ball = world.Sphere({0.0f, 0.0f, 3.0f}, 0.5f, 1.0f);
  world.Step(240);
  EXPECT_LT(ball->GetWorldPositionDirectly().z, -5.0f);
  EXPECT_EQ(triggers.m_iFound, 1);
  EXPECT_EQ(triggers.m_iLost, 1);
  EXPECT_EQ(triggers.m_pLastOther, ball);
}

TEST(BtSceneWrapper, OneActorsShapesInTwoGroupsCollideShapeByShape) {
  // Groups 1 and 2 on one body; the platform (group 3) lies under the
  // group-2 box only, which carries nearly all the mass. Group 1 pairs with
  // 3, so the body as a whole may touch the platform: only the shapes decide.
  for (bool enabled : {false, true}) {
    World world(enabled ? "Physic.SetCollisionGroupPair(1, 3, true) Physic.SetCollisionGroupPair(2, 3, true)"
                        : "Physic.SetCollisionGroupPair(1, 3, true)");
    world.Make(Matrix34(0.0f, 0.0f, -0.5f), {World::BoxShape({2.4f, 10.0f, 1.0f}, 3)}, 0.0f);
    Actor* pair = world.Make(Matrix34(0.0f, 0.0f, 2.0f),
                             {World::BoxShape({0.2f, 0.2f, 0.2f}, 1, Matrix34(-2.5f, 0.0f, 0.0f)),
                              World::BoxShape({2.0f, 2.0f, 2.0f}, 2)},
                             1.0f);
    world.Step(240);
    if (enabled)
      EXPECT_NEAR(pair->GetWorldPositionDirectly().z, 1.0f, 0.05f);
    else
      EXPECT_LT(pair->GetWorldPositionDirectly().z, -5.0f);
  }
}

TEST(BtSceneWrapper, FrictionCombinesByTheLargerMode) {
  const float angle = 30.0f * 3.14159265f / 180.0f;
  const Vector3 normal(0.0f, -std::sin(angle), std::cos(angle));
  for (int mode : {E_COMBINE_AVERAGE, E_COMBINE_MIN}) {
    World world;
    MaterialDesc slopeDesc, boxDesc;
    slopeDesc.m_fStaticFriction = slopeDesc.m_fDynamicFriction = 0.9f;
    boxDesc.m_fStaticFriction = boxDesc.m_fDynamicFriction = 0.5f;
    boxDesc.m_iFrictionCombineMode = mode;
    Core::StrongPtr<Material> slopeMaterial, boxMaterial;
    ASSERT_EQ(PhysicsFactory::CreateMaterial(slopeDesc, slopeMaterial), 0);
    ASSERT_EQ(PhysicsFactory::CreateMaterial(boxDesc, boxMaterial), 0);

    ShapeDesc* plane = World::Plane();
    plane->m_aMaterials.push_back(slopeMaterial.Get());
    world.Make(Matrix34(Quaternion(Math::AngleAxis(Vector3(1.0f, 0.0f, 0.0f), normal))), {plane}, 0.0f);
    ShapeDesc* box = World::BoxShape({1.0f, 1.0f, 1.0f});
    box->m_aMaterials.push_back(boxMaterial.Get());
    const Vector3 start = normal * 0.5f;
    Matrix34 pose(Quaternion(Vector3(1.0f, 0.0f, 0.0f), angle));
    pose.SetTranslation(start);
    Actor* block = world.Make(pose, {box}, 1.0f);
    world.Step(240);
    const float travelled = (block->GetWorldPositionDirectly() - start).Length();
    if (mode == E_COMBINE_AVERAGE)
      EXPECT_LT(travelled, 0.05f);
    else
      EXPECT_GT(travelled, 1.0f);
  }
}

TEST(BtSceneWrapper, SimulationOffMeansNoMotionAndNoContact) {
  World world;
  world.Ground();
  Actor* ghost = world.Box({0.0f, 0.0f, 1.0f}, {4.0f, 4.0f, 2.0f}, 10.0f);
  ghost->SetBodyFlag(Body::E_DISABLE_SIMULATION, true);
  Actor* ball = world.Sphere({0.0f, 0.0f, 5.0f}, 0.5f, 1.0f);
  world.Step(600);
  EXPECT_EQ(ghost->GetWorldPositionDirectly(), Vector3(0.0f, 0.0f, 1.0f));
  // The ball went through the box and rests on the ground.
  EXPECT_NEAR(ball->GetWorldPositionDirectly().z, 0.5f, 0.02f);
  SceneStats stats;
  world->GetStats(stats);
  EXPECT_EQ(stats.m_uiContactPairCount, 1u);
}

TEST(BtSceneWrapper, StartedStepsRunOnTheSchedulerAndJoin) {
  ASSERT_EQ(enki::TaskScheduler::CreateInstance(), 0);
  enki::TaskScheduler::GetInstance()->Initialize(4, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0);
  struct Continuation : enki::IJobSet {
    void ExecuteRange(enki::JobSetPartition, uint32_t) override { ++m_iRuns; }
    std::atomic<int> m_iRuns{0};
  };
  {
    World world;
    world.Ground();
    Actor* ball = world.Sphere({0.0f, 0.0f, 5.0f}, 0.5f, 1.0f);
    world.Step(60);
    const Matrix34 blocking = ball->GetWorldMatrixDirectly();
    ball->SetWorldMatrixDirectly(Matrix34(0.0f, 0.0f, 5.0f), true);
    ball->SetLinearVelocity({0.0f, 0.0f, 0.0f});
    ball->SetAngularVelocity({0.0f, 0.0f, 0.0f});
    Continuation next;
    // Without a start nothing happens.
    world->WaitEndSimulate();
    EXPECT_FALSE(world->IsSimulating());
    for (int i = 0; i < 60; ++i) {
      world->StartSimulate(1.0f / 120.0f, i == 0 ? &next : nullptr);
      EXPECT_TRUE(world->IsSimulating());
      world->WaitEndSimulate();
      EXPECT_FALSE(world->IsSimulating());
    }
    enki::TaskScheduler::GetInstance()->WaitforTaskSet(&next);
    EXPECT_EQ(next.m_iRuns.load(), 1);
    EXPECT_EQ(ball->GetWorldMatrixDirectly(), blocking);
    EXPECT_EQ(static_cast<BtSceneWrapper&>(world.GetScene()).GetStepCount(), 120u);
  }
  enki::TaskScheduler::DestroyInstance();
}

TEST(BtSceneWrapper, DisabledScenesAndBadStepsDoNotStep) {
  LogCapture log;
  World world;
  Actor* ball = world.Sphere({0.0f, 0.0f, 5.0f}, 0.5f, 1.0f);
  world->Disable();
  world.Step(10);
  world->StartSimulate(0.01f, nullptr);
  world->WaitEndSimulate();
  EXPECT_EQ(ball->GetWorldPositionDirectly().z, 5.0f);
  world->Enable();
  for (float dt : {0.0f, -1.0f, NAN, INFINITY}) world->SimulateAConstantStep(dt);
  EXPECT_EQ(ball->GetWorldPositionDirectly().z, 5.0f);
  EXPECT_EQ(log.Errors().size(), 4u);
}

TEST(BtSceneWrapper, ModifiedActorsAndStatistics) {
  World world;
  world.Ground();
  Actor* first = world.Sphere({0.0f, 0.0f, 5.0f}, 0.5f, 1.0f);
  Actor* second = world.Box({3.0f, 0.0f, 5.0f}, {1.0f, 1.0f, 1.0f}, 1.0f);
  world.Step(2);
  Scene::ActorArray& modified = world->GetModifiedActors();
  ASSERT_EQ(modified.size(), 4);
  EXPECT_EQ(modified[0], first);
  EXPECT_EQ(modified[1], second);
  world->SortModifiedActorsByOwnerDepth();
  EXPECT_EQ(modified[0], first);
  EXPECT_EQ(modified[1], first);
  SceneStats stats;
  world->GetStats(stats);
  EXPECT_EQ(stats.m_uiActorCount, 3u);
  EXPECT_EQ(stats.m_uiDynamicActorCount, 2u);
  EXPECT_EQ(stats.m_uiActiveActorCount, 2u);
  EXPECT_EQ(stats.m_uiShapeCount, 3u);
  EXPECT_EQ(world->GetEngine()->SceneCount(), 1);
}

TEST(BtSceneWrapper, ActorsOutliveTheirScene) {
  World world;
  Actor* ball = world.Sphere({0.0f, 0.0f, 5.0f}, 0.5f, 1.0f);
  world.DeleteScene();
  EXPECT_EQ(ball->GetScene(), nullptr);
  world.Forget(ball);
  PhysicsFactory::DestroyActor(ball);
}

// ---- determinism ---------------------------------------------------------------------------

namespace {

constexpr const char* c_pChildVariable = "ARVENNE_PHYSICS_HASH_CHILD";

uint64_t Fnv(uint64_t hash, const void* data, size_t size) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 0x100000001B3ull;
  return hash;
}

// 300 bodies on a plane and a height field; twenty leave the scene and come
// back; 1000 steps; the hash of every pose and velocity bit.
uint64_t RunScenario() {
  World world;
  world.Ground();
  std::vector<HeightFieldSample> samples(16 * 16);
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 16; ++c) {
      samples[r * 16 + c].iHeight = static_cast<int16_t>(((r * 7 + c * 13) % 11) * 4);
      samples[r * 16 + c].uiMaterialIndex0 = static_cast<uint8_t>((r + c) % 2 ? HeightFieldSample::c_uiDiagonalBit : 0);
    }
  HeightFieldShapeDesc* field = new HeightFieldShapeDesc();
  field->m_uiRows = field->m_uiColumns = 16;
  field->m_pSamples = samples.data();
  field->m_uiSampleCount = 256;
  field->m_fHeightScale = 0.05f;
  field->m_fRowScale = field->m_fColumnScale = 1.0f;
  world.Make(Matrix34(-20.0f, 7.5f, 0.01f), {field}, 0.0f);

  std::vector<Actor*> bodies;
  for (int i = 0; i < 300; ++i) {
    const float x = -24.0f + static_cast<float>(i % 15) * 2.2f;
    const float y = -8.0f + static_cast<float>((i / 15) % 10) * 1.9f;
    const float z = 2.0f + static_cast<float>(i / 150) * 2.5f + static_cast<float>(i % 7) * 0.1f;
    Matrix34 pose(Quaternion(Vector3(0.3f, 0.5f, 0.8f).GetNormalized(), 0.1f * static_cast<float>(i % 13)));
    pose.SetTranslation(x, y, z);
    ShapeDesc* shape = i % 3 == 0   ? World::BoxShape({1.0f, 0.8f, 0.6f})
                       : i % 3 == 1 ? World::SphereShape(0.45f)
                                    : World::CapsuleShape(1.2f, 0.3f);
    bodies.push_back(world.Make(pose, {shape}, 1.0f + static_cast<float>(i % 5)));
  }
  Scene::ActorArray leaving;
  for (int i = 0; i < 300; i += 15) leaving.push_back(bodies[i]);
  for (int step = 0; step < 1000; ++step) {
    if (step == 200) world->RemoveActors(leaving, -1, -1);
    if (step == 400) world->AddActors(leaving, -1, -1);
    world->SimulateAConstantStep(0.008333f);
    world->ClearModifiedActors();
  }
  uint64_t hash = 0xCBF29CE484222325ull;
  for (Actor* body : bodies) {
    const Matrix34 pose = body->GetWorldMatrixDirectly();
    const Vector3 velocity = body->GetLinearVelocity();
    const Vector3 spin = body->GetAngularVelocity();
    hash = Fnv(hash, pose.m, sizeof(pose.m));
    hash = Fnv(hash, &velocity, sizeof(velocity));
    hash = Fnv(hash, &spin, sizeof(spin));
  }
  return hash;
}

// The hash printed by a fresh process of this test program; empty when it
// did not run to the end.
std::string HashFromChildProcess() {
  Arvenne::Test::SecondProcess child;
  if (!child.Start("BtSceneWrapper.DeterministicChild")) return "";
  bool succeeded = false;
  const std::string output = child.Finish(succeeded);
  return succeeded ? Arvenne::Test::SecondProcess::After(output, "HASH=") : "";
}

}  // namespace

TEST(BtSceneWrapper, DeterministicChild) {
  if (std::getenv(c_pChildVariable) == nullptr) GTEST_SKIP() << "run by TwoProcessesGiveTheSamePoses";
  std::printf("HASH=%016llx\n", static_cast<unsigned long long>(RunScenario()));
  std::fflush(stdout);
}

TEST(BtSceneWrapper, TwoProcessesGiveTheSamePoses) {
  // The children run the scenario; this process does not.
  ASSERT_EQ(setenv(c_pChildVariable, "1", 1), 0);
  const std::string first = HashFromChildProcess();
  const std::string second = HashFromChildProcess();
  unsetenv(c_pChildVariable);
  ASSERT_EQ(first.size(), 16u);
  EXPECT_EQ(first, second);
}

