#include "engine/devtools/http_cloud_manager.h"

#include <cstdio>

#include "engine/core/http/http_client.h"
#include "engine/core/json/json_value.h"
#include "engine/core/log.h"
#include "engine/core/string_functions.h"

namespace Arvenne::Core {

namespace {

constexpr const char* c_pFunction = "HttpCloudManager";

// The text of a JSON string, quoted and escaped.
String JsonString(const String& text) {
  String out("\"");
  for (uint64_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"' || c == '\\') {
      out.append("\\");
      out.append(String(&text[i], 1));
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      snprintf(escaped, sizeof(escaped), "\\u%04x", c);
      out.append(escaped);
    } else {
      out.append(String(&text[i], 1));
    }
  }
  out.append("\"");
  return out;
}

}  // namespace

HttpCloudManager::HttpCloudManager(HttpClientBase* client, const String& baseUrl)
    : m_pClient(client), m_sBaseUrl(baseUrl) {
  while (!m_sBaseUrl.empty() && m_sBaseUrl[m_sBaseUrl.size() - 1] == '/') m_sBaseUrl.resize(m_sBaseUrl.size() - 1);
}

HttpCloudManager::~HttpCloudManager() { CancelRequest(); }

int HttpCloudManager::Destroy() {
  CancelRequest();
  return 0;
}

void HttpCloudManager::CancelRequest() {
  if (m_pRequest == nullptr) return;
  if (m_pRequest->IsDone()) {
    m_pClient->DeleteTask(m_pRequest);
  } else {
    m_pClient->CancelRequest(m_pRequest);
  }
  m_pRequest = nullptr;
}

bool HttpCloudManager::StartRequest(uint32_t method, const char* path, const String& body, bool withFileToken) {
  HttpClientBase::Desc desc;
  String url = m_sBaseUrl;
  url.append("/");
  url.append(path);
  if (m_pClient == nullptr || !HttpClientBase::FillDescFromUrl(&desc, url)) {
    QV_LOG_ERROR(LOG_COMMON, c_pFunction, "Cloud storage unreachable: no client or invalid base URL");
    return false;
  }
  desc.m_uiMethod = method;
  desc.m_sBody = body;
  desc.m_aHeaders.push_back(HttpHeader{u"Content-Type", u"application/json"});
  String authorisation("Bearer ");
  authorisation.append(m_sUserToken);
  desc.m_aHeaders.push_back(HttpHeader{u"Authorization", ConvertUTF8ToWideChar(authorisation)});
  if (withFileToken) {
    desc.m_aHeaders.push_back(HttpHeader{u"X-File-Token", ConvertUTF8ToWideChar(m_xSettings.m_sFileToken)});
  }
  m_pRequest = m_pClient->CreateRequest(desc);
  if (m_pRequest == nullptr) {
    QV_LOG_ERROR(LOG_COMMON, c_pFunction, "Cloud storage request could not be queued");
    return false;
  }
  return true;
}

bool HttpCloudManager::TakeReply(bool& ok, String& body) {
  if (m_pRequest == nullptr || !m_pRequest->IsDone()) return false;
  ok = !m_pRequest->HasError();
  body = String(reinterpret_cast<const char*>(m_pRequest->GetData()), m_pRequest->GetDataLength());
  if (!ok) {
    // Status only: the reply and the request may carry credentials.
    QV_LOG_ERROR(LOG_COMMON, c_pFunction, "Cloud storage request failed (status %u)", m_pRequest->GetStatusCode());
  }
  m_pClient->DeleteTask(m_pRequest);
  m_pRequest = nullptr;
  return true;
}

void HttpCloudManager::Manage() {
  if (m_eMode == CMMode::eSendDatas) ManageSend();
  if (m_eMode == CMMode::eRetrieveDatas) ManageRetrieve();
}

void HttpCloudManager::ManageSend() {
  const bool terminating = m_eSessionState == CMSessionState::eTerminationRequested;
  bool ok = false;
  String reply;
  switch (m_eSendState.GetIntValue()) {
    case CMSendState::eNone:
      if ((m_xSettings.m_bTokenRequest && IsOperating()) || (!m_xSettings.m_bTokenRequest && terminating)) {
        m_eSendState = CMSendState::eSendTokenRequest;
      }
      break;
    case CMSendState::eSendTokenRequest: {
      if (!IsLumoUserTokenDefined()) break;
      char identifier[32];
      snprintf(identifier, sizeof(identifier), "%lld", static_cast<long long>(m_xSettings.m_iIdentifier));
      String body("{\"id\":");
      body.append(identifier);
      body.append(",\"file_type\":");
      body.append(JsonString(m_xSettings.m_sFileType));
      body.append(",\"texts\":[");
      for (int i = 0; i < 4; ++i) {
        if (i > 0) body.append(",");
        body.append(JsonString(m_xSettings.m_aTexts[i]));
      }
      body.append("]");
      if (!m_xSettings.m_bTokenRequest) {
        // Without a file token the whole session goes in this one request.
        String data;
        m_oPending.Export(data);
        m_oPending.Clear(false);
        body.append(",\"data\":");
        body.append(JsonString(data));
      }
      body.append("}");
      if (StartRequest(HTTP_METHOD_POST, "files", body, false)) m_eSendState = CMSendState::eWaitToken;
      break;
    }
    case CMSendState::eWaitToken:
      if (!TakeReply(ok, reply)) break;
      if (ok) {
        JsonStthm::JsonValue parsed;
        const char* token = nullptr;
        if (parsed.ReadString(reply.c_str()) == 0) token = static_cast<const char*>(parsed["file_token"]);
        NotifyTokenReception(String(token != nullptr ? token : ""));
      } else {
        m_eSendState = CMSendState::eSendTokenRequest;
      }
      break;
    case CMSendState::eTokenReceived:
      if (m_oPending.GetLength() > m_iPartThreshold || terminating) m_eSendState = CMSendState::eSendFilePart;
      break;
    case CMSendState::eSendFilePart: {
      if (m_oPart.GetLength() == 0) {
        if (m_oPending.GetLength() == 0) {
          m_eSendState = CMSendState::eNone;
          break;
        }
        m_oPart.Append(m_oPending);
        m_oPending.Clear(false);
      }
      String part;
      m_oPart.Export(part);
      char path[64];
      snprintf(path, sizeof(path), "files/parts?part=%d", m_xSettings.m_iPartsSent);
      if (StartRequest(HTTP_METHOD_PUT, path, part, true)) m_eSendState = CMSendState::eWaitFilePartReceipt;
      break;
    }
    case CMSendState::eWaitFilePartReceipt:
      if (!TakeReply(ok, reply)) break;
      if (ok) {
        m_oPart.Clear(false);
        NotifyPartReception();
      } else {
        // The part is kept and sent again.
        m_eSendState = CMSendState::eSendFilePart;
      }
      break;
  }
}

void HttpCloudManager::ManageRetrieve() {
  bool ok = false;
  String reply;
  switch (m_eRetrieveState.GetIntValue()) {
    case CMRetrieveState::eNone:
      if (IsOperating()) m_eRetrieveState = CMRetrieveState::eSendFilesListRequest;
      break;
    case CMRetrieveState::eSendFilesListRequest: {
      if (!IsLumoUserTokenDefined()) break;
      char path[64];
      snprintf(path, sizeof(path), "files?id=%lld", static_cast<long long>(m_xSettings.m_iIdentifier));
      if (StartRequest(HTTP_METHOD_GET, path, String(), false)) m_eRetrieveState = CMRetrieveState::eWaitFilesList;
      break;
    }
    case CMRetrieveState::eWaitFilesList:
      if (!TakeReply(ok, reply)) break;
      m_eRetrieveState = CMRetrieveState::eNone;
      if (ok) {
        JsonStthm::JsonValue parsed;
        if (parsed.ReadString(reply.c_str()) == 0) {
          CollectFilesPartsInformations(parsed);
        } else {
          QV_LOG_ERROR(LOG_COMMON, c_pFunction, "Cloud storage files list is not valid JSON");
        }
      }
      break;
    case CMRetrieveState::eFilesListReceived:
      DownloadRetrievedFileParts();
      break;
  }
}

}  // namespace Arvenne::Core
