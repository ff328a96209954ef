// A small HTTP/1.1 server on 127.0.0.1 for client tests: it listens on an
// ephemeral port, serves one connection at a time through a handler the test
// supplies, records every request it read, and stops by itself once its
// lifetime is over even if the test never stops it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Arvenne::Testing {

struct HttpTestRequest {
  std::string method;
  std::string target;  // as sent, starting with "/"
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The first header of that name (case ignored), or empty.
  std::string Header(const std::string& name) const;
};

struct HttpTestReply {
  int status = 200;
  std::string contentType = "text/plain";  // empty: no Content-Type header
  std::string body;
  int delayMilliseconds = 0;  // before the reply is sent
  bool hang = false;          // never reply; wait for the client to go away
};

class HttpTestServer {
 public:
  using Handler = std::function<HttpTestReply(const HttpTestRequest&)>;

  explicit HttpTestServer(Handler handler, int lifetimeMilliseconds = 30000);
  ~HttpTestServer();
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  // 0 when the server could not listen.
  uint16_t Port() const { return m_uiPort; }
  std::vector<HttpTestRequest> Requests() const;
  // Hanging replies that ended because the client closed its connection.
  int ClientAborts() const { return m_iClientAborts.load(); }
  // Waits (bounded) until ClientAborts reaches count.
  bool WaitForClientAborts(int count, int timeoutMilliseconds) const;
  void Stop();

 private:
  void Run();
  void Serve(int connection);
  bool ShouldStop() const;

  Handler m_xHandler;
  int m_iListen = -1;
  uint16_t m_uiPort = 0;
  int64_t m_iDeadline = 0;
  std::atomic<bool> m_bStop{false};
  std::atomic<int> m_iClientAborts{0};
  mutable std::mutex m_xGuard;
  std::vector<HttpTestRequest> m_aRequests;
  std::thread m_xThread;
};

}  // namespace Arvenne::Testing
