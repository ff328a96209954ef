#include "engine/gameservices/physics/rigid_body.h"

#include "engine/core/log.h"
#include "engine/gameservices/component_catalogue.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/physics/physics_manager.h"
#include "engine/gameservices/physics/shape_collider.h"
#include "engine/graphics/graph_node.h"
#include "engine/lua/lua_script.h"
#include "engine/physics/actor_group.h"
#include "engine/physics/owner_node.h"
#include "engine/physics/physics_actor.h"
#include "engine/physics/physics_factory.h"
#include "engine/physics/physics_material.h"
#include "engine/physics/physics_ragdoll.h"
#include "engine/reflection/member_makers.h"

QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::RigidBody, "Arvenne::GameServices::RigidBody",
                          Arvenne::GameServices::Component)
QV_ENGINE_COMPONENT(Arvenne::GameServices::RigidBody)

namespace Arvenne::GameServices {

namespace {

constexpr const char* c_szFile = "engine/gameservices/physics/rigid_body";
// The reflection flag the body's simulation properties carry.
constexpr uint32_t c_uiSimulationMemberFlag = 512;

bool IsEditor() { return Actor::IsEditorMode(); }

bool IsEngineReady() {
  const Game::GameEngine* engine = Game::GameEngine::GetInstance();
  return engine == nullptr || engine->GetMainState() == Game::GameEngine::E_STATE_READY;
}

}  // namespace

void RigidBody::DeclareMyMembers(Core::MemberMap& map) {
  using Core::MakeOffsetMember;
  using Core::MakePropertyMember;
  map.Add(MakePropertyMember("Mass", &RigidBody::GetMass, &RigidBody::SetMass, c_uiSimulationMemberFlag));
  map.Add(MakePropertyMember("LinearDamping", &RigidBody::GetLinearDamping, &RigidBody::SetLinearDamping,
                             c_uiSimulationMemberFlag));
  map.Add(MakePropertyMember("AngularDamping", &RigidBody::GetAngularDamping, &RigidBody::SetAngularDamping,
                             c_uiSimulationMemberFlag));
  map.Add(MakePropertyMember("PositionIterationCount", &RigidBody::GetSolverPositionIterationCount,
                             &RigidBody::SetSolverPositionIterationCount));
  map.Add(MakePropertyMember("VelocityIterationCount", &RigidBody::GetSolverVelocityIterationCount,
                             &RigidBody::SetSolverVelocityIterationCount));
  map.Add(MakePropertyMember("MaxAngularVelocity", &RigidBody::GetMaxAngularVelocity,
                             &RigidBody::SetMaxAngularVelocity, c_uiSimulationMemberFlag));
  map.Add(MakePropertyMember("SleepLinearVelocity", &RigidBody::GetSleepLinearVelocity,
                             &RigidBody::SetSleepLinearVelocity));
  map.Add(MakePropertyMember("SleepAngularVelocity", &RigidBody::GetSleepAngularVelocity,
                             &RigidBody::SetSleepAngularVelocity));
  map.Add(MakePropertyMember("Type", &RigidBody::GetType, &RigidBody::SetType));
  map.Add(MakePropertyMember("CollisionGroup", &RigidBody::GetCollisionGroup, &RigidBody::SetCollisionGroup));
  map.Add(MakePropertyMember("DisableCollision", &RigidBody::GetDisableCollision, &RigidBody::SetDisableCollision));
  map.Add(MakePropertyMember("DisableGravity", &RigidBody::GetDisableGravity, &RigidBody::SetDisableGravity));
  map.Add(MakePropertyMember("DrawGizmo", &RigidBody::GetDrawGizmo, &RigidBody::SetDrawGizmo));
  map.Add(MakePropertyMember("CenterOfMassOffset", &RigidBody::GetCenterOfMassOffset,
                             &RigidBody::SetCenterOfMassOffset, c_uiSimulationMemberFlag));
  map.Add(MakePropertyMember("Physics Material", &RigidBody::GetMaterial, &RigidBody::SetMaterial));
  map.Add(MakeOffsetMember("StartSleep", &RigidBody::m_bStartSleep));
  map.Add(MakeOffsetMember("Exclude from pathfind", &RigidBody::m_bExcludeFromPathfind));
}

int RigidBody::RegisterSubTypes(bool) {
  // Scripts see the tables once there is a script host to publish them on.
  if (!Core::LuaScript::IsNull()) {
    RigidBodyType::LuaRegister();
    FrictionCombinedMode::LuaRegister();
  }
  Graphics::RegisterPhysicalMaterialProperties();
  return 0;
}

RigidBody::RigidBody(Actor& owner, CreationDesc& desc)
    : Component(owner, desc),
      m_pPhysicsManager(desc.m_pPhysicsManager),
      m_oType(RigidBodyType::GetStart(), RigidBodyType::GetCount(), 0) {
  m_iPriority = 3;
  m_pActorGroup = QV_NEW(Memory::OT_PhysicsLib) Physics::ActorGroup();
  m_oFactoryDesc.m_pActorGroup = m_pActorGroup;
  m_oFactoryDesc.m_fScale = 1.0f;
  m_oFactoryDesc.m_iCollisionGroupOverride = m_iCollisionGroup;
  m_oFactoryDesc.m_bKeepShapeDescs = true;
  m_oFactoryDesc.m_uiFlags = 0;
}

RigidBody::~RigidBody() {
  DestroyPhysicActor();
  delete m_pActorGroup;
  m_pActorGroup = nullptr;
  m_oFactoryDesc.m_pActorGroup = nullptr;
}

// ---- lifecycle -------------------------------------------------------------------------------

void RigidBody::LoadResources(CreationDesc& desc, Core::SerializationContext& context) {
  if (desc.m_pPhysicsManager == nullptr || desc.m_pPhysicsManager->GetScene() == nullptr) return;
  m_oFactoryDesc.m_pScene = desc.m_pPhysicsManager->GetScene();
  Physics::ActorGroupDesc groupDesc;
  groupDesc.m_pScene = m_oFactoryDesc.m_pScene;
  if (m_pActorGroup->Create(groupDesc) != 0) return;
  SetCollisionGroup(m_iCollisionGroup);
  Component::LoadResources(desc, context);
}

int RigidBody::PostObjectInit(CreationDesc&) {
  if (m_pPhysicsManager == nullptr) return 0x10000;
  m_bInitialised = true;
  if (!IsEditor()) return 0;
  if (IsEngineReady()) InstanciatePhysicActor();
  RegisterCallback(E_CALLBACK_DRAW_GIZMO);
  RegisterCallback(E_CALLBACK_POST_UPDATE);
  return 0;
}

int RigidBody::Start(Game::GameContext&) {
  if (const int result = InstanciatePhysicActor(); result != 0) return result;
  for (Physics::Actor* actor : *m_pActorGroup) {
    actor->Enable();
    if (actor->IsDynamic()) actor->RequestSleep(m_bStartSleep);
  }
  for (Physics::Actor* actor : *m_pActorGroup)
    actor->SetActorFlag(Physics::Actor::E_ACTOR_FLAG_COLLISION_DISABLED, m_bDisableCollision);
  if (!IsStatic()) {
    for (Physics::Actor* actor : *m_pActorGroup) actor->SetBodyFlag(Physics::Body::E_DISABLE_GRAVITY, m_bDisableGravity);
    for (Physics::Actor* actor : *m_pActorGroup)
      actor->SetBodyFlag(Physics::Body::E_DISABLE_SIMULATION, m_bDisableSimulation);
  }
  return 0;
}

int RigidBody::Stop(Game::GameContext&) {
  DestroyPhysicActor();
  return 0;
}

bool RigidBody::ShouldOwnerBeDynamic() const { return GetTypeValue() != E_TYPE_STATIC; }

int RigidBody::DrawGizmo(const Graphics::ViewContext&) {
  // Drawing comes with the gizmo manager; the names follow the selection.
  const bool selected = GetOwner() != nullptr && GetOwner()->IsSelected();
  for (Physics::Actor* actor : *m_pActorGroup) actor->EnableDebugRenderName(selected);
  return 0;
}

// ---- building the actors ---------------------------------------------------------------------

ShapeCollider* RigidBody::FindCollider(const Actor* actor) {
  if (actor == nullptr) return nullptr;
  return static_cast<ShapeCollider*>(actor->GetComponentIntern(Core::TypeInfoTraits<ShapeCollider>::GetTypeInfo()));
}

int RigidBody::FillShapeDesc(Actor* actor, Physics::ActorDesc& desc) {
  if (actor == nullptr) return 0;
  for (Actor* child : actor->GetChildrenList()) {
    if (child == nullptr || child->GetComponent<RigidBody>() != nullptr) continue;
    if (ShapeCollider* collider = FindCollider(child)) {
      collider->SetBody(this);
      if (const int result = collider->AddShapeDesc(m_oFactoryDesc, desc); result != 0) return result;
    }
    if (const int result = FillShapeDesc(child, desc); result != 0) return result;
  }
  return 0;
}

void RigidBody::CleanAfterActorCreation(Actor* actor) {
  if (actor == nullptr) return;
  for (Actor* child : actor->GetChildrenList()) {
    if (child == nullptr || child->GetComponent<RigidBody>() != nullptr) continue;
    if (ShapeCollider* collider = FindCollider(child)) collider->CleanAfterActorCreation();
    CleanAfterActorCreation(child);
  }
}

int RigidBody::InstanciatePhysicActor() {
  if (!m_bInitialised) return 0;
  DestroyPhysicActor();
  Actor* owner = GetOwner();
  Graphics::GraphNode* node = owner != nullptr ? owner->GetNode() : nullptr;

  Physics::ActorDesc desc;
  desc.m_pOwner = node;
  desc.m_pScene = m_pPhysicsManager != nullptr ? m_pPhysicsManager->GetScene() : nullptr;
  if (node != nullptr) {
    node->Update();
    desc.m_xGlobalPose = Math::Matrix44(Physics::OwnerWorldMatrix(*node));
  }
  Physics::BodyDesc body;
  if (!IsStatic()) {
    body.m_fMass = m_fMass;
    body.m_vCenterOfMass = Math::Vector3(0.0f, 0.0f, 0.0f);
    body.m_fLinearDamping = m_fLinearDamping;
    body.m_fAngularDamping = m_fAngularDamping;
    body.m_fMaxAngularVelocity = m_fMaxAngularVelocity;
    body.m_fSleepLinearVelocity = m_fSleepLinearVelocity;
    body.m_fSleepAngularVelocity = m_fSleepAngularVelocity;
    body.m_iSolverPositionIterationCount = m_iPositionIterationCount;
    body.m_iSolverVelocityIterationCount = m_iVelocityIterationCount;
    body.m_uiFlags = GetTypeValue() == E_TYPE_KINEMATIC ? Physics::BodyDesc::E_FLAG_KINEMATIC : 0u;
    desc.m_pBodyDesc = &body;
  }
  desc.m_bExclude = m_bExcludeFromPathfind;

  ShapeCollider* ownCollider = FindCollider(owner);
  if (ownCollider != nullptr) {
    ownCollider->SetBody(this);
    if (const int result = ownCollider->AddShapeDesc(m_oFactoryDesc, desc); result != 0) {
      Physics::PhysicsFactory::EraseShapeDesc();
      return result;
    }
  }
  if (const int result = FillShapeDesc(owner, desc); result != 0) {
    Physics::PhysicsFactory::EraseShapeDesc();
    return result;
  }
  if (!desc.m_aShapeDescs.empty()) {
    Physics::Actor* actor = Physics::PhysicsFactory::CreateActor(desc);
    if (actor == nullptr) {
      Physics::PhysicsFactory::EraseShapeDesc();
      QV_LOG_ERROR(Core::LOG_PHYSIC, "Arvenne::GameServices::RigidBody::InstanciatePhysicActor",
                   "Fail to create Physics Actor of %s", owner != nullptr ? owner->GetName().c_str() : "");
      return 0x10000;
    }
    m_pActorGroup->AddActor(*actor);
  }
  Physics::PhysicsFactory::EraseShapeDesc();
  if (ownCollider != nullptr) ownCollider->CleanAfterActorCreation();
  CleanAfterActorCreation(owner);

  Physics::Material* material = GetMaterialPtr();
  for (Physics::Actor* actor : *m_pActorGroup) {
    actor->SetUserData(owner);
    if (!IsStatic() && !HasRagDoll()) actor->SetCenterOfMassOffset(m_vCenterOfMassOffset);
    if (material != nullptr) actor->SetMaterial(material);
  }
  if (!IsEditor()) {
    for (Physics::Actor* actor : *m_pActorGroup) actor->Disable(false);
  }
  return 0;
}

void RigidBody::DestroyPhysicActor() {
  if (m_pActorGroup != nullptr) m_pActorGroup->DestroyActors();
  if (HasRagDoll()) m_oFactoryDesc.m_xRagDoll->ClearActors();
}

Physics::Actor* RigidBody::GetPhysicActor(int index) const {
  if (m_pActorGroup == nullptr || index < 0 || index >= m_pActorGroup->GetActorCount()) return nullptr;
  return (*m_pActorGroup)[index];
}

int RigidBody::GetPhysicActorCount() const { return m_pActorGroup != nullptr ? m_pActorGroup->GetActorCount() : 0; }

Physics::Shape* RigidBody::GetPhysicShape(int actorIndex, int shapeIndex) const {
  Physics::Actor* actor = GetPhysicActor(actorIndex);
  if (actor == nullptr || shapeIndex < 0 || shapeIndex >= actor->ShapeCount()) return nullptr;
  return actor->GetShape(static_cast<uint32_t>(shapeIndex));
}

Physics::Material* RigidBody::GetMaterialPtr() const {
  const Graphics::PhysicalMaterialHolder& holder = m_oMaterial.GetResource();
  return holder.IsNull() ? nullptr : holder->Get();
}

// ---- properties ------------------------------------------------------------------------------

int RigidBody::GetTypeValue() const {
  const Core::StringEnumerator* entry = m_oType.GetEnumerator();
  // An index without an entry counts as a body that may move.
  return entry != nullptr ? entry->m_iValue : -1;
}

void RigidBody::SetMass(const float& mass) {
  m_fMass = mass;
  if (IsStatic() || HasRagDoll()) return;
  for (Physics::Actor* actor : *m_pActorGroup) actor->SetMass(mass);
}

void RigidBody::SetLinearDamping(const float& damping) {
  m_fLinearDamping = damping;
  if (IsStatic()) return;
  for (Physics::Actor* actor : *m_pActorGroup) actor->SetLinearDamping(damping);
}

void RigidBody::SetAngularDamping(const float& damping) {
  m_fAngularDamping = damping;
  if (IsStatic()) return;
  for (Physics::Actor* actor : *m_pActorGroup) actor->SetAngularDamping(damping);
}

void RigidBody::SetMaxAngularVelocity(const float& velocity) {
  m_fMaxAngularVelocity = velocity;
  if (IsStatic()) return;
  for (Physics::Actor* actor : *m_pActorGroup) actor->SetMaxAngularVelocity(velocity);
}

void RigidBody::SetSleepLinearVelocity(const float& velocity) {
  m_fSleepLinearVelocity = velocity;
  if (IsStatic()) return;
  for (Physics::Actor* actor : *m_pActorGroup) actor->SetSleepLinearVelocity(velocity);
}

void RigidBody::SetSleepAngularVelocity(const float& velocity) {
  m_fSleepAngularVelocity = velocity;
  if (IsStatic()) return;
  for (Physics::Actor* actor : *m_pActorGroup) actor->SetSleepAngularVelocity(velocity);
}

void RigidBody::SetSolverVelocityIterationCount(const int& count) {
  m_iVelocityIterationCount = count;
  if (IsStatic()) return;
  for (Physics::Actor* actor : *m_pActorGroup)
    actor->SetSolverIterationCount(static_cast<uint32_t>(m_iPositionIterationCount), static_cast<uint32_t>(count));
}

void RigidBody::SetSolverPositionIterationCount(const int& count) {
  m_iPositionIterationCount = count;
  if (IsStatic() || m_pActorGroup->GetActorCount() == 0) return;
  UpdatePhysicActorValues();
}

void RigidBody::SetCenterOfMassOffset(const Math::Vector3& offset) {
  m_vCenterOfMassOffset = offset;
  if (IsStatic() || HasRagDoll()) return;
  for (Physics::Actor* actor : *m_pActorGroup) actor->SetCenterOfMassOffset(offset);
}

void RigidBody::SetDisableCollision(const bool& disable) {
  m_bDisableCollision = disable;
  for (Physics::Actor* actor : *m_pActorGroup)
    actor->SetActorFlag(Physics::Actor::E_ACTOR_FLAG_COLLISION_DISABLED, disable);
}

void RigidBody::SetDisableGravity(const bool& disable) {
  m_bDisableGravity = disable;
  if (IsStatic()) return;
  for (Physics::Actor* actor : *m_pActorGroup) actor->SetBodyFlag(Physics::Body::E_DISABLE_GRAVITY, disable);
}

void RigidBody::SetDisableSimulation(const bool& disable) {
  m_bDisableSimulation = disable;
  if (IsStatic()) return;
  for (Physics::Actor* actor : *m_pActorGroup) actor->SetBodyFlag(Physics::Body::E_DISABLE_SIMULATION, disable);
}

void RigidBody::SetCollisionGroup(const int& group) {
  m_iCollisionGroup = group;
  m_oFactoryDesc.m_iCollisionGroupOverride = group;
  for (Physics::Actor* actor : *m_pActorGroup) actor->SetCollisionGroup(group);
}

void RigidBody::SetMaterial(const Graphics::PhysicalMaterialWrapper& material) {
  // The previous holder goes as the new one is taken.
  m_oMaterial = material;
  Graphics::DeserializePhysicalMaterial(m_oMaterial.GetResource(), m_oMaterial.GetPath());
  Physics::Material* held = GetMaterialPtr();
  if (held == nullptr) return;
  for (Physics::Actor* actor : *m_pActorGroup) actor->SetMaterial(held);
}

void RigidBody::SetType(const Core::GenericStringEnum& type) {
  const int oldType = GetTypeValue();
  m_oType.SetIndex(type.GetIndex());
  const int newType = GetTypeValue();
  if (oldType == E_TYPE_STATIC && newType != E_TYPE_STATIC) {
    InstanciatePhysicActor();
  } else if (newType == E_TYPE_STATIC && oldType != E_TYPE_STATIC) {
    InstanciatePhysicActor();
  } else if (newType != E_TYPE_STATIC) {
    for (Physics::Actor* actor : *m_pActorGroup)
      actor->SetBodyFlag(Physics::Body::E_KINEMATIC, newType == E_TYPE_KINEMATIC);
  }
  UpdatePhysicActorValues();
}

void RigidBody::UpdatePhysicActorValues() {
  Physics::Material* material = GetMaterialPtr();
  for (Physics::Actor* actor : *m_pActorGroup) {
    if (actor == nullptr) continue;
    actor->SetActorFlag(Physics::Actor::E_ACTOR_FLAG_COLLISION_DISABLED, m_bDisableCollision);
    actor->SetBodyFlag(Physics::Body::E_DISABLE_GRAVITY, m_bDisableGravity);
    actor->SetCollisionGroup(m_iCollisionGroup);
    if (material != nullptr) actor->SetMaterial(material);
    if (GetTypeValue() != E_TYPE_DYNAMIC) continue;
    if (m_fMass > 0.0f) actor->SetMass(m_fMass);
    if (m_fLinearDamping > 0.0f) actor->SetLinearDamping(m_fLinearDamping);
    if (m_fAngularDamping > 0.0f) actor->SetAngularDamping(m_fAngularDamping);
    if (m_fMaxAngularVelocity > 0.0f) actor->SetMaxAngularVelocity(m_fMaxAngularVelocity);
    if (m_iPositionIterationCount > 0 && m_iVelocityIterationCount > 0)
      actor->SetSolverIterationCount(static_cast<uint32_t>(m_iPositionIterationCount),
                                     static_cast<uint32_t>(m_iVelocityIterationCount));
    actor->SetCenterOfMassOffset(m_vCenterOfMassOffset);
  }
}

// ---- debug drawing ---------------------------------------------------------------------------

bool RigidBody::IsSelected(const Actor* actor) const {
  if (actor == nullptr || !IsEditor()) return false;
  if (actor->IsSelected()) return true;
  for (const Actor* child : actor->GetChildrenList()) {
    if (child == nullptr || child->GetComponent<RigidBody>() != nullptr) continue;
    if (IsSelected(child)) return true;
  }
  return false;
}

void RigidBody::UpdateDebugRender(bool show) {
  // Without the debug context's physics switch, the body's own choice.
  if (GetOwner() != nullptr && GetOwner()->GetComponent(StringId("Arvenne::GameServices::RenderEntity")) != nullptr)
    show = IsSelected(GetOwner()) || m_bForceDrawGizmo;
  for (Physics::Actor* actor : *m_pActorGroup) actor->EnableDebugRender(show);
}

}  // namespace Arvenne::GameServices
