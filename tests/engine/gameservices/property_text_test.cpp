// Text forms of property types in the object factory's serialization
// context: list types, exact floats, and property readers that fail.
#include "engine/gameservices/property_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/bitfield.h"
#include "engine/core/ranged_float.h"
#include "engine/math/vector.h"
#include "engine/gameservices/zone_holder_array.h"
#include "engine/reflection/member_makers.h"
#include "tests/engine/gameservices/gameservices_fixture.h"

namespace Arvenne::GameServices::Test {

// A record with one member of each kind the tests read and write.
class TextRecord : public Core::MemberRegistry {
  QV_MEMBER_REGISTRY(TextRecord);

 public:
  void OnPropertyModified(const StringId&, bool) override { ++m_iNotices; }

  Core::RangedFloat m_oRange{0.5f, 0.0f, 1.0f};
  Array<int> m_aInts;
  Array<float> m_aFloats;
  Array<String> m_aNames;
  Math::Vector3 m_vPoint{1, 2, 3};
  ZoneHolderArray m_oZones;
  int m_iNotices = 0;
};

}  // namespace Arvenne::GameServices::Test

QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::Test::TextRecord, "Arvenne::GameServices::Test::TextRecord",
                          Arvenne::Core::MemberRegistry)

namespace Arvenne::GameServices::Test {

void TextRecord::DeclareMyMembers(Core::MemberMap& map) {
  map.Add(Core::MakeOffsetMember("Range", &TextRecord::m_oRange));
  map.Add(Core::MakeOffsetMember("Ints", &TextRecord::m_aInts));
  map.Add(Core::MakeOffsetMember("Floats", &TextRecord::m_aFloats));
  map.Add(Core::MakeOffsetMember("Names", &TextRecord::m_aNames));
  map.Add(Core::MakeOffsetMember("Point", &TextRecord::m_vPoint));
  map.Add(Core::MakeOffsetMember("Zones", &TextRecord::m_oZones));
}

namespace {

using namespace PropertyText;

TEST(PropertyText, NumberLists) {
  Array<int> ints{3, -1, 20};
  String text;
  EXPECT_TRUE(SerializeIntArray(ints, text));
  EXPECT_STREQ(text.c_str(), "3,-1,20");
  Array<int> back{9};
  EXPECT_TRUE(DeserializeIntArray(back, text));
  EXPECT_EQ(back, ints);

  Array<float> floats{1.0f};
  EXPECT_TRUE(DeserializeFloatArray(floats, String("")));
  EXPECT_TRUE(floats.empty());

  struct Case {
    float value;
    const char* text;
  };
  for (const Case& c : {Case{0.5f, "0.5"}, Case{1.0f, "1"}, Case{1234567.0f, "1234567"}, Case{-0.1f, "-0.1"},
                        Case{16777216.0f, "16777216"}, Case{3.14159274f, "3.1415927"}}) {
    String written;
    SerializeFloatArray(Array<float>{c.value}, written);
    EXPECT_STREQ(written.c_str(), c.text);
    Array<float> read;
    DeserializeFloatArray(read, written);
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read[0], c.value);
  }

  Array<unsigned int> unsignedValues;
  EXPECT_TRUE(DeserializeUIntArray(unsignedValues, String("4,4000000000")));
  EXPECT_EQ(unsignedValues, (Array<unsigned int>{4u, 4000000000u}));
}

// Curves: points as vector texts separated by commas; a bad point fails the read.
TEST(PropertyText, PointLists) {
  const Array<Math::Vector2> points{Math::Vector2(0.0f, 1.0f), Math::Vector2(0.25f, 0.35f)};
  String text;
  EXPECT_TRUE(SerializeVector2Array(points, text));
  EXPECT_STREQ(text.c_str(), "0.0000;1.0000,0.2500;0.3500");
  Array<Math::Vector2> back;
  EXPECT_TRUE(DeserializeVector2Array(back, text));
  ASSERT_EQ(back.size(), 2);
  EXPECT_EQ(back[1], Math::Vector2(0.25f, 0.35f));
  EXPECT_TRUE(DeserializeVector2Array(back, String("")));
  EXPECT_TRUE(back.empty());
  EXPECT_FALSE(DeserializeVector2Array(back, String("1;2,x")));
}

TEST(PropertyText, BoolAndStringLists) {
  Array<bool> bools;
  EXPECT_TRUE(DeserializeBoolArray(bools, String("true,0,TRUE,1,yes")));
  EXPECT_EQ(bools, (Array<bool>{true, false, true, true, false}));
  String text;
  SerializeBoolArray(bools, text);
  EXPECT_STREQ(text.c_str(), "1,0,1,1,0");

  Array<String> names{String("first"), String("second item")};
  String written;
  SerializeStringArray(names, written);
  EXPECT_STREQ(written.c_str(), "{first},{second item}");
  Array<String> read;
  EXPECT_TRUE(DeserializeStringArray(read, written));
  EXPECT_EQ(read, names);
  // Without commas between the braces, as some writers leave them.
  EXPECT_TRUE(DeserializeStringArray(read, String("{first}{second item}")));
  EXPECT_EQ(read, names);
  EXPECT_FALSE(DeserializeStringArray(read, String("{first},{open")));
}

class PropertyTextFactoryTest : public GameServicesFixture {};

TEST_F(PropertyTextFactoryTest, TheFactoryContextReadsAndWritesMembersAndLeavesThemAloneOnBadText) {
  Core::SerializationContext& context = Factory().GetSerializationContext();
  TextRecord record;
  Core::MemberTraitsInterface* ints = record.FindMember(StringId("Ints"));
  EXPECT_TRUE(ints->FromString(context, &record, String("3,-1,20")));
  EXPECT_EQ(record.m_aInts, (Array<int>{3, -1, 20}));
  String text;
  EXPECT_TRUE(ints->ToString(context, &record, &text));
  EXPECT_STREQ(text.c_str(), "3,-1,20");
  EXPECT_TRUE(record.FindMember(StringId("Names"))->FromString(context, &record, String("{a},{b}")));
  EXPECT_EQ(record.m_aNames.size(), 2);
  EXPECT_TRUE(record.FindMember(StringId("Point"))->ToString(context, &record, &text));
  EXPECT_TRUE(record.FindMember(StringId("Floats"))->FromString(context, &record, String("0.25,2")));
  EXPECT_EQ(record.m_aFloats, (Array<float>{0.25f, 2.0f}));

  const int notices = record.m_iNotices;
  EXPECT_FALSE(record.FindMember(StringId("Range"))->FromString(context, &record, String("1.5;0")));
  EXPECT_EQ(record.m_oRange.GetValue(), 0.5f);
  EXPECT_EQ(record.m_oRange.GetMax(), 1.0f);
  EXPECT_FALSE(record.FindMember(StringId("Names"))->FromString(context, &record, String("{open")));
  EXPECT_EQ(record.m_aNames.size(), 2);
  EXPECT_EQ(record.m_iNotices, notices);
}

TEST_F(PropertyTextFactoryTest, ZoneListsGiveTheirOwnerToEachHolderAndABadItemStoresNothing) {
  Actor* owner = MakeActor("Owner");
  Core::SerializationContext& context = Factory().GetSerializationContext();
  TextRecord record;
  record.m_oZones.SetOwner(owner);
  Core::MemberTraitsInterface* zones = record.FindMember(StringId("Zones"));
  EXPECT_TRUE(zones->FromString(context, &record, String("{8589934593},{7}")));
  ASSERT_EQ(record.m_oZones.size(), 2);
  EXPECT_EQ(record.m_oZones[0].GetUID(), 8589934593ull);
  EXPECT_EQ(record.m_oZones[1].GetOwner(), owner);
  EXPECT_EQ(record.m_oZones.GetOwner(), owner);
  String text;
  EXPECT_TRUE(zones->ToString(context, &record, &text));
  EXPECT_STREQ(text.c_str(), "{8589934593},{7}");

  const int notices = record.m_iNotices;
  EXPECT_FALSE(zones->FromString(context, &record, String("{3},{bad},{4}")));
  ASSERT_EQ(record.m_oZones.size(), 2);
  EXPECT_EQ(record.m_oZones[0].GetUID(), 8589934593ull);
  EXPECT_EQ(record.m_iNotices, notices);

  // Read directly, the first holder is read before the second fails.
  ZoneHolderArray direct(owner);
  EXPECT_FALSE(ZoneHolderArray::Deserialize(direct, String("{3},{bad}")));
  ASSERT_EQ(direct.size(), 2);
  EXPECT_EQ(direct[0].GetUID(), 3u);
}

TEST_F(PropertyTextFactoryTest, ABitFieldMemberKeepsTheNamesOfItsBits) {
  Actor* actor = MakeActor("A");
  Core::MemberTraitsInterface* masks = actor->FindMember(StringId("Masks"));
  ASSERT_NE(masks, nullptr);
  const Core::StringEnumeration* names = actor->GetMasks().GetAvailableFlagsEnumeration();
  EXPECT_TRUE(masks->FromString(Factory().GetSerializationContext(), actor, String("2")));
  EXPECT_EQ(actor->GetMasks().GetValue(), 2u);
  EXPECT_EQ(actor->GetMasks().GetAvailableFlagsEnumeration(), names);
}

}  // namespace
}  // namespace Arvenne::GameServices::Test
