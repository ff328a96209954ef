// The object factory's core: the singleton, UIDs and the UID map, linking
// and deleting actors, the component registry and its pooled creators, and
// the description pool under concurrent use.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/result.h"
#include "engine/gameservices/gameservices_enums.h"
#include "tests/engine/gameservices/gameservices_fixture.h"
#include "tests/support/log_capture.h"

namespace Arvenne::GameServices::Test {
namespace {

using Labels = std::vector<std::string>;
using ObjectFactoryTest = GameServicesFixture;

Labels Names(const Actor::ActorList& actors) {
  Labels names;
  for (const Actor* actor : actors) names.push_back(actor->GetName().c_str());
  return names;
}

TEST(ObjectFactorySingletonTest, OneInstanceAtATime) {
  EXPECT_TRUE(ObjectFactory::IsNull());
  EXPECT_EQ(ObjectFactory::DestroyInstance(), c_iResultFail);
  EXPECT_EQ(ObjectFactory::ReplaceInstance(nullptr), c_iResultFail);
  ASSERT_EQ(ObjectFactory::CreateInstance(), 0);
  ObjectFactory* first = ObjectFactory::GetInstance();
  EXPECT_EQ(ObjectFactory::CreateInstance(), c_iResultFail);
  EXPECT_EQ(ObjectFactory::GetInstance(), first);

  ObjectFactory other;
  ASSERT_EQ(other.Create(), 0);
  EXPECT_EQ(ObjectFactory::ReplaceInstance(&other), 0);
  EXPECT_EQ(ObjectFactory::GetInstance(), &other);
  EXPECT_EQ(ObjectFactory::ReplaceInstance(first), 0);
  EXPECT_EQ(ObjectFactory::DestroyInstance(), 0);
  EXPECT_TRUE(ObjectFactory::IsNull());
}

TEST_F(ObjectFactoryTest, UIDsFollowAFixedSeedAndAreNeverZero) {
  std::vector<uint32_t> first;
  for (int i = 0; i < 5; ++i) first.push_back(MakeActor("A")->GetUID());
  ASSERT_EQ(ObjectFactory::DestroyInstance(), 0);
  ASSERT_EQ(ObjectFactory::CreateInstance(), 0);
  std::set<uint32_t> seen;
  for (int i = 0; i < 5; ++i) {
    const uint32_t uid = MakeActor("A")->GetUID();
    EXPECT_EQ(uid, first[i]);
    EXPECT_NE(uid, 0u);
    seen.insert(uid);
  }
  EXPECT_EQ(seen.size(), 5u);
  for (int i = 0; i < 10000; ++i) EXPECT_NE(Factory().GetNewUID(), 0u);
}

TEST_F(ObjectFactoryTest, DeleteActorRemovesOnlyItsOwnMapEntry) {
  Actor* owner = MakeActor("Owner");
  // An actor sharing the UID; the map keeps the first one entered.
  void* storage = ::operator new(sizeof(TestActor));
  TestActor* twin = new (storage) TestActor(String("Twin"), owner->GetUID());
  Factory().DeleteActor(twin);
  ::operator delete(storage);
  EXPECT_EQ(Factory().GetActorByUID(owner->GetUID()), owner);
  EXPECT_EQ(Actor::s_oActors.size(), 1);
  const uint32_t uid = owner->GetUID();
  Factory().DeleteActor(owner);
  EXPECT_EQ(Factory().GetActorByUID(uid), nullptr);
}

TEST_F(ObjectFactoryTest, GetActorByNameTakesTheEarlierLiveActor) {
  Actor* a = MakeActor("Same");
  MakeActor("Same");
  EXPECT_EQ(Factory().GetActorByName(String("Same")), a);
  EXPECT_EQ(Factory().GetActorByName(String("same")), nullptr);
}

TEST_F(ObjectFactoryTest, LinkActorToPlacesTheActorAmongTheChildren) {
  Actor* parent = MakeActor("P");
  Actor* a = MakeActor("A", parent);
  Actor* b = MakeActor("B", parent);
  Actor* c = MakeActor("C");
  Factory().LinkActorTo(c, parent, nullptr, true, false, true);
  EXPECT_EQ(Names(parent->GetChildrenList()), (Labels{"C", "A", "B"}));
  Factory().LinkActorTo(c, parent, a, false, false, true);
  EXPECT_EQ(Names(parent->GetChildrenList()), (Labels{"A", "C", "B"}));
  Factory().LinkActorTo(c, parent, nullptr, false, false, true);
  EXPECT_EQ(Names(parent->GetChildrenList()), (Labels{"A", "B", "C"}));
  Actor* stranger = MakeActor("S");
  Factory().LinkActorTo(c, parent, stranger, false, false, true);
  EXPECT_EQ(Names(parent->GetChildrenList()), (Labels{"C", "A", "B"}));
  Factory().LinkActorTo(c, nullptr, nullptr, false, false, true);
  EXPECT_EQ(c->GetParent(), parent);
  EXPECT_EQ(c->GetNode()->GetParentNode(), parent->GetNode());

  // Moving keeps the world matrix when asked.
  c->SetPos(Math::Vector3(1.0f, 0.0f, 0.0f));
  parent->SetPos(Math::Vector3(5.0f, 0.0f, 0.0f));
  Graphics::GraphNode::UpdateHierarchy(parent->GetNode());
  Factory().LinkActorTo(c, b, nullptr, false, true, true);
  EXPECT_EQ(Names(parent->GetChildrenList()), (Labels{"A", "B"}));
  EXPECT_EQ(c->GetParent(), b);
  EXPECT_FLOAT_EQ(c->GetWorldPos().x, 6.0f);
}

TEST_F(ObjectFactoryTest, LinkingUnderItselfOrADescendantIsRefused) {
  Actor* top = MakeActor("Top");
  Actor* middle = MakeActor("Middle", top);
  Actor* bottom = MakeActor("Bottom", middle);
  LogCapture log;
  Factory().LinkActorTo(top, top, nullptr, false, false, true);
  Factory().LinkActorTo(top, bottom, nullptr, false, false, true);
  EXPECT_EQ(log.Errors().size(), 2u);
  EXPECT_EQ(top->GetParent(), nullptr);
  EXPECT_EQ(Names(middle->GetChildrenList()), Labels{"Bottom"});
  EXPECT_TRUE(bottom->GetChildrenList().empty());
}

TEST_F(ObjectFactoryTest, DestroyingTheFactoryDeletesLiveActorsFirstWithAWarning) {
  Actor* parent = MakeActor("P");
  AddComponent(parent, 0, "p");
  AddComponent(MakeActor("C", parent), 0, "c");
  AddComponent(MakeActor("Other"), 0, "o");
  LogCapture log;
  ASSERT_EQ(ObjectFactory::DestroyInstance(), 0);
  EXPECT_NE(log.Take().find("3 actors are still alive"), std::string::npos);
  EXPECT_TRUE(Actor::s_oActors.empty());
  Labels destroyed = Entries("destroy");
  std::sort(destroyed.begin(), destroyed.end());
  EXPECT_EQ(destroyed, (Labels{"c", "o", "p"}));
}

// ---- Registry -----------------------------------------------------------------------------

TEST_F(ObjectFactoryTest, RegisteringANameTwiceKeepsTheFirstCreatorAndCategory) {
  const int before = Factory().GetRegisteredComponentCreators().size();
  GenericComponentCreator* first = Factory().GetComponentCreator(TestComponent::TypeName());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetCategoryName(), StringId("Test"));
  Factory().RegisterComponent<TestComponent>(StringId("Other"));
  EXPECT_EQ(Factory().GetRegisteredComponentCreators().size(), before);
  EXPECT_EQ(Factory().GetComponentCreator(TestComponent::TypeName()), first);
  EXPECT_EQ(first->GetCategoryName(), StringId("Test"));
  EXPECT_EQ(Factory().GetRegisteredComponentTypeInfo(TestComponent::TypeName()),
            Core::TypeInfoTraits<TestComponent>::GetTypeInfo());
  EXPECT_EQ(first->GetLiteTypeName(), StringId("TestComponent"));
}

TEST_F(ObjectFactoryTest, WithoutACategoryTheCurrentOneAtRegistrationIsKept) {
  Factory().SetComponentCategoryName(StringId("Misc"));
  Factory().RegisterComponent<OtherTestComponent>();
  Factory().SetComponentCategoryName(StringId("Graphics"));
  GenericComponentCreator* creator = Factory().GetComponentCreator(OtherTestComponent::TypeName());
  ASSERT_NE(creator, nullptr);
  EXPECT_EQ(creator->GetCategoryName(), StringId("Misc"));
}

TEST_F(ObjectFactoryTest, UnknownNamesCreateNothing) {
  Actor* actor = MakeActor("A");
  EXPECT_EQ(Factory().CreateComponent(OtherTestComponent::TypeName(), actor, false), nullptr);
  EXPECT_EQ(Factory().CreateComponent(TestComponent::TypeName(), nullptr, false), nullptr);
  EXPECT_EQ(actor->GetComponentCount(), 0);
  EXPECT_EQ(Factory().GetRegisteredComponentTypeInfo(OtherTestComponent::TypeName()), nullptr);
}

TEST_F(ObjectFactoryTest, UnregisteredClassesStopBeingMadeButTheirComponentsLiveAndFree) {
  Actor* actor = MakeActor("A");
  TestComponent* kept = AddComponent(actor, 0, "kept");
  Factory().UnregisterComponent(TestComponent::TypeName());
  EXPECT_EQ(Factory().GetComponentCreator(TestComponent::TypeName()), nullptr);
  EXPECT_EQ(AddComponent(actor, 0, "refused"), nullptr);
  EXPECT_EQ(kept->ComponentStart(m_oContext), 0);

  // Registered again, the class has a new creator; the old component still
  // goes back to the pool it came from.
  Factory().RegisterComponent<TestComponent>();
  TestComponent* fresh = AddComponent(actor, 1, "fresh");
  ASSERT_NE(fresh, nullptr);
  LogCapture log;
  Factory().DestroyActor(actor, true);
  EXPECT_TRUE(log.Errors().empty());
  EXPECT_EQ(Entries("destroy"), (Labels{"fresh", "kept"}));
}

TEST_F(ObjectFactoryTest, FreedElementsAreReused) {
  Actor* actor = MakeActor("A");
  GenericComponentCreator* creator = Factory().GetComponentCreator(TestComponent::TypeName());
  EXPECT_EQ(creator->GetBlockCount(), 0);
  EXPECT_EQ(creator->GetFirst(false), nullptr);
  TestComponent* first = AddComponent(actor, 0, "first");
  EXPECT_EQ(creator->GetBlockCount(), 1);
  const int free = creator->GetFreeElementCount();
  EXPECT_EQ(free, static_cast<int>(GenericComponentCreator::c_uiElementsPerBlock) - 1);
  Factory().RemoveComponent(actor, first);
  EXPECT_EQ(creator->GetFreeElementCount(), free + 1);
  TestComponent* second = AddComponent(actor, 0, "second");
  EXPECT_EQ(static_cast<void*>(second), static_cast<void*>(first));
  EXPECT_EQ(creator->GetFreeElementCount(), free);

  Factory().RemoveComponent(actor, second);
  creator->ShrinkToFit();
  EXPECT_EQ(creator->GetBlockCount(), 0);
  creator->EnsureFree(40);
  EXPECT_GE(creator->GetFreeElementCount(), 40);
  EXPECT_EQ(Factory().Purge(), 0);
  EXPECT_EQ(creator->GetBlockCount(), 0);
}

TEST_F(ObjectFactoryTest, RemoveComponentMarksItRemovedAndDropsTheActorsReference) {
  Actor* actor = MakeActor("A");
  TestComponent* component = AddComponent(actor, 0, "c");
  Core::StrongPtr<Component> held(component);
  Factory().RemoveComponent(actor, component);
  EXPECT_EQ(actor->GetComponentCount(), 0);
  EXPECT_EQ(component->GetComponentState(), Component::E_STATE_REMOVED);
  EXPECT_TRUE(Entries("destroy").empty());
  held = nullptr;
  EXPECT_EQ(Entries("destroy"), Labels{"c"});
}

TEST_F(ObjectFactoryTest, CreatorQueriesListLiveComponentsAndTheirOwners) {
  Actor* frozen = MakeActor("Frozen");
  Actor* plain = MakeActor("Plain");
  frozen->SetFrozen(true);
  Component* a = AddComponent(frozen, 0, "a");
  Component* b = AddComponent(plain, 0, "b");
  Component* c = AddComponent(plain, 1, "c");
  Component* derived = Factory().CreateComponent(DerivedTestComponent::TypeName(), frozen, false);

  auto* creator = static_cast<ComponentCreator<TestComponent>*>(Factory().GetComponentCreator(TestComponent::TypeName()));
  Array<Component*> all;
  creator->GetAll(all, false);
  EXPECT_EQ(all.size(), 3);
  Array<TestComponent*> thawed;
  creator->GetComponents(thawed, true);
  ASSERT_EQ(thawed.size(), 2);
  EXPECT_EQ(thawed[0], b);
  EXPECT_EQ(creator->GetFirstComponent(false), a);
  EXPECT_EQ(creator->GetFirstComponent(true), b);
  EXPECT_EQ(creator->GetFirstStartedComponent(), nullptr);
  ASSERT_EQ(plain->Start(), 0);
  EXPECT_EQ(creator->GetFirstStartedComponent(), b);
  EXPECT_EQ(creator->GetFirstFlagged(), b);

  Array<Actor*> owners;
  owners.push_back(nullptr);  // entries already there stay
  Factory().GetActors(owners, Core::TypeInfoTraits<TestComponent>::GetTypeInfo(), false);
  EXPECT_EQ(owners.size(), 5);  // the derived class's creator counts too
  EXPECT_EQ(owners[0], nullptr);
  Array<Actor*> unfrozen;
  Factory().GetActors(unfrozen, TestComponent::TypeName(), true);
  EXPECT_EQ(unfrozen.size(), 2);
  for (Actor* owner : unfrozen) EXPECT_EQ(owner, plain);
  Array<Actor*> none;
  Factory().GetActors(none, OtherTestComponent::TypeName(), false);
  EXPECT_TRUE(none.empty());
  (void)c;
  (void)derived;
}

// ---- Selective loading ------------------------------------------------------------------------

TEST_F(ObjectFactoryTest, SelectiveLoadIdKeepsItsNamesAndOpensFullyInTheEditor) {
  Factory().SetSelectiveLoadId(Core::Bitfield(0x3u, &SelectiveLoadMask::s_oFlags));
  Factory().SetSelectiveLoadId(Core::Bitfield(0x5u));
  EXPECT_EQ(Factory().GetSelectiveLoadId().GetValue(), 0x5u);
  EXPECT_EQ(Factory().GetSelectiveLoadId().GetAvailableFlagsEnumeration(), &SelectiveLoadMask::s_oFlags);
  EXPECT_EQ(Factory().GetCurrentSelectiveLoadId().GetValue(), 0x5u);
  m_oContext.SetEditor(true);
  EXPECT_EQ(Factory().GetCurrentSelectiveLoadId().GetValue(), 0xFFFFFFFFu);
  m_oContext.SetEditor(false);
}

// ---- Description pool under threads ---------------------------------------------------------

TEST_F(ObjectFactoryTest, DescriptionPoolStaysSoundUnderEightThreads) {
  constexpr int c_iThreads = 8;
  constexpr int c_iRounds = 300;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  ObjectFactory* factory = &Factory();
  const StringId names[2] = {StringId("Even"), StringId("Odd")};
  for (int t = 0; t < c_iThreads; ++t) {
    threads.emplace_back([factory, t, &failures, &names] {
      const StringId name = names[t % 2];
      std::vector<ComponentDesc*> held;
      for (int round = 0; round < c_iRounds; ++round) {
        ComponentDesc* desc = factory->AllocateComponentDesc();
        if (desc == nullptr) {
          ++failures;
          continue;
        }
        desc->m_TypeName = name;
        held.push_back(desc);
        if (round % 3 == 2) {
          // Each description is still the one this thread made.
          for (ComponentDesc* mine : held)
            if (mine->m_TypeName != name) ++failures;
          for (ComponentDesc* mine : held) factory->FreeComponentDesc(mine);
          held.clear();
        }
      }
      for (ComponentDesc* mine : held) factory->FreeComponentDesc(mine);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  factory->FreeComponentDesc(nullptr);
}

}  // namespace
}  // namespace Arvenne::GameServices::Test
