// Files served by a connected tools application: while the info-tracking
// link is active, the data, asset and engine drives are fetched over it on
// request and handed out as memory files. The mounting never creates this
// plug-in; whoever wants it creates it and registers it with the controller.
#pragma once

#include "engine/filesystem/path_plugin.h"

namespace Arvenne::Core {

class PathPluginInspector final : public PathPlugin {
 public:
  PathPluginInspector() { m_eStorageDevice = E_HOST_HDD; }

  uint32_t SizeOf() const override { return sizeof(PathPluginInspector); }

  bool Equals(const Path&) const override { return false; }
  bool CanRead(const Path&) const override { return false; }
  int Parse(const Path&, StorageDevice) override { return 0x10000; }
  bool CanCreate(const PhysicalPath&) const override { return false; }
  int NewFile(const VirtualPath&, const PhysicalPath&, StrongPtr<VirtualFile>&, bool) override { return 0x10000; }
  bool CanCreateDirectory(const PhysicalPath&) const override { return false; }
  int MakeDirectory(const PhysicalPath&) override { return 0x10000; }
  // Hands over the file the last Access received when the path matches;
  // asks the tools again otherwise.
  int OpenFile(const VirtualFAT& fat, StrongPtr<VirtualFile>& file, const OpenFileDesc& desc) override;
  int OpenStreamFile(const VirtualFAT&, StrongPtr<VirtualFile>&, int) override { return 0x10000; }
  int LoadLibraryFromFile(const VirtualFAT&, StrongPtr<VirtualDll>&) override { return c_iResultNotProvided; }
  int GetFileList(const PhysicalPath&, Array<PhysicalPath>&, bool, bool) override { return 0x10000; }
  // 0x10017 while the link is down, for drives other than DATA:/, ASSETS:/
  // and ENGINE:/, and when the tools send no bytes.
  int Access(const VirtualPath& path, const PhysicalPath& real, VirtualFAT& fat) override;
  bool IsDirectory(const VirtualFAT&) const override { return false; }

 private:
  int AskFile(const VirtualPath& path, StrongPtr<VirtualFile>& file);

  VirtualPath m_oLastPath;
  StrongPtr<VirtualFile> m_xLastFile;
};

}  // namespace Arvenne::Core
