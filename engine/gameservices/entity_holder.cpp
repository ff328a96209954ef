#include "engine/gameservices/entity_holder.h"

#include <cstring>

#include "engine/core/log.h"
#include "engine/core/value_text.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/component.h"
#include "engine/gameservices/object_factory.h"

QV_DEFINE_TYPE_INFO(Arvenne::GameServices::EntityProperty, "Arvenne::GameServices::EntityProperty", void)
QV_DEFINE_TYPE_INFO(Arvenne::GameServices::EntityPropertyVector, "Arvenne::GameServices::EntityPropertyVector", void)
QV_DEFINE_TYPE_INFO(Arvenne::GameServices::ZoneHolder, "Arvenne::GameServices::ZoneHolder", void)

namespace Arvenne::GameServices {

// ---- EntityHolder ---------------------------------------------------------------

// The chunks of the level manager's current level (without an owner) or the
// owner's chunk and the main chunk: none while levels are not part of the
// engine.
void EntityHolder::GetLevelChunks(Array<Game::LevelChunk*>*) const {}

// ---- ActorWeakPtrHolder -----------------------------------------------------------

ActorWeakPtrHolder::ActorWeakPtrHolder(const ActorWeakPtrHolder& other)
    : EntityHolder(other), m_xActor(other.m_xActor) {}

ActorWeakPtrHolder::~ActorWeakPtrHolder() { m_xActor.Reset(); }

EntityHolder* ActorWeakPtrHolder::New(Actor* owner) {
  return QV_NEW(Memory::OT_Actor) ActorWeakPtrHolder(owner);
}

const TYPE_INFO* ActorWeakPtrHolder::GetHolderTypeInfo() const { return Core::TypeInfoTraits<Actor>::GetTypeInfo(); }

void ActorWeakPtrHolder::Refresh() {
  if (m_xActor.IsNull() || m_xActor->GetUID() != m_uiUID) ForceRefresh();
}

void ActorWeakPtrHolder::ForceRefresh() {
  ObjectFactory* factory = ObjectFactory::GetInstance();
  m_xActor = factory != nullptr ? factory->GetActorByUID(m_uiUID) : nullptr;
}

EntitiesList ActorWeakPtrHolder::GetEntitiesList(bool onlyLayer, const EntityFilterCallbacks* filters) const {
  EntitiesList result;
  auto acceptsActor = [filters](const Actor* actor) {
    return filters == nullptr || filters->pfnActorFilter == nullptr ||
           filters->pfnActorFilter(actor, filters->pActorUserData);
  };
  Actor* scope = m_pFilterActor;
  if (onlyLayer && scope == nullptr && m_pOwner != nullptr) scope = m_pOwner->GetLayer();
  if (scope != nullptr) {
    // A filter may change the hierarchy: walk a copy.
    const Actor::ActorList children = scope->GetChildrenList();
    for (Actor* child : children)
      if (acceptsActor(child)) result.emplace(child->GetName(), child->GetUID());
    return result;
  }
  // Without a scope the candidates are the actors of the level chunks the
  // reference may point into (GetLevelChunks), each chunk and actor passing
  // the filters; there are none while levels are not part of the engine.
  return result;
}

ActorWeakPtrHolder& ActorWeakPtrHolder::operator=(const Core::WeakPtr<Actor>& target) {
  m_uiUID = target.IsNull() ? 0 : target->GetUID();
  m_xActor = target;
  return *this;
}

Actor* ActorWeakPtrHolder::GetPtr() {
  Refresh();
  return m_xActor.Get();
}

bool ActorWeakPtrHolder::operator!() {
  Refresh();
  return m_xActor.IsNull();
}

bool ActorWeakPtrHolder::operator==(const Core::WeakPtr<Actor>& other) {
  Refresh();
  return m_xActor.Get() == other.Get();
}

Core::WeakPtr<Actor>& ActorWeakPtrHolder::GetWeakPtr() {
  Refresh();
  return m_xActor;
}

// ---- ComponentWeakPtrHolder -------------------------------------------------------

ComponentWeakPtrHolder::ComponentWeakPtrHolder(const ComponentWeakPtrHolder& other)
    : EntityHolder(other), m_pComponentType(other.m_pComponentType), m_xComponent(other.m_xComponent) {}

ComponentWeakPtrHolder::~ComponentWeakPtrHolder() { m_xComponent.Reset(); }

EntityHolder* ComponentWeakPtrHolder::New(Actor* owner, const TYPE_INFO* componentType) {
  return QV_NEW(Memory::OT_Actor) ComponentWeakPtrHolder(owner, componentType);
}

void ComponentWeakPtrHolder::Refresh() {
  const Actor* actor = m_xComponent.IsNull() ? nullptr : m_xComponent->GetOwner();
  if (actor == nullptr || actor->GetUID() != m_uiUID) ForceRefresh();
}

void ComponentWeakPtrHolder::ForceRefresh() {
  ObjectFactory* factory = ObjectFactory::GetInstance();
  const Actor* actor = factory != nullptr && m_uiUID != 0 ? factory->GetActorByUID(m_uiUID) : nullptr;
  m_xComponent = actor != nullptr && m_pComponentType != nullptr ? actor->GetComponentIntern(m_pComponentType)
                                                                  : nullptr;
}

EntitiesList ComponentWeakPtrHolder::GetEntitiesList(bool onlyLayer, const EntityFilterCallbacks* filters) const {
  struct Carrier {
    const TYPE_INFO* pType;
    const EntityFilterCallbacks* pFilters;
  } carrier{m_pComponentType, filters};
  EntityFilterCallbacks carries;
  carries.pfnActorFilter = [](const Actor* actor, void* data) {
    const auto* carrier = static_cast<const Carrier*>(data);
    if (actor == nullptr || carrier->pType == nullptr || actor->GetComponentIntern(carrier->pType) == nullptr)
      return false;
    const EntityFilterCallbacks* filters = carrier->pFilters;
    return filters == nullptr || filters->pfnActorFilter == nullptr ||
           filters->pfnActorFilter(actor, filters->pActorUserData);
  };
  carries.pActorUserData = &carrier;
  if (filters != nullptr) {
    carries.pfnLevelChunkFilter = filters->pfnLevelChunkFilter;
    carries.pLevelChunkUserData = filters->pLevelChunkUserData;
  }
  ActorWeakPtrHolder actors(m_pOwner);
  actors.SetEntitiesListFilter(m_pFilterActor, m_bFilterFlag);
  return actors.GetEntitiesList(onlyLayer, &carries);
}

void ComponentWeakPtrHolder::Set(const Component* component) {
  const Actor* actor = component != nullptr ? component->GetOwner() : nullptr;
  m_uiUID = actor != nullptr ? actor->GetUID() : 0;
  m_xComponent = const_cast<Component*>(component);
}

Component* ComponentWeakPtrHolder::GetPtr() {
  Refresh();
  return m_xComponent.Get();
}

// ---- EntityProperty ---------------------------------------------------------------

const TYPE_INFO* EntityProperty::GetTypeInfo() const { return Core::TypeInfoTraits<EntityProperty>::GetTypeInfo(); }

uint32_t EntityProperty::GetUID() const { return m_xHolder ? m_xHolder->GetUID() : 0; }

EntitiesList EntityProperty::GetEntitiesList(bool onlyLayer, const EntityFilterCallbacks* filters) const {
  return m_xHolder ? m_xHolder->GetEntitiesList(onlyLayer, filters) : EntitiesList();
}

void EntityProperty::SetEntitiesListFilter(Actor* actor, bool flag) {
  if (m_xHolder) m_xHolder->SetEntitiesListFilter(actor, flag);
}

void EntityProperty::OnUIDChanged(const Actor& actor, uint32_t oldUID) {
  if (!m_xHolder || m_xHolder->GetUID() != oldUID) return;
  m_xHolder->SetUID(actor.GetUID());
  m_xHolder->ForceRefresh();
}

bool EntityProperty::Serialize(const EntityProperty& property, String& out) {
  const unsigned int uid = property.GetUID();
  return Core::SerializeUInt32(uid, out);
}

bool EntityProperty::Deserialize(EntityProperty& property, const String& text) {
  unsigned int uid = 0;
  if (!Core::DeserializeUInt32(uid, text)) return false;
  if (!property.m_xHolder) return false;
  property.m_xHolder->SetUID(uid);
  property.m_xHolder->ForceRefresh();
  return true;
}

// ---- EntityPropertyVector ---------------------------------------------------------

const TYPE_INFO* EntityPropertyVector::GetTypeInfo() const {
  return Core::TypeInfoTraits<EntityPropertyVector>::GetTypeInfo();
}

EntityHolder* EntityPropertyVector::NewHolder() const {
  return m_pElementType != nullptr ? ComponentWeakPtrHolder::New(m_pOwner, m_pElementType)
                                   : ActorWeakPtrHolder::New(m_pOwner);
}

EntityProperty* EntityPropertyVector::AddNew() {
  auto* property = QV_NEW(Memory::OT_Actor) EntityProperty(NewHolder());
  push_back(Core::StrongPtr<EntityProperty>(property));
  return property;
}

bool EntityPropertyVector::Serialize(const EntityPropertyVector& list, String& out) {
  out.clear();
  String number;
  for (int i = 0; i < list.size(); ++i) {
    const unsigned int uid = list[i] ? list[i]->GetUID() : 0;
    number.clear();
    Core::SerializeUInt32(uid, number);
    if (i > 0) out.append(",");
    out.append("{");
    out.append(number);
    out.append("}");
  }
  return true;
}

bool EntityPropertyVector::Deserialize(EntityPropertyVector& list, const String& text) {
  // The groups first, so the list is resized once.
  Array<String> groups;
  const char* cursor = text.c_str();
  while (const char* open = std::strchr(cursor, '{')) {
    const char* close = std::strchr(open + 1, '}');
    if (close == nullptr) break;
    groups.push_back(String(open + 1, static_cast<uint64_t>(close - open - 1)));
    cursor = close + 1;
  }
  if (list.size() > groups.size()) list.shrink(groups.size());
  while (list.size() < groups.size()) list.AddNew();
  for (int i = 0; i < groups.size(); ++i) {
    if (!list[i]) list[i] = QV_NEW(Memory::OT_Actor) EntityProperty(list.NewHolder());
    if (!EntityProperty::Deserialize(*list[i], groups[i])) return false;
  }
  return true;
}

// ---- ZoneHolder -------------------------------------------------------------------

ZoneHolder::ZoneResolver ZoneHolder::s_pfnZoneResolver = nullptr;

ZoneHolder::ZoneHolder(const ZoneHolder& other)
    : m_xZone(other.m_xZone),
      m_uiResolvedUID(other.m_uiResolvedUID),
      m_pOwner(other.m_pOwner),
      m_uiUID(other.m_uiUID),
      m_bAcceptsEditorOnly(other.m_bAcceptsEditorOnly),
      m_bWarnIfMissing(other.m_bWarnIfMissing) {}

ZoneHolder& ZoneHolder::operator=(const ZoneHolder& other) {
  m_xZone = other.m_xZone;
  m_uiResolvedUID = other.m_uiResolvedUID;
  m_pOwner = other.m_pOwner;
  m_uiUID = other.m_uiUID;
  m_bAcceptsEditorOnly = other.m_bAcceptsEditorOnly;
  m_bWarnIfMissing = other.m_bWarnIfMissing;
  return *this;
}

const TYPE_INFO* ZoneHolder::GetTypeInfo() const { return Core::TypeInfoTraits<ZoneHolder>::GetTypeInfo(); }

void ZoneHolder::SetUID(uint64_t uid) {
  m_uiUID = uid;
  m_bWarnIfMissing = true;
  Refresh();
}

void ZoneHolder::Refresh() {
  if (m_xZone.IsNull() || m_uiResolvedUID != m_uiUID) ForceRefresh();
}

void ZoneHolder::ForceRefresh() {
  Core::Intrusive* zone = s_pfnZoneResolver != nullptr && m_uiUID != 0 ? s_pfnZoneResolver(m_uiUID) : nullptr;
  m_xZone = zone;
  m_uiResolvedUID = zone != nullptr ? m_uiUID : 0;
  if (!m_bWarnIfMissing) return;
  m_bWarnIfMissing = false;
  if (m_pOwner != nullptr && m_uiUID != 0 && zone == nullptr) {
    const Actor* layer = m_pOwner->GetLayer();
    QV_LOG_WARNING(Core::LOG_COMMON, "Arvenne::GameServices::ZoneHolder::ForceRefresh",
                   "Actor %s in layer %s has a reference to a zone that does not exist", m_pOwner->GetName().c_str(),
                   layer != nullptr ? layer->GetName().c_str() : "");
  }
}

bool ZoneHolder::Serialize(const ZoneHolder& holder, String& out) { return Core::SerializeUInt64(holder.m_uiUID, out); }

bool ZoneHolder::Deserialize(ZoneHolder& holder, const String& text) {
  uint64_t uid = 0;
  if (!Core::DeserializeUInt64(uid, text)) return false;
  holder.m_uiUID = uid;
  holder.ForceRefresh();
  return true;
}

}  // namespace Arvenne::GameServices
