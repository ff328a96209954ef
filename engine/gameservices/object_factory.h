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
#include "engine/gameservices/actor_desc.h"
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

// The working record of one actor while it is built from a description.
// Skeletons come only from the factory's skeleton pool.
struct ActorSkeleton {
  Actor* m_pActor = nullptr;
  // The description the actor is made from.
  ActorDesc* m_pDesc = nullptr;
  // The description actually applied: m_pDesc itself, or a flattened copy
  // owned by the skeleton.
  ActorDesc* m_pPlacementDesc = nullptr;
  // Own index in the caller's skeleton array, -1 for skeletons of Produce
  // (their parents are found through the descriptions' parent links).
  int32_t m_iIndex = -1;
  // The parent actor's skeleton in the same array; -1 hangs the actor under
  // the caller's parent actor.
  int32_t m_iParentIndex = -1;
};
using ActorSkeletonArray = Array<ActorSkeleton*>;

// Asked by the level serializer, with each actor's name, whether to build
// the actor; the factory only keeps it.
class ActorFilterDelegate {
 public:
  virtual ~ActorFilterDelegate() = default;
  virtual bool Invoke(const String& actorName) = 0;
};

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

  // ---- Description and skeleton pools (any thread)
  ComponentDesc* AllocateComponentDesc();
  // Ignores null.
  void FreeComponentDesc(ComponentDesc* desc);
  // A constructed description from the pool.
  ActorDesc* AllocateActorDesc();
  // Destroys the description; pool storage goes back to the pool, a heap
  // copy (ActorDesc::Clone) back to the heap. Ignores null.
  void FreeActorDesc(ActorDesc* desc);
  // A skeleton with null pointers and both indices -1.
  ActorSkeleton* AllocateActorSkeleton();
  void FreeActorSkeleton(ActorSkeleton* skeleton);

  // ---- Building actors from descriptions (main thread)
  // The whole tree of `desc` under `parent` (after `insertAfter` among its
  // children when given): every actor gets all its components before any
  // component loads its resources, and each actor's components load their
  // resources before the actor's PostObjectInit. The root actor.
  Actor* Produce(ActorDesc* desc, Actor* parent, Actor* insertAfter);
  // A new instance of the archetype `prefab` named `name` under `parent`.
  Actor* CreateActorFromPrefab(const String& name, const ActorDesc* prefab, Actor* parent);
  // A copy of `source` under `parent` with a new UID and a copy of every
  // member of every component (through text when a direct copy fails). Its
  // matrix is `matrix`, else the source's world (`worldSpace`) or local
  // one; with `recursive` the children are copied too, in local space.
  Actor* CloneActor(Actor* source, const String& name, Actor* parent, bool recursive, bool worldSpace,
                    const Math::Matrix34* matrix);

  // Batch steps over skeletons [first, last] for builders that spread an
  // actor tree over several frames (the level serializer): actors and UIDs,
  // hierarchy and placement, components, then resources and initialisation.
  void AllocateActors(ActorSkeletonArray& skeletons, int first, int last);
  void DeserializeActorSkeletons(ActorSkeletonArray& skeletons, int first, int last, Actor* parent,
                                 Actor* insertAfter, bool descsAreFlat);
  void DeserializeActorSkeletonComponents(ActorSkeletonArray& skeletons, int first, int last);
  // The actor of skeleton `first`, null when `first` is outside the array.
  Actor* FinalizeActorSkeletons(ActorSkeletonArray& skeletons, int first, int last, bool descsAreFlat);
  // Resources, prefab links and initialisation of one actor built by hand.
  void FinalizeActorCreation(Actor* actor);

  // Creates one component per description not yet on the actor; unknown
  // types are logged and their descriptions dropped from `desc`.
  void CreateComponents(Actor* actor, ActorDesc* desc);
  // Each component of the actor reads its description from `desc`.
  void DeserializeComponents(Actor* actor, ActorDesc* desc);
  void ProduceComponents(Actor* actor, ActorDesc* desc);
  // One component from its description, unless the actor has one of the
  // type; an unknown type is logged and the description freed.
  void ProduceComponent(Actor* actor, ComponentDesc* desc);

  // Static unless under a dynamic classic parent or a component wants a
  // dynamic owner; the whole subtree follows, and a static actor's children
  // decide again for themselves.
  void AutoUpdateStaticFlags(Actor* actor);
  void ChangeActorName(Actor& actor, const String& name);

  void SetActorFilterDelegate(ActorFilterDelegate* filter) { m_pActorFilterDelegate = filter; }
  ActorFilterDelegate* GetActorFilterDelegate() const { return m_pActorFilterDelegate; }

  // ---- Actor names: base, optional "_", trailing decimal digits. Every out
  // pointer may be null.
  // Whether the name ends in a number; writes the base length, separator
  // and number.
  static bool ExtractNameIndex(int* outIndex, int* outBaseLength, bool* outSeparator, const String& name);
  static bool ExtractBaseName(bool* outSeparator, String* outBase, const String& name);
  // `name` is `base` itself or `base`, an optional "_" and a number.
  static bool CompareName(int* outIndex, int* outBaseLength, bool* outSeparator, const String& name,
                          const String& base);
  // `name` when no actor bears it; else its base with the smallest number
  // from 1 up that no actor uses with that base.
  static String GenerateUniqueName(const String& name, const Array<Actor*>& actors, bool forceSeparator);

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
  // already filed keeps its first creator (the new one is destroyed). Either
  // way T's nested types are registered, its members declared and its
  // script table "<lite type name>_mt" (re)built on the global script host.
  template <class T>
  void RegisterComponent(const StringId& category = StringId());
  // Publishes the script table of a component class on the global script
  // host; without a host nothing is published and a warning says so.
  static void BindComponentScript(const TYPE_INFO* type, void (*registerScriptFunction)(lua_State*));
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
  // Gives the empty blocks of every creator's pool and of the actor,
  // description and skeleton pools back. 0.
  int Purge();

  // ---- Component archetypes: default property values per component class,
  // read from archetype files by the level serializer.
  ComponentDesc* GetComponentArchetype(StringId typeName) const;
  // Takes ownership of `desc` (from the component description pool) as the
  // archetype of its type; a type that has one keeps it and `desc` is freed.
  void AddComponentArchetype(ComponentDesc* desc);
  // The defaults of `typeName`: its registered base classes' archetypes
  // first, the class's own last.
  void MakeDefaultDesc(StringId typeName, ComponentDesc* out) const;
  // Frees the actor archetypes, then the component archetypes.
  void CleanArchetypes();
  // One row of the statistics window's page "Component Creator": the
  // registered classes whose pool has a block, in registry order.
  struct CreatorStats {
    StringId m_TypeName;
    int m_iFree;
    int m_iTotal;
    float m_fUsedPercent;
  };
  Array<CreatorStats> GetCreatorStats() const;
  StringId GetComponentCategoryName() const { return m_sComponentCategoryName; }
  void SetComponentCategoryName(const StringId& category) { m_sComponentCategoryName = category; }

  // Work lists for the actor passes that run at once, lent and given back so
  // that their storage is reused from pass to pass (main thread).
  ComponentWorkList* BorrowWorkList();
  void ReturnWorkList(ComponentWorkList* list);

  static constexpr uint32_t c_uiActorsPerBlock = 32;
  static constexpr uint32_t c_uiComponentDescsPerBlock = 32;
  static constexpr uint32_t c_uiActorDescsPerBlock = 128;
  static constexpr uint32_t c_uiActorSkeletonsPerBlock = 32;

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
  // Draws the page of the statistics window (the factory as argument).
  static void OnStatWindowComponentCreator(void* factory);
  void SetActorStatic(Actor* actor, bool isStatic);
  // Resources, prefab links and initialisation of a built actor.
  void FinishActor(Actor* actor);
  // A new description named `name` instantiating `prefab` (and its
  // children's descriptions, recursively) under `parentDesc`.
  ActorDesc* PrepareActorFromPrefab(const String& name, const ActorDesc* prefab, ActorDesc* parentDesc);
  void CopyComponentMembers(Component* target, const Component* source);

  static ObjectFactory* s_pSingletonInstance;

  CreationDesc m_oCreationDesc;
  Core::SerializationContext m_oSerializationContext;
  Memory::BlockPool m_oActorSkeletonPool;
  Memory::BlockPool m_oActorDescPool;
  Arvenne::map<uint32_t, Actor*> m_oActorsByUID;
  Core::Mutex m_oActorDescLock;
  Core::Mutex m_oActorSkeletonLock;
  Memory::BlockPool m_oActorPool;
  Memory::BlockPool m_oComponentDescPool;
  Core::Mutex m_oComponentDescLock;
  StringId m_sComponentCategoryName;
  Array<CreatorEntry> m_oComponentCreators;
  Array<ComponentDesc*> m_oComponentArchetypes;
  ActorFilterDelegate* m_pActorFilterDelegate = nullptr;
  // The statistics page, taken away with the factory (its argument is the
  // factory); -1 without one.
  int m_iStatsCategoryId = -1;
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
  T::RegisterMembers();
  BindComponentScript(Core::TypeInfoTraits<T>::GetTypeInfo(), &T::RegisterScriptFunction);
}

}  // namespace GameServices
}  // namespace Arvenne
