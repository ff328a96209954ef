#include "racing/vehicle/physic_wheel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/value_tracker.h"
#include "engine/gameservices/actor.h"
#include "engine/math/matrix.h"
#include "engine/physics/physics_material.h"
#include "engine/physics/physics_shape.h"
#include "engine/reflection/member_makers.h"
#include "racing/registration/racing_components.h"
#include "racing/vehicle/tuning_members.h"
#include "racing/vehicle/tyre_model_record.h"
#include "racing/vehicle/vehicle_physic_editor.h"
#include "racing/vehicle/vehicle_sdk.h"
#include "racing/vehicle/world_physic.h"
#include "racing/vehicledrive/vehicle_drive4w.h"

QV_DEFINE_MEMBER_REGISTRY(Arvenne::Racing::Tz5PhysicWheel, "Tz5PhysicWheel", Arvenne::GameServices::Component)
QV_RACING_COMPONENT(Arvenne::Racing::Tz5PhysicWheel)

namespace Arvenne::Racing {

namespace {

using W = Tz5PhysicWheel;
using Core::MakePropertyMember;
using Core::MakeGetterMember;

const char* const c_apWheelNames[4] = {"front_left_wheel", "front_right_wheel", "rear_left_wheel",
                                       "rear_right_wheel"};

template <class T>
Core::MemberTraitsInterface* Tuning(const char* name, T* (*locate)(W&), TuningClamp clamp, int followUp) {
  return MakeTuningMember<W, T>(name, locate, clamp, followUp);
}

Core::MemberTraitsInterface* TuningWord(const char* name, uint32_t* (*locate)(W&), TuningClamp, int followUp) {
  return MakeTuningWordMember<W>(name, locate, followUp);
}

}  // namespace

void Tz5PhysicWheel::DeclareMyMembers(Core::MemberMap& map) {
  const uint32_t tuning = c_uiTuningMemberFlag;
  const TuningClamp asIs = TuningClamp::AsIs(), positive = TuningClamp::AtLeast(0.0f);
  map.Add(Tuning<float>("Max Brake Torque", [](W& w) { return &w.m_fMaxBrakeTorque; }, positive, E_BRAKES));
  map.Add(Tuning<float>("Brake Bias", [](W& w) { return &w.m_fBrakeBias; }, TuningClamp::Range(0.0f, 1.0f),
                        E_BRAKES));
  map.Add(MakePropertyMember("Wheel Type ", &W::GetWheelTypeNameProperty, &W::SetWheelTypeNameProperty, tuning));
  map.Add(MakePropertyMember("Wheel Type", &W::GetWheelTypeIndex, &W::SetWheelTypeProperty, tuning));
  map.Add(Tuning<float>("Wheel Radius", [](W& w) { return &w.m_oWheel.m_fRadius; }, positive, E_RADIUS));
  map.Add(Tuning<float>("Rim Radius", [](W& w) { return &w.m_fRimRadius; }, asIs, E_MIRROR));
  map.Add(Tuning<float>("Gum Deform Factor (visual)", [](W& w) { return &w.m_fGumDeformFactor; },
                        TuningClamp::Range(0.0f, 1.0f), E_MIRROR));
  map.Add(Tuning<float>("Wheel Mass", [](W& w) { return &w.m_oWheel.m_fMass; }, asIs, E_MIRROR_REBUILD));
  map.Add(MakePropertyMember("Wheel MOI", &W::GetWheelMOI, &W::SetWheelMOI, tuning));
  map.Add(MakeGetterMember("Physical computed MOI", &W::GetPhysicalComputedMOI, tuning | Core::MF_NoSerialize));
  map.Add(Tuning<float>("Wheel Max Steer angle", [](W& w) { return &w.m_oWheel.m_fMaxSteer; }, asIs,
                        E_MIRROR_REBUILD));
  map.Add(Tuning<float>("Wheel Max Handbrake Torque", [](W& w) { return &w.m_oWheel.m_fMaxHandBrakeTorque; }, asIs,
                        E_MIRROR_REBUILD));
  map.Add(Tuning<float>("Wheel Max Brake Torque", [](W& w) { return &w.m_oWheel.m_fMaxBrakeTorque; }, asIs,
                        E_MIRROR_REBUILD));
  static const char* const s_apGripNames[5] = {"Wheel Grip Curve P1", "Wheel Grip Curve P2", "Wheel Grip Curve P3",
                                               "Wheel Grip Curve P4", "Wheel Grip Curve P5"};
  static Math::Vector2 (W::*const s_apGet[5])() const = {&W::GetGripPoint0, &W::GetGripPoint1, &W::GetGripPoint2,
                                                         &W::GetGripPoint3, &W::GetGripPoint4};
  static void (W::*const s_apSet[5])(const Math::Vector2&) = {&W::SetGripPoint0, &W::SetGripPoint1,
                                                              &W::SetGripPoint2, &W::SetGripPoint3,
                                                              &W::SetGripPoint4};
  for (int k = 0; k < 5; ++k) map.Add(MakePropertyMember(s_apGripNames[k], s_apGet[k], s_apSet[k], tuning));
  map.Add(MakePropertyMember("Wheel Grip Curve", &W::GetGripCurve, &W::SetGripCurve, tuning));
  map.Add(Tuning<float>("LatStiffX", [](W& w) { return &w.m_oTire.m_fLatStiffX; }, asIs, E_MIRROR_REBUILD));
  map.Add(Tuning<float>("LatStiffY", [](W& w) { return &w.m_oTire.m_fLatStiffY; }, asIs, E_MIRROR_REBUILD));
  map.Add(Tuning<float>("InitialLatStiffY", [](W& w) { return &w.m_oTire.m_fInitialLatStiffY; }, asIs,
                        E_MIRROR_REBUILD));
  map.Add(Tuning<float>("LongitudinalStiffnessPerUnitGravity",
                        [](W& w) { return &w.m_oTire.m_fLongitudinalStiffnessPerUnitGravity; }, asIs,
                        E_MIRROR_REBUILD));
  map.Add(Tuning<float>("CamberStiffnessPerUnitGravity",
                        [](W& w) { return &w.m_oTire.m_fCamberStiffnessPerUnitGravity; }, asIs, E_MIRROR_REBUILD));
  map.Add(Tuning<Math::Vector3>(
      "Tire torque ratio", [](W& w) { return reinterpret_cast<Math::Vector3*>(w.m_oTire.m_afTorqueRatios); }, asIs,
      E_MIRROR_REBUILD));
  map.Add(Tuning<float>("camber at rest", [](W& w) { return &w.m_oSuspension.m_fCamberAtRest; }, asIs, E_CAMBER));
  map.Add(Tuning<float>("camber at max compression", [](W& w) { return &w.m_oSuspension.m_fCamberAtMaxCompression; },
                        asIs, E_CAMBER));
  map.Add(Tuning<float>("camber at max drop", [](W& w) { return &w.m_oSuspension.m_fCamberAtMaxDroop; }, asIs,
                        E_CAMBER));
  map.Add(Tuning<float>("Damping rate", [](W& w) { return &w.m_oWheel.m_fDampingRate; }, asIs, E_MIRROR_REBUILD));
  map.Add(Tuning<float>("Suspension Offset", [](W& w) { return &w.m_fSuspensionOffset; }, asIs, E_MIRROR_REBUILD));
  map.Add(Tuning<float>("Suspension force application Offset", [](W& w) { return &w.m_fSuspensionForceOffset; },
                        asIs, E_MIRROR_REBUILD));
  map.Add(Tuning<float>("Suspension Spring Strength", [](W& w) { return &w.m_oSuspension.m_fSpringStrength; }, asIs,
                        E_MIRROR_REBUILD));
  map.Add(Tuning<float>("Suspension compression Damping",
                        [](W& w) { return &w.m_oSuspension.m_fCompressionDamping; }, asIs, E_MIRROR_REBUILD));
  map.Add(Tuning<float>("Suspension huge compression Damping",
                        [](W& w) { return &w.m_oSuspension.m_fStrongCompressionDamping; }, asIs, E_MIRROR_REBUILD));
  map.Add(Tuning<float>("Suspension extension Damping", [](W& w) { return &w.m_oSuspension.m_fExtensionDamping; },
                        asIs, E_MIRROR_REBUILD));
  map.Add(Tuning<float>("Suspension MaxCompression", [](W& w) { return &w.m_oSuspension.m_fMaxCompression; }, asIs,
                        E_MIRROR_REBUILD));
  map.Add(Tuning<float>("Suspension MaxDroop", [](W& w) { return &w.m_oSuspension.m_fMaxDroop; }, asIs,
                        E_MIRROR_REBUILD));
  map.Add(TuningWord("Force vertical cast", [](W& w) { return &w.m_oSuspension.m_uiVerticalQuery; }, asIs, E_MIRROR_REBUILD));
  map.Add(TuningWord("Suspension Progressive enabled", [](W& w) { return &w.m_oSuspension.m_uiProgressive; }, asIs,
                       E_MIRROR_REBUILD));
  map.Add(TuningWord("Suspension Progressive Strength enabled", [](W& w) { return &w.m_oSuspension.m_uiProgressiveSpring; },
                       asIs, E_MIRROR_REBUILD));
  map.Add(TuningWord("Suspension Progressive Damping enabled", [](W& w) { return &w.m_oSuspension.m_uiProgressiveDamping; },
                       asIs, E_MIRROR_REBUILD));
  map.Add(Tuning<float>("Suspension Progressive Start Compression Bias",
                        [](W& w) { return &w.m_oSuspension.m_fProgressiveStart; }, asIs, E_MIRROR_REBUILD));
  map.Add(Tuning<float>("Suspension Progressive End Compression Bias",
                        [](W& w) { return &w.m_oSuspension.m_fProgressiveEnd; }, asIs, E_MIRROR_REBUILD));
  map.Add(Tuning<float>("Suspension Progressive Target ratio",
                        [](W& w) { return &w.m_oSuspension.m_fProgressiveTarget; }, asIs, E_MIRROR_REBUILD));
  map.Add(Tuning<float>("Tire MaxCompression", [](W& w) { return &w.m_oSuspension.m_fTyreMaxCompression; }, asIs,
                        E_MIRROR_REBUILD));
  map.Add(Tuning<float>("Tire Spring Strength", [](W& w) { return &w.m_oSuspension.m_fTyreSpringStrength; }, asIs,
                        E_MIRROR_REBUILD));
  map.Add(Tuning<float>("Tire Damping", [](W& w) { return &w.m_oSuspension.m_fTyreDamping; }, asIs,
                        E_MIRROR_REBUILD));
}

Tz5PhysicWheel::Tz5PhysicWheel(GameServices::Actor& owner, GameServices::CreationDesc& desc)
    : Component(owner, desc) {
  m_iPriority = 1;
  m_oWheel.m_fRadius = 0.35f;
  m_oWheel.m_fMass = 40.0f;
  m_oWheel.m_fMOI = 2.45f;
  m_oWheel.m_fDampingRate = 0.25f;
  m_oWheel.m_fMaxBrakeTorque = 1500.0f;
  m_oWheel.m_fMaxHandBrakeTorque = 0.0f;
  m_oWheel.m_fMaxSteer = 0.0f;
  m_oTire.m_fLatStiffX = 2.0f;
  m_oTire.m_fLatStiffY = 17.904930f;
  m_oTire.m_fInitialLatStiffY = 0.0f;
  m_oTire.m_fLongitudinalStiffnessPerUnitGravity = 1000.0f;
  m_oTire.m_fCamberStiffnessPerUnitGravity = 5.7295775f;
  m_oSuspension.m_fSpringStrength = 35000.0f;
  m_oSuspension.m_fCompressionDamping = 4500.0f;
  m_oSuspension.m_fStrongCompressionDamping = 0.0f;
  m_oSuspension.m_fExtensionDamping = 4500.0f;
  m_oSuspension.m_fMaxCompression = -1.0f;  // repaired at the vehicle's set-up
  m_oSuspension.m_fMaxDroop = 0.1f;
  m_oSuspension.m_fTyreMaxCompression = 0.15f;
  m_oSuspension.m_fTyreSpringStrength = 100000.0f;
  m_oSuspension.m_fTyreDamping = 500.0f;
  m_oSuspension.m_fProgressiveStart = 0.25f;
  m_oSuspension.m_fProgressiveEnd = 0.01f;
  m_oSuspension.m_fProgressiveTarget = 10.0f;
}

Tz5PhysicWheel::~Tz5PhysicWheel() {
  // The tracker must not sample a freed wheel.
  if (m_bDebugCurves) DrawWheelDebugCurves(false);
}

const char* Tz5PhysicWheel::GetWheelName(int index) {
  return index >= 0 && index < 4 ? c_apWheelNames[index] : nullptr;
}

// ---- place on the car ------------------------------------------------------------

int Tz5PhysicWheel::PostObjectInit(GameServices::CreationDesc& desc) {
  const int result = Component::PostObjectInit(desc);
  if (result != 0) return result;
  m_vLocalPosition = GetOwner()->GetPos();
  m_iSide = m_vLocalPosition.x <= 0.0f ? E_RIGHT : E_LEFT;
  m_iAxle = m_vLocalPosition.y > 0.0f ? E_REAR : E_FRONT;
  m_iWheelIndex = static_cast<int8_t>(2 * m_iAxle + m_iSide);
  UpdateVisualRadius();
  RepairGripCurve();
  return 0;
}

void Tz5PhysicWheel::RepairGripCurve() {
  auto& g = m_oTire.m_aafFrictionVsSlipGraph;
  // Each x stays below its successor's room: 0.96, 0.97, 0.98, 0.99, then 1.
  for (int k = 1; k < 5; ++k) {
    g[k - 1][0] = std::min(g[k - 1][0], 0.95f + 0.01f * static_cast<float>(k));
    if (!(g[k][0] > g[k - 1][0])) {
      g[k][1] = g[k - 1][1];
      g[k][0] = g[k - 1][0] + 0.01f;
    }
  }
}

int Tz5PhysicWheel::Start(Game::GameContext& context) {
  if (m_bDeriveBrakes) DeriveBrakeDistribution();
  if (GameServices::Actor::IsEditorMode()) return 0;
  const int result = Component::Start(context);
  if (result != 0) return result;
  FindWheelNodes();
  m_oTire.m_uiType = static_cast<uint32_t>(m_iWheelType);
  return 0;
}

void Tz5PhysicWheel::LoadResources(GameServices::CreationDesc& desc, Core::SerializationContext& context) {
  if (Tz5VehiclePhysicEditor* editor = Tz5VehiclePhysicEditor::GetInstance()) editor->OnWheelLoaded(*GetOwner());
  Component::LoadResources(desc, context);
}

int Tz5PhysicWheel::OnShift(Game::GameContext&, const Math::Vector3& shift) {
  m_vContactPosition -= shift;
  m_fContactHeight -= shift.z;
  return 0;
}

void Tz5PhysicWheel::OnPropertyModified(const StringId& name, bool flag) {
  Component::OnPropertyModified(name, flag);
  if (name != StringId("Wheel Type ")) return;
  if (const Tz5WorldPhysic* world = Tz5WorldPhysic::GetInstance()) {
    const int index = world->GetTyreTypeIndex(m_sWheelTypeName.c_str());
    if (index >= 0) SetWheelType(index);
  }
}

void Tz5PhysicWheel::GetCarWheels(Tz5PhysicWheel* (&wheels)[4]) const {
  for (Tz5PhysicWheel*& w : wheels) w = nullptr;
  if (m_pVehicle != nullptr) {
    for (int i = 0; i < 4; ++i) wheels[i] = m_pVehicle->GetWheel(i);
    return;
  }
  const GameServices::Actor* car = GetOwner() != nullptr ? GetOwner()->GetParent() : nullptr;
  if (car == nullptr) return;
  for (int i = 0; i < 4; ++i)
    if (const GameServices::Actor* actor = car->FindChild(String(c_apWheelNames[i])))
      wheels[i] = actor->GetComponent<Tz5PhysicWheel>();
}

bool Tz5PhysicWheel::IsTuning() const {
  if (GameServices::Actor::IsEditorMode()) return true;
  const Tz5VehiclePhysicEditor* editor = Tz5VehiclePhysicEditor::GetInstance();
  return editor != nullptr && editor->IsEditingVehicle(*this);
}

int Tz5PhysicWheel::GetLinkedWheels(Tz5PhysicWheel* (&out)[3]) const {
  Tz5PhysicWheel* wheels[4];
  GetCarWheels(wheels);
  const Tz5VehiclePhysicEditor* editor = Tz5VehiclePhysicEditor::GetInstance();
  const bool all = editor != nullptr && editor->GetLinkAllWheels();
  int count = 0;
  for (Tz5PhysicWheel* w : wheels) {
    if (w == nullptr || w == this) continue;
    if (all || (w->m_iAxle == m_iAxle && m_iAxle != E_AXLE_UNKNOWN)) out[count++] = w;
  }
  return count;
}

void Tz5PhysicWheel::CopyToLinked(const void* field, uint32_t size) {
  if (!IsTuning()) return;
  const auto offset = static_cast<const uint8_t*>(field) - reinterpret_cast<const uint8_t*>(this);
  Tz5PhysicWheel* linked[3];
  const int count = GetLinkedWheels(linked);
  for (int i = 0; i < count; ++i) std::memcpy(reinterpret_cast<uint8_t*>(linked[i]) + offset, field, size);
}

void Tz5PhysicWheel::RebuildIfEdited() {
  const Tz5VehiclePhysicEditor* editor = Tz5VehiclePhysicEditor::GetInstance();
  if (m_pVehicle != nullptr && editor != nullptr && editor->IsEditingVehicle(*this)) m_pVehicle->RebuildVehicle();
}

template <class T>
void Tz5PhysicWheel::StoreTuning(T* field, const T& value, int followUp) {
  *field = value;
  switch (followUp) {
    case E_MIRROR:
      CopyToLinked(field, sizeof(T));
      break;
    case E_MIRROR_REBUILD:
      CopyToLinked(field, sizeof(T));
      RebuildIfEdited();
      break;
    case E_RADIUS: {
      CopyToLinked(field, sizeof(T));
      RebuildIfEdited();
      UpdateVisualRadius();
      Tz5PhysicWheel* linked[3];
      if (IsTuning())
        for (int i = 0, n = GetLinkedWheels(linked); i < n; ++i) linked[i]->UpdateVisualRadius();
      break;
    }
    case E_BRAKES:
      SetBrakeDistribution(true);
      break;
    case E_CAMBER:
      if constexpr (std::is_same_v<T, float>) SetCamber(field, value);
      break;
    default:
      break;
  }
}

template void Tz5PhysicWheel::StoreTuning<float>(float*, const float&, int);
template void Tz5PhysicWheel::StoreTuning<uint32_t>(uint32_t*, const uint32_t&, int);
template void Tz5PhysicWheel::StoreTuning<Math::Vector3>(Math::Vector3*, const Math::Vector3&, int);

void Tz5PhysicWheel::SetCamber(float* field, float value) {
  *field = value;
  if (IsTuning()) {
    const auto offset = reinterpret_cast<uint8_t*>(field) - reinterpret_cast<uint8_t*>(this);
    Tz5PhysicWheel* wheels[4];
    GetCarWheels(wheels);
    const Tz5VehiclePhysicEditor* editor = Tz5VehiclePhysicEditor::GetInstance();
    const bool all = editor != nullptr && editor->GetLinkAllWheels();
    for (Tz5PhysicWheel* w : wheels) {
      if (w == nullptr || w == this) continue;
      const bool sameSide = w->m_iSide == m_iSide;
      if (!all && (w->m_iAxle != m_iAxle || sameSide)) continue;
      const float target = sameSide ? value : -value;
      auto* other = reinterpret_cast<float*>(reinterpret_cast<uint8_t*>(w) + offset);
      // A wheel already there ends the mirroring.
      if (*other != target) w->SetCamber(other, target);
    }
  }
  RebuildIfEdited();
}

// ---- block setters -----------------------------------------------------------------

namespace {

void CopyInto(void* block, uint32_t blockSize, uint32_t size, uint32_t position, const void* bytes) {
  if (bytes == nullptr || position > blockSize || size > blockSize - position) return;
  std::memcpy(static_cast<uint8_t*>(block) + position, bytes, size);
}

}  // namespace

void Tz5PhysicWheel::SetWheelDataValue(uint32_t size, uint32_t position, const void* bytes) {
  if (bytes == nullptr || position > sizeof(m_oWheel) || size > sizeof(m_oWheel) - position) return;
  CopyInto(&m_oWheel, sizeof(m_oWheel), size, position, bytes);
  CopyToLinked(reinterpret_cast<uint8_t*>(&m_oWheel) + position, size);
  RebuildIfEdited();
}

void Tz5PhysicWheel::SetSuspensionDataValue(uint32_t size, uint32_t position, const void* bytes) {
  if (bytes == nullptr || position > sizeof(m_oSuspension) || size > sizeof(m_oSuspension) - position) return;
  CopyInto(&m_oSuspension, sizeof(m_oSuspension), size, position, bytes);
  CopyToLinked(reinterpret_cast<uint8_t*>(&m_oSuspension) + position, size);
  RebuildIfEdited();
}

void Tz5PhysicWheel::SetTireDataValue(uint32_t size, uint32_t position, const void* bytes) {
  if (bytes == nullptr || position > sizeof(m_oTire) || size > sizeof(m_oTire) - position) return;
  CopyInto(&m_oTire, sizeof(m_oTire), size, position, bytes);
  CopyToLinked(reinterpret_cast<uint8_t*>(&m_oTire) + position, size);
  RebuildIfEdited();
}

void Tz5PhysicWheel::SetWheelBlockValue(uint32_t size, uint32_t position, const void* bytes) {
  if (bytes == nullptr || position > sizeof(*this) || size > sizeof(*this) - position) return;
  CopyInto(this, sizeof(*this), size, position, bytes);
  CopyToLinked(reinterpret_cast<uint8_t*>(this) + position, size);
  RebuildIfEdited();
}

// ---- grip curve --------------------------------------------------------------------

Math::Vector2 Tz5PhysicWheel::GetGripPoint(int k) const {
  return {m_oTire.m_aafFrictionVsSlipGraph[k][0], m_oTire.m_aafFrictionVsSlipGraph[k][1]};
}

void Tz5PhysicWheel::SetGripPoint(int k, const Math::Vector2& p) {
  float x, y;
  TuningClamp::Range(0.0f, 1.0f).Apply(p.x, x);
  TuningClamp::Range(0.0f, 5.0f).Apply(p.y, y);
  SetFrictionArrayValue(k, 0, x);
  SetFrictionArrayValue(k, 1, y);
}

Array<Math::Vector2> Tz5PhysicWheel::GetGripCurve() const {
  Array<Math::Vector2> points;
  for (int k = 0; k < 5; ++k) points.push_back(GetGripPoint(k));
  return points;
}

void Tz5PhysicWheel::SetGripCurve(const Array<Math::Vector2>& points) {
  for (int k = 0; k < 5 && k < points.size(); ++k) SetGripPoint(k, points[k]);
}

void Tz5PhysicWheel::SetFrictionArrayValue(int point, int coordinate, float value) {
  if (point < 0 || point >= 5 || (coordinate != 0 && coordinate != 1)) return;
  if (coordinate == 1 && !(value > 0.0f)) {
    QV_LOG_ERROR(Core::LOG_COMMON, "Tz5PhysicWheel::SetFrictionArrayValue", "Friction value must be > 0");
    value = c_fMinGripFriction;
  }
  m_oTire.m_aafFrictionVsSlipGraph[point][coordinate] = value;
  if (IsTuning()) {
    Tz5PhysicWheel* linked[3];
    for (int i = 0, n = GetLinkedWheels(linked); i < n; ++i)
      if (linked[i]->m_oTire.m_aafFrictionVsSlipGraph[point][coordinate] != value)
        linked[i]->SetFrictionArrayValue(point, coordinate, value);
  }
  RebuildIfEdited();
}

float Tz5PhysicWheel::GetGripCurvePeakX() const {
  float peak = 0.0f;
  for (const auto& p : m_oTire.m_aafFrictionVsSlipGraph) peak = std::max(peak, p[0]);
  return peak;
}

float Tz5PhysicWheel::GetGripCurveLevel() const {
  float level = 0.0f;
  for (const auto& p : m_oTire.m_aafFrictionVsSlipGraph)
    if (p[0] > level) level = p[1];
  return level;
}

// ---- wheel type ----------------------------------------------------------------------

void Tz5PhysicWheel::SetWheelType(int index) {
  if (Tz5WorldPhysic::GetInstance() == nullptr) return;
  m_iWheelType = index;
  m_oTire.m_uiType = static_cast<uint32_t>(index);
  if (IsTuning()) {
    Tz5PhysicWheel* linked[3];
    for (int i = 0, n = GetLinkedWheels(linked); i < n; ++i)
      if (linked[i]->m_iWheelType != index) linked[i]->SetWheelType(index);
  }
  RebuildIfEdited();
}

// ---- moment of inertia ----------------------------------------------------------------

void Tz5PhysicWheel::SetWheelMOI(float value) {
  if (std::isnan(value)) {
    QV_LOG_WARNING(Core::LOG_COMMON, "Tz5PhysicWheel::SetWheelMOI", "A moment of inertia that is not a number; kept");
    return;
  }
  StoreTuning(&m_oWheel.m_fMOI, value > 0.0f ? value : -1.0f, E_MIRROR_REBUILD);
}

float Tz5PhysicWheel::GetPhysicalComputedMOI() const {
  return 0.5f * m_oWheel.m_fMass * m_oWheel.m_fRadius * m_oWheel.m_fRadius;
}

// ---- brakes ------------------------------------------------------------------------

void Tz5PhysicWheel::SetBrakeDistribution(bool rebuild) {
  Tz5PhysicWheel* wheels[4];
  GetCarWheels(wheels);
  for (Tz5PhysicWheel* w : wheels) {
    if (w == nullptr) continue;
    w->m_fMaxBrakeTorque = m_fMaxBrakeTorque;
    w->m_fBrakeBias = m_fBrakeBias;
    if (w->m_iAxle == E_FRONT)
      w->m_oWheel.m_fMaxBrakeTorque = m_fMaxBrakeTorque * m_fBrakeBias;
    else if (w->m_iAxle == E_REAR)
      w->m_oWheel.m_fMaxBrakeTorque = m_fMaxBrakeTorque * (1.0f - m_fBrakeBias);
    w->m_bDeriveBrakes = false;
  }
  m_bDeriveBrakes = false;
  if (rebuild) RebuildIfEdited();
}

void Tz5PhysicWheel::DeriveBrakeDistribution() {
  Tz5PhysicWheel* wheels[4];
  GetCarWheels(wheels);
  float front = 0.0f, rear = 0.0f;
  for (Tz5PhysicWheel* w : wheels) {
    if (w == nullptr) continue;
    if (w->m_iAxle == E_FRONT) front = std::max(front, w->m_oWheel.m_fMaxBrakeTorque);
    if (w->m_iAxle == E_REAR) rear = std::max(rear, w->m_oWheel.m_fMaxBrakeTorque);
  }
  const float total = front + rear;
  m_fMaxBrakeTorque = total;
  if (total > 0.0f) m_fBrakeBias = std::clamp(front / total, 0.0f, 1.0f);
  for (Tz5PhysicWheel* w : wheels) {
    if (w == nullptr) continue;
    w->m_fMaxBrakeTorque = m_fMaxBrakeTorque;
    w->m_fBrakeBias = m_fBrakeBias;
    w->m_bDeriveBrakes = false;
  }
  m_bDeriveBrakes = false;
}

// ---- contact and visuals --------------------------------------------------------------

void Tz5PhysicWheel::UpdateWheelContact() {
  const PxVehicleRaycastResult& r = m_oRaycast;
  if (!r.m_bHasBlock) return;
  m_vContactPosition = r.m_block.m_position;
  m_vContactNormal = r.m_block.m_normal;
  m_fContactHeight = r.m_block.m_position.z;
  m_fHitDistance = r.m_block.m_fDistance;
  // The surface the wheel rolls on: the first touching shape (a puddle, a
  // track overlay) when there is one, else the blocking one.
  const PxVehicleRaycastHit& hit = r.m_uiNbTouches > 0 && r.m_pTouches != nullptr ? r.m_pTouches[0] : r.m_block;
  m_uiMaterialMask = GetHitMaterialMask(hit);
}

uint32_t Tz5PhysicWheel::GetHitMaterialMask(const PxVehicleRaycastHit& hit) {
  const auto* shape = static_cast<const Physics::Shape*>(hit.m_pShape);
  if (shape == nullptr) return 0;
  if (shape->GetKind() == Physics::Shape::E_HEIGHT_FIELD)
    if (const Physics::Material* material = shape->GetFaceMaterial(hit.m_uiFaceIndex)) return material->GetMask();
  return shape->GetFilterData().word1;
}

void Tz5PhysicWheel::DrawWheelDebugCurves(bool on) {
  using Tracker = Core::ValueTracker;
  Tracker* tracker = Tracker::GetInstance();
  if (on == m_bDebugCurves || tracker == nullptr || !Tracker::IsValueTrackingEnabled()) return;
  if (on) m_sTrackedGroup = GetOwner() != nullptr ? GetOwner()->GetName() : String("wheel");
  const String& group = m_sTrackedGroup;
  constexpr Tracker::E_TRACKED_FREQUENCY c_eEveryStep = Tracker::E_TRACKED_PHYSIC_STEP;
  float* const own[] = {&m_oQueryResult.m_fSuspJounce,      &m_oQueryResult.m_fSuspJounceSpeed,
                        &m_oQueryResult.m_fSuspSpringForce, &m_oQueryResult.m_fLongitudinalSlip,
                        &m_oQueryResult.m_fLateralSlip,     &m_fRotationSpeed};
  static const char* const s_apOwnNames[] = {"SuspJounce",        "SuspJounceSpeed", "SuspForce",
                                             "Longitudinal Slip", "Lateral Slip",    "Rotation Speed"};
  static const char* const s_apOutsideNames[] = {"Tire friction", "Normalized Tire Load", "Lateral Stiffness"};
  if (on) {
    tracker->CreateGroup(group, c_eEveryStep);
    for (int i = 0; i < 6; ++i) tracker->AddVar(own[i], group, String(s_apOwnNames[i]), c_eEveryStep);
    const uint32_t index = static_cast<uint32_t>(m_iWheelIndex);
    if (m_pDrive != nullptr && m_iWheelIndex >= 0 && index < m_pDrive->m_wheelsDynData.m_uiNbActiveWheels) {
      const PxVehicleTireData& tyre = m_pDrive->m_wheelsSimData.getTireData(index);
      m_apTrackedOutside[0] = &m_pDrive->m_wheelsDynData.m_pStepResults[index].m_fTireFriction;
      m_apTrackedOutside[1] = tyre.m_pUserData != nullptr
                                  ? &static_cast<Tz5TyreModelRecord*>(tyre.m_pUserData)->m_fNormalisedLoad
                                  : nullptr;
      m_apTrackedOutside[2] = const_cast<float*>(&tyre.m_fLatStiffY);
      for (int i = 0; i < 3; ++i)
        if (m_apTrackedOutside[i] != nullptr)
          tracker->AddVar(m_apTrackedOutside[i], group, String(s_apOutsideNames[i]), c_eEveryStep);
    }
  } else {
    for (float* address : own) tracker->RemoveVar(address);
    for (float*& address : m_apTrackedOutside) {
      if (address != nullptr) tracker->RemoveVar(address);
      address = nullptr;
    }
    // The group goes with its last channel (another car's wheel may share it).
    for (const Core::TrackedGroup& existing : tracker->GetGroups(c_eEveryStep)) {
      if (existing.m_sName == group.c_str() && existing.m_aVars.empty()) {
        tracker->DestroyGroup(group, c_eEveryStep);
        break;
      }
    }
  }
  m_bDebugCurves = on;
}

void Tz5PhysicWheel::RotateWheel(float angle) {
  m_fSpinAngle += angle;
  constexpr float c_fWrap = 31.415f;
  while (m_fSpinAngle > c_fWrap) m_fSpinAngle -= c_fWrap;
  while (m_fSpinAngle < -c_fWrap) m_fSpinAngle += c_fWrap;
  OrientWheel(Math::Vector3(m_fSpinAngle, 0.0f, 0.0f), Math::M_MATRIX34_IDENTITY, m_fRotationSpeed);
}

void Tz5PhysicWheel::SetWheelPosition(const Math::Vector3& position) {
  GetOwner()->SetPos(Math::Vector3(position.x, position.y, position.z + m_fVisualRadiusOffset));
}

float Tz5PhysicWheel::GetTyreCompression() const {
  return std::max(0.0f, m_oWheel.m_fRadius + m_fVisualRadiusOffset - m_fRimRadius);
}

// ---- live setters -------------------------------------------------------------------

namespace {

template <class Edit>
void EditDriveSuspension(PxVehicleDrive4W* drive, int index, Edit edit) {
  if (drive == nullptr || index < 0 || index >= 4) return;
  PxVehicleSuspensionData data = drive->m_wheelsSimData.getSuspensionData(static_cast<uint32_t>(index));
  edit(data);
  drive->m_wheelsSimData.setSuspensionData(static_cast<uint32_t>(index), data);
}

}  // namespace

void Tz5PhysicWheel::SetLiveSpringStrength(float value) {
  EditDriveSuspension(m_pDrive, m_iWheelIndex, [value](PxVehicleSuspensionData& d) { d.m_fSpringStrength = value; });
}

void Tz5PhysicWheel::SetLiveCompressionDamping(float value) {
  EditDriveSuspension(m_pDrive, m_iWheelIndex,
                      [value](PxVehicleSuspensionData& d) { d.m_fCompressionDamping = value; });
}

void Tz5PhysicWheel::SetLiveExtensionDamping(float value) {
  EditDriveSuspension(m_pDrive, m_iWheelIndex, [value](PxVehicleSuspensionData& d) { d.m_fExtensionDamping = value; });
}

void Tz5PhysicWheel::SetLiveMaxCompression(float value) {
  EditDriveSuspension(m_pDrive, m_iWheelIndex, [value](PxVehicleSuspensionData& d) { d.m_fMaxCompression = value; });
}

void Tz5PhysicWheel::SetLiveRestCompression(float value) {
  EditDriveSuspension(m_pDrive, m_iWheelIndex, [value](PxVehicleSuspensionData& d) { d.m_fRestCompression = value; });
}

void Tz5PhysicWheel::SetLiveMaxBrakeTorque(float value) {
  if (m_pDrive == nullptr || m_iWheelIndex < 0) return;
  PxVehicleWheelData data = m_pDrive->m_wheelsSimData.getWheelData(static_cast<uint32_t>(m_iWheelIndex));
  data.m_fMaxBrakeTorque = value;
  m_pDrive->m_wheelsSimData.setWheelData(static_cast<uint32_t>(m_iWheelIndex), data);
}

}  // namespace Arvenne::Racing
