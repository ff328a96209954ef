// The loader thread: batch lists, the packages of a batch, and the copy of
// a step's files into the stream buffers. Also the file-type table that the
// reading and the dispatch share.
#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/string_functions.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/game/async_loader.h"

namespace Arvenne::Game {

using Core::FileSystemController;
using Core::Lock;
using Core::VirtualFile;

namespace {

struct FileTypeRow {
  const char* pExtension;
  uint8_t uiType;
  bool bReordered;
};

// The order of the rows is the order in which a batch loads its kinds.
constexpr FileTypeRow c_aFileTypes[] = {
    {".LUA", E_FILETYPE_LUA, false},       {".CFG", E_FILETYPE_LUA, false},
    {".TXT", E_FILETYPE_TEXT, false},      {".DAT", E_FILETYPE_TEXT, false},
    {".QLOC", E_FILETYPE_LOCA, true},      {".QLA", E_FILETYPE_XML, false},
    {".QPF", E_FILETYPE_XML, false},       {".DYN", E_FILETYPE_XML, false},
    {".TYR", E_FILETYPE_XML, false},       {".ESS", E_FILETYPE_XML, false},
    {".UIML", E_FILETYPE_XML, false},      {".UIBK", E_FILETYPE_XML, false},
    {".TRK", E_FILETYPE_BINDATA, false},   {".QLM", E_FILETYPE_LEVEL, true},
    {".QTX", E_FILETYPE_TEXTURE, true},    {".QFX", E_FILETYPE_EFFECTS, false},
    {".QMA", E_FILETYPE_MATERIAL, true},   {".QSK", E_FILETYPE_SKINSET, false},
    {".QMC", E_FILETYPE_QMC, true},        {".Q3D", E_FILETYPE_Q3D, true},
    {".QAN", E_FILETYPE_ANIM, true},       {".QPX", E_FILETYPE_PARTICLE, false},
    {".QSI", E_FILETYPE_QSI, true},        {".XML", E_FILETYPE_XML, false},
    {".QAF", E_FILETYPE_SOUND, false},     {".QFT", E_FILETYPE_FONT, false},
    {".QAU", E_FILETYPE_AUTOMATE, false},  {".QAR", E_FILETYPE_ANIMATOR, true},
    {".FNT", E_FILETYPE_FONT, false},      {".PNG", E_FILETYPE_BINDATA, false},
    {".QST", E_FILETYPE_QST, true},        {".QRO", E_FILETYPE_ROAD, true},
    {".QRM", E_FILETYPE_RUNMESH, true},    {".NAVMESH", E_FILETYPE_NAVMESH, false},
    {".RAW", E_FILETYPE_BINDATA, false},   {".BIN", E_FILETYPE_BINDATA, false},
    {".UVS", E_FILETYPE_BINDATA, false},   {".PKFX", E_FILETYPE_BINDATA, false},
    {".PKBO", E_FILETYPE_BINDATA, false},  {".PKMM", E_FILETYPE_BINDATA, false},
    {".HOC", E_FILETYPE_BINDATA, false},   {".FEV", E_FILETYPE_BINDATA, false},
    {".FLS", E_FILETYPE_FLASH, false},     {".PKAT", E_FILETYPE_TEXT, false},
    {".SSB", E_FILETYPE_SPLINES, true},    {".GIS", E_FILETYPE_GISTYPE, true},
    {".DDS", E_FILETYPE_BINDATA, true},    {".JPG", E_FILETYPE_BINDATA, true},
    {".TTF", E_FILETYPE_BINDATA, true},    {".IG3", E_FILETYPE_BINDATA, true},
};
constexpr int c_iFileTypeRows = int(sizeof(c_aFileTypes) / sizeof(c_aFileTypes[0]));
static_assert(c_iFileTypeRows == 50);

// The table's row of an extension; -1 when unlisted.
int FindFileTypeRow(const String& extension) {
  if (extension.empty()) return -1;
  for (int row = 0; row < c_iFileTypeRows; ++row)
    if (extension == c_aFileTypes[row].pExtension) return row;
  return -1;
}

std::string Key(const String& text) { return std::string(text.c_str(), text.length()); }

constexpr const char* c_sHighResSuffix = "_HIGH_RES";

}  // namespace

// ---- The file-type table ------------------------------------------------------------------

Array<String> GetFileTypesInOrder() {
  Array<String> extensions;
  extensions.reserve(c_iFileTypeRows);
  for (const FileTypeRow& row : c_aFileTypes) extensions.push_back(String(row.pExtension));
  return extensions;
}

bool CanFileTypeBeReordered(const String& extension) {
  const int row = FindFileTypeRow(extension);
  return row >= 0 && c_aFileTypes[row].bReordered;
}

AsyncFileType GetFileTypeOfExtension(const String& extension) {
  const int row = FindFileTypeRow(extension);
  return row >= 0 ? AsyncFileType(c_aFileTypes[row].uiType) : E_FILETYPE_UNLISTED;
}

String GetFileExtensionOfPath(const String& path) {
  const uint64_t dot = path.rfind('.');
  return dot == String::npos ? String() : path.substr(dot);
}

bool IsPlainFileType(int type) {
  return (type >= E_FILETYPE_LUA && type <= E_FILETYPE_BINDATA) || type == E_FILETYPE_SOUND ||
         type == E_FILETYPE_SPLINES || type == E_FILETYPE_GISTYPE;
}

bool IsChunkableFileType(int type) {
  return type == E_FILETYPE_TEXTURE || type == E_FILETYPE_Q3D || type == E_FILETYPE_ANIM || type == E_FILETYPE_FONT ||
         type == E_FILETYPE_ROAD || type == E_FILETYPE_RUNMESH;
}

bool IsLoaderFileType(int type) {
  return (type >= E_FILETYPE_TEXTURE && type <= E_FILETYPE_ANIM) || type == E_FILETYPE_QSI ||
         (type >= E_FILETYPE_FONT && type <= E_FILETYPE_RUNMESH) || type == E_FILETYPE_FLASH;
}

// ---- Stream buffers ----------------------------------------------------------------------------

uint8_t* AsyncStreamBuffer::WriteEntry(int32_t dataType, const char* name, uint32_t nameLength, uint8_t fileType,
                                       uint32_t chunkCode, int32_t chunkType, uint32_t dataSize) {
  if (pData == nullptr || !Fits(nameLength, dataSize)) return nullptr;
  uint8_t* p = pData + iCursor;
  auto put = [&p](const void* value, size_t size) {
    Memory::Copy(p, value, size);
    p += size;
  };
  put(&dataType, 4);
  put(&nameLength, 4);
  put(name, nameLength);
  put(&fileType, 1);
  put(&chunkCode, 4);
  put(&chunkType, 4);
  put(&dataSize, 4);
  iCursor += int32_t(GetEntrySize(nameLength, dataSize));
  ++iEntryCount;
  return p;
}

bool AsyncStreamBuffer::ReadEntry(Entry& entry) {
  if (pData == nullptr || iCursor < 0 || iCursor > iCapacity) return false;
  const uint8_t* p = pData + iCursor;
  uint64_t left = uint64_t(iCapacity - iCursor);
  auto take = [&p, &left](void* value, size_t size) {
    if (left < size) return false;
    Memory::Copy(value, p, size);
    p += size;
    left -= size;
    return true;
  };
  if (!take(&entry.iDataType, 4) || !take(&entry.uiNameLength, 4) || left < entry.uiNameLength) return false;
  entry.pName = reinterpret_cast<const char*>(p);
  p += entry.uiNameLength;
  left -= entry.uiNameLength;
  if (!take(&entry.uiFileType, 1) || !take(&entry.uiChunkCode, 4) || !take(&entry.iChunkType, 4) ||
      !take(&entry.uiDataSize, 4) || left < entry.uiDataSize)
    return false;
  entry.pData = const_cast<uint8_t*>(p);
  iCursor += int32_t(GetEntrySize(entry.uiNameLength, entry.uiDataSize));
  return true;
}

// ---- Batch lists -------------------------------------------------------------------------------

int AsyncLoader::ParseFileList(VirtualFile& file, Array<VirtualPath>& out) {
  String line;
  for (;;) {
    uint32_t length = 0;
    const int result = file.ReadLine(line, &length);
    if (result != 0) return result;
    if (length == 0) return 0;
    if (!line.empty() && line.back() == '\n') {
      line.pop_back();
      if (!line.empty() && line.back() == '\r') line.pop_back();
    }
    out.push_back(VirtualPath(line));
  }
}

void AsyncLoader::PrepareFileList(Array<VirtualPath>& files) {
  // Duplicates out, walking from the back: an element met again before it
  // is replaced by the current last element. The counts hold the elements
  // in front of the one looked at.
  std::unordered_map<std::string, int> counts;
  counts.reserve(size_t(files.size()));
  for (const VirtualPath& file : files) ++counts[Key(file.AsString())];
  for (int i = files.size() - 1; i >= 0; --i) {
    int& count = counts[Key(files[i].AsString())];
    if (--count > 0) files.SwapAndPop(i);
  }

  // One group per row of the table, in row order; extensions the table does
  // not list follow, in the order of their first file.
  Array<Array<VirtualPath>> groups(c_iFileTypeRows);
  Array<String> extraKeys;
  for (VirtualPath& file : files) {
    if (file.empty() || !VirtualPath::IsValid(file.AsString())) continue;
    const String extension = GetFileExtensionOfPath(file.AsString());
    int group = FindFileTypeRow(extension);
    if (group < 0) {
      const int extra = extraKeys.Find(extension);
      if (extra >= 0) {
        group = c_iFileTypeRows + extra;
      } else {
        extraKeys.push_back(extension);
        groups.emplace_back();
        group = groups.size() - 1;
      }
    }
    groups[group].push_back(std::move(file));
  }
  for (int row = 0; row < c_iFileTypeRows; ++row)
    if (c_aFileTypes[row].bReordered) std::sort(groups[row].begin(), groups[row].end());

  files.clear();
  for (Array<VirtualPath>& group : groups)
    for (VirtualPath& file : group) files.push_back(std::move(file));
}

VirtualPath AsyncLoader::GetLocaleListPath(const VirtualPath& list, const char* language) {
  return VirtualPath(Core::Path::RemoveExtension(list.AsString()) + "_" + String(language) + ".QacLog");
}

VirtualPath AsyncLoader::GetHighResListPath(const VirtualPath& list) {
  return VirtualPath(Core::Path::RemoveExtension(list.AsString()) + c_sHighResSuffix + ".QACLOG");
}

VirtualPath AsyncLoader::GetCustomPackageFolder(const VirtualPath& list) {
  String text = list.AsString();
  const uint64_t folder = text.find("/QACLOG/");
  if (folder != String::npos) text.replace(folder, 8, "/QKG/");
  const uint64_t extension = text.find(".QACLOG");
  if (extension != String::npos) text.replace(extension, 7, "/");
  return VirtualPath(text);
}

// ---- The loader thread ---------------------------------------------------------------------------

void AsyncLoader::TL_Main(void*) {
  while (!s_bQuitThreads.load()) {
    if (s_eState.load() == E_STATE_LOADING) {
      const int result = TL_LoadAssets();
      if (result == 0) {
        Lock lock(s_oDispatcherMutex);
        s_eState = E_STATE_STEP_DONE;
      } else if (s_bAbortLoading.load()) {
        QV_LOG_INFO(Core::LOG_COMMON, "AsyncLoader::TL_Main", "Thread Loader: Abort...");
        Lock lock(s_oDispatcherMutex);
        AbortResourceLoading();
        s_eState = E_STATE_STEP_DONE;
      } else {
        QV_LOG_INFO(Core::LOG_COMMON, "AsyncLoader::TL_Main", "*Thread Loader: Error...");
        Lock lock(s_oDispatcherMutex);
        AbortResourceLoading();
        s_bAbortLoading = true;
        s_eState = E_STATE_STEP_DONE;
      }
      SignalMainThread();
    }
    Lock lock(s_oMutex);
    while (s_eState.load() != E_STATE_LOADING && !s_bQuitThreads.load()) s_oCondition.Wait();
  }
}

int AsyncLoader::TL_LoadAssets() {
  LoadingContext context;
  Array<VirtualPath> dependencies;
  String language;
  {
    Lock lock(s_oMutex);
    QacLogInfos* infos = GetCurrentQacLogInfos();
    if (TL_ShouldStop() || infos == nullptr) return 0x10000;
    dependencies = std::move(infos->aDependencyFiles);
    infos->aDependencyFiles.clear();
    context.oName = infos->oName;
    context.aFiles = infos->aFiles;
    context.eFlags = infos->eFlags;
    context.uiDispatchedCount = 0;
    context.xAssets = QV_NEW(Memory::OT_QacLoader) Core::QacLogAssets();
    context.eStep = s_eStep;
    context.sLanguage = s_sAppLanguage;
  }

  FileSystemController* controller = FileSystemController::GetInstance();
  if (controller == nullptr) return 0x10000;
  Array<VirtualPath> files;
  Array<VirtualPath> packages;
  int result = 0;
  if (!context.aFiles.empty()) {
    files = context.aFiles;
    s_bHasLocaleQacLog = false;
  } else {
    VirtualPath list;
    result = TL_OpenAndParseFileList(files, packages, list, context);
  }

  if (result == 0) {
    files.Append(dependencies);
    PrepareFileList(files);
    Core::QacLogAssets& assets = *context.xAssets;
    assets.Reserve(files.size());
    for (const VirtualPath& file : files) assets.Add(file);

    Lock lock(s_oFileFilterMutex);
    if (TL_ShouldStop()) {
      result = 0x10000;
    } else {
      s_xSharedQacLogAssets = context.xAssets;
      s_bIsWaitingForFiltering = true;
      SignalMainThread();
      while (s_bIsWaitingForFiltering && !s_bQuitThreads.load()) s_oFileFilterCondition.Wait();
      s_bIsWaitingForFiltering = false;
      s_xSharedQacLogAssets = nullptr;
      if (TL_ShouldStop()) result = 0x10000;
    }
  }

  if (result == 0) result = TL_ReadFiles(files, context);

  const int unmounted = TL_UnmountPackages(packages);
  if (result == 0) result = unmounted;
  controller->FlushAsyncReadBuffers();
  if (result != 0) {
    TL_ForgetContext(context);
    return result;
  }
  Lock lock(s_oFileFilterMutex);
  s_xSharedQacLogAssets = context.xAssets;
  return 0;
}

int AsyncLoader::TL_ReadFiles(const Array<VirtualPath>& files, LoadingContext& context) {
  FileSystemController* controller = FileSystemController::GetInstance();
  const Core::QacLogAssets& assets = *context.xAssets;
  const int count = files.size();
  s_pLoadBuffer->Reset();
  for (int i = 0; i < count; ++i)
    if (assets.GetEntry(i).bFiltered) ++context.uiDispatchedCount;

  // The file system reads about four files ahead of the one being copied.
  for (int i = 0, announced = 0; i < count && announced < 4; ++i) {
    if (assets.GetEntry(i).bFiltered) continue;
    controller->SetNextFileToLoad(files[i]);
    ++announced;
  }
  int lookAhead = 3;
  for (int i = 0; i < count; ++i) {
    if (assets.GetEntry(i).bFiltered) continue;
    ++lookAhead;
    while (lookAhead < count && assets.GetEntry(lookAhead).bFiltered) ++lookAhead;
    if (lookAhead < count) controller->SetNextFileToLoad(files[lookAhead]);
    // Stopping between files keeps an abort or a shut-down from reading the
    // rest of a large batch first.
    int result = TL_ShouldStop() ? 0x10000 : TL_CopyFile(files[i], context);
    if (result != 0) {
      TL_WaitDispatch();
      return result;
    }
  }

  if (s_pLoadBuffer->iEntryCount > 0) {
    const int result = TL_SignalDispatch(context);
    if (result != 0) return result;
  }
  return TL_WaitDispatch();
}

int AsyncLoader::TL_OpenAndParseFileList(Array<VirtualPath>& files, Array<VirtualPath>& packages, VirtualPath& list,
                                         LoadingContext& context) {
  constexpr const char* c_sFunction = "AsyncLoader::TL_OpenAndParseFileList";
  FileSystemController* controller = FileSystemController::GetInstance();
  // The loader owns file access while it loads: its look-ups see every file.
  constexpr bool c_bForce = true;
  auto localeList = [&]() {
    const VirtualPath local = GetLocaleListPath(context.oName, context.sLanguage.c_str());
    return controller->Exists(local, c_bForce) ? local : GetLocaleListPath(context.oName, "EN");
  };
  if (context.eStep == E_STEP_LOCALE_LIST) {
    list = localeList();
  } else {
    list = context.oName;
    s_bHasLocaleQacLog = controller->Exists(localeList(), c_bForce);
  }
  const VirtualPath packageList = list;

  VirtualPath path = list;
  if ((context.eFlags & E_ASYNCLOADER_HIGH_RES_LIST) != 0) {
    path = GetHighResListPath(list);
    if (!controller->Exists(path, c_bForce)) return 0;
  }
  if (!controller->Exists(path, c_bForce)) {
    QV_LOG_ERROR(Core::LOG_COMMON, c_sFunction, "AsyncLoader : Could not open QacLog %s", path.c_str());
    return 0x10000;
  }

  Core::OpenFileDesc desc;
  desc.bFromAsyncLoading = true;
  StrongPtr<VirtualFile> file;
  int result = controller->OpenFile(path, file, desc);
  if (result != 0) return result;
  StrongPtr<MemoryFile> memory(MemoryFile::New());
  MemoryFile::Desc memoryDesc;
  memoryDesc.pSource = file.Get();
  memoryDesc.oPath = path;
  result = memory->Create(&memoryDesc);
  if (result != 0) return result;
  if (ParseFileList(*memory, files) != 0) return 0x10000;

  const Array<VirtualPath> custom =
      controller->GetFileList(GetCustomPackageFolder(packageList), false, true, true, false);
  result = TL_MountPackages(custom, "Mounting custom qkg %s", packages);
  if (result != 0) return result;

  if ((context.eFlags & E_ASYNCLOADER_HIGH_RES_QKG) != 0) {
    if (s_pQkgNameProvider == nullptr) {
      QV_LOG_WARNING(Core::LOG_COMMON, c_sFunction,
                     "AsyncLoader : no installation manager, the high resolution packages of %s are not mounted",
                     context.oName.c_str());
    } else {
      const VirtualPath qkg(s_pQkgNameProvider(context.oName));
      const VirtualPath folder(qkg.GetParent().AsString() + c_sHighResSuffix);
      const Array<VirtualPath> highRes = controller->GetFileList(folder, false, true, true, false);
      result = TL_MountPackages(highRes, "Mounting High res qkg %s", packages);
      if (result != 0) return result;
    }
  }
  return 0;
}

int AsyncLoader::TL_MountPackages(const Array<VirtualPath>& found, const char* message, Array<VirtualPath>& packages) {
  FileSystemController* controller = FileSystemController::GetInstance();
  for (const VirtualPath& package : found) {
    QV_LOG_INFO(Core::LOG_COMMON, "AsyncLoader::TL_OpenAndParseFileList", message, package.c_str());
    const int result = controller->Mount(package, Core::E_DEFAULT);
    // A package someone else mounted stays theirs: only what this step
    // mounted is unmounted at its end.
    if (result == 0) packages.push_back(package);
    else if (result != Core::c_iResultAlreadyMounted) return 0x10000;
  }
  return 0;
}

int AsyncLoader::TL_UnmountPackages(Array<VirtualPath>& packages) {
  FileSystemController* controller = FileSystemController::GetInstance();
  int first = 0;
  for (const VirtualPath& package : packages) {
    QV_LOG_INFO(Core::LOG_COMMON, "AsyncLoader::TL_LoadAssets", "Unmounting custom qkg %s", package.c_str());
    const int result = controller->UnMount(package, Core::E_DEFAULT);
    if (result != 0 && first == 0) first = result;
  }
  packages.clear();
  return first;
}

int AsyncLoader::TL_CopyFile(const VirtualPath& path, LoadingContext& context) {
  FileSystemController* controller = FileSystemController::GetInstance();
  Core::OpenFileDesc desc;
  desc.bFromAsyncLoading = true;
  StrongPtr<VirtualFile> file;
  if (controller->OpenFile(path, file, desc) != 0 || file.IsNull()) return 0;

  const String& name = path.AsString();
  const uint8_t type = GetFileTypeOfExtension(GetFileExtensionOfPath(name));
  const uint32_t size = file->GetSize();
  if (!s_pLoadBuffer->FitsEmpty(name.length(), size)) {
    if (!IsChunkableFileType(type)) {
      QV_LOG_ERROR(Core::LOG_COMMON, "AsyncLoader::TL_LoadAssets",
                   "THREAD Async: File %s is too big for Async buffers and cannot be read by chunks", name.c_str());
      return 0;
    }
    // Each chunked file starts with a fresh cursor, whatever a failed one
    // left open.
    s_oRIFFReader = Core::RIFF(Core::RIFF::ACCESS_READ);
    const int result = TL_LoadAssetDataChunk(file, name, type, context);
    if (result != 0)
      QV_LOG_INFO(Core::LOG_COMMON, "AsyncLoader::TL_LoadAssets", "THREAD Async: failed loading asset chunk for file %s",
                  name.c_str());
    return result;
  }

  int result = 0;
  if (!s_pLoadBuffer->Fits(name.length(), size)) {
    result = TL_SignalDispatch(context);
    if (result == 0) s_pLoadBuffer->Reset();
  }
  if (result == 0) result = TL_LoadAssetDataFile(file, name, type, size, context);
  if (result != 0)
    QV_LOG_INFO(Core::LOG_COMMON, "AsyncLoader::TL_LoadAssets", "THREAD Async: failed loading asset file %s",
                name.c_str());
  return result;
}

int AsyncLoader::TL_LoadAssetData(StrongPtr<VirtualFile>& file, const String& name, uint8_t fileType, int32_t dataType,
                                  uint32_t dataSize, uint32_t chunkCode, int32_t chunkType, LoadingContext& context) {
  const uint32_t nameLength = uint32_t(name.length());
  uint8_t* data =
      s_pLoadBuffer->WriteEntry(dataType, name.c_str(), nameLength, fileType, chunkCode, chunkType, dataSize);
  if (data == nullptr) {
    const int result = TL_SignalDispatch(context);
    if (result != 0) return result;
    s_pLoadBuffer->Reset();
    data = s_pLoadBuffer->WriteEntry(dataType, name.c_str(), nameLength, fileType, chunkCode, chunkType, dataSize);
    if (data == nullptr) {
      QV_LOG_ERROR(Core::LOG_COMMON, "AsyncLoader::TL_LoadAssetData",
                   "File %s data is bigger than Async buffers. Data size = %.2f Mb", name.c_str(),
                   double(dataSize) / 1048576.0);
      return 0x10000;
    }
  }
  if (dataSize == 0) return 0;
  uint32_t got = 0;
  const int result = file->Read(data, dataSize, &got);
  if (result != 0) return result;
  return got == dataSize ? 0 : Core::c_iResultFileRead;
}

int AsyncLoader::TL_LoadAssetDataFile(StrongPtr<VirtualFile>& file, const String& name, uint8_t fileType,
                                      uint32_t dataSize, LoadingContext& context) {
  return TL_LoadAssetData(file, name, fileType, E_ASYNCSTREAM_FILE, dataSize, 0, Core::RIFF::CHUNK_PLAIN, context);
}

int AsyncLoader::TL_LoadAssetDataChunk(StrongPtr<VirtualFile>& file, const String& name, uint8_t fileType,
                                       LoadingContext& context) {
  Core::RIFF::ChunkHeader header;
  int result = s_oRIFFReader.BeginReadingChunk(file.Get(), header);
  if (result != 0) return result;
  const bool container = header.eType != Core::RIFF::CHUNK_PLAIN;
  if (!container && header.uiSize >= s_iBufferSize)
    QV_LOG_ERROR(Core::LOG_COMMON, "AsyncLoader::TL_LoadAssetDataChunk",
                 "Leaf chunk size > %d MB in file %s. This is a problem when loading file from AsyncLoader. Current "
                 "size = %d bytes",
                 int(s_iBufferSize >> 20), name.c_str(), int(header.uiSize));
  result = TL_LoadAssetData(file, name, fileType, E_ASYNCSTREAM_CHUNK_BEGIN, container ? 0 : header.uiSize,
                            header.oId, header.eType, context);
  if (result != 0) return result;
  if (container) {
    while (!s_oRIFFReader.IsEndOfChunk(file.Get())) {
      result = TL_LoadAssetDataChunk(file, name, fileType, context);
      if (result != 0) return result;
    }
    result = TL_LoadAssetData(file, name, fileType, E_ASYNCSTREAM_CHUNK_END, 0, header.oId, header.eType, context);
    if (result != 0) return result;
  }
  return s_oRIFFReader.EndReadingChunk(file.Get());
}

// ---- Hand-over to the dispatcher --------------------------------------------------------------------

int AsyncLoader::TL_WaitDispatch() {
  Lock lock(s_oDispatcherMutex);
  while (s_pDispatchingContext != nullptr && !s_bQuitThreads.load()) s_oDispatcherCondition.Wait();
  return TL_ShouldStop() ? 0x10000 : 0;
}

int AsyncLoader::TL_SignalDispatch(LoadingContext& context) {
  const int result = TL_WaitDispatch();
  if (result != 0) return result;
  Lock lock(s_oDispatcherMutex);
  std::swap(s_pLoadBuffer, s_pDispatchBuffer);
  s_pDispatchingContext = &context;
  s_oDispatcherCondition.NotifyAll();
  if (s_bDispatchOnMainThread) SignalMainThread();
  return 0;
}

void AsyncLoader::TL_ForgetContext(LoadingContext& context) {
  // The dispatcher holds its mutex for a whole buffer, so once it is taken
  // here no dispatch of this context is under way.
  Lock lock(s_oDispatcherMutex);
  if (s_pDispatchingContext == &context) s_pDispatchingContext = nullptr;
}

}  // namespace Arvenne::Game
