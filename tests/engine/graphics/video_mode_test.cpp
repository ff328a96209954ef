// Video modes and adapters: sorting without duplicates, the best-mode rule,
// the smallest mode, adapters without modes, and the graphics description.
#include <gtest/gtest.h>

#include <vector>

#include "engine/graphics/video_mode.h"
#include "tests/support/log_capture.h"

namespace Arvenne::Graphics::Test {
namespace {

struct Mode {
  int32_t w, h, r, n = 60;
};

class Adapter : public VideoAdapter {
 public:
  explicit Adapter(const std::vector<Mode>& modes) {
    SetIsOnStack();
    for (const Mode& m : modes) *CreateVideoMode() = VideoMode(m.w, m.h, m.r, m.n, 1);
    SortVideoMode();
  }
};

TEST(VideoAdapter, SortsLargestFirstAndDropsDuplicates) {
  Adapter adapter({{1280, 720, 60}, {1920, 1080, 59}, {1920, 1080, 60, 59}, {1920, 1080, 60, 61}, {1920, 1200, 60},
                   {800, 600, 75}});
  const std::vector<Mode> expected = {{1920, 1200, 60}, {1920, 1080, 60, 59}, {1920, 1080, 59}, {1280, 720, 60},
                                      {800, 600, 75}};
  ASSERT_EQ(adapter.GetVideoModeCount(), int(expected.size()));
  for (int i = 0; i < adapter.GetVideoModeCount(); ++i) {
    const VideoMode* mode = adapter.GetVideoMode(i);
    EXPECT_EQ(mode->m_iWidth, expected[i].w) << i;
    EXPECT_EQ(mode->m_iHeight, expected[i].h) << i;
    EXPECT_EQ(mode->m_iRefreshRate, expected[i].r) << i;
    EXPECT_EQ(mode->m_iRefreshNumerator, expected[i].n) << i;  // the first of equal modes stays
  }
}

TEST(VideoAdapter, ChoosesTheBestModeByTheRule) {
  struct Case {
    const char* pName;
    std::vector<Mode> aModes;
    Mode oRequest;
    Mode oExpected;
  };
  const Case cases[] = {
      {"no exact refresh: the lowest of the resolution", {{1920, 1080, 60}, {1920, 1080, 59}, {1600, 900, 60}},
       {1920, 1080, 75}, {1920, 1080, 59}},
      {"exact", {{1920, 1080, 60}, {1920, 1080, 59}, {1600, 900, 60}}, {1920, 1080, 60}, {1920, 1080, 60}},
      {"only larger modes: the largest", {{2560, 1440, 60}, {1920, 1080, 60}}, {1280, 720, 60}, {2560, 1440, 60}},
      {"largest that fits", {{2560, 1440, 60}, {1600, 900, 60}, {1280, 720, 60}}, {1920, 1080, 60},
       {1600, 900, 60}},
  };
  for (const Case& c : cases) {
    Adapter adapter(c.aModes);
    const VideoMode* best = adapter.GetBestVideoMode(c.oRequest.w, c.oRequest.h, c.oRequest.r);
    ASSERT_NE(best, nullptr) << c.pName;
    EXPECT_EQ(best->m_iWidth, c.oExpected.w) << c.pName;
    EXPECT_EQ(best->m_iHeight, c.oExpected.h) << c.pName;
    EXPECT_EQ(best->m_iRefreshRate, c.oExpected.r) << c.pName;
  }
  Adapter sorted({{1920, 1080, 60}, {640, 480, 75}, {640, 480, 60}});
  EXPECT_EQ(sorted.GetVideoModeMin()->m_iWidth, 640);
  EXPECT_EQ(sorted.GetVideoModeMin()->m_iRefreshRate, 60);
}

TEST(VideoAdapter, WithoutModesTheQueriesGiveNull) {
  Adapter empty({});
  EXPECT_EQ(empty.GetBestVideoMode(1280, 720, 60), nullptr);
  EXPECT_EQ(empty.GetVideoModeMin(), nullptr);
  LogCapture log;
  EXPECT_EQ(empty.GetVideoMode(0), nullptr);
  EXPECT_EQ(log.Errors().size(), 1u);
}

TEST(VideoMode, ComparesSizeAndRefreshOnlyAndClonesEveryField) {
  const VideoMode a(1920, 1080, 60, 59940, 1000);
  const VideoMode b(1920, 1080, 60, 60, 1);
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a != &b);
  EXPECT_TRUE(a != VideoMode(1920, 1080, 59));
  EXPECT_TRUE(a != static_cast<const VideoMode*>(nullptr));
  Core::StrongPtr<VideoMode> copy(a.Clone());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->m_iRefreshNumerator, 59940);
  EXPECT_EQ(copy->m_iRefreshDenominator, 1000);
  LogCapture log;
  a.log("Current");
  EXPECT_NE(log.Take().find("-- VideoMode --\n Current -> Width: 1920, Height: 1080, Numerator: 59940, "
                            "Denominator: 1000, Refresh: 60"),
            std::string::npos);
  const VideoMode defaults;
  EXPECT_EQ(defaults.m_iWidth, 640);
  EXPECT_EQ(defaults.m_iHeight, 480);
  EXPECT_EQ(defaults.m_iRefreshRate, 60);
}

TEST(GraphicsDesc, DefaultsAndCopiesKeepEveryField) {
  GraphicsDescWIN desc;
  EXPECT_EQ(desc.m_iWidth, 1280);
  EXPECT_EQ(desc.m_iHeight, 720);
  EXPECT_EQ(desc.m_iColorDepth, 32);
  EXPECT_EQ(desc.m_iRefreshRate, 60);
  EXPECT_EQ(desc.m_iSplitMode, 0);
  EXPECT_FALSE(desc.m_bFirstFlag);
  EXPECT_TRUE(desc.m_bSecondFlag);
  EXPECT_STREQ(desc.m_sShaderOutputPath.c_str(), "ShaderOutput/");
  EXPECT_EQ(desc.m_iVSyncInterval, 1);
  EXPECT_EQ(desc.m_iDirectXVersion, 11);
  GraphicsDescWIN other;
  other.m_sShaderOutputPath = "Other/";
  other.m_iDirectXVersion = 12;
  desc = other;
  other.m_sShaderOutputPath = "Changed/";
  EXPECT_STREQ(desc.m_sShaderOutputPath.c_str(), "Other/");
  EXPECT_EQ(desc.m_iDirectXVersion, 12);
  for (auto [text, mode] : {std::pair{"VERTICAL", 1}, std::pair{"HORIZONTAL", 2}, std::pair{"NONE", 0},
                            std::pair{"vertical", 0}})
    EXPECT_EQ(ParseSplitMode(text), mode) << text;
}

}  // namespace
}  // namespace Arvenne::Graphics::Test
