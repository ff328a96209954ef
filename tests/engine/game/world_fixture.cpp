#include "tests/engine/game/world_fixture.h"

#include <bit>
#include <chrono>
#include <thread>

#include "engine/core/tasks/task_scheduler.h"
#include "engine/gameservices/component_work_list.h"
#include "engine/graphics/graph_node_chunk_pool.h"

QV_DEFINE_MEMBER_REGISTRY(Arvenne::Game::WorldTest::HookComponent, "Arvenne::Game::WorldTest::HookComponent",
                          Arvenne::GameServices::Component)
QV_DEFINE_MEMBER_REGISTRY(Arvenne::Game::WorldTest::OtherHookComponent,
                          "Arvenne::Game::WorldTest::OtherHookComponent", Arvenne::Game::WorldTest::HookComponent)

QV_DEFINE_MEMBER_REGISTRY(Arvenne::Game::WorldTest::BesidePeersComponent,
                          "Arvenne::Game::WorldTest::BesidePeersComponent", Arvenne::Game::WorldTest::HookComponent)

namespace Arvenne::Game::WorldTest {

using GameServices::Actor;
using GameServices::Component;

std::vector<std::string>& Journal() {
  static std::vector<std::string> s_aJournal;
  return s_aJournal;
}

std::vector<std::string> Entries(const char* hook) {
  const std::string prefix = std::string(hook) + " ";
  std::vector<std::string> labels;
  for (const std::string& entry : Journal())
    if (entry.compare(0, prefix.size(), prefix) == 0) labels.push_back(entry.substr(prefix.size()));
  return labels;
}

// ---- HookComponent --------------------------------------------------------------------------------

void HookComponent::DeclareMyMembers(Core::MemberMap&) {}
void OtherHookComponent::DeclareMyMembers(Core::MemberMap&) {}
void BesidePeersComponent::DeclareMyMembers(Core::MemberMap&) {}

std::atomic<uint64_t>& BesidePeersComponent::Threads() {
  static std::atomic<uint64_t> s_uiThreads{0};
  return s_uiThreads;
}

std::atomic<bool>& BesidePeersComponent::WaitForSecondThread() {
  static std::atomic<bool> s_bWait{false};
  return s_bWait;
}

int BesidePeersComponent::BeforePhysicsStep(GameContext&) {
  m_iCalls.fetch_add(1);
  m_uiJournalSize = Journal().size();
  const uint32_t thread = enki::TaskScheduler::GetThreadIndex();
  Threads().fetch_or(uint64_t(1) << (thread & 63u));
  for (int i = 0; i < 4000 && WaitForSecondThread().load() && std::popcount(Threads().load()) < 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return m_iResult;
}

HookComponent::HookComponent(Actor& owner, GameServices::CreationDesc& desc) : Component(owner, desc) {
  m_iPriority = static_cast<int16_t>(NextPriority());
}

int& HookComponent::NextPriority() {
  static int s_iPriority = 0;
  return s_iPriority;
}

int HookComponent::Hook(const char* name, const std::function<void()>& action) {
  Journal().push_back(std::string(name) + " " + m_sLabel);
  if (action) action();
  return m_iResult;
}

int HookComponent::StartIterative(GameContext&, bool& done) {
  Journal().push_back("start " + m_sLabel);
  done = ++m_iStartCalls >= m_iIterativeCalls;
  return m_iResult;
}

int HookComponent::StopIterative(GameContext&, bool& done) {
  Journal().push_back("stop " + m_sLabel);
  done = ++m_iStopCalls >= m_iIterativeCalls;
  return m_iResult;
}

int HookComponent::UpdateTillReady(GameContext&, float& progress, bool& ready) {
  Journal().push_back("ready " + m_sLabel);
  ++m_iReadinessCalls;
  progress = m_fProgress;
  ready = m_iReadyAfter >= 0 && m_iReadinessCalls > m_iReadyAfter;
  return m_iResult;
}

// ---- Fixture ----------------------------------------------------------------------------------------

void WorldFixture::SetUp() {
  Journal().clear();
  HookComponent::NextPriority() = 0;
  ASSERT_EQ(Graphics::GraphNodeChunkPool::s_oInstance.Create(), 0);
  ASSERT_EQ(GameServices::ObjectFactory::CreateInstance(), 0);
  Factory().RegisterComponent<HookComponent>(StringId("Test"));
  Factory().RegisterComponent<OtherHookComponent>(StringId("Test"));
  Factory().RegisterComponent<BesidePeersComponent>(StringId("Test"));
  m_pWorld = new World();
  m_oEngine.SetWorld(m_pWorld);
}

void WorldFixture::TearDown() {
  // Components leave the world as the factory frees them.
  if (!GameServices::ObjectFactory::IsNull()) {
    EXPECT_EQ(GameServices::ObjectFactory::DestroyInstance(), 0);
  }
  for (int type = 0; type < World::c_iCallbackTypeCount; ++type) EXPECT_TRUE(m_pWorld->GetCallbackList(type).empty());
  m_oEngine.SetWorld(nullptr);
  delete m_pWorld;
  Graphics::GraphNodeChunkPool::s_oInstance.Destroy();
  EXPECT_TRUE(Actor::s_oActors.empty());
}

Actor* WorldFixture::MakeActor(const char* name, Actor* parent, Actor::Type type) {
  return Factory().CreateActor(String(name), parent, false, type);
}

void WorldFixture::MakeActive(Component* component) {
  GameServices::ComponentWorkList unused;
  component->GetOwner()->StartRecursive(&unused, false);
  component->SetComponentState(Component::E_STATE_READY);
}

void WorldFixture::Register(std::initializer_list<Component*> components) {
  GetWorld().Start();
  for (Component* component : components) GetWorld().RegisterCallbacks(component);
  GetWorld().OnManage(&m_oContext);
  Journal().clear();
}

}  // namespace Arvenne::Game::WorldTest
