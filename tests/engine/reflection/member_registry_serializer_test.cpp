#include "engine/reflection/member_registry_serializer.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <string>

#include "engine/core/xml_parser.h"
#include "reflected_classes.h"

using namespace ReflectionTest;

namespace {

using Desc = MemberRegistryDesc;

std::string ToText(const TiXmlElement* element) {
  TiXmlPrinter printer;
  printer.SetStreamPrinting();
  element->Accept(&printer);
  return printer.CStr();
}

std::string ToText(const Desc& desc) {
  TiXmlElement* element = nullptr;
  EXPECT_EQ(desc.SerializeToXml(&element), 0);
  std::unique_ptr<TiXmlElement> owned(element);
  return ToText(element);
}

// Reads a "props" document with either XML library.
struct ReadBoth {
  explicit ReadBoth(const char* text) {
    EXPECT_EQ(tiny.ReadFromString(text), 0);
    EXPECT_EQ(tinyDesc.DeserializeFromXml(tiny.GetDocument().FirstChildElement("props")), 0);
    EXPECT_EQ(rapid.ReadFromString(String(text)), 0);
    EXPECT_EQ(rapidDesc.DeserializeFromXml(rapid.SelectNodeByPath("props")), 0);
  }
  XMLParser tiny;
  RapidXMLParser rapid;
  Desc tinyDesc, rapidDesc;
};

Desc::GenericProperty Generic(const char* name, const char* value) {
  Desc::GenericProperty property{StringId(name)};
  property.value = value;
  return property;
}

TEST(MemberRegistryDesc, WritesPropertiesSortedWithoutRegardToCase) {
  Desc desc;
  for (const char* name : {"b", "A", "c"}) desc.AddProperty(Generic(name, name));
  Desc::DynamicProperty dynamic{StringId("Zed")};
  dynamic.type = Variant::VT_Float;
  dynamic.value = "1.5";
  desc.AddDynamicProperty(dynamic);
  dynamic.name = StringId("alpha");
  dynamic.type = Variant::VT_Float2;
  desc.AddDynamicProperty(dynamic);
  EXPECT_EQ(ToText(desc),
            "<props><prop name=\"A\" value=\"A\" /><prop name=\"b\" value=\"b\" /><prop name=\"c\" value=\"c\" />"
            "<dynprop name=\"alpha\" type=\"float2\" value=\"1.5\" />"
            "<dynprop name=\"Zed\" type=\"Float\" value=\"1.5\" /></props>");
  // The description keeps its own order.
  EXPECT_EQ(desc.GetProperties()[0]->name, StringId("b"));

  TiXmlElement* null = nullptr;
  EXPECT_EQ(desc.SerializeToXml(nullptr), 0x10003);
  EXPECT_EQ(desc.DeserializeFromXml(static_cast<const TiXmlNode*>(nullptr)), 0x10003);
  EXPECT_EQ(desc.DeserializeFromXml(static_cast<const Desc::RapidNode*>(nullptr)), 0x10003);
  (void)null;
}

TEST(MemberRegistryDesc, BothReadersAcceptTheSameDocuments) {
  ReadBoth read(
      "<props>"
      "<prop name=\"Plain\" value=\"12\"/>"
      "<prop name=\"NoValue\"/>"
      "<prop name=\"Generic\" type=\"GENERIC\" value=\"g\"/>"
      "<prop name=\"Held\" type=\"REGISTRY\"><props><prop name=\"Value\" value=\"4\"/></props></prop>"
      "<prop name=\"List\" type=\"multiregistry\"><props/><props><prop name=\"Label\" value=\"x\"/></props></prop>"
      "<prop name=\"Odd\" type=\"vector\" value=\"1\"/>"
      "<dynprop name=\"Boost\" type=\"float\" value=\"2.5\"/>"
      "<dynprop name=\"Bad\" type=\"nonsense\" value=\"2.5\"/>"
      "</props>");
  for (const Desc* desc : {&read.tinyDesc, &read.rapidDesc}) {
    ASSERT_EQ(desc->GetProperties().size(), 5);
    EXPECT_EQ(desc->GetProperty(StringId("Odd")), nullptr);  // unknown type: skipped
    const auto* plain = desc->GetProperty(StringId("Plain"));
    ASSERT_EQ(plain->type, Desc::Property::PT_Generic);
    EXPECT_STREQ(static_cast<const Desc::GenericProperty*>(plain)->value.c_str(), "12");
    EXPECT_STREQ(static_cast<const Desc::GenericProperty*>(desc->GetProperty(StringId("NoValue")))->value.c_str(), "");
    const auto* held = desc->GetProperty(StringId("Held"));
    ASSERT_EQ(held->type, Desc::Property::PT_Registry);
    ASSERT_NE(static_cast<const Desc::MemberRegistryProperty*>(held)->desc, nullptr);
    EXPECT_NE(static_cast<const Desc::MemberRegistryProperty*>(held)->desc->GetProperty(StringId("Value")), nullptr);
    const auto* list = desc->GetProperty(StringId("List"));
    ASSERT_EQ(list->type, Desc::Property::PT_MultiRegistry);
    EXPECT_EQ(static_cast<const Desc::MultiMemberRegistryProperty*>(list)->descs.size(), 2);
    ASSERT_EQ(desc->GetDynamicProperties().size(), 2);
    EXPECT_EQ(desc->GetDynamicProperty(StringId("Boost"))->type, Variant::VT_Float);
    EXPECT_EQ(desc->GetDynamicProperty(StringId("Bad"))->type, Variant::VT_Count);
  }
  EXPECT_TRUE(read.tinyDesc == read.rapidDesc);
  EXPECT_TRUE(read.rapidDesc == read.tinyDesc);
  EXPECT_EQ(ToText(read.tinyDesc), ToText(read.rapidDesc));
}

TEST(MemberRegistryDesc, EqualityIsOneSided) {
  Desc small, large;
  small.AddProperty(Generic("Speed", "1"));
  large.AddProperty(Generic("Speed", "1"));
  large.AddProperty(Generic("Grip", "2"));
  EXPECT_TRUE(small == large);
  EXPECT_FALSE(large == small);
  EXPECT_TRUE(large != small);

  auto addList = [](Desc& desc, std::initializer_list<const char*> values) {
    Desc::MultiMemberRegistryProperty list{StringId("List")};
    for (const char* value : values) {
      Desc* element = MemberRegistryDescFactory::MakeMemberRegistryDesc();
      element->AddProperty(Generic("Value", value));
      list.descs.push_back(element);
    }
    desc.AddProperty(list);
  };
  Desc xy, xz, xyCopy;
  addList(xy, {"X", "Y"});
  addList(xz, {"X", "Z"});
  addList(xyCopy, {"X", "Y"});
  EXPECT_FALSE(xy == xz);
  EXPECT_TRUE(xy == xyCopy);
  std::unique_ptr<Desc> clone(xy.Clone());
  EXPECT_TRUE(*clone == xy);
  // Same name, other kind: not equal.
  Desc generic;
  generic.AddProperty(Generic("List", ""));
  EXPECT_FALSE(generic == xy);
}

TEST(MemberRegistryDesc, AddReplaceAndRemove) {
  Desc desc;
  desc.AddProperty(Generic("Speed", "1"));
  desc.AddProperty(Generic("Speed", "2"));
  EXPECT_STREQ(static_cast<Desc::GenericProperty*>(desc.GetProperty(StringId("Speed")))->value.c_str(), "1");
  desc.AddOrReplaceProperty(Generic("Speed", "3"));
  EXPECT_EQ(desc.GetProperties().size(), 1);
  EXPECT_STREQ(static_cast<Desc::GenericProperty*>(desc.GetProperty(StringId("Speed")))->value.c_str(), "3");
  // Creating keeps the kind of an existing property.
  EXPECT_EQ(desc.GetOrCreatePropertyType(StringId("Speed"), Desc::Property::PT_Registry)->type,
            Desc::Property::PT_Generic);
  EXPECT_EQ(desc.GetOrCreatePropertyType(StringId("New"), static_cast<Desc::Property::PropertyType>(9)), nullptr);
  desc.RemoveProperty(desc.GetProperty(StringId("Speed")));
  EXPECT_TRUE(desc.GetProperties().empty());
  desc.RemoveProperty(MemberRegistryDescFactory::MakeProperty(Desc::Property::PT_Generic, StringId("Loose")));
}

class SerializerTest : public testing::Test {
 protected:
  SerializationContext m_Context;
};

TEST_F(SerializerTest, AReferenceLeavesOutUnchangedValues) {
  Derived defaults, object;
  Desc reference;
  ASSERT_EQ(defaults.Serialize(m_Context, reference, nullptr), 0);
  EXPECT_NE(reference.GetProperty(StringId("Speed")), nullptr);
  EXPECT_EQ(reference.GetProperty(StringId("Transient")), nullptr);
  EXPECT_EQ(reference.GetProperty(StringId("Reset")), nullptr);

  object.m_Dynamic["Boost"] = Variant(1.5f);
  Desc out;
  ASSERT_EQ(object.Serialize(m_Context, out, &reference), 0);
  EXPECT_EQ(ToText(out), "<props><dynprop name=\"Boost\" type=\"Float\" value=\"1.500000\" /></props>");

  object.m_fGrip = 0.75f;
  object.Serialize(m_Context, out, &reference);
  ASSERT_EQ(out.GetProperties().size(), 1);
  EXPECT_STREQ(static_cast<Desc::GenericProperty*>(out.GetProperty(StringId("Grip")))->value.c_str(), "0.75");

  // Back to the reference: the entry goes.
  object.m_fGrip = 0.5f;
  object.Serialize(m_Context, out, &reference);
  EXPECT_TRUE(out.GetProperties().empty());
}

TEST_F(SerializerTest, UnserialisedMembersAreRemovedAndIgnored) {
  Base object;
  object.m_iTransient = 3;
  Desc out;
  out.AddProperty(Generic("Transient", "9"));
  object.Serialize(m_Context, out, nullptr);
  EXPECT_EQ(out.GetProperty(StringId("Transient")), nullptr);

  Desc in;
  in.AddProperty(Generic("Transient", "9"));
  in.AddProperty(Generic("Unknown", "9"));
  in.AddProperty(Generic("speed", "9"));  // names match case included
  EXPECT_EQ(object.Deserialize(m_Context, &in), 0);
  EXPECT_EQ(object.m_iTransient, 3);
  EXPECT_EQ(object.m_iSpeed, 1);
  EXPECT_EQ(MemberRegistrySerializer::DeserializeProperty(m_Context, &object, in.GetProperty(StringId("Transient")), true), 0);
  EXPECT_EQ(object.m_iTransient, 9);

  EXPECT_EQ(MemberRegistrySerializer::DeserializeProperty(m_Context, &object, nullptr, false), 0x10003);
  Desc::GenericProperty odd = Generic("Speed", "1");
  odd.type = static_cast<Desc::Property::PropertyType>(7);
  EXPECT_EQ(MemberRegistrySerializer::DeserializeProperty(m_Context, &object, &odd, false), 0x10022);
}

TEST_F(SerializerTest, ObjectsRoundTripThroughXml) {
  // The base's "Speed" is hidden by the derived one of the same name: the
  // description holds one "Speed", the derived member's.
  Derived source;
  source.m_iSpeed = 3;
  source.m_fGrip = 0.125f;
  source.m_bOn = true;
  source.m_Range = RangedFloat(1.5f, 1.0f, 4.0f);
  source.m_iSpeedOverride = 11;
  source.m_sName = "Condition Trigger";
  source.m_Elements.resize(2);
  static_cast<Element*>(source.m_Elements.at(0).Get())->m_sLabel = "first";
  static_cast<Element*>(source.m_Elements.at(1).Get())->m_iValue = 8;
  source.m_Laps.resize(1);
  static_cast<Element*>(source.m_Laps.at(0).Get())->m_iValue = 5;
  source.m_oNested.m_iValue = 6;
  source.m_Dynamic["Boost"] = Variant(2);

  TiXmlElement root("root");
  ASSERT_EQ(MemberRegistrySerializer::SerializeProperties(m_Context, &source, &root), 0);
  const std::string text = ToText(&root);
  EXPECT_NE(text.find("<prop name=\"Elements\" type=\"multiregistry\"><props><prop name=\"Label\" value=\"first\" />"),
            std::string::npos)
      << text;

  for (int reader = 0; reader < 2; ++reader) {
    Derived target;
    target.m_Elements.resize(4);
    if (reader == 0) {
      ASSERT_EQ(MemberRegistrySerializer::DeserializeProperties(m_Context, &target, &root), 0);
    } else {
      RapidXMLParser parser;
      ASSERT_EQ(parser.ReadFromString(String(text.c_str())), 0);
      Desc desc;
      ASSERT_EQ(desc.DeserializeFromXml(parser.SelectNodeByPath("root/props")), 0);
      ASSERT_EQ(target.Deserialize(m_Context, &desc), 0);
    }
    target.m_iSpeed = 3;
    EXPECT_EQ(target.GenerateHash64(m_Context, 0), source.GenerateHash64(m_Context, 0)) << reader;
    EXPECT_EQ(target.m_iSpeedOverride, 11);
    EXPECT_EQ(target.m_Range.GetMax(), 4.0f);
    ASSERT_EQ(target.m_Elements.size(), 2);
    EXPECT_STREQ(static_cast<Element*>(target.m_Elements.at(0).Get())->m_sLabel.c_str(), "first");
    ASSERT_EQ(target.m_Laps.size(), 1);
    EXPECT_EQ(static_cast<Element*>(target.m_Laps.at(0).Get())->m_iValue, 5);
    EXPECT_EQ(target.m_oNested.m_iValue, 6);
    EXPECT_EQ(target.m_Dynamic["Boost"].GetType(), Variant::VT_Integer);
    EXPECT_EQ(target.m_Dynamic["Boost"].GetInt(), 2);
  }

  TiXmlElement empty("empty");
  Derived untouched;
  EXPECT_EQ(MemberRegistrySerializer::DeserializeProperties(m_Context, &untouched, &empty), 0x10003);
  EXPECT_EQ(MemberRegistrySerializer::DeserializeProperties(m_Context, &untouched, nullptr), 0x10003);
  EXPECT_EQ(MemberRegistrySerializer::SerializeProperties(m_Context, &untouched, nullptr), 0x10003);
}

TEST_F(SerializerTest, ArrayDescriptionsResizeTheArray) {
  Desc desc;
  Desc::MultiMemberRegistryProperty list{StringId("Elements")};
  for (int i = 0; i < 3; ++i) {
    Desc* element = MemberRegistryDescFactory::MakeMemberRegistryDesc();
    element->AddProperty(Generic("Value", std::to_string(10 + i).c_str()));
    list.descs.push_back(element);
  }
  desc.AddProperty(list);
  Desc::MultiMemberRegistryProperty laps{StringId("Laps")};
  laps.descs.push_back(MemberRegistryDescFactory::MakeMemberRegistryDesc());
  desc.AddProperty(laps);

  Derived object;
  object.m_Elements.resize(5);
  object.m_Laps.resize(3);
  const int notified = object.m_iNotified;
  ASSERT_EQ(object.Deserialize(m_Context, &desc), 0);
  ASSERT_EQ(object.m_Elements.size(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(static_cast<Element*>(object.m_Elements.at(i).Get())->m_iValue, 10 + i);
  EXPECT_EQ(object.m_Laps.size(), 1);  // stored back through the setter
  EXPECT_EQ(object.m_iNotified, notified + 1);
  EXPECT_EQ(object.m_LastNotified, StringId("Laps"));
}

TEST_F(SerializerTest, SinglePropertiesOfEachKind) {
  Derived object;
  object.m_iSpeedOverride = 4;
  AbstractMember speed = object.GetAbstractMember(StringId("Speed"));
  std::unique_ptr<Desc::Property> generic(MemberRegistrySerializer::SerializeProperty(m_Context, speed));
  ASSERT_NE(generic, nullptr);
  EXPECT_EQ(generic->type, Desc::Property::PT_Generic);
  EXPECT_STREQ(static_cast<Desc::GenericProperty*>(generic.get())->value.c_str(), "4");

  AbstractMember nested = object.GetAbstractMember(StringId("Nested"));
  std::unique_ptr<Desc::Property> registry(MemberRegistrySerializer::SerializeProperty(m_Context, nested));
  ASSERT_EQ(registry->type, Desc::Property::PT_Registry);
  ASSERT_NE(static_cast<Desc::MemberRegistryProperty*>(registry.get())->desc, nullptr);

  AbstractMember missing;
  EXPECT_EQ(MemberRegistrySerializer::SerializeProperty(m_Context, missing), nullptr);
  EXPECT_EQ(MemberRegistrySerializer::SerializeProperty(m_Context, nullptr, speed.traits, generic.get()), 0x10003);
}

}  // namespace
