// References to actors and zones by unique identifier.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/gameservices/gameservices_fixture.h"
#include "tests/support/log_capture.h"

namespace Arvenne::GameServices::Test {
namespace {

using EntityHolderTest = GameServicesFixture;

// Counts its refreshes; resolves nothing.
class CountingHolder final : public EntityHolder {
 public:
  CountingHolder() : EntityHolder(nullptr) {}
  const TYPE_INFO* GetHolderTypeInfo() const override { return Core::TypeInfoTraits<Actor>::GetTypeInfo(); }
  void Refresh() override { ++m_iRefreshes; }
  void ForceRefresh() override { ++m_iRefreshes; }
  EntitiesList GetEntitiesList(bool, const EntityFilterCallbacks*) const override { return {}; }
  int m_iRefreshes = 0;
};

TEST_F(EntityHolderTest, AHolderFollowsItsActorAndReadsNullOnceItIsGone) {
  Actor* owner = MakeActor("Owner");
  Actor* target = MakeActor("Target");
  ActorWeakPtrHolder holder(owner);
  EXPECT_TRUE(!holder);
  holder = Core::WeakPtr<Actor>(target);
  EXPECT_EQ(holder.GetUID(), target->GetUID());
  EXPECT_EQ(holder.GetPtr(), target);
  EXPECT_TRUE(holder == Core::WeakPtr<Actor>(target));
  EXPECT_STREQ(holder->GetName().c_str(), "Target");
  Factory().DestroyActor(target, true);
  EXPECT_EQ(holder.GetPtr(), nullptr);
  EXPECT_TRUE(!holder);
  EXPECT_NE(holder.GetUID(), 0u);

  holder = Core::WeakPtr<Actor>();
  EXPECT_EQ(holder.GetUID(), 0u);
  EXPECT_TRUE(!holder);
}

TEST_F(EntityHolderTest, ACopiedHolderPointsAtTheSameActor) {
  Actor* target = MakeActor("Target");
  ActorWeakPtrHolder holder(nullptr);
  holder = Core::WeakPtr<Actor>(target);
  holder.SetEntitiesListFilter(target, true);
  ActorWeakPtrHolder copy(holder);
  EXPECT_EQ(copy.GetUID(), target->GetUID());
  EXPECT_EQ(copy.GetFilterActor(), target);
  EXPECT_TRUE(copy.GetFilterFlag());
  EXPECT_EQ(copy.GetPtr(), target);
  EXPECT_EQ(copy.GetHolderTypeInfo(), Core::TypeInfoTraits<Actor>::GetTypeInfo());
}

TEST_F(EntityHolderTest, TheCandidatesAreTheOwnerLayersDirectChildren) {
  Actor* layer = MakeActor("Layer", nullptr, Actor::E_TYPE_LAYER);
  Actor* owner = MakeActor("Owner", layer);
  Actor* sibling = MakeActor("Sibling", layer);
  MakeActor("Nephew", sibling);
  MakeActor("Outsider");
  ActorWeakPtrHolder holder(owner);
  const EntitiesList candidates = holder.GetEntitiesList(true, nullptr);
  ASSERT_EQ(candidates.size(), 2u);
  EXPECT_EQ(candidates.find(String("Owner"))->second, owner->GetUID());
  EXPECT_EQ(candidates.find(String("Sibling"))->second, sibling->GetUID());

  // A filter actor takes precedence; the actor predicate filters.
  holder.SetEntitiesListFilter(sibling, false);
  EXPECT_EQ(holder.GetEntitiesList(true, nullptr).size(), 1u);
  EntityFilterCallbacks refuseAll;
  refuseAll.pfnActorFilter = [](const Actor*, void*) { return false; };
  holder.SetEntitiesListFilter(nullptr, false);
  EXPECT_TRUE(holder.GetEntitiesList(true, &refuseAll).empty());
  // Without a layer scope the candidates come from the level chunks.
  EXPECT_TRUE(holder.GetEntitiesList(false, nullptr).empty());
}

// A component reference yields the component of its class (derived classes
// included) on the actor of its UID, null for an actor without one, and
// offers only the actors that carry one.
TEST_F(EntityHolderTest, AComponentHolderYieldsTheComponentOfItsClass) {
  Actor* layer = MakeActor("Layer", nullptr, Actor::E_TYPE_LAYER);
  Actor* owner = MakeActor("Owner", layer);
  Actor* carrier = MakeActor("Carrier", layer);
  Actor* derived = MakeActor("Derived", layer);
  Actor* bare = MakeActor("Bare", layer);
  TestComponent* component = AddComponent(carrier, 0, "c");
  auto* derivedComponent = static_cast<TestComponent*>(
      Factory().CreateComponent(DerivedTestComponent::TypeName(), derived, false));
  ASSERT_NE(derivedComponent, nullptr);
  EntityProperty property(ComponentWeakPtrHolder::New<TestComponent>(owner));
  auto* holder = static_cast<ComponentWeakPtrHolder*>(property.GetHolder());
  EXPECT_EQ(holder->GetHolderTypeInfo(), Core::TypeInfoTraits<TestComponent>::GetTypeInfo());
  EXPECT_EQ(holder->GetPtr(), nullptr);

  ASSERT_TRUE(EntityProperty::Deserialize(property, String(std::to_string(carrier->GetUID()).c_str())));
  EXPECT_EQ(holder->Get<TestComponent>(), component);
  ASSERT_TRUE(EntityProperty::Deserialize(property, String(std::to_string(derived->GetUID()).c_str())));
  EXPECT_EQ(holder->Get<TestComponent>(), derivedComponent);
  ASSERT_TRUE(EntityProperty::Deserialize(property, String(std::to_string(bare->GetUID()).c_str())));
  EXPECT_EQ(holder->GetPtr(), nullptr);
  EXPECT_EQ(property.GetUID(), bare->GetUID());

  holder->Set(component);
  EXPECT_EQ(property.GetUID(), carrier->GetUID());
  // A copy shares the target; the actor's destruction empties both.
  ComponentWeakPtrHolder copy(*holder);
  EXPECT_EQ(copy.GetPtr(), component);
  const EntitiesList candidates = holder->GetEntitiesList(true, nullptr);
  ASSERT_EQ(candidates.size(), 2u);
  EXPECT_EQ(candidates.find(String("Carrier"))->second, carrier->GetUID());
  EXPECT_EQ(candidates.find(String("Derived"))->second, derived->GetUID());
  EntityFilterCallbacks onlyDerived;
  onlyDerived.pfnActorFilter = [](const Actor* actor, void*) { return actor->GetName() == String("Derived"); };
  EXPECT_EQ(holder->GetEntitiesList(true, &onlyDerived).size(), 1u);
  Factory().DestroyActor(carrier, true);
  EXPECT_EQ(holder->GetPtr(), nullptr);
  EXPECT_EQ(copy.GetPtr(), nullptr);
  holder->Set(nullptr);
  EXPECT_EQ(property.GetUID(), 0u);
}

TEST_F(EntityHolderTest, APropertyReadFromTextReferencesThatUIDAndRefreshesOnce) {
  auto* holder = new CountingHolder();
  EntityProperty property(holder);
  EXPECT_TRUE(EntityProperty::Deserialize(property, String("42")));
  EXPECT_EQ(property.GetUID(), 42u);
  EXPECT_EQ(holder->m_iRefreshes, 1);
  EXPECT_FALSE(EntityProperty::Deserialize(property, String("forty")));
  EXPECT_EQ(holder->m_iRefreshes, 1);
  String text;
  EXPECT_TRUE(EntityProperty::Serialize(property, text));
  EXPECT_STREQ(text.c_str(), "42");

  // Copies share the holder; equal UIDs compare equal whatever the holder.
  EntityProperty copy(property);
  EXPECT_EQ(copy.GetHolder(), holder);
  EntityProperty other(new CountingHolder());
  other.GetHolder()->SetUID(42);
  EXPECT_TRUE(other == property);
  other.GetHolder()->SetUID(7);
  EXPECT_TRUE(other != property);
}

TEST_F(EntityHolderTest, ListsRoundTripAsBraceGroups) {
  EntityPropertyVector list;
  ASSERT_TRUE(EntityPropertyVector::Deserialize(list, String("{3},{7}")));
  ASSERT_EQ(list.size(), 2);
  EXPECT_EQ(list[0]->GetUID(), 3u);
  EXPECT_EQ(list[1]->GetUID(), 7u);
  String text;
  ASSERT_TRUE(EntityPropertyVector::Serialize(list, text));
  EXPECT_STREQ(text.c_str(), "{3},{7}");

  struct Case {
    const char* text;
    bool ok;
    std::vector<uint32_t> uids;
  };
  const Case cases[] = {
      {"", true, {}},
      {"{1}", true, {1}},
      {" {4} x {5}", true, {4, 5}},
      {"{6},{7", true, {6}},
      {"{8},{nine}", false, {8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EntityPropertyVector read;
    read.AddNew();
    read.AddNew();
    read.AddNew();
    EXPECT_EQ(EntityPropertyVector::Deserialize(read, String(c.text)), c.ok);
    if (!c.ok) continue;
    ASSERT_EQ(read.size(), static_cast<int>(c.uids.size()));
    for (int i = 0; i < read.size(); ++i) EXPECT_EQ(read[i]->GetUID(), c.uids[i]);
  }
}

TEST_F(EntityHolderTest, ReflectedReferencesReadAndWriteThroughTheFactoryContext) {
  Actor* actor = MakeActor("A");
  TestComponent* component = AddComponent(actor, 0, "c");
  Core::SerializationContext& context = Factory().GetSerializationContext();
  Core::MemberTraitsInterface* targets = component->FindMember(StringId("Targets"));
  ASSERT_TRUE(targets->FromString(context, component, String("{11},{12}")));
  String text;
  ASSERT_TRUE(targets->ToString(context, component, &text));
  EXPECT_STREQ(text.c_str(), "{11},{12}");
  EXPECT_EQ(component->m_oTargets[0]->GetHolder()->GetOwner(), actor);
}

TEST_F(EntityHolderTest, UIDChangesRewriteSingleAndListedReferences) {
  Actor* holderActor = MakeActor("Holder");
  Actor* moved = MakeActor("Moved");
  TestComponent* component = AddComponent(holderActor, 0, "c");
  const uint32_t prefabUID = 900;
  component->m_oTarget.GetHolder()->SetUID(prefabUID);
  ASSERT_TRUE(EntityPropertyVector::Deserialize(component->m_oTargets, String("{5},{900},{900}")));

  holderActor->OnUIDChanged(*moved, prefabUID, true);
  EXPECT_EQ(component->m_oTarget.GetUID(), moved->GetUID());
  EXPECT_EQ(static_cast<ActorWeakPtrHolder*>(component->m_oTarget.GetHolder())->GetPtr(), moved);
  EXPECT_EQ(component->m_oTargets[0]->GetUID(), 5u);
  EXPECT_EQ(component->m_oTargets[1]->GetUID(), moved->GetUID());
  EXPECT_EQ(component->m_oTargets[2]->GetUID(), moved->GetUID());
}

TEST_F(EntityHolderTest, AUIDChangeReachesChildrenOnlyWhenRecursive) {
  Actor* parent = MakeActor("Parent");
  Actor* child = MakeActor("Child", parent);
  Actor* moved = MakeActor("Moved");
  TestComponent* component = AddComponent(child, 0, "c");
  component->m_oTarget.GetHolder()->SetUID(31);
  parent->OnUIDChanged(*moved, 31, false);
  EXPECT_EQ(component->m_oTarget.GetUID(), 31u);
  parent->OnUIDChanged(*moved, 31, true);
  EXPECT_EQ(component->m_oTarget.GetUID(), moved->GetUID());
}

// ---- Zones ------------------------------------------------------------------------------------

TEST_F(EntityHolderTest, AMissingZoneIsReportedOnceAfterSetUIDNeverAfterReading) {
  Actor* layer = MakeActor("Roads", nullptr, Actor::E_TYPE_LAYER);
  Actor* owner = MakeActor("Sign", layer);
  ZoneHolder zone(owner);
  {
    LogCapture log;
    zone.SetUID(0x0000000500000001ull);
    zone.Refresh();
    zone.ForceRefresh();
    const std::string text = log.Take();
    EXPECT_EQ(CountOccurrences(text, "Actor Sign in layer Roads has a reference to a zone that does not exist"), 1)
        << text;
  }
  {
    LogCapture log;
    ZoneHolder read(owner);
    EXPECT_TRUE(ZoneHolder::Deserialize(read, String("21474836481")));
    EXPECT_EQ(read.GetUID(), 21474836481ull);
    read.Refresh();
    EXPECT_TRUE(log.Take().empty());
    EXPECT_FALSE(ZoneHolder::Deserialize(read, String("zone")));
    String text;
    EXPECT_TRUE(ZoneHolder::Serialize(read, text));
    EXPECT_STREQ(text.c_str(), "21474836481");
  }
  EXPECT_TRUE(ZoneHolder(owner) == ZoneHolder(nullptr));
}

TEST_F(EntityHolderTest, ZonesResolveThroughTheInstalledResolverAndReadNullOnceGone) {
  static Core::StrongPtr<Core::Intrusive> s_xZone;
  s_xZone = new Core::Intrusive();
  ZoneHolder::SetZoneResolver([](uint64_t uid) -> Core::Intrusive* { return uid == 77 ? s_xZone.Get() : nullptr; });
  ZoneHolder holder(nullptr, true);
  EXPECT_TRUE(holder.AcctepsEditorOnly());
  holder.SetUID(77);
  EXPECT_EQ(holder.GetZoneObject(), s_xZone.Get());
  ZoneHolder copy(holder);
  EXPECT_EQ(copy.GetZoneObject(), s_xZone.Get());
  s_xZone = nullptr;
  EXPECT_EQ(holder.GetZoneObject(), nullptr);
  EXPECT_EQ(copy.GetZoneObject(), nullptr);
  ZoneHolder::SetZoneResolver(nullptr);
}

}  // namespace
}  // namespace Arvenne::GameServices::Test
