// Arvenne::Physics::PhysicsFactory - the one place where the physics objects
// are made. The engine-facing classes are abstract; the factory picks their
// concrete classes in the back end, so nothing above engine/physics names the
// simulator.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/intrusive.h"
#include "engine/math/vector.h"
#include "engine/memory/memory.h"

namespace Arvenne::Graphics {
class GraphNode;
}

namespace Arvenne::Physics {

class Actor;
class ActorGroup;
class CharacterController;
class ControllerCharacterManager;
class ConvexMesh;
class Engine;
class Joint;
class JointDesc;
class Material;
class MemoryOutputStream;
class Q3DBuffer;
class QSIBuffer;
class Scene;
struct ShapeDesc;
struct FactoryBufferCreateDesc;
class TriangleMesh;
struct ConvexMeshDesc;
struct TriangleMeshDesc;
struct ActorDesc;
struct ActorGroupDesc;
struct CapsuleControllerDesc;
struct ControllerCharacterManagerDesc;
struct EngineDesc;
struct MaterialDesc;
struct SceneDesc;

class PhysicsFactory {
 public:
  // What the factory keeps between calls: the engine, weakly.
  struct Globals {
    Core::WeakPtr<Engine> m_xEngine;
    // Shape descriptions made by CreateFromBuffers and kept (see EraseShapeDesc).
    Array<ShapeDesc*, 0, Memory::OT_PhysicsLib> m_aShapeDescs;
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

  // Character controllers and their manager: made into the pointer when
  // their Create succeeds, whose result is returned.
  static int CreateCharacterController(const CapsuleControllerDesc& desc,
                                       Core::StrongPtr<CharacterController>& controller);
  static int CreateControllerManager(const ControllerCharacterManagerDesc& desc,
                                     Core::StrongPtr<ControllerCharacterManager>& manager);

  // By the description's type: 1 revolute, 2 spherical, 6 six degrees of
  // freedom; other types 0x10000. Returns the joint's Create; on success the
  // joint goes into `joint` (its actors' maps hold it alive).
  static int CreateJoint(const JointDesc& desc, Joint*& joint);

  // Collision meshes, from cooked bytes or from points (see physics_mesh.h);
  // the mesh goes into `mesh` when its Create succeeds, whose result is
  // returned.
  static int CreateConvexMesh(ConvexMeshDesc& desc, Core::StrongPtr<ConvexMesh>& mesh);
  static int CreateTriangleMesh(TriangleMeshDesc& desc, Core::StrongPtr<TriangleMesh>& mesh);
  // Cooking alone, for tools: the bytes a mesh would be made from. The same
  // input gives the same bytes here and in the meshes made at run time.
  static int CookConvexMesh(const Math::Vector3* points, uint32_t count, MemoryOutputStream& out);
  // Null indices: consecutive vertices make the triangles.
  static int CookTriangleMesh(const Math::Vector3* vertices, uint32_t vertexCount, const uint32_t* indices,
                              uint32_t triangleCount, MemoryOutputStream& out);

  // Actors, shapes and joints of a model from its physics buffers.
  // Group mode (more than one geometry actor and an actor group in `desc`):
  // one actor per geometry actor at its node (found by name under the root
  // node), added to the group, then the joints between them, the ragdoll's
  // joints given to the ragdoll. Single mode: the shapes are added to
  // `actorDesc`, placed relative to `reference` (or its owner); those
  // descriptions stay the factory's until EraseShapeDesc. 0 or 0x10000
  // (logged).
  static int CreateFromBuffers(const Q3DBuffer& geometry, const QSIBuffer& parameters, FactoryBufferCreateDesc& desc,
                               ActorDesc* actorDesc, Graphics::GraphNode* reference);
  // Frees the shape descriptions the factory kept.
  static void EraseShapeDesc();

  static Globals& GetGlobals();
};

}  // namespace Arvenne::Physics
