// Sessions that send data to, or fetch files from, the back end's file
// storage. This class keeps the session's settings, the data waiting to be
// sent, the state machines and the list of downloadable files; it holds no
// network code. A back-end subclass registers itself as the same singleton
// and drives the states from Manage, reporting progress through the
// notifications below.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/string.h"
#include "engine/core/string_builder.h"
#include "engine/core/string_enumeration.h"

namespace JsonStthm {
class JsonValue;
}

namespace Arvenne::Core {

using JsonStthm::JsonValue;



#define ARVENNE_CLOUD_ENUM(Name)                                         \
  class Name : public StaticStringEnum<Name> {                           \
   public:                                                               \
    static constexpr const char* c_pClassName = #Name;                   \
    static const StringEnumerator* GetStart();                           \
    static uint32_t GetCount();                                          \
    Name() = default;                                                    \
    Name(int index) : StaticStringEnum<Name>(index) {} /* NOLINT */      \
    bool operator==(int value) const { return GetIntValue() == value; }  \
    bool operator!=(int value) const { return GetIntValue() != value; }

ARVENNE_CLOUD_ENUM(CMSessionState)
  enum : int { eUnused = 0, eUnderOperation = 1, eTerminationRequested = 2 };
};
ARVENNE_CLOUD_ENUM(CMMode)
  enum : int { eNone = 0, eSendDatas = 1, eRetrieveDatas = 2 };
};
ARVENNE_CLOUD_ENUM(CMSendState)
  enum : int { eNone = 0, eSendTokenRequest = 1, eWaitToken = 2, eTokenReceived = 3, eSendFilePart = 4,
               eWaitFilePartReceipt = 5 };
};
ARVENNE_CLOUD_ENUM(CMRetrieveState)
  enum : int { eNone = 0, eSendFilesListRequest = 1, eWaitFilesList = 2, eFilesListReceived = 3,
               eWaitFilePartReceipt = 4 };
};
#undef ARVENNE_CLOUD_ENUM

struct LumoFileStorageSettings {
  int64_t m_iIdentifier = 0;
  String m_aTexts[4];
  String m_sFileType = "json";
  bool m_bTokenRequest = false;
  String m_sFileToken;
  int m_iPartsSent = 0;
};

struct CloudFileRecord {
  String m_sName;
  // Sorted in byte order, without duplicates.
  Array<String> m_oPrefixes;
};

class CloudManager {
 public:
  static int CreateInstance();
  static int DestroyInstance();
  static int ReplaceInstance(CloudManager* manager);
  static CloudManager* GetInstance() { return s_pSingletonInstance; }
  static bool IsNull() { return s_pSingletonInstance == nullptr; }

  // Becomes the singleton.
  CloudManager();
  virtual ~CloudManager();
  CloudManager(const CloudManager&) = delete;
  CloudManager& operator=(const CloudManager&) = delete;
  virtual int Create() { return 0; }
  virtual int Destroy() { return 0; }
  virtual void Manage() {}
  virtual void DownloadRetrievedFileParts() {}

  void LaunchSession(LumoFileStorageSettings settings, CMMode mode);
  void StopSession();
  bool IsOperating() const { return m_eSessionState == CMSessionState::eUnderOperation; }
  void Flush(const StringBuilder& text);
  void NotifyTokenReception(const String& token);
  void NotifyPartReception();
  void NotifyFilePartDownloadEnd();
  void CollectFilesPartsInformations(const JsonValue& reply);

  const LumoFileStorageSettings& GetFileStorageSettings() const { return m_xSettings; }
  const String& GetLumoUserToken() const { return m_sUserToken; }
  void SetLumoUserToken(const String& token) { m_sUserToken = token; }
  bool IsLumoUserTokenDefined() const { return !m_sUserToken.empty(); }

  CMSessionState GetSessionState() const { return m_eSessionState; }
  CMMode GetMode() const { return m_eMode; }
  CMSendState GetSendState() const { return m_eSendState; }
  CMRetrieveState GetRetrieveState() const { return m_eRetrieveState; }
  const String& GetDownloadToken() const { return m_sDownloadToken; }
  const Array<CloudFileRecord>& GetFilesList() const { return m_oFiles; }
  const StringBuilder& GetPendingData() const { return m_oPending; }

  static inline const char* s_pSingletonName = "CloudManager";

 protected:
  CMSessionState m_eSessionState;
  CMMode m_eMode;
  CMSendState m_eSendState;
  String m_sUserToken;
  LumoFileStorageSettings m_xSettings;
  StringBuilder m_oPending;
  StringBuilder m_oPart;
  CMRetrieveState m_eRetrieveState;
  String m_sDownloadToken;
  Array<CloudFileRecord> m_oFiles;

  static inline CloudManager* s_pSingletonInstance = nullptr;
};

}  // namespace Arvenne::Core
