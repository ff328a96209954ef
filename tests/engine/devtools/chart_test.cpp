#include "engine/devtools/chart.h"

#include <gtest/gtest.h>

#include "tests/support/log_capture.h"

using namespace Arvenne::Core;

namespace {

class ChartTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(ChartManager::CreateInstance(), 0); }
  void TearDown() override { ASSERT_EQ(ChartManager::DestroyInstance(), 0); }
  ChartManager& Manager() { return *ChartManager::GetInstance(); }
  const DataKey m_oChart{"Frame time"};
  const DataKey m_oSeries{"Cpu"};
};

}  // namespace

TEST_F(ChartTest, SingletonAndChartCreationRules) {
  EXPECT_EQ(ChartManager::CreateInstance(), 0x10000);
  Chart* chart = Manager().CreateChart(m_oChart, 0, 100, "ms", true, true);
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(Manager().CreateChart(m_oChart, 0.0f, 1.0f, "again", true, true), nullptr);
  EXPECT_EQ(chart->GetSize(), 51);
  EXPECT_TRUE(chart->GetGraduationY().m_bDiscrete);
  EXPECT_STREQ(chart->GetGraduationX().m_sLabel.c_str(), "Frame");
  EXPECT_EQ(Manager().GetChart(DataKey("missing")), nullptr);
}

TEST_F(ChartTest, RingWrapsAfterItsSampleCount) {
  Manager().CreateChart(m_oChart, 0, 100, "ms", false, true);
  Manager().CreateData(m_oChart, m_oSeries, Color32(255, 0, 0, 0));
  ChartData* data = Manager().GetData(m_oChart, m_oSeries);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->m_oColor.m_uiAlpha, 255);
  for (int frame = 0; frame < 52; ++frame) {
    Manager().UpdateData(m_oChart, m_oSeries, float(frame));
    Manager().FrameIncrement();
  }
  EXPECT_EQ(data->m_pSamples[0], 51.0f);  // the 52nd value overwrote the first
  EXPECT_EQ(data->m_pSamples[1], 1.0f);
  // The value read back is the one the last advance stored, not the oldest
  // sample of the ring that the cursor now points at.
  EXPECT_EQ(Manager().GetDataValue(m_oChart, m_oSeries), 51.0f);
}

TEST_F(ChartTest, UpdatesSumTrackedValuesFillAndMissingOnesAreUndefined) {
  Chart* chart = Manager().CreateChart(m_oChart, 0.0f, 10.0f, "v", false, false);
  float tracked = 4.5f;
  chart->CreateData(DataKey("summed"), Color32());
  chart->TrackData(DataKey("tracked"), &tracked, Color32());
  chart->CreateData(DataKey("idle"), Color32());
  chart->UpdateData(DataKey("summed"), 2.0f);
  chart->UpdateData(DataKey("summed"), 3.0f);
  EXPECT_FALSE(chart->TryUpdateData(DataKey("absent"), 1.0f));
  chart->Increment();
  EXPECT_EQ(chart->GetData(DataKey("summed"))->m_pSamples[0], 5.0f);
  EXPECT_EQ(chart->GetData(DataKey("tracked"))->m_pSamples[0], 4.5f);
  EXPECT_EQ(chart->GetData(DataKey("idle"))->m_pSamples[0], c_fUndefinedSample);
}

TEST_F(ChartTest, DuplicateSeriesIsRefusedWithAnError) {
  Chart* chart = Manager().CreateChart(m_oChart, 0.0f, 10.0f, "v", false, false);
  ASSERT_NE(chart->CreateData(DataKey("a", "x"), Color32()), nullptr);
  LogCapture capture;
  EXPECT_EQ(chart->CreateData(DataKey("a", "x"), Color32()), nullptr);
  ASSERT_EQ(capture.Errors().size(), 1u);
  EXPECT_EQ(capture.Errors()[0], "Data \"a-x\" Already exists in chart \"Frame time\"");
}

TEST_F(ChartTest, RegisteredSeriesUseTheCallersStorage) {
  Manager().CreateChart(m_oChart, 0, 100, "ms", false, false);
  float samples[51] = {};
  int cursor = 3;
  samples[3] = 9.0f;
  EXPECT_EQ(Manager().RegisterData(m_oChart, m_oSeries, samples, &cursor, 50, Color32()), 0x10000);
  EXPECT_EQ(Manager().RegisterData(m_oChart, m_oSeries, samples, &cursor, 51, Color32()), 0);
  Manager().Increment(m_oChart);
  EXPECT_EQ(Manager().GetDataValue(m_oChart, m_oSeries), 9.0f);
  Manager().RemoveData(m_oChart, m_oSeries);  // must not free the caller's array
  EXPECT_EQ(Manager().GetData(m_oChart, m_oSeries), nullptr);
}

TEST_F(ChartTest, TrackValueKeepsTheFirstPointer) {
  float first = 1.0f, second = 2.0f;
  Manager().TrackValue(m_oSeries, &first, Color32());
  Manager().TrackValue(m_oSeries, &second, Color32());
  const DataKey tracker("ValueTracker");
  Chart* chart = Manager().GetChart(tracker);
  ASSERT_NE(chart, nullptr);
  EXPECT_TRUE(chart->IsFrameIncrement());
  EXPECT_FALSE(chart->IsDrawAllEnabled());
  EXPECT_EQ(chart->GetGraduationY().m_fMax, FLT_MAX);
  EXPECT_EQ(chart->GetData(m_oSeries)->m_pTrackedValue, &first);
}

TEST_F(ChartTest, ZoomHalvesTheRangeAndZoomOutRestoresIt) {
  Chart* chart = Manager().CreateChart(m_oChart, 0, 100, "ms", false, false);
  chart->ZoomIn(25);
  const Graduation& x = chart->GetGraduationX();
  EXPECT_EQ(x.m_fMax - x.m_fMin, 25.0f);  // 25 intervals removed out of 50
  EXPECT_EQ(x.m_fMin, 13.0f);
  int levels = 1;
  while (true) {
    const int before = chart->GetZoomLevel();
    chart->ZoomIn(0);
    if (chart->GetZoomLevel() == before) break;
    ++levels;
  }
  EXPECT_EQ(levels, 4);  // 51/2, /4, /8, /16 all exceed 2 samples; /32 does not
  for (int i = 0; i < levels; ++i) chart->ZoomOut();
  EXPECT_EQ(chart->GetGraduationX().m_fMin, 0.0f);
  EXPECT_EQ(chart->GetGraduationX().m_fMax, 50.0f);
  chart->ZoomOut();
  EXPECT_EQ(chart->GetZoomLevel(), 0);
}

TEST_F(ChartTest, ChildDataGroupsSeriesAcrossCharts) {
  const DataKey other("Gpu chart");
  Manager().CreateChart(m_oChart, 0.0f, 1.0f, "v", false, false);
  Manager().CreateChart(other, 0.0f, 1.0f, "v", false, false);
  const DataKey main("Car"), child("Speed");
  Manager().CreateChildData(m_oChart, main, child, Color32());
  Manager().CreateChildData(other, main, child, Color32());
  MainChartData* group = Manager().GetMainData(main, child);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->size(), 2);
  Manager().EnableMainData(main, child, false);
  EXPECT_FALSE(Manager().GetData(m_oChart, child)->m_bEnabled);
  EXPECT_FALSE(Manager().GetData(other, child)->m_bEnabled);
}

TEST_F(ChartTest, EventRing) {
  Manager().NotifyEvent("early", "x");
  EXPECT_EQ(Manager().GetEvents(0), nullptr);
  Manager().SetFrameHistorySize(2);
  Manager().NotifyEvent("Hit", nullptr);
  ASSERT_NE(Manager().GetEvents(0), nullptr);
  ASSERT_EQ(Manager().GetEvents(0)->size(), 1);
  EXPECT_STREQ((*Manager().GetEvents(0))[0].m_sValue.c_str(), "");
  Manager().IncrementEventCursor();
  EXPECT_TRUE(Manager().GetEvents(0)->empty());
  EXPECT_EQ(Manager().GetEvents(1)->size(), 1);
  Manager().IncrementEventCursor();  // the oldest list is emptied for reuse
  EXPECT_TRUE(Manager().GetEvents(0)->empty());
  EXPECT_EQ(Manager().GetEvents(3), nullptr);
  Manager().SetFrameHistorySize(0);
  EXPECT_EQ(Manager().GetEvents(0), nullptr);
}

TEST_F(ChartTest, FittedRangeFollowsTheVisibleData) {
  struct Case {
    float a, b;  // the two series' values at every frame
    bool stacked;
    float min, max;
  } cases[] = {
      {-5.0f, -2.0f, false, Chart::RoundTwoDecimals(-5.0f), 1.0f},  // all negative: the maximum becomes 1
      {7.0f, 7.0f, false, 7.0f, 8.0f},     // flat data: the maximum is raised by 1
      {1.234f, 2.0f, false, 1.23f, 2.0f},  // compared at two decimals
      {3.0f, 4.0f, true, 3.0f, 7.0f},      // stacked: column sums, first series' minimum
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a);
    Chart chart(m_oChart, Graduation{Arvenne::String("Frame"), 0.0f, 10.0f, true},
                Graduation{Arvenne::String("v"), -FLT_MAX, FLT_MAX, false}, false, false);
    chart.CreateData(DataKey("a"), Color32());
    chart.CreateData(DataKey("b"), Color32());
    for (int i = 0; i < 11; ++i) {
      chart.UpdateData(DataKey("a"), c.a);
      chart.UpdateData(DataKey("b"), c.b);
      chart.Increment();
    }
    float minimum = 0, maximum = 0;
    chart.GetDrawRangeY(c.stacked, minimum, maximum);
    EXPECT_FLOAT_EQ(minimum, c.min);
    EXPECT_FLOAT_EQ(maximum, c.max);
  }
}

TEST_F(ChartTest, ReferenceLinesInsideTheRangeOnly) {
  float lines[Chart::c_iReferenceLineCount];
  ASSERT_EQ(Chart::GetReferenceLines(0.0f, 20.0f, lines), 2);
  EXPECT_FLOAT_EQ(lines[0], 8.333333f);
  EXPECT_FLOAT_EQ(lines[1], 16.666666f);
  EXPECT_EQ(Chart::GetReferenceLines(8.333333f, 16.666666f, lines), 0);  // strictly inside
  EXPECT_EQ(Chart::GetReferenceLines(0.0f, 100.0f, lines), 3);
}
