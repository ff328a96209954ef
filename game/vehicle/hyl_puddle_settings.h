// How a puddle acts on a car: the linear damping and the grip lost to
// aquaplaning at a car speed, the force opposing a wheel that ploughs
// through the water, and the colour of the splash. The level's puddles
// (painted decals and dynamic puddles) carry one each; the vehicle dynamics
// reads it for the wheels that stand in water.
#pragma once

#include "engine/math/vector.h"

struct HylPuddleSettings {
  // Damping from the minimum at the minimum speed to the maximum at the
  // maximum speed ("Minimum CarSpeed(kph)", "Maximum CarSpeed(kph)").
  float m_fMinDampingSpeedKmh = 30.0f;
  float m_fMaxDampingSpeedKmh = 120.0f;
  float m_fMinDamping = 0.1f;
  float m_fMaxDamping = 1.0f;
  // Aquaplaning (grip lost, 0..1) over the second speed pair.
  float m_fMinAquaplaningSpeedKmh = 60.0f;
  float m_fMaxAquaplaningSpeedKmh = 150.0f;
  float m_fMinAquaplaning = 0.0f;
  float m_fMaxAquaplaning = 0.5f;
  // "Wheel Opposing Force".
  float m_fWheelOpposingForce = 1.0f;
  // "Puddle Color".
  Arvenne::Math::Vector4 m_vColor{0.3f, 0.25f, 0.2f, 1.0f};

  // Linear from the minimum to the maximum between the two speeds, clamped;
  // 0 below the minimum speed. Speeds in m/s.
  float GetDamping(float speed) const {
    return Ramp(speed, m_fMinDampingSpeedKmh, m_fMaxDampingSpeedKmh, m_fMinDamping, m_fMaxDamping);
  }
  float GetAquaplaning(float speed) const {
    return Ramp(speed, m_fMinAquaplaningSpeedKmh, m_fMaxAquaplaningSpeedKmh, m_fMinAquaplaning, m_fMaxAquaplaning);
  }
  // The force opposing a wheel at `depth` (m) that entered at `entrySpeed`
  // (m/s) `time` seconds ago; 0 unless it entered faster than 5 km/h.
  float GetOpposingForce(float depth, float entrySpeed, float time) const {
    const float kmh = entrySpeed * 3.6f;
    if (!(kmh > 5.0f)) return 0.0f;
    float dry = 1.0f - depth;
    dry = dry < 0.01f ? 0.01f : (dry > 0.98f ? 0.98f : dry);
    return m_fWheelOpposingForce / (1.0f + kmh * 5.0f * time * dry);
  }

 private:
  static float Ramp(float speed, float lowKmh, float highKmh, float low, float high) {
    const float kmh = speed * 3.6f;
    if (kmh < lowKmh) return 0.0f;
    if (!(highKmh > lowKmh)) return high;
    float t = (kmh - lowKmh) / (highKmh - lowKmh);
    t = t > 1.0f ? 1.0f : t;
    return low + (high - low) * t;
  }
};
