// Text forms of the basic value types.
//
// The Deserialize* readers turn a text into a value and the Serialize*
// writers a value into a text; every one returns true on success and a writer
// replaces its output. They are the converters that console variables and
// reflected members use for their text form. Numbers are read in base 10
// after optional blanks, and text after the number is ignored.
//
// Each converter comes as a value form, a pointer form (on the pointed value)
// and a property form over a reflected member: an accessor that offers
// `value_type`, `Read(value_type&) const` and `Write(const value_type&)`.
//
// GetTypeAsString gives the display text of a value; MaxValue the largest
// value of a type, the starting cap of a console variable's gameplay layer.
#pragma once

#include <cfloat>
#include <cstdint>
#include <type_traits>

#include "engine/core/string.h"
#include "engine/core/string_id.h"

namespace Arvenne::Core {

// "TRUE" in any case, or exactly "1", is true; everything else is false. Never fails.
bool DeserializeBool(bool& value, const String& text);
bool SerializeBool(const bool& value, String& text);  // "1" or "0"
// The low 8 bits of a 32-bit reading; the value is left as it was on failure.
bool DeserializeInt8(signed char& value, const String& text);
bool SerializeInt8(const signed char& value, String& text);
bool DeserializeUInt8(unsigned char& value, const String& text);
bool SerializeUInt8(const unsigned char& value, String& text);
// A text without a number fails and stores 0.
bool DeserializeInt32(int& value, const String& text);
bool SerializeInt32(const int& value, String& text);
bool DeserializeUInt32(unsigned int& value, const String& text);
bool SerializeUInt32(const unsigned int& value, String& text);
// Written as a signed decimal: values from 2^63 appear negative and read back unchanged.
bool DeserializeUInt64(uint64_t& value, const String& text);
bool SerializeUInt64(const uint64_t& value, String& text);
bool DeserializeFloat(float& value, const String& text);
bool SerializeFloat(const float& value, String& text);  // "%g"
bool DeserializeString8(String& value, const String& text);
bool SerializeString8(const String& value, String& text);
bool DeserializeStringId(StringId& value, const String& text);
bool SerializeStringId(const StringId& value, String& text);
// Widened and narrowed unit by unit (Latin-1).
bool DeserializeWString(WString& value, const String& text);
bool SerializeWString(const WString& value, String& text);

// Pointer forms.
inline bool DeserializeBoolPtr(bool*& value, const String& text) { return DeserializeBool(*value, text); }
inline bool SerializeBoolPtr(const bool*& value, String& text) { return SerializeBool(*value, text); }
inline bool DeserializeInt8Ptr(signed char*& value, const String& text) { return DeserializeInt8(*value, text); }
inline bool DeserializeUInt8Ptr(unsigned char*& value, const String& text) { return DeserializeUInt8(*value, text); }
inline bool SerializeUInt8Ptr(const unsigned char*& value, String& text) { return SerializeUInt8(*value, text); }
inline bool DeserializeInt32Ptr(int*& value, const String& text) { return DeserializeInt32(*value, text); }
inline bool SerializeInt32Ptr(const int*& value, String& text) { return SerializeInt32(*value, text); }
inline bool DeserializeUInt32Ptr(unsigned int*& value, const String& text) { return DeserializeUInt32(*value, text); }
inline bool SerializeUInt32Ptr(const unsigned int*& value, String& text) { return SerializeUInt32(*value, text); }
inline bool DeserializeFloatPtr(float*& value, const String& text) { return DeserializeFloat(*value, text); }
inline bool SerializeFloatPtr(const float*& value, String& text) { return SerializeFloat(*value, text); }

// Property forms: the reader writes the member back only when it succeeded.
template <class Member, class T, bool (*Reader)(T&, const String&)>
bool DeserializeProperty(Member& member, const String& text) {
  T value{};
  member.Read(value);
  if (!Reader(value, text)) return false;
  member.Write(value);
  return true;
}
template <class Member, class T, bool (*Writer)(const T&, String&)>
bool SerializeProperty(const Member& member, String& text) {
  T value{};
  member.Read(value);
  return Writer(value, text);
}

#define QV_VALUE_TEXT_PROPERTY(X, T)                                                 \
  template <class Member>                                                            \
  bool Deserialize##X##Property(Member& member, const String& text) {                \
    return DeserializeProperty<Member, T, &Deserialize##X>(member, text);            \
  }                                                                                  \
  template <class Member>                                                            \
  bool Serialize##X##Property(const Member& member, String& text) {                  \
    return SerializeProperty<Member, T, &Serialize##X>(member, text);                \
  }
QV_VALUE_TEXT_PROPERTY(Bool, bool)
QV_VALUE_TEXT_PROPERTY(UInt8, unsigned char)
QV_VALUE_TEXT_PROPERTY(Int32, int)
QV_VALUE_TEXT_PROPERTY(UInt32, unsigned int)
QV_VALUE_TEXT_PROPERTY(UInt64, uint64_t)
QV_VALUE_TEXT_PROPERTY(Float, float)
QV_VALUE_TEXT_PROPERTY(String8, String)
QV_VALUE_TEXT_PROPERTY(StringId, StringId)
QV_VALUE_TEXT_PROPERTY(WString, WString)
#undef QV_VALUE_TEXT_PROPERTY

// Display text: "%d" for the small integers and int, "%u" for unsigned int,
// "%f" for float and double, full decimals for 64-bit integers, "true" or
// "false", and a string as it is.
template <class T>
String GetTypeAsString(const T& value);
template <> String GetTypeAsString<signed char>(const signed char& value);
template <> String GetTypeAsString<unsigned char>(const unsigned char& value);
template <> String GetTypeAsString<int>(const int& value);
template <> String GetTypeAsString<unsigned int>(const unsigned int& value);
template <> String GetTypeAsString<float>(const float& value);
template <> String GetTypeAsString<double>(const double& value);
template <> String GetTypeAsString<int64_t>(const int64_t& value);
template <> String GetTypeAsString<uint64_t>(const uint64_t& value);
template <> String GetTypeAsString<bool>(const bool& value);
template <> String GetTypeAsString<String>(const String& value);

template <class T>
T MaxValue();
template <> inline bool MaxValue<bool>() { return true; }
template <> inline signed char MaxValue<signed char>() { return 127; }
template <> inline unsigned char MaxValue<unsigned char>() { return 255; }
template <> inline int MaxValue<int>() { return 2147483647; }
template <> inline unsigned int MaxValue<unsigned int>() { return 0xFFFFFFFFu; }
template <> inline int64_t MaxValue<int64_t>() { return INT64_MAX; }
template <> inline uint64_t MaxValue<uint64_t>() { return UINT64_MAX; }
template <> inline float MaxValue<float>() { return FLT_MAX; }
// The largest int, not the largest double: callers compare it with int ranges.
template <> inline double MaxValue<double>() { return 2147483647.0; }
template <> inline String MaxValue<String>() { return String(); }

}  // namespace Arvenne::Core
