#include "engine/gameservices/object_factory.h"

#include <functional>
#include <new>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/gameservices/entity_holder.h"
#include "engine/graphics/graph_node.h"
#include "engine/reflection/member_registry.h"

namespace Arvenne::GameServices {

ObjectFactory* ObjectFactory::s_pSingletonInstance = nullptr;

namespace {

constexpr const char* c_pFactoryFunction = "Arvenne::GameServices::ObjectFactory";

template <class T>
void RegisterTextForms(Core::SerializationContext& context) {
  context.RegisterValue<T>(&T::Deserialize, &T::Serialize);
  context.RegisterMember<T>(&T::template DeserializeProperty<Core::GenericMember<T>>,
                            &T::template SerializeProperty<Core::GenericMember<T>>);
}

}  // namespace

// ---- Singleton ----------------------------------------------------------------------------

int ObjectFactory::CreateInstance() {
  if (s_pSingletonInstance != nullptr) return c_iResultFail;
  s_pSingletonInstance = QV_NEW(Memory::OT_Actor) ObjectFactory();
  return s_pSingletonInstance->Create();
}

int ObjectFactory::DestroyInstance() {
  if (s_pSingletonInstance == nullptr) return c_iResultFail;
  const int result = s_pSingletonInstance->Destroy();
  if (result != 0) return result;
  delete s_pSingletonInstance;
  s_pSingletonInstance = nullptr;
  return 0;
}

int ObjectFactory::ReplaceInstance(ObjectFactory* other) {
  if (s_pSingletonInstance == nullptr) return c_iResultFail;
  s_pSingletonInstance = other;
  return 0;
}

ObjectFactory::ObjectFactory()
    : m_oActorPool(sizeof(Actor), c_uiActorsPerBlock, Memory::OT_Actor),
      m_oComponentDescPool(sizeof(ComponentDesc), c_uiComponentDescsPerBlock, Memory::OT_BlockPool) {
  RegisterTextForms<EntityProperty>(m_oSerializationContext);
  RegisterTextForms<EntityPropertyVector>(m_oSerializationContext);
  RegisterTextForms<ZoneHolder>(m_oSerializationContext);
}

ObjectFactory::~ObjectFactory() {
  if (!m_bDestroyed) Destroy();
  for (ComponentWorkList* list : m_oSpareWorkLists) delete list;
  // Descriptions still out of the pool die with it.
  for (void* element : m_oComponentDescPool) static_cast<ComponentDesc*>(element)->~ComponentDesc();
}

int ObjectFactory::Create() {
  m_bDestroyed = false;
  if (m_oComponentDescLock.Create() != 0) return c_iResultFail;
  return 0;
}

int ObjectFactory::Destroy() {
  DeleteLiveActors();
  DestroyCreators();
  m_bDestroyed = true;
  if (m_oComponentDescLock.IsCreated()) return m_oComponentDescLock.Destroy();
  return 0;
}

void ObjectFactory::DeleteLiveActors() {
  // Whole trees from their roots (each deletion may take many actors with
  // it), so the roots are gathered first and observed while others go.
  Array<Core::WeakPtr<Actor>> roots;
  int remaining = 0;
  for (Actor* actor : Actor::s_oActors) {
    if (!m_oActorPool.IsElementInPool(actor)) continue;
    ++remaining;
    if (actor->GetParent() == nullptr || !m_oActorPool.IsElementInPool(actor->GetParent())) roots.emplace_back(actor);
  }
  if (remaining == 0) return;
  QV_LOG_WARNING(Core::LOG_GAME, "Arvenne::GameServices::ObjectFactory::Destroy",
                 "%d actors are still alive: deleting them before the component creators go", remaining);
  for (const Core::WeakPtr<Actor>& root : roots)
    if (Actor* actor = root.Get()) DestroyActor(actor, true);
}

void ObjectFactory::DestroyCreators() {
  auto destroy = [](GenericComponentCreator* creator) {
    const int live = creator->GetLiveCount();
    if (live > 0)
      QV_LOG_WARNING(Core::LOG_GAME, "Arvenne::GameServices::ObjectFactory::Destroy",
                     "%d components of %s are still referenced: their memory goes with the creator", live,
                     creator->GetTypeName().c_str());
    delete creator;
  };
  for (const CreatorEntry& entry : m_oComponentCreators) destroy(entry.m_pCreator);
  m_oComponentCreators.Free();
  for (GenericComponentCreator* creator : m_oUnregisteredCreators) destroy(creator);
  m_oUnregisteredCreators.Free();
}

// ---- Description pool -------------------------------------------------------------------

ComponentDesc* ObjectFactory::AllocateComponentDesc() {
  void* element;
  {
    Core::Lock lock(m_oComponentDescLock);
    element = m_oComponentDescPool.AllocElement();
  }
  if (element == nullptr) return nullptr;
  return new (element) ComponentDesc();
}

void ObjectFactory::FreeComponentDesc(ComponentDesc* desc) {
  if (desc == nullptr) return;
  desc->~ComponentDesc();
  Core::Lock lock(m_oComponentDescLock);
  m_oComponentDescPool.FreeElement(desc);
}

ComponentWorkList* ObjectFactory::BorrowWorkList() {
  if (m_oSpareWorkLists.empty()) return QV_NEW(Memory::OT_Actor) ComponentWorkList();
  ComponentWorkList* list = m_oSpareWorkLists.back();
  m_oSpareWorkLists.pop_back();
  return list;
}

void ObjectFactory::ReturnWorkList(ComponentWorkList* list) {
  if (list == nullptr) return;
  list->clear();
  m_oSpareWorkLists.push_back(list);
}

// ---- Actors --------------------------------------------------------------------------------

void* ObjectFactory::AllocateActor() { return m_oActorPool.AllocElement(); }

void ObjectFactory::FreeActor(Actor* actor) { m_oActorPool.FreeElement(actor); }

Actor* ObjectFactory::NewActor(const String& name, uint32_t uid) {
  void* storage = AllocateActor();
  if (storage == nullptr) return nullptr;
  return new (storage) Actor(name, uid, *this);
}

Actor* ObjectFactory::CreateActor(const String& name, Actor* parent, bool isStatic, Actor::Type type) {
  const uint32_t uid = GetNewUID();
  Actor* actor = NewActor(name, uid);
  if (actor == nullptr) {
    QV_LOG_ERROR(Core::LOG_GAME, "Arvenne::GameServices::ObjectFactory::CreateActor",
                 "No memory for actor %s", name.c_str());
    return nullptr;
  }
  actor->SetType(type);
  actor->SetFlag(Actor::E_FLAG_STATIC, isStatic);
  actor->GetNode()->SetStatic(isStatic, true);
  if (parent != nullptr) LinkActorTo(actor, parent, nullptr, false, false, true);
  actor->PostObjectInit(m_oCreationDesc);
  m_oActorsByUID.emplace(uid, actor);
  return actor;
}

void ObjectFactory::LinkActorTo(Actor* actor, Actor* parent, Actor* insertAfter, bool atFront, bool keepWorldMatrix,
                                bool sendEvents) {
  if (actor == nullptr || parent == nullptr) return;
  for (const Actor* ancestor = parent; ancestor != nullptr; ancestor = ancestor->GetParent()) {
    if (ancestor == actor) {
      QV_LOG_ERROR(Core::LOG_GAME, "Arvenne::GameServices::ObjectFactory::LinkActorTo",
                   "Cannot link actor %s under %s: it is that actor or one of its descendants",
                   actor->GetName().c_str(), parent->GetName().c_str());
      return;
    }
  }
  const Math::Matrix34 world = actor->GetWorldMatrix();
  Actor::ActorList& children = parent->m_oChildren;
  if (actor->m_pParent == parent) actor->LeaveParentList();
  int position = children.size();
  if (atFront) {
    position = 0;
  } else if (insertAfter != nullptr) {
    position = 0;
    for (int i = children.size() - 1; i >= 0; --i) {
      if (children[i] == insertAfter) {
        position = i + 1;
        break;
      }
    }
  }
  children.insert(children.begin() + position, actor);
  if (actor->m_pParent != parent) actor->SetParent(parent, sendEvents);
  if (keepWorldMatrix) actor->SetWorldMatrix(world);
}

void ObjectFactory::DeleteActor(Actor* actor) {
  if (actor == nullptr) return;
  // Another actor may share the UID (the map keeps the first one entered):
  // its entry stays.
  const auto entry = m_oActorsByUID.find(actor->GetUID());
  if (entry != m_oActorsByUID.end() && entry->second == actor) m_oActorsByUID.erase(entry);
  actor->~Actor();
  FreeActor(actor);
}

void ObjectFactory::DestroyActor(Actor* actor, bool withChildren) {
  const bool previous = Actor::s_bDeleteWithChildren;
  Actor::s_bDeleteWithChildren = withChildren;
  DeleteActor(actor);
  Actor::s_bDeleteWithChildren = previous;
}

// ---- Look-ups --------------------------------------------------------------------------------

uint32_t ObjectFactory::GetNewUID() {
  for (;;) {
    const uint32_t candidate = static_cast<uint32_t>(m_oUIDGenerator.Next());
    if (candidate != 0 && m_oActorsByUID.find(candidate) == m_oActorsByUID.end()) return candidate;
  }
}

Actor* ObjectFactory::GetActorByUID(uint32_t uid) const {
  const auto entry = m_oActorsByUID.find(uid);
  return entry != m_oActorsByUID.end() ? entry->second : nullptr;
}

Actor* ObjectFactory::GetActorByName(const String& name) const {
  for (Actor* actor : Actor::s_oActors)
    if (actor->GetName() == name) return actor;
  return nullptr;
}

void ObjectFactory::SetSelectiveLoadId(const Core::Bitfield& bits) {
  const Core::StringEnumeration* names = bits.GetAvailableFlagsEnumeration();
  if (names == nullptr) names = m_oSelectiveLoadId.GetAvailableFlagsEnumeration();
  m_oSelectiveLoadId = Core::Bitfield(bits.GetValue(), names);
}

Core::Bitfield ObjectFactory::GetCurrentSelectiveLoadId() const {
  if (Actor::IsEditorMode()) return Core::Bitfield(0xFFFFFFFFu);
  return m_oSelectiveLoadId;
}

Game::Zone* ObjectFactory::GetZoneByUID(uint64_t) const { return nullptr; }

void ObjectFactory::GetZoneListsByLevelChunk(Array<Game::ZoneList*>*, Game::LevelChunk*) const {}

void ObjectFactory::GetZonesByName(Array<Game::Zone*>*, const String&) const {}

// ---- Component registry ----------------------------------------------------------------------

int ObjectFactory::LowerBound(StringId typeName) const {
  // Names are interned: the registry is ordered by the texts' addresses.
  const std::less<const char*> before;
  int low = 0;
  int high = m_oComponentCreators.size();
  while (low < high) {
    const int middle = (low + high) / 2;
    if (before(m_oComponentCreators[middle].m_TypeName.c_str(), typeName.c_str()))
      low = middle + 1;
    else
      high = middle;
  }
  return low;
}

GenericComponentCreator* ObjectFactory::GetComponentCreator(StringId typeName) const {
  const int index = LowerBound(typeName);
  if (index < m_oComponentCreators.size() && m_oComponentCreators[index].m_TypeName == typeName)
    return m_oComponentCreators[index].m_pCreator;
  return nullptr;
}

void ObjectFactory::RegisterComponentIntern(GenericComponentCreator* creator, StringId typeName) {
  const int index = LowerBound(typeName);
  if (index < m_oComponentCreators.size() && m_oComponentCreators[index].m_TypeName == typeName) {
    delete creator;
    return;
  }
  if (creator == nullptr) return;
  m_oComponentCreators.insert(m_oComponentCreators.begin() + index, CreatorEntry{typeName, creator});
}

void ObjectFactory::UnregisterComponent(const StringId& typeName) {
  const int index = LowerBound(typeName);
  if (index >= m_oComponentCreators.size() || m_oComponentCreators[index].m_TypeName != typeName) return;
  m_oUnregisteredCreators.push_back(m_oComponentCreators[index].m_pCreator);
  m_oComponentCreators.RemoveAt(index);
}

Array<GenericComponentCreator*> ObjectFactory::GetRegisteredComponentCreators() const {
  Array<GenericComponentCreator*> creators;
  creators.reserve(m_oComponentCreators.size());
  for (const CreatorEntry& entry : m_oComponentCreators) creators.push_back(entry.m_pCreator);
  return creators;
}

const TYPE_INFO* ObjectFactory::GetRegisteredComponentTypeInfo(StringId typeName) const {
  const GenericComponentCreator* creator = GetComponentCreator(typeName);
  return creator != nullptr ? creator->GetTypeInfo() : nullptr;
}

Component* ObjectFactory::CreateComponent(StringId typeName, Actor* actor, bool initialise) {
  if (actor == nullptr) return nullptr;
  GenericComponentCreator* creator = GetComponentCreator(typeName);
  if (creator == nullptr) return nullptr;
  Component* component = creator->Create(*actor, m_oCreationDesc);
  if (component == nullptr) return nullptr;
  actor->InsertComponent(component);
  if (initialise) {
    component->LoadResources(m_oCreationDesc, m_oSerializationContext);
    component->ComponentPostObjectInit(m_oCreationDesc);
  }
  return component;
}

GenericComponentCreator* ObjectFactory::FindCreatorOf(const Component* component) const {
  GenericComponentCreator* creator = GetComponentCreator(component->GetTypeInfo()->GetTypeName());
  if (creator != nullptr && creator->Owns(component)) return creator;
  for (GenericComponentCreator* retired : m_oUnregisteredCreators)
    if (retired->Owns(component)) return retired;
  return nullptr;
}

void ObjectFactory::DeleteComponent(Component* component) {
  if (component == nullptr) return;
  // The owner's list held a strong reference, so a component whose last
  // reference went is no longer in it.
  GenericComponentCreator* creator = FindCreatorOf(component);
  if (creator == nullptr) {
    QV_LOG_ERROR(Core::LOG_GAME, "Arvenne::GameServices::ObjectFactory::DeleteComponent",
                 "No creator made component %s: its memory is lost", component->GetTypeInfo()->GetTypeName().c_str());
    return;
  }
  creator->Destroy(component);
}

void ObjectFactory::RemoveComponent(Actor* actor, Component* component) {
  if (component == nullptr) return;
  component->SetComponentState(Component::E_STATE_REMOVED);
  if (actor != nullptr) actor->RemoveComponentFromList(component);
}

void ObjectFactory::GetActors(Array<Actor*>& out, const TYPE_INFO* type, bool excludeFrozen) const {
  if (type == nullptr) return;
  for (const CreatorEntry& entry : m_oComponentCreators)
    if (entry.m_pCreator->GetTypeInfo()->IsKindOf(type)) entry.m_pCreator->GetActors(out, excludeFrozen);
}

void ObjectFactory::GetActors(Array<Actor*>& out, const StringId& typeName, bool excludeFrozen) const {
  const GenericComponentCreator* creator = GetComponentCreator(typeName);
  if (creator != nullptr) GetActors(out, creator->GetTypeInfo(), excludeFrozen);
}

int ObjectFactory::Purge() {
  for (const CreatorEntry& entry : m_oComponentCreators) entry.m_pCreator->ShrinkToFit();
  for (GenericComponentCreator* creator : m_oUnregisteredCreators) creator->ShrinkToFit();
  m_oActorPool.ShrinkToFit();
  return 0;
}

}  // namespace Arvenne::GameServices
