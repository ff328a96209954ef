// Feeds arbitrary bytes to the constant-table reader as the section of a
// compiled shader, with a small string table and the render layer's shared
// buffers in place. A damaged section must give a failure or a partial
// table, never a crash, an over-read, a huge allocation or a leak. Seeds:
// sections written by the writer (tests/engine/graphics builds them).
#include <cstddef>
#include <cstdint>

#include "engine/core/log.h"
#include "engine/filesystem/memory_file.h"
#include "engine/graphics/shader_program.h"
#include "engine/renderer/render_layer.h"

using namespace Arvenne;
using namespace Arvenne::Graphics;

namespace {

struct Setup {
  Setup() {
    UserLogCallback = nullptr;  // refusals are expected by the thousand
    oLayer.SetIsOnStack();
    oLayer.Create();
    for (const char* name : {"cbSceneStd", "cbCameraStd"}) {
      ConstantBuffer::Desc desc;
      desc.m_sName = StringId(name);
      desc.m_uiSize = 64;
      desc.m_iSlot = name[2] == 'S' ? 0 : 2;
      oLayer.CreateSharedCB(desc);
    }
    for (const char* text : {"", "cbSceneStd", "cbCameraStd", "g_vColor", "g_sDiffuse", "cbMaterial"})
      aStrings.push_back(String(text));
  }
  RenderLayer oLayer;
  ShaderStringTable aStrings;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup s_xSetup;
  if (size > 0x10000) return 0;
  Core::StrongPtr<Core::MemoryFile> file(Core::MemoryFile::New());
  Core::MemoryFile::Desc desc;
  desc.oPath = Core::MemoryFile::s_oMemoryDrive;
  desc.pData = const_cast<uint8_t*>(data);
  desc.uiSize = static_cast<uint32_t>(size);
  desc.bInPlace = true;
  if (file->Create(&desc) != 0) return 0;
  Core::StrongPtr<ShaderConstantTable> table(new ShaderConstantTable());
  table->Create(Core::StrongPtr<Core::VirtualFile>(file.Get()), s_xSetup.aStrings);
  // Whatever was read answers queries.
  table->GetConstantByName(StringId("g_vColor"));
  table->GetSamplerDescByName(StringId("g_sDiffuse"));
  return 0;
}
