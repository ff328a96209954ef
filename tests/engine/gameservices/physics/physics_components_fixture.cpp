#include "tests/engine/gameservices/physics/physics_components_fixture.h"

#include "engine/gameservices/component_catalogue.h"
#include "engine/reflection/member_makers.h"

QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::PhysicsTest::RecorderComponent,
                          "Arvenne::GameServices::PhysicsTest::RecorderComponent", Arvenne::GameServices::Component)

namespace Arvenne::GameServices::PhysicsTest {

std::vector<std::string>& Journal() {
  static std::vector<std::string> s_aJournal;
  return s_aJournal;
}

namespace {

std::string NameOf(const Actor* actor) { return actor != nullptr ? std::string(actor->GetName().c_str()) : "-"; }

}  // namespace

void RecorderComponent::DeclareMyMembers(Core::MemberMap&) {}

RecorderComponent::RecorderComponent(Actor& owner, CreationDesc& desc) : Component(owner, desc) {
  // Called by a world that lists the component.
  RegisterCallback(E_CALLBACK_BEFORE_PHYSICS_STEP);
  RegisterCallback(E_CALLBACK_AFTER_PHYSICS_STEP);
}

StringId RecorderComponent::TypeName() {
  return Core::TypeInfoTraits<RecorderComponent>::GetTypeInfo()->GetTypeName();
}

void RecorderComponent::OnCollisionPhysics(const CollisionInfo& info) {
  if (m_fnOnPhysics) m_fnOnPhysics();
  Journal().push_back("physics " + m_sLabel + " " + NameOf(info.m_pOtherGameActor) + (info.m_bIsSideA ? " A" : " B"));
}

void RecorderComponent::OnCollisionGameplay(const CollisionInfo& info) {
  if (m_fnOnGameplay) m_fnOnGameplay();
  Journal().push_back("gameplay " + m_sLabel + " " + NameOf(info.m_pOtherGameActor) + (info.m_bIsSideA ? " A" : " B"));
}

void RecorderComponent::OnTriggerPhysics(const TriggerInfo& info) {
  Journal().push_back("trigger-physics " + m_sLabel + " " + NameOf(info.m_pOtherActor) + " " +
                      std::to_string(info.m_uiStatus));
}

void RecorderComponent::OnTriggerGameplay(const TriggerInfo& info) {
  Journal().push_back("trigger-gameplay " + m_sLabel + " " + NameOf(info.m_pOtherActor) + " " +
                      std::to_string(info.m_uiStatus));
}

int RecorderComponent::BeforePhysicsStep(Game::GameContext&) {
  Journal().push_back("world-before " + m_sLabel);
  return 0;
}

int RecorderComponent::AfterPhysicsStep(Game::GameContext&) {
  Journal().push_back("world-after " + m_sLabel);
  return 0;
}

int TestEngine::OnBeforePhysicsStep(Game::GameContext*) {
  const int step = m_iBeforeSteps++;
  if (PhysicsManager* manager = PhysicsManager::GetInstance())
    m_aOnFrequency2.push_back(manager->IsStepOnFrequency(PhysicsManager::E_EVERY_2_STEPS));
  if (m_bJournal) {
    const int current = PhysicsManager::IsNull() ? -1 : PhysicsManager::GetInstance()->GetCurrentPhysicStep();
    Journal().push_back("app-before " + std::to_string(current));
  }
  return step == m_iFailBeforeStep ? 0x10042 : 0;
}

int TestEngine::OnAfterPhysicsStep(Game::GameContext*) {
  if (m_bJournal) Journal().push_back("app-after");
  return 0;
}

std::string AllGroupsTuning() {
  return "for a = 0, 31 do for b = a, 31 do Physic.SetCollisionGroupPair(a, b, true) end end";
}

ScriptedClock::ScriptedClock() {
  m_oClock.Create();
  m_oClock.SetFixedFrameTime(16);
  m_oClock.FrameTick(0.0f, 0.0f);
  m_pPrevious = Core::GetClock();
  Core::SetClock(&m_oClock);
}

ScriptedClock::~ScriptedClock() {
  Core::SetClock(m_pPrevious);
  m_oClock.Destroy();
}

void ScriptedClock::Frame(uint32_t ms) {
  m_oClock.SetFixedFrameTime(ms);
  m_oClock.FrameTick(0.0f, 0.0f);
}

void PhysicsComponentsFixture::Build(bool threaded, bool editor) {
  Journal().clear();
  const std::string tuning = AllGroupsTuning();
  m_oFiles.Add("TUNING:/PHYSIC.LUA", Arvenne::Test::Bytes(tuning.begin(), tuning.end()));
  ASSERT_EQ(Core::LuaScript::CreateGlobalInstance(), 0);
  ASSERT_EQ(Graphics::GraphNodeChunkPool::s_oInstance.Create(), 0);
  m_pClock = new ScriptedClock();
  m_pEngine = new TestEngine();
  m_pContext = new TestContext();
  m_pContext->SetEditor(editor);
  PhysicsManagerDesc desc;
  desc.m_oSceneDesc.m_vGravity = Math::Vector3(0.0f, 0.0f, -9.81f);
  desc.m_bThreaded = threaded;
  ASSERT_EQ(PhysicsManager::CreateInstance(desc), 0);
  ASSERT_EQ(ObjectFactory::CreateInstance(), 0);
  Desc().m_pPhysicsManager = PhysicsManager::GetInstance();
  ComponentCatalogue::RegisterAll(&Factory());
  Factory().RegisterComponent<RecorderComponent>(StringId("Test"));
  m_bBuilt = true;
}

void PhysicsComponentsFixture::Teardown() {
  if (!m_bBuilt) return;
  m_bBuilt = false;
  if (!ObjectFactory::IsNull()) {
    EXPECT_EQ(ObjectFactory::DestroyInstance(), 0);
  }
  if (!PhysicsManager::IsNull()) {
    EXPECT_EQ(PhysicsManager::DestroyInstance(), 0);
  }
  delete m_pContext;
  m_pContext = nullptr;
  delete m_pEngine;
  m_pEngine = nullptr;
  delete m_pClock;
  m_pClock = nullptr;
  Graphics::GraphNodeChunkPool::s_oInstance.Destroy();
  Core::LuaScript::DestroyGlobalInstance();
}

Actor* PhysicsComponentsFixture::MakeActor(const char* name, const Math::Vector3& position, Actor* parent) {
  Actor* actor = Factory().CreateActor(String(name), parent, false, Actor::E_TYPE_CLASSIC);
  if (actor != nullptr) actor->SetPos(position);
  return actor;
}

RecorderComponent* PhysicsComponentsFixture::AddRecorder(Actor* actor, const char* label) {
  auto* recorder = static_cast<RecorderComponent*>(Factory().CreateComponent(RecorderComponent::TypeName(), actor, false));
  if (recorder != nullptr) recorder->m_sLabel = label;
  return recorder;
}

void PhysicsComponentsFixture::Initialise(Actor* actor) {
  for (const Core::StrongPtr<Component>& component : actor->GetComponents())
    component->LoadResources(Desc(), Factory().GetSerializationContext());
  for (Actor* child : actor->GetChildrenList()) {
    for (const Core::StrongPtr<Component>& component : child->GetComponents()) {
      component->LoadResources(Desc(), Factory().GetSerializationContext());
    }
  }
  for (Actor* child : actor->GetChildrenList()) child->PostObjectInit(Desc());
  actor->PostObjectInit(Desc());
}

void PhysicsComponentsFixture::StartActor(Actor* actor) { ASSERT_EQ(actor->Start(), 0); }

Core::GenericStringEnum PhysicsComponentsFixture::TypeOf(int type) {
  return Core::GenericStringEnum(RigidBodyType::GetStart(), RigidBodyType::GetCount(), static_cast<uint32_t>(type));
}

RigidBody* PhysicsComponentsFixture::MakeBox(const char* name, const Math::Vector3& position, const Math::Vector3& size,
                                            int type, const char* recorder) {
  Actor* actor = MakeActor(name, position);
  if (actor == nullptr) return nullptr;
  RigidBody* body = Add<RigidBody>(actor);
  BoxCollider* box = Add<BoxCollider>(actor);
  if (body == nullptr || box == nullptr) return nullptr;
  body->SetType(TypeOf(type));
  box->SetSize(size);
  if (recorder != nullptr) AddRecorder(actor, recorder);
  Initialise(actor);
  EXPECT_EQ(actor->Start(), 0);
  return body;
}

int PhysicsComponentsFixture::Frame(uint32_t ms) {
  m_pClock->Frame(ms);
  Manager().StartSimulateByConstantStep();
  return Manager().WaitSimulateByConstantStep();
}

std::vector<uint32_t> PoseBits(const Math::Matrix34& pose) {
  std::vector<uint32_t> bits(12);
  std::memcpy(bits.data(), pose.m, sizeof(pose.m));
  return bits;
}

}  // namespace Arvenne::GameServices::PhysicsTest
