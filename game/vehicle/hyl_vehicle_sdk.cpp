#include "game/vehicle/hyl_vehicle_sdk.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/cvar/cvar.h"
#include "engine/cvar/cvar_manager.h"
#include "engine/game/game_context.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/physics/rigid_body.h"
#include "engine/reflection/member_makers.h"
#include "game/vehicle/hyl_puddle_settings.h"
#include "game/vehicle/hyl_vehicle.h"
#include "racing/vehicle/physic_wheel.h"
#include "racing/vehicle/tuning_members.h"
#include "racing/vehicle/vehicle_physic_editor.h"
#include "racing/vehicle/world_physic.h"
#include "racing/vehicledrive/vehicle_drive4w.h"

QV_DEFINE_MEMBER_REGISTRY(HylVehicleSDK, "HylVehicleSDK", Arvenne::Racing::TZ5VehicleSDK)

const HylSkillBonusSource* HylVehicleSDK::s_pSkillBonuses = nullptr;

namespace {

using Arvenne::Math::Vector3;
using Dyn = Arvenne::Racing::PxVehicleDriveDynData;

float Sign(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }

// The puddle stages' variables, looked up when a car starts (the step reads
// them without a search).
const Arvenne::Core::CVar<float>* g_pStage2Depth = nullptr;
const Arvenne::Core::CVar<float>* g_pStage3Depth = nullptr;

const Arvenne::Core::CVar<float>* FindFloatVariable(const char* path) {
  return dynamic_cast<const Arvenne::Core::CVar<float>*>(Arvenne::Core::CVarManager::FindCVar(path));
}

}  // namespace

void HylVehicleSDK::DeclareMyMembers(Arvenne::Core::MemberMap& map) {
  const uint32_t tuning = Arvenne::Racing::c_uiTuningMemberFlag;
  map.Add(Arvenne::Core::MakeOffsetMember("Rear Brake SuspForce Min Limit",
                                          &HylVehicleSDK::m_fRearBrakeSuspForceMinLimit, tuning));
  map.Add(Arvenne::Core::MakeOffsetMember("Rear Brake SuspForceOffset Factor",
                                          &HylVehicleSDK::m_fRearBrakeSuspForceOffsetFactor, tuning));
}

HylVehicleSDK::HylVehicleSDK(Arvenne::GameServices::Actor& owner, Arvenne::GameServices::CreationDesc& desc)
    : TZ5VehicleSDK(owner, desc) {}

HylVehicleSDK::~HylVehicleSDK() = default;

void HylVehicleSDK::AddEditableKinds(Arvenne::Racing::Tz5VehiclePhysicEditor& editor) {
  editor.AddVehicleKind(Arvenne::StringId("Arvenne::GameServices::RigidBody"), Arvenne::String("Body"));
  editor.AddVehicleKind(Arvenne::StringId("HylVehicleSDK"), Arvenne::String("Body"));
  editor.AddWheelKind(Arvenne::StringId("Tz5PhysicWheel"));
  editor.AddWheelKind(Arvenne::StringId("Tz5TyreGrip"));
}

float HylVehicleSDK::GetSkillBonus(int category) {
  return s_pSkillBonuses != nullptr ? s_pSkillBonuses->GetActiveBonus(category) : 0.0f;
}

float HylVehicleSDK::WorldValue(const char* name, float fallback) {
  Arvenne::Racing::Tz5WorldPhysic* world = Arvenne::Racing::Tz5WorldPhysic::GetInstance();
  if (world == nullptr) return fallback;
  Arvenne::Core::MemberTraitsInterface* member = world->FindMember(Arvenne::StringId(name));
  if (member == nullptr) return fallback;
  float value = fallback;
  member->GetValue(&value, world);
  return value;
}

float HylVehicleSDK::Stage2Depth() { return g_pStage2Depth != nullptr ? g_pStage2Depth->Get() : c_fStage2Depth; }
float HylVehicleSDK::Stage3Depth() { return g_pStage3Depth != nullptr ? g_pStage3Depth->Get() : c_fStage3Depth; }

// ---- lifecycle -------------------------------------------------------------------------------

int HylVehicleSDK::PostObjectInit(Arvenne::GameServices::CreationDesc& desc) {
  if (const int result = TZ5VehicleSDK::PostObjectInit(desc); result != 0) return result;
  m_pGameVehicle = GetOwner()->GetComponent<HylVehicle>();
  if (m_pGameVehicle == nullptr) {
    QV_LOG_ERROR(Arvenne::Core::LOG_COMMON, "HylVehicleSDK::PostObjectInit", "Car %s has no HylVehicle",
                 GetOwner()->GetName().c_str());
    return 0x10000;
  }
  return 0;
}

int HylVehicleSDK::Start(Arvenne::Game::GameContext& context) {
  if (const int result = TZ5VehicleSDK::Start(context); result != 0) return result;
  g_pStage2Depth = FindFloatVariable("HYL.Gameplay.PuddleSettings.Stage2Depth");
  g_pStage3Depth = FindFloatVariable("HYL.Gameplay.PuddleSettings.Stage3Depth");
  m_bRestCentreKnown = false;
  if (m_pDrive != nullptr) {
    for (uint32_t i = 0; i < 4; ++i) m_avRestCentreOffset[i] = m_pDrive->m_wheelsSimData.getWheelCentreOffset(i);
    m_bRestCentreKnown = true;
  }
  for (int i = 0; i < 4; ++i) {
    m_afSink[i] = m_afPuddleRawDepth[i] = m_afPuddleDepth[i] = 0.0f;
    m_aiPreviousSurface[i] = -1;
  }
  ResetPuddleState();
  m_fRearBrakeOffset = 0.0f;
  m_fBaseLinearDamping = GetLinearDampingNow();
  return 0;
}

int HylVehicleSDK::Stop(Arvenne::Game::GameContext& context) {
  const int result = TZ5VehicleSDK::Stop(context);
  SetLinearDamping(m_fBaseLinearDamping);
  m_bRestCentreKnown = false;
  return result;
}

int HylVehicleSDK::Manage(Arvenne::Game::GameContext& context) {
  m_fFrameTime = context.GetLastDeltaTime();
  const int result = TZ5VehicleSDK::Manage(context);
  if (result != 0 || context.IsEditor()) return result;
  UpdatePuddleEffects(m_fFrameTime);
  return 0;
}

int HylVehicleSDK::AfterPhysicsStep(Arvenne::Game::GameContext& context) {
  ApplyPuddleDamping();
  return TZ5VehicleSDK::AfterPhysicsStep(context);
}

// ---- the step ----------------------------------------------------------------------------------

float HylVehicleSDK::UpdateSinking(int wheel, bool touching, uint32_t surfaceId) {
  float& sink = m_afSink[wheel & 3];
  float cap = 0.0f;
  if ((surfaceId & (1u << 16)) != 0)
    cap = c_fSinkDeep;
  else if ((surfaceId & (1u << 11)) != 0)
    cap = c_fSinkMiddle;
  else if ((surfaceId & (1u << 15)) != 0)
    cap = c_fSinkShallow;
  if (touching && (surfaceId & c_uiSoftGroundBit) != 0 && cap > 0.0f)
    sink = std::min(sink + c_fSinkStep, cap);
  else
    sink = std::max(sink - c_fSinkStep, 0.0f);
  return sink;
}

void HylVehicleSDK::UpdateVehicle() {
  if (m_pDrive != nullptr) {
    for (int i = 0; i < 4; ++i) {
      const bool touching = !m_aWheelResults[i].m_bIsInAir;
      const uint32_t surface = m_apWheels[i] != nullptr ? m_apWheels[i]->GetMaterialMask() : 0u;
      UpdateSinking(i, touching, surface);
      if (m_bRestCentreKnown) {
        Vector3 centre = m_avRestCentreOffset[i];
        centre.z -= m_afSink[i] + m_afPuddleRawDepth[i];
        m_pDrive->m_wheelsSimData.setWheelCentreOffset(static_cast<uint32_t>(i), centre);
      }
    }
    UpdateRearBrakeSuspensionOffset();
  }
  TZ5VehicleSDK::UpdateVehicle();
  // The wheels' wet grip: a wheel deep enough in a puddle counts as wet
  // whatever the weather. Without weather the world is dry.
  const float wetness = 0.0f;
  for (int i = 0; i < 4; ++i) {
    if (m_apWheels[i] == nullptr) continue;
    const float wet = m_afPuddleDepth[i] >= Stage2Depth() ? 1.0f : wetness;
    const uint32_t surface = m_apWheels[i]->GetMaterialMask();
    if (wet > 0.4f && surface != 0) m_apWheels[i]->SetMaterialMask(surface | c_uiWetBit);
  }
  const bool inPuddle = std::any_of(std::begin(m_apPuddleSettings), std::end(m_apPuddleSettings),
                                    [](const HylPuddleSettings* s) { return s != nullptr; });
  if (inPuddle && !m_bAnyWheelInPuddle && m_pGameVehicle != nullptr) m_pGameVehicle->EnterPuddle();
  m_bAnyWheelInPuddle = inPuddle;
}

void HylVehicleSDK::UpdateRearBrakeSuspensionOffset() {
  if (m_pDrive == nullptr) return;
  float target = 0.0f;
  const bool allDown = std::none_of(std::begin(m_aWheelResults), std::end(m_aWheelResults),
                                    [](const Arvenne::Racing::PxVehicleWheelQueryResult& r) { return r.m_bIsInAir != 0; });
  if (m_fRearBrakeSuspForceMinLimit > 0.0f && m_fRearBrakeSuspForceOffsetFactor > 0.0f && allDown &&
      m_pDrive->m_driveDynData.getAnalogInput(Dyn::eANALOG_INPUT_BRAKE) > 0.0f && std::fabs(GetForwardSpeed()) > 1.0f) {
    const float force = std::min(m_aWheelResults[2].m_fSuspSpringForce, m_aWheelResults[3].m_fSuspSpringForce);
    if (m_fRearBrakeSuspForceMinLimit > force)
      target = std::min((m_fRearBrakeSuspForceMinLimit - force) * m_fRearBrakeSuspForceOffsetFactor / 500.0f, 1.0f);
  }
  if (target == m_fRearBrakeOffset) return;
  for (uint32_t i = 2; i < 4; ++i) {
    const Arvenne::Racing::Tz5PhysicWheel* wheel = m_apWheels[i];
    if (wheel == nullptr) continue;
    Vector3 offset = m_pDrive->m_wheelsSimData.getWheelCentreOffset(i);
    offset.z = wheel->GetSuspensionForceOffset() - (m_avWheelPositions[i].z - offset.z) + target;
    m_pDrive->m_wheelsSimData.setSuspForceAppPointOffset(i, offset);
    m_pDrive->m_wheelsSimData.setTireForceAppPointOffset(i, offset);
  }
  m_fRearBrakeOffset = target;
}

void HylVehicleSDK::UpdateSurfaceDrag() {
  const Arvenne::Racing::Tz5WorldPhysic* world = Arvenne::Racing::Tz5WorldPhysic::GetInstance();
  m_fSurfaceDragCoefficient = 0.0f;
  if (world == nullptr) {
    for (int i = 0; i < 4; ++i) m_afSurfaceDrag[i] = m_afTimeOnSurface[i] = 0.0f;
    return;
  }
  int counts[4] = {};
  for (int i = 0; i < 4; ++i) {
    const uint32_t type = m_aWheelResults[i].m_uiTireSurfaceType;
    const int index = type == 0xFFFFFFFFu ? -1 : static_cast<int>(type);
    m_afTimeOnSurface[i] = index == m_aiPreviousSurface[i] ? m_afTimeOnSurface[i] + m_fFrameTime : 0.0f;
    m_aiPreviousSurface[i] = index;
    m_aiSurfaceIndex[i] = index;
    if (index < 0) {
      m_afTimeOnSurface[i] = m_afSurfaceDrag[i] = 0.0f;
      continue;
    }
    // The damping is the size of the surface's drag, whatever its sign.
    m_afSurfaceDrag[i] = std::fabs(world->GetSurfaceDrag(index));
  }
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (m_aiSurfaceIndex[i] >= 0 && m_aiSurfaceIndex[j] == m_aiSurfaceIndex[i]) ++counts[i];
  for (int i = 0; i < 4; ++i)
    if (counts[i] > 0) m_afSurfaceDrag[i] /= static_cast<float>(counts[i]);
}

void HylVehicleSDK::ComputeSurfaceDrag(float speed, float& force, Vector3& torque) {
  force = 0.0f;
  torque = Vector3(0.0f, 0.0f, 0.0f);
  if (Arvenne::Racing::Tz5WorldPhysic::GetInstance() == nullptr) return;
  const float absSpeed = std::fabs(speed);
  const float vmin = WorldValue("Min Vehicle Speed (KPH)", 0.0f) / 3.6f;
  const float vmax = std::max(vmin, WorldValue("Max Vehicle Speed (KPH)", 0.0f) / 3.6f);
  const float s = absSpeed > vmin ? std::min(absSpeed, vmax) : vmin;
  const float e = s * s;
  const float fullTime = WorldValue("Time Spent to Have Max Damping (s)", 0.0f);
  const bool puddlesAllowed = m_pGameVehicle == nullptr || CountWheelsPresent() >= 4;
  const float stage3 = Stage3Depth();
  // Forwards the car travels along -y: the drag pushes along +y.
  const float direction = Sign(speed);
  for (uint32_t i = 0; i < 4; ++i) {
    float puddle = 0.0f;
    if (puddlesAllowed && m_afPuddleDepth[i] >= stage3 && m_apPuddleSettings[i] != nullptr) {
      if (m_afPuddleEntrySpeed[i] == -1.0f) m_afPuddleEntrySpeed[i] = absSpeed;
      puddle = m_apPuddleSettings[i]->GetOpposingForce(m_afPuddleDepth[i], m_afPuddleEntrySpeed[i], m_afTimeInPuddle[i]) *
               (1.0f + GetSkillBonus(E_SKILL_RESISTANCE_PUDDLES));
    }
    float surface = fullTime > 0.0f ? std::clamp(m_afTimeOnSurface[i] / fullTime, 0.0f, 1.0f) : 1.0f;
    surface = absSpeed >= vmin ? surface * m_afSurfaceDrag[i] : 0.0f;
    const float f = e * (surface + puddle);
    force += f;
    if (m_pDrive != nullptr) {
      const Vector3 offset = m_pDrive->m_wheelsSimData.getWheelCentreOffset(i);
      torque += offset.Cross(Vector3(0.0f, f * direction, 0.0f));
    }
  }
}

float HylVehicleSDK::GetSurfaceDragForce(float speed) {
  m_vExtraChassisForce = Vector3(0.0f, 0.0f, 0.0f);
  float force = 0.0f;
  ComputeSurfaceDrag(speed, force, m_vExtraChassisTorque);
  // Negative: the chassis hook turns it against the velocity along y (none
  // at rest).
  return -force;
}

void HylVehicleSDK::UpdateAquaplaning(int wheel, float /*speed*/) {
  m_aTyreRecords[wheel & 3].m_fGripFactor = 1.0f - m_afPuddleGripLoss[wheel & 3];
}

// ---- puddles -----------------------------------------------------------------------------------

void HylVehicleSDK::SetWheelPuddle(int wheel, const HylPuddleSettings* settings, float depth, float rawDepth) {
  const int i = wheel & 3;
  m_afPuddleDepth[i] = std::max(depth, 0.0f);
  m_afPuddleRawDepth[i] = std::max(rawDepth, 0.0f);
  m_apPuddleSettings[i] = m_afPuddleDepth[i] > 0.0f ? settings : nullptr;
}

float HylVehicleSDK::GetPuddleDepthRatio(int wheel) const {
  const float stage3 = Stage3Depth();
  return stage3 > 0.0f ? m_afPuddleDepth[wheel & 3] / stage3 : 0.0f;
}

void HylVehicleSDK::ResetPuddleState() {
  for (int i = 0; i < 4; ++i) {
    m_afPuddleEntrySpeed[i] = -1.0f;
    m_afTimeInPuddle[i] = 0.0f;
    m_apPuddleSettings[i] = nullptr;
  }
}

void HylVehicleSDK::ApplyPuddleDamping() {
  const float speed = m_pDrive != nullptr ? std::fabs(m_pDrive->m_driveDynData.m_fForwardSpeed) : 0.0f;
  const float stage3 = Stage3Depth();
  float damping = -1.0f;
  for (int i = 0; i < 4; ++i) {
    if (m_afPuddleDepth[i] >= stage3 && m_apPuddleSettings[i] != nullptr) {
      damping = std::max(damping, m_apPuddleSettings[i]->GetDamping(speed));
      m_afPuddleGripLoss[i] = m_apPuddleSettings[i]->GetAquaplaning(speed);
    } else {
      m_afPuddleGripLoss[i] = 0.0f;
    }
  }
  if (GetRigidBody() != nullptr && damping > m_fBaseLinearDamping)
    SetLinearDamping(damping * (1.0f + GetSkillBonus(E_SKILL_RESISTANCE_WATERSPLASHES)));
}

void HylVehicleSDK::UpdatePuddleEffects(float frameTime) {
  Arvenne::Math::Vector4 color(0.0f, 0.0f, 0.0f, 0.0f);
  float deepest = 0.0f;
  bool dry = true;
  for (int i = 0; i < 4; ++i) {
    deepest = std::max(deepest, m_afPuddleDepth[i]);
    if (m_afPuddleDepth[i] > 0.0f) {
      dry = false;
      if (m_apPuddleSettings[i] != nullptr) {
        m_afTimeInPuddle[i] += frameTime;
        color = m_apPuddleSettings[i]->m_vColor;
      }
    } else {
      m_afTimeInPuddle[i] = 0.0f;
      m_afPuddleEntrySpeed[i] = -1.0f;
    }
  }
  if (dry && GetLinearDampingNow() != m_fBaseLinearDamping) SetLinearDamping(m_fBaseLinearDamping);
  if (!dry && deepest >= Stage3Depth()) {
    m_vPuddleColor = color;
    m_fMaxPuddleDepth = deepest;
  } else {
    m_vPuddleColor = Arvenne::Math::Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    m_fMaxPuddleDepth = 0.0f;
  }
}

void HylVehicleSDK::CheckTyreLoss() {
  if (m_pDrive == nullptr || m_pGameVehicle == nullptr) return;
  HylTyreLossSource* tyres = m_pGameVehicle->GetTyreLossSource();
  if (tyres == nullptr) return;
  for (int i = 0; i < 4; ++i) {
    if (m_abTyreBurst[i] || !(m_afTyreCondition[i] < 1.0f)) continue;
    if (tyres->IsTyreLost(i)) Puncture(i);
  }
}

void HylVehicleSDK::ApplySkillBonuses() {
  const auto scale = [this](const char* name, float factor, bool floorAtZero) {
    Arvenne::Core::MemberTraitsInterface* member = FindMember(Arvenne::StringId(name));
    if (member == nullptr) return;
    float value = 0.0f;
    member->GetValue(&value, this);
    value *= factor;
    if (floorAtZero) value = std::max(value, 0.0f);
    member->SetValue(this, &value, true);
  };
  if (const float bonus = GetSkillBonus(E_SKILL_GEAR_SHIFTING_SPEED); bonus != 1.0f) {
    scale("Gearbox down switch time", 1.0f + bonus, false);
    scale("Gearbox switch time", 1.0f + bonus, false);
  }
  if (const float bonus = GetSkillBonus(E_SKILL_TURBO); bonus != 1.0f) scale("Turbo max Pressure", 1.0f - bonus, true);
  if (const float bonus = GetSkillBonus(E_SKILL_TURBO_ANTI_LAG); bonus != 1.0f)
    scale("Turbo Antilag min turbo RPM", 1.0f - bonus, true);
  if (const float bonus = GetSkillBonus(E_SKILL_AERODYNAMISM); bonus != 1.0f)
    scale("Aero Drag force(N) at saturation speed", 1.0f + bonus, false);
  if (const float bonus = GetSkillBonus(E_SKILL_RETROGRADING_THRESHOLD) + GetSkillBonus(E_SKILL_ACCELERATION);
      bonus != 1.0f)
    scale("Engine Peak torque", 1.0f - bonus, false);
  if (const float bonus = GetSkillBonus(E_SKILL_BRAKES_PERFORMANCE); bonus != 1.0f) {
    for (Arvenne::Racing::Tz5PhysicWheel* wheel : m_apWheels) {
      if (wheel == nullptr) continue;
      Arvenne::Core::MemberTraitsInterface* member = wheel->FindMember(Arvenne::StringId("Max Brake Torque"));
      if (member == nullptr) continue;
      float value = 0.0f;
      member->GetValue(&value, wheel);
      value *= 1.0f - bonus;
      member->SetValue(wheel, &value, true);
    }
  }
}

// ---- helpers -----------------------------------------------------------------------------------

void HylVehicleSDK::SetLinearDamping(float damping) {
  if (auto* body = dynamic_cast<Arvenne::GameServices::RigidBody*>(m_pRigidBody)) body->SetLinearDamping(damping);
}

float HylVehicleSDK::GetLinearDampingNow() const {
  const auto* body = dynamic_cast<const Arvenne::GameServices::RigidBody*>(m_pRigidBody);
  return body != nullptr ? body->GetLinearDamping() : 0.0f;
}

int HylVehicleSDK::CountWheelsPresent() const {
  int count = 0;
  for (int i = 0; i < 4; ++i) count += IsTyreBurst(i) ? 0 : 1;
  return count;
}
