// Feeds arbitrary bytes to every physics chunk reader (mesh files: "PhHe",
// "PhAc", "PhJs"; scene-instance files: "PhAC", "PhAc", "PhJC", "PhJo"): a
// damaged chunk must give a failure, never a crash, an over-read or a huge
// allocation. The first byte picks the reader, the rest is the chunk body.
#include <cstddef>
#include <cstdint>

#include "engine/filesystem/memory_file.h"
#include "engine/physics/physics_buffers.h"
#include "engine/physics/physics_engine.h"
#include "engine/physics/physics_factory.h"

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

// The readers only need a scene to be named (they never touch it) and an
// engine for meshes.
struct Setup {
  Setup() {
    PhysicsReader::CreateInstance();
    PhysicsReader::GetInstance()->SetDefaultScene(reinterpret_cast<Scene*>(&m_iSceneStandIn));
    PhysicsFactory::CreateEngine(EngineDesc(), m_xEngine);
  }
  int m_iSceneStandIn = 0;
  StrongPtr<Engine> m_xEngine;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup s_xSetup;
  if (size == 0 || size > 0xFFFFFF) return 0;
  StrongPtr<VirtualFile> file = FileOf(data + 1, size - 1);
  if (!file) return 0;
  PhysicsReader& reader = *PhysicsReader::GetInstance();
  Q3DBuffer geometry;
  QSIBuffer parameters;
  geometry.PushActors(4);
  switch (data[0] % 7) {
    case 0: reader.ReadPhyHeader(file.Get(), geometry); break;
    case 1: reader.ReadPhyActorNode(file.Get(), geometry, "node"); break;
    case 2: reader.ReadPhyJoints(file.Get(), geometry); break;
    case 3: reader.ReadPhyActorNodeCount(file.Get(), parameters); break;
    case 4: reader.ReadPhyActorNodeParams(file.Get(), parameters); break;
    case 5: reader.ReadPhyJointCount(file.Get(), parameters); break;
    default: reader.ReadPhyJointParams(file.Get(), parameters); break;
  }
  return 0;
}
