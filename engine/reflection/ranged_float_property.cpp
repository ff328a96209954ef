// The property forms of the ranged floats: a member of either type is read
// and written through its accessors in the value's own text form.
#include "engine/core/ranged_float.h"
#include "engine/reflection/member_registry.h"

namespace Arvenne::Core {

namespace {

template <class T>
bool WriteMember(const GenericMember<T>& member, String& text) {
  return T::Serialize(member.GetValue(), text);
}

// Read into a fresh value so that a failed reading stores nothing and sends
// no change notification.
template <class T>
bool ReadMember(GenericMember<T>& member, const String& text) {
  T value;
  if (!T::Deserialize(value, text)) return false;
  member.SetValue(value);
  return true;
}

}  // namespace

bool RangedFloat::SerializeProperty(const GenericMember<RangedFloat>& member, Basic_string<char>& text) {
  return WriteMember(member, text);
}

bool RangedFloat::DeserializeProperty(GenericMember<RangedFloat>& member, const Basic_string<char>& text) {
  return ReadMember(member, text);
}

bool RelativeRangedFloat::SerializeProperty(const GenericMember<RelativeRangedFloat>& member,
                                            Basic_string<char>& text) {
  return WriteMember(member, text);
}

bool RelativeRangedFloat::DeserializeProperty(GenericMember<RelativeRangedFloat>& member,
                                              const Basic_string<char>& text) {
  return ReadMember(member, text);
}

}  // namespace Arvenne::Core
