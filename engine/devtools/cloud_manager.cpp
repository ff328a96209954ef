#include "engine/devtools/cloud_manager.h"

#include "engine/core/json/json_value.h"
#include "engine/core/string_functions.h"
#include "engine/memory/memory.h"

namespace Arvenne::Core {

#define ARVENNE_CLOUD_TABLE(Name, ...)                                   \
  const StringEnumerator* Name::GetStart() {                             \
    static const StringEnumerator s_aTable[] = {__VA_ARGS__};            \
    return s_aTable;                                                     \
  }                                                                      \
  uint32_t Name::GetCount() {                                            \
    static const uint32_t s_uiCount = [] {                               \
      uint32_t n = 0;                                                    \
      while (StrCmp(GetStart()[n].m_Name.c_str(), c_pStringEnumEndName)) \
        ++n;                                                             \
      return n + 1;                                                      \
    }();                                                                 \
    return s_uiCount;                                                    \
  }

ARVENNE_CLOUD_TABLE(CMSessionState, {0, "eUnused"}, {1, "eUnderOperation"}, {2, "eTerminationRequested"},
                    {3, c_pStringEnumEndName})
ARVENNE_CLOUD_TABLE(CMMode, {0, "eNone"}, {1, "eSendDatas"}, {2, "eRetrieveDatas"}, {3, c_pStringEnumEndName})
ARVENNE_CLOUD_TABLE(CMSendState, {0, "eNone"}, {1, "eSendTokenRequest"}, {2, "eWaitToken"}, {3, "eTokenReceived"},
                    {4, "eSendFilePart"}, {5, "eWaitFilePartReceipt"}, {6, c_pStringEnumEndName})
ARVENNE_CLOUD_TABLE(CMRetrieveState, {0, "eNone"}, {1, "eSendFilesListRequest"}, {2, "eWaitFilesList"},
                    {3, "eFilesListReceived"}, {4, "eWaitFilePartReceipt"}, {5, c_pStringEnumEndName})
#undef ARVENNE_CLOUD_TABLE

CloudManager::CloudManager() { s_pSingletonInstance = this; }

CloudManager::~CloudManager() {
  // The user's token is a credential: wipe it before its memory is reused.
  for (uint64_t i = 0; i < m_sUserToken.size(); ++i) reinterpret_cast<volatile char*>(m_sUserToken.data())[i] = 0;
}

int CloudManager::CreateInstance() {
  if (s_pSingletonInstance != nullptr) return 0x10000;
  CloudManager* manager = QV_NEW(Memory::MakeTag(Memory::OT_CoreLib)) CloudManager();
  return manager->Create();
}

int CloudManager::DestroyInstance() {
  if (s_pSingletonInstance == nullptr) return 0x10000;
  const int result = s_pSingletonInstance->Destroy();
  if (result != 0) return result;
  delete s_pSingletonInstance;
  s_pSingletonInstance = nullptr;
  return 0;
}

int CloudManager::ReplaceInstance(CloudManager* manager) {
  if (s_pSingletonInstance == nullptr) return 0x10000;
  s_pSingletonInstance = manager;
  return 0;
}

void CloudManager::LaunchSession(LumoFileStorageSettings settings, CMMode mode) {
  if (m_eSessionState != CMSessionState::eUnused) return;
  m_xSettings = settings;
  m_eSessionState = CMSessionState::eUnderOperation;
  m_eMode = mode;
}

void CloudManager::StopSession() {
  if (m_eSessionState == CMSessionState::eUnderOperation) m_eSessionState = CMSessionState::eTerminationRequested;
}

void CloudManager::Flush(const StringBuilder& text) {
  if (IsOperating()) m_oPending.Append(text);
}

void CloudManager::NotifyTokenReception(const String& token) {
  if (m_eSendState != CMSendState::eWaitToken) return;
  m_eSendState = m_xSettings.m_bTokenRequest ? CMSendState::eTokenReceived : CMSendState::eNone;
  m_xSettings.m_sFileToken = token;
}

void CloudManager::NotifyPartReception() {
  if (m_eSendState != CMSendState::eWaitFilePartReceipt) return;
  const bool finished = m_eSessionState == CMSessionState::eTerminationRequested && m_oPending.GetLength() == 0;
  m_eSendState = finished ? CMSendState::eNone : CMSendState::eTokenReceived;
  ++m_xSettings.m_iPartsSent;
}

void CloudManager::NotifyFilePartDownloadEnd() {
  if (m_eRetrieveState == CMRetrieveState::eWaitFilePartReceipt) m_eRetrieveState = CMRetrieveState::eFilesListReceived;
}

namespace {

String ReadText(const JsonValue& object, const char* key) {
  const char* text = static_cast<const char*>(object[key]);
  return String(text != nullptr ? text : "");
}

}  // namespace

void CloudManager::CollectFilesPartsInformations(const JsonValue& reply) {
  m_oFiles.clear();
  const JsonValue& files = reply["matching_files"];
  for (const JsonValue* file = files.IsArray() ? files.GetFirstChild() : nullptr; file != nullptr;
       file = file->GetNext()) {
    String name = ReadText(*file, "file_name");
    const char* dot = nullptr;
    for (const char* c = name.c_str(); *c != 0; ++c) {
      if (*c == '.') dot = c;
    }
    if (dot != nullptr && dot[1] != 0) name.resize(uint64_t(dot - name.c_str()));
    const String prefix = ReadText(*file, "download_prefix");

    CloudFileRecord* record = nullptr;
    for (CloudFileRecord& existing : m_oFiles) {
      if (StrCmp(existing.m_sName.c_str(), name.c_str()) == 0) {
        record = &existing;
        break;
      }
    }
    if (record == nullptr) {
      m_oFiles.push_back(CloudFileRecord{name, {}});
      m_oFiles.back().m_oPrefixes.push_back(prefix);
      continue;
    }
    Array<String>& prefixes = record->m_oPrefixes;
    int low = 0, high = prefixes.size();
    while (low < high) {
      const int mid = (low + high) / 2;
      if (StrCmp(prefixes[mid].c_str(), prefix.c_str()) < 0) {
        low = mid + 1;
      } else {
        high = mid;
      }
    }
    if (low < prefixes.size() && StrCmp(prefixes[low].c_str(), prefix.c_str()) == 0) continue;
    prefixes.insert(prefixes.begin() + low, prefix);
  }
  const JsonValue& token = reply["download_token"];
  if (token.IsString()) m_sDownloadToken = ReadText(reply, "download_token");
  if (!m_sDownloadToken.empty()) m_eRetrieveState = CMRetrieveState::eFilesListReceived;
}

}  // namespace Arvenne::Core
