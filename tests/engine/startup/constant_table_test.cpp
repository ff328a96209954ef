// The constants the areas share: colours packed from their components, the
// editable label's character sets and the shared texts.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/base64.h"
#include "engine/core/timeline_colors.h"
#include "engine/game/game_constants.h"
#include "engine/renderer/renderer_constants.h"

using namespace Arvenne;

namespace {

TEST(StartupConstants, TimelineColoursPackTheirComponents) {
  using namespace Core::TimelineColors;
  const uint32_t expected[][2] = {
      {c_iColorText, 0xFFCCCCCC},         {c_iColorTextDisabled, 0xFF999999}, {c_iColorBackground, 0xFF262626},
      {c_iColorBackgroundLight, 0xFF404040}, {c_iColorSeparator, 0xFF808080}, {c_iColorGrab, 0xA64040D9},
      {c_iColorLoop, 0x80A36124},         {c_iColorLoopCorner, 0xFFFF8000},   {c_iColorWhite, 0xFFDCDCDC},
      {c_iColorRed, 0xFF4346D3},          {c_iColorGreen, 0xFF1CA54C},        {c_iColorBlue, 0xFFD85A34},
      {c_iColorYellow, 0xFF1E61FF},       {c_iColorCyan, 0xFFBEE42B},         {c_iColorMagenta, 0xFFE200C4},
      {c_iColorSelected, 0xFF00D0FF},     {c_iColorDarkWhite, 0xFF848484},    {c_iColorDarkRed, 0xFF282A7F},
      {c_iColorDarkGreen, 0xFF11632E},    {c_iColorDarkBlue, 0xFF82361F},     {c_iColorDarkYellow, 0xFF123A99},
      {c_iColorDarkCyan, 0xFF72891A},     {c_iColorDarkMagenta, 0xFF880076},  {c_iColorDarkSelected, 0xFF007D99},
  };
  for (const auto& row : expected) EXPECT_EQ(row[0], row[1]) << std::hex << row[1];
  EXPECT_EQ(Core::PackColorFloat4(-1.0f, 2.0f, 0.0f, 1.0f), 0xFF00FF00u);
}

TEST(StartupConstants, EditableLabelCharsetsAreComposedInOrder) {
  using namespace Game::EditableLabelCharsets;
  const WString minAccents(c_szMinAccents), majAccents(c_szMajAccents);
  EXPECT_EQ(minAccents.size(), 16u);
  EXPECT_EQ(majAccents.size(), 17u);
  EXPECT_EQ(WString(c_szAdvancedPunctuation).size(), 9u);
  EXPECT_EQ(Letters().size(), 52u);
  EXPECT_EQ(AlphaNumeric().size(), 62u);
  ASSERT_EQ(Standard().size(), 82u);
  EXPECT_TRUE(Standard() == Letters() + c_szMinAccents + c_szBasicPunctuation + c_szNumeric);
  // The standard set holds é but no capital accented letter.
  EXPECT_NE(Standard().find(u'\u00E9'), WString::npos);
  EXPECT_EQ(Standard().find(u'\u00C9'), WString::npos);
}

TEST(StartupConstants, SharedTexts) {
  // The token header decodes to the published JSON header.
  char decoded[64] = {};
  ASSERT_EQ(Base64Decode(Game::c_szLumoTokenHeader, int64_t(sizeof(Game::c_szLumoTokenHeader) - 1), decoded,
                         sizeof(decoded) - 1),
            0);
  EXPECT_STREQ(decoded, "{\"alg\":\"HS256\",\"typ\":\"JWT\"}");
  EXPECT_EQ(std::size(Graphics::c_apDefaultHudMaterialNames), 14u);
  EXPECT_STREQ(Graphics::c_apDefaultHudMaterialNames[13], "NoBlendTextureMaterial");
}

}  // namespace
