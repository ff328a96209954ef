#include "racing/vehicle/vehicle.h"

#include <algorithm>
#include <cmath>

#include "engine/core/events/core_event_manager.h"
#include "engine/core/events/event.h"
#include "engine/core/log.h"
#include "engine/core/string_functions.h"
#include "engine/game/game_context.h"
#include "engine/game/network_manager.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/object_factory.h"
#include "engine/gameservices/physics/physics_manager.h"
#include "engine/gameservices/physics/rigid_body.h"
#include "engine/graphics/graph_node.h"
#include "engine/graphics/scene_graph.h"
#include "engine/math/geometry.h"
#include "engine/math/transform.h"
#include "engine/physics/physics_actor.h"
#include "engine/physics/physics_factory.h"
#include "engine/physics/physics_query.h"
#include "engine/physics/physics_scene.h"
#include "engine/physics/physics_shape.h"
#include "engine/reflection/member_makers.h"
#include "racing/controls/controller.h"
#include "racing/controls/input_filter.h"
#include "racing/race/race.h"
#include "racing/race/race_stats.h"
#include "racing/registration/racing_components.h"
#include "racing/track/track_manager.h"
#include "racing/vehicle/physic_wheel.h"
#include "racing/vehicle/tyre_force_model.h"
#include "racing/vehicle/vehicle_carac.h"
#include "racing/vehicle/vehicle_enums.h"
#include "racing/vehicle/vehicle_sdk.h"
#include "racing/vehicle/world_physic.h"
#include "racing/vehicledrive/vehicle_drive4w.h"

QV_DEFINE_MEMBER_REGISTRY(Arvenne::Racing::Tz5Vehicle, "Tz5Vehicle", Arvenne::GameServices::Component)
QV_RACING_COMPONENT(Arvenne::Racing::Tz5Vehicle)

namespace Arvenne::Racing {

int Tz5Vehicle::s_iGhostCollisionGroup = 0;

namespace {

using Math::Quaternion;
using Math::Vector3;

constexpr float c_fPi = 3.14159265358979f;
constexpr float c_fRaceClockLimit = 10.0f;
// Ground probes for a respawn: from 3 m above the pose, 30 m down, static
// ground of the cars' ground group only.
constexpr float c_fProbeLift = 3.0f;
constexpr float c_fProbeLength = 30.0f;
constexpr uint32_t c_uiProbeGroupMask = 64;
// A surface the car must not be placed on (water, a pit): probed again
// further back along the pose.
constexpr uint32_t c_uiRetryMaterialMask = 32;

// While the game leaves its components alone (the editor edits the level).
bool IsSuspended() { return GameServices::Actor::IsEditorMode(); }

bool UseSceneLock() {
  return GameServices::g_bUseMultiThreadAI.load() || GameServices::g_bUseMultiThreadVehiclePhysic.load();
}

const char* NameOf(const GameServices::Actor* actor) { return actor != nullptr ? actor->GetName().c_str() : ""; }

}  // namespace

// ---- registration ----------------------------------------------------------------------------

const Core::EventDef& Tz5Vehicle::GetStateChangedEvent() {
  static const Core::EventDef s_evVehicleStateChanged("VehicleStateChanged", "ibp");
  return s_evVehicleStateChanged;
}

void Tz5Vehicle::DeclareMyMembers(Core::MemberMap& map) {
  using V = Tz5Vehicle;
  map.Add(Core::MakeOffsetMember("Usual handicap", &V::m_fUsualHandicap));
  map.Add(Core::MakePropertyMember("Control", &V::GetControlProperty, &V::SetControlProperty));
  map.Add(Core::MakeOffsetMember("Drift Style", &V::m_oDriftStyle));
  map.Add(Core::MakeOffsetMember("Motor Life", &V::m_fInitialMotorLife));
  map.Add(Core::MakeOffsetMember("PhysicBox Offset", &V::m_vPhysicBoxOffset));
  map.Add(Core::MakeOffsetMember("PhysicBox Dimemsion", &V::m_vPhysicBoxDimension));
  map.Add(Core::MakeOffsetMember("Radius Sphere Respawn", &V::m_fRespawnRadius));
  map.Add(Core::MakePropertyMember("Pad steering ref", &V::GetPadSteeringRefs, &V::SetPadSteeringRefs));
  map.Add(Core::MakePropertyMember("Steering ref", &V::GetSteeringRefs, &V::SetSteeringRefs));
}

Tz5Vehicle::Tz5Vehicle(GameServices::Actor& owner, GameServices::CreationDesc& desc)
    : Component(owner, desc),
      m_oControl(Tz5ControlType::GetStart(), Tz5ControlType::GetCount(), E_CONTROL_HUMAN),
      m_oDriftStyle(Tz5DriftStyle::GetStart(), Tz5DriftStyle::GetCount(), E_DRIFT_NONE),
      m_pOwnerNode(owner.GetNode()),
      m_iOwnCollisionGroup(s_iGhostCollisionGroup) {
  m_iPriority = 5;
}

Tz5Vehicle::~Tz5Vehicle() {
  DestroyPhysicBox();
  if (m_xPhysicBoxNode) m_xPhysicBoxNode->Unlink();
  m_xPhysicBoxNode = nullptr;
}

void Tz5Vehicle::SetDisplayName(const char16_t* name) { m_sDisplayName = name != nullptr ? name : u""; }

// ---- lifecycle --------------------------------------------------------------------------------

int Tz5Vehicle::PostObjectInit(GameServices::CreationDesc& desc) {
  if (const int result = Component::PostObjectInit(desc); result != 0) return result;
  RegisterCallback(E_CALLBACK_MANAGE);
  RegisterCallback(E_CALLBACK_POST_UPDATE);
  RegisterCallback(E_CALLBACK_SHIFT);
  RegisterCallback(E_CALLBACK_BEFORE_PHYSICS_STEP);
  RegisterCallback(E_CALLBACK_AFTER_PHYSICS_STEP);
  GameServices::Actor* owner = GetOwner();
  m_pRaceStats = owner->GetComponent<Tz5VehicleRaceStats>();
  m_pCarac = owner->GetComponent<Tz5VehicleCarac>();
  m_pSDK = owner->GetComponent<TZ5VehicleSDK>();
  m_pRigidBody = owner->GetComponent<GameServices::RigidBody>();
  m_pVirtualController = owner->GetComponent<Tz5VirtualController>();
  m_pHumanController = owner->GetComponent<Tz5HumanController>();
  if (m_pRigidBody == nullptr) {
    QV_LOG_ERROR(Core::LOG_COMMON, "Tz5Vehicle::PostObjectInit", "Vehicle %s has no RigidBody", NameOf(owner));
    return 0x10000;
  }
  return 0;
}

int Tz5Vehicle::Start(Game::GameContext& context) {
  if (const int result = Component::Start(context); result != 0) return result;
  if (IsSuspended()) return 0;
  // Cars are drawn through their Mesh component, which this build has not:
  // the car starts without one.
  QV_LOG_INFO(Core::LOG_COMMON, "Tz5Vehicle::Start", "Vehicle %s starts without a mesh", NameOf(GetOwner()));
  if (m_bCreatePhysicBox) {
    GameServices::ObjectFactory* factory = GameServices::ObjectFactory::GetInstance();
    if (factory != nullptr) {
      if (const int result = CreatePhysicBox(factory->GetCreationDesc()); result != 0) return result;
    }
  }
  SetState(E_STATE_ON_TRACK, true);
  m_vLastWorldPosition = GetOwner()->GetWorldPos();
  m_fMotorLife = m_fInitialMotorLife;
  return 0;
}

int Tz5Vehicle::Stop(Game::GameContext& context) {
  if (const int result = Component::Stop(context); result != 0) return result;
  DestroyPhysicBox();
  // No player registry in this build: a car is never a registered local player.
  m_uiLocalPlayer = c_uiNoLocalPlayer;
  return 0;
}

int Tz5Vehicle::Manage(Game::GameContext& context) {
  if (IsSuspended()) return 0;
  const float frameTime = context.GetLastDeltaTime();
  if (!m_abStates[E_STATE_TIMERS_SUSPENDED]) {
    if (!(frameTime > 0.0f)) return 0;
    UpdateGhostCollision();
    if (m_abStates[E_STATE_ON_TRACK]) OnTrackManage();
    if (m_abStates[E_STATE_RECOVERY]) UpdateRecoveryTimer(frameTime);
    m_abStates[E_STATE_TELEPORTED] = false;
  }
  const int result = IsRaceFinishedFlagSet() ? OnRaceFinishedManage() : OnRaceRunningManage(frameTime);
  if (result != 0) return result;
  UpdateWheelSurfaces();
  return 0;
}

int Tz5Vehicle::PostUpdate(Game::GameContext&) {
  m_vLastWorldPosition = GetOwner()->GetWorldPos();
  return 0;
}

int Tz5Vehicle::OnShift(Game::GameContext&, const Math::Vector3& shift) {
  m_vLastWorldPosition -= shift;
  m_vRespawnPosition -= shift;
  return 0;
}

int Tz5Vehicle::BeforePhysicsStep(Game::GameContext&) {
  MirrorPhysicBox();
  return 0;
}

int Tz5Vehicle::AfterPhysicsStep(Game::GameContext&) { return 0; }

// ---- physic box ---------------------------------------------------------------------------------

Physics::Actor* Tz5Vehicle::GetBodyActor() const {
  return m_pRigidBody != nullptr ? m_pRigidBody->GetPhysicActor(0) : nullptr;
}

int Tz5Vehicle::CreatePhysicBox(GameServices::CreationDesc& desc) {
  if (m_pPhysicBoxActor != nullptr) return 0;
  GameServices::PhysicsManager* manager =
      m_pRigidBody != nullptr && m_pRigidBody->GetPhysicsManager() != nullptr ? m_pRigidBody->GetPhysicsManager()
                                                                              : desc.m_pPhysicsManager;
  Physics::Scene* scene = manager != nullptr ? manager->GetScene() : nullptr;
  if (scene == nullptr) {
    QV_LOG_ERROR(Core::LOG_PHYSIC, "Tz5Vehicle::CreatePhysicBox", "Vehicle %s: no physics scene for its physic box",
                 NameOf(GetOwner()));
    return 0x10000;
  }
  const Math::Matrix34& world = GetOwner()->GetWorldMatrix();
  if (!m_xPhysicBoxNode) {
    const String name = Sprintf("xTz5VehiclePhysicBox_%s", ConvertWideCharToASCII(m_sDisplayName).c_str());
    m_xPhysicBoxNode = QV_NEW(Memory::OT_GraphNode) Graphics::GraphNode(true);
    m_xPhysicBoxNode->SetName(StringId(name));
    if (desc.m_pMainScene != nullptr) m_xPhysicBoxNode->LinkToNode(desc.m_pMainScene);
    m_xPhysicBoxNode->SetLocalMatrix(world);
  }

  Physics::BodyDesc body;
  body.m_fMass = 200.0f;
  body.m_fLinearDamping = 0.0f;
  body.m_fAngularDamping = 0.0f;
  body.m_fMaxAngularVelocity = m_pRigidBody->GetMaxAngularVelocity();
  body.m_iSolverPositionIterationCount = m_pRigidBody->GetSolverPositionIterationCount();
  body.m_iSolverVelocityIterationCount = m_pRigidBody->GetSolverVelocityIterationCount();
  body.m_uiFlags = 1u | Physics::BodyDesc::E_FLAG_DISABLE_GRAVITY;

  Physics::ShapeDesc shape;
  shape.m_uiKind = Physics::Shape::E_BOX;
  shape.m_vBoxSize = Vector3(1.0f, 1.0f, 1.0f);
  if (Physics::Material* material = m_pRigidBody->GetMaterialPtr()) shape.m_aMaterials.push_back(material);
  // The box mirrors the car's body every step: were it to collide, it would
  // push its own car (and anything near it).
  shape.m_uiFlags = Physics::Shape::E_SCENE_QUERY | Physics::Shape::E_VISUALIZATION;

  Physics::ActorDesc actor;
  actor.m_pOwner = m_xPhysicBoxNode.Get();
  actor.m_pScene = scene;
  actor.m_pBodyDesc = &body;
  actor.m_xGlobalPose = Math::Matrix44(world);
  actor.m_aShapeDescs.push_back(&shape);
  actor.m_iActorFlags = Physics::ActorDesc::E_FLAG_COLLISION_DISABLED;
  actor.m_pUserData = GetOwner();
  m_pPhysicBoxActor = Physics::PhysicsFactory::CreateActor(actor);
  if (m_pPhysicBoxActor == nullptr) {
    QV_LOG_ERROR(Core::LOG_PHYSIC, "Tz5Vehicle::CreatePhysicBox", "Vehicle %s: its physic box could not be created",
                 NameOf(GetOwner()));
    return 0x10000;
  }
  m_pPhysicBoxActor->Enable();
  return 0;
}

void Tz5Vehicle::DestroyPhysicBox() {
  if (m_pPhysicBoxActor == nullptr) return;
  Physics::PhysicsFactory::DestroyActor(m_pPhysicBoxActor);
  m_pPhysicBoxActor = nullptr;
}

void Tz5Vehicle::MirrorPhysicBox() {
  Physics::Actor* body = GetBodyActor();
  if (m_pPhysicBoxActor == nullptr || body == nullptr) return;
  Physics::PhysicsSceneLock lock(body->GetScene(), Physics::Write, false);
  if (UseSceneLock()) lock.Lock();
  m_pPhysicBoxActor->SetAngularVelocity(body->GetAngularVelocity());
  m_pPhysicBoxActor->SetLinearVelocity(body->GetLinearVelocity());
  m_pPhysicBoxActor->SetWorldMatrixDirectly(body->GetWorldMatrixDirectly(), true);
}

// ---- listeners ----------------------------------------------------------------------------------

int Tz5Vehicle::AddVehicleListener(int group, Tz5VehicleListener* listener) {
  if (group < 0 || group >= c_iListenerGroups || listener == nullptr) {
    QV_LOG_ERROR(Core::LOG_COMMON, "Tz5Vehicle::AddVehicleListener",
                 "Vehicle %s: listener group %d refused (groups 0 to %d, listener %s)", NameOf(GetOwner()), group,
                 c_iListenerGroups - 1, listener != nullptr ? "given" : "null");
    return -1;
  }
  int slot = 0;
  while (slot < c_iListenerSlots && m_apListeners[group][slot] != nullptr) ++slot;
  if (slot < c_iListenerSlots) m_apListeners[group][slot] = listener;
  return slot;
}

void Tz5Vehicle::RemoveVehicleListener(int group, Tz5VehicleListener* listener) {
  if (group < 0 || group >= c_iListenerGroups) {
    QV_LOG_ERROR(Core::LOG_COMMON, "Tz5Vehicle::RemoveVehicleListener",
                 "Vehicle %s: listener group %d refused (groups 0 to %d)", NameOf(GetOwner()), group,
                 c_iListenerGroups - 1);
    return;
  }
  for (Tz5VehicleListener*& slot : m_apListeners[group])
    if (slot == listener) slot = nullptr;
}

void Tz5Vehicle::NotifyVehicleListeners(int group, const Tz5VehicleEventRecord& record) {
  if (group < 0 || group >= c_iListenerGroups) {
    QV_LOG_ERROR(Core::LOG_COMMON, "Tz5Vehicle::NotifyVehicleListeners",
                 "Vehicle %s: listener group %d refused (groups 0 to %d)", NameOf(GetOwner()), group,
                 c_iListenerGroups - 1);
    return;
  }
  for (int slot = 0; slot < c_iListenerSlots; ++slot)
    if (Tz5VehicleListener* listener = m_apListeners[group][slot]) listener->OnVehicleEvent(&record, this);
}

// ---- states -------------------------------------------------------------------------------------

void Tz5Vehicle::SetState(int index, bool value) {
  if (index < 0 || index >= E_STATE_COUNT) {
    QV_LOG_ERROR(Core::LOG_COMMON, "Tz5Vehicle::SetState", "Vehicle %s: state %d refused (states 0 to %d)",
                 NameOf(GetOwner()), index, E_STATE_COUNT - 1);
    return;
  }
  m_abStates[index] = value;
  if (Core::CoreEventManager* events = Core::CoreEventManager::GetInstance()) {
    Core::Event event(&GetStateChangedEvent());
    event.SetParam(0, Core::Variant(index));
    event.SetParam(1, Core::Variant(value));
    event.SetParam(2, Core::Variant(static_cast<void*>(GetOwner())));
    events->Send(event, Core::EventChannelID(0));
  }
  NotifyVehicleListeners(E_GROUP_STATE, Tz5VehicleEventRecord{E_GROUP_STATE, index, value ? 1 : 0});

  // States 3 (recovery) and 4 (on track) exclude each other: entering one
  // ends the other, and ending a recovery respawns the car.
  const auto endExclusive = [this](int entering) {
    if (m_iExclusiveState < c_iNoExclusiveState && m_iExclusiveState != entering) SetState(m_iExclusiveState, false);
  };
  if (index == E_STATE_RECOVERY) {
    if (value) {
      m_fRecoveryTimer = c_fRecoveryMs;
      endExclusive(E_STATE_RECOVERY);
      m_iExclusiveState = E_STATE_RECOVERY;
    } else {
      m_fRecoveryTimer = 0.0f;
      Respawn();
    }
  } else if (index == E_STATE_ON_TRACK && value) {
    endExclusive(E_STATE_ON_TRACK);
    m_iExclusiveState = E_STATE_ON_TRACK;
  }
}

void Tz5Vehicle::SetControlsEnabled(bool enabled) {
  m_abStates[E_STATE_CONTROLS_ENABLED] = enabled;
  NotifyVehicleListeners(E_GROUP_CONTROLS, Tz5VehicleEventRecord{E_GROUP_CONTROLS});
}

void Tz5Vehicle::UpdateRecoveryTimer(float frameTime) {
  m_fRecoveryTimer = std::clamp(m_fRecoveryTimer - frameTime * 1000.0f, 0.0f, c_fRecoveryMs);
  if (m_fRecoveryTimer <= 0.0f) EnterOnTrack();
}

void Tz5Vehicle::RequestRecovery() {
  if (m_abStates[E_STATE_RECOVERY] || m_abStates[E_STATE_STEERING_BLOCKED]) return;
  m_iExclusiveState = E_STATE_RECOVERY;
  SetState(E_STATE_ON_TRACK, true);
}

void Tz5Vehicle::Reset() {
  if (m_pSDK != nullptr) m_pSDK->SetVehicleSpeed(0.0f);
  for (float& multiplier : m_afMultipliers) multiplier = 1.0f;
  m_fRecoveryTimer = 0.0f;
  m_iExclusiveState = c_iNoExclusiveState;
  for (int i = 0; i < E_STATE_COUNT; ++i)
    if (i != E_STATE_CONTROLS_ENABLED) m_abStates[i] = false;
  m_fSteeringInput = 0.0f;
  m_uiSteeringReset = 0;
  m_fSteeringAngle = 0.0f;
  m_qRespawnOrientation = Quaternion(0.0f, 0.0f, 0.0f, 1.0f);
  m_vRespawnPosition = Vector3(0.0f, 0.0f, 0.0f);
  SetState(E_STATE_ON_TRACK, true);
  m_vLastWorldPosition = GetOwner()->GetWorldPos();
  SetPhysicsDisabled(false, true);
  m_fRaceClock = 0.0f;
  NotifyVehicleListeners(E_GROUP_RESET, Tz5VehicleEventRecord{E_GROUP_RESET});
}

void Tz5Vehicle::ResetRaceState() {
  Reset();
  m_vRespawnPosition = GetOwner()->GetWorldPos();
  m_qRespawnOrientation = GetOwner()->GetWorldQuaternion();
}

int Tz5Vehicle::OnRaceFinishedManage() {
  m_fRaceClock = 0.0f;
  return 0;
}

int Tz5Vehicle::OnRaceRunningManage(float frameTime) {
  // The clock runs from the start of the race, which the race statistics
  // report; without them no race has started.
  (void)frameTime;
  m_fRaceClock = 0.0f;
  return 0;
}

// ---- control -----------------------------------------------------------------------------------

void Tz5Vehicle::SetControlProperty(const Core::GenericStringEnum& value) { SetControlType(value); }

void Tz5Vehicle::SetControlType(const Core::GenericStringEnum& value) {
  SetControl(static_cast<Control>(value.GetIntValue()));
  const bool ai = GetControl() == E_CONTROL_AI;
  // The virtual controller tells the car itself when it has one.
  if (m_pVirtualController != nullptr)
    m_pVirtualController->SetEnabled(ai);
  else
    SetControlsEnabled(ai);
}

bool Tz5Vehicle::IsHumanDriven() const {
  if (const Tz5Race* race = Tz5Race::GetCurrentRace(); race != nullptr && race->IsConfigAI()) return true;
  if (const Game::NetworkManager* network = Game::NetworkManager::GetInstance();
      network != nullptr && network->IsNetworkAlive())
    return network->SlotIsOccupied(m_iVehicleIndex);
  return GetControl() == E_CONTROL_HUMAN;
}

void Tz5Vehicle::SetHoldSwitch(bool held) {
  m_bHeld = held;
  if (m_pSDK != nullptr) m_pSDK->SetDriverInputs(!held);
}

void Tz5Vehicle::SetControl(Control control) {
  if (m_uiHumanControlLock != 0 && control == E_CONTROL_HUMAN) return;
  if (control == GetControl()) return;
  // No player registry in this build: cars are never registered local
  // players, so there is nothing to register or unregister.
  if (control == E_CONTROL_HUMAN) SetControlsEnabled(false);
  GetOwner()->SetNetworkOwnership(control != E_CONTROL_NETWORK);
  m_oControl = Core::GenericStringEnum(Tz5ControlType::GetStart(), Tz5ControlType::GetCount(),
                                       static_cast<uint32_t>(control));
}

void Tz5Vehicle::SwitchToAI() {
  m_uiLocalPlayer = c_uiNoLocalPlayer;
  m_oControl = Core::GenericStringEnum(Tz5ControlType::GetStart(), Tz5ControlType::GetCount(), E_CONTROL_AI);
}

bool Tz5Vehicle::IsDriverPresent() const { return GetControl() == E_CONTROL_HUMAN; }

void Tz5Vehicle::SetGameplayMultipliers(float a, float b, float c, float d) {
  m_afMultipliers[0] = a;
  m_afMultipliers[1] = b;
  m_afMultipliers[2] = c;
  m_afMultipliers[3] = d;
}

// ---- physics ---------------------------------------------------------------------------------

void Tz5Vehicle::SetPhysicsDisabled(bool disabled, bool force) {
  if (disabled == m_bPhysicsDisabled && !force) return;
  if (m_pRigidBody != nullptr) {
    m_pRigidBody->SetDisableCollision(disabled);
    // A driven car's gravity is the drive's own: the body never gets it back.
    m_pRigidBody->SetDisableGravity(disabled || m_pSDK != nullptr);
    m_pRigidBody->SetDisableSimulation(disabled);
  }
  SetVisible(!disabled);
  m_bPhysicsDisabled = disabled;
}

void Tz5Vehicle::SetCollisionGroup(int group) {
  if (m_uiKeepCollisionGroup != 0 || m_pRigidBody == nullptr) return;
  m_pRigidBody->SetCollisionGroup(group);
}

void Tz5Vehicle::SetExtendedDriveFlag(bool flag) {
  if (m_pRigidBody == nullptr || m_pSDK == nullptr) return;
  m_pSDK->SetExtendedDriveWord(flag ? 0u : 1u);
  m_pSDK->ApplyExtendedDriveData();
}

void Tz5Vehicle::SyncDriveForStart() {
  if (m_pSDK != nullptr) m_pSDK->SyncWheelsToEngine();
}

void Tz5Vehicle::UpdateGhostCollision() {
  if (m_pRigidBody == nullptr) return;
  const int ghost = s_iGhostCollisionGroup;
  if (m_pRigidBody->GetCollisionGroup() != ghost || m_iOwnCollisionGroup == ghost) return;
  Array<Tz5Vehicle*> others;
  GetRaceVehicles(others);
  const float reach = 2.0f * m_fRespawnRadius;
  const Vector3 here = GetOwner()->GetWorldPos();
  for (Tz5Vehicle* other : others) {
    if (other == nullptr || other == this || other->GetOwner()->IsFrozen()) continue;
    const Vector3 d = other->GetOwner()->GetWorldPos() - here;
    const bool clear = std::fabs(d.x) > reach || std::fabs(d.y) > reach || std::fabs(d.z) > reach;
    if (!clear) return;
  }
  if (ghost != 0) SetCollisionGroup(m_iOwnCollisionGroup);
}

// ---- respawn ------------------------------------------------------------------------------------

float Tz5Vehicle::GetGroundLift() const {
  float radius = 0.0f;
  float height = -1000.0f;
  bool anyWheel = false;
  for (int i = 0; i < 4; ++i) {
    const Tz5PhysicWheel* wheel = m_pSDK != nullptr ? m_pSDK->GetWheel(i) : nullptr;
    if (wheel == nullptr) continue;
    anyWheel = true;
    radius = std::max(radius, wheel->GetWheelData().m_fRadius);
    height = std::max(height, wheel->GetLocalPosition().z);
  }
  // A car without wheels sits on its origin.
  if (!anyWheel) return 0.0f;
  return 1.05f * radius - height;
}

bool Tz5Vehicle::FindGroundPose(const Vector3& position, const Quaternion& rotation, Vector3& outPosition,
                                Quaternion& outRotation, Vector3& groundPoint) {
  const Vector3 forward = Math::VectorTransform(rotation, Vector3(0.0f, -1.0f, 0.0f));
  const Vector3 side = Math::VectorTransform(rotation, Vector3(1.0f, 0.0f, 0.0f));
  const Vector3 up = Math::VectorTransform(rotation, Vector3(0.0f, 0.0f, 1.0f));
  Vector3 down = -up;
  if (down.LengthSquare() > 0.0f) down.Normalize();

  outRotation = rotation;
  Vector3 start = position + up * c_fProbeLift;
  outPosition = start;

  GameServices::PhysicsManager* manager =
      m_pRigidBody != nullptr ? m_pRigidBody->GetPhysicsManager() : GameServices::PhysicsManager::GetInstance();
  Physics::Scene* scene = manager != nullptr ? manager->GetScene() : nullptr;
  if (scene == nullptr) return false;
  Physics::PhysicsSceneLock lock(scene, Physics::Read);

  Physics::RaycastHit primary;
  Physics::RaycastHit secondary;
  bool hit = false;
  const auto cast = [&](Physics::RaycastHit& record, const Vector3& from) {
    return scene->RaycastNearest(record, Math::Ray(from, down, c_fProbeLength), Physics::E_STATIC_SHAPES,
                                 c_uiProbeGroupMask, Physics::c_uiAnyMaterial);
  };
  hit = cast(primary, start);
  // Ground the car must not stand on: try 7 m, then 14 m further back, each
  // time from two points either side of the line.
  for (const float back : {7.0f, 14.0f}) {
    const bool retry = back == 7.0f ? primary.m_uiMaterialMask == c_uiRetryMaterialMask
                                    : primary.m_uiMaterialMask == c_uiRetryMaterialMask ||
                                          secondary.m_uiMaterialMask == c_uiRetryMaterialMask;
    if (!retry) break;
    start = position - forward * back + up * c_fProbeLift;
    outPosition = start;
    hit = cast(primary, start + (side + forward)) || hit;
    cast(secondary, start - (side + forward));
  }
  if (!hit) {
    outPosition = position + up * c_fProbeLift;
    return false;
  }
  groundPoint = primary.m_vPosition;
  outPosition = groundPoint + primary.m_vNormal * GetGroundLift();
  const Vector3 newUp = Math::VectorTransform(outRotation, Vector3(0.0f, 0.0f, 1.0f));
  outRotation = Math::QuaternionRotationVectors(newUp, primary.m_vNormal) * outRotation;
  return true;
}

void Tz5Vehicle::Respawn() {
  if (!IsMotorAlive()) return;
  Vector3 position;
  Quaternion rotation;
  Vector3 ground;
  if (FindGroundPose(m_vRespawnPosition, m_qRespawnOrientation, position, rotation, ground))
    OnGroundPoseFound(ground);
  Teleport(position, rotation, m_fRespawnSettleTime);
  m_uiTeleported = 1;
  m_vLastWorldPosition = position;
  if (m_uiKeepCollisionGroup == 0 && m_pRigidBody != nullptr &&
      m_pRigidBody->GetCollisionGroup() != s_iGhostCollisionGroup) {
    m_iOwnCollisionGroup = m_pRigidBody->GetCollisionGroup();
    SetCollisionGroup(s_iGhostCollisionGroup);
  }
}

bool Tz5Vehicle::RespawnOnTrack(float distance) {
  Tz5TrackManager* tracks = Tz5TrackManager::GetInstance();
  if (tracks == nullptr || m_iTrackFollower < 0) return false;
  Math::Matrix34 frame;
  if (!tracks->GetTargetMatrixAhead(m_iTrackFollower, distance, frame, nullptr, false)) return false;
  if (frame.IsIdentity()) {
    frame = GetOwner()->GetWorldMatrix();
  } else {
    // The car faces -Y: half a turn about the frame's up axis makes it look
    // along the track.
    frame.SetI(-frame.GetI());
    frame.SetJ(-frame.GetJ());
  }
  m_vRespawnPosition = frame.GetO();
  Math::QuaternionRotationMatrix(&m_qRespawnOrientation, &frame);
  Respawn();
  return true;
}

void Tz5Vehicle::Teleport(const Vector3& position, const Quaternion& rotation, float settleTime) {
  m_abStates[E_STATE_TELEPORTED] = true;
  m_fSmoothedSteering = 0.0f;
  if (m_pSDK != nullptr) {
    m_pSDK->Teleport(position, rotation);
    // The car settles on its suspension with no driver input, in steps four
    // times the normal length, casting its wheel rays at every step.
    if (settleTime > 0.0f) m_pSDK->SimulateAlone(settleTime, 4, false, true);
  }
  if (Physics::Actor* body = GetBodyActor()) GetOwner()->SetWorldMatrix(body->GetWorldMatrixDirectly());
  NotifyVehicleListeners(E_GROUP_TELEPORT, Tz5VehicleEventRecord{E_GROUP_TELEPORT});
}

// ---- visibility -------------------------------------------------------------------------------

void Tz5Vehicle::SetVisibleInView(bool visible, uint16_t view) {
  if (view > 1) return;
  const uint8_t bit = static_cast<uint8_t>(1u << view);
  m_uiViewMask = visible ? static_cast<uint8_t>(m_uiViewMask | bit) : static_cast<uint8_t>(m_uiViewMask & ~bit);
  // The car's models and decals follow once meshes exist; the mask is what
  // the cameras and the HUD read meanwhile.
}

void Tz5Vehicle::SetVisible(bool visible) {
  SetVisibleInView(visible, 0);
  SetVisibleInView(visible, 1);
}

// ---- wheel surfaces ---------------------------------------------------------------------------

void Tz5Vehicle::UpdateWheelSurfaces() {
  if (m_pSDK == nullptr || m_iEnvironmentSuppressed != 0) return;
  const Tz5WorldPhysic* world = Tz5WorldPhysic::GetInstance();
  if (world == nullptr) return;
  // Track-specific noise needs the track manager; the surface's own holds.
  for (int i = 0; i < 4; ++i) {
    const int surface = world->GetSurfaceIndex(m_pSDK->GetWheelQueryResult(i).m_uiTireSurfaceType);
    m_pSDK->SetWheelSurface(i, world->GetSurfaceNoise(surface));
  }
}

// ---- queries ------------------------------------------------------------------------------------

int Tz5Vehicle::GetCurrentGear() const { return m_pSDK != nullptr ? m_pSDK->GetCurrentGear() : 1; }

float Tz5Vehicle::GetAverageLateralSlip() const {
  if (m_pSDK == nullptr || !IsAnyWheelOnGround()) return 0.0f;
  return m_pSDK->GetAverageLateralSlip();
}

uint32_t Tz5Vehicle::GetGroundMaterialMask() const {
  return m_pSDK != nullptr ? m_pSDK->GetGroundContact().m_uiMaterialMask : 0u;
}

uint32_t Tz5Vehicle::GetSideGroundMaterialMask(bool right) const {
  return m_pSDK != nullptr ? m_pSDK->GetSideContact(right).m_uiMaterialMask : 0u;
}

float Tz5Vehicle::GetChassisAccelerationY() const {
  if (m_pSDK == nullptr || m_pSDK->GetDrive() == nullptr) return 0.0f;
  return m_pSDK->GetDrive()->m_driveDynData.m_chassisLinearAcceleration.y;
}

int Tz5Vehicle::GetWheelCount() const { return m_pSDK != nullptr ? 4 : 0; }

bool Tz5Vehicle::IsWheelOnGround(int wheel) const {
  if (m_pSDK == nullptr || wheel < 0 || wheel >= 4) return false;
  return m_pSDK->GetWheelQueryResult(wheel).m_bIsInAir == 0;
}

uint32_t Tz5Vehicle::CountWheelsOnGround() const {
  uint32_t count = 0;
  for (int i = 0; i < 4; ++i) count += IsWheelOnGround(i) ? 1u : 0u;
  return count;
}

bool Tz5Vehicle::HasWheelsInAir(uint32_t count) const {
  const uint32_t inAir = static_cast<uint32_t>(GetWheelCount()) - CountWheelsOnGround();
  return inAir >= count;
}

Quaternion Tz5Vehicle::GetWorldQuaternion() const { return GetOwner()->GetWorldQuaternion(); }

float Tz5Vehicle::GetChassisSpeed() const {
  const Physics::Actor* body = GetBodyActor();
  return body != nullptr && m_pSDK != nullptr ? body->GetLinearVelocity().Length() : 0.0f;
}

float Tz5Vehicle::GetSignedForwardSpeed() const {
  return m_pSDK != nullptr && m_pSDK->GetDrive() != nullptr ? m_pSDK->GetForwardSpeed() : 0.0f;
}

float Tz5Vehicle::GetAbsForwardSpeed() const { return std::fabs(GetSignedForwardSpeed()); }

PxVehicleComputeTireForce Tz5Vehicle::GetTyreForceFunctionStatic() { return &Tz5ComputeTyreForce; }

bool Tz5Vehicle::HasPhysicActor() const { return m_pRigidBody != nullptr && m_pRigidBody->GetPhysicActorCount() > 0; }

float Tz5Vehicle::GetMaxSpeed() const { return m_pSDK != nullptr ? m_pSDK->GetMaxSpeed() : 0.0f; }

Vector3 Tz5Vehicle::GetChassisWorldPosition() const {
  const Physics::Actor* body = GetBodyActor();
  return body != nullptr ? body->GetWorldPositionDirectly() : Vector3(0.0f, 0.0f, 0.0f);
}

Vector3 Tz5Vehicle::GetForwardAxis() const {
  const Physics::Actor* body = GetBodyActor();
  const Quaternion q = body != nullptr ? body->GetWorldOrientationDirectly() : GetOwner()->GetWorldQuaternion();
  return Math::VectorTransform(q, Vector3(0.0f, -1.0f, 0.0f));
}

Vector3 Tz5Vehicle::GetUpAxis() const {
  const Physics::Actor* body = GetBodyActor();
  const Quaternion q = body != nullptr ? body->GetWorldOrientationDirectly() : GetOwner()->GetWorldQuaternion();
  return Math::VectorTransform(q, Vector3(0.0f, 0.0f, 1.0f));
}

// ---- steering -----------------------------------------------------------------------------------

float Tz5Vehicle::MapSteeringInput(float input) const {
  const int count = std::min(m_aPadSteeringRefs.size(), m_aSteeringRefs.size());
  if (m_aPadSteeringRefs.empty() || count == 0) return input;
  const float magnitude = std::fabs(input);
  const float sign = input > 0.0f ? 1.0f : input < 0.0f ? -1.0f : 0.0f;
  int above = 0;
  while (above < count && !(m_aPadSteeringRefs[above] > magnitude)) ++above;
  float mapped;
  if (above == 0) {
    mapped = m_aSteeringRefs[0];
  } else if (above >= count) {
    mapped = m_aSteeringRefs[count - 1];
  } else {
    const float x0 = m_aPadSteeringRefs[above - 1];
    const float x1 = m_aPadSteeringRefs[above];
    const float y0 = m_aSteeringRefs[above - 1];
    const float y1 = m_aSteeringRefs[above];
    mapped = y0 + (y1 - y0) * (magnitude - x0) / (x1 - x0);
  }
  return sign * mapped;
}

void Tz5Vehicle::UpdateSteeringAngle() {
  if (m_abStates[E_STATE_STEERING_BLOCKED]) {
    m_fSteeringAngle = 0.0f;
    return;
  }
  const Game::GameContext* context = Game::GameContext::GetInstance();
  const float dt = context != nullptr ? context->GetLastDeltaTime() : 0.0f;
  Tz5VehicleCarac::Evaluation record;
  if (m_pCarac != nullptr) {
    const float handicap = std::min(m_fUsualHandicap + m_fExtraHandicap, 0.99f);
    record = m_pCarac->EvaluateAtSpeed(GetAbsForwardSpeed() * (1.0f - handicap));
  }

  // The bicycle relation: the angle that turns the wheelbase on the radius;
  // no radius is the tightest turn there is.
  float maxAngle = record.m_fTurningRadius > 0.0f ? std::atan(GetWheelbase() / record.m_fTurningRadius) : c_fPi * 0.5f;
  const float time = m_uiSteeringReset != 0 ? record.m_fTimeToResetSteering : record.m_fTimeToMaxSteering;

  // A drifting car may steer as far as its slide angle.
  if (Physics::Actor* body = GetBodyActor(); body != nullptr && IsAnyWheelOnGround()) {
    const float drift = GetAverageLateralSlip() * m_fSteeringInput;
    if (drift > 0.0f) {
      const Quaternion q = GetOwner()->GetWorldQuaternion();
      const Vector3 up = Math::VectorTransform(q, Vector3(0.0f, 0.0f, 1.0f));
      Vector3 velocity = body->GetLinearVelocity();
      velocity -= up * velocity.Dot(up);
      if (velocity.LengthSquare() > 0.0f) {
        velocity.Normalize();
        const Vector3 forward = Math::VectorTransform(q, Vector3(0.0f, -1.0f, 0.0f));
        const float slide = std::min(std::acos(std::clamp(velocity.Dot(forward), -1.0f, 1.0f)), c_fPi * 0.25f);
        maxAngle = std::max(maxAngle, slide);
      }
    }
  }

  const float target = MapSteeringInput(m_fSteeringInput) * maxAngle;
  // No time to reach the angle: no rate limit.
  if (!(time > 0.0f)) {
    m_fSteeringAngle = target;
    return;
  }
  const float step = maxAngle / time * dt;
  if (target > m_fSteeringAngle)
    m_fSteeringAngle = std::min(m_fSteeringAngle + step, target);
  else if (target < m_fSteeringAngle)
    m_fSteeringAngle = std::max(m_fSteeringAngle - step, target);
}

void Tz5Vehicle::UpdateSteeringSmoothing() {
  if (m_abStates[E_STATE_STEERING_BLOCKED]) {
    m_fSmoothedSteering = 0.0f;
    return;
  }
  const Game::GameContext* context = Game::GameContext::GetInstance();
  const float dt = context != nullptr ? context->GetLastDeltaTime() : 0.0f;
  const float target = 0.8f * m_fSmoothedTarget;
  if (target > m_fSmoothedSteering)
    m_fSmoothedSteering = std::min(m_fSmoothedSteering + dt, target);
  else if (target < m_fSmoothedSteering)
    m_fSmoothedSteering = std::max(m_fSmoothedSteering - dt, target);
}

float Tz5Vehicle::ComputeSteeringTorque(Tz5InputFilter* controller) {
  if (controller == nullptr || m_pSDK == nullptr) return 0.0f;
  float steering = 0.0f;
  const Tz5InputSource* source = m_pVirtualController != nullptr ? m_pVirtualController->GetInputSource() : nullptr;
  if (GetControl() == E_CONTROL_AI && source != nullptr) {
    steering = controller->GetSourceSteer(*source);
  } else {
    // The filter's last output for the player: asking it for a new value
    // would step its rate limiter a second time in the same physics step.
    steering = controller->GetLastSteer(m_uiLocalPlayer);
  }
  SteeringTorqueSpeeds window;
  window.m_fBias = m_pSDK->GetTorqueFactorSpeedBias();
  window.m_fFull = m_pSDK->GetTorqueFactorSpeedFull();
  window.m_fDecline = m_pSDK->GetTorqueFactorSpeedDecline();
  window.m_fOff = m_pSDK->GetTorqueFactorSpeedOff();
  window.m_fFactor = m_pSDK->GetTorqueFactor();
  return SteeringTorque(steering, m_pSDK->GetForwardSpeed(), m_pSDK->GetCurrentGear(), m_pSDK->GetLoadPercentage(),
                        window);
}

float Tz5Vehicle::SteeringTorqueWindow(float speed, const SteeringTorqueSpeeds& w) {
  const float d = std::fabs(speed);
  if (!(d > w.m_fBias) || !(d < w.m_fOff)) return 0.0f;
  if (d < w.m_fFull) return w.m_fFactor * (d - w.m_fBias) / (w.m_fFull - w.m_fBias);
  if (d <= w.m_fDecline) return w.m_fFactor;
  return w.m_fFactor * (w.m_fOff - d) / (w.m_fOff - w.m_fDecline);
}

float Tz5Vehicle::SteeringTorque(float steering, float forwardSpeed, int gear, float loadPercent,
                                 const SteeringTorqueSpeeds& window) {
  // Reversing turns the wheels the other way against the steering.
  const float s = gear == 0 || forwardSpeed < 0.0f ? -steering : steering;
  return -(loadPercent / 100.0f * SteeringTorqueWindow(forwardSpeed, window) * s);
}

float Tz5Vehicle::GetWheelbase() const {
  const PxVehicleDrive4W* drive = m_pSDK != nullptr ? m_pSDK->GetDrive() : nullptr;
  if (drive == nullptr) return 0.0f;
  const PxVehicleWheelsSimData& wheels = drive->m_wheelsSimData;
  const float front = 0.5f * (wheels.getWheelCentreOffset(0).y + wheels.getWheelCentreOffset(1).y);
  const float rear = 0.5f * (wheels.getWheelCentreOffset(2).y + wheels.getWheelCentreOffset(3).y);
  return std::fabs(rear - front);
}

}  // namespace Arvenne::Racing
