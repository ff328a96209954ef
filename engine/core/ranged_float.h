// Floats that carry their own range and middle point, edited (as a slider
// around the middle) and stored as one property. RangedFloat keeps an absolute
// range; RelativeRangedFloat keeps its range as offsets from the middle, so
// moving the middle moves the whole range.
//
// Text form of both: "value;minimum;maximum" written with "%f".
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/string.h"
#include "engine/core/type_info.h"

namespace Arvenne::Core {

// A reflected member of type T (engine/reflection/member_registry.h).
template <class T>
class GenericMember;

// Room for the text form of any three finite floats.
constexpr size_t c_uiRangedFloatTextSize = 160;

class RangedFloat {
 public:
  RangedFloat() = default;
  explicit RangedFloat(float value) : m_fValue(value), m_fMin(value), m_fMid(value), m_fMax(value) {}
  RangedFloat(float value, float minimum, float maximum)
      : m_fValue(value), m_fMin(minimum), m_fMid(value), m_fMax(maximum) {}
  RangedFloat(float value, float minimum, float middle, float maximum)
      : m_fValue(value), m_fMin(minimum), m_fMid(middle), m_fMax(maximum) {}
  // Three floats: the value (also the middle), the minimum, the maximum; a
  // null pointer gives all four 0.
  explicit RangedFloat(const float* values)
      : RangedFloat(values != nullptr ? RangedFloat(values[0], values[1], values[2]) : RangedFloat()) {}
  RangedFloat(const RangedFloat&) = default;
  RangedFloat& operator=(const RangedFloat&) = default;
  virtual ~RangedFloat() = default;

  RangedFloat& operator=(float value) {
    SetValue(value);
    return *this;
  }
  // Values only, whatever the ranges (a NaN is never equal).
  bool operator==(const RangedFloat& other) const;
  operator float() const { return m_fValue; }
  // A new one with all four at `value`.
  RangedFloat operator()(float value) const { return RangedFloat(value); }

  virtual const TYPE_INFO* GetTypeInfo() const;
  virtual uint32_t SizeOf() const { return sizeof(RangedFloat); }
  // No sub-type to register.
  static int RegisterSubTypes(bool) { return 0; }

  // Clamped into the range; a range of zero width collapses onto the value.
  void SetValue(float value);
  // Widens the range to take the value.
  void ForceValue(float value);
  void ForceValueAndMid(float value);
  // Each keeps minimum <= value, middle <= maximum by moving the others.
  void SetMin(float minimum);
  void SetMax(float maximum);
  void SetMid(float middle);
  // 0 is the minimum, 1 the maximum; a ratio outside [0, 1] places the
  // value outside the range, as a slider dragged past its end does.
  void SetRatio(float ratio);
  // 0 is the minimum, 0.5 the middle, 1 the maximum; not clamped either.
  void SetRatioUsingMid(float ratio);

  float GetValue() const { return m_fValue; }
  float GetMin() const { return m_fMin; }
  float GetMid() const { return m_fMid; }
  float GetMax() const { return m_fMax; }

  // False when the text does not fit in `size` bytes.
  static bool Serialize(const RangedFloat& instance, char* text, size_t size);
  // True only when all three numbers were read, and finite; the numbers read
  // before a failure are kept. The middle becomes the value.
  static bool Deserialize(RangedFloat& instance, const char* text);
  static bool Serialize(const RangedFloat& instance, Basic_string<char>& text);
  static bool Deserialize(RangedFloat& instance, const Basic_string<char>& text) {
    return Deserialize(instance, text.c_str());
  }
  // The same text forms for a reflected member (defined with the reflection
  // layer): a text that does not read leaves the member untouched.
  static bool SerializeProperty(const GenericMember<RangedFloat>& member, Basic_string<char>& text);
  static bool DeserializeProperty(GenericMember<RangedFloat>& member, const Basic_string<char>& text);

 private:
  float m_fValue = 0.0f;
  float m_fMin = 0.0f;
  float m_fMid = 0.0f;
  float m_fMax = 0.0f;
};

class RelativeRangedFloat {
 public:
  RelativeRangedFloat() = default;
  explicit RelativeRangedFloat(float value) : m_fValue(value), m_fMid(value) {}
  // The middle is the value; the offsets are taken as they are (only the
  // setters keep their signs).
  RelativeRangedFloat(float value, float minimum, float maximum)
      : m_fValue(value), m_fMin(minimum), m_fMid(value), m_fMax(maximum) {}
  RelativeRangedFloat(float value, float minimum, float middle, float maximum)
      : m_fValue(value), m_fMin(minimum), m_fMid(middle), m_fMax(maximum) {}
  // Three floats: the value (also the middle), the minimum offset, the
  // maximum offset; a null pointer gives all four 0.
  explicit RelativeRangedFloat(const float* values)
      : RelativeRangedFloat(values != nullptr ? RelativeRangedFloat(values[0], values[1], values[2])
                                              : RelativeRangedFloat()) {}
  RelativeRangedFloat(const RelativeRangedFloat&) = default;
  RelativeRangedFloat& operator=(const RelativeRangedFloat&) = default;
  virtual ~RelativeRangedFloat() = default;

  RelativeRangedFloat& operator=(float value) {
    SetValue(value);
    return *this;
  }
  // Values only, whatever the ranges.
  bool operator==(const RelativeRangedFloat& other) const;
  operator float() const { return m_fValue; }
  // A new one with value and middle at `value` and no range.
  RelativeRangedFloat operator()(float value) const { return RelativeRangedFloat(value); }

  virtual const TYPE_INFO* GetTypeInfo() const;
  virtual uint32_t SizeOf() const { return sizeof(RelativeRangedFloat); }
  // No sub-type to register.
  static int RegisterSubTypes(bool) { return 0; }

  // Clamped into [middle + minimum, middle + maximum]; a range of zero width
  // recentres on the value.
  void SetValue(float value);
  // Moves the middle as little as needed for the range to hold the value.
  void ForceValue(float value);
  void ForceValueAndMid(float value);
  // The minimum offset is never positive, the maximum never negative.
  void SetMin(float minimum);
  void SetMax(float maximum);
  void SetMid(float middle);
  // 0 is the bottom of the range, 0.5 the middle, 1 the top; not clamped.
  void SetRatioUsingMid(float ratio);

  float GetValue() const { return m_fValue; }
  float GetMin() const { return m_fMin; }
  float GetMid() const { return m_fMid; }
  float GetMax() const { return m_fMax; }

  static bool Serialize(const RelativeRangedFloat& instance, char* text, size_t size);
  static bool Deserialize(RelativeRangedFloat& instance, const char* text);
  static bool Serialize(const RelativeRangedFloat& instance, Basic_string<char>& text);
  static bool Deserialize(RelativeRangedFloat& instance, const Basic_string<char>& text) {
    return Deserialize(instance, text.c_str());
  }
  // The same text forms for a reflected member (defined with the reflection
  // layer): a text that does not read leaves the member untouched.
  static bool SerializeProperty(const GenericMember<RelativeRangedFloat>& member, Basic_string<char>& text);
  static bool DeserializeProperty(GenericMember<RelativeRangedFloat>& member, const Basic_string<char>& text);

 private:
  float m_fValue = 0.0f;
  float m_fMin = 0.0f;
  float m_fMid = 0.0f;
  float m_fMax = 0.0f;
};

template <>
const TYPE_INFO* TypeInfoTraits<RangedFloat>::GetTypeInfo();
template <>
const TYPE_INFO* TypeInfoTraits<RelativeRangedFloat>::GetTypeInfo();

}  // namespace Arvenne::Core
