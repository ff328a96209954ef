#include "engine/devtools/frame_value_logger.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/json/json_value.h"
#include "engine/cvar/cvar_manager.h"
#include "engine/devtools/cloud_manager.h"
#include "engine/filesystem/file_system_controller.h"
#include "tests/support/log_capture.h"

using namespace Arvenne::Core;
namespace fs = std::filesystem;

namespace {

// Resolves only "Runtime:/", to a scratch folder of the test.
class RuntimeOnlyController : public FileSystemController {
 public:
  explicit RuntimeOnlyController(std::string folder) : m_sFolder(std::move(folder)) {}
  int OpenFile(const VirtualPath&, StrongPtr<VirtualFile>&, const OpenFileDesc&) override { return 0x10000; }
  PathProxy GetRealPath(const VirtualPath&) override { return PhysicalPath(m_sFolder.c_str()); }
  VirtualPath FindFirstVirtualPath(const PhysicalPath&) override { return VirtualPath(); }
  int Mount(const Path&, StorageDevice) override { return 0x10000; }
  int UnMount(const Path&, StorageDevice) override { return 0x10000; }
  int AddAlias(const VirtualPath&, const PhysicalPath&) override { return 0x10000; }
  int RemoveAlias(const VirtualPath&, const PhysicalPath&) override { return 0x10000; }

 private:
  std::string m_sFolder;
};

class FrameValueLoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_sFolder = (fs::temp_directory_path() / ("fvl_" + std::to_string(::getpid()) + "_" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                    .string();
    fs::remove_all(m_sFolder);
    fs::create_directories(m_sFolder);
    m_pController = new RuntimeOnlyController(m_sFolder);
    m_pPrevious = FileSystemController::SetInstance(m_pController);
    FrameValueLogger::s_bActivateFrameValueLogger = true;
    ASSERT_EQ(ChartManager::CreateInstance(), 0);
    ASSERT_EQ(FrameValueLogger::CreateInstance(), 0);
    Charts().CreateChart(m_oChart, 0, 100, "ms", false, true);
    Charts().CreateData(m_oChart, m_oData, Color32());
  }
  void TearDown() override {
    if (!FrameValueLogger::IsNull()) FrameValueLogger::DestroyInstance();
    ChartManager::DestroyInstance();
    if (!CloudManager::IsNull()) CloudManager::DestroyInstance();
    FileSystemController::SetInstance(m_pPrevious);
    delete m_pController;
    FrameValueLogger::s_bActivateFrameValueLogger = false;
    fs::remove_all(m_sFolder);
  }

  ChartManager& Charts() { return *ChartManager::GetInstance(); }
  FrameValueLogger& Logger() { return *FrameValueLogger::GetInstance(); }
  std::string Report(const std::string& name) {
    std::ifstream in(m_sFolder + "/Reports/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // One frame: the chart takes `value`, the logger samples, the chart advances.
  void Frame(float value) {
    Charts().UpdateData(m_oChart, m_oData, value);
    Charts().FrameIncrement();
    Logger().Manage();
    Charts().IncrementEventCursor();
  }
  void Finish() { ASSERT_EQ(FrameValueLogger::DestroyInstance(), 0); }

  const DataKey m_oChart{"Perf"};
  const DataKey m_oData{"Cpu"};
  std::string m_sFolder;
  RuntimeOnlyController* m_pController = nullptr;
  FileSystemController* m_pPrevious = nullptr;
};

}  // namespace

TEST_F(FrameValueLoggerTest, ChartValuesEveryFrameFormAJsonArray) {
  FrameValueLogger::LogDesc desc("Perfs", 0, 0);
  desc.AddValue(m_oChart, m_oData);
  ASSERT_EQ(Logger().AddLog(desc, nullptr), 0);
  Frame(1.5f);
  Frame(2.0f);
  Finish();
  const std::string text = Report("Log_Perfs.json");
  EXPECT_EQ(text, "[{\"frame\":0,\"values\":{\"Perf##Cpu\": 1.5}},{\"frame\":1,\"values\":{\"Perf##Cpu\": 2}}]");
  JsonStthm::JsonValue parsed;
  EXPECT_EQ(parsed.ReadString(text.c_str()), 0);
}

TEST_F(FrameValueLoggerTest, LogWithoutValuesWritesEmptyArray) {
  CMUnitTestDesc run;
  run.m_aTexts[3] = "R";
  ASSERT_EQ(Logger().AddLog(FrameValueLogger::LogDesc("Perfs", -1, 0), &run), 0);
  Frame(1.0f);
  Finish();

  EXPECT_EQ(Report("Log_Perfs_R.json"), "[]");
}

TEST_F(FrameValueLoggerTest, PeriodSamplesAfterMoreThanPeriodFrames) {
  FrameValueLogger::LogDesc desc("P", 10, 0);
  desc.AddValue(m_oChart, m_oData);
  Logger().AddLog(desc, nullptr);
  for (int i = 0; i < 33; ++i) Frame(float(i));
  Finish();
  const std::string text = Report("Log_P.json");
  EXPECT_NE(text.find("\"frame\":10,"), std::string::npos);
  EXPECT_NE(text.find("\"frame\":21,"), std::string::npos);
  EXPECT_NE(text.find("\"frame\":32,"), std::string::npos);
  EXPECT_EQ(CountOccurrences(text, "\"frame\""), 3);
}

TEST_F(FrameValueLoggerTest, RepeatedEventsGetSuffixes) {
  Charts().SetFrameHistorySize(4);
  Logger().AddLog(FrameValueLogger::LogDesc("Ev", -1, 0), nullptr);
  Charts().NotifyEvent("Hit", "x");
  Charts().NotifyEvent("Hit", "x");
  Charts().NotifyEvent("Hit", "y");
  Logger().Manage();
  Charts().IncrementEventCursor();
  Finish();
  EXPECT_EQ(Report("Log_Ev.json"),
            "[{\"frame\":0,\"values\":{\"Events#Hit\": \"x\",\"Events#Hit_1\": \"x_1\",\"Events#Hit\": \"y\"}}]");
}

TEST_F(FrameValueLoggerTest, UniqueNamesNumberAfterExistingFiles) {
  fs::create_directories(m_sFolder + "/Reports");
  std::ofstream(m_sFolder + "/Reports/Log_A.json") << "old";
  std::ofstream(m_sFolder + "/Reports/Log_A_1.json") << "old";
  Logger().AddLog(FrameValueLogger::LogDesc("A", -1, FrameValueLogger::E_UNIQUE_FILE_NAME), nullptr);
  Finish();
  EXPECT_EQ(Report("Log_A.json"), "old");
  EXPECT_EQ(Report("Log_A_2.json"), "[]");
}

TEST_F(FrameValueLoggerTest, SwitchedOffOpensNothingAndOnlyCountsFrames) {
  FrameValueLogger::s_bActivateFrameValueLogger = false;
  FrameValueLogger::LogDesc desc("Off", 0, 0);
  desc.AddValue(m_oChart, m_oData);
  Logger().AddLog(desc, nullptr);
  Frame(1.0f);
  Frame(1.0f);
  EXPECT_EQ(Logger().GetFrameCounter(), 2);
  Finish();
  EXPECT_FALSE(fs::exists(m_sFolder + "/Reports/Log_Off.json"));
}

TEST_F(FrameValueLoggerTest, CloudLogFeedsTheSessionOrFallsBackToAFile) {
  {
    LogCapture capture;
    Logger().AddLog(FrameValueLogger::LogDesc("NoCloud", -1, FrameValueLogger::E_CLOUD), nullptr);
    ASSERT_EQ(capture.Errors().size(), 1u);
    EXPECT_EQ(capture.Errors()[0],
              "CloudManager instance missing. FrameValueLogger can't flush data as intended. Removing corresponding "
              "flag.");
  }
  ASSERT_EQ(CloudManager::CreateInstance(), 0);
  CMUnitTestDesc run;
  run.m_iIdentifier = 42;
  run.m_aTexts[0] = "suite";
  FrameValueLogger::LogDesc desc("Cloud", 0, FrameValueLogger::E_CLOUD);
  desc.AddValue(m_oChart, m_oData);
  Logger().AddLog(desc, &run);
  CloudManager& cloud = *CloudManager::GetInstance();
  EXPECT_TRUE(cloud.IsOperating());
  EXPECT_EQ(cloud.GetFileStorageSettings().m_iIdentifier, 42);
  EXPECT_TRUE(cloud.GetFileStorageSettings().m_bTokenRequest);
  Frame(3.0f);
  Logger().RequireStop();
  Logger().Manage();
  EXPECT_EQ(cloud.GetSessionState(), CMSessionState::eTerminationRequested);
  Arvenne::String pending;
  cloud.GetPendingData().Export(pending);
  EXPECT_STREQ(pending.c_str(), "[{\"frame\":0,\"values\":{\"Perf##Cpu\": 3}}]");
  Finish();
  EXPECT_FALSE(fs::exists(m_sFolder + "/Reports/Log_Cloud.json"));
}

TEST_F(FrameValueLoggerTest, SwitchIsTheEngineSettingActivateFrameValueLogger) {
  FrameValueLogger::s_bActivateFrameValueLogger = false;
  ICVar* variable = CVarManager::FindCVar("Engine.ActivateFrameValueLogger");
  ASSERT_EQ(variable, &FrameValueLogger::s_bActivateFrameValueLogger);
  EXPECT_EQ(variable->GetFlag(), uint32_t(E_CVAR_FLAG_SETTING));
  EXPECT_FALSE(FrameValueLogger::s_bActivateFrameValueLogger.GetSetting());

  ASSERT_EQ(CVarManager::InitManager("Engine.ActivateFrameValueLogger = true;", ""), 0);
  EXPECT_TRUE(FrameValueLogger::s_bActivateFrameValueLogger);
  FrameValueLogger::LogDesc desc("Set", 0, 0);
  desc.AddValue(m_oChart, m_oData);
  Logger().AddLog(desc, nullptr);
  Frame(4.0f);
  Finish();
  CVarManager::DestroyManager();
  EXPECT_EQ(Report("Log_Set.json"), "[{\"frame\":0,\"values\":{\"Perf##Cpu\": 4}}]");
}
