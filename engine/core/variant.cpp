#include "engine/core/variant.h"

#include <cstdio>
#include <cstring>

#include "engine/core/color32.h"
#include "engine/core/string_id.h"
#include "engine/core/string_functions.h"

namespace Arvenne::Core {

namespace {

// Names in type order; "float2" is lower-case in saved data and stays so.
constexpr const char* c_apTypeNames[Variant::VT_Count] = {
    "Null",   "Integer", "Float", "float2",      "Float3", "String",
    "WideString", "Vector", "Color", "VoidPointer", "Bool",
};

// Length of text to keep so that it fits `capacity` units with its terminator,
// never splitting a UTF-8 sequence.
uint32_t FitUtf8(const char* text, uint32_t capacity) {
  const uint32_t limit = capacity - 1;
  uint32_t n = 0;
  while (n < limit && text[n] != 0) ++n;
  if (n == limit && text[n] != 0) {
    // Cut before the lead byte of a sequence that would be split.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  }
  return n;
}

// The same for UTF-16: a surrogate pair is kept whole or dropped whole.
uint32_t FitUtf16(const char16_t* text, uint32_t capacity) {
  const uint32_t limit = capacity - 1;
  uint32_t n = 0;
  while (n < limit && text[n] != 0) ++n;
  if (n == limit && text[n] != 0 && n > 0 && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
  return n;
}

}  // namespace

void Variant::SetInt(int value) noexcept {
  m_eType = VT_Integer;
  std::memcpy(m_acValue, &value, sizeof value);
}

void Variant::SetFloat(float value) noexcept {
  m_eType = VT_Float;
  std::memcpy(m_acValue, &value, sizeof value);
}

void Variant::SetBool(bool value) noexcept {
  m_eType = VT_Bool;
  m_acValue[0] = value ? 1 : 0;
}

void Variant::SetString(const char* text) noexcept {
  m_eType = VT_String;
  if (!text) text = "";
  const uint32_t n = FitUtf8(text, c_uiStringCapacity);
  std::memmove(m_acValue, text, n);  // the text may be this very value's
  m_acValue[n] = 0;
}

void Variant::SetString(const StringId& id) noexcept { SetString(id.c_str()); }

StringId Variant::GetStringId() const { return StringId(GetString()); }

void Variant::SetString16(const char16_t* text) noexcept {
  m_eType = VT_WideString;
  if (!text) text = u"";
  const uint32_t n = FitUtf16(text, c_uiString16Capacity);
  std::memmove(m_acValue, text, n * sizeof(char16_t));
  const char16_t terminator = 0;
  std::memcpy(m_acValue + n * sizeof(char16_t), &terminator, sizeof terminator);
}

void Variant::SetFloats(Type type, const float* values, int count) noexcept {
  m_eType = type;
  std::memmove(m_acValue, values, count * sizeof(float));
}

void Variant::SetColor(const Color32& color) noexcept {
  const float values[4] = {color.m_uiRed / 255.0f, color.m_uiGreen / 255.0f,
                           color.m_uiBlue / 255.0f, color.m_uiAlpha / 255.0f};
  SetFloats(VT_Color, values, 4);
}

void Variant::SetPointer(void* pointer) noexcept {
  m_eType = VT_VoidPointer;
  std::memcpy(m_acValue, &pointer, sizeof pointer);
}

int Variant::GetInt() const noexcept {
  int value;
  std::memcpy(&value, m_acValue, sizeof value);
  return value;
}

float Variant::GetFloat() const noexcept {
  float value;
  std::memcpy(&value, m_acValue, sizeof value);
  return value;
}

Math::Vector2 Variant::GetVector2() const noexcept {
  Math::Vector2 v;
  std::memcpy(&v, m_acValue, sizeof v);
  return v;
}

Math::Vector3 Variant::GetVector3() const noexcept {
  Math::Vector3 v;
  std::memcpy(&v, m_acValue, sizeof v);
  return v;
}

Math::Vector4 Variant::GetVector4() const noexcept {
  Math::Vector4 v;
  std::memcpy(&v, m_acValue, sizeof v);
  return v;
}

void* Variant::GetPointer() const noexcept {
  void* pointer;
  std::memcpy(&pointer, m_acValue, sizeof pointer);
  return pointer;
}

String Variant::ToString() const {
  const Math::Vector4 v = GetVector4();
  switch (m_eType) {
    case VT_Integer:
      return Sprintf("%d", GetInt());
    case VT_Float:
      return Sprintf("%f", static_cast<double>(v.x));
    case VT_Float2:
      return Sprintf("%f; %f", static_cast<double>(v.x), static_cast<double>(v.y));
    case VT_Float3:
      return Sprintf("%f; %f; %f", static_cast<double>(v.x), static_cast<double>(v.y),
                     static_cast<double>(v.z));
    case VT_String:
      return String(GetString());
    case VT_WideString:
      return ConvertWideCharToUTF8(WString(GetString16()));
    case VT_Vector:
    case VT_Color:
      return Sprintf("%f; %f; %f; %f", static_cast<double>(v.x), static_cast<double>(v.y),
                     static_cast<double>(v.z), static_cast<double>(v.w));
    case VT_VoidPointer:
      return Sprintf("0x%.32x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(GetPointer())));
    case VT_Bool:
      return String(GetBool() ? "true" : "false");
    default:
      return String();
  }
}

WString Variant::ToString16() const {
  switch (m_eType) {
    case VT_WideString:
      return WString(GetString16());
    case VT_String:
      return ConvertUTF8ToWideChar(String(GetString()));
    default:
      // Every other text is ASCII.
      return ConvertUTF8ToWideChar(ToString());
  }
}

bool Variant::FromString(Type type, const String& text, SerializationContext&) {
  return FromString(type, text);
}

bool Variant::FromString(Type type, const String& text) {
  const char* s = text.c_str();
  float f[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  switch (type) {
    case VT_Integer: {
      int value;
      if (std::sscanf(s, "%d", &value) != 1) return false;
      SetInt(value);
      return true;
    }
    case VT_Float:
      if (std::sscanf(s, "%f", &f[0]) != 1) return false;
      SetFloat(f[0]);
      return true;
    case VT_Float2:
      if (!text.empty() && std::sscanf(s, "%f;%f", &f[0], &f[1]) != 2) return false;
      SetFloats(VT_Float2, f, 2);
      return true;
    case VT_Float3:
      if (std::sscanf(s, "%f;%f;%f", &f[0], &f[1], &f[2]) != 3) return false;
      SetFloats(VT_Float3, f, 3);
      return true;
    case VT_String:
      SetString(s);
      return true;
    case VT_WideString:
      SetString16(ConvertUTF8ToWideChar(text));
      return true;
    case VT_Vector:
    case VT_Color:
      if (!text.empty() && std::sscanf(s, "%f;%f;%f;%f", &f[0], &f[1], &f[2], &f[3]) != 4) return false;
      SetFloats(type, f, 4);
      return true;
    case VT_Bool:
      SetBool(ToUpper(text) == "TRUE" || text == "1");
      return true;
    default:
      return false;
  }
}

const char* Variant::TypeToString(Type type) noexcept {
  if (type < VT_Null || type >= VT_Count) return "";
  return c_apTypeNames[type];
}

Variant::Type Variant::StringToType(const String& name) {
  const String upper = ToUpper(name);
  for (int i = 0; i < VT_Count; ++i)
    if (upper == ToUpper(String(c_apTypeNames[i]))) return static_cast<Type>(i);
  return VT_Count;
}

uint32_t Variant::GetCoveredBytes(Type type) noexcept {
  switch (type) {
    case VT_Integer:
    case VT_Float:
      return 4;
    case VT_Float2:
    case VT_VoidPointer:
      return 8;
    case VT_Float3:
      return 12;
    case VT_String:
      return c_uiStringCapacity;
    case VT_WideString:
      return c_uiString16Capacity * sizeof(char16_t);
    case VT_Vector:
    case VT_Color:
      return 16;
    case VT_Bool:
      return 1;
    default:
      return 0;
  }
}

void Variant::XorValue(const uint32_t* source, uint32_t key, uint32_t byteCount) noexcept {
  uint32_t words = (byteCount + 3) / 4;
  if (words > c_uiValueWords) words = c_uiValueWords;
  for (uint32_t i = 0; i < words; ++i) {
    uint32_t word;
    std::memcpy(&word, source + i, sizeof word);
    word ^= key;
    std::memcpy(m_acValue + i * 4, &word, sizeof word);
  }
}

Variant Variant::GetXor(uint32_t key) const noexcept {
  Variant result;
  result.m_eType = m_eType;
  result.XorValue(reinterpret_cast<const uint32_t*>(m_acValue), key, GetCoveredBytes(m_eType));
  return result;
}

}  // namespace Arvenne::Core
