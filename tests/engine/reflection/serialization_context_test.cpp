#include "engine/reflection/serialization_context.h"

#include <gtest/gtest.h>

#include "engine/core/ranged_float.h"
#include "engine/core/string_enumeration.h"
#include "engine/reflection/member_makers.h"
#include "engine/reflection/type_info_traits.h"

using namespace Arvenne;
using namespace Arvenne::Core;

namespace {

template <class T>
std::string Write(SerializationContext& context, const T& value) {
  String text;
  EXPECT_TRUE(context.FindValueWriter<T>()(value, text));
  return text.c_str();
}

template <class T>
bool Read(SerializationContext& context, T& value, const char* text) {
  return context.FindValueReader<T>()(value, String(text));
}

TEST(SerializationContext, BaseTableTextForms) {
  SerializationContext context;
  EXPECT_EQ(Write(context, true), "1");
  EXPECT_EQ(Write(context, 0.5f), "0.5");
  EXPECT_EQ(Write(context, uint64_t(~0ull)), "-1");
  EXPECT_EQ(Write(context, uint32_t(4000000000u)), "4000000000");
  EXPECT_EQ(Write(context, int8_t(-3)), "-3");
  EXPECT_EQ(Write(context, StringId("Id")), "Id");
  EXPECT_EQ(Write(context, RangedFloat(1.0f, 0.0f, 2.0f)), "1.000000;0.000000;2.000000");

  struct BoolCase {
    const char* text;
    bool value;
  };
  for (const BoolCase& c : {BoolCase{"True", true}, BoolCase{"1", true}, BoolCase{"yes", false},
                            BoolCase{" 1", false}, BoolCase{"", false}}) {
    bool value = !c.value;
    EXPECT_TRUE(Read(context, value, c.text));
    EXPECT_EQ(value, c.value) << c.text;
  }
  uint64_t big = 0;
  EXPECT_TRUE(Read(context, big, "-1"));
  EXPECT_EQ(big, ~0ull);
  int32_t number = 5;
  EXPECT_TRUE(Read(context, number, "  42abc"));
  EXPECT_EQ(number, 42);
  EXPECT_FALSE(Read(context, number, "abc"));
  uint8_t low = 0;
  EXPECT_TRUE(Read(context, low, "300"));
  EXPECT_EQ(low, 44);
  RangedFloat range;
  EXPECT_FALSE(Read(context, range, "1;2"));
  EXPECT_TRUE(Read(context, range, "1;0;2"));
  EXPECT_EQ(range.GetMid(), 1.0f);

  // Later registrations replace earlier ones; unknown types have none.
  context.RegisterValue<int32_t>(nullptr, [](const int32_t&, String& text) {
    text = "replaced";
    return true;
  });
  EXPECT_EQ(Write(context, 1), "replaced");
  EXPECT_NE(context.FindValueReader<int32_t>(), nullptr);
  EXPECT_EQ(context.FindValueWriter<double>(), nullptr);
  EXPECT_TRUE(context.HasWriter(TypeInfoTraits<RangedFloat>::GetTypeInfo()->GetTypeId(), SerializationContext::F_Member));
}

}  // namespace

namespace {

const StringEnumerator c_aGears[] = {{0, "Neutral"}, {1, "First"}, {2, "Second"}, {3, "The end"}};

class Gearbox : public MemberRegistry {
 public:
  GenericStringEnum m_Gear{c_aGears, 4, 1};
  StringEnumeratorArray m_aSurfaces{StringEnumerator{0, "Tarmac"}, StringEnumerator{1, "Gravel"},
                                    StringEnumerator{2, "Snow"}};
  DynamicStringEnum m_Surface{&m_aSurfaces, 0};
};

}  // namespace

// A reflected member of either enumeration class is written and read as the
// name of its entry; a name with no entry leaves it as it was.
TEST(SerializationContext, EnumerationMembersByName) {
  SerializationContext context;
  Gearbox box;
  MemberMap map;
  map.Add(MakeOffsetMember("Gear", &Gearbox::m_Gear));
  map.Add(MakeOffsetMember("Surface", &Gearbox::m_Surface));
  MemberTraitsInterface* gear = map.FindTraits(StringId("Gear"));
  MemberTraitsInterface* surface = map.FindTraits(StringId("Surface"));
  ASSERT_NE(gear, nullptr);
  ASSERT_NE(surface, nullptr);

  String text;
  EXPECT_TRUE(gear->ToString(context, &box, &text));
  EXPECT_STREQ(text.c_str(), "First");
  EXPECT_TRUE(surface->ToString(context, &box, &text));
  EXPECT_STREQ(text.c_str(), "Tarmac");

  EXPECT_TRUE(gear->FromString(context, &box, String("second")));  // names match without regard to case
  EXPECT_EQ(box.m_Gear.GetIndex(), 2u);
  EXPECT_TRUE(surface->FromString(context, &box, String("Snow")));
  EXPECT_EQ(box.m_Surface.GetIndex(), 2u);
  EXPECT_FALSE(gear->FromString(context, &box, String("Reverse")));
  EXPECT_EQ(box.m_Gear.GetIndex(), 2u);

  for (uint32_t typeId : {TypeInfoTraits<GenericStringEnum>::GetTypeInfo()->GetTypeId(),
                          TypeInfoTraits<DynamicStringEnum>::GetTypeInfo()->GetTypeId()}) {
    EXPECT_TRUE(context.HasWriter(typeId, SerializationContext::F_Member));
    EXPECT_TRUE(context.HasReader(typeId, SerializationContext::F_Value));
  }
  GenericStringEnum value(c_aGears, 4, 0);
  EXPECT_EQ(Write(context, value), "Neutral");
}
