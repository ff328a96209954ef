#include "engine/devtools/cloud_manager.h"

#include <gtest/gtest.h>

#include "engine/core/json/json_value.h"

using namespace Arvenne::Core;
using Arvenne::String;

namespace {

// Exposes the send state so the notifications can be driven from a test, as
// the back-end subclass drives them.
class DrivenCloudManager : public CloudManager {
 public:
  void SetSendState(int state) { m_eSendState = state; }
  void SetRetrieveState(int state) { m_eRetrieveState = state; }
};

class CloudManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { m_pManager = new DrivenCloudManager(); }
  void TearDown() override {
    CloudManager::ReplaceInstance(nullptr);
    delete m_pManager;
  }
  LumoFileStorageSettings Settings(bool tokenRequest, int64_t id = 1) {
    LumoFileStorageSettings settings;
    settings.m_iIdentifier = id;
    settings.m_bTokenRequest = tokenRequest;
    return settings;
  }
  JsonStthm::JsonValue Parse(const char* text) {
    JsonStthm::JsonValue value;
    EXPECT_EQ(value.ReadString(text), 0);
    return value;
  }
  DrivenCloudManager* m_pManager = nullptr;
};

}  // namespace

TEST(CloudManagerSingletonTest, CreateDestroyReplace) {
  EXPECT_EQ(CloudManager::DestroyInstance(), 0x10000);
  EXPECT_EQ(CloudManager::ReplaceInstance(nullptr), 0x10000);
  ASSERT_EQ(CloudManager::CreateInstance(), 0);
  EXPECT_EQ(CloudManager::CreateInstance(), 0x10000);
  EXPECT_STREQ(CloudManager::GetInstance()->GetSessionState().GetName(), "eUnused");
  EXPECT_EQ(CloudManager::DestroyInstance(), 0);
  EXPECT_TRUE(CloudManager::IsNull());
}

TEST_F(CloudManagerTest, SessionLifecycleAndFlush) {
  Arvenne::Core::StringBuilder text;
  text.Append("dropped");
  m_pManager->Flush(text);
  m_pManager->LaunchSession(Settings(true, 7), CMMode(CMMode::eSendDatas));
  m_pManager->LaunchSession(Settings(false, 8), CMMode(CMMode::eRetrieveDatas));
  EXPECT_EQ(m_pManager->GetFileStorageSettings().m_iIdentifier, 7);
  EXPECT_EQ(m_pManager->GetMode(), CMMode::eSendDatas);
  EXPECT_TRUE(m_pManager->IsOperating());
  text.Clear(false);
  text.Append("kept");
  m_pManager->Flush(text);
  m_pManager->StopSession();
  m_pManager->Flush(text);
  EXPECT_EQ(m_pManager->GetSessionState(), CMSessionState::eTerminationRequested);
  String pending;
  m_pManager->GetPendingData().Export(pending);
  EXPECT_STREQ(pending.c_str(), "kept");
}

TEST_F(CloudManagerTest, NotificationsOnlyActInTheirState) {
  m_pManager->LaunchSession(Settings(true), CMMode(CMMode::eSendDatas));
  m_pManager->NotifyTokenReception("early");
  EXPECT_EQ(m_pManager->GetSendState(), CMSendState::eNone);
  EXPECT_TRUE(m_pManager->GetFileStorageSettings().m_sFileToken.empty());
  m_pManager->SetSendState(CMSendState::eWaitToken);
  m_pManager->NotifyTokenReception("tok");
  EXPECT_EQ(m_pManager->GetSendState(), CMSendState::eTokenReceived);
  EXPECT_STREQ(m_pManager->GetFileStorageSettings().m_sFileToken.c_str(), "tok");

  m_pManager->SetSendState(CMSendState::eWaitFilePartReceipt);
  m_pManager->NotifyPartReception();
  EXPECT_EQ(m_pManager->GetSendState(), CMSendState::eTokenReceived);
  m_pManager->StopSession();
  m_pManager->SetSendState(CMSendState::eWaitFilePartReceipt);
  m_pManager->NotifyPartReception();
  EXPECT_EQ(m_pManager->GetSendState(), CMSendState::eNone);
  EXPECT_EQ(m_pManager->GetFileStorageSettings().m_iPartsSent, 2);

  m_pManager->SetRetrieveState(CMRetrieveState::eWaitFilePartReceipt);
  m_pManager->NotifyFilePartDownloadEnd();
  EXPECT_EQ(m_pManager->GetRetrieveState(), CMRetrieveState::eFilesListReceived);
}

TEST_F(CloudManagerTest, FilesListGroupsPrefixesByNameWithoutExtension) {
  m_pManager->CollectFilesPartsInformations(Parse(
      R"({"matching_files":[{"file_name":"a.json","download_prefix":"p2"},)"
      R"({"file_name":"a.txt","download_prefix":"p1"},{"file_name":"a.csv","download_prefix":"p1"},)"
      R"({"file_name":"b","download_prefix":"p0"},{"file_name":"c.","download_prefix":"q"},)"
      R"({"file_name":"d.tar.gz","download_prefix":"r"},{"download_prefix":"s"}],"download_token":"dl"})"));
  const auto& files = m_pManager->GetFilesList();
  ASSERT_EQ(files.size(), 5);
  EXPECT_STREQ(files[0].m_sName.c_str(), "a");
  ASSERT_EQ(files[0].m_oPrefixes.size(), 2);
  EXPECT_STREQ(files[0].m_oPrefixes[0].c_str(), "p1");
  EXPECT_STREQ(files[0].m_oPrefixes[1].c_str(), "p2");
  EXPECT_STREQ(files[1].m_sName.c_str(), "b");
  EXPECT_STREQ(files[2].m_sName.c_str(), "c.");
  EXPECT_STREQ(files[3].m_sName.c_str(), "d.tar");
  EXPECT_STREQ(files[4].m_sName.c_str(), "");
  EXPECT_STREQ(m_pManager->GetDownloadToken().c_str(), "dl");
  EXPECT_EQ(m_pManager->GetRetrieveState(), CMRetrieveState::eFilesListReceived);
}

TEST_F(CloudManagerTest, EmptyOrMissingTokenLeavesTheRetrieveState) {
  m_pManager->CollectFilesPartsInformations(Parse(R"({"matching_files":[],"download_token":""})"));
  EXPECT_EQ(m_pManager->GetRetrieveState(), CMRetrieveState::eNone);
  m_pManager->CollectFilesPartsInformations(Parse(R"({"matching_files":[],"download_token":"t"})"));
  m_pManager->SetRetrieveState(CMRetrieveState::eNone);
  m_pManager->CollectFilesPartsInformations(Parse(R"({"matching_files":[{"file_name":"x"}]})"));
  EXPECT_STREQ(m_pManager->GetDownloadToken().c_str(), "t");  // kept from the previous reply
  EXPECT_EQ(m_pManager->GetRetrieveState(), CMRetrieveState::eFilesListReceived);
  EXPECT_EQ(m_pManager->GetFilesList().size(), 1);
}
