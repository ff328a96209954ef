#include "engine/gameservices/spline/spline_control_point.h"

#include "engine/core/array.h"
#include "engine/game/level_chunk.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/component_catalogue.h"
#include "engine/gameservices/spline/catmull_spline.h"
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
  return 0;
}

}  // namespace Arvenne::GameServices
