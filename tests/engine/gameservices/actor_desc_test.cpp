// Actor descriptions: inheritance from archetypes (placement, components,
// children), collapsing, cloning, archetype links and the archetype cache.
#include "engine/gameservices/actor_desc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/gameservices/gameservices_fixture.h"
#include "tests/support/log_capture.h"

namespace Arvenne::GameServices::Test {
namespace {

using Core::MemberRegistryDesc;

class ActorDescTest : public GameServicesFixture {
 protected:
  void SetUp() override {
    GameServicesFixture::SetUp();
    Factory().RegisterComponent<ValueComponent>(StringId("Test"));
    Factory().RegisterComponent<DerivedValueComponent>(StringId("Test"));
  }
  void TearDown() override {
    for (ActorDesc* desc : m_aOwned) ActorDesc::Release(desc);
    ActorDesc::CleanArchetypes();
    GameServicesFixture::TearDown();
  }

  // A pooled description the fixture frees at the end.
  ActorDesc* Desc(const char* name, uint32_t uid) {
    ActorDesc* desc = Factory().AllocateActorDesc();
    desc->m_sName = name;
    desc->m_uiUID = uid;
    m_aOwned.push_back(desc);
    return desc;
  }
  // A description owned by `parent`.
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
  static std::string Value(const ComponentDesc* desc, const char* name) {
    auto* property = desc == nullptr ? nullptr : static_cast<MemberRegistryDesc::GenericProperty*>(desc->GetProperty(StringId(name)));
    return property == nullptr ? "<none>" : property->value.c_str();
  }
  static std::vector<std::string> Types(const ActorDesc& desc) {
    std::vector<std::string> types;
    for (const ComponentDesc* component : desc.m_oComponents) types.push_back(component->m_TypeName.c_str());
    return types;
  }
  static std::vector<uint32_t> UIDs(const ActorDesc::ChildList& list) {
    std::vector<uint32_t> uids;
    for (const ActorDesc::ChildPair& pair : list) uids.push_back(pair.first);
    return uids;
  }

  std::vector<ActorDesc*> m_aOwned;
};

TEST_F(ActorDescTest, PlacementOfAWholeArchetypeIsTheInstancesOwnButAChildKeepsWhatItDoesNotRestate) {
  ActorDesc* archetype = Desc("DATA:BOX.QLA", 1);
  archetype->SetFlag(ActorDesc::E_FLAG_ARCHETYPE_ROOT, true);
  archetype->m_vPosition = Math::Vector3(5, 6, 7);
  ActorDesc* inner = Child(archetype, "Lid", 2);
  inner->m_vPosition = Math::Vector3(1, 2, 3);
  inner->m_vScale = Math::Vector3(2, 2, 2);

  ActorDesc* whole = Desc("Box", 10);
  whole->m_pArchetype = archetype;
  ActorDesc flatWhole;
  whole->Flatten(&flatWhole);
  EXPECT_EQ(flatWhole.m_vPosition, Math::V_VECTOR3_0);

  ActorDesc* lid = Desc("Lid", 11);
  lid->m_pArchetype = inner;
  lid->m_vRotation = Math::Vector3(0, 0, 30);
  ActorDesc flatLid;
  lid->Flatten(&flatLid);
  EXPECT_EQ(flatLid.m_vPosition, Math::Vector3(1, 2, 3));
  EXPECT_EQ(flatLid.m_vScale, Math::Vector3(2, 2, 2));
  EXPECT_EQ(flatLid.m_vRotation, Math::Vector3(0, 0, 30));
}

TEST_F(ActorDescTest, DefaultPlacementTolerance) {
  EXPECT_TRUE(ActorDesc::IsDefaultScale(Math::Vector3(1.00005f, 1, 1)));
  EXPECT_FALSE(ActorDesc::IsDefaultScale(Math::Vector3(1.0002f, 1, 1)));
  EXPECT_TRUE(ActorDesc::IsDefaultPosition(Math::Vector3(0, -0.0001f, 0)));
  EXPECT_FALSE(ActorDesc::IsDefaultRotation(Math::Vector3(0, 0, 0.001f)));
}

TEST_F(ActorDescTest, FlattenMergesComponentsAndDropsIgnoredOnesMovingTheLastIntoTheSlot) {
  ActorDesc* archetype = Desc("Base", 1);
  Comp(archetype, ValueComponent::TypeName(), {{"Speed", "4"}, {"Count", "2"}});
  Comp(archetype, TestComponent::TypeName(), {});
  Comp(archetype, DerivedValueComponent::TypeName(), {});
  archetype->SetFlag(ActorDesc::E_FLAG_STATIC, true);
  archetype->m_uiSelectiveLoadId = 9;

  ActorDesc* desc = Desc("Instance", 2);
  desc->m_pArchetype = archetype;
  Comp(desc, ValueComponent::TypeName(), {{"Speed", "8"}});
  desc->m_oIgnoredComponents.push_back(ValueComponent::TypeName());
  desc->m_oIgnoredComponents.push_back(StringId("Nothing::Registered"));
  desc->SetFlag(ActorDesc::E_FLAG_LOCKED, true);
  desc->m_uiMasks = 1;

  ActorDesc flat;
  desc->Flatten(&flat);
  EXPECT_EQ(Types(flat), (std::vector<std::string>{DerivedValueComponent::TypeName().c_str(),
                                                   TestComponent::TypeName().c_str()}));
  // Own flags replace the inherited ones; the selective-load id is not taken.
  EXPECT_EQ(flat.m_uiFlags, ActorDesc::E_FLAG_LOCKED);
  EXPECT_EQ(flat.m_uiMasks, 1u);
  EXPECT_EQ(flat.m_uiSelectiveLoadId, 0u);

  desc->m_oIgnoredComponents.clear();
  ActorDesc merged;
  desc->Flatten(&merged);
  const ComponentDesc* value = merged.FindComponentDesc(ValueComponent::TypeName());
  EXPECT_EQ(Value(value, "Speed"), "8");
  EXPECT_EQ(Value(value, "Count"), "2");
}

TEST_F(ActorDescTest, EffectiveChildren) {
  ActorDesc* archetype = Desc("Base", 1);
  Child(archetype, "A", 21);
  ActorDesc* inheritedB = Child(archetype, "B", 22);
  Child(archetype, "C", 23);

  ActorDesc* desc = Desc("Instance", 2);
  desc->m_pArchetype = archetype;
  // Derives from B through an intermediate archetype: replaces B, at the end.
  ActorDesc* middle = Desc("Middle", 40);
  middle->m_pArchetype = inheritedB;
  ActorDesc* ownB = Child(desc, "B2", 31);
  ownB->m_pArchetype = middle;
  ActorDesc* own = Child(desc, "D", 32);
  Child(own, "D1", 33);

  ActorDesc::ChildList list;
  desc->FillSubActorsList(list, false);
  EXPECT_EQ(UIDs(list), (std::vector<uint32_t>{21, 23, 31, 32}));

  ActorDesc::ChildList deep;
  desc->FillSubActorsList(deep, true);
  EXPECT_EQ(UIDs(deep), (std::vector<uint32_t>{21, 23, 31, 32, 33}));

  desc->m_oIgnoredChildren = {21, 32};
  ActorDesc::ChildList ignored;
  desc->FillSubActorsList(ignored, false);
  EXPECT_EQ(UIDs(ignored), (std::vector<uint32_t>{23, 31}));
}

TEST_F(ActorDescTest, CollapseLeavesNoArchetypeAnywhere) {
  ActorDesc* archetype = Desc("Base", 1);
  Comp(archetype, ValueComponent::TypeName(), {{"Speed", "4"}});
  ActorDesc* inner = Child(archetype, "Inner", 5);
  Comp(inner, TestComponent::TypeName(), {});
  ActorDesc* desc = Desc("Instance", 2);
  desc->m_pArchetype = archetype;
  desc->m_uiSelectiveLoadId = 3;
  ActorDesc* ownChild = Child(desc, "Own", 6);
  ownChild->m_pArchetype = inner;

  ActorDesc* out = Desc("", 0);
  desc->Collapse(out);
  EXPECT_EQ(out->m_sName, String("Instance"));
  EXPECT_EQ(out->m_uiUID, 2u);
  EXPECT_EQ(out->m_uiSelectiveLoadId, 3u);
  EXPECT_EQ(out->m_pArchetype, nullptr);
  EXPECT_EQ(Value(out->FindComponentDesc(ValueComponent::TypeName()), "Speed"), "4");
  ASSERT_EQ(out->m_oChildren.size(), 1);
  const ActorDesc* child = out->m_oChildren[0].second;
  EXPECT_EQ(child->m_pArchetype, nullptr);
  EXPECT_EQ(child->m_pParent, out);
  EXPECT_NE(child->FindComponentDesc(TestComponent::TypeName()), nullptr);
}

TEST_F(ActorDescTest, MakeDefaultDescAppliesTheBaseArchetypeThenTheClasses) {
  ComponentDesc* base = Factory().AllocateComponentDesc();
  base->m_TypeName = ValueComponent::TypeName();
  MemberRegistryDesc::GenericProperty speed{StringId("Speed")};
  speed.value = "2";
  base->AddOrReplaceProperty(speed);
  MemberRegistryDesc::GenericProperty count{StringId("Count")};
  count.value = "7";
  base->AddOrReplaceProperty(count);
  Factory().AddComponentArchetype(base);
  ComponentDesc* derived = Factory().AllocateComponentDesc();
  derived->m_TypeName = DerivedValueComponent::TypeName();
  speed.value = "3";
  derived->AddOrReplaceProperty(speed);
  Factory().AddComponentArchetype(derived);

  ComponentDesc out;
  Factory().MakeDefaultDesc(DerivedValueComponent::TypeName(), &out);
  EXPECT_EQ(Value(&out, "Speed"), "3");
  EXPECT_EQ(Value(&out, "Count"), "7");

  // Flatten starts a component the archetype lacks from those defaults.
  ActorDesc* desc = Desc("A", 1);
  Comp(desc, DerivedValueComponent::TypeName(), {{"Count", "1"}});
  ActorDesc flat;
  desc->Flatten(&flat);
  EXPECT_EQ(Value(flat.FindComponentDesc(DerivedValueComponent::TypeName()), "Speed"), "3");
  EXPECT_EQ(Value(flat.FindComponentDesc(DerivedValueComponent::TypeName()), "Count"), "1");
}

TEST_F(ActorDescTest, CloneIsAHeapCopyFreedAsAllocated) {
  ActorDesc* desc = Desc("Root", 1);
  desc->m_uiMasks = 1;
  desc->m_uiSelectiveLoadId = 4;
  desc->SetFlag(ActorDesc::E_FLAG_ARCHETYPE_ROOT, true);
  desc->m_oIgnoredChildren = {9};
  Comp(desc, ValueComponent::TypeName(), {{"Speed", "5"}});
  Child(Child(desc, "A", 2), "B", 3);

  ActorDesc* shallow = desc->Clone(false, nullptr);
  EXPECT_FALSE(shallow->IsFromPool());
  EXPECT_TRUE(shallow->m_oChildren.empty());
  EXPECT_EQ(shallow->m_uiMasks, ActorDesc::c_uiDefaultMasks);
  EXPECT_EQ(shallow->m_uiSelectiveLoadId, 0u);
  EXPECT_TRUE(shallow->IsArchetypeRoot());
  EXPECT_EQ(shallow->m_oIgnoredChildren.size(), 1);
  EXPECT_EQ(Value(shallow->FindComponentDesc(ValueComponent::TypeName()), "Speed"), "5");
  ActorDesc::Release(shallow);

  // Children of a heap copy are heap copies and go back to the heap (ASan
  // would report a pool element handed to delete, or the reverse).
  ActorDesc* deep = desc->Clone(true, nullptr);
  ASSERT_EQ(deep->m_oChildren.size(), 1);
  const ActorDesc* a = deep->m_oChildren[0].second;
  EXPECT_FALSE(a->IsFromPool());
  EXPECT_EQ(a->m_pParent, deep);
  ASSERT_EQ(a->m_oChildren.size(), 1);
  EXPECT_EQ(a->m_oChildren[0].second->m_sName, String("B"));
  Factory().FreeActorDesc(deep);
}

TEST_F(ActorDescTest, ArchetypeLinksFollowAReplacementAndLeaveWithADestroyedOne) {
  ActorDesc* old = Desc("Old", 1);
  ActorDesc* replacement = Desc("New", 2);
  ActorDesc* derived = Desc("Derived", 3);
  derived->m_pArchetype = old;
  ActorDesc* level = Desc("Level", 4);
  ActorDesc* direct = Child(level, "Direct", 5);
  direct->m_pArchetype = derived;
  ActorDesc* plain = Child(level, "Plain", 6);
  (void)plain;
  ActorDesc* instance = Child(level, "Instance", 7);
  instance->m_pArchetype = old;

  level->OnArchetypeChanged(old, replacement);
  EXPECT_EQ(derived->m_pArchetype, replacement);
  EXPECT_EQ(instance->m_pArchetype, replacement);

  Array<ActorDesc*> removed;
  level->OnArchetypeDestroyed(replacement, removed);
  ASSERT_EQ(removed.size(), 2);
  EXPECT_EQ(removed[0], direct);
  EXPECT_EQ(removed[1], instance);
  ASSERT_EQ(level->m_oChildren.size(), 1);
  EXPECT_EQ(level->m_oChildren[0].first, 6u);
  for (ActorDesc* desc : removed) ActorDesc::Release(desc);
}

TEST_F(ActorDescTest, AMissingArchetypeIsLoggedEachTimeAndNeverCached) {
  LogCapture log;
  EXPECT_EQ(ActorDesc::GetActorArchetype(StringId("DATA:MISSING.QLA")), nullptr);
  EXPECT_EQ(ActorDesc::GetActorArchetype(StringId("DATA:MISSING.QLA")), nullptr);
  EXPECT_EQ(CountOccurrences(log.Take(), "GetActorArchetype failed with the following resource : DATA:MISSING.QLA"), 2);

  ActorDesc* archetype = Factory().AllocateActorDesc();
  EXPECT_EQ(ActorDesc::AddActorArchetype(StringId("DATA:BOX.QLA"), archetype), archetype);
  EXPECT_EQ(ActorDesc::GetActorArchetype(StringId("DATA:BOX.QLA")), archetype);
  EXPECT_TRUE(archetype->IsArchetypeRoot());
  EXPECT_EQ(archetype->m_sName, String("DATA:BOX.QLA"));
}

TEST_F(ActorDescTest, CleanArchetypesMakesLiveActorsForgetThem) {
  ActorDesc* archetype = Factory().AllocateActorDesc();
  Child(archetype, "Inner", 2);
  ActorDesc::AddActorArchetype(StringId("DATA:BOX.QLA"), archetype);
  Actor* whole = Factory().CreateActorFromPrefab(String("Box"), archetype, nullptr);
  ASSERT_NE(whole, nullptr);
  ASSERT_EQ(whole->GetChildrenList().size(), 1);
  EXPECT_EQ(whole->GetDesc(), archetype);
  EXPECT_TRUE(whole->IsPrefabInstance());
  Actor* inner = whole->GetChildrenList()[0];
  EXPECT_TRUE(inner->IsPrefabInstanceSubchild());

  Factory().CleanArchetypes();
  EXPECT_EQ(whole->GetDesc(), nullptr);
  EXPECT_EQ(inner->GetDesc(), nullptr);
  EXPECT_EQ(ActorDesc::GetActorArchetype(StringId("DATA:BOX.QLA")), nullptr);
}

}  // namespace
}  // namespace Arvenne::GameServices::Test
