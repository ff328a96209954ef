// The loader's side of the resource system: the loader and manager of each
// kind, the filtering of what is already loaded before a step reads, the
// dispatch of read files, and the filing of a step's resources afterwards.
#include "engine/core/log.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/game/async_loader.h"
#include "engine/resource/generic_resource_manager.h"

namespace Arvenne::Game {

using Core::FileSystemController;
using Core::Lock;
using Core::VirtualFile;

// ---- Kinds, loaders and managers ------------------------------------------------------------

AsyncLoader::ResourceType* AsyncLoader::GetResourceTypes() {
  static ResourceType s_aTypes[E_FILETYPE_COUNT];
  return s_aTypes;
}

bool AsyncLoader::RegisterResourceType(int type, LoaderCreator creator, ManagerGetter manager) {
  if (type < 0 || type >= E_FILETYPE_COUNT || !IsLoaderFileType(type)) {
    QV_LOG_ERROR(Core::LOG_COMMON, "AsyncLoader::RegisterResourceType", "File type %d has no resource loader", type);
    return false;
  }
  GetResourceTypes()[type] = ResourceType{creator, manager};
  return true;
}

void AsyncLoader::UpdateResourceManagerArray() {
  const ResourceType* types = GetResourceTypes();
  for (int type = 0; type < E_FILETYPE_COUNT; ++type)
    s_pResourceManager[type] = types[type].pManager != nullptr ? types[type].pManager() : nullptr;
  CreateResourceLoaderArray();
}

void AsyncLoader::CreateResourceLoaderArray() {
  // Each kind's loader is made once; a later call only makes the loaders of
  // kinds registered since.
  const ResourceType* types = GetResourceTypes();
  for (int type = 0; type < E_FILETYPE_COUNT; ++type) {
    if (s_pResourceLoader[type] != nullptr || types[type].pCreator == nullptr) continue;
    IResourceLoader* loader = types[type].pCreator();
    if (loader == nullptr) continue;
    if (loader->Create() != 0) {
      QV_LOG_ERROR(Core::LOG_COMMON, "AsyncLoader::CreateResourceLoaderArray",
                   "The resource loader of file type %d could not be created", type);
      delete loader;
      continue;
    }
    s_pResourceLoader[type] = loader;
  }
}

void AsyncLoader::DestroyResourceLoaderArray() {
  for (IResourceLoader*& loader : s_pResourceLoader) {
    if (loader == nullptr) continue;
    loader->Destroy();
    delete loader;
    loader = nullptr;
  }
}

void AsyncLoader::AbortResourceLoading() {
  for (IResourceLoader* loader : s_pResourceLoader)
    if (loader != nullptr) loader->AbortLoad();
}

// ---- Filtering (main thread, while the loader thread waits) ----------------------------------

int AsyncLoader::FilterLoadedAssets(const QacLogInfos* infos) {
  if (s_pResourceManager[E_FILETYPE_TEXTURE] == nullptr) UpdateResourceManagerArray();
  FileSystemController* controller = FileSystemController::GetInstance();
  if (!s_bAbortLoading.load() && !s_xSharedQacLogAssets.IsNull() && controller != nullptr) {
    const bool reload = infos != nullptr && (infos->eFlags & E_ASYNCLOADER_RELOAD) != 0;
    Core::QacLogAssets& assets = *s_xSharedQacLogAssets;
    for (int i = 0; i < assets.GetCount(); ++i) {
      Core::QacLogAssets::Entry& entry = assets.GetEntry(i);
      const int type = GetFileTypeOfExtension(GetFileExtensionOfPath(entry.oPath.AsString()));
      if (IsPlainFileType(type)) {
        StrongPtr<VirtualFile> cached;
        if (controller->GetCachedFileEntry(entry.oPath.AsString(), cached) && !cached.IsNull() &&
            cached->IsMemoryFile())
          entry.xFile = static_cast<MemoryFile*>(cached.Get());
      } else if (type < E_FILETYPE_COUNT && type != E_FILETYPE_LEVEL && type != E_FILETYPE_NAVMESH &&
                 s_pResourceManager[type] != nullptr && !reload) {
        StrongPtr<IResourcePtrHolder> holder;
        if (s_pResourceManager[type]->GetResource(holder, entry.oPath.AsString()) == 0) entry.xHolder = holder;
      }
      if (!entry.xHolder.IsNull() || !entry.xFile.IsNull()) entry.bFiltered = true;
    }
  }
  s_bIsWaitingForFiltering = false;
  s_xSharedQacLogAssets = nullptr;
  s_oFileFilterCondition.NotifyAll();
  return 0;
}

// ---- Dispatch (dispatcher thread, or Update) ----------------------------------------------------

void AsyncLoader::TD_Main(void*) {
  Lock lock(s_oDispatcherMutex);
  while (!s_bQuitThreads.load()) {
    if (s_pDispatchingContext != nullptr) {
      TD_DispatchAssets();
      s_oDispatcherCondition.NotifyAll();
    } else {
      s_oDispatcherCondition.Wait();
    }
  }
}

void AsyncLoader::TD_DispatchAssets() {
  LoadingContext& context = *s_pDispatchingContext;
  AsyncStreamBuffer& buffer = *s_pDispatchBuffer;
  buffer.iCursor = 0;
  const uint32_t flags = context.eFlags;
  const uint32_t loadFlags = (flags & E_ASYNCLOADER_LOAD_FLAG_8) != 0    ? 8u
                             : (flags & E_ASYNCLOADER_LOAD_FLAG_16) != 0 ? 16u
                                                                         : 1u;
  const int assetCount = context.xAssets->GetCount();
  for (int i = 0; i < buffer.iEntryCount; ++i) {
    AsyncStreamBuffer::Entry entry;
    if (!buffer.ReadEntry(entry)) {
      QV_LOG_ERROR(Core::LOG_COMMON, "AsyncLoader::TD_DispatchAssets", "Stream buffer entry %d of %d is damaged", i,
                   buffer.iEntryCount);
      break;
    }
    TD_DispatchEntry(entry, context, loadFlags);
    const float done = assetCount > 0 ? float(context.uiDispatchedCount) / float(assetCount) : 1.0f;
    s_fProgress = context.eStep == E_STEP_LOCALE_LIST ? 0.9f + 0.1f * done : 0.9f * done;
  }
  s_pDispatchingContext = nullptr;
}

void AsyncLoader::TD_DispatchEntry(const AsyncStreamBuffer::Entry& entry, LoadingContext& context,
                                   uint32_t loadFlags) {
  constexpr const char* c_sFunction = "AsyncLoader::TD_DispatchAssets";
  const String name(entry.pName, entry.uiNameLength);
  const int type = entry.uiFileType;
  Core::QacLogAssets& assets = *context.xAssets;

  // The entry's bytes, read in place in the stream buffer.
  StrongPtr<MemoryFile> view(MemoryFile::New());
  MemoryFile::Desc viewDesc;
  viewDesc.oPath = VirtualPath(name);
  viewDesc.pData = entry.pData;
  viewDesc.uiSize = entry.uiDataSize;
  viewDesc.bInPlace = true;
  if (view->Create(&viewDesc) != 0) {
    QV_LOG_ERROR(Core::LOG_COMMON, c_sFunction, "Cannot read %s from the stream buffer", name.c_str());
    return;
  }

  if (IsPlainFileType(type)) {
    // Plain files outlive the buffer in the file system's cache.
    StrongPtr<MemoryFile> copy(MemoryFile::New());
    MemoryFile::Desc copyDesc;
    copyDesc.oPath = VirtualPath(name);
    copyDesc.pData = entry.pData;
    copyDesc.uiSize = entry.uiDataSize;
    if (copy->Create(&copyDesc) != 0) {
      QV_LOG_ERROR(Core::LOG_COMMON, c_sFunction, "Cannot keep %s in memory", name.c_str());
      return;
    }
    if (FileSystemController* controller = FileSystemController::GetInstance()) {
      StrongPtr<VirtualFile> cached;
      if (!controller->AddCachedFileEntry(name, StrongPtr<VirtualFile>(copy.Get())) &&
          controller->GetCachedFileEntry(name, cached) && !cached.IsNull() && cached->IsMemoryFile())
        copy = static_cast<MemoryFile*>(cached.Get());
    }
    assets.SetFile(name, copy);
    return;
  }

  if (type == E_FILETYPE_LEVEL) {
    if (s_pLevelReceiver == nullptr) {
      QV_LOG_WARNING(Core::LOG_COMMON, c_sFunction, "AsyncLoader : no level serializer to load %s", name.c_str());
      return;
    }
    StrongPtr<VirtualFile> level;
    if (entry.uiDataSize >= 4 && Core::Zip::Read32(entry.pData) == Core::Zip::c_uiLocalSignature) {
      if (view->Depack(level) != 0) {
        QV_LOG_ERROR(Core::LOG_COMMON, c_sFunction, "Level file %s cannot be unpacked", name.c_str());
        return;
      }
    } else {
      StrongPtr<MemoryFile> copy(MemoryFile::New());
      MemoryFile::Desc copyDesc;
      copyDesc.oPath = VirtualPath(name);
      copyDesc.pData = entry.pData;
      copyDesc.uiSize = entry.uiDataSize;
      if (copy->Create(&copyDesc) != 0) return;
      level = copy.Get();
    }
    s_pLevelReceiver(level);
    return;
  }

  if (type == E_FILETYPE_NAVMESH) {
    if (s_pNavMeshReceiver == nullptr) {
      QV_LOG_WARNING(Core::LOG_COMMON, c_sFunction, "AsyncLoader : no path finding manager to load %s", name.c_str());
      return;
    }
    s_pNavMeshReceiver(view.Get(), VirtualPath(name));
    return;
  }

  if (type >= E_FILETYPE_COUNT || s_pResourceLoader[type] == nullptr) return;
  IResourceLoader* loader = s_pResourceLoader[type];
  const auto flags = Core::ResourceLoadFlags(loadFlags);
  StrongPtr<Core::Resource> resource;
  if (entry.iDataType == E_ASYNCSTREAM_FILE) {
    context.iChunkDepth = 0;
    loader->Load(resource, name, &assets, view.Get(), flags);
  } else {
    if (name != context.sChunkFile) {
      context.sChunkFile = name;
      context.iChunkDepth = 0;
      context.bChunkFileFailed = false;
    }
    // The rest of a chunked file whose load failed is not offered again:
    // the loader would take it for the start of a new one.
    if (context.bChunkFileFailed) return;
    Core::ResourceChunkParams params;
    params.oCode = entry.uiChunkCode;
    params.eType = Core::RIFF::ChunkType(entry.iChunkType);
    params.pFile = view.Get();
    params.bEnd = entry.iDataType == E_ASYNCSTREAM_CHUNK_END;
    if (params.bEnd) {
      params.iDepth = context.iChunkDepth;
      if (context.iChunkDepth > 0) --context.iChunkDepth;
    } else {
      params.iDepth = context.iChunkDepth + 1;
      if (params.eType != Core::RIFF::CHUNK_PLAIN) context.iChunkDepth = params.iDepth;
    }
    const int result = loader->LoadFromChunk(resource, name, &assets, params, flags);
    if (result == 0 && resource.IsNull()) return;
    if (result != 0) context.bChunkFileFailed = true;
  }
  if (!resource.IsNull()) {
    IResourceManager* manager = s_pResourceManager[type];
    StrongPtr<IResourcePtrHolder> holder =
        manager != nullptr ? manager->MakeHolder(name, resource.Get())
                           : StrongPtr<IResourcePtrHolder>(Core::ResourcePtrHolder<Core::Resource>::New(name, resource));
    if (holder.IsNull())
      QV_LOG_ERROR(Core::LOG_ASSETS, c_sFunction, "Resource %s is not of its manager's kind", name.c_str());
    else
      assets.SetHolder(name, holder);
  }
  ++context.uiDispatchedCount;
}

// ---- Filing a step (main thread) ------------------------------------------------------------------

int AsyncLoader::AddLoadedResourcesToManagers(QacLogInfos& infos) {
  StrongPtr<Core::QacLogAssets> shared;
  {
    Lock lock(s_oFileFilterMutex);
    shared = std::move(s_xSharedQacLogAssets);
    s_xSharedQacLogAssets = nullptr;
  }
  if (shared.IsNull()) return 0;
  const bool reload = (infos.eFlags & E_ASYNCLOADER_RELOAD) != 0;
  for (int i = 0; i < shared->GetCount(); ++i) {
    Core::QacLogAssets::Entry& entry = shared->GetEntry(i);
    const String& path = entry.oPath.AsString();
    const int type = GetFileTypeOfExtension(GetFileExtensionOfPath(path));
    if (IsLoaderFileType(type)) {
      IResourceManager* manager = s_pResourceManager[type];
      if (!entry.bFiltered && manager != nullptr) {
        if (reload)
          manager->AddLoadedResource(entry.xHolder, path, Core::ResourceLoadFlags(E_ASYNCLOADER_RELOAD));
        else if (!manager->Exist(path))
          manager->AddLoadedResource(entry.xHolder, path, Core::E_RESOURCE_LOAD_SHARED);
      }
      if (!entry.xHolder.IsNull()) infos.aResources.push_back(entry.xHolder);
    } else if (!entry.xFile.IsNull()) {
      infos.aMemoryFiles.push_back(entry.xFile);
    }
  }
  return 0;
}

}  // namespace Arvenne::Game
