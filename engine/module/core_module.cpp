#include "engine/module/core_module.h"

#include <clocale>
#include <cstdio>
#include <cstring>

#include "engine/core/clock.h"
#include "engine/core/result.h"
#include "engine/core/tasks/task_scheduler.h"
#include "engine/core/thread.h"
#include "engine/core/xml_formater.h"
#include "engine/cvar/menu_debug.h"
#include "engine/cvar/settings_manager.h"
#include "engine/devtools/chart.h"
#include "engine/devtools/info_tracking.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/lua/lua_script.h"
#include "engine/memory/memory.h"

namespace Arvenne::Core {

namespace {

constexpr const char* c_szInitialize = "Arvenne::Core::CoreModule::Initialize";
constexpr const char* c_szAddLogOutput = "Arvenne::Core::CoreModule::AddLogOuput";

constexpr const char* c_apStepNames[CoreModule::E_STEP_COUNT] = {
    "MainThread", "Locale", "Clock", "Charts", "Settings", "Driver",
    "Logger",     "FileSystem", "Lua", "DebugMenu", "Tasks",
};

CoreModule::StepObserver s_pfnStepObserver = nullptr;

void Notify(CoreModule::Step step, bool started) {
  if (s_pfnStepObserver != nullptr) s_pfnStepObserver(step, started);
}

}  // namespace

// ---- platform driver ------------------------------------------------------------

int CoreModuleDriver::Create(const String& address, const String& applicationName, const String& extra) {
  m_sAddress = address;
  m_sApplicationName = applicationName;
  m_sExtra = extra;
  return c_iResultOk;
}

void CoreModuleDriver::Release() {
  if (InfoTrackingAPI::GetInstance() != nullptr) InfoTrackingAPI::DestroyInstance();
}

SettingsManagerHooks& GetSettingsManagerHooks() {
  static SettingsManagerHooks s_xHooks{&SettingsManager::CreateInstance, &SettingsManager::DestroyInstance};
  return s_xHooks;
}

// ---- module ---------------------------------------------------------------------

void CoreModule::SetStepObserver(StepObserver observer) { s_pfnStepObserver = observer; }

const char* CoreModule::GetStepName(Step step) {
  return step >= 0 && step < E_STEP_COUNT ? c_apStepNames[step] : "";
}

SchedulerParameters CoreModule::GetSchedulerParameters(const ArvenneThreadConfig& config) {
  // A table that asks for a negative count still gets the calling thread.
  const uint32_t workers = config.m_iSchedulerThreadCount > 0 ? uint32_t(config.m_iSchedulerThreadCount) : 0u;
  return SchedulerParameters{workers + 1, uint32_t(config.m_iSchedulerCoreMask),
                             uint32_t(config.m_iSchedulerSecondCoreMask), config.m_iSchedulerFlags, 0};
}

int CoreModule::Initialize(const Desc* desc) {
  ThreadSetupMainLocalThreadID();
  m_abStarted[E_STEP_MAIN_THREAD] = true;
  Notify(E_STEP_MAIN_THREAD, true);

  if (desc == nullptr) {
    QV_LOG_ERROR(LOG_COMMON, c_szInitialize, "please pass a pointer to a valid CoreModule::Desc instance");
    return c_iResultNoCoreModuleDesc;
  }

  std::setlocale(LC_ALL, "C");
  m_abStarted[E_STEP_LOCALE] = true;
  Notify(E_STEP_LOCALE, true);

  Clock* clock = QV_NEW(Memory::OT_CoreLib) Clock();
  if (const int result = clock->Create(); result != c_iResultOk) {
    delete clock;
    return result;
  }
  m_pClock = clock;
  SetClock(clock);
  m_abStarted[E_STEP_CLOCK] = true;
  Notify(E_STEP_CLOCK, true);

  // Either may already exist for a host of its own: the module then leaves it
  // to that host.
  if (ChartManager::CreateInstance() == c_iResultOk) {
    m_abStarted[E_STEP_CHARTS] = true;
    Notify(E_STEP_CHARTS, true);
  }
  const SettingsManagerHooks& settings = GetSettingsManagerHooks();
  if (settings.pfnCreateInstance != nullptr && settings.pfnCreateInstance() == c_iResultOk) {
    m_abStarted[E_STEP_SETTINGS] = true;
    Notify(E_STEP_SETTINGS, true);
  }

  if (const int result = m_oDriver.Create(desc->sAddress, desc->sApplicationName, desc->sExtra);
      result != c_iResultOk) {
    return result;
  }
  m_abStarted[E_STEP_DRIVER] = true;
  Notify(E_STEP_DRIVER, true);

  // A logger that someone else made is refused as the initializer would
  // refuse it, without an initializer whose destruction would end that logger.
  if (!Logger::IsNull()) return c_iResultFail;
  m_pLogInitializer = QV_NEW(Memory::OT_CoreLib) LogInitializer();
  if (const int result = m_pLogInitializer->Create(); result != c_iResultOk) return result;
  m_abStarted[E_STEP_LOGGER] = true;
  Notify(E_STEP_LOGGER, true);

  if (FileSystemController::IsNull()) {
    if (const int result = FileSystemController::CreateInstance(); result != c_iResultOk) return result;
    m_abStarted[E_STEP_FILE_SYSTEM] = true;
    Notify(E_STEP_FILE_SYSTEM, true);
  }

  if (desc->uiFormaterFlags & E_CORE_FORMATER_SIMPLE) CreateSimpleFormater();
  if (desc->uiFormaterFlags & E_CORE_FORMATER_XML) CreateXmlFormater();
  if (!desc->sLogFileName.empty()) {
    // A main log that cannot be written (a read-only folder) is reported and
    // the process runs on with its other outputs.
    if (const int result = AddLogOuput(LOG_OUTPUT_FILE, LOG_FORMATER_SIMPLE, desc->eLogLevel, desc->eLogCategory,
                                       desc->sLogFileName);
        result != c_iResultOk && result != c_iResultFileOpen) {
      return result;
    }
  }

  if (const int result = LuaScript::CreateGlobalInstance(); result != c_iResultOk) return result;
  m_abStarted[E_STEP_LUA] = true;
  Notify(E_STEP_LUA, true);

  if (desc->bCreateDebugMenu) {
    if (const int result = MenuDebug::Create(); result != c_iResultOk) return result;
    m_abStarted[E_STEP_DEBUG_MENU] = true;
    Notify(E_STEP_DEBUG_MENU, true);
  }

  if (const int result = enki::TaskScheduler::CreateInstance(); result != c_iResultOk) return result;
  m_abStarted[E_STEP_TASKS] = true;
  enki::TaskScheduler* scheduler = enki::TaskScheduler::GetInstance();
  if (desc->pfnThreadStart != nullptr) scheduler->SetOnWorkerInitCallback(desc->pfnThreadStart);
  const SchedulerParameters parameters = GetSchedulerParameters(*GetArvenneThreadConfig());
  scheduler->Initialize(parameters.uiThreadCount, parameters.uiCoreMask, parameters.uiSecondCoreMask,
                        parameters.iSetting, parameters.uiExtraThreadCount);
  Notify(E_STEP_TASKS, true);
  return c_iResultOk;
}

void CoreModule::CreateSimpleFormater() {
  if (m_pSimpleFormater != nullptr) return;
  m_pSimpleFormater = QV_NEW(Memory::OT_CoreLib) SimpleFormater();
  if (m_pLogInitializer != nullptr) m_pLogInitializer->AddFormater(*m_pSimpleFormater);
}

void CoreModule::CreateXmlFormater() {
  if (m_pXmlFormater != nullptr) return;
  m_pXmlFormater = QV_NEW(Memory::OT_CoreLib) XmlFormater();
  if (m_pLogInitializer != nullptr) m_pLogInitializer->AddFormater(*m_pXmlFormater);
}

bool CoreModule::HasStandardErrorOutput() const {
  for (const LogOutput* output : m_aOutputs)
    if (dynamic_cast<const DebugOutput*>(output) != nullptr || dynamic_cast<const ConsoleOutput*>(output) != nullptr)
      return true;
  return false;
}

int CoreModule::AddLogOuput(LogOutputType type, LogFormaterType formater, LogLevel level, LogCategory category,
                            const String& name) {
  LogOutput* output = nullptr;
  switch (type) {
    case LOG_OUTPUT_FILE:
      if (name.empty()) return c_iResultNoLogFileName;
      {
        FileOutput* file = QV_NEW(Memory::OT_CoreLib) FileOutput(level, category, name.c_str());
        // An output that writes nowhere is a failure, not a silent success.
        if (!file->IsOpen()) {
          QV_LOG_ERROR(LOG_COMMON, c_szAddLogOutput, "Could not open the log file %s", name.c_str());
          // The log cannot carry news of its own absence: unless an output
          // already copies the log to standard error, say it there once.
          if (!HasStandardErrorOutput()) {
            char line[512];
            std::snprintf(line, sizeof line, "Could not open the log file %s (%s); logging to standard error only\n",
                          name.c_str(), std::strerror(file->GetOpenError()));
            WriteDebugText(line);
          }
          delete file;
          return c_iResultFileOpen;
        }
        output = file;
      }
      break;
    case LOG_OUTPUT_DEBUG:
      output = QV_NEW(Memory::OT_CoreLib) DebugOutput(level, category);
      break;
    case LOG_OUTPUT_CONSOLE:
      output = QV_NEW(Memory::OT_CoreLib) ConsoleOutput(level, category);
      break;
    default:
      QV_LOG_ERROR(LOG_COMMON, c_szAddLogOutput, "Unknown Log ouput type");
      return c_iResultUnknownLogOutput;
  }

  LogFormater* target = nullptr;
  if (formater == LOG_FORMATER_SIMPLE) {
    CreateSimpleFormater();
    target = m_pSimpleFormater;
  } else if (formater == LOG_FORMATER_XML) {
    CreateXmlFormater();
    target = m_pXmlFormater;
  }
  if (target != nullptr) {
    // A formatter the logger already has wrote its head to its outputs when it
    // was added; a late output needs its own.
    if (const int result = target->AddLogOutput(*output, m_pLogInitializer != nullptr); result != c_iResultOk) {
      delete output;
      return result;
    }
  }
  m_aOutputs.push_back(output);
  return c_iResultOk;
}

CoreModule::~CoreModule() {
  if (m_abStarted[E_STEP_TASKS]) {
    enki::TaskScheduler::DestroyInstance();
    Notify(E_STEP_TASKS, false);
  }
  if (m_abStarted[E_STEP_DEBUG_MENU]) {
    MenuDebug::Destroy();
    Notify(E_STEP_DEBUG_MENU, false);
  }
  if (m_abStarted[E_STEP_LUA]) {
    LuaScript::DestroyGlobalInstance();
    Notify(E_STEP_LUA, false);
  }
  if (m_abStarted[E_STEP_FILE_SYSTEM]) {
    FileSystemController::DestroyInstance();
    Notify(E_STEP_FILE_SYSTEM, false);
  }
  // The logger writes every formatter's tail while the formatters and their
  // outputs still exist; they go after it.
  if (m_pLogInitializer != nullptr) {
    m_pLogInitializer->Destroy();
    delete m_pLogInitializer;
    m_pLogInitializer = nullptr;
  }
  delete m_pSimpleFormater;
  m_pSimpleFormater = nullptr;
  delete m_pXmlFormater;
  m_pXmlFormater = nullptr;
  for (LogOutput* output : m_aOutputs) delete output;
  m_aOutputs.clear();
  if (m_abStarted[E_STEP_LOGGER]) Notify(E_STEP_LOGGER, false);
  if (m_abStarted[E_STEP_DRIVER]) {
    m_oDriver.Release();
    Notify(E_STEP_DRIVER, false);
  }
  if (m_abStarted[E_STEP_SETTINGS]) {
    if (GetSettingsManagerHooks().pfnDestroyInstance != nullptr) GetSettingsManagerHooks().pfnDestroyInstance();
    Notify(E_STEP_SETTINGS, false);
  }
  if (m_abStarted[E_STEP_CHARTS]) {
    ChartManager::DestroyInstance();
    Notify(E_STEP_CHARTS, false);
  }
  if (m_pClock != nullptr) {
    if (GetClock() == m_pClock) SetClock(nullptr);
    m_pClock->Destroy();
    delete m_pClock;
    m_pClock = nullptr;
    Notify(E_STEP_CLOCK, false);
  }
  // The string-identifier table is not shut down here: static objects of
  // every layer hold identifiers and read them in destructors that run after
  // this one. It lives until the process ends.
  m_aOutputs.Free();
}

}  // namespace Arvenne::Core
