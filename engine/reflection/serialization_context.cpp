#include "engine/reflection/serialization_context.h"

#include "engine/core/ranged_float.h"
#include "engine/core/string_enumeration.h"
#include "engine/core/string_id.h"
#include "engine/core/value_text.h"
#include "engine/reflection/member_registry.h"
#include "engine/reflection/type_info_traits.h"

namespace Arvenne::Core {

namespace {

bool ReadRanged(RangedFloat& value, const String& text) { return RangedFloat::Deserialize(value, text); }
bool WriteRanged(const RangedFloat& value, String& text) { return RangedFloat::Serialize(value, text); }
bool ReadRelative(RelativeRangedFloat& value, const String& text) { return RelativeRangedFloat::Deserialize(value, text); }
bool WriteRelative(const RelativeRangedFloat& value, String& text) { return RelativeRangedFloat::Serialize(value, text); }
template <class E>
bool ReadEnum(E& value, const String& text) {
  return E::Deserialize(value, text.c_str());
}
template <class E>
bool WriteEnum(const E& value, String& text) {
  return E::Serialize(value, text);
}

}  // namespace

SerializationContext::SerializationContext() {
  // The engine's own text forms of the basic types, as console variables use them.
  RegisterValue<bool>(&DeserializeBool, &SerializeBool);
  RegisterValue<int8_t>(&DeserializeInt8, &SerializeInt8);
  RegisterValue<uint8_t>(&DeserializeUInt8, &SerializeUInt8);
  RegisterValue<int32_t>(&DeserializeInt32, &SerializeInt32);
  RegisterValue<uint32_t>(&DeserializeUInt32, &SerializeUInt32);
  RegisterValue<uint64_t>(&DeserializeUInt64, &SerializeUInt64);
  RegisterValue<float>(&DeserializeFloat, &SerializeFloat);
  RegisterValue<String>(&DeserializeString8, &SerializeString8);
  RegisterValue<WString>(&DeserializeWString, &SerializeWString);
  RegisterValue<StringId>(&DeserializeStringId, &SerializeStringId);
  RegisterValue<RangedFloat>(&ReadRanged, &WriteRanged);
  RegisterValue<RelativeRangedFloat>(&ReadRelative, &WriteRelative);
  RegisterMember<RangedFloat>(&RangedFloat::DeserializeProperty, &RangedFloat::SerializeProperty);
  RegisterMember<RelativeRangedFloat>(&RelativeRangedFloat::DeserializeProperty,
                                      &RelativeRangedFloat::SerializeProperty);
  // Enumerations by the names of their entries.
  RegisterValue<GenericStringEnum>(&ReadEnum<GenericStringEnum>, &WriteEnum<GenericStringEnum>);
  RegisterValue<DynamicStringEnum>(&ReadEnum<DynamicStringEnum>, &WriteEnum<DynamicStringEnum>);
  RegisterMember<GenericStringEnum>(&GenericStringEnum::DeserializeProperty, &GenericStringEnum::SerializeProperty);
  RegisterMember<DynamicStringEnum>(&DynamicStringEnum::DeserializeProperty, &DynamicStringEnum::SerializeProperty);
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
