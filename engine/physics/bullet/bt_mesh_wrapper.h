// Convex hulls and triangle meshes of the Bullet back end, and their cooking.
//
// Bullet cooks nothing, so the back end does: a hull is the exact convex hull
// of the points (Bullet's hull computer), cut down to at most 255 vertices by
// keeping the points that lie farthest apart and taking the hull of those,
// so a cooked hull never reaches outside the points; triangle meshes are
// checked and copied. Both get their mass properties. The bytes (see
// physics_mesh.h) are the product: meshes are always made from bytes, so a
// mesh cooked at run time and one read from a file cooked offline are the
// same mesh.
#pragma once

#include <cstdint>

#include "engine/physics/physics_mesh.h"

namespace Arvenne::Physics {

class MemoryOutputStream;

namespace BtCooking {

// The hull of the points into `out`; 0, or 0x10000 with "Cannot cook the
// convex mesh" logged (fewer than 4 points, a point not finite, or points
// that enclose no volume).
int CookConvex(const Math::Vector3* points, uint32_t count, MemoryOutputStream& out);
// Triangles by index triples (null: consecutive vertices); 0, or 0x10000
// with "Cannot cook the triangle mesh" logged (an index beyond the vertices,
// a vertex not finite).
int CookTriangles(const Math::Vector3* vertices, uint32_t vertexCount, const uint32_t* indices,
                  uint32_t triangleCount, MemoryOutputStream& out);

}  // namespace BtCooking

class BtConvexMeshWrapper final : public ConvexMesh {
 public:
  uint32_t SizeOf() const override { return sizeof(BtConvexMeshWrapper); }
  // Without engine: 0x10000. Cooked bytes of the description are used as
  // they are, otherwise its points are cooked. On success the description's
  // cooked data is dropped.
  int Create(ConvexMeshDesc& desc) override;
  void GetVertices(VertexArray& vertices) const override;
  int UpdateMesh(const VertexArray& points, Engine* engine) override;
  const CookedMesh* GetCooked() const override { return m_bHasMesh ? &m_xMesh : nullptr; }
  Engine* GetEngine() const { return m_pEngine; }

 private:
  Engine* m_pEngine = nullptr;
  CookedMesh m_xMesh;
  bool m_bHasMesh = false;
};

class BtMeshWrapper final : public TriangleMesh {
 public:
  uint32_t SizeOf() const override { return sizeof(BtMeshWrapper); }
  // Without engine: 0x10000. Without cooked bytes the description needs at
  // least 3 vertices and, without indices, a vertex count divisible by 3
  // (0x10000, silently, otherwise). With keep-cooked-data the bytes cooked
  // here move into the description; otherwise its cooked data is dropped.
  int Create(TriangleMeshDesc& desc) override;
  void GetMeshData(VertexArray& vertices, TriangleArray& triangles) const override;
  const CookedMesh* GetCooked() const override { return m_bHasMesh ? &m_xMesh : nullptr; }

 private:
  Engine* m_pEngine = nullptr;
  CookedMesh m_xMesh;
  bool m_bHasMesh = false;
};

}  // namespace Arvenne::Physics
