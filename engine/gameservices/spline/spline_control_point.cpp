#include "engine/gameservices/spline/spline_control_point.h"

#include "engine/core/array.h"
#include "engine/game/level_chunk.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/component_catalogue.h"
#include "engine/gameservices/spline/catmull_spline.h"
#include "engine/gameservices/spline/spline.h"
#include "engine/game/game_context.h"
#include "engine/graphics/render_utils.h"
#include "engine/core/log.h"
#include "engine/reflection/class_registry.h"
#include "engine/reflection/member_makers.h"

QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::BaseCPData, "Arvenne::GameServices::BaseCPData",
                          Arvenne::Core::MemberRegistry)
QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::SplineBase, "Arvenne::GameServices::SplineBase",
                          Arvenne::GameServices::Component)
QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::BaseControlPoint, "Arvenne::GameServices::BaseControlPoint",
                          Arvenne::GameServices::Component)
QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::SplineControlPoint, "Arvenne::GameServices::SplineControlPoint",
                          Arvenne::GameServices::BaseControlPoint)
QV_ENGINE_COMPONENT(Arvenne::GameServices::SplineControlPoint)

namespace Arvenne::GameServices {

namespace {

struct DataCreatorEntry {
  uint32_t uiTypeId;
  BaseCPData::DataCreator pfnCreator;
};

// Filled at registration, on the main thread; few kinds of record exist.
Array<DataCreatorEntry>& DataCreators() {
  static Array<DataCreatorEntry> s_aCreators;
  return s_aCreators;
}

BaseCPData* NewBaseCPData() { return QV_NEW(Memory::OT_Components) BaseCPData(); }

}  // namespace

// ---- records -------------------------------------------------------------------------

void BaseCPData::DeclareMyMembers(Core::MemberMap&) {}

void BaseCPData::SetDataCreator(const TYPE_INFO* type, DataCreator creator) {
  if (type == nullptr) return;
  Array<DataCreatorEntry>& creators = DataCreators();
  for (int i = 0; i < creators.size(); ++i) {
    if (creators[i].uiTypeId != type->GetTypeId()) continue;
    if (creator == nullptr)
      creators.RemoveAt(i);
    else
      creators[i].pfnCreator = creator;
    return;
  }
  if (creator != nullptr) creators.push_back(DataCreatorEntry{type->GetTypeId(), creator});
}

BaseCPData::DataCreator BaseCPData::GetDataCreator(const TYPE_INFO* type) {
  if (type == nullptr) return nullptr;
  for (const DataCreatorEntry& entry : DataCreators())
    if (entry.uiTypeId == type->GetTypeId()) return entry.pfnCreator;
  return nullptr;
}

BaseCPData* BaseCPData::NewData(const TYPE_INFO* type) {
  const DataCreator creator = GetDataCreator(type);
  return creator != nullptr ? creator() : nullptr;
}

void SplineControlPointInterp::Interpolate(BaseCPData& out, const BaseCPData& p0, const BaseCPData& p1,
                                           const BaseCPData& p2, const BaseCPData& p3, float t) const {
  static_cast<SplineControlPointInterp&>(out).m_fCorner = CatmullSpline::CatmullInterpolate(
      static_cast<const SplineControlPointInterp&>(p0).m_fCorner,
      static_cast<const SplineControlPointInterp&>(p1).m_fCorner,
      static_cast<const SplineControlPointInterp&>(p2).m_fCorner,
      static_cast<const SplineControlPointInterp&>(p3).m_fCorner, t);
}

void SplineControlPointInterp::Interpolate(BaseCPData& out, const BaseCPData& a, const BaseCPData& b,
                                           float t) const {
  const float ca = static_cast<const SplineControlPointInterp&>(a).m_fCorner;
  const float cb = static_cast<const SplineControlPointInterp&>(b).m_fCorner;
  static_cast<SplineControlPointInterp&>(out).m_fCorner = ca + (cb - ca) * t;
}

// ---- curve components --------------------------------------------------------------

void SplineBase::DeclareMyMembers(Core::MemberMap&) {}

SplineBase::~SplineBase() = default;

bool SplineBase::IsOnTile(const Game::LevelChunk* chunk, String& /*reason*/) {
  if (chunk == nullptr || !chunk->IsTile()) return true;
  const Actor* owner = GetOwner();
  return owner != nullptr && owner->GetLevelChunk() == chunk;
}

// ---- control points ----------------------------------------------------------------

void BaseControlPoint::DeclareMyMembers(Core::MemberMap&) {}

BaseControlPoint::~BaseControlPoint() = default;

void SplineControlPoint::DeclareMyMembers(Core::MemberMap& map) {
  using M = SplineControlPoint;
  // Scripts may read the anchor but never move it.
  map.Add(Core::MakeOffsetMember("Anchor", &M::m_bAnchor, Core::MF_ReadOnly));
  map.Add(Core::MakePropertyMember("Corner", &M::GetCorner, &M::SetCorner));
  map.Add(Core::MakeOffsetMember("Use Rotation (only if tip)", &M::m_bUseRotation));
}

SplineControlPoint::SplineControlPoint(Actor& owner, CreationDesc& desc) : BaseControlPoint(owner, desc) {}

SplineControlPoint::~SplineControlPoint() = default;

int SplineControlPoint::RegisterSubTypes(bool registering) {
  Core::ClassRegistry* registry = Core::ClassRegistry::GetInstance();
  if (registry == nullptr) return 0x10000;
  const TYPE_INFO* record = Core::TypeInfoTraits<BaseCPData>::GetTypeInfo();
  const int result = registering ? registry->Register(record) : registry->Unregister(record);
  if (result != 0 && result != Core::ClassRegistry::c_iResultAlreadyRegistered) return result;
  BaseCPData::SetDataCreator(record, &NewBaseCPData);
  // The corner travels with the point itself: no keyed data.
  Spline::RegisterSplineData(nullptr, Core::TypeInfoTraits<SplineControlPoint>::GetTypeInfo());
  return 0;
}

int SplineControlPoint::PostObjectInit(CreationDesc& /*desc*/) {
  const Game::GameContext* context = Game::GameContext::GetInstance();
  Actor* parent = GetOwner()->GetParent();
  if (context == nullptr || !context->IsEditor() || parent == nullptr) return 0;
  if (parent->GetComponent<Spline>() == nullptr) RegisterCallback(E_CALLBACK_DRAW_GIZMO);
  const Actor::ActorList& siblings = parent->GetChildrenList();
  const bool tip = !siblings.empty() && (siblings[0] == GetOwner() || siblings[siblings.size() - 1] == GetOwner());
  if (m_bAnchor && !tip) m_bAnchor = false;
  return 0;
}

void SplineControlPoint::OnPropertyModified(const StringId& /*name*/, bool /*flag*/) {
  const Game::GameContext* context = Game::GameContext::GetInstance();
  if (context != nullptr && context->IsEditor() && GetOwner()->IsInitialized()) _Rebuild(true, true);
}

int SplineControlPoint::DrawGizmo(const Graphics::ViewContext& /*view*/) {
  Graphics::RenderUtils* utils = Graphics::GetRenderUtils();
  if (utils == nullptr) return 0;
  const float extent = utils->GetBillboardScale();
  const Math::Vector3 centre = GetOwner()->GetWorldPos();
  const Math::Vector3 half(extent, extent, extent);
  utils->AddWireAxisBox(Math::AxisBox(centre - half, centre + half), Core::Color32(255, 128, 64, 64));
  utils->AddWireAxisBox(Math::AxisBox(centre - half * 0.5f, centre + half * 0.5f), Core::Color32(255, 64, 32, 128));
  return 0;
}

bool SplineControlPoint::SetAnchor(const Math::Matrix34& m, bool eventFlag, bool notify) {
  Actor* owner = GetOwner();
  if (m_bAnchor && m.Equals(owner->GetWorldMatrix(), 0.001f)) return false;
  m_bAnchor = true;
  owner->SetWorldMatrix(m);
  const Actor* parent = owner->GetParent();
  QV_LOG_INFO(Core::LOG_COMMON, "Arvenne::GameServices::SplineControlPoint::SetAnchor", "Moving anchor of spline %s",
              parent != nullptr ? parent->GetName().c_str() : "");
  _Rebuild(eventFlag, notify);
  return true;
}

bool SplineControlPoint::RemoveAnchor(bool rebuild, bool notify) {
  if (!m_bAnchor) return false;
  m_bAnchor = false;
  if (rebuild) _Rebuild(true, notify);
  return true;
}

void SplineControlPoint::_Rebuild(bool eventFlag, bool notify) {
  Actor* parent = GetOwner()->GetParent();
  Spline* spline = parent != nullptr ? parent->GetComponent<Spline>() : nullptr;
  if (spline != nullptr) spline->Rebuild(false, notify, 0, eventFlag, true);
}

}  // namespace Arvenne::GameServices
