#include "engine/resource/resource_loader.h"

#include <algorithm>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/string_functions.h"
#include "engine/filesystem/file_system_controller.h"

namespace Arvenne::Core {

const FourCC IResourceLoader::O_LITTLE_ENDIAN_CODE = FourCC::FromText("ENDI");
const FourCC IResourceLoader::O_BIG_ENDIAN_CODE = FourCC::FromText("IDNE");

IResourceLoader::IResourceLoader() { SetFileIdentifier("UNDEFIND"); }

IResourceLoader::~IResourceLoader() { ClearLoadingData(); }

const TYPE_INFO* IResourceLoader::GetTypeInfo() const { return TypeInfoTraits<IResourceLoader>::GetTypeInfo(); }

template <>
const TYPE_INFO* TypeInfoTraits<IResourceLoader>::GetTypeInfo() {
  static const TYPE_INFO s_oTypeInfo("Arvenne::Core::IResourceLoader", TypeInfoTraits<Reference>::GetTypeInfo());
  return &s_oTypeInfo;
}

int IResourceLoader::Create() {
  ClearLoadingData();
  return 0;
}

int IResourceLoader::AbortLoad() {
  ClearLoadingData();
  return 0;
}

int IResourceLoader::CreateResourceFromChunk(StrongPtr<Resource>&, const String&, const ResourceChunkParams&,
                                             ResourceLoadFlags) {
  return c_iResultOperationNotProvided;
}

void IResourceLoader::ClearLoadingData() {
  m_sLoadingResourceID.clear();
  m_pLoadingAssets = nullptr;
}

void IResourceLoader::SetFileIdentifier(const char* identifier) {
  // A fixed field of its own width, not a text: an identifier that fills it
  // has no terminator, and a longer one is cut.
  std::memset(m_acFileIdentifier, 0, sizeof(m_acFileIdentifier));
  if (identifier != nullptr)
    std::memcpy(m_acFileIdentifier, identifier, std::min(std::strlen(identifier), sizeof(m_acFileIdentifier)));
}

char IResourceLoader::ResourceIdNormalizer(const char& c) { return c == '\\' ? '/' : ToUpper(c); }

String& IResourceLoader::NormalizeResourceIDNoCopy(String& id) {
  for (char& c : id) c = ResourceIdNormalizer(c);
  return id;
}

String IResourceLoader::NormalizeResourceID(const String& id) {
  String copy(id);
  return NormalizeResourceIDNoCopy(copy);
}

StrongPtr<VirtualFile> IResourceLoader::OpenResourceFile(const String& id) const {
  constexpr const char* c_sFunction = "IResourceLoader::Load";
  StrongPtr<VirtualFile> file;
  if (!VirtualPath::IsValid(id)) {
    QV_LOG_ERROR(LOG_ASSETS, c_sFunction, "Invalid resource file '%s'", id.c_str());
    return file;
  }
  // A file counts when the asynchronous loader read it ahead or a mount holds
  // it (a folder or a package alike); the controller warns about the second
  // while the asynchronous loader owns file access.
  const VirtualPath path(id);
  FileSystemController* controller = FileSystemController::GetInstance();
  if (controller == nullptr || !(controller->Exists(path) || controller->Exists(path, true))) {
    QV_LOG_ERROR(LOG_ASSETS, c_sFunction, "Unable to find resource file '%s'", id.c_str());
    return file;
  }
  OpenFileDesc desc;
  desc.bWarnOutsideLoading = true;
  if (controller->OpenFile(path, file, desc) != 0 || file.IsNull()) {
    QV_LOG_ERROR(LOG_ASSETS, c_sFunction, "Unable to open resource file '%s'", id.c_str());
    file = nullptr;
  }
  return file;
}

int IResourceLoader::Load(StrongPtr<Resource>& resource, const String& id, QacLogAssets* assets, VirtualFile* file,
                          ResourceLoadFlags flags) {
  if (IsLoading()) {
    QV_LOG_ERROR(LOG_ASSETS, "IResourceLoader::Load", "Trying to use a loader currently used !");
    return c_iResultResourceLoad;
  }
  const String normalized = NormalizeResourceID(id);
  StrongPtr<VirtualFile> opened(file);
  if (opened.IsNull()) opened = OpenResourceFile(id);
  if (opened.IsNull()) return resource.IsNull() ? c_iResultResourceLoad : 0;

  m_sLoadingResourceID = normalized;
  m_pLoadingAssets = assets;
  resource = CreateResource(opened, normalized, flags);
  if (!resource.IsNull()) {
    ClearLoadingData();
    return 0;
  }
  const int aborted = AbortLoad();
  ClearLoadingData();
  if (aborted != 0) return aborted;
  QV_LOG_ERROR(LOG_ASSETS, "IResourceLoader::Load", "Unable to create resource %s.", id.c_str());
  return c_iResultResourceLoad;
}

int IResourceLoader::LoadFromChunk(StrongPtr<Resource>& resource, const String& id, QacLogAssets* assets,
                                   const ResourceChunkParams& params, ResourceLoadFlags flags) {
  String normalized = NormalizeResourceID(id);
  if (IsLoading() && m_sLoadingResourceID != normalized) {
    QV_LOG_ERROR(LOG_ASSETS, "IResourceLoader::LoadFromChunk", "Trying to use a loader currently used !");
    return c_iResultResourceLoad;
  }
  m_sLoadingResourceID = std::move(normalized);
  m_pLoadingAssets = assets;
  const int result = CreateResourceFromChunk(resource, m_sLoadingResourceID, params, flags);
  if (result == 0) {
    if (!resource.IsNull()) ClearLoadingData();
    return 0;
  }
  const int aborted = AbortLoad();
  ClearLoadingData();
  return aborted != 0 ? aborted : c_iResultResourceLoad;
}

int IResourceLoader::ReadFileHeader(VirtualFile* file) {
  constexpr const char* c_sFunction = "IResourceLoader::ReadFileHeader";
  char identifier[c_uiFileIdentifierSize] = {};
  uint32_t got = 0;
  if (file->Read(identifier, sizeof(identifier), &got) != 0 || got != sizeof(identifier)) {
    QV_LOG_ERROR(LOG_COMMON, c_sFunction, "The resource file header of %s is truncated.", file->GetFilePath().c_str());
    return 0x10000;
  }
  if (std::strncmp(identifier, m_acFileIdentifier, sizeof(identifier)) != 0) {
    QV_LOG_ERROR(LOG_COMMON, c_sFunction, "The file identifier does not appear to be valid.");
    return 0x10000;
  }

  uint32_t byteOrder = 0, version = 0;
  uint32_t gotOrder = 0, gotVersion = 0;
  bool complete = file->ReadLittleEndian(byteOrder, &gotOrder) == 0 && gotOrder == 4;
  if (complete && byteOrder != O_LITTLE_ENDIAN_CODE) file->SetEndianSwap(true);
  complete = complete && file->Read32(&version, 4, &gotVersion) == 0 && gotVersion == 4;
  if (complete && version < 2) {
    QV_LOG_ERROR(LOG_COMMON, c_sFunction, "Unsupported resource file version %u in %s.", version,
                 file->GetFilePath().c_str());
    return 0x10000;
  }
  if (complete && version == 3) {
    char skipped[8];
    complete = file->Read(skipped, sizeof(skipped), &got) == 0 && got == sizeof(skipped);
  }
  String comment;
  // The string's length is checked against the file by the read itself.
  complete = complete && file->Read(comment, &got) == 0 && got == 4 + comment.length();
  if (!complete) {
    QV_LOG_ERROR(LOG_COMMON, c_sFunction, "The resource file header of %s is truncated.", file->GetFilePath().c_str());
    return 0x10000;
  }
  return 0;
}

}  // namespace Arvenne::Core
