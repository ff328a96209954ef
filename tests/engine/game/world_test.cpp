// The world's callback lists and passes.
#include "engine/game/world.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/tasks/task_scheduler.h"
#include "engine/game/engine_steps.h"
#include "engine/gameservices/component_work_list.h"
#include "tests/engine/game/world_fixture.h"

namespace Arvenne::Game::WorldTest {
namespace {

using GameServices::Actor;
using GameServices::Component;
using Strings = std::vector<std::string>;

constexpr uint8_t c_uiManage = 1u << Component::E_CALLBACK_MANAGE;

// The gizmo pass only hands the view on; no view exists without a renderer.
const Graphics::ViewContext& AnyView() {
  static char s_acView[16];
  return *reinterpret_cast<const Graphics::ViewContext*>(s_acView);
}

using WorldTest = WorldFixture;

TEST_F(WorldTest, StartsStoppedAndNotLoading) {
  World world;
  EXPECT_TRUE(world.IsStopped());
  EXPECT_EQ(world.GetStopped(), 1u);
  EXPECT_FALSE(world.IsLoading());
  EXPECT_EQ(world.Start(), 0);
  EXPECT_EQ(world.GetStopped(), 0u);
  EXPECT_EQ(world.Stop(), 0);
  EXPECT_EQ(world.GetStopped(), 1u);
}

TEST_F(WorldTest, EveryPassCallsItsListAllEightBitsRecorded) {
  HookComponent* c = AddComponent(MakeActor("A"), 0, "a");
  EXPECT_EQ(c->GetCallbacks(), 0xFF);
  MakeActive(c);
  Register({c});
  World& world = GetWorld();
  EXPECT_EQ(world.OnManage(&m_oContext), 0);
  EXPECT_EQ(world.OnPostManage(&m_oContext), 0);
  EXPECT_EQ(world.OnPostUpdate(&m_oContext), 0);
  EXPECT_EQ(world.OnBeforePhysicsStep(&m_oContext), 0);
  EXPECT_EQ(world.OnAfterPhysicsStep(&m_oContext), 0);
  EXPECT_EQ(world.OnShift(&m_oContext, Math::Vector3(1.0f, 0.0f, 0.0f)), 0);
  EXPECT_EQ(world.DrawGizmos(AnyView(), true), 0);
  EXPECT_EQ(Journal(), (Strings{"manage a", "postmanage a", "postupdate a", "renderdebug a", "beforephysics a",
                                "afterphysics a", "shift a", "gizmo a"}));
  for (int type = 0; type < World::c_iCallbackTypeCount; ++type) EXPECT_TRUE(world.IsInCallbackList(c, type)) << type;

  // Without the draw flag no gizmo is drawn; a skipped class is not drawn.
  Journal().clear();
  EXPECT_EQ(world.DrawGizmos(AnyView(), false), 0);
  world.SetDrawGizmoTypeSkipped(c->GetTypeInfo(), true);
  EXPECT_EQ(world.DrawGizmos(AnyView(), true), 0);
  EXPECT_TRUE(Journal().empty());
  world.SetDrawGizmoTypeSkipped(c->GetTypeInfo(), false);
  EXPECT_TRUE(world.GetSkippedDrawGizmoTypes().empty());
}

TEST_F(WorldTest, ListsRunByPriorityClassesTogetherThenOwnerUID) {
  Actor* first = MakeActor("First");
  Actor* second = MakeActor("Second");
  // Made in the reverse of their order; the owners' UIDs decide between
  // equals, whatever the addresses.
  Actor* low = first->GetUID() < second->GetUID() ? first : second;
  Actor* high = low == first ? second : first;
  HookComponent* highB = AddComponent(high, 5, "high-b", c_uiManage);
  HookComponent* lowB = AddComponent(low, 5, "low-b", c_uiManage);
  OtherHookComponent* other = AddComponent<OtherHookComponent>(low, 5, "other", c_uiManage);
  HookComponent* early = AddComponent(high, -3, "early", c_uiManage);
  HookComponent* late = AddComponent(low, 40, "late", c_uiManage);
  HookComponent* lowB2 = AddComponent(low, 5, "low-b2", c_uiManage);
  for (Component* c : {static_cast<Component*>(highB), static_cast<Component*>(lowB), static_cast<Component*>(other),
                       static_cast<Component*>(early), static_cast<Component*>(late), static_cast<Component*>(lowB2)})
    MakeActive(c);
  Register({late, lowB2, other, highB, early, lowB});
  ASSERT_EQ(GetWorld().OnManage(&m_oContext), 0);

  Strings order = Entries("manage");
  ASSERT_EQ(order.size(), 6u);
  EXPECT_EQ(order.front(), "early");
  EXPECT_EQ(order.back(), "late");
  // Among priority 5 the two classes stand apart, and within the class the
  // lower owner UID, then the owner's own order, goes first.
  const Strings hookClass{"low-b", "low-b2", "high-b"};
  const Strings middle(order.begin() + 1, order.end() - 1);
  const bool hookFirst = middle.front() != "other";
  const Strings expected = hookFirst ? Strings{"low-b", "low-b2", "high-b", "other"}
                                     : Strings{"other", "low-b", "low-b2", "high-b"};
  EXPECT_EQ(middle, expected);
  EXPECT_EQ(hookFirst, std::less<const TYPE_INFO*>()(lowB->GetTypeInfo(), other->GetTypeInfo()));
}

TEST_F(WorldTest, ComponentRegisteredDuringManageIsFirstCalledByTheNextManage) {
  HookComponent* a = AddComponent(MakeActor("A"), 0, "a", c_uiManage);
  HookComponent* b = AddComponent(MakeActor("B"), 1, "b", c_uiManage);
  HookComponent* gone = AddComponent(MakeActor("C"), 2, "gone", c_uiManage);
  MakeActive(a);
  MakeActive(b);
  MakeActive(gone);
  Register({a, gone});
  // An unregistration in the same pass applies the pending orders, yet the
  // new component still waits for the next pass.
  a->m_fnOnManage = [&] {
    GetWorld().RegisterCallbacks(b);
    GetWorld().UnregisterCallbacks(gone);
  };
  ASSERT_EQ(GetWorld().OnManage(&m_oContext), 0);
  EXPECT_EQ(Entries("manage"), (Strings{"a"}));
  a->m_fnOnManage = nullptr;
  Journal().clear();
  ASSERT_EQ(GetWorld().OnManage(&m_oContext), 0);
  EXPECT_EQ(Entries("manage"), (Strings{"a", "b"}));
}

// One case per removal made by a's hook in the middle of a manage pass over
// a, b, c, d (in that order): who is called.
struct RemovalCase {
  const char* pName;
  std::function<void(World&, Component* a, Component* b, Component* c, Component* d)> fnRemove;
  Strings aCalled;
};

TEST_F(WorldTest, RemovalDuringAPassSkipsNobodyAndCallsNobodyTwice) {
  const RemovalCase cases[] = {
      {"itself", [](World& w, Component* a, Component*, Component*, Component*) { w.UnregisterCallbacks(a); },
       {"a", "b", "c", "d"}},
      {"the next", [](World& w, Component*, Component* b, Component*, Component*) { w.UnregisterCallbacks(b); },
       {"a", "c", "d"}},
      {"itself by type",
       [](World& w, Component* a, Component*, Component*, Component*) {
         w.UnregisterCallbackType(a, Component::E_CALLBACK_MANAGE);
       },
       {"a", "b", "c", "d"}},
      {"several at once",
       [](World& w, Component* a, Component*, Component* c, Component*) {
         Array<Component*> leaving;
         leaving.push_back(c);
         leaving.push_back(a);
         w.UnregisterCallbacks(leaving);
       },
       {"a", "b", "d"}},
      {"every list emptied", [](World& w, Component*, Component*, Component*, Component*) { w.ClearEventCallbacks(); },
       {"a"}},
  };
  for (const RemovalCase& test : cases) {
    SCOPED_TRACE(test.pName);
    GetWorld().ClearEventCallbacks();
    Actor* actor = MakeActor(test.pName);
    HookComponent* a = AddComponent(actor, 0, "a", c_uiManage);
    HookComponent* b = AddComponent(actor, 1, "b", c_uiManage);
    HookComponent* c = AddComponent(actor, 2, "c", c_uiManage);
    HookComponent* d = AddComponent(actor, 3, "d", c_uiManage);
    for (Component* component : {a, b, c, d}) MakeActive(component);
    Register({a, b, c, d});
    bool once = true;
    a->m_fnOnManage = [&] {
      if (once) test.fnRemove(GetWorld(), a, b, c, d);
      once = false;
    };
    ASSERT_EQ(GetWorld().OnManage(&m_oContext), 0);
    EXPECT_EQ(Entries("manage"), test.aCalled);
    // Once the pass is over the list holds only what stays, in order.
    const World::ComponentArray& list = GetWorld().GetCallbackList(Component::E_CALLBACK_MANAGE);
    for (int i = 0; i < list.size(); ++i) {
      ASSERT_NE(list[i], nullptr);
      if (i > 0) {
        EXPECT_LT(list[i - 1]->GetPriority(), list[i]->GetPriority());
      }
    }
  }
}

TEST_F(WorldTest, NeverTwiceInAList) {
  HookComponent* a = AddComponent(MakeActor("A"), 0, "a", c_uiManage);
  MakeActive(a);
  GetWorld().Start();
  GetWorld().RegisterCallbacks(a);
  GetWorld().RegisterCallbacks(a);
  ASSERT_EQ(GetWorld().OnManage(&m_oContext), 0);
  GetWorld().RegisterCallbacks(a);
  ASSERT_EQ(GetWorld().OnManage(&m_oContext), 0);
  EXPECT_EQ(GetWorld().GetCallbackList(Component::E_CALLBACK_MANAGE).size(), 1);
  EXPECT_EQ(Entries("manage"), (Strings{"a", "a"}));
  // Already listed, or already pending: no new order.
  GetWorld().UpdateCallbacks(a);
  EXPECT_TRUE(GetWorld().GetPendingCallbackOrders().empty());
  HookComponent* b = AddComponent(MakeActor("B"), 0, "b", c_uiManage);
  GetWorld().UpdateCallbacks(b);
  GetWorld().UpdateCallbacks(b);
  EXPECT_EQ(GetWorld().GetPendingCallbackOrders().size(), 1);
  // Many at once go through the merge, equally without repeats.
  Actor* many = MakeActor("Many");
  Array<Component*> added;
  for (int i = 0; i < 20; ++i) added.push_back(AddComponent(many, 20 - i, "m", c_uiManage));
  for (Component* c : added) {
    GetWorld().RegisterCallbacks(c);
    GetWorld().RegisterCallbacks(c);
  }
  ASSERT_EQ(GetWorld().OnManage(&m_oContext), 0);
  const World::ComponentArray& list = GetWorld().GetCallbackList(Component::E_CALLBACK_MANAGE);
  EXPECT_EQ(list.size(), 22);
  for (int i = 1; i < list.size(); ++i) EXPECT_LE(list[i - 1]->GetPriority(), list[i]->GetPriority());
}

TEST_F(WorldTest, RemovedByTypeWhileAnAddIsPendingComesBack) {
  HookComponent* a = AddComponent(MakeActor("A"), 0, "a", c_uiManage);
  MakeActive(a);
  Register({a});
  GetWorld().RegisterCallbacks(a);
  GetWorld().UnregisterCallbackType(a, Component::E_CALLBACK_MANAGE);
  EXPECT_TRUE(GetWorld().IsInCallbackList(a, Component::E_CALLBACK_MANAGE));
  // A type outside the mask changes nothing.
  HookComponent* b = AddComponent(MakeActor("B"), 0, "b", c_uiManage);
  Register({b});
  GetWorld().UnregisterCallbackType(b, Component::E_CALLBACK_SHIFT);
  EXPECT_TRUE(GetWorld().IsInCallbackList(b, Component::E_CALLBACK_MANAGE));
}

TEST_F(WorldTest, BeforeStepHooksOfOneClassThatMayRunSideBySideRunOnThePoolInTheirPlace) {
  // Between an ordinary component before them and one after, a run of one
  // class whose hooks may run side by side: each is called once, after the
  // first ordinary one and before the last, on more than one thread of the
  // pool; a member that may not (in the middle) splits the run. All of a
  // run's hooks run even when some fail, and the pass answers the first
  // failure in the list's order.
  struct Case {
    const char* name;
    int unable;                                // index of a member that may not, or -1
    std::vector<std::pair<int, int>> failures;  // index, result
    int expected;  // what the pass answers; -1: the first failure in the list's order
  };
  const Case cases[] = {{"all may", -1, {}, 0},
                        {"one may not", 10, {}, 0},
                        {"two fail", -1, {{25, 9}, {5, 7}}, -1}};
  constexpr int c_iCount = 40;
  enki::TaskScheduler::SetLogicalProcessorCountOverride(4);
  ASSERT_EQ(enki::TaskScheduler::CreateInstance(), 0);
  enki::TaskScheduler::GetInstance()->Initialize(4, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0);
  HookComponent* first = AddComponent(MakeActor("First"), 0, "first", 1u << Component::E_CALLBACK_BEFORE_PHYSICS_STEP);
  HookComponent* last =
      AddComponent<OtherHookComponent>(MakeActor("Last"), 2, "last", 1u << Component::E_CALLBACK_BEFORE_PHYSICS_STEP);
  std::vector<BesidePeersComponent*> peers;
  for (int i = 0; i < c_iCount; ++i) {
    const std::string name = "Peer" + std::to_string(i);
    peers.push_back(AddComponent<BesidePeersComponent>(MakeActor(name.c_str()), 1, name.c_str(),
                                                       1u << Component::E_CALLBACK_BEFORE_PHYSICS_STEP));
    MakeActive(peers.back());
  }
  MakeActive(first);
  MakeActive(last);
  Register({first, last});
  for (BesidePeersComponent* peer : peers) GetWorld().RegisterCallbacks(peer);
  GetWorld().OnManage(&m_oContext);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < c_iCount; ++i) {
      peers[size_t(i)]->m_iCalls = 0;
      peers[size_t(i)]->m_iResult = 0;
      peers[size_t(i)]->m_bBesidePeers = i != c.unable;
    }
    for (const auto& [index, result] : c.failures) peers[size_t(index)]->m_iResult = result;
    BesidePeersComponent::Threads() = 0;
    BesidePeersComponent::WaitForSecondThread() = c.unable < 0 && c.failures.empty();
    Journal().clear();
    // The first failure in the list's order (the class's members are listed
    // by their actors' UIDs).
    int expected = 0;
    for (const Component* listed : GetWorld().GetCallbackList(Component::E_CALLBACK_BEFORE_PHYSICS_STEP)) {
      const auto* hook = static_cast<const HookComponent*>(listed);
      if (expected == 0 && hook != nullptr) expected = hook->m_iResult;
    }
    EXPECT_EQ(expected, c.expected >= 0 ? c.expected : expected);
    EXPECT_EQ(expected != 0, !c.failures.empty());
    EXPECT_EQ(GetWorld().OnBeforePhysicsStep(&m_oContext), expected);
    for (BesidePeersComponent* peer : peers) {
      EXPECT_EQ(peer->m_iCalls.load(), 1) << peer->m_sLabel;
      EXPECT_EQ(peer->m_uiJournalSize, 1u) << peer->m_sLabel;
    }
    EXPECT_EQ(Entries("beforephysics"), expected == 0 ? (Strings{"first", "last"}) : (Strings{"first"}));
    if (BesidePeersComponent::WaitForSecondThread()) {
      EXPECT_GE(std::popcount(BesidePeersComponent::Threads().load()), 2);
    }
  }
  BesidePeersComponent::WaitForSecondThread() = false;
  enki::TaskScheduler::DestroyInstance();
  enki::TaskScheduler::SetLogicalProcessorCountOverride(0);
}

TEST_F(WorldTest, WhileLoadingOnlyThePhysicsHooksRunAndOnlyWhenPhysicsSimulates) {
  HookComponent* a = AddComponent(MakeActor("A"), 0, "a");
  MakeActive(a);
  Register({a});
  World& world = GetWorld();
  world.SetLoading(true);
  struct Case {
    bool bSimulatedWhileLoading;
    Strings aCalled;
  };
  for (const Case& test : {Case{false, {}}, Case{true, {"beforephysics a", "afterphysics a"}}}) {
    World::SetSimulatedWhileLoadingQuery(test.bSimulatedWhileLoading ? +[] { return true; } : nullptr);
    Journal().clear();
    EXPECT_EQ(world.OnManage(&m_oContext), 0);
    EXPECT_EQ(world.OnPostManage(&m_oContext), 0);
    EXPECT_EQ(world.OnPostUpdate(&m_oContext), 0);
    EXPECT_EQ(world.OnBeforePhysicsStep(&m_oContext), 0);
    EXPECT_EQ(world.OnAfterPhysicsStep(&m_oContext), 0);
    EXPECT_EQ(world.OnShift(&m_oContext, Math::Vector3(1.0f, 0.0f, 0.0f)), 0);
    EXPECT_EQ(Journal(), test.aCalled);
  }
  // The physics step applies the pending orders then.
  HookComponent* b = AddComponent(MakeActor("B"), 1, "b");
  MakeActive(b);
  world.RegisterCallbacks(b);
  Journal().clear();
  EXPECT_EQ(world.OnBeforePhysicsStep(&m_oContext), 0);
  EXPECT_EQ(Entries("beforephysics"), (Strings{"a", "b"}));
  World::SetSimulatedWhileLoadingQuery(nullptr);
  // A stopped world runs nothing but the gizmos.
  world.SetLoading(false);
  world.Stop();
  Journal().clear();
  EXPECT_EQ(world.OnBeforePhysicsStep(&m_oContext), 0);
  EXPECT_EQ(world.OnManage(&m_oContext), 0);
  EXPECT_EQ(world.DrawGizmos(AnyView(), true), 0);
  EXPECT_EQ(Journal(), (Strings{"gizmo a", "gizmo b"}));
}

TEST_F(WorldTest, ActorNotStartedIsSkippedExceptByTheShiftInEditMode) {
  HookComponent* a = AddComponent(MakeActor("A"), 0, "a");
  a->SetComponentState(Component::E_STATE_READY);
  Register({a});
  World& world = GetWorld();
  EXPECT_EQ(world.OnManage(&m_oContext), 0);
  EXPECT_EQ(world.OnPostManage(&m_oContext), 0);
  EXPECT_EQ(world.OnPostUpdate(&m_oContext), 0);
  EXPECT_EQ(world.OnBeforePhysicsStep(&m_oContext), 0);
  EXPECT_EQ(world.OnAfterPhysicsStep(&m_oContext), 0);
  EXPECT_EQ(world.OnShift(&m_oContext, Math::Vector3(1.0f, 0.0f, 0.0f)), 0);
  EXPECT_EQ(world.DrawGizmos(AnyView(), true), 0);
  EXPECT_TRUE(Journal().empty());
  m_oContext.SetEditorFeatures(true);
  EXPECT_EQ(world.OnShift(&m_oContext, Math::Vector3(1.0f, 0.0f, 0.0f)), 0);
  EXPECT_EQ(Journal(), (Strings{"shift a"}));
  // A component that is not ready is skipped even there; gizmos ignore the
  // state.
  Journal().clear();
  MakeActive(a);
  a->SetComponentState(Component::E_STATE_STARTED);
  EXPECT_EQ(world.OnShift(&m_oContext, Math::Vector3(1.0f, 0.0f, 0.0f)), 0);
  EXPECT_EQ(world.OnManage(&m_oContext), 0);
  EXPECT_EQ(world.DrawGizmos(AnyView(), true), 0);
  EXPECT_EQ(Journal(), (Strings{"gizmo a"}));
}

// Each step starts or stops actors without running the components' own
// start and stop (the components stay ready): the passes follow the owners'
// started flags, through children, repeated starts and a component made on
// an actor already started.
TEST_F(WorldTest, PassesFollowTheOwnersStartingAndStopping) {
  Actor* parent = MakeActor("P");
  Actor* child = MakeActor("C", parent);
  Actor* early = MakeActor("E");
  GameServices::ComponentWorkList unused;
  ASSERT_EQ(early->StartRecursive(&unused, false), 0);
  HookComponent* p = AddComponent(parent, 0, "p", c_uiManage);
  HookComponent* c = AddComponent(child, 1, "c", c_uiManage);
  HookComponent* e = AddComponent(early, 2, "e", c_uiManage);
  for (Component* component : {static_cast<Component*>(p), static_cast<Component*>(c), static_cast<Component*>(e)})
    component->SetComponentState(Component::E_STATE_READY);
  Register({p, c, e});

  struct Step {
    const char* pName;
    std::function<int()> fnAct;
    Strings aCalled;
  };
  const Step steps[] = {
      {"only the actor started before its component was made", [] { return 0; }, {"e"}},
      {"parent started with its child", [&] { return parent->StartRecursive(&unused, false); }, {"p", "c", "e"}},
      {"started twice", [&] { return parent->StartRecursive(&unused, false); }, {"p", "c", "e"}},
      {"child stopped", [&] { return child->StopRecursive(&unused, false); }, {"p", "e"}},
      {"parent stopped", [&] { return parent->StopRecursive(&unused, false); }, {"e"}},
      {"parent started again", [&] { return parent->StartRecursive(&unused, false); }, {"p", "c", "e"}},
      {"the early actor stopped", [&] { return early->StopRecursive(&unused, false); }, {"p", "c"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.pName);
    ASSERT_EQ(step.fnAct(), 0);
    Journal().clear();
    ASSERT_EQ(GetWorld().OnManage(&m_oContext), 0);
    EXPECT_EQ(Entries("manage"), step.aCalled);
    EXPECT_EQ(p->IsOwnerStarted(), parent->IsStarted());
    EXPECT_EQ(c->IsOwnerStarted(), child->IsStarted());
    EXPECT_EQ(e->IsOwnerStarted(), early->IsStarted());
  }
}

TEST_F(WorldTest, AFailingHookEndsThePassWithItsResult) {
  HookComponent* a = AddComponent(MakeActor("A"), 0, "a", c_uiManage);
  HookComponent* b = AddComponent(MakeActor("B"), 1, "b", c_uiManage);
  MakeActive(a);
  MakeActive(b);
  Register({a, b});
  a->m_iResult = 0x10042;
  EXPECT_EQ(GetWorld().OnManage(&m_oContext), 0x10042);
  EXPECT_EQ(Entries("manage"), (Strings{"a"}));
}

TEST_F(WorldTest, BulkRemovalKeepsTheOthersInOrderAndDropsPendingOrders) {
  Actor* actor = MakeActor("A");
  Array<Component*> all;
  for (int i = 0; i < 12; ++i) {
    HookComponent* c = AddComponent(actor, i % 4, std::to_string(i).c_str(), c_uiManage);
    MakeActive(c);
    all.push_back(c);
  }
  GetWorld().Start();
  for (Component* c : all) GetWorld().RegisterCallbacks(c);
  ASSERT_EQ(GetWorld().OnManage(&m_oContext), 0);
  Array<Component*> leaving;
  for (int i = 0; i < 12; i += 3) leaving.push_back(all[i]);
  HookComponent* pending = AddComponent(actor, 9, "pending", c_uiManage);
  GetWorld().RegisterCallbacks(pending);
  leaving.push_back(pending);
  GetWorld().UnregisterCallbacks(leaving);
  EXPECT_TRUE(GetWorld().GetPendingCallbackOrders().empty());
  const World::ComponentArray& list = GetWorld().GetCallbackList(Component::E_CALLBACK_MANAGE);
  ASSERT_EQ(list.size(), 8);
  for (int i = 1; i < list.size(); ++i) EXPECT_LE(list[i - 1]->GetPriority(), list[i]->GetPriority());
  for (Component* c : leaving) EXPECT_FALSE(GetWorld().IsInCallbackList(c, Component::E_CALLBACK_MANAGE));
}

TEST_F(WorldTest, DestroyedComponentsLeaveTheEngineWorld) {
  Actor* actor = MakeActor("A");
  HookComponent* a = AddComponent(actor, 0, "a");
  HookComponent* pending = AddComponent(actor, 1, "p");
  Register({a});
  GetWorld().RegisterCallbacks(pending);
  Factory().DestroyActor(actor, true);
  for (int type = 0; type < World::c_iCallbackTypeCount; ++type) EXPECT_TRUE(GetWorld().GetCallbackList(type).empty());
  EXPECT_TRUE(GetWorld().GetPendingCallbackOrders().empty());
}

TEST_F(WorldTest, ChunksJoinAndLeaveTheWorld) {
  World& world = GetWorld();
  LevelChunkData data;
  data.m_oPath = Core::VirtualPath("DATA:/LEVELS/A/B.QLM");
  Core::StrongPtr<LevelChunk> chunk(new LevelChunk(data));
  Core::StrongPtr<LevelChunk> stranger(new LevelChunk(data));
  chunk->CreateActor();
  Actor* layer = MakeActor("Layer", nullptr, Actor::E_TYPE_LAYER);
  HookComponent* a = AddComponent(layer, 0, "a", 0);
  EXPECT_EQ(chunk->AddActor(layer), 0);
  GameServices::ComponentWorkList unused;
  chunk->GetActor()->StartRecursive(&unused, false);
  a->SetComponentState(Component::E_STATE_READY);

  EXPECT_EQ(world.AddLevelChunk(chunk.Get()), 0);
  EXPECT_EQ(world.AddLevelChunk(chunk.Get()), 0);
  EXPECT_EQ(world.GetLevelChunks().size(), 1);
  EXPECT_EQ(chunk->GetWorld(), &world);
  EXPECT_EQ(layer->GetLevelChunk(), chunk.Get());

  EXPECT_EQ(world.RemoveLevelChunk(stranger.Get()), 0);
  EXPECT_EQ(world.GetLevelChunks().size(), 1);

  EXPECT_EQ(world.RemoveLevelChunk(chunk.Get()), 0);
  EXPECT_TRUE(world.GetLevelChunks().empty());
  EXPECT_EQ(chunk->GetWorld(), nullptr);
  EXPECT_FALSE(chunk->GetActor()->IsStarted());
  EXPECT_FALSE(layer->IsStarted());
  EXPECT_EQ(a->GetComponentState(), Component::E_STATE_STOPPED);

  // A chunk that goes away leaves the world's list.
  {
    Core::StrongPtr<LevelChunk> brief(new LevelChunk(data));
    world.AddLevelChunk(brief.Get());
  }
  EXPECT_TRUE(world.GetLevelChunks().empty());
}

TEST_F(WorldTest, CallbackRegisteredByAComponentInTheWorldJoinsItsList) {
  World& world = GetWorld();
  world.Start();
  LevelChunkData data;
  data.m_oPath = Core::VirtualPath("DATA:/LEVELS/A/B.QLM");
  Core::StrongPtr<LevelChunk> chunk(new LevelChunk(data));
  chunk->CreateActor();
  world.AddLevelChunk(chunk.Get());
  Actor* actor = MakeActor("A", chunk->GetActor());
  HookComponent* a = AddComponent(actor, 0, "a", 0);
  MakeActive(a);
  // Debug render and gizmo included: all eight bits are recorded.
  for (int type = 0; type < World::c_iCallbackTypeCount; ++type) {
    a->RegisterCallback(Component::CallbackType(type));
    EXPECT_TRUE(a->HasCallback(Component::CallbackType(type)));
  }
  EXPECT_EQ(world.GetPendingCallbackOrders().size(), 8);
  ASSERT_EQ(world.OnManage(&m_oContext), 0);
  for (int type = 0; type < World::c_iCallbackTypeCount; ++type) EXPECT_TRUE(world.IsInCallbackList(a, type)) << type;
  EXPECT_EQ(Entries("manage"), (Strings{"a"}));

  // An actor outside the world (not started) is read when its chunk
  // registers it.
  Actor* idle = MakeActor("Idle", chunk->GetActor());
  HookComponent* b = AddComponent(idle, 0, "b", 0);
  b->RegisterCallback(Component::E_CALLBACK_MANAGE);
  EXPECT_TRUE(world.GetPendingCallbackOrders().empty());
}

TEST_F(WorldTest, CopiesAndMovesTakeTheListsAndChunks) {
  HookComponent* a = AddComponent(MakeActor("A"), 0, "a", c_uiManage);
  MakeActive(a);
  Register({a});
  LevelChunkData data;
  Core::StrongPtr<LevelChunk> chunk(new LevelChunk(data));
  World moved;
  {
    World source;
    source.AddLevelChunk(chunk.Get());
    source.RegisterCallbacks(a);
    World copy(source);
    EXPECT_EQ(copy.GetPendingCallbackOrders().size(), 1);
    EXPECT_EQ(copy.GetLevelChunks().size(), 1);
    moved = std::move(source);
    EXPECT_EQ(chunk->GetWorld(), &moved);
  }
  EXPECT_EQ(chunk->GetWorld(), &moved);
  moved.DetachLevelChunk(chunk.Get());
  chunk->SetWorld(nullptr);
  World assigned;
  assigned = GetWorld();
  EXPECT_TRUE(assigned.IsInCallbackList(a, Component::E_CALLBACK_MANAGE));
  assigned.ClearEventCallbacks();
}

TEST(WorldSteps, CreateAndDestroyTheEngineWorld) {
  GameEngine engine;
  const EngineStepFunction create = EngineSteps::Find("CreateWorld");
  const EngineStepFunction destroy = EngineSteps::Find("DestroyWorld");
  ASSERT_NE(create, nullptr);
  ASSERT_NE(destroy, nullptr);
  EXPECT_EQ(create(engine), 0);
  World* world = engine.GetWorld();
  ASSERT_NE(world, nullptr);
  EXPECT_TRUE(world->IsStopped());
  EXPECT_EQ(create(engine), 0);
  EXPECT_EQ(engine.GetWorld(), world);
  EXPECT_EQ(destroy(engine), 0);
  EXPECT_EQ(engine.GetWorld(), nullptr);
  EXPECT_EQ(destroy(engine), 0);
}

}  // namespace
}  // namespace Arvenne::Game::WorldTest
