// The core module: starts the engine's basic services in a fixed order and
// stops them in the reverse order. The game engine fills a Desc, creates the
// module, calls Initialize, and deletes the module when it shuts down.
//
// Start: main-thread mark, C locale, clock, charts, settings manager, the
// platform's module driver, logger, file system controller, formatters and
// the log file, global Lua host, debug menu, task scheduler. Every step that
// fails ends the start with its result; the destructor stops whatever was
// started, so a half-started module is released like a whole one.
//
// The string-identifier table is deliberately not released here: identifiers
// are held by static objects of every layer and read by their destructors
// after the module is gone, so the table lives until the process ends (see
// ~CoreModule).
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/log.h"
#include "engine/core/logger.h"
#include "engine/core/string.h"
#include "engine/core/thread_config.h"

namespace Arvenne::Core {

class Clock;

// Result of Initialize without a description.
constexpr int c_iResultNoCoreModuleDesc = 0x10003;
// Results of AddLogOuput: an output type other than file, debugger and
// console; a file output without a file name.
constexpr int c_iResultUnknownLogOutput = 0x1001D;
constexpr int c_iResultNoLogFileName = 0x1001E;

// Formatter flags of the description.
enum CoreModuleFormaterFlag : uint32_t {
  E_CORE_FORMATER_SIMPLE = 0x1,
  E_CORE_FORMATER_XML = 0x2,
};

// The platform services that only the platform knows how to start. On this
// platform there is nothing to create at start; at stop the driver ends the
// info-tracking link, which whoever supplied its transport may have started.
class CoreModuleDriver {
 public:
  CoreModuleDriver() = default;
  virtual ~CoreModuleDriver() = default;
  CoreModuleDriver(const CoreModuleDriver&) = delete;
  CoreModuleDriver& operator=(const CoreModuleDriver&) = delete;

  // The tools address, the application's name and the extra start-up text
  // are kept for the platform services that ask for them. 0.
  int Create(const String& address, const String& applicationName, const String& extra);
  void Release();

  const String& GetAddress() const { return m_sAddress; }
  const String& GetApplicationName() const { return m_sApplicationName; }
  const String& GetExtra() const { return m_sExtra; }

 private:
  String m_sAddress;
  String m_sApplicationName;
  String m_sExtra;
};

// The settings manager's start and stop: the engine's own settings manager by
// default; tests put their own pair in its place, and a null pair makes the
// module's settings step do nothing.
struct SettingsManagerHooks {
  int (*pfnCreateInstance)() = nullptr;
  int (*pfnDestroyInstance)() = nullptr;
};
SettingsManagerHooks& GetSettingsManagerHooks();

// The start-up arguments of the task scheduler.
struct SchedulerParameters {
  uint32_t uiThreadCount;      // the calling thread included
  uint32_t uiCoreMask;         // processors handed out to the workers in turn
  uint32_t uiSecondCoreMask;   // workers on these processors also take low-priority jobs
  int iSetting;
  uint32_t uiExtraThreadCount;
};

class CoreModule {
 public:
  using ThreadStartHook = void (*)(uint32_t threadIndex);

  struct Desc {
    String sAddress = "127.0.0.1";
    String sApplicationName;
    // Not empty: a file output with the text formatter is added at start.
    String sLogFileName;
    String sExtra;
    uint32_t uiFormaterFlags = 0;
    LogLevel eLogLevel = LOG_INFO;
    LogCategory eLogCategory = LOG_COMMON;
    bool bCreateDebugMenu = true;
    // Read by the game engine, which adds a console output after the start.
    bool bConsoleLog = false;
    // Called by each task-scheduler worker when it starts, and by a thread
    // that joins the scheduler as an extra thread.
    ThreadStartHook pfnThreadStart = nullptr;
  };

  // The services, in the order they start; they stop in the reverse order.
  // The logger's formatters and outputs are made once the file system is up,
  // but they belong to the logger and go with it.
  enum Step : int {
    E_STEP_MAIN_THREAD,
    E_STEP_LOCALE,
    E_STEP_CLOCK,
    E_STEP_CHARTS,
    E_STEP_SETTINGS,
    E_STEP_DRIVER,
    E_STEP_LOGGER,
    E_STEP_FILE_SYSTEM,
    E_STEP_LUA,
    E_STEP_DEBUG_MENU,
    E_STEP_TASKS,
    E_STEP_COUNT
  };
  // Told after each service that this module started and after each that it
  // stopped (the main-thread mark and the locale have no stop), for start-up
  // diagnostics and tests.
  using StepObserver = void (*)(Step step, bool started);
  static void SetStepObserver(StepObserver observer);
  static const char* GetStepName(Step step);

  // The scheduler's arguments from the engine thread table: its thread count
  // plus one for the calling thread, its two processor masks and its setting
  // unchanged, and no extra thread. The scheduler itself caps the thread count
  // with the processors the machine has.
  static SchedulerParameters GetSchedulerParameters(const ArvenneThreadConfig& config);

  CoreModule() = default;
  virtual ~CoreModule();
  CoreModule(const CoreModule&) = delete;
  CoreModule& operator=(const CoreModule&) = delete;

  // 0, or the result of the first step that failed (0x10003 without a
  // description).
  int Initialize(const Desc* desc);

  // Creates an output of the type (file: 1, debugger: 2, console: 3) with the
  // level and category, attaches it to the formatter of the type (text: 1,
  // XML: 2; created when missing; any other value attaches it nowhere) and
  // keeps it until the module goes. 0, 0x1001D for an unknown output type,
  // 0x1001E for a file output without a name, 0x10002 (logged) for a file
  // that cannot be opened, or the formatter's refusal.
  int AddLogOuput(LogOutputType type, LogFormaterType formater, LogLevel level, LogCategory category,
                  const String& name);

  CoreModuleDriver& GetModuleDriver() { return m_oDriver; }
  SimpleFormater* GetSimpleFormater() const { return m_pSimpleFormater; }
  LogFormater* GetXmlFormater() const { return m_pXmlFormater; }
  const Array<LogOutput*, 0, Memory::OT_CoreLib>& GetLogOutputs() const { return m_aOutputs; }

 private:
  // True when one of the module's outputs copies the log to standard error.
  bool HasStandardErrorOutput() const;
  void CreateSimpleFormater();
  void CreateXmlFormater();

  CoreModuleDriver m_oDriver;
  Clock* m_pClock = nullptr;
  LogInitializer* m_pLogInitializer = nullptr;
  LogFormater* m_pXmlFormater = nullptr;
  SimpleFormater* m_pSimpleFormater = nullptr;
  Array<LogOutput*, 0, Memory::OT_CoreLib> m_aOutputs;
  // What this module started, so that the stop undoes exactly that: a service
  // that existed before the module (a host's own file system controller or
  // chart manager) is left to its owner.
  bool m_abStarted[E_STEP_COUNT] = {};
};

}  // namespace Arvenne::Core
