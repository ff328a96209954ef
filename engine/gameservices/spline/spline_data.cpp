#include "engine/gameservices/spline/spline_data.h"

#include "engine/gameservices/spline/spline_control_point.h"
#include "engine/reflection/class_registry.h"
#include "engine/reflection/member_makers.h"

QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::SplineCP, "Arvenne::GameServices::SplineCP",
                          Arvenne::Core::MemberRegistry)
QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::SplineKey, "Arvenne::GameServices::SplineKey",
                          Arvenne::Core::MemberRegistry)
QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::SplineData, "Arvenne::GameServices::SplineData",
                          Arvenne::Core::MemberRegistry)

namespace Arvenne::GameServices {

namespace {
constexpr uint32_t c_uiManaged = 8;  // kept by code, not edited as such
}

void SplineCP::DeclareMyMembers(Core::MemberMap& map) {
  map.Add(Core::MakeOffsetMember("Position", &SplineCP::m_vPosition));
  map.Add(Core::MakeOffsetMember("Corner", &SplineCP::m_fCorner));
}

void SplineKey::DeclareMyMembers(Core::MemberMap& map) {
  map.Add(Core::MakeOffsetMember("StartIndex", &SplineKey::m_iStartIndex, c_uiManaged));
  map.Add(Core::MakeOffsetMember("InterCPRatio", &SplineKey::m_fInterCPRatio, c_uiManaged));
}

void SplineData::DeclareMyMembers(Core::MemberMap& map) {
  map.Add(Core::MakeOffsetMember("Keys", &SplineData::m_aKeys, c_uiManaged));
  map.Add(Core::MakeOffsetMember("Distances", &SplineData::m_aDistances, c_uiManaged));
  // Before "Datas": a loaded record knows its class before its records are made.
  map.Add(Core::MakeOffsetMember("_DatasTypeName", &SplineData::m_sDatasTypeName, c_uiManaged));
  map.Add(Core::MakeOffsetMember("Datas", &SplineData::m_aDatas, c_uiManaged));
}

Core::MemberRegistry* SplineData::DatasWrapper::Create() const {
  return BaseCPData::NewData(m_pOwner->GetDataType());
}

SplineData::SplineData()
    : m_oDatasWrapper(this),
      m_aKeys(Core::MemberRegistryWrapper<SplineKey>::Get()),
      m_sDatasTypeName("Empty"),
      m_aDatas(&m_oDatasWrapper) {}

SplineData::SplineData(const SplineData& other)
    : Core::MemberRegistry(other),
      m_oDatasWrapper(this),
      m_aKeys(Core::MemberRegistryWrapper<SplineKey>::Get()),
      m_aDistances(other.m_aDistances),
      m_sDatasTypeName(other.m_sDatasTypeName),
      m_aDatas(&m_oDatasWrapper) {
  m_aKeys.Copy(other.m_aKeys);
  m_aDatas.Copy(other.m_aDatas);
}

SplineData::~SplineData() = default;

const TYPE_INFO* SplineData::GetDataType() const {
  if (m_bResolved && m_sResolvedName == m_sDatasTypeName) return m_pDataType;
  m_pDataType = nullptr;
  const Core::ClassRegistry* registry = Core::ClassRegistry::GetInstance();
  // Without a registry nothing is cached: the name may resolve later.
  if (registry == nullptr) return nullptr;
  const uint32_t id = registry->GetTypeIdByName(StringId(m_sDatasTypeName.c_str()));
  if (id != static_cast<uint32_t>(-1)) m_pDataType = registry->FindClass(id);
  m_sResolvedName = m_sDatasTypeName;
  m_bResolved = true;
  return m_pDataType;
}

const SplineKey* SplineData::GetKey(int i) const {
  if (i < 0 || i >= m_aKeys.size()) return nullptr;
  return dynamic_cast<const SplineKey*>(m_aKeys.at(static_cast<unsigned>(i)).Get());
}

SplineKey* SplineData::GetKey(int i) {
  if (i < 0 || i >= m_aKeys.size()) return nullptr;
  return dynamic_cast<SplineKey*>(m_aKeys.at(static_cast<unsigned>(i)).Get());
}

SplineKey* SplineData::AddKey(int startIndex, float ratio) {
  Core::MemberRegistryArray::Element* slot = m_aKeys.insert(m_aKeys.end());
  auto* key = dynamic_cast<SplineKey*>(slot->Get());
  if (key != nullptr) {
    key->m_iStartIndex = startIndex;
    key->m_fInterCPRatio = ratio;
  }
  return key;
}

}  // namespace Arvenne::GameServices
