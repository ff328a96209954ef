#include "engine/devtools/info_tracking.h"

#include <arpa/inet.h>
#include <lz4.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/memory/memory.h"

namespace Arvenne::Core {

namespace InfoTracking {

bool HeapBuffer::Resize(uint32_t size) {
  if (size > c_uiInlineSize && size != m_uiSize) {
    uint8_t* block = static_cast<uint8_t*>(std::malloc(size));
    if (block == nullptr) return false;
    std::memcpy(block, Data(), m_uiSize < size ? m_uiSize : size);
    std::free(m_pHeap);
    m_pHeap = block;
  } else if (size <= c_uiInlineSize && m_pHeap != nullptr) {
    std::memcpy(m_aInline, m_pHeap, size);
    std::free(m_pHeap);
    m_pHeap = nullptr;
  }
  if (size > m_uiSize) std::memset(Data() + m_uiSize, 0, size - m_uiSize);
  m_uiSize = size;
  if (m_uiWritePosition > size) m_uiWritePosition = size;
  if (m_uiReadPosition > size) m_uiReadPosition = size;
  return true;
}

bool HeapBuffer::Write(const void* data, uint32_t length) {
  if (length > UINT32_MAX - m_uiWritePosition) return false;
  const uint32_t end = m_uiWritePosition + length;
  if (end > m_uiSize && !Resize(end)) return false;
  if (length != 0) std::memcpy(Data() + m_uiWritePosition, data, length);
  m_uiWritePosition = end;
  return true;
}

void HeapBuffer::WriteAt(uint32_t offset, const void* data, uint32_t length) {
  if (offset > m_uiSize || length > m_uiSize - offset) return;
  std::memcpy(Data() + offset, data, length);
}

bool HeapBuffer::Skip(uint32_t length) {
  if (length > m_uiSize - m_uiReadPosition) return false;
  m_uiReadPosition += length;
  return true;
}

bool HeapBuffer::Read(void* data, uint32_t length) {
  if (length > m_uiSize - m_uiReadPosition) return false;
  if (length != 0) std::memcpy(data, Data() + m_uiReadPosition, length);
  m_uiReadPosition += length;
  return true;
}

void HeapBuffer::Clear() {
  Free();
  m_uiSize = m_uiWritePosition = m_uiReadPosition = 0;
}

void HeapBuffer::Free() {
  std::free(m_pHeap);
  m_pHeap = nullptr;
  if (m_uiSize > c_uiInlineSize) m_uiSize = m_uiWritePosition = m_uiReadPosition = 0;
}

}  // namespace InfoTracking

namespace {

void PutBE16(uint8_t* out, uint16_t v) {
  out[0] = uint8_t(v >> 8);
  out[1] = uint8_t(v);
}
void PutBE32(uint8_t* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[i] = uint8_t(v >> (24 - 8 * i));
}
uint32_t GetBE32(const uint8_t* in) {
  return (uint32_t(in[0]) << 24) | (uint32_t(in[1]) << 16) | (uint32_t(in[2]) << 8) | uint32_t(in[3]);
}

const char* RuntimePlatformName() { return "Linux"; }

// Sends or receives exactly `length` bytes.
bool SendAll(InfoTrackingSender& sender, const uint8_t* data, uint32_t length) {
  while (length > 0) {
    const int sent = sender.Send(data, length);
    if (sent == 0 || sent == -1 || sent < 0 || uint32_t(sent) > length) {
      sender.OnSendFailure();
      return false;
    }
    data += sent;
    length -= uint32_t(sent);
  }
  return true;
}

bool ReceiveAll(InfoTrackingSender& sender, uint8_t* data, uint32_t length) {
  while (length > 0) {
    const int received = sender.Receive(data, length);
    if (received <= 0 || uint32_t(received) > length) {
      sender.OnReceiveFailure();
      return false;
    }
    data += received;
    length -= uint32_t(received);
  }
  return true;
}

// Resets every indentation-scoped hook of the log path to this link.
void LinkAddString(uint16_t level, uint16_t category, const char* text) {
  if (InfoTrackingAPI* api = InfoTrackingAPI::GetInstance()) api->AddInfoTrackingString(level, category, text);
}
void LinkAddTab(uint16_t category, const char* text) {
  if (InfoTrackingAPI* api = InfoTrackingAPI::GetInstance()) api->AddTab(category, text);
}
void LinkRemoveTab(uint16_t category, const char* text) {
  if (InfoTrackingAPI* api = InfoTrackingAPI::GetInstance()) api->RemoveTab(category, text);
}
InfoTrackingLink g_xLink{&LinkAddString, &LinkAddTab, &LinkRemoveTab};

}  // namespace

// ---- Sender ----------------------------------------------------------------

InfoTrackingSender::InfoTrackingSender() { m_oLock.Create(); }

InfoTrackingSocketSender::~InfoTrackingSocketSender() { Disconnect(); }

int InfoTrackingSocketSender::Connect() {
  if (m_iSocket >= 0) return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(m_uiPort);
  if (inet_pton(AF_INET, GetServerAddress().c_str(), &address.sin_addr) != 1) return 0x10000;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0x10000;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    ::close(fd);
    return 0x10000;
  }
  // A tools server that stops answering must not hold the game forever:
  // a stalled exchange fails and drops the connection.
  timeval limit{};
  limit.tv_sec = c_iExchangeTimeoutSeconds;
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
  sockaddr_in local{};
  socklen_t localLength = sizeof(local);
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) == 0) {
    m_uiConnectionId = (uint32_t(ntohs(local.sin_port)) << 16) ^ uint32_t(::getpid());
  }
  m_iSocket = fd;
  return 0;
}

void InfoTrackingSocketSender::Disconnect() {
  if (m_iSocket >= 0) ::close(m_iSocket);
  m_iSocket = -1;
}

int InfoTrackingSocketSender::Send(const void* data, uint32_t length) {
  if (m_iSocket < 0) return -1;
  ssize_t sent;
  do {
    sent = ::send(m_iSocket, data, length, MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  return sent < 0 ? -1 : int(sent);
}

int InfoTrackingSocketSender::Receive(void* data, uint32_t length) {
  if (m_iSocket < 0) return -1;
  ssize_t received;
  do {
    received = ::recv(m_iSocket, data, length, 0);
  } while (received < 0 && errno == EINTR);
  return received < 0 ? -1 : int(received);
}

// ---- Messages --------------------------------------------------------------

InfoTrackingMsg::InfoTrackingMsg(uint16_t type, uint16_t value) {
  m_xHeader.uiType = type;
  m_xHeader.uiValue = value;
  WriteHeader();
}

void InfoTrackingMsg::WriteHeader() {
  uint8_t bytes[InfoTracking::c_uiHeaderSize];
  PutBE32(bytes, m_xHeader.uiConnectionId);
  PutBE32(bytes + 4, m_xHeader.uiTimeMs);
  PutBE32(bytes + 8, m_xHeader.uiBodyLength);
  PutBE16(bytes + 12, m_xHeader.uiType);
  PutBE16(bytes + 14, m_xHeader.uiValue);
  PutBE16(bytes + 16, m_xHeader.uiExtra);
  bytes[18] = m_xHeader.uiWaitReply;
  if (m_oSendBuffer.Size() < InfoTracking::c_uiHeaderSize) {
    m_oSendBuffer.Write(bytes, sizeof(bytes));
  } else {
    m_oSendBuffer.WriteAt(0, bytes, sizeof(bytes));
  }
}

void InfoTrackingMsg::Write16(uint16_t value) {
  uint8_t bytes[2];
  PutBE16(bytes, value);
  m_oSendBuffer.Write(bytes, 2);
}
void InfoTrackingMsg::Write32(uint32_t value) {
  uint8_t bytes[4];
  PutBE32(bytes, value);
  m_oSendBuffer.Write(bytes, 4);
}
void InfoTrackingMsg::Write64(uint64_t value) {
  Write32(uint32_t(value >> 32));
  Write32(uint32_t(value));
}

void InfoTrackingMsg::WriteString(const char* text) {
  if (text == nullptr) text = "";
  size_t length = std::strlen(text);
  if (length > 0xFFFE) length = 0xFFFE;
  Write16(uint16_t(length + 1));
  m_oSendBuffer.Write(text, uint32_t(length));
  Write8(0);
}

bool InfoTrackingMsg::Read16(uint16_t& value) {
  uint8_t bytes[2];
  if (!m_oReceiveBuffer.Read(bytes, 2)) return false;
  value = uint16_t((bytes[0] << 8) | bytes[1]);
  return true;
}
bool InfoTrackingMsg::Read32(uint32_t& value) {
  uint8_t bytes[4];
  if (!m_oReceiveBuffer.Read(bytes, 4)) return false;
  value = GetBE32(bytes);
  return true;
}
bool InfoTrackingMsg::Read64(uint64_t& value) {
  uint32_t high = 0, low = 0;
  if (!Read32(high) || !Read32(low)) return false;
  value = (uint64_t(high) << 32) | low;
  return true;
}

bool InfoTrackingMsg::ReadString(String& text) {
  uint16_t length = 0;
  if (!Read16(length)) return false;
  // The length comes from the wire: check it against what was received
  // before sizing anything by it.
  if (length > m_oReceiveBuffer.Size() - m_oReceiveBuffer.GetReadPosition()) return false;
  text.resize(length);
  if (!m_oReceiveBuffer.Read(text.data(), length)) return false;
  while (!text.empty() && text[text.size() - 1] == 0) text.resize(text.size() - 1);
  return true;
}

bool InfoTrackingMsg::Send() {
  InfoTrackingAPI* api = InfoTrackingAPI::GetInstance();
  return api != nullptr && api->SendMsg(this);
}

bool InfoTrackingMsg::TrySend() {
  InfoTrackingAPI* api = InfoTrackingAPI::GetInstance();
  return api != nullptr && api->TrySendMsg(this);
}

InfoTrackingMsgProcessId::InfoTrackingMsgProcessId(const String& identification, const char* platform,
                                                   const String& projectPath)
    : InfoTrackingMsg(0, 0) {
  SetWaitReply();
  WriteHeader();
  WriteString(identification.c_str());
  WriteString(platform);
  WriteString(projectPath.c_str());
}

void InfoTrackingMsgProcessId::PostSend() {
  uint8_t right = 0;
  m_bProjectPathRight = Read8(right) && right != 0;
}

InfoTrackingMsgEndOfSession::InfoTrackingMsgEndOfSession() : InfoTrackingMsg(1, 0) { WriteString("Close connection"); }

InfoTrackingMsgEcho::InfoTrackingMsgEcho() : InfoTrackingMsg(2, 0) {
  SetWaitReply();
  WriteHeader();
  Write8(0x5A);
  Write16(0x1234);
  Write32(0x89ABCDEFu);
  Write64(0x0123456789ABCDEFull);
  WriteString("Echo");
}

void InfoTrackingMsgEcho::PostSend() {
  uint8_t b;
  uint16_t s;
  uint32_t i;
  uint64_t l;
  String text;
  if (Read8(b) && Read16(s) && Read32(i) && Read64(l)) ReadString(text);
}

InfoTrackingMsgLog::InfoTrackingMsgLog(EType type, uint16_t category, uint16_t indentation, const char* text)
    : InfoTrackingMsg(type, category) {
  GetHeader().uiExtra = indentation;
  WriteHeader();
  WriteString(text);
}

InfoTrackingMsgMemoryAdd::InfoTrackingMsgMemoryAdd(uint64_t address, uint16_t group, uint32_t size, const char* name)
    : InfoTrackingMsg(8, group) {
  Write64(address);
  Write32(size);
  WriteString(name);
}

InfoTrackingMsgMemoryRemove::InfoTrackingMsgMemoryRemove(uint64_t address, uint16_t group)
    : InfoTrackingMsg(9, group) {
  Write64(address);
}

InfoTrackingMsgAskForFileData::InfoTrackingMsgAskForFileData(const char* path) : InfoTrackingMsg(12, 0) {
  SetWaitReply();
  WriteHeader();
  WriteString(path);
}

void InfoTrackingMsgAskForFileData::PostSend() {
  uint32_t uncompressed = 0, stored = 0;
  if (!Read32(uncompressed) || uncompressed == 0) return;
  if (!Read32(stored) || stored == 0) return;
  InfoTracking::HeapBuffer& reply = GetReceiveBuffer();
  // Both sizes come from the wire: the stored bytes must all be there, and
  // the announced size must stay within reason before it is allocated.
  if (stored > reply.Size() - reply.GetReadPosition() || uncompressed > InfoTracking::c_uiMaxFileSize ||
      (stored != uncompressed && stored > uint32_t(LZ4_compressBound(int(uncompressed))))) {
    QV_LOG_ERROR(LOG_COMMON, "InfoTrackingMsgAskForFileData::PostSend", "Invalid file data reply (%u, %u bytes)",
                 uncompressed, stored);
    return;
  }
  const char* source = reinterpret_cast<const char*>(reply.Data() + reply.GetReadPosition());
  if (stored == uncompressed) {
    m_oFileData.resize(int(uncompressed));
    ReadData(reinterpret_cast<char*>(m_oFileData.data()), stored);
    return;
  }
  m_oFileData.resize(int(uncompressed));
  const int produced =
      LZ4_decompress_safe(source, reinterpret_cast<char*>(m_oFileData.data()), int(stored), int(uncompressed));
  reply.Skip(stored);
  if (produced != int(uncompressed)) {
    QV_LOG_ERROR(LOG_COMMON, "InfoTrackingMsgAskForFileData::PostSend", "File data could not be decompressed");
    m_oFileData.clear();
  }
}

InfoTrackingMsgRebuildProbe::InfoTrackingMsgRebuildProbe(const char* first, const char* second, const char* third)
    : InfoTrackingMsg(13, 0) {
  SetWaitReply();
  WriteHeader();
  WriteString(first);
  WriteString(second);
  WriteString(third);
}

InfoTrackingMsgDeleteAsset::InfoTrackingMsgDeleteAsset(const char* name, bool flag) : InfoTrackingMsg(14, 0) {
  SetWaitReply();
  WriteHeader();
  WriteString(name);
  Write8(flag ? 1 : 0);
}

InfoTrackingMsgDirtyAssets::InfoTrackingMsgDirtyAssets() : InfoTrackingMsg(15, 0) {
  SetWaitReply();
  WriteHeader();
}

void InfoTrackingMsgDirtyAssets::PostSend() {
  uint16_t count = 0;
  if (!Read16(count)) return;
  for (uint16_t i = 0; i < count; ++i) {
    String text;
    if (!ReadString(text)) return;
    m_oAssets.push_back(text);
  }
}

InfoTrackingMsgTemporaryAsset::InfoTrackingMsgTemporaryAsset(const char* name) : InfoTrackingMsg(16, 0) {
  SetWaitReply();
  WriteHeader();
  WriteString(name);
}

void InfoTrackingMsgTemporaryAsset::PostSend() {
  uint8_t flag = 0;
  if (!Read8(flag)) return;
  m_bFlag = flag != 0;
  if (m_bFlag) ReadString(m_sText);
}

InfoTrackingMsgEditAsset::InfoTrackingMsgEditAsset(const char* name, EMode mode) : InfoTrackingMsg(17, 0) {
  WriteString(name);
  Write8(mode);
}

InfoTrackingMsgPickAsset::InfoTrackingMsgPickAsset() : InfoTrackingMsg(18, 0) {
  SetWaitReply();
  WriteHeader();
}

void InfoTrackingMsgPickAsset::PostSend() { ReadString(m_sPicked); }

InfoTrackingMsgFocusAsset::InfoTrackingMsgFocusAsset(const char* name) : InfoTrackingMsg(19, 0) { WriteString(name); }

// ---- API -------------------------------------------------------------------

int InfoTrackingAPI::CreateInstance(const StrongPtr<InfoTrackingSender>& sender) {
  if (s_pSingletonInstance != nullptr) return 0x10000;
  InfoTrackingAPI* api = QV_NEW(Memory::MakeTag(Memory::OT_CoreLib)) InfoTrackingAPI();
  api->m_pSender = sender;
  api->m_oLock.Create();
  s_pSingletonInstance = api;
  g_pInfoTrackingLink = &g_xLink;
  if (api->m_pSender && api->m_pSender->Connect() == 0) api->Handshake();
  return 0;
}

void InfoTrackingAPI::DestroyInstance() {
  if (s_pSingletonInstance == nullptr) return;
  if (g_pInfoTrackingLink == &g_xLink) g_pInfoTrackingLink = nullptr;
  InfoTrackingAPI* api = s_pSingletonInstance;
  s_pSingletonInstance = nullptr;
  api->m_oLock.Destroy();
  delete api;
}

InfoTrackingAPI::~InfoTrackingAPI() {
  if (m_pSender) m_pSender->Disconnect();
}

bool InfoTrackingAPI::IsActive() const { return m_pSender && m_pSender->IsConnected(); }
bool InfoTrackingAPI::IsProjectPathRight() const { return m_pSender && m_pSender->IsProjectPathRight(); }

void InfoTrackingAPI::Reconnect() {
  if (m_pSender && !m_pSender->IsConnected() && m_pSender->Connect() == 0) Handshake();
}

void InfoTrackingAPI::Handshake() {
  InfoTrackingSender& sender = *m_pSender;
  sender.GetConnectionIdentifier();
  InfoTrackingMsgProcessId message(sender.GetIdentification(), RuntimePlatformName(), sender.GetProjectPath());
  bool right = false;
  if (sender.IsConnected()) {
    Lock lock(sender.GetLock());
    if (Exchange(&message)) right = message.IsProjectPathRight();
  }
  sender.SetProjectPathRight(right);
}

bool InfoTrackingAPI::Exchange(InfoTrackingMsg* message) {
  InfoTrackingSender& sender = *m_pSender;
  InfoTracking::Header& header = message->GetHeader();
  if (Clock* clock = GetClock()) header.uiTimeMs = uint32_t(clock->GetCurrentClock() * 1000.0f);
  header.uiConnectionId = sender.GetConnectionIdentifier();
  InfoTracking::HeapBuffer& out = message->GetSendBuffer();
  header.uiBodyLength = out.Size() - InfoTracking::c_uiHeaderSize;
  message->WriteHeader();
  if (!SendAll(sender, out.Data(), out.Size())) return false;
  if (header.uiWaitReply == 0) return true;

  uint8_t lengthBytes[4];
  if (!ReceiveAll(sender, lengthBytes, 4)) return false;
  const uint32_t length = GetBE32(lengthBytes);
  if (length != 0) {
    if (length > InfoTracking::c_uiMaxReplySize) {
      QV_LOG_ERROR(LOG_COMMON, "InfoTrackingAPI::SendMsg", "Reply of %u bytes refused (limit %u)", length,
                   InfoTracking::c_uiMaxReplySize);
      sender.OnReceiveFailure();
      return false;
    }
    InfoTracking::HeapBuffer& in = message->GetReceiveBuffer();
    if (!in.Resize(length)) {
      sender.OnReceiveFailure();
      return false;
    }
    if (!ReceiveAll(sender, in.Data(), length)) return false;
  }
  message->PostSend();
  return true;
}

bool InfoTrackingAPI::SendMsg(InfoTrackingMsg* message) {
  if (message == nullptr) return false;
  message->SetSended();
  if (!IsActive()) return false;
  Lock lock(m_pSender->GetLock());
  return Exchange(message);
}

bool InfoTrackingAPI::TrySendMsg(InfoTrackingMsg* message) {
  if (message == nullptr) return false;
  message->SetSended();
  if (!IsActive()) return false;
  Mutex& exchangeLock = m_pSender->GetLock();
  if (!exchangeLock.TryLock()) return false;
  const bool sent = Exchange(message);
  exchangeLock.Unlock();
  return sent;
}

void InfoTrackingAPI::SendLocked(InfoTrackingMsg& message) {
  Lock lock(m_oLock);
  SendMsg(&message);
}

void InfoTrackingAPI::AddInfoTrackingString(int level, uint16_t category, const char* text) {
  const InfoTrackingMsgLog::EType type =
      level == 2 ? InfoTrackingMsgLog::E_ERROR : (level == 1 ? InfoTrackingMsgLog::E_WARNING : InfoTrackingMsgLog::E_INFO);
  Lock lock(m_oLock);
  InfoTrackingMsgLog message(type, category, uint16_t(GetTabCount(category)), text);
  SendMsg(&message);
}

void InfoTrackingAPI::AddTab(uint16_t category, const char* text) {
  Lock lock(m_oLock);
  InfoTrackingMsgLog message(InfoTrackingMsgLog::E_TAB_OPEN, category, uint16_t(GetTabCount(category)), text);
  SendMsg(&message);
  if (category < c_iCategoryCount) ++m_aTabs[category];
}

void InfoTrackingAPI::RemoveTab(uint16_t category, const char* text) {
  Lock lock(m_oLock);
  if (category < c_iCategoryCount && m_aTabs[category] > 0) --m_aTabs[category];
  InfoTrackingMsgLog message(InfoTrackingMsgLog::E_TAB_CLOSE, category, uint16_t(GetTabCount(category)), text);
  SendMsg(&message);
}

void InfoTrackingAPI::AddMemInfo(uint64_t address, uint16_t group, uint32_t size, const char* name) {
  InfoTrackingMsgMemoryAdd message(address, group, size, name);
  SendLocked(message);
}

void InfoTrackingAPI::RemoveMemInfo(uint64_t address, uint16_t group) {
  InfoTrackingMsgMemoryRemove message(address, group);
  SendLocked(message);
}

void InfoTrackingAPI::AddDeleteAsset(const char* name, bool flag) {
  InfoTrackingMsgDeleteAsset message(name, flag);
  SendLocked(message);
}

void InfoTrackingAPI::AddRebuildProbe(const char* first, const char* second, const char* third) {
  InfoTrackingMsgRebuildProbe message(first, second, third);
  SendLocked(message);
}

void InfoTrackingAPI::SetAskForBuildedAssetEnable(bool enable) {
  Lock lock(m_oLock);
  m_bAskForBuildedAsset = enable;
}

}  // namespace Arvenne::Core
