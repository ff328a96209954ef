// The shape kinds over Bullet: box, plane, sphere, capsule and height field.
//
// Each wrapper owns the Bullet geometry of one engine shape and its pose in
// the actor's frame (rotation and translation; the geometry carries the
// scale). The actor assembles its wrappers into its body (see
// BtActorWrapper). The Bullet shapes' user pointers lead back to the wrappers,
// which is how contacts and filters find the engine shape, its group and its
// materials.
//
// Geometry decisions Bullet leaves to us:
// - boxes keep their exact faces: Bullet's margin is taken inside the box;
// - spheres and capsules are exact (their radius is the margin), capsules lie
//   along the local Y axis;
// - height fields are a shape of our own: per-cell diagonals, holes and a
//   material per triangle (see physics_shape.h for the layout).
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/math/matrix.h"
#include "engine/math/quaternion.h"
#include "engine/physics/mass_properties.h"
#include "engine/physics/physics_shape.h"

class btCollisionShape;
class btTriangleIndexVertexArray;

namespace Arvenne::Physics {

class BtActorWrapper;
class BtShapeWrapper;
class Material;

// What a scene query asks of the shapes and faces it meets. The shape test
// runs before any geometry: the shape's group (word 0) must be in the group
// mask, and unless any material will do, the shape's surface mask (word 1)
// must share a bit with the material mask. The face test runs on each hit:
// a height-field triangle whose own material is known must pass the material
// mask too, so a field is filtered triangle by triangle and every other shape
// by its shape-wide mask.
struct BtQueryFilter {
  // ShapesType bits: 1 static actors, 2 dynamic ones.
  uint32_t uiShapesType = 3;
  uint32_t uiGroupMask = 0xFFFFFFFFu;
  uint32_t uiMaterialMask = 0xFFFFFFFFu;
  bool bAnyMaterial = true;

  bool PassesShape(const Shape& shape) const {
    const FilterData& data = shape.GetFilterData();
    if (((uiGroupMask >> (data.word0 & 31u)) & 1u) == 0) return false;
    return bAnyMaterial || (uiMaterialMask & data.word1) != 0;
  }
  bool PassesFace(const BtShapeWrapper& shape, uint32_t face) const;
};

class BtShapeWrapper : public Shape {
 public:
  ~BtShapeWrapper() override;

  uint32_t SizeOf() const override { return sizeof(BtShapeWrapper); }
  // Leaves the actor, which rebuilds its body without the shape.
  int Destroy() override;
  void SetLocalPosition(const Math::Vector3& position) override;
  Math::Vector3 GetLocalPosition() const override { return m_vPosition; }
  void SetLocalRotation(const Math::Matrix33& rotation) override;
  void SetLocalPose(const Math::Matrix34& pose) override;
  Math::Matrix34 GetLocalPose() const override;
  void SetFlag(Flag flag, bool value) override;
  Math::AxisBox GetWorldBounds() const override;
  void SetFilterData(const FilterData& data) override;
  int SetMaterials(Material* const* materials, int count) override;
  bool RaycastShape(const Math::Ray& ray, RaycastHit& hit) const override;
  // The same, stopping only at faces the filter accepts (null: every face).
  // The shape's pose is given by its actor's (rotation, position).
  bool RaycastShape(const Math::Ray& ray, RaycastHit& hit, const BtQueryFilter* filter,
                    const Math::Quaternion& actorRotation, const Math::Vector3& actorPosition) const;

  // Builds the geometry from the description for `actor` (whose scale
  // counts); 0 or 0x10000.
  virtual int Build(const ShapeDesc& desc, BtActorWrapper& actor) = 0;
  // The solid this shape adds to its body's mass; false for shapes without
  // volume.
  virtual bool GetSolidMass(SolidMass&) const { return false; }
  // The material of a face (a height field's triangle; other kinds: their
  // first material) and its surface mask.
  Material* GetFaceMaterial(uint32_t face) const override;
  virtual uint32_t GetFaceMask(uint32_t face) const;
  virtual bool IsHeightField() const { return false; }
  // The material a face has of its own (a height field's triangle, when its
  // index names a material of the shape); null for every other shape.
  virtual Material* GetOwnFaceMaterial(uint32_t) const { return nullptr; }

  btCollisionShape* GetCollisionShape() const { return m_pCollisionShape; }
  const Math::Quaternion& GetPoseRotation() const { return m_qRotation; }
  const Math::Vector3& GetPosePosition() const { return m_vPosition; }
  BtActorWrapper* GetBtActor() const;
  // Index in the scene's shape table while the actor is in a scene, else -1.
  int GetSlot() const { return m_iSlot; }
  void _SetSlot(int slot) { m_iSlot = slot; }

 protected:
  // The ray in the shape's frame (unit direction); on a hit the distance,
  // the normal (shape frame) and the face.
  virtual bool RaycastLocal(const Math::Vector3& origin, const Math::Vector3& direction, float maxDistance,
                            float& distance, Math::Vector3& normal, uint32_t& face) const = 0;
  // RaycastLocal skipping the faces the filter refuses; shapes whose faces
  // all share the shape's mask need no more than RaycastLocal.
  virtual bool RaycastLocalFiltered(const Math::Vector3& origin, const Math::Vector3& direction, float maxDistance,
                                    float& distance, Math::Vector3& normal, uint32_t& face,
                                    const BtQueryFilter&) const {
    return RaycastLocal(origin, direction, maxDistance, distance, normal, face);
  }
  // Takes the Bullet geometry (ownership included) and tells the actor.
  void SetCollisionShape(btCollisionShape* shape);
  void SetPose(const Math::Quaternion& rotation, const Math::Vector3& position);
  // Materials of the description, or the default material of the actor's scene.
  void TakeMaterials(const ShapeDesc& desc, BtActorWrapper& actor);
  void NotifyActor() const;

  Math::Quaternion m_qRotation{0.0f, 0.0f, 0.0f, 1.0f};
  Math::Vector3 m_vPosition{0.0f, 0.0f, 0.0f};

 private:
  btCollisionShape* m_pCollisionShape = nullptr;
  int m_iSlot = -1;
};

class BtBoxShapeWrapper final : public BtShapeWrapper {
 public:
  uint32_t SizeOf() const override { return sizeof(BtBoxShapeWrapper); }
  uint32_t GetKind() const override { return E_BOX; }
  int Build(const ShapeDesc& desc, BtActorWrapper& actor) override;
  void SetLocalTransform(const Math::Matrix34& pose) override;
  void SetLocalScale(const Math::Vector3& scale) override;
  Math::Vector3 GetDimensions() const override { return m_vSize; }
  void SetDimensions(const Math::Vector3& size) override;
  bool GetSolidMass(SolidMass& solid) const override;
  const Math::Vector3& GetHalfExtents() const { return m_vHalfExtents; }

 protected:
  bool RaycastLocal(const Math::Vector3& origin, const Math::Vector3& direction, float maxDistance, float& distance,
                    Math::Vector3& normal, uint32_t& face) const override;

 private:
  void Rebuild();

  Math::Matrix34 m_mBasePose = Math::M_MATRIX34_IDENTITY;
  Math::Vector3 m_vSize{1.0f, 1.0f, 1.0f};
  Math::Vector3 m_vScale{1.0f, 1.0f, 1.0f};
  Math::Vector3 m_vHalfExtents{0.5f, 0.5f, 0.5f};
};

class BtPlaneShapeWrapper final : public BtShapeWrapper {
 public:
  uint32_t SizeOf() const override { return sizeof(BtPlaneShapeWrapper); }
  uint32_t GetKind() const override { return E_PLANE; }
  int Build(const ShapeDesc& desc, BtActorWrapper& actor) override;
  Math::Vector3 GetPlaneNormal() const override;
  void SetPlaneNormal(const Math::Vector3& normal) override;
  float GetPlaneDistance() const override;
  void SetPlaneDistance(float distance) override;

 protected:
  bool RaycastLocal(const Math::Vector3& origin, const Math::Vector3& direction, float maxDistance, float& distance,
                    Math::Vector3& normal, uint32_t& face) const override;

 private:
  // Places the plane n·p + d = 0 (world) in the actor's frame.
  void SetWorldPlane(const Math::Vector3& normal, float distance);
};

class BtSphereShapeWrapper final : public BtShapeWrapper {
 public:
  uint32_t SizeOf() const override { return sizeof(BtSphereShapeWrapper); }
  uint32_t GetKind() const override { return E_SPHERE; }
  int Build(const ShapeDesc& desc, BtActorWrapper& actor) override;
  void SetLocalTransform(const Math::Matrix34& pose) override;
  void SetLocalScale(const Math::Vector3& scale) override;
  float GetRadius() const override { return m_fRadius; }
  void SetRadius(float radius) override;
  bool GetSolidMass(SolidMass& solid) const override;
  float GetSimulatedRadius() const { return m_fRadius * m_fScale; }

 protected:
  bool RaycastLocal(const Math::Vector3& origin, const Math::Vector3& direction, float maxDistance, float& distance,
                    Math::Vector3& normal, uint32_t& face) const override;

 private:
  void Rebuild();

  Math::Matrix34 m_mBasePose = Math::M_MATRIX34_IDENTITY;
  float m_fRadius = 0.5f;
  float m_fScale = 1.0f;
};

class BtCapsuleShapeWrapper final : public BtShapeWrapper {
 public:
  uint32_t SizeOf() const override { return sizeof(BtCapsuleShapeWrapper); }
  uint32_t GetKind() const override { return E_CAPSULE; }
  int Build(const ShapeDesc& desc, BtActorWrapper& actor) override;
  void SetLocalTransform(const Math::Matrix34& pose) override;
  void SetLocalScale(const Math::Vector3& scale) override;
  float GetRadius() const override { return m_fRadius; }
  void SetRadius(float radius) override;
  float GetHeight() const override { return m_fHeight; }
  void SetHeight(float height) override;
  // Along the three axes: (2 × radius × scale x, height × scale y, 2 × radius × scale z).
  Math::Vector3 GetDimensions() const override;
  void SetDimensions(const Math::Vector3&) override {}
  bool GetSolidMass(SolidMass& solid) const override;
  float GetSimulatedRadius() const { return m_fSimRadius; }
  // Half the length of the cylinder between the caps.
  float GetSimulatedHalfHeight() const { return m_fSimHalfHeight; }

 protected:
  bool RaycastLocal(const Math::Vector3& origin, const Math::Vector3& direction, float maxDistance, float& distance,
                    Math::Vector3& normal, uint32_t& face) const override;

 private:
  void Rebuild();

  Math::Matrix34 m_mBasePose = Math::M_MATRIX34_IDENTITY;
  float m_fRadius = 0.5f;
  float m_fHeight = 2.0f;
  Math::Vector3 m_vScale{1.0f, 1.0f, 1.0f};
  float m_fSimRadius = 0.5f;
  float m_fSimHalfHeight = 0.5f;
};

class BtHeightFieldShapeWrapper final : public BtShapeWrapper {
 public:
  using SampleArray = Array<HeightFieldSample, 0, Memory::OT_PhysX>;

  uint32_t SizeOf() const override { return sizeof(BtHeightFieldShapeWrapper); }
  uint32_t GetKind() const override { return E_HEIGHT_FIELD; }
  bool IsHeightField() const override { return true; }
  int Build(const ShapeDesc& desc, BtActorWrapper& actor) override;
  // Replaces a block of samples and the materials; 0x10000 (logged, nothing
  // changed) for a block outside the field or samples that do not fit.
  int ModifySamples(uint32_t firstRow, uint32_t firstColumn, const HeightFieldShapeDesc& desc) override;
  Material* GetFaceMaterial(uint32_t face) const override;
  uint32_t GetFaceMask(uint32_t face) const override;
  Material* GetOwnFaceMaterial(uint32_t face) const override;

  uint32_t GetRows() const { return m_uiRows; }
  uint32_t GetColumns() const { return m_uiColumns; }
  const SampleArray& GetSamples() const { return m_aSamples; }
  float GetHeightScale() const { return m_fHeightScale; }
  float GetRowScale() const { return m_fRowScale; }
  float GetColumnScale() const { return m_fColumnScale; }
  float GetThickness() const { return m_fThickness; }
  // The material index of a triangle; HeightFieldSample::c_uiHoleMaterial
  // for a hole or a face outside the field.
  uint32_t GetTriangleMaterialIndex(uint32_t face) const;
  // The triangle's corners in the shape's frame; false for a hole or a face
  // outside the field.
  bool GetTriangle(uint32_t face, Math::Vector3 corners[3]) const;
  // The same for holes too (the debug view shows them); false only for a
  // face outside the field.
  bool GetCellTriangle(uint32_t face, Math::Vector3 corners[3]) const;
  // Lowest and highest surface heights (scaled).
  float GetMinHeight() const { return m_fMinHeight; }
  float GetMaxHeight() const { return m_fMaxHeight; }

  // 0 when the description can make a field; 0x10000 (logged) otherwise.
  static int ValidateDesc(const HeightFieldShapeDesc& desc);

 protected:
  bool RaycastLocal(const Math::Vector3& origin, const Math::Vector3& direction, float maxDistance, float& distance,
                    Math::Vector3& normal, uint32_t& face) const override;
  bool RaycastLocalFiltered(const Math::Vector3& origin, const Math::Vector3& direction, float maxDistance,
                            float& distance, Math::Vector3& normal, uint32_t& face,
                            const BtQueryFilter& filter) const override;

 private:
  void UpdateHeightRange();
  bool WalkRay(const Math::Vector3& origin, const Math::Vector3& direction, float maxDistance, float& distance,
               Math::Vector3& normal, uint32_t& face, const BtQueryFilter* filter) const;

  SampleArray m_aSamples;
  uint32_t m_uiRows = 0;
  uint32_t m_uiColumns = 0;
  float m_fHeightScale = 1.0f;
  float m_fRowScale = 1.0f;
  float m_fColumnScale = 1.0f;
  float m_fThickness = -1.0f;
  float m_fMinHeight = 0.0f;
  float m_fMaxHeight = 0.0f;
  bool m_bBoundaryEdges = false;
};

// A convex hull (a cooked ConvexMesh) scaled by the description's axis
// lengths and the actor's scale. Bullet grows a hull by its collision
// margin; this shape gives Bullet the hull shrunk by the margin instead, so
// faces stay where they are (only edges and corners round off). Rays and
// mass use the exact hull.
class BtConvexShapeWrapper final : public BtShapeWrapper {
 public:
  ~BtConvexShapeWrapper() override;
  uint32_t SizeOf() const override { return sizeof(BtConvexShapeWrapper); }
  uint32_t GetKind() const override { return E_CONVEX; }
  int Build(const ShapeDesc& desc, BtActorWrapper& actor) override;
  void SetLocalTransform(const Math::Matrix34& pose) override;
  void SetLocalScale(const Math::Vector3& scale) override;
  // The hull's extent (max - min of its scaled vertices).
  Math::Vector3 GetDimensions() const override;
  int UpdateConvex(const VertexArray& points, Engine* engine) override;
  bool GetSolidMass(SolidMass& solid) const override;
  ConvexMesh* GetMesh() const { return m_xMesh.Get(); }
  bool OwnsMesh() const { return m_bOwnsMesh; }
  // The hull's faces as polygons in the shape's frame (scaled): the corners
  // of each face in turn, GetPolygonSizes giving how many each has.
  const VertexArray& GetPolygonVertices() const { return m_aPolygonVertices; }
  const Array<int, 0, Memory::OT_PhysX>& GetPolygonSizes() const { return m_aPolygonSizes; }
  int GetHullVertexCount() const { return m_aVertices.size(); }

 protected:
  bool RaycastLocal(const Math::Vector3& origin, const Math::Vector3& direction, float maxDistance, float& distance,
                    Math::Vector3& normal, uint32_t& face) const override;

 private:
  int Rebuild();

  Core::StrongPtr<ConvexMesh> m_xMesh;
  bool m_bOwnsMesh = false;
  Math::Matrix34 m_mBasePose = Math::M_MATRIX34_IDENTITY;
  Math::Vector3 m_vLengths{1.0f, 1.0f, 1.0f};
  Math::Vector3 m_vScale{1.0f, 1.0f, 1.0f};
  // Vertices × lengths × scale; the faces' planes (normal, offset: n·p ≤ d inside).
  VertexArray m_aVertices;
  Array<float, 0, Memory::OT_PhysX> m_aPlanes;
  VertexArray m_aPolygonVertices;
  Array<int, 0, Memory::OT_PhysX> m_aPolygonSizes;
};

// A triangle mesh (a cooked TriangleMesh), scaled by the mean of the
// description's axis lengths times the actor's scale; Bullet's bounding
// volume tree over the shape's own copy of the scaled vertices. Meant for
// static and kinematic actors: it adds no mass.
class BtTriangleMeshShapeWrapper final : public BtShapeWrapper {
 public:
  ~BtTriangleMeshShapeWrapper() override;
  uint32_t SizeOf() const override { return sizeof(BtTriangleMeshShapeWrapper); }
  uint32_t GetKind() const override { return E_TRIANGLE_MESH; }
  int Build(const ShapeDesc& desc, BtActorWrapper& actor) override;
  void SetLocalScale(const Math::Vector3& scale) override;
  TriangleMesh* GetMesh() const { return m_xMesh.Get(); }
  const Math::Vector3& GetMeshScale() const { return m_vMeshScale; }

 protected:
  bool RaycastLocal(const Math::Vector3& origin, const Math::Vector3& direction, float maxDistance, float& distance,
                    Math::Vector3& normal, uint32_t& face) const override;

 private:
  int Rebuild();

  Core::StrongPtr<TriangleMesh> m_xMesh;
  Math::Vector3 m_vMeshScale{1.0f, 1.0f, 1.0f};
  Array<float, 0, Memory::OT_PhysX> m_aVertices;
  btTriangleIndexVertexArray* m_pTriangles = nullptr;
};

namespace BtUtility {

// Builds the shape of a description's kind for an actor; null (logged) when it
// cannot be made.
using ShapeBuilder = Shape* (*)(const ShapeDesc& desc, BtActorWrapper& actor);

struct CreateShapeHelper {
  uint32_t uiKind;
  ShapeBuilder pfnBuild;
};

// The builders by kind: 1, 2, 3, 4, 5, 6, 7, closed by {0, null}.
extern const CreateShapeHelper pCreationHelper[];

// The builder of a kind, null when the table has none.
ShapeBuilder FindShapeBuilder(uint32_t kind);

}  // namespace BtUtility

}  // namespace Arvenne::Physics
