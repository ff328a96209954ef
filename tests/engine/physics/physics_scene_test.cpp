#include "engine/physics/physics_scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/physics_actor.h"
#include "engine/physics/physics_engine.h"
#include "engine/physics/physics_joint.h"
#include "tests/support/log_capture.h"

using namespace Arvenne;
using namespace Arvenne::Physics;

namespace {

// The engine-side bookkeeping alone: the simulator's slots record calls.
class TestScene : public Scene {
 public:
  int Create(const SceneDesc*) override { return 0; }
  int Destroy() override { return 0; }
  Engine* GetEngine() const override { return m_pEngine; }
  void SetCollisionGroupPairFlag(uint32_t, uint32_t, bool) override {}
  bool GetCollisionGroupPairFlag(uint32_t, uint32_t) const override { return false; }
  void SimulateAConstantStep(float) override {}
  void StartSimulate(float, enki::IJobSet*) override {}
  void WaitEndSimulate() override {}
  void WaitWriteable(bool) override { ++m_iWaitWriteable; }
  void GetStats(SceneStats& stats) override { stats.m_uiActorCount = 42; }
  void LockWrite(const char*, uint32_t) override { m_sLockCalls += "W"; }
  void UnlockWrite() override { m_sLockCalls += "w"; }
  void LockRead(const char*, uint32_t) override { m_sLockCalls += "R"; }
  void UnlockRead() override { m_sLockCalls += "r"; }
  void SetTriggerCallback(TriggerCallback*) override {}
  void FlushQueryUpdates() override {}

  Engine* m_pEngine = nullptr;
  int m_iWaitWriteable = 0;
  std::string m_sLockCalls;
};

// Enters and leaves scenes through the scene's bookkeeping only.
class TestActor : public Actor {
 public:
  explicit TestActor(bool dynamic = false) { _SetDynamic(dynamic); }
  int AddToScene(Scene& scene) override {
    if (!scene._AddActor(*this)) return 0x10000;
    _SetScene(&scene);
    return 0;
  }
  int RemoveFromScene(Scene& scene) override {
    scene._RemoveActor(*this);
    _SetScene(nullptr);
    return 0;
  }
  void Enable() override {
    Actor::Enable();
    ++m_iEnables;
  }
  int m_iEnables = 0;
};

using ActorArray = Scene::ActorArray;

ActorArray Pointers(std::vector<TestActor>& actors) {
  ActorArray list;
  for (TestActor& actor : actors) list.push_back(&actor);
  return list;
}

}  // namespace

TEST(Scene, AddActorsRanges) {
  struct Case {
    int first, count;
    int expected;
  };
  const Case cases[] = {{-1, -1, 5}, {2, 100, 3}, {0, 2, 2}, {4, -1, 1}, {5, 3, 0}};
  for (const Case& c : cases) {
    TestScene scene;
    std::vector<TestActor> actors(5);
    ActorArray list = Pointers(actors);
    scene.AddActors(list, c.first, c.count);
    EXPECT_EQ(scene.ActorCount(), c.expected) << c.first << "," << c.count;
    if (c.first == 2) {
      EXPECT_EQ(scene.GetActors()[0], &actors[2]);
      EXPECT_EQ(scene.GetActors()[2], &actors[4]);
    }
    scene.RemoveActors(list, -1, -1);
    EXPECT_EQ(scene.ActorCount(), 0);
  }
}

TEST(Scene, AnActorIsAddedOnceAndLeavesTheRemovedListWhenAddedBack) {
  LogCapture log;
  TestScene scene;
  TestActor actor(true);
  ASSERT_EQ(actor.AddToScene(scene), 0);
  EXPECT_EQ(actor.AddToScene(scene), 0x10000);
  EXPECT_EQ(scene.ActorCount(), 1);
  EXPECT_EQ(scene.GetDynamicActors().size(), 1);
  EXPECT_NE(log.Take().find("already in a scene"), std::string::npos);

  actor.RemoveFromScene(scene);
  EXPECT_EQ(scene.ActorCount(), 0);
  EXPECT_EQ(scene.GetDynamicActors().size(), 0);
  ASSERT_EQ(scene.GetRemovedActors().size(), 1);
  actor.AddToScene(scene);
  EXPECT_EQ(scene.GetRemovedActors().size(), 0);
  scene.ClearRemovedActors();
}

TEST(Scene, RemovingKeepsTheOrderOfTheOthers) {
  TestScene scene;
  std::vector<TestActor> actors(4);
  ActorArray list = Pointers(actors);
  scene.AddActors(list, -1, -1);
  actors[1].RemoveFromScene(scene);
  ASSERT_EQ(scene.ActorCount(), 3);
  EXPECT_EQ(scene.GetActors()[0], &actors[0]);
  EXPECT_EQ(scene.GetActors()[1], &actors[2]);
  EXPECT_EQ(scene.GetActors()[2], &actors[3]);
  scene.RemoveActors(list, -1, -1);
}

TEST(Scene, DisableWaitsOnceAndEnableClears) {
  TestScene scene;
  EXPECT_TRUE(scene.IsEnabled());
  scene.Disable();
  EXPECT_FALSE(scene.IsEnabled());
  EXPECT_TRUE(scene.GetSceneFlag(Scene::Disabled));
  scene.Disable();
  EXPECT_EQ(scene.m_iWaitWriteable, 1);
  scene.Enable();
  EXPECT_TRUE(scene.IsEnabled());
}

TEST(Scene, SimulatingBetweenBeforeAndAfterSteps) {
  TestScene scene;
  EXPECT_FALSE(scene.IsSimulating());
  scene.BeforeSimulationSteps();
  EXPECT_TRUE(scene.IsSimulating());
  EXPECT_EQ(scene.GetSceneFlags(), static_cast<uint32_t>(Scene::Simulating));
  scene.AfterSimulationSteps();
  EXPECT_FALSE(scene.IsSimulating());
}

TEST(Scene, StartAndStopReachEveryActor) {
  TestScene scene;
  std::vector<TestActor> actors(3);
  ActorArray list = Pointers(actors);
  scene.AddActors(list, -1, -1);
  EXPECT_EQ(scene.StartPhysicalSimulationOfAllActors(), 0);
  for (TestActor& actor : actors) {
    EXPECT_EQ(actor.m_iEnables, 1);
    EXPECT_TRUE(actor.IsEnabled());
  }
  EXPECT_EQ(scene.StopPhysicalSimulationOfAllActors(), 0);
  for (TestActor& actor : actors) EXPECT_FALSE(actor.IsEnabled());
  scene.RemoveActors(list, -1, -1);
}

TEST(Scene, ModifiedActorsSortByDepthThenCreation) {
  TestScene scene;
  std::vector<TestActor> actors(3);
  ActorArray& modified = scene.GetModifiedActors();
  modified.push_back(&actors[2]);
  modified.push_back(&actors[0]);
  modified.push_back(&actors[2]);
  modified.push_back(&actors[1]);
  scene.SortModifiedActorsByOwnerDepth();
  ASSERT_EQ(modified.size(), 4);
  EXPECT_EQ(modified[0], &actors[0]);
  EXPECT_EQ(modified[1], &actors[1]);
  EXPECT_EQ(modified[2], &actors[2]);
  EXPECT_EQ(modified[3], &actors[2]);
  scene.ClearModifiedActors();
  EXPECT_TRUE(scene.GetModifiedActors().empty());
}

TEST(Scene, JointLinksAndCopies) {
  TestScene scene;
  Core::StrongPtr<Joint> joint(new Joint());
  scene._AddJoint(*joint);
  scene._AddJoint(*joint);
  EXPECT_EQ(scene.JointCount(), 2);
  Core::StrongPtr<Joint> other(new Joint());
  scene._AddJoint(*other);
  TestScene copy(scene);
  EXPECT_EQ(copy.JointCount(), 3);
  scene._RemoveJoint(*joint);
  EXPECT_EQ(scene.JointCount(), 1);
  EXPECT_EQ(scene.BeginJoint()->Get(), other.Get());
  other = nullptr;
  // A destroyed joint leaves an empty link.
  EXPECT_EQ(scene.JointCount(), 1);
  EXPECT_EQ(scene.BeginJoint()->Get(), nullptr);
}

TEST(Scene, RenderDebugRefreshesTheStatisticsWhenAsked) {
  TestScene scene;
  Core::StrongPtr<Engine> engine(new Engine());
  scene.m_pEngine = engine.Get();
  scene.RenderDebug(false, {0.0f, 0.0f, 0.0f});
  EXPECT_EQ(engine->GetSceneStats().m_uiActorCount, 0u);
  engine->SetUpdateStats(true);
  scene.RenderDebug(false, {0.0f, 0.0f, 0.0f});
  EXPECT_EQ(engine->GetSceneStats().m_uiActorCount, 42u);
}

TEST(ContactPairPool, The257thPointIsDroppedAndLogged) {
  LogCapture log;
  ContactPairPool pool;
  ContactPoint point;
  for (int i = 0; i < ContactPairPool::c_iMaxContactPoints; ++i) {
    point.m_fImpulse = static_cast<float>(i);
    EXPECT_TRUE(pool.AddContactPoint(point));
  }
  EXPECT_TRUE(log.Errors().empty());
  EXPECT_FALSE(pool.AddContactPoint(point));
  EXPECT_FALSE(pool.AddContactPoint(point));
  EXPECT_EQ(pool.GetPointCount(), 256);
  EXPECT_EQ(CountOccurrences(log.Take(), "Too many contact points, It could be very dangerous to ignore this"), 2);
  ContactPairPool::SetLogOverflow(false);
  EXPECT_FALSE(pool.AddContactPoint(point));
  EXPECT_TRUE(log.Take().empty());
  ContactPairPool::SetLogOverflow(true);
}

TEST(ContactPairPool, CopiesPointIntoTheirOwnPoints) {
  ContactPairPool pool;
  ContactPoint point;
  point.m_fImpulse = 3.0f;
  ContactPair pair;
  pair.m_pPoints = pool.GetNextPoint();
  pool.AddContactPoint(point);
  pair.m_iPointCount = 1;
  pool.GetPairs().push_back(pair);
  ContactPairPool copy(pool);
  ASSERT_EQ(copy.GetPairs().size(), 1);
  EXPECT_EQ(copy.GetPairs()[0].m_pPoints, copy.GetPoints());
  EXPECT_EQ(copy.GetPairs()[0].m_pPoints->m_fImpulse, 3.0f);
  Scene::ContactPoolArray pools;
  pools.push_back(pool);
  pools.resize(20);
  EXPECT_EQ(pools[0].GetPairs()[0].m_pPoints, pools[0].GetPoints());
  pool.Clear();
  EXPECT_EQ(pool.GetPointCount(), 0);
  EXPECT_TRUE(pool.GetPairs().empty());
}

TEST(Scene, ContactPoolOfTheCurrentStep) {
  TestScene scene;
  EXPECT_EQ(scene.GetCurrentContactPool(), nullptr);
  scene.SetContactPoolCount(3);
  scene.SetCurrentStep(2);
  EXPECT_EQ(scene.GetCurrentContactPool(), &scene.GetContactPools()[2]);
  scene.SetCurrentStep(3);
  EXPECT_EQ(scene.GetCurrentContactPool(), nullptr);
}

TEST(PhysicsSceneLock, LockAndUnlockAreBalancedWhateverTheCalls) {
  struct Case {
    PhysicsSceneLockType type;
    bool lockNow;
    int extraLocks;
    int unlocks;
    const char* calls;
  };
  const Case cases[] = {
      {Write, true, 0, 0, "Ww"},  {Read, true, 0, 0, "Rr"},       {Write, false, 0, 0, ""},
      {Write, true, 2, 0, "Ww"},  {Read, false, 1, 3, "Rr"},      {static_cast<PhysicsSceneLockType>(7), true, 0, 0, "Rr"},
      {Write, true, 0, 1, "Ww"},
  };
  for (const Case& c : cases) {
    TestScene scene;
    {
      PhysicsSceneLock lock(&scene, c.type, c.lockNow);
      for (int i = 0; i < c.extraLocks; ++i) lock.Lock();
      for (int i = 0; i < c.unlocks; ++i) lock.Unlock();
    }
    EXPECT_EQ(scene.m_sLockCalls, c.calls);
  }
}

TEST(Engine, DebugFlagsAndFilters) {
  Core::StrongPtr<Engine> engine(new Engine());
  EXPECT_EQ(engine->Create(nullptr), 0);
  EXPECT_EQ(engine->GetCollisionGroupFilter().GetValue(), 0xFFFFFFFFu);
  EXPECT_EQ(engine->GetTypeFilter(), Engine::E_SHOW_NONE);
  EXPECT_EQ(engine->GetDisplaySize(), 75.0f);
  engine->RaiseDebugFlag(Engine::E_DEBUG_CONTACTS);
  EXPECT_TRUE(engine->GetDebugFlag(static_cast<Engine::DebugFlag>(Engine::E_DEBUG_SHAPES | Engine::E_DEBUG_CONTACTS)));
  EXPECT_FALSE(engine->GetDebugFlag(Engine::E_DEBUG_SHAPES));
  engine->SetDebugFlag(Engine::E_DEBUG_CONTACTS, false);
  EXPECT_FALSE(engine->GetDebugFlag(Engine::E_DEBUG_CONTACTS));
  engine->SetDebugFlag(Engine::E_DEBUG_JOINTS, true);
  engine->ClearDebugFlag(Engine::E_DEBUG_JOINTS);
  EXPECT_EQ(engine->GetDebugFlags(), 0u);
  engine->SetDebugVisualizationScale(2.0f);
  EXPECT_EQ(engine->GetDebugVisualizationScale(), 2.0f);
  engine->SetParameter(Engine::E_PARAMETER_NONE, 5.0f);
  EXPECT_EQ(engine->GetParameter(Engine::E_PARAMETER_NONE), 0.0f);
}
