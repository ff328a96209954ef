// Feeds arbitrary bytes to the level readers and puts what they read into a
// world, as the level loader does with a chunk it loaded: the chunk joins the
// world, every component of every actor asks for its per-frame hooks, then
// the chunk unloads: the components leave the hooks, the chunk leaves the
// world and the actors are destroyed. A damaged level must give a failure or
// a partial level, never a crash, an over-read or a leak, and no component
// may stay in the world's lists or pending orders once its chunk has left.
// The first byte picks the format: even bytes give a baked file (the rest
// follows the "QLMB" magic), odd ones XML. Seeds: the sample levels,
// data/COMMON/LEVELS/*/*.QLM (baked files without their first four bytes
// behind an even byte, XML files behind an odd one).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/filesystem/memory_file.h"
#include "engine/game/level_chunk.h"
#include "engine/game/world.h"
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

void Check(bool condition) {
  if (!condition) std::abort();
}

// The chunk joins a world, its components ask for their hooks, then it
// leaves again; nothing of it may stay behind in the world.
void PlayInWorld(const Array<Actor*>& actors) {
  Game::LevelChunkData data;
  data.m_oPath = Core::VirtualPath("DATA:/LEVELS/FUZZ/FUZZ.QLM");
  Game::LevelChunk chunk(data);
  chunk.SetIsOnStack();
  Game::World world;
  Check(world.AddLevelChunk(&chunk) == 0);
  Check(chunk.GetWorld() == &world);
  Array<Component*> components;
  for (Actor* actor : actors) {
    if (actor == nullptr) continue;
    for (int i = 0; i < actor->GetComponentCount(); ++i)
      if (Component* component = actor->GetComponent(i)) components.push_back(component);
  }
  for (Component* component : components) world.RegisterCallbacks(component);
  world.UnregisterCallbacks(components);
  for (const Game::World::PendingCallbackOrder& order : world.GetPendingCallbackOrders()) Check(!order.bAdd);
  for (int type = 0; type < Game::World::c_iCallbackTypeCount; ++type)
    for (Component* component : components) Check(!world.IsInCallbackList(component, type));
  Check(world.RemoveLevelChunk(&chunk) == 0);
  Check(chunk.GetWorld() == nullptr);
  Check(world.GetLevelChunks().empty());
}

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
    PlayInWorld(actors);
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
