// A spline control point that carries the respawn distance along a racing
// line: each point holds one record, and the spline blends the records of two
// neighbouring points to give the value anywhere between them. Level
// designers set the value per point; a point left unset (or below 1) counts
// as 15 in the blend while keeping what was set.
#pragma once

#include "engine/gameservices/spline/spline_control_point.h"

namespace Arvenne::Racing {

class Tz5RacingCPData : public GameServices::BaseCPData {
  QV_MEMBER_REGISTRY(Tz5RacingCPData);

 public:
  // The value an unset or too small respawn distance counts as in a blend.
  static constexpr float c_fDefaultRespawnDistance = 15.0f;

  Tz5RacingCPData() = default;
  Tz5RacingCPData(const Tz5RacingCPData& other)
      : GameServices::BaseCPData(other), m_fRespawnDistance(other.m_fRespawnDistance) {}
  ~Tz5RacingCPData() override = default;

  // The two-point blend of the respawn distances; the four-point form keeps
  // the base's (nothing).
  using GameServices::BaseCPData::Interpolate;
  void Interpolate(GameServices::BaseCPData& out, const GameServices::BaseCPData& a,
                   const GameServices::BaseCPData& b, float t) const override;

  // -1 until set.
  float m_fRespawnDistance = -1.0f;
};

class Tz5RacingControlPoint : public GameServices::SplineControlPoint {
  QV_MEMBER_REGISTRY(Tz5RacingControlPoint);

 public:
  Tz5RacingControlPoint(GameServices::Actor& owner, GameServices::CreationDesc& desc);
  ~Tz5RacingControlPoint() override;

  const GameServices::BaseCPData* GetNewInterpolableData() const override { return &m_oData; }

  float GetRespawnDistance() const { return m_oData.m_fRespawnDistance; }
  void SetRespawnDistance(const float& distance) { m_oData.m_fRespawnDistance = distance; }
  const Tz5RacingCPData& GetData() const { return m_oData; }

  // The networks' "Toggle racing control points display" buttons pass the
  // new state here; racing control points show nothing of their own.
  virtual void SetDisplay(bool display) {}

  // Registers (or removes) the record class with the class registry and
  // gives it its creation function: 0, or the registry's failure (a class it
  // knows already counts as done).
  static int RegisterSubTypes(bool registering);

 private:
  Tz5RacingCPData m_oData;
};

}  // namespace Arvenne::Racing

QV_DECLARE_TYPE_INFO(Arvenne::Racing::Tz5RacingCPData)
QV_DECLARE_TYPE_INFO(Arvenne::Racing::Tz5RacingControlPoint)
