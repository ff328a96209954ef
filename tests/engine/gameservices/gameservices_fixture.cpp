#include "tests/engine/gameservices/gameservices_fixture.h"

#include "engine/reflection/member_makers.h"

QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::Test::TestComponent, "Arvenne::GameServices::Test::TestComponent",
                          Arvenne::GameServices::Component)
QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::Test::DerivedTestComponent,
                          "Arvenne::GameServices::Test::DerivedTestComponent",
                          Arvenne::GameServices::Test::TestComponent)
QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::Test::OtherTestComponent,
                          "Arvenne::GameServices::Test::OtherTestComponent", Arvenne::GameServices::Component)

namespace Arvenne::GameServices::Test {

// ---- TestComponent ---------------------------------------------------------------------

void TestComponent::DeclareMyMembers(Core::MemberMap& map) {
  map.Add(Core::MakeOffsetMember("Target", &TestComponent::m_oTarget));
  map.Add(Core::MakeOffsetMember("Targets", &TestComponent::m_oTargets));
}

TestComponent::TestComponent(Actor& owner, CreationDesc& desc)
    : Component(owner, desc), m_oTarget(ActorWeakPtrHolder::New(&owner)), m_oTargets(&owner) {
  m_iPriority = static_cast<int16_t>(NextPriority());
}

TestComponent::~TestComponent() { Journal().push_back("destroy " + m_sLabel); }

int& TestComponent::NextPriority() {
  static int s_iPriority = 0;
  return s_iPriority;
}

StringId TestComponent::TypeName() { return Core::TypeInfoTraits<TestComponent>::GetTypeInfo()->GetTypeName(); }

int TestComponent::PostObjectInit(CreationDesc&) {
  Journal().push_back("init " + m_sLabel);
  if (m_fnOnInit) m_fnOnInit();
  return m_iInitResult;
}

int TestComponent::Start(Game::GameContext&) {
  Journal().push_back("start " + m_sLabel);
  if (m_fnOnStart) m_fnOnStart();
  return m_iStartResult;
}

int TestComponent::UpdateTillReady(Game::GameContext&, float& progress, bool& ready) {
  Journal().push_back("ready " + m_sLabel);
  ++m_iReadinessCalls;
  if (m_bProgressGrows) m_fProgress = m_iReadinessCalls / 100.0f;
  progress = m_fProgress;
  ready = m_iReadyAfter >= 0 && m_iReadinessCalls > m_iReadyAfter;
  return 0;
}

int TestComponent::Stop(Game::GameContext&) {
  Journal().push_back("stop " + m_sLabel);
  return m_iStopResult;
}

void TestComponent::OnActorPropertyModified(const StringId& property, bool) {
  m_aNotices.push_back(std::string("own 0 0 ") + property.c_str());
}

void TestComponent::OnChildrenActorPropertyModified(uint32_t uid, int depth, const StringId& property, bool) {
  m_aNotices.push_back("child " + std::to_string(uid) + " " + std::to_string(depth) + " " + property.c_str());
}

void TestComponent::OnParentActorPropertyModified(uint32_t uid, int depth, const StringId& property, bool) {
  m_aNotices.push_back("parent " + std::to_string(uid) + " " + std::to_string(depth) + " " + property.c_str());
}

void DerivedTestComponent::DeclareMyMembers(Core::MemberMap&) {}
StringId DerivedTestComponent::TypeName() {
  return Core::TypeInfoTraits<DerivedTestComponent>::GetTypeInfo()->GetTypeName();
}

void OtherTestComponent::DeclareMyMembers(Core::MemberMap&) {}
StringId OtherTestComponent::TypeName() {
  return Core::TypeInfoTraits<OtherTestComponent>::GetTypeInfo()->GetTypeName();
}

// ---- Fixture ------------------------------------------------------------------------------

void GameServicesFixture::SetUp() {
  Journal().clear();
  TestComponent::NextPriority() = 0;
  ASSERT_EQ(Graphics::GraphNodeChunkPool::s_oInstance.Create(), 0);
  ASSERT_EQ(ObjectFactory::CreateInstance(), 0);
  Factory().RegisterComponent<TestComponent>(StringId("Test"));
  Factory().RegisterComponent<DerivedTestComponent>(StringId("Test"));
}

void GameServicesFixture::TearDown() {
  if (!ObjectFactory::IsNull()) {
    EXPECT_EQ(ObjectFactory::DestroyInstance(), 0);
  }
  Graphics::GraphNodeChunkPool::s_oInstance.Destroy();
  EXPECT_TRUE(Actor::s_oActors.empty());
}

Actor* GameServicesFixture::MakeActor(const char* name, Actor* parent, Actor::Type type) {
  return Factory().CreateActor(String(name), parent, false, type);
}

TestComponent* GameServicesFixture::AddComponent(Actor* actor, int priority, const char* label) {
  TestComponent::NextPriority() = priority;
  auto* component = static_cast<TestComponent*>(Factory().CreateComponent(TestComponent::TypeName(), actor, false));
  if (component != nullptr) component->m_sLabel = label;
  return component;
}

std::vector<std::string> Entries(const char* hook) {
  const std::string prefix = std::string(hook) + " ";
  std::vector<std::string> labels;
  for (const std::string& entry : Journal())
    if (entry.compare(0, prefix.size(), prefix) == 0) labels.push_back(entry.substr(prefix.size()));
  return labels;
}

}  // namespace Arvenne::GameServices::Test
