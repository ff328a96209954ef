#include "game/vehicle/hyl_vehicle.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/game/game_context.h"
#include "engine/game/network_manager.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/physics/rigid_body.h"
#include "engine/lua/lua_core.h"
#include "engine/lua/lua_script.h"
#include "engine/reflection/member_makers.h"
#include "game/vehicle/hyl_vehicle_sdk.h"
#include "racing/controls/driving_aids.h"
#include "racing/vehicle/physic_wheel.h"
#include "racing/vehicledrive/vehicle_drive4w.h"

QV_DEFINE_MEMBER_REGISTRY(HylVehicle, "HylVehicle", Arvenne::Racing::Tz5Vehicle)

HylVehicle* HylVehicle::s_pScriptVehicle = nullptr;
HylVehicle::DayTimeQuery HylVehicle::s_pfnDayTime = nullptr;
HylVehicle::ControlGate HylVehicle::s_pfnControlGate = nullptr;

namespace {

using Arvenne::Racing::Tz5PhysicWheel;
using Arvenne::Racing::TZ5VehicleSDK;
using Dyn = Arvenne::Racing::PxVehicleDriveDynData;

constexpr const char* c_szScriptTable = "HylVehicle";
// The lights mode the day-time rule raises to from a quarter past the hour,
// and the night one.
constexpr int c_iLightsOn = 3;
constexpr int c_iLightsNight = 4;

const char* NameOf(const Arvenne::GameServices::Actor* actor) {
  return actor != nullptr ? actor->GetName().c_str() : "";
}

int ScriptSwitchBrakeHelp(lua_State*) {
  if (HylVehicle* car = HylVehicle::GetScriptVehicle()) car->SwitchBrakeHelp();
  return 0;
}
int ScriptSwitchStabilityHelp(lua_State*) {
  if (HylVehicle* car = HylVehicle::GetScriptVehicle()) car->SwitchStabilityHelp();
  return 0;
}
int ScriptSwitchShiftMode(lua_State*) {
  if (HylVehicle* car = HylVehicle::GetScriptVehicle()) car->SwitchShiftMode();
  return 0;
}

}  // namespace

void HylVehicle::DeclareMyMembers(Arvenne::Core::MemberMap& map) {
  map.Add(Arvenne::Core::MakeOffsetMember("Underbody offset", &HylVehicle::m_fUnderbodyOffset));
}

HylVehicle::HylVehicle(Arvenne::GameServices::Actor& owner, Arvenne::GameServices::CreationDesc& desc)
    : Tz5Vehicle(owner, desc) {
  m_nWheelsOnGround = m_nPrevWheelsOnGround = GetWheelCount();
  m_oListener.SetOwner(this);
  if (Arvenne::Core::CoreEventManager* events = Arvenne::Core::CoreEventManager::GetInstance())
    events->RegisterListener(&m_oListener, 0);
}

HylVehicle::~HylVehicle() {
  if (s_pScriptVehicle == this) s_pScriptVehicle = nullptr;
  // The listener member leaves the channel as it goes (it reports when the
  // event manager went first).
  m_oListener.SetOwner(nullptr);
}

HylVehicleSDK* HylVehicle::GetGameVehicleSDK() const {
  return static_cast<HylVehicleSDK*>(m_apChildComponents[E_CHILD_VEHICLE_SDK]);
}

bool HylVehicle::IsEditorContext(const Arvenne::Game::GameContext& context) const { return context.IsEditor(); }

// ---- post-initialisation -----------------------------------------------------------------------

void HylVehicle::RegisterScriptFunctions() {
  // Every car registers into the same table: the functions act on the car
  // initialised last.
  s_pScriptVehicle = this;
  Arvenne::Core::LuaScript* script = Arvenne::Core::LuaScript::GetInstance();
  if (script == nullptr || !script->CreateTable(c_szScriptTable, true)) return;
  script->RegisterStaticLuaTableFunc(&ScriptSwitchBrakeHelp, "SwitchBrakeHelp");
  script->RegisterStaticLuaTableFunc(&ScriptSwitchStabilityHelp, "SwitchStabilityHelp");
  script->RegisterStaticLuaTableFunc(&ScriptSwitchShiftMode, "SwitchShiftMode");
  script->CloseTable();
  m_bScriptRegistered = true;
}

void HylVehicle::ApplyDrivingAidDefaults() {
  TZ5VehicleSDK* sdk = GetVehicleSDK();
  if (sdk == nullptr) return;
  if (Arvenne::Racing::TZ5VehicleDrivingAids* aids = sdk->GetDrivingAids()) {
    aids->SetReverseByBrake(true);
    aids->SetReverseAllowed(true);
    aids->SetStabilityHelp(1, 0);
  }
  sdk->SetAbsEnabled(m_bBrakeHelp != 0);
  sdk->SetTractionControlEnabled(m_bTractionControl != 0);
}

int HylVehicle::PostObjectInit(Arvenne::GameServices::CreationDesc& desc) {
  RegisterScriptFunctions();
  if (const int result = Tz5Vehicle::PostObjectInit(desc); result != 0) return result;
  RegisterCallback(E_CALLBACK_POST_MANAGE);
  m_apChildComponents[E_CHILD_VEHICLE_SDK] = GetOwner()->GetComponent<HylVehicleSDK>();
  ApplyDrivingAidDefaults();
  if (m_pRigidBody != nullptr) m_fBodyMass = m_pRigidBody->GetMass();
  m_nWheelsOnGround = m_nPrevWheelsOnGround = GetWheelCount();
  return 0;
}

// ---- start-up and shutdown ---------------------------------------------------------------------

int HylVehicle::Start(Arvenne::Game::GameContext& context) {
  m_nOffTrackStartTime = 0;
  m_bOffTrack = 0;
  if (IsEditorContext(context)) return Arvenne::GameServices::Component::Start(context);
  if (const int result = Tz5Vehicle::Start(context); result != 0) return result;
  m_bCarStarted = true;
  m_bRespawnRequested = m_bRespawnSecond = 0;
  m_nLightsMode = 0;
  m_fDamageRatio = m_fDirtRatio = m_fDirtWipersRatio = 0.0f;
  ApplyDayTimeLights();

  Tz5PhysicWheel* wheels[4] = {};
  if (GetWheels(wheels[0], wheels[1], wheels[2], wheels[3]) != 0) {
    QV_LOG_ERROR(Arvenne::Core::LOG_COMMON, "HylVehicle::Start", "Car %s lacks a wheel", NameOf(GetOwner()));
    UndoStart(context);
    return c_iResultRefused;
  }
  // Front axle minus rear axle along the car's length.
  const auto along = [](const Tz5PhysicWheel* wheel) { return wheel->GetOwner()->GetWorldMatrix().GetTranslation().z; };
  m_fAxleDistance = 0.5f * (along(wheels[0]) + along(wheels[1])) - 0.5f * (along(wheels[2]) + along(wheels[3]));

  // Start values.
  m_afTiltFactors[0] = 0.025f;
  m_afTiltFactors[1] = 0.03f;
  for (int i = 0; i < c_iAccelRingSize; ++i) m_afAccel[i] = m_afAccelStep[i] = 0.0f;
  m_nAccelIndex = 0;
  if (TZ5VehicleSDK* sdk = GetVehicleSDK()) {
    for (int i = 0; i < 4; ++i) {
      Arvenne::Racing::Tz5TemperatureModel& brake = sdk->EditBrakeTemperature(i);
      brake.m_fMaxTemperature = 150.0f;
      brake.m_fLinearCooling = 0.003f;
      brake.m_fQuadraticCooling = 0.005f;
    }
  }
  m_fLateStartTime = 0.0f;
  m_bLateStartPenaltyGiven = 0;
  m_fMotionStartDelay = -1.0f;
  m_bCollidedThisFrame = 0;
  return 0;
}

void HylVehicle::UndoStart(Arvenne::Game::GameContext& context) {
  if (!m_bCarStarted) return;
  m_bCarStarted = false;
  for (int i = 0; i <= E_CHILD_WHEEL_AO + 3; ++i) m_apChildComponents[i] = nullptr;
  m_apChildComponents[E_CHILD_COPILOT_ANIM] = m_apChildComponents[E_CHILD_PILOT_ANIM] = nullptr;
  Tz5Vehicle::Stop(context);
}

int HylVehicle::Stop(Arvenne::Game::GameContext& context) {
  if (IsEditorContext(context) || !m_bCarStarted) return Arvenne::GameServices::Component::Stop(context);
  m_bCarStarted = false;
  if (const int result = Tz5Vehicle::Stop(context); result != 0) return result;
  for (int i = 0; i <= E_CHILD_WHEEL_AO + 3; ++i) m_apChildComponents[i] = nullptr;
  m_apChildComponents[E_CHILD_COPILOT_ANIM] = m_apChildComponents[E_CHILD_PILOT_ANIM] = nullptr;
  if (m_llNoCollisionMicros > 0) {
    m_llNoCollisionMicros = 0;
    SetCollisionsOn(true);
  }
  return 0;
}

int HylVehicle::PostManage(Arvenne::Game::GameContext& context) {
  // The wheel-piston dummies follow their wheels once the car model has
  // them; this build's cars have no model.
  return Tz5Vehicle::PostManage(context);
}

int HylVehicle::PostUpdate(Arvenne::Game::GameContext& context) {
  if (IsEditorContext(context)) return 0;
  return Tz5Vehicle::PostUpdate(context);
}

// ---- the frame -----------------------------------------------------------------------------------

int HylVehicle::Manage(Arvenne::Game::GameContext& context) {
  if (IsEditorContext(context)) return 0;
  int onGround = 0;
  if (m_pSDK != nullptr)
    for (int i = 0; i < 4; ++i) onGround += m_pSDK->GetWheelQueryResult(i).m_bIsInAir == 0 ? 1 : 0;
  m_nWheelsOnGround = onGround;
  if (m_iReplayChannel == 1 && GetControl() == E_CONTROL_NETWORK) m_fGhostAlpha = UpdateGhost(nullptr);
  if (const int result = Tz5Vehicle::Manage(context); result != 0) return result;
  if (m_llNoCollisionMicros > 0) UpdateNoCollisionTimer(context.GetLastDeltaTime());
  if (m_pSDK != nullptr && m_pSDK->GetDrive() != nullptr) m_nCurrentGear = m_pSDK->GetCurrentGear();
  // Nothing moves the wheels within the frame: the count of its start holds.
  m_bAnyWheelOnGround = m_nWheelsOnGround > 0;
  m_nPrevWheelsOnGround = m_nWheelsOnGround;
  m_bCollidedThisFrame = 0;
  return 0;
}

int HylVehicle::AfterPhysicsStep(Arvenne::Game::GameContext& context) {
  if (const int result = Tz5Vehicle::AfterPhysicsStep(context); result != 0) return result;
  if (m_iReplayChannel != 1) {
    const TZ5VehicleSDK* sdk = GetVehicleSDK();
    if (sdk != nullptr) AddAccelerationSample(sdk->GetForwardSpeed(), sdk->GetStepLength());
  }
  return 0;
}

void HylVehicle::AddAccelerationSample(float forwardSpeed, float stepLength) {
  // A step of no length has no acceleration (and would divide by zero).
  if (!(stepLength > 0.0f)) return;
  m_afAccel[m_nAccelIndex] = (forwardSpeed - m_fLastForwardSpeed) / stepLength;
  m_afAccelStep[m_nAccelIndex] = stepLength;
  m_fLastForwardSpeed = forwardSpeed;
  m_nAccelIndex = (m_nAccelIndex + 1) % c_iAccelRingSize;
}

float HylVehicle::GetAccelSample(int index, float* stepLength) const {
  const int i = ((index % c_iAccelRingSize) + c_iAccelRingSize) % c_iAccelRingSize;
  if (stepLength != nullptr) *stepLength = m_afAccelStep[i];
  return m_afAccel[i];
}

// ---- collisions off ------------------------------------------------------------------------------

void HylVehicle::SetCollisionsOn(bool on) {
  if (m_pRigidBody != nullptr) m_pRigidBody->SetDisableCollision(!on);
}

void HylVehicle::SetNoCollisionTime(float seconds) {
  if (!(seconds > 0.0f)) return;
  SetCollisionsOn(false);
  m_llNoCollisionMicros = std::llround(static_cast<double>(std::min(seconds, 1.0e6f)) * 1.0e6);
}

void HylVehicle::UpdateNoCollisionTimer(float frameTime) {
  if (m_llNoCollisionMicros <= 0 || GetControl() == E_CONTROL_AI) return;
  if (!(frameTime > 0.0f)) return;
  m_llNoCollisionMicros -= std::llround(static_cast<double>(frameTime) * 1.0e6);
  if (m_llNoCollisionMicros > 0) return;
  m_llNoCollisionMicros = 0;
  SetCollisionsOn(true);
}

// ---- getters -------------------------------------------------------------------------------------

float HylVehicle::GetForwardSpeed() const {
  const TZ5VehicleSDK* sdk = GetVehicleSDK();
  return sdk != nullptr ? sdk->GetForwardSpeed() : 0.0f;
}

float HylVehicle::GetEngineRpm() const {
  const TZ5VehicleSDK* sdk = GetVehicleSDK();
  return sdk != nullptr ? sdk->GetDriveEngineRotationSpeed() * 60.0f / (2.0f * 3.14159265358979f) : 0.0f;
}

float HylVehicle::GetTyreHealth(int wheel) const {
  const int i = wheel & 3;
  if (m_iReplayChannel != 0 && m_iReplayChannel != 1 && m_iReplayChannel != 2) return 0.0f;
  const TZ5VehicleSDK* sdk = GetVehicleSDK();
  return sdk != nullptr ? sdk->GetTyreCondition(i) : m_afReplayTyreHealth[i];
}

bool HylVehicle::IsTyreLost(int wheel) const {
  const TZ5VehicleSDK* sdk = GetVehicleSDK();
  return sdk != nullptr ? sdk->IsTyreBurst(wheel & 3) : m_afReplayTyreHealth[wheel & 3] < 0.0f;
}

bool HylVehicle::IsBrakePressed() const {
  const TZ5VehicleSDK* sdk = GetVehicleSDK();
  if (sdk == nullptr || sdk->GetDrive() == nullptr) return false;
  return std::fabs(sdk->GetDrive()->m_driveDynData.getAnalogInput(Dyn::eANALOG_INPUT_BRAKE)) > 0.0001f;
}

bool HylVehicle::IsHandbrakePressed() const {
  const TZ5VehicleSDK* sdk = GetVehicleSDK();
  if (sdk == nullptr || sdk->GetDrive() == nullptr) return false;
  return std::fabs(sdk->GetDrive()->m_driveDynData.getAnalogInput(Dyn::eANALOG_INPUT_HANDBRAKE)) > 0.0001f;
}

bool HylVehicle::IsWheelOnSurfaceFlag(int wheel) const {
  if (wheel < 0 || wheel >= 4) return false;
  const TZ5VehicleSDK* sdk = GetVehicleSDK();
  const Tz5PhysicWheel* component = sdk != nullptr ? sdk->GetWheel(wheel) : nullptr;
  return component != nullptr && (component->GetMaterialMask() & (1u << 29)) != 0;
}

// ---- wheels --------------------------------------------------------------------------------------

int HylVehicle::GetWheels(Tz5PhysicWheel*& frontLeft, Tz5PhysicWheel*& frontRight, Tz5PhysicWheel*& rearLeft,
                          Tz5PhysicWheel*& rearRight) const {
  Tz5PhysicWheel** out[4] = {&frontLeft, &frontRight, &rearLeft, &rearRight};
  for (Tz5PhysicWheel** wheel : out) *wheel = nullptr;
  const TZ5VehicleSDK* sdk = GetVehicleSDK();
  if (sdk != nullptr && sdk->GetWheel(0) != nullptr) {
    for (int i = 0; i < 4; ++i) {
      if (sdk->GetWheel(i) == nullptr) {
        for (Tz5PhysicWheel** wheel : out) *wheel = nullptr;
        return c_iResultRefused;
      }
    }
    for (int i = 0; i < 4; ++i) *out[i] = sdk->GetWheel(i);
    return 0;
  }
  int result = 0;
  for (int i = 0; i < 4; ++i) {
    const Arvenne::GameServices::Actor* child = GetOwner()->FindChild(TZ5VehicleSDK::GetWheelName(i));
    *out[i] = child != nullptr ? child->GetComponent<Tz5PhysicWheel>() : nullptr;
    if (*out[i] == nullptr) result = c_iResultRefused;
  }
  return result;
}

void HylVehicle::GetWheelSpeeds(float& frontLeft, float& frontRight, float& rearLeft, float& rearRight) const {
  float* out[4] = {&frontLeft, &frontRight, &rearLeft, &rearRight};
  const TZ5VehicleSDK* sdk = GetVehicleSDK();
  const Arvenne::Racing::PxVehicleDrive4W* drive = sdk != nullptr ? sdk->GetDrive() : nullptr;
  for (uint32_t i = 0; i < 4; ++i)
    *out[i] = drive != nullptr ? drive->m_wheelsDynData.getWheelRotationSpeed(i) *
                                     drive->m_wheelsSimData.getWheelData(i).m_fRadius
                               : 0.0f;
}

// ---- ghosts --------------------------------------------------------------------------------------

float HylVehicle::DistanceFade(float distance) {
  if (!(distance < 100.0f)) return 1.0f;
  return std::clamp((distance - 4.0f) / 96.0f, 0.0f, 1.0f);
}

float HylVehicle::DistanceFadeTowards(const HylVehicle& other) const {
  const Arvenne::Math::Vector3 a = GetOwner()->GetWorldMatrix().GetTranslation();
  const Arvenne::Math::Vector3 b = other.GetOwner()->GetWorldMatrix().GetTranslation();
  return DistanceFade((a - b).Length());
}

float HylVehicle::UpdateGhost(const HylVehicle* cameraCar) {
  if (cameraCar == nullptr || cameraCar == this) return 1.0f;
  const float distanceFade = DistanceFadeTowards(*cameraCar);
  const float fade = m_fForcedGhostAlpha >= 0.0f ? m_fForcedGhostAlpha : distanceFade;
  SetVisible(fade != 0.0f);
  m_fGhostAlpha = fade;
  return distanceFade;
}

// ---- driving aids --------------------------------------------------------------------------------

void HylVehicle::ShowAidMessage(const char16_t* text) {
  // No message in a network game; the in-game menu shows it otherwise.
  if (const Arvenne::Game::NetworkManager* network = Arvenne::Game::NetworkManager::GetInstance();
      network != nullptr && network->IsNetworkAlive()) {
    m_sLastAidMessage.clear();
    return;
  }
  m_sLastAidMessage = text;
}

void HylVehicle::SwitchBrakeHelp() {
  m_bBrakeHelp = m_bBrakeHelp != 0 ? 0 : 1;
  if (TZ5VehicleSDK* sdk = GetVehicleSDK())
    sdk->SetAbsEnabled(m_bBrakeHelp != 0);
  else
    QV_LOG_WARNING(Arvenne::Core::LOG_COMMON, "HylVehicle::SwitchBrakeHelp", "Car %s has no vehicle dynamics",
                   NameOf(GetOwner()));
  ShowAidMessage(m_bBrakeHelp != 0 ? u"Brake Help Mode ON" : u"Brake Help Mode OFF");
}

void HylVehicle::SwitchTractionControl() {
  m_bTractionControl = m_bTractionControl != 0 ? 0 : 1;
  if (TZ5VehicleSDK* sdk = GetVehicleSDK())
    sdk->SetTractionControlEnabled(m_bTractionControl != 0);
  else
    QV_LOG_WARNING(Arvenne::Core::LOG_COMMON, "HylVehicle::SwitchTractionControl", "Car %s has no vehicle dynamics",
                   NameOf(GetOwner()));
}

void HylVehicle::SwitchStabilityHelp() {
  m_bStabilityHelp = m_bStabilityHelp != 0 ? 0 : 1;
  TZ5VehicleSDK* sdk = GetVehicleSDK();
  Arvenne::Racing::TZ5VehicleDrivingAids* aids = sdk != nullptr ? sdk->GetDrivingAids() : nullptr;
  if (aids != nullptr)
    aids->SetStabilityHelp(1, m_bStabilityHelp);
  else
    QV_LOG_WARNING(Arvenne::Core::LOG_COMMON, "HylVehicle::SwitchStabilityHelp", "Car %s has no driving aids",
                   NameOf(GetOwner()));
  ShowAidMessage(m_bStabilityHelp != 0 ? u"Stability Help Mode ON" : u"Stability Help Mode OFF");
}

void HylVehicle::SwitchShiftMode() {
  const bool wasSequential = m_bSequentialShift != 0;
  m_bSequentialShift = wasSequential ? 0 : 1;
  if (TZ5VehicleSDK* sdk = GetVehicleSDK())
    sdk->SetAutomaticGearbox(wasSequential);
  else
    QV_LOG_WARNING(Arvenne::Core::LOG_COMMON, "HylVehicle::SwitchShiftMode", "Car %s has no vehicle dynamics",
                   NameOf(GetOwner()));
  ShowAidMessage(m_bSequentialShift != 0 ? u"Shift Mode: Sequential" : u"Shift Mode: Auto");
}

void HylVehicle::LockInNeutral(bool lock) {
  if (TZ5VehicleSDK* sdk = GetVehicleSDK()) sdk->LockInNeutral(lock);
}

// ---- lights --------------------------------------------------------------------------------------

int HylVehicle::DayTimeLightsMode(unsigned hour, unsigned minute, int mode, bool& night) {
  if (hour < 9)
    mode = 0;
  else if (hour >= 22)
    mode = c_iLightsNight;
  if (minute >= 15) mode = std::max(mode, c_iLightsOn);
  night = hour >= 22;
  return mode;
}

void HylVehicle::ApplyDayTimeLights() {
  unsigned hour = 0, minute = 0;
  if (s_pfnDayTime != nullptr && s_pfnDayTime(hour, minute)) m_nLightsMode = DayTimeLightsMode(hour, minute, m_nLightsMode, m_bNight);
  m_nLightsOffMode = 0;
  if (m_nLightsMode == 0) m_nLightsMode = m_nLightsOffMode;
  m_nLightsOnMode = m_nLightsMode != 0 ? m_nLightsMode : c_iLightsOn;
  UpdateLightsForGameState();
}

void HylVehicle::SwitchLights() { m_nLightsMode = m_nLightsMode == m_nLightsOffMode ? m_nLightsOnMode : m_nLightsOffMode; }

// ---- operations of the framework -----------------------------------------------------------------

void HylVehicle::Teleport(const Arvenne::Math::Vector3& position, const Arvenne::Math::Quaternion& rotation,
                          float settleTime) {
  m_bRespawnRequested = m_bRespawnSecond = 0;
  Tz5Vehicle::Teleport(position, rotation, settleTime);
}

void HylVehicle::SetControl(Control control) {
  if (s_pfnControlGate != nullptr && !s_pfnControlGate(*this)) control = E_CONTROL_AI;
  Tz5Vehicle::SetControl(control);
}

void HylVehicle::SetGameplayMultipliers(float a, float b, float c, float d) {
  Tz5Vehicle::SetGameplayMultipliers(a, b, c, d);
}

void HylVehicle::SetVisibleInView(bool visible, uint16_t view) { Tz5Vehicle::SetVisibleInView(visible, view); }

void HylVehicle::AddTirePuncture(int wheel, float amount) {
  if (wheel < 0 || wheel >= 4 || !(amount > 0.0f)) return;
  if (HylVehicleSDK* sdk = GetGameVehicleSDK()) sdk->AddPunctureValue(wheel, amount);
}

void HylVehicle::RequestRespawn(uint8_t request, uint8_t second) {
  m_bRespawnRequested = request;
  m_bRespawnSecond = second;
}

void HylVehicle::TakeOverTrackFollowers(HylVehicle* other) {
  if (other == nullptr || other == this) return;
  SetTrackFollower(other->GetTrackFollower());
  other->SetTrackFollower(-1);
}
