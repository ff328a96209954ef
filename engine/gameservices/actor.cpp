#include "engine/gameservices/actor.h"

#include <algorithm>

#include "engine/core/events/core_event_manager.h"
#include "engine/core/log.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "engine/game/level_chunk.h"
#include "engine/game/level_manager_interface.h"
#include "engine/game/world.h"
#include "engine/gameservices/actor_desc.h"
#include "engine/gameservices/component_script_binding.h"
#include "engine/gameservices/gameservices_enums.h"
#include "engine/gameservices/object_factory.h"
#include "engine/graphics/graph_node.h"
#include "engine/graphics/scene_graph.h"
#include "engine/reflection/member_makers.h"

QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::Actor, "Arvenne::GameServices::Actor", Arvenne::Core::MemberRegistry)

namespace Arvenne::GameServices {

Array<Actor*> Actor::s_oActors;
bool Actor::s_bDeleteWithChildren = true;
const Core::StringEnumeration* Actor::s_oDefaultSelectiveLoadMask = &SelectiveLoadMask::s_oFlags;

namespace {

// An actor starts with the content masks Default and Probes.
constexpr uint32_t c_uiDefaultMasks = 5;

void SendChildEvent(const Core::EventDef& definition, Actor* child) {
  Core::CoreEventManager* events = Core::CoreEventManager::GetInstance();
  if (events == nullptr) return;
  Core::Event event(&definition);
  event.SetParam(0, Core::Variant(static_cast<void*>(child)));
  events->SendImmediate(event, Core::EventChannelID(0));
}

}  // namespace

const Core::EventDef& Actor::GetChildActorAddedEvent() {
  static const Core::EventDef s_evChildActorAdded("ChildActorAdded", "p");
  return s_evChildActorAdded;
}

const Core::EventDef& Actor::GetChildActorRemovedEvent() {
  static const Core::EventDef s_evChildActorRemoved("ChildActorRemoved", "p");
  return s_evChildActorRemoved;
}

const StringId& Actor::GetEditorVisibleId() {
  static const StringId s_sEditorVisible("EditorVisible", StringId::ST_Static);
  return s_sEditorVisible;
}

bool Actor::IsEditorMode() {
  const Game::GameContext* context = Game::GameContext::GetInstance();
  return context != nullptr && context->IsEditor();
}

ObjectFactory* Actor::GetFactory() { return ObjectFactory::GetInstance(); }

// ---- Construction and destruction ---------------------------------------------------

Actor::Actor(const String& name, uint32_t uid, ObjectFactory&)
    : m_sName(name),
      m_uiUID(uid),
      m_oMasks(c_uiDefaultMasks, &ActorMask::s_oFlags),
      m_oSelectiveLoadId(0, s_oDefaultSelectiveLoadMask) {
  m_xNode = QV_NEW(Memory::OT_GraphNode) Graphics::GraphNode(true);
  m_xNode->SetName(StringId(name));
  m_iActorIndex = s_oActors.size();
  s_oActors.push_back(this);
}

Actor::~Actor() {
  LuaBinding::ForgetBoundObject(this, m_uiUID, true);
  if (m_pParent != nullptr) {
    LeaveParentList();
    if (IsEditorMode()) SendChildEvent(GetChildActorRemovedEvent(), this);
  }
  ReleaseComponents();
  if (m_xNode) m_xNode->Unlink();

  ObjectFactory* factory = GetFactory();
  if (s_bDeleteWithChildren) {
    // First child first. Each child leaves this list as it goes, searching
    // it from the back: the list is turned round once so that the child
    // going is always the last entry, and a wide tree goes in linear time.
    std::reverse(m_oChildren.begin(), m_oChildren.end());
    while (!m_oChildren.empty()) {
      Actor* child = m_oChildren.back();
      if (factory != nullptr) {
        factory->DestroyActor(child, true);
      } else {
        child->m_pParent = nullptr;
        m_oChildren.pop_back();
      }
    }
  } else {
    const ActorList children = m_oChildren;
    for (Actor* child : children) {
      child->m_pParent = nullptr;
      if (m_pParent != nullptr && factory != nullptr) {
        factory->LinkActorTo(child, m_pParent, nullptr, false, true, true);
      } else {
        // A new root: its node leaves this actor's node for the scene's root,
        // where it keeps its place in the world.
        const Math::Matrix34 world = child->GetWorldMatrix();
        child->UpdateLink();
        child->SetWorldMatrix(world);
      }
    }
  }

  if (m_iActorIndex >= 0 && m_iActorIndex < s_oActors.size() && s_oActors[m_iActorIndex] == this) {
    const int last = s_oActors.size() - 1;
    if (m_iActorIndex != last) {
      s_oActors[m_iActorIndex] = s_oActors[last];
      s_oActors[m_iActorIndex]->m_iActorIndex = m_iActorIndex;
    }
    s_oActors.shrink(last);
  }
  m_iActorIndex = -1;
}

void Actor::Delete() {
  QV_LOG_ERROR(Core::LOG_COMMON, "Arvenne::GameServices::Actor::Delete",
               "Actor::Delete should never be called by Intrusive::Release. To destroy an Actor call "
               "ObjectFactory::DeleteActor.");
}

// ---- Reflection -------------------------------------------------------------------------

void Actor::DeclareMyMembers(Core::MemberMap& map) {
  map.Add(Core::MakeOffsetMember("Masks", &Actor::m_oMasks));
  map.Add(Core::MakePropertyMember("Position", &Actor::GetPos, &Actor::SetPos));
  map.Add(Core::MakePropertyMember("Rotation", &Actor::GetRotDeg, &Actor::SetRotDeg));
  map.Add(Core::MakePropertyMember("Scale", &Actor::GetScale, &Actor::SetScale));
  map.Add(Core::MakePropertyMember("Static", &Actor::GetStatic, &Actor::SetStaticProperty, 1));
  map.Add(Core::MakePropertyMember("AcceptChildren", &Actor::AcceptsChildren, &Actor::SetAcceptsChildren));
  map.Add(Core::MakePropertyMember("Locked", &Actor::IsLocked, &Actor::SetLocked, 8));
}

// ---- Identity ------------------------------------------------------------------------------

String Actor::GetFullPath() const {
  String path;
  const Actor* last = this;
  for (const Actor* actor = this; actor != nullptr; actor = actor->m_pParent) {
    last = actor;
    if (actor->IsLevelChunk()) break;
    String prefix = actor->m_sName;
    prefix.append(".");
    prefix.append(path);
    path = std::move(prefix);
  }
  // The chunk's file name and a colon lead the path of an actor inside a
  // level chunk.
  if (const Game::LevelChunk* chunk = last->GetLevelChunk()) {
    String prefix = chunk->GetPath().GetName();
    prefix.append(":");
    prefix.append(path);
    path = std::move(prefix);
  }
  return path;
}

bool Actor::IsLoadIdCoherent(uint32_t id, uint32_t selection) {
  constexpr uint32_t c_uiSelectionBits = 0x0FFFFFFFu;
  constexpr uint32_t c_uiClassBits = 0xF0000000u;
  for (const uint32_t part : {c_uiSelectionBits, c_uiClassBits}) {
    const uint32_t wanted = id & part;
    const uint32_t offered = selection & part;
    if (wanted != 0 && offered != 0 && (wanted & ~offered) != 0) return false;
  }
  return true;
}

// ---- Hierarchy -------------------------------------------------------------------------------

void Actor::GetChildrenList(ActorList& out, bool directOnly) const {
  for (Actor* child : m_oChildren) {
    out.push_back(child);
    if (!directOnly) child->GetChildrenList(out, false);
  }
}

void Actor::GetHierarchy(list<Actor*>& out) {
  for (Actor* child : m_oChildren) {
    out.push_back(child);
    child->GetHierarchy(out);
  }
}

Actor* Actor::FindChild(const String& name) const {
  for (Actor* child : m_oChildren)
    if (child->m_sName == name) return child;
  return nullptr;
}

Actor* Actor::GetChildByName(const String& name, bool recursive) {
  for (Actor* child : m_oChildren) {
    if (child->m_sName == name) return child;
    if (recursive)
      if (Actor* found = child->GetChildByName(name, true)) return found;
  }
  return nullptr;
}

Actor* Actor::GetNextActorSibling() const {
  if (m_pParent == nullptr) return nullptr;
  const ActorList& siblings = m_pParent->m_oChildren;
  const int index = siblings.Find(const_cast<Actor*>(this));
  return index >= 0 && index + 1 < siblings.size() ? siblings[index + 1] : nullptr;
}

Actor* Actor::GetPrevActorSibling() const {
  if (m_pParent == nullptr) return nullptr;
  const ActorList& siblings = m_pParent->m_oChildren;
  const int index = siblings.Find(const_cast<Actor*>(this));
  return index > 0 ? siblings[index - 1] : nullptr;
}

uint32_t Actor::GetNextSiblingUID() const {
  const Actor* sibling = GetNextActorSibling();
  return sibling != nullptr ? sibling->m_uiUID : 0;
}

uint32_t Actor::GetPrevSiblingUID() const {
  const Actor* sibling = GetPrevActorSibling();
  return sibling != nullptr ? sibling->m_uiUID : 0;
}

Actor* Actor::GetLayer() { return const_cast<Actor*>(static_cast<const Actor*>(this)->GetLayer()); }

const Actor* Actor::GetLayer() const {
  for (const Actor* actor = this; actor != nullptr; actor = actor->m_pParent)
    if (actor->IsLayer()) return actor;
  return nullptr;
}

Actor* Actor::GetLevelChunkActor() {
  return const_cast<Actor*>(static_cast<const Actor*>(this)->GetLevelChunkActor());
}

const Actor* Actor::GetLevelChunkActor() const {
  for (const Actor* actor = this; actor != nullptr; actor = actor->m_pParent)
    if (actor->IsLevelChunk()) return actor;
  return nullptr;
}

Game::LevelChunk* Actor::GetLevelChunk() const {
  const Actor* root = GetLevelChunkActor();
  if (root == nullptr) return nullptr;
  const Game::GameEngine* engine = Game::GameEngine::GetInstance();
  if (engine == nullptr) return nullptr;
  // A root actor belongs to one chunk: the chunks in play first, then those
  // of the current level still loading.
  if (const Game::World* world = engine->GetWorld()) {
    for (Game::LevelChunk* chunk : world->GetLevelChunks())
      if (chunk != nullptr && chunk->GetActor() == root) return chunk;
  }
  if (const Game::ILevelManager* levels = engine->GetLevelManager()) return levels->FindCurrentLevelChunk(root);
  return nullptr;
}

void Actor::UpdateLink() {
  if (!m_xNode) return;
  Graphics::GraphNode* target = nullptr;
  if (m_pParent != nullptr) {
    target = m_pParent->m_xNode.Get();
  } else if (const ObjectFactory* factory = GetFactory()) {
    target = const_cast<ObjectFactory*>(factory)->GetCreationDesc().m_pMainScene;
  }
  if (IsFrozen() && !IsEditorMode()) target = nullptr;
  // An actor linked to the camera follows the active camera's node; until
  // the engine has cameras it stays under the node chosen above.
  m_xNode->LinkToNode(target);
}

void Actor::LinkToCam() {
  SetFlag(E_FLAG_LINKED_TO_CAMERA, true);
  UpdateLink();
}

void Actor::LeaveParentList() {
  ActorList& siblings = m_pParent->m_oChildren;
  for (int i = siblings.size() - 1; i >= 0; --i) {
    if (siblings[i] == this) {
      siblings.RemoveAt(i);
      return;
    }
  }
}

void Actor::SetParent(Actor* parent, bool sendEvents) {
  if (m_pParent != nullptr) {
    LeaveParentList();
    if (sendEvents && IsEditorMode()) SendChildEvent(GetChildActorRemovedEvent(), this);
  }
  m_pParent = parent;
  UpdateLink();
  if (parent != nullptr && sendEvents && IsEditorMode()) SendChildEvent(GetChildActorAddedEvent(), this);
}

// ---- Components ----------------------------------------------------------------------------

Component* Actor::GetComponent(const StringId& typeName) const {
  for (const Core::StrongPtr<Component>& component : m_oComponents)
    if (component && component->GetTypeInfo()->IsKindOf(typeName)) return component.Get();
  return nullptr;
}

Component* Actor::GetComponentExact(const StringId& typeName) const {
  for (const Core::StrongPtr<Component>& component : m_oComponents)
    if (component && component->GetTypeInfo()->IsA(typeName)) return component.Get();
  return nullptr;
}

Component* Actor::GetComponentIntern(const TYPE_INFO* type) const {
  for (const Core::StrongPtr<Component>& component : m_oComponents)
    if (component && component->GetTypeInfo()->IsKindOf(type)) return component.Get();
  return nullptr;
}

void Actor::GetComponentsOfKind(Array<Component*>& out, const TYPE_INFO* type, bool recursive) const {
  for (const Core::StrongPtr<Component>& component : m_oComponents)
    if (component && component->GetTypeInfo()->IsKindOf(type)) out.push_back(component.Get());
  if (!recursive) return;
  for (const Actor* child : m_oChildren) child->GetComponentsOfKind(out, type, true);
}

void Actor::InsertComponent(Component* component) {
  const int priority = component->GetPriority();
  int position = 0;
  while (position < m_oComponents.size() &&
         (!m_oComponents[position] || m_oComponents[position]->GetPriority() <= priority))
    ++position;
  m_oComponents.insert(m_oComponents.begin() + position, Core::StrongPtr<Component>(component));
  if (component->GetOwner() == this) component->m_bOwnerStarted = IsStarted();
}

bool Actor::RemoveComponentFromList(Component* component) {
  for (int i = 0; i < m_oComponents.size(); ++i) {
    if (m_oComponents[i].Get() == component) {
      m_oComponents.RemoveAt(i);
      return true;
    }
  }
  return false;
}

void Actor::ReleaseComponents() {
  for (int i = m_oComponents.size() - 1; i >= 0; --i) m_oComponents[i] = nullptr;
  m_oComponents.shrink(0);
}

// ---- Flags ----------------------------------------------------------------------------------

void Actor::SetHierarchyFrozen(bool frozen) {
  SetFrozen(frozen);
  list<Actor*> descendants;
  GetHierarchy(descendants);
  for (Actor* actor : descendants) actor->SetFrozen(frozen);
}

void Actor::SetStaticProperty(const bool& isStatic) {
  SetFlag(E_FLAG_STATIC, isStatic);
  if (m_xNode) m_xNode->SetStatic(isStatic, true);
  for (Actor* child : m_oChildren) child->SetStaticProperty(isStatic);
}

// ---- Property notices --------------------------------------------------------------------

void Actor::OnPropertyModified(const StringId& property, bool flag) { SendPropertyModified(property, flag); }

void Actor::SendPropertyModified(const StringId& property, bool flag) {
  if (!IsInitialized()) return;
  // Listeners may change the lists they are reached through.
  const ActorList children = m_oChildren;
  const ComponentList components = m_oComponents;
  for (const Core::StrongPtr<Component>& component : components)
    if (component) component->OnActorPropertyModified(property, flag);
  if (m_pParent != nullptr) m_pParent->OnChildrenActorPropertyModified(m_uiUID, 0, property, flag);
  for (Actor* child : children) child->OnParentActorPropertyModified(m_uiUID, 0, property, flag);
}

void Actor::OnChildrenActorPropertyModified(uint32_t uid, int depth, const StringId& property, bool flag) {
  if (!IsInitialized()) return;
  const ComponentList components = m_oComponents;
  for (const Core::StrongPtr<Component>& component : components)
    if (component) component->OnChildrenActorPropertyModified(uid, depth, property, flag);
  if (m_pParent != nullptr) m_pParent->OnChildrenActorPropertyModified(m_uiUID, depth + 1, property, flag);
}

void Actor::OnParentActorPropertyModified(uint32_t uid, int depth, const StringId& property, bool flag) {
  if (!IsInitialized()) return;
  const ActorList children = m_oChildren;
  const ComponentList components = m_oComponents;
  for (const Core::StrongPtr<Component>& component : components)
    if (component) component->OnParentActorPropertyModified(uid, depth, property, flag);
  for (Actor* child : children) child->OnParentActorPropertyModified(m_uiUID, depth + 1, property, flag);
}

void Actor::OnUIDChanged(const Actor& actor, uint32_t oldUID, bool recursive) {
  for (const Core::StrongPtr<Component>& component : m_oComponents)
    if (component) component->OnUIDChanged(actor, oldUID);
  if (!recursive) return;
  for (Actor* child : m_oChildren) child->OnUIDChanged(actor, oldUID, true);
}

}  // namespace Arvenne::GameServices

// ---- Prefab links -------------------------------------------------------------------------

namespace Arvenne::GameServices {

bool Actor::IsPrefabInstance() const { return m_pDesc != nullptr && m_pDesc->IsArchetypeRoot(); }

bool Actor::IsPrefabInstanceSubchild() const { return m_pDesc != nullptr && m_pDesc->m_pParent != nullptr; }

namespace {

bool InstantiatesUID(const Actor* actor, uint32_t uid) {
  for (const ActorDesc* desc = actor->GetDesc(); desc != nullptr; desc = desc->m_pArchetype)
    if (desc->m_uiUID == uid) return true;
  return false;
}

}  // namespace

Actor* Actor::FindPrefabChild(uint32_t uid) const {
  for (Actor* child : m_oChildren)
    if (InstantiatesUID(child, uid)) return child;
  return nullptr;
}

void Actor::GetPrefabChildren(const ActorDesc* desc, map<Actor*, uint32_t>& out) {
  if (desc == nullptr) return;
  for (const ActorDesc::ChildPair& pair : desc->m_oChildren) {
    Actor* child = FindPrefabChild(pair.first);
    if (child == nullptr) {
      QV_LOG_WARNING(Core::LOG_ASSETS, "Arvenne::GameServices::Actor::GetPrefabChildren",
                     "Could not find prefab child %i (%s) in actor %i (%s)", static_cast<int>(pair.first),
                     pair.second->m_sName.c_str(), static_cast<int>(m_uiUID), m_sName.c_str());
      continue;
    }
    out.emplace(child, pair.second->m_uiUID);
    child->GetPrefabChildren(pair.second, out);
  }
}

void Actor::UpdateInternalPrefabLinks(const ActorDesc* desc) {
  if (desc == nullptr) desc = m_pDesc;
  if (desc == nullptr) return;
  if (desc->m_pArchetype != nullptr) UpdateInternalPrefabLinks(desc->m_pArchetype);
  if (!desc->IsArchetypeRoot()) return;
  map<Actor*, uint32_t> links;
  GetPrefabChildren(desc, links);
  for (const auto& [actor, prefabUID] : links) {
    for (const Core::StrongPtr<Component>& component : m_oComponents)
      if (component) component->OnUIDChanged(*actor, prefabUID);
    for (Actor* child : m_oChildren) child->OnUIDChanged(*actor, prefabUID, true);
  }
}

}  // namespace Arvenne::GameServices
