// The stored form of a reflected object: named properties whose values are
// text, nested descriptions for members that hold other registries, and
// dynamic properties that carry a Variant type with their text. Properties
// are matched to members by name only; there is no version, hash or position
// in the format, so a description stays readable as classes gain and lose
// members.
//
// XML form: one "props" element holding "prop" elements (sorted by name
// without regard to case), then "dynprop" elements sorted the same way.
//   <prop name="..." value="..."/>                   generic (no type)
//   <prop name="..." type="registry"><props/></prop> one nested description
//   <prop name="..." type="multiregistry"><props/>... a list of them
//   <dynprop name="..." type="Float" value="..."/>   a dynamic value
// Writing uses TinyXML; reading accepts both TinyXML and rapidxml nodes.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/string.h"
#include "engine/core/string_id.h"
#include "engine/core/variant.h"

class TiXmlElement;
class TiXmlNode;
namespace rapidxml {
template <class Ch>
class xml_node;
}

namespace Arvenne::Core {

class MemberRegistryDesc {
 public:
  static const char* const S_XML_MEMBER_PROPERTY_LIST_NODE;
  static const char* const S_XML_MEMBER_PROPERTY_NODE;
  static const char* const S_XML_DYNAMIC_MEMBER_PROPERTY_NODE;
  static const char* const S_XML_MEMBER_PROPERTY_NAME_ATTRIBUTE;
  static const char* const S_XML_MEMBER_PROPERTY_VALUE_ATTRIBUTE;
  static const char* const S_XML_MEMBER_PROPERTY_TYPE_ATTRIBUTE;
  static const char* const S_XML_MEMBER_PROPERTY_TYPE_GENERIC;
  static const char* const S_XML_MEMBER_PROPERTY_TYPE_REGISTRY;
  static const char* const S_XML_MEMBER_PROPERTY_TYPE_MULTI_REGISTRY;

  static constexpr int c_iResultNullArgument = 0x10003;

  using RapidNode = rapidxml::xml_node<char>;

  class AbstractProperty {
   public:
    AbstractProperty() = default;
    explicit AbstractProperty(StringId propertyName) : name(propertyName) {}
    virtual ~AbstractProperty() = default;

    virtual AbstractProperty* Clone() const = 0;
    virtual AbstractProperty& Assign(const AbstractProperty& other) = 0;
    virtual TiXmlElement* SerializeToXml() const = 0;
    virtual bool DeserializeFromXml(const RapidNode* node) = 0;
    virtual bool DeserializeFromXml(const TiXmlElement* element) = 0;

    // Names without regard to case, a before b.
    static bool LessThanPredicate(const AbstractProperty* a, const AbstractProperty* b);

    StringId name;

   protected:
    AbstractProperty(const AbstractProperty&) = default;
    AbstractProperty& operator=(const AbstractProperty&) = default;
  };

  class Property : public AbstractProperty {
   public:
    enum PropertyType : uint32_t { PT_Generic = 1, PT_Registry = 2, PT_MultiRegistry = 3 };

    Property(PropertyType propertyType, StringId propertyName) : AbstractProperty(propertyName), type(propertyType) {}
    Property* Clone() const override = 0;
    // Same kind and equal values (names are not compared).
    bool Equals(const Property& other) const;
    static int Compare(Property* const* a, Property* const* b);

    PropertyType type;

   protected:
    Property(const Property&) = default;
  };

  class GenericProperty final : public Property {
   public:
    explicit GenericProperty(StringId propertyName = StringId()) : Property(PT_Generic, propertyName) {}
    GenericProperty* Clone() const override;
    AbstractProperty& Assign(const AbstractProperty& other) override;
    TiXmlElement* SerializeToXml() const override;
    bool DeserializeFromXml(const RapidNode* node) override;
    bool DeserializeFromXml(const TiXmlElement* element) override;

    String value;
  };

  class MemberRegistryProperty final : public Property {
   public:
    explicit MemberRegistryProperty(StringId propertyName = StringId()) : Property(PT_Registry, propertyName) {}
    ~MemberRegistryProperty() override;
    MemberRegistryProperty(const MemberRegistryProperty&) = delete;
    MemberRegistryProperty* Clone() const override;
    AbstractProperty& Assign(const AbstractProperty& other) override;
    TiXmlElement* SerializeToXml() const override;
    bool DeserializeFromXml(const RapidNode* node) override;
    bool DeserializeFromXml(const TiXmlElement* element) override;

    MemberRegistryDesc* desc = nullptr;  // owned
  };

  class MultiMemberRegistryProperty final : public Property {
   public:
    explicit MultiMemberRegistryProperty(StringId propertyName = StringId())
        : Property(PT_MultiRegistry, propertyName) {}
    ~MultiMemberRegistryProperty() override;
    MultiMemberRegistryProperty(const MultiMemberRegistryProperty&) = delete;
    MultiMemberRegistryProperty* Clone() const override;
    AbstractProperty& Assign(const AbstractProperty& other) override;
    TiXmlElement* SerializeToXml() const override;
    bool DeserializeFromXml(const RapidNode* node) override;
    bool DeserializeFromXml(const TiXmlElement* element) override;
    void ClearDescs();

    Array<MemberRegistryDesc*> descs;  // owned
  };

  class DynamicProperty final : public AbstractProperty {
   public:
    explicit DynamicProperty(StringId propertyName = StringId()) : AbstractProperty(propertyName) {}
    DynamicProperty* Clone() const override;
    AbstractProperty& Assign(const AbstractProperty& other) override;
    TiXmlElement* SerializeToXml() const override;
    bool DeserializeFromXml(const RapidNode* node) override;
    bool DeserializeFromXml(const TiXmlElement* element) override;
    bool Equals(const DynamicProperty& other) const { return type == other.type && value == other.value; }

    Variant::Type type = Variant::VT_Null;
    String value;
  };

  MemberRegistryDesc() = default;
  virtual ~MemberRegistryDesc();
  MemberRegistryDesc(const MemberRegistryDesc&) = delete;
  MemberRegistryDesc& operator=(const MemberRegistryDesc&) = delete;
  // A deep copy.
  virtual MemberRegistryDesc* Clone() const;

  // Appends a clone unless a property of that name exists.
  void AddProperty(const Property& property);
  // Assigns into the property of that name, else appends a clone.
  void AddOrReplaceProperty(const Property& property);
  void AddDynamicProperty(const DynamicProperty& property);
  void AddOrReplaceDynamicProperty(const DynamicProperty& property);

  // The first property of that name, whatever its kind; null when none.
  Property* GetProperty(StringId name) const;
  DynamicProperty* GetDynamicProperty(StringId name) const;
  // The property of that name (keeping its kind), or a new one of `type`
  // appended; null for an unknown kind.
  Property* GetOrCreatePropertyType(StringId name, Property::PropertyType type);
  DynamicProperty* GetOrCreateDynamicPropertyType(StringId name);
  // Takes the property out of the list (if it is there) and deletes it.
  void RemoveProperty(Property* property);
  void RemoveDynamicProperty(DynamicProperty* property);

  const Array<Property*>& GetProperties() const { return m_properties; }
  const Array<DynamicProperty*>& GetDynamicProperties() const { return m_dynamicProperties; }

  // One-sided: every property of this description has an equal one of the
  // same name and kind in `other`; properties only `other` has are not
  // looked at.
  bool operator==(const MemberRegistryDesc& other) const;
  bool operator!=(const MemberRegistryDesc& other) const { return !(*this == other); }

  // 0x10003 for a null `element`; a null *element gets a new "props"
  // element. The element's children are replaced by the properties.
  int SerializeToXml(TiXmlElement** element) const;
  // Reads the children of a "props" element into this description. 0x10003
  // for a null node.
  int DeserializeFromXml(const TiXmlNode* node);
  int DeserializeFromXml(const RapidNode* node);

 private:
  Array<Property*> m_properties;
  Array<DynamicProperty*> m_dynamicProperties;
};

// Allocation of descriptions and properties through the engine allocator.
class MemberRegistryDescFactory {
 public:
  // Null for an unknown kind.
  static MemberRegistryDesc::Property* MakeProperty(MemberRegistryDesc::Property::PropertyType type, StringId name);
  static MemberRegistryDesc::DynamicProperty* MakeDynamicProperty(StringId name);
  static MemberRegistryDesc* MakeMemberRegistryDesc();
  static void FreeProperty(MemberRegistryDesc::Property* property) { delete property; }
  static void FreeDynamicProperty(MemberRegistryDesc::DynamicProperty* property) { delete property; }
  static void FreeMemberRegistryDesc(MemberRegistryDesc* desc) { delete desc; }
};

}  // namespace Arvenne::Core
