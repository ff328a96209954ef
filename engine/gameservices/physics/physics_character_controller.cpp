#include "engine/gameservices/physics/physics_character_controller.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/game/game_context.h"
#include "engine/game/game_context_debug.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/component_catalogue.h"
#include "engine/gameservices/physics/physics_manager.h"
#include "engine/graphics/graph_node.h"
#include "engine/graphics/render_utils.h"
#include "engine/physics/physics_actor.h"
#include "engine/physics/physics_character_controller.h"
#include "engine/physics/physics_factory.h"
#include "engine/reflection/member_makers.h"

QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::PhysicsCharacterController,
                          "Arvenne::GameServices::PhysicsCharacterController", Arvenne::GameServices::Component)
QV_ENGINE_COMPONENT(Arvenne::GameServices::PhysicsCharacterController)

namespace Arvenne::GameServices {

namespace {
constexpr const char* c_szPostObjectInit = "Arvenne::GameServices::PhysicsCharacterController::PostObjectInit";
constexpr float c_fDegreesToRadians = 0.0174532924f;

// The actor's world position as it stands now (its node brought up to date
// with any move made since the last hierarchy update).
Math::Vector3 CurrentWorldPosition(const Actor& actor) {
  Graphics::GraphNode* node = actor.GetNode();
  if (node == nullptr) return actor.GetWorldPos();
  node->Update();
  return node->GetWorldPosition();
}
}  // namespace

float PhysicsCharacterController::F_COLLISION_RESTITUTION = 0.5f;

void PhysicsCharacterController::DeclareMyMembers(Core::MemberMap& map) {
  using Core::MakeOffsetMember;
  using Core::MakePropertyMember;
  map.Add(MakeOffsetMember("CapsuleHeight", &PhysicsCharacterController::m_fCapsuleHeight));
  map.Add(MakeOffsetMember("CapsuleRadius", &PhysicsCharacterController::m_fCapsuleRadius));
  map.Add(MakeOffsetMember("CapsuleVerticalOffset", &PhysicsCharacterController::m_fCapsuleVerticalOffset));
  map.Add(MakeOffsetMember("Mass", &PhysicsCharacterController::m_fMass));
  map.Add(MakeOffsetMember("PushMultiplier", &PhysicsCharacterController::m_fPushMultiplier));
  map.Add(MakeOffsetMember("SlopeTolerance", &PhysicsCharacterController::m_fSlopeTolerance));
  map.Add(MakeOffsetMember("SlopeOffsset", &PhysicsCharacterController::m_fSlopeOffset));
  map.Add(MakeOffsetMember("Gravity", &PhysicsCharacterController::m_vGravity));
  map.Add(MakePropertyMember("CollisionGroup", &PhysicsCharacterController::GetCollisionGroup,
                             &PhysicsCharacterController::SetCollisionGroup));
}

PhysicsCharacterController::PhysicsCharacterController(Actor& owner, CreationDesc& desc) : Component(owner, desc) {}

PhysicsCharacterController::~PhysicsCharacterController() {
  m_pCollisionActor = nullptr;
  m_xController = nullptr;
}

Physics::CharacterController* PhysicsCharacterController::GetPhysicCharacterController() const {
  return m_xController.Get();
}

Graphics::GraphNode* PhysicsCharacterController::GetRootNode() const { return nullptr; }

void PhysicsCharacterController::SetCollisionGroup(const int& group) {
  m_iCollisionGroup = group;
  if (m_pCollisionActor != nullptr) m_pCollisionActor->SetCollisionGroup(group);
}

int PhysicsCharacterController::PostObjectInit(CreationDesc& desc) {
  PhysicsManager* manager = desc.m_pPhysicsManager;
  if (manager == nullptr) {
    QV_LOG_ERROR(0, c_szPostObjectInit,
                 "Cannot use the PhysicsCharacterController because the PhysicsManager cannot be found");
    return 0x10000;
  }
  if (manager->GetScene() == nullptr) {
    QV_LOG_ERROR(0, c_szPostObjectInit,
                 "Cannot use the PhysicsCharacterController because there is no default physics scene");
    return 0x10000;
  }
  Actor* owner = GetOwner();
  Physics::CapsuleControllerDesc capsule;
  capsule.m_pScene = manager->GetScene();
  capsule.m_pOwner = owner->GetNode();
  capsule.m_xEngine = manager->GetEngine();
  capsule.m_vPosition = CurrentWorldPosition(*owner);
  capsule.m_vPosition.z += m_fCapsuleRadius;
  capsule.m_fSlopeLimit = std::cos(m_fSlopeOffset * c_fDegreesToRadians);
  capsule.m_fStepOffset = m_fSlopeTolerance;
  capsule.m_iCollisionGroup = m_iCollisionGroup;
  capsule.m_fRadius = m_fCapsuleRadius;
  capsule.m_fHeight = m_fCapsuleHeight - 2.0f * m_fCapsuleRadius;
  // A capsule shorter than its two caps has no cylinder; the simulator would
  // refuse a negative one.
  if (!(capsule.m_fHeight >= 0.0f)) {
    QV_LOG_WARNING(0, c_szPostObjectInit,
                   "CapsuleHeight %.2f is below twice the CapsuleRadius %.2f: the capsule gets no cylinder",
                   double(m_fCapsuleHeight), double(m_fCapsuleRadius));
    capsule.m_fHeight = 0.0f;
  }
  if (const int result = Physics::PhysicsFactory::CreateCharacterController(capsule, m_xController); result != 0) {
    return result;
  }
  m_pCollisionActor = m_xController->GetCharacterActor();
  if (m_pCollisionActor != nullptr) m_pCollisionActor->SetUserData(owner);
  if (m_fMass == 0.0f) {
    QV_LOG_WARNING(0, c_szPostObjectInit,
                   "using a PhysicsCharacterController with a mass of 0 is useless. Consider removing it from the "
                   "game actor to save some computing.");
  }
  if (m_pCollisionActor != nullptr) {
    if (!std::isfinite(m_fMass) || m_fMass < 0.0f) {
      QV_LOG_WARNING(0, c_szPostObjectInit, "Mass %f of a PhysicsCharacterController is not a mass: not applied",
                     double(m_fMass));
    } else {
      m_pCollisionActor->SetMass(m_fMass);
    }
  }
  m_fFinalPushMultiplier = 0.0f;
  if (!m_bDisabled) {
    m_bDisabled = true;
    m_xController->SetEnabled(false);
  }
  RegisterCallback(E_CALLBACK_MANAGE);
  RegisterCallback(E_CALLBACK_RENDER_DEBUG);
  RegisterCallback(E_CALLBACK_POST_UPDATE);
  return 0;
}

int PhysicsCharacterController::Start(Game::GameContext&) { return Enable(); }

int PhysicsCharacterController::Stop(Game::GameContext&) { return Disable(); }

int PhysicsCharacterController::Enable() {
  if (!m_bDisabled) return 0;
  if (m_xController) m_xController->SetEnabled(true);
  m_bDisabled = false;
  m_vLastTranslation = Math::Vector3(0.0f, 0.0f, 0.0f);
  if (m_xController) m_xController->SetPosition(CurrentWorldPosition(*GetOwner()));
  return 0;
}

int PhysicsCharacterController::Disable() {
  if (m_bDisabled) return 0;
  m_bDisabled = true;
  if (m_xController) m_xController->SetEnabled(false);
  return 0;
}

int PhysicsCharacterController::Manage(Game::GameContext& context) {
  if (m_bDisabled) {
    m_fFinalPushMultiplier = 0.0f;
  } else if (m_pCollisionActor != nullptr && !context.IsScriptPause()) {
    m_fFinalPushMultiplier = m_fPushMultiplier * m_fMass * F_COLLISION_RESTITUTION / 60.0f;
  }
  return 0;
}

int PhysicsCharacterController::PostUpdate(Game::GameContext&) {
  if (m_xController && m_pCollisionActor != nullptr) {
    m_pCollisionActor->EnableDebugRender(Actor::IsEditorMode() && GetOwner()->IsSelected());
  }
  return 0;
}

int PhysicsCharacterController::RenderDebug(Game::GameContext& context) {
  const Game::GameContextDebug* debug = context.GetDebugContext();
  Graphics::RenderUtils* utils = Graphics::GetRenderUtils();
  if (debug == nullptr || !debug->m_bShowMass || utils == nullptr) return 0;
  utils->Printf3D(CurrentWorldPosition(*GetOwner()), Graphics::Color(1.0f, 0.7f, 0.6f, 1.0f), 1.0f,
                  "%.2f Kg (chara controller)", double(m_fMass));
  return 0;
}

void PhysicsCharacterController::OnTeleport(const Math::Matrix34& matrix) { TeleportTo(matrix.GetTranslation()); }

void PhysicsCharacterController::Move(const Math::Vector3& displacement) {
  const Game::GameContext* context = Game::GameContext::GetInstance();
  const float dt = context != nullptr ? context->GetLastDeltaTime() : 0.0f;
  const Math::Vector3 wanted = displacement + m_vGravity * dt;
  Graphics::GraphNode* node = GetOwner()->GetNode();
  if (node == nullptr) return;
  const Math::Vector3 start = CurrentWorldPosition(*GetOwner());
  Math::Vector3 end;
  if (ComputeMove(start, wanted, end)) node->SetWorldPosition(end);
}

bool PhysicsCharacterController::ComputeMove(const Math::Vector3& start, const Math::Vector3& displacement,
                                             Math::Vector3& end) {
  m_pCollideActor = nullptr;
  end = start;
  if (!m_xController) return false;
  Math::Vector3 current;
  m_xController->GetPosition(current);
  uint32_t flags = 0;
  m_xController->Move(start + displacement - current, flags);
  m_xController->GetPosition(end);
  m_bOnGround = (flags & Physics::CharacterController::E_COLLISION_DOWN) != 0;
  if (const Physics::Actor* touched = m_xController->GetCollideActor()) {
    m_pCollideActor = static_cast<Actor*>(touched->GetUserData());
  }
  return end.x != start.x || end.y != start.y || end.z != start.z;
}

void PhysicsCharacterController::TeleportTo(const Math::Vector3& position) {
  m_vLastTranslation = Math::Vector3(0.0f, 0.0f, 0.0f);
  if (m_xController) m_xController->SetPosition(position);
}

void PhysicsCharacterController::UpdateCharacterPositionBeforeCollidingWithTheWorld(const Math::Vector3& position,
                                                                                     float deltaTime) {
  if (m_pCollisionActor == nullptr || m_bDisabled) return;
  if (deltaTime != 0.0f) {
    m_vLastTranslation = (position - m_pCollisionActor->GetWorldPositionDirectly()) * (1.0f / deltaTime);
  } else {
    m_vLastTranslation = Math::Vector3(0.0f, 0.0f, 0.0f);
  }
  if (m_vLastTranslation == Math::Vector3(0.0f, 0.0f, 0.0f)) return;
  m_pCollisionActor->MoveWorldPositionDirectly(position);
}

}  // namespace Arvenne::GameServices
