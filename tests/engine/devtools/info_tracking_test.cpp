#include "engine/devtools/info_tracking.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <lz4.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/cvar/menu_debug.h"
#include "tests/engine/devtools/imgui_context.h"
#include "tests/engine/devtools/tools_peer.h"
#include "tests/support/log_capture.h"

using namespace Arvenne::Core;
using namespace Arvenne::Test;

TEST(InfoTrackingTest, HandshakeSendsIdentityAndStoresTheAnswer) {
  bool right = false;
  const auto frames = RunSession(ProjectPathRight, [&](InfoTrackingAPI& api) { right = api.IsProjectPathRight(); });
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_TRUE(right);
  EXPECT_EQ(frames[0].type, 0);
  EXPECT_EQ(frames[0].waitReply, 1);
  EXPECT_NE(frames[0].id, 0u);
  Bytes expected;
  PutString(expected, "Game");
  PutString(expected, "Linux");
  PutString(expected, "/proj");
  EXPECT_EQ(frames[0].body, expected);
}

TEST(InfoTrackingTest, EndOfSessionFrameIsExact) {
  const auto frames = RunSession(ProjectPathRight, [](InfoTrackingAPI& api) {
    InfoTrackingMsgEndOfSession message;
    EXPECT_TRUE(api.SendMsg(&message));
  });
  ASSERT_EQ(frames.size(), 2u);
  const Frame& f = frames[1];
  ASSERT_EQ(f.raw.size(), 38u);
  EXPECT_EQ(f.bodyLength, 19u);
  EXPECT_EQ(f.id, frames[0].id);
  EXPECT_EQ(f.type, 1);
  EXPECT_EQ(f.waitReply, 0);
  EXPECT_EQ(f.raw[19], 0x00);
  EXPECT_EQ(f.raw[20], 0x11);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f.raw[21]), 17), std::string("Close connection", 17));
}

TEST(InfoTrackingTest, LogLinesCarryLevelCategoryAndIndentation) {
  const auto frames = RunSession(ProjectPathRight, [](InfoTrackingAPI& api) {
    api.AddTab(3, "a");
    api.AddTab(3, "b");
    api.AddInfoTrackingString(2, 3, "boom");
    api.AddInfoTrackingString(1, 4, "warn");
    api.AddInfoTrackingString(0, 4, "info");
    api.RemoveTab(5, "none");
    EXPECT_EQ(api.GetTabCount(5), 0u);
    api.RemoveTab(3, "b");
    EXPECT_EQ(api.GetTabCount(3), 1u);
  });
  ASSERT_EQ(frames.size(), 8u);
  struct Expect {
    uint16_t type, value, extra;
  };
  const Expect table[] = {{3, 3, 0}, {3, 3, 1}, {7, 3, 2}, {6, 4, 0}, {5, 4, 0}, {4, 5, 0}, {4, 3, 1}};
  for (size_t i = 0; i < std::size(table); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(frames[i + 1].type, table[i].type);
    EXPECT_EQ(frames[i + 1].value, table[i].value);
    EXPECT_EQ(frames[i + 1].extra, table[i].extra);
  }
  Bytes boom;
  PutString(boom, "boom");
  EXPECT_EQ(frames[3].body, boom);
}

TEST(InfoTrackingTest, LogPathReachesTheLinkWhileItExists) {
  const auto frames = RunSession(ProjectPathRight, [](InfoTrackingAPI&) {
    ASSERT_NE(g_pInfoTrackingLink, nullptr);
    g_pInfoTrackingLink->pAddInfoTrackingString(2, 1, "via log");
  });
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1].type, 7);
  EXPECT_EQ(g_pInfoTrackingLink, nullptr);
}

TEST(InfoTrackingTest, MemoryMessagesAreBigEndian) {
  const auto frames = RunSession(ProjectPathRight, [](InfoTrackingAPI& api) {
    api.AddMemInfo(0x0102030405060708ull, 9, 0xA0B0C0D0u, "tex");
    api.RemoveMemInfo(0x1122334455667788ull, 2);
  });
  ASSERT_EQ(frames.size(), 3u);
  Bytes add = {1, 2, 3, 4, 5, 6, 7, 8, 0xA0, 0xB0, 0xC0, 0xD0};
  PutString(add, "tex");
  EXPECT_EQ(frames[1].type, 8);
  EXPECT_EQ(frames[1].value, 9);
  EXPECT_EQ(frames[1].body, add);
  EXPECT_EQ(frames[2].type, 9);
  EXPECT_EQ(frames[2].body, (Bytes{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}));
}

TEST(InfoTrackingTest, LargeMessageMovesToTheHeapAndIsSentWhole) {
  const std::string big(5000, 'x');
  const auto frames = RunSession(ProjectPathRight, [&](InfoTrackingAPI& api) {
    InfoTrackingMsgFocusAsset message(big.c_str());
    EXPECT_TRUE(message.GetSendBuffer().IsOnHeap());
    EXPECT_TRUE(api.SendMsg(&message));
  });
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1].bodyLength, 5003u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&frames[1].body[2]), 5000), big);
}

TEST(InfoTrackingTest, FileRepliesCopyOrDecompress) {
  const std::string content = std::string(300, 'a') + "tail";
  std::vector<char> packed(LZ4_compressBound(int(content.size())));
  const int packedSize = LZ4_compress_default(content.data(), packed.data(), int(content.size()), int(packed.size()));
  ASSERT_GT(packedSize, 0);
  auto replier = [&](const Frame& frame) -> Bytes {
    if (frame.type == 0) return WithLength({1});
    const std::string path(reinterpret_cast<const char*>(&frame.body[2]));
    Bytes body;
    if (path == "raw") {
      PutBe32(body, 4);
      PutBe32(body, 4);
      body.insert(body.end(), {'a', 'b', 'c', 'd'});
    } else if (path == "packed") {
      PutBe32(body, uint32_t(content.size()));
      PutBe32(body, uint32_t(packedSize));
      body.insert(body.end(), packed.begin(), packed.begin() + packedSize);
    } else {
      PutBe32(body, 0);
    }
    return WithLength(body);
  };
  RunSession(replier, [&](InfoTrackingAPI& api) {
    InfoTrackingMsgAskForFileData raw("raw"), packedMessage("packed"), empty("empty");
    ASSERT_TRUE(api.SendMsg(&raw));
    ASSERT_TRUE(api.SendMsg(&packedMessage));
    ASSERT_TRUE(api.SendMsg(&empty));
    EXPECT_EQ(std::string(raw.GetFileData().begin(), raw.GetFileData().end()), "abcd");
    EXPECT_EQ(std::string(packedMessage.GetFileData().begin(), packedMessage.GetFileData().end()), content);
    EXPECT_TRUE(empty.GetFileData().empty());
  });
}

TEST(InfoTrackingTest, RepliesWithListsFlagsAndStrings) {
  auto replier = [](const Frame& frame) -> Bytes {
    Bytes body;
    switch (frame.type) {
      case 0: body = {0}; break;
      case 15: PutBe16(body, 2); PutString(body, "a.mat"); PutString(body, "b.mesh"); break;
      case 16: body = {1}; PutString(body, "tmp/x"); break;
      case 18: PutString(body, "picked"); break;
      case 2: body = {1, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 4}; PutString(body, "Echo"); break;
    }
    return WithLength(body);
  };
  RunSession(replier, [](InfoTrackingAPI& api) {
    EXPECT_FALSE(api.IsProjectPathRight());
    InfoTrackingMsgDirtyAssets dirty;
    InfoTrackingMsgTemporaryAsset temporary("x");
    InfoTrackingMsgPickAsset pick;
    InfoTrackingMsgEcho echo;
    ASSERT_TRUE(api.SendMsg(&dirty));
    ASSERT_TRUE(api.SendMsg(&temporary));
    ASSERT_TRUE(api.SendMsg(&pick));
    ASSERT_TRUE(api.SendMsg(&echo));
    ASSERT_EQ(dirty.GetAssets().size(), 2);
    EXPECT_STREQ(dirty.GetAssets()[1].c_str(), "b.mesh");
    EXPECT_TRUE(temporary.GetFlag());
    EXPECT_STREQ(temporary.GetText().c_str(), "tmp/x");
    EXPECT_STREQ(pick.GetPicked().c_str(), "picked");
  });
}

// Lengths from the wire are never trusted: each hostile reply below must end
// in an error or a short read, never a large allocation or an over-read.
TEST(InfoTrackingTest, HostileLengthsAreRefused) {
  auto replier = [](const Frame& frame) -> Bytes {
    Bytes out;
    const std::string path = frame.type == 12 ? std::string(reinterpret_cast<const char*>(&frame.body[2])) : "";
    if (frame.type == 0) return WithLength({1});
    if (frame.type == 18) {
      PutBe32(out, 0xFFFFFFF0u);  // reply length far beyond the limit
      return out;
    }
    Bytes body;
    if (frame.type == 15) {
      PutBe16(body, 60000);  // many entries announced, one sent
      PutString(body, "only");
    } else if (path == "huge") {
      PutBe32(body, 0xFFFFFFFFu);
      PutBe32(body, 3);
      body.insert(body.end(), {1, 2, 3});
    } else if (path == "short") {
      PutBe32(body, 100);
      PutBe32(body, 90);  // claims 90 stored bytes, sends 2
      body.insert(body.end(), {1, 2});
    } else if (path == "garbage") {
      PutBe32(body, 100);
      PutBe32(body, 4);
      body.insert(body.end(), {0xFF, 0xFF, 0xFF, 0xFF});
    }
    return WithLength(body);
  };
  LogCapture capture;
  RunSession(replier, [](InfoTrackingAPI& api) {
    InfoTrackingMsgDirtyAssets dirty;
    ASSERT_TRUE(api.SendMsg(&dirty));
    ASSERT_EQ(dirty.GetAssets().size(), 1);
    for (const char* path : {"huge", "short", "garbage"}) {
      SCOPED_TRACE(path);
      InfoTrackingMsgAskForFileData file(path);
      ASSERT_TRUE(api.SendMsg(&file));
      EXPECT_TRUE(file.GetFileData().empty());
    }
    InfoTrackingMsgPickAsset pick;
    EXPECT_FALSE(api.SendMsg(&pick));
    EXPECT_TRUE(pick.GetPicked().empty());
    EXPECT_EQ(pick.GetReceiveBuffer().Size(), 0u);
  });
  EXPECT_EQ(capture.Errors().size(), 4u);
}

TEST(InfoTrackingTest, TrySendSkipsWhileAnotherExchangeRuns) {
  const auto frames = RunSession(ProjectPathRight, [](InfoTrackingAPI& api) {
    InfoTrackingMsgFocusAsset skipped("busy"), sent("free");
    api.GetSender()->GetLock().Lock();
    std::thread other([&] { EXPECT_FALSE(api.TrySendMsg(&skipped)); });
    other.join();
    api.GetSender()->GetLock().Unlock();
    EXPECT_TRUE(skipped.IsSent());
    EXPECT_TRUE(api.TrySendMsg(&sent));
  });
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1].body[2], 'f');
}

TEST(InfoTrackingTest, DisconnectedSenderSendsNothing) {
  StrongPtr<InfoTrackingSender> sender = new InfoTrackingSocketSender(1);
  sender->SetServerAddress("not an address");
  ASSERT_EQ(InfoTrackingAPI::CreateInstance(sender), 0);
  InfoTrackingAPI& api = *InfoTrackingAPI::GetInstance();
  EXPECT_FALSE(api.IsActive());
  InfoTrackingMsgEndOfSession message;
  const Bytes before(message.GetSendBuffer().Data(), message.GetSendBuffer().Data() + 19);
  EXPECT_FALSE(api.SendMsg(&message));
  EXPECT_FALSE(api.SendMsg(nullptr));
  EXPECT_TRUE(message.IsSent());
  EXPECT_EQ(Bytes(message.GetSendBuffer().Data(), message.GetSendBuffer().Data() + 19), before);
  api.AddTab(1, "still counts");
  EXPECT_EQ(api.GetTabCount(1), 1u);
  InfoTrackingAPI::DestroyInstance();
  EXPECT_EQ(InfoTrackingAPI::GetInstance(), nullptr);
}

TEST(InfoTrackingTest, ReadDataPastTheEndLeavesThePosition) {
  InfoTrackingMsgPickAsset message;
  ASSERT_TRUE(message.GetReceiveBuffer().Write("abc", 3));
  char out[4] = {};
  EXPECT_FALSE(message.ReadData(out, 4));
  EXPECT_EQ(message.GetReceiveBuffer().GetReadPosition(), 0u);
  EXPECT_TRUE(message.ReadData(out, 3));
  EXPECT_STREQ(out, "abc");
}

// The debug menu's "Connect" button connects and shakes hands; once
// connected the entry offers "Disconnect" instead.
TEST(InfoTrackingTest, MenuConnectButtonStartsTheLink) {
  ToolsPeer peer(ProjectPathRight);
  StrongPtr<InfoTrackingSender> sender = MakeSender(peer.Port());
  sender->SetServerAddress("not an address");  // the link starts disconnected

  ImGuiTestContext context;
  ImGuiIO& io = ImGui::GetIO();

  ASSERT_EQ(InfoTrackingAPI::CreateInstance(sender), 0);
  InfoTrackingAPI& api = *InfoTrackingAPI::GetInstance();
  sender->SetServerAddress("127.0.0.1");
  ImVec2 button;
  auto frame = [&] {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::Begin("Menu");
    api.DrawMenuStatus();
    button = ImGui::GetCursorScreenPos();
    api.DrawMenuServerList();
    ImGui::End();
    ImGui::Render();
  };
  EXPECT_FALSE(api.IsActive());
  frame();
  frame();  // a new window is laid out before it takes input
  io.MousePos = ImVec2(button.x + 5, button.y + 5);
  io.MouseDown[0] = true;
  frame();
  io.MouseDown[0] = false;
  frame();
  EXPECT_TRUE(api.IsActive());
  EXPECT_TRUE(api.IsProjectPathRight());
  frame();  // the same place now holds "Disconnect"
  io.MouseDown[0] = true;
  frame();
  io.MouseDown[0] = false;
  frame();
  EXPECT_FALSE(api.IsActive());
  InfoTrackingAPI::DestroyInstance();
  EXPECT_EQ(peer.Finish().size(), 1u);
}

// The link's entries in the debug menu draw whichever link runs when the menu
// is drawn: nothing without one, the live link's widgets with one.
TEST(InfoTrackingTest, MenuEntriesRegisterUnderCoreAndDrawTheRunningLink) {
  ASSERT_EQ(MenuDebug::Create(), 0);
  InfoTrackingAPI::RegisterMenuDebug();
  EXPECT_EQ(MenuDebug::GetCurrentParentValue(), MenuDebug::GetRootValue());
  ASSERT_TRUE(MenuDebug::OpenDirectory("Core"));
  ASSERT_TRUE(MenuDebug::OpenDirectory("InfoTracking"));
  MenuDebug::Value* status = MenuDebug::GetCurrentParentValue()->m_pFirstChild;
  ASSERT_NE(status, nullptr);
  MenuDebug::Value* servers = status->m_pNext;
  ASSERT_NE(servers, nullptr);
  EXPECT_EQ(status->m_sName, "Status");
  EXPECT_EQ(servers->m_sName, "Server list");
  EXPECT_EQ(status->m_eType, uint32_t(MenuDebug::E_TYPE_CUSTOM_GUI));
  EXPECT_EQ(servers->m_eType, uint32_t(MenuDebug::E_TYPE_CUSTOM_GUI));
  EXPECT_EQ(servers->m_pNext, nullptr);
  MenuDebug::CloseDirectory();
  MenuDebug::CloseDirectory();

  ImGuiTestContext context;
  auto draw = [](MenuDebug::Value* entry) {
    reinterpret_cast<MenuDebug::CustomGuiFunction>(entry->m_pData)(entry->m_pUserData);
  };
  ImVec2 start, button, end;
  auto frame = [&] {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::Begin("Menu");
    start = ImGui::GetCursorScreenPos();
    draw(status);
    button = ImGui::GetCursorScreenPos();
    draw(servers);
    end = ImGui::GetCursorScreenPos();
    ImGui::End();
    ImGui::Render();
  };
  frame();
  EXPECT_EQ(start.y, end.y);  // no link: nothing drawn

  ToolsPeer peer(ProjectPathRight);
  StrongPtr<InfoTrackingSender> sender = MakeSender(peer.Port());
  sender->SetServerAddress("not an address");
  ASSERT_EQ(InfoTrackingAPI::CreateInstance(sender), 0);
  sender->SetServerAddress("127.0.0.1");
  frame();
  frame();
  EXPECT_GT(button.y, start.y);  // the live link's status line
  EXPECT_GT(end.y, button.y);    // and its server choice
  InfoTrackingAPI::DestroyInstance();

  InfoTrackingAPI::UnregisterMenuDebug();
  InfoTrackingAPI::UnregisterMenuDebug();
  ASSERT_TRUE(MenuDebug::OpenDirectory("Core"));
  ASSERT_TRUE(MenuDebug::OpenDirectory("InfoTracking"));
  EXPECT_EQ(MenuDebug::GetChildCount(), 0);
  MenuDebug::Destroy();

  // Removing from a menu without the folders adds none.
  ASSERT_EQ(MenuDebug::Create(), 0);
  InfoTrackingAPI::UnregisterMenuDebug();
  EXPECT_FALSE(MenuDebug::DirectoryExists("Core"));
  MenuDebug::Destroy();
}
