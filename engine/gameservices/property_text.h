// The text forms of component property types that the object factory adds
// to its serialization context: vectors, bit fields, easing kinds and the
// list types. Level and archetype files store every property as text, the
// editor edits text, and CloneActor falls back to text when a member cannot
// copy itself.
//
// Number lists are written "3,-1,20" (floats in the shortest text that reads
// back to the same value), bool lists "1,0,1" and read back with "TRUE" in
// any case or "1" as true; string lists are braced items, "{a},{b}", and are
// read with or without the commas between the braces; model lists use the
// string-list form of their paths.
#pragma once

#include "engine/core/array.h"
#include "engine/core/string.h"
#include "engine/math/vector.h"

namespace Arvenne::Core {
class SerializationContext;
}

namespace Arvenne::GameServices::PropertyText {

// Registers every handler of this file, value and member forms.
void RegisterHandlers(Core::SerializationContext& context);

bool SerializeIntArray(const Array<int>& values, String& out);
bool DeserializeIntArray(Array<int>& values, const String& text);
bool SerializeUIntArray(const Array<unsigned int>& values, String& out);
bool DeserializeUIntArray(Array<unsigned int>& values, const String& text);
bool SerializeFloatArray(const Array<float>& values, String& out);
bool DeserializeFloatArray(Array<float>& values, const String& text);
// Points of a curve: "x;y" texts separated by commas.
bool SerializeVector2Array(const Array<Math::Vector2>& values, String& out);
bool DeserializeVector2Array(Array<Math::Vector2>& values, const String& text);
// Vectors: "x;y;z" texts separated by commas.
bool SerializeVector3Array(const Array<Math::Vector3>& values, String& out);
bool DeserializeVector3Array(Array<Math::Vector3>& values, const String& text);
bool SerializeBoolArray(const Array<bool>& values, String& out);
bool DeserializeBoolArray(Array<bool>& values, const String& text);
bool SerializeStringArray(const Array<String>& values, String& out);
// False when a brace is left open.
bool DeserializeStringArray(Array<String>& values, const String& text);

// The shortest "%g"-style text of `value` that reads back to it exactly.
void AppendExactFloat(float value, String& out);

}  // namespace Arvenne::GameServices::PropertyText
