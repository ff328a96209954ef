#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <thread>

#include "engine/core/http/http_client_curl.h"
#include "engine/core/string_functions.h"
#include "tests/support/log_capture.h"
#include "tests/support/http_test_server.h"

namespace {

using Arvenne::String;
using Arvenne::WString;
using Arvenne::Core::HttpClientBase;
using Arvenne::Core::HttpClientCurl;
using Arvenne::Core::HttpHeader;
using Arvenne::Core::HttpRequest;
using Arvenne::Testing::HttpTestReply;
using Arvenne::Testing::HttpTestRequest;
using Arvenne::Testing::HttpTestServer;
using Desc = HttpClientBase::Desc;

std::string Narrow(const WString& text) { return Arvenne::ConvertWideCharToUTF8(text).c_str(); }

std::string Xor(const std::string& text, const std::string& key) {
  String out;
  HttpClientBase::EncryptDecrypt(&out, text.data(), text.size(), key.c_str());
  return std::string(out.data(), out.size());
}

// ---- Descriptions and bodies ---------------------------------------------

TEST(HttpClientBase, FillDescFromUrl) {
  struct Case {
    const char* url;
    bool ok;
    bool secure;
    uint32_t port;
    const char* host;
    const char* path;
  };
  const Case cases[] = {
      {"https://api.example.com/a/b?c=d", true, true, 443, "api.example.com", "a/b?c=d"},
      {"HTTP://Api.Example.COM:8080", true, false, 8080, "Api.Example.COM", "kept"},
      {"http://host/", true, false, 80, "host", ""},
      {"hTTps://h:9/x:1/y", true, true, 9, "h", "x:1/y"},
      {"http://h/x:1", true, false, 80, "h", "x:1"},
      {"http://h:port/p", true, false, 0, "h", "p"},
      {"ftp://example.com/file", false, false, 1, "before", "kept"},
      {"example.com/a", false, false, 1, "before", "kept"},
      {"http:///a", false, false, 1, "before", "kept"},
      {"http://:80/a", false, false, 1, "before", "kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    Desc desc;
    desc.m_sHost = u"before";
    desc.m_sPath = u"kept";
    desc.m_uiPort = 1;
    EXPECT_EQ(HttpClientBase::FillDescFromUrl(&desc, c.url), c.ok);
    EXPECT_EQ(desc.m_bSecure, c.secure);
    EXPECT_EQ(desc.m_uiPort, c.port);
    EXPECT_EQ(Narrow(desc.m_sHost), c.host);
    EXPECT_EQ(Narrow(desc.m_sPath), c.path);
  }
}

TEST(HttpClientBase, FormAndJsonBodies) {
  String form;
  HttpClientBase::AddPostData(&form, "a b", "x&y");
  EXPECT_STREQ(form.c_str(), "a+b=x%26y");
  HttpClientBase::AddPostData(&form, "k", "\xC3\xBC~-._/=+");
  EXPECT_STREQ(form.c_str(), "a+b=x%26y&k=%C3%BC~-._%2F%3D%2B");

  String json;
  HttpClientBase::AddJsonData(&json, "id", "12");
  HttpClientBase::AddJsonData(&json, "name", "\"x\"");
  EXPECT_STREQ(json.c_str(), "\"id\": 12,\"name\": \"x\"");
}

TEST(HttpClientBase, CipherRoundTripsAndRefusesAnEmptyKey) {
  const std::string data("plain\0text with a zero", 22);
  const std::string once = Xor(data, "key");
  EXPECT_NE(once, data);
  EXPECT_EQ(Xor(once, "key"), data);
  EXPECT_EQ(Xor("AB", "\x01"), "@C");

  String out("stale");
  HttpClientBase::EncryptDecrypt(&out, String("abc"));  // default key
  EXPECT_EQ(Xor(std::string(out.data(), out.size()), HttpClientBase::GetDefaultKey().c_str()),
            "abc");
  EXPECT_EQ(HttpClientBase::GetDefaultKey().size(), 15u);

  LogCapture log;
  HttpClientBase::EncryptDecrypt(&out, "abc", 3, "");
  EXPECT_TRUE(out.empty());
  EXPECT_NE(log.Take().find("empty cipher key"), std::string::npos);
}

// ---- Reply buffer ----------------------------------------------------------

bool IsInline(const HttpRequest& request) {
  const auto* begin = reinterpret_cast<const unsigned char*>(&request);
  return request.GetData() >= begin && request.GetData() < begin + sizeof(request);
}

TEST(HttpRequest, ReplyStaysInlineUpTo1024BytesThenMovesAndGrowsIntact) {
  struct Case {
    unsigned long chunk;
    int chunks;
    bool inlineAtEnd;
  };
  const Case cases[] = {
      {1024, 1, true}, {512, 2, true}, {1025, 1, false}, {1000, 2, false}, {700, 40, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chunk * c.chunks);
    HttpRequest request;
    uint8_t value = 0;
    for (int i = 0; i < c.chunks; ++i) {
      auto* at = static_cast<uint8_t*>(request.RequestWriteData(c.chunk));
      ASSERT_NE(at, nullptr);
      for (unsigned long k = 0; k < c.chunk; ++k) at[k] = value++;
      request.AddReadDataLength(c.chunk);
    }
    EXPECT_EQ(IsInline(request), c.inlineAtEnd);
    ASSERT_EQ(request.GetDataLength(), c.chunk * c.chunks);
    for (unsigned long k = 0; k < request.GetDataLength(); ++k)
      ASSERT_EQ(request.GetData()[k], static_cast<uint8_t>(k)) << k;
  }
}

TEST(HttpRequest, RefusesRepliesBeyond32BitCounts) {
  HttpRequest request;
  ASSERT_NE(request.RequestWriteData(16), nullptr);
  EXPECT_EQ(request.RequestWriteData(std::numeric_limits<uint32_t>::max() - 100), nullptr);
  request.AddReadDataLength(1000);  // more than was reserved
  EXPECT_EQ(request.GetDataLength(), 16u);
  EXPECT_TRUE(request.HasError());
}

// ---- Exchanges with a loopback server ------------------------------------

class HttpExchange : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name :
         {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
      unsetenv(name);
    ASSERT_EQ(m_xClient.Create(), 0);
  }

  Desc DescFor(const HttpTestServer& server, const char16_t* path) {
    Desc desc;
    desc.m_sHost = u"127.0.0.1";
    desc.m_uiPort = server.Port();
    desc.m_sPath = path;
    return desc;
  }

  // Polls like the main thread does, for a bounded time.
  static bool WaitDone(const HttpRequest* request, int milliseconds = 10000) {
    for (int waited = 0; waited < milliseconds; waited += 5) {
      if (request->IsDone()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return request->IsDone();
  }

  bool WaitCleanedUp(int milliseconds = 10000) {
    for (int waited = 0; waited < milliseconds; waited += 5) {
      m_xClient.Update();
      if (m_xClient.GetCleanupTaskCount() == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  HttpClientCurl m_xClient;
};

TEST_F(HttpExchange, MethodsSendHeadersBodyAndCredentials) {
  HttpTestServer server([](const HttpTestRequest& request) {
    HttpTestReply reply;
    reply.contentType = "Text/Plain; Charset=UTF-8";
    reply.body = request.method + " h\xC3\xA9llo";
    return reply;
  });
  ASSERT_NE(server.Port(), 0);

  struct Case {
    uint32_t method;
    const char* verb;
    const char* body;
  };
  const Case cases[] = {
      {0, "GET", ""}, {1, "PUT", "k=v"}, {2, "POST", ""}, {2, "POST", "a+b=x%26y"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.verb + std::string(" ") + c.body);
    Desc desc = DescFor(server, u"echo?x=1");
    desc.m_uiMethod = c.method;
    desc.m_sBody = c.body;
    desc.m_aHeaders.push_back(HttpHeader{u"X-One", u"1"});
    desc.m_aHeaders.push_back(HttpHeader{u"Content-Type", u"application/x-www-form-urlencoded"});
    desc.m_sUser = "alice";
    desc.m_sPassword = "s3cr3t";
    HttpRequest* request = m_xClient.CreateRequest(desc);
    ASSERT_TRUE(WaitDone(request));

    EXPECT_FALSE(request->HasError()) << request->GetErrorDesc();
    EXPECT_EQ(request->GetStatusCode(), 200u);
    EXPECT_EQ(Narrow(request->GetContentType()), "text/plain; charset=utf-8");
    EXPECT_TRUE(request->IsContentText());
    EXPECT_EQ(Narrow(request->GetStringData()), std::string(c.verb) + " h\xC3\xA9llo");
    EXPECT_EQ(request->GetData()[request->GetDataLength()], 0);
    m_xClient.DeleteTask(request);

    const HttpTestRequest seen = server.Requests().back();
    EXPECT_EQ(seen.method, c.verb);
    EXPECT_EQ(seen.target, "/echo?x=1");
    EXPECT_EQ(seen.body, c.body);
    EXPECT_EQ(seen.Header("X-One"), "1");
    EXPECT_EQ(seen.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(seen.Header("Authorization"), "Basic YWxpY2U6czNjcjN0");
    EXPECT_EQ(seen.Header("User-Agent"), "Arvenne-WIN32");
    EXPECT_EQ(seen.Header("Expect"), "");
  }
  EXPECT_EQ(HttpClientCurl::GetOpenHandleCount(), 0);
}

TEST_F(HttpExchange, EncipheredBodiesAndReplies) {
  const std::string key = "Kx7";
  HttpTestServer server([&](const HttpTestRequest& request) {
    HttpTestReply reply;
    reply.status = request.target == "/missing" ? 404 : 200;
    reply.contentType = "application/json";
    reply.body = Xor("reply to " + Xor(request.body, key), key);
    return reply;
  });
  struct Case {
    const char16_t* path;
    bool deciphered;
  };
  for (const Case& c : {Case{u"found", true}, Case{u"missing", false}}) {
    Desc desc = DescFor(server, c.path);
    desc.m_uiMethod = 2;
    desc.m_bEncrypt = true;
    desc.m_sKey = key.c_str();
    desc.m_sBody = "question";
    HttpRequest* request = m_xClient.CreateRequest(desc);
    ASSERT_TRUE(WaitDone(request));
    EXPECT_EQ(server.Requests().back().body, Xor("question", key));
    const std::string got(reinterpret_cast<const char*>(request->GetData()),
                          request->GetDataLength());
    EXPECT_EQ(got, c.deciphered ? "reply to question" : Xor("reply to question", key));
    m_xClient.DeleteTask(request);
  }
}

TEST_F(HttpExchange, LargeReplyArrivesWhole) {
  std::string big(3 * 1024 * 1024 + 7, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 131) >> 3);
  HttpTestServer server([&](const HttpTestRequest&) {
    HttpTestReply reply;
    reply.contentType = "application/octet-stream";
    reply.body = big;
    return reply;
  });
  HttpRequest* request = m_xClient.CreateRequest(DescFor(server, u"big"));
  ASSERT_TRUE(WaitDone(request));
  ASSERT_FALSE(request->HasError()) << request->GetErrorDesc();
  ASSERT_EQ(request->GetDataLength(), big.size());
  EXPECT_EQ(std::memcmp(request->GetData(), big.data(), big.size()), 0);
  EXPECT_EQ(request->GetData()[big.size()], 0);
  m_xClient.DeleteTask(request);
}

TEST_F(HttpExchange, NonSuccessStatusesAreErrorsWithReadableReplies) {
  struct Case {
    int status;
    const char* contentType;
    const char* body;
    bool text;
  };
  const Case cases[] = {{500, "text/html", "<b>boom</b>", true},
                        {404, "text/plain", "nothing here", true},
                        {204, "", "", false},
                        {200, "image/png", "\x89PNG", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    HttpTestServer server([&](const HttpTestRequest&) {
      return HttpTestReply{c.status, c.contentType, c.body, 0, false};
    });
    HttpRequest* request = m_xClient.CreateRequest(DescFor(server, u"x"));
    ASSERT_TRUE(WaitDone(request));
    EXPECT_EQ(request->HasError(), c.status != 200);
    EXPECT_STREQ(request->GetErrorDesc(), "");
    EXPECT_EQ(request->GetStatusCode(), static_cast<uint32_t>(c.status));
    EXPECT_EQ(request->IsContentText(), c.text);
    EXPECT_EQ(request->IsContentImage(), c.status == 200);
    EXPECT_EQ(
        std::string(reinterpret_cast<const char*>(request->GetData()), request->GetDataLength()),
        c.body);
    m_xClient.DeleteTask(request);
  }
}

TEST_F(HttpExchange, RefusedRequestsNeverReachTheServer) {
  HttpTestServer server([](const HttpTestRequest&) { return HttpTestReply{}; });
  struct Case {
    uint32_t method;
    HttpHeader header;
    const char16_t* host;
    const char* error;
  };
  const Case cases[] = {
      {7, {u"X", u"1"}, u"127.0.0.1", "unsupported method 7"},
      {0, {u"X", u"1\r\nX-Injected: 1"}, u"127.0.0.1", "header 0 is malformed"},
      {0, {u"Bad Name", u"1"}, u"127.0.0.1", "header 0 is malformed"},
      {0, {u"X", u"1"}, u"user@127.0.0.1", "invalid host"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    Desc desc = DescFor(server, u"x");
    desc.m_uiMethod = c.method;
    desc.m_sHost = c.host;
    desc.m_aHeaders.push_back(c.header);
    HttpRequest* request = m_xClient.CreateRequest(desc);
    ASSERT_TRUE(WaitDone(request));
    EXPECT_TRUE(request->HasError());
    EXPECT_NE(std::strstr(request->GetErrorDesc(), c.error), nullptr) << request->GetErrorDesc();
    m_xClient.DeleteTask(request);
  }
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_EQ(HttpClientCurl::GetOpenHandleCount(), 0);
}

TEST_F(HttpExchange, SilentServerTimesOut) {
  HttpTestServer server([](const HttpTestRequest&) {
    HttpTestReply reply;
    reply.hang = true;
    return reply;
  });
  m_xClient.SetTimeouts(2000, 2000, 300, 300);
  HttpRequest* request = m_xClient.CreateRequest(DescFor(server, u"slow"));
  ASSERT_TRUE(WaitDone(request));
  EXPECT_TRUE(request->HasError());
  EXPECT_NE(std::strstr(request->GetErrorDesc(), "timed out"), nullptr) << request->GetErrorDesc();
  EXPECT_EQ(request->GetStatusCode(), 0u);
  m_xClient.DeleteTask(request);
  EXPECT_TRUE(server.WaitForClientAborts(1, 5000));
}

TEST_F(HttpExchange, CancelAbortsTheTransferAndReleasesItsHandle) {
  HttpTestServer server([](const HttpTestRequest&) {
    HttpTestReply reply;
    reply.hang = true;
    return reply;
  });
  HttpRequest* running = m_xClient.CreateRequest(DescFor(server, u"running"));
  HttpRequest* queued = m_xClient.CreateRequest(DescFor(server, u"queued"));
  for (int i = 0; i < 2000 && server.Requests().empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(server.Requests().size(), 1u);

  m_xClient.CancelRequest(queued);
  m_xClient.CancelRequest(running);
  ASSERT_TRUE(WaitCleanedUp());
  EXPECT_EQ(HttpClientCurl::GetOpenHandleCount(), 0);
  EXPECT_TRUE(server.WaitForClientAborts(1, 5000));
  // The request cancelled before its turn never ran.
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].target, "/running");
}

TEST_F(HttpExchange, DestroyAbortsTheTransferInProgress) {
  HttpTestServer server([](const HttpTestRequest&) {
    HttpTestReply reply;
    reply.hang = true;
    return reply;
  });
  Desc desc = DescFor(server, u"running");
  desc.m_bDeleteAfterExec = true;
  m_xClient.CreateRequest(desc);
  for (int i = 0; i < 2000 && server.Requests().empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(m_xClient.Destroy(), 0);
  EXPECT_EQ(HttpClientCurl::GetOpenHandleCount(), 0);
  EXPECT_TRUE(server.WaitForClientAborts(1, 5000));
}

TEST_F(HttpExchange, SecretsStayOutOfLogsAndErrors) {
  uint16_t closedPort;
  {
    HttpTestServer gone([](const HttpTestRequest&) { return HttpTestReply{}; });
    closedPort = gone.Port();
  }
  LogCapture log;
  Desc desc;
  desc.m_sHost = u"127.0.0.1";
  desc.m_uiPort = closedPort;
  desc.m_sPath = u"login?token=tok-in-query";
  desc.m_sUser = "alice";
  desc.m_sPassword = "pw-secret";
  desc.m_aHeaders.push_back(HttpHeader{u"Authorization", u"Bearer tok-in-header"});
  HttpRequest* request = m_xClient.CreateRequest(desc);
  ASSERT_TRUE(WaitDone(request));
  EXPECT_TRUE(request->HasError());
  const std::string text = log.Take() + request->GetErrorDesc();
  EXPECT_NE(text.find("127.0.0.1"), std::string::npos) << text;
  for (const char* secret : {"pw-secret", "tok-in-query", "tok-in-header"})
    EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in " << text;
  m_xClient.DeleteTask(request);
}

}  // namespace
