#include "engine/physics/actor_group.h"

#include <cstring>

#include "engine/physics/physics_actor.h"
#include "engine/physics/physics_factory.h"
#include "engine/physics/physics_joint.h"
#include "engine/physics/physics_scene.h"

namespace Arvenne::Physics {

ActorGroup::~ActorGroup() { DestroyActors(); }

int ActorGroup::Create(const ActorGroupDesc& desc) {
  m_pScene = desc.m_pScene;
  return 0;
}

void ActorGroup::RemoveActor(const Actor& actor) {
  for (int i = 0; i < m_aActors.size(); ++i) {
    if (m_aActors[i] == &actor) {
      m_aActors.RemoveAt(i);
      return;
    }
  }
}

bool ActorGroup::Contains(Actor& actor) const { return m_aActors.Contains(&actor); }

Actor* ActorGroup::FindActor(const char* name) const {
  if (name == nullptr) return nullptr;
  for (Actor* actor : m_aActors) {
    if (actor != nullptr && std::strcmp(actor->GetName(), name) == 0) return actor;
  }
  return nullptr;
}

float ActorGroup::GetMassSum() const {
  float sum = 0.0f;
  for (const Actor* actor : m_aActors)
    if (actor != nullptr) sum += actor->GetMass();
  return sum;
}

void ActorGroup::SetActorPairFlags(Actor& actor, uint32_t flags) {
  if (m_pScene == nullptr) return;
  for (Actor* member : m_aActors)
    if (member != nullptr) m_pScene->SetActorPairFlags(actor, *member, flags);
}

uint32_t ActorGroup::GetActorPairFlagsIntersect(Actor& actor) const {
  uint32_t flags = 0xFFFFFFFFu;
  if (m_pScene == nullptr) return flags;
  for (Actor* member : m_aActors)
    if (member != nullptr) flags &= m_pScene->GetActorPairFlags(actor, *member);
  return flags;
}

uint32_t ActorGroup::GetActorPairFlagsUnion(Actor& actor) const {
  uint32_t flags = 0;
  if (m_pScene == nullptr) return flags;
  for (Actor* member : m_aActors)
    if (member != nullptr) flags |= m_pScene->GetActorPairFlags(actor, *member);
  return flags;
}

void ActorGroup::Clear() {
  m_aActors.clear();
  delete m_pJoints;
  m_pJoints = nullptr;
}

void ActorGroup::DestroyActors() {
  for (Actor* actor : m_aActors) PhysicsFactory::DestroyActor(actor);
  Clear();
}

ActorGroup::JointTable& ActorGroup::GetJointTable() {
  if (m_pJoints == nullptr) m_pJoints = QV_NEW(Memory::OT_PhysicsLib) JointTable();
  return *m_pJoints;
}

}  // namespace Arvenne::Physics
