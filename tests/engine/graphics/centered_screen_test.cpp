// Centring content on one, two or three screens side by side.
#include <gtest/gtest.h>

#include "engine/graphics/centered_screen.h"

namespace Arvenne::Graphics::Test {
namespace {

TEST(CenteredScreen, DisplaysOfSeveralScreensGiveOneScreensAspect) {
  struct Case {
    float fDisplay;
    bool bMulti;
    float fAspect;
  };
  for (const Case& c : {Case{2.4f, false, 2.4f}, Case{2.5f, true, 1.25f}, Case{2.66667f, true, 1.333333f},
                        Case{3.55556f, true, 1.777777f}, Case{4.0f, true, 1.333333f}, Case{4.8f, true, 1.6f},
                        Case{5.33333f, true, 1.777777f}, Case{7.0f, true, 1.6f}, Case{1.777777f, false, 1.777777f}}) {
    bool multi = !c.bMulti;
    EXPECT_FLOAT_EQ(ComputeTripleScreenAspectRatio(c.fDisplay, multi), c.fAspect) << c.fDisplay;
    EXPECT_EQ(multi, c.bMulti) << c.fDisplay;
  }
}

TEST(CenteredScreen, ContentIsPillarOrLetterBoxedOnTheMiddleScreen) {
  struct Case {
    const char* pName;
    int iWidth, iHeight;
    float fContent;
    float fLeft, fTop, fWidth, fHeight;
  };
  const Case cases[] = {
      {"16:9 on 16:9", 1920, 1080, 16.0f / 9.0f, 0, 0, 1, 1},
      {"4:3 on 16:9", 1920, 1080, 4.0f / 3.0f, 0.125f, 0, 0.75f, 1},
      {"21:9 on 16:9", 1920, 1080, 21.0f / 9.0f, 0, (1 - (16.0f / 9.0f) / (21.0f / 9.0f)) * 0.5f, 1,
       (16.0f / 9.0f) / (21.0f / 9.0f)},
      {"16:9 on three 16:9", 5760, 1080, 16.0f / 9.0f, 1.0f / 3.0f, 0, 1.0f / 3.0f, 1},
      {"height 0", 1920, 0, 4.0f / 3.0f, 0, 0, 1, 1},
      {"no width", 0, 1080, 4.0f / 3.0f, 0, 0, 1, 1},
      {"content of no width", 1920, 1080, 0.0f, 0, 0, 1, 1},
  };
  for (const Case& c : cases) {
    const Math::Rectangle rect = ComputeCenteredScreenRect(c.fContent, c.iWidth, c.iHeight);
    EXPECT_NEAR(rect.x, c.fLeft, 1e-4f) << c.pName;
    EXPECT_NEAR(rect.y, c.fTop, 1e-4f) << c.pName;
    EXPECT_NEAR(rect.width, c.fWidth, 1e-4f) << c.pName;
    EXPECT_NEAR(rect.height, c.fHeight, 1e-4f) << c.pName;
  }
  // Without a device the content takes the whole screen.
  const Math::Rectangle rect = ComputeCenteredScreenRect(4.0f / 3.0f);
  EXPECT_FLOAT_EQ(rect.width, 1.0f);
  EXPECT_FLOAT_EQ(rect.x, 0.0f);
}

}  // namespace
}  // namespace Arvenne::Graphics::Test
