#include "engine/devtools/path_plugin_inspector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/devtools/info_tracking.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/filesystem/virtual_file.h"
#include "tests/engine/devtools/tools_peer.h"
#include "tests/engine/filesystem/temp_folder.h"
#include "tests/support/log_capture.h"

using namespace Arvenne::Core;
using namespace Arvenne::Test;

namespace {

constexpr uint16_t c_uiAskForFileType = 12;

// Answers the handshake, then serves `content` for every file request (an
// empty content answers "no bytes").
ToolsPeer::Replier Serve(const Bytes& content) {
  return [content](const Frame& frame) -> Bytes {
    if (frame.type == 0) return WithLength({1});
    Bytes body;
    PutBe32(body, uint32_t(content.size()));
    if (!content.empty()) {
      PutBe32(body, uint32_t(content.size()));
      body.insert(body.end(), content.begin(), content.end());
    }
    return WithLength(body);
  };
}

std::vector<std::string> RequestedPaths(const std::vector<Frame>& frames) {
  std::vector<std::string> paths;
  for (const Frame& frame : frames)
    if (frame.type == c_uiAskForFileType && frame.body.size() > 2)
      paths.emplace_back(reinterpret_cast<const char*>(&frame.body[2]));
  return paths;
}

}  // namespace

TEST(PathPluginInspectorTest, WithoutAnActiveLinkNothingIsHeld) {
  ASSERT_EQ(InfoTrackingAPI::GetInstance(), nullptr);
  StrongPtr<PathPluginInspector> inspector(new PathPluginInspector);
  EXPECT_EQ(inspector->GetStorageDevice(), E_HOST_HDD);
  for (const bool linkExists : {false, true}) {
    if (linkExists) {
      StrongPtr<InfoTrackingSender> sender = new InfoTrackingSocketSender(1);
      sender->SetServerAddress("not an address");
      ASSERT_EQ(InfoTrackingAPI::CreateInstance(sender), 0);
      ASSERT_FALSE(InfoTrackingAPI::GetInstance()->IsActive());
    }
    VirtualFAT fat;
    EXPECT_EQ(inspector->Access(VirtualPath("DATA:/a.bin"), PhysicalPath(), fat), c_iResultNotHeld) << linkExists;
    EXPECT_EQ(fat.m_pPlugin, nullptr);
  }
  InfoTrackingAPI::DestroyInstance();
}

TEST(PathPluginInspectorTest, OnlyDataAssetsAndEngineDrivesAreAsked) {
  struct Case {
    const char* path;
    int expected;
  };
  const Case cases[] = {
      {"COMMON:/a.bin", c_iResultNotHeld}, {"DOC:/a.bin", c_iResultNotHeld}, {"DATA:/a.bin", 0},
      {"ASSETS:/b.bin", 0},                {"ENGINE:/c.bin", 0},
  };
  const auto frames = RunSession(Serve({'x'}), [&](InfoTrackingAPI&) {
    StrongPtr<PathPluginInspector> inspector(new PathPluginInspector);
    for (const Case& c : cases) {
      VirtualFAT fat;
      EXPECT_EQ(inspector->Access(VirtualPath(c.path), PhysicalPath(), fat), c.expected) << c.path;
    }
  });
  EXPECT_EQ(RequestedPaths(frames), (std::vector<std::string>{VirtualPath("DATA:/a.bin").c_str(),
                                                              VirtualPath("ASSETS:/b.bin").c_str(),
                                                              VirtualPath("ENGINE:/c.bin").c_str()}));
}

TEST(PathPluginInspectorTest, ServedFileReadsBackThroughTheController) {
  Bytes content(5000);
  for (size_t i = 0; i < content.size(); ++i) content[i] = uint8_t(i * 7 + (i >> 8));
  content[10] = 0;
  Testing::TempFolder folder;
  ASSERT_EQ(FileSystemController::CreateInstance(), 0);
  FileSystemController* controller = FileSystemController::GetInstance();
  ASSERT_EQ(controller->AddAlias(VirtualPath("DATA:/"), folder.Path()), 0);
  const VirtualPath path("DATA:/Levels/Track.bin");

  const auto frames = RunSession(Serve(content), [&](InfoTrackingAPI&) {
    StrongPtr<PathPluginInspector> inspector(new PathPluginInspector);
    ASSERT_EQ(PathPlugin::Register(StrongPtr<PathPlugin>(inspector.Get())), 0);
    ASSERT_EQ(controller->GetPluginVector().front().Get(), inspector.Get());

    StrongPtr<VirtualFile> file;
    ASSERT_EQ(controller->OpenFile(path, file, OpenFileDesc()), 0);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetFilePath(), path);
    Bytes read(file->GetSize());
    uint32_t got = 0;
    ASSERT_EQ(file->Read(read.data(), uint32_t(read.size()), &got), 0);
    EXPECT_EQ(got, content.size());
    EXPECT_EQ(read, content);

    // A record for another path than the one remembered asks the tools again.
    VirtualFAT other(inspector.Get(), VirtualPath("DATA:/Other.bin"), PhysicalPath(), E_HOST_HDD);
    StrongPtr<VirtualFile> again;
    ASSERT_EQ(inspector->OpenFile(other, again, OpenFileDesc()), 0);
    EXPECT_EQ(again->GetSize(), content.size());
  });
  EXPECT_EQ(FileSystemController::DestroyInstance(), 0);
  // The opening asked once: the file Access received was handed over.
  EXPECT_EQ(RequestedPaths(frames),
            (std::vector<std::string>{path.c_str(), VirtualPath("DATA:/Other.bin").c_str()}));
}

TEST(PathPluginInspectorTest, EmptyReplyIsNotHeld) {
  RunSession(Serve({}), [&](InfoTrackingAPI&) {
    StrongPtr<PathPluginInspector> inspector(new PathPluginInspector);
    VirtualFAT fat;
    EXPECT_EQ(inspector->Access(VirtualPath("DATA:/missing.bin"), PhysicalPath(), fat), c_iResultNotHeld);
    StrongPtr<VirtualFile> file;
    EXPECT_EQ(inspector->OpenFile(VirtualFAT(inspector.Get(), VirtualPath("DATA:/missing.bin"), PhysicalPath(),
                                             E_HOST_HDD),
                                  file, OpenFileDesc()),
              c_iResultNotHeld);
    EXPECT_FALSE(file);
  });
}
