#include "racing/controls/input_filter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/value_tracker.h"
#include "engine/gameservices/physics/physics_manager.h"
#include "engine/input/input_driver.h"
#include "engine/input/input_manager.h"
#include "engine/lua/lua_object.h"
#include "racing/controls/controller.h"
#include "racing/controls/driving_aids.h"
#include "racing/controls/race_actions.h"
#include "racing/vehicle/vehicle_sdk.h"
#include "racing/vehicledrive/vehicle_drive4w.h"

namespace Arvenne::Racing {

namespace {

using A = Tz5RaceAction;
// The H-shifter's positions in the order they are looked at, with the gear
// each commands.
constexpr struct {
  A action;
  int gear;
} c_aShifterPositions[] = {
    {A::E_GEAR_SHIFT_R, 0}, {A::E_GEAR_SHIFT_1, 2}, {A::E_GEAR_SHIFT_2, 3}, {A::E_GEAR_SHIFT_3, 4},
    {A::E_GEAR_SHIFT_4, 5}, {A::E_GEAR_SHIFT_5, 6}, {A::E_GEAR_SHIFT_6, 7}, {A::E_GEAR_SHIFT_7, 8},
};
// The gear reported when the car has no drive.
constexpr int c_iNoDriveGear = 32;

constexpr const char* c_szDebugGroup = "Input Filtering";
constexpr const char* c_aszDebugNames[4] = {"1 - Raw Steer", "2 - Damped Steer", "3 - Damped Filtered Steer",
                                            "4 - Damped Filtered Clamped Steer"};

// Settings tables whose override carries the car flag, and those that carry
// no pedal limits.
constexpr const char* c_szWheelTable = "SteeringWheelFiltering";
constexpr const char* c_szDeviceTable = "DeviceFiltering";

constexpr float c_fKmhPerMs = 3.6f;

void SetCurve(Tz5FilterCurve& curve, std::initializer_list<Math::Vector2> points) {
  curve.clear();
  for (const Math::Vector2& p : points) curve.push_back(p);
}

bool Finite(float value) { return std::isfinite(value); }

// The filter's settings keys and what each accepts.
enum class Range { E_RATE, E_UNIT };

bool InRange(float value, Range range) {
  if (!Finite(value)) return false;
  return range == Range::E_RATE ? value >= 0.0f : value >= 0.0f && value <= 1.0f;
}

// Reads a curve: entries that are arrays of at least two finite numbers,
// others skipped. False (curve untouched) when the value is not a table.
bool ReadCurve(const LuaPlus::LuaObject& value, Tz5FilterCurve& curve) {
  if (!value.IsTable()) return false;
  curve.clear();
  const int count = static_cast<int>(value.GetCount());
  for (int i = 1; i <= count; ++i) {
    const LuaPlus::LuaObject entry = value[i];
    if (!entry.IsTable()) continue;
    const LuaPlus::LuaObject x = entry[1];
    const LuaPlus::LuaObject y = entry[2];
    if (!x.IsNumber() || !y.IsNumber() || !Finite(x.GetFloat()) || !Finite(y.GetFloat())) continue;
    curve.push_back(Math::Vector2(x.GetFloat(), y.GetFloat()));
  }
  return true;
}

bool WriteCurve(LuaPlus::LuaObject& table, const char* key, const Tz5FilterCurve& curve) {
  LuaPlus::LuaObject out = table.CreateTable(key, static_cast<int>(curve.size()));
  if (!out.IsTable()) return false;
  for (int i = 0; i < curve.size(); ++i) {
    LuaPlus::LuaObject point = out.CreateTable(i + 1, 2);
    if (!point.IsTable()) return false;
    point.SetNumber(1, curve[i].x);
    point.SetNumber(2, curve[i].y);
  }
  return true;
}

void CloseCurve(Tz5FilterCurve& curve) {
  if (!curve.empty() && curve[curve.size() - 1].x < 1.0f) curve.push_back(Math::Vector2(1.0f, 1.0f));
}

}  // namespace

// ---- life ----------------------------------------------------------------------------------------

Tz5InputFilter::Tz5InputFilter() {
  m_aPlayers.resize(c_uiDefaultPlayerCount);
  SetDefaults();
}

Tz5InputFilter::~Tz5InputFilter() {
  if (m_bDebugRegistered) RegisterDebugValues(false);
}

void Tz5InputFilter::SetDefaults() {
  m_bCounterSteering = false;
  m_bOverrideByDyna = true;
  m_fSteerSpeedLimitIncrease = 4.0f;
  m_fSteerSpeedLimitDecrease = 12.0f;
  m_fCounterSteerSpeedLimit = 16.0f;
  m_fDamping = 0.0f;
  m_fAccSpeedLimitIncrease = 3.4028235e38f;
  m_fBrakeSpeedLimitIncrease = 3.4028235e38f;
  m_fClutchSpeedLimitIncrease = 3.4028235e38f;
  std::fill(std::begin(m_abGiven), std::end(m_abGiven), true);
  SetCurve(m_aSteerFilter, {{0.0f, 1.0f}, {0.25f, 0.35f}, {0.5f, 0.25f}, {0.75f, 0.2f}, {1.0f, 0.1f}});
  SetCurve(m_aSteerSpeedFilter, {{0.0f, 1.0f}, {0.25f, 0.5f}, {0.5f, 0.4f}, {0.75f, 0.3f}, {1.0f, 0.2f}});
  m_bGearCommandIssued = false;
  m_uiShifterGear = c_iGearNeutral;
  m_sName = "Default";
  std::fill(std::begin(m_afDebug), std::end(m_afDebug), 0.0f);
}

// ---- players ---------------------------------------------------------------------------------------

void Tz5InputFilter::SetTarget(TZ5VehicleSDK* target, uint8_t player) {
  if (PlayerRecord* record = EditPlayerRecord(player)) record->m_pTarget = target;
}

void Tz5InputFilter::ClearTarget(const TZ5VehicleSDK* target) {
  for (PlayerRecord& record : m_aPlayers)
    if (record.m_pTarget == target) record.m_pTarget = nullptr;
}

void Tz5InputFilter::SetPlayerCount(uint32_t count) {
  if (count > c_uiDefaultPlayerCount && count > static_cast<uint32_t>(m_aPlayers.size())) m_aPlayers.resize(static_cast<int>(count));
}

void Tz5InputFilter::CopyPlayerState(const Tz5InputFilter& other, uint8_t player) {
  const PlayerRecord* from = other.GetPlayerRecord(player);
  PlayerRecord* to = EditPlayerRecord(player);
  if (from == nullptr || to == nullptr) return;
  TZ5VehicleSDK* target = to->m_pTarget;
  *to = *from;
  to->m_pTarget = target;
}

float Tz5InputFilter::GetLastSteer(uint8_t player) const {
  const PlayerRecord* record = GetPlayerRecord(player);
  return record != nullptr ? record->m_fPreviousSteerCopy : 0.0f;
}

// ---- input states ------------------------------------------------------------------------------

float Tz5InputFilter::ActionState(Tz5RaceAction action, uint8_t player) {
  const Input::InputManager* input = Input::InputManager::GetInstance();
  return input != nullptr ? input->GetActionState(Tz5RaceActionId(action), player) : 0.0f;
}

bool Tz5InputFilter::IsBoundToDigitalInput(Tz5RaceAction action, uint8_t player) {
  const Input::InputManager* input = Input::InputManager::GetInstance();
  if (input == nullptr) return false;
  const Input::ActionBind* bind = input->GetActionBind(Tz5RaceActionId(action), player, -1);
  if (bind == nullptr || bind->IsEmpty()) return false;
  const Input::InputDriver* driver = input->GetDriver();
  const Input::Controller* device = driver != nullptr ? driver->GetController(bind->Controller) : nullptr;
  if (device == nullptr || device->m_pInputs == nullptr || bind->ControllerInputId >= device->m_uiInputCount)
    return false;
  return device->m_pInputs[bind->ControllerInputId].m_iType != Input::E_INPUT_TYPE_AXIS;
}

float Tz5InputFilter::GetRawSteer(uint8_t player) {
  if (player >= m_aPlayers.size()) return 0.0f;
  return ActionState(A::E_LEAN_RIGHT, player) - ActionState(A::E_LEAN_LEFT, player);
}

float Tz5InputFilter::GetTuck(uint8_t player) {
  if (player >= m_aPlayers.size()) return 0.0f;
  return std::clamp(ActionState(A::E_TUCK_IN, player) - ActionState(A::E_TUCK_OUT, player), -1.0f, 1.0f);
}

float Tz5InputFilter::GetHandbrake(uint8_t player) {
  return player < m_aPlayers.size() ? ActionState(A::E_HAND_BRAKE, player) : 0.0f;
}

float Tz5InputFilter::GetRawAccelerator(uint8_t player) const {
  return player < m_aPlayers.size() ? ActionState(A::E_ACCELERATE, player) : 0.0f;
}

float Tz5InputFilter::GetRawBrake(uint8_t player) const {
  return player < m_aPlayers.size() ? ActionState(A::E_BRAKE, player) : 0.0f;
}

float Tz5InputFilter::GetAccelerator(uint8_t player) {
  return LimitPedal(A::E_ACCELERATE, player, &PlayerRecord::m_fAccelerator, m_fAccSpeedLimitIncrease);
}

float Tz5InputFilter::GetBrake(uint8_t player) {
  return LimitPedal(A::E_BRAKE, player, &PlayerRecord::m_fBrake, m_fBrakeSpeedLimitIncrease);
}

float Tz5InputFilter::GetClutch(uint8_t player) {
  return LimitPedal(A::E_CLUTCH, player, &PlayerRecord::m_fClutch, m_fClutchSpeedLimitIncrease);
}

float Tz5InputFilter::LimitPedal(Tz5RaceAction action, uint8_t player, float PlayerRecord::*field, float limit) {
  PlayerRecord* record = EditPlayerRecord(player);
  if (record == nullptr) return 0.0f;
  const Input::InputManager* input = Input::InputManager::GetInstance();
  const Input::ActionBind* bind = input != nullptr ? input->GetActionBind(Tz5RaceActionId(action), player, -1) : nullptr;
  float result = 0.0f;
  if (bind != nullptr && !bind->IsEmpty()) {
    const float x = ActionState(action, player);
    // Keys and buttons jump from 0 to 1: they rise at a rate of their own,
    // faster with a higher sensitivity; an axis rises at the filter's limit.
    float rate = limit;
    if (IsBoundToDigitalInput(action, player)) rate = (bind->Filtering.Sensitivity + 2.0f) * 0.25f * 8.0f + 2.0f;
    const float step = rate * GetStepLength(record);
    const float previous = record->*field;
    result = x - previous > step ? previous + step : x;
  }
  record->*field = result;
  return result;
}

// ---- steering chain ------------------------------------------------------------------------------

float Tz5InputFilter::GetStepLength(const PlayerRecord* record) const {
  if (const GameServices::PhysicsManager* manager = GameServices::PhysicsManager::GetInstance())
    return manager->GetStepLength();
  if (record != nullptr && record->m_pTarget != nullptr) return record->m_pTarget->GetStepLength();
  return 1.0f / 60.0f;
}

float Tz5InputFilter::GetNormalisedSpeed(const PlayerRecord& record) const {
  const TZ5VehicleSDK* target = record.m_pTarget;
  if (target == nullptr) return 0.0f;
  float top = target->GetMaxSpeed();
  if (m_bOverrideByDyna && target->GetMaxSpeedOverrideKmh() > 0.0f)
    top = target->GetMaxSpeedOverrideKmh() / c_fKmhPerMs;
  // A car without a usable top speed (no drive yet, broken gearing) counts
  // as standing: 0/0 would poison the whole steering chain.
  if (!(top > 0.0f) || !Finite(top)) return 0.0f;
  const float speed = std::fabs(target->GetForwardSpeed()) / top;
  return Finite(speed) ? speed : 0.0f;
}

float Tz5InputFilter::EvaluateCurve(const Tz5FilterCurve& curve, float x) {
  if (curve.size() < 2) return 1.0f;
  x = std::isnan(x) ? 0.0f : std::clamp(x, 0.0f, 1.0f);
  for (int i = 0; i + 1 < curve.size(); ++i) {
    const Math::Vector2& a = curve[i];
    const Math::Vector2& b = curve[i + 1];
    if (a.x < x && x <= b.x) return a.y + (x - a.x) / (b.x - a.x) * (b.y - a.y);
  }
  return 1.0f;
}

const Tz5FilterCurve& Tz5InputFilter::GetSteerCurve(const TZ5VehicleSDK* component) const {
  if (component != nullptr && m_bOverrideByDyna && component->IsSteerCurveOverridden())
    return component->GetSteerCurveOverride();
  return m_aSteerFilter;
}

const Tz5FilterCurve& Tz5InputFilter::GetSteerSpeedCurve(const TZ5VehicleSDK* component) const {
  if (component != nullptr && m_bOverrideByDyna && component->IsSteerSpeedCurveOverridden())
    return component->GetSteerSpeedCurveOverride();
  return m_aSteerSpeedFilter;
}

float Tz5InputFilter::Damp(float value, float previous) { return (1.0f - m_fDamping) * value + m_fDamping * previous; }

float Tz5InputFilter::RateLimitSteer(float target, float previous, float normalisedSpeed, PlayerRecord& record) {
  const float diff = target - previous;
  const float dt = GetStepLength(&record);
  bool decreasing = false;
  if (diff != 0.0f) {
    m_bCounterSteering = target * previous < 0.0f;
    decreasing = std::fabs(previous) > std::fabs(target);
  }
  float increase = m_fSteerSpeedLimitIncrease;
  float decrease = m_fSteerSpeedLimitDecrease;
  float counter = m_fCounterSteerSpeedLimit;
  const TZ5VehicleSDK* component = record.m_pTarget;
  if (m_bOverrideByDyna && component != nullptr) {
    if (component->GetSteerSpeedLimitIncreaseOverride() > 0.0f) increase = component->GetSteerSpeedLimitIncreaseOverride();
    if (component->GetSteerSpeedLimitDecreaseOverride() > 0.0f) decrease = component->GetSteerSpeedLimitDecreaseOverride();
    if (component->GetCounterSteerSpeedLimitOverride() > 0.0f) counter = component->GetCounterSteerSpeedLimitOverride();
  }
  const float limit = m_bCounterSteering ? counter : (decreasing ? decrease : increase);
  const float maxStep = dt * limit * EvaluateCurve(GetSteerSpeedCurve(component), normalisedSpeed);
  if (std::fabs(diff) > maxStep) return diff > 0.0f ? previous + maxStep : previous - maxStep;
  return target;
}

float Tz5InputFilter::ScaleSteer(float value, float normalisedSpeed, const TZ5VehicleSDK* component) {
  return value * EvaluateCurve(GetSteerCurve(component), normalisedSpeed);
}

float Tz5InputFilter::FilterSteer(float raw, uint8_t player) {
  PlayerRecord* record = EditPlayerRecord(player);
  if (record == nullptr || record->m_pTarget == nullptr) return 0.0f;
  const float speed = GetNormalisedSpeed(*record);
  m_afDebug[0] = raw;
  const float damped = Damp(raw, record->m_fPreviousSteer);
  m_afDebug[1] = damped;
  const float limited = RateLimitSteer(damped, record->m_fPreviousSteer, speed, *record);
  m_afDebug[2] = limited;
  const float final = ScaleSteer(limited, speed, record->m_pTarget);
  m_afDebug[3] = final;
  record->m_fPreviousSteer = limited;
  record->m_fPreviousSteerCopy = limited;
  return final;
}

// ---- the driving AI's values -------------------------------------------------------------------

float Tz5InputFilter::GetSourceSteer(const Tz5InputSource& source) const {
  return std::clamp(-source.GetSteer(), -1.0f, 1.0f);
}

float Tz5InputFilter::GetSourceFilteredSteer(const Tz5InputSource& source) {
  const float steer = std::clamp(-source.GetSteer(), -0.9999f, 0.99999f);
  return source.WantsSteerSmoothing() ? FilterSteer(steer, source.GetPlayerIndex()) : steer;
}

float Tz5InputFilter::GetSourceAccelerator(const Tz5InputSource& source) const {
  return std::clamp(source.GetThrottleBrake(), 0.0f, 1.0f);
}

float Tz5InputFilter::GetSourceBrake(const Tz5InputSource& source) const {
  return std::clamp(-source.GetThrottleBrake(), 0.0f, 1.0f);
}

float Tz5InputFilter::GetSourceHandbrake(const Tz5InputSource& source) const { return source.GetHandbrake(); }

float Tz5InputFilter::GetSourceClutch(const Tz5InputSource& source) const { return source.GetClutch(); }

// ---- gears -----------------------------------------------------------------------------------------

void Tz5InputFilter::UpdateGearShift(uint8_t player) {
  const PlayerRecord* record = GetPlayerRecord(player);
  if (record == nullptr || record->m_pTarget == nullptr) return;
  TZ5VehicleDrivingAids* aids = record->m_pTarget->GetDrivingAids();
  if (aids == nullptr) return;
  const PxVehicleDrive4W* drive = record->m_pTarget->GetDrive();
  const int gear = drive != nullptr ? static_cast<int>(drive->m_driveDynData.m_uiCurrentGear) : c_iNoDriveGear;
  // The highest gear the gearbox has; with no drive every command is left
  // to the aids' own checks.
  const int topGear = drive != nullptr ? static_cast<int>(drive->m_driveSimData.getGearsData().m_uiNbRatios) - 1 : 0;
  const bool noDrive = drive == nullptr;
  const bool free = aids->IsManualGearbox() || aids->IsBrakeTapReverse();
  const Input::InputManager* input = Input::InputManager::GetInstance();
  auto triggered = [&](A action) {
    return input != nullptr && input->IsActionTriggered(Tz5RaceActionId(action), player);
  };
  if (triggered(A::E_GEAR_SHIFT_UP)) {
    if ((free || gear >= 1) && (noDrive || gear < topGear)) aids->ShiftUp();
  } else if (triggered(A::E_GEAR_SHIFT_DOWN)) {
    if ((free || gear > 1) && (noDrive || gear > c_iGearReverse)) aids->ShiftDown();
  }
  if (!aids->IsManualGearbox()) return;
  int wanted = c_iGearNeutral;
  for (const auto& position : c_aShifterPositions) {
    if (triggered(position.action)) {
      wanted = position.gear;
      break;
    }
  }
  // A lever position the gearbox does not have commands nothing.
  if (!noDrive && wanted > topGear) return;
  if (wanted == c_iGearNeutral && m_uiShifterGear == c_iGearNeutral) return;
  m_uiShifterGear = static_cast<uint8_t>(wanted);
  m_bGearCommandIssued = true;
  aids->ShiftToGear(wanted);
}

// ---- settings --------------------------------------------------------------------------------------

int Tz5InputFilter::LoadFromLua(const LuaPlus::LuaObject& table, const char* name, bool strict) {
  const char* tableName = name != nullptr ? name : "";
  struct NumberKey {
    const char* key;
    float* field;
    Range range;
    int given;  // -1: no given flag
  };
  const NumberKey steering[] = {
      {"SteerSpeedLimitIncrease", &m_fSteerSpeedLimitIncrease, Range::E_RATE, E_GIVEN_INCREASE},
      {"SteerSpeedLimitDecrease", &m_fSteerSpeedLimitDecrease, Range::E_RATE, E_GIVEN_DECREASE},
      {"CounterSteerSpeedLimit", &m_fCounterSteerSpeedLimit, Range::E_RATE, E_GIVEN_COUNTER},
      {"Damping", &m_fDamping, Range::E_UNIT, E_GIVEN_DAMPING},
  };
  const NumberKey pedals[] = {
      {"AccSpeedLimitIncrease", &m_fAccSpeedLimitIncrease, Range::E_RATE, -1},
      {"BrakeSpeedLimitIncrease", &m_fBrakeSpeedLimitIncrease, Range::E_RATE, -1},
      {"ClutchSpeedLimitIncrease", &m_fClutchSpeedLimitIncrease, Range::E_RATE, -1},
  };
  struct CurveKey {
    const char* key;
    Tz5FilterCurve* curve;
    int given;
  };
  const CurveKey curves[] = {{"SteerFilter", &m_aSteerFilter, E_GIVEN_STEER_FILTER},
                             {"SteerSpeedFilter", &m_aSteerSpeedFilter, E_GIVEN_STEER_SPEED_FILTER}};

  auto missing = [&](const char* key, const char* what) {
    QV_LOG_ERROR(Core::LOG_COMMON, "Tz5InputFilter::LoadFromLua", "Input filtering table %s: \"%s\" %s", tableName,
                 key, what);
    return c_iMissingKey;
  };
  auto skipped = [&](const char* key) {
    QV_LOG_WARNING(Core::LOG_COMMON, "Tz5InputFilter::LoadFromLua",
                   "Input filtering table %s: \"%s\" is out of range, ignored", tableName, key);
  };

  int result = 0;
  if (strict) {
    const LuaPlus::LuaObject flag = table["OverrideByDyna"];
    if (!flag.IsBoolean()) return missing("OverrideByDyna", "is missing or not a boolean");
    m_bOverrideByDyna = flag.GetBoolean();
    for (const NumberKey& key : steering) {
      const LuaPlus::LuaObject value = table[key.key];
      if (!value.IsNumber()) return missing(key.key, "is missing or not a number");
      if (!InRange(value.GetFloat(), key.range)) return missing(key.key, "is out of range");
      *key.field = value.GetFloat();
    }
    for (const CurveKey& key : curves) {
      if (!ReadCurve(table[key.key], *key.curve)) {
        result = missing(key.key, "is missing or not a curve");
        break;
      }
    }
  } else {
    const LuaPlus::LuaObject flag = table["OverrideByDyna"];
    if (flag.IsBoolean()) m_bOverrideByDyna = flag.GetBoolean();
    for (const NumberKey& key : steering) {
      const LuaPlus::LuaObject value = table[key.key];
      bool taken = false;
      if (value.IsNumber()) {
        if (InRange(value.GetFloat(), key.range)) {
          *key.field = value.GetFloat();
          taken = true;
        } else {
          skipped(key.key);
        }
      }
      m_abGiven[key.given] = taken;
    }
    for (const NumberKey& key : pedals) {
      const LuaPlus::LuaObject value = table[key.key];
      if (!value.IsNumber()) continue;
      if (InRange(value.GetFloat(), key.range))
        *key.field = value.GetFloat();
      else
        skipped(key.key);
    }
    for (const CurveKey& key : curves) m_abGiven[key.given] = ReadCurve(table[key.key], *key.curve);
    m_sName = tableName;
  }
  CloseCurve(m_aSteerFilter);
  CloseCurve(m_aSteerSpeedFilter);
  return result;
}

bool Tz5InputFilter::SaveToLua(LuaPlus::LuaObject& parent, const char* name, bool onlyOverrides) {
  const char* tableName = name != nullptr ? name : "";
  LuaPlus::LuaObject table = parent.CreateTable(tableName);
  if (!table.IsTable()) return false;
  const bool wheel = std::string_view(tableName) == c_szWheelTable;
  if (!onlyOverrides || wheel) table.SetBoolean("OverrideByDyna", m_bOverrideByDyna);
  const struct {
    const char* key;
    float value;
    int given;
  } numbers[] = {
      {"SteerSpeedLimitIncrease", m_fSteerSpeedLimitIncrease, E_GIVEN_INCREASE},
      {"SteerSpeedLimitDecrease", m_fSteerSpeedLimitDecrease, E_GIVEN_DECREASE},
      {"CounterSteerSpeedLimit", m_fCounterSteerSpeedLimit, E_GIVEN_COUNTER},
      {"Damping", m_fDamping, E_GIVEN_DAMPING},
  };
  for (const auto& number : numbers)
    if (!onlyOverrides || m_abGiven[number.given]) table.SetNumber(number.key, number.value);
  if ((!onlyOverrides || m_abGiven[E_GIVEN_STEER_FILTER]) && !WriteCurve(table, "SteerFilter", m_aSteerFilter))
    return false;
  if ((!onlyOverrides || m_abGiven[E_GIVEN_STEER_SPEED_FILTER]) &&
      !WriteCurve(table, "SteerSpeedFilter", m_aSteerSpeedFilter))
    return false;
  if (!wheel && std::string_view(tableName) != c_szDeviceTable) {
    table.SetNumber("AccSpeedLimitIncrease", m_fAccSpeedLimitIncrease);
    table.SetNumber("BrakeSpeedLimitIncrease", m_fBrakeSpeedLimitIncrease);
    table.SetNumber("ClutchSpeedLimitIncrease", m_fClutchSpeedLimitIncrease);
  }
  return true;
}

void Tz5InputFilter::RegisterDebugValues(bool on) {
  if (!Core::ValueTracker::IsEnabled()) return;
  Core::ValueTracker* tracker = Core::ValueTracker::GetInstance();
  if (tracker == nullptr) return;
  const String group(c_szDebugGroup);
  if (on) {
    tracker->CreateGroup(group, Core::ValueTracker::E_TRACKED_PHYSIC_STEP);
    for (int i = 0; i < 4; ++i)
      tracker->AddVar(&m_afDebug[i], group, String(c_aszDebugNames[i]), Core::ValueTracker::E_TRACKED_PHYSIC_STEP);
    m_bDebugRegistered = true;
  } else {
    for (float& value : m_afDebug) tracker->RemoveVar(&value);
    tracker->DestroyGroup(group, Core::ValueTracker::E_TRACKED_PHYSIC_STEP);
    m_bDebugRegistered = false;
  }
}

// ---- variants --------------------------------------------------------------------------------------

void Tz5PadInputFilter::SetTarget(TZ5VehicleSDK* target, uint8_t player) {
  Tz5InputFilter::SetTarget(target, player);
  if (m_pDPadFilter != nullptr) m_pDPadFilter->SetTarget(target, player);
}

void Tz5PadInputFilter::SetPlayerCount(uint32_t count) {
  Tz5InputFilter::SetPlayerCount(count);
  if (m_pDPadFilter != nullptr) m_pDPadFilter->SetPlayerCount(count);
}

float Tz5PadInputFilter::GetSteer(uint8_t player) {
  if (m_pDPadFilter != nullptr && IsBoundToDigitalInput(A::E_LEAN_LEFT, player)) return m_pDPadFilter->GetSteer(player);
  return Tz5InputFilter::GetSteer(player);
}

void Tz5HoldInputFilter::SetStopped(bool on, uint8_t player) {
  if (player < c_iHoldPlayers) m_abStopped[player] = on;
}

void Tz5HoldInputFilter::SetThrottleAllowed(bool on, uint8_t player) {
  if (player < c_iHoldPlayers) m_abThrottleAllowed[player] = on;
}

bool Tz5HoldInputFilter::IsTargetReversing(uint8_t player) const {
  const PlayerRecord* record = GetPlayerRecord(player);
  if (record == nullptr || record->m_pTarget == nullptr) return false;
  const TZ5VehicleDrivingAids* aids = record->m_pTarget->GetDrivingAids();
  return aids != nullptr && aids->IsReversing();
}

float Tz5HoldInputFilter::GetHandbrake(uint8_t player) {
  if (player >= c_iHoldPlayers) return 0.0f;
  const PlayerRecord* record = GetPlayerRecord(player);
  if (record != nullptr && record->m_pTarget != nullptr && std::fabs(record->m_pTarget->GetForwardSpeed()) < c_fStoppedSpeed)
    m_abStopped[player] = true;
  return m_abStopped[player] ? 1.0f : 0.0f;
}

float Tz5HoldInputFilter::GetBrake(uint8_t player) {
  if (player >= c_iHoldPlayers || m_abStopped[player]) return 0.0f;
  return IsTargetReversing(player) ? 0.0f : 1.0f;
}

float Tz5HoldInputFilter::GetAccelerator(uint8_t player) {
  if (player >= c_iHoldPlayers || !m_abThrottleAllowed[player]) return 0.0f;
  if (m_abStopped[player]) return Tz5InputFilter::GetAccelerator(player);
  return IsTargetReversing(player) ? 1.0f : 0.0f;
}

}  // namespace Arvenne::Racing
