#include "engine/reflection/member_registry.h"

#include <gtest/gtest.h>

#include "engine/core/hash.h"
#include "engine/reflection/member_registry_desc.h"

#include <string>
#include <vector>

#include "reflected_classes.h"

using namespace ReflectionTest;

namespace {

std::vector<std::string> MemberNames(const MemberRegistry& object) {
  std::vector<std::string> names;
  for (MemberIterator it = object.GetIterator(); it.IsValid(); ++it) names.emplace_back((*it)->name.c_str());
  return names;
}

std::string Text(SerializationContext& context, const MemberRegistry& object, const char* member) {
  String text;
  object.FindMember(StringId(member))->ToString(context, &object, &text);
  return text.c_str();
}

TEST(MemberRegistry, MembersIterateBaseClassFirstSkippingEmptyClasses) {
  Derived derived;
  EXPECT_EQ(MemberNames(derived), (std::vector<std::string>{"Speed", "Grip", "On", "NoHash", "Transient", "Range",
                                                            "Elements", "Nested", "Speed", "Name", "Reset",
                                                            "Laps"}));
  // Every class of the chain was declared once, the middle one empty.
  EXPECT_NE(TypeInfoTraits<Middle>::GetTypeInfo()->GetMemberMap(), nullptr);
  EXPECT_EQ(TypeInfoTraits<Middle>::GetTypeInfo()->GetMemberMap()->Size(), 0);
  EXPECT_EQ(TypeInfoTraits<MemberRegistry>::GetTypeInfo()->GetMemberMap()->Size(), 0);

  MemberRegistry bare;
  EXPECT_FALSE(bare.GetIterator().IsValid());
  EXPECT_EQ(*bare.GetIterator(), nullptr);
  MemberIterator none;
  EXPECT_FALSE(none.IsValid());
  EXPECT_EQ(none.index, -1);

  MemberIterator it = derived.GetIterator();
  MemberIterator before = it++;
  EXPECT_EQ((*before)->name, StringId("Speed"));
  EXPECT_EQ((*it)->name, StringId("Grip"));
}

TEST(MemberRegistry, LookupFindsTheMostDerivedMember) {
  Derived derived;
  MemberTraitsInterface* speed = derived.FindMember(StringId("Speed"));
  ASSERT_NE(speed, nullptr);
  EXPECT_EQ(speed, TypeInfoTraits<Derived>::GetTypeInfo()->GetMemberMap()->FindTraits(StringId("Speed")));
  EXPECT_EQ(derived.FindMember(StringId("speed")), nullptr);  // names match case included
  EXPECT_EQ(derived.FindMember(StringId("Missing")), nullptr);

  AbstractMember grip = derived.GetAbstractMember(StringId("Grip"));
  EXPECT_EQ(grip.registry, &derived);
  EXPECT_TRUE(grip.As<float>().IsValid());
  EXPECT_FALSE(grip.As<MemberRegistryArray>().IsValid());
  EXPECT_TRUE(derived.GetAbstractMember(StringId("Elements")).As<MemberRegistryArray>().IsValid());
  EXPECT_FALSE(derived.GetAbstractMember(StringId("Missing")).IsValid());
}

TEST(MemberRegistry, MembersReadAndWriteThroughTheirKinds) {
  SerializationContext context;
  Derived derived;
  // Offset member: address, text, notification.
  MemberTraitsInterface* grip = derived.FindMember(StringId("Grip"));
  EXPECT_EQ(grip->GetValuePtr(&derived), &derived.m_fGrip);
  EXPECT_TRUE(grip->FromString(context, &derived, String("0.25")));
  EXPECT_EQ(derived.m_fGrip, 0.25f);
  EXPECT_EQ(derived.m_iNotified, 1);
  EXPECT_EQ(derived.m_LastNotified, StringId("Grip"));
  EXPECT_EQ(Text(context, derived, "Grip"), "0.25");
  EXPECT_EQ(Text(context, derived, "On"), "0");

  // Accessor member: no address; the setter runs.
  MemberTraitsInterface* name = derived.FindMember(StringId("Name"));
  EXPECT_EQ(name->GetValuePtr(&derived), nullptr);
  EXPECT_TRUE(name->FromString(context, &derived, String("Ouninpohja")));
  EXPECT_STREQ(derived.m_sName.c_str(), "Ouninpohja");
  EXPECT_EQ(Text(context, derived, "Name"), "Ouninpohja");

  // Callback member: never serialised or hashed, whatever was asked.
  MemberTraitsInterface* reset = derived.FindMember(StringId("Reset"));
  EXPECT_EQ(reset->flags, 4u | MF_NoSerialize);
  EXPECT_EQ(reset->GetTypeInfo(), TypeInfoTraits<CallbackMemberType>::GetTypeInfo());
  EXPECT_TRUE(reset->FromString(context, &derived, String()));
  EXPECT_EQ(derived.m_iPressed, 1);

  // Ranged floats go through their member form; bad text changes nothing.
  MemberTraitsInterface* range = derived.FindMember(StringId("Range"));
  EXPECT_EQ(Text(context, derived, "Range"), "1.000000;0.000000;2.000000");
  const int notified = derived.m_iNotified;
  EXPECT_FALSE(range->FromString(context, &derived, String("1.5;oops")));
  EXPECT_EQ(derived.m_Range.GetValue(), 1.0f);
  EXPECT_EQ(derived.m_iNotified, notified);
  EXPECT_TRUE(range->FromString(context, &derived, String("3;1;5")));
  EXPECT_EQ(derived.m_Range.GetValue(), 3.0f);
  EXPECT_EQ(derived.m_Range.GetMax(), 5.0f);
  EXPECT_EQ(derived.m_Range.GetMid(), 3.0f);
  EXPECT_EQ(derived.m_iNotified, notified + 1);
}

TEST(MemberRegistry, CopyFromNeedsTheSameClass) {
  Derived source, target;
  Base base;
  Other other;
  source.m_iSpeed = 4;
  source.m_iSpeedOverride = 9;
  source.m_sName = "Col de Turini";
  source.m_Elements.resize(2);
  static_cast<Element*>(source.m_Elements.at(1).Get())->m_iValue = 42;
  source.m_oNested.m_sLabel = "nested";
  EXPECT_EQ(target.CopyFrom(&source), 0);
  EXPECT_EQ(target.m_iSpeed, 4);
  EXPECT_EQ(target.m_iSpeedOverride, 9);
  EXPECT_STREQ(target.m_sName.c_str(), "Col de Turini");
  ASSERT_EQ(target.m_Elements.size(), 2);
  EXPECT_NE(target.m_Elements.at(1).Get(), source.m_Elements.at(1).Get());  // own elements
  EXPECT_EQ(static_cast<Element*>(target.m_Elements.at(1).Get())->m_iValue, 42);
  EXPECT_STREQ(target.m_oNested.m_sLabel.c_str(), "nested");  // copied into its own nested object
  EXPECT_EQ(target.m_Nested.Get(), &target.m_oNested);

  base.m_iSpeed = 2;
  for (const MemberRegistry* wrong : {static_cast<const MemberRegistry*>(&base),
                                      static_cast<const MemberRegistry*>(&other), static_cast<const MemberRegistry*>(nullptr)})
    EXPECT_EQ(target.CopyFrom(wrong), 0x10001);
  EXPECT_EQ(target.m_iSpeed, 4);
  EXPECT_EQ(base.CopyFrom(&target), 0x10001);
}

TEST(MemberRegistry, HashSkipsUnhashedMembers) {
  SerializationContext context;
  Base a, b;
  const uint64_t hash = a.GenerateHash64(context, 0);
  EXPECT_EQ(b.GenerateHash64(context, 0), hash);
  b.m_iNoHash = 5;
  b.m_iTransient = 6;
  EXPECT_EQ(b.GenerateHash64(context, 0), hash);
  EXPECT_NE(b.GenerateHash64(context, 1), hash);

  struct Change {
    const char* name;
    void (*apply)(Base&);
  };
  const Change changes[] = {
      {"plain member", [](Base& o) { o.m_iSpeed = 2; }},
      {"ranged float", [](Base& o) { o.m_Range.SetValue(1.5f); }},
      {"array element", [](Base& o) { o.m_Elements.resize(1); }},
      {"nested member", [](Base& o) { o.m_oNested.m_iValue = 1; }},
  };
  for (const Change& change : changes) {
    Base changed;
    change.apply(changed);
    EXPECT_NE(changed.GenerateHash64(context, 0), hash) << change.name;
  }
  Base withElement, withOther;
  withElement.m_Elements.resize(1);
  withOther.m_Elements.resize(1);
  static_cast<Element*>(withOther.m_Elements.at(0).Get())->m_iValue = 3;
  EXPECT_NE(withElement.GenerateHash64(context, 0), withOther.GenerateHash64(context, 0));
}

TEST(MemberRegistry, EmptyArrayStillHashesItsCount) {
  // A class whose only member is an empty registry array: the hash is that
  // of the member's name followed by the text "0".
  SerializationContext context;
  Base object;
  uint64_t expected = 0;
  for (MemberIterator it = object.GetIterator(); it.IsValid(); ++it) {
    const MemberTraitsInterface* traits = *it;
    if (traits->flags & (MF_NoHash | MF_NoSerialize)) continue;
    expected = FNVHash64(traits->name.c_str(), expected);
    if (traits->name == StringId("Elements")) {
      expected = FNVHash64("0", expected);
    } else if (traits->name == StringId("Nested")) {
      expected = object.m_oNested.GenerateHash64(context, expected);
    } else {
      String text;
      traits->ToString(context, &object, &text);
      expected = FNVHash64(text.c_str(), expected);
    }
  }
  EXPECT_EQ(object.GenerateHash64(context, 0), expected);
}

TEST(MemberRegistryArray, ResizeMakesAndReleasesElements) {
  MemberRegistryArray array(MemberRegistryWrapper<Element>::Get());
  array.resize(3);
  ASSERT_EQ(array.size(), 3);
  for (const MemberRegistryArray::Element& element : array) {
    ASSERT_TRUE(element);
    EXPECT_EQ(element->GetTypeInfo(), TypeInfoTraits<Element>::GetTypeInfo());
    EXPECT_EQ(element->GetNbStrongRefs(), 1);
  }
  StrongPtr<MemberRegistry> kept = array.at(2);
  array.resize(1);
  EXPECT_EQ(array.size(), 1);
  EXPECT_EQ(kept->GetNbStrongRefs(), 1);  // released by the array, alive through `kept`
  MemberRegistryArray::Element* inserted = array.insert(array.begin());
  EXPECT_EQ(array.size(), 2);
  EXPECT_TRUE(*inserted);
  array.erase(array.begin());
  EXPECT_EQ(array.size(), 1);
  array.resize(-4);
  EXPECT_TRUE(array.empty());
  array.resize(2);
  array.clear();
  EXPECT_TRUE(array.empty());

  MemberRegistryArray unmade;  // no wrapper: slots stay empty
  unmade.resize(2);
  EXPECT_EQ(unmade.size(), 2);
  EXPECT_FALSE(unmade.at(0));
}

TEST(MemberRegistryArray, CopiesAreDeep) {
  MemberRegistryArray source(MemberRegistryWrapper<Element>::Get());
  source.resize(2);
  static_cast<Element*>(source.at(0).Get())->m_sLabel = "first";
  MemberRegistryArray copy(source);
  ASSERT_EQ(copy.size(), 2);
  EXPECT_NE(copy.at(0).Get(), source.at(0).Get());
  EXPECT_STREQ(static_cast<Element*>(copy.at(0).Get())->m_sLabel.c_str(), "first");
  MemberRegistryArray assigned;
  assigned = source;
  EXPECT_EQ(assigned.GetWrapper(), source.GetWrapper());
  EXPECT_STREQ(static_cast<Element*>(assigned.at(0).Get())->m_sLabel.c_str(), "first");
}

TEST(MemberRegistryHolder, AssignmentCopiesMembersIntoTheHeldRegistry) {
  Element a, b;
  a.m_iValue = 1;
  b.m_iValue = 2;
  MemberRegistryHolder holderA(&a), holderB(&b), empty;
  holderA = holderB;
  EXPECT_EQ(a.m_iValue, 2);
  EXPECT_EQ(holderA.Get(), &a);
  b.m_iValue = 3;
  MemberRegistryHolder& self = holderA;
  holderA = self;  // itself: nothing
  holderA = empty;    // holds nothing: nothing
  EXPECT_EQ(a.m_iValue, 2);
  empty = holderB;
  EXPECT_EQ(empty.Get(), nullptr);
  MemberRegistryHolder copy(holderB);
  EXPECT_EQ(copy.Get(), &b);
}

TEST(MemberMap, AddFindRemoveRelease) {
  MemberMap map;
  map.Add(MakeOffsetMember("Value", &Element::m_iValue));
  map.Add(MakeOffsetMember("Label", &Element::m_sLabel));
  map.Add(MakeOffsetMember("Value", &Element::m_iValue, 8));
  EXPECT_EQ(map.Size(), 3);
  EXPECT_TRUE(map.Contains(StringId("Label")));
  EXPECT_EQ(map.FindTraits(StringId("Value"))->flags, 0u);  // the first of that name
  EXPECT_TRUE(map.Remove(StringId("Value")));
  EXPECT_EQ(map[0]->name, StringId("Label"));
  EXPECT_EQ(map.FindTraits(StringId("Value"))->flags, 8u);
  EXPECT_FALSE(map.Remove(StringId("Missing")));
  map.Release();
  EXPECT_EQ(map.Size(), 0);
}

}  // namespace

namespace GetterMembers {

// Declares a member through a getter alone, two labels kept apart by a
// "##" suffix and a read-only saved value.
class Gauge : public ReflectionTest::MemberRegistry {
  QV_MEMBER_REGISTRY(Gauge);

 public:
  int GetReading() const { return m_iReading; }
  int m_iReading = 42;
  float m_fNear0 = 1.0f;
  float m_fNear1 = 2.0f;
  int m_iSerial = 7;
};

}  // namespace GetterMembers

QV_DEFINE_MEMBER_REGISTRY(GetterMembers::Gauge, "GetterMembers::Gauge", Arvenne::Core::MemberRegistry)

namespace GetterMembers {

void Gauge::DeclareMyMembers(ReflectionTest::MemberMap& map) {
  using namespace ReflectionTest;
  map.Add(MakeGetterMember("Reading", &Gauge::GetReading));
  map.Add(MakeOffsetMember("Near Start ##0", &Gauge::m_fNear0));
  map.Add(MakeOffsetMember("Near Start ##1", &Gauge::m_fNear1));
  map.Add(MakeOffsetMember("Serial", &Gauge::m_iSerial, MF_ReadOnly));
  map.Add(MakeCallbackMember<Gauge>("Nothing", nullptr));
}

TEST(MemberMakers, GetterMembersAreReadOnlyAndSuffixedNamesAreWholeKeys) {
  using namespace ReflectionTest;
  Gauge::RegisterMembers();
  const MemberMap* map = TypeInfoTraits<Gauge>::GetTypeInfo()->GetMemberMap();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->Size(), 4);  // a callback without an action is no member
  Gauge::RegisterMembers();
  EXPECT_EQ(map->Size(), 4);

  Gauge gauge;
  MemberTraitsInterface* reading = gauge.FindMember(StringId("Reading"));
  ASSERT_NE(reading, nullptr);
  EXPECT_EQ(reading->flags & MF_ReadOnly, MF_ReadOnly);
  int value = 0;
  reading->GetValue(&value, &gauge);
  EXPECT_EQ(value, 42);
  SerializationContext context;
  String text;
  EXPECT_TRUE(reading->ToString(context, &gauge, &text));
  EXPECT_STREQ(text.c_str(), "42");

  EXPECT_EQ(gauge.FindMember(StringId("Near Start")), nullptr);
  ASSERT_NE(gauge.FindMember(StringId("Near Start ##1")), nullptr);
  EXPECT_TRUE(gauge.FindMember(StringId("Near Start ##1"))->FromString(context, &gauge, String("5")));
  EXPECT_EQ(gauge.m_fNear1, 5.0f);

  // Read-only keeps scripts from writing, not a stored value from loading.
  MemberRegistryDesc desc;
  MemberRegistryDesc::GenericProperty serial{StringId("Serial")};
  serial.value = "99";
  desc.AddOrReplaceProperty(serial);
  EXPECT_EQ(gauge.Deserialize(context, &desc), 0);
  EXPECT_EQ(gauge.m_iSerial, 99);
}

}  // namespace GetterMembers
