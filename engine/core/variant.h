// Arvenne::Core::Variant - the engine's tagged value.
//
// Event arguments, dynamic members of reflected objects and the typed values
// of serialised descriptions all travel as Variants. A Variant is a fixed
// 248-byte value area and a type tag; it never owns heap memory (text is
// stored inline), so copying one is a plain byte copy and events holding
// several can be queued and sent across threads as flat values.
//
// Text capacity is 124 units including the terminator in either width, the
// amount the scrambled form (GetXor) and event arguments carry. Setters cut
// longer text to fit, at a character boundary, so a stored text always ends
// inside that capacity.
//
// Getters read the value area without looking at the tag; callers check
// GetType first where the type may vary.
#pragma once

#include <cstdint>

#include "engine/core/string.h"
#include "engine/math/vector.h"

namespace Arvenne {
class StringId;
}

namespace Arvenne::Core {

struct Color32;
class SerializationContext;

class Variant {
 public:
  // Stored as 32 bits; the numbers are part of saved data and the network form.
  enum Type : int32_t {
    VT_Null = 0,
    VT_Integer = 1,
    VT_Float = 2,
    VT_Float2 = 3,
    VT_Float3 = 4,
    VT_String = 5,
    VT_WideString = 6,
    VT_Vector = 7,
    VT_Color = 8,
    VT_VoidPointer = 9,
    VT_Bool = 10,
    VT_Count = 11,  // also what StringToType answers for an unknown name
  };

  static constexpr uint32_t c_uiValueSize = 248;
  static constexpr uint32_t c_uiValueWords = c_uiValueSize / 4;
  // Units of text held, terminator included.
  static constexpr uint32_t c_uiStringCapacity = 124;
  static constexpr uint32_t c_uiString16Capacity = 124;

  Variant() noexcept : m_acValue{}, m_eType(VT_Null) {}
  Variant(int value) noexcept : Variant() { SetInt(value); }              // NOLINT: implicit by design
  Variant(float value) noexcept : Variant() { SetFloat(value); }          // NOLINT
  Variant(bool value) noexcept : Variant() { SetBool(value); }            // NOLINT
  Variant(const char* text) noexcept : Variant() { SetString(text); }     // NOLINT
  Variant(const String& text) noexcept : Variant() { SetString(text); }   // NOLINT
  Variant(const char16_t* text) noexcept : Variant() { SetString16(text); }  // NOLINT
  Variant(const WString& text) noexcept : Variant() { SetString16(text); }   // NOLINT
  // An identifier travels as its text (type String).
  Variant(const StringId& id) noexcept : Variant() { SetString(id); }        // NOLINT
  Variant(const Math::Vector2& v) noexcept : Variant() { SetVector2(v); }    // NOLINT
  Variant(const Math::Vector3& v) noexcept : Variant() { SetVector3(v); }    // NOLINT
  Variant(const Math::Vector4& v) noexcept : Variant() { SetVector(v); }     // NOLINT
  Variant(const Color32& color) noexcept : Variant() { SetColor(color); }    // NOLINT
  Variant(void* pointer) noexcept : Variant() { SetPointer(pointer); }       // NOLINT

  Variant(const Variant&) noexcept = default;
  Variant(Variant&&) noexcept = default;
  Variant& operator=(const Variant&) noexcept = default;
  Variant& operator=(Variant&&) noexcept = default;

  // --- setters: the type and the payload; the rest of the area stays ---------
  void SetInt(int value) noexcept;
  void SetFloat(float value) noexcept;
  void SetBool(bool value) noexcept;
  // A null text stores the empty text.
  void SetString(const char* text) noexcept;
  void SetString(const String& text) noexcept { SetString(text.c_str()); }
  void SetString(const StringId& id) noexcept;
  void SetString16(const char16_t* text) noexcept;
  void SetString16(const WString& text) noexcept { SetString16(text.c_str()); }
  void SetVector2(const Math::Vector2& v) noexcept { SetFloats(VT_Float2, &v.x, 2); }
  void SetVector2(const float* values) noexcept { SetFloats(VT_Float2, values, 2); }
  void SetVector3(const Math::Vector3& v) noexcept { SetFloats(VT_Float3, &v.x, 3); }
  void SetVector3(const float* values) noexcept { SetFloats(VT_Float3, values, 3); }
  void SetVector(const Math::Vector4& v) noexcept { SetFloats(VT_Vector, &v.x, 4); }
  void SetVector(const float* values) noexcept { SetFloats(VT_Vector, values, 4); }
  // Floats taken as they are.
  void SetColor(const Math::Vector4& v) noexcept { SetFloats(VT_Color, &v.x, 4); }
  void SetColor(const float* values) noexcept { SetFloats(VT_Color, values, 4); }
  // Red, green, blue, alpha scaled to 0..1.
  void SetColor(const Color32& color) noexcept;
  void SetPointer(void* pointer) noexcept;

  // --- getters: reinterpret the start of the area ----------------------------
  Type GetType() const noexcept { return m_eType; }
  int GetInt() const noexcept;
  float GetFloat() const noexcept;
  bool GetBool() const noexcept { return m_acValue[0] != 0; }
  const char* GetString() const noexcept { return reinterpret_cast<const char*>(m_acValue); }
  const char16_t* GetString16() const noexcept { return reinterpret_cast<const char16_t*>(m_acValue); }
  // The inline 8-bit text interned as an identifier.
  StringId GetStringId() const;
  const float* GetVector() const noexcept { return reinterpret_cast<const float*>(m_acValue); }
  Math::Vector2 GetVector2() const noexcept;
  Math::Vector3 GetVector3() const noexcept;
  Math::Vector4 GetVector4() const noexcept;
  void* GetPointer() const noexcept;
  // The raw value area, c_uiValueSize bytes.
  const void* GetValueData() const noexcept { return m_acValue; }

  operator int() const noexcept { return GetInt(); }                    // NOLINT
  operator float() const noexcept { return GetFloat(); }                // NOLINT
  operator bool() const noexcept { return GetBool(); }                  // NOLINT
  operator const char*() const noexcept { return GetString(); }         // NOLINT
  operator const char16_t*() const noexcept { return GetString16(); }   // NOLINT
  operator const float*() const noexcept { return GetVector(); }        // NOLINT
  operator void*() const noexcept { return GetPointer(); }              // NOLINT

  // --- text ------------------------------------------------------------------
  // "%d", "%f", "%f; %f" ..., the text itself, "true"/"false", "0x" and the
  // low 32 bits of a pointer as 32 hexadecimal digits; empty for Null.
  String ToString() const;
  WString ToString16() const;
  // Reads text of the given type into this value (the form ToString writes).
  // False, leaving the value unchanged, when the text does not parse or the
  // type has no text form (Null, VoidPointer).
  bool FromString(Type type, const String& text);
  bool FromString(Type type, const String& text, SerializationContext& context);

  // Display names ("Null", "Integer", "float2", ...); "" for an unknown type.
  static const char* TypeToString(Type type) noexcept;
  // Case-insensitive inverse of TypeToString; VT_Count when nothing matches.
  static Type StringToType(const String& name);

  // --- scrambled form ----------------------------------------------------------
  // Bytes of the area a value of the type occupies, as the scrambled form and
  // event arguments carry it: whole 32-bit words (a Bool covers one word).
  static uint32_t GetCoveredBytes(Type type) noexcept;
  // Writes source[i] ^ key into word i of the area for ceil(byteCount / 4)
  // words (at most the whole area); the words after them are not touched.
  void XorValue(const uint32_t* source, uint32_t key, uint32_t byteCount) noexcept;
  // A value of the same type whose covered words are these words ^ key; the
  // rest of its area is zero. Applying it twice with one key restores the value.
  Variant GetXor(uint32_t key) const noexcept;

 private:
  void SetFloats(Type type, const float* values, int count) noexcept;

  alignas(8) unsigned char m_acValue[c_uiValueSize];
  Type m_eType;
};

static_assert(sizeof(Variant) == 256, "value area, tag and padding");

}  // namespace Arvenne::Core
