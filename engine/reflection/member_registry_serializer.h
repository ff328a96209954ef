// Turns reflected objects into descriptions and back. Serialising against a
// reference description stores only the values that differ from it (and
// removes entries whose value went back to the reference), so level and
// archetype files hold differences from the class defaults. Reading applies
// the description's properties in their order; properties whose names no
// member has are ignored, and members without a property keep their values.
#pragma once

#include "engine/reflection/member_registry.h"
#include "engine/reflection/member_registry_desc.h"

class TiXmlNode;

namespace Arvenne::Core {

class MemberRegistrySerializer {
 public:
  static constexpr int c_iResultUnknownProperty = 0x10022;

  // Nothing happens for a null object. 0.
  static int Serialize(SerializationContext& context, const MemberRegistry* object, MemberRegistryDesc& out,
                       const MemberRegistryDesc* reference);
  // Nothing happens for a null object or description. 0.
  static int Deserialize(SerializationContext& context, MemberRegistry* object, const MemberRegistryDesc* desc);

  // Fills `out` from the member according to out->type; 0x10003 for a null
  // object or property.
  static int SerializeProperty(SerializationContext& context, const MemberRegistry* object,
                               MemberTraitsInterface* traits, MemberRegistryDesc::Property* out);
  // A new property of the member's kind, or null.
  static MemberRegistryDesc::Property* SerializeProperty(SerializationContext& context, AbstractMember& member);
  // One member against the reference's property: the entry in `out` is
  // added, replaced or removed.
  static int SerializeProperty(SerializationContext& context, const MemberRegistry* object,
                               MemberTraitsInterface* traits, MemberRegistryDesc::GenericProperty* existing,
                               MemberRegistryDesc* out, const MemberRegistryDesc::GenericProperty* reference);
  static int SerializeProperty(SerializationContext& context, const MemberRegistry* object,
                               MemberTraitsInterface* traits, MemberRegistryDesc::MemberRegistryProperty* existing,
                               MemberRegistryDesc* out, const MemberRegistryDesc::MemberRegistryProperty* reference);
  static int SerializeProperty(SerializationContext& context, const MemberRegistry* object,
                               MemberTraitsInterface* traits, MemberRegistryDesc::MultiMemberRegistryProperty* existing,
                               MemberRegistryDesc* out,
                               const MemberRegistryDesc::MultiMemberRegistryProperty* reference);

  // 0x10003 for a null property; 0 (nothing changes) for a missing member
  // or a member that is not serialised unless forced; 0x10022 for an
  // unknown property kind.
  static int DeserializeProperty(SerializationContext& context, AbstractMember& member,
                                 const MemberRegistryDesc::Property* property, bool force);
  static int DeserializeProperty(SerializationContext& context, MemberRegistry* object,
                                 const MemberRegistryDesc::Property* property, bool force);

  // The object as a new "props" element appended to `parent` / read from
  // the first "props" child of `parent`. 0x10003 for a null parent or no
  // such child.
  static int SerializeProperties(SerializationContext& context, const MemberRegistry* object, TiXmlNode* parent);
  static int DeserializeProperties(SerializationContext& context, MemberRegistry* object, TiXmlNode* parent);
};

}  // namespace Arvenne::Core
