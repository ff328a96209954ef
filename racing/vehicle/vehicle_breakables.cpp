#include "racing/vehicle/vehicle_breakables.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/events/core_event_manager.h"
#include "engine/core/events/event.h"
#include "engine/core/hash.h"
#include "engine/core/log.h"
#include "engine/core/string_enumeration.h"
#include "engine/game/game_context.h"
#include "engine/game/network_manager.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/physics/car_deformer.h"
#include "engine/gameservices/physics/physics_manager.h"
#include "engine/gameservices/physics/rigid_body.h"
#include "engine/graphics/graph_node.h"
#include "engine/lua/lua_script.h"
#include "engine/physics/physics_actor.h"
#include "engine/physics/physics_scene.h"
#include "engine/physics/physics_shape.h"
#include "engine/reflection/member_makers.h"
#include "racing/race/race_stats.h"
#include "racing/registration/racing_components.h"
#include "racing/vehicle/vehicle.h"
#include "racing/vehicle/vehicle_sdk.h"

QV_DEFINE_MEMBER_REGISTRY(Arvenne::Racing::Tz5VehicleBreakables, "Arvenne::Racing::Tz5VehicleBreakables",
                          Arvenne::GameServices::Component)
QV_RACING_COMPONENT(Arvenne::Racing::Tz5VehicleBreakables)

namespace Arvenne::Racing {

namespace {

constexpr int c_iResultFail = 0x10000;

const Core::EventDef* BreakableForceEvent() {
  static const Core::EventDef* s_pDefinition = Core::EventDef::GetByUid(Core::FNVHash("BreakableForce", 0));
  return s_pDefinition;
}

const char* const c_apWheelNames[4] = {"front_left_wheel", "front_right_wheel", "rear_left_wheel", "rear_right_wheel"};

}  // namespace

// ---- debris bursts ------------------------------------------------------------------------------

int BreakableFX::Create(const BreakableFXDesc* description, Tz5VehicleBreakables* owner) {
  m_pDescription = description;
  m_pOwner = owner;
  m_bActive = false;
  m_fElapsed = 0.0f;
  return description != nullptr ? 0 : c_iResultFail;
}

int BreakableFX::Trigger(const Math::Vector3& position, float force) {
  const BreakableFXDesc* d = m_pDescription;
  if (d == nullptr || force < d->m_fMinForce) return 0;
  m_fElapsed = 0.0f;
  const float range = d->m_fMaxForce - d->m_fMinForce;
  // A description whose force range is empty throws everything at once.
  const float h = range > 0.0f ? (std::min(force, d->m_fMaxForce) - d->m_fMinForce) / range : 1.0f;
  m_fSizeFactor = d->m_fMinSizeFactor + (d->m_fMaxSizeFactor - d->m_fMinSizeFactor) * h;
  m_fWeight = d->m_fMinWeightFactor + (d->m_fMaxWeightFactor - d->m_fMinWeightFactor) * h;
  m_iThrown = static_cast<int32_t>(static_cast<float>(d->m_aParticleMeshes.size()) * h);
  m_bActive = true;
  (void)position;
  return m_iThrown;
}

void BreakableFX::Update(float frameTime) {
  if (!m_bActive || m_fElapsed >= c_fLifetime) return;
  m_fElapsed += frameTime;
  if (m_fElapsed >= c_fLifetime) Reset();
}

void BreakableFX::Reset() { m_bActive = false; }

// ---- the component ---------------------------------------------------------------------------------

void Tz5VehicleBreakables::DeclareMyMembers(Core::MemberMap& map) {
  map.Add(Core::MakeOffsetMember("Breakables File", &Tz5VehicleBreakables::m_sBreakablesFile));
  map.Add(Core::MakeOffsetMember("Breakables Setup File", &Tz5VehicleBreakables::m_sBreakablesSetupFile));
  map.Add(Core::MakeOffsetMember("BreakablesFX File", &Tz5VehicleBreakables::m_sBreakablesFXFile));
  map.Add(Core::MakeOffsetMember("PlateHit Collision Factor (Mini = 1.0f)",
                                 &Tz5VehicleBreakables::m_fPlateHitCollisionFactor));
  map.Add(Core::MakeOffsetMember("PlateHit Min Threshold", &Tz5VehicleBreakables::m_fPlateHitMinThreshold));
  map.Add(Core::MakeOffsetMember("PlateHit Max Threshold", &Tz5VehicleBreakables::m_fPlateHitMaxThreshold));
  map.Add(Core::MakeOffsetMember("Allow Susp Limits Hit Detection",
                                 &Tz5VehicleBreakables::m_bAllowSuspLimitsHitDetection));
}

Tz5VehicleBreakables::Tz5VehicleBreakables(GameServices::Actor& owner, GameServices::CreationDesc& desc)
    : Component(owner, desc) {
  m_iPriority = 7;
  // Scripts name the car's locations.
  if (Core::LuaScript::GetInstance() != nullptr)
    Core::StringEnumeration::LuaRegister("CollisionLocation", CollisionLocation::GetStart(), CollisionLocation::GetCount());
  if (const Game::NetworkManager* network = Game::NetworkManager::GetInstance())
    m_bBreakingEnabled = !network->IsNetworkAlive();
  ResetDefaults();
}

Tz5VehicleBreakables::~Tz5VehicleBreakables() {
  if (Game::NetworkManager* network = Game::NetworkManager::GetInstance()) network->UnregisterNetworkActor(GetOwner());
  if (Core::CoreEventManager* events = Core::CoreEventManager::GetInstance()) events->UnregisterListener(this);
  ResetDefaults();
}

void Tz5VehicleBreakables::ResetDefaults() {
  m_sBreakablesFile.clear();
  m_sBreakablesSetupFile.clear();
  m_sBreakablesFXFile.clear();
  m_oParts.Clear();
  m_pMeshRoot = nullptr;
  for (Graphics::GraphNode*& wheel : m_apWheelNodes) wheel = nullptr;
  m_pVehicle = nullptr;
  m_pChassisBody = nullptr;
  m_aFrameImpacts.clear();
  m_fVehicleSpeed = 0.0f;
  m_fPlateHitCollisionFactor = 1.0f;
  m_fPlateHitMinThreshold = 0.2f;
  m_fPlateHitMaxThreshold = 10000.0f;
  m_oSetup = BreakablesSetup{};
}

void Tz5VehicleBreakables::Link(Tz5Vehicle* vehicle, GameServices::RigidBody* body) {
  m_pVehicle = vehicle;
  m_pChassisBody = body;
  m_pMeshRoot = GetOwner()->GetNode();
}

const Math::Matrix34& Tz5VehicleBreakables::GetVehicleWorldMatrix() const {
  const GameServices::Actor* actor = m_pVehicle != nullptr ? m_pVehicle->GetOwner() : GetOwner();
  return actor->GetWorldMatrix();
}

int Tz5VehicleBreakables::PostObjectInit(GameServices::CreationDesc& desc) {
  if (int result = Component::PostObjectInit(desc)) return result;
  RegisterCallback(E_CALLBACK_MANAGE);
  RegisterCallback(E_CALLBACK_POST_MANAGE);
  if (Core::CoreEventManager* events = Core::CoreEventManager::GetInstance())
    events->RegisterListenerToMultipleChannels(this, Core::Bitfield(Core::EventChannelID::evChannelNetwork_FLAG));
  // The car has no render mesh yet: its actor's node tree stands for it.
  Link(GetOwner()->GetComponent<Tz5Vehicle>(), GetOwner()->GetComponent<GameServices::RigidBody>());
  if (m_pVehicle == nullptr || m_pChassisBody == nullptr || m_sBreakablesFile.empty()) {
    QV_LOG_ERROR(Core::LOG_GAME, "Tz5VehicleBreakables::PostObjectInit",
                 "Actor %s lacks its vehicle, its rigid body or its breakables file", GetOwner()->GetName().c_str());
    return c_iResultFail;
  }
  return LoadFiles();
}

int Tz5VehicleBreakables::LoadFiles() {
  if (m_sBreakablesFile.empty()) return c_iResultFail;
  if (!m_oParts.MorphLoadFromFile(m_sBreakablesFile, String("Breakables"), false)) return c_iResultFail;
  ResetAttachedShadowFlags();
  ResetVisibleDistances();
  if (!m_sBreakablesFXFile.empty()) {
    if (!m_oDebrisKinds.MorphLoadFromFile(m_sBreakablesFXFile, String("BreakablesFX"), false) || m_oDebrisKinds.empty())
      return c_iResultFail;
    const int kinds = m_oDebrisKinds.size();
    m_aDebrisPool.clear();
    m_aDebrisPool.resize(5 * kinds);
    for (int pass = 0; pass < 5; ++pass)
      for (int k = 0; k < kinds; ++k)
        if (int result = m_aDebrisPool[pass * kinds + k].Create(m_oDebrisKinds.GetByIndex(static_cast<uint32_t>(k)), this))
          return result;
  }
  m_oSetup = BreakablesSetup{};
  if (!m_sBreakablesSetupFile.empty())
    if (int result = m_oSetup.Load(m_sBreakablesSetupFile)) return result;
  m_fDebrisTimer = 0.0f;
  m_fVehicleSpeed = 0.0f;
  return 0;
}

int Tz5VehicleBreakables::Start(Game::GameContext& context) {
  if (Game::NetworkManager* network = Game::NetworkManager::GetInstance()) network->RegisterNetworkActor(GetOwner());
  if (int result = Component::Start(context)) return result;
  m_pDeformer = GetOwner()->GetComponent<GameServices::CarDeformer>();
  for (int w = 0; w < 4; ++w) {
    GameServices::Actor* wheel = GetOwner()->FindChild(String(c_apWheelNames[w]));
    m_apWheelNodes[w] = wheel != nullptr ? wheel->GetNode() : nullptr;
  }
  bool failed = false;
  if (m_pMeshRoot != nullptr) {
    for (const auto& entry : m_oParts) {
      BreakableData* part = entry.second;
      Graphics::GraphNode* root = m_pMeshRoot;
      for (int w = 0; w < 4; ++w)
        if (m_apWheelNodes[w] != nullptr && std::strcmp(entry.first.c_str(), c_apWheelNames[w]) == 0)
          root = m_apWheelNodes[w];
      part->SetOwner(this);
      part->m_uiViewIndex = 0;
      if (part->Bind(root, &m_oParts) != 0) {
        QV_LOG_ERROR(Core::LOG_GAME, "Tz5VehicleBreakables::Start", "Breakable part %s does not bind to %s",
                     entry.first.c_str(), GetOwner()->GetName().c_str());
        failed = true;
      }
      part->ResetToFirstState();
      if (m_pDeformer != nullptr) part->BindDeformer(m_pDeformer, m_pMeshRoot);
    }
  }
  if (failed) return c_iResultFail;
  UpdateGameplayMultipliers();
  m_aFrameImpacts.clear();
  m_fPlateHitCollisionFactor = std::max(m_fPlateHitCollisionFactor, 1.0f);
  m_fVehicleSpeed = 0.0f;
  m_dSuspensionHitTick = m_dClock;
  m_bStarted = true;
  Physics::Shape* shape = m_pChassisBody != nullptr ? m_pChassisBody->GetPhysicShape(0, 0) : nullptr;
  if (shape == nullptr) return 0;
  Math::Vector3 size;
  if (shape->GetKind() == Physics::Shape::E_BOX) {
    size = shape->GetDimensions();
  } else if (shape->GetKind() == Physics::Shape::E_CONVEX) {
    const Math::AxisBox bounds = shape->GetWorldBounds();
    size = bounds.max - bounds.min;
  } else {
    return 0;
  }
  m_fHalfLength = size.y * 0.6f * 0.5f;
  m_fHalfWidth = size.x * 0.4f * 0.5f;
  return 0;
}

int Tz5VehicleBreakables::Stop(Game::GameContext& context) {
  if (int result = Component::Stop(context)) return result;
  for (const auto& entry : m_oParts) {
    entry.second->ResetToFirstState();
    if (int result = entry.second->ReleasePhysics()) return result;
  }
  m_aFrameImpacts.clear();
  m_bStarted = false;
  return 0;
}

bool Tz5VehicleBreakables::IsIntervalElapsed() {
  const double elapsed = m_dClock - m_dSuspensionHitTick;
  m_dSuspensionHitTick = m_dClock;
  return elapsed > m_oSetup.m_fMinTimeBetweenCollision;
}

int Tz5VehicleBreakables::Manage(Game::GameContext& context) {
  if (!m_bBreakingEnabled) return 0;
  if (int result = Component::Manage(context)) return result;
  const float frameTime = context.GetLastDeltaTime();
  m_dClock += frameTime;
  m_fDebrisTimer += frameTime;
  for (BreakableFX& burst : m_aDebrisPool) burst.Update(frameTime);
  // Hard suspension hits (the chassis striking its limits) wear the parts
  // through the chassis, at most once per interval.
  const TZ5VehicleSDK* dynamics = m_pVehicle != nullptr ? m_pVehicle->GetVehicleSDK() : nullptr;
  if (dynamics != nullptr && m_bAllowSuspLimitsHitDetection) {
    const float hit = dynamics->GetCollisionForce();
    Game::NetworkManager* network = Game::NetworkManager::GetInstance();
    const bool local = network == nullptr || network->IsLocalPlayer(m_pVehicle->GetVehicleIndex());
    if (hit > m_fPlateHitMinThreshold && local && IsIntervalElapsed()) {
      const Math::Vector3 point = dynamics->GetCollisionPoint();
      const float force = frameTime * m_fLowSpeedImpactForce * m_fPlateHitCollisionFactor;
      ProcessImpact(ComputeCollisionLocation(point, true), GetVehicleWorldMatrix() * point, force, true);
    }
  }
  m_aFullyBroken.clear();
  const bool replaying = false;
  for (const auto& entry : m_oParts) {
    if (int result = entry.second->Update(frameTime, m_fVehicleSpeed, replaying)) return result;
    if (!entry.second->CanBreakFurther()) m_aFullyBroken.push_back(entry.second);
  }
  if (m_pVehicle != nullptr) m_fVehicleSpeed = m_pVehicle->GetAbsForwardSpeed() * 3.6f;
  return 0;
}

int Tz5VehicleBreakables::PostManage(Game::GameContext& context) {
  if (m_bImpactSent) {
    UpdateGameplayMultipliers();
    m_bImpactSent = false;
  }
  m_aFrameImpacts.clear();
  return 0;
}

void Tz5VehicleBreakables::OnCollisionGameplay(const GameServices::CollisionInfo& info) {
  Component::OnCollisionGameplay(info);
  Physics::Actor* other = info.m_pOtherActor;
  bool medium = false;
  const bool otherDynamic = other != nullptr && other->IsDynamic();
  if (otherDynamic) {
    const float mass = other->GetMass();
    const bool heavy = mass >= m_oSetup.m_fMassiveDynamicWeight;
    if (!heavy && mass <= 20.0f) return;
    if (!heavy) medium = true;
  }
  if (info.m_iPointCount <= 0 || info.m_pPoints == nullptr || other == nullptr || (info.m_uiFlags & 2u) == 0) return;
  Math::Vector3 v(info.m_afThisVelocity[0], info.m_afThisVelocity[1], info.m_afThisVelocity[2]);
  if (otherDynamic) v -= Math::Vector3(info.m_afOtherVelocity[0], info.m_afOtherVelocity[1], info.m_afOtherVelocity[2]);
  if (!(std::fabs(v.Dot(info.m_pPoints[0].m_vNormal)) >= 1.2f)) return;
  int locations[E_LOCATION_COUNT];
  int locationCount = 0;
  Array<Math::Vector3> positions;
  Game::NetworkManager* network = Game::NetworkManager::GetInstance();
  for (int i = 0; i < info.m_iPointCount; ++i) {
    const Math::Vector3 position = info.m_pPoints[i].m_vPosition;
    const int location = ComputeCollisionLocation(position, false);
    if (location == E_LOCATION_NONE || std::find(locations, locations + locationCount, location) != locations + locationCount)
      continue;
    if (location != E_LOCATION_RIGHT && location != E_LOCATION_LEFT) {
      bool close = false;
      for (const Math::Vector3& p : positions)
        if ((p - position).LengthSquare() <= m_oSetup.m_fMinDistBetweenCollision) close = true;
      if (close) continue;
      positions.push_back(position);
    }
    locations[locationCount++] = location;
    float force = m_fVehicleSpeed > 0.0f ? GetSpeedImpactForce(std::min(m_fVehicleSpeed, 200.0f)) : 0.0f;
    if (force <= 0.0f) continue;
    const int index = m_pVehicle != nullptr ? m_pVehicle->GetVehicleIndex() : 0;
    if (network == nullptr || network->IsLocalPlayer(index)) {
      Math::Vector3 c(0.0f, 0.0f, 0.0f);
      if (m_pVehicle != nullptr && m_pVehicle->GetRigidBody() != nullptr &&
          m_pVehicle->GetRigidBody()->GetPhysicActor(0) != nullptr)
        c = m_pVehicle->GetRigidBody()->GetPhysicActor(0)->GetLinearVelocity();
      const Math::Vector3 r(info.m_afThisVelocity[0], info.m_afThisVelocity[1], info.m_afThisVelocity[2]);
      const float q = (c - r).LengthSquare();
      const bool frontOrRear = location == E_LOCATION_FRONT || location == E_LOCATION_REAR;
      if (!(frontOrRear && !m_bFrontRearSpeedRule)) {
        if (q <= 100.0f) {
          force = m_fLowSpeedImpactForce;
        } else if (q <= 300.0f && r.LengthSquare() > 0.0f) {
          force *= 1.0f - c.LengthSquare() / r.LengthSquare();
        }
      }
      if (medium) force = 10.0f;
      ProcessImpact(location, position, force, false);
    }
    if (info.m_pPoints[0].m_fImpulse > 10.0f)
      if (BreakableFX* burst = AcquireDebrisEffect())
        burst->Trigger(info.m_pPoints[0].m_vPosition, info.m_pPoints[0].m_fImpulse);
  }
}

void Tz5VehicleBreakables::ProcessImpact(int location, const Math::Vector3& worldPosition, float force,
                                         bool chassisOnly) {
  if (m_pVehicle == nullptr) return;
  const Tz5VehicleRaceStats* stats = m_pVehicle->GetRaceStats();
  if (stats == nullptr || !stats->IsStarted() || stats->IsFinished()) return;
  m_aFrameImpacts.push_back(BreakableImpact{location, worldPosition, GetImpactLevel(force), chassisOnly ? 1u : 0u});
  Math::Matrix34 toLocal;
  float determinant = 0.0f;
  toLocal.InverseOf(&determinant, GetVehicleWorldMatrix());
  const Math::Vector3 local = toLocal * worldPosition;
  const Core::EventDef* definition = BreakableForceEvent();
  if (definition == nullptr) return;
  Core::Event event(definition);
  event.SetOrigin(__FILE__, __func__, __LINE__);
  event.SetParam(0, Core::Variant(static_cast<int32_t>(location)));
  event.SetParam(1, Core::Variant(force));
  event.SetParam(2, Core::Variant(Math::Vector4(local, 0.0f)));
  event.SetParam(3, Core::Variant(static_cast<int32_t>(chassisOnly ? 1 : 0)));
  if (Game::NetworkManager* network = Game::NetworkManager::GetInstance())
    network->SendEvent(GetOwner(), m_pVehicle->GetOwner(), event, Game::NetworkEventSendingcondition(0), false);
  else
    Game::NetworkManager::DeliverLocalEvent(GetOwner(), event);
  m_bImpactSent = true;
}

void Tz5VehicleBreakables::OnEvent(Core::EventChannelID channel, const Core::Event& event) {
  if (BreakableForceEvent() == nullptr || event.GetDefinition() != BreakableForceEvent()) return;
  const Math::Vector4 position = event.GetParam(2).GetVector4();
  ApplyImpact(event.GetParam(0).GetInt(), position.XYZ(), event.GetParam(1).GetFloat(), event.GetParam(3).GetInt() == 1);
}

void Tz5VehicleBreakables::ApplyImpact(int location, const Math::Vector3& localPosition, float force,
                                       bool chassisOnly) {
  for (const auto& entry : m_oParts) {
    BreakableData* part = entry.second;
    if (chassisOnly && !part->m_bChassisImpacted) continue;
    part->ApplyImpact(location, localPosition, force);
  }
  UpdateGameplayMultipliers();
}

void Tz5VehicleBreakables::UpdateGameplayMultipliers() {
  float remaining[E_LOCATION_COUNT] = {};
  float maximum[E_LOCATION_COUNT] = {};
  for (const auto& entry : m_oParts) {
    float r = 0.0f, m = 0.0f;
    entry.second->GetLifeTotals(r, m);
    const int location = entry.second->m_eLocation.GetIntValue();
    if (location < 0 || location >= E_LOCATION_COUNT) continue;
    remaining[location] += r;
    maximum[location] += m;
  }
  auto ratio = [&](int location) { return maximum[location] > 0.0f ? remaining[location] / maximum[location] : -1.0f; };
  if (m_pVehicle != nullptr)
    m_pVehicle->SetGameplayMultipliers(ratio(E_LOCATION_LEFT), ratio(E_LOCATION_RIGHT), ratio(E_LOCATION_REAR),
                                       ratio(E_LOCATION_FRONT));
}

int Tz5VehicleBreakables::ComputeCollisionLocation(const Math::Vector3& position, bool isLocal) const {
  Math::Vector3 p = position;
  if (!isLocal) {
    Math::Matrix34 toLocal;
    float determinant = 0.0f;
    toLocal.InverseOf(&determinant, GetVehicleWorldMatrix());
    p = toLocal * position;
  }
  const float D = m_fHalfLength, W = m_fHalfWidth;
  const int column = p.x <= -W ? 0 : (p.x >= W ? 2 : 1);
  const int row = p.y <= -D ? 0 : (p.y >= D ? 2 : 1);
  static constexpr int c_aiTable[3][3] = {{E_LOCATION_FRONT_RIGHT, E_LOCATION_FRONT, E_LOCATION_FRONT_LEFT},
                                          {E_LOCATION_RIGHT, E_LOCATION_NONE, E_LOCATION_LEFT},
                                          {E_LOCATION_REAR_RIGHT, E_LOCATION_REAR, E_LOCATION_REAR_LEFT}};
  return c_aiTable[row][column];
}

float Tz5VehicleBreakables::GetSpeedImpactForce(float s) const {
  if (s > 120.0f) return 410.0f;
  if (s > 90.0f) return 310.0f;
  if (s > 60.0f) return 210.0f;
  if (s > 30.0f) return 110.0f;
  if (s > 5.0f) return m_fLowSpeedImpactForce;
  return 0.0f;
}

int Tz5VehicleBreakables::GetImpactLevel(float f) const {
  if (f <= 10.0f) return 0;
  if (f <= 110.0f) return 1;
  if (f <= 210.0f) return 2;
  if (f <= 310.0f) return 3;
  if (f <= 410.0f) return 4;
  return 0;
}

void Tz5VehicleBreakables::ResetAttachedShadowFlags() {
  for (const auto& entry : m_oParts) entry.second->SetAttachedShadowFlag(false);
}

void Tz5VehicleBreakables::ResetVisibleDistances() {
  for (const auto& entry : m_oParts) entry.second->SetVisibleDistances(100.0f, 200.0f);
}

void Tz5VehicleBreakables::RepairAll() {
  if (!m_bStarted) return;
  for (const auto& entry : m_oParts) entry.second->ResetToFirstState();
  for (BreakableFX& burst : m_aDebrisPool) burst.Reset();
}

void Tz5VehicleBreakables::RefreshAll() {
  if (!m_bStarted || m_pMeshRoot == nullptr) return;
  for (const auto& entry : m_oParts) entry.second->RefreshStates();
}

void Tz5VehicleBreakables::SetHiddenInView(bool hidden) {
  if (m_pMeshRoot == nullptr) return;
  for (const auto& entry : m_oParts) entry.second->SetHiddenInView(hidden);
}

BreakableData* Tz5VehicleBreakables::FindPartByName(const String& name) const {
  for (const auto& entry : m_oParts)
    if (entry.first.c_str() != nullptr && name == String(entry.first.c_str())) return entry.second;
  return nullptr;
}

BreakableFX* Tz5VehicleBreakables::AcquireDebrisEffect() {
  if (m_fDebrisTimer < c_fDebrisInterval) return nullptr;
  BreakableFX* winner = nullptr;
  float longest = 0.0f;
  for (BreakableFX& burst : m_aDebrisPool) {
    if (!burst.m_bActive) winner = &burst;
    if (burst.m_fElapsed > longest) {
      longest = burst.m_fElapsed;
      winner = &burst;
    }
  }
  if (winner != nullptr) winner->Reset();
  m_fDebrisTimer = 0.0f;
  return winner;
}

}  // namespace Arvenne::Racing
