// Arvenne::Physics::Shape - one collision shape of a physics actor, and the
// descriptions shapes are built from.
//
// A shape belongs to exactly one actor and sits at a local pose in the actor's
// frame. Besides its geometry (kept by the concrete shape of the back end) it
// carries the four filter words read by the pair filter, the contact report
// and the queries:
//   word 0  collision group, 0 to 31 (pairs collide per the scene's table)
//   word 1  surface mask: the OR of its materials' masks
//   word 2  contact report flags (ContactPair::Event bits the pair wants)
//   word 3  extra flags
// and its engine flags (simulation, scene query, trigger, visualisation).
//
// Height fields are grids of samples in the actor's frame: sample (r, c)
// stands at (r × row scale, −c × column scale, height × height scale). Each
// cell (r, c) to (r + 1, c + 1) holds two triangles numbered
// 2 × (r × columns + c) and that plus one; the first sample of the cell gives
// the material of each (its two material indices) and, in the high bit of the
// first index, which diagonal splits the cell. Material index 127 is a hole.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/intrusive.h"
#include "engine/math/geometry.h"
#include "engine/math/matrix.h"
#include "engine/memory/memory.h"
#include "engine/physics/physics_mesh.h"
#include "engine/physics/physics_query.h"

namespace Arvenne::Physics {

class Actor;
class Engine;
class Material;

// The four filter words of a shape (see the file comment).
struct FilterData {
  uint32_t word0 = 0;
  uint32_t word1 = 0;
  uint32_t word2 = 0;
  uint32_t word3 = 0;
};

struct HeightFieldSample {
  // Set in uiMaterialIndex0: the cell's diagonal runs from sample (r, c) to
  // (r + 1, c + 1); clear: from (r, c + 1) to (r + 1, c).
  static constexpr uint8_t c_uiDiagonalBit = 0x80;
  static constexpr uint8_t c_uiMaterialMask = 0x7F;
  // A triangle with this material index does not exist.
  static constexpr uint8_t c_uiHoleMaterial = 127;

  int16_t iHeight = 0;
  uint8_t uiMaterialIndex0 = 0;
  uint8_t uiMaterialIndex1 = 0;
};
static_assert(sizeof(HeightFieldSample) == 4, "height-field samples are four bytes");

struct ShapeDesc {
  ShapeDesc() = default;
  ShapeDesc(const ShapeDesc&) = default;
  ShapeDesc& operator=(const ShapeDesc&) = default;
  virtual ~ShapeDesc() = default;

  uint32_t m_uiKind = 0;  // Shape::Kind
  // The actor the shape is made for (informative; the building actor decides).
  Actor* m_pActor = nullptr;
  // Not owned; none means the scene's default material.
  Array<Material*, 0, Memory::OT_PhysicsLib> m_aMaterials;
  int32_t m_iCollisionGroup = 0;
  // In the actor's frame; may carry scale.
  Math::Matrix34 m_mLocalTransform = Math::M_MATRIX34_IDENTITY;
  // Handed to the shape as its data pointer.
  void* m_pUserData = nullptr;
  // Shape::Flag bits the shape starts with.
  uint32_t m_uiFlags = 0x26;  // simulation, scene query, visualisation
  // Read from physics data files and passed on; -1 when unset.
  float m_fShapeParameter = -1.0f;

  // Box: full edge lengths.
  Math::Vector3 m_vBoxSize{1.0f, 1.0f, 1.0f};
  // Sphere.
  float m_fSphereRadius = 0.5f;
  // Capsule along the local Y axis: total height (caps included) and radius.
  float m_fCapsuleHeight = 2.0f;
  float m_fCapsuleRadius = 0.5f;
  // Convex (kind 4) and triangle-mesh (kind 5) shapes: the mesh, which the
  // shape keeps a reference to.
  ConvexMesh* m_pConvexMesh = nullptr;
  TriangleMesh* m_pTriangleMesh = nullptr;
};

struct HeightFieldShapeDesc : ShapeDesc {
  HeightFieldShapeDesc() { m_uiKind = 7; }

  uint32_t m_uiRows = 0;
  uint32_t m_uiColumns = 0;
  // How far below the surface the field counts as solid (negative: below).
  float m_fThickness = -1.0f;
  float m_fHeightScale = 1.0f;
  float m_fRowScale = 1.0f;
  float m_fColumnScale = 1.0f;
  // Row by row (sample (r, c) at r × columns + c); not owned, copied by the
  // shape. m_uiSampleCount says how many the array holds.
  const HeightFieldSample* m_pSamples = nullptr;
  uint32_t m_uiSampleCount = 0;
  // Edges on the field's border are treated as boundary edges.
  bool m_bBoundaryEdges = false;
};

class Shape : public Core::Intrusive {
 public:
  enum Flag : uint32_t {
    // Marks shapes made from a model's physics data.
    E_FLAG_FROM_DATA = 1u << 0,
    E_SIMULATION = 1u << 1,
    E_SCENE_QUERY = 1u << 2,
    // Reports overlaps to the trigger callback instead of colliding.
    E_TRIGGER = 1u << 3,
    E_VISUALIZATION = 1u << 5,
  };
  enum Kind : uint32_t {
    E_KIND_NONE = 0,
    E_BOX = 1,
    E_PLANE = 2,
    E_SPHERE = 3,
    E_CONVEX = 4,
    E_TRIANGLE_MESH = 5,
    E_CAPSULE = 6,
    E_HEIGHT_FIELD = 7,
  };
  static constexpr uint32_t c_uiDefaultFlags = E_SIMULATION | E_SCENE_QUERY | E_VISUALIZATION;

  using MaterialArray = Array<Core::StrongPtr<Material>, 0, Memory::OT_PhysicsLib>;

  Shape();
  // Copies the flags and the data pointer.
  Shape(const Shape& other);
  Shape& operator=(const Shape&) = delete;
  // Leaves its actor.
  ~Shape() override;

  uint32_t SizeOf() const override { return sizeof(Shape); }

  // The base stores the description's data pointer, flags and filter words
  // and returns 0.
  virtual int Create(const ShapeDesc* desc);
  // Leaves the actor (the later shapes of its list move down); returns 0.
  virtual int Destroy();
  // Replaces the base local pose (a matrix with scale: box, sphere, capsule).
  virtual void SetLocalTransform(const Math::Matrix34&) {}
  virtual void SetLocalPosition(const Math::Vector3&) {}
  virtual Math::Vector3 GetLocalPosition() const { return {0.0f, 0.0f, 0.0f}; }
  virtual void SetLocalRotation(const Math::Matrix33&) {}
  // Rotation and translation of the matrix (its scale is dropped).
  virtual void SetLocalPose(const Math::Matrix34&) {}
  virtual Math::Matrix34 GetLocalPose() const { return Math::M_MATRIX34_IDENTITY; }
  virtual void SetLocalScale(const Math::Vector3&) {}
  virtual void SetUserData(void* data) { m_pData = data; }
  virtual void* GetUserData() const { return m_pData; }
  virtual uint32_t GetKind() const { return E_KIND_NONE; }
  virtual void SetFlag(Flag flag, bool value);
  // Box around the shape in the world (slightly inflated).
  virtual Math::AxisBox GetWorldBounds() const;
  virtual void SetFilterData(const FilterData& data) { m_xFilterData = data; }
  // Replaces the materials (the first one, for all kinds but height fields).
  virtual int SetMaterials(Material* const* materials, int count);

  // ---- kind-specific operations; other kinds ignore them and answer 0 ---------
  // Box: full edge lengths. Capsule: its size along the three axes.
  virtual Math::Vector3 GetDimensions() const { return {0.0f, 0.0f, 0.0f}; }
  virtual void SetDimensions(const Math::Vector3&) {}
  // Sphere and capsule.
  virtual float GetRadius() const { return 0.0f; }
  virtual void SetRadius(float) {}
  // Capsule: total height, caps included.
  virtual float GetHeight() const { return 0.0f; }
  virtual void SetHeight(float) {}
  // Plane, in the world: normal and distance d of n·p + d = 0.
  virtual Math::Vector3 GetPlaneNormal() const { return {0.0f, 0.0f, 0.0f}; }
  virtual void SetPlaneNormal(const Math::Vector3&) {}
  virtual float GetPlaneDistance() const { return 0.0f; }
  virtual void SetPlaneDistance(float) {}
  // Height field: replaces the samples of a block starting at (row, column)
  // with the description's rows × columns samples.
  virtual int ModifySamples(uint32_t, uint32_t, const HeightFieldShapeDesc&) { return 0x10000; }
  // Convex: rebuilds the hull from new points (the shape then owns a mesh of
  // its own); the old hull stays when cooking fails.
  virtual int UpdateConvex(const VertexArray&, Engine*) { return 0x10000; }
  // The ray (up to its length) against this shape alone, in the world; on a
  // hit fills position, normal, distance and face index of `hit`.
  virtual bool RaycastShape(const Math::Ray&, RaycastHit&) const { return false; }

  bool GetFlag(Flag flag) const { return (m_uiFlags & flag) != 0; }
  uint32_t GetFlags() const { return m_uiFlags; }
  Actor* GetActor() const { return m_pActor; }
  void _SetActor(Actor* actor) { m_pActor = actor; }
  const FilterData& GetFilterData() const { return m_xFilterData; }
  const MaterialArray& GetMaterials() const { return m_aMaterials; }
  // The first material, null when the shape has none.
  Material* GetMaterial() const;
  // The material of a face: a height field's triangle has its own, every
  // other shape answers its first material.
  virtual Material* GetFaceMaterial(uint32_t) const { return GetMaterial(); }
  // Increases with every shape made in the process: orders shapes by creation.
  uint64_t GetSerial() const { return m_uiSerial; }

 protected:
  void ChangeFlag(Flag flag, bool value) {
    if (value)
      m_uiFlags |= flag;
    else
      m_uiFlags &= ~static_cast<uint32_t>(flag);
  }

  MaterialArray m_aMaterials;

 private:
  uint32_t m_uiFlags = 0;
  void* m_pData = nullptr;
  Actor* m_pActor = nullptr;
  FilterData m_xFilterData;
  uint64_t m_uiSerial;
};

}  // namespace Arvenne::Physics
