#include "engine/reflection/member_registry_serializer.h"

#include "engine/core/result.h"

namespace Arvenne::Core {

namespace {

using Desc = MemberRegistryDesc;

uint32_t HolderId() { return TypeInfoTraits<MemberRegistryHolder>::GetTypeInfo()->GetTypeId(); }
uint32_t ArrayId() { return TypeInfoTraits<MemberRegistryArray>::GetTypeInfo()->GetTypeId(); }

Desc::Property::PropertyType KindOf(const MemberTraitsInterface* traits) {
  const TYPE_INFO* type = traits->GetTypeInfo();
  if (type->GetTypeId() == ArrayId()) return Desc::Property::PT_MultiRegistry;
  if (type->IsKindOf(HolderId())) return Desc::Property::PT_Registry;
  return Desc::Property::PT_Generic;
}

// One member against the reference: the entry in `out` is added, replaced
// or removed so that `out` holds the member only when it differs.
int MergeProperty(SerializationContext& context, const MemberRegistry* object, MemberTraitsInterface* traits,
                  Desc::Property* existing, Desc* out, const Desc::Property* reference,
                  Desc::Property::PropertyType kind) {
  if (object == nullptr || traits == nullptr || out == nullptr) return Desc::c_iResultNullArgument;
  Desc::Property* current = MemberRegistryDescFactory::MakeProperty(kind, traits->name);
  const int result = MemberRegistrySerializer::SerializeProperty(context, object, traits, current);
  if (result == c_iResultOk) {
    const bool backToReference = reference != nullptr && reference->Equals(*current);
    if (existing != nullptr) {
      if (backToReference)
        out->RemoveProperty(existing);
      else
        existing->Assign(*current);
    } else if (!backToReference) {
      out->AddProperty(*current);
    }
  }
  MemberRegistryDescFactory::FreeProperty(current);
  return result;
}

}  // namespace

int MemberRegistrySerializer::Serialize(SerializationContext& context, const MemberRegistry* object, Desc& out,
                                        const Desc* reference) {
  if (object == nullptr) return c_iResultOk;
  for (MemberIterator it = object->GetIterator(); it.IsValid(); ++it) {
    MemberTraitsInterface* traits = *it;
    Desc::Property* existing = out.GetProperty(traits->name);
    if ((traits->flags & MF_NoSerialize) != 0) {
      if (existing != nullptr) out.RemoveProperty(existing);
      continue;
    }
    const Desc::Property* ref = reference != nullptr ? reference->GetProperty(traits->name) : nullptr;
    MergeProperty(context, object, traits, existing, &out, ref, KindOf(traits));
  }
  Array<StringId> names;
  object->GetDynamicMembers(&names);
  for (const StringId& name : names) {
    const Variant value = object->GetDynamicMemberValue(name);
    if (value.GetType() == Variant::VT_Null || out.GetDynamicProperty(name) != nullptr) continue;
    Desc::DynamicProperty property(name);
    property.type = value.GetType();
    property.value = value.ToString();
    out.AddDynamicProperty(property);
  }
  return c_iResultOk;
}

int MemberRegistrySerializer::SerializeProperty(SerializationContext& context, const MemberRegistry* object,
                                                MemberTraitsInterface* traits, Desc::Property* out) {
  if (object == nullptr || traits == nullptr || out == nullptr) return Desc::c_iResultNullArgument;
  switch (out->type) {
    case Desc::Property::PT_Generic:
      traits->ToString(context, object, &static_cast<Desc::GenericProperty*>(out)->value);
      return c_iResultOk;
    case Desc::Property::PT_Registry: {
      if (traits->GetTypeInfo()->GetTypeId() != HolderId()) return c_iResultOk;
      auto* property = static_cast<Desc::MemberRegistryProperty*>(out);
      MemberRegistryHolder holder;
      traits->GetValue(&holder, object);
      MemberRegistryDescFactory::FreeMemberRegistryDesc(property->desc);
      property->desc = MemberRegistryDescFactory::MakeMemberRegistryDesc();
      if (holder.Get() != nullptr) Serialize(context, holder.Get(), *property->desc, nullptr);
      return c_iResultOk;
    }
    case Desc::Property::PT_MultiRegistry: {
      if (traits->GetTypeInfo()->GetTypeId() != ArrayId()) return c_iResultOk;
      auto* property = static_cast<Desc::MultiMemberRegistryProperty*>(out);
      MemberRegistryArray copy;
      const MemberRegistryArray* array = GetRegistryArray(traits, object, copy);
      property->ClearDescs();
      property->descs.reserve(array->size());
      for (const MemberRegistryArray::Element& element : *array) {
        Desc* desc = MemberRegistryDescFactory::MakeMemberRegistryDesc();
        Serialize(context, element.Get(), *desc, nullptr);
        property->descs.push_back(desc);
      }
      return c_iResultOk;
    }
  }
  return c_iResultUnknownProperty;
}

Desc::Property* MemberRegistrySerializer::SerializeProperty(SerializationContext& context, AbstractMember& member) {
  if (!member.IsValid()) return nullptr;
  Desc::Property* property = MemberRegistryDescFactory::MakeProperty(KindOf(member.traits), member.traits->name);
  if (SerializeProperty(context, member.registry, member.traits, property) != c_iResultOk) {
    MemberRegistryDescFactory::FreeProperty(property);
    return nullptr;
  }
  return property;
}

int MemberRegistrySerializer::SerializeProperty(SerializationContext& context, const MemberRegistry* object,
                                                MemberTraitsInterface* traits, Desc::GenericProperty* existing,
                                                Desc* out, const Desc::GenericProperty* reference) {
  return MergeProperty(context, object, traits, existing, out, reference, Desc::Property::PT_Generic);
}

int MemberRegistrySerializer::SerializeProperty(SerializationContext& context, const MemberRegistry* object,
                                                MemberTraitsInterface* traits, Desc::MemberRegistryProperty* existing,
                                                Desc* out, const Desc::MemberRegistryProperty* reference) {
  return MergeProperty(context, object, traits, existing, out, reference, Desc::Property::PT_Registry);
}

int MemberRegistrySerializer::SerializeProperty(SerializationContext& context, const MemberRegistry* object,
                                                MemberTraitsInterface* traits,
                                                Desc::MultiMemberRegistryProperty* existing, Desc* out,
                                                const Desc::MultiMemberRegistryProperty* reference) {
  return MergeProperty(context, object, traits, existing, out, reference, Desc::Property::PT_MultiRegistry);
}

int MemberRegistrySerializer::Deserialize(SerializationContext& context, MemberRegistry* object, const Desc* desc) {
  if (object == nullptr || desc == nullptr) return c_iResultOk;
  for (const Desc::Property* property : desc->GetProperties()) {
    AbstractMember member = object->GetAbstractMember(property->name);
    DeserializeProperty(context, member, property, false);
  }
  for (const Desc::DynamicProperty* property : desc->GetDynamicProperties()) {
    Variant value;
    if (value.FromString(property->type, property->value, context))
      object->SetDynamicMemberValue(property->name, value);
  }
  return c_iResultOk;
}

int MemberRegistrySerializer::DeserializeProperty(SerializationContext& context, AbstractMember& member,
                                                  const Desc::Property* property, bool force) {
  if (property == nullptr) return Desc::c_iResultNullArgument;
  if (!member.IsValid()) return c_iResultOk;
  MemberTraitsInterface* traits = member.traits;
  if ((traits->flags & MF_NoSerialize) != 0 && !force) return c_iResultOk;
  const uint32_t typeId = traits->GetTypeInfo()->GetTypeId();
  switch (property->type) {
    case Desc::Property::PT_Generic:
      traits->FromString(context, member.registry, static_cast<const Desc::GenericProperty*>(property)->value);
      return c_iResultOk;
    case Desc::Property::PT_Registry: {
      if (typeId != HolderId()) return c_iResultOk;
      MemberRegistryHolder holder;
      traits->GetValue(&holder, member.registry);
      if (holder.Get() != nullptr)
        Deserialize(context, holder.Get(), static_cast<const Desc::MemberRegistryProperty*>(property)->desc);
      return c_iResultOk;
    }
    case Desc::Property::PT_MultiRegistry: {
      if (typeId != ArrayId()) return c_iResultOk;
      const auto& descs = static_cast<const Desc::MultiMemberRegistryProperty*>(property)->descs;
      // The element count comes from the description itself: one element
      // per nested description actually present.
      auto fill = [&](MemberRegistryArray& array) {
        array.resize(descs.size());
        for (int i = 0; i < array.size() && i < descs.size(); ++i) Deserialize(context, array.at(i).Get(), descs[i]);
      };
      if (auto* array = static_cast<MemberRegistryArray*>(traits->GetValuePtr(member.registry))) {
        fill(*array);
      } else {
        MemberRegistryArray copy;
        traits->GetValue(&copy, member.registry);
        fill(copy);
        traits->SetValue(member.registry, &copy, true);
      }
      return c_iResultOk;
    }
  }
  return c_iResultUnknownProperty;
}

int MemberRegistrySerializer::DeserializeProperty(SerializationContext& context, MemberRegistry* object,
                                                  const Desc::Property* property, bool force) {
  if (object == nullptr || property == nullptr) return Desc::c_iResultNullArgument;
  AbstractMember member = object->GetAbstractMember(property->name);
  return DeserializeProperty(context, member, property, force);
}

}  // namespace Arvenne::Core
