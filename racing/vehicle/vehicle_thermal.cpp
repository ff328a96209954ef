#include "racing/vehicle/vehicle_thermal.h"

#include <algorithm>
#include <cmath>

namespace Arvenne::Racing {

namespace {

void RecordExtremes(Tz5TemperatureState& state) {
  state.m_fHighestSeen = std::max(state.m_fHighestSeen, state.m_fTemperature);
  state.m_fLowestSeen = std::min(state.m_fLowestSeen, state.m_fTemperature);
}

}  // namespace

void Tz5TemperatureModel::UpdateTemperature(float heat, float speed, float dt) {
  if (!m_bEnabled) return;
  float t = m_fTemperature + heat * dt / m_fThermalMass;
  const float excess = t - m_fAmbientTemperature;
  // Moving air cools more, and a hotter part loses heat faster.
  t -= (std::fabs(speed) + excess * m_fLinearCooling) * (excess * m_fQuadraticCooling * excess) * dt / m_fThermalMass;
  m_fTemperature = std::clamp(t, m_fAmbientTemperature, std::max(m_fAmbientTemperature, m_fMaxTemperature));
  RecordExtremes(*this);
}

void Tz5EngineTemperatureModel::UpdateEngineTemperature(float heat, float speed, float dt) {
  if (!m_bEnabled) return;
  const float heated = m_fTemperature + heat * dt / m_fThermalMass;
  const float blend = m_fTimeConstant > 0.0f ? dt / m_fTimeConstant : 1.0f;
  m_fCoreTemperature = heated * blend + (1.0f - blend) * m_fCoreTemperature;
  const float excess = m_fCoreTemperature - m_fAmbientTemperature;
  m_fCoreTemperature -= (std::fabs(speed) + excess * m_fLinearCooling + GetFanCooling()) *
                        (excess * m_fQuadraticCooling * excess) * dt / m_fThermalMass;
  m_fTemperature = m_fCoreTemperature * blend + heated * (1.0f - blend);
  // The gap between the two thresholds keeps the fan from chattering.
  if (m_bFanPresent) {
    if (!m_bFanRunning && m_fCoreTemperature > m_fFanOnThreshold)
      m_bFanRunning = 1;
    else if (m_bFanRunning && m_fCoreTemperature < m_fFanOffThreshold)
      m_bFanRunning = 0;
  }
  RecordExtremes(*this);
}

float Tz5EngineTemperatureModel::GetFanCooling() const {
  return m_bFanPresent && m_bFanRunning ? m_fFanCooling : 0.0f;
}

}  // namespace Arvenne::Racing
