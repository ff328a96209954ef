// The component base: lifecycle states, priority order in the actor, look-up
// by class, callbacks, resource loading through the installed loaders and
// component descriptions.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/engine/gameservices/gameservices_fixture.h"
#include "tests/support/log_capture.h"

namespace Arvenne::GameServices::Test {

// A component whose iterative hooks report done as the test says.
class IterativeComponent : public TestComponent {
  QV_MEMBER_REGISTRY(IterativeComponent);

 public:
  using TestComponent::TestComponent;
  bool m_bDone = true;

 protected:
  int StartIterative(Game::GameContext& context, bool& done) override {
    done = m_bDone;
    return m_iStartResult;
  }
  int StopIterative(Game::GameContext& context, bool& done) override {
    done = m_bDone;
    return m_iStopResult;
  }
};

}  // namespace Arvenne::GameServices::Test

QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::Test::IterativeComponent,
                          "Arvenne::GameServices::Test::IterativeComponent", Arvenne::GameServices::Test::TestComponent)

namespace Arvenne::GameServices::Test {

void IterativeComponent::DeclareMyMembers(Core::MemberMap&) {}

namespace {

using ComponentTest = GameServicesFixture;

TEST_F(ComponentTest, StatesMoveOnlyOnSuccessAndFailuresComeBackUnchanged) {
  Actor* actor = MakeActor("A");
  TestComponent* component = AddComponent(actor, 0, "c");
  ASSERT_NE(component, nullptr);
  EXPECT_EQ(component->GetComponentState(), Component::E_STATE_CREATED);
  CreationDesc& desc = Factory().GetCreationDesc();

  struct Step {
    const char* name;
    std::function<int()> run;
    int8_t stateAfterSuccess;
  };
  float progress = 0.0f;
  bool flag = false;
  const std::vector<Step> steps = {
      {"init", [&] { return component->ComponentPostObjectInit(desc); }, Component::E_STATE_INITIALIZED},
      {"start", [&] { return component->ComponentStart(m_oContext); }, Component::E_STATE_STARTED},
      {"ready", [&] { return component->ComponentUpdateTillReady(m_oContext, progress, flag); }, Component::E_STATE_READY},
      {"stop", [&] { return component->ComponentStop(m_oContext); }, Component::E_STATE_STOPPED},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const int8_t before = component->GetComponentState();
    component->m_iInitResult = component->m_iStartResult = component->m_iStopResult = 0x10005;
    if (std::string(step.name) != "ready") {
      EXPECT_EQ(step.run(), 0x10005);
      EXPECT_EQ(component->GetComponentState(), before);
    }
    component->m_iInitResult = component->m_iStartResult = component->m_iStopResult = 0;
    EXPECT_EQ(step.run(), 0);
    EXPECT_EQ(component->GetComponentState(), step.stateAfterSuccess);
  }
  Factory().DestroyActor(actor, true);
}

TEST_F(ComponentTest, ReadinessMovesTheStateOnlyWhenReady) {
  Actor* actor = MakeActor("A");
  TestComponent* component = AddComponent(actor, 0, "c");
  component->m_iReadyAfter = 1;
  component->SetComponentState(Component::E_STATE_STARTED);
  float progress = 0.0f;
  bool ready = true;
  EXPECT_EQ(component->ComponentUpdateTillReady(m_oContext, progress, ready), 0);
  EXPECT_FALSE(ready);
  EXPECT_EQ(component->GetComponentState(), Component::E_STATE_STARTED);
  EXPECT_EQ(component->ComponentUpdateTillReady(m_oContext, progress, ready), 0);
  EXPECT_TRUE(ready);
  EXPECT_EQ(component->GetComponentState(), Component::E_STATE_READY);
  Factory().DestroyActor(actor, true);
}

TEST_F(ComponentTest, IterativeFormsMoveTheStateOnlyWhenDone) {
  Factory().RegisterComponent<IterativeComponent>();
  Actor* actor = MakeActor("A");
  auto* component = static_cast<IterativeComponent*>(Factory().CreateComponent(
      Core::TypeInfoTraits<IterativeComponent>::GetTypeInfo()->GetTypeName(), actor, false));
  ASSERT_NE(component, nullptr);
  bool done = true;

  component->m_bDone = false;
  EXPECT_EQ(component->ComponentStartIterative(m_oContext, done), 0);
  EXPECT_EQ(component->GetComponentState(), Component::E_STATE_CREATED);
  component->m_bDone = true;
  component->m_iStartResult = 0x10005;
  EXPECT_EQ(component->ComponentStartIterative(m_oContext, done), 0x10005);
  EXPECT_EQ(component->GetComponentState(), Component::E_STATE_CREATED);
  component->m_iStartResult = 0;
  EXPECT_EQ(component->ComponentStartIterative(m_oContext, done), 0);
  EXPECT_EQ(component->GetComponentState(), Component::E_STATE_STARTED);

  component->m_bDone = false;
  EXPECT_EQ(component->ComponentStopIterative(m_oContext, done), 0);
  EXPECT_EQ(component->GetComponentState(), Component::E_STATE_STARTED);
  component->m_bDone = true;
  EXPECT_EQ(component->ComponentStopIterative(m_oContext, done), 0);
  EXPECT_EQ(component->GetComponentState(), Component::E_STATE_STOPPED);
  Factory().DestroyActor(actor, true);
}

TEST_F(ComponentTest, TheBaseIterativeHooksAreDoneWhenTheirHookSucceeds) {
  Actor* actor = MakeActor("A");
  TestComponent* component = AddComponent(actor, 0, "c");
  bool done = false;
  component->m_iStartResult = 0x10005;
  EXPECT_EQ(component->ComponentStartIterative(m_oContext, done), 0x10005);
  EXPECT_FALSE(done);
  component->m_iStartResult = 0;
  EXPECT_EQ(component->ComponentStartIterative(m_oContext, done), 0);
  EXPECT_TRUE(done);
  EXPECT_EQ(component->GetComponentState(), Component::E_STATE_STARTED);
  done = false;
  EXPECT_EQ(component->ComponentStopIterative(m_oContext, done), 0);
  EXPECT_TRUE(done);
  EXPECT_EQ(component->GetComponentState(), Component::E_STATE_STOPPED);
  Factory().DestroyActor(actor, true);
}

TEST_F(ComponentTest, PriorityZeroLandsAfterTheEqualOnesAndBeforeThree) {
  Actor* actor = MakeActor("A");
  AddComponent(actor, -1, "m1");
  AddComponent(actor, 0, "z1");
  AddComponent(actor, 3, "three");
  AddComponent(actor, 0, "z2");
  AddComponent(actor, 0, "new");
  std::vector<std::string> order;
  for (int i = 0; i < actor->GetComponentCount(); ++i)
    order.push_back(static_cast<TestComponent*>(actor->GetComponent(i))->m_sLabel);
  EXPECT_EQ(order, (std::vector<std::string>{"m1", "z1", "z2", "new", "three"}));
  Factory().DestroyActor(actor, true);
}

TEST_F(ComponentTest, LookUpByBaseNameFindsDerivedExactDoesNot) {
  Actor* actor = MakeActor("A");
  Component* derived = Factory().CreateComponent(DerivedTestComponent::TypeName(), actor, false);
  ASSERT_NE(derived, nullptr);
  EXPECT_EQ(actor->GetComponent(TestComponent::TypeName()), derived);
  EXPECT_EQ(actor->GetComponentExact(TestComponent::TypeName()), nullptr);
  EXPECT_EQ(actor->GetComponentExact(DerivedTestComponent::TypeName()), derived);
  EXPECT_EQ(actor->GetComponent<TestComponent>(), derived);
  EXPECT_EQ(actor->GetComponent(OtherTestComponent::TypeName()), nullptr);
  Factory().DestroyActor(actor, true);
}

TEST_F(ComponentTest, EveryCallbackTypeIsRecorded) {
  Actor* actor = MakeActor("A");
  TestComponent* component = AddComponent(actor, 0, "c");
  EXPECT_EQ(component->GetCallbacks(), 0);
  for (int type = Component::E_CALLBACK_MANAGE; type <= Component::E_CALLBACK_SHIFT; ++type) {
    component->RegisterCallback(static_cast<Component::CallbackType>(type));
    EXPECT_TRUE(component->HasCallback(static_cast<Component::CallbackType>(type))) << type;
  }
  EXPECT_EQ(component->GetCallbacks(), 0xFF);
  Factory().DestroyActor(actor, true);
}

// ---- Resource loading through fakes --------------------------------------------------------

std::vector<std::string>& LoaderCalls() {
  static std::vector<std::string> s_aCalls;
  return s_aCalls;
}

// Accepts the member "Target" only.
bool MaterialLoader(const Core::AbstractMember& member, CreationDesc&, Core::SerializationContext&,
                    const Core::WeakPtr<Actor>& owner) {
  LoaderCalls().push_back(std::string("material ") + member.traits->name.c_str() +
                          (owner.IsNull() ? " no-owner" : ""));
  return member.traits->name == StringId("Target");
}

bool TextureLoader(const Core::AbstractMember& member, CreationDesc&, Core::SerializationContext&,
                   const Core::WeakPtr<Actor>&) {
  LoaderCalls().push_back(std::string("texture ") + member.traits->name.c_str());
  return true;
}

class LoaderScope {
 public:
  LoaderScope() {
    LoaderCalls().clear();
    Component::SetResourceLoader(E_RESOURCE_TEXTURE, &TextureLoader);
    Component::SetResourceLoader(E_RESOURCE_MATERIAL, &MaterialLoader);
  }
  ~LoaderScope() {
    Component::SetResourceLoader(E_RESOURCE_TEXTURE, nullptr);
    Component::SetResourceLoader(E_RESOURCE_MATERIAL, nullptr);
  }
};

TEST_F(ComponentTest, LoadResourcesOffersEachMemberToTheLoadersInOrderUntilOneAccepts) {
  LoaderScope loaders;
  Actor* actor = MakeActor("A");
  TestComponent* component = AddComponent(actor, 0, "c");
  component->LoadResources(Factory().GetCreationDesc(), Factory().GetSerializationContext());
  EXPECT_EQ(LoaderCalls(), (std::vector<std::string>{"material Target", "material Targets", "texture Targets"}));
  Factory().DestroyActor(actor, true);
}

TEST_F(ComponentTest, LoadResourcesSkipsMembersFlaggedFour) {
  LoaderScope loaders;
  Actor* actor = MakeActor("A");
  TestComponent* component = AddComponent(actor, 0, "c");
  Core::MemberTraitsInterface* traits = component->FindMember(StringId("Targets"));
  ASSERT_NE(traits, nullptr);
  const uint32_t saved = traits->flags;
  traits->flags |= Component::c_uiMemberFlagNoResourceLoad;
  component->LoadResources(Factory().GetCreationDesc(), Factory().GetSerializationContext());
  traits->flags = saved;
  EXPECT_EQ(LoaderCalls(), (std::vector<std::string>{"material Target"}));
  Factory().DestroyActor(actor, true);
}

TEST_F(ComponentTest, CreateComponentWithInitialiseLoadsThenInitialises) {
  LoaderScope loaders;
  Actor* actor = MakeActor("A");
  TestComponent::NextPriority() = 0;
  auto* component = static_cast<TestComponent*>(Factory().CreateComponent(TestComponent::TypeName(), actor, true));
  ASSERT_NE(component, nullptr);
  EXPECT_FALSE(LoaderCalls().empty());
  EXPECT_EQ(component->GetComponentState(), Component::E_STATE_INITIALIZED);
  Factory().DestroyActor(actor, true);
}

// ---- Descriptions -----------------------------------------------------------------------------

TEST_F(ComponentTest, DescriptionsSortByTypeNameIgnoringCase) {
  ComponentDesc a, b, c;
  a.m_TypeName = StringId("mesh");
  b.m_TypeName = StringId("Light");
  c.m_TypeName = StringId("Animation");
  std::vector<const ComponentDesc*> descs = {&a, &b, &c};
  std::sort(descs.begin(), descs.end(), &ComponentDesc::LessThanPredicate);
  EXPECT_EQ(descs, (std::vector<const ComponentDesc*>{&c, &b, &a}));
}

TEST_F(ComponentTest, CloneCopiesFromTheFactoryPoolAndNeedsAFactory) {
  ComponentDesc source;
  source.m_TypeName = StringId("Arvenne::GameServices::Test::TestComponent");
  Core::MemberRegistryDesc::GenericProperty property(StringId("Target"));
  property.value = "42";
  source.AddProperty(property);

  ComponentDesc* copy = source.Clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->m_TypeName, source.m_TypeName);
  ASSERT_EQ(copy->GetProperties().size(), 1);
  EXPECT_STREQ(static_cast<Core::MemberRegistryDesc::GenericProperty*>(copy->GetProperties()[0])->value.c_str(), "42");
  Factory().FreeComponentDesc(copy);

  ASSERT_EQ(ObjectFactory::DestroyInstance(), 0);
  EXPECT_EQ(source.Clone(), nullptr);
}

TEST_F(ComponentTest, SerializeWritesTheTypeNameAndDeserializeReadsValues) {
  Actor* actor = MakeActor("A");
  Actor* target = MakeActor("T");
  TestComponent* component = AddComponent(actor, 0, "c");
  ComponentDesc desc;
  Core::MemberRegistryDesc::GenericProperty property(StringId("Target"));
  property.value = std::to_string(target->GetUID()).c_str();
  desc.AddProperty(property);
  component->Deserialize(Factory().GetSerializationContext(), &desc);
  EXPECT_EQ(component->m_oTarget.GetUID(), target->GetUID());
  component->Deserialize(Factory().GetSerializationContext(), static_cast<const ComponentDesc*>(nullptr));
  EXPECT_EQ(component->m_oTarget.GetUID(), target->GetUID());

  ComponentDesc out;
  component->Serialize(Factory().GetSerializationContext(), out, nullptr);
  EXPECT_EQ(out.m_TypeName, TestComponent::TypeName());
  Core::MemberRegistryDesc::Property* written = out.GetProperty(StringId("Target"));
  ASSERT_NE(written, nullptr);
  EXPECT_STREQ(static_cast<Core::MemberRegistryDesc::GenericProperty*>(written)->value.c_str(),
               std::to_string(target->GetUID()).c_str());
  Factory().DestroyActor(actor, true);
  Factory().DestroyActor(target, true);
}

}  // namespace
}  // namespace Arvenne::GameServices::Test
