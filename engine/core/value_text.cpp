#include "engine/core/value_text.h"

#include <cinttypes>

#include "engine/core/string_functions.h"
#include "engine/core/string_reader.h"

namespace Arvenne::Core {

namespace {

// Numbers are formatted into a bounded buffer, as every numeric writer must.
template <class... A>
bool FormatNumber(String& text, const char* format, A... arguments) {
  char buffer[256];
  if (SPrintF(buffer, sizeof(buffer), format, arguments...) < 0) return false;
  text = buffer;
  return true;
}

}  // namespace

bool DeserializeBool(bool& value, const String& text) {
  value = ToUpper(text) == "TRUE" || text == "1";
  return true;
}

bool SerializeBool(const bool& value, String& text) {
  text = value ? "1" : "0";
  return true;
}

bool DeserializeInt8(signed char& value, const String& text) {
  int wide = 0;
  const char* cursor = text.c_str();
  if (!StringReader::ReadInt32(wide, &cursor)) return false;
  value = static_cast<signed char>(static_cast<uint8_t>(wide));
  return true;
}

bool SerializeInt8(const signed char& value, String& text) { return FormatNumber(text, "%d", int(value)); }

bool DeserializeUInt8(unsigned char& value, const String& text) {
  unsigned int wide = 0;
  const char* cursor = text.c_str();
  if (!StringReader::ReadUInt32(wide, &cursor)) return false;
  value = static_cast<unsigned char>(wide);
  return true;
}

bool SerializeUInt8(const unsigned char& value, String& text) {
  return FormatNumber(text, "%u", unsigned(value));
}

bool DeserializeInt32(int& value, const String& text) {
  const char* cursor = text.c_str();
  if (StringReader::ReadInt32(value, &cursor)) return true;
  value = 0;
  return false;
}

bool SerializeInt32(const int& value, String& text) { return FormatNumber(text, "%d", value); }

bool DeserializeUInt32(unsigned int& value, const String& text) {
  const char* cursor = text.c_str();
  return StringReader::ReadUInt32(value, &cursor);
}

bool SerializeUInt32(const unsigned int& value, String& text) { return FormatNumber(text, "%u", value); }

bool DeserializeUInt64(uint64_t& value, const String& text) {
  const char* cursor = text.c_str();
  return StringReader::ReadUInt64(value, &cursor);
}

bool SerializeUInt64(const uint64_t& value, String& text) {
  return FormatNumber(text, "%" PRId64, static_cast<int64_t>(value));
}

bool DeserializeFloat(float& value, const String& text) {
  const char* cursor = text.c_str();
  return StringReader::ReadFloat(value, &cursor);
}

bool SerializeFloat(const float& value, String& text) { return FormatNumber(text, "%g", double(value)); }

bool DeserializeString8(String& value, const String& text) {
  value = text;
  return true;
}

bool SerializeString8(const String& value, String& text) {
  text = value;
  return true;
}

// Fails when the identifier table cannot take the text.
bool DeserializeStringId(StringId& value, const String& text) {
  return value.Reset(text.c_str(), StringId::ST_Copy) == 0;
}

// An identifier left invalid by a failed interning writes as "".
bool SerializeStringId(const StringId& value, String& text) {
  text = value.IsValid() ? value.c_str() : "";
  return true;
}

bool DeserializeWString(WString& value, const String& text) {
  value = ConvertASCIIToWideChar(text);
  return true;
}

bool SerializeWString(const WString& value, String& text) {
  text = ConvertWideCharToASCII(value);
  return true;
}

template <> String GetTypeAsString<signed char>(const signed char& value) { return Sprintf("%d", int(value)); }
template <> String GetTypeAsString<unsigned char>(const unsigned char& value) { return Sprintf("%d", int(value)); }
template <> String GetTypeAsString<int>(const int& value) { return Sprintf("%d", value); }
template <> String GetTypeAsString<unsigned int>(const unsigned int& value) { return Sprintf("%u", value); }
template <> String GetTypeAsString<float>(const float& value) { return Sprintf("%f", double(value)); }
template <> String GetTypeAsString<double>(const double& value) { return Sprintf("%f", value); }
template <> String GetTypeAsString<int64_t>(const int64_t& value) { return Sprintf("%" PRId64, value); }
template <> String GetTypeAsString<uint64_t>(const uint64_t& value) { return Sprintf("%" PRIu64, value); }
template <> String GetTypeAsString<bool>(const bool& value) { return value ? "true" : "false"; }
template <> String GetTypeAsString<String>(const String& value) { return value; }

}  // namespace Arvenne::Core
