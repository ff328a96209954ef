// Arvenne::Physics::ActorGroup - the actors one component or model creates
// together, in creation order (the first is the root), with the scene their
// pair flags are asked of and, once joints are named, a table of them.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/intrusive.h"
#include "engine/core/string.h"
#include "engine/memory/allocator.h"

namespace Arvenne::Physics {

class Actor;
class Joint;
class Scene;

struct ActorGroupDesc {
  Scene* m_pScene = nullptr;
};

class ActorGroup {
 public:
  using ActorArray = Array<Actor*, 0, Memory::OT_PhysicsLib>;
  using JointTable = map<String, Core::StrongPtr<Joint>>;

  ActorGroup() = default;
  ActorGroup(const ActorGroup&) = delete;
  ActorGroup& operator=(const ActorGroup&) = delete;
  // Destroys the actors.
  ~ActorGroup();

  // Keeps the scene; 0.
  int Create(const ActorGroupDesc& desc);
  void AddActor(Actor& actor) { m_aActors.push_back(&actor); }
  // The first occurrence; the order of the others stays.
  void RemoveActor(const Actor& actor);
  bool Contains(Actor& actor) const;
  // The first actor with that name; null when none.
  Actor* FindActor(const char* name) const;
  Actor* GetRootActor() const { return m_aActors.empty() ? nullptr : m_aActors[0]; }
  int GetActorCount() const { return m_aActors.size(); }
  int size() const { return m_aActors.size(); }
  // No range check: the caller stays below GetActorCount.
  Actor* operator[](int index) const { return m_aActors[index]; }
  Actor* const* begin() const { return m_aActors.begin(); }
  Actor* const* end() const { return m_aActors.end(); }
  float GetMassSum() const;
  // The scene's pair flags between `actor` and every member.
  void SetActorPairFlags(Actor& actor, uint32_t flags);
  // All bits set for an empty group.
  uint32_t GetActorPairFlagsIntersect(Actor& actor) const;
  // 0 for an empty group.
  uint32_t GetActorPairFlagsUnion(Actor& actor) const;
  void ReserveAdditionalActorMemory(uint32_t count) { m_aActors.reserve(m_aActors.size() + static_cast<int>(count)); }
  // Forgets the actors and drops the joint table.
  void Clear();
  // Destroys every actor through the factory, then as Clear.
  void DestroyActors();

  Scene* GetScene() const { return m_pScene; }
  // Joints recorded by name; made on first use.
  JointTable& GetJointTable();
  bool HasJointTable() const { return m_pJoints != nullptr; }

 private:
  ActorArray m_aActors;
  Scene* m_pScene = nullptr;
  JointTable* m_pJoints = nullptr;
};

}  // namespace Arvenne::Physics
