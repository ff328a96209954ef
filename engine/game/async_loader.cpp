// The batch table, the main thread's step machine, the two threads' lives
// and the loader's settings. Reading is in async_loader_files.cpp, dispatch
// and the managers in async_loader_dispatch.cpp.
#include "engine/game/async_loader.h"

#include <cmath>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/string_functions.h"
#include "engine/core/thread.h"
#include "engine/core/thread_config.h"
#include "engine/cvar/cvar.h"
#include "engine/cvar/cvar_manager.h"
#include "engine/lua/lua_script.h"
#include "engine/memory/memory.h"
#include "engine/reflection/runtime_platform.h"
#include "engine/system/system_info.h"

namespace Arvenne::Game {

using Core::Lock;

uint32_t AsyncLoader::s_iBufferSize = 0xFFFFFFFFu;
float AsyncLoader::s_fMaxDispatchTimeMS = 6.0f;
Array<QacLogInfos> AsyncLoader::s_oQacLogInfos;
Array<uint16_t> AsyncLoader::s_oQacLogQueue;
uint16_t AsyncLoader::s_iQacLogIndex = INVALID_QACLOG_INDEX;
std::atomic<int32_t> AsyncLoader::s_eState{AsyncLoader::E_STATE_STOPPED};
AsyncLoader::Step AsyncLoader::s_eStep = AsyncLoader::E_STEP_NONE;
std::atomic<bool> AsyncLoader::s_bHasLocaleQacLog{false};
std::atomic<bool> AsyncLoader::s_bQuitThreads{false};
std::atomic<bool> AsyncLoader::s_bAbortLoading{false};
std::atomic<float> AsyncLoader::s_fProgress{0.0f};
Core::Mutex AsyncLoader::s_oMutex;
Core::Condition AsyncLoader::s_oCondition;
Core::Mutex AsyncLoader::s_oFileFilterMutex;
Core::Condition AsyncLoader::s_oFileFilterCondition;
bool AsyncLoader::s_bIsWaitingForFiltering = false;
StrongPtr<Core::QacLogAssets> AsyncLoader::s_xSharedQacLogAssets;
String AsyncLoader::s_sAppLanguage;
Core::Mutex AsyncLoader::s_oDispatcherMutex;
Core::Condition AsyncLoader::s_oDispatcherCondition;
AsyncLoader::LoadingContext* AsyncLoader::s_pDispatchingContext = nullptr;
AsyncStreamBuffer AsyncLoader::s_oStreamDoubleBuffer[2];
AsyncStreamBuffer* AsyncLoader::s_pLoadBuffer = &AsyncLoader::s_oStreamDoubleBuffer[0];
AsyncStreamBuffer* AsyncLoader::s_pDispatchBuffer = &AsyncLoader::s_oStreamDoubleBuffer[1];
Core::RIFF AsyncLoader::s_oRIFFReader;
IResourceLoader* AsyncLoader::s_pResourceLoader[E_FILETYPE_COUNT] = {};
IResourceManager* AsyncLoader::s_pResourceManager[E_FILETYPE_COUNT] = {};
Core::Thread* AsyncLoader::s_pThreadLoader = nullptr;
Core::Thread* AsyncLoader::s_pThreadDispatcher = nullptr;
bool AsyncLoader::s_bDispatchOnMainThread = false;
Core::Semaphore AsyncLoader::s_oMainThreadWork;
AsyncLoader::LevelReceiver AsyncLoader::s_pLevelReceiver = nullptr;
AsyncLoader::NavMeshReceiver AsyncLoader::s_pNavMeshReceiver = nullptr;
AsyncLoader::QkgNameProvider AsyncLoader::s_pQkgNameProvider = nullptr;

namespace {

constexpr const char* c_sRuntimeQacLogName = "Data:/RUNTIME_QACLOG";
constexpr const char* c_sDispatchOnMainThreadPath = "Engine.AsyncLoader.DispatchOnMainThread";
constexpr uint32_t c_uiSettingsBufferSize = 0x500000;
constexpr int32_t c_iSettingsCountInEditor = 1024;
constexpr int32_t c_iSettingsCountInGame = 128;
// Record indices are 16-bit and 0xFFFF names no record.
constexpr int32_t c_iMaxQacLogCount = INVALID_QACLOG_INDEX;
// Buffer positions are signed 32-bit.
constexpr uint32_t c_uiMaxBufferSize = 0x7FFFFFFF;

bool ReadDispatchOnMainThread() {
  auto* variable = dynamic_cast<Core::CVar<bool>*>(Core::CVarManager::FindCVar(c_sDispatchOnMainThreadPath));
  return variable != nullptr && variable->Get();
}

// A copy of the callback's arguments, so that a callback which releases or
// re-requests batches never sees the record change under it.
void CallCallback(const QacLogInfos::CallbackEntry& entry, const QacLogInfos& infos) {
  const VirtualPath name = infos.oName;
  const QacLogResources resources = infos.aResources;
  entry.pFunction(name, resources, infos.aMemoryFiles, entry.pUserData);
}

}  // namespace

// ---- Settings ------------------------------------------------------------------------------

void AsyncLoader::Desc::ReadEngineSettings(bool inEditor) {
  if (Core::LuaScript* script = Core::LuaScript::GetInstance()) ReadEngineSettings(*script, inEditor);
}

void AsyncLoader::Desc::ReadEngineSettings(Core::LuaScript& script, bool inEditor) {
  constexpr const char* c_sFunction = "AsyncLoader::Desc::ReadEngineSettings";
  if (!script.OpenMultiTable("Engine.AsyncLoader")) return;
  const Core::RuntimePlatform platform = Core::GetVirtualRuntimePlatform();
  const Core::RuntimePlatform family = Core::GetVirtualRuntimePlatformFamily();
  const bool subTable = script.OpenTable(platform.GetName(), false) || script.OpenTable(family.GetName(), false);

  double bufferSize = c_uiSettingsBufferSize;
  double dispatchTime = 6.0;
  double count = inEditor ? c_iSettingsCountInEditor : c_iSettingsCountInGame;
  script.GetNumber("BufferSize", bufferSize);
  script.GetNumber("MaxDispatchTimeMS", dispatchTime);
  script.GetNumber(inEditor ? "MaxQaclogCountInEditor" : "MaxQaclogCountInGame", count);
  if (subTable) script.CloseTable();
  script.CloseTable();

  // Values the loader cannot work with fall back to the key's default.
  if (!(bufferSize >= 1.0 && bufferSize <= c_uiMaxBufferSize)) {
    QV_LOG_WARNING(Core::LOG_COMMON, c_sFunction, "Engine.AsyncLoader.BufferSize %g is out of range, using %u",
                   bufferSize, c_uiSettingsBufferSize);
    bufferSize = c_uiSettingsBufferSize;
  }
  if (!(count >= 1.0 && count <= c_iMaxQacLogCount - 1)) {
    const int32_t fallback = inEditor ? c_iSettingsCountInEditor : c_iSettingsCountInGame;
    QV_LOG_WARNING(Core::LOG_COMMON, c_sFunction, "Engine.AsyncLoader QacLog count %g is out of range, using %d",
                   count, fallback);
    count = fallback;
  }
  if (!std::isfinite(dispatchTime)) dispatchTime = 6.0;
  uiBufferSize = uint32_t(bufferSize);
  iQacLogCount = int32_t(count);
  fMaxDispatchTimeMS = float(dispatchTime);
}

// ---- Start-up and shut-down ----------------------------------------------------------------------

void AsyncLoader::FreeBuffers() {
  for (AsyncStreamBuffer& buffer : s_oStreamDoubleBuffer) {
    QV_FREE(buffer.pData);
    buffer = AsyncStreamBuffer();
  }
  s_pLoadBuffer = &s_oStreamDoubleBuffer[0];
  s_pDispatchBuffer = &s_oStreamDoubleBuffer[1];
}

int AsyncLoader::Startup(const Desc& desc) {
  constexpr const char* c_sFunction = "AsyncLoader::Startup";
  if (s_eState.load() != E_STATE_STOPPED) {
    QV_LOG_ERROR(Core::LOG_COMMON, c_sFunction, "AsyncLoader already started");
    return 0x10000;
  }
  if (desc.iQacLogCount < 0 || desc.iQacLogCount >= c_iMaxQacLogCount || desc.uiBufferSize > c_uiMaxBufferSize) {
    QV_LOG_ERROR(Core::LOG_COMMON, c_sFunction, "Invalid AsyncLoader description: %d QacLogInfos, %u bytes buffers",
                 desc.iQacLogCount, desc.uiBufferSize);
    return 0x10000;
  }

  s_iBufferSize = desc.uiBufferSize;
  s_fMaxDispatchTimeMS = desc.fMaxDispatchTimeMS;
  for (AsyncStreamBuffer& buffer : s_oStreamDoubleBuffer) {
    buffer = AsyncStreamBuffer();
    buffer.pData = static_cast<uint8_t*>(QV_ALLOC(desc.uiBufferSize, 4, Memory::MakeTag(Memory::OT_AsynLoader)));
    buffer.iCapacity = int32_t(desc.uiBufferSize);
    if (buffer.pData == nullptr && desc.uiBufferSize != 0) {
      QV_LOG_ERROR(Core::LOG_COMMON, c_sFunction, "Cannot allocate the AsyncLoader buffers (%u bytes)",
                   desc.uiBufferSize);
      FreeBuffers();
      return 0x10000;
    }
  }
  s_pLoadBuffer = &s_oStreamDoubleBuffer[0];
  s_pDispatchBuffer = &s_oStreamDoubleBuffer[1];

  s_eStep = E_STEP_NONE;
  s_bAbortLoading = false;
  s_fProgress = 0.0f;
  s_iQacLogIndex = INVALID_QACLOG_INDEX;
  s_oQacLogQueue.clear();
  s_oQacLogInfos.clear();
  s_oQacLogInfos.resize(desc.iQacLogCount);
  s_bQuitThreads = false;
  s_pDispatchingContext = nullptr;
  s_xSharedQacLogAssets = nullptr;

  int result = 0;
  for (auto [mutex, condition] : {std::pair{&s_oMutex, &s_oCondition},
                                  std::pair{&s_oFileFilterMutex, &s_oFileFilterCondition},
                                  std::pair{&s_oDispatcherMutex, &s_oDispatcherCondition}}) {
    if (result == 0 && mutex->Create() != 0) result = 0x10000;
    if (result == 0) result = condition->Create(*mutex);
  }
  s_bIsWaitingForFiltering = false;
  if (result == 0 && !s_oMainThreadWork.IsCreated() && !s_oMainThreadWork.Create(0)) result = 0x10000;
  if (result != 0) {
    s_oCondition.Destroy();
    s_oFileFilterCondition.Destroy();
    s_oDispatcherCondition.Destroy();
    s_oQacLogInfos.Free();
    FreeBuffers();
    return result;
  }

  s_eState = E_STATE_IDLE;
  const ArvenneThreadConfig* config = GetArvenneThreadConfig();
  s_pThreadLoader = QV_NEW(Memory::OT_AsynLoader)
      Core::Thread(config->m_oAsyncLoader.m_iProcessor % 32, &TL_Main, "AsyncLoader", nullptr);
  s_bDispatchOnMainThread = ReadDispatchOnMainThread();
  if (!s_bDispatchOnMainThread)
    s_pThreadDispatcher = QV_NEW(Memory::OT_AsynLoader)
        Core::Thread(config->m_oAsyncDispatcher, &TD_Main, "AsyncDispatcher", nullptr);
  if (!s_pThreadLoader->IsJoinable() || (s_pThreadDispatcher != nullptr && !s_pThreadDispatcher->IsJoinable())) {
    Shutdown();
    return 0x10000;
  }

  Core::Thread::Sleep(0);
  for (int i = 0; i < E_FILETYPE_COUNT; ++i) {
    s_pResourceLoader[i] = nullptr;
    s_pResourceManager[i] = nullptr;
  }
  return 0;
}

void AsyncLoader::Shutdown() {
  if (s_eState.load() == E_STATE_STOPPED) return;
  s_bQuitThreads = true;
  // Each wake-up is given under its condition's mutex, so no thread can test
  // the flag and then sleep through the notification.
  {
    Lock lock(s_oMutex);
    s_oCondition.NotifyAll();
  }
  {
    Lock lock(s_oFileFilterMutex);
    s_oFileFilterCondition.NotifyAll();
  }
  {
    Lock lock(s_oDispatcherMutex);
    s_oDispatcherCondition.NotifyAll();
  }
  for (Core::Thread** thread : {&s_pThreadLoader, &s_pThreadDispatcher}) {
    if (*thread == nullptr) continue;
    (*thread)->Join();
    delete *thread;
    *thread = nullptr;
  }
  // No thread waits any more: nothing below may notify a condition.
  s_bIsWaitingForFiltering = false;
  s_pDispatchingContext = nullptr;
  s_xSharedQacLogAssets = nullptr;
  s_oCondition.Destroy();
  s_oFileFilterCondition.Destroy();
  s_oDispatcherCondition.Destroy();

  for (int i = 0; i < s_oQacLogInfos.size(); ++i) {
    if (s_oQacLogInfos[i].eState == QacLogInfos::FREE) continue;
    QV_LOG_ERROR(Core::LOG_COMMON, "AsyncLoader::Shutdown", "QacLogIndex %d named %s was not released", i,
                 s_oQacLogInfos[i].oName.c_str());
    ReleaseQacLog(uint16_t(i));
  }
  s_oQacLogInfos.Free();
  s_oQacLogQueue.Free();
  s_iQacLogIndex = INVALID_QACLOG_INDEX;
  s_eStep = E_STEP_NONE;
  s_bAbortLoading = false;
  FreeBuffers();
  s_eState = E_STATE_STOPPED;
  DestroyResourceLoaderArray();
  for (IResourceManager*& manager : s_pResourceManager) manager = nullptr;
  s_oMainThreadWork.Destroy();
}

// ---- Per frame ---------------------------------------------------------------------------------

void AsyncLoader::Update() {
  switch (s_eState.load()) {
    case E_STATE_IDLE:
      if (s_eStep == E_STEP_NONE) StartNextQacLog();
      break;
    case E_STATE_LOADING:
      if (s_bDispatchOnMainThread) {
        Lock lock(s_oDispatcherMutex);
        if (s_pDispatchingContext != nullptr) {
          TD_DispatchAssets();
          s_oDispatcherCondition.NotifyAll();
        }
      }
      {
        Lock lock(s_oFileFilterMutex);
        if (s_bIsWaitingForFiltering) FilterLoadedAssets(GetCurrentQacLogInfos());
      }
      break;
    case E_STATE_STEP_DONE:
      s_eState = E_STATE_IDLE;
      NextStep();
      break;
    default:
      break;
  }
}

bool AsyncLoader::HasWorkForMainThread() {
  switch (s_eState.load()) {
    case E_STATE_IDLE:
      return s_eStep == E_STEP_NONE && !s_oQacLogQueue.empty();
    case E_STATE_LOADING: {
      if (s_bDispatchOnMainThread) {
        Lock lock(s_oDispatcherMutex);
        if (s_pDispatchingContext != nullptr) return true;
      }
      Lock lock(s_oFileFilterMutex);
      return s_bIsWaitingForFiltering;
    }
    case E_STATE_STEP_DONE:
      return true;
    default:
      return false;
  }
}

bool AsyncLoader::WaitForWork(uint32_t timeoutMs) {
  if (s_eState.load() == E_STATE_STOPPED) return false;
  // Counts left from earlier signals are dropped first; a signal given after
  // this point comes after its work was published, so the test below or the
  // wait sees it.
  while (s_oMainThreadWork.TryWait()) {
  }
  if (HasWorkForMainThread()) return true;
  s_oMainThreadWork.TimedWait(timeoutMs);
  return HasWorkForMainThread();
}

// ---- The batch table ----------------------------------------------------------------------------

QacLogInfos* AsyncLoader::GetRecord(QacLogID id) {
  const uint16_t index = id.GetQacLogIndex();
  return index < s_oQacLogInfos.size() ? &s_oQacLogInfos[index] : nullptr;
}

QacLogInfos* AsyncLoader::GetCurrentQacLogInfos() {
  return s_iQacLogIndex < s_oQacLogInfos.size() ? &s_oQacLogInfos[s_iQacLogIndex] : nullptr;
}

uint16_t AsyncLoader::GetFreeQacLogIndex() {
  for (int i = 0; i < s_oQacLogInfos.size(); ++i) {
    if (s_oQacLogInfos[i].eState != QacLogInfos::FREE) continue;
    s_oQacLogQueue.push_back(uint16_t(i));
    return uint16_t(i);
  }
  QV_LOG_ERROR(Core::LOG_COMMON, "AsyncLoader::GetFreeQacLogIndex", "Not enough QacLogInfos : %d",
               s_oQacLogInfos.size());
  return INVALID_QACLOG_INDEX;
}

uint16_t AsyncLoader::GetNextPendingQacLogID() {
  if (s_oQacLogQueue.empty()) return INVALID_QACLOG_INDEX;
  const uint16_t index = s_oQacLogQueue.front();
  s_oQacLogQueue.front() = s_oQacLogQueue.back();
  s_oQacLogQueue.pop_back();
  return index;
}

uint16_t AsyncLoader::TryFindQacLog(const VirtualPath& name, AsyncLoaderFlags flags) {
  if ((flags & E_ASYNCLOADER_RELOAD) != 0) return INVALID_QACLOG_INDEX;
  for (int i = 0; i < s_oQacLogInfos.size(); ++i) {
    const QacLogInfos& infos = s_oQacLogInfos[i];
    if (infos.eState != QacLogInfos::FREE && infos.oName == name) return uint16_t(i);
  }
  return INVALID_QACLOG_INDEX;
}

void AsyncLoader::AddQacLogDependencies(uint16_t index, const Array<QacLogID>* dependencies) {
  if (dependencies == nullptr) return;
  QacLogInfos& infos = s_oQacLogInfos[index];
  for (const QacLogID& id : *dependencies) {
    const QacLogInfos* dependency = GetRecord(id);
    if (dependency == nullptr) continue;
    for (const StrongPtr<IResourcePtrHolder>& holder : dependency->aResources)
      if (!holder.IsNull()) infos.aDependencyFiles.push_back(VirtualPath(holder->GetName()));
  }
}

QacLogID AsyncLoader::LoadQacLog(const VirtualPath& list, AsyncLoaderFlags flags, QacLogCallback callback,
                                 void* userData, const Array<QacLogID>* dependencies) {
  uint16_t index = TryFindQacLog(list, flags);
  uint16_t request = 0;
  if (index == INVALID_QACLOG_INDEX) {
    index = GetFreeQacLogIndex();
    if (index == INVALID_QACLOG_INDEX) return QacLogID();
    QacLogInfos& infos = s_oQacLogInfos[index];
    infos.oName = list;
    infos.eFlags = flags;
    infos.eState = QacLogInfos::PENDING;
    infos.iRequestCount = 1;
    if (callback != nullptr) infos.aCallbacks.push_back({callback, userData, 0});
    AddQacLogDependencies(index, dependencies);
  } else {
    QacLogInfos& infos = s_oQacLogInfos[index];
    if (infos.iRequestCount >= int(INVALID_QACLOG_REQUEST)) {
      QV_LOG_ERROR(Core::LOG_COMMON, "AsyncLoader::LoadQacLog", "Too many requests of QacLog %s", list.c_str());
      return QacLogID();
    }
    if (infos.eState == QacLogInfos::LOADED) {
      request = uint16_t(infos.iRequestCount++);
      if (callback != nullptr) CallCallback({callback, userData, request}, infos);
    } else {
      request = uint16_t(infos.iRequestCount++);
      if (callback != nullptr) infos.aCallbacks.push_back({callback, userData, request});
    }
  }
  if (s_eState.load() == E_STATE_IDLE) StartNextQacLog();
  return QacLogID::Create(index, request);
}

QacLogID AsyncLoader::LoadQacLog(const Array<VirtualPath>& files, AsyncLoaderFlags flags, QacLogCallback callback,
                                 void* userData, const Array<QacLogID>* dependencies) {
  const uint16_t index = GetFreeQacLogIndex();
  if (index == INVALID_QACLOG_INDEX) return QacLogID();
  QacLogInfos& infos = s_oQacLogInfos[index];
  infos.oName = VirtualPath(c_sRuntimeQacLogName);
  infos.aFiles = files;
  infos.eFlags = flags;
  infos.eState = QacLogInfos::PENDING;
  infos.iRequestCount = 1;
  if (callback != nullptr) infos.aCallbacks.push_back({callback, userData, 0});
  AddQacLogDependencies(index, dependencies);
  if (files.empty()) {
    s_oQacLogQueue.pop_back();
    FinishQacLog(index);
  } else if (s_eState.load() == E_STATE_IDLE) {
    StartNextQacLog();
  }
  return QacLogID::Create(index, 0);
}

void AsyncLoader::ReleaseQacLog(QacLogID& id) {
  const QacLogID released = std::exchange(id, QacLogID());
  if (!released.IsValid()) return;
  QacLogInfos* infos = GetRecord(released);
  if (infos == nullptr || infos->eState == QacLogInfos::FREE) {
    QV_LOG_ERROR(Core::LOG_COMMON, "AsyncLoader::ReleaseQacLog", "QacLogID 0x%08X names no batch in use",
                 released.GetValue());
    return;
  }
  --infos->iRequestCount;
  const uint16_t request = released.GetQacLogRequest();
  for (int i = 0; i < infos->aCallbacks.size(); ++i) {
    if (infos->aCallbacks[i].uiRequest == request) {
      infos->aCallbacks.RemoveAt(i);
      break;
    }
  }
  if (infos->iRequestCount <= 0) ReleaseQacLog(released.GetQacLogIndex());
}

void AsyncLoader::ReleaseQacLog(uint16_t index) {
  QacLogInfos& infos = s_oQacLogInfos[index];
  if (infos.eState == QacLogInfos::LOADING) {
    Lock lock(s_oMutex);
    const int32_t state = s_eState.load();
    if (!s_bAbortLoading.load() && (state == E_STATE_LOADING || state == E_STATE_STEP_DONE)) s_bAbortLoading = true;
    Lock filterLock(s_oFileFilterMutex);
    if (s_bIsWaitingForFiltering) {
      s_bIsWaitingForFiltering = false;
      s_xSharedQacLogAssets = nullptr;
      s_oFileFilterCondition.NotifyAll();
    }
    if (s_iQacLogIndex == index) s_iQacLogIndex = INVALID_QACLOG_INDEX;
  } else if (infos.eState == QacLogInfos::PENDING) {
    for (int i = s_oQacLogQueue.size() - 1; i >= 0; --i) {
      if (s_oQacLogQueue[i] == index) {
        s_oQacLogQueue.RemoveAt(i);
        break;
      }
    }
  }
  const uint32_t generation = infos.uiGeneration + 1;
  infos = QacLogInfos();
  infos.uiGeneration = generation;
  for (IResourceManager* manager : s_pResourceManager)
    if (manager != nullptr) manager->Purge(false);
}

bool AsyncLoader::ReleaseResourceRef(QacLogID id, const String& name) {
  if (!id.IsValid()) return false;
  QacLogInfos* infos = GetRecord(id);
  if (infos == nullptr || infos->eState != QacLogInfos::LOADED) {
    QV_LOG_ERROR(Core::LOG_COMMON, "AsyncLoader::ReleaseResourceRef",
                 "Trying to release a resource in a qaclog not loaded !");
    return false;
  }
  const String upper = ToUpper(name);
  for (int i = 0; i < infos->aResources.size(); ++i) {
    if (!infos->aResources[i].IsNull() && infos->aResources[i]->GetName() == upper) {
      infos->aResources.SwapAndPop(i);
      return true;
    }
  }
  for (int i = 0; i < infos->aMemoryFiles.size(); ++i) {
    if (!infos->aMemoryFiles[i].IsNull() && infos->aMemoryFiles[i]->GetFilePath().AsString() == upper) {
      infos->aMemoryFiles.SwapAndPop(i);
      return true;
    }
  }
  return false;
}

// ---- Queries ---------------------------------------------------------------------------------------

QacLogInfos::State AsyncLoader::GetQacLogState(QacLogID id) {
  const QacLogInfos* infos = GetRecord(id);
  return infos != nullptr ? infos->eState : QacLogInfos::FREE;
}

float AsyncLoader::GetQacLogProgression(QacLogID id) {
  const QacLogInfos* infos = GetRecord(id);
  if (infos == nullptr) return 0.0f;
  if (id.GetQacLogIndex() == s_iQacLogIndex) return s_fProgress.load();
  return infos->eState == QacLogInfos::LOADED ? 1.0f : 0.0f;
}

const VirtualPath& AsyncLoader::GetQacLogName(QacLogID id) {
  static const VirtualPath s_oNoName;
  const QacLogInfos* infos = GetRecord(id);
  return infos != nullptr ? infos->oName : s_oNoName;
}

bool AsyncLoader::HasQaclogFinished(QacLogID id) {
  const QacLogInfos::State state = GetQacLogState(id);
  return state == QacLogInfos::LOADED || state == QacLogInfos::FAILED;
}

bool AsyncLoader::HasAnyLoadingQacLog() {
  for (const QacLogInfos& infos : s_oQacLogInfos)
    if (infos.eState == QacLogInfos::LOADING) return true;
  return false;
}

bool AsyncLoader::HasAnyLoadingOrPendingQacLog() {
  for (const QacLogInfos& infos : s_oQacLogInfos)
    if (infos.eState == QacLogInfos::LOADING || infos.eState == QacLogInfos::PENDING) return true;
  return false;
}

// ---- The step machine --------------------------------------------------------------------------------

void AsyncLoader::StartNextQacLog() {
  do {
    s_iQacLogIndex = GetNextPendingQacLogID();
  } while (s_iQacLogIndex != INVALID_QACLOG_INDEX && s_oQacLogInfos[s_iQacLogIndex].eState != QacLogInfos::PENDING);
  if (s_iQacLogIndex == INVALID_QACLOG_INDEX) return;
  s_bAbortLoading = false;
  s_fProgress = 0.0f;
  s_oQacLogInfos[s_iQacLogIndex].eState = QacLogInfos::LOADING;
  NextStep();
}

void AsyncLoader::LoadQacLogStep() {
  const char* language = SystemInfo::SystemInfo::GetSystemInfo()->GetAppLocaleLanguage().GetName();
  Lock lock(s_oMutex);
  s_sAppLanguage = language != nullptr ? language : "EN";
  s_eState = E_STATE_LOADING;
  s_oCondition.NotifyAll();
}

void AsyncLoader::NextStep() {
  if (s_bAbortLoading.load()) {
    s_eStep = E_STEP_NONE;
    {
      Lock lock(s_oFileFilterMutex);
      s_xSharedQacLogAssets = nullptr;
    }
    s_bAbortLoading = false;
    if (QacLogInfos* current = GetCurrentQacLogInfos()) {
      current->eState = QacLogInfos::FAILED;
      s_iQacLogIndex = INVALID_QACLOG_INDEX;
    }
    return;
  }
  switch (s_eStep) {
    case E_STEP_NONE:
      s_eStep = E_STEP_MAIN_LIST;
      LoadQacLogStep();
      break;
    case E_STEP_MAIN_LIST:
      if (QacLogInfos* current = GetCurrentQacLogInfos()) AddLoadedResourcesToManagers(*current);
      if (s_bHasLocaleQacLog.load()) {
        s_eStep = E_STEP_LOCALE_LIST;
        LoadQacLogStep();
      } else {
        s_eStep = E_STEP_NONE;
        LoadQacLogEnd();
      }
      break;
    case E_STEP_LOCALE_LIST:
      if (QacLogInfos* current = GetCurrentQacLogInfos()) AddLoadedResourcesToManagers(*current);
      s_eStep = E_STEP_NONE;
      LoadQacLogEnd();
      break;
  }
}

void AsyncLoader::LoadQacLogEnd() {
  if (GetCurrentQacLogInfos() == nullptr) return;
  const uint16_t index = std::exchange(s_iQacLogIndex, INVALID_QACLOG_INDEX);
  FinishQacLog(index);
}

void AsyncLoader::FinishQacLog(uint16_t index) {
  QacLogInfos& infos = s_oQacLogInfos[index];
  infos.eState = QacLogInfos::LOADED;
  // Callbacks may request or release batches, this one included: each entry
  // leaves the list before it is called, and the walk stops when the record
  // is freed (and maybe reused) by one of them.
  const uint32_t generation = infos.uiGeneration;
  while (infos.uiGeneration == generation && !infos.aCallbacks.empty()) {
    const QacLogInfos::CallbackEntry entry = infos.aCallbacks.front();
    infos.aCallbacks.RemoveAt(0);
    if (entry.pFunction != nullptr) CallCallback(entry, infos);
  }
}

}  // namespace Arvenne::Game
