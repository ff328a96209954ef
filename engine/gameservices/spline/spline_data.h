// The reflected records a spline component stores and hands to its curve:
// - SplineCP: one stored control point (position relative to the spline's
//   actor, corner value);
// - SplineKey: where a data key sits on the curve, as the control point that
//   starts its segment and the parameter within that segment;
// - SplineData: one kind of per-point data along the curve: its keys, the
//   distances at which the curve's rebuild found them, the name of the record
//   class and one record of that class per key.
//
// The records of "Datas" are made through BaseCPData::NewData for the class
// named by "_DatasTypeName", resolved through the class registry on first
// use; a name the registry does not know (the default "Empty") leaves the
// record without a data type, so that no query ever matches it.
#pragma once

#include "engine/core/array.h"
#include "engine/core/string.h"
#include "engine/math/vector.h"
#include "engine/reflection/member_registry.h"

namespace Arvenne::GameServices {

class SplineCP : public Core::MemberRegistry {
  QV_MEMBER_REGISTRY(SplineCP);

 public:
  SplineCP() = default;
  SplineCP(const Math::Vector3& position, float corner) : m_vPosition(position), m_fCorner(corner) {}
  ~SplineCP() override = default;

  Math::Vector3 m_vPosition = Math::Vector3(0.0f, 0.0f, 0.0f);
  float m_fCorner = 0.0f;
};

class SplineKey : public Core::MemberRegistry {
  QV_MEMBER_REGISTRY(SplineKey);

 public:
  SplineKey() = default;
  SplineKey(int startIndex, float ratio) : m_iStartIndex(startIndex), m_fInterCPRatio(ratio) {}
  ~SplineKey() override = default;

  int m_iStartIndex = 0;
  float m_fInterCPRatio = 0.0f;
};

class SplineData : public Core::MemberRegistry {
  QV_MEMBER_REGISTRY(SplineData);

 public:
  SplineData();
  SplineData(const SplineData& other);
  ~SplineData() override;
  SplineData& operator=(const SplineData&) = delete;

  // The class of the "Datas" records, or null when "_DatasTypeName" names no
  // registered class. Resolved again whenever the name changed.
  const TYPE_INFO* GetDataType() const;

  const String& GetDatasTypeName() const { return m_sDatasTypeName; }
  void SetDatasTypeName(const String& name) { m_sDatasTypeName = name; }

  Core::MemberRegistryArray& GetKeys() { return m_aKeys; }
  const Core::MemberRegistryArray& GetKeys() const { return m_aKeys; }
  Core::MemberRegistryArray& GetDatas() { return m_aDatas; }
  const Core::MemberRegistryArray& GetDatas() const { return m_aDatas; }
  Array<float>& GetDistances() { return m_aDistances; }
  const Array<float>& GetDistances() const { return m_aDistances; }

  // The key at i (null when out of range or not a key).
  const SplineKey* GetKey(int i) const;
  SplineKey* GetKey(int i);
  // Appends a key and returns it.
  SplineKey* AddKey(int startIndex, float ratio);

 private:
  // Makes "Datas" records of the resolved data type.
  class DatasWrapper final : public Core::MemberRegistryWrapperBase {
   public:
    explicit DatasWrapper(const SplineData* owner) : m_pOwner(owner) {}
    Core::MemberRegistry* Create() const override;

   private:
    const SplineData* m_pOwner;
  };

  DatasWrapper m_oDatasWrapper;
  Core::MemberRegistryArray m_aKeys;
  Array<float> m_aDistances;
  String m_sDatasTypeName;
  Core::MemberRegistryArray m_aDatas;
  // The resolution cache and the name it was made for.
  mutable const TYPE_INFO* m_pDataType = nullptr;
  mutable String m_sResolvedName;
  mutable bool m_bResolved = false;
};

}  // namespace Arvenne::GameServices

QV_DECLARE_TYPE_INFO(Arvenne::GameServices::SplineCP)
QV_DECLARE_TYPE_INFO(Arvenne::GameServices::SplineKey)
QV_DECLARE_TYPE_INFO(Arvenne::GameServices::SplineData)
