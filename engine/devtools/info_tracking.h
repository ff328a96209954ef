// The info-tracking link: a running game streams its log lines, budget
// allocations and asset events to a tools server on the development network
// and asks it for files and asset state. Every message is a big-endian frame
// (a 19-byte header and a body); a message that waits for an answer then
// reads a 32-bit length and that many reply bytes.
//
// Whatever comes back over the wire is untrusted: reply lengths are bounded
// before anything is allocated, and every field is read against the bytes
// actually received.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/intrusive.h"
#include "engine/core/mutex.h"
#include "engine/core/string.h"

namespace Arvenne::Core {

namespace InfoTracking {

constexpr uint32_t c_uiHeaderSize = 19;
constexpr uint32_t c_uiInlineSize = 2048;
// Largest reply body accepted from the tools; anything longer is refused
// before a byte is allocated.
constexpr uint32_t c_uiMaxReplySize = 64u << 20;
// Largest file the tools may announce (its decompressed size).
constexpr uint32_t c_uiMaxFileSize = 256u << 20;

struct Header {
  uint32_t uiConnectionId = 0;
  uint32_t uiTimeMs = 0;
  uint32_t uiBodyLength = 0;
  uint16_t uiType = 0;
  uint16_t uiValue = 0;
  uint16_t uiExtra = 0;
  uint8_t uiWaitReply = 0;
};

// Bytes kept inline up to 2048, in one heap block beyond.
class HeapBuffer {
 public:
  HeapBuffer() = default;
  ~HeapBuffer() { Free(); }
  HeapBuffer(const HeapBuffer&) = delete;
  HeapBuffer& operator=(const HeapBuffer&) = delete;

  // False (and nothing changes) when the size cannot be allocated.
  bool Resize(uint32_t size);
  bool Write(const void* data, uint32_t length);
  // Overwrites bytes already there; the write position does not move.
  void WriteAt(uint32_t offset, const void* data, uint32_t length);
  // False, reading nothing, when fewer than `length` bytes remain.
  bool Read(void* data, uint32_t length);
  bool Skip(uint32_t length);
  void Clear();
  void Free();

  uint8_t* Data() { return m_pHeap != nullptr ? m_pHeap : m_aInline; }
  const uint8_t* Data() const { return m_pHeap != nullptr ? m_pHeap : m_aInline; }
  uint32_t Size() const { return m_uiSize; }
  uint32_t GetReadPosition() const { return m_uiReadPosition; }
  bool IsOnHeap() const { return m_pHeap != nullptr; }

 private:
  uint8_t m_aInline[c_uiInlineSize] = {};
  uint8_t* m_pHeap = nullptr;
  uint32_t m_uiSize = 0;
  uint32_t m_uiWritePosition = 0;
  uint32_t m_uiReadPosition = 0;
};

}  // namespace InfoTracking

// The transport, supplied by whoever creates the link.
class InfoTrackingSender : public Intrusive {
 public:
  virtual int Connect() = 0;
  virtual void Disconnect() = 0;
  virtual bool IsConnected() const = 0;
  // Read once per handshake and stamped on every frame afterwards.
  virtual uint32_t GetConnectionIdentifier() { return m_uiConnectionId; }
  virtual void OnSendFailure() {}
  virtual void OnReceiveFailure() {}
  // Bytes sent or received; 0 or -1 mean failure.
  virtual int Send(const void* data, uint32_t length) = 0;
  virtual int Receive(void* data, uint32_t length) = 0;

  const String& GetServerAddress() const { return m_sServerAddress; }
  void SetServerAddress(const String& address) { m_sServerAddress = address; }
  const String& GetIdentification() const { return m_sIdentification; }
  void SetIdentification(const String& text) { m_sIdentification = text; }
  const String& GetProjectPath() const { return m_sProjectPath; }
  void SetProjectPath(const String& path) { m_sProjectPath = path; }
  bool IsProjectPathRight() const { return m_bProjectPathRight; }
  void SetProjectPathRight(bool right) { m_bProjectPathRight = right; }
  Mutex& GetLock() { return m_oLock; }

 protected:
  InfoTrackingSender();
  uint32_t m_uiConnectionId = 0;

 private:
  String m_sIdentification;
  String m_sProjectPath;
  bool m_bProjectPathRight = false;
  String m_sServerAddress = "192.168.1.10";
  Mutex m_oLock;
};

// A sender over TCP to the server address and a port.
class InfoTrackingSocketSender : public InfoTrackingSender {
 public:
  static constexpr uint16_t c_uiDefaultPort = 4100;
  static constexpr int c_iExchangeTimeoutSeconds = 10;
  explicit InfoTrackingSocketSender(uint16_t port = c_uiDefaultPort) : m_uiPort(port) {}
  ~InfoTrackingSocketSender() override;

  int Connect() override;
  void Disconnect() override;
  bool IsConnected() const override { return m_iSocket >= 0; }
  int Send(const void* data, uint32_t length) override;
  int Receive(void* data, uint32_t length) override;
  // A failed exchange leaves the stream out of step: drop the connection.
  void OnSendFailure() override { Disconnect(); }
  void OnReceiveFailure() override { Disconnect(); }

 private:
  uint16_t m_uiPort;
  int m_iSocket = -1;
};

class InfoTrackingMsg {
 public:
  virtual void PostSend() {}
  virtual ~InfoTrackingMsg() = default;
  InfoTrackingMsg(const InfoTrackingMsg&) = delete;
  InfoTrackingMsg& operator=(const InfoTrackingMsg&) = delete;

  InfoTracking::Header& GetHeader() { return m_xHeader; }
  const InfoTracking::Header& GetHeaderConst() const { return m_xHeader; }
  InfoTracking::HeapBuffer& GetSendBuffer() { return m_oSendBuffer; }
  InfoTracking::HeapBuffer& GetReceiveBuffer() { return m_oReceiveBuffer; }
  bool ReadData(char* destination, uint32_t length) { return m_oReceiveBuffer.Read(destination, length); }
  void SetSended() { m_bSent = true; }
  bool IsSent() const { return m_bSent; }
  bool Send();
  bool TrySend();

  // Writes the 19 header bytes at the start of the send buffer.
  void WriteHeader();

 protected:
  InfoTrackingMsg(uint16_t type, uint16_t value);
  void SetWaitReply() { m_xHeader.uiWaitReply = 1; }
  void Write8(uint8_t value) { m_oSendBuffer.Write(&value, 1); }
  void Write16(uint16_t value);
  void Write32(uint32_t value);
  void Write64(uint64_t value);
  // A 16-bit length counting the terminating zero, the bytes and the zero;
  // longer texts are cut to fit the length field.
  void WriteString(const char* text);
  bool Read8(uint8_t& value) { return m_oReceiveBuffer.Read(&value, 1); }
  bool Read16(uint16_t& value);
  bool Read32(uint32_t& value);
  bool Read64(uint64_t& value);
  // A 16-bit length and that many bytes; a trailing zero is not kept.
  bool ReadString(String& text);

 private:
  bool m_bSent = false;
  InfoTracking::Header m_xHeader;
  InfoTracking::HeapBuffer m_oSendBuffer;
  InfoTracking::HeapBuffer m_oReceiveBuffer;
};

class InfoTrackingMsgProcessId : public InfoTrackingMsg {
 public:
  InfoTrackingMsgProcessId(const String& identification, const char* platform, const String& projectPath);
  void PostSend() override;
  bool IsProjectPathRight() const { return m_bProjectPathRight; }

 private:
  bool m_bProjectPathRight = false;
};

class InfoTrackingMsgEndOfSession : public InfoTrackingMsg {
 public:
  InfoTrackingMsgEndOfSession();
};

class InfoTrackingMsgEcho : public InfoTrackingMsg {
 public:
  InfoTrackingMsgEcho();
  void PostSend() override;
};

class InfoTrackingMsgLog : public InfoTrackingMsg {
 public:
  enum EType : uint16_t { E_TAB_OPEN = 3, E_TAB_CLOSE = 4, E_INFO = 5, E_WARNING = 6, E_ERROR = 7 };
  InfoTrackingMsgLog(EType type, uint16_t category, uint16_t indentation, const char* text);
};

class InfoTrackingMsgMemoryAdd : public InfoTrackingMsg {
 public:
  InfoTrackingMsgMemoryAdd(uint64_t address, uint16_t group, uint32_t size, const char* name);
};

class InfoTrackingMsgMemoryRemove : public InfoTrackingMsg {
 public:
  InfoTrackingMsgMemoryRemove(uint64_t address, uint16_t group);
};

class InfoTrackingMsgAskForFileData : public InfoTrackingMsg {
 public:
  explicit InfoTrackingMsgAskForFileData(const char* path);
  void PostSend() override;
  const Array<uint8_t>& GetFileData() const { return m_oFileData; }

 private:
  Array<uint8_t> m_oFileData;
};

class InfoTrackingMsgRebuildProbe : public InfoTrackingMsg {
 public:
  InfoTrackingMsgRebuildProbe(const char* first, const char* second, const char* third);
};

class InfoTrackingMsgDeleteAsset : public InfoTrackingMsg {
 public:
  InfoTrackingMsgDeleteAsset(const char* name, bool flag);
};

class InfoTrackingMsgDirtyAssets : public InfoTrackingMsg {
 public:
  InfoTrackingMsgDirtyAssets();
  void PostSend() override;
  const Array<String>& GetAssets() const { return m_oAssets; }

 private:
  Array<String> m_oAssets;
};

class InfoTrackingMsgTemporaryAsset : public InfoTrackingMsg {
 public:
  explicit InfoTrackingMsgTemporaryAsset(const char* name);
  void PostSend() override;
  bool GetFlag() const { return m_bFlag; }
  const String& GetText() const { return m_sText; }

 private:
  bool m_bFlag = false;
  String m_sText;
};

class InfoTrackingMsgEditAsset : public InfoTrackingMsg {
 public:
  enum EMode : uint8_t { E_EDIT = 0, E_VIEW = 1 };
  InfoTrackingMsgEditAsset(const char* name, EMode mode);
};

class InfoTrackingMsgPickAsset : public InfoTrackingMsg {
 public:
  InfoTrackingMsgPickAsset();
  void PostSend() override;
  const String& GetPicked() const { return m_sPicked; }

 private:
  String m_sPicked;
};

class InfoTrackingMsgFocusAsset : public InfoTrackingMsg {
 public:
  explicit InfoTrackingMsgFocusAsset(const char* name);
};

class InfoTrackingAPI {
 public:
  static constexpr int c_iCategoryCount = 8;

  // Starts the link; connects once and shakes hands when the sender connects.
  static int CreateInstance(const StrongPtr<InfoTrackingSender>& sender);
  static void DestroyInstance();
  static InfoTrackingAPI* GetInstance() { return s_pSingletonInstance; }

  bool IsActive() const;
  bool IsProjectPathRight() const;
  void Reconnect();

  void AddInfoTrackingString(int level, uint16_t category, const char* text);
  void AddTab(uint16_t category, const char* text);
  void RemoveTab(uint16_t category, const char* text);
  void AddMemInfo(uint64_t address, uint16_t group, uint32_t size, const char* name);
  void RemoveMemInfo(uint64_t address, uint16_t group);
  void AddDeleteAsset(const char* name, bool flag);
  void AddRebuildProbe(const char* first, const char* second, const char* third);
  void SetAskForBuildedAssetEnable(bool enable);
  bool IsAskForBuildedAssetEnabled() const { return m_bAskForBuildedAsset; }

  bool SendMsg(InfoTrackingMsg* message);
  bool TrySendMsg(InfoTrackingMsg* message);

  // The debug menu's custom entries "Status" and "Server list" under
  // Core/InfoTracking: each draws its widgets into the current UI window.
  void DrawMenuStatus();
  void DrawMenuServerList();
  // Adds and removes those two entries. They draw whichever link is running
  // when the menu is drawn, and nothing while there is none, so they may
  // outlive a link.
  static void RegisterMenuDebug();
  static void UnregisterMenuDebug();
  // Octets of the server address the "Server list" entry edits.
  static inline int s_aServerOctets[4] = {192, 168, 1, 10};

  uint32_t GetTabCount(uint16_t category) const { return category < c_iCategoryCount ? m_aTabs[category] : 0; }
  InfoTrackingSender* GetSender() const { return m_pSender.Get(); }

  virtual ~InfoTrackingAPI();

 private:
  InfoTrackingAPI() = default;
  void Handshake();
  // Steps 3 to 6 of an exchange, with the sender's lock held.
  bool Exchange(InfoTrackingMsg* message);
  void SendLocked(InfoTrackingMsg& message);

  StrongPtr<InfoTrackingSender> m_pSender;
  uint32_t m_aTabs[c_iCategoryCount] = {};
  CriticalSection m_oLock;
  bool m_bAskForBuildedAsset = true;

  static inline InfoTrackingAPI* s_pSingletonInstance = nullptr;
};

}  // namespace Arvenne::Core
