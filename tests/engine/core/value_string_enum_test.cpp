#include "engine/core/value_string_enum.h"

#include <gtest/gtest.h>

#include "engine/core/bitfield.h"

using Arvenne::Core::SimpleStringEnum;
using Arvenne::Core::StringEnumeration;

namespace {

// Values from -1, so index and value differ by one; published as "Weirs".
QV_SCRIPT_NAME_TABLE_ENUM(Weir, "Weirs");
QV_DEFINE_NAME_TABLE(Weir, QV_PLAIN_ROWS({-1, "Closed"}, {0, "Low"}, {1, "High"}, {1, "HighAgain"}))
QV_VALUE_NAME_TABLE_ENUM(Sluice);
QV_DEFINE_NAME_TABLE(Sluice, QV_PLAIN_ROWS({0, "Shut"}, {1, "Open"}))
QV_VALUE_MASK_NAME_TABLE_ENUM(Gate);
QV_DEFINE_NAME_TABLE(Gate, QV_MASK_FLAGS("North", "South"))
const Gate Gate::s_oFlags;

constexpr uint32_t c_uiNoRow = StringEnumeration::c_uiInvalidIndex;

TEST(ValueStringEnum, ValuesSelectTheirFirstRowAndReadAsTheRowsValue) {
  static_assert(std::is_base_of_v<SimpleStringEnum, Weir>);
  struct Case {
    int value;
    uint32_t index;
    int read;
  };
  const Case cases[] = {{-1, 0, -1}, {0, 1, 0}, {1, 2, 1}, {2, 4, 2}, {3, c_uiNoRow, -1}, {-2, c_uiNoRow, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Weir weir;
    weir = c.value;
    EXPECT_EQ(weir.GetIndex(), c.index);
    EXPECT_EQ(weir.GetIntValue(), c.read);
    EXPECT_EQ(int(weir), c.read);
    EXPECT_EQ(weir.CheckEnumIsValid(), c.index != c_uiNoRow);
    EXPECT_EQ(Weir::FromValue(c.value).GetIndex(), c.index);
  }
  // Made on a row, it reads that row; a new one is on the first.
  EXPECT_STREQ(Weir(3u).GetName(), "HighAgain");
  EXPECT_EQ(Weir().GetIntValue(), -1);
  EXPECT_EQ(Weir::FromName("high").GetIndex(), 2u);
  EXPECT_EQ(Weir::FromName("none").GetIndex(), c_uiNoRow);
}

TEST(ValueStringEnum, StepsWithoutWrappingAndComparesByIndex) {
  Sluice sluice(1u);
  ++sluice;
  EXPECT_STREQ(sluice.GetName(), "The end");
  ++sluice;
  EXPECT_EQ(sluice.GetIndex(), 3u);
  EXPECT_EQ(sluice.GetIntValue(), -1);
  EXPECT_TRUE(Sluice(0u) < Sluice(1u));
  EXPECT_TRUE(Sluice(1u) > Sluice(0u));
  EXPECT_TRUE(Sluice(1u) != Sluice(0u));
  EXPECT_TRUE(Sluice(1u) == Sluice(1u));
}

TEST(ValueStringEnum, ScriptNamesAndMaskTables) {
  EXPECT_STREQ(Weir::GetScriptName(), "Weirs");
  EXPECT_STREQ(Weir::c_pClassName, "Weir");
  EXPECT_EQ(Sluice::GetScriptName(), nullptr);
  EXPECT_FALSE(Sluice::HasScriptName());
  // A mask table reads a bit number or a mask by name.
  Gate gate;
  gate = 2;
  EXPECT_STREQ(gate.GetName(), "South_FLAG");
  EXPECT_EQ(gate.GetIntValue(), 2);
  const Arvenne::Core::Bitfield gates(3u, &Gate::s_oFlags);
  EXPECT_EQ(gates.GetAvailableFlags().size(), 2u);
}

}  // namespace
