// Temperatures of a car's engine, brakes and tyres. Each model turns a heat
// input (W) and the car's forward speed (the air that cools it) into a
// surface temperature (°C) one step at a time. The engine also keeps a core
// (coolant) temperature that its surface follows with a time constant, and a
// fan that switches with hysteresis. The default thermal mass is the largest
// float, so a model heats only once its owner gives it a real one.
#pragma once

#include <cfloat>
#include <cstdint>

namespace Arvenne::Racing {

// The values every model shares, in this order.
struct Tz5TemperatureState {
  float m_fTemperature = 20.0f;
  float m_fThermalMass = FLT_MAX;  // heat per degree
  float m_fLinearCooling = 0.01f;
  float m_fQuadraticCooling = 0.01f;
  float m_fMaxTemperature = 5000.0f;  // brakes and tyres only
  float m_fAmbientTemperature = 20.0f;
  float m_fHighestSeen = 20.0f;
  float m_fLowestSeen = 20.0f;
  uint8_t m_bEnabled = 0;
};

// A brake or a tyre: never cooler than the air, never above its maximum.
struct Tz5TemperatureModel : Tz5TemperatureState {
  // Nothing while disabled.
  void UpdateTemperature(float heat, float speed, float dt);
};

struct Tz5EngineTemperatureModel : Tz5TemperatureState {
  float m_fTimeConstant = 1.0f;  // s, blending between surface and core
  float m_fCoreTemperature = 20.0f;
  uint8_t m_bFanPresent = 1;
  float m_fFanOnThreshold = 80.0f;
  float m_fFanOffThreshold = 60.0f;
  float m_fFanCooling = 40.0f;
  uint8_t m_bFanRunning = 0;

  // Nothing while disabled. A time constant that is not positive makes the
  // surface follow the core at once.
  void UpdateEngineTemperature(float heat, float speed, float dt);
  // The fan's extra cooling while it runs, else 0.
  float GetFanCooling() const;
};

}  // namespace Arvenne::Racing
