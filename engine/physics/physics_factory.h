// Arvenne::Physics::PhysicsFactory - the one place where the physics objects
// are made. The engine-facing classes are abstract; the factory picks their
// concrete classes in the back end, so nothing above engine/physics names the
// simulator.
#pragma once

#include "engine/core/intrusive.h"

namespace Arvenne::Physics {

class Actor;
class ActorGroup;
class Engine;
class Material;
class Scene;
struct ActorDesc;
struct ActorGroupDesc;
struct EngineDesc;
struct MaterialDesc;
struct SceneDesc;

class PhysicsFactory {
 public:
  // What the factory keeps between calls: the engine, weakly.
  struct Globals {
    Core::WeakPtr<Engine> m_xEngine;
  };

  // Makes the engine into `engine` and returns its Create; the factory's
  // globals refer to it once that succeeds.
  static int CreateEngine(const EngineDesc& desc, Core::StrongPtr<Engine>& engine);
  // Null when the scene's Create fails (the half-made scene is deleted).
  static Scene* CreateScene(const SceneDesc& desc);
  // Null when the actor's Create fails (the half-made actor is deleted).
  static Actor* CreateActor(const ActorDesc& desc);
  // Null allowed.
  static void DestroyActor(Actor* actor);
  static ActorGroup* CreateActorGroup(const ActorGroupDesc& desc);
  // Makes the material into `material` and returns its Create.
  static int CreateMaterial(const MaterialDesc& desc, Core::StrongPtr<Material>& material);

  static Globals& GetGlobals();
};

}  // namespace Arvenne::Physics
