// What the asynchronous loader tests share: a started file system controller
// with DATA:/ on a fresh folder, a text resource kind with its loader and
// manager registered for textures and materials, a log of what the loaders
// were handed (from whichever thread), and helpers that start the loader and
// run batches to their end.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/cvar/cvar.h"
#include "engine/cvar/cvar_manager.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/game/async_loader.h"
#include "engine/resource/generic_resource_manager.h"
#include "tests/engine/filesystem/temp_folder.h"
#include "tests/support/log_capture.h"

namespace Arvenne::GameTest {

using namespace Arvenne::Game;
using Core::FileSystemController;
using Core::StrongPtr;
using Core::VirtualPath;

// A resource holding the text of its file, or the chunk events it was built
// from.
class TextResource : public Core::Resource {
 public:
  explicit TextResource(std::string text) : m_sText(std::move(text)) {}
  std::string m_sText;
};

// What the loaders saw, in order.
struct LoaderRecord {
  std::mutex oMutex;
  std::vector<std::string> aLoads;  // names of whole files built
  std::vector<uint32_t> aFlags;
  std::vector<std::string> aChunkFiles;  // names of files completed from chunks
  std::vector<float> aProgress;          // the batch's progression at each load (main-thread dispatch)
  QacLogID oWatched;                     // whose progression aProgress follows
  int iAborts = 0;
  int iDelayMs = 0;
  std::vector<std::thread::id> aThreads;

  void Reset() {
    std::lock_guard<std::mutex> lock(oMutex);
    aLoads.clear();
    aFlags.clear();
    aChunkFiles.clear();
    aProgress.clear();
    oWatched = QacLogID();
    iAborts = 0;
    iDelayMs = 0;
    aThreads.clear();
  }
  std::vector<std::string> Loads() {
    std::lock_guard<std::mutex> lock(oMutex);
    return aLoads;
  }
};

inline LoaderRecord& Record() {
  static LoaderRecord s_oRecord;
  return s_oRecord;
}

// Builds a TextResource from a whole file; a file starting with "BAD" is
// corrupt. Chunked files become the list of their chunk events:
// "<code>:<type>:<depth>:<size>" for a begin, "/<code>:<depth>" for an end.
class TextLoader : public Core::IResourceLoader {
 public:
  StrongPtr<Core::Resource> CreateResource(StrongPtr<Core::VirtualFile>& file, const String& id,
                                           Core::ResourceLoadFlags flags) override {
    LoaderRecord& record = Record();
    if (record.iDelayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(record.iDelayMs));
    std::string text(file->GetSize(), '\0');
    uint32_t got = 0;
    file->Read(text.data(), uint32_t(text.size()), &got);
    std::lock_guard<std::mutex> lock(record.oMutex);
    record.aLoads.push_back(id.c_str());
    record.aFlags.push_back(flags);
    record.aThreads.push_back(std::this_thread::get_id());
    if (record.oWatched.IsValid()) record.aProgress.push_back(AsyncLoader::GetQacLogProgression(record.oWatched));
    if (text.rfind("BAD", 0) == 0) return nullptr;
    return StrongPtr<Core::Resource>(new TextResource(text));
  }

  int CreateResourceFromChunk(StrongPtr<Core::Resource>& resource, const String& id,
                              const Core::ResourceChunkParams& params, Core::ResourceLoadFlags) override {
    const std::string code = params.oCode.ToString().c_str();
    if (params.bEnd) {
      m_sEvents += "/" + code + ":" + std::to_string(params.iDepth) + " ";
    } else {
      std::string data(params.pFile->GetSize(), '\0');
      uint32_t got = 0;
      params.pFile->Read(data.data(), uint32_t(data.size()), &got);
      m_sEvents += code + ":" + std::to_string(int(params.eType)) + ":" + std::to_string(params.iDepth) + ":" +
                   std::to_string(data.size()) + " ";
    }
    if (params.bEnd && params.iDepth == 1) {
      resource = new TextResource(std::exchange(m_sEvents, std::string()));
      std::lock_guard<std::mutex> lock(Record().oMutex);
      Record().aChunkFiles.push_back(id.c_str());
    }
    return 0;
  }

  int AbortLoad() override {
    m_sEvents.clear();
    {
      std::lock_guard<std::mutex> lock(Record().oMutex);
      ++Record().iAborts;
    }
    return IResourceLoader::AbortLoad();
  }

 private:
  std::string m_sEvents;
};

class TextManager : public Core::GenericResourceManager<TextResource> {
 public:
  TextManager() { SetIsOnStack(); }
  bool m_bHasDefault = false;
  std::vector<uint32_t> m_aAddFlags;

  int AddLoadedResource(HolderPtr& holder, const String& path, Core::ResourceLoadFlags flags) override {
    m_aAddFlags.push_back(flags);
    return GenericResourceManager::AddLoadedResource(holder, path, flags);
  }
  const TextResource* Find(const char* path) {
    TypedHolderPtr holder;
    return GetResource(holder, String(path)) == 0 ? holder->Get() : nullptr;
  }

 protected:
  Core::IResourceLoader* CreateResourceLoader() override { return new TextLoader(); }
  int CreateDefaultResource() override {
    if (m_bHasDefault) SetDefaultResource(StrongPtr<TextResource>(new TextResource("default")), String("DEFAULT"));
    return 0;
  }
};

inline TextManager*& TextureManager() {
  static TextManager* s_pManager = nullptr;
  return s_pManager;
}
inline TextManager*& MaterialManager() {
  static TextManager* s_pManager = nullptr;
  return s_pManager;
}

// Everything a callback was given.
struct CallbackCall {
  std::string sName;
  std::vector<std::string> aResources;
  std::vector<std::string> aMemoryFiles;
};
struct CallbackLog {
  std::vector<CallbackCall> aCalls;
  static void Callback(const VirtualPath& name, const QacLogResources& resources, QacLogMemoryFiles memoryFiles,
                       void* userData) {
    CallbackCall call;
    call.sName = name.c_str();
    for (const auto& holder : resources) call.aResources.push_back(holder->GetName().c_str());
    for (const auto& file : memoryFiles) call.aMemoryFiles.push_back(file->GetFilePath().c_str());
    static_cast<CallbackLog*>(userData)->aCalls.push_back(call);
  }
};

inline Array<VirtualPath> Paths(std::initializer_list<const char*> texts) {
  Array<VirtualPath> paths;
  for (const char* text : texts) paths.push_back(VirtualPath(text));
  return paths;
}

class AsyncLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Record().Reset();
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    m_sPreviousDirectory = cwd;
    ASSERT_EQ(chdir(m_oFolder.Host().c_str()), 0);
    ASSERT_EQ(FileSystemController::CreateInstance(), 0);
    m_pController = FileSystemController::GetInstance();
    std::filesystem::create_directories(m_oFolder.Host("DATA"));
    ASSERT_EQ(m_pController->Mount(m_oFolder.Path("DATA"), Core::E_DEFAULT), 0);
    ASSERT_EQ(m_pController->AddAlias(VirtualPath("DATA:/"), m_oFolder.Path("DATA")), 0);

    ASSERT_EQ(m_oTextures.Create(), 0);
    ASSERT_EQ(m_oMaterials.Create(), 0);
    TextureManager() = &m_oTextures;
    MaterialManager() = &m_oMaterials;
    AsyncLoader::RegisterResourceType(
        E_FILETYPE_TEXTURE, []() -> Core::IResourceLoader* { return new TextLoader(); },
        []() -> Core::IResourceManager* { return TextureManager(); });
    AsyncLoader::RegisterResourceType(
        E_FILETYPE_MATERIAL, []() -> Core::IResourceLoader* { return new TextLoader(); },
        []() -> Core::IResourceManager* { return MaterialManager(); });
  }

  void TearDown() override {
    AsyncLoader::Shutdown();
    m_oTextures.Destroy();
    m_oMaterials.Destroy();
    TextureManager() = nullptr;
    MaterialManager() = nullptr;
    if (m_pDispatchOnMainThread != nullptr) *m_pDispatchOnMainThread = false;
    m_pDispatchOnMainThread = nullptr;
    m_xOwnDispatchOnMainThread.reset();
    EXPECT_EQ(FileSystemController::DestroyInstance(), 0);
    EXPECT_EQ(chdir(m_sPreviousDirectory.c_str()), 0);
  }

  // Starts the loader; with `onMainThread` Update dispatches.
  void Start(uint32_t bufferSize = 0x200000, bool onMainThread = false, int32_t count = 128) {
    if (onMainThread) {
      // The setting is registered at start-up where the registrations are
      // linked; a test program without them makes its own.
      m_pDispatchOnMainThread = dynamic_cast<Core::CVar<bool>*>(
          Core::CVarManager::FindCVar("Engine.AsyncLoader.DispatchOnMainThread"));
      if (m_pDispatchOnMainThread == nullptr) {
        m_xOwnDispatchOnMainThread = std::make_unique<Core::CVar<bool>>(
            "DispatchOnMainThread", "Engine.AsyncLoader", Core::E_CVAR_FLAG_SETTING, false);
        m_pDispatchOnMainThread = m_xOwnDispatchOnMainThread.get();
      }
      *m_pDispatchOnMainThread = true;
    }
    AsyncLoader::Desc desc;
    desc.uiBufferSize = bufferSize;
    desc.iQacLogCount = count;
    ASSERT_EQ(AsyncLoader::Startup(desc), 0);
  }

  // Writes a file of DATA:/ ("DATA:/A/B.QTX" lands in DATA/A/B.QTX).
  void Put(const std::string& path, const std::string& content) const {
    m_oFolder.Put("DATA/" + path.substr(6), content);
  }
  void Put(const std::string& path, const std::vector<uint8_t>& content) const {
    m_oFolder.Put("DATA/" + path.substr(6), content);
  }

  // Runs frames until the batch has finished (or five seconds went by).
  QacLogInfos::State Run(QacLogID id) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!AsyncLoader::HasQaclogFinished(id) && std::chrono::steady_clock::now() < end) {
      AsyncLoader::WaitForWork(50);
      AsyncLoader::Update();
    }
    return AsyncLoader::GetQacLogState(id);
  }
  // Runs frames until no batch is pending or loading.
  void RunAll() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (AsyncLoader::HasAnyLoadingOrPendingQacLog() && std::chrono::steady_clock::now() < end) {
      AsyncLoader::WaitForWork(50);
      AsyncLoader::Update();
    }
  }

  Core::Testing::TempFolder m_oFolder;
  FileSystemController* m_pController = nullptr;
  TextManager m_oTextures;
  TextManager m_oMaterials;
  Core::CVar<bool>* m_pDispatchOnMainThread = nullptr;
  std::unique_ptr<Core::CVar<bool>> m_xOwnDispatchOnMainThread;
  std::string m_sPreviousDirectory;
};

}  // namespace Arvenne::GameTest
