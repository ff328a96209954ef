// The property forms of the enumeration classes: a reflected member of an
// enumeration is written and read as the name of its entry.
#include "engine/core/string_enumeration.h"
#include "engine/reflection/member_registry.h"

namespace Arvenne::Core {

bool GenericStringEnum::SerializeProperty(const GenericMember<GenericStringEnum>& member, String& out) {
  return SerializeEnumProperty(member, out);
}

bool GenericStringEnum::DeserializeProperty(GenericMember<GenericStringEnum>& member, const String& text) {
  return DeserializeEnumProperty(member, text.c_str());
}

bool DynamicStringEnum::SerializeProperty(const GenericMember<DynamicStringEnum>& member, String& out) {
  return SerializeEnumProperty(member, out);
}

bool DynamicStringEnum::DeserializeProperty(GenericMember<DynamicStringEnum>& member, const String& text) {
  return DeserializeEnumProperty(member, text.c_str());
}

}  // namespace Arvenne::Core
