#include "engine/gameservices/property_text.h"

#include "engine/gameservices/model.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/bitfield.h"
#include "engine/core/string_reader.h"
#include "engine/math/ease.h"
#include "engine/math/math_text.h"
#include "engine/reflection/member_registry.h"
#include "engine/reflection/serialization_context.h"

namespace Arvenne::GameServices::PropertyText {

namespace {

// Calls `read` with each comma-separated piece (a terminated copy).
template <class Read>
void ForEachPiece(const String& text, Read read) {
  const char* start = text.c_str();
  const char* const end = start + text.size();
  while (true) {
    const char* comma = start;
    while (comma < end && *comma != ',') ++comma;
    const String piece(start, static_cast<uint64_t>(comma - start));
    read(piece.c_str());
    if (comma >= end) break;
    start = comma + 1;
  }
}

template <class T, class Reader>
bool ReadNumbers(Array<T>& values, const String& text, Reader reader) {
  values.clear();
  if (text.empty()) return true;
  ForEachPiece(text, [&](const char* piece) {
    T value{};
    const char* cursor = piece;
    reader(value, &cursor);
    values.push_back(value);
  });
  return true;
}

template <class T, class Format>
bool WriteNumbers(const Array<T>& values, String& out, Format format) {
  for (int i = 0; i < values.size(); ++i) {
    if (i > 0) out += ",";
    format(values[i], out);
  }
  return true;
}

void AppendFormatted(String& out, const char* format, auto value) {
  char buffer[256];
  const int length = std::snprintf(buffer, sizeof(buffer), format, value);
  if (length > 0 && length < static_cast<int>(sizeof(buffer))) out += buffer;
}

// Member forms: the writer reads the member's value; the reader reads the
// text into a fresh value and stores it only when the whole text was read.
template <class T, bool (*Writer)(const T&, String&)>
bool WriteMember(const Core::GenericMember<T>& member, String& out) {
  T value{};
  member.Read(value);
  return Writer(value, out);
}

template <class T, bool (*Reader)(T&, const String&)>
bool ReadMember(Core::GenericMember<T>& member, const String& text) {
  T value{};
  if (!Reader(value, text)) return false;
  member.Write(value);
  return true;
}

template <class T, bool (*Reader)(T&, const String&), bool (*Writer)(const T&, String&)>
void RegisterBoth(Core::SerializationContext& context) {
  context.RegisterValue<T>(Reader, Writer);
  context.RegisterMember<T>(&ReadMember<T, Reader>, &WriteMember<T, Writer>);
}

bool ReadBitfieldMember(Core::GenericMember<Core::Bitfield>& member, const String& text) {
  Core::Bitfield value;
  member.Read(value);
  if (!Core::Bitfield::Deserialize(value, text)) return false;
  member.Write(value);
  return true;
}

bool SerializeEaseValue(const Math::Ease& value, String& out) { return Math::SerializeEase(value, out); }
bool DeserializeEaseValue(Math::Ease& value, const String& text) { return Math::DeserializeEase(value, text.c_str()); }

}  // namespace

void AppendExactFloat(float value, String& out) {
  char buffer[64];
  // Nine significant digits always read back to the same float; fewer are
  // tried first so that 0.5 stays "0.5" and 1234567 stays "1234567".
  for (int precision = 1; precision <= 9; ++precision) {
    std::snprintf(buffer, sizeof(buffer), "%.*g", precision, static_cast<double>(value));
    if (std::strtof(buffer, nullptr) == value || value != value) break;
  }
  out += buffer;
}

bool SerializeIntArray(const Array<int>& values, String& out) {
  return WriteNumbers(values, out, [](int v, String& text) { AppendFormatted(text, "%d", v); });
}

bool DeserializeIntArray(Array<int>& values, const String& text) {
  return ReadNumbers(values, text, [](int& v, const char** c) { Core::StringReader::ReadInt32(v, c); });
}

bool SerializeUIntArray(const Array<unsigned int>& values, String& out) {
  return WriteNumbers(values, out, [](unsigned int v, String& text) { AppendFormatted(text, "%u", v); });
}

bool DeserializeUIntArray(Array<unsigned int>& values, const String& text) {
  return ReadNumbers(values, text, [](unsigned int& v, const char** c) { Core::StringReader::ReadUInt32(v, c); });
}

bool SerializeFloatArray(const Array<float>& values, String& out) {
  return WriteNumbers(values, out, [](float v, String& text) { AppendExactFloat(v, text); });
}

bool DeserializeFloatArray(Array<float>& values, const String& text) {
  return ReadNumbers(values, text, [](float& v, const char** c) { Core::StringReader::ReadFloat(v, c); });
}

bool SerializeVector2Array(const Array<Math::Vector2>& values, String& out) {
  return WriteNumbers(values, out, [](const Math::Vector2& v, String& text) {
    String point;
    Math::SerializeVector2(v, point);
    text += point;
  });
}

bool DeserializeVector2Array(Array<Math::Vector2>& values, const String& text) {
  bool ok = true;
  ReadNumbers(values, text, [&ok](Math::Vector2& v, const char** c) { ok &= Math::DeserializeVector2(v, String(*c)); });
  return ok;
}

bool SerializeVector3Array(const Array<Math::Vector3>& values, String& out) {
  return WriteNumbers(values, out, [](const Math::Vector3& v, String& text) {
    String point;
    Math::SerializeVector3(v, point);
    text += point;
  });
}

bool DeserializeVector3Array(Array<Math::Vector3>& values, const String& text) {
  bool ok = true;
  ReadNumbers(values, text, [&ok](Math::Vector3& v, const char** c) { ok &= Math::DeserializeVector3(v, String(*c)); });
  return ok;
}

bool SerializeBoolArray(const Array<bool>& values, String& out) {
  return WriteNumbers(values, out, [](bool v, String& text) { text += v ? "1" : "0"; });
}

bool DeserializeBoolArray(Array<bool>& values, const String& text) {
  values.clear();
  if (text.empty()) return true;
  ForEachPiece(text, [&](const char* piece) {
    bool value = piece[0] == '1' && piece[1] == '\0';
    if (!value && piece[0] != '\0') {
      const char* upper = "TRUE";
      int i = 0;
      while (piece[i] != '\0' && upper[i] != '\0' && (piece[i] & ~0x20) == upper[i]) ++i;
      value = i == 4 && piece[4] == '\0';
    }
    values.push_back(value);
  });
  return true;
}

bool SerializeStringArray(const Array<String>& values, String& out) {
  for (int i = 0; i < values.size(); ++i) {
    if (i > 0) out += ",";
    out += "{";
    out += values[i];
    out += "}";
  }
  return true;
}

bool DeserializeStringArray(Array<String>& values, const String& text) {
  values.clear();
  const char* cursor = text.c_str();
  const char* const end = cursor + text.size();
  while (cursor < end) {
    if (*cursor != '{') {
      ++cursor;  // commas and blanks between items
      continue;
    }
    // Items may hold braced texts of their own.
    const char* start = ++cursor;
    int depth = 1;
    while (cursor < end && depth > 0) {
      if (*cursor == '{') ++depth;
      if (*cursor == '}') --depth;
      ++cursor;
    }
    if (depth != 0) return false;
    values.push_back(String(start, static_cast<uint64_t>(cursor - 1 - start)));
  }
  return true;
}

void RegisterHandlers(Core::SerializationContext& context) {
  RegisterBoth<Math::Vector2, &Math::DeserializeVector2, &Math::SerializeVector2>(context);
  RegisterBoth<Math::Vector3, &Math::DeserializeVector3, &Math::SerializeVector3>(context);
  RegisterBoth<Math::Vector4, &Math::DeserializeVector4, &Math::SerializeVector4>(context);
  // A bit field's member keeps the enumeration naming its bits: it is read
  // over the current value.
  context.RegisterValue<Core::Bitfield>(&Core::Bitfield::Deserialize, &Core::Bitfield::Serialize);
  context.RegisterMember<Core::Bitfield>(&ReadBitfieldMember, &WriteMember<Core::Bitfield, &Core::Bitfield::Serialize>);
  context.RegisterValue<Math::Ease>(&DeserializeEaseValue, &SerializeEaseValue);
  RegisterBoth<Array<int>, &DeserializeIntArray, &SerializeIntArray>(context);
  RegisterBoth<Array<unsigned int>, &DeserializeUIntArray, &SerializeUIntArray>(context);
  RegisterBoth<Array<float>, &DeserializeFloatArray, &SerializeFloatArray>(context);
  RegisterBoth<Array<bool>, &DeserializeBoolArray, &SerializeBoolArray>(context);
  RegisterBoth<Array<Math::Vector2>, &DeserializeVector2Array, &SerializeVector2Array>(context);
  RegisterBoth<Array<Math::Vector3>, &DeserializeVector3Array, &SerializeVector3Array>(context);
  RegisterBoth<Array<String>, &DeserializeStringArray, &SerializeStringArray>(context);
  RegisterBoth<Model, &Model::Deserialize, &Model::Serialize>(context);
  RegisterBoth<TreeModel, &TreeModel::Deserialize, &TreeModel::Serialize>(context);
  RegisterBoth<Array<Model>, &DeserializeModelArray, &SerializeModelArray>(context);
}

}  // namespace Arvenne::GameServices::PropertyText
