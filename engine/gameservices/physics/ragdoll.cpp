#include "engine/gameservices/physics/ragdoll.h"

#include "engine/core/log.h"
#include "engine/game/game_context.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/component_catalogue.h"
#include "engine/gameservices/physics/physics_character_controller.h"
#include "engine/gameservices/physics/rigid_body.h"
#include "engine/graphics/graph_node.h"
#include "engine/lua/lpcd.h"
#include "engine/lua/lua_core.h"
#include "engine/memory/memory.h"
#include "engine/physics/actor_group.h"
#include "engine/physics/physics_actor.h"
#include "engine/physics/physics_ragdoll.h"
#include "engine/reflection/member_makers.h"

QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::RagDoll, "Arvenne::GameServices::RagDoll",
                          Arvenne::GameServices::Component)
QV_ENGINE_COMPONENT(Arvenne::GameServices::RagDoll)

namespace Arvenne::GameServices {

namespace {
constexpr float c_fMinimumDrive = 0.0001f;
}  // namespace

void RagDoll::DeclareMyMembers(Core::MemberMap& map) {
  map.Add(Core::MakeOffsetMember("ResourceID", &RagDoll::m_sResourceId));
}

RagDoll::RagDoll(Actor& owner, CreationDesc& desc)
    : Component(owner, desc), m_xRagDoll(QV_NEW(Memory::OT_PhysicsLib) Physics::RagDoll()) {}

RagDoll::~RagDoll() {
  ReleaseTargetGraph();
  m_xRagDoll = nullptr;
}

void RagDoll::RegisterScriptFunction(lua_State* state) {
  LPCD::Register(state, -1, "Start", &RagDoll::ScriptStart);
  LPCD::Register(state, -1, "Stop", &RagDoll::ScriptStop);
  LPCD::Register(state, -1, "IsStarted", &RagDoll::ScriptIsStarted);
  LPCD::Register(state, -1, "SetDrive", &RagDoll::ScriptSetDrive);
}

Physics::RagDoll* RagDoll::GetPhysicsRagDoll() const { return m_xRagDoll.Get(); }

Graphics::GraphNode* RagDoll::GetRootNode() const { return nullptr; }

int RagDoll::PostObjectInit(CreationDesc&) {
  RigidBody* body = GetOwner()->GetComponent<RigidBody>();
  if (body == nullptr) return 0x10000;
  Graphics::GraphNode* target = GetRootNode();
  if (target == nullptr) {
    QV_LOG_WARNING(0, "Arvenne::GameServices::RagDoll::PostObjectInit",
                   "RagDoll : No Target graph was loaded before (or could be accessed by ) the RagDoll component.");
    return 0;
  }
  Physics::FactoryBufferCreateDesc& desc = body->GetFactoryDesc();
  desc.m_xRagDollTarget = Core::WeakPtr<Graphics::GraphNode>(target);
  desc.m_xRagDoll = m_xRagDoll;
  RegisterCallback(E_CALLBACK_MANAGE);
  return 0;
}

int RagDoll::Manage(Game::GameContext& context) {
  if (m_xRagDoll) m_xRagDoll->Update(context.GetLastDeltaTime());
  return 0;
}

void RagDoll::Start(float drive) {
  if (!m_xRagDoll) return;
  OnStart();
  m_xRagDoll->Start(drive, nullptr);
}

void RagDoll::Stop() {
  if (!m_xRagDoll) return;
  m_xRagDoll->Stop();
  OnStop();
}

bool RagDoll::IsStarted() const { return m_xRagDoll && m_xRagDoll->IsSimulationStarted(); }

void RagDoll::SetDrive(float strength) {
  if (!m_xRagDoll) return;
  m_xRagDoll->SetDriveParameters(strength < c_fMinimumDrive ? 0.0f : strength, m_xRagDoll->GetDriveDamping(), false);
}

float RagDoll::GetDriveSpring() const { return m_xRagDoll ? m_xRagDoll->GetDriveSpring() : 0.0f; }

float RagDoll::GetDriveDamping() const { return m_xRagDoll ? m_xRagDoll->GetDriveDamping() : 0.0f; }

// The target graph's resource is not held while meshes do not exist.
void RagDoll::ReleaseTargetGraph() {}

void RagDoll::OnStart() {
  if (auto* controller = GetOwner()->GetComponent<PhysicsCharacterController>()) controller->Disable();
  if (RigidBody* body = GetOwner()->GetComponent<RigidBody>()) {
    for (int i = 0; i < body->GetPhysicActorCount(); ++i) {
      Physics::Actor* actor = body->GetPhysicActor(i);
      actor->Enable();
      actor->RequestSleep(false);
    }
  }
}

int RagDoll::OnStop() {
  if (RigidBody* body = GetOwner()->GetComponent<RigidBody>()) {
    for (int i = 0; i < body->GetPhysicActorCount(); ++i) body->GetPhysicActor(i)->Disable(false);
  }
  if (auto* controller = GetOwner()->GetComponent<PhysicsCharacterController>()) return controller->Enable();
  return 0;
}

}  // namespace Arvenne::GameServices
