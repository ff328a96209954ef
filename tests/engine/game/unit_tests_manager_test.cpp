// The unit-test manager: its set-up for a test level (variables, chart,
// series, performance log), what it records each frame, the test and time
// set markers, and what happens without a level, a chart manager or a
// camera.
#include "engine/game/unit_tests_manager.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/callback.h"
#include "engine/core/result.h"
#include "engine/cvar/cvar.h"
#include "engine/cvar/cvar_manager.h"
#include "engine/devtools/chart.h"
#include "engine/devtools/frame_value_logger.h"
#include "engine/game/engine_steps.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "engine/game/game_enums.h"
#include "engine/math/vector.h"
#include "engine/memory/budget.h"
#include "engine/memory/profiler.h"
#include "tests/engine/game/fake_level_manager.h"
#include "tests/support/log_capture.h"

using namespace Arvenne;
using namespace Arvenne::Game;

namespace {

using Strings = std::vector<std::string>;

constexpr const char* c_pModePath = "Engine.Renderer.DynamicResolution.DynamicResolutionMode";

// Reaches the flags of a console variable, which only the variables'
// classes may change.
struct FlagAccess : Core::ICVar {
  static void Set(Core::ICVar* variable, uint32_t flags) { variable->*(&FlagAccess::m_uiFlags) = flags; }
};

// Counts the change announcements of one variable.
struct ChangeCounter {
  explicit ChangeCounter(Core::ICVar* variable) : m_pVariable(variable) {
    m_pListener = NewCallback<Core::ICVar*>([this](Core::ICVar*) {
      ++m_iChanges;
      return 0;
    });
    m_pVariable->GetEventOnChange().Add(m_pListener);
  }
  ~ChangeCounter() { m_pVariable->GetEventOnChange().Remove(m_pListener); }
  Core::ICVar* m_pVariable;
  Member1DynArgCallbackBase<Core::ICVar*>* m_pListener;
  int m_iChanges = 0;
};

// An engine that tells which time sets it heard of.
class TimesetEngine : public GameEngine {
 public:
  void OnUnitTestTimeset(int first, int second) override {
    m_aTimesets.push_back(std::to_string(first) + "," + std::to_string(second));
  }
  Strings m_aTimesets;
};

class UnitTestsManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Core::ChartManager::CreateInstance(), 0);
    Core::ChartManager::GetInstance()->SetFrameHistorySize(4);
    m_pMode = dynamic_cast<Core::CVarEnum<DynamicResolutionMode>*>(Core::CVarManager::FindCVar(c_pModePath));
    m_pShowFps = dynamic_cast<Core::CVarEnum<FpsInfoLevel>*>(Core::CVarManager::FindCVar("Engine.ShowFPS"));
    ASSERT_NE(m_pMode, nullptr);
    ASSERT_NE(m_pShowFps, nullptr);
    *m_pMode = DynamicResolutionMode(2);
    *m_pShowFps = FpsInfoLevel(1);
    Core::FrameValueLogger::s_bActivateFrameValueLogger = false;
    ASSERT_EQ(EngineSteps::Find("CreateGameContext")(m_oEngine), 0);
  }
  void TearDown() override {
    if (!UnitTestsManager::IsNull()) UnitTestsManager::DestroyInstance();
    if (!Core::FrameValueLogger::IsNull()) Core::FrameValueLogger::DestroyInstance();
    if (!Core::ChartManager::IsNull()) Core::ChartManager::DestroyInstance();
    Core::FrameValueLogger::s_bActivateFrameValueLogger = false;
    EngineSteps::Find("DeleteGameContext")(m_oEngine);
  }

  UnitTestsManager::Desc Forest() {
    m_oTest.m_sLevelName = "Forest";
    UnitTestsManager::Desc desc;
    desc.pTestDesc = &m_oTest;
    desc.iLogFlags = Core::FrameValueLogger::E_UNIQUE_FILE_NAME;
    return desc;
  }
  // The chart events of the current frame, as "name=value".
  static Strings Events() {
    Strings events;
    if (const auto* list = Core::ChartManager::GetInstance()->GetEvents(0))
      for (const Core::ChartManagerEvent& event : *list)
        events.push_back(std::string(event.m_sName.c_str()) + "=" + event.m_sValue.c_str());
    return events;
  }
  static Core::Chart* Chart() { return Core::ChartManager::GetInstance()->GetChart(UnitTestsManager::GetChartKey()); }

  TimesetEngine m_oEngine;
  Core::CMUnitTestDesc m_oTest;
  Core::CVarEnum<DynamicResolutionMode>* m_pMode = nullptr;
  Core::CVarEnum<FpsInfoLevel>* m_pShowFps = nullptr;
};

TEST_F(UnitTestsManagerTest, WithoutALevelNameTheManagerExistsButTouchesNothing) {
  ChangeCounter fps(m_pShowFps);
  for (const bool withDesc : {false, true}) {
    UnitTestsManager::Desc desc;
    if (withDesc) desc.pTestDesc = &m_oTest;  // empty level name
    EXPECT_EQ(UnitTestsManager::CreateInstance(desc), 0);
    ASSERT_FALSE(UnitTestsManager::IsNull());
    EXPECT_EQ(UnitTestsManager::GetInstance()->GetChart(), nullptr);
    EXPECT_EQ(UnitTestsManager::GetInstance()->Update(&m_oEngine), 0);
    EXPECT_EQ(UnitTestsManager::DestroyInstance(), 0);
    EXPECT_TRUE(UnitTestsManager::IsNull());
  }
  EXPECT_EQ(fps.m_iChanges, 0);
  EXPECT_EQ(m_pShowFps->Get().GetIndex(), 1u);
  EXPECT_EQ(m_pMode->Get().GetIndex(), 2u);
  EXPECT_FALSE(Core::FrameValueLogger::s_bActivateFrameValueLogger.Get());
  EXPECT_EQ(Chart(), nullptr);
  EXPECT_TRUE(Events().empty());
}

TEST_F(UnitTestsManagerTest, TheSingletonRefusesASecondCreationAndActsOnlyWithAnInstance) {
  EXPECT_EQ(UnitTestsManager::DestroyInstance(), c_iResultFail);
  EXPECT_EQ(UnitTestsManager::ReplaceInstance(nullptr), c_iResultFail);
  ASSERT_EQ(UnitTestsManager::CreateInstance(Forest()), 0);
  UnitTestsManager* first = UnitTestsManager::GetInstance();
  Core::Chart* chart = first->GetChart();
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(UnitTestsManager::CreateInstance(Forest()), c_iResultFail);
  EXPECT_EQ(UnitTestsManager::GetInstance(), first);
  EXPECT_EQ(first->GetChart(), chart);

  UnitTestsManager other;
  EXPECT_EQ(UnitTestsManager::ReplaceInstance(&other), 0);
  EXPECT_EQ(UnitTestsManager::GetInstance(), &other);
  EXPECT_EQ(UnitTestsManager::ReplaceInstance(first), 0);
}

TEST_F(UnitTestsManagerTest, ATestLevelGetsItsVariablesChartSeriesEventAndLog) {
  ASSERT_EQ(Core::FrameValueLogger::CreateInstance(), 0);
  ChangeCounter mode(m_pMode);
  ChangeCounter fps(m_pShowFps);
  ChangeCounter logger(&Core::FrameValueLogger::s_bActivateFrameValueLogger);
  ASSERT_EQ(UnitTestsManager::CreateInstance(Forest()), 0);
  UnitTestsManager* manager = UnitTestsManager::GetInstance();

  EXPECT_EQ(m_pMode->Get().GetIndex(), 0u);
  EXPECT_EQ(m_pShowFps->Get().GetIndex(), 3u);
  EXPECT_TRUE(Core::FrameValueLogger::s_bActivateFrameValueLogger.Get());
  EXPECT_EQ(mode.m_iChanges, 1);
  EXPECT_EQ(fps.m_iChanges, 1);
  EXPECT_EQ(logger.m_iChanges, 1);
  EXPECT_EQ(Events(), (Strings{"UnitTest#Level=Forest"}));

  Core::Chart* chart = Chart();
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(manager->GetChart(), chart);
  EXPECT_STREQ(chart->GetGraduationY().m_sLabel.c_str(), "Value");
  EXPECT_EQ(chart->GetGraduationY().m_fMin, -FLT_MAX);
  EXPECT_EQ(chart->GetGraduationY().m_fMax, FLT_MAX);
  const char* const rows[] = {"CameraPosX", "CameraPosY", "TileLoaded", "FPS-CPU",     "FPS-GPU",
                              "DrawCalls",  "Instances",  "MainRAM",    "DXRAM",       "PhysicalRAM"};
  for (int row = 0; row < UnitTestsManager::E_ROW_COUNT; ++row) {
    const Core::DataKey key(StringId(rows[row]), StringId());
    EXPECT_EQ(UnitTestsManager::GetRowKey(row), key);
    Core::ChartData* data = chart->GetData(key);
    ASSERT_NE(data, nullptr) << rows[row];
    EXPECT_EQ(manager->GetRowData(row), data);
    EXPECT_EQ(data->m_oColor, Core::O_WHITE);
  }

  const Array<Core::FrameValueLogger::LogData*>& logs = Core::FrameValueLogger::GetInstance()->GetLogs();
  ASSERT_EQ(logs.size(), 1);
  EXPECT_STREQ(logs[0]->m_sName.c_str(), "Perfs_Forest");
  EXPECT_EQ(logs[0]->m_iFlags, Core::FrameValueLogger::E_UNIQUE_FILE_NAME);
  EXPECT_EQ(logs[0]->m_iPeriod, 0);
  ASSERT_EQ(logs[0]->m_oValues.size(), UnitTestsManager::E_ROW_COUNT);
  for (int row = 0; row < UnitTestsManager::E_ROW_COUNT; ++row) {
    EXPECT_EQ(logs[0]->m_oValues[row].first, UnitTestsManager::GetChartKey());
    EXPECT_EQ(logs[0]->m_oValues[row].second, UnitTestsManager::GetRowKey(row));
  }

  // Destruction takes the ten series away and leaves the chart.
  EXPECT_EQ(UnitTestsManager::DestroyInstance(), 0);
  ASSERT_EQ(Chart(), chart);
  EXPECT_EQ(chart->GetDatas().size(), 0);
  // The variables keep their new values.
  EXPECT_EQ(m_pShowFps->Get().GetIndex(), 3u);
}

TEST_F(UnitTestsManagerTest, AConstantVariableIsStoredOnlyWhileTheConfigurationLoadsButAlwaysAnnounced) {
  const uint32_t flags = m_pShowFps->GetFlag();
  FlagAccess::Set(m_pShowFps, flags | Core::E_CVAR_FLAG_CONST);
  {
    ChangeCounter fps(m_pShowFps);
    ChangeCounter mode(m_pMode);
    ASSERT_EQ(UnitTestsManager::CreateInstance(Forest()), 0);
    EXPECT_EQ(m_pShowFps->Get().GetIndex(), 1u);
    EXPECT_EQ(fps.m_iChanges, 1);
    EXPECT_EQ(m_pMode->Get().GetIndex(), 0u);
    EXPECT_EQ(mode.m_iChanges, 1);
    EXPECT_EQ(UnitTestsManager::DestroyInstance(), 0);
  }
  ASSERT_EQ(Core::ChartManager::DestroyInstance(), 0);
  ASSERT_EQ(Core::ChartManager::CreateInstance(), 0);
  Core::CVarManager::s_bLoadingConfig = true;
  ASSERT_EQ(UnitTestsManager::CreateInstance(Forest()), 0);
  Core::CVarManager::s_bLoadingConfig = false;
  EXPECT_EQ(m_pShowFps->Get().GetIndex(), 3u);
  FlagAccess::Set(m_pShowFps, flags);
}

TEST_F(UnitTestsManagerTest, WithoutAChartManagerCreationWarnsAndSetsNothingUp) {
  ASSERT_EQ(Core::ChartManager::DestroyInstance(), 0);
  ChangeCounter fps(m_pShowFps);
  LogCapture log;
  ASSERT_EQ(UnitTestsManager::CreateInstance(Forest()), 0);
  EXPECT_NE(log.Take().find("UnitTests: no chart manager"), std::string::npos);
  EXPECT_EQ(UnitTestsManager::GetInstance()->GetChart(), nullptr);
  EXPECT_EQ(fps.m_iChanges, 0);
  EXPECT_EQ(m_pShowFps->Get().GetIndex(), 1u);
  EXPECT_FALSE(Core::FrameValueLogger::s_bActivateFrameValueLogger.Get());
  EXPECT_EQ(UnitTestsManager::GetInstance()->Update(&m_oEngine), 0);
  // The markers only log.
  UnitTestsManager::GetInstance()->StartTest("Lap");
  UnitTestsManager::GetInstance()->StartTimeset(1, 2);
  EXPECT_NE(log.Take().find("UnitTests: Start Timeset: 01:02"), std::string::npos);
  EXPECT_EQ(UnitTestsManager::DestroyInstance(), 0);
}

TEST_F(UnitTestsManagerTest, AChartLeftByAnEarlierTestLeavesTheManagerWithoutSeries) {
  ASSERT_EQ(UnitTestsManager::CreateInstance(Forest()), 0);
  ASSERT_EQ(UnitTestsManager::DestroyInstance(), 0);
  ASSERT_EQ(UnitTestsManager::CreateInstance(Forest()), 0);
  EXPECT_EQ(UnitTestsManager::GetInstance()->GetChart(), nullptr);
  EXPECT_EQ(UnitTestsManager::GetInstance()->GetRowData(UnitTestsManager::E_ROW_FPS_CPU), nullptr);
  EXPECT_EQ(UnitTestsManager::GetInstance()->Update(&m_oEngine), 0);
}

TEST_F(UnitTestsManagerTest, UpdateRecordsTheRatesCountersAndMemoryAndNoCameraRowsWithoutACamera) {
  ASSERT_EQ(UnitTestsManager::CreateInstance(Forest()), 0);
  UnitTestsManager* manager = UnitTestsManager::GetInstance();
  const Core::Budget::Group* drawCalls = Core::Budget::FindGroup(StringId("DrawCalls"));
  const Core::Budget::Group* instances = Core::Budget::FindGroup(StringId("Instances"));
  ASSERT_NE(drawCalls, nullptr);
  ASSERT_NE(instances, nullptr);
  const int drawCallsGroup = static_cast<int>(drawCalls - Core::Budget::GetGroup(0));
  const int instancesGroup = static_cast<int>(instances - Core::Budget::GetGroup(0));
  Core::Budget::Increase(drawCallsGroup, -1, 42);
  Core::Budget::Increase(instancesGroup, -1, 7);
  // 3 MiB of video memory.
  const uint32_t vramTag = Memory::MakeTag(Memory::OT_Texture, Memory::LOC_VRam);
  Memory::RealTimeProfiler::RecordCommit(vramTag, 3145728);

  EXPECT_EQ(manager->Update(&m_oEngine), 0);
  Memory::RealTimeProfiler::RecordDecommit(vramTag, 3145728);

  for (int row = UnitTestsManager::E_ROW_CAMERA_POS_X; row <= UnitTestsManager::E_ROW_TILE_LOADED; ++row)
    EXPECT_FALSE(manager->GetRowData(row)->m_bUpdated) << row;
  const auto value = [&](int row) {
    EXPECT_TRUE(manager->GetRowData(row)->m_bUpdated) << row;
    return manager->GetRowData(row)->m_fValue;
  };
  EXPECT_EQ(value(UnitTestsManager::E_ROW_FPS_CPU), static_cast<float>(m_oEngine.GetGameContext()->GetFpsCpu()));
  EXPECT_EQ(value(UnitTestsManager::E_ROW_FPS_GPU), static_cast<float>(m_oEngine.GetGameContext()->GetFpsGpu()));
  EXPECT_EQ(value(UnitTestsManager::E_ROW_DRAW_CALLS), static_cast<float>(Core::Budget::GetCurrent(drawCallsGroup)));
  EXPECT_EQ(value(UnitTestsManager::E_ROW_INSTANCES), static_cast<float>(Core::Budget::GetCurrent(instancesGroup)));
  EXPECT_EQ(value(UnitTestsManager::E_ROW_DRAW_CALLS), 42.0f);
  EXPECT_EQ(value(UnitTestsManager::E_ROW_DX_RAM), 3.0f);
  for (uint32_t kind : {0u, 2u}) {
    uint64_t bytes = 0;
    for (uint32_t slot = 1; slot <= Memory::OT_Count; ++slot)
      bytes += Memory::RealTimeProfiler::GetSlot(kind, slot).m_uiCurrentBytes;
    EXPECT_EQ(value(UnitTestsManager::c_iFirstMemoryRow + int(kind)), static_cast<float>(bytes) * 9.5367431640625e-07f);
  }

  // A second record before the chart advances adds to the pending value.
  EXPECT_EQ(manager->Update(&m_oEngine), 0);
  EXPECT_EQ(value(UnitTestsManager::E_ROW_DRAW_CALLS), 84.0f);
  Core::Budget::Decrease(drawCallsGroup, -1, 42);
  Core::Budget::Decrease(instancesGroup, -1, 7);
}

TEST_F(UnitTestsManagerTest, TheCameraRowsHoldItsPositionAndWhetherItsTileIsLoaded) {
  FakeLevelManager levels;
  m_oEngine.SetLevelManager(&levels);
  ASSERT_EQ(UnitTestsManager::CreateInstance(Forest()), 0);
  UnitTestsManager* manager = UnitTestsManager::GetInstance();
  struct Case {
    Math::Vector3 vPosition;
    bool bLevel;
    bool bTiled;
    float fTileLoaded;
  };
  const Case cases[] = {
      {{5, 5, 0}, true, false, 1.0f},   // a level without chunks
      {{5, 5, 0}, true, true, 1.0f},    // over a loaded tile
      {{15, 5, 0}, true, true, 0.0f},   // over a tile still loading
      {{35, 5, 0}, true, true, 0.0f},   // in no tile
      {{5, 5, 0}, false, true, 0.0f},   // no current level
  };
  for (const Case& c : cases) {
    levels.m_bHasCurrent = c.bLevel;
    levels.m_fTileWidth = levels.m_fTileHeight = 10.0f;
    levels.m_aTiles.clear();
    if (c.bTiled) levels.m_aTiles = {{0, 0, 2, 17}, {10, 0, 2, 5}};
    for (int row = 0; row < UnitTestsManager::E_ROW_COUNT; ++row) manager->GetRowData(row)->m_bUpdated = false;
    manager->RecordCameraPosition(c.vPosition, m_oEngine);
    EXPECT_EQ(manager->GetRowData(UnitTestsManager::E_ROW_CAMERA_POS_X)->m_fValue, c.vPosition.x);
    EXPECT_EQ(manager->GetRowData(UnitTestsManager::E_ROW_CAMERA_POS_Y)->m_fValue, c.vPosition.y);
    EXPECT_EQ(manager->GetRowData(UnitTestsManager::E_ROW_TILE_LOADED)->m_fValue, c.fTileLoaded)
        << c.vPosition.x << " level " << c.bLevel << " tiled " << c.bTiled;
  }
  m_oEngine.SetLevelManager(nullptr);
}

TEST_F(UnitTestsManagerTest, TestsAndTimeSetsBecomeLogLinesAndChartEvents) {
  ASSERT_EQ(UnitTestsManager::CreateInstance(Forest()), 0);
  UnitTestsManager* manager = UnitTestsManager::GetInstance();
  Core::ChartManager::GetInstance()->IncrementEventCursor();
  LogCapture log;
  manager->StartTest("Stage 1");
  manager->StartTimeset(9, 5);
  manager->StopTimeset(12, 30);
  manager->StartTimeset(123, 7);
  manager->StopTest("Stage 1");
  EXPECT_EQ(Events(), (Strings{"UnitTest#Started=Stage 1", "UnitTest#Timeset#Started=09:05",
                               "UnitTest#Timeset#Finished=12:30", "UnitTest#Timeset#Started=123:07",
                               "UnitTest#Finished=Stage 1"}));
  const std::string text = log.Take();
  for (const char* line : {"UnitTests: Start Test: Stage 1", "UnitTests: Start Timeset: 09:05",
                           "UnitTests: Stop Timeset: 12:30", "UnitTests: Start Timeset: 123:07",
                           "UnitTests: Stop Test: Stage 1"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  // Only the start of a time set is told to the engine.
  EXPECT_EQ(m_oEngine.m_aTimesets, (Strings{"9,5", "123,7"}));
}

TEST(UnitTestsManagerTextTest, TimeSetLabelsAreBoundedAndLogNamesStayInTheLoggersFolder) {
  EXPECT_STREQ(UnitTestsManager::MakeTimesetText(9, 5).c_str(), "09:05");
  EXPECT_STREQ(UnitTestsManager::MakeTimesetText(123, 7).c_str(), "123:07");
  const String longest = UnitTestsManager::MakeTimesetText(INT_MIN, INT_MIN);
  EXPECT_EQ(std::strlen(longest.c_str()), 15u);
  EXPECT_STREQ(longest.c_str(), "-2147483648:-21");

  struct Case {
    const char* pLevel;
    const char* pLogName;
  };
  const Case cases[] = {
      {"Forest", "Perfs_Forest"},
      {"../../etc/passwd", "Perfs_____etc_passwd"},
      {"C:\\Temp\\x", "Perfs_C__Temp_x"},
      {"a...b", "Perfs_a_.b"},
      {"Stage.01", "Perfs_Stage.01"},
  };
  for (const Case& c : cases) EXPECT_STREQ(UnitTestsManager::MakeLogName(String(c.pLevel)).c_str(), c.pLogName) << c.pLevel;
}

}  // namespace
