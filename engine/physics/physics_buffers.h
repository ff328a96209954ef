// The physics data of models and scene instances, as read from their files
// before actors and joints are made of it.
//
// Q3DBuffer holds a model's geometry: per actor its node name and shapes
// (local pose, a parameter, the kind's data), and its joints (the six frame
// vectors and the two actor indices). QSIBuffer holds the per-instance
// parameters: bodies, shape parameters (material, collision group) and joint
// descriptions, keyed by ids. Several models may share one Q3DBuffer: each
// adds its actors after the ones already there. PhysicsReader is the reader
// of the file chunks that fill them.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/intrusive.h"
#include "engine/core/string.h"
#include "engine/math/matrix.h"
#include "engine/physics/physics_actor.h"
#include "engine/physics/physics_joint.h"
#include "engine/physics/physics_material.h"
#include "engine/physics/physics_mesh.h"

namespace Arvenne::Core {
class VirtualFile;
}
namespace Arvenne::Graphics {
class GraphNode;
}

namespace Arvenne::Physics {

class ActorGroup;
class RagDoll;
class Scene;

// The data of one shape kind (box sizes, a sphere's radius, a mesh ...).
class SpecificShapeData : public Core::Intrusive {
 public:
  uint32_t SizeOf() const override { return sizeof(SpecificShapeData); }
};

struct BoxShapeData : SpecificShapeData {
  // Full edge lengths.
  Math::Vector3 m_vDimensions{1.0f, 1.0f, 1.0f};
};
struct SphereShapeData : SpecificShapeData {
  float m_fRadius = 0.5f;
};
struct CapsuleShapeData : SpecificShapeData {
  float m_fRadius = 0.5f;
  float m_fHeight = 1.0f;
};
// Convex and triangle meshes: cooked bytes or the geometry, and the mesh
// object made from them (once, shared by every actor built from the data).
struct ConvexShapeData : SpecificShapeData {
  int32_t m_iSource = 0;
  Core::StrongPtr<CookedData> m_xCooked;
  VertexArray m_aPoints;
  Core::StrongPtr<ConvexMesh> m_xMesh;
};
struct MeshShapeData : SpecificShapeData {
  int32_t m_iSource = 0;
  Core::StrongPtr<CookedData> m_xCooked;
  VertexArray m_aPoints;
  TriangleArray m_aTriangles;
  Core::StrongPtr<TriangleMesh> m_xMesh;
};

class Q3DBuffer {
 public:
  struct ShapeData {
    // Shape kinds of the files.
    enum Type : int32_t { E_NONE = 0, E_BOX = 1, E_SPHERE = 3, E_CONVEX = 4, E_MESH = 5, E_CAPSULE = 6 };
    int32_t m_iType = E_NONE;
    Math::Matrix44 m_mLocalPose = Math::M_MATRIX_IDENTITY;
    // -1 when unset.
    float m_fParameter = -1.0f;
    Core::StrongPtr<SpecificShapeData> m_xData;
  };

  struct ActorData {
    uint32_t m_uiShapeCapacity = 0;
    uint32_t m_uiShapeCount = 0;
    Array<ShapeData, 0, Memory::OT_PhysicsLib> m_aShapes;
    int32_t m_iActorIndex = -1;
    uint32_t m_uiValue = 0;
    String m_sNodeName;
    bool m_bRead = false;
  };

  struct JointData {
    // Local anchors, local axes and local normals of actor 0 and actor 1.
    float m_afFrames[18] = {};
    // -1 is the world.
    int32_t m_iActor0 = -1;
    int32_t m_iActor1 = -1;
    // Key of the joint's description in the QSIBuffer.
    int32_t m_iParameterId = -1;
    bool m_bRead = false;
    String m_sName;
  };

  using ActorArray = Array<ActorData, 0, Memory::OT_PhysicsLib>;
  using JointArray = Array<JointData, 0, Memory::OT_PhysicsLib>;

  Q3DBuffer() = default;

  // Empties the buffer.
  void Start();
  // Grows the arrays by `count` new entries; never shrinks.
  void PushActors(int count);
  void PushJoints(int count);

  ActorArray& GetActors() { return m_aActors; }
  const ActorArray& GetActors() const { return m_aActors; }
  JointArray& GetJoints() { return m_aJoints; }
  const JointArray& GetJoints() const { return m_aJoints; }
  int32_t GetActorBaseIndex() const { return m_iActorBaseIndex; }
  void SetActorBaseIndex(int32_t index) { m_iActorBaseIndex = index; }
  uint32_t GetFirstValue() const { return m_uiFirstValue; }
  void SetFirstValue(uint32_t value) { m_uiFirstValue = value; }
  uint32_t GetSecondValue() const { return m_uiSecondValue; }
  void SetSecondValue(uint32_t value) { m_uiSecondValue = value; }

 private:
  uint32_t m_uiFirstValue = 0;
  ActorArray m_aActors;
  JointArray m_aJoints;
  uint32_t m_uiSecondValue = 0;
  int32_t m_iActorBaseIndex = 0;
};

class QSIBuffer {
 public:
  struct ShapeParameter {
    int32_t m_iMaterialIndex = 0;
    int32_t m_iSecondValue = 0;
    int32_t m_iCollisionGroup = -1;
    int32_t m_iFourthValue = 0;
    Core::StrongPtr<Core::ResourcePtrHolder<Material>> m_xMaterial;
  };

  struct ActorData {
    enum Flag : uint32_t { E_HAS_BODY = 1u << 0 };
    BodyDesc m_xBody;
    Array<ShapeParameter, 0, Memory::OT_PhysicsLib> m_aShapeParameters;
    int32_t m_iActorId = 0;
    uint32_t m_uiFlags = 0;
  };

  struct JointData {
    int32_t m_iJointId = 0;
    Core::StrongPtr<JointDesc> m_xDesc;
  };

  QSIBuffer() = default;
  QSIBuffer(const QSIBuffer&) = delete;
  QSIBuffer& operator=(const QSIBuffer&) = delete;
  ~QSIBuffer() { Clear(); }

  // Empties the buffer.
  void Start() { Clear(); }
  // Releases every record; counts and flags back to 0.
  void Clear();
  // Stores the count and reserves room for that many records.
  void SetExpectedActorCount(int count);
  void SetExpectedJointCount(int count);
  int GetExpectedActorCount() const { return m_iExpectedActorCount; }
  int GetExpectedJointCount() const { return m_iExpectedJointCount; }
  // As many records read as expected (or more).
  bool IsActorCountReached() const { return m_aActors.size() >= m_iExpectedActorCount; }
  bool IsJointCountReached() const { return m_aJoints.size() >= m_iExpectedJointCount; }
  void SetActorsRead() { m_bActorCountRead = true; }
  void SetJointsRead() { m_bJointCountRead = true; }
  bool AreActorsRead() const { return m_bActorCountRead; }
  bool AreJointsRead() const { return m_bJointCountRead; }

  // A new empty record at the end.
  ActorData& PushActor();
  JointData& PushJoint();
  // The record with that id; null when none.
  ActorData* GetActorData(int32_t id) const;
  JointData* GetJointData(int32_t id) const;
  const Array<ActorData*, 0, Memory::OT_PhysicsLib>& GetActors() const { return m_aActors; }
  const Array<JointData*, 0, Memory::OT_PhysicsLib>& GetJoints() const { return m_aJoints; }

 private:
  Array<ActorData*, 0, Memory::OT_PhysicsLib> m_aActors;
  Array<JointData*, 0, Memory::OT_PhysicsLib> m_aJoints;
  int32_t m_iExpectedActorCount = 0;
  int32_t m_iExpectedJointCount = 0;
  bool m_bActorCountRead = false;
  bool m_bJointCountRead = false;
};

// What CreateFromBuffers is given.
struct FactoryBufferCreateDesc {
  enum Flag : uint32_t {
    // Every shape gets Shape::E_FLAG_FROM_DATA.
    E_MARK_SHAPES = 1u << 0,
    // Joints with a name are recorded in the group's table.
    E_RECORD_JOINTS = 1u << 1,
  };

  FactoryBufferCreateDesc() = default;
  FactoryBufferCreateDesc(const FactoryBufferCreateDesc&) = delete;
  FactoryBufferCreateDesc& operator=(const FactoryBufferCreateDesc&) = delete;
  // Lets go of the ragdoll and of the link to its target graph.
  ~FactoryBufferCreateDesc();

  // Actor nodes are searched by name under it.
  Graphics::GraphNode* m_pRootNode = nullptr;
  // Receives the actors (group mode); may be null.
  ActorGroup* m_pActorGroup = nullptr;
  // Receives the joints flagged for the ragdoll; may be null.
  Core::StrongPtr<RagDoll> m_xRagDoll;
  // The graph the ragdoll follows (not read by the factory).
  Core::WeakPtr<Graphics::GraphNode> m_xRagDollTarget;
  uint32_t m_uiFlags = 0;
  Scene* m_pScene = nullptr;
  // 1 = none.
  float m_fScale = 1.0f;
  // -1 = none.
  int32_t m_iCollisionGroupOverride = -1;
  // Keep the shape descriptions made until EraseShapeDesc.
  bool m_bKeepShapeDescs = false;
};

// The reader of physics chunks, one per process. Every count, size and index
// read is checked against the bytes left and the buffers' ranges before it
// is used; a bad chunk is logged and fails with 0x10000 (0x1000A for a joint
// count that cannot be read).
class PhysicsReader {
 public:
  static constexpr const char* s_pSingletonName = "PhysicsReader";
  static constexpr const char* S_READER_INSTANCE_ID_USER_DATA_PROP = "PhyReaderInstId";
  static constexpr int32_t I_SHAPE_BOX_ID = 1;
  static constexpr int32_t I_SHAPE_SPHERE_ID = 3;
  static constexpr int32_t I_SHAPE_CONVEX_ID = 4;
  static constexpr int32_t I_SHAPE_MESH_ID = 5;
  static constexpr int32_t I_SHAPE_CAPSULE_ID = 6;
  // Counts of the header chunks reserve memory before their records are read.
  static constexpr int32_t c_iMaxCount = 65535;

  // ---- chunk readers: mesh files ("PhHe", "PhAc", "PhJs") ----------------------------
  int ReadPhyHeader(Core::VirtualFile* file, Q3DBuffer& buffer);
  int ReadPhyActorNode(Core::VirtualFile* file, Q3DBuffer& buffer, const char* nodeName);
  int ReadPhyJoints(Core::VirtualFile* file, Q3DBuffer& buffer);
  // ---- scene-instance files ("PhAC", "PhAc", "PhJC", "PhJo") --------------------------
  int ReadPhyActorNodeCount(Core::VirtualFile* file, QSIBuffer& buffer);
  int ReadPhyActorNodeParams(Core::VirtualFile* file, QSIBuffer& buffer);
  int ReadPhyJointCount(Core::VirtualFile* file, QSIBuffer& buffer);
  int ReadPhyJointParams(Core::VirtualFile* file, QSIBuffer& buffer);

  // 0x10000 when the reader exists already.
  static int CreateInstance();
  // 0x10000 without a reader.
  static int DestroyInstance();
  // Installs `reader` (may be null); returns the previous one.
  static PhysicsReader* ReplaceInstance(PhysicsReader* reader);
  static PhysicsReader* GetInstance() { return s_pSingletonInstance; }
  static bool IsNull() { return s_pSingletonInstance == nullptr; }

  PhysicsReader() = default;
  virtual ~PhysicsReader();
  PhysicsReader(const PhysicsReader&) = delete;
  PhysicsReader& operator=(const PhysicsReader&) = delete;

  // The scene the simulation manager publishes for physics data to go into.
  void SetDefaultScene(Scene* scene) { m_pDefaultScene = scene; }
  Scene* GetDefaultScene() const { return m_pDefaultScene; }

 private:
  bool HasDefaultScene() const;
  int ReadPhyShape(Core::VirtualFile* file, Q3DBuffer::ShapeData& shape);
  int ReadPhyJointD6(Core::VirtualFile* file, D6JointDesc& desc);

  Scene* m_pDefaultScene = nullptr;

  static PhysicsReader* s_pSingletonInstance;
};

}  // namespace Arvenne::Physics
