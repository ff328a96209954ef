// Building actors from descriptions: Produce and its phases, UIDs of
// descriptions, unknown components, prefab instances and their internal
// references, clones, static flags and actor names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/origin_shift.h"
#include "engine/devtools/stats_window.h"
#include "engine/graphics/graph_node.h"
#include "tests/engine/gameservices/gameservices_fixture.h"
#include "tests/support/log_capture.h"

namespace Arvenne::GameServices::Test {
namespace {

using Core::MemberRegistryDesc;

class ProduceTest : public GameServicesFixture {
 protected:
  void SetUp() override {
    GameServicesFixture::SetUp();
    Factory().RegisterComponent<ValueComponent>(StringId("Test"));
    Factory().RegisterComponent<DerivedValueComponent>(StringId("Test"));
  }
  void TearDown() override {
    for (ActorDesc* desc : m_aOwned) ActorDesc::Release(desc);
    GameServicesFixture::TearDown();
  }

  ActorDesc* Desc(const char* name, uint32_t uid) {
    ActorDesc* desc = Factory().AllocateActorDesc();
    desc->m_sName = name;
    desc->m_uiUID = uid;
    m_aOwned.push_back(desc);
    return desc;
  }
  ActorDesc* Child(ActorDesc* parent, const char* name, uint32_t uid) {
    ActorDesc* desc = Factory().AllocateActorDesc();
    desc->m_sName = name;
    desc->m_uiUID = uid;
    desc->m_pParent = parent;
    parent->m_oChildren.push_back(ActorDesc::ChildPair(uid, desc));
    return desc;
  }
  static ComponentDesc* Comp(ActorDesc* desc, StringId type, std::vector<std::pair<const char*, const char*>> values) {
    ComponentDesc* component = ObjectFactory::GetInstance()->AllocateComponentDesc();
    component->m_TypeName = type;
    for (const auto& [name, value] : values) {
      MemberRegistryDesc::GenericProperty property{StringId(name)};
      property.value = value;
      component->AddOrReplaceProperty(property);
    }
    desc->m_oComponents.push_back(component);
    return component;
  }
  static std::vector<std::string> Names(const Actor::ActorList& actors) {
    std::vector<std::string> names;
    for (const Actor* actor : actors) names.push_back(actor->GetName().c_str());
    return names;
  }

  std::vector<ActorDesc*> m_aOwned;
};

TEST_F(ProduceTest, EveryActorHasItsComponentsBeforeAnyLoadsResourcesAndLoadsBeforeItsInit) {
  ActorDesc* root = Desc("Root", 100);
  Comp(root, ValueComponent::TypeName(), {{"Speed", "2.5"}});
  ActorDesc* a = Child(root, "A", 101);
  Comp(a, ValueComponent::TypeName(), {{"Count", "3"}});
  Comp(Child(a, "A1", 102), ValueComponent::TypeName(), {});
  Comp(Child(root, "B", 103), DerivedValueComponent::TypeName(), {});
  root->m_vPosition = Math::Vector3(1, 2, 3);

  Actor* actor = Factory().Produce(root, nullptr, nullptr);
  ASSERT_NE(actor, nullptr);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"load Root 4", "init Root", "load A 4", "init A", "load A1 4",
                                                 "init A1", "load B 4", "init B"}));
  EXPECT_EQ(Names(actor->GetChildrenList()), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(actor->GetType(), Actor::E_TYPE_LAYER);
  EXPECT_EQ(actor->GetPos(), Math::Vector3(1, 2, 3));
  EXPECT_EQ(actor->GetWorldPos(), Math::Vector3(1, 2, 3));
  EXPECT_FLOAT_EQ(actor->GetComponent<ValueComponent>()->m_fSpeed, 2.5f);
  Actor* childA = actor->GetChildrenList()[0];
  EXPECT_EQ(childA->GetType(), Actor::E_TYPE_CLASSIC);
  EXPECT_EQ(childA->GetComponent<ValueComponent>()->m_iCount, 3);
  EXPECT_EQ(Factory().GetActorByUID(102), childA->GetChildrenList()[0]);
  EXPECT_TRUE(actor->IsInitialized());
}

TEST_F(ProduceTest, ARootWithoutParentIsShiftedByTheOriginShiftAChildIsNot) {
  Core::OriginShift::SetTotalShift(Math::Vector3(10, 0, 0));
  ActorDesc* root = Desc("Root", 100);
  root->m_vPosition = Math::Vector3(15, 0, 0);
  Child(root, "A", 101)->m_vPosition = Math::Vector3(1, 0, 0);
  Actor* actor = Factory().Produce(root, nullptr, nullptr);
  Core::OriginShift::SetTotalShift(Math::V_VECTOR3_0);
  EXPECT_EQ(actor->GetPos(), Math::Vector3(5, 0, 0));
  EXPECT_EQ(actor->GetChildrenList()[0]->GetPos(), Math::Vector3(1, 0, 0));
  // The description itself is untouched.
  EXPECT_EQ(root->m_vPosition, Math::Vector3(15, 0, 0));
}

TEST_F(ProduceTest, UnusableUIDsAreReplacedAndWrittenBack) {
  Actor* existing = MakeActor("Existing");
  ActorDesc* root = Desc("Root", 0);
  ActorDesc* taken = Child(root, "Taken", existing->GetUID());
  ActorDesc* first = Child(root, "First", 500);
  ActorDesc* twin = Child(root, "Twin", 500);
  LogCapture log;
  Actor* actor = Factory().Produce(root, nullptr, nullptr);
  const std::string text = log.Take();
  EXPECT_EQ(CountOccurrences(text, "Creating UID for Actor Root"), 1);
  EXPECT_EQ(CountOccurrences(text, "Creating UID for Actor Taken"), 1);
  EXPECT_EQ(CountOccurrences(text, "Creating UID for Actor Twin"), 1);
  EXPECT_EQ(CountOccurrences(text, "Creating UID for Actor First"), 0);
  EXPECT_NE(root->m_uiUID, 0u);
  EXPECT_EQ(actor->GetUID(), root->m_uiUID);
  EXPECT_NE(taken->m_uiUID, existing->GetUID());
  EXPECT_EQ(first->m_uiUID, 500u);
  EXPECT_NE(twin->m_uiUID, 500u);
  EXPECT_EQ(Factory().GetActorByUID(500)->GetName(), String("First"));
  EXPECT_EQ(Factory().GetActorByUID(twin->m_uiUID)->GetName(), String("Twin"));
  EXPECT_EQ(Factory().GetActorByUID(existing->GetUID()), existing);
}

TEST_F(ProduceTest, UnknownComponentsInARowAreAllLoggedAndDropped) {
  ActorDesc* root = Desc("Root", 1);
  Comp(root, StringId("Unknown::First"), {});
  Comp(root, StringId("Unknown::Second"), {});
  Comp(root, ValueComponent::TypeName(), {});
  Comp(root, TestComponent::TypeName(), {});
  LogCapture log;
  Actor* actor = Factory().Produce(root, nullptr, nullptr);
  const std::string text = log.Take();
  EXPECT_EQ(CountOccurrences(text, "Unknown component: \"Unknown::First\""), 1);
  EXPECT_EQ(CountOccurrences(text, "Unknown component: \"Unknown::Second\""), 1);
  EXPECT_EQ(actor->GetComponentCount(), 2);
  EXPECT_NE(actor->GetComponentExact(ValueComponent::TypeName()), nullptr);
  EXPECT_NE(actor->GetComponentExact(TestComponent::TypeName()), nullptr);
}

TEST_F(ProduceTest, AnActorGetsNoSecondComponentOfAType) {
  Actor* actor = MakeActor("A");
  Factory().CreateComponent(ValueComponent::TypeName(), actor, false);
  ActorDesc* desc = Desc("A", 1);
  Comp(desc, ValueComponent::TypeName(), {{"Speed", "9"}});
  Factory().ProduceComponents(actor, desc);
  EXPECT_EQ(actor->GetComponentCount(), 1);
  EXPECT_FLOAT_EQ(actor->GetComponent<ValueComponent>()->m_fSpeed, 9.0f);

  ComponentDesc* loose = Factory().AllocateComponentDesc();
  loose->m_TypeName = StringId("Unknown::Third");
  LogCapture log;
  Factory().ProduceComponent(actor, loose);  // frees the description
  EXPECT_EQ(CountOccurrences(log.Take(), "Unknow component: \"Unknown::Third\""), 1);
}

TEST_F(ProduceTest, InsertAfterPlacesOnlyTheRoot) {
  Actor* parent = MakeActor("Parent");
  MakeActor("X", parent);
  Actor* y = MakeActor("Y", parent);
  MakeActor("Z", parent);
  ActorDesc* root = Desc("New", 1);
  Child(root, "Inner", 2);
  Factory().Produce(root, parent, y);
  EXPECT_EQ(Names(parent->GetChildrenList()), (std::vector<std::string>{"X", "Y", "New", "Z"}));
}

TEST_F(ProduceTest, BatchStepsBuildLevelSkeletonsFromTheFlattenedDescription) {
  // An instance of an archetype states nothing itself: its components come
  // from the archetype through the flattened description.
  ActorDesc* archetype = Desc("DATA:CAR.QLA", 1);
  archetype->SetFlag(ActorDesc::E_FLAG_ARCHETYPE_ROOT, true);
  Comp(archetype, ValueComponent::TypeName(), {{"Speed", "6"}});
  ActorDesc* level = Desc("Layer", 10);
  ActorDesc* car = Child(level, "Car", 11);
  car->m_pArchetype = archetype;

  Actor* parent = MakeActor("Chunk", nullptr, Actor::E_TYPE_LEVELCHUNK);
  ActorSkeletonArray skeletons;
  for (ActorDesc* desc : {level, car}) {
    ActorSkeleton* skeleton = Factory().AllocateActorSkeleton();
    EXPECT_EQ(skeleton->m_iIndex, -1);
    EXPECT_EQ(skeleton->m_iParentIndex, -1);
    skeleton->m_pDesc = desc;
    skeleton->m_iIndex = skeletons.size();
    skeletons.push_back(skeleton);
  }
  skeletons[1]->m_iParentIndex = 0;
  Factory().AllocateActors(skeletons, 0, 1);
  Factory().DeserializeActorSkeletons(skeletons, 0, 1, parent, nullptr, false);
  Factory().DeserializeActorSkeletonComponents(skeletons, 0, 1);
  EXPECT_EQ(Factory().FinalizeActorSkeletons(skeletons, 2, 1, false), nullptr);
  Actor* layer = Factory().FinalizeActorSkeletons(skeletons, 0, 1, false);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->GetParent(), parent);
  Actor* built = skeletons[1]->m_pActor;
  EXPECT_EQ(built->GetParent(), layer);
  ASSERT_NE(built->GetComponent<ValueComponent>(), nullptr);
  EXPECT_FLOAT_EQ(built->GetComponent<ValueComponent>()->m_fSpeed, 6.0f);
  EXPECT_EQ(built->GetDesc(), archetype);
  for (ActorSkeleton* skeleton : skeletons) Factory().FreeActorSkeleton(skeleton);
}

TEST_F(ProduceTest, FlagsAndMasksComeFromTheDescription) {
  ActorDesc* root = Desc("Root", 1);
  root->m_uiFlags = ActorDesc::E_FLAG_FROZEN | ActorDesc::E_FLAG_STATIC | ActorDesc::E_FLAG_LOCKED;
  root->m_uiMasks = 2;
  root->m_uiSelectiveLoadId = 0x10000001u;
  Actor* actor = Factory().Produce(root, nullptr, nullptr);
  EXPECT_TRUE(actor->IsFrozen());
  EXPECT_TRUE(actor->GetStatic());
  EXPECT_TRUE(actor->GetNode()->IsStatic());
  EXPECT_TRUE(actor->IsLocked());
  EXPECT_FALSE(actor->AcceptsChildren());
  EXPECT_EQ(actor->GetMasks().GetValue(), 2u);
  EXPECT_EQ(actor->GetSelectiveLoadId().GetValue(), 0x10000001u);
}

TEST_F(ProduceTest, PrefabReferencesPointAtTheCreatedActors) {
  // The archetype's root refers to its child by the archetype's own UID.
  ActorDesc* archetype = Factory().AllocateActorDesc();
  archetype->m_uiUID = 1;
  Comp(archetype, ValueComponent::TypeName(), {{"Target", "7"}});
  Comp(Child(archetype, "Wheel", 7), ValueComponent::TypeName(), {});
  ActorDesc::AddActorArchetype(StringId("DATA:CAR.QLA"), archetype);

  Actor* car = Factory().CreateActorFromPrefab(String("Car"), archetype, nullptr);
  ASSERT_NE(car, nullptr);
  ASSERT_EQ(car->GetChildrenList().size(), 1);
  Actor* wheel = car->GetChildrenList()[0];
  EXPECT_NE(wheel->GetUID(), 7u);
  EXPECT_EQ(wheel->GetName(), String("Wheel"));
  EXPECT_EQ(car->GetComponent<ValueComponent>()->m_oTarget.GetUID(), wheel->GetUID());
  auto* holder = static_cast<ActorWeakPtrHolder*>(car->GetComponent<ValueComponent>()->m_oTarget.GetHolder());
  EXPECT_EQ(holder->GetPtr(), wheel);
  Factory().DestroyActor(car, true);
  ActorDesc::CleanArchetypes();
}

TEST_F(ProduceTest, AHolderFindsAnActorRecreatedWithItsUID) {
  ActorDesc* desc = Desc("Target", 4242);
  Actor* first = Factory().Produce(desc, nullptr, nullptr);
  Actor* owner = MakeActor("Owner");
  auto* holder = static_cast<ActorWeakPtrHolder*>(ActorWeakPtrHolder::New(owner));
  Core::StrongPtr<EntityHolder> keep(holder);
  holder->SetUID(4242);
  EXPECT_EQ(holder->GetPtr(), first);
  Factory().DestroyActor(first, true);
  EXPECT_EQ(holder->GetPtr(), nullptr);
  Actor* second = Factory().Produce(desc, nullptr, nullptr);
  EXPECT_EQ(second->GetUID(), 4242u);
  EXPECT_EQ(holder->GetPtr(), second);
}

TEST_F(ProduceTest, CloneCopiesEveryMemberAndThePlacement) {
  Actor* parent = MakeActor("Parent");
  Actor* source = MakeActor("Source", parent);
  auto* value = static_cast<ValueComponent*>(Factory().CreateComponent(ValueComponent::TypeName(), source, false));
  value->m_fSpeed = 12.5f;
  value->m_iCount = 4;
  value->m_bDynamic = true;
  source->SetPos(Math::Vector3(3, 0, 0));
  source->GetNode()->Update();
  Actor* child = MakeActor("Child", source);
  Factory().CreateComponent(ValueComponent::TypeName(), child, false)->SetComponentState(0);

  Actor* clone = Factory().CloneActor(source, String("Copy"), parent, true, false, nullptr);
  ASSERT_NE(clone, nullptr);
  EXPECT_NE(clone->GetUID(), source->GetUID());
  EXPECT_EQ(Factory().GetActorByUID(clone->GetUID()), clone);
  auto* copied = clone->GetComponent<ValueComponent>();
  ASSERT_NE(copied, nullptr);
  EXPECT_FLOAT_EQ(copied->m_fSpeed, 12.5f);
  EXPECT_EQ(copied->m_iCount, 4);
  EXPECT_TRUE(copied->m_bDynamic);
  EXPECT_EQ(clone->GetPos(), Math::Vector3(3, 0, 0));
  EXPECT_TRUE(clone->IsInitialized());
  ASSERT_EQ(clone->GetChildrenList().size(), 1);
  EXPECT_EQ(clone->GetChildrenList()[0]->GetName(), String("Child"));
  EXPECT_EQ(source->GetChildrenList().size(), 1);

  const Math::Matrix34 place(7, 8, 9);
  Actor* placed = Factory().CloneActor(source, String("Placed"), nullptr, false, true, &place);
  EXPECT_EQ(placed->GetWorldPos(), Math::Vector3(7, 8, 9));
  EXPECT_TRUE(placed->GetChildrenList().empty());
}

TEST_F(ProduceTest, StaticFlagsFollowParentsAndComponents) {
  Actor* dynamicParent = MakeActor("Parent");
  Actor* classic = MakeActor("Classic", dynamicParent);
  Actor* below = MakeActor("Below", classic);
  Actor* layer = MakeActor("Layer", dynamicParent, Actor::E_TYPE_LAYER);
  Actor* wantsDynamic = MakeActor("WantsDynamic", layer);
  static_cast<ValueComponent*>(Factory().CreateComponent(ValueComponent::TypeName(), wantsDynamic, false))->m_bDynamic =
      true;
  Actor* quiet = MakeActor("Quiet", layer);

  // A parent is dynamic unless marked otherwise: the root decides first.
  Factory().AutoUpdateStaticFlags(dynamicParent);
  EXPECT_TRUE(dynamicParent->GetStatic());
  EXPECT_TRUE(classic->GetStatic());
  EXPECT_FALSE(wantsDynamic->GetStatic());
  EXPECT_TRUE(quiet->GetStatic());

  static_cast<ValueComponent*>(Factory().CreateComponent(ValueComponent::TypeName(), dynamicParent, false))->m_bDynamic =
      true;
  Factory().AutoUpdateStaticFlags(dynamicParent);
  EXPECT_FALSE(dynamicParent->GetStatic());
  // The whole subtree turned dynamic with it; a layer decides for itself.
  EXPECT_FALSE(classic->GetStatic());
  EXPECT_FALSE(below->GetNode()->IsStatic());
  Factory().AutoUpdateStaticFlags(classic);
  EXPECT_FALSE(classic->GetStatic());
  Factory().AutoUpdateStaticFlags(layer);
  EXPECT_TRUE(layer->GetStatic());
  EXPECT_TRUE(quiet->GetStatic());
  EXPECT_FALSE(wantsDynamic->GetStatic());
}

// ---- Names ----------------------------------------------------------------------------------

class ActorNamesTest : public GameServicesFixture {
 protected:
  String Unique(const char* name, std::vector<const char*> others, bool force = false) {
    Array<Actor*> actors;
    for (const char* other : others) actors.push_back(MakeActor(other));
    return ObjectFactory::GenerateUniqueName(String(name), actors, force);
  }
};

TEST_F(ActorNamesTest, GenerateUniqueName) {
  struct Case {
    const char* name;
    std::vector<const char*> actors;
    bool force;
    const char* expected;
  };
  const Case cases[] = {
      {"Box", {}, false, "Box"},
      {"Box", {"Crate"}, false, "Box"},
      {"Box", {"Box"}, false, "Box1"},
      {"Box", {"Box"}, true, "Box_1"},
      {"Box", {"Box", "Box1", "Box_2"}, false, "Box_3"},
      {"Box5", {"Box5"}, false, "Box1"},
      {"Box_5", {"Box_5"}, false, "Box_1"},
      {"Box", {"Box", "Box01"}, false, "Box2"},
      {"Box", {"Box", "Boxer1"}, false, "Box1"},
      {"Box", {"Box", "Box3", "Box2", "Box1"}, false, "Box4"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Unique(c.name, c.actors, c.force), String(c.expected)) << c.name;
    while (!Actor::s_oActors.empty()) Factory().DestroyActor(Actor::s_oActors[0], true);
  }
}

TEST_F(ActorNamesTest, CompareAndExtract) {
  int index = -1;
  int baseLength = -1;
  bool separator = false;
  EXPECT_TRUE(ObjectFactory::CompareName(&index, &baseLength, &separator, String("Box_3"), String("Box")));
  EXPECT_EQ(index, 3);
  EXPECT_TRUE(separator);
  EXPECT_TRUE(ObjectFactory::CompareName(&index, nullptr, &separator, String("Box3"), String("Box")));
  EXPECT_EQ(index, 3);
  EXPECT_FALSE(separator);
  EXPECT_TRUE(ObjectFactory::CompareName(nullptr, nullptr, nullptr, String("Box"), String("Box")));
  EXPECT_FALSE(ObjectFactory::CompareName(nullptr, nullptr, nullptr, String("Boxy3"), String("Box")));
  EXPECT_FALSE(ObjectFactory::CompareName(nullptr, nullptr, nullptr, String("Box"), String("Bo")));

  String base("old");
  EXPECT_FALSE(ObjectFactory::ExtractBaseName(&separator, &base, String("Box_")));
  EXPECT_EQ(base, String("Box"));
  EXPECT_TRUE(separator);
  EXPECT_TRUE(ObjectFactory::ExtractNameIndex(&index, &baseLength, &separator, String("Box_007")));
  EXPECT_EQ(index, 7);
  EXPECT_EQ(baseLength, 3);

  Actor* actor = MakeActor("Before");
  Factory().ChangeActorName(*actor, String("After"));
  EXPECT_EQ(actor->GetName(), String("After"));
}

}  // namespace
}  // namespace Arvenne::GameServices::Test

namespace Arvenne::GameServices::Test {
namespace {

using StatsTest = GameServicesFixture;

TEST_F(StatsTest, ThePoolPageListsOnlyCreatorsWithABlock) {
  EXPECT_TRUE(Core::StatsWindow::IsStatCategoryExist("Component Creator"));
  EXPECT_TRUE(Factory().GetCreatorStats().empty());
  Actor* actor = MakeActor("A");
  AddComponent(actor, 0, "a");
  AddComponent(actor, 0, "b");
  const Array<ObjectFactory::CreatorStats> rows = Factory().GetCreatorStats();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].m_TypeName, TestComponent::TypeName());
  EXPECT_EQ(rows[0].m_iTotal, 32);
  EXPECT_EQ(rows[0].m_iFree, 30);
  EXPECT_FLOAT_EQ(rows[0].m_fUsedPercent, 6.25f);
  ASSERT_EQ(ObjectFactory::DestroyInstance(), 0);
  EXPECT_FALSE(Core::StatsWindow::IsStatCategoryExist("Component Creator"));
}

}  // namespace
}  // namespace Arvenne::GameServices::Test
