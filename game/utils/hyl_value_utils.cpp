#include "game/utils/hyl_value_utils.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/core/string_functions.h"

namespace HylUtils {

namespace {

// Ranges narrower than this use steps of exactly 1/255 of the range; wider
// ones (255 or more) step by 1.
constexpr float c_fQuantizeSlack = 1e-05f;

}  // namespace

Arvenne::WString FormatGroupedNumber(int value, const Arvenne::WString& prefix, const Arvenne::WString& separator) {
  // The magnitude in 64 bits: the lowest int has no positive int.
  uint64_t n = value < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(value)) : static_cast<uint64_t>(value);
  Arvenne::WString digits;
  do {
    const int group = static_cast<int>(n % 1000);
    Arvenne::WString text = n < 1000 ? Arvenne::WSprintf(u"%d", group) : Arvenne::WSprintf(u"%03d", group);
    if (!digits.empty()) text.append(separator);
    text.append(digits);
    digits = std::move(text);
    n /= 1000;
  } while (n != 0);
  Arvenne::WString result = prefix;
  result.append(digits);
  if (value < 0) result.insert(0, u"-");
  return result;
}

Arvenne::WString FormatDate(const std::tm& time, bool withTime) {
  if (withTime)
    return Arvenne::WSprintf(u"%02d/%02d/%d %02d:%02d:%02d", time.tm_mon + 1, time.tm_mday, time.tm_year + 1900,
                             time.tm_hour, time.tm_min, time.tm_sec);
  return Arvenne::WSprintf(u"%02d/%02d/%d", time.tm_mon + 1, time.tm_mday, time.tm_year + 1900);
}

Arvenne::WString FormatFloat(float value, int decimals) {
  static const char16_t* const s_aFormats[] = {u"%.0f", u"%.1f", u"%.2f", u"%.3f", u"%.4f", u"%.5f"};
  const char16_t* format = decimals >= 1 && decimals <= 5 ? s_aFormats[decimals] : s_aFormats[0];
  return Arvenne::WSprintf(format, static_cast<double>(value));
}

float DequantizeByte(uint8_t value, float min, float max) {
  const float range = max - min;
  // An empty or reversed range (or one that is not a number) has no steps.
  if (!(range > 0.0f)) return min;
  const float step = 255.0f > range + c_fQuantizeSlack ? range / 255.0f : 1.0f;
  return static_cast<float>(value) * step + min;
}

int QuantizeToByte(float value, float min, float max) {
  const float range = max - min;
  if (!(range > 0.0f) || !(value > min)) return 0;
  const float scale = 255.0f > range + c_fQuantizeSlack ? 255.0f / range : 1.0f;
  const float steps = (std::fmin(value, max) - min) * scale;
  // Far outside an int's range only when max itself is huge: saturate instead
  // of converting out of range.
  if (!(steps < 2147483520.0f)) return 2147483647;
  return static_cast<int>(steps);
}

bool IsNearlyEqual(const float* a, const float* b, const float* tolerance) {
  return std::fabs(*a - *b) < *tolerance;
}

bool IsWithin110Percent(int64_t reference, float value) {
  return static_cast<double>(reference) * 1.1 >= static_cast<double>(value);
}

void ToDeltas(Arvenne::Array<int>& values) {
  int previous = 0;
  for (int i = 0; i < values.size(); ++i) {
    const int current = values[i];
    if (i > 0) values[i] = static_cast<int>(static_cast<int64_t>(current) - previous);
    previous = current;
  }
}

int CycleIndex(int index, int first, int count, bool forward) {
  // No list to step through: nothing to divide by.
  if (count < first || count <= 0) return index;
  if (forward) return static_cast<int>((static_cast<int64_t>(index) + 1) % count);
  if (index > first) return static_cast<int>((static_cast<int64_t>(index) - 1) % count);
  return (count - 1) % count;
}

int TimeOfDayToClock(const HylTimeOfDay& timeOfDay) {
  switch (timeOfDay.GetIntValue()) {
    case 0: return 800;    // Dawn
    case 1: return 1200;   // Noon
    case 2: return 1800;   // Evening
    case 3: return 2200;   // Night
    default: return 1200;
  }
}

HylStageTypes ToStageType(int lobbyStageCode) {
  HylStageTypes type;
  switch (lobbyStageCode) {
    case 1: type = 1; break;  // SS
    case 2: type = 0; break;  // ES
    case 3: type = 2; break;  // SSS
    default: type = 3; break;  // the end row: no stage type
  }
  return type;
}

bool IsSuspensionProperty(const Arvenne::String& propertyName) {
  static const char* const s_aNames[] = {"Brake Bias",
                                         "Max Brake Torque",
                                         "Wheel Max Brake Torque",
                                         "Wheel Max Handbrake Torque",
                                         "Wheel Max Steer angle",
                                         "CamberStiffnessPerUnitGravity",
                                         "camber at max compression",
                                         "camber at max drop",
                                         "camber at rest"};
  const char* name = propertyName.c_str();
  if (std::strncmp(name, "Suspension", 10) == 0) return true;
  for (const char* candidate : s_aNames)
    if (std::strcmp(name, candidate) == 0) return true;
  return false;
}

}  // namespace HylUtils
