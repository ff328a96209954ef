// Small files for the resource tests: memory files to write and read, a file
// system controller that serves named byte blocks, and a writer of the common
// resource header.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/filesystem/file_system_controller.h"
#include "engine/filesystem/memory_file.h"

namespace Arvenne::Test {

using Bytes = std::vector<uint8_t>;

inline Core::StrongPtr<Core::MemoryFile> NewWritableFile() {
  Core::StrongPtr<Core::MemoryFile> file(Core::MemoryFile::New());
  Core::MemoryFile::Desc desc;
  file->Create(&desc);
  return file;
}

inline Core::StrongPtr<Core::MemoryFile> NewReadableFile(const Bytes& bytes, bool endianSwap = false) {
  Core::StrongPtr<Core::MemoryFile> file(Core::MemoryFile::New());
  Core::MemoryFile::Desc desc;
  static uint8_t s_uiEmpty = 0;
  desc.pData = bytes.empty() ? &s_uiEmpty : const_cast<uint8_t*>(bytes.data());
  desc.uiSize = static_cast<uint32_t>(bytes.size());
  desc.bEndianSwap = endianSwap;
  file->Create(&desc);
  return file;
}

inline Bytes ContentOf(Core::MemoryFile* file) {
  return Bytes(file->GetMemBuffer(), file->GetMemBuffer() + file->GetSize());
}

inline void Append(Bytes& bytes, const std::string& text) { bytes.insert(bytes.end(), text.begin(), text.end()); }
inline void Append32(Bytes& bytes, uint32_t value, bool bigEndian = false) {
  for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(value >> (bigEndian ? 24 - 8 * i : 8 * i)));
}

// The common resource header: identifier (8 characters), byte-order code,
// version, 8 extra bytes for version 3, and a string.
inline Bytes ResourceHeader(const std::string& identifier, const std::string& byteOrder, uint32_t version,
                            const std::string& comment = "made by a test") {
  const bool big = byteOrder != "ENDI";
  Bytes bytes;
  Append(bytes, identifier);
  Append(bytes, byteOrder);
  Append32(bytes, version, big);
  if (version == 3) Append(bytes, "12345678");
  Append32(bytes, static_cast<uint32_t>(comment.size()), big);
  Append(bytes, comment);
  return bytes;
}

// Serves byte blocks under virtual paths; names in m_oUnopenable resolve but
// fail to open. Installed for its lifetime.
class TestFileSystem : public Core::FileSystemController {
 public:
  TestFileSystem() : m_pPrevious(SetInstance(this)) {}
  ~TestFileSystem() override { SetInstance(m_pPrevious); }

  void Add(const std::string& path, const Bytes& bytes) { m_oFiles[path] = bytes; }
  void AddUnopenable(const std::string& path) {
    m_oFiles[path] = Bytes();
    m_oUnopenable.insert(path);
  }
  int GetOpenCount() const { return m_iOpened; }

  int OpenFile(const Core::VirtualPath& path, Core::StrongPtr<Core::VirtualFile>& file,
               const Core::OpenFileDesc&) override {
    const auto found = m_oFiles.find(path.c_str());
    if (found == m_oFiles.end() || m_oUnopenable.count(path.c_str()) != 0) return 0x1000C;
    ++m_iOpened;
    Core::StrongPtr<Core::MemoryFile> memory(Core::MemoryFile::New());
    Core::MemoryFile::Desc desc;
    static uint8_t s_uiEmpty = 0;
    desc.pData = found->second.empty() ? &s_uiEmpty : found->second.data();
    desc.uiSize = static_cast<uint32_t>(found->second.size());
    desc.oPath = path;
    memory->Create(&desc);
    file = memory.Get();
    return 0;
  }
  bool Exists(const Core::VirtualPath& path, bool) override { return m_oFiles.count(path.c_str()) != 0; }
  Core::VirtualPath FindFirstVirtualPath(const Core::PhysicalPath&) override { return Core::VirtualPath(); }
  int Mount(const Core::Path&, Core::StorageDevice) override { return 0x10000; }
  int UnMount(const Core::Path&, Core::StorageDevice) override { return 0x10000; }
  int AddAlias(const Core::VirtualPath&, const Core::PhysicalPath&) override { return 0; }
  int RemoveAlias(const Core::VirtualPath&, const Core::PhysicalPath&) override { return 0; }

 private:
  Core::FileSystemController* m_pPrevious;
  std::map<std::string, Bytes> m_oFiles;
  std::set<std::string> m_oUnopenable;
  int m_iOpened = 0;
};

}  // namespace Arvenne::Test
