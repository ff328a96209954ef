#include "engine/core/http/http_client_curl.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/core/string_functions.h"

namespace Arvenne::Core {

namespace {

constexpr const char* c_sUserAgent = "Arvenne-WIN32";
constexpr long c_iMaxRedirects = 10;
// How long the worker sleeps between looks at a quiet transfer: bounds how
// late a cancellation or a time-out is noticed.
constexpr int c_iPollMilliseconds = 50;

std::atomic<int> g_iOpenHandles{0};

bool InitCurlOnce() {
  static std::once_flag s_xOnce;
  static bool s_bOk = false;
  std::call_once(s_xOnce, [] { s_bOk = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
  return s_bOk;
}

int64_t NowMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A host name or address literal: anything that could end the authority part
// of the URL or smuggle user information is refused.
bool IsAcceptableHost(const String& host) {
  if (host.empty()) return false;
  for (const char c : host) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u <= ' ' || u == 0x7F || c == '/' || c == '?' || c == '#' || c == '@' || c == '\\')
      return false;
  }
  return true;
}

bool IsAcceptableHeader(const String& name, const String& value) {
  if (name.empty()) return false;
  for (const char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u <= ' ' || u == 0x7F || c == ':') return false;
  }
  for (const char c : value)
    if (c == '\r' || c == '\n' || c == '\0') return false;
  return true;
}

}  // namespace

// The state of one exchange, owned by Exec's stack on the worker thread.
struct HttpRequestCurl::Transfer {
  HttpRequestCurl* pRequest = nullptr;
  CURL* pEasy = nullptr;
  CURLM* pMulti = nullptr;
  curl_slist* pHeaders = nullptr;
  bool bConnected = false;
  bool bStopped = false;
  bool bTimedOut = false;
  bool bTooLarge = false;
  int64_t iLastActivity = 0;
  curl_off_t iLastDown = 0;
  curl_off_t iLastUp = 0;
  char aCurlError[CURL_ERROR_SIZE] = {};

  ~Transfer() {
    if (pMulti != nullptr) {
      if (pEasy != nullptr) curl_multi_remove_handle(pMulti, pEasy);
      curl_multi_cleanup(pMulti);
    }
    if (pEasy != nullptr) {
      curl_easy_cleanup(pEasy);
      g_iOpenHandles.fetch_sub(1, std::memory_order_relaxed);
    }
    curl_slist_free_all(pHeaders);
  }

  // True when the exchange must end now: cancelled, client closing, or no
  // byte moved for longer than the send or receive limit.
  bool MustStop(curl_off_t down, curl_off_t up, curl_off_t upTotal) {
    if (pRequest->ShouldStop()) {
      bStopped = true;
      return true;
    }
    const int64_t now = NowMilliseconds();
    if (!bConnected) {
      curl_off_t connectTime = 0, pretransferTime = 0;
      curl_easy_getinfo(pEasy, CURLINFO_CONNECT_TIME_T, &connectTime);
      curl_easy_getinfo(pEasy, CURLINFO_PRETRANSFER_TIME_T, &pretransferTime);
      if (connectTime > 0 || pretransferTime > 0 || up > 0 || down > 0) {
        bConnected = true;
        iLastActivity = now;
      } else if (now - iLastActivity <= static_cast<int64_t>(pRequest->m_uiConnectTimeout) +
                                            pRequest->m_uiReceiveTimeout) {
        // Until connected, curl's own limit on resolving and connecting
        // rules; this one only backs it up.
        return false;
      }
    }
    if (down != iLastDown || up != iLastUp) {
      iLastDown = down;
      iLastUp = up;
      iLastActivity = now;
      return false;
    }
    const uint32_t limit = up < upTotal ? pRequest->m_uiSendTimeout : pRequest->m_uiReceiveTimeout;
    // 0 means no limit.
    if (limit != 0 && now - iLastActivity > static_cast<int64_t>(limit)) {
      bTimedOut = true;
      return true;
    }
    return false;
  }

  static int OnProgress(void* user, curl_off_t, curl_off_t down, curl_off_t upTotal,
                        curl_off_t up) {
    return static_cast<Transfer*>(user)->MustStop(down, up, upTotal) ? 1 : 0;
  }

  static size_t OnHeader(char*, size_t size, size_t count, void* user) {
    static_cast<Transfer*>(user)->iLastActivity = NowMilliseconds();
    return size * count;
  }

  static size_t OnBody(char* data, size_t size, size_t count, void* user) {
    Transfer* self = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    if (self->pRequest->ShouldStop()) {
      self->bStopped = true;
      return 0;
    }
    self->iLastActivity = NowMilliseconds();
    if (bytes == 0) return 0;
    void* target = self->pRequest->RequestWriteData(bytes);
    if (target == nullptr) {
      self->bTooLarge = true;
      return 0;
    }
    std::memcpy(target, data, bytes);
    self->pRequest->AddReadDataLength(bytes);
    return bytes;
  }
};

// ---- HttpRequestCurl ------------------------------------------------------

bool HttpRequestCurl::ShouldStop() const {
  return m_bCancelRequested.load(std::memory_order_acquire) || IsCanceled() ||
         (m_pClientClosing != nullptr && m_pClientClosing->load(std::memory_order_acquire));
}

void HttpRequestCurl::OnCancel() { m_bCancelRequested.store(true, std::memory_order_release); }

void HttpRequestCurl::Fail(const char* verb, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(m_aErrorDesc, sizeof(m_aErrorDesc), format, args);
  va_end(args);
  QV_LOG_WARNING(LOG_COMMON, "HttpRequestCurl::Exec", "%s %s: %s", verb, DescribeForLog().c_str(),
                 m_aErrorDesc);
}

void HttpRequestCurl::Exec() {
  m_bError = true;
  if (ShouldStop()) return;

  const char* verb = nullptr;
  switch (m_uiMethod) {
    case HTTP_METHOD_GET: verb = "GET"; break;
    case HTTP_METHOD_PUT: verb = "PUT"; break;
    case HTTP_METHOD_POST: verb = "POST"; break;
    default:
      SetErrorDesc("HttpRequestCurl:: unsupported method %d", static_cast<int>(m_uiMethod));
      QV_LOG_WARNING(LOG_COMMON, "HttpRequestCurl::Exec", "%s", m_aErrorDesc);
      return;
  }

  Transfer transfer;
  transfer.pRequest = this;
  transfer.iLastActivity = NowMilliseconds();

  if (m_pSession == nullptr) return Fail(verb, "HttpClientCurl::Connect: no session");
  const String host = ConvertWideCharToUTF8(m_sHost);
  if (!IsAcceptableHost(host)) return Fail(verb, "HttpClientCurl::Connect: invalid host");

  transfer.pEasy = curl_easy_init();
  if (transfer.pEasy == nullptr) return Fail(verb, "HttpClientCurl::curl_easy_init failed");
  g_iOpenHandles.fetch_add(1, std::memory_order_relaxed);
  CURL* const easy = transfer.pEasy;

  const bool literalV6 = host.contains(':');
  const String url =
      Sprintf("%s://%s%s%s:%u/%s", m_bSecure ? "https" : "http", literalV6 ? "[" : "", host.c_str(),
              literalV6 ? "]" : "", m_uiPort, ConvertWideCharToUTF8(m_sPath).c_str());

  for (int i = 0; i < m_aHeaders.size(); ++i) {
    const String name = ConvertWideCharToUTF8(m_aHeaders[i].m_sName);
    const String value = ConvertWideCharToUTF8(m_aHeaders[i].m_sValue);
    if (!IsAcceptableHeader(name, value))
      return Fail(verb, "HttpRequestCurl::AddRequestHeaders: header %d is malformed", i);
    // "name;" is how an empty value is sent rather than the header dropped.
    const String line = value.empty() ? name + ";" : name + ": " + value;
    curl_slist* grown = curl_slist_append(transfer.pHeaders, line.c_str());
    if (grown == nullptr) return Fail(verb, "HttpRequestCurl::AddRequestHeaders: out of memory");
    transfer.pHeaders = grown;
  }
  // No body type the caller did not ask for, and no 100-continue round trip.
  bool hasContentType = false;
  for (const HttpHeader& header : m_aHeaders)
    if (ToLower(header.m_sName) == u"content-type") hasContentType = true;
  for (const char* line : {hasContentType ? nullptr : "Content-Type:", "Expect:"}) {
    if (line == nullptr) continue;
    curl_slist* grown = curl_slist_append(transfer.pHeaders, line);
    if (grown == nullptr) return Fail(verb, "HttpRequestCurl::AddRequestHeaders: out of memory");
    transfer.pHeaders = grown;
  }

  CURLcode set = CURLE_OK;
  auto option = [&](CURLoption what, auto value) {
    if (set == CURLE_OK) set = curl_easy_setopt(easy, what, value);
  };
  option(CURLOPT_ERRORBUFFER, transfer.aCurlError);
  option(CURLOPT_URL, url.c_str());
  option(CURLOPT_SHARE, static_cast<CURLSH*>(m_pSession));
  option(CURLOPT_NOSIGNAL, 1L);
  option(CURLOPT_USERAGENT, c_sUserAgent);
  option(CURLOPT_PROTOCOLS_STR, "http,https");
  option(CURLOPT_REDIR_PROTOCOLS_STR, m_bSecure ? "https" : "http,https");
  option(CURLOPT_FOLLOWLOCATION, 1L);
  option(CURLOPT_MAXREDIRS, c_iMaxRedirects);
  option(CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  option(CURLOPT_SSL_VERIFYPEER, 1L);
  option(CURLOPT_SSL_VERIFYHOST, 2L);
  option(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_uiConnectTimeout));
  option(CURLOPT_HTTPHEADER, transfer.pHeaders);
  option(CURLOPT_NOPROGRESS, 0L);
  option(CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
  option(CURLOPT_XFERINFODATA, &transfer);
  option(CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
  option(CURLOPT_HEADERDATA, &transfer);
  option(CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
  option(CURLOPT_WRITEDATA, &transfer);
  if (!m_sUser.empty() || !m_sPassword.empty()) {
    option(CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    option(CURLOPT_USERNAME, m_sUser.c_str());
    option(CURLOPT_PASSWORD, m_sPassword.c_str());
  }
  const bool sendsBody = m_uiMethod != HTTP_METHOD_GET || !m_sBody.empty();
  if (m_uiMethod != HTTP_METHOD_POST) option(CURLOPT_CUSTOMREQUEST, verb);
  if (sendsBody) {
    option(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_sBody.size()));
    option(CURLOPT_POSTFIELDS, m_sBody.c_str());
  } else {
    option(CURLOPT_HTTPGET, 1L);
  }
  if (set != CURLE_OK)
    return Fail(verb, "HttpClientCurl::curl_easy_setopt: %s", curl_easy_strerror(set));

  transfer.pMulti = curl_multi_init();
  if (transfer.pMulti == nullptr || curl_multi_add_handle(transfer.pMulti, easy) != CURLM_OK) {
    return Fail(verb, "HttpClientCurl::curl_multi_add_handle failed");
  }

  CURLcode result = CURLE_OK;
  for (;;) {
    int running = 0;
    const CURLMcode step = curl_multi_perform(transfer.pMulti, &running);
    if (step != CURLM_OK)
      return Fail(verb, "HttpRequestCurl::Perform: %s", curl_multi_strerror(step));
    bool finished = false;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(transfer.pMulti, &left)) {
      if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
        result = message->data.result;
        finished = true;
      }
    }
    if (finished || running == 0) break;
    // The progress callback sees the same checks; this one covers stretches
    // in which curl does not call it.
    curl_off_t down = 0, up = 0, upTotal = 0;
    curl_easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &down);
    curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &up);
    upTotal = static_cast<curl_off_t>(sendsBody ? m_sBody.size() : 0);
    if (transfer.MustStop(down, up, upTotal)) break;
    curl_multi_poll(transfer.pMulti, nullptr, 0, c_iPollMilliseconds, nullptr);
  }

  long status = 0;
  if (curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status > 0)
    m_uiStatusCode = static_cast<uint32_t>(status);
  const char* contentType = nullptr;
  if (curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK &&
      contentType != nullptr && std::strlen(contentType) < 256) {
    m_sContentType = ToLower(ConvertUTF8ToWideChar(String(contentType)));
  }

  if (transfer.bStopped) {
    SetErrorDesc("HttpRequestCurl: cancelled");
    return;
  }
  if (transfer.bTimedOut) return Fail(verb, "HttpRequestCurl::Perform: timed out");
  if (transfer.bTooLarge) return Fail(verb, "HttpRequestCurl::Perform: reply too large");
  if (result != CURLE_OK) {
    // A reply cut short keeps what arrived, but is not a success.
    return Fail(verb, "HttpRequestCurl::Perform: %s",
                transfer.aCurlError[0] != 0 ? transfer.aCurlError : curl_easy_strerror(result));
  }
  FinishReply();
  m_bError = false;
}

// ---- HttpClientCurl -------------------------------------------------------

HttpClientCurl::~HttpClientCurl() { Destroy(); }

int HttpClientCurl::Create() {
  m_bClosing.store(false, std::memory_order_release);
  const int result = HttpClientBase::Create();
  if (result != c_iResultOk) return result;
  if (m_pSession != nullptr) return c_iResultOk;
  if (!InitCurlOnce()) return c_iResultFail;
  CURLSH* share = curl_share_init();
  if (share == nullptr) return c_iResultFail;
  // Used by the single worker thread only, so the share needs no locks.
  if (curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS) != CURLSHE_OK ||
      curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION) != CURLSHE_OK) {
    curl_share_cleanup(share);
    return c_iResultFail;
  }
  m_pSession = share;
  return c_iResultOk;
}

int HttpClientCurl::Destroy() {
  m_bClosing.store(true, std::memory_order_release);
  const int result = HttpClientBase::Destroy();
  if (m_pSession != nullptr) {
    curl_share_cleanup(static_cast<CURLSH*>(m_pSession));
    m_pSession = nullptr;
  }
  return result;
}

HttpRequest* HttpClientCurl::CreateRequest(const Desc& desc) {
  HttpRequestCurl* request = CreateTask<HttpRequestCurl>();
  FillRequest(request, desc);
  request->m_pSession = m_pSession;
  request->m_pClientClosing = &m_bClosing;
  request->m_uiConnectTimeout = m_uiResolveTimeout + m_uiConnectTimeout;
  request->m_uiSendTimeout = m_uiSendTimeout;
  request->m_uiReceiveTimeout = m_uiReceiveTimeout;
  EnqueueTask(request);
  return request;
}

void HttpClientCurl::SetTimeouts(uint32_t resolve, uint32_t connect, uint32_t send,
                                 uint32_t receive) {
  m_uiResolveTimeout = resolve;
  m_uiConnectTimeout = connect;
  m_uiSendTimeout = send;
  m_uiReceiveTimeout = receive;
}

int HttpClientCurl::GetOpenHandleCount() { return g_iOpenHandles.load(std::memory_order_relaxed); }

}  // namespace Arvenne::Core
