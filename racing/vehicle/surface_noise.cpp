#include "racing/vehicle/surface_noise.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/narrow_number.h"
#include "engine/lua/lua_object.h"
#include "engine/reflection/member_makers.h"
#include "racing/registration/racing_components.h"

QV_DEFINE_MEMBER_REGISTRY(Arvenne::Racing::Tz5SurfaceNoiseControlPoint, "Tz5SurfaceNoiseControlPoint",
                          Arvenne::GameServices::Component)
QV_RACING_COMPONENT(Arvenne::Racing::Tz5SurfaceNoiseControlPoint)

namespace Arvenne::Racing {

namespace {

constexpr int c_iErrorBadRecord = 0x10002;
constexpr float c_fMinGranularity = 0.01f;
constexpr float c_fLevelSteps = 25.0f;  // a level walk step is the amplitude / 25

// What differs between the suspension and the steering channel.
struct ChannelParams {
  float m_fAmplitude;
  float m_fGranularity;
  float m_fRatio;  // probability of a bump in a cell
  float m_fScaleOnSpeed;
  bool m_bSteering;
};

void AdvanceChannel(Tz5SurfaceNoiseChannel& channel, Tz5NoiseRandom& random, const ChannelParams& p,
                    const Tz5SurfaceNoiseParams& params, float distance, float speed, int wheel) {
  const float amplitude = p.m_fAmplitude;
  if (channel.m_fLevel == -1.0f) channel.m_fLevel = amplitude * 0.5f;
  // A granularity under the minimum (zero included) would cut the road into
  // cells of nothing.
  const float granularity = p.m_fGranularity >= c_fMinGranularity ? p.m_fGranularity : c_fMinGranularity;
  const float travelled = std::isfinite(distance) ? std::fabs(distance) : 0.0f;
  const float cells = std::min(travelled / granularity, static_cast<float>(INT_MAX / 2));
  const int cell = static_cast<int>(cells);
  const float fraction = std::clamp((travelled - static_cast<float>(cell) * granularity) / granularity, 0.0f, 1.0f);

  if (cell != channel.m_iLastCell) {
    channel.m_fPreviousTarget = channel.m_fOutput;
    channel.m_bDirection = channel.m_iLastCell >= cell ? 1 : 0;
    channel.m_iLastCell = cell;
    // The level walks up or down by one step per cell, from the sequence the
    // previous cell drew.
    random.Seed(static_cast<uint32_t>(channel.m_iSeed));
    for (int i = 0; i < channel.m_iDrawCount; ++i) random.Next();
    if (random.Next() & 1)
      channel.m_fLevel -= amplitude / c_fLevelSteps;
    else
      channel.m_fLevel += amplitude / c_fLevelSteps;
    channel.m_fLevel = std::clamp(channel.m_fLevel, 0.0f, amplitude);
  }

  // The cell's own sequence, shifted by the wheel's index.
  channel.m_iSeed = cell % Tz5NoiseRandom::c_iMax;
  random.Seed(static_cast<uint32_t>(channel.m_iSeed));
  random.Next();
  channel.m_iDrawCount = 1;
  for (int i = 0; i < wheel; ++i) random.Next();
  channel.m_iDrawCount += std::max(wheel, 0) + 1;
  const int draw = random.Next();

  float target = 0.0f;
  const float max = static_cast<float>(Tz5NoiseRandom::c_iMax);
  if (static_cast<float>(draw) > max - p.m_fRatio * max) {
    ++channel.m_iDrawCount;
    const float a = static_cast<float>(random.Next());
    if (p.m_bSteering) {
      target = (channel.m_fLevel * a / max - 0.5f * channel.m_fLevel) * 2.0f;
    } else {
      target = channel.m_fLevel * a / max;
      if (params.m_bAllowNegative) target -= channel.m_fLevel * 0.5f * params.m_fNegativeScale;
    }
  }
  target *= Tz5WorldPhysic::GetNoiseSpeedScale(speed, p.m_fScaleOnSpeed);

  const float previous = channel.m_fPreviousTarget;
  channel.m_fOutput = channel.m_bDirection ? previous * fraction + (1.0f - fraction) * target
                                           : previous * (1.0f - fraction) + target * fraction;
}

}  // namespace

void AdvanceSurfaceNoise(Tz5SurfaceNoiseState& state, const Tz5SurfaceNoiseParams& params, float distance,
                         float speed, int wheel) {
  Tz5SurfaceNoiseChannel& suspension = state.m_oSuspension;
  if (params.m_fAmplitude == 0.0f || params.m_fUpRatio == 0.0f) {
    suspension.m_fPreviousTarget = suspension.m_fOutput = 0.0f;
  } else {
    const ChannelParams p{params.m_fAmplitude, params.m_fGranularity, params.m_fUpRatio, params.m_fScaleOnSpeed,
                          false};
    AdvanceChannel(suspension, state.m_oRandom, p, params, distance, speed, wheel);
  }

  Tz5SurfaceNoiseChannel& steering = state.m_oSteering;
  if (params.m_fSteeringAmplitude == 0.0f || params.m_fSteeringRatio == 0.0f || !state.m_bSteeringEnabled) {
    steering.m_fPreviousTarget = steering.m_fOutput = 0.0f;
  } else {
    const ChannelParams p{params.m_fSteeringAmplitude, params.m_fSteeringGranularity, params.m_fSteeringRatio,
                          params.m_fSteeringScaleOnSpeed, true};
    AdvanceChannel(steering, state.m_oRandom, p, params, distance, speed, wheel);
  }
}

// A number the float cannot hold is refused as a wrong type is, and logged.
bool ReadNoiseNumber(const LuaPlus::LuaObject& value, const char* key, float& out) {
  if (!value.IsNumber()) return false;
  if (Core::NarrowNumber(value.GetNumber(), out)) return true;
  QV_LOG_ERROR(Core::LOG_COMMON, "Tz5WorldPhysic::LoadSettings", "Surface noise key \"%s\": %.17g does not fit a float",
               key != nullptr ? key : "?", value.GetNumber());
  return false;
}

bool ReadOptionalNumber(const LuaPlus::LuaObject& value, float& out, float fallback, const char* key) {
  out = fallback;
  return ReadNoiseNumber(value, key, out);
}

int ReadSurfaceNoiseParams(Tz5SurfaceNoiseParams& record, const LuaPlus::LuaObject& table) {
  if (!table.IsTable()) return c_iErrorBadRecord;
  struct Required {
    const char* key;
    float Tz5SurfaceNoiseParams::*field;
  };
  static const Required c_aRequired[] = {{"NoiseWheelSuspRatio", &Tz5SurfaceNoiseParams::m_fWheelSuspRatio},
                                         {"NoiseAmplitude", &Tz5SurfaceNoiseParams::m_fAmplitude},
                                         {"NoiseGranularity", &Tz5SurfaceNoiseParams::m_fGranularity},
                                         {"NoiseUpRatio", &Tz5SurfaceNoiseParams::m_fUpRatio}};
  for (const Required& required : c_aRequired) {
    const LuaPlus::LuaObject value = table.RawGetByName(required.key);
    if (!ReadNoiseNumber(value, required.key, record.*required.field)) return c_iErrorBadRecord;
  }
  const LuaPlus::LuaObject allowNegative = table.RawGetByName("AllowNegativeNoise");
  record.m_bAllowNegative = allowNegative.IsBoolean() && allowNegative.GetBoolean();
  ReadOptionalNumber(table.RawGetByName("NegativeNoiseScale"), record.m_fNegativeScale, 1.0f, "NegativeNoiseScale");
  ReadOptionalNumber(table.RawGetByName("ScaleNoiseOnSpeed"), record.m_fScaleOnSpeed, 0.0f, "ScaleNoiseOnSpeed");

  // NaN goes to the bottom of each range.
  const auto clamp = [](float value, float low, float high) { return value >= low ? std::min(value, high) : low; };
  record.m_fWheelSuspRatio = clamp(record.m_fWheelSuspRatio, 0.0f, 1.0f);
  record.m_fAmplitude = clamp(record.m_fAmplitude, 0.0f, 1.0f);
  record.m_fGranularity = clamp(record.m_fGranularity, c_fMinGranularity, 10.0f);
  record.m_fUpRatio = clamp(record.m_fUpRatio, 0.0f, 1.0f);
  record.m_fScaleOnSpeed = clamp(record.m_fScaleOnSpeed, 0.0f, 1.0f);

  // The steering keys keep what the record holds when absent.
  struct Kept {
    const char* key;
    float Tz5SurfaceNoiseParams::*field;
  };
  static const Kept c_aSteering[] = {{"SteeringNoiseAmplitude", &Tz5SurfaceNoiseParams::m_fSteeringAmplitude},
                                     {"SteeringNoiseGranularity", &Tz5SurfaceNoiseParams::m_fSteeringGranularity},
                                     {"SteeringNoiseRatio", &Tz5SurfaceNoiseParams::m_fSteeringRatio},
                                     {"SteeringNoiseScaleOnSpeed", &Tz5SurfaceNoiseParams::m_fSteeringScaleOnSpeed}};
  for (const Kept& kept : c_aSteering) {
    float& field = record.*kept.field;
    ReadOptionalNumber(table.RawGetByName(kept.key), field, field, kept.key);
  }
  return 0;
}

void BlendSurfaceNoiseParams(Tz5SurfaceNoiseParams& out, const Tz5SurfaceNoiseParams& a,
                             const Tz5SurfaceNoiseParams& b, float t) {
  const auto lerp = [t](float from, float to) { return from + (to - from) * t; };
  out.m_fWheelSuspRatio = lerp(a.m_fWheelSuspRatio, b.m_fWheelSuspRatio);
  out.m_fAmplitude = lerp(a.m_fAmplitude, b.m_fAmplitude);
  out.m_fGranularity = lerp(a.m_fGranularity, b.m_fGranularity);
  out.m_fUpRatio = lerp(a.m_fUpRatio, b.m_fUpRatio);
  out.m_fScaleOnSpeed = lerp(a.m_fScaleOnSpeed, b.m_fScaleOnSpeed);
  out.m_bAllowNegative = a.m_bAllowNegative;
}

// ---- Tz5SurfaceNoiseControlPoint ------------------------------------------------

void Tz5SurfaceNoiseControlPoint::DeclareMyMembers(Core::MemberMap& map) {
  using C = Tz5SurfaceNoiseControlPoint;
  map.Add(Core::MakePropertyMember("Noise Wheel Susp Ratio", &C::GetWheelSuspRatio, &C::SetWheelSuspRatio));
  map.Add(Core::MakePropertyMember("Noise Amplitude", &C::GetAmplitude, &C::SetAmplitude));
  map.Add(Core::MakePropertyMember("Noise Granularity", &C::GetGranularity, &C::SetGranularity));
  map.Add(Core::MakePropertyMember("Noise Up Ratio", &C::GetUpRatio, &C::SetUpRatio));
}

Tz5SurfaceNoiseControlPoint::Tz5SurfaceNoiseControlPoint(GameServices::Actor& owner,
                                                         GameServices::CreationDesc& desc)
    : Component(owner, desc) {}

Tz5SurfaceNoiseControlPoint::~Tz5SurfaceNoiseControlPoint() = default;

}  // namespace Arvenne::Racing
