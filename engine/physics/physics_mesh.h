// Collision meshes: convex hulls and triangle meshes, and the cooked bytes
// they are made from.
//
// Cooked mesh data is a format of this engine (never a simulator's own
// serialised structures, whose readers trust their input):
//   4 bytes  magic "AVCM"
//   u32      version (1)
//   u32      kind: 4 convex hull, 5 triangle mesh (the shape kinds)
//   u32      vertex count, then the vertices (3 × f32 each)
//   kind 5:  u32 triangle count, then 3 × u32 vertex indices per triangle
//   f32      volume, then centre of mass (3 × f32), then the inertia tensor
//            about it (xx, yy, zz, xy, xz, yz) for density 1
// All little-endian. A hull has at most 255 vertices. The reader checks every
// count against the bytes left before it allocates, every index against the
// vertex count and every value for being finite.
//
// Cooking is deterministic: the same points give the same bytes, whether the
// engine cooks at run time or tools/physics_cook cooks offline.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/intrusive.h"
#include "engine/math/vector.h"
#include "engine/memory/memory.h"

namespace Arvenne::Physics {

class Engine;
class MemoryOutputStream;

// Cooked bytes, shared: level data cooked offline skips cooking.
class CookedData : public Core::Intrusive {
 public:
  CookedData() = default;
  CookedData(const CookedData&) = delete;
  CookedData& operator=(const CookedData&) = delete;
  ~CookedData() override { Free(); }

  uint32_t SizeOf() const override { return sizeof(CookedData); }

  // Copies `size` bytes; false (and empty) when they cannot be had.
  bool Assign(const void* data, uint32_t size);
  // Takes a buffer allocated with the engine's tagged allocation.
  void Adopt(uint8_t* data, uint32_t size);
  void Free();
  const uint8_t* GetData() const { return m_pData; }
  uint32_t GetSize() const { return m_uiSize; }
  bool IsEmpty() const { return m_pData == nullptr || m_uiSize == 0; }

 private:
  uint8_t* m_pData = nullptr;
  uint32_t m_uiSize = 0;
};

struct TriangleIndices {
  uint32_t a, b, c;
};

using VertexArray = Array<Math::Vector3, 0, Memory::OT_PhysicsLib>;
using TriangleArray = Array<TriangleIndices, 0, Memory::OT_PhysicsLib>;

// The decoded content of cooked bytes.
struct CookedMesh {
  static constexpr uint32_t c_uiVersion = 1;
  static constexpr uint32_t c_uiMaxHullVertices = 255;
  static constexpr uint32_t c_uiKindConvex = 4;
  static constexpr uint32_t c_uiKindTriangles = 5;

  uint32_t uiKind = 0;
  VertexArray aVertices;
  TriangleArray aTriangles;
  float fVolume = 0.0f;
  Math::Vector3 vCenterOfMass{0.0f, 0.0f, 0.0f};
  // xx, yy, zz, xy, xz, yz about the centre of mass, density 1.
  float afInertia[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};

  // Decodes and checks; 0, or 0x10000 (logged) for bytes that are not a
  // whole, sound mesh.
  static int Read(const uint8_t* data, uint32_t size, CookedMesh& mesh);
  // Encodes; 0x10000 when the stream cannot take the bytes.
  int Write(MemoryOutputStream& out) const;
  // Volume, centre and inertia of the closed surface of the triangles (a
  // surface that does not close gives what its triangles enclose).
  void ComputeMassProperties();
};

// Text geometry: "v x y z" lines give points, "f a b c" lines triangles by
// 1-based point numbers (as in OBJ files); "#" starts a comment, other lines
// are ignored. 0, or 0x10000 (logged, with the line) for a malformed line or
// an index outside the points.
int ParseMeshText(const char* text, uint32_t size, VertexArray& points, TriangleArray& triangles);

struct ConvexMeshDesc {
  Engine* m_pEngine = nullptr;
  // When it holds bytes they are used as they are; dropped once the mesh is made.
  Core::StrongPtr<CookedData> m_xCookedData;
  uint32_t m_uiVertexCount = 0;
  const Math::Vector3* m_pVertices = nullptr;
};

struct TriangleMeshDesc {
  Engine* m_pEngine = nullptr;
  Core::StrongPtr<CookedData> m_xCookedData;
  // Keep the bytes cooked by Create in m_xCookedData (to save them).
  bool m_bKeepCookedData = false;
  uint32_t m_uiVertexCount = 0;
  const Math::Vector3* m_pVertices = nullptr;
  uint32_t m_uiTriangleCount = 0;
  // Three per triangle; null: consecutive vertices make the triangles.
  const uint32_t* m_pIndices = nullptr;
};

// A convex hull shared by the shapes built on it.
class ConvexMesh : public Core::Intrusive {
 public:
  uint32_t SizeOf() const override { return sizeof(ConvexMesh); }
  virtual int Create(ConvexMeshDesc& desc) = 0;
  // The hull's vertices.
  virtual void GetVertices(VertexArray& vertices) const = 0;
  // Cooks new points; the old hull stays when cooking fails.
  virtual int UpdateMesh(const VertexArray& points, Engine* engine) = 0;
  virtual const CookedMesh* GetCooked() const = 0;
};

class TriangleMesh : public Core::Intrusive {
 public:
  uint32_t SizeOf() const override { return sizeof(TriangleMesh); }
  virtual int Create(TriangleMeshDesc& desc) = 0;
  virtual void GetMeshData(VertexArray& vertices, TriangleArray& triangles) const = 0;
  virtual const CookedMesh* GetCooked() const = 0;
};

}  // namespace Arvenne::Physics
