// Surface noise: the random bumps a rough surface sends through a wheel's
// suspension and through the steering. The road is cut into cells of the
// surface's granularity along the distance the car has travelled; each cell
// draws a target from a random sequence seeded by the cell's index (shifted
// by the wheel's index, so the four wheels differ) and the output blends
// from the previous cell's value to it across the cell. The same distance
// gives the same noise on every run: each generator state keeps its own
// reseedable 15-bit generator and never touches a process-wide one.
#pragma once

#include <cstdint>

#include "engine/gameservices/component.h"
#include "racing/vehicle/world_physic.h"

namespace LuaPlus {
class LuaObject;
}

namespace Arvenne::Racing {

// The classic reseedable generator with a 15-bit output (0 to 32767).
class Tz5NoiseRandom {
 public:
  static constexpr int c_iMax = 32767;

  void Seed(uint32_t seed) { m_uiState = seed; }
  int Next() {
    m_uiState = m_uiState * 214013u + 2531011u;
    return static_cast<int>((m_uiState >> 16) & 0x7FFFu);
  }

 private:
  uint32_t m_uiState = 1;
};

// One wheel's noise generator: a suspension and a steering channel.
struct Tz5SurfaceNoiseChannel {
  float m_fOutput = 0.0f;
  float m_fPreviousTarget = 0.0f;
  float m_fLevel = -1.0f;  // -1: not set yet
  int32_t m_iLastCell = 0;
  int32_t m_iSeed = 0;
  int32_t m_iDrawCount = 0;
  uint8_t m_bDirection = 0;  // the car moved back into a lower cell
};

struct Tz5SurfaceNoiseState {
  Tz5SurfaceNoiseChannel m_oSuspension;
  Tz5SurfaceNoiseChannel m_oSteering;
  uint8_t m_bSteeringEnabled = 0;  // cleared at start; the steering channel runs only when set
  Tz5NoiseRandom m_oRandom;

  void Reset() { *this = Tz5SurfaceNoiseState(); }
};

// Advances both channels of `state` to the travelled distance `distance`
// (m, signed) at forward speed `speed` (m/s) on a surface with parameters
// `params`, for wheel `wheel`. A granularity below 0.01 counts as 0.01.
void AdvanceSurfaceNoise(Tz5SurfaceNoiseState& state, const Tz5SurfaceNoiseParams& params, float distance,
                         float speed, int wheel);

// Reads a noise table: the four required numbers, then the optional keys
// (see Tz5SurfaceNoiseParams), clamped to their ranges; the steering keys
// keep the record's value when absent. 0x10002 when a required number is
// missing (the record is then partly filled).
int ReadSurfaceNoiseParams(Tz5SurfaceNoiseParams& record, const LuaPlus::LuaObject& table);

// `out` := the number `value` holds (true), else `fallback` (false); a number
// no float can hold is refused too, with an error naming `key`.
bool ReadOptionalNumber(const LuaPlus::LuaObject& value, float& out, float fallback, const char* key = nullptr);

// The first five fields of `out` := a + (b − a) × t; the allow-negative flag
// := a's; the other fields of `out` stay.
void BlendSurfaceNoiseParams(Tz5SurfaceNoiseParams& out, const Tz5SurfaceNoiseParams& a,
                             const Tz5SurfaceNoiseParams& b, float t);

// A track control point that carries the noise of the road around it.
class Tz5SurfaceNoiseControlPoint : public GameServices::Component {
  QV_MEMBER_REGISTRY(Tz5SurfaceNoiseControlPoint);

 public:
  Tz5SurfaceNoiseControlPoint(GameServices::Actor& owner, GameServices::CreationDesc& desc);
  ~Tz5SurfaceNoiseControlPoint() override;

  const Tz5SurfaceNoiseParams& GetParams() const { return m_oParams; }
  Tz5SurfaceNoiseParams& EditParams() { return m_oParams; }

  // The four properties, stored as entered.
  float GetWheelSuspRatio() const { return m_oParams.m_fWheelSuspRatio; }
  void SetWheelSuspRatio(float value) { m_oParams.m_fWheelSuspRatio = value; }
  float GetAmplitude() const { return m_oParams.m_fAmplitude; }
  void SetAmplitude(float value) { m_oParams.m_fAmplitude = value; }
  float GetGranularity() const { return m_oParams.m_fGranularity; }
  void SetGranularity(float value) { m_oParams.m_fGranularity = value; }
  float GetUpRatio() const { return m_oParams.m_fUpRatio; }
  void SetUpRatio(float value) { m_oParams.m_fUpRatio = value; }

 private:
  Tz5SurfaceNoiseParams m_oParams;
};

}  // namespace Arvenne::Racing
