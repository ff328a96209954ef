#include "engine/devtools/frame_value_logger.h"

#include <cstdio>

#include "engine/core/log.h"
#include "engine/devtools/cloud_manager.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/filesystem/physical_file_system.h"
#include "engine/filesystem/virtual_file.h"
#include "engine/memory/memory.h"

namespace Arvenne::Core {

namespace {

constexpr const char* c_pRuntimeDrive = "Runtime:/";
constexpr const char* c_pReportsFolder = "Runtime:/Reports";

// The host folder behind "Runtime:/"; false when the drive has no real path.
bool GetRuntimeFolder(String& folder) {
  FileSystemController* controller = FileSystemController::GetInstance();
  if (controller == nullptr) return false;
  const PathProxy real = controller->GetRealPath(VirtualPath(c_pRuntimeDrive));
  if (real.IsNull() || real->c_str()[0] == 0) return false;
  folder = real->c_str();
  while (!folder.empty() && folder[folder.size() - 1] == '/') folder.resize(folder.size() - 1);
  return true;
}

// Host path of a name under "Runtime:/", keeping the name's case.
bool ToHostPath(const String& name, String& host) {
  if (!GetRuntimeFolder(host)) return false;
  host.append("/");
  host.append(name.c_str() + String(c_pRuntimeDrive).size());
  return true;
}

bool ReportExists(const String& name) {
  String host;
  return ToHostPath(name, host) && FileSystemController::Exists(PhysicalPath(host));
}

}  // namespace

CVar<bool> FrameValueLogger::s_bActivateFrameValueLogger("ActivateFrameValueLogger", "Engine", E_CVAR_FLAG_SETTING,
                                                         false);

int FrameValueLogger::CreateInstance() {
  if (s_pSingletonInstance != nullptr) return 0x10000;
  s_pSingletonInstance = QV_NEW(Memory::MakeTag(Memory::OT_CoreLib)) FrameValueLogger();
  return s_pSingletonInstance->Create();
}

int FrameValueLogger::DestroyInstance() {
  if (s_pSingletonInstance == nullptr) return 0x10000;
  s_pSingletonInstance->Destroy();
  delete s_pSingletonInstance;
  s_pSingletonInstance = nullptr;
  return 0;
}

int FrameValueLogger::ReplaceInstance(FrameValueLogger* logger) {
  if (s_pSingletonInstance == nullptr) return 0x10000;
  s_pSingletonInstance = logger;
  return 0;
}

FrameValueLogger::~FrameValueLogger() {
  for (LogData* log : m_oLogs) delete log;
}

// Makes the reports folder under "Runtime:/". Only while logging is on: the
// runtime folder is the game's data, which a run that logs nothing leaves
// untouched (it may be read-only).
int FrameValueLogger::Create() {
  if (!s_bActivateFrameValueLogger) return 0;
  return MakeReportsFolder();
}

int FrameValueLogger::MakeReportsFolder() {
  String folder;
  if (!GetRuntimeFolder(folder)) return 0;
  folder.append("/Reports");
  // Made absolute first: a host path without a drive would otherwise be
  // taken relative to the working folder when flattened.
  return PhysicalFileSystem::MakeDirectory(PhysicalFileSystem::MakeAbsolute(PhysicalPath(folder)), true);
}

int FrameValueLogger::AddLog(const LogDesc& desc, const CMUnitTestDesc* run) {
  LogData* log = QV_NEW(Memory::MakeTag(Memory::OT_CoreLib)) LogData();
  m_oLogs.push_back(log);
  return CreateLog(*log, desc, run);
}

int FrameValueLogger::CreateLog(LogData& log, const LogDesc& desc, const CMUnitTestDesc* run) {
  log.m_iFlags = desc.m_iFlags;
  log.m_iPeriod = desc.m_iPeriod;
  log.m_iCurrentFrame = -1;
  log.m_iLastSampledFrame = -1;
  log.m_pFile = nullptr;
  log.m_sName = desc.m_sName;
  log.m_oValues = desc.m_oValues;
  m_sRunName = run != nullptr ? run->m_aTexts[3] : String();

  CloudManager* cloud = CloudManager::GetInstance();
  if (cloud != nullptr && HasFlag(log, E_CLOUD)) {
    LumoFileStorageSettings settings;
    if (run != nullptr) {
      settings.m_iIdentifier = run->m_iIdentifier;
      for (int i = 0; i < 4; ++i) settings.m_aTexts[i] = run->m_aTexts[i];
    }
    settings.m_sFileType = "json";
    settings.m_bTokenRequest = true;
    cloud->LaunchSession(settings, CMMode(CMMode::eSendDatas));
  }
  return StartLog(log);
}

int FrameValueLogger::StartLog(LogData& log) {
  if (!s_bActivateFrameValueLogger) return 0;
  if (!HasFlag(log, E_CLOUD)) {
    // Logging may have been switched on after Create.
    MakeReportsFolder();
    const String name = GetLogfileName(log);
    String host;
    log.m_pFile = nullptr;
    if (!ToHostPath(name, host) || PhysicalFileSystem::NewFile(PhysicalPath(host), log.m_pFile, false) != 0) {
      log.m_pFile = nullptr;
    }
    return 0;
  }
  if (CloudManager::IsNull()) {
    QV_LOG_ERROR(LOG_COMMON, "FrameValueLogger::StartLog",
                 "CloudManager instance missing. FrameValueLogger can't flush data as intended. Removing "
                 "corresponding flag.");
    log.m_iFlags &= ~E_CLOUD;
  }
  return 0;
}

String FrameValueLogger::GetLogfileName(const LogData& log) const {
  String base = c_pReportsFolder;
  base.append("/Log_");
  base.append(log.m_sName);
  if (!m_sRunName.empty()) {
    base.append("_");
    base.append(m_sRunName);
  }
  String name = base;
  name.append(".json");
  if (HasFlag(log, E_UNIQUE_FILE_NAME)) {
    for (int n = 1; ReportExists(name); ++n) {
      char suffix[32];
      snprintf(suffix, sizeof(suffix), "_%d.json", n);
      name = base;
      name.append(suffix);
    }
  }
  return name;
}

bool FrameValueLogger::CheckNewFrame(LogData& log) {
  if (!IsOpen(log)) StartLog(log);
  if (log.m_iCurrentFrame == -1) {
    log.m_iCurrentFrame = m_iFrameCounter;
    WriteStartJSON(log);
    return true;
  }
  if (log.m_iCurrentFrame == m_iFrameCounter) {
    WriteSeparatorJSON(log);
    return false;
  }
  log.m_iCurrentFrame = m_iFrameCounter;
  WriteMiddleJSON(log);
  return true;
}

void FrameValueLogger::WriteStartJSON(LogData& log) {
  char text[128];
  snprintf(text, sizeof(text), "[{\"frame\":%d,\"values\":{", log.m_iCurrentFrame);
  WriteText(log, text);
}

void FrameValueLogger::WriteMiddleJSON(LogData& log) {
  char text[128];
  snprintf(text, sizeof(text), "}},{\"frame\":%d,\"values\":{", log.m_iCurrentFrame);
  WriteText(log, text);
}

void FrameValueLogger::WriteEndJSON(LogData& log) { WriteText(log, log.m_iCurrentFrame == -1 ? "[]" : "}}]"); }

// Entries are appended piece by piece: a long key or text is written whole
// rather than cut inside a fixed buffer, which would break the document.
void FrameValueLogger::WriteValue(LogData& log, const char* key, const char* value) {
  CheckNewFrame(log);
  WriteText(log, "\"");
  WriteText(log, key);
  WriteText(log, "\": ");
  WriteText(log, value);
}

void FrameValueLogger::LogValue(LogData& log, const char* key, const char* text) {
  String quoted("\"");
  quoted += text;
  quoted += '"';
  WriteValue(log, key, quoted.c_str());
}

void FrameValueLogger::LogValue(LogData& log, const char* key, int number) {
  char value[64];
  snprintf(value, sizeof(value), "%d", number);
  WriteValue(log, key, value);
}

void FrameValueLogger::LogValue(LogData& log, const char* key, float number) {
  char value[64];
  snprintf(value, sizeof(value), "%g", double(number));
  WriteValue(log, key, value);
}

void FrameValueLogger::LogFrame(LogData& log) {
  ChartManager* charts = ChartManager::GetInstance();
  for (const auto& pair : log.m_oValues) {
    const float value = charts != nullptr ? charts->GetDataValue(pair.first, pair.second) : c_fUndefinedSample;
    char key[256];
    snprintf(key, sizeof(key), "%s#%s#%s", pair.first.m_sName.c_str(), pair.first.m_sVariant.c_str(),
             pair.second.m_sName.c_str());
    LogValue(log, key, value);
  }
}

void FrameValueLogger::LogEvents(LogData& log) {
  ChartManager* charts = ChartManager::GetInstance();
  const Array<ChartManagerEvent>* events = charts != nullptr ? charts->GetEvents(0) : nullptr;
  if (events == nullptr) return;
  for (int i = 0; i < events->size(); ++i) {
    const ChartManagerEvent& event = (*events)[i];
    int repeats = 0;
    for (int j = 0; j < i; ++j) {
      if ((*events)[j].m_sName == event.m_sName && (*events)[j].m_sValue == event.m_sValue) ++repeats;
    }
    char key[256];
    char value[256];
    if (repeats == 0) {
      snprintf(key, sizeof(key), "Events#%s", event.m_sName.c_str());
      snprintf(value, sizeof(value), "%s", event.m_sValue.c_str());
    } else {
      snprintf(key, sizeof(key), "Events#%s_%d", event.m_sName.c_str(), repeats);
      snprintf(value, sizeof(value), "%s_%d", event.m_sValue.c_str(), repeats);
    }
    LogValue(log, key, value);
  }
}

void FrameValueLogger::Flush(LogData& log) {
  if (HasFlag(log, E_CLOUD)) {
    if (CloudManager* cloud = CloudManager::GetInstance()) cloud->Flush(log.m_oText);
  } else if (log.m_pFile && log.m_oText.GetLength() > 0) {
    String text;
    log.m_oText.Export(text);
    uint32_t written = 0;
    log.m_pFile->Write(text.data(), uint32_t(text.size()), &written);
  }
  log.m_oText.Clear(false);
}

void FrameValueLogger::StopLog(LogData& log) {
  LogEvents(log);
  WriteEndJSON(log);
  Flush(log);
  log.m_pFile = nullptr;
  log.m_iCurrentFrame = -1;
}

void FrameValueLogger::Manage() {
  if (s_bActivateFrameValueLogger) {
    for (LogData* log : m_oLogs) {
      if (m_bStopRequested) {
        if (IsOpen(*log)) StopLog(*log);
        continue;
      }
      if (log->m_iPeriod >= 0 && m_iFrameCounter - log->m_iLastSampledFrame > log->m_iPeriod) {
        log->m_iLastSampledFrame = m_iFrameCounter;
        LogFrame(*log);
      }
      LogEvents(*log);
      Flush(*log);
    }
    if (m_bStopRequested) {
      if (CloudManager* cloud = CloudManager::GetInstance()) cloud->StopSession();
    }
  } else {
    for (LogData* log : m_oLogs) {
      if (log->m_pFile && !HasFlag(*log, E_KEEP_OPEN_WHEN_OFF)) StopLog(*log);
    }
  }
  ++m_iFrameCounter;
}

int FrameValueLogger::Destroy() {
  for (LogData* log : m_oLogs) {
    if (IsOpen(*log)) StopLog(*log);
  }
  return 0;
}

}  // namespace Arvenne::Core
