#include "engine/physics/physics_factory.h"

#include "engine/physics/actor_group.h"
#include "engine/physics/bullet/bt_actor_wrapper.h"
#include "engine/physics/bullet/bt_engine_wrapper.h"
#include "engine/physics/bullet/bt_joint_wrapper.h"
#include "engine/physics/bullet/bt_material_wrapper.h"
#include "engine/physics/bullet/bt_mesh_wrapper.h"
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

int PhysicsFactory::CreateJoint(const JointDesc& desc, Joint*& joint) {
  joint = nullptr;
  Core::StrongPtr<Joint> made;
  switch (desc.m_iType) {
    case JointDesc::E_REVOLUTE: made = QV_NEW(Memory::OT_PhysicsLib) BtRevoluteJointWrapper(); break;
    case JointDesc::E_SPHERICAL: made = QV_NEW(Memory::OT_PhysicsLib) BtSphericalJointWrapper(); break;
    case JointDesc::E_D6: made = QV_NEW(Memory::OT_PhysicsLib) BtD6JointWrapper(); break;
    default: return 0x10000;
  }
  const int result = made->Create(&desc);
  if (result == 0) joint = made.Get();
  return result;
}

int PhysicsFactory::CreateConvexMesh(ConvexMeshDesc& desc, Core::StrongPtr<ConvexMesh>& mesh) {
  Core::StrongPtr<ConvexMesh> made(QV_NEW(Memory::OT_PhysicsLib) BtConvexMeshWrapper());
  const int result = made->Create(desc);
  if (result == 0) mesh = made;
  return result;
}

int PhysicsFactory::CreateTriangleMesh(TriangleMeshDesc& desc, Core::StrongPtr<TriangleMesh>& mesh) {
  Core::StrongPtr<TriangleMesh> made(QV_NEW(Memory::OT_PhysicsLib) BtMeshWrapper());
  const int result = made->Create(desc);
  if (result == 0) mesh = made;
  return result;
}

int PhysicsFactory::CookConvexMesh(const Math::Vector3* points, uint32_t count, MemoryOutputStream& out) {
  return BtCooking::CookConvex(points, count, out);
}

int PhysicsFactory::CookTriangleMesh(const Math::Vector3* vertices, uint32_t vertexCount, const uint32_t* indices,
                                     uint32_t triangleCount, MemoryOutputStream& out) {
  return BtCooking::CookTriangles(vertices, vertexCount, indices, triangleCount, out);
}

}  // namespace Arvenne::Physics
