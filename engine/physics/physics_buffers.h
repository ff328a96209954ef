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
struct MeshShapeData;
class RagDoll;
class Scene;

// How QSIBuffer::Merge and Q3DBuffer::Merge put many pieces' collision into
// one pair of buffers (roads and spline skinners). QSIBuffer::Merge, called
// first, records where each source record went; Q3DBuffer::Merge puts the
// source actor of the same index there. The function, when given, receives
// each merged triangle-mesh shape's geometry and appends it (transformed as
// it likes) to the destination's; without one the geometry is appended as it
// is. Other shape kinds are copied.
struct BufferMergeCallback {
  struct Target {
    int32_t m_iActor = -1;
    int32_t m_iShape = -1;
  };
  using Function = void (*)(void* context, const MeshShapeData& source, MeshShapeData& destination);

  Function m_pFunction = nullptr;
  void* m_pContext = nullptr;
  // One entry per source record of the last QSIBuffer::Merge.
  Array<Target, 0, Memory::OT_PhysicsLib> m_aTargets;
};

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
  // Appends `source`'s points and triangles (indices moved past the points
  // already here) and forgets the cooked bytes and mesh of the old geometry.
  void Append(const MeshShapeData& source);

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
  // `first`'s actors and joints, then `second`'s after them (its actor
  // indices, and its joints' actor indices, moved past `first`'s actors).
  Q3DBuffer(const Q3DBuffer& first, const Q3DBuffer& second);

  // Empties the buffer: actors with their shapes, joints, values.
  void Clear();
  void Start() { Clear(); }
  // A deep copy (shape data copied; made meshes and cooked bytes shared, as
  // nothing changes them).
  Q3DBuffer* Clone() const;
  // Puts `source`'s actors where `callback.m_aTargets` says (an actor with no
  // entry goes after the last actor). A source actor that does not hold
  // exactly one shape ends the merge (0x10000). A target not yet set takes
  // the source's name, read flag and index; else the shape is appended with
  // `appendShapes`, or merged into the recorded shape. The value words are
  // copied. 0 when every actor was merged.
  int Merge(const Q3DBuffer& source, BufferMergeCallback& callback, bool appendShapes);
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
  ActorData* GetActor(int index) { return index >= 0 && index < m_aActors.size() ? &m_aActors[index] : nullptr; }
  JointData* GetJoint(int index) { return index >= 0 && index < m_aJoints.size() ? &m_aJoints[index] : nullptr; }
  void AppendFrom(const Q3DBuffer& source, int32_t actorOffset);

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

    // Grows the shape parameters by `count` empty entries, which take
    // `material`.
    void SetMaterial(int count, const Core::StrongPtr<Core::ResourcePtrHolder<Material>>& material);
  };

  struct JointData {
    int32_t m_iJointId = 0;
    Core::StrongPtr<JointDesc> m_xDesc;
  };

  QSIBuffer() = default;
  // A deep copy: records and joint descriptions copied, materials shared.
  QSIBuffer(const QSIBuffer& other);
  QSIBuffer& operator=(const QSIBuffer&) = delete;
  // `first`'s records, then `second`'s with their actor ids moved by
  // `actorOffset` and their joint ids by `jointOffset`.
  QSIBuffer(const QSIBuffer& first, const QSIBuffer& second, int32_t actorOffset, int32_t jointOffset);
  ~QSIBuffer() { Clear(); }

  // Merges `source`'s actor records by material: each goes into the record
  // whose first shape parameter has the same material (`material` when
  // given, else the source's own), as an appended shape parameter with
  // `appendShapes` or into that first parameter without, or into a new
  // record when none has it. Stops at the first source record that does not
  // hold exactly one shape parameter (0x10000). `callback.m_aTargets` gets
  // where each source record went.
  int Merge(const QSIBuffer& source, BufferMergeCallback& callback,
            const Core::StrongPtr<Core::ResourcePtrHolder<Material>>& material, bool appendShapes);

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
  void AppendFrom(const QSIBuffer& source, int32_t actorOffset, int32_t jointOffset);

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

  // ---- versioned blocks of joint records (no chunk of today's files holds them) ----------
  // Each reads its version, its values and the block's end; 0, or 0x10000
  // (logged) when the block is cut short or a value is not finite. Files
  // store a limit as (restitution, value), a pair as (low restitution, low
  // value, high restitution, high value), a motor as (free spin, maximum
  // force, velocity target), a spring as (damper, spring, target).
  static int ReadJointLimitDesc(Core::VirtualFile* file, Joint::LimitDesc& desc);
  static int ReadJointLimitPairDesc(Core::VirtualFile* file, Joint::LimitPairDesc& desc);
  static int ReadJointMotorDesc(Core::VirtualFile* file, Joint::MotorDesc& desc);
  static int ReadJointSpringDesc(Core::VirtualFile* file, Joint::SpringDesc& desc);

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
