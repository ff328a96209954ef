#include "engine/core/bitfield.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/string_enumeration.h"

namespace Arvenne::Core {
namespace {

// Flag names: the data word carries each flag's mask; 0 marks an entry that
// is no flag.
class Options : public StaticStringEnum<Options> {
 public:
  static constexpr const char* c_pClassName = "Options";
  static const StringEnumerator* GetStart() {
    static const StringEnumerator s_aTable[] = {{0, "None", nullptr, 0},
                                                {1, "Mirror", nullptr, 0x1},
                                                {2, "Night", nullptr, 0x4},
                                                {3, "Rain", nullptr, 0x8},
                                                {4, c_pStringEnumEndName}};
    return s_aTable;
  }
  static uint32_t GetCount() { return 5; }
};

struct MemberOf {
  using value_type = Bitfield;
  Bitfield* pMember;
  void Read(Bitfield& out) const { out = *pMember; }
  void Write(const Bitfield& value) { *pMember = value; }
};

TEST(Bitfield, BitNumbersWrapAtThirtyTwo) {
  Bitfield flags;
  flags.RaiseFlagId(33);
  EXPECT_EQ(flags.GetValue(), 0x2u);
  EXPECT_TRUE(flags.HasFlagId(1));
  EXPECT_TRUE(flags.HasFlagId(65));
  flags.RaiseFlagId(31);
  flags.LowerFlagId(1);
  EXPECT_EQ(flags.GetValue(), 0x80000000u);
  EXPECT_FALSE(flags.HasFlagId(0));
}

TEST(Bitfield, MasksTestAnySetAndClearTheirBits) {
  Bitfield flags(0x5);
  EXPECT_FALSE(flags.HasFlag(0));
  EXPECT_TRUE(flags.HasFlag(0x6));  // shares bit 2
  EXPECT_FALSE(flags.HasFlag(0xA));
  flags.RaiseFlag(0x30);
  EXPECT_EQ(flags.GetValue(), 0x35u);
  flags.LowerFlag(0x11);
  EXPECT_EQ(flags.GetValue(), 0x24u);
  flags.ClearFlags();
  EXPECT_EQ(flags.GetValue(), 0u);
}

TEST(Bitfield, BinaryStringAndCount) {
  struct Case { uint32_t uiFlags; const char* pText; int iCount; };
  const Case cases[] = {{0, "0", 0}, {0x80000005u, "1 3 32", 3}, {1, "1", 1}, {0xFFFFFFFFu, nullptr, 32}};
  for (const Case& c : cases) {
    const Bitfield flags(c.uiFlags);
    if (c.pText) {
      EXPECT_STREQ(flags.GetBinaryString().c_str(), c.pText) << c.uiFlags;
    }
    EXPECT_EQ(flags.CountFlags(), c.iCount) << c.uiFlags;
  }
  EXPECT_TRUE(Bitfield(0xFFFFFFFFu).GetBinaryString().ends_with("31 32"));
}

TEST(Bitfield, EqualityIgnoresTheNames) {
  const Options names;
  Bitfield named(0x9, &names);
  EXPECT_EQ(named, Bitfield(0x9));
  EXPECT_NE(named, Bitfield(0x8));
  named = 0x4u;  // the word changes, the names stay
  EXPECT_EQ(named.GetAvailableFlags().size(), 3);
  const Bitfield copy(named);
  EXPECT_EQ(copy.GetValue(), 0x4u);
  EXPECT_EQ(copy.GetAvailableFlags().size(), 3);
}

TEST(Bitfield, AvailableFlagsSkipEntriesWithoutMask) {
  EXPECT_TRUE(Bitfield(0x1).GetAvailableFlags().empty());
  const Options names;
  Bitfield flags;
  flags.SetAvailableFlags(&names);
  std::vector<std::string> listed;
  for (const StringEnumerator* entry : flags.GetAvailableFlags()) listed.emplace_back(entry->m_Name.c_str());
  EXPECT_EQ(listed, (std::vector<std::string>{"Mirror", "Night", "Rain"}));
}

TEST(Bitfield, TextFormIsTheUnsignedWord) {
  String text;
  ASSERT_TRUE(Bitfield::Serialize(Bitfield(0xFFFFFFFFu), text));
  EXPECT_STREQ(text.c_str(), "4294967295");
  Bitfield read(7);
  ASSERT_TRUE(Bitfield::Deserialize(read, String(" 4294967295")));
  EXPECT_EQ(read.GetValue(), 0xFFFFFFFFu);
  EXPECT_FALSE(Bitfield::Deserialize(read, String("flags")));
  EXPECT_EQ(read.GetValue(), 0xFFFFFFFFu);

  // Members: the names stay out of the text; a failed read writes nothing.
  const Options names;
  Bitfield stored(0x24, &names);
  MemberOf member{&stored};
  ASSERT_TRUE(Bitfield::SerializeProperty(member, text));
  EXPECT_STREQ(text.c_str(), "36");
  ASSERT_TRUE(Bitfield::DeserializeProperty(member, String("5")));
  EXPECT_FALSE(Bitfield::DeserializeProperty(member, String("")));
  EXPECT_EQ(stored.GetValue(), 5u);
}

TEST(Bitfield, CallOperatorMakesABareSetOfTheBits) {
  const Options names;
  const Bitfield named(0x3, &names);
  const Bitfield bare = named(0x14);
  EXPECT_EQ(bare.GetValue(), 0x14u);
  EXPECT_TRUE(bare.GetAvailableFlags().empty());  // the names stay with the source
  EXPECT_EQ(named.GetValue(), 0x3u);
  EXPECT_FALSE(named.GetAvailableFlags().empty());
}

TEST(Bitfield, TypeRecord) {
  const Bitfield flags;
  const TYPE_INFO* info = flags.GetTypeInfo();
  EXPECT_STREQ(info->GetTypeName().c_str(), "Arvenne::Core::Bitfield");
  EXPECT_TRUE(info->IsRoot());
  EXPECT_EQ(info, TypeInfoTraits<Bitfield>::GetTypeInfo());
  EXPECT_EQ(flags.SizeOf(), sizeof(Bitfield));
  EXPECT_EQ(Bitfield::RegisterSubTypes(true), 0);
}

}  // namespace
}  // namespace Arvenne::Core
