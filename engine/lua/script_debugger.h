// Hook for a remote script debugger. When a connection is installed, every
// script file the script host runs is registered here and sent to the
// debugger over the connection's "LuaDebugger" channel: first the command
// "DebugSendFile('<name>')", then the bytes framed as a 4-byte big-endian
// length, 4 zero bytes and the file. Nothing in the engine installs a
// connection by default; without one every operation here is cheap and inert.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Arvenne::Game {
class GameContext;
}

namespace Arvenne::Core {

// A socket value with all bits set is a closed socket.
constexpr uint64_t c_uiInvalidSocket = ~uint64_t(0);

class IScriptDebuggerConnection {
 public:
  // The socket of a channel, or null when the channel has none.
  virtual uint64_t* GetChannelSocket(const char* channel) = 0;
  virtual void SendCommand(const char* channel, const char* command) = 0;
  virtual void Update(Game::GameContext* context) = 0;
  // Called once, with 1, when the hook lets the connection go.
  virtual void Release(int flags) = 0;

 protected:
  virtual ~IScriptDebuggerConnection() = default;
};

// Installs the connection (null removes it without releasing it).
void SetScriptDebuggerConnection(IScriptDebuggerConnection* connection);
bool IsScriptDebuggerAttached();
// Registers the file under its normalised name (lower case, '/' separators),
// replacing the bytes of an earlier file of that name, and sends it.
// Send failures are swallowed; a reset connection closes the socket.
void SendScriptFileToDebugger(const char* name, const void* bytes, size_t size);
void UpdateScriptDebugger(Game::GameContext* context);
// Releases the connection and frees every registered file.
void ShutdownScriptDebugger();

// Number of registered files and the stored bytes of one (null when absent);
// the name is normalised before the look-up.
int GetScriptDebuggerFileCount();
const void* FindScriptDebuggerFile(const char* name, size_t* size);

}  // namespace Arvenne::Core
