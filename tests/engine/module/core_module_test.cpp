// The core module starting and stopping the engine's services. Every case runs
// in its own process (CTest), so each starts from a process without services.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/string_id.h"
#include "engine/core/tasks/task_scheduler.h"
#include "engine/core/thread.h"
#include "engine/cvar/menu_debug.h"
#include "engine/devtools/chart.h"
#include "engine/devtools/info_tracking.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/lua/lua_script.h"
#include "engine/module/core_module.h"
#include "tests/support/log_capture.h"

using namespace Arvenne;
using namespace Arvenne::Core;
namespace fs = std::filesystem;

namespace {

// Which services exist, one bit per step of the module.
unsigned LiveServices() {
  unsigned live = 0;
  auto mark = [&](CoreModule::Step step, bool on) {
    if (on) live |= 1u << step;
  };
  mark(CoreModule::E_STEP_CLOCK, GetClock() != nullptr);
  mark(CoreModule::E_STEP_CHARTS, !ChartManager::IsNull());
  mark(CoreModule::E_STEP_LOGGER, !Logger::IsNull());
  mark(CoreModule::E_STEP_FILE_SYSTEM, !FileSystemController::IsNull());
  mark(CoreModule::E_STEP_LUA, !LuaScript::IsNull());
  mark(CoreModule::E_STEP_DEBUG_MENU, MenuDebug::IsInitialized());
  mark(CoreModule::E_STEP_TASKS, !enki::TaskScheduler::IsNull());
  return live;
}

struct Event {
  CoreModule::Step step;
  bool started;
  unsigned live;
  bool settingsLive;
};

std::vector<Event>& Events() {
  static std::vector<Event> s_aEvents;
  return s_aEvents;
}

bool s_bFakeSettingsLive = false;
int FakeSettingsCreate() {
  s_bFakeSettingsLive = true;
  return 0;
}
int FakeSettingsDestroy() {
  s_bFakeSettingsLive = false;
  return 0;
}

void Record(CoreModule::Step step, bool started) {
  Events().push_back(Event{step, started, LiveServices(), s_bFakeSettingsLive});
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string TempPath(const char* name) {
  return (fs::temp_directory_path() / ("coremod_" + std::to_string(::getpid()) + "_" + name)).string();
}

}  // namespace

TEST(CoreModule, DefaultDescriptionAndCopy) {
  CoreModule::Desc desc;
  EXPECT_STREQ(desc.sAddress.c_str(), "127.0.0.1");
  EXPECT_TRUE(desc.sApplicationName.empty());
  EXPECT_TRUE(desc.sLogFileName.empty());
  EXPECT_TRUE(desc.sExtra.empty());
  EXPECT_EQ(desc.uiFormaterFlags, 0u);
  EXPECT_EQ(desc.eLogLevel, LOG_INFO);
  EXPECT_EQ(desc.eLogCategory, LOG_COMMON);
  EXPECT_TRUE(desc.bCreateDebugMenu);
  EXPECT_FALSE(desc.bConsoleLog);
  EXPECT_EQ(desc.pfnThreadStart, nullptr);

  desc.sAddress = "10.0.0.2";
  desc.sApplicationName = "Rally";
  desc.sLogFileName = "Rally.log";
  desc.sExtra = "extra";
  desc.uiFormaterFlags = 3;
  desc.eLogLevel = LOG_ERROR;
  desc.eLogCategory = LOG_AI;
  desc.bCreateDebugMenu = false;
  desc.bConsoleLog = true;
  desc.pfnThreadStart = [](uint32_t) {};
  const CoreModule::Desc copy = desc;
  EXPECT_STREQ(copy.sAddress.c_str(), "10.0.0.2");
  EXPECT_STREQ(copy.sApplicationName.c_str(), "Rally");
  EXPECT_STREQ(copy.sLogFileName.c_str(), "Rally.log");
  EXPECT_STREQ(copy.sExtra.c_str(), "extra");
  EXPECT_EQ(copy.uiFormaterFlags, 3u);
  EXPECT_EQ(copy.eLogLevel, LOG_ERROR);
  EXPECT_EQ(copy.eLogCategory, LOG_AI);
  EXPECT_FALSE(copy.bCreateDebugMenu);
  EXPECT_TRUE(copy.bConsoleLog);
  EXPECT_EQ(copy.pfnThreadStart, desc.pfnThreadStart);
}

TEST(CoreModule, InitialisingWithoutDescriptionFailsAfterMarkingTheMainThread) {
  LogCapture log;
  {
    CoreModule module;
    EXPECT_EQ(module.Initialize(nullptr), 0x10003);
    EXPECT_TRUE(Thread::IsMainThreadSet());
    EXPECT_EQ(Thread::GetMainThreadID(), Thread::GetCurrentID());
    EXPECT_EQ(LiveServices(), 0u);
  }
  EXPECT_EQ(log.Errors(), std::vector<std::string>{"please pass a pointer to a valid CoreModule::Desc instance"});
}

TEST(CoreModule, StartsServicesInOrderAndStopsThemInReverse) {
  GetSettingsManagerHooks() = SettingsManagerHooks{&FakeSettingsCreate, &FakeSettingsDestroy};
  CoreModule::SetStepObserver(&Record);
  std::setlocale(LC_ALL, "");
  {
    CoreModule module;
    CoreModule::Desc desc;
    ASSERT_EQ(module.Initialize(&desc), 0);
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
  }
  CoreModule::SetStepObserver(nullptr);
  GetSettingsManagerHooks() = SettingsManagerHooks{};

  const std::vector<CoreModule::Step> order = {
      CoreModule::E_STEP_MAIN_THREAD, CoreModule::E_STEP_LOCALE, CoreModule::E_STEP_CLOCK,
      CoreModule::E_STEP_CHARTS,      CoreModule::E_STEP_SETTINGS, CoreModule::E_STEP_DRIVER,
      CoreModule::E_STEP_LOGGER,      CoreModule::E_STEP_FILE_SYSTEM, CoreModule::E_STEP_LUA,
      CoreModule::E_STEP_DEBUG_MENU,  CoreModule::E_STEP_TASKS};
  std::vector<CoreModule::Step> stopOrder(order.rbegin(), order.rend() - 2);  // mark and locale have no stop
  std::vector<CoreModule::Step> started, stopped;
  for (const Event& event : Events()) (event.started ? started : stopped).push_back(event.step);
  EXPECT_EQ(started, order);
  EXPECT_EQ(stopped, stopOrder);

  // At each start the services so far are up and none later; at each stop
  // the service is gone and those started before it are still up.
  unsigned expected = 0;
  for (const Event& event : Events()) {
    SCOPED_TRACE(CoreModule::GetStepName(event.step));
    if (event.step == CoreModule::E_STEP_SETTINGS) {
      EXPECT_EQ(event.settingsLive, event.started);
      EXPECT_EQ(event.live, expected);
      continue;
    }
    if (event.step == CoreModule::E_STEP_MAIN_THREAD || event.step == CoreModule::E_STEP_LOCALE ||
        event.step == CoreModule::E_STEP_DRIVER) {
      EXPECT_EQ(event.live, expected);
      continue;
    }
    if (event.started)
      expected |= 1u << event.step;
    else
      expected &= ~(1u << event.step);
    EXPECT_EQ(event.live, expected);
  }
  EXPECT_EQ(LiveServices(), 0u);
}

TEST(CoreModule, AStepThatFailsEndsTheStartAndTheStopReleasesWhatStarted) {
  ASSERT_EQ(Logger::CreateInstance(), 0);  // the logger step refuses a second logger
  Events().clear();
  CoreModule::SetStepObserver(&Record);
  {
    CoreModule module;
    CoreModule::Desc desc;
    EXPECT_EQ(module.Initialize(&desc), 0x10000);
    EXPECT_EQ(LiveServices() & ~(1u << CoreModule::E_STEP_LOGGER),
              (1u << CoreModule::E_STEP_CLOCK) | (1u << CoreModule::E_STEP_CHARTS));
  }
  CoreModule::SetStepObserver(nullptr);
  std::vector<CoreModule::Step> stopped;
  for (const Event& event : Events())
    if (!event.started) stopped.push_back(event.step);
  EXPECT_EQ(stopped, (std::vector<CoreModule::Step>{CoreModule::E_STEP_DRIVER, CoreModule::E_STEP_SETTINGS,
                                                    CoreModule::E_STEP_CHARTS, CoreModule::E_STEP_CLOCK}));
  EXPECT_EQ(GetClock(), nullptr);
  EXPECT_TRUE(ChartManager::IsNull());
  // The logger that was there belongs to whoever made it.
  EXPECT_FALSE(Logger::IsNull());
  Logger::DestroyInstance();
}

TEST(CoreModule, UnknownOutputTypeAndFileOutputWithoutName) {
  CoreModule module;
  {
    LogCapture log;
    EXPECT_EQ(module.AddLogOuput(LogOutputType(4), LOG_FORMATER_SIMPLE, LOG_INFO, LOG_COMMON, String()), 0x1001D);
    EXPECT_EQ(module.AddLogOuput(LogOutputType(0), LOG_FORMATER_SIMPLE, LOG_INFO, LOG_COMMON, String()), 0x1001D);
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"Unknown Log ouput type", "Unknown Log ouput type"}));
  }
  {
    LogCapture log;
    EXPECT_EQ(module.AddLogOuput(LOG_OUTPUT_FILE, LOG_FORMATER_SIMPLE, LOG_INFO, LOG_COMMON, String()), 0x1001E);
    EXPECT_EQ(log.Take(), "");
  }
  EXPECT_EQ(module.GetLogOutputs().size(), 0u);
  EXPECT_EQ(module.GetSimpleFormater(), nullptr);
}

TEST(CoreModule, AFileOutputThatCannotOpenFails) {
  CoreModule module;
  LogCapture log;
  const std::string path = testing::TempDir() + "no_such_folder_for_logs/run.csv";
  EXPECT_EQ(module.AddLogOuput(LOG_OUTPUT_FILE, LOG_FORMATER_SIMPLE, LOG_INFO, LOG_AI, path.c_str()), 0x10002);
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_EQ(log.Errors()[0], "Could not open the log file " + path);
  EXPECT_EQ(module.GetLogOutputs().size(), 0u);
}

// The log cannot carry news of its own absence: standard error gets it,
// once, unless an output already copies the log there.
TEST(CoreModule, ALogFileThatCannotOpenIsReportedOnStandardErrorOnce) {
  CoreModule module;
  LogCapture log;
  const std::string path = testing::TempDir() + "no_such_folder_for_logs/run.log";
  testing::internal::CaptureStderr();
  EXPECT_EQ(module.AddLogOuput(LOG_OUTPUT_FILE, LOG_FORMATER_SIMPLE, LOG_INFO, LOG_COMMON, path.c_str()), 0x10002);
  ASSERT_EQ(module.AddLogOuput(LOG_OUTPUT_DEBUG, LOG_FORMATER_SIMPLE, LOG_INFO, LOG_COMMON, String()), 0);
  EXPECT_EQ(module.AddLogOuput(LOG_OUTPUT_FILE, LOG_FORMATER_SIMPLE, LOG_INFO, LOG_COMMON, path.c_str()), 0x10002);
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string direct = "Could not open the log file " + path + " (No such file or directory); logging to standard error only\n";
  ASSERT_NE(err.find(direct), std::string::npos) << err;
  EXPECT_EQ(err.find(direct, err.find(direct) + 1), std::string::npos) << err;
  EXPECT_EQ(log.Errors().size(), 2u);
}

TEST(CoreModule, FormatersAppearWithTheirFirstOutputAndOutputsWithoutFormaterStayOwned) {
  CoreModule module;
  CoreModule::Desc desc;
  ASSERT_EQ(module.Initialize(&desc), 0);
  EXPECT_EQ(module.GetSimpleFormater(), nullptr);
  EXPECT_EQ(module.GetXmlFormater(), nullptr);
  EXPECT_TRUE(Logger::GetInstance()->GetFormaters().empty());
  EXPECT_EQ(module.GetLogOutputs().size(), 0u);  // no log file name, no file output

  ASSERT_EQ(module.AddLogOuput(LOG_OUTPUT_CONSOLE, LogFormaterType(0), LOG_INFO, LOG_COMMON, String()), 0);
  ASSERT_EQ(module.GetLogOutputs().size(), 1u);
  EXPECT_FALSE(module.GetLogOutputs()[0]->IsAttached());
  EXPECT_EQ(module.GetSimpleFormater(), nullptr);

  ASSERT_EQ(module.AddLogOuput(LOG_OUTPUT_DEBUG, LOG_FORMATER_SIMPLE, LOG_WARNING, LOG_GAME, String()), 0);
  ASSERT_NE(module.GetSimpleFormater(), nullptr);
  EXPECT_EQ(Logger::GetInstance()->GetFormaters().size(), 1u);
  ASSERT_EQ(module.GetSimpleFormater()->GetOutputs().size(), 1u);
  const LogOutput* debug = module.GetSimpleFormater()->GetOutputs()[0];
  EXPECT_EQ(debug, module.GetLogOutputs()[1]);
  EXPECT_EQ(debug->GetMinLevel(), LOG_WARNING);
  EXPECT_EQ(debug->GetCategory(), LOG_GAME);
}

TEST(CoreModule, LogFileAndXmlOutputReceiveTheLogUntilTheModuleStops) {
  const std::string text = TempPath("text.log");
  const std::string xml = TempPath("log.xml");
  {
    CoreModule module;
    CoreModule::Desc desc;
    desc.uiFormaterFlags = E_CORE_FORMATER_SIMPLE | E_CORE_FORMATER_XML;
    desc.sLogFileName = text.c_str();
    desc.eLogLevel = LOG_WARNING;
    ASSERT_EQ(module.Initialize(&desc), 0);
    ASSERT_EQ(module.GetLogOutputs().size(), 1u);
    ASSERT_EQ(module.AddLogOuput(LOG_OUTPUT_FILE, LOG_FORMATER_XML, LOG_INFO, LOG_COMMON, xml.c_str()), 0);
    QV_LOG_INFO(LOG_COMMON, "Test", "below the file level");
    QV_LOG_WARNING(LOG_COMMON, "Test", "reaches both files");
  }
  const std::string textLog = ReadFile(text);
  const std::string xmlLog = ReadFile(xml);
  fs::remove(text);
  fs::remove(xml);
  EXPECT_EQ(textLog.find("below the file level"), std::string::npos);
  EXPECT_NE(textLog.find("reaches both files"), std::string::npos);
  EXPECT_NE(xmlLog.find("<RunTimeLog>"), std::string::npos);
  EXPECT_NE(xmlLog.find("below the file level"), std::string::npos);
  EXPECT_NE(xmlLog.find("reaches both files"), std::string::npos);
  // The logger wrote the document's tail before the outputs were closed.
  EXPECT_NE(xmlLog.find("</RunTimeLog>"), std::string::npos);
}

TEST(CoreModule, SchedulerArgumentsComeFromTheThreadTable) {
  const SchedulerParameters engine = CoreModule::GetSchedulerParameters(*GetArvenneThreadConfig());
  EXPECT_EQ(engine.uiThreadCount, 5u);
  EXPECT_EQ(engine.uiCoreMask, 0x3Au);
  EXPECT_EQ(engine.uiSecondCoreMask, 0xFFFFFFFFu);
  EXPECT_EQ(engine.iSetting, 0);
  EXPECT_EQ(engine.uiExtraThreadCount, 0u);

  ArvenneThreadConfig table = *GetArvenneThreadConfig();
  struct Case {
    int configured;
    uint32_t expected;
  };
  for (const Case& c : {Case{0, 1}, Case{-3, 1}, Case{11, 12}}) {
    table.m_iSchedulerThreadCount = c.configured;
    EXPECT_EQ(CoreModule::GetSchedulerParameters(table).uiThreadCount, c.expected) << c.configured;
  }
}

std::vector<uint32_t>& HookCalls() {
  static std::vector<uint32_t> s_aCalls;
  return s_aCalls;
}
std::mutex s_xHookLock;
void CountThreadStart(uint32_t thread) {
  std::lock_guard<std::mutex> lock(s_xHookLock);
  HookCalls().push_back(thread);
}

TEST(CoreModule, SchedulerGetsTheTableThreadsCappedByTheProcessorsAndTheMaskCores) {
  // The machine is given the processor count of each case; nothing here
  // depends on the processors it really has.
  struct Case {
    uint32_t processors;
    std::vector<unsigned> workerCores;  // cores of 0x3A in turn
  };
  const Case cases[] = {{1, {}}, {2, {1}}, {3, {1, 3}}, {5, {1, 3, 4, 5}}, {8, {1, 3, 4, 5}}, {64, {1, 3, 4, 5}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.processors);
    enki::TaskScheduler::SetLogicalProcessorCountOverride(c.processors);
    HookCalls().clear();
    {
      CoreModule module;
      CoreModule::Desc desc;
      desc.pfnThreadStart = &CountThreadStart;
      ASSERT_EQ(module.Initialize(&desc), 0);
      enki::TaskScheduler* scheduler = enki::TaskScheduler::GetInstance();
      ASSERT_NE(scheduler, nullptr);
      EXPECT_EQ(scheduler->GetNumTaskThreads(), c.workerCores.size() + 1);
      for (uint32_t i = 0; i < c.workerCores.size(); ++i) {
        const std::string name = "eniThread_" + std::to_string(i + 1) + " (Core " +
                                 std::to_string(c.workerCores[i]) + ")";
        EXPECT_EQ(scheduler->GetThreadName(i + 1), name);
      }
    }
    // Stopping joined every worker, and each called the hook once as it began.
    std::vector<uint32_t> calls = HookCalls();
    std::sort(calls.begin(), calls.end());
    std::vector<uint32_t> workers;
    for (uint32_t i = 1; i <= c.workerCores.size(); ++i) workers.push_back(i);
    EXPECT_EQ(calls, workers);
  }
  enki::TaskScheduler::SetLogicalProcessorCountOverride(0);
}

TEST(CoreModule, ExistingFileSystemControllerIsKeptAndLeftToItsOwner) {
  ASSERT_EQ(FileSystemController::CreateInstance(), 0);
  FileSystemController* own = FileSystemController::GetInstance();
  {
    CoreModule module;
    CoreModule::Desc desc;
    ASSERT_EQ(module.Initialize(&desc), 0);
    EXPECT_EQ(FileSystemController::GetInstance(), own);
  }
  EXPECT_EQ(FileSystemController::GetInstance(), own);
  EXPECT_EQ(FileSystemController::DestroyInstance(), 0);
}

TEST(CoreModule, DriverKeepsItsTextsAndEndsTheInfoTrackingLink) {
  CoreModule module;
  CoreModule::Desc desc;
  desc.sAddress = "10.1.2.3";
  desc.sApplicationName = "Rally";
  desc.sExtra = "-extra";
  desc.bCreateDebugMenu = false;
  ASSERT_EQ(module.Initialize(&desc), 0);
  EXPECT_FALSE(MenuDebug::IsInitialized());
  EXPECT_STREQ(module.GetModuleDriver().GetAddress().c_str(), "10.1.2.3");
  EXPECT_STREQ(module.GetModuleDriver().GetApplicationName().c_str(), "Rally");
  EXPECT_STREQ(module.GetModuleDriver().GetExtra().c_str(), "-extra");
  ASSERT_EQ(InfoTrackingAPI::CreateInstance(StrongPtr<InfoTrackingSender>()), 0);
  module.GetModuleDriver().Release();
  EXPECT_EQ(InfoTrackingAPI::GetInstance(), nullptr);
}

// Identifiers live in static objects of every layer, whose destructors run
// after the module is gone; the module must leave the identifier table to the
// end of the process.
TEST(CoreModule, IdentifiersOutliveTheModule) {
  const std::string text = std::string("Interned") + "BeforeStart";
  StringId before(text.c_str());
  {
    CoreModule module;
    CoreModule::Desc desc;
    ASSERT_EQ(module.Initialize(&desc), 0);
  }
  EXPECT_STREQ(before.c_str(), "InternedBeforeStart");
  StringId after((std::string("Interned") + "AfterStop").c_str());
  ASSERT_TRUE(after.IsValid());
  EXPECT_STREQ(after.c_str(), "InternedAfterStop");
  EXPECT_EQ(StringId("InternedBeforeStart"), before);

  // A module started again works with the same table.
  CoreModule again;
  CoreModule::Desc desc;
  EXPECT_EQ(again.Initialize(&desc), 0);
}

struct HeldName {
  StringId m_sName;
  ~HeldName() {
    // Runs among the static destructors, after the module has stopped.
    if (std::strcmp(m_sName.c_str(), "HeldUntilExit") != 0) _exit(3);
  }
};

TEST(CoreModuleDeathTest, StaticDestructorsReadIdentifiersAfterTheModuleStopped) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        static HeldName s_xHeld{StringId((std::string("HeldUntil") + "Exit").c_str())};
        CoreModule* module = new CoreModule();
        CoreModule::Desc desc;
        if (module->Initialize(&desc) != 0) _exit(2);
        delete module;
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}
