// Feeds arbitrary bytes to the level readers through the whole load the
// level loader runs: LoadLevel, the actor hierarchy, the four passes, the
// deletion of the actors and LoadLevelEnd. A damaged level must give a
// failure or a partial level, never a crash, an over-read, a leak or an
// allocation the file cannot back. The first byte picks the format: even
// bytes give a baked file (the rest follows the "QLMB" magic), odd ones XML.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/filesystem/memory_file.h"
#include "engine/game/level_serializer.h"
#include "engine/gameservices/object_factory.h"
#include "engine/graphics/graph_node_chunk_pool.h"

using namespace Arvenne;
using namespace Arvenne::GameServices;

namespace {

struct Setup {
  Setup() {
    Graphics::GraphNodeChunkPool::s_oInstance.Create();
    ObjectFactory::CreateInstance();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup s_xSetup;
  if (size == 0 || size > 0xFFFFFF) return 0;
  std::string bytes = (data[0] & 1) == 0 ? std::string("QLMB") : std::string();
  bytes.append(reinterpret_cast<const char*>(data + 1), size - 1);

  Core::StrongPtr<Core::MemoryFile> file(Core::MemoryFile::New());
  Core::MemoryFile::Desc desc;
  desc.pData = bytes.data();
  desc.uiSize = uint32_t(bytes.size());
  if (bytes.empty() || file->Create(&desc) != 0) return 0;

  ObjectFactory* factory = ObjectFactory::GetInstance();
  Core::StrongPtr<LevelSerializer> serializer(new LevelSerializer(factory));
  serializer->LoadLevelBegin();
  if (serializer->LoadLevel(Core::StrongPtr<Core::VirtualFile>(file.Get()), true) == 0) {
    serializer->LoadLevelActorHierarchy();
    float progress = 0.0f;
    while (serializer->AllocateNextLevelActor(progress)) {
    }
    while (serializer->DeserializeNextLevelActor(progress)) {
    }
    while (serializer->DeserializeNextLevelActorComponents(progress)) {
    }
    Array<Actor*> actors;
    serializer->FillActorArray(actors);
    while (serializer->FinalizeNextLevelActor(progress)) {
    }
    // Roots first: destroying one takes its children with it.
    Array<Actor*> roots;
    for (Actor* actor : actors)
      if (actor != nullptr && !actor->HasParent()) roots.push_back(actor);
    for (Actor* root : roots) factory->DestroyActor(root, true);
  }
  while (!serializer->LoadLevelEnd()) {
  }
  factory->CleanArchetypes();
  return 0;
}
