#include "engine/devtools/http_cloud_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "engine/core/http/http_client_curl.h"
#include "tests/support/http_test_server.h"
#include "tests/support/log_capture.h"

using namespace Arvenne::Core;
using Arvenne::String;
using Arvenne::Testing::HttpTestReply;
using Arvenne::Testing::HttpTestRequest;
using Arvenne::Testing::HttpTestServer;

namespace {

constexpr const char* c_pUserToken = "user-secret-7f3a";
constexpr const char* c_pFileToken = "file-secret-91bc";

class HttpCloudManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
      unsetenv(name);
    ASSERT_EQ(m_xClient.Create(), 0);
  }
  void TearDown() override {
    if (!CloudManager::IsNull()) CloudManager::DestroyInstance();
    m_xClient.Destroy();
  }
  HttpCloudManager& Start(const HttpTestServer& server) {
    HttpCloudManager* manager =
        new HttpCloudManager(&m_xClient, String(("http://127.0.0.1:" + std::to_string(server.Port()) + "/").c_str()));
    manager->SetLumoUserToken(c_pUserToken);
    return *manager;
  }
  // Runs frames until `done` holds, for a bounded time.
  static bool RunUntil(CloudManager& manager, const std::function<bool()>& done) {
    for (int frame = 0; frame < 4000; ++frame) {
      manager.Manage();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  static StringBuilder Text(const char* text) {
    StringBuilder builder;
    builder.Append(text);
    return builder;
  }

  HttpClientCurl m_xClient;
};

HttpTestReply Json(const std::string& body, int status = 200) {
  HttpTestReply reply;
  reply.status = status;
  reply.contentType = "application/json";
  reply.body = body;
  return reply;
}

}  // namespace

TEST_F(HttpCloudManagerTest, SendSessionCreatesTheFileThenUploadsParts) {
  int failuresLeft = 1;  // the first part upload fails once and is sent again
  HttpTestServer server([&](const HttpTestRequest& request) {
    if (request.method == "POST") return Json(std::string("{\"file_token\":\"") + c_pFileToken + "\"}");
    if (request.method == "PUT" && failuresLeft-- > 0) return Json("{}", 503);
    return Json("{}");
  });
  ASSERT_NE(server.Port(), 0);
  LogCapture capture;
  HttpCloudManager& manager = Start(server);
  LumoFileStorageSettings settings;
  settings.m_iIdentifier = 12;
  settings.m_aTexts[3] = "run \"A\"";
  settings.m_bTokenRequest = true;
  manager.LaunchSession(settings, CMMode(CMMode::eSendDatas));
  manager.Flush(Text("[{\"frame\":0"));
  ASSERT_TRUE(RunUntil(manager, [&] { return manager.GetSendState() == CMSendState::eTokenReceived; }));
  EXPECT_STREQ(manager.GetFileStorageSettings().m_sFileToken.c_str(), c_pFileToken);
  manager.Flush(Text("}]"));
  manager.StopSession();
  ASSERT_TRUE(RunUntil(manager, [&] { return manager.GetSendState() == CMSendState::eNone; }));
  EXPECT_EQ(manager.GetFileStorageSettings().m_iPartsSent, 1);

  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/files");
  EXPECT_EQ(requests[0].body, "{\"id\":12,\"file_type\":\"json\",\"texts\":[\"\",\"\",\"\",\"run \\\"A\\\"\"]}");
  EXPECT_EQ(requests[0].Header("Authorization"), std::string("Bearer ") + c_pUserToken);
  for (int i = 1; i < 3; ++i) {
    EXPECT_EQ(requests[i].method, "PUT");
    EXPECT_EQ(requests[i].target, "/files/parts?part=0");
    EXPECT_EQ(requests[i].body, "[{\"frame\":0}]");
    EXPECT_EQ(requests[i].Header("X-File-Token"), c_pFileToken);
  }
  // The failure was reported, and no credential reached the log.
  EXPECT_EQ(capture.Errors().size(), 1u);
  const std::string log = capture.Take();
  EXPECT_EQ(log.find(c_pUserToken), std::string::npos);
  EXPECT_EQ(log.find(c_pFileToken), std::string::npos);
}

TEST_F(HttpCloudManagerTest, NothingIsSentWithoutAUserToken) {
  HttpTestServer server([](const HttpTestRequest&) { return Json("{}"); });
  HttpCloudManager& manager = Start(server);
  manager.SetLumoUserToken(String());
  LumoFileStorageSettings settings;
  settings.m_bTokenRequest = true;
  manager.LaunchSession(settings, CMMode(CMMode::eSendDatas));
  for (int i = 0; i < 5; ++i) manager.Manage();
  EXPECT_EQ(manager.GetSendState(), CMSendState::eSendTokenRequest);
  EXPECT_FALSE(manager.HasRequestInFlight());
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(HttpCloudManagerTest, RetrieveSessionCollectsTheFilesList) {
  HttpTestServer server([](const HttpTestRequest&) {
    return Json(R"({"matching_files":[{"file_name":"a.json","download_prefix":"p2"},)"
                R"({"file_name":"a.txt","download_prefix":"p1"}],"download_token":"dl"})");
  });
  HttpCloudManager& manager = Start(server);
  LumoFileStorageSettings settings;
  settings.m_iIdentifier = 5;
  manager.LaunchSession(settings, CMMode(CMMode::eRetrieveDatas));
  ASSERT_TRUE(RunUntil(manager, [&] { return manager.GetRetrieveState() == CMRetrieveState::eFilesListReceived; }));
  ASSERT_EQ(manager.GetFilesList().size(), 1);
  EXPECT_EQ(manager.GetFilesList()[0].m_oPrefixes.size(), 2);
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].target, "/files?id=5");
}
