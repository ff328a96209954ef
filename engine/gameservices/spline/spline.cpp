#include "engine/gameservices/spline/spline.h"

#include <algorithm>
#include <cfloat>

#include "engine/core/events/core_event_manager.h"
#include "engine/core/log.h"
#include "engine/game/game_context.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/component_catalogue.h"
#include "engine/reflection/class_registry.h"
#include "engine/reflection/color_type_info.h"
#include "engine/reflection/member_makers.h"

QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::Spline, "Arvenne::GameServices::Spline",
                          Arvenne::GameServices::SplineBase)
QV_ENGINE_COMPONENT(Arvenne::GameServices::Spline)

namespace Arvenne::GameServices {

using Math::Matrix34;
using Math::Vector3;

Array<Spline::SplineDataRegistred> Spline::s_oSplineDataRegistred;
bool Spline::s_bEnableRotation = false;
bool Spline::s_bEditorRealTimeUpdate = true;

namespace {

constexpr uint32_t c_uiManaged = 8;  // kept by code, not edited as such

bool IsEditor() {
  const Game::GameContext* context = Game::GameContext::GetInstance();
  return context != nullptr && context->IsEditor();
}

bool IsTransformProperty(const StringId& name) {
  static const StringId s_sPosition("Position", StringId::ST_Static);
  static const StringId s_sRotation("Rotation", StringId::ST_Static);
  static const StringId s_sScale("Scale", StringId::ST_Static);
  return name == s_sPosition || name == s_sRotation || name == s_sScale;
}

bool IsZeroMatrix(const Matrix34& m) { return m.Equals(Math::M_MATRIX34_0, 0.0f); }

}  // namespace

void Spline::DeclareMyMembers(Core::MemberMap& map) {
  using M = Spline;
  map.Add(Core::MakePropertyMember("Closed", &M::IsClosed, &M::SetClosed));
  map.Add(Core::MakePropertyMember("Sub Offsets", &M::GetSubCurveOffsets, &M::SetSubCurveOffsets));
  map.Add(Core::MakeOffsetMember("Color", &M::m_oColor));
  map.Add(Core::MakeOffsetMember("SplineCP", &M::m_aSplineCPs, c_uiManaged));
  map.Add(Core::MakeOffsetMember("SplineData", &M::m_aSplineDatas, c_uiManaged));
  map.Add(Core::MakeOffsetMember("UseStartRotation", &M::m_bUseStartRotation, c_uiManaged));
  map.Add(Core::MakeOffsetMember("UseEndRotation", &M::m_bUseEndRotation, c_uiManaged));
  map.Add(Core::MakeOffsetMember("SplineRotationReseted", &M::m_bRotationReseted, c_uiManaged));
  map.Add(Core::MakeOffsetMember("Use Spline Fixes", &M::m_bUseSplineFixes, c_uiManaged));
  map.Add(Core::MakeGetterMember("Spline distance", &M::GetSplineDistance, Core::MF_NoHash | Core::MF_NoSerialize));
  map.Add(Core::MakeOffsetMember("New Spline Out Match", &M::m_bUseNewGreenMatch));
}

const Core::EventDef& Spline::GetSplineRebuildEvent() {
  static const Core::EventDef s_evSplineRebuild("SplineRebuild", "pib");
  return s_evSplineRebuild;
}

Spline::Spline(Actor& owner, CreationDesc& desc)
    : SplineBase(owner, desc),
      m_oBoundingBox(Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 1.0f, 1.0f)),
      m_aSplineCPs(Core::MemberRegistryWrapper<SplineCP>::Get()),
      m_aSplineDatas(Core::MemberRegistryWrapper<SplineData>::Get()),
      m_oStartAnchor(Math::M_MATRIX34_0),
      m_oEndAnchor(Math::M_MATRIX34_0) {
  RefreshGizmoColor();
}

Spline::~Spline() {
  // The curve only borrows the registry: unhook it before the records go.
  m_oMainSpline.SetSplineDatas(nullptr);
}

// ---- registration ---------------------------------------------------------------------

int Spline::RegisterSubTypes(bool registering) {
  Core::ClassRegistry* registry = Core::ClassRegistry::GetInstance();
  if (registry == nullptr) return 0x10000;
  const TYPE_INFO* records[] = {Core::TypeInfoTraits<SplineCP>::GetTypeInfo(),
                                Core::TypeInfoTraits<SplineKey>::GetTypeInfo(),
                                Core::TypeInfoTraits<SplineData>::GetTypeInfo()};
  for (const TYPE_INFO* record : records) {
    const int result = registering ? registry->Register(record) : registry->Unregister(record);
    if (result != 0 && result != Core::ClassRegistry::c_iResultAlreadyRegistered) return result;
  }
  return 0;
}

void Spline::RegisterSplineData(const TYPE_INFO* dataType, const TYPE_INFO* componentType) {
  // Registration runs again for every new factory: keep each pair once.
  for (const SplineDataRegistred& entry : s_oSplineDataRegistred)
    if (entry.pDataType == dataType && entry.pComponentType == componentType) return;
  s_oSplineDataRegistred.push_back(SplineDataRegistred{dataType, componentType});
}

// ---- accessors -------------------------------------------------------------------------

const CatmullSpline* Spline::GetSubCurve(int index) {
  if (index >= 0 && index < m_aSubCurves.size()) return &m_aSubCurves[index];
  return &m_oMainSpline;
}

void Spline::SetSubCurveOffsets(const Array<float>& offsets) {
  m_afSubOffsets = offsets;
  OnPropertyModified(StringId("Sub Offsets"), true);
}

SplineCP* Spline::GetSplineCP(int i) const {
  if (i < 0 || i >= m_aSplineCPs.size()) return nullptr;
  return dynamic_cast<SplineCP*>(m_aSplineCPs.at(static_cast<unsigned>(i)).Get());
}

Vector3 Spline::GetCPWorldPos(int i) const {
  const SplineCP* cp = GetSplineCP(i);
  const Vector3 origin = GetOwner()->GetWorldPos();
  return cp != nullptr ? origin + cp->m_vPosition : origin;
}

const Matrix34& Spline::OwnerWorld() const { return GetOwner()->GetWorldMatrix(); }

Vector3 Spline::SplinePointTransform(const Matrix34& world, const Vector3& p) {
  if (s_bEnableRotation) return world * p;
  return p + world.GetTranslation();
}

SplineData* Spline::GetSplineData(const TYPE_INFO* type, bool create) {
  if (type == nullptr) return nullptr;
  SplineData* data = CatmullSpline::GetSplineData(m_aSplineDatas, type);
  if (data != nullptr || !create) return data;
  Core::MemberRegistryArray::Element* slot = m_aSplineDatas.insert(m_aSplineDatas.end());
  data = dynamic_cast<SplineData*>(slot->Get());
  if (data != nullptr) data->SetDatasTypeName(String(type->GetTypeName().c_str()));
  return data;
}

void Spline::RefreshGizmoColor() {
  const float r = m_oColor.m_fRed;
  const float g = m_oColor.m_fGreen;
  const float b = m_oColor.m_fBlue;
  const float l = std::sqrt(r * r + g * g + b * b);
  auto grey = [l](float c) { return std::clamp((c - l) * 0.5f + l, 0.0f, 1.0f); };
  m_oGizmoColor2 = Graphics::Color(grey(r), grey(g), grey(b), std::clamp(2.0f * m_oColor.m_fAlpha, 0.0f, 1.0f));
}

// ---- anchors ---------------------------------------------------------------------------

void Spline::SetStartAnchor(const Matrix34& m) {
  const bool zero = IsZeroMatrix(m);
  SplineCP* tip = GetSplineCP(0);
  if (tip != nullptr && !zero) {
    if (s_bEnableRotation) {
      Matrix34 inverse = OwnerWorld();
      inverse.InverseTRS();
      tip->m_vPosition = inverse * m.GetTranslation();
    } else {
      tip->m_vPosition = m.GetTranslation() - OwnerWorld().GetTranslation();
    }
  }
  m_oStartAnchor = m;
  m_bStartAnchorSet = !zero;
}

void Spline::SetEndAnchor(const Matrix34& m) {
  const bool zero = IsZeroMatrix(m);
  SplineCP* tip = GetSplineCP(GetCPCount() - 1);
  if (tip != nullptr && !zero) {
    if (s_bEnableRotation) {
      Matrix34 inverse = OwnerWorld();
      inverse.InverseTRS();
      tip->m_vPosition = inverse * m.GetTranslation();
    } else {
      tip->m_vPosition = m.GetTranslation() - OwnerWorld().GetTranslation();
    }
  }
  m_oEndAnchor = m;
  m_bEndAnchorSet = !zero;
}

// ---- rebuild ---------------------------------------------------------------------------

void Spline::Rebuild(bool fromNeighbour, bool notify, int cpIndex, bool eventFlag, bool /*propagate*/) {
  Actor* owner = GetOwner();
  const Matrix34& world = owner->GetWorldMatrix();
  const int count = m_aSplineCPs.size();
  m_oMainSpline.Clear();
  m_oMainSpline.SetClosed(m_bClosed);
  m_oMainSpline.ReserveControlPoint(count);
  m_oMainSpline.SetWorldTransform(world.GetTranslation());
  for (int i = 0; i < count; ++i) {
    const SplineCP* cp = GetSplineCP(i);
    if (cp == nullptr) continue;
    m_oMainSpline.AddCp(SplinePointTransform(world, cp->m_vPosition), cp->m_fCorner);
  }

  m_oMainSpline.SetPreviousSplineAtStart(nullptr);
  m_oMainSpline.SetPreviousSplineAtEnd(nullptr);
  m_oMainSpline.SetNextSpline(nullptr);
  if (m_bStartAnchorSet || m_bUseStartRotation) m_oMainSpline.AddStartAnchor(m_oStartAnchor);
  if (m_bEndAnchorSet || m_bUseEndRotation) m_oMainSpline.AddEndAnchor(m_oEndAnchor);

  const int n = m_oMainSpline.GetCpCount();
  if (n == 0) {
    m_oBoundingBox.min = Vector3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    m_oBoundingBox.max = Vector3(FLT_MAX, FLT_MAX, FLT_MAX);
  } else {
    Vector3 low = m_oMainSpline.GetLocalCP(0);
    Vector3 high = low;
    for (int i = 1; i < n; ++i) {
      const Vector3& p = m_oMainSpline.GetLocalCP(i);
      low = Vector3(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
      high = Vector3(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
    const Vector3& offset = m_oMainSpline.GetWorldTransform();
    m_oBoundingBox = Math::AxisBox(low + offset, high + offset);
  }

  m_oMainSpline.SetUseSplineFixes(m_bUseSplineFixes);
  m_oMainSpline.SetSplineDatas(&m_aSplineDatas);
  m_oMainSpline.Rebuild(-1, owner, fromNeighbour, nullptr);

  if (notify) {
    Core::CoreEventManager* events = Core::CoreEventManager::GetInstance();
    if (events != nullptr) {
      Core::Event event(&GetSplineRebuildEvent());
      event.SetParam(0, Core::Variant(static_cast<void*>(this)));
      event.SetParam(1, Core::Variant(cpIndex));
      event.SetParam(2, Core::Variant(eventFlag));
      events->SendImmediate(event, Core::EventChannelID(0));
    }
  }
}

// ---- child control points --------------------------------------------------------------

void Spline::AddChildData(const BaseCPData* data, int index, int count) {
  if (data == nullptr) return;
  SplineData* record = GetSplineData(data->GetTypeInfo(), true);
  if (record == nullptr) return;
  Core::MemberRegistryArray::Element* slot = record->GetDatas().insert(record->GetDatas().end());
  if (slot->Get() == nullptr) {
    // The class is unknown to the class registry: a key without its record
    // would make the whole record unusable, so neither is kept.
    record->GetDatas().erase(slot);
    QV_LOG_ERROR(Core::LOG_COMMON, "Arvenne::GameServices::Spline::PostObjectInit",
                 "No record of class %s can be made for spline %s", record->GetDatasTypeName().c_str(),
                 GetOwner()->GetName().c_str());
    return;
  }
  Core::CopyRegistryMembers(slot->Get(), data);
  if (index < count - 1)
    record->AddKey(index, 0.0f);
  else
    record->AddKey(index - 1, 1.0f);
}

void Spline::ConvertChildControlPoints() {
  Actor* owner = GetOwner();
  const Vector3 origin = owner->GetWorldPos();
  // A copy: removing an inner anchor rebuilds, which must not see the list move.
  const Actor::ActorList children = owner->GetChildrenList();
  const int count = children.size();
  const TYPE_INFO* pointType = Core::TypeInfoTraits<SplineControlPoint>::GetTypeInfo();
  for (int i = 0; i < count; ++i) {
    Actor* child = children[i];
    if (child == nullptr) continue;
    SplineControlPoint* point = nullptr;
    for (const Core::StrongPtr<Component>& component : child->GetComponents())
      if (component && component->GetTypeInfo()->IsA(pointType)) {
        point = static_cast<SplineControlPoint*>(component.Get());
        break;
      }
    const float corner = point != nullptr ? point->GetCorner() : 0.0f;
    Core::MemberRegistryArray::Element* slot = m_aSplineCPs.insert(m_aSplineCPs.end());
    if (auto* cp = dynamic_cast<SplineCP*>(slot->Get())) {
      cp->m_vPosition = child->GetWorldPos() - origin;
      cp->m_fCorner = corner;
    }

    if (point != nullptr) {
      if (point->IsAnchor()) point->UseRotation(false);
      const bool fixed = point->IsAnchor() || point->IsUsingRotation();
      if (i == 0) {
        if (fixed) {
          m_oMainSpline.AddStartAnchor(child->GetWorldMatrix());
          SetStartAnchor(child->GetWorldMatrix());
          m_bUseStartRotation = point->IsUsingRotation();
        } else {
          m_oMainSpline.RemoveStartAnchor();
          SetStartAnchor(Math::M_MATRIX34_0);
          m_bUseStartRotation = false;
        }
      }
      if (i == count - 1 && i != 0) {
        if (fixed) {
          m_oMainSpline.AddEndAnchor(child->GetWorldMatrix());
          SetEndAnchor(child->GetWorldMatrix());
          m_bUseEndRotation = point->IsUsingRotation();
        } else {
          m_oMainSpline.RemoveEndAnchor();
          SetEndAnchor(Math::M_MATRIX34_0);
          m_bUseEndRotation = false;
        }
      } else if (i != 0) {
        point->UseRotation(false);
        point->RemoveAnchor(true, true);
      }
    }

    for (const Core::StrongPtr<Component>& component : child->GetComponents()) {
      if (!component) continue;
      const TYPE_INFO* type = component->GetTypeInfo();
      const SplineDataRegistred* pair = nullptr;
      for (const SplineDataRegistred& entry : s_oSplineDataRegistred)
        if (entry.pComponentType != nullptr && entry.pComponentType->IsA(type)) {
          pair = &entry;
          break;
        }
      if (pair == nullptr) {
        QV_LOG_ERROR(Core::LOG_COMMON, "Arvenne::GameServices::Spline::PostObjectInit",
                     "SplineData not registred for component %s", type->GetTypeName().c_str());
        continue;
      }
      if (pair->pDataType == nullptr) continue;
      const auto* controlPoint = dynamic_cast<const BaseControlPoint*>(component.Get());
      if (controlPoint == nullptr) continue;
      AddChildData(controlPoint->GetNewInterpolableData(), i, count);
      AddChildData(controlPoint->GetNewInterpolableData2(), i, count);
    }
  }
}

// ---- component hooks -------------------------------------------------------------------

int Spline::PostObjectInit(CreationDesc& /*desc*/) {
  RegisterCallback(E_CALLBACK_SHIFT);
  if (IsEditor()) {
    RegisterCallback(E_CALLBACK_POST_UPDATE);
    RegisterCallback(E_CALLBACK_DRAW_GIZMO);
  }
  const Vector3 origin = GetOwner()->GetWorldPos();
  m_oMainSpline.SetWorldTransform(origin);
  for (CatmullSpline& curve : m_aSubCurves) curve.SetWorldTransform(origin);
  RefreshGizmoColor();
  if (m_aSplineCPs.empty()) ConvertChildControlPoints();
  return 0;
}

int Spline::Start(Game::GameContext& /*context*/) {
  if (!m_bUseSplineFixes) {
    bool anchored = false;
    for (const Actor* child : GetOwner()->GetChildrenList()) {
      const SplineControlPoint* point = child != nullptr ? child->GetComponent<SplineControlPoint>() : nullptr;
      if (point != nullptr && point->IsAnchor()) anchored = true;
    }
    m_bUseSplineFixes = !anchored;
  }
  Rebuild(true, true, INT_MAX, true, true);
  return 0;
}

int Spline::PostUpdate(Game::GameContext& /*context*/) {
  // Following a moved actor needs only the world offset, not a rebuild.
  const Vector3 origin = GetOwner()->GetWorldPos();
  m_oMainSpline.SetWorldTransform(origin);
  for (CatmullSpline& curve : m_aSubCurves) curve.SetWorldTransform(origin);
  return 0;
}

int Spline::OnShift(Game::GameContext& /*context*/, const Vector3& shift) {
  m_oBoundingBox.min -= shift;
  m_oBoundingBox.max -= shift;
  m_oMainSpline.SetWorldTransform(m_oMainSpline.GetWorldTransform() - shift);
  for (CatmullSpline& curve : m_aSubCurves) curve.SetWorldTransform(curve.GetWorldTransform() - shift);
  return 0;
}

void Spline::OnPropertyModified(const StringId& name, bool /*flag*/) {
  static const StringId s_sColor("Color", StringId::ST_Static);
  if (name == s_sColor) {
    if (IsEditor()) RefreshGizmoColor();
    return;
  }
  Rebuild(false, true, INT_MAX, true, true);
}

void Spline::OnActorPropertyModified(const StringId& name, bool flag) {
  if (IsTransformProperty(name)) Rebuild(false, true, INT_MAX, flag, true);
}

void Spline::OnParentActorPropertyModified(uint32_t /*uid*/, int /*depth*/, const StringId& name, bool flag) {
  if (IsTransformProperty(name)) Rebuild(false, true, INT_MAX, flag, true);
}

int Spline::DrawGizmo(const Graphics::ViewContext& view) {
  const Game::GameContext* context = Game::GameContext::GetInstance();
  if (context == nullptr || !context->IsDrawGizmo() || !GetOwner()->IsSelected()) return 0;
  for (const CatmullSpline& curve : m_aSubCurves) curve.Draw(Core::Color32(0, 255, 255, 255), false, false, &view, 1.0f);
  m_oMainSpline.Draw(Core::Color32(255, 255, 0, 255), false, false, &view, 1.0f);
  return 0;
}

}  // namespace Arvenne::GameServices
