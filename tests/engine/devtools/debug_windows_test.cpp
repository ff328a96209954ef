// The debug windows drawn against a Dear ImGui context without a renderer:
// frames are begun and rendered with a built font atlas, and the tests check
// what the windows record (callbacks, stored state, returned selections).
#include <gtest/gtest.h>
#include <imgui.h>

#include <vector>

#include "engine/devtools/chart.h"
#include "engine/devtools/stats_window.h"
#include "engine/memory/concurrent_linear_allocator.h"
#include "tests/engine/devtools/imgui_context.h"

using namespace Arvenne::Core;

namespace {

class HeadlessUi : public ::testing::Test {
 protected:
  void SetUp() override { StatsWindow::Clear(); }
  void TearDown() override { StatsWindow::Clear(); }
  ImGuiTestContext m_xContext{1024.0f, 768.0f};
  template <typename F>
  void Frame(F&& body) {
    ImGui::NewFrame();
    body();
    ImGui::Render();
  }

  struct Page {
    int calls = 0;
    ImVec2 cursor{0, 0};
  };
  static void DrawPage(void* userData) {
    Page* page = static_cast<Page*>(userData);
    ++page->calls;
    page->cursor = ImGui::GetCursorScreenPos();
  }
};

}  // namespace

TEST_F(HeadlessUi, RegistryIdsNamesAndRemoval) {
  Page a, b, c;
  const int idA = StatsWindow::RegisterNewStatsCategory("A", &DrawPage, &a);
  EXPECT_GT(idA, 0);
  EXPECT_EQ(StatsWindow::RegisterNewStatsCategory("A", &DrawPage, &b), -1);
  EXPECT_EQ(StatsWindow::RegisterNewStatsCategory("N", nullptr, &b), -1);
  const int idB = StatsWindow::RegisterNewStatsCategory("B", &DrawPage, &b);
  EXPECT_TRUE(StatsWindow::UnregisterStatsCategory(idA));
  EXPECT_FALSE(StatsWindow::UnregisterStatsCategory(idA));
  const int idC = StatsWindow::RegisterNewStatsCategory("C", &DrawPage, &c);
  EXPECT_EQ(idB, idA + 1);
  EXPECT_EQ(idC, idB + 1);  // ids are never reused
  ASSERT_EQ(StatsWindow::GetCategories().size(), 2);
  EXPECT_STREQ(StatsWindow::GetCategories()[0].name.c_str(), "B");
  EXPECT_TRUE(StatsWindow::IsStatCategoryExist("C"));
  EXPECT_FALSE(StatsWindow::IsStatCategoryExist("c"));
}

// A linear allocator's page is its statistics category: destroying the
// allocator removes it.
TEST_F(HeadlessUi, LinearAllocatorPageGoesWithTheAllocator) {
  alignas(64) static uint8_t buffer[1024];
  {
    Arvenne::Memory::ConcurrentLinearAllocator linear;
    ASSERT_TRUE(linear.Create(buffer, sizeof buffer, 2, 64, 16));
    const int id = StatsWindow::RegisterLinearAllocatorStats("Transient", linear);
    ASSERT_NE(id, -1);
    EXPECT_EQ(linear.GetStatsCategory(), id);
    EXPECT_TRUE(StatsWindow::IsStatCategoryExist("Transient"));
    linear.Alloc(16, 1);
    Frame([] { StatsWindow::ImguiRenderStatsWindow(); });
  }
  EXPECT_FALSE(StatsWindow::IsStatCategoryExist("Transient"));
}

TEST_F(HeadlessUi, SelectedTabDrawsOnlyItsPage) {
  Page b, c;
  StatsWindow::RegisterNewStatsCategory("B", &DrawPage, &b);
  StatsWindow::RegisterNewStatsCategory("C", &DrawPage, &c);
  Frame([] { StatsWindow::ImguiRenderStatsWindow(); });
  EXPECT_EQ(b.calls, 1);
  EXPECT_EQ(c.calls, 0);
  auto selectTab = [](int tab) {
    ImGui::Begin("Stats Window");
    ImGui::GetStateStorage()->SetInt(ImGui::GetID("CurrentTab"), tab);
    ImGui::End();
  };
  Frame([&] {
    selectTab(1);
    StatsWindow::ImguiRenderStatsWindow();
  });
  EXPECT_EQ(c.calls, 1);
  // A stored tab past the last page draws the tabs and an empty region.
  Frame([&] {
    selectTab(7);
    StatsWindow::ImguiRenderStatsWindow();
  });
  EXPECT_EQ(b.calls, 1);
  EXPECT_EQ(c.calls, 1);
}

TEST_F(HeadlessUi, CounterPageResetClearsShownGroups) {
  static const char* const s_aSlots[] = {"Draws", "Triangles"};
  StatCounter stats;
  stats.m_iSlotCount = 2;
  stats.m_pSlotNames = s_aSlots;
  stats.m_oGroups.resize(2);
  for (StatCounter::Group& group : stats.m_oGroups) {
    group.m_oEntries.resize(1);
    group.m_oEntries[0].m_aValues[0] = 4;
    group.m_oEntries[0].m_aSlots[1][StatCounter::E_MAX] = 9;
  }
  stats.m_oShownGroups.push_back(1);
  struct Holder {
    StatCounter* stats;
    ImVec2 cursor;
  } holder{&stats, {}};
  auto page = [](void* userData) {
    Holder* h = static_cast<Holder*>(userData);
    h->cursor = ImGui::GetCursorScreenPos();
    StatsWindow::ImguiRenderStatCounter(h->stats);
  };
  StatsWindow::RegisterNewStatsCategory("Render Stats", page, &holder);
  Frame([] { StatsWindow::ImguiRenderStatsWindow(); });
  // Press and release the mouse over the "Reset Stats" button.
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = ImVec2(holder.cursor.x + 5.0f, holder.cursor.y + 5.0f);
  io.MouseDown[0] = true;
  Frame([] { StatsWindow::ImguiRenderStatsWindow(); });
  io.MouseDown[0] = false;
  Frame([] { StatsWindow::ImguiRenderStatsWindow(); });
  EXPECT_EQ(stats.m_oGroups[1].m_oEntries[0].m_aValues[0], 0);
  EXPECT_EQ(stats.m_oGroups[1].m_oEntries[0].m_aSlots[1][StatCounter::E_MAX], 0);
  // A group that is not shown keeps its counters.
  EXPECT_EQ(stats.m_oGroups[0].m_oEntries[0].m_aSlots[1][StatCounter::E_MAX], 9);
}

TEST_F(HeadlessUi, ChartClickSelectsTheHoveredFrame) {
  ASSERT_EQ(ChartManager::CreateInstance(), 0);
  ChartManager& charts = *ChartManager::GetInstance();
  const DataKey key("Frame time");
  Chart* chart = charts.CreateChart(key, 0.0f, 40.0f, "ms", true, true);
  chart->CreateData(DataKey("Cpu"), Color32(255, 0, 0));
  for (int i = 0; i < 60; ++i) {
    charts.UpdateData(key, DataKey("Cpu"), float(i % 20));
    charts.FrameIncrement();
  }
  const Arvenne::Math::Vector2 size(500.0f, 200.0f);
  int selection = 0;
  bool closedResult = true;
  ImVec2 origin;
  Frame([&] {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(800, 600));
    ImGui::Begin("Charts");
    closedResult = charts.Draw(key, size, selection, false);  // header starts closed
    ImGui::SetNextItemOpen(true);
    origin = ImGui::GetCursorScreenPos();
    ImGui::End();
  });
  EXPECT_FALSE(closedResult);
  EXPECT_EQ(selection, 0);

  // Hover the middle of the plot (frame 25 of 0..50) and press.
  ImGuiIO& io = ImGui::GetIO();
  bool clicked = false;
  for (int pass = 0; pass < 2; ++pass) {
    Frame([&] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::Begin("Charts");
      ImGui::SetNextItemOpen(true);
      clicked = charts.Draw(key, size, selection, false);
      ImGui::End();
    });
    const float headerHeight = ImGui::GetFrameHeight() + ImGui::GetStyle().ItemSpacing.y;
    const float left = origin.x + 45.0f, right = origin.x + size.x - 10.0f;
    io.MousePos = ImVec2(left + (right - left) * 0.5f, origin.y + headerHeight + 25.0f + 40.0f);
    io.MouseDown[0] = true;
  }
  EXPECT_TRUE(clicked);
  EXPECT_EQ(selection, 25);  // hovered index + start (0: not zoomed)
  io.MouseDown[0] = false;
  EXPECT_EQ(ChartManager::DestroyInstance(), 0);
}
