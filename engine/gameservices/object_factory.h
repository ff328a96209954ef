// The object factory: the singleton that makes and deletes every actor and
// every component. It hands out actor UIDs and keeps the UID-to-actor map,
// owns the pools that actors and component descriptions are allocated from,
// holds the creation description every component receives and the
// serialization context through which component properties are read and
// written, and keeps the registry of component creators by type name.
//
// Actors, the UID map and the registry belong to the main thread. The
// description pools are guarded by their own locks, because level loading
// builds descriptions on the asynchronous loader's thread.
//
// UIDs come from a generator with a fixed seed, so a run that creates the
// same actors in the same order gets the same identifiers; 0 is never handed
// out (it means "no actor" in every reference).
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/bitfield.h"
#include "engine/core/mutex.h"
#include "engine/core/random.h"
#include "engine/core/string.h"
#include "engine/core/string_id.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/component.h"
#include "engine/gameservices/component_creator.h"
#include "engine/gameservices/component_work_list.h"
#include "engine/gameservices/creation_desc.h"
#include "engine/memory/allocator.h"
#include "engine/memory/block_pool.h"
#include "engine/reflection/serialization_context.h"

namespace Arvenne {

namespace Game {
class LevelChunk;
class Zone;
class ZoneList;
}  // namespace Game

namespace GameServices {

class ObjectFactory {
 public:
  // ---- Singleton
  // 0x10000 when an instance exists; otherwise the result of Create.
  static int CreateInstance();
  // 0x10000 when there is none; Destroy's failure keeps the instance.
  static int DestroyInstance();
  // Publishes `other` in place of the instance, which is neither destroyed
  // nor freed; 0x10000 when there is no instance.
  static int ReplaceInstance(ObjectFactory* other);
  static ObjectFactory* GetInstance() { return s_pSingletonInstance; }
  static bool IsNull() { return s_pSingletonInstance == nullptr; }

  ObjectFactory();
  // Runs Destroy when it has not run.
  virtual ~ObjectFactory();
  ObjectFactory(const ObjectFactory&) = delete;
  ObjectFactory& operator=(const ObjectFactory&) = delete;

  // Creates the pool locks; 0x10000 when one cannot be created.
  int Create();
  // Deletes the actors still alive (with a warning), destroys every
  // creator, registered or unregistered, and the locks; the first lock that
  // cannot be destroyed is returned.
  int Destroy();

  // ---- Description pool (any thread)
  ComponentDesc* AllocateComponentDesc();
  // Ignores null.
  void FreeComponentDesc(ComponentDesc* desc);

  // ---- Actors (main thread)
  // A new actor without components: fresh UID, static flag and type set,
  // linked at the end of `parent`'s children when given, initialised and
  // entered in the UID map.
  Actor* CreateActor(const String& name, Actor* parent, bool isStatic, Actor::Type type);
  // Puts `actor` into `parent`'s children: at the front, right after
  // `insertAfter` (at the front when it is not a child), or at the end; the
  // world matrix is restored afterwards when asked. Nothing for a null
  // parent; refused, with an error, when `parent` is the actor itself or one
  // of its descendants.
  void LinkActorTo(Actor* actor, Actor* parent, Actor* insertAfter, bool atFront, bool keepWorldMatrix,
                   bool sendEvents);
  // Removes the actor's own UID map entry, runs its destructor and returns
  // its memory to the pool. Its children go with it or move to its parent
  // as Actor::s_bDeleteWithChildren says.
  void DeleteActor(Actor* actor);
  // DeleteActor with Actor::s_bDeleteWithChildren set to `withChildren` for
  // the deletion.
  void DestroyActor(Actor* actor, bool withChildren);

  // ---- Look-ups
  // A UID that is neither 0 nor in the UID map.
  uint32_t GetNewUID();
  Actor* GetActorByUID(uint32_t uid) const;
  // The first live actor (in Actor::s_oActors order) of exactly that name.
  Actor* GetActorByName(const String& name) const;
  int GetActorCount() const { return static_cast<int>(m_oActorsByUID.size()); }

  // ---- Selective loading
  // Copies the mask; the naming enumeration only when the argument has one.
  void SetSelectiveLoadId(const Core::Bitfield& bits);
  Core::Bitfield GetSelectiveLoadId() const { return m_oSelectiveLoadId; }
  // In the editor every bit is set; otherwise the id set last.
  Core::Bitfield GetCurrentSelectiveLoadId() const;

  // ---- Zones: the zone lists come with the level chunks; until then no
  // zone is found and nothing is listed.
  Game::Zone* GetZoneByUID(uint64_t uid) const;
  void GetZoneListsByLevelChunk(Array<Game::ZoneList*>* out, Game::LevelChunk* chunk) const;
  void GetZonesByName(Array<Game::Zone*>* out, const String& name) const;

  CreationDesc& GetCreationDesc() { return m_oCreationDesc; }
  Core::SerializationContext& GetSerializationContext() { return m_oSerializationContext; }

  // ---- Component registry (main thread)
  // Builds T's pooled creator and files it under T's full type name with
  // `category`, or with the current category when it is empty. A name
  // already filed keeps its first creator (the new one is destroyed). T's
  // nested types are registered either way.
  template <class T>
  void RegisterComponent(const StringId& category = StringId());
  // Files the creator under the name; when the name is taken the new
  // creator is destroyed and the first stays.
  void RegisterComponentIntern(GenericComponentCreator* creator, StringId typeName);
  // Removes the name: later CreateComponent calls of it fail, while the
  // components it made keep working and still go back to its pool. The
  // creator itself lives until the factory is destroyed.
  void UnregisterComponent(const StringId& typeName);
  Array<GenericComponentCreator*> GetRegisteredComponentCreators() const;
  GenericComponentCreator* GetComponentCreator(StringId typeName) const;
  const TYPE_INFO* GetRegisteredComponentTypeInfo(StringId typeName) const;
  // A new component of the registered class, inserted into the actor's list
  // after every component of lower or equal priority; with `initialise`, its
  // resources are loaded and it is initialised. Null for an unknown name.
  Component* CreateComponent(StringId typeName, Actor* actor, bool initialise);
  // The component's last reference went: its creator destroys it.
  void DeleteComponent(Component* component);
  // Marks the component removed and takes it off the actor's list (the
  // component dies with its last reference).
  void RemoveComponent(Actor* actor, Component* component);
  // The owners of every live component of that class or a derived one, in
  // registry then pool order (once per component).
  void GetActors(Array<Actor*>& out, const TYPE_INFO* type, bool excludeFrozen) const;
  void GetActors(Array<Actor*>& out, const StringId& typeName, bool excludeFrozen) const;
  // Gives the empty blocks of every creator's pool and of the actor pool
  // back. 0.
  int Purge();
  StringId GetComponentCategoryName() const { return m_sComponentCategoryName; }
  void SetComponentCategoryName(const StringId& category) { m_sComponentCategoryName = category; }

  // Work lists for the actor passes that run at once, lent and given back so
  // that their storage is reused from pass to pass (main thread).
  ComponentWorkList* BorrowWorkList();
  void ReturnWorkList(ComponentWorkList* list);

  static constexpr uint32_t c_uiActorsPerBlock = 32;
  static constexpr uint32_t c_uiComponentDescsPerBlock = 32;

 private:
  struct CreatorEntry {
    StringId m_TypeName;
    GenericComponentCreator* m_pCreator;
  };

  void* AllocateActor();
  void FreeActor(Actor* actor);
  Actor* NewActor(const String& name, uint32_t uid);
  // Registry position of the first entry not below the name (by pointer).
  int LowerBound(StringId typeName) const;
  // The creator that made `component`: registered, or unregistered since.
  GenericComponentCreator* FindCreatorOf(const Component* component) const;
  void DeleteLiveActors();
  void DestroyCreators();

  static ObjectFactory* s_pSingletonInstance;

  CreationDesc m_oCreationDesc;
  Core::SerializationContext m_oSerializationContext;
  Arvenne::map<uint32_t, Actor*> m_oActorsByUID;
  Memory::BlockPool m_oActorPool;
  Memory::BlockPool m_oComponentDescPool;
  Core::Mutex m_oComponentDescLock;
  StringId m_sComponentCategoryName;
  Array<CreatorEntry> m_oComponentCreators;
  // Creators taken out of the registry; their components still free into
  // their pools.
  Array<GenericComponentCreator*> m_oUnregisteredCreators;
  Array<ComponentWorkList*> m_oSpareWorkLists;
  Core::Random m_oUIDGenerator;
  Core::Bitfield m_oSelectiveLoadId;
  bool m_bDestroyed = false;
};

template <class T>
void ObjectFactory::RegisterComponent(const StringId& category) {
  auto* creator = QV_NEW(Memory::OT_Components) ComponentCreator<T>();
  creator->SetCategoryName(category.empty() ? GetComponentCategoryName() : category);
  RegisterComponentIntern(creator, Core::TypeInfoTraits<T>::GetTypeInfo()->GetTypeName());
  T::RegisterSubTypes(true);
}

}  // namespace GameServices
}  // namespace Arvenne
