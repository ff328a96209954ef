// A resource kind for the loader and manager tests: files with the identifier
// "TESTRES " whose chunk tree holds one "VALU" chunk with a 32-bit value.
#pragma once

#include <functional>

#include "engine/resource/generic_resource_manager.h"
#include "engine/resource/resource_loader.h"
#include "engine/resource/riff.h"
#include "tests/engine/resource/resource_test_files.h"

namespace Arvenne::Test {

class TestResource : public Core::Resource {
 public:
  explicit TestResource(uint32_t value) : m_uiValue(value) {}
  static TestResource* New(uint32_t value) { return QV_NEW(Memory::OT_UnitTest) TestResource(value); }
  uint32_t m_uiValue;
};

// The whole file: header then the value's chunk tree.
inline Bytes TestResourceFile(uint32_t value, const std::string& byteOrder = "ENDI", uint32_t version = 2,
                              const std::string& comment = "made by a test") {
  const bool big = byteOrder != "ENDI";
  Bytes bytes = ResourceHeader("TESTRES ", byteOrder, version, comment);
  Append(bytes, "RIFF");
  Append32(bytes, 16);
  Append(bytes, "TEST");
  Append(bytes, "VALU");
  Append32(bytes, 4);
  Append32(bytes, value, big);
  return bytes;
}

class TestLoader : public Core::IResourceLoader {
 public:
  TestLoader() { SetFileIdentifier("TESTRES "); }

  Core::StrongPtr<Core::Resource> CreateResource(Core::StrongPtr<Core::VirtualFile>& file, const String& id,
                                                 Core::ResourceLoadFlags flags) override {
    ++m_iCreateCalls;
    m_sLastId = id;
    m_eLastFlags = flags;
    if (m_xDuringCreate) m_xDuringCreate();
    if (ReadFileHeader(file.Get()) != 0) return nullptr;
    uint32_t value = 0;
    bool found = false;
    Core::RIFFChunkDispatcher dispatcher;
    dispatcher.SetHandler(Core::FourCC::FromText("VALU"), [&](Core::VirtualFile* f, const Core::RIFF::ChunkHeader&) {
      found = true;
      return f->Read(value);
    });
    if (dispatcher.Read(file.Get()) != 0 || !found) return nullptr;
    return Core::StrongPtr<Core::Resource>(TestResource::New(value));
  }

  int AbortLoad() override {
    ++m_iAborts;
    Core::IResourceLoader::AbortLoad();
    return m_iAbortResult;
  }

  // Completes the resource on the third chunk event.
  int CreateResourceFromChunk(Core::StrongPtr<Core::Resource>& resource, const String&,
                              const Core::ResourceChunkParams& params, Core::ResourceLoadFlags) override {
    if (!m_bChunked) return Core::c_iResultOperationNotProvided;
    if (++m_iChunks == 3) resource = TestResource::New(params.oCode);
    return 0;
  }

  using Core::IResourceLoader::ReadFileHeader;

  int m_iCreateCalls = 0;
  int m_iAborts = 0;
  int m_iAbortResult = 0;
  int m_iChunks = 0;
  bool m_bChunked = false;
  String m_sLastId;
  Core::ResourceLoadFlags m_eLastFlags = Core::E_RESOURCE_LOAD_NONE;
  std::function<void()> m_xDuringCreate;
};

}  // namespace Arvenne::Test
