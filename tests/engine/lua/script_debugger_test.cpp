#include "engine/lua/script_debugger.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

using namespace Arvenne::Core;

namespace {

// A debugger connection over one loopback TCP pair.
class LoopbackConnection final : public IScriptDebuggerConnection {
 public:
  LoopbackConnection() {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    EXPECT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    EXPECT_EQ(::listen(listener, 1), 0);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    m_iPeer = ::accept(listener, nullptr, nullptr);
    ::close(listener);
    m_uiSocket = static_cast<uint64_t>(client);
  }
  ~LoopbackConnection() override {
    if (m_uiSocket != c_uiInvalidSocket) ::close(static_cast<int>(m_uiSocket));
    if (m_iPeer >= 0) ::close(m_iPeer);
  }
  uint64_t* GetChannelSocket(const char* channel) override {
    return std::string(channel) == "LuaDebugger" ? &m_uiSocket : nullptr;
  }
  void SendCommand(const char* channel, const char* command) override {
    m_xCommands.push_back(std::string(channel) + ":" + command);
  }
  void Update(Arvenne::Game::GameContext*) override { ++m_iUpdates; }
  void Release(int flags) override { m_iReleasedWith = flags; }

  // Reads exactly n bytes from the peer, waiting at most a second in all.
  std::string ReadPeer(size_t n) {
    std::string data;
    for (int tries = 0; data.size() < n && tries < 100; ++tries) {
      pollfd p{m_iPeer, POLLIN, 0};
      if (::poll(&p, 1, 10) <= 0) continue;
      char buffer[256];
      const ssize_t got = ::recv(m_iPeer, buffer, std::min(sizeof(buffer), n - data.size()), 0);
      if (got <= 0) break;
      data.append(buffer, static_cast<size_t>(got));
    }
    return data;
  }
  void ResetPeer() {
    linger hard{1, 0};
    ::setsockopt(m_iPeer, SOL_SOCKET, SO_LINGER, &hard, sizeof(hard));
    ::close(m_iPeer);
    m_iPeer = -1;
  }

  uint64_t m_uiSocket = c_uiInvalidSocket;
  int m_iPeer = -1;
  std::vector<std::string> m_xCommands;
  int m_iUpdates = 0;
  int m_iReleasedWith = 0;
};

TEST(ScriptDebugger, FilesAreRegisteredAnnouncedAndFramed) {
  EXPECT_FALSE(IsScriptDebuggerAttached());
  UpdateScriptDebugger(nullptr);  // inert without a connection
  LoopbackConnection connection;
  SetScriptDebuggerConnection(&connection);
  ASSERT_TRUE(IsScriptDebuggerAttached());

  SendScriptFileToDebugger("COMMON:\\Scripts\\Menu.LUA", "x = 1", 5);
  SendScriptFileToDebugger("common:/scripts/menu.lua", "x = 22", 6);
  EXPECT_EQ(GetScriptDebuggerFileCount(), 1) << "same name after normalising";
  size_t size = 0;
  const void* bytes = FindScriptDebuggerFile("COMMON:/SCRIPTS/MENU.LUA", &size);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(std::string(static_cast<const char*>(bytes), size), "x = 22");
  ASSERT_EQ(connection.m_xCommands.size(), 2u);
  EXPECT_EQ(connection.m_xCommands[0], "LuaDebugger:DebugSendFile('common:/scripts/menu.lua')");

  const std::string wire = connection.ReadPeer(8 + 5 + 8 + 6);
  EXPECT_EQ(wire, std::string("\0\0\0\5\0\0\0\0x = 1\0\0\0\6\0\0\0\0x = 22", 8 + 5 + 8 + 6));

  UpdateScriptDebugger(nullptr);
  EXPECT_EQ(connection.m_iUpdates, 1);
  ShutdownScriptDebugger();
  EXPECT_EQ(connection.m_iReleasedWith, 1);
  EXPECT_FALSE(IsScriptDebuggerAttached());
  EXPECT_EQ(GetScriptDebuggerFileCount(), 0);
}

TEST(ScriptDebugger, AResetConnectionClosesTheSocketAndLaterSendsDoNothing) {
  LoopbackConnection connection;
  SetScriptDebuggerConnection(&connection);
  connection.ResetPeer();
  const std::string big(1 << 20, 'b');
  for (int i = 0; i < 20 && connection.m_uiSocket != c_uiInvalidSocket; ++i)
    SendScriptFileToDebugger("big.lua", big.data(), big.size());
  EXPECT_EQ(connection.m_uiSocket, c_uiInvalidSocket);
  SendScriptFileToDebugger("after.lua", "y", 1);
  EXPECT_EQ(GetScriptDebuggerFileCount(), 2);
  ShutdownScriptDebugger();
}

}  // namespace
