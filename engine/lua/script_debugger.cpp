#include "engine/lua/script_debugger.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/core/string.h"
#include "engine/memory/memory.h"

namespace Arvenne::Core {

namespace {

constexpr const char* c_szChannel = "LuaDebugger";

struct SentFile {
  String sName;
  void* pBytes = nullptr;
  size_t uSize = 0;
  SentFile* pPrev = nullptr;
  SentFile* pNext = nullptr;
};

IScriptDebuggerConnection* g_pDebuggerConnection = nullptr;
SentFile* g_pFirstFile = nullptr;
SentFile* g_pLastFile = nullptr;
int g_iFileCount = 0;

String Normalise(const char* name) {
  String result(name ? name : "");
  for (char& c : result) {
    if (c == '\\') c = '/';
    else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return result;
}

SentFile* Find(const String& name) {
  for (SentFile* f = g_pFirstFile; f; f = f->pNext)
    if (f->sName == name) return f;
  return nullptr;
}

// Sends all bytes or stops at the first failure; a reset closes the socket.
bool SendAll(uint64_t& socket, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t sent = ::send(static_cast<int>(socket), p, size, MSG_NOSIGNAL);
    if (sent <= 0) {
      if (sent < 0 && (errno == ECONNRESET || errno == EPIPE)) {
        ::close(static_cast<int>(socket));
        socket = c_uiInvalidSocket;
      }
      return false;
    }
    p += sent;
    size -= static_cast<size_t>(sent);
  }
  return true;
}

void SendFile(uint64_t& socket, const SentFile& file) {
  if (socket == c_uiInvalidSocket) return;
  const uint32_t length = static_cast<uint32_t>(file.uSize);
  const unsigned char header[8] = {static_cast<unsigned char>(length >> 24),
                                   static_cast<unsigned char>(length >> 16),
                                   static_cast<unsigned char>(length >> 8),
                                   static_cast<unsigned char>(length), 0, 0, 0, 0};
  if (!SendAll(socket, header, sizeof(header))) return;
  SendAll(socket, file.pBytes, file.uSize);
}

}  // namespace

void SetScriptDebuggerConnection(IScriptDebuggerConnection* connection) {
  g_pDebuggerConnection = connection;
}

bool IsScriptDebuggerAttached() { return g_pDebuggerConnection != nullptr; }

void SendScriptFileToDebugger(const char* name, const void* bytes, size_t size) {
  const String normalised = Normalise(name);
  void* copy = QV_ALLOC(size, 16, Memory::MakeTag(Memory::OT_LUA));
  if (size) std::memcpy(copy, bytes, size);
  SentFile* file = Find(normalised);
  if (file) {
    Memory::FreeAlignedInfo(file->pBytes);
  } else {
    file = QV_NEW(Memory::OT_LUA) SentFile;
    file->sName = normalised;
    file->pPrev = g_pLastFile;
    if (g_pLastFile)
      g_pLastFile->pNext = file;
    else
      g_pFirstFile = file;
    g_pLastFile = file;
    ++g_iFileCount;
  }
  file->pBytes = copy;
  file->uSize = size;
  if (!g_pDebuggerConnection) return;
  String command("DebugSendFile('");
  command.append(normalised);
  command.append("')");
  g_pDebuggerConnection->SendCommand(c_szChannel, command.c_str());
  if (uint64_t* socket = g_pDebuggerConnection->GetChannelSocket(c_szChannel)) SendFile(*socket, *file);
}

void UpdateScriptDebugger(Game::GameContext* context) {
  if (g_pDebuggerConnection) g_pDebuggerConnection->Update(context);
}

void ShutdownScriptDebugger() {
  if (g_pDebuggerConnection) {
    g_pDebuggerConnection->Release(1);
    g_pDebuggerConnection = nullptr;
  }
  for (SentFile* f = g_pFirstFile; f;) {
    SentFile* next = f->pNext;
    Memory::FreeAlignedInfo(f->pBytes);
    delete f;
    f = next;
  }
  g_pFirstFile = g_pLastFile = nullptr;
  g_iFileCount = 0;
}

int GetScriptDebuggerFileCount() { return g_iFileCount; }

const void* FindScriptDebuggerFile(const char* name, size_t* size) {
  const SentFile* file = Find(Normalise(name));
  if (size) *size = file ? file->uSize : 0;
  return file ? file->pBytes : nullptr;
}

}  // namespace Arvenne::Core
