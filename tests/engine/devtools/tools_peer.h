// A loopback tools server for the info-tracking link tests: it accepts one
// connection, records every frame and answers the ones that wait for a reply.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/devtools/info_tracking.h"

namespace Arvenne::Test {

using Core::InfoTrackingAPI;
using Core::InfoTrackingSender;
using Core::InfoTrackingSocketSender;
using Core::StrongPtr;

using Bytes = std::vector<uint8_t>;

struct Frame {
  uint32_t id, time, bodyLength;
  uint16_t type, value, extra;
  uint8_t waitReply;
  Bytes body;
  Bytes raw;
};

inline uint32_t Be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }
inline uint16_t Be16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
inline void PutBe32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (24 - 8 * i)));
}
inline void PutBe16(Bytes& out, uint16_t v) {
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v));
}
inline void PutString(Bytes& out, const std::string& s) {
  PutBe16(out, uint16_t(s.size() + 1));
  out.insert(out.end(), s.begin(), s.end());
  out.push_back(0);
}

inline bool ReadExact(int fd, uint8_t* data, size_t length) {
  while (length > 0) {
    const ssize_t n = ::recv(fd, data, length, 0);
    if (n <= 0) return false;
    data += n;
    length -= size_t(n);
  }
  return true;
}

// A tools server on 127.0.0.1: accepts one connection, records every frame
// and answers the ones that wait for a reply with what the test supplies.
class ToolsPeer {
 public:
  using Replier = std::function<Bytes(const Frame&)>;
  explicit ToolsPeer(Replier replier) : m_xReplier(std::move(replier)) {
    m_iListen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_iListen, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    ::getsockname(m_iListen, reinterpret_cast<sockaddr*>(&address), &length);
    m_uiPort = ntohs(address.sin_port);
    ::listen(m_iListen, 1);
    m_xThread = std::thread([this] { Run(); });
  }
  ~ToolsPeer() {
    ::shutdown(m_iListen, SHUT_RDWR);
    if (m_xThread.joinable()) m_xThread.join();
    ::close(m_iListen);
  }
  uint16_t Port() const { return m_uiPort; }
  // Waits until the sender side has closed, then returns what was read. The
  // sender is gone by then, so a link that never connected never will: a
  // connection it made is already queued, anything else ends the wait.
  std::vector<Frame> Finish() {
    m_bFinishing = true;
    if (m_xThread.joinable()) m_xThread.join();
    return m_aFrames;
  }

 private:
  void Run() {
    pollfd waiting{m_iListen, POLLIN, 0};
    for (;;) {
      const int ready = ::poll(&waiting, 1, 50);
      if (ready > 0) break;
      if (ready < 0 || m_bFinishing) return;
    }
    const int fd = ::accept(m_iListen, nullptr, nullptr);
    if (fd < 0) return;
    for (;;) {
      Frame frame;
      frame.raw.resize(19);
      if (!ReadExact(fd, frame.raw.data(), 19)) break;
      const uint8_t* h = frame.raw.data();
      frame.id = Be32(h);
      frame.time = Be32(h + 4);
      frame.bodyLength = Be32(h + 8);
      frame.type = Be16(h + 12);
      frame.value = Be16(h + 14);
      frame.extra = Be16(h + 16);
      frame.waitReply = h[18];
      frame.body.resize(frame.bodyLength);
      if (!ReadExact(fd, frame.body.data(), frame.bodyLength)) break;
      frame.raw.insert(frame.raw.end(), frame.body.begin(), frame.body.end());
      m_aFrames.push_back(frame);
      if (frame.waitReply) {
        const Bytes reply = m_xReplier(frame);
        ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
      }
    }
    ::close(fd);
  }

  Replier m_xReplier;
  int m_iListen = -1;
  uint16_t m_uiPort = 0;
  std::thread m_xThread;
  std::atomic<bool> m_bFinishing{false};
  std::vector<Frame> m_aFrames;
};

inline Bytes WithLength(const Bytes& body) {
  Bytes out;
  PutBe32(out, uint32_t(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

inline StrongPtr<InfoTrackingSender> MakeSender(uint16_t port) {
  StrongPtr<InfoTrackingSender> sender = new InfoTrackingSocketSender(port);
  sender->SetServerAddress("127.0.0.1");
  sender->SetIdentification("Game");
  sender->SetProjectPath("/proj");
  return sender;
}

// Runs `body` against a live link whose tools answer with `replier`, then
// returns every frame the tools received.
inline std::vector<Frame> RunSession(const ToolsPeer::Replier& replier, const std::function<void(InfoTrackingAPI&)>& body) {
  ToolsPeer peer(replier);
  EXPECT_EQ(InfoTrackingAPI::CreateInstance(MakeSender(peer.Port())), 0);
  EXPECT_TRUE(InfoTrackingAPI::GetInstance()->IsActive());
  body(*InfoTrackingAPI::GetInstance());
  InfoTrackingAPI::DestroyInstance();
  return peer.Finish();
}

inline Bytes ProjectPathRight(const Frame& frame) { return frame.type == 0 ? WithLength({1}) : WithLength({}); }

}  // namespace Arvenne::Test
