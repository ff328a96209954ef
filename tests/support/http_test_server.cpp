#include "tests/support/http_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace Arvenne::Testing {

namespace {

constexpr size_t c_uiMaxHead = 64 * 1024;
constexpr size_t c_uiMaxBody = 64 * 1024 * 1024;
constexpr int c_iIoTimeoutMilliseconds = 5000;

int64_t Now() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string Trim(const std::string& text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

// Waits for one of the events on the socket, for at most the time given.
bool WaitFor(int fd, short events, int milliseconds) {
  pollfd entry{fd, events, 0};
  return poll(&entry, 1, milliseconds) > 0;
}

}  // namespace

std::string HttpTestRequest::Header(const std::string& name) const {
  for (const auto& [key, value] : headers)
    if (EqualNoCase(key, name)) return value;
  return std::string();
}

HttpTestServer::HttpTestServer(Handler handler, int lifetimeMilliseconds)
    : m_xHandler(std::move(handler)), m_iDeadline(Now() + lifetimeMilliseconds) {
  m_iListen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_iListen < 0) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof(address);
  if (bind(m_iListen, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      listen(m_iListen, 8) != 0 ||
      getsockname(m_iListen, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(m_iListen);
    m_iListen = -1;
    return;
  }
  m_uiPort = ntohs(address.sin_port);
  m_xThread = std::thread([this] { Run(); });
}

HttpTestServer::~HttpTestServer() {
  Stop();
  if (m_iListen >= 0) close(m_iListen);
}

void HttpTestServer::Stop() {
  m_bStop.store(true);
  if (m_xThread.joinable()) m_xThread.join();
}

bool HttpTestServer::ShouldStop() const { return m_bStop.load() || Now() > m_iDeadline; }

std::vector<HttpTestRequest> HttpTestServer::Requests() const {
  std::lock_guard<std::mutex> lock(m_xGuard);
  return m_aRequests;
}

bool HttpTestServer::WaitForClientAborts(int count, int timeoutMilliseconds) const {
  const int64_t end = Now() + timeoutMilliseconds;
  while (m_iClientAborts.load() < count) {
    if (Now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

void HttpTestServer::Run() {
  while (!ShouldStop()) {
    if (!WaitFor(m_iListen, POLLIN, 50)) continue;
    const int connection = accept4(m_iListen, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    Serve(connection);
    close(connection);
  }
}

void HttpTestServer::Serve(int connection) {
  const int64_t ioEnd = Now() + c_iIoTimeoutMilliseconds;
  std::string data;
  char chunk[16384];
  // Appends what arrives next; false when the peer, the clock or a stop
  // ends the wait.
  auto receive = [&]() -> bool {
    while (!ShouldStop() && Now() <= ioEnd) {
      if (!WaitFor(connection, POLLIN, 50)) continue;
      const ssize_t got = recv(connection, chunk, sizeof(chunk), 0);
      if (got <= 0) return false;
      data.append(chunk, static_cast<size_t>(got));
      return true;
    }
    return false;
  };

  size_t headEnd;
  while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
    if (data.size() > c_uiMaxHead || !receive()) return;
  }

  HttpTestRequest request;
  size_t lineEnd = data.find("\r\n");
  const std::string requestLine = data.substr(0, lineEnd);
  const size_t space1 = requestLine.find(' ');
  const size_t space2 = requestLine.find(' ', space1 + 1);
  if (space1 == std::string::npos || space2 == std::string::npos) return;
  request.method = requestLine.substr(0, space1);
  request.target = requestLine.substr(space1 + 1, space2 - space1 - 1);
  for (size_t at = lineEnd + 2; at < headEnd;) {
    const size_t end = data.find("\r\n", at);
    const std::string line = data.substr(at, end - at);
    const size_t colon = line.find(':');
    if (colon != std::string::npos)
      request.headers.emplace_back(line.substr(0, colon), Trim(line.substr(colon + 1)));
    at = end + 2;
  }
  const size_t bodyLength = std::strtoul(request.Header("Content-Length").c_str(), nullptr, 10);
  if (bodyLength > c_uiMaxBody) return;
  while (data.size() - (headEnd + 4) < bodyLength)
    if (!receive()) return;
  request.body = data.substr(headEnd + 4, bodyLength);
  {
    std::lock_guard<std::mutex> lock(m_xGuard);
    m_aRequests.push_back(request);
  }

  const HttpTestReply reply = m_xHandler(request);
  if (reply.hang) {
    while (!ShouldStop()) {
      if (!WaitFor(connection, POLLIN, 20)) continue;
      if (recv(connection, chunk, sizeof(chunk), 0) <= 0) {
        m_iClientAborts.fetch_add(1);
        return;
      }
    }
    return;
  }
  for (const int64_t end = Now() + reply.delayMilliseconds; Now() < end && !ShouldStop();)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));

  std::string out =
      "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) + "\r\n";
  if (!reply.contentType.empty()) out += "Content-Type: " + reply.contentType + "\r\n";
  out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
  out += reply.body;
  size_t sent = 0;
  const int64_t sendEnd = Now() + c_iIoTimeoutMilliseconds;
  while (sent < out.size() && !ShouldStop() && Now() < sendEnd) {
    if (!WaitFor(connection, POLLOUT, 50)) continue;
    const ssize_t put = send(connection, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
    if (put <= 0) return;
    sent += static_cast<size_t>(put);
  }
  shutdown(connection, SHUT_WR);
}

}  // namespace Arvenne::Testing
