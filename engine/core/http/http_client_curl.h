// The HTTP transport over libcurl. Each request owns one easy handle, made,
// used and released on the client's worker thread only: cancelling from
// another thread raises a flag that the transfer's progress callback answers
// by aborting, so no thread but the worker ever touches a handle.
//
// Only TLS 1.2 or newer is accepted, and server certificates are verified
// against the system's store.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/core/http/http_client.h"

namespace Arvenne::Core {

class HttpClientCurl;

class HttpRequestCurl : public HttpRequest {
 public:
  HttpRequestCurl() = default;
  ~HttpRequestCurl() override = default;

  void Exec() override;
  void OnCancel() override;

 private:
  friend class HttpClientCurl;
  struct Transfer;

  bool ShouldStop() const;
  // Writes the error description and logs it with the request's address,
  // never its query, credentials or headers.
  void Fail(const char* verb, const char* format, ...) __attribute__((format(printf, 3, 4)));

  void* m_pSession = nullptr;  // the client's shared caches; null without a session
  const std::atomic<bool>* m_pClientClosing = nullptr;
  std::atomic<bool> m_bCancelRequested{false};
  uint32_t m_uiConnectTimeout = 0;
  uint32_t m_uiSendTimeout = 0;
  uint32_t m_uiReceiveTimeout = 0;
};

class HttpClientCurl : public HttpClientBase {
 public:
  static constexpr uint32_t c_uiDefaultTimeout = 10000;

  HttpClientCurl() = default;
  ~HttpClientCurl() override;

  using HttpClientBase::Create;
  // Starts the worker, then the session (name-resolution and TLS-session
  // caches shared by the requests). 0, or 0x10000 when the session cannot be
  // made; a failure to start the worker is passed up unchanged.
  int Create() override;
  // Aborts the transfer in progress, stops the worker, deletes or cancels
  // the queued requests, then closes the session.
  int Destroy() override;
  HttpRequest* CreateRequest(const Desc& desc) override;

  // Milliseconds, for requests created afterwards. Name resolution and
  // connection share one limit (their sum); sending and receiving fail when
  // no byte moved for that long (0: no limit).
  void SetTimeouts(uint32_t resolve, uint32_t connect, uint32_t send, uint32_t receive);

  // Easy handles alive in the process, for checks that none outlives its
  // request.
  static int GetOpenHandleCount();

 private:
  void* m_pSession = nullptr;
  std::atomic<bool> m_bClosing{false};
  uint32_t m_uiResolveTimeout = c_uiDefaultTimeout;
  uint32_t m_uiConnectTimeout = c_uiDefaultTimeout;
  uint32_t m_uiSendTimeout = c_uiDefaultTimeout;
  uint32_t m_uiReceiveTimeout = c_uiDefaultTimeout;
};

}  // namespace Arvenne::Core
