#include "engine/math/timed_value.h"

#include <cctype>
#include <cstring>

namespace Arvenne::Math {

int ITimedValue::GetIndexForTime(float time, float* frac) const {
  float fraction = -1.0f;
  int index = 0;
  const int count = GetKeyCount();
  if (count > 0 && !(time < GetKeyTime(0))) {
    const int last = count - 1;
    if (time == GetKeyTime(0)) {
      fraction = 0.0f;
    } else if (time == GetKeyTime(last)) {
      index = last;
      fraction = 0.0f;
    } else if (time > GetKeyTime(last)) {
      index = last;
      fraction = 1.0f;
    } else {
      int lo = 0, hi = last;
      fraction = -2.0f;
      while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        const float midTime = GetKeyTime(mid);
        if (time == midTime) {
          lo = mid;
          fraction = 0.0f;
          break;
        }
        // A NaN time moves lo, so the search always ends.
        if (time < midTime) hi = mid; else lo = mid;
      }
      index = lo;
      if (fraction != 0.0f) fraction = (time - GetKeyTime(lo)) / (GetKeyTime(hi) - GetKeyTime(lo));
    }
  }
  if (frac) *frac = fraction;
  return index;
}

float ITimedValue::GetTimeMin() const { return GetKeyCount() > 0 ? GetKeyTime(0) : F_MATH_NAN; }
float ITimedValue::GetTimeMax() const { return GetKeyCount() > 0 ? GetKeyTime(GetKeyCount() - 1) : F_MATH_NAN; }
float ITimedValue::GetTimeLength() const {
  return GetKeyCount() > 0 ? GetKeyTime(GetKeyCount() - 1) - GetKeyTime(0) : F_MATH_NAN;
}

namespace {

void WriteBool(const bool& value, Core::StringBuilder& out) { out.Append(value ? '1' : '0'); }
void WriteUInt32(const unsigned int& value, Core::StringBuilder& out) { out.Append(value); }

// "0", "1", "true" or "false" (any case), consuming what was read.
bool ReadBoolValue(bool& value, const char** cursor) {
  Detail::SkipTextSpace(cursor);
  const char* p = *cursor;
  if (*p == '0' || *p == '1') {
    value = *p == '1';
    *cursor = p + 1;
    return true;
  }
  for (const char* word : {"true", "false"}) {
    const size_t length = std::strlen(word);
    size_t i = 0;
    while (i < length && std::tolower(static_cast<unsigned char>(p[i])) == word[i]) ++i;
    if (i == length) {
      value = word[0] == 't';
      *cursor = p + length;
      return true;
    }
  }
  return false;
}

bool ReadUInt32Value(unsigned int& value, const char** cursor) {
  return Core::StringReader::ReadUInt32(value, cursor);
}

}  // namespace

bool SerializeTimedValueBool(const TimedValueArray<bool>& track, String& out) {
  track.Serialize(out, &WriteBool);
  return true;
}
bool DeserializeTimedValueBool(TimedValueArray<bool>& track, const String& text) {
  return track.Deserialize(text, &ReadBoolValue);
}
bool SerializeTimedValueUInt32(const TimedValueArray<unsigned int>& track, String& out) {
  track.Serialize(out, &WriteUInt32);
  return true;
}
bool DeserializeTimedValueUInt32(TimedValueArray<unsigned int>& track, const String& text) {
  return track.Deserialize(text, &ReadUInt32Value);
}

}  // namespace Arvenne::Math
