// Building actors from descriptions: Produce makes a whole tree in one call;
// the batch steps let the level serializer spread the same work over several
// frames. Both roads run the same phases in the same order: actors and UIDs,
// hierarchy and placement from the flattened description, components, then
// resources and initialisation, so that every actor of a batch has all its
// components before any of them loads its resources.
#include <algorithm>
#include <new>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/origin_shift.h"
#include "engine/gameservices/object_factory.h"
#include "engine/graphics/graph_node.h"

namespace Arvenne::GameServices {

namespace {

int CountDescendants(const ActorDesc* desc) {
  int count = 0;
  for (const ActorDesc::ChildPair& child : desc->m_oChildren) count += 1 + CountDescendants(child.second);
  return count;
}

// A batch's own look-up from a 64-bit key to an index: open addressing in
// one array sized once for the batch, so a batch of thousands of actors makes
// one allocation for it, not one per actor. The first value of a key stays.
class BatchIndex {
 public:
  explicit BatchIndex(size_t count) {
    size_t slots = 16;
    while (slots < count * 2) slots *= 2;
    m_aSlots.assign(slots, Slot{});
  }
  // The value of `key`, or -1.
  int Find(uint64_t key) const {
    for (size_t at = SlotOf(key);; at = (at + 1) & (m_aSlots.size() - 1)) {
      const Slot& slot = m_aSlots[at];
      if (slot.iValue < 0) return -1;
      if (slot.uiKey == key) return slot.iValue;
    }
  }
  // Only while fewer keys than the count given are held.
  void Insert(uint64_t key, int value) {
    for (size_t at = SlotOf(key);; at = (at + 1) & (m_aSlots.size() - 1)) {
      Slot& slot = m_aSlots[at];
      if (slot.iValue >= 0 && slot.uiKey != key) continue;
      if (slot.iValue < 0) slot = Slot{key, value};
      return;
    }
  }

 private:
  struct Slot {
    uint64_t uiKey = 0;
    int iValue = -1;
  };
  size_t SlotOf(uint64_t key) const {
    return size_t((key * 0x9E3779B97F4A7C15ull) >> 32) & (m_aSlots.size() - 1);
  }
  std::vector<Slot, Memory::Allocator<Slot>> m_aSlots;
};

}  // namespace

// ---- Produce ------------------------------------------------------------------------------

Actor* ObjectFactory::Produce(ActorDesc* desc, Actor* parent, Actor* insertAfter) {
  if (desc == nullptr) return nullptr;
  ActorSkeletonArray skeletons;
  skeletons.reserve(CountDescendants(desc) + 1);
  // Depth first, parent before children, each child list in order; the
  // children's parent links are what DeserializeActorSkeletons follows.
  struct Walker {
    ObjectFactory& factory;
    ActorSkeletonArray& out;
    void Visit(ActorDesc* current) {
      ActorSkeleton* skeleton = factory.AllocateActorSkeleton();
      if (skeleton == nullptr) return;
      skeleton->m_pDesc = current;
      out.push_back(skeleton);
      for (ActorDesc::ChildPair& child : current->m_oChildren) {
        child.second->m_pParent = current;
        Visit(child.second);
      }
    }
  } walker{*this, skeletons};
  walker.Visit(desc);
  if (skeletons.empty()) return nullptr;

  const int last = skeletons.size() - 1;
  AllocateActors(skeletons, 0, last);
  DeserializeActorSkeletons(skeletons, 0, last, parent, insertAfter, false);
  DeserializeActorSkeletonComponents(skeletons, 0, last);
  Actor* root = FinalizeActorSkeletons(skeletons, 0, last, false);
  for (ActorSkeleton* skeleton : skeletons) FreeActorSkeleton(skeleton);
  return root;
}

Actor* ObjectFactory::CreateActorFromPrefab(const String& name, const ActorDesc* prefab, Actor* parent) {
  ActorDesc* desc = PrepareActorFromPrefab(name, prefab, nullptr);
  if (desc == nullptr) return nullptr;
  Actor* actor = Produce(desc, parent, nullptr);
  FreeActorDesc(desc);
  return actor;
}

ActorDesc* ObjectFactory::PrepareActorFromPrefab(const String& name, const ActorDesc* prefab, ActorDesc* parentDesc) {
  if (prefab == nullptr) return nullptr;
  ActorDesc* desc = AllocateActorDesc();
  if (desc == nullptr) return nullptr;
  desc->m_sName = name;
  desc->m_pArchetype = prefab;
  constexpr uint8_t copied = ActorDesc::E_FLAG_ACCEPTS_CHILDREN | ActorDesc::E_FLAG_DRAW_GIZMOS | ActorDesc::E_FLAG_STATIC;
  desc->m_uiFlags = static_cast<uint8_t>((desc->m_uiFlags & ~copied) | (prefab->m_uiFlags & copied));
  desc->m_uiUID = GetNewUID();
  if (parentDesc != nullptr) {
    desc->m_pParent = parentDesc;
    parentDesc->m_oChildren.push_back(ActorDesc::ChildPair(desc->m_uiUID, desc));
  }
  ActorDesc::ChildList children;
  prefab->FillSubActorsList(children, false);
  for (const ActorDesc::ChildPair& child : children) PrepareActorFromPrefab(child.second->m_sName, child.second, desc);
  return desc;
}

// ---- Batch steps ----------------------------------------------------------------------------

void ObjectFactory::AllocateActors(ActorSkeletonArray& skeletons, int first, int last) {
  // UIDs taken by this batch: the UID map learns them only in the next step,
  // and two actors of one batch must not share one either.
  BatchIndex taken(static_cast<size_t>(std::max(0, last - first + 1)));
  for (int i = std::max(first, 0); i <= last && i < skeletons.size(); ++i) {
    ActorSkeleton* skeleton = skeletons[i];
    ActorDesc* desc = skeleton->m_pDesc;
    const uint32_t uid = desc->m_uiUID;
    if (uid == 0 || GetActorByUID(uid) != nullptr || taken.Find(uid) >= 0) {
      QV_LOG_INFO(Core::LOG_GAME, "Arvenne::GameServices::ObjectFactory::AllocateActors", "Creating UID for Actor %s",
                  desc->m_sName.c_str());
      uint32_t fresh = GetNewUID();
      while (taken.Find(fresh) >= 0) fresh = GetNewUID();
      desc->m_uiUID = fresh;
    }
    taken.Insert(desc->m_uiUID, i);
    skeleton->m_pActor = NewActor(desc->m_sName, desc->m_uiUID);
    if (skeleton->m_pActor == nullptr)
      QV_LOG_ERROR(Core::LOG_GAME, "Arvenne::GameServices::ObjectFactory::AllocateActors", "No memory for actor %s",
                   desc->m_sName.c_str());
  }
}

void ObjectFactory::DeserializeActorSkeletons(ActorSkeletonArray& skeletons, int first, int last, Actor* parent,
                                              Actor* insertAfter, bool descsAreFlat) {
  // Skeletons of Produce find their parent through the descriptions' parent
  // links: the first skeleton of the whole array made from that description.
  bool byDescription = false;
  for (int i = std::max(first, 0); i <= last && i < skeletons.size(); ++i) byDescription |= skeletons[i]->m_iIndex == -1;
  BatchIndex firstSkeletonOf(byDescription ? static_cast<size_t>(skeletons.size()) : 0);
  const auto key = [](const ActorDesc* desc) { return uint64_t(reinterpret_cast<uintptr_t>(desc)); };
  if (byDescription)
    for (int i = 0; i < skeletons.size(); ++i) firstSkeletonOf.Insert(key(skeletons[i]->m_pDesc), i);

  for (int i = std::max(first, 0); i <= last && i < skeletons.size(); ++i) {
    ActorSkeleton* skeleton = skeletons[i];
    Actor* actor = skeleton->m_pActor;
    ActorDesc* desc = skeleton->m_pDesc;
    if (actor == nullptr) continue;

    Actor* parentActor = parent;
    if (skeleton->m_iIndex == -1) {
      const int found = desc->m_pParent != nullptr ? firstSkeletonOf.Find(key(desc->m_pParent)) : -1;
      if (found >= 0) parentActor = skeletons[found]->m_pActor;
    } else if (skeleton->m_iParentIndex >= 0 && skeleton->m_iParentIndex < skeletons.size()) {
      parentActor = skeletons[skeleton->m_iParentIndex]->m_pActor;
    }
    if (parentActor != nullptr)
      LinkActorTo(actor, parentActor, i == 0 ? insertAfter : nullptr, false, true, true);
    else
      actor->SetType(Actor::E_TYPE_LAYER);

    m_oActorsByUID.emplace(desc->m_uiUID, actor);

    actor->SetDesc(desc->m_pArchetype);
    actor->SetFrozen(desc->HasFlag(ActorDesc::E_FLAG_FROZEN));
    actor->SetSelectiveLoadId(desc->m_uiSelectiveLoadId);
    const bool isStatic = desc->HasFlag(ActorDesc::E_FLAG_STATIC);
    actor->SetFlag(Actor::E_FLAG_STATIC, isStatic);
    actor->GetNode()->SetStatic(isStatic, true);

    if (descsAreFlat) {
      skeleton->m_pPlacementDesc = desc;
    } else {
      skeleton->m_pPlacementDesc = AllocateActorDesc();
      if (skeleton->m_pPlacementDesc == nullptr) skeleton->m_pPlacementDesc = desc;
      if (skeleton->m_pPlacementDesc != desc) desc->Flatten(skeleton->m_pPlacementDesc);
    }
    ActorDesc* placement = skeleton->m_pPlacementDesc;
    if (!actor->HasParent()) placement->m_vPosition -= Core::OriginShift::GetTotalShift();
    actor->SetPlacement(placement);
    actor->SetAcceptsChildren(placement->HasFlag(ActorDesc::E_FLAG_ACCEPTS_CHILDREN));
    actor->SetLocked(placement->HasFlag(ActorDesc::E_FLAG_LOCKED));
    actor->SetMasks(placement->m_uiMasks);
  }
}

void ObjectFactory::DeserializeActorSkeletonComponents(ActorSkeletonArray& skeletons, int first, int last) {
  // From the flattened description: an instance of an archetype states only
  // what it overrides, the archetype supplies the rest. Nothing reads a
  // flattened copy after this, so each goes back as soon as its actor has
  // its components: the components of the next actors are then made in the
  // memory it leaves, and a large tree never holds every copy to the end.
  for (int i = std::max(first, 0); i <= last && i < skeletons.size(); ++i) {
    ActorSkeleton* skeleton = skeletons[i];
    ActorDesc* desc = skeleton->m_pPlacementDesc != nullptr ? skeleton->m_pPlacementDesc : skeleton->m_pDesc;
    if (skeleton->m_pActor != nullptr) {
      CreateComponents(skeleton->m_pActor, desc);
      DeserializeComponents(skeleton->m_pActor, desc);
    }
    if (skeleton->m_pPlacementDesc != nullptr && skeleton->m_pPlacementDesc != skeleton->m_pDesc) {
      FreeActorDesc(skeleton->m_pPlacementDesc);
      skeleton->m_pPlacementDesc = nullptr;
    }
  }
}

Actor* ObjectFactory::FinalizeActorSkeletons(ActorSkeletonArray& skeletons, int first, int last, bool descsAreFlat) {
  for (int i = std::max(first, 0); i <= last && i < skeletons.size(); ++i) {
    ActorSkeleton* skeleton = skeletons[i];
    if (skeleton->m_pActor != nullptr) FinishActor(skeleton->m_pActor);
    // A copy still held here is one whose components were never made.
    if (!descsAreFlat && skeleton->m_pPlacementDesc != skeleton->m_pDesc) FreeActorDesc(skeleton->m_pPlacementDesc);
    skeleton->m_pPlacementDesc = nullptr;
  }
  if (first < 0 || first >= skeletons.size()) return nullptr;
  return skeletons[first]->m_pActor;
}

void ObjectFactory::FinalizeActorCreation(Actor* actor) {
  if (actor != nullptr) FinishActor(actor);
}

void ObjectFactory::FinishActor(Actor* actor) {
  for (const Core::StrongPtr<Component>& component : actor->GetComponents())
    if (component) component->LoadResources(m_oCreationDesc, m_oSerializationContext);
  actor->UpdateInternalPrefabLinks(nullptr);
  actor->PostObjectInit(m_oCreationDesc);
}

// ---- Components from descriptions -----------------------------------------------------------

void ObjectFactory::CreateComponents(Actor* actor, ActorDesc* desc) {
  if (actor == nullptr || desc == nullptr) return;
  ComponentDescArray& components = desc->m_oComponents;
  int i = 0;
  while (i < components.size()) {
    const StringId type = components[i]->m_TypeName;
    if (actor->GetComponentExact(type) != nullptr || CreateComponent(type, actor, false) != nullptr) {
      ++i;
      continue;
    }
    QV_LOG_WARNING(Core::LOG_GAME, "Arvenne::GameServices::ObjectFactory::CreateComponents",
                   "Unknown component: \"%s\"", type.c_str());
    FreeComponentDesc(components[i]);
    components.SwapAndPop(i);
  }
}

void ObjectFactory::DeserializeComponents(Actor* actor, ActorDesc* desc) {
  if (actor == nullptr || desc == nullptr) return;
  for (const Core::StrongPtr<Component>& component : actor->GetComponents()) {
    if (!component) continue;
    const ComponentDesc* own = desc->FindComponentDesc(component->GetTypeInfo()->GetTypeName());
    component->Deserialize(m_oSerializationContext, own);
  }
}

void ObjectFactory::ProduceComponents(Actor* actor, ActorDesc* desc) {
  CreateComponents(actor, desc);
  DeserializeComponents(actor, desc);
}

void ObjectFactory::ProduceComponent(Actor* actor, ComponentDesc* desc) {
  if (actor == nullptr || desc == nullptr) return;
  if (actor->GetComponentExact(desc->m_TypeName) != nullptr) return;
  if (Component* component = CreateComponent(desc->m_TypeName, actor, false)) {
    component->Deserialize(m_oSerializationContext, desc);
    return;
  }
  QV_LOG_WARNING(Core::LOG_GAME, "Arvenne::GameServices::ObjectFactory::ProduceComponent", "Unknow component: \"%s\"",
                 desc->m_TypeName.c_str());
  FreeComponentDesc(desc);
}

// ---- Cloning ----------------------------------------------------------------------------------

void ObjectFactory::CopyComponentMembers(Component* target, const Component* source) {
  Core::MemberIterator from = source->GetIterator();
  Core::MemberIterator to = target->GetIterator();
  for (; from.IsValid() && to.IsValid(); ++from, ++to) {
    if ((*to)->CopyValue(target, source, *from)) continue;
    String text;
    if ((*from)->ToString(m_oSerializationContext, source, &text))
      (*to)->FromString(m_oSerializationContext, target, text);
  }
}

Actor* ObjectFactory::CloneActor(Actor* source, const String& name, Actor* parent, bool recursive, bool worldSpace,
                                 const Math::Matrix34* matrix) {
  if (source == nullptr) return nullptr;
  const uint32_t uid = GetNewUID();
  Actor* clone = NewActor(name, uid);
  if (clone == nullptr) {
    QV_LOG_ERROR(Core::LOG_GAME, "Arvenne::GameServices::ObjectFactory::CloneActor", "No memory for actor %s",
                 name.c_str());
    return nullptr;
  }
  m_oActorsByUID.emplace(uid, clone);
  clone->SetDesc(source->GetDesc());
  clone->SetFrozen(source->IsFrozen());
  clone->SetFlag(Actor::E_FLAG_STATIC, source->GetStatic());
  clone->GetNode()->SetStatic(source->GetStatic(), true);
  clone->SetAcceptsChildren(source->AcceptsChildren());

  clone->m_oComponents.reserve(source->GetComponentCount());
  for (int i = 0; i < source->GetComponentCount(); ++i) {
    const Component* original = source->GetComponent(i);
    if (original == nullptr) continue;
    Component* copy = CreateComponent(original->GetTypeInfo()->GetTypeName(), clone, false);
    if (copy != nullptr) CopyComponentMembers(copy, original);
  }

  if (parent != nullptr) LinkActorTo(clone, parent, nullptr, false, false, true);
  const Math::Matrix34 placement =
      matrix != nullptr ? *matrix : (worldSpace ? source->GetWorldMatrix() : source->GetLocalMatrix());
  if (worldSpace)
    clone->SetWorldMatrix(placement);
  else
    clone->SetLocalMatrix(placement);
  clone->GetNode()->Update();
  FinishActor(clone);

  if (recursive) {
    // The source's children may grow when the clone is placed under the
    // source itself: only those present now are copied.
    const Actor::ActorList children = source->GetChildrenList();
    for (Actor* child : children) CloneActor(child, child->GetName(), clone, true, false, nullptr);
  }
  return clone;
}

// ---- Static flags ------------------------------------------------------------------------------

void ObjectFactory::SetActorStatic(Actor* actor, bool isStatic) {
  actor->SetFlag(Actor::E_FLAG_STATIC, isStatic);
  actor->GetNode()->SetStatic(isStatic, true);
  for (Actor* child : actor->GetChildrenList()) SetActorStatic(child, isStatic);
}

void ObjectFactory::AutoUpdateStaticFlags(Actor* actor) {
  if (actor == nullptr) return;
  bool isStatic = true;
  if (actor->HasParent() && actor->IsClassic()) isStatic = actor->GetParent()->GetStatic();
  for (int i = 0; isStatic && i < actor->GetComponentCount(); ++i) {
    const Component* component = actor->GetComponent(i);
    if (component != nullptr) isStatic = !component->ShouldOwnerBeDynamic();
  }
  SetActorStatic(actor, isStatic);
  // Decal reception follows the static state on meshes that ask for it;
  // meshes come with the renderer's components.
  if (isStatic)
    for (Actor* child : actor->GetChildrenList()) AutoUpdateStaticFlags(child);
}

void ObjectFactory::ChangeActorName(Actor& actor, const String& name) { actor.SetName(name); }

}  // namespace Arvenne::GameServices
