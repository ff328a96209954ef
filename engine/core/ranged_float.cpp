#include "engine/core/ranged_float.h"

#include <cmath>
#include <cstdio>

#include "engine/core/log.h"

namespace Arvenne::Core {

namespace {

constexpr float c_fMidRatioTolerance = 0.00001f;

float Clamp(float x, float low, float high) { return x < low ? low : (x > high ? high : x); }

bool WriteText(float value, float minimum, float maximum, char* text, size_t size) {
  if (text == nullptr || size == 0) return false;
  const int written = std::snprintf(text, size, "%f;%f;%f", value, minimum, maximum);
  return written >= 0 && static_cast<size_t>(written) < size;
}

// Reads up to three numbers; returns how many leading ones were read and are
// finite.
int ReadText(const char* text, float (&numbers)[3], const char* function) {
  int count = text != nullptr ? std::sscanf(text, "%f;%f;%f", &numbers[0], &numbers[1], &numbers[2]) : 0;
  if (count < 0) count = 0;
  for (int i = 0; i < count; ++i) {
    if (!std::isfinite(numbers[i])) count = i;
  }
  if (count != 3) {
    QV_LOG_ERROR(LOG_COMMON, function, "%s : malformed ranged value \"%s\"", function,
                 text != nullptr ? text : "(null)");
  }
  return count;
}

}  // namespace

// ---- RangedFloat -----------------------------------------------------------------

// The range is how an editor shows the value, not part of it.
bool RangedFloat::operator==(const RangedFloat& other) const { return m_fValue == other.m_fValue; }

void RangedFloat::SetValue(float value) {
  if (m_fMax > m_fMin)
    m_fValue = Clamp(value, m_fMin, m_fMax);
  else
    m_fValue = m_fMin = m_fMid = m_fMax = value;
}

void RangedFloat::ForceValue(float value) {
  if (value < m_fMin) {
    m_fMin = value;
    if (value > m_fMid) m_fMid = value;
  }
  m_fValue = value;
  if (value > m_fMax) {
    m_fMax = value;
    if (value < m_fMid) m_fMid = value;
  }
}

void RangedFloat::ForceValueAndMid(float value) {
  if (value < m_fMin) m_fMin = value;
  if (value > m_fMax) m_fMax = value;
  m_fValue = m_fMid = value;
}

void RangedFloat::SetMin(float minimum) {
  if (minimum > m_fMax) m_fMax = minimum;
  if (minimum > m_fValue) m_fValue = minimum;
  m_fMin = minimum;
  if (minimum > m_fMid) m_fMid = minimum;
}

void RangedFloat::SetMax(float maximum) {
  if (maximum < m_fMin) m_fMin = maximum;
  if (maximum < m_fValue) m_fValue = maximum;
  m_fMax = maximum;
  if (maximum < m_fMid) m_fMid = maximum;
}

void RangedFloat::SetMid(float middle) {
  if (middle > m_fMax) {
    m_fMax = middle;
    if (middle < m_fValue) m_fValue = middle;
  }
  m_fMid = middle;
  if (middle < m_fMin) {
    m_fMin = middle;
    if (middle > m_fValue) m_fValue = middle;
  }
}

void RangedFloat::SetRatio(float ratio) {
  m_fValue = m_fMin + ratio * (m_fMax - m_fMin);
}

void RangedFloat::SetRatioUsingMid(float ratio) {
  if (std::fabs(ratio - 0.5f) <= c_fMidRatioTolerance)
    m_fValue = m_fMid;
  else if (ratio > 0.5f)
    m_fValue = m_fMid + (ratio - 0.5f) * 2.0f * (m_fMax - m_fMid);
  else
    m_fValue = m_fMin + 2.0f * ratio * (m_fMid - m_fMin);
}

bool RangedFloat::Serialize(const RangedFloat& instance, char* text, size_t size) {
  return WriteText(instance.m_fValue, instance.m_fMin, instance.m_fMax, text, size);
}

bool RangedFloat::Serialize(const RangedFloat& instance, Basic_string<char>& text) {
  char buffer[c_uiRangedFloatTextSize];
  if (!Serialize(instance, buffer, sizeof buffer)) return false;
  text = buffer;
  return true;
}

bool RangedFloat::Deserialize(RangedFloat& instance, const char* text) {
  float numbers[3];
  const int count = ReadText(text, numbers, "RangedFloat::Deserialize");
  float* const fields[3] = {&instance.m_fValue, &instance.m_fMin, &instance.m_fMax};
  for (int i = 0; i < count; ++i) *fields[i] = numbers[i];
  instance.m_fMid = instance.m_fValue;
  return count == 3;
}

const TYPE_INFO* RangedFloat::GetTypeInfo() const { return TypeInfoTraits<RangedFloat>::GetTypeInfo(); }

template <>
const TYPE_INFO* TypeInfoTraits<RangedFloat>::GetTypeInfo() {
  static const TYPE_INFO s_oTypeInfo("Arvenne::Core::RangedFloat", nullptr);
  return &s_oTypeInfo;
}

// ---- RelativeRangedFloat ------------------------------------------------------------

bool RelativeRangedFloat::operator==(const RelativeRangedFloat& other) const { return m_fValue == other.m_fValue; }

void RelativeRangedFloat::SetValue(float value) {
  if (m_fMax > m_fMin) {
    m_fValue = Clamp(value, m_fMid + m_fMin, m_fMid + m_fMax);
  } else {
    m_fMid = value;
    m_fMin = m_fMax = 0.0f;
    m_fValue = value;
  }
}

void RelativeRangedFloat::ForceValue(float value) {
  // The middle moves just far enough for the range to reach the value.
  m_fValue = value;
  if (value > m_fMid + m_fMax)
    m_fMid = value - m_fMax;
  else if (value < m_fMid + m_fMin)
    m_fMid = value - m_fMin;
}

void RelativeRangedFloat::ForceValueAndMid(float value) { m_fValue = m_fMid = value; }

void RelativeRangedFloat::SetMin(float minimum) {
  m_fMin = minimum < 0.0f ? minimum : 0.0f;
  if (m_fValue < m_fMid + m_fMin) m_fValue = m_fMid + m_fMin;
}

void RelativeRangedFloat::SetMax(float maximum) {
  m_fMax = maximum >= 0.0f ? maximum : 0.0f;
  if (m_fValue > m_fMid + m_fMax) m_fValue = m_fMid + m_fMax;
}

void RelativeRangedFloat::SetMid(float middle) {
  m_fMid = middle;
  if (m_fValue < middle + m_fMin)
    m_fValue = middle + m_fMin;
  else if (m_fValue > middle + m_fMax)
    m_fValue = middle + m_fMax;
}

void RelativeRangedFloat::SetRatioUsingMid(float ratio) {
  if (std::fabs(ratio - 0.5f) <= c_fMidRatioTolerance)
    m_fValue = m_fMid;
  else if (ratio > 0.5f)
    m_fValue = m_fMid + (ratio - 0.5f) * 2.0f * m_fMax;
  else
    m_fValue = m_fMid + (1.0f - 2.0f * ratio) * m_fMin;
}

bool RelativeRangedFloat::Serialize(const RelativeRangedFloat& instance, char* text, size_t size) {
  return WriteText(instance.m_fValue, instance.m_fMin, instance.m_fMax, text, size);
}

bool RelativeRangedFloat::Serialize(const RelativeRangedFloat& instance, Basic_string<char>& text) {
  char buffer[c_uiRangedFloatTextSize];
  if (!Serialize(instance, buffer, sizeof buffer)) return false;
  text = buffer;
  return true;
}

bool RelativeRangedFloat::Deserialize(RelativeRangedFloat& instance, const char* text) {
  float numbers[3];
  const int count = ReadText(text, numbers, "RelativeRangedFloat::Deserialize");
  float* const fields[3] = {&instance.m_fValue, &instance.m_fMin, &instance.m_fMax};
  for (int i = 0; i < count; ++i) *fields[i] = numbers[i];
  instance.m_fMid = instance.m_fValue;
  return count == 3;
}

const TYPE_INFO* RelativeRangedFloat::GetTypeInfo() const {
  return TypeInfoTraits<RelativeRangedFloat>::GetTypeInfo();
}

template <>
const TYPE_INFO* TypeInfoTraits<RelativeRangedFloat>::GetTypeInfo() {
  static const TYPE_INFO s_oTypeInfo("Arvenne::Core::RelativeRangedFloat", nullptr);
  return &s_oTypeInfo;
}

}  // namespace Arvenne::Core
