#include "engine/physics/physics_factory.h"

#include "engine/physics/actor_group.h"
#include "engine/physics/bullet/bt_actor_wrapper.h"
#include "engine/physics/bullet/bt_engine_wrapper.h"
#include "engine/physics/bullet/bt_material_wrapper.h"
#include "engine/physics/bullet/bt_scene_wrapper.h"

namespace Arvenne::Physics {

PhysicsFactory::Globals& PhysicsFactory::GetGlobals() {
  static Globals s_xGlobals;
  return s_xGlobals;
}

int PhysicsFactory::CreateEngine(const EngineDesc& desc, Core::StrongPtr<Engine>& engine) {
  engine = QV_NEW(Memory::OT_PhysicsLib) BtEngineWrapper();
  const int result = engine->Create(&desc);
  if (result == 0) GetGlobals().m_xEngine = engine.Get();
  return result;
}

Scene* PhysicsFactory::CreateScene(const SceneDesc& desc) {
  BtSceneWrapper* scene = QV_NEW(Memory::OT_PhysicsLib) BtSceneWrapper();
  if (scene->Create(&desc) != 0) {
    delete scene;
    return nullptr;
  }
  return scene;
}

Actor* PhysicsFactory::CreateActor(const ActorDesc& desc) {
  BtActorWrapper* actor = QV_NEW(Memory::OT_PhysicsLib) BtActorWrapper();
  if (actor->Create(&desc) != 0) {
    delete actor;
    return nullptr;
  }
  return actor;
}

void PhysicsFactory::DestroyActor(Actor* actor) { delete actor; }

ActorGroup* PhysicsFactory::CreateActorGroup(const ActorGroupDesc& desc) {
  ActorGroup* group = QV_NEW(Memory::OT_PhysicsLib) ActorGroup();
  group->Create(desc);
  return group;
}

int PhysicsFactory::CreateMaterial(const MaterialDesc& desc, Core::StrongPtr<Material>& material) {
  Core::StrongPtr<Material> made(QV_NEW(Memory::OT_PhysicsLib) BtMaterialWrapper());
  const int result = made->Create(desc);
  if (result == 0) material = made;
  return result;
}

}  // namespace Arvenne::Physics
