// Feeds arbitrary bytes to the physical-material reader, both as a whole
// ".QMC" file (common header first, through the manager's loader) and as a
// bare body: a damaged file must give a failure, never a crash, an over-read
// or a huge allocation. A material that loads must hold values the simulator
// accepts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/filesystem/memory_file.h"
#include "engine/physics/physics_material.h"

using namespace Arvenne;
using namespace Arvenne::Core;
using namespace Arvenne::Physics;

namespace {

StrongPtr<VirtualFile> FileOf(const uint8_t* data, size_t size) {
  StrongPtr<MemoryFile> file(MemoryFile::New());
  MemoryFile::Desc desc;
  desc.pData = const_cast<uint8_t*>(data);
  desc.uiSize = static_cast<uint32_t>(size);
  desc.bInPlace = true;
  if (file->Create(&desc) != 0) return StrongPtr<VirtualFile>();
  return StrongPtr<VirtualFile>(file.Get());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 0xFFFFFF) return 0;
  if (PhysicalMaterialManager::IsNull()) PhysicalMaterialManager::CreateInstance();

  StrongPtr<VirtualFile> body = FileOf(data, size);
  MaterialDesc desc;
  if (body && ReadMaterialFile(body.Get(), desc) == 0 && ValidateMaterialDesc(desc) == 0) {
    // Accepted values are finite and not negative.
    if (!(desc.m_fStaticFriction >= 0.0f) || !(desc.m_fRestitution >= 0.0f)) std::abort();
  }

  StrongPtr<VirtualFile> whole = FileOf(data, size);
  if (!whole) return 0;
  PhysicalMaterialResourceLoader loader;
  StrongPtr<Resource> material = loader.CreateResource(whole, String("FUZZ:/MATERIAL.QMC"), E_RESOURCE_LOAD_SHARED);
  if (material) {
    const Material* loaded = dynamic_cast<const Material*>(material.Get());
    if (loaded == nullptr || !(loaded->GetDynamicFriction() >= 0.0f)) std::abort();
  }
  return 0;
}
