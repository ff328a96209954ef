#include "engine/gameservices/physics/breakable_rigid_body.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"
#include "engine/game/game_context.h"
#include "engine/game/game_context_debug.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/component_catalogue.h"
#include "engine/gameservices/physics/physics_manager.h"
#include "engine/gameservices/physics/shape_collider.h"
#include "engine/graphics/graph_node.h"
#include "engine/graphics/render_utils.h"
#include "engine/math/geometry.h"
#include "engine/physics/actor_group.h"
#include "engine/physics/physics_actor.h"
#include "engine/physics/physics_factory.h"
#include "engine/physics/physics_material.h"
#include "engine/physics/physics_ragdoll.h"
#include "engine/physics/physics_scene.h"
#include "engine/physics/physics_shape.h"
#include "engine/reflection/member_makers.h"
#include "engine/resource/resource_loader.h"

QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::BreakableRigidBody, "Arvenne::GameServices::BreakableRigidBody",
                          Arvenne::GameServices::Component)
QV_ENGINE_COMPONENT(Arvenne::GameServices::BreakableRigidBody)

namespace Arvenne::GameServices {

using Math::Matrix34;
using Math::Vector3;

namespace {

constexpr const char* c_szCreate = "Arvenne::GameServices::BreakableRigidBody::CreatePhysicActors";

// The role suffixes of the collision bodies, compared without case.
bool EndsWith(const String& name, const char* suffix) {
  const size_t length = std::char_traits<char>::length(suffix);
  if (name.size() < length) return false;
  const char* tail = name.c_str() + name.size() - length;
  for (size_t i = 0; i < length; ++i) {
    if (std::tolower(static_cast<unsigned char>(tail[i])) != std::tolower(static_cast<unsigned char>(suffix[i])))
      return false;
  }
  return true;
}

String NodeName(const Graphics::GraphNode* node) {
  return node != nullptr && node->GetName() != nullptr ? String(node->GetName()) : String();
}

Graphics::GraphNode* FindChild(Graphics::GraphNode* node, const char* name) {
  if (node == nullptr) return nullptr;
  for (Graphics::GraphNode* child = node->GetChildNode(); child != nullptr; child = child->GetNextSiblingNode()) {
    if (child->GetName() != nullptr && std::strcmp(child->GetName(), name) == 0) return child;
  }
  return nullptr;
}

void EnterScene(Physics::Actor& actor, Physics::Scene* scene) {
  if (scene != nullptr && actor.GetScene() == nullptr) actor.AddToScene(*scene);
}

void LeaveScene(Physics::Actor& actor) {
  if (Physics::Scene* scene = actor.GetScene()) actor.RemoveFromScene(*scene);
}

void Settle(Physics::Actor* actor) {
  if (actor == nullptr) return;
  actor->SetLinearVelocity(Vector3(0.0f, 0.0f, 0.0f));
  actor->SetAngularVelocity(Vector3(0.0f, 0.0f, 0.0f));
  actor->RequestSleep(true);
}

}  // namespace

// ---- kept state -------------------------------------------------------------------------

void BreakableBodyState::Capture(const Physics::Actor& actor) {
  m_bSleeping = actor.IsSleeping();
  m_bValid = true;
  m_vLinearVelocity = actor.GetLinearVelocity();
  m_vAngularVelocity = actor.GetAngularVelocity();
  m_mWorld = actor.GetWorldMatrixDirectly();
  m_sName = actor.GetName();
  if (m_vLinearVelocity.LengthSquare() < 1.0f && m_vAngularVelocity.LengthSquare() < 1.0f) {
    m_bSleeping = true;
    m_vLinearVelocity = m_vAngularVelocity = Vector3(0.0f, 0.0f, 0.0f);
  }
}

bool BreakableBodyState::IsMoving() const {
  if (m_bSleeping) return false;
  return m_vLinearVelocity.LengthSquare() > 0.1f || m_vAngularVelocity.LengthSquare() > 0.1f;
}

// ---- properties -------------------------------------------------------------------------

void BreakableRigidBody::DeclareMyMembers(Core::MemberMap& map) {
  using Core::MakeOffsetMember;
  using Core::MakePropertyMember;
  map.Add(MakePropertyMember("Physics Material", &BreakableRigidBody::GetMaterial, &BreakableRigidBody::SetMaterial));
  map.Add(MakePropertyMember("DrawGizmo", &BreakableRigidBody::GetDrawGizmo, &BreakableRigidBody::SetDrawGizmo));
  map.Add(MakePropertyMember("LinearDamping", &BreakableRigidBody::GetLinearDamping,
                             &BreakableRigidBody::SetLinearDamping));
  map.Add(MakePropertyMember("AngularDamping", &BreakableRigidBody::GetAngularDamping,
                             &BreakableRigidBody::SetAngularDamping));
  map.Add(MakeOffsetMember("Mass", &BreakableRigidBody::m_fMass));
  map.Add(MakeOffsetMember("Child Mass", &BreakableRigidBody::m_fChildMass));
  map.Add(MakeOffsetMember("BreakForce", &BreakableRigidBody::m_fBreakForce));
  map.Add(MakeOffsetMember("Use Inter-collision", &BreakableRigidBody::m_bUseInterCollision));
  map.Add(MakeOffsetMember("Sound Event", &BreakableRigidBody::m_sSoundEvent));
}

BreakableRigidBody::BreakableRigidBody(Actor& owner, CreationDesc& desc) : Component(owner, desc) {
  m_iPriority = 100;
  m_pActorGroup = QV_NEW(Memory::OT_PhysicsLib) Physics::ActorGroup();
  m_oFactoryDesc.m_pActorGroup = m_pActorGroup;
  m_oFactoryDesc.m_iCollisionGroupOverride = m_iCollisionGroup;
}

BreakableRigidBody::~BreakableRigidBody() {
  DestroyPhysics();
  delete m_pActorGroup;
  m_pActorGroup = nullptr;
  m_oFactoryDesc.m_pActorGroup = nullptr;
}

void BreakableRigidBody::SetMaterial(const Graphics::PhysicalMaterialWrapper& material) {
  m_oMaterial = material;
  Graphics::DeserializePhysicalMaterial(m_oMaterial.GetResource(), m_oMaterial.GetPath());
}

Physics::Material* BreakableRigidBody::GetMaterialPtr() const {
  const Graphics::PhysicalMaterialHolder& holder = m_oMaterial.GetResource();
  return holder.IsNull() ? nullptr : holder->Get();
}

void BreakableRigidBody::SetLinearDamping(const float& damping) {
  m_fLinearDamping = damping;
  if (m_pIntactActor != nullptr && damping >= 0.0f) m_pIntactActor->SetLinearDamping(damping);
}

void BreakableRigidBody::SetAngularDamping(const float& damping) {
  m_fAngularDamping = damping;
  if (m_pIntactActor != nullptr && damping >= 0.0f) m_pIntactActor->SetAngularDamping(damping);
}

Physics::Scene* BreakableRigidBody::GetScene() const {
  const PhysicsManager* manager = PhysicsManager::GetInstance();
  return manager != nullptr ? manager->GetScene() : nullptr;
}

Matrix34& BreakableRigidBody::RestPose(int index) {
  while (m_aRestPoses.size() <= index) m_aRestPoses.push_back(Math::M_MATRIX34_IDENTITY);
  return m_aRestPoses[index];
}

// ---- building ---------------------------------------------------------------------------

int BreakableRigidBody::PostObjectInit(CreationDesc&) {
  String path;
  m_bHasMesh = MeshCollider::FindRenderEntity(*GetOwner(), path) != nullptr && !path.empty();
  if (!m_bHasMesh) return 0x10000;
  if (m_bUseInterCollision) m_iCollisionGroup = c_iInterCollisionGroup;
  m_oFactoryDesc.m_iCollisionGroupOverride = m_iCollisionGroup;
  RegisterCallback(E_CALLBACK_DRAW_GIZMO);
  if (Actor::IsEditorMode()) RegisterCallback(E_CALLBACK_POST_UPDATE);
  return CreatePhysicActors();
}

int BreakableRigidBody::CreatePhysicActors() {
  DestroyPhysics();
  String path;
  Graphics::GraphNode* root = MeshCollider::FindRenderEntity(*GetOwner(), path);
  if (root == nullptr || path.empty()) return 0;
  if (!(m_fMass >= 1.0f)) m_fMass = 1.0f;
  if (!(m_fChildMass >= 1.0f)) m_fChildMass = 1.0f;
  Physics::Scene* scene = GetScene();
  Physics::ActorGroupDesc groupDesc;
  groupDesc.m_pScene = scene;
  if (const int result = m_pActorGroup->Create(groupDesc); result != 0) return result;

  Actor* owner = GetOwner();
  Graphics::GraphNode* ownerNode = owner->GetNode();
  Physics::BodyDesc body;
  body.m_fMass = m_fChildMass;
  body.m_vCenterOfMass = Vector3(0.0f, 0.0f, 0.0f);
  body.m_fLinearDamping = 0.0f;
  body.m_fAngularDamping = 0.05f;
  Physics::ActorDesc actorDesc;
  actorDesc.m_pBodyDesc = &body;
  actorDesc.m_pOwner = ownerNode;
  if (ownerNode != nullptr) {
    ownerNode->Update();
    actorDesc.m_xGlobalPose = Math::Matrix44(ownerNode->GetWorldMatrix());
  }

  const Physics::Q3DBuffer* geometry = nullptr;
  const Physics::QSIBuffer* parameters = nullptr;
  if (!MeshCollider::FindSceneInstance(Core::IResourceLoader::NormalizeResourceID(path), geometry, parameters)) {
    return 0x10000;
  }
  m_oFactoryDesc.m_pRootNode = root;
  m_oFactoryDesc.m_pScene = nullptr;  // built out of the scene; Start puts them in
  m_oFactoryDesc.m_iCollisionGroupOverride = m_iCollisionGroup;
  m_oFactoryDesc.m_bKeepShapeDescs = true;
  const int created = Physics::PhysicsFactory::CreateFromBuffers(*geometry, *parameters, m_oFactoryDesc, &actorDesc,
                                                                 ownerNode);
  if (created != 0) {
    Physics::PhysicsFactory::EraseShapeDesc();
    return created;
  }
  if (ownerNode != nullptr) Graphics::GraphNode::UpdateHierarchy(ownerNode);
  const String fullPath = owner->GetName();
  if (m_pActorGroup->GetActorCount() == 0) {
    QV_LOG_ERROR(0, c_szCreate, "Breakable %s using a malformed QSI ( only one collision mesh ) : %s", path.c_str(),
                 fullPath.c_str());
  }
  const Physics::Q3DBuffer::ActorArray& bodies = geometry->GetActors();
  for (int i = 0; i < m_pActorGroup->GetActorCount(); ++i) {
    Physics::Actor* actor = (*m_pActorGroup)[i];
    const String name = i < bodies.size() ? bodies[i].m_sNodeName : NodeName(actor->GetOwner());
    const bool isDamage = EndsWith(name, "_DAMAGE");
    if (EndsWith(name, "_OK")) {
      m_pIntactActor = actor;
      actor->SetMass(m_fMass);
    } else {
      if (isDamage && m_pIntactActor != nullptr) {
        // A piece that stays in place holds the intact body still.
        m_pIntactActor->SetBodyFlag(Physics::Body::E_KINEMATIC, true);
        m_pIntactActor->SetContactReportFlags(0);
      }
      actor->SetMass(m_fChildMass);
    }
    InitializeActor(*actor, isDamage || EndsWith(name, "_STATIC"));
  }
  Physics::PhysicsFactory::EraseShapeDesc();
  m_oFactoryDesc.m_pScene = scene;
  if (m_pActorGroup->GetActorCount() > 0 && m_pIntactActor == nullptr) {
    QV_LOG_ERROR(0, c_szCreate, "BreakableRigidBody %s doesnt have _OK node", fullPath.c_str());
  }
  if (m_pIntactActor != nullptr) {
    if (m_fLinearDamping >= 0.0f) m_pIntactActor->SetLinearDamping(m_fLinearDamping);
    if (m_fAngularDamping >= 0.0f) m_pIntactActor->SetAngularDamping(m_fAngularDamping);
  }
  return 0;
}

void BreakableRigidBody::InitializeActor(Physics::Actor& actor, bool isStatic) {
  const Matrix34& world = GetOwner()->GetWorldMatrix();
  const Vector3 scale(world.GetVector(0).Length(), world.GetVector(1).Length(), world.GetVector(2).Length());
  if (Graphics::GraphNode* center = FindChild(actor.GetOwner(), "Center_Mass")) {
    actor.SetCenterOfMassOffset(center->GetLocalMatrix().GetTranslation() * scale);
  }
  actor.SetUserData(GetOwner());
  actor.SetBodyFlag(Physics::Body::E_KINEMATIC, isStatic);
  actor.SetContactReportFlags(isStatic ? 0u : 2u);
  if (Physics::Material* material = GetMaterialPtr()) actor.SetMaterial(material);
  // Shapes follow the owner's scale, in the order of the positions' axes.
  for (Physics::Shape* shape : actor.GetShapes()) {
    shape->SetLocalPosition(shape->GetLocalPosition() * scale);
    shape->SetLocalScale(scale);
  }
}

void BreakableRigidBody::DestroyPhysics() {
  if (m_pActorGroup != nullptr) m_pActorGroup->DestroyActors();
  m_pIntactActor = nullptr;
  m_pIntactNode = m_pIntactParent = nullptr;
  m_aBreakActors.clear();
  m_aRigidActors.clear();
  m_aStaticActors.clear();
  m_mIntactRestPose = Math::M_MATRIX34_IDENTITY;
}

// ---- start and stop ---------------------------------------------------------------------

int BreakableRigidBody::SetupPhysicActors() {
  Graphics::GraphNode* ownerNode = GetOwner()->GetNode();
  if (ownerNode != nullptr) Graphics::GraphNode::UpdateHierarchy(ownerNode);
  m_aBreakActors.clear();
  m_aRigidActors.clear();
  m_aStaticActors.clear();
  const auto restore = [this](int index, Graphics::GraphNode* node) {
    if (m_bRecordRestPoses) {
      RestPose(index) = node->GetLocalMatrix();
    } else {
      node->SetLocalMatrix(RestPose(index));
      node->EnableFlag(Graphics::E_GRAPHNODE_FLAG_MOVED);
    }
  };
  for (int i = 0; i < m_pActorGroup->GetActorCount(); ++i) {
    Physics::Actor* actor = (*m_pActorGroup)[i];
    Graphics::GraphNode* node = actor->GetOwner();
    if (node == nullptr) continue;
    const String name = NodeName(node);
    if (EndsWith(name, "_DAMAGE") || EndsWith(name, "_BREAK")) {
      m_aBreakActors.push_back({actor, node, EndsWith(name, "_DAMAGE"), node->GetParentNode()});
      restore(i, node);
    } else if (EndsWith(name, "_RIGID")) {
      m_aRigidActors.push_back({actor, node});
      restore(i, node);
    } else if (EndsWith(name, "_OK")) {
      m_pIntactNode = node;
      m_pIntactParent = node->GetParentNode();
      if (m_bRecordRestPoses) RestPose(i) = node->GetLocalMatrix();
      node->SetLocalMatrix(RestPose(i));
      m_mIntactRestPose = RestPose(i);
      m_mBreakPose = m_mIntactRestPose;
    } else if (EndsWith(name, "_STATIC")) {
      m_aStaticActors.push_back({actor, node});
      if (m_bRecordRestPoses) {
        RestPose(i) = node->GetLocalMatrix();
      } else {
        node->SetLocalMatrix(RestPose(i));
      }
    }
  }
  if (ownerNode != nullptr) Graphics::GraphNode::UpdateHierarchy(ownerNode);
  if (m_bRecordRestPoses) {
    m_aBreakStates.resize(m_aBreakActors.size());
    m_aRigidStates.resize(m_aRigidActors.size());
    ClearSavedState();
  }
  return 0;
}

void BreakableRigidBody::RestoreBody(Physics::Actor& actor, Graphics::GraphNode* node, BreakableBodyState& state) {
  // The ray is cast before the body enters the scene, so that it finds what
  // lies below the body and not the body itself.
  if (actor.GetScene() != nullptr) LeaveScene(actor);
  if (state.IsMoving()) {
    // A body that was still moving is put down on what lies below it.
    Physics::Scene* scene = GetScene();
    Physics::RaycastHit hit;
    const Math::Ray ray(state.m_mWorld.GetTranslation(), Vector3(0.0f, 0.0f, -1.0f), 1000.0f);
    if (scene != nullptr && scene->RaycastNearest(hit, ray, Physics::E_ALL_SHAPES, 0xFFFFFFFFu, 0xFFFFFFFFu)) {
      state.m_bSleeping = true;
      state.m_vLinearVelocity = state.m_vAngularVelocity = Vector3(0.0f, 0.0f, 0.0f);
      state.m_mWorld.SetTranslation(hit.m_vPosition);
    }
  }
  if (node != nullptr) node->SetWorldMatrix(state.m_mWorld);
  actor.SetWorldMatrixDirectly(state.m_mWorld, false);
  EnterScene(actor, GetScene());
  actor.SetLinearVelocity(state.m_vLinearVelocity);
  actor.SetAngularVelocity(state.m_vAngularVelocity);
  actor.Enable();
  actor.RequestSleep(state.m_bSleeping);
}

int BreakableRigidBody::Start(Game::GameContext& context) {
  if (const int result = SetupPhysicActors(); result != 0) return result;
  m_bRecordRestPoses = false;
  m_bBroken = false;
  Physics::Scene* scene = GetScene();
  // A body enters where its node stands (put back at its rest pose above).
  const auto enterAsleep = [scene](Physics::Actor* actor) {
    if (Graphics::GraphNode* node = actor->GetOwner()) actor->SetWorldMatrixDirectly(node->GetWorldMatrix(), false);
    EnterScene(*actor, scene);
    actor->Enable();
    actor->RequestSleep(true);
  };
  if (context.IsEditor()) {
    if (m_pIntactActor != nullptr && m_pIntactNode != nullptr) enterAsleep(m_pIntactActor);
  } else if (m_bResetPending || !m_bKeepState || !m_bSavedPresent) {
    if (m_pIntactActor != nullptr) enterAsleep(m_pIntactActor);
    for (const NodeActor& rigid : m_aRigidActors) {
      if (rigid.pNode != nullptr) enterAsleep(rigid.pActor);
    }
  } else {
    if (m_bSavedBroken) {
      for (int j = 0; j < m_aBreakActors.size() && j < m_aBreakStates.size(); ++j) {
        if (m_aBreakActors[j].pNode == nullptr || !m_aBreakStates[j].m_bValid) continue;
        RestoreBody(*m_aBreakActors[j].pActor, m_aBreakActors[j].pNode, m_aBreakStates[j]);
      }
      m_bBroken = true;
    } else if (m_xIntactState.m_bValid && m_pIntactActor != nullptr) {
      RestoreBody(*m_pIntactActor, m_pIntactNode, m_xIntactState);
    }
    for (int j = 0; j < m_aRigidActors.size() && j < m_aRigidStates.size(); ++j) {
      if (m_aRigidActors[j].pNode == nullptr || !m_aRigidStates[j].m_bValid) continue;
      RestoreBody(*m_aRigidActors[j].pActor, m_aRigidActors[j].pNode, m_aRigidStates[j]);
    }
    ClearSavedState();
  }
  if (!context.IsEditor()) {
    for (const NodeActor& fixed : m_aStaticActors) {
      if (fixed.pNode != nullptr) enterAsleep(fixed.pActor);
    }
  }
  m_bResetPending = false;
  return 0;
}

int BreakableRigidBody::Stop(Game::GameContext&) {
  if (!Actor::IsEditorMode() && m_pIntactActor != nullptr && !m_bResetPending && m_bKeepState) {
    m_bSavedBroken = m_bBroken;
    m_bSavedPresent = true;
    if (m_bBroken) {
      m_aBreakStates.resize(m_aBreakActors.size());
      for (int j = 0; j < m_aBreakActors.size(); ++j) {
        if (m_aBreakActors[j].pActor->GetScene() != nullptr) m_aBreakStates[j].Capture(*m_aBreakActors[j].pActor);
      }
    } else {
      m_xIntactState.Capture(*m_pIntactActor);
    }
    m_aRigidStates.resize(m_aRigidActors.size());
    for (int j = 0; j < m_aRigidActors.size(); ++j) m_aRigidStates[j].Capture(*m_aRigidActors[j].pActor);
  }
  if (m_pIntactActor != nullptr) LeaveScene(*m_pIntactActor);
  for (Physics::Actor* actor : *m_pActorGroup) LeaveScene(*actor);
  m_aStaticActors.clear();
  m_aRigidActors.clear();
  m_aBreakActors.clear();
  m_pIntactNode = m_pIntactParent = nullptr;
  return 0;
}

// ---- breaking ---------------------------------------------------------------------------

void BreakableRigidBody::OnCollisionGameplay(const CollisionInfo& info) {
  const Actor* owner = GetOwner();
  if (owner == nullptr || !owner->IsStarted() || m_bBroken || info.m_uiFlags != 2u) return;
  if (info.m_iPointCount <= 0 || info.m_pPoints == nullptr) return;
  if (info.m_pOtherGameActor == nullptr || info.m_pOtherGameActor == owner) return;
  // Only the first point's impulse counts.
  if (info.m_pPoints[0].m_fImpulse > m_fBreakForce) Break();
}

void BreakableRigidBody::Break() {
  if (m_bBroken || m_aBreakActors.empty()) return;
  Matrix34 basis = Math::M_MATRIX34_IDENTITY;
  if (m_pIntactActor != nullptr) {
    Matrix34 inverseRest = m_mBreakPose;
    inverseRest.InverseTRS();
    basis = m_pIntactActor->GetWorldMatrixDirectly() * inverseRest;
    m_mBreakPose = basis;
    m_pIntactActor->Disable(false);
    LeaveScene(*m_pIntactActor);
  }
  Physics::Scene* scene = GetScene();
  for (const BreakActor& piece : m_aBreakActors) {
    EnterScene(*piece.pActor, scene);
    const Matrix34 world = basis * piece.pNode->GetLocalMatrix();
    piece.pNode->SetWorldMatrix(world);
    piece.pActor->SetWorldMatrixDirectly(world, true);
    piece.pActor->Enable();
    piece.pActor->RequestSleep(false);
  }
  m_bBroken = true;
  // Break sounds wait for the audio driver ("Sound Event" empty or "None"
  // plays nothing in any case).
}

void BreakableRigidBody::Sleep() {
  if (m_bBroken) {
    for (const BreakActor& piece : m_aBreakActors) Settle(piece.pActor);
  } else {
    Settle(m_pIntactActor);
  }
  for (const NodeActor& rigid : m_aRigidActors) Settle(rigid.pActor);
}

void BreakableRigidBody::ClearSavedState() {
  m_bSavedPresent = false;
  m_bSavedBroken = false;
  m_xIntactState.m_bValid = false;
  for (BreakableBodyState& state : m_aBreakStates) state.m_bValid = false;
  for (BreakableBodyState& state : m_aRigidStates) state.m_bValid = false;
}

int BreakableRigidBody::ResetSave() {
  ClearSavedState();
  return 0;
}

int BreakableRigidBody::Repair() {
  ClearSavedState();
  Actor* owner = GetOwner();
  if (!owner->IsStarted()) return 0;
  m_bResetPending = true;
  int result = owner->Stop();
  const int started = owner->Start();
  return result != 0 ? result : started;
}

int BreakableRigidBody::Reset() {
  ClearSavedState();
  m_bResetPending = true;
  Actor* owner = GetOwner();
  int result = 0;
  if (owner->IsStarted()) {
    if (!m_bBroken && m_pIntactActor != nullptr) {
      const Vector3 rest = (owner->GetWorldMatrix() * m_mIntactRestPose).GetTranslation();
      if ((m_pIntactActor->GetWorldPositionDirectly() - rest).LengthSquare() < 0.1f) {
        if (!m_bAtom) m_bResetPending = false;
        return 0;
      }
    }
    result = owner->Stop();
  } else if (m_bAtom) {
    return 0;
  }
  const int started = owner->Start();
  return result != 0 ? result : started;
}

// ---- debug ------------------------------------------------------------------------------

bool BreakableRigidBody::IsSelected(const Actor* actor) const {
  return Actor::IsEditorMode() && actor != nullptr && actor->IsSelected();
}

void BreakableRigidBody::UpdateDebugRender(bool) {
  // Without render entities (the mesh is drawn by nobody yet) the body's
  // shapes are not drawn on selection.
  if (m_pIntactActor != nullptr) m_pIntactActor->EnableDebugRender(false);
}

int BreakableRigidBody::DrawGizmo(const Graphics::ViewContext&) {
  const Game::GameContext* context = Game::GameContext::GetInstance();
  const Game::GameContextDebug* debug = context != nullptr ? context->GetDebugContext() : nullptr;
  if (debug == nullptr || !debug->m_bDrawGizmo || m_pIntactActor == nullptr) return 0;
  const bool selected = IsSelected(GetOwner());
  m_pIntactActor->EnableDebugRender(selected);
  Graphics::RenderUtils* utils = Graphics::GetRenderUtils();
  if (selected && m_pIntactActor->IsDynamic() && utils != nullptr) {
    utils->AddFillSphere(Math::Sphere(m_pIntactActor->GetWorldCenterOfMass(), 0.15f), Core::O_WHITE, false);
  }
  return 0;
}

}  // namespace Arvenne::GameServices
