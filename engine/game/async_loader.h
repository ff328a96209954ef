// The asynchronous loader: asset batches read in the background and handed
// to the resource managers.
//
// A batch is a list of asset files, read from a batch list file (".QACLOG")
// or given as an explicit list. The main thread keeps a fixed table of batch
// records, a queue of pending batches and a small step machine (Update, once
// per frame); two threads do the work:
//
// - "AsyncLoader" reads the list, mounts the batch's packages and copies the
//   files that are not loaded yet into one of two stream buffers, whole or,
//   for the big kinds, chunk by chunk;
// - "AsyncDispatcher" turns every file of a full buffer into what the engine
//   keeps of it: a resource built by the kind's loader, a memory file kept in
//   the file system's cache, a level or a navigation mesh. With the setting
//   "Engine.AsyncLoader.DispatchOnMainThread" on at Startup there is no such
//   thread and Update dispatches.
//
// Reading the next buffer overlaps dispatching the previous one. Before a
// step reads anything, the main thread marks the files some manager or the
// cache already holds, so shared assets are read once; after it, the main
// thread files the new resources with their managers and the batch record
// keeps a strong reference to each until the batch is released.
//
// The class is static: the engine starts it with the core managers and stops
// it with them. All public operations run on the main thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/condition.h"
#include "engine/core/intrusive.h"
#include "engine/core/mutex.h"
#include "engine/core/semaphore.h"
#include "engine/core/string.h"
#include "engine/filesystem/memory_file.h"
#include "engine/filesystem/path.h"
#include "engine/resource/qac_log_assets.h"
#include "engine/resource/resource_loader.h"
#include "engine/resource/resource_manager.h"
#include "engine/resource/riff.h"

namespace Arvenne::Core {
class LuaScript;
class Thread;
class VirtualFile;
}  // namespace Arvenne::Core

namespace Arvenne::Game {

using Core::IResourceLoader;
using Core::IResourceManager;
using Core::IResourcePtrHolder;
using Core::MemoryFile;
using Core::StrongPtr;
using Core::VirtualPath;

constexpr uint32_t INVALID_QACLOG_ID = 0xFFFFFFFFu;
constexpr uint16_t INVALID_QACLOG_INDEX = 0xFFFF;
constexpr uint16_t INVALID_QACLOG_REQUEST = 0xFFFF;

// One caller's request of a batch: the record index in the low 16 bits, the
// request number in the high 16 bits.
class QacLogID {
 public:
  constexpr QacLogID() = default;
  constexpr QacLogID(uint32_t value) : m_uiValue(value) {}  // NOLINT: identifiers travel as their value

  static constexpr QacLogID Create(uint16_t index, uint16_t request) {
    return index == INVALID_QACLOG_INDEX || request == INVALID_QACLOG_REQUEST
               ? QacLogID()
               : QacLogID(uint32_t(request) << 16 | index);
  }
  constexpr uint16_t GetQacLogIndex() const { return IsValid() ? uint16_t(m_uiValue & 0xFFFF) : INVALID_QACLOG_INDEX; }
  constexpr uint16_t GetQacLogRequest() const { return IsValid() ? uint16_t(m_uiValue >> 16) : INVALID_QACLOG_REQUEST; }
  constexpr bool IsValid() const { return m_uiValue != INVALID_QACLOG_ID; }
  constexpr uint32_t GetValue() const { return m_uiValue; }
  constexpr bool operator==(const QacLogID& other) const { return m_uiValue == other.m_uiValue; }
  constexpr bool operator!=(const QacLogID& other) const { return m_uiValue != other.m_uiValue; }

 private:
  uint32_t m_uiValue = INVALID_QACLOG_ID;
};

// How a batch is loaded.
enum AsyncLoaderFlags : uint32_t {
  E_ASYNCLOADER_NONE = 0,
  E_ASYNCLOADER_HIGH_RES_LIST = 1,   // read the list's "_HIGH_RES" variant instead
  E_ASYNCLOADER_HIGH_RES_QKG = 2,    // also mount the batch's high-resolution packages
  E_ASYNCLOADER_RELOAD = 4,          // share nothing: own record, every file read and filed again
  E_ASYNCLOADER_LOAD_FLAG_8 = 8,     // loaders receive load flag 8
  E_ASYNCLOADER_LOAD_FLAG_16 = 16,   // loaders receive load flag 16 (unless 8 is set); else 1
};
constexpr AsyncLoaderFlags operator|(AsyncLoaderFlags a, AsyncLoaderFlags b) {
  return AsyncLoaderFlags(uint32_t(a) | uint32_t(b));
}

using QacLogResources = Array<StrongPtr<IResourcePtrHolder>>;
using QacLogMemoryFiles = Array<StrongPtr<MemoryFile>>;
// Called when a batch is loaded: its name, its resources, a copy of its
// memory files the callee owns, the caller's user data.
using QacLogCallback = void (*)(const VirtualPath& name, const QacLogResources& resources,
                                QacLogMemoryFiles memoryFiles, void* userData);

// One record of the batch table.
struct QacLogInfos {
  enum State : int {
    FREE = 0,     // belongs to no batch
    PENDING = 1,  // queued, not started
    LOADING = 2,
    LOADED = 3,   // resources filed, callbacks called
    FAILED = 4,   // a step failed or was aborted; callbacks are not called
  };

  struct CallbackEntry {
    QacLogCallback pFunction = nullptr;
    void* pUserData = nullptr;
    uint16_t uiRequest = 0;
  };

  VirtualPath oName;
  Array<VirtualPath> aFiles;
  Array<VirtualPath> aDependencyFiles;
  Array<CallbackEntry> aCallbacks;
  State eState = FREE;
  AsyncLoaderFlags eFlags = E_ASYNCLOADER_NONE;
  int iRequestCount = 0;
  QacLogResources aResources;
  QacLogMemoryFiles aMemoryFiles;
  // Changes whenever the record is freed, so work started for one batch can
  // tell when the record went to another.
  uint32_t uiGeneration = 0;
};

// The kinds of asset file, in the order of the file-type table's type
// indices. 0xFF is a file whose extension the table does not list.
enum AsyncFileType : uint8_t {
  E_FILETYPE_LUA = 0,
  E_FILETYPE_TEXT,
  E_FILETYPE_LOCA,
  E_FILETYPE_XML,
  E_FILETYPE_BINDATA,
  E_FILETYPE_LEVEL,
  E_FILETYPE_TEXTURE,
  E_FILETYPE_EFFECTS,
  E_FILETYPE_MATERIAL,
  E_FILETYPE_SKINSET,
  E_FILETYPE_QMC,
  E_FILETYPE_Q3D,
  E_FILETYPE_ANIM,
  E_FILETYPE_PARTICLE,
  E_FILETYPE_QSI,
  E_FILETYPE_SOUND,
  E_FILETYPE_FONT,
  E_FILETYPE_AUTOMATE,
  E_FILETYPE_ANIMATOR,
  E_FILETYPE_QST,
  E_FILETYPE_ROAD,
  E_FILETYPE_RUNMESH,
  E_FILETYPE_NAVMESH,
  E_FILETYPE_FLASH,
  E_FILETYPE_SPLINES,
  E_FILETYPE_GISTYPE,
  E_FILETYPE_COUNT,  // 26
  E_FILETYPE_UNLISTED = 0xFF,
};

// The extensions of the file-type table in its row order, the order in which
// a batch loads its kinds of file.
Array<String> GetFileTypesInOrder();
// The row's reorder mark: files of the extension are loaded sorted by path.
// False for an empty or unlisted extension.
bool CanFileTypeBeReordered(const String& extension);
// The type of an extension (with its dot, compared byte for byte).
AsyncFileType GetFileTypeOfExtension(const String& extension);
// The text from the last dot of the path to its end; empty without a dot.
String GetFileExtensionOfPath(const String& path);
// Plain files become cached memory files; a few kinds may be read by chunks.
bool IsPlainFileType(int type);
bool IsChunkableFileType(int type);
bool IsLoaderFileType(int type);

// The two stream buffers: entries written back to back by the loader thread
// and read back in the same order by the dispatcher. An entry is, in the
// machine's byte order and without gaps:
//   data type 4 | name length 4 | name | file type 1 | chunk code 4 |
//   chunk type 4 | data size 4 | data
// so it takes 21 bytes plus its name and data.
struct AsyncStreamBuffer {
  static constexpr uint32_t c_uiEntryHeaderSize = 21;

  // Where one entry's fields lie once read back.
  struct Entry {
    int32_t iDataType = 0;
    const char* pName = nullptr;
    uint32_t uiNameLength = 0;
    uint8_t uiFileType = E_FILETYPE_UNLISTED;
    uint32_t uiChunkCode = 0;
    int32_t iChunkType = 0;
    uint32_t uiDataSize = 0;
    uint8_t* pData = nullptr;
  };

  int32_t iEntryCount = 0;
  uint8_t* pData = nullptr;
  int32_t iCapacity = 0;
  int32_t iCursor = 0;

  static uint64_t GetEntrySize(uint64_t nameLength, uint64_t dataSize) {
    return c_uiEntryHeaderSize + nameLength + dataSize;
  }
  // Strictly: an entry filling the buffer to its last byte does not fit.
  bool Fits(uint64_t nameLength, uint64_t dataSize) const {
    return uint64_t(iCursor) + GetEntrySize(nameLength, dataSize) < uint64_t(iCapacity);
  }
  bool FitsEmpty(uint64_t nameLength, uint64_t dataSize) const {
    return GetEntrySize(nameLength, dataSize) < uint64_t(iCapacity);
  }
  void Reset() {
    iEntryCount = 0;
    iCursor = 0;
  }
  // Writes an entry's header and name, keeps room for its data, counts it
  // and returns where the data goes; null, with nothing written, when it
  // does not fit.
  uint8_t* WriteEntry(int32_t dataType, const char* name, uint32_t nameLength, uint8_t fileType, uint32_t chunkCode,
                      int32_t chunkType, uint32_t dataSize);
  // Reads the entry at the cursor and moves past it; false when what is
  // left cannot hold it.
  bool ReadEntry(Entry& entry);
};

class AsyncLoader {
 public:
  // Loader configuration, filled from the settings table
  // "Engine.AsyncLoader" before Startup.
  struct Desc {
    uint32_t uiBufferSize = 0x200000;
    int32_t iQacLogCount = 128;
    float fMaxDispatchTimeMS = 6.0f;

    // Reads "BufferSize", "MaxDispatchTimeMS" and "MaxQaclogCountInEditor"
    // or "MaxQaclogCountInGame" from the platform's sub-table of the table
    // (the virtual run-time platform's, else its family's, else the table's
    // own keys) on the global script host. A missing or unusable key takes
    // its default (5 MiB, 6 ms, 1024 in an editor and 128 in the game);
    // without the table the description keeps its values.
    void ReadEngineSettings(bool inEditor);
    void ReadEngineSettings(Core::LuaScript& script, bool inEditor);
  };

  enum State : int32_t {
    E_STATE_STOPPED = 0,
    E_STATE_IDLE = 1,
    E_STATE_LOADING = 2,    // the loader thread runs a load step
    E_STATE_STEP_DONE = 3,  // the main thread takes over in Update
  };
  enum Step : int32_t { E_STEP_NONE = 0, E_STEP_MAIN_LIST = 1, E_STEP_LOCALE_LIST = 2 };
  enum E_ASYNCSTREAM_DATA_TYPES : int32_t {
    E_ASYNCSTREAM_FILE = 0,
    E_ASYNCSTREAM_CHUNK_BEGIN = 1,
    E_ASYNCSTREAM_CHUNK_END = 2,
  };

  // What a kind of asset is loaded with: its loader, made once by the
  // loader itself, and its manager, owned by its subsystem.
  using LoaderCreator = IResourceLoader* (*)();
  using ManagerGetter = IResourceManager* (*)();
  // Receivers of the files that are neither resources nor plain files.
  using LevelReceiver = int (*)(StrongPtr<Core::VirtualFile>& file);
  using NavMeshReceiver = int (*)(Core::VirtualFile* file, const VirtualPath& path);
  // The package a batch's files come from (the installation's view).
  using QkgNameProvider = String (*)(const VirtualPath& batch);

  AsyncLoader() = delete;

  // 0; 0x10000 when already started, when a buffer cannot be allocated, a
  // mutex made or a thread started; or the error of a condition.
  static int Startup(const Desc& desc);
  static void Shutdown();
  // Once per frame, on the main thread.
  static void Update();
  // Blocks the main thread until Update has work (a step to filter, to
  // dispatch or to finish, or a batch to start), at most `timeoutMs`. True
  // when there is work.
  static bool WaitForWork(uint32_t timeoutMs);

  static QacLogID LoadQacLog(const VirtualPath& list, AsyncLoaderFlags flags, QacLogCallback callback,
                             void* userData, const Array<QacLogID>* dependencies);
  static QacLogID LoadQacLog(const Array<VirtualPath>& files, AsyncLoaderFlags flags, QacLogCallback callback,
                             void* userData, const Array<QacLogID>* dependencies);
  // The caller's identifier becomes invalid.
  static void ReleaseQacLog(QacLogID& id);
  static bool ReleaseResourceRef(QacLogID id, const String& name);

  static QacLogInfos::State GetQacLogState(QacLogID id);
  static float GetQacLogProgression(QacLogID id);
  static const VirtualPath& GetQacLogName(QacLogID id);
  static bool HasQaclogFinished(QacLogID id);
  static bool HasAnyLoadingQacLog();
  static bool HasAnyLoadingOrPendingQacLog();
  static int GetQacLogCount() { return s_oQacLogInfos.size(); }
  static float GetMaxDispatchTimeMS() { return s_fMaxDispatchTimeMS; }
  static bool IsStarted() { return s_eState.load() != E_STATE_STOPPED; }

  // Refreshes the manager of every registered kind and makes the loaders
  // not made yet.
  static void UpdateResourceManagerArray();

  // Start-up registration of a kind with a loader (textures, materials ...);
  // the loader reads the other kinds' files and drops them. False for a kind
  // that has no loader.
  static bool RegisterResourceType(int type, LoaderCreator creator, ManagerGetter manager);
  static void SetLevelReceiver(LevelReceiver receiver) { s_pLevelReceiver = receiver; }
  static void SetNavMeshReceiver(NavMeshReceiver receiver) { s_pNavMeshReceiver = receiver; }
  static void SetQkgNameProvider(QkgNameProvider provider) { s_pQkgNameProvider = provider; }

  // ---- Batch lists, exposed for their tools and tests ----------------------------
  // The list's lines as paths; line ends ("\n", one "\r" before it) dropped.
  static int ParseFileList(Core::VirtualFile& file, Array<VirtualPath>& out);
  // Duplicates out, empty and invalid paths out, files grouped by the file
  // table's order of types, reordered kinds sorted by path.
  static void PrepareFileList(Array<VirtualPath>& files);
  // The locale list of a list path for a language name.
  static VirtualPath GetLocaleListPath(const VirtualPath& list, const char* language);
  static VirtualPath GetHighResListPath(const VirtualPath& list);
  // "/QACLOG/" becomes "/QKG/" and ".QACLOG" becomes "/".
  static VirtualPath GetCustomPackageFolder(const VirtualPath& list);

 private:
  struct LoadingContext {
    VirtualPath oName;
    Array<VirtualPath> aFiles;
    AsyncLoaderFlags eFlags = E_ASYNCLOADER_NONE;
    uint32_t uiDispatchedCount = 0;
    StrongPtr<Core::QacLogAssets> xAssets;
    Step eStep = E_STEP_NONE;
    String sLanguage;  // the application's language when the step began
    // The chunked file being dispatched: its name, depth and whether its
    // load failed.
    String sChunkFile;
    int iChunkDepth = 0;
    bool bChunkFileFailed = false;
  };

  struct ResourceType {
    LoaderCreator pCreator = nullptr;
    ManagerGetter pManager = nullptr;
  };
  static ResourceType* GetResourceTypes();

  // ---- loader thread
  static void TL_Main(void*);
  static int TL_LoadAssets();
  static int TL_OpenAndParseFileList(Array<VirtualPath>& files, Array<VirtualPath>& packages, VirtualPath& list,
                                     LoadingContext& context);
  static int TL_ReadFiles(const Array<VirtualPath>& files, LoadingContext& context);
  static int TL_MountPackages(const Array<VirtualPath>& found, const char* message, Array<VirtualPath>& packages);
  static int TL_UnmountPackages(Array<VirtualPath>& packages);
  static int TL_CopyFile(const VirtualPath& path, LoadingContext& context);
  static int TL_LoadAssetData(StrongPtr<Core::VirtualFile>& file, const String& name, uint8_t fileType,
                              int32_t dataType, uint32_t dataSize, uint32_t chunkCode, int32_t chunkType,
                              LoadingContext& context);
  static int TL_LoadAssetDataChunk(StrongPtr<Core::VirtualFile>& file, const String& name, uint8_t fileType,
                                   LoadingContext& context);
  static int TL_LoadAssetDataFile(StrongPtr<Core::VirtualFile>& file, const String& name, uint8_t fileType,
                                  uint32_t dataSize, LoadingContext& context);
  static int TL_SignalDispatch(LoadingContext& context);
  static int TL_WaitDispatch();
  // Drops the step's context from the dispatcher when a failed step leaves
  // it there.
  static void TL_ForgetContext(LoadingContext& context);
  static bool TL_ShouldStop() { return s_bQuitThreads.load() || s_bAbortLoading.load(); }

  // ---- dispatcher
  static void TD_Main(void*);
  static void TD_DispatchAssets();
  static void TD_DispatchEntry(const AsyncStreamBuffer::Entry& entry, LoadingContext& context, uint32_t loadFlags);

  // ---- main thread
  static int FilterLoadedAssets(const QacLogInfos* infos);
  static int AddLoadedResourcesToManagers(QacLogInfos& infos);
  static void CreateResourceLoaderArray();
  static void DestroyResourceLoaderArray();
  static void AbortResourceLoading();
  static uint16_t GetFreeQacLogIndex();
  static uint16_t GetNextPendingQacLogID();
  static uint16_t TryFindQacLog(const VirtualPath& name, AsyncLoaderFlags flags);
  static void AddQacLogDependencies(uint16_t index, const Array<QacLogID>* dependencies);
  static void StartNextQacLog();
  static void NextStep();
  static void LoadQacLogStep();
  static void LoadQacLogEnd();
  static void FinishQacLog(uint16_t index);
  static void ReleaseQacLog(uint16_t index);
  static void SignalMainThread() { s_oMainThreadWork.Post(); }
  static bool HasWorkForMainThread();
  static QacLogInfos* GetRecord(QacLogID id);
  static QacLogInfos* GetCurrentQacLogInfos();
  static State GetAsyncLoaderState() { return State(s_eState.load()); }
  static Step GetStep() { return s_eStep; }
  static void FreeBuffers();

  static uint32_t s_iBufferSize;
  static float s_fMaxDispatchTimeMS;
  static Array<QacLogInfos> s_oQacLogInfos;
  static Array<uint16_t> s_oQacLogQueue;
  static uint16_t s_iQacLogIndex;
  static std::atomic<int32_t> s_eState;
  static Step s_eStep;
  static std::atomic<bool> s_bHasLocaleQacLog;
  static std::atomic<bool> s_bQuitThreads;
  static std::atomic<bool> s_bAbortLoading;
  static std::atomic<float> s_fProgress;
  static Core::Mutex s_oMutex;
  static Core::Condition s_oCondition;
  static Core::Mutex s_oFileFilterMutex;
  static Core::Condition s_oFileFilterCondition;
  static bool s_bIsWaitingForFiltering;
  static StrongPtr<Core::QacLogAssets> s_xSharedQacLogAssets;
  // Read by the main thread for each step: the loader thread never touches
  // the system information.
  static String s_sAppLanguage;
  static Core::Mutex s_oDispatcherMutex;
  static Core::Condition s_oDispatcherCondition;
  static LoadingContext* s_pDispatchingContext;
  static AsyncStreamBuffer s_oStreamDoubleBuffer[2];
  static AsyncStreamBuffer* s_pLoadBuffer;
  static AsyncStreamBuffer* s_pDispatchBuffer;
  static Core::RIFF s_oRIFFReader;
  static IResourceLoader* s_pResourceLoader[E_FILETYPE_COUNT];
  static IResourceManager* s_pResourceManager[E_FILETYPE_COUNT];
  static Core::Thread* s_pThreadLoader;
  static Core::Thread* s_pThreadDispatcher;
  // Fixed at Startup: whether Update dispatches (no dispatcher thread).
  static bool s_bDispatchOnMainThread;
  static Core::Semaphore s_oMainThreadWork;
  static LevelReceiver s_pLevelReceiver;
  static NavMeshReceiver s_pNavMeshReceiver;
  static QkgNameProvider s_pQkgNameProvider;
};

}  // namespace Arvenne::Game
