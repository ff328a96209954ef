#include "engine/math/ease.h"

#include <gtest/gtest.h>

#include "engine/lua/lua_core.h"
#include "engine/lua/lua_script.h"

using Arvenne::String;
using Arvenne::Math::Ease;

TEST(Ease, CurvesAtKnownPoints) {
  struct Case {
    Ease::EType::Value type;
    float p;
    float f;
  } const cases[] = {
      {Ease::EType::Linear, 0.3f, 0.3f},
      {Ease::EType::QuadIn, 0.5f, 0.25f},
      {Ease::EType::QuadOut, 0.5f, 0.75f},
      {Ease::EType::QuadInOut, 0.25f, 0.125f},
      {Ease::EType::QuadInOut, 0.75f, 0.875f},
      {Ease::EType::CubicIn, 0.5f, 0.125f},
      {Ease::EType::CubicOut, 0.5f, 0.875f},
      {Ease::EType::CubicInOut, 0.25f, 0.0625f},
      {Ease::EType::CubicInOut, 0.75f, 0.9375f},
      {Ease::EType::QuintIn, 0.5f, 0.03125f},
      {Ease::EType::QuintOut, 0.5f, 0.96875f},
      {Ease::EType::QuintInOut, 0.25f, 16.0f / 1024.0f},
      {Ease::EType::QuintInOut, 0.75f, 1.0f - 16.0f / 1024.0f},
      {Ease::EType::BounceOut, 0.2f, 7.5625f * 0.04f},
      {Ease::EType::BounceOut, 0.5f, 9.075f * 0.25f - 9.9f * 0.5f + 3.4f},
      {Ease::EType::BounceOut, 0.8f, 12.0664816f * 0.64f - 19.635458f * 0.8f + 8.8980608f},
      {Ease::EType::BounceOut, 1.0f, 1.0f},
      {Ease::EType::BounceIn, 0.8f, 1.0f - 7.5625f * 0.04f},
      {Ease::EType::BounceInOut, 0.1f, 0.5f * (1.0f - (12.0664816f * 0.64f - 19.635458f * 0.8f + 8.8980608f))},
      {Ease::EType::BounceInOut, 0.6f, 0.5f * (7.5625f * 0.04f) + 0.5f},
      {Ease::EType::TheEnd, 0.3f, 0.3f},
  };
  for (const Case& c : cases) {
    // Over [2, 4] from 10 to 20.
    EXPECT_NEAR(Ease::GetEase(c.type, 2.0f + 2.0f * c.p, 10.0f, 20.0f, 2.0f, 4.0f), 10.0f + 10.0f * c.f, 1e-4f)
        << int(c.type) << " at " << c.p;
  }
  EXPECT_NEAR(Ease::GetEase(Ease::EType(99), 3.0f, 0.0f, 1.0f, 2.0f, 4.0f), 0.5f, 1e-6f);
}

TEST(Ease, TimeIsClampedToTheInterval) {
  const Ease ease(Ease::EType::BounceOut);
  EXPECT_NEAR(ease.GetEase(4.0f, 10.0f, 20.0f, 2.0f, 4.0f), 20.0f, 1e-4f);
  EXPECT_NEAR(ease.GetEase(9.0f, 10.0f, 20.0f, 2.0f, 4.0f), 20.0f, 1e-4f);
  EXPECT_EQ(ease.GetEase(-5.0f, 10.0f, 20.0f, 2.0f, 4.0f), 10.0f);
  const Ease copy(ease);
  EXPECT_EQ(copy.GetType().Get(), Ease::EType::BounceOut);
}

TEST(Ease, NamesRoundTrip) {
  EXPECT_STREQ(Ease::EType::GetStart()[0].m_Name.c_str(), "Linear");
  EXPECT_EQ(Ease::EType::GetCount(), 14u);
  for (int v = Ease::EType::Linear; v < Ease::EType::TheEnd; ++v) {
    String text;
    ASSERT_TRUE(SerializeEase(Ease(Ease::EType(v)), text));
    Ease read;
    ASSERT_TRUE(DeserializeEase(read, text.c_str())) << text.c_str();
    EXPECT_EQ(read.GetType().GetIntValue(), v);
  }
  String text;
  SerializeEase(Ease(Ease::EType::QuadInOut), text);
  EXPECT_STREQ(text.c_str(), "Quad InOut");
  Ease ease(Ease::EType::CubicIn);
  EXPECT_FALSE(DeserializeEase(ease, "Quad Sideways"));
  EXPECT_EQ(ease.GetType().Get(), Ease::EType::CubicIn);
  EXPECT_FALSE(DeserializeEase(ease, nullptr));
}

TEST(Ease, KindsArePublishedToScriptsAsEType) {
  using Arvenne::Core::LuaScript;
  ASSERT_EQ(LuaScript::CreateGlobalInstance(), 0);
  EXPECT_EQ(Ease::EType::LuaRegister(), 0);
  EXPECT_EQ(LuaScript::GetInstance()->DoString("assert(EType['Linear'] == 0 and EType['Bounce InOut'] == 12)"), 0);
  LuaScript::DestroyGlobalInstance();
}

namespace {

// Another enumeration, whose entries' values are not their positions.
class OtherEnum : public Arvenne::Core::StringEnumeration {
 public:
  explicit OtherEnum(uint32_t index) : StringEnumeration(index) {}
  const Arvenne::Core::StringEnumerator* GetFirstElement() const override { return Table(); }
  uint32_t GetElementCount() const override { return 2; }
  static const Arvenne::Core::StringEnumerator* Table() {
    static const Arvenne::Core::StringEnumerator s_axTable[] = {{5, "Five"}, {9, "Nine"}};
    return s_axTable;
  }
};

}  // namespace

TEST(Ease, ATypeTakesTheValueOfAnyEnumerationAndCyclesOverTheRealKinds) {
  struct Case {
    uint32_t otherIndex;
    int expected;  // the other's entry value, or its position past the table
  };
  for (const Case& c : {Case{0, 5}, Case{1, 9}, Case{7, 7}}) {
    Ease::EType type(Ease::EType::Linear);
    type = OtherEnum(c.otherIndex);
    EXPECT_EQ(type.GetIntValue(), c.expected) << c.otherIndex;
  }
  EXPECT_TRUE(Ease::EType::ms_EnumChecker);
  Ease::EType::CheckSimpleStringEnum();
  // Cycling skips the end marker both ways.
  EXPECT_EQ(Ease::EType(Ease::EType::BounceInOut).GetNextAndLoop().Get(), Ease::EType::Linear);
  EXPECT_EQ(Ease::EType(Ease::EType::Linear).GetPreviousAndLoop().Get(), Ease::EType::BounceInOut);
}
