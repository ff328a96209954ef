#include "engine/core/json/json_parser.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/core/string_functions.h"
#include "engine/core/utc_time.h"
#include "engine/memory/memory.h"

namespace Arvenne::Core {

JsonParser::~JsonParser() { ReleaseText(); }

void JsonParser::ReleaseText() {
  if (m_pText) QV_FREE(m_pText);
  m_pText = nullptr;
}

int JsonParser::ReadFromString(const char* text) {
  ReleaseText();
  const size_t length = text ? std::strlen(text) : 0;
  m_pText = static_cast<char*>(QV_ALLOC(length + 1, 16, Memory::MakeTag(Memory::OT_CoreLib)));
  if (!m_pText) return c_iResultFail;
  if (length) std::memcpy(m_pText, text, length);
  m_pText[length] = '\0';
  return Parse(m_pText);
}

int JsonParser::ReadFromString(const Basic_string<char>& text) {
  ReleaseText();
  const size_t length = text.size();
  m_pText = static_cast<char*>(QV_ALLOC(length + 1, 16, Memory::MakeTag(Memory::OT_CoreLib)));
  if (!m_pText) return c_iResultFail;
  if (length) std::memcpy(m_pText, text.data(), length);
  m_pText[length] = '\0';
  return Parse(m_pText, int64_t(length));
}

int JsonParser::ReadFromStringInPlace(char* text) {
  // The caller's buffer replaces the text held from an earlier read.
  if (text != m_pText) ReleaseText();
  return Parse(text);
}

int JsonParser::Parse(char* text, int64_t length) {
  // The nodes of an earlier read go with it, so a parser that is reused
  // does not grow without end.
  m_xArena.Free();
  m_xRoot = Json::Value();
  m_iErrorOffset = -1;
  char* end = text;
  // Documents come from servers and files: RFC 8259 strictly, so that what
  // this parser accepts every other reader accepts too.
  int error = Json::ParseInPlace(text, &end, &m_xRoot, m_xArena, Json::PR_Strict);
  if (error == Json::PE_Ok) {
    // A document is one value: anything but white space after it means the
    // text is not what it claims to be (two documents, or a broken one).
    while (Json::Text::IsStrictSpace(*end)) ++end;
    if (*end == '\0' && (length < 0 || end - text == length)) return c_iResultOk;
    error = Json::PE_UnexpectedCharacter;
  }
  m_xRoot = Json::Value();
  m_iErrorOffset = text ? static_cast<int>(end - text) : 0;
  QV_LOG_WARNING(LOG_COMMON, "JsonParser::ReadFromStringInPlace", "%s at %d\n", Json::GetErrorText(error),
                 m_iErrorOffset);
  return c_iResultFail;
}

const Json::Member* JsonParser::KeyValue(const char* key, const Json::Value& value) {
  if (!key) return nullptr;
  return value.FindMember(key);
}

const Json::Member* JsonParser::KeyValueAsObject(const char* key, const Json::Value& value) {
  const Json::Member* m = KeyValue(key, value);
  return m && m->value.GetTag() == Json::VT_Object ? m : nullptr;
}

const Json::Element* JsonParser::KeyValueAsArray(const char* key, const Json::Value& value) {
  const Json::Member* m = KeyValue(key, value);
  return m && m->value.GetTag() == Json::VT_Array ? m->value.GetFirstElement() : nullptr;
}

bool JsonParser::KeyValueAsBool(bool& out, const char* key, const Json::Value& value) {
  const Json::Member* m = KeyValue(key, value);
  if (!m) return false;
  const Json::ValueTag tag = m->value.GetTag();
  if (tag != Json::VT_True && tag != Json::VT_False) return false;
  out = tag == Json::VT_True;
  return true;
}

bool JsonParser::KeyValueAsDouble(double& out, const char* key, const Json::Value& value) {
  const Json::Member* m = KeyValue(key, value);
  if (!m || !m->value.IsNumber()) return false;
  out = m->value.GetNumber();
  return true;
}

bool JsonParser::KeyValueAsFloat(float& out, const char* key, const Json::Value& value) {
  double number;
  if (!KeyValueAsDouble(number, key, value)) return false;
  // Converting a finite double beyond the float range is undefined.
  if (number > FLT_MAX) out = INFINITY;
  else if (number < -FLT_MAX) out = -INFINITY;
  else out = static_cast<float>(number);
  return true;
}

bool JsonParser::KeyValueAsInt(int& out, const char* key, const Json::Value& value) {
  double number;
  if (!KeyValueAsDouble(number, key, value)) return false;
  const double truncated = std::trunc(number);
  if (!(truncated >= double(INT32_MIN) && truncated <= double(INT32_MAX))) return false;
  out = static_cast<int>(truncated);
  return true;
}

bool JsonParser::KeyValueAsString(Basic_string<char>& out, const char* key, const Json::Value& value) {
  const Json::Member* m = KeyValue(key, value);
  return m && JsonValueToString(out, m->value);
}

bool JsonParser::KeyValueAsString(char* buffer, int size, const char* key, const Json::Value& value) {
  const Json::Member* m = KeyValue(key, value);
  if (!m || m->value.GetTag() != Json::VT_String || !buffer || size <= 0) return false;
  const char* text = m->value.GetString();
  if (std::strlen(text) >= static_cast<size_t>(size)) return false;
  return Core::StrCopy(buffer, static_cast<uint64_t>(size), text) != nullptr;
}

bool JsonParser::KeyValueAsString16(Basic_string<char16_t>& out, const char* key, const Json::Value& value) {
  const Json::Member* m = KeyValue(key, value);
  return m && JsonValueToString16(out, m->value);
}

bool JsonParser::KeyValueAsTime(tm& out, const char* key, const Json::Value& value) {
  Basic_string<char> text;
  if (!KeyValueAsString(text, key, value)) return false;
  tm time = out;
  if (!Time::UtcStringToTime(&time, text)) return false;
  time.tm_isdst = -1;
  out = time;
  return true;
}

bool JsonParser::JsonValueToString(Basic_string<char>& out, const Json::Value& value) {
  if (value.GetTag() != Json::VT_String) return false;
  out = value.GetString();
  return true;
}

bool JsonParser::JsonValueToString16(Basic_string<char16_t>& out, const Json::Value& value) {
  if (value.GetTag() != Json::VT_String) return false;
  out = ConvertUTF8ToWideChar(Basic_string<char>(value.GetString()));
  return true;
}

}  // namespace Arvenne::Core
