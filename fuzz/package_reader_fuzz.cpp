// Feeds arbitrary bytes to the package reader as a package: a damaged or
// hostile package must give error results, never a crash, an over-read, a
// hang or a huge allocation. The package is served from memory through the
// controller's cache; every entry the table admits is read whole, then again
// after seeking back into it.
#include <cstddef>
#include <cstdint>

#include "engine/filesystem/file_system_controller.h"
#include "engine/filesystem/memory_file.h"
#include "engine/filesystem/package_plugin.h"

using namespace Arvenne;
using namespace Arvenne::Core;

namespace {

FileSystemController& Controller() {
  static FileSystemController* s_pController = [] {
    FileSystemController* controller = new FileSystemController();
    FileSystemController::SetInstance(controller);
    return controller;
  }();
  return *s_pController;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFF) return 0;
  static const VirtualPath s_oPath("FUZZ:/P.QKG");
  StrongPtr<MemoryFile> file(MemoryFile::New());
  MemoryFile::Desc desc;
  desc.oPath = s_oPath;
  desc.pData = const_cast<uint8_t*>(size != 0 ? data : reinterpret_cast<const uint8_t*>(""));
  desc.uiSize = static_cast<uint32_t>(size);
  desc.bInPlace = true;
  if (file->Create(&desc) != 0) return 0;
  Controller().AddCachedFileEntry(s_oPath.AsString(), StrongPtr<VirtualFile>(file.Get()));

  StrongPtr<PathPluginQkg> plugin(new PathPluginQkg());
  if (plugin->Parse(s_oPath, E_DEFAULT) == 0) {
    for (const QkgLookupTableEntry& entry : plugin->GetLookupTableEntries()) {
      VirtualFAT fat;
      if (plugin->Access(VirtualPath("FUZZ:/E"), PhysicalPath(entry.m_sName), fat) != 0) continue;
      StrongPtr<VirtualFile> opened;
      if (plugin->OpenFile(fat, opened, OpenFileDesc()) != 0) continue;
      static_cast<QkgFile*>(opened.Get())->SetCrcCheck((entry.m_uiCrc & 1) != 0);
      uint8_t chunk[65536];
      uint32_t got = 0;
      while (opened->Read(chunk, sizeof(chunk), &got) == 0 && got != 0) {
      }
      opened->Seek(static_cast<int>(opened->GetSize() / 2), VirtualFile::FROM_START);
      while (opened->Read(chunk, 777, &got) == 0 && got != 0) {
      }
    }
  }
  Controller().RemoveCachedFileEntry(s_oPath);
  return 0;
}
