// Records chart values and the frame's chart events, frame by frame, as a
// JSON array of frame records: into report files under "Runtime:/Reports",
// or into a cloud storage session. Logging runs only while the
// "ActivateFrameValueLogger" setting is on.
#pragma once

#include <cstdint>
#include <utility>

#include "engine/core/array.h"
#include "engine/core/intrusive.h"
#include "engine/core/string.h"
#include "engine/core/string_builder.h"
#include "engine/cvar/cvar.h"
#include "engine/devtools/chart.h"

namespace Arvenne::Core {

class VirtualFile;

// The test run a log belongs to; the fourth text is the run name used in
// file names. The level is the one the test runs on (the unit-test manager
// names its performance log after it).
struct CMUnitTestDesc {
  int64_t m_iIdentifier = 0;
  String m_aTexts[4];
  String m_sLevelName;
};

class FrameValueLogger {
 public:
  enum LogFlags : int {
    E_KEEP_OPEN_WHEN_OFF = 1,
    E_UNIQUE_FILE_NAME = 2,
    E_CLOUD = 4,
  };

  struct LogDesc {
    LogDesc(const String& name, int period, int flags) : m_iFlags(flags), m_iPeriod(period), m_sName(name) {}
    void AddValue(const DataKey& chart, const DataKey& data) { m_oValues.push_back({chart, data}); }

    int m_iFlags;
    int m_iPeriod;
    String m_sName;
    Array<std::pair<DataKey, DataKey>> m_oValues;
  };

  struct LogData {
    int m_iFlags = 0;
    int m_iCurrentFrame = -1;
    int m_iPeriod = 0;
    int m_iLastSampledFrame = -1;
    StringBuilder m_oText;
    StrongPtr<VirtualFile> m_pFile;
    String m_sName;
    Array<std::pair<DataKey, DataKey>> m_oValues;
  };

  static int CreateInstance();
  static int DestroyInstance();
  static int ReplaceInstance(FrameValueLogger* logger);
  static FrameValueLogger* GetInstance() { return s_pSingletonInstance; }
  static bool IsNull() { return s_pSingletonInstance == nullptr; }

  int Create();
  int MakeReportsFolder();
  int AddLog(const LogDesc& desc, const CMUnitTestDesc* run);
  void Manage();
  void RequireStop() { m_bStopRequested = true; }
  int Destroy();

  int GetFrameCounter() const { return m_iFrameCounter; }
  const Array<LogData*>& GetLogs() const { return m_oLogs; }

  static inline const char* s_pSingletonName = "FrameValueLogger";
  // Engine.ActivateFrameValueLogger: logs are written only while it is on.
  static CVar<bool> s_bActivateFrameValueLogger;

  ~FrameValueLogger();

 protected:
  FrameValueLogger() = default;

  int CreateLog(LogData& log, const LogDesc& desc, const CMUnitTestDesc* run);
  int StartLog(LogData& log);
  void StopLog(LogData& log);
  void Flush(LogData& log);
  bool CheckNewFrame(LogData& log);
  void LogFrame(LogData& log);
  void LogEvents(LogData& log);
  void LogValue(LogData& log, const char* key, const char* text);
  void LogValue(LogData& log, const char* key, int value);
  void LogValue(LogData& log, const char* key, float value);
  void WriteValue(LogData& log, const char* key, const char* value);
  void WriteText(LogData& log, const char* text) { log.m_oText.Append(text); }
  void WriteStartJSON(LogData& log);
  void WriteMiddleJSON(LogData& log);
  void WriteSeparatorJSON(LogData& log) { WriteText(log, ","); }
  void WriteEndJSON(LogData& log);
  String GetLogfileName(const LogData& log) const;
  static bool HasFlag(const LogData& log, int flag) { return (log.m_iFlags & flag) == flag; }

 private:
  bool IsOpen(const LogData& log) const { return HasFlag(log, E_CLOUD) || log.m_pFile; }

  bool m_bStopRequested = false;
  int m_iFrameCounter = 0;
  String m_sRunName;
  // Entries are held by pointer: each holds a text builder that must not move.
  Array<LogData*> m_oLogs;

  static inline FrameValueLogger* s_pSingletonInstance = nullptr;
};

}  // namespace Arvenne::Core
