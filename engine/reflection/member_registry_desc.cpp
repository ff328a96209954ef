#include "engine/reflection/member_registry_desc.h"

#include "engine/core/string_functions.h"

namespace Arvenne::Core {

namespace {

constexpr uint32_t c_uiDescTag = Memory::MakeTag(Memory::OT_CoreLib);

// Position of the pointer searching from the end, or -1.
template <class T>
int FindFromEnd(const Array<T*>& list, const T* item) {
  for (int i = list.size() - 1; i >= 0; --i)
    if (list[i] == item) return i;
  return -1;
}

bool EqualDescs(const MemberRegistryDesc* a, const MemberRegistryDesc* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return *a == *b;
}

}  // namespace

const char* const MemberRegistryDesc::S_XML_MEMBER_PROPERTY_LIST_NODE = "props";
const char* const MemberRegistryDesc::S_XML_MEMBER_PROPERTY_NODE = "prop";
const char* const MemberRegistryDesc::S_XML_DYNAMIC_MEMBER_PROPERTY_NODE = "dynprop";
const char* const MemberRegistryDesc::S_XML_MEMBER_PROPERTY_NAME_ATTRIBUTE = "name";
const char* const MemberRegistryDesc::S_XML_MEMBER_PROPERTY_VALUE_ATTRIBUTE = "value";
const char* const MemberRegistryDesc::S_XML_MEMBER_PROPERTY_TYPE_ATTRIBUTE = "type";
const char* const MemberRegistryDesc::S_XML_MEMBER_PROPERTY_TYPE_GENERIC = "generic";
const char* const MemberRegistryDesc::S_XML_MEMBER_PROPERTY_TYPE_REGISTRY = "registry";
const char* const MemberRegistryDesc::S_XML_MEMBER_PROPERTY_TYPE_MULTI_REGISTRY = "multiregistry";

bool MemberRegistryDesc::AbstractProperty::LessThanPredicate(const AbstractProperty* a, const AbstractProperty* b) {
  return StrICmp(a->name.c_str() ? a->name.c_str() : "", b->name.c_str() ? b->name.c_str() : "") < 0;
}

// ---- properties --------------------------------------------------------------

bool MemberRegistryDesc::Property::Equals(const Property& other) const {
  if (type != other.type) return false;
  switch (type) {
    case PT_Generic:
      return static_cast<const GenericProperty&>(*this).value == static_cast<const GenericProperty&>(other).value;
    case PT_Registry:
      return EqualDescs(static_cast<const MemberRegistryProperty&>(*this).desc,
                        static_cast<const MemberRegistryProperty&>(other).desc);
    case PT_MultiRegistry: {
      const auto& mine = static_cast<const MultiMemberRegistryProperty&>(*this).descs;
      const auto& theirs = static_cast<const MultiMemberRegistryProperty&>(other).descs;
      if (mine.size() != theirs.size()) return false;
      for (int i = 0; i < mine.size(); ++i)
        if (!EqualDescs(mine[i], theirs[i])) return false;
      return true;
    }
  }
  return false;
}

int MemberRegistryDesc::Property::Compare(Property* const* a, Property* const* b) {
  if ((*a)->type < (*b)->type) return -1;
  return (*a)->type > (*b)->type ? 1 : 0;
}

MemberRegistryDesc::GenericProperty* MemberRegistryDesc::GenericProperty::Clone() const {
  GenericProperty* clone = QV_NEW(c_uiDescTag) GenericProperty(name);
  clone->value = value;
  return clone;
}

MemberRegistryDesc::AbstractProperty& MemberRegistryDesc::GenericProperty::Assign(const AbstractProperty& other) {
  name = other.name;
  if (const auto* generic = dynamic_cast<const GenericProperty*>(&other)) value = generic->value;
  return *this;
}

MemberRegistryDesc::MemberRegistryProperty::~MemberRegistryProperty() { delete desc; }

MemberRegistryDesc::MemberRegistryProperty* MemberRegistryDesc::MemberRegistryProperty::Clone() const {
  MemberRegistryProperty* clone = QV_NEW(c_uiDescTag) MemberRegistryProperty(name);
  clone->desc = desc != nullptr ? desc->Clone() : nullptr;
  return clone;
}

MemberRegistryDesc::AbstractProperty& MemberRegistryDesc::MemberRegistryProperty::Assign(
    const AbstractProperty& other) {
  name = other.name;
  if (const auto* registry = dynamic_cast<const MemberRegistryProperty*>(&other)) {
    if (registry == this) return *this;
    delete desc;
    desc = registry->desc != nullptr ? registry->desc->Clone() : nullptr;
  }
  return *this;
}

MemberRegistryDesc::MultiMemberRegistryProperty::~MultiMemberRegistryProperty() {
  ClearDescs();
  descs.Free();
}

void MemberRegistryDesc::MultiMemberRegistryProperty::ClearDescs() {
  for (MemberRegistryDesc* desc : descs) delete desc;
  descs.clear();
}

MemberRegistryDesc::MultiMemberRegistryProperty* MemberRegistryDesc::MultiMemberRegistryProperty::Clone() const {
  MultiMemberRegistryProperty* clone = QV_NEW(c_uiDescTag) MultiMemberRegistryProperty(name);
  clone->descs.reserve(descs.size());
  for (const MemberRegistryDesc* desc : descs) clone->descs.push_back(desc != nullptr ? desc->Clone() : nullptr);
  return clone;
}

MemberRegistryDesc::AbstractProperty& MemberRegistryDesc::MultiMemberRegistryProperty::Assign(
    const AbstractProperty& other) {
  name = other.name;
  if (const auto* multi = dynamic_cast<const MultiMemberRegistryProperty*>(&other)) {
    if (multi == this) return *this;
    ClearDescs();
    for (const MemberRegistryDesc* desc : multi->descs) descs.push_back(desc != nullptr ? desc->Clone() : nullptr);
  }
  return *this;
}

MemberRegistryDesc::DynamicProperty* MemberRegistryDesc::DynamicProperty::Clone() const {
  DynamicProperty* clone = QV_NEW(c_uiDescTag) DynamicProperty(name);
  clone->type = type;
  clone->value = value;
  return clone;
}

MemberRegistryDesc::AbstractProperty& MemberRegistryDesc::DynamicProperty::Assign(const AbstractProperty& other) {
  name = other.name;
  if (const auto* dynamic = dynamic_cast<const DynamicProperty*>(&other)) {
    type = dynamic->type;
    value = dynamic->value;
  }
  return *this;
}

// ---- the description ---------------------------------------------------------

MemberRegistryDesc::~MemberRegistryDesc() {
  for (Property* property : m_properties) delete property;
  for (DynamicProperty* property : m_dynamicProperties) delete property;
  m_properties.Free();
  m_dynamicProperties.Free();
}

MemberRegistryDesc* MemberRegistryDesc::Clone() const {
  MemberRegistryDesc* clone = QV_NEW(c_uiDescTag) MemberRegistryDesc();
  clone->m_properties.reserve(m_properties.size());
  for (const Property* property : m_properties) clone->m_properties.push_back(property->Clone());
  clone->m_dynamicProperties.reserve(m_dynamicProperties.size());
  for (const DynamicProperty* property : m_dynamicProperties)
    clone->m_dynamicProperties.push_back(property->Clone());
  return clone;
}

void MemberRegistryDesc::AddProperty(const Property& property) {
  if (GetProperty(property.name) == nullptr) m_properties.push_back(property.Clone());
}

void MemberRegistryDesc::AddOrReplaceProperty(const Property& property) {
  if (Property* existing = GetProperty(property.name))
    existing->Assign(property);
  else
    m_properties.push_back(property.Clone());
}

void MemberRegistryDesc::AddDynamicProperty(const DynamicProperty& property) {
  if (GetDynamicProperty(property.name) == nullptr) m_dynamicProperties.push_back(property.Clone());
}

void MemberRegistryDesc::AddOrReplaceDynamicProperty(const DynamicProperty& property) {
  if (DynamicProperty* existing = GetDynamicProperty(property.name))
    existing->Assign(property);
  else
    m_dynamicProperties.push_back(property.Clone());
}

MemberRegistryDesc::Property* MemberRegistryDesc::GetProperty(StringId name) const {
  for (Property* property : m_properties)
    if (property->name == name) return property;
  return nullptr;
}

MemberRegistryDesc::DynamicProperty* MemberRegistryDesc::GetDynamicProperty(StringId name) const {
  for (DynamicProperty* property : m_dynamicProperties)
    if (property->name == name) return property;
  return nullptr;
}

MemberRegistryDesc::Property* MemberRegistryDesc::GetOrCreatePropertyType(StringId name,
                                                                          Property::PropertyType type) {
  if (Property* existing = GetProperty(name)) return existing;
  Property* property = MemberRegistryDescFactory::MakeProperty(type, name);
  if (property != nullptr) m_properties.push_back(property);
  return property;
}

MemberRegistryDesc::DynamicProperty* MemberRegistryDesc::GetOrCreateDynamicPropertyType(StringId name) {
  if (DynamicProperty* existing = GetDynamicProperty(name)) return existing;
  DynamicProperty* property = MemberRegistryDescFactory::MakeDynamicProperty(name);
  m_dynamicProperties.push_back(property);
  return property;
}

void MemberRegistryDesc::RemoveProperty(Property* property) {
  const int index = FindFromEnd(m_properties, property);
  if (index >= 0) m_properties.RemoveAt(index);
  delete property;
}

void MemberRegistryDesc::RemoveDynamicProperty(DynamicProperty* property) {
  const int index = FindFromEnd(m_dynamicProperties, property);
  if (index >= 0) m_dynamicProperties.RemoveAt(index);
  delete property;
}

bool MemberRegistryDesc::operator==(const MemberRegistryDesc& other) const {
  for (const Property* property : m_properties) {
    const Property* theirs = other.GetProperty(property->name);
    if (theirs == nullptr || !property->Equals(*theirs)) return false;
  }
  for (const DynamicProperty* property : m_dynamicProperties) {
    const DynamicProperty* theirs = other.GetDynamicProperty(property->name);
    if (theirs == nullptr || !property->Equals(*theirs)) return false;
  }
  return true;
}

// ---- factory -----------------------------------------------------------------

MemberRegistryDesc::Property* MemberRegistryDescFactory::MakeProperty(
    MemberRegistryDesc::Property::PropertyType type, StringId name) {
  switch (type) {
    case MemberRegistryDesc::Property::PT_Generic:
      return QV_NEW(c_uiDescTag) MemberRegistryDesc::GenericProperty(name);
    case MemberRegistryDesc::Property::PT_Registry:
      return QV_NEW(c_uiDescTag) MemberRegistryDesc::MemberRegistryProperty(name);
    case MemberRegistryDesc::Property::PT_MultiRegistry:
      return QV_NEW(c_uiDescTag) MemberRegistryDesc::MultiMemberRegistryProperty(name);
  }
  return nullptr;
}

MemberRegistryDesc::DynamicProperty* MemberRegistryDescFactory::MakeDynamicProperty(StringId name) {
  return QV_NEW(c_uiDescTag) MemberRegistryDesc::DynamicProperty(name);
}

MemberRegistryDesc* MemberRegistryDescFactory::MakeMemberRegistryDesc() {
  return QV_NEW(c_uiDescTag) MemberRegistryDesc();
}

}  // namespace Arvenne::Core
