// The XML form of descriptions. This file is the descriptions' one adapter
// over the two XML libraries: TinyXML writes (and reads), rapidxml reads.
// Both readers accept the same documents.
#define RAPIDXML_NO_EXCEPTIONS
#include <rapidxml/rapidxml.hpp>
#include <tinyxml.h>

#include <algorithm>

#include "engine/core/result.h"
#include "engine/core/string_functions.h"
#include "engine/reflection/member_registry_desc.h"
#include "engine/reflection/member_registry_serializer.h"

namespace Arvenne::Core {

namespace {

using Desc = MemberRegistryDesc;
using RapidNode = Desc::RapidNode;

// What both libraries' elements are asked for, so one reading routine serves
// both.
const char* Attribute(const TiXmlElement* element, const char* name) { return element->Attribute(name); }
const char* Attribute(const RapidNode* node, const char* name) {
  const rapidxml::xml_attribute<char>* attribute = node->first_attribute(name);
  return attribute != nullptr ? attribute->value() : nullptr;
}
const TiXmlElement* FirstChild(const TiXmlElement* element, const char* name) {
  return element->FirstChildElement(name);
}
const RapidNode* FirstChild(const RapidNode* node, const char* name) {
  for (const RapidNode* child = node->first_node(name); child != nullptr; child = child->next_sibling(name))
    if (child->type() == rapidxml::node_element) return child;
  return nullptr;
}
const TiXmlElement* NextSibling(const TiXmlElement* element, const char* name) {
  return element->NextSiblingElement(name);
}
const RapidNode* NextSibling(const RapidNode* node, const char* name) {
  for (const RapidNode* sibling = node->next_sibling(name); sibling != nullptr; sibling = sibling->next_sibling(name))
    if (sibling->type() == rapidxml::node_element) return sibling;
  return nullptr;
}
const TiXmlElement* FirstChildOf(const TiXmlNode* node, const char* name) { return node->FirstChildElement(name); }
const RapidNode* FirstChildOf(const RapidNode* node, const char* name) { return FirstChild(node, name); }

String AttributeText(const char* text) { return String(text != nullptr ? text : ""); }

StringId ReadName(const char* text) { return StringId(text != nullptr ? text : ""); }

// The kind a "type" attribute names; 0 for an unknown text.
uint32_t PropertyKind(const char* type) {
  if (type == nullptr || StrICmp(type, Desc::S_XML_MEMBER_PROPERTY_TYPE_GENERIC) == 0)
    return Desc::Property::PT_Generic;
  if (StrICmp(type, Desc::S_XML_MEMBER_PROPERTY_TYPE_REGISTRY) == 0) return Desc::Property::PT_Registry;
  if (StrICmp(type, Desc::S_XML_MEMBER_PROPERTY_TYPE_MULTI_REGISTRY) == 0) return Desc::Property::PT_MultiRegistry;
  return 0;
}

template <class Node>
int ReadDescription(Desc& desc, const Node* node) {
  for (const auto* element = FirstChildOf(node, Desc::S_XML_MEMBER_PROPERTY_NODE); element != nullptr;
       element = NextSibling(element, Desc::S_XML_MEMBER_PROPERTY_NODE)) {
    const uint32_t kind = PropertyKind(Attribute(element, Desc::S_XML_MEMBER_PROPERTY_TYPE_ATTRIBUTE));
    if (kind == 0) continue;
    const StringId name = ReadName(Attribute(element, Desc::S_XML_MEMBER_PROPERTY_NAME_ATTRIBUTE));
    Desc::Property* property = desc.GetOrCreatePropertyType(name, static_cast<Desc::Property::PropertyType>(kind));
    if (property != nullptr) property->DeserializeFromXml(element);
  }
  for (const auto* element = FirstChildOf(node, Desc::S_XML_DYNAMIC_MEMBER_PROPERTY_NODE); element != nullptr;
       element = NextSibling(element, Desc::S_XML_DYNAMIC_MEMBER_PROPERTY_NODE)) {
    const StringId name = ReadName(Attribute(element, Desc::S_XML_MEMBER_PROPERTY_NAME_ATTRIBUTE));
    desc.GetOrCreateDynamicPropertyType(name)->DeserializeFromXml(element);
  }
  return c_iResultOk;
}

template <class Element>
bool ReadGeneric(Desc::GenericProperty& property, const Element* element) {
  property.name = ReadName(Attribute(element, Desc::S_XML_MEMBER_PROPERTY_NAME_ATTRIBUTE));
  property.value = AttributeText(Attribute(element, Desc::S_XML_MEMBER_PROPERTY_VALUE_ATTRIBUTE));
  return true;
}

template <class Element>
bool ReadRegistry(Desc::MemberRegistryProperty& property, const Element* element) {
  property.name = ReadName(Attribute(element, Desc::S_XML_MEMBER_PROPERTY_NAME_ATTRIBUTE));
  if (property.desc == nullptr) property.desc = MemberRegistryDescFactory::MakeMemberRegistryDesc();
  const auto* child = FirstChild(element, Desc::S_XML_MEMBER_PROPERTY_LIST_NODE);
  return child == nullptr || property.desc->DeserializeFromXml(child) == c_iResultOk;
}

template <class Element>
bool ReadMulti(Desc::MultiMemberRegistryProperty& property, const Element* element) {
  property.name = ReadName(Attribute(element, Desc::S_XML_MEMBER_PROPERTY_NAME_ATTRIBUTE));
  bool ok = true;
  for (const auto* child = FirstChild(element, Desc::S_XML_MEMBER_PROPERTY_LIST_NODE); child != nullptr;
       child = NextSibling(child, Desc::S_XML_MEMBER_PROPERTY_LIST_NODE)) {
    Desc* desc = MemberRegistryDescFactory::MakeMemberRegistryDesc();
    property.descs.push_back(desc);
    ok = desc->DeserializeFromXml(child) == c_iResultOk && ok;
  }
  return ok;
}

template <class Element>
bool ReadDynamic(Desc::DynamicProperty& property, const Element* element) {
  property.name = ReadName(Attribute(element, Desc::S_XML_MEMBER_PROPERTY_NAME_ATTRIBUTE));
  property.type = Variant::StringToType(AttributeText(Attribute(element, Desc::S_XML_MEMBER_PROPERTY_TYPE_ATTRIBUTE)));
  property.value = AttributeText(Attribute(element, Desc::S_XML_MEMBER_PROPERTY_VALUE_ATTRIBUTE));
  return true;
}

TiXmlElement* NewElement(const char* name) { return new TiXmlElement(name); }

TiXmlElement* NewPropertyElement(const Desc::AbstractProperty& property, const char* node, const char* type) {
  TiXmlElement* element = NewElement(node);
  element->SetAttribute(Desc::S_XML_MEMBER_PROPERTY_NAME_ATTRIBUTE, property.name.c_str() ? property.name.c_str() : "");
  if (type != nullptr) element->SetAttribute(Desc::S_XML_MEMBER_PROPERTY_TYPE_ATTRIBUTE, type);
  return element;
}

// A nested description as a new "props" element, or null when writing failed.
TiXmlElement* NestedElement(const Desc& desc) {
  TiXmlElement* element = nullptr;
  if (desc.SerializeToXml(&element) != c_iResultOk) {
    delete element;
    return nullptr;
  }
  return element;
}

}  // namespace

// ---- reading -----------------------------------------------------------------

bool Desc::GenericProperty::DeserializeFromXml(const RapidNode* node) { return node != nullptr && ReadGeneric(*this, node); }
bool Desc::GenericProperty::DeserializeFromXml(const TiXmlElement* element) {
  return element != nullptr && ReadGeneric(*this, element);
}
bool Desc::MemberRegistryProperty::DeserializeFromXml(const RapidNode* node) {
  return node != nullptr && ReadRegistry(*this, node);
}
bool Desc::MemberRegistryProperty::DeserializeFromXml(const TiXmlElement* element) {
  return element != nullptr && ReadRegistry(*this, element);
}
bool Desc::MultiMemberRegistryProperty::DeserializeFromXml(const RapidNode* node) {
  return node != nullptr && ReadMulti(*this, node);
}
bool Desc::MultiMemberRegistryProperty::DeserializeFromXml(const TiXmlElement* element) {
  return element != nullptr && ReadMulti(*this, element);
}
bool Desc::DynamicProperty::DeserializeFromXml(const RapidNode* node) { return node != nullptr && ReadDynamic(*this, node); }
bool Desc::DynamicProperty::DeserializeFromXml(const TiXmlElement* element) {
  return element != nullptr && ReadDynamic(*this, element);
}

int Desc::DeserializeFromXml(const TiXmlNode* node) {
  if (node == nullptr) return c_iResultNullArgument;
  return ReadDescription(*this, node);
}

int Desc::DeserializeFromXml(const RapidNode* node) {
  if (node == nullptr) return c_iResultNullArgument;
  return ReadDescription(*this, node);
}

// ---- writing -----------------------------------------------------------------

TiXmlElement* Desc::GenericProperty::SerializeToXml() const {
  TiXmlElement* element = NewPropertyElement(*this, S_XML_MEMBER_PROPERTY_NODE, nullptr);
  element->SetAttribute(S_XML_MEMBER_PROPERTY_VALUE_ATTRIBUTE, value.c_str());
  return element;
}

TiXmlElement* Desc::MemberRegistryProperty::SerializeToXml() const {
  TiXmlElement* element = NewPropertyElement(*this, S_XML_MEMBER_PROPERTY_NODE, S_XML_MEMBER_PROPERTY_TYPE_REGISTRY);
  if (desc != nullptr) {
    TiXmlElement* nested = NestedElement(*desc);
    if (nested == nullptr) {
      delete element;
      return nullptr;
    }
    element->LinkEndChild(nested);
  }
  return element;
}

TiXmlElement* Desc::MultiMemberRegistryProperty::SerializeToXml() const {
  TiXmlElement* element =
      NewPropertyElement(*this, S_XML_MEMBER_PROPERTY_NODE, S_XML_MEMBER_PROPERTY_TYPE_MULTI_REGISTRY);
  for (const MemberRegistryDesc* desc : descs) {
    // An empty slot still keeps its position in the list.
    TiXmlElement* nested = desc != nullptr ? NestedElement(*desc) : NewElement(S_XML_MEMBER_PROPERTY_LIST_NODE);
    if (nested == nullptr) {
      delete element;
      return nullptr;
    }
    element->LinkEndChild(nested);
  }
  return element;
}

TiXmlElement* Desc::DynamicProperty::SerializeToXml() const {
  TiXmlElement* element = NewPropertyElement(*this, S_XML_DYNAMIC_MEMBER_PROPERTY_NODE, Variant::TypeToString(type));
  element->SetAttribute(S_XML_MEMBER_PROPERTY_VALUE_ATTRIBUTE, value.c_str());
  return element;
}

int Desc::SerializeToXml(TiXmlElement** element) const {
  if (element == nullptr) return c_iResultNullArgument;
  if (*element == nullptr) *element = NewElement(S_XML_MEMBER_PROPERTY_LIST_NODE);
  (*element)->Clear();
  Array<const AbstractProperty*> sorted;
  sorted.reserve(m_properties.size());
  for (const Property* property : m_properties) sorted.push_back(property);
  std::stable_sort(sorted.begin(), sorted.end(), AbstractProperty::LessThanPredicate);
  Array<const AbstractProperty*> dynamics;
  dynamics.reserve(m_dynamicProperties.size());
  for (const DynamicProperty* property : m_dynamicProperties) dynamics.push_back(property);
  std::stable_sort(dynamics.begin(), dynamics.end(), AbstractProperty::LessThanPredicate);
  for (const Array<const AbstractProperty*>* list : {&sorted, &dynamics}) {
    for (const AbstractProperty* property : *list) {
      TiXmlElement* child = property->SerializeToXml();
      if (child == nullptr) return c_iResultFail;
      (*element)->LinkEndChild(child);
    }
  }
  return c_iResultOk;
}

// ---- objects to and from XML -------------------------------------------------

int MemberRegistrySerializer::SerializeProperties(SerializationContext& context, const MemberRegistry* object,
                                                  TiXmlNode* parent) {
  if (parent == nullptr) return Desc::c_iResultNullArgument;
  MemberRegistryDesc desc;
  Serialize(context, object, desc, nullptr);
  TiXmlElement* element = nullptr;
  const int result = desc.SerializeToXml(&element);
  if (result != c_iResultOk) {
    delete element;
    return result;
  }
  parent->LinkEndChild(element);
  return c_iResultOk;
}

int MemberRegistrySerializer::DeserializeProperties(SerializationContext& context, MemberRegistry* object,
                                                    TiXmlNode* parent) {
  if (parent == nullptr) return Desc::c_iResultNullArgument;
  const TiXmlElement* element = parent->FirstChildElement(Desc::S_XML_MEMBER_PROPERTY_LIST_NODE);
  if (element == nullptr) return Desc::c_iResultNullArgument;
  MemberRegistryDesc desc;
  const int result = desc.DeserializeFromXml(element);
  if (result == c_iResultOk) Deserialize(context, object, &desc);
  return result;
}

}  // namespace Arvenne::Core
