// Initialisation, start, stop and readiness of actor subtrees.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/engine/gameservices/gameservices_fixture.h"
#include "tests/support/log_capture.h"

namespace Arvenne::GameServices::Test {
namespace {

using Labels = std::vector<std::string>;

class ActorLifecycleTest : public GameServicesFixture {
 protected:
  // A parent with components of priorities 2 and 5, its child with one of
  // priority 0.
  void BuildFamily() {
    m_pParent = MakeActor("Parent");
    m_pChild = MakeActor("Child", m_pParent);
    AddComponent(m_pParent, 5, "p5");
    AddComponent(m_pParent, 2, "p2");
    AddComponent(m_pChild, 0, "c0");
  }

  static Labels ListLabels(const ComponentWorkList& list) {
    Labels labels;
    for (int i = 0; i < list.size(); ++i)
      labels.push_back(list[i] != nullptr ? static_cast<TestComponent*>(list[i])->m_sLabel : "-");
    return labels;
  }

  Actor* m_pParent = nullptr;
  Actor* m_pChild = nullptr;
};

TEST_F(ActorLifecycleTest, SortedStartRunsByPriorityAcrossTheSubtreeAndStopReverses) {
  BuildFamily();
  ASSERT_EQ(m_pParent->Start(), 0);
  EXPECT_EQ(Entries("start"), (Labels{"c0", "p2", "p5"}));
  EXPECT_TRUE(m_pParent->IsStarted());
  EXPECT_TRUE(m_pChild->IsStarted());
  for (Actor* actor : {m_pParent, m_pChild})
    for (int i = 0; i < actor->GetComponentCount(); ++i)
      EXPECT_EQ(actor->GetComponent(i)->GetComponentState(), Component::E_STATE_READY);

  ASSERT_EQ(m_pParent->Stop(), 0);
  EXPECT_EQ(Entries("stop"), (Labels{"p5", "p2", "c0"}));
  EXPECT_FALSE(m_pParent->IsStarted());
  EXPECT_FALSE(m_pChild->IsStarted());
  EXPECT_EQ(m_pChild->GetComponent(0)->GetComponentState(), Component::E_STATE_STOPPED);
}

TEST_F(ActorLifecycleTest, UnsortedCollectionPutsTheParentFirst) {
  BuildFamily();
  ComponentWorkList list;
  ASSERT_EQ(m_pParent->StartRecursive(&list, false), 0);
  EXPECT_EQ(ListLabels(list), (Labels{"p2", "p5", "c0"}));
}

TEST_F(ActorLifecycleTest, ACallersListStartsNothingButSetsTheFlags) {
  BuildFamily();
  ComponentWorkList list;
  ASSERT_EQ(m_pParent->StartRecursive(&list, true), 0);
  EXPECT_EQ(ListLabels(list), (Labels{"c0", "p2", "p5"}));
  EXPECT_TRUE(Journal().empty());
  EXPECT_TRUE(m_pParent->IsStarted());
  EXPECT_TRUE(m_pChild->IsStarted());
  EXPECT_EQ(m_pChild->GetComponent(0)->GetComponentState(), Component::E_STATE_CREATED);

  // The caller runs the list, then collects the readiness and stop passes.
  for (int i = 0; i < list.size(); ++i) EXPECT_EQ(list[i]->ComponentStart(m_oContext), 0);
  ComponentWorkList ready;
  ASSERT_EQ(m_pParent->UpdateTillReadyRecursive(&ready, true), 0);
  EXPECT_EQ(ListLabels(ready), (Labels{"c0", "p2", "p5"}));
  EXPECT_EQ(Entries("ready"), Labels{});
  ComponentWorkList stop;
  ASSERT_EQ(m_pParent->StopRecursive(&stop, true), 0);
  EXPECT_EQ(ListLabels(stop), (Labels{"c0", "p2", "p5"}));
  EXPECT_EQ(Entries("stop"), Labels{});
  EXPECT_FALSE(m_pParent->IsStarted());
}

TEST_F(ActorLifecycleTest, ASecondStartCallsNothing) {
  BuildFamily();
  ASSERT_EQ(m_pParent->Start(), 0);
  Journal().clear();
  EXPECT_EQ(m_pParent->Start(), 0);
  EXPECT_TRUE(Journal().empty());
  ASSERT_EQ(m_pParent->Stop(), 0);
  Journal().clear();
  EXPECT_EQ(m_pParent->Stop(), 0);
  EXPECT_TRUE(Journal().empty());
}

TEST_F(ActorLifecycleTest, AFrozenChildIsNotStartedButIsStoppedWithItsParent) {
  BuildFamily();
  m_pChild->SetFrozen(true);
  ASSERT_EQ(m_pParent->Start(), 0);
  EXPECT_EQ(Entries("start"), (Labels{"p2", "p5"}));
  EXPECT_FALSE(m_pChild->IsStarted());

  ASSERT_EQ(m_pChild->Start(), 0);
  Journal().clear();
  ASSERT_EQ(m_pParent->Stop(), 0);
  EXPECT_EQ(Entries("stop"), (Labels{"p5", "p2", "c0"}));
  EXPECT_FALSE(m_pChild->IsStarted());
}

TEST_F(ActorLifecycleTest, AStartFailureComesBackUnchangedAndSkipsReadiness) {
  BuildFamily();
  auto* failing = static_cast<TestComponent*>(m_pParent->GetComponent(0));
  ASSERT_EQ(failing->m_sLabel, "p2");
  failing->m_iStartResult = 0x10001;
  EXPECT_EQ(m_pParent->Start(), 0x10001);
  EXPECT_EQ(Entries("start"), (Labels{"c0", "p2"}));
  EXPECT_TRUE(Entries("ready").empty());
  // The flags already set stay set.
  EXPECT_TRUE(m_pParent->IsStarted());
  EXPECT_TRUE(m_pChild->IsStarted());
}

TEST_F(ActorLifecycleTest, AHookThatDestroysALaterComponentIsSafe) {
  BuildFamily();
  auto* first = static_cast<TestComponent*>(m_pChild->GetComponent(0));
  Component* victim = m_pParent->GetComponent(1);  // p5
  Actor* parent = m_pParent;
  first->m_fnOnStart = [this, parent, victim] { Factory().RemoveComponent(parent, victim); };
  ASSERT_EQ(m_pParent->Start(), 0);
  EXPECT_EQ(Entries("start"), (Labels{"c0", "p2"}));
  EXPECT_EQ(Entries("destroy"), (Labels{"p5"}));
  EXPECT_EQ(m_pParent->GetComponentCount(), 1);
}

TEST_F(ActorLifecycleTest, AHookThatDestroysALaterActorIsSafe) {
  BuildFamily();
  auto* first = static_cast<TestComponent*>(m_pChild->GetComponent(0));
  Actor* sibling = MakeActor("Sibling", m_pParent);
  AddComponent(sibling, 9, "s9");
  first->m_fnOnStart = [this, sibling] { Factory().DestroyActor(sibling, true); };
  ASSERT_EQ(m_pParent->Start(), 0);
  EXPECT_EQ(Entries("start"), (Labels{"c0", "p2", "p5"}));
  EXPECT_EQ(Entries("destroy"), (Labels{"s9"}));
}

TEST_F(ActorLifecycleTest, ReadinessIsFalseWhileTheParentsComponentIsNotReadyAndProgressIsTheSmallest) {
  BuildFamily();
  ComponentWorkList list;
  ASSERT_EQ(m_pParent->StartRecursive(&list, true), 0);
  for (int i = 0; i < list.size(); ++i) ASSERT_EQ(list[i]->ComponentStart(m_oContext), 0);
  auto* slow = static_cast<TestComponent*>(m_pParent->GetComponent(0));
  slow->m_iReadyAfter = -1;
  slow->m_fProgress = 0.25f;
  auto* other = static_cast<TestComponent*>(m_pParent->GetComponent(1));
  other->m_fProgress = 0.75f;

  float progress = 0.0f;
  bool ready = true;
  ASSERT_EQ(m_pParent->UpdateTillReady(m_oContext, progress, ready), 0);
  EXPECT_FALSE(ready);
  EXPECT_FLOAT_EQ(progress, 0.25f);
  EXPECT_EQ(m_pChild->GetComponent(0)->GetComponentState(), Component::E_STATE_READY);

  // Ready components are not asked again; nothing started reports 1.
  slow->m_iReadyAfter = 0;
  ASSERT_EQ(m_pParent->UpdateTillReady(m_oContext, progress, ready), 0);
  EXPECT_TRUE(ready);
  ASSERT_EQ(m_pParent->UpdateTillReady(m_oContext, progress, ready), 0);
  EXPECT_TRUE(ready);
  EXPECT_FLOAT_EQ(progress, 1.0f);
}

TEST_F(ActorLifecycleTest, BlockingReadinessWaitsForComponentsThatProgress) {
  BuildFamily();
  auto* slow = static_cast<TestComponent*>(m_pChild->GetComponent(0));
  slow->m_iReadyAfter = 50;
  slow->m_bProgressGrows = true;
  EXPECT_EQ(m_pParent->Start(), 0);
  EXPECT_EQ(slow->m_iReadinessCalls, 51);
  EXPECT_EQ(slow->GetComponentState(), Component::E_STATE_READY);
}

TEST_F(ActorLifecycleTest, BlockingReadinessGivesUpOnAComponentThatMakesNoProgress) {
  BuildFamily();
  auto* stuck = static_cast<TestComponent*>(m_pChild->GetComponent(0));
  stuck->m_iReadyAfter = -1;
  stuck->m_fProgress = 0.5f;
  LogCapture log;
  EXPECT_EQ(m_pParent->Start(), c_iResultActorNotReady);
  EXPECT_EQ(stuck->m_iReadinessCalls, Actor::c_iMaxRoundsWithoutProgress + 1);
  const std::vector<std::string> errors = log.Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Actor Parent not ready: component Arvenne::GameServices::Test::TestComponent made no progress");
}

TEST_F(ActorLifecycleTest, PostObjectInitLogsAFailingComponentAndGoesOn) {
  TestActor actor("Lonely", 77);
  TestComponent* failing = AddComponent(&actor, 0, "bad");
  TestComponent* good = AddComponent(&actor, 1, "good");
  failing->m_iInitResult = 0x10005;
  LogCapture log;
  actor.PostObjectInit(Factory().GetCreationDesc());
  EXPECT_EQ(Entries("init"), (Labels{"bad", "good"}));
  EXPECT_EQ(failing->GetComponentState(), Component::E_STATE_CREATED);
  EXPECT_EQ(good->GetComponentState(), Component::E_STATE_INITIALIZED);
  EXPECT_TRUE(actor.IsInitialized());
  const std::vector<std::string> errors = log.Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Error initialising component Arvenne::GameServices::Test::TestComponent in actor Lonely");
}

// The work list's merge against placing each new component one by one
// before the first entry of greater priority, on random priorities, into
// lists already holding entries (not sorted, one of them gone).
TEST_F(ActorLifecycleTest, SortedCollectionMatchesOneByOneInsertion) {
  std::mt19937 random(1234);
  Actor* holder = MakeActor("Holder");
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    // Existing entries, inserted unsorted.
    std::vector<TestComponent*> existing;
    const int existingCount = static_cast<int>(random() % 6);
    for (int i = 0; i < existingCount; ++i)
      existing.push_back(AddComponent(holder, static_cast<int>(random() % 5) - 2, ("e" + std::to_string(i)).c_str()));
    Actor* root = MakeActor("Root");
    ComponentWorkList list;
    {
      ComponentCollectScope collect(list, false);
      for (TestComponent* component : existing) list.Add(component);
    }
    std::vector<Component*> expected;
    for (TestComponent* component : existing) expected.push_back(component);
    // One of them goes: its entry reads null and has no priority.
    if (existingCount > 2) {
      Factory().RemoveComponent(holder, existing[1]);
      existing.erase(existing.begin() + 1);
      expected[1] = nullptr;
    }
    // A tree of new ones.
    std::vector<Actor*> actors = {root};
    for (int i = 0; i < 5; ++i) actors.push_back(MakeActor("N", actors[random() % actors.size()]));
    std::vector<Actor*> preorder = {root};
    Actor::ActorList descendants;
    root->GetChildrenList(descendants, false);
    for (Actor* actor : descendants) preorder.push_back(actor);
    int label = 0;
    for (Actor* actor : actors)
      for (int k = static_cast<int>(random() % 3); k > 0; --k)
        AddComponent(actor, static_cast<int>(random() % 5) - 2, ("n" + std::to_string(label++)).c_str());
    for (Actor* actor : preorder) {
      for (int i = 0; i < actor->GetComponentCount(); ++i) {
        Component* component = actor->GetComponent(i);
        auto position = std::find_if(expected.begin(), expected.end(),
                                     [&](Component* entry) {
                                       return entry != nullptr && entry->GetPriority() > component->GetPriority();
                                     });
        expected.insert(position, component);
      }
    }
    ASSERT_EQ(root->StartRecursive(&list, true), 0);
    ASSERT_EQ(list.size(), static_cast<int>(expected.size()));
    for (int i = 0; i < list.size(); ++i) EXPECT_EQ(list[i], expected[i]) << i;
    Factory().DestroyActor(root, true);
    for (TestComponent* component : existing) Factory().RemoveComponent(holder, component);
  }
}

}  // namespace
}  // namespace Arvenne::GameServices::Test
