// The base of the per-kind resource loaders.
//
// A loader turns a resource file, or a file fed to it chunk by chunk by the
// asynchronous loader, into a Resource. The base does what every kind shares:
// it normalises resource identifiers, opens the file through the file system
// controller, refuses to start a second load while one is in progress, runs
// the load-and-abort protocol and reads the common header that starts every
// resource file:
//
//   offset  size   field
//   0       8      file identifier of the kind ("SCENE___", "SKINSET " ...)
//   8       4      byte order: "ENDI" when written little-endian; anything
//                  else (a big-endian writer puts "IDNE") swaps every later
//                  16- and 32-bit read of the file
//   12      4      version, in the file's byte order; 0 and 1 are refused
//   16      8      version 3 only: skipped
//   16/24   4 + n  a string (32-bit length, characters), skipped
//
// The kind's chunk tree follows. Reading the body is the kind's CreateResource
// (or CreateResourceFromChunk for kinds that load chunk by chunk).
//
// A loader serves one load at a time and one thread at a time; a manager that
// needs parallel loads makes more loaders.
#pragma once

#include <cstdint>

#include "engine/core/reference.h"
#include "engine/core/string.h"
#include "engine/filesystem/virtual_file.h"
#include "engine/resource/four_cc.h"
#include "engine/resource/resource.h"

namespace Arvenne::Core {

class QacLogAssets;

constexpr int c_iResultOperationNotProvided = 0x10020;
constexpr int c_iResultResourceLoad = 0x10037;  // the resource failed to load, or the loader is busy

class IResourceLoader : public Reference {
 public:
  static const FourCC O_LITTLE_ENDIAN_CODE;  // "ENDI"
  static const FourCC O_BIG_ENDIAN_CODE;     // "IDNE"
  static constexpr uint32_t c_uiFileIdentifierSize = 8;

  IResourceLoader();
  ~IResourceLoader() override;

  const TYPE_INFO* GetTypeInfo() const override;
  uint32_t SizeOf() const override { return sizeof(IResourceLoader); }

  virtual int Create();
  virtual int Destroy() { return 0; }
  // Drops whatever a failed load left behind; must leave the loader idle.
  virtual int AbortLoad();
  virtual bool IsLoading() const { return !m_sLoadingResourceID.empty(); }
  // Reads the file (the header through ReadFileHeader, then the kind's body)
  // and returns the resource, or null.
  virtual StrongPtr<Resource> CreateResource(StrongPtr<VirtualFile>& file, const String& id,
                                             ResourceLoadFlags flags) = 0;
  // One chunk event; returns 0 and no resource while more chunks are needed.
  // 0x10020 unless the kind loads chunk by chunk.
  virtual int CreateResourceFromChunk(StrongPtr<Resource>& resource, const String& id,
                                      const ResourceChunkParams& params, ResourceLoadFlags flags);

  // Loads `id` from `file`, or opens `id` through the file system when no
  // file is given. 0 when a resource came out; 0x10037 (or AbortLoad's code)
  // otherwise. Each failure is logged once.
  int Load(StrongPtr<Resource>& resource, const String& id, QacLogAssets* assets, VirtualFile* file,
           ResourceLoadFlags flags);
  // Feeds one chunk event of `id`. Returns 0 while the resource is incomplete
  // (the loader stays busy with `id`) and when it is complete.
  int LoadFromChunk(StrongPtr<Resource>& resource, const String& id, QacLogAssets* assets,
                    const ResourceChunkParams& params, ResourceLoadFlags flags);

  // Resource identifiers: "\" becomes "/", every other character upper case.
  static String NormalizeResourceID(const String& id);
  static String& NormalizeResourceIDNoCopy(String& id);
  static char ResourceIdNormalizer(const char& c);
  static int RegisterSubTypes(bool) { return 0; }

  const String& GetLoadingResourceID() const { return m_sLoadingResourceID; }
  QacLogAssets* GetLoadingAssets() const { return m_pLoadingAssets; }
  // The identifier this loader's files start with (8 characters, not
  // terminated).
  const char* GetFileIdentifier() const { return m_acFileIdentifier; }

 protected:
  // Checks the common header and leaves the file at the start of the body;
  // switches the file to byte swapping when it was written big-endian. 0x10000
  // with one logged error when the identifier differs, the version is below
  // 2 or the header is cut short.
  int ReadFileHeader(VirtualFile* file);
  virtual void ClearLoadingData();
  // Up to 8 characters; a shorter identifier is padded with zero bytes.
  void SetFileIdentifier(const char* identifier);

 private:
  // Opens `id` through the file system controller; logs why when it cannot.
  StrongPtr<VirtualFile> OpenResourceFile(const String& id) const;

  char m_acFileIdentifier[c_uiFileIdentifierSize];
  String m_sLoadingResourceID;
  QacLogAssets* m_pLoadingAssets = nullptr;
};

template <>
const TYPE_INFO* TypeInfoTraits<IResourceLoader>::GetTypeInfo();

}  // namespace Arvenne::Core
