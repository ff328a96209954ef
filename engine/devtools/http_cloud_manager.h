// A cloud manager that carries its sessions over the engine's HTTP client to
// a file-storage service at a base URL. Manage, called once per frame on the
// main thread, moves the send and retrieve states forward as replies arrive.
//
// Credentials travel only in request headers: the user token as a bearer
// authorisation, the file token in "X-File-Token". Neither ever appears in a
// request path (the client logs paths) nor in a message of this class.
#pragma once

#include <cstdint>

#include "engine/core/string.h"
#include "engine/devtools/cloud_manager.h"

namespace Arvenne::Core {

class HttpClientBase;
class HttpRequest;

class HttpCloudManager : public CloudManager {
 public:
  // Pending data above this many bytes is sent as a part without waiting
  // for the end of the session.
  static constexpr int32_t c_iDefaultPartThreshold = 64 * 1024;

  HttpCloudManager(HttpClientBase* client, const String& baseUrl);
  ~HttpCloudManager() override;

  int Destroy() override;
  void Manage() override;

  void SetPartThreshold(int32_t bytes) { m_iPartThreshold = bytes; }
  bool HasRequestInFlight() const { return m_pRequest != nullptr; }

 private:
  void ManageSend();
  void ManageRetrieve();
  // Queues a request to base URL + path; false (logged) when it cannot start.
  bool StartRequest(uint32_t method, const char* path, const String& body, bool withFileToken);
  // The finished request's reply, or false while it runs. `ok` tells whether
  // it succeeded; a failure is logged without any credential.
  bool TakeReply(bool& ok, String& body);
  void CancelRequest();

  HttpClientBase* m_pClient;
  String m_sBaseUrl;
  HttpRequest* m_pRequest = nullptr;
  int32_t m_iPartThreshold = c_iDefaultPartThreshold;
};

}  // namespace Arvenne::Core
