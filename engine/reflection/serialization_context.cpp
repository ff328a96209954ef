#include "engine/reflection/serialization_context.h"

#include <cctype>

#include "engine/core/ranged_float.h"
#include "engine/core/string_functions.h"
#include "engine/core/string_id.h"
#include "engine/core/string_reader.h"
#include "engine/reflection/member_registry.h"
#include "engine/reflection/type_info_traits.h"

namespace Arvenne::Core {

namespace {

// The base table's text forms: bool "1"/"0" (read true for "TRUE" in any
// case or "1"), integers in decimal, floats "%g", text as it is.
bool ReadBool(bool& value, const String& text) {
  value = text == "1" || StrICmp(text.c_str(), "TRUE") == 0;
  return true;
}
bool WriteBool(const bool& value, String& text) {
  text = value ? "1" : "0";
  return true;
}

template <class T, class R, bool (*Read)(R&, const char**)>
bool ReadNumber(T& value, const String& text) {
  const char* cursor = text.c_str();
  R read{};
  if (!Read(read, &cursor)) return false;
  value = static_cast<T>(read);
  return true;
}

template <class T, class F>
bool WriteNumber(const T& value, String& text, const char* format, F shown) {
  char buffer[256];
  if (Core::SPrintF(buffer, sizeof(buffer), format, shown) < 0) return false;
  text = buffer;
  return true;
}

bool WriteInt8(const int8_t& value, String& text) { return WriteNumber(value, text, "%d", int(value)); }
bool WriteUInt8(const uint8_t& value, String& text) { return WriteNumber(value, text, "%u", unsigned(value)); }
bool WriteInt32(const int32_t& value, String& text) { return WriteNumber(value, text, "%d", value); }
bool WriteUInt32(const uint32_t& value, String& text) { return WriteNumber(value, text, "%u", value); }
bool WriteUInt64(const uint64_t& value, String& text) {
  return WriteNumber(value, text, "%lld", static_cast<long long>(value));
}
bool WriteFloat(const float& value, String& text) { return WriteNumber(value, text, "%g", double(value)); }

bool ReadString(String& value, const String& text) {
  value = text;
  return true;
}
bool WriteString(const String& value, String& text) {
  text = value;
  return true;
}
bool ReadStringId(StringId& value, const String& text) { return value.Reset(text.c_str()) == 0; }
bool WriteStringId(const StringId& value, String& text) {
  text = value.c_str() ? value.c_str() : "";
  return true;
}
bool ReadWString(WString& value, const String& text) {
  value = ConvertUTF8ToWideChar(text);
  return true;
}
bool WriteWString(const WString& value, String& text) {
  text = ConvertWideCharToUTF8(value);
  return true;
}

bool ReadRanged(RangedFloat& value, const String& text) { return RangedFloat::Deserialize(value, text); }
bool WriteRanged(const RangedFloat& value, String& text) { return RangedFloat::Serialize(value, text); }
bool ReadRelative(RelativeRangedFloat& value, const String& text) { return RelativeRangedFloat::Deserialize(value, text); }
bool WriteRelative(const RelativeRangedFloat& value, String& text) { return RelativeRangedFloat::Serialize(value, text); }

}  // namespace

SerializationContext::SerializationContext() {
  RegisterValue<bool>(&ReadBool, &WriteBool);
  RegisterValue<int8_t>(&ReadNumber<int8_t, int, &StringReader::ReadInt32>, &WriteInt8);
  RegisterValue<uint8_t>(&ReadNumber<uint8_t, unsigned, &StringReader::ReadUInt32>, &WriteUInt8);
  RegisterValue<int32_t>(&ReadNumber<int32_t, int, &StringReader::ReadInt32>, &WriteInt32);
  RegisterValue<uint32_t>(&ReadNumber<uint32_t, unsigned, &StringReader::ReadUInt32>, &WriteUInt32);
  RegisterValue<uint64_t>(&ReadNumber<uint64_t, uint64_t, &StringReader::ReadUInt64>, &WriteUInt64);
  RegisterValue<float>(&ReadNumber<float, float, &StringReader::ReadFloat>, &WriteFloat);
  RegisterValue<String>(&ReadString, &WriteString);
  RegisterValue<WString>(&ReadWString, &WriteWString);
  RegisterValue<StringId>(&ReadStringId, &WriteStringId);
  RegisterValue<RangedFloat>(&ReadRanged, &WriteRanged);
  RegisterValue<RelativeRangedFloat>(&ReadRelative, &WriteRelative);
  RegisterMember<RangedFloat>(&RangedFloat::DeserializeProperty, &RangedFloat::SerializeProperty);
  RegisterMember<RelativeRangedFloat>(&RelativeRangedFloat::DeserializeProperty,
                                      &RelativeRangedFloat::SerializeProperty);
}

void SerializationContext::Set(Key key, Handler reader, Handler writer) {
  if (reader != nullptr) m_Readers[key] = reader;
  if (writer != nullptr) m_Writers[key] = writer;
}

SerializationContext::Handler SerializationContext::Find(const Table& table, Key key) {
  auto it = table.find(key);
  return it != table.end() ? it->second : nullptr;
}

}  // namespace Arvenne::Core
