#include "engine/core/http/http_client.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/core/string_functions.h"
#include "engine/core/thread_config.h"
#include "engine/memory/memory.h"

namespace Arvenne::Core {

namespace {

// Room kept after a growing reply, so that successive reads of a long body
// rarely reallocate.
constexpr uint32_t c_uiHeapHeadroom = 1024;

String& DefaultKey() {
  static String s_sKey("k7Rv!p2Qx#9mZa4");
  return s_sKey;
}

bool ContainsAny(const WString& text, std::initializer_list<const char16_t*> needles) {
  for (const char16_t* needle : needles)
    if (text.contains(needle)) return true;
  return false;
}

void AppendFormEncoded(String* body, const String& text) {
  static constexpr char c_aHex[] = "0123456789ABCDEF";
  for (const char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' ||
        u == '.' || u == '_' || u == '~') {
      body->push_back(c);
    } else if (u == ' ') {
      body->push_back('+');
    } else {
      body->push_back('%');
      body->push_back(c_aHex[u >> 4]);
      body->push_back(c_aHex[u & 15]);
    }
  }
}

}  // namespace

// ---- HttpRequest ----------------------------------------------------------

HttpRequest::HttpRequest() {
  m_aInlineData[0] = 0;
  m_aErrorDesc[0] = 0;
}

HttpRequest::~HttpRequest() {
  // The password does not outlive the request in freed memory.
  if (!m_sPassword.empty()) std::memset(m_sPassword.data(), 0, m_sPassword.size());
  QV_FREE(m_pHeapData);
}

WString HttpRequest::GetStringData() const {
  const String bytes(reinterpret_cast<const char*>(GetData()), m_uiReceived);
  return IsTextEncodingUtf8() ? ConvertUTF8ToWideChar(bytes) : ConvertASCIIToWideChar(bytes);
}

bool HttpRequest::IsContentText() const {
  return ContainsAny(m_sContentType, {u"application/json", u"application/octet-stream",
                                      u"text/html", u"text/plain"});
}

bool HttpRequest::IsContentImage() const {
  return ContainsAny(m_sContentType, {u"image/png", u"image/jpeg"});
}

bool HttpRequest::IsTextEncodingUtf8() const { return m_sContentType.contains(u"utf-8"); }

void* HttpRequest::RequestWriteData(unsigned long size) {
  // The heap buffer holds reserved + size + headroom bytes in a 32-bit count.
  if (size > std::numeric_limits<uint32_t>::max() - c_uiHeapHeadroom - m_uiReserved) return nullptr;
  const uint32_t needed = m_uiReserved + static_cast<uint32_t>(size);
  if (m_pHeapData == nullptr && needed <= c_uiInlineDataSize) {
    void* at = m_aInlineData + m_uiReserved;
    m_uiReserved = needed;
    return at;
  }
  // Keeps at least one byte beyond the reserved ones for a terminating zero.
  if (m_pHeapData == nullptr || needed >= m_uiHeapCapacity) {
    // Doubling once on the heap keeps a long body's copies linear in its
    // size, where headroom alone would copy it again on nearly every read.
    uint64_t capacity = uint64_t(needed) + c_uiHeapHeadroom;
    if (m_pHeapData != nullptr && capacity < uint64_t(m_uiHeapCapacity) * 2)
      capacity =
          std::min<uint64_t>(uint64_t(m_uiHeapCapacity) * 2, std::numeric_limits<uint32_t>::max());
    auto* grown =
        static_cast<unsigned char*>(QV_ALLOC(capacity, 16, Memory::MakeTag(Memory::OT_CoreLib)));
    if (grown == nullptr) return nullptr;
    if (m_uiReserved != 0) std::memcpy(grown, GetData(), m_uiReserved);
    QV_FREE(m_pHeapData);
    m_pHeapData = grown;
    m_uiHeapCapacity = static_cast<uint32_t>(capacity);
  }
  void* at = m_pHeapData + m_uiReserved;
  m_uiReserved = needed;
  return at;
}

void HttpRequest::AddReadDataLength(unsigned long size) {
  // Never counts bytes beyond the reserved ones.
  const uint32_t room = m_uiReserved - m_uiReceived;
  m_uiReceived += size < room ? static_cast<uint32_t>(size) : room;
}

void HttpRequest::SetErrorDesc(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(m_aErrorDesc, sizeof(m_aErrorDesc), format, args);
  va_end(args);
}

void HttpRequest::FinishReply() {
  if (!IsContentText()) return;
  unsigned char* data = GetData();
  if (m_uiStatusCode != 404 && m_bDecryptReply) {
    String plain;
    const char* key = m_sKey.empty() ? HttpClientBase::GetDefaultKey().c_str() : m_sKey.c_str();
    HttpClientBase::EncryptDecrypt(&plain, reinterpret_cast<const char*>(data), m_uiReceived, key);
    if (plain.size() == m_uiReceived && m_uiReceived != 0)
      std::memcpy(data, plain.data(), m_uiReceived);
  }
  data[m_uiReceived] = 0;
}

String HttpRequest::DescribeForLog() const {
  WString path = m_sPath;
  const uint64_t query = path.find(u'?');
  if (query != WString::npos) path.erase(query);
  return Sprintf("%s://%s:%u/%s", m_bSecure ? "https" : "http",
                 ConvertWideCharToUTF8(m_sHost).c_str(), m_uiPort,
                 ConvertWideCharToUTF8(path).c_str());
}

// ---- HttpClientBase -------------------------------------------------------

int HttpClientBase::Create() {
  CoreThreadConfig config = GetArvenneThreadConfig()->m_oTaskManager;
  config.m_sName = "HttpClient";
  return TaskManager::Create(config, 0);
}

bool HttpClientBase::FillDescFromUrl(Desc* desc, const String& url) {
  const String lower = ToLower(url);
  const uint64_t separator = lower.find("://");
  if (separator == String::npos) return false;
  const String scheme = lower.substr(0, separator);
  bool secure;
  if (scheme == "https") {
    secure = true;
  } else if (scheme == "http") {
    secure = false;
  } else {
    return false;
  }

  const String rest = url.substr(separator + 3);
  const uint64_t colon = rest.find(':');
  const uint64_t slash = rest.find('/');
  const bool hasPort = colon != String::npos && (slash == String::npos || colon < slash);
  String host;
  uint32_t port;
  if (hasPort) {
    host = rest.substr(0, colon);
    const String portText =
        rest.substr(colon + 1, slash == String::npos ? String::npos : slash - colon - 1);
    unsigned int value = 0;
    port = StringTo(portText.c_str(), &value) ? value : 0;
  } else {
    host = rest.substr(0, slash);
    port = secure ? 443 : 80;
  }
  if (host.empty()) return false;

  desc->m_bSecure = secure;
  desc->m_sHost = ConvertASCIIToWideChar(host);
  if (slash != String::npos) desc->m_sPath = ConvertASCIIToWideChar(rest.substr(slash + 1));
  desc->m_uiPort = port;
  return true;
}

void HttpClientBase::AddPostData(String* body, const String& key, const String& value) {
  if (!body->empty()) body->push_back('&');
  AppendFormEncoded(body, key);
  body->push_back('=');
  AppendFormEncoded(body, value);
}

void HttpClientBase::AddJsonData(String* body, const String& key, const String& value) {
  if (!body->empty()) body->push_back(',');
  body->push_back('"');
  body->append(key);
  body->append("\": ");
  body->append(value);
}

void HttpClientBase::EncryptDecrypt(String* out, const char* data, unsigned long length,
                                    const char* key) {
  out->clear();
  const uint64_t keyLength = key != nullptr ? std::strlen(key) : 0;
  if (keyLength == 0) {
    QV_LOG_ERROR(LOG_COMMON, "HttpClientBase::EncryptDecrypt", "empty cipher key");
    return;
  }
  if (length == 0) return;
  out->resize(length);
  char* target = out->data();
  for (unsigned long i = 0; i < length; ++i)
    target[i] = static_cast<char>(data[i] ^ key[i % keyLength]);
}

void HttpClientBase::EncryptDecrypt(String* out, const char* data, unsigned long length) {
  EncryptDecrypt(out, data, length, GetDefaultKey().c_str());
}

void HttpClientBase::EncryptDecrypt(String* out, const String& in) {
  EncryptDecrypt(out, in.data(), in.size(), GetDefaultKey().c_str());
}

const String& HttpClientBase::GetDefaultKey() { return DefaultKey(); }

void HttpClientBase::SetDefaultKey(const String& key) { DefaultKey() = key; }

void HttpClientBase::FillRequest(HttpRequest* request, const Desc& desc) {
  request->m_uiMethod = desc.m_uiMethod;
  request->m_sHost = desc.m_sHost;
  request->m_sPath = desc.m_sPath;
  request->m_uiPort = desc.m_uiPort;
  request->m_bSecure = desc.m_bSecure;
  request->m_bDecryptReply = desc.m_bEncrypt;
  request->m_sKey = desc.m_sKey;
  request->m_sUser = desc.m_sUser;
  request->m_sPassword = desc.m_sPassword;
  request->m_aHeaders = desc.m_aHeaders;
  if (desc.m_bEncrypt) {
    const char* key = desc.m_sKey.empty() ? GetDefaultKey().c_str() : desc.m_sKey.c_str();
    EncryptDecrypt(&request->m_sBody, desc.m_sBody.data(), desc.m_sBody.size(), key);
  } else {
    request->m_sBody = desc.m_sBody;
  }
  request->DeleteAfterExec(desc.m_bDeleteAfterExec);
}

}  // namespace Arvenne::Core
