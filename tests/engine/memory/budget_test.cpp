#include "engine/memory/budget.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/log_capture.h"

// Each test runs in its own process (CTest), so every test starts from the
// table as the process builds it.
namespace Arvenne::Core {
namespace {

// Nested tables of numbers and booleans, opened and closed as the script
// host does.
struct Table {
  std::map<std::string, std::unique_ptr<Table>> children;
  std::map<std::string, int64_t> numbers;
  std::map<std::string, bool> booleans;
  Table& Child(const std::string& name) {
    auto& child = children[name];
    if (!child) child = std::make_unique<Table>();
    return *child;
  }
};

class FakeConfig final : public BudgetConfigSource {
 public:
  bool OpenTable(const char* name) override {
    Table* current = m_aOpen.empty() ? &globals : m_aOpen.back();
    auto it = current->children.find(name);
    if (it == current->children.end()) return false;
    m_aOpen.push_back(it->second.get());
    m_aOpenCounts.push_back(1);
    return true;
  }
  bool OpenMultiTable(const char* path) override {
    const size_t before = m_aOpen.size();
    Table* current = &globals;
    std::string rest = path;
    int opened = 0;
    for (size_t dot; !rest.empty(); rest = dot == std::string::npos ? "" : rest.substr(dot + 1)) {
      dot = rest.find('.');
      auto it = current->children.find(rest.substr(0, dot));
      if (it == current->children.end()) {
        m_aOpen.resize(before);
        return false;
      }
      current = it->second.get();
      m_aOpen.push_back(current);
      ++opened;
    }
    m_aOpenCounts.push_back(opened);
    return true;
  }
  bool CloseTable() override {
    if (m_aOpenCounts.empty()) return false;
    m_aOpen.resize(m_aOpen.size() - m_aOpenCounts.back());
    m_aOpenCounts.pop_back();
    return true;
  }
  bool GetInt64(const char* key, int64_t& value) override {
    const auto& numbers = (m_aOpen.empty() ? &globals : m_aOpen.back())->numbers;
    auto it = numbers.find(key);
    if (it == numbers.end()) return false;
    value = it->second;
    return true;
  }
  bool GetBool(const char* key, bool& value) override {
    const auto& booleans = (m_aOpen.empty() ? &globals : m_aOpen.back())->booleans;
    auto it = booleans.find(key);
    if (it == booleans.end()) return false;
    value = it->second;
    return true;
  }

  Table globals;
  bool Balanced() const { return m_aOpen.empty(); }

 private:
  std::vector<Table*> m_aOpen;
  std::vector<int> m_aOpenCounts;
};

struct Report {
  uint64_t uiId;
  uint16_t uiGroup;
  uint32_t uiSize;
  std::string sText;
};
std::vector<Report>& Reports() {
  static std::vector<Report> s_aReports;
  return s_aReports;
}
const BudgetTrackingLink c_oLink = {
    [](uint64_t id, uint16_t group, uint32_t size, const char* text) { Reports().push_back({id, group, size, text}); },
    [](uint64_t id, uint16_t group) { Reports().push_back({id, group, 0, "removed"}); }};

TEST(Budget, BuiltInGroupsAreNamedByCreate) {
  EXPECT_EQ(Budget::GetGroupCount(), 23);
  for (int i = 0; i < 23; ++i) EXPECT_TRUE(Budget::GetGroup(i)->m_sName.empty()) << i;
  const int early = Budget::CreateGroup(StringId("DrawCalls"), false, 5000);
  ASSERT_EQ(early, 23);
  Budget::Increase(Budget::E_TEXTURE, -1, 7);

  ASSERT_EQ(Budget::Create(), 0);
  const char* expected[23] = {"Texture",    "VertexBuffer", "IndexBuffer", "VertexBufferDyn", "Null Group",
                              "Null Group", "RenderTarget", "Physic",      "Null Group",      "Anim",
                              "Null Group", "Audio",        "Null Group",  "Null Group",      "Null Group",
                              "Null Group", "Null Group",   "Null Group",  "TreeType",        "Flash",
                              "RendererOverhead", "Null Group", "Null Group"};
  for (int i = 0; i < 23; ++i) {
    const Budget::Group* group = Budget::GetGroup(i);
    EXPECT_STREQ(group->m_sName.c_str(), expected[i]) << i;
    EXPECT_TRUE(group->m_bCreateFlag);
    EXPECT_EQ(group->m_iLimit, -1);
    EXPECT_EQ(group->m_iCurrent, 0);
  }
  const Budget::Group* drawCalls = Budget::GetGroup(23);
  EXPECT_STREQ(drawCalls->m_sName.c_str(), "DrawCalls");
  EXPECT_EQ(drawCalls->m_iLimit, 5000);
  EXPECT_FALSE(drawCalls->m_bCreateFlag);
  EXPECT_EQ(Budget::FindGroup(StringId("Null Group")), Budget::GetGroup(4));
  EXPECT_EQ(Budget::FindGroup(StringId("Texture")), Budget::GetGroup(0));
  EXPECT_EQ(Budget::FindGroup(StringId("NeverMade")), nullptr);
  EXPECT_EQ(Budget::GetCombo(), Budget::E_COMBO_WARNINGS);
  EXPECT_FALSE(Budget::IsExceededTextureBlocked());
}

TEST(Budget, CreatingPastTheTableFailsCleanly) {
  LogCapture log;
  for (int i = Budget::GetGroupCount(); i < Budget::c_iGroupCapacity; ++i) {
    EXPECT_EQ(Budget::CreateGroup(StringId(("Extra" + std::to_string(i)).c_str()), true, -1), i);
  }
  EXPECT_EQ(Budget::CreateGroup(StringId("OneTooMany"), true, 10), -1);
  EXPECT_EQ(Budget::GetGroupCount(), Budget::c_iGroupCapacity);
  EXPECT_EQ(Budget::FindGroup(StringId("OneTooMany")), nullptr);
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_NE(log.Errors()[0].find("OneTooMany"), std::string::npos);
}

TEST(Budget, AccountingOnGroupsAndSubGroups) {
  Budget::SetTrackingLink(&c_oLink);
  Budget::CreateSubGroup(Budget::E_TEXTURE, 3, StringId("Terrain"));
  EXPECT_TRUE(Budget::GetGroup(0)->m_aSubGroups[3].m_bActive);

  Budget::AddMemSubGroup(11, Budget::E_TEXTURE, 3, 100, "texture %s", "road");
  Budget::AddMem(12, Budget::E_TEXTURE, 50, "plain");
  Budget::Increase(Budget::E_TEXTURE, -1, 5);  // group total only
  EXPECT_EQ(Budget::GetCurrent(0), 155);
  EXPECT_EQ(Budget::GetSubGroupCurrent(0, 3), 100);
  Budget::RemoveMemSubGroup(11, Budget::E_TEXTURE, 3, 40);
  Budget::Decrease(Budget::E_TEXTURE, 3, 10);
  Budget::RemoveMem(12, Budget::E_TEXTURE, 50);
  EXPECT_EQ(Budget::GetCurrent(0), 55);
  EXPECT_EQ(Budget::GetSubGroupCurrent(0, 3), 50);
  // An unsigned size is a signed 32-bit amount.
  Budget::AddMem(13, Budget::E_AUDIO, 0xFFFFFFFFu, "wrapped");
  EXPECT_EQ(Budget::GetCurrent(Budget::E_AUDIO), -1);

  ASSERT_EQ(Reports().size(), 5u);
  EXPECT_EQ(Reports()[0].sText, "texture road");
  EXPECT_EQ(Reports()[0].uiId, 11u);
  EXPECT_EQ(Reports()[0].uiSize, 100u);
  EXPECT_EQ(Reports()[2].sText, "removed");
  Budget::SetTrackingLink(nullptr);
  Budget::AddMem(14, Budget::E_AUDIO, 1, "unreported");
  EXPECT_EQ(Reports().size(), 5u);

  Budget::ResetCounter(0, false);
  EXPECT_EQ(Budget::GetCurrent(0), 0);
  EXPECT_EQ(Budget::GetSubGroupCurrent(0, 3), 50);
  Budget::ResetCounter(0, true);
  EXPECT_EQ(Budget::GetSubGroupCurrent(0, 3), 0);
}

TEST(Budget, DisabledGroupsIgnoreAmountsButStillReport) {
  Budget::SetTrackingLink(&c_oLink);
  Budget::Increase(Budget::E_ANIM, 2, 9);
  Budget::GetGroup(Budget::E_ANIM)->m_bEnabled = false;
  Budget::AddMemSubGroup(1, Budget::E_ANIM, 2, 100, "clip");
  Budget::Increase(Budget::E_ANIM, 2, 5);
  Budget::Decrease(Budget::E_ANIM, -1, 5);
  Budget::RemoveMem(1, Budget::E_ANIM, 100);
  EXPECT_EQ(Budget::GetCurrent(Budget::E_ANIM), 9);
  EXPECT_EQ(Budget::GetSubGroupCurrent(Budget::E_ANIM, 2), 9);
  EXPECT_EQ(Reports().size(), 2u);
  Budget::ResetCounter(Budget::E_ANIM, true);
  EXPECT_EQ(Budget::GetCurrent(Budget::E_ANIM), 0);
  EXPECT_EQ(Budget::GetSubGroupCurrent(Budget::E_ANIM, 2), 0);
  Budget::SetTrackingLink(nullptr);
}

TEST(Budget, CountingPauseSuspendsDrawCalls) {
  { Budget::ScopedCountingPause nothingToPause; }  // no such group yet
  const int drawCalls = Budget::CreateGroup(StringId("DrawCalls"), true, -1);
  {
    Budget::ScopedCountingPause pause;
    Budget::Increase(drawCalls, -1, 3);
    EXPECT_FALSE(Budget::GetGroup(drawCalls)->m_bEnabled);
  }
  Budget::Increase(drawCalls, -1, 4);
  EXPECT_EQ(Budget::GetCurrent(drawCalls), 4);
}

TEST(Budget, LimitsComeFromTheConfigurationWithPlatformOverrides) {
  const int custom = Budget::CreateGroup(StringId("Particles"), false, 77);
  FakeConfig config;
  Table& budget = config.globals.Child("Engine").Child("Budget");
  budget.numbers = {{"Texture", 100}, {"Anim", 5}, {"Null Group", 1}, {"Particles", 300}};
  budget.Child("PC").numbers = {{"Texture", 200}};
  budget.Child("PCFamily").numbers = {{"Anim", 6}};
  budget.booleans = {{"BlockExceededTexture", true}};

  ASSERT_EQ(Budget::Create(&config, "PC", "PCFamily"), 0);
  EXPECT_TRUE(config.Balanced());
  EXPECT_EQ(Budget::GetGroup(Budget::E_TEXTURE)->m_iLimit, 200);  // the platform's value wins
  EXPECT_EQ(Budget::GetGroup(Budget::E_ANIM)->m_iLimit, 5);       // platform table lacks it
  EXPECT_EQ(Budget::GetGroup(4)->m_iLimit, 1);                    // every "Null Group" reads it
  EXPECT_EQ(Budget::GetGroup(22)->m_iLimit, 1);
  EXPECT_EQ(Budget::GetGroup(custom)->m_iLimit, 300);
  EXPECT_EQ(Budget::GetGroup(Budget::E_AUDIO)->m_iLimit, -1);
  EXPECT_TRUE(Budget::IsExceededTextureBlocked());

  // Without the platform's table, the family's.
  ASSERT_EQ(Budget::Create(&config, "Unknown", "PCFamily"), 0);
  EXPECT_EQ(Budget::GetGroup(Budget::E_ANIM)->m_iLimit, 6);
  EXPECT_EQ(Budget::GetGroup(Budget::E_TEXTURE)->m_iLimit, 100);
  EXPECT_TRUE(config.Balanced());
}

TEST(Budget, NoConfigurationLeavesEveryLimitOpen) {
  FakeConfig empty;
  ASSERT_EQ(Budget::Create(&empty), 0);
  for (int i = 0; i < Budget::GetGroupCount(); ++i) EXPECT_EQ(Budget::GetGroup(i)->m_iLimit, -1) << i;
  EXPECT_FALSE(Budget::IsExceededTextureBlocked());
  EXPECT_FALSE(Budget::IsBudgetPresetActive());
  Budget::SetBudgetPresetActive(true);
  Budget::SetBudgetPresetAvailable(true);
  EXPECT_TRUE(Budget::IsBudgetPresetActive());
  EXPECT_TRUE(Budget::IsBudgetPresetAvailable());
}

TEST(Budget, ConcurrentAccountingStaysExact) {
  constexpr int c_iThreads = 8;
  constexpr int c_iRounds = 20000;
  const int group = Budget::E_PHYSIC;
  std::vector<std::thread> threads;
  for (int t = 0; t < c_iThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < c_iRounds; ++i) {
        Budget::Increase(group, t % 2, 3);
        Budget::AddMemSubGroup(uint64_t(i), uint16_t(group), 5, 2, "block");
        Budget::RemoveMem(uint64_t(i), uint16_t(group), 1);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(Budget::GetCurrent(group), int64_t(c_iThreads) * c_iRounds * 4);
  EXPECT_EQ(Budget::GetSubGroupCurrent(group, 0), c_iThreads / 2 * c_iRounds * 3);
  EXPECT_EQ(Budget::GetSubGroupCurrent(group, 1), c_iThreads / 2 * c_iRounds * 3);
  EXPECT_EQ(Budget::GetSubGroupCurrent(group, 5), c_iThreads * c_iRounds * 2);
}

TEST(Budget, TableIsBuiltOnceUnderConcurrentFirstUse) {
  std::vector<std::thread> threads;
  std::vector<Budget::Group*> seen(6);
  for (int t = 0; t < 6; ++t) threads.emplace_back([&seen, t] { seen[t] = Budget::GetGroup(0); });
  for (std::thread& thread : threads) thread.join();
  for (Budget::Group* group : seen) EXPECT_EQ(group, seen[0]);
}

}  // namespace
}  // namespace Arvenne::Core
