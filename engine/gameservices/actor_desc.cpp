#include "engine/gameservices/actor_desc.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/game/level_serializer.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/object_factory.h"
#include "engine/math/transform.h"

namespace Arvenne::GameServices {

map<StringId, ActorDesc*> ActorDesc::s_oActorArchetypes;

namespace {

constexpr float c_fDegreesToRadians = 0.017453292f;

bool Near(const Math::Vector3& v, float x, float y, float z) {
  const float tolerance = ActorDesc::c_fDefaultTolerance;
  return std::fabs(v.x - x) <= tolerance && std::fabs(v.y - y) <= tolerance && std::fabs(v.z - z) <= tolerance;
}

void FreeComponent(ComponentDesc* desc) {
  if (ObjectFactory* factory = ObjectFactory::GetInstance()) factory->FreeComponentDesc(desc);
}

// Removes, keeping the order of the others, every pair `drop` selects.
template <class Predicate>
void RemovePairs(ActorDesc::ChildList& list, Predicate drop) {
  int kept = 0;
  for (int i = 0; i < list.size(); ++i)
    if (!drop(list[i])) list[kept++] = list[i];
  list.shrink(kept);
}

// Every description of the tree below `desc`, `desc` included.
void CollectTree(const ActorDesc* desc, Array<const ActorDesc*>& out) {
  out.push_back(desc);
  for (const ActorDesc::ChildPair& child : desc->m_oChildren)
    if (child.second != nullptr) CollectTree(child.second, out);
}

}  // namespace

// ---- ComponentDescArray ----------------------------------------------------------------

void ComponentDescArray::FreeAllDesc(ComponentDescArray* array) {
  if (array == nullptr) return;
  for (ComponentDesc* desc : *array) FreeComponent(desc);
  array->clear();
}

// ---- Construction --------------------------------------------------------------------------

ActorDesc::ActorDesc() : m_vPosition(Math::V_VECTOR3_0), m_vRotation(Math::V_VECTOR3_0), m_vScale(Math::V_VECTOR3_1) {}

ActorDesc::~ActorDesc() {
  ClearComponents();
  ClearChildren();
}

void ActorDesc::Release(ActorDesc* desc) {
  if (desc == nullptr) return;
  if (!desc->m_bFromPool) {
    delete desc;
    return;
  }
  // Pool storage goes with the factory when the factory is gone first.
  if (ObjectFactory* factory = ObjectFactory::GetInstance()) factory->FreeActorDesc(desc);
}

void ActorDesc::ClearComponents() {
  ComponentDescArray::FreeAllDesc(&m_oComponents);
  m_oComponents.Free();
  m_vPosition = Math::V_VECTOR3_0;
  m_vRotation = Math::V_VECTOR3_0;
  m_vScale = Math::V_VECTOR3_1;
}

void ActorDesc::ClearChildren() {
  for (ChildPair& child : m_oChildren) Release(child.second);
  m_oChildren.clear();
}

// ---- Look-ups --------------------------------------------------------------------------------

ComponentDesc* ActorDesc::FindComponentDesc(StringId typeName) const {
  const int index = FindComponentDescIndex(typeName);
  return index >= 0 ? m_oComponents[index] : nullptr;
}

int ActorDesc::FindComponentDescIndex(StringId typeName) const {
  for (int i = 0; i < m_oComponents.size(); ++i)
    if (m_oComponents[i]->m_TypeName == typeName) return i;
  return -1;
}

ComponentDesc* ActorDesc::GetComponent(const StringId& typeName, bool recursive) const {
  if (ComponentDesc* own = FindComponentDesc(typeName)) return own;
  if (!recursive) return nullptr;
  for (const ChildPair& child : m_oChildren)
    if (ComponentDesc* found = child.second->GetComponent(typeName, true)) return found;
  return nullptr;
}

ActorDesc::ChildPair* ActorDesc::FindChild(uint32_t uid) {
  for (ChildPair& child : m_oChildren)
    if (child.first == uid) return &child;
  return m_oChildren.end();
}

const ActorDesc::ChildPair* ActorDesc::FindChild(uint32_t uid) const {
  return const_cast<ActorDesc*>(this)->FindChild(uid);
}

ActorDesc::ChildPair* ActorDesc::FindPrefabChild(uint32_t uid) {
  for (ChildPair& child : m_oChildren)
    if (child.second->m_pArchetype != nullptr && child.second->m_pArchetype->m_uiUID == uid) return &child;
  return m_oChildren.end();
}

const ActorDesc::ChildPair* ActorDesc::FindPrefabChild(uint32_t uid) const {
  return const_cast<ActorDesc*>(this)->FindPrefabChild(uid);
}

bool ActorDesc::Inherits(const ActorDesc* other) const {
  for (const ActorDesc* archetype = m_pArchetype; archetype != nullptr; archetype = archetype->m_pArchetype)
    if (archetype == other) return true;
  return false;
}

bool ActorDesc::IsEmpty() const {
  for (const ComponentDesc* component : m_oComponents)
    if (!component->GetProperties().empty()) return false;
  return true;
}

bool ActorDesc::IsDefaultPosition(const Math::Vector3& v) { return Near(v, 0.0f, 0.0f, 0.0f); }

bool ActorDesc::IsDefaultRotation(const Math::Vector3& v) { return Near(v, 0.0f, 0.0f, 0.0f); }

bool ActorDesc::IsDefaultScale(const Math::Vector3& v) { return Near(v, 1.0f, 1.0f, 1.0f); }

Math::Matrix34 ActorDesc::GetLocalMatrix() const {
  return Math::Matrix34(m_vPosition, Math::QuaternionFromEuler(m_vRotation * c_fDegreesToRadians), m_vScale);
}

Math::Matrix34 ActorDesc::GetWorldMatrix() const {
  if (m_pParent == nullptr) return GetLocalMatrix();
  return m_pParent->GetWorldMatrix() * GetLocalMatrix();
}

// ---- Inheritance -------------------------------------------------------------------------

void ActorDesc::FillCompDesc(const ComponentDesc* from, ComponentDesc* to) {
  if (from == nullptr || to == nullptr) return;
  for (const Core::MemberRegistryDesc::Property* property : from->GetProperties()) to->AddOrReplaceProperty(*property);
  for (const Core::MemberRegistryDesc::DynamicProperty* property : from->GetDynamicProperties())
    to->AddOrReplaceDynamicProperty(*property);
}

ComponentDesc* ActorDesc::AddDefaultComponent(StringId typeName) {
  ObjectFactory* factory = ObjectFactory::GetInstance();
  if (factory == nullptr) return nullptr;
  ComponentDesc* desc = factory->AllocateComponentDesc();
  if (desc == nullptr) return nullptr;
  desc->m_TypeName = typeName;
  m_oComponents.push_back(desc);
  factory->MakeDefaultDesc(typeName, desc);
  return desc;
}

void ActorDesc::RemoveFirstComponentOfType(StringId typeName) {
  const int index = FindComponentDescIndex(typeName);
  if (index < 0) return;
  FreeComponent(m_oComponents[index]);
  m_oComponents.SwapAndPop(index);
}

void ActorDesc::Flatten(ActorDesc* out) const {
  if (out == nullptr) return;
  // A whole archetype file is inherited: its placement is the instance's
  // own frame, so the instance's placement is taken as stated, defaults
  // included. A child inside an archetype keeps what it does not restate.
  const bool full = m_pArchetype != nullptr && m_pArchetype->IsArchetypeRoot() && m_pArchetype->m_pParent == nullptr;
  if (m_pArchetype != nullptr) m_pArchetype->Flatten(out);
  if (full || !IsDefaultPosition(m_vPosition)) out->m_vPosition = m_vPosition;
  if (full || !IsDefaultRotation(m_vRotation)) out->m_vRotation = m_vRotation;
  if (full || !IsDefaultScale(m_vScale)) out->m_vScale = m_vScale;
  out->m_uiFlags = static_cast<uint8_t>((out->m_uiFlags & ~c_uiInheritedFlags) | (m_uiFlags & c_uiInheritedFlags));
  out->m_uiMasks = m_uiMasks;
  if (ObjectFactory::GetInstance() == nullptr) return;
  for (const ComponentDesc* own : m_oComponents) {
    ComponentDesc* found = out->FindComponentDesc(own->m_TypeName);
    if (found == nullptr) found = out->AddDefaultComponent(own->m_TypeName);
    FillCompDesc(own, found);
  }
  for (const StringId& ignored : m_oIgnoredComponents) out->RemoveFirstComponentOfType(ignored);
}

void ActorDesc::FillSubActorsList(ChildList& out, bool recursive) const {
  if (m_pArchetype != nullptr) m_pArchetype->FillSubActorsList(out, false);
  for (const ChildPair& own : m_oChildren) {
    const ActorDesc* archetype = own.second->m_pArchetype;
    if (archetype == nullptr) continue;
    for (int i = 0; i < out.size(); ++i) {
      bool derives = false;
      for (const ActorDesc* link = archetype; link != nullptr && !derives; link = link->m_pArchetype)
        derives = out[i].first == link->m_uiUID;
      if (derives) {
        out.RemoveAt(i);
        break;
      }
    }
  }
  for (const ChildPair& own : m_oChildren) {
    out.push_back(ChildPair(own.second->m_uiUID, own.second));
    if (recursive) own.second->FillSubActorsList(out, true);
  }
  if (!m_oIgnoredChildren.empty()) {
    RemovePairs(out, [this](const ChildPair& pair) {
      for (uint32_t ignored : m_oIgnoredChildren)
        if (ignored == pair.first) return true;
      return false;
    });
  }
}

void ActorDesc::Collapse(ActorDesc* out) const {
  if (out == nullptr) return;
  Flatten(out);
  out->m_sName = m_sName;
  out->m_uiUID = m_uiUID;
  out->m_uiSelectiveLoadId = m_uiSelectiveLoadId;
  ObjectFactory* factory = ObjectFactory::GetInstance();
  if (factory == nullptr) return;
  ChildList children;
  FillSubActorsList(children, false);
  out->m_oChildren.reserve(out->m_oChildren.size() + children.size());
  for (const ChildPair& child : children) {
    ActorDesc* copy = factory->AllocateActorDesc();
    if (copy == nullptr) continue;
    child.second->Collapse(copy);
    copy->m_pParent = out;
    out->m_oChildren.push_back(ChildPair(child.first, copy));
  }
}

void ActorDesc::FlattenOneLevel() {
  const ActorDesc* archetype = m_pArchetype;
  if (archetype == nullptr) return;
  if (IsDefaultPosition(m_vPosition)) m_vPosition = archetype->m_vPosition;
  if (IsDefaultRotation(m_vRotation)) m_vRotation = archetype->m_vRotation;
  if (IsDefaultScale(m_vScale)) m_vScale = archetype->m_vScale;
  for (const ComponentDesc* inherited : archetype->m_oComponents) {
    ComponentDesc* own = FindComponentDesc(inherited->m_TypeName);
    if (own == nullptr) own = AddDefaultComponent(inherited->m_TypeName);
    if (own == nullptr) continue;
    for (const Core::MemberRegistryDesc::Property* property : inherited->GetProperties())
      if (own->GetProperty(property->name) == nullptr) own->AddProperty(*property);
  }
  m_pArchetype = archetype->m_pArchetype;
}

void ActorDesc::CollapseOutofPrefab() {
  while (m_pArchetype != nullptr && m_pArchetype->m_pParent != nullptr) {
    if (m_pParent != nullptr && m_pParent->m_pArchetype != m_pArchetype->m_pParent) break;
    FlattenOneLevel();
  }
  if (ObjectFactory::GetInstance() != nullptr)
    for (const StringId& ignored : m_oIgnoredComponents) RemoveFirstComponentOfType(ignored);
  for (ChildPair& child : m_oChildren) child.second->CollapseOutofPrefab();
}

ActorDesc* ActorDesc::Clone(bool withChildren, const ActorDesc* parent) const {
  auto* copy = QV_NEW(Memory::OT_Actor) ActorDesc();
  copy->m_sName = m_sName;
  copy->m_uiUID = m_uiUID;
  copy->m_vPosition = m_vPosition;
  copy->m_vRotation = m_vRotation;
  copy->m_vScale = m_vScale;
  copy->m_pArchetype = m_pArchetype;
  copy->m_uiFlags = m_uiFlags & c_uiClonedFlags;
  copy->m_pParent = const_cast<ActorDesc*>(parent);
  copy->m_oIgnoredChildren = m_oIgnoredChildren;
  copy->m_oIgnoredComponents = m_oIgnoredComponents;
  copy->m_oComponents.reserve(m_oComponents.size());
  for (const ComponentDesc* component : m_oComponents)
    if (ComponentDesc* cloned = component->Clone()) copy->m_oComponents.push_back(cloned);
  if (withChildren) {
    copy->m_oChildren.reserve(m_oChildren.size());
    for (const ChildPair& child : m_oChildren) copy->m_oChildren.push_back(ChildPair(child.first, child.second->Clone(true, copy)));
  }
  return copy;
}

void ActorDesc::OnArchetypeChanged(const ActorDesc* old, const ActorDesc* replacement) {
  if (m_pArchetype != nullptr) {
    if (m_pArchetype == old)
      m_pArchetype = replacement;
    else
      const_cast<ActorDesc*>(m_pArchetype)->OnArchetypeChanged(old, replacement);
  }
  for (ChildPair& child : m_oChildren) child.second->OnArchetypeChanged(old, replacement);
}

void ActorDesc::OnArchetypeDestroyed(const ActorDesc* gone, Array<ActorDesc*>& removed) {
  if (m_pArchetype != nullptr) const_cast<ActorDesc*>(m_pArchetype)->OnArchetypeDestroyed(gone, removed);
  int kept = 0;
  for (int i = 0; i < m_oChildren.size(); ++i) {
    ActorDesc* child = m_oChildren[i].second;
    child->OnArchetypeDestroyed(gone, removed);
    if (child == gone || child->Inherits(gone)) {
      removed.push_back(child);
      continue;
    }
    m_oChildren[kept++] = m_oChildren[i];
  }
  m_oChildren.shrink(kept);
}

// ---- Archetype cache -----------------------------------------------------------------------

const ActorDesc* ActorDesc::GetActorArchetype(StringId path) {
  const auto entry = s_oActorArchetypes.find(path);
  if (entry != s_oActorArchetypes.end()) return entry->second;
  ActorDesc* loaded = path.empty() ? nullptr : LevelSerializer::LoadArchetype(Core::VirtualPath(path.c_str()));
  if (loaded == nullptr) {
    // Not cached, so a later call tries again.
    QV_LOG_WARNING(Core::LOG_COMMON, "Arvenne::GameServices::ActorDesc::GetActorArchetype",
                   "GetActorArchetype failed with the following resource : %s", path.c_str());
    return nullptr;
  }
  return AddActorArchetype(path, loaded);
}

const ActorDesc* ActorDesc::AddActorArchetype(StringId path, ActorDesc* desc) {
  if (desc == nullptr) return nullptr;
  const auto entry = s_oActorArchetypes.find(path);
  if (entry != s_oActorArchetypes.end()) {
    if (entry->second != desc) Release(desc);
    return entry->second;
  }
  desc->SetFlag(E_FLAG_ARCHETYPE_ROOT, true);
  desc->m_sName = path.c_str();
  s_oActorArchetypes.emplace(path, desc);
  return desc;
}

void ActorDesc::CleanArchetypes() {
  if (s_oActorArchetypes.empty()) return;
  // Actors keep the archetype description they instantiate; those going
  // now must not be read afterwards.
  Array<const ActorDesc*> going;
  for (const auto& entry : s_oActorArchetypes) CollectTree(entry.second, going);
  std::sort(going.begin(), going.end());
  for (Actor* actor : Actor::s_oActors) {
    const ActorDesc* desc = actor->GetDesc();
    if (desc != nullptr && std::binary_search(going.begin(), going.end(), desc)) actor->SetDesc(nullptr);
  }
  for (auto& entry : s_oActorArchetypes) Release(entry.second);
  s_oActorArchetypes.clear();
}

}  // namespace Arvenne::GameServices
