#include "engine/math/ease.h"

namespace Arvenne::Math {

const Core::StringEnumerator* Ease::EType::GetStart() {
  static const Core::StringEnumerator s_axTable[] = {
      {Linear, "Linear"},        {QuadIn, "Quad In"},       {QuadOut, "Quad Out"},
      {QuadInOut, "Quad InOut"}, {CubicIn, "Cubic In"},     {CubicOut, "Cubic Out"},
      {CubicInOut, "Cubic InOut"}, {QuintIn, "Quint In"},   {QuintOut, "Quint Out"},
      {QuintInOut, "Quint InOut"}, {BounceIn, "Bounce In"}, {BounceOut, "Bounce Out"},
      {BounceInOut, "Bounce InOut"}, {TheEnd, Core::c_pStringEnumEndName},
  };
  return s_axTable;
}
uint32_t Ease::EType::GetCount() { return TheEnd + 1; }

const bool Ease::EType::ms_EnumChecker = (Ease::EType::CheckSimpleStringEnum(), true);

Ease::EType& Ease::EType::operator=(const Core::StringEnumeration& other) {
  const Core::StringEnumerator* entry = other.GetEnumerator();
  SetIndex(entry != nullptr ? static_cast<uint32_t>(entry->m_iValue) : other.GetIndex());
  return *this;
}

const TYPE_INFO* Ease::GetTypeInfo() const { return Core::TypeInfoTraits<Ease>::GetTypeInfo(); }

float Ease::Bounce(float x) {
  if (x < 0.363636374f) return x * 121.0f * x * 0.0625f;
  if (x < 0.727272749f) return 9.075f * x * x - 9.9f * x + 3.4f;
  if (x < 0.9f) return 12.0664816f * x * x - 19.635458f * x + 8.8980608f;
  return 10.8f * x * x - 20.52f * x + 10.72f;
}

float Ease::GetEase(EType type, float t, float from, float to, float tStart, float tEnd) {
  float p = (t - tStart) / (tEnd - tStart);
  p = p < 0.0f ? 0.0f : (p > 1.0f ? 1.0f : p);
  float f;
  switch (type.GetIntValue()) {
    case EType::QuadIn: f = p * p; break;
    case EType::QuadOut: f = -p * (p - 2.0f); break;
    case EType::QuadInOut: f = p < 0.5f ? 2.0f * p * p : -2.0f * p * p + 4.0f * p - 1.0f; break;
    case EType::CubicIn: f = p * p * p; break;
    case EType::CubicOut: { const float q = p - 1.0f; f = q * q * q + 1.0f; break; }
    case EType::CubicInOut: {
      const float q = 2.0f * p - 2.0f;
      f = p < 0.5f ? 4.0f * p * p * p : 0.5f * q * q * q + 1.0f;
      break;
    }
    case EType::QuintIn: f = p * p * p * p * p; break;
    case EType::QuintOut: { const float q = p - 1.0f; f = q * q * q * q * q + 1.0f; break; }
    case EType::QuintInOut: {
      const float q = 2.0f * p - 2.0f;
      f = p < 0.5f ? 16.0f * p * p * p * p * p : 0.5f * q * q * q * q * q + 1.0f;
      break;
    }
    case EType::BounceIn: f = 1.0f - Bounce(1.0f - p); break;
    case EType::BounceOut: f = Bounce(p); break;
    case EType::BounceInOut:
      f = p < 0.5f ? 0.5f * (1.0f - Bounce(1.0f - 2.0f * p)) : 0.5f * Bounce(2.0f * p - 1.0f) + 0.5f;
      break;
    default: f = p; break;
  }
  return from + (to - from) * f;
}

bool SerializeEase(const Ease& ease, String& out) {
  out = ease.GetType().c_str();
  return true;
}

bool DeserializeEase(Ease& ease, const char* text) {
  Ease::EType type = ease.GetType();
  if (text == nullptr || !type.SetValue(text)) return false;
  ease.SetType(type);
  return true;
}

}  // namespace Arvenne::Math

namespace Arvenne::Core {
template <>
const TYPE_INFO* TypeInfoTraits<Math::Ease>::GetTypeInfo() {
  static const TYPE_INFO s_oTypeInfo("Arvenne::Math::Ease", nullptr);
  return &s_oTypeInfo;
}
}  // namespace Arvenne::Core
