// HTTP and HTTPS requests run one at a time on a worker thread of their own,
// so that online features never block the main thread. A caller fills a
// request description, hands it to CreateRequest and polls the returned
// request until IsDone; the request then holds the complete reply.
//
// HttpClientBase holds what does not depend on the transport: descriptions,
// URL parsing, form and JSON body helpers, the reply buffer and the body
// cipher shared with the back end. The transport itself lives in
// http_client_curl.h.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/string.h"
#include "engine/core/tasks/task_manager.h"

namespace Arvenne::Core {

struct HttpHeader {
  WString m_sName;
  WString m_sValue;
};

enum HttpMethod : uint32_t {
  HTTP_METHOD_GET = 0,
  HTTP_METHOD_PUT = 1,
  HTTP_METHOD_POST = 2,
};

// One request and its reply. The reply fields are written by the worker only
// and read by the caller once IsDone is true.
class HttpRequest : public Task {
 public:
  // Replies up to this size need no allocation.
  static constexpr uint32_t c_uiInlineDataSize = 1024;
  static constexpr uint32_t c_uiErrorDescLength = 250;

  HttpRequest();
  ~HttpRequest() override;

  void Exec() override {}
  void OnCancel() override {}

  // True until an exchange completed, and for every status but 200; the
  // body, status and content type of a non-200 reply stay readable.
  bool HasError() const { return m_bError || m_uiStatusCode != 200; }
  unsigned char* GetData() { return m_pHeapData != nullptr ? m_pHeapData : m_aInlineData; }
  const unsigned char* GetData() const {
    return m_pHeapData != nullptr ? m_pHeapData : m_aInlineData;
  }
  unsigned long GetDataLength() const { return m_uiReceived; }
  // The reply as text, from UTF-8 when the content type says so, else from
  // the narrow code page.
  WString GetStringData() const;
  const char* GetErrorDesc() const { return m_aErrorDesc; }
  uint32_t GetStatusCode() const { return m_uiStatusCode; }
  // Lower-cased; empty until a reply with a content type arrived.
  const WString& GetContentType() const { return m_sContentType; }

  bool IsContentText() const;
  bool IsContentImage() const;
  bool IsTextEncodingUtf8() const;

  // Reserves size bytes at the end of the reply and returns where to write
  // them; null when the reply would pass what 32-bit counts can hold.
  void* RequestWriteData(unsigned long size);
  void AddReadDataLength(unsigned long size);

 protected:
  friend class HttpClientBase;

  void SetErrorDesc(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Deciphers a text reply when asked and ends it with a zero byte.
  void FinishReply();
  // Host and path without the query string, which may carry tokens.
  String DescribeForLog() const;

  uint32_t m_uiMethod = HTTP_METHOD_GET;
  WString m_sHost;
  WString m_sPath;
  uint32_t m_uiPort = 80;
  bool m_bSecure = false;
  String m_sBody;
  bool m_bDecryptReply = false;
  String m_sKey;
  Array<HttpHeader> m_aHeaders;
  String m_sUser;
  String m_sPassword;

  uint32_t m_uiStatusCode = 0;
  WString m_sContentType;
  // One byte beyond the inline size, so that a text reply that fills it
  // exactly still gets its terminating zero.
  unsigned char m_aInlineData[c_uiInlineDataSize + 1];
  unsigned char* m_pHeapData = nullptr;
  uint32_t m_uiReserved = 0;
  uint32_t m_uiHeapCapacity = 0;
  uint32_t m_uiReceived = 0;
  bool m_bError = true;
  char m_aErrorDesc[c_uiErrorDescLength + 1];
};

class HttpClientBase : public TaskManager {
 public:
  struct Desc {
    virtual ~Desc() = default;

    uint32_t m_uiMethod = HTTP_METHOD_GET;
    WString m_sHost;  // without scheme and port
    WString m_sPath;  // after the host, without the leading "/", query included
    bool m_bSecure = false;
    uint32_t m_uiPort = 80;
    String m_sBody;
    bool m_bDeleteAfterExec = false;
    // The body is enciphered before sending and a text reply deciphered.
    bool m_bEncrypt = false;
    String m_sKey;  // empty: the client's default key
    Array<HttpHeader> m_aHeaders;
    String m_sUser;      // UTF-8, basic authentication
    String m_sPassword;  // UTF-8, basic authentication
  };

  using TaskManager::Create;
  ~HttpClientBase() override = default;

  // Starts the worker thread "HttpClient" on the task-manager workers'
  // processor and priority from the engine thread table.
  virtual int Create();
  // The queued request, owned by the client until the caller deletes or
  // cancels it; null here, where there is no transport.
  virtual HttpRequest* CreateRequest(const Desc& desc) { return nullptr; }
  // The request must not be touched afterwards; Update deletes it.
  virtual void CancelRequest(HttpRequest* request) { CancelTask(request); }

  // Fills the secure flag, host, port and (when the URL has one) path.
  // False for a URL without "://", a scheme other than http or https, or an
  // empty host.
  static bool FillDescFromUrl(Desc* desc, const Basic_string<char>& url);
  // Appends key=value in form encoding, after "&" when the body is not empty.
  static void AddPostData(Basic_string<char>* body, const Basic_string<char>& key,
                          const Basic_string<char>& value);
  // Appends "key": value with the value unchanged; the caller quotes string
  // values and adds the braces.
  static void AddJsonData(Basic_string<char>* body, const Basic_string<char>& key,
                          const Basic_string<char>& value);

  // XOR with the repeated key: the same call enciphers and deciphers. An
  // empty key is refused (logged) and leaves the output empty.
  static void EncryptDecrypt(Basic_string<char>* out, const char* data, unsigned long length,
                             const char* key);
  static void EncryptDecrypt(Basic_string<char>* out, const char* data, unsigned long length);
  static void EncryptDecrypt(Basic_string<char>* out, const Basic_string<char>& in);

  // The key shared with the back end, used when a request brings none.
  static const String& GetDefaultKey();
  static void SetDefaultKey(const String& key);

 protected:
  // Copies the description into a request made by the transport and
  // enciphers its body when asked.
  static void FillRequest(HttpRequest* request, const Desc& desc);
};

}  // namespace Arvenne::Core
