#include "engine/physics/bullet/bt_mesh_wrapper.h"

#include <LinearMath/btConvexHullComputer.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/memory_stream.h"

namespace Arvenne::Physics {

using Core::LOG_PHYSIC;
using Math::Vector3;

namespace {

int ConvexFailure() {
  QV_LOG_ERROR(LOG_PHYSIC, "Arvenne::Physics::BtConvexMeshWrapper::Create", "Cannot cook the convex mesh");
  return 0x10000;
}

int TriangleFailure() {
  QV_LOG_ERROR(LOG_PHYSIC, "Arvenne::Physics::BtMeshWrapper::Create", "Cannot cook the triangle mesh");
  return 0x10000;
}

bool ComputeHull(const Array<float, 0, Memory::OT_PhysX>& coords, btConvexHullComputer& hull) {
  const int count = coords.size() / 3;
  return hull.compute(coords.data(), 3 * static_cast<int>(sizeof(float)), count, 0.0f, 0.0f) >= 0.0f &&
         hull.vertices.size() >= 4 && hull.faces.size() >= 4;
}

// Keeps `limit` of the points, each the one farthest from those kept so far
// (the first: the farthest from the points' centre). Ties go to the lower
// index, so the choice repeats exactly.
void KeepFarthest(const btAlignedObjectArray<btVector3>& points, int limit, Array<float, 0, Memory::OT_PhysX>& out) {
  const int count = points.size();
  btVector3 center(0, 0, 0);
  for (int i = 0; i < count; ++i) center += points[i];
  center /= static_cast<btScalar>(count);
  Array<float, 0, Memory::OT_PhysX> nearest;
  nearest.resize(count, 3.4e38f);
  int pick = 0;
  btScalar best = -1.0f;
  for (int i = 0; i < count; ++i) {
    const btScalar d = (points[i] - center).length2();
    if (d > best) {
      best = d;
      pick = i;
    }
  }
  out.clear();
  for (int kept = 0; kept < limit; ++kept) {
    const btVector3& p = points[pick];
    out.push_back(p.x());
    out.push_back(p.y());
    out.push_back(p.z());
    best = -1.0f;
    int next = -1;
    for (int i = 0; i < count; ++i) {
      const float d = static_cast<float>((points[i] - p).length2());
      if (d < nearest[i]) nearest[i] = d;
      if (nearest[i] > best) {
        best = nearest[i];
        next = i;
      }
    }
    if (next < 0 || best <= 0.0f) break;
    pick = next;
  }
}

// Fan triangles of the hull's faces, for its mass properties.
void HullTriangles(const btConvexHullComputer& hull, TriangleArray& triangles) {
  triangles.clear();
  for (int f = 0; f < hull.faces.size(); ++f) {
    const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
    const int origin = first->getSourceVertex();
    const btConvexHullComputer::Edge* edge = first->getNextEdgeOfFace();
    while (edge != first && edge->getTargetVertex() != origin) {
      triangles.push_back(TriangleIndices{static_cast<uint32_t>(origin), static_cast<uint32_t>(edge->getSourceVertex()),
                                          static_cast<uint32_t>(edge->getTargetVertex())});
      edge = edge->getNextEdgeOfFace();
    }
  }
}

}  // namespace

namespace BtCooking {

int CookConvex(const Vector3* points, uint32_t count, MemoryOutputStream& out) {
  if (points == nullptr || count < 4 || count > (1u << 24)) return ConvexFailure();
  Array<float, 0, Memory::OT_PhysX> coords;
  coords.reserve(static_cast<int>(count) * 3);
  for (uint32_t i = 0; i < count; ++i) {
    if (!points[i].IsValid()) return ConvexFailure();
    coords.push_back(points[i].x);
    coords.push_back(points[i].y);
    coords.push_back(points[i].z);
  }
  btConvexHullComputer hull;
  if (!ComputeHull(coords, hull)) return ConvexFailure();
  if (hull.vertices.size() > static_cast<int>(CookedMesh::c_uiMaxHullVertices)) {
    KeepFarthest(hull.vertices, static_cast<int>(CookedMesh::c_uiMaxHullVertices), coords);
    if (!ComputeHull(coords, hull)) return ConvexFailure();
  }
  CookedMesh mesh;
  mesh.uiKind = CookedMesh::c_uiKindConvex;
  for (int i = 0; i < hull.vertices.size(); ++i) {
    const btVector3& v = hull.vertices[i];
    mesh.aVertices.push_back(Vector3(v.x(), v.y(), v.z()));
  }
  HullTriangles(hull, mesh.aTriangles);
  mesh.ComputeMassProperties();
  mesh.aTriangles.clear();
  if (!(mesh.fVolume > 0.0f)) return ConvexFailure();
  return mesh.Write(out) == 0 ? 0 : ConvexFailure();
}

int CookTriangles(const Vector3* vertices, uint32_t vertexCount, const uint32_t* indices, uint32_t triangleCount,
                  MemoryOutputStream& out) {
  if (vertices == nullptr || vertexCount < 3 || vertexCount > (1u << 26) || triangleCount > (1u << 26))
    return TriangleFailure();
  CookedMesh mesh;
  mesh.uiKind = CookedMesh::c_uiKindTriangles;
  mesh.aVertices.reserve(static_cast<int>(vertexCount));
  for (uint32_t i = 0; i < vertexCount; ++i) {
    if (!vertices[i].IsValid()) return TriangleFailure();
    mesh.aVertices.push_back(vertices[i]);
  }
  if (indices == nullptr) {
    if (vertexCount % 3 != 0) return TriangleFailure();
    triangleCount = vertexCount / 3;
  }
  mesh.aTriangles.reserve(static_cast<int>(triangleCount));
  for (uint32_t t = 0; t < triangleCount; ++t) {
    TriangleIndices triangle{3 * t, 3 * t + 1, 3 * t + 2};
    if (indices != nullptr) triangle = TriangleIndices{indices[3 * t], indices[3 * t + 1], indices[3 * t + 2]};
    if (triangle.a >= vertexCount || triangle.b >= vertexCount || triangle.c >= vertexCount) {
      QV_LOG_ERROR(LOG_PHYSIC, "Arvenne::Physics::BtMeshWrapper::Create",
                   "Triangle %u names vertex %u of %u: the mesh is not cooked", t,
                   std::max(triangle.a, std::max(triangle.b, triangle.c)), vertexCount);
      return 0x10000;
    }
    mesh.aTriangles.push_back(triangle);
  }
  mesh.ComputeMassProperties();
  return mesh.Write(out) == 0 ? 0 : TriangleFailure();
}

}  // namespace BtCooking

// ---- convex -------------------------------------------------------------------------------

int BtConvexMeshWrapper::Create(ConvexMeshDesc& desc) {
  if (desc.m_pEngine == nullptr) return 0x10000;
  m_pEngine = desc.m_pEngine;
  CookedMesh mesh;
  if (desc.m_xCookedData && !desc.m_xCookedData->IsEmpty()) {
    if (CookedMesh::Read(desc.m_xCookedData->GetData(), desc.m_xCookedData->GetSize(), mesh) != 0 ||
        mesh.uiKind != CookedMesh::c_uiKindConvex)
      return 0x10000;
  } else {
    MemoryOutputStream out;
    if (BtCooking::CookConvex(desc.m_pVertices, desc.m_uiVertexCount, out) != 0) return 0x10000;
    if (CookedMesh::Read(out.getData(), out.getSize(), mesh) != 0) return 0x10000;
  }
  m_xMesh = std::move(mesh);
  m_bHasMesh = true;
  desc.m_xCookedData = nullptr;
  return 0;
}

void BtConvexMeshWrapper::GetVertices(VertexArray& vertices) const {
  vertices.clear();
  if (m_bHasMesh) vertices.Append(m_xMesh.aVertices.data(), m_xMesh.aVertices.size());
}

int BtConvexMeshWrapper::UpdateMesh(const VertexArray& points, Engine* engine) {
  MemoryOutputStream out;
  if (BtCooking::CookConvex(points.data(), static_cast<uint32_t>(points.size()), out) != 0) return 0x10000;
  CookedMesh mesh;
  m_bHasMesh = false;
  if (engine != nullptr) m_pEngine = engine;
  if (CookedMesh::Read(out.getData(), out.getSize(), mesh) != 0) return 0x10000;
  m_xMesh = std::move(mesh);
  m_bHasMesh = true;
  return 0;
}

// ---- triangle mesh ----------------------------------------------------------------------------

int BtMeshWrapper::Create(TriangleMeshDesc& desc) {
  if (desc.m_pEngine == nullptr) return 0x10000;
  m_pEngine = desc.m_pEngine;
  CookedMesh mesh;
  if (desc.m_xCookedData && !desc.m_xCookedData->IsEmpty()) {
    if (CookedMesh::Read(desc.m_xCookedData->GetData(), desc.m_xCookedData->GetSize(), mesh) != 0 ||
        mesh.uiKind != CookedMesh::c_uiKindTriangles)
      return 0x10000;
    m_xMesh = std::move(mesh);
    m_bHasMesh = true;
    if (!desc.m_bKeepCookedData) desc.m_xCookedData = nullptr;
    return 0;
  }
  if (desc.m_uiVertexCount < 3 || desc.m_pVertices == nullptr ||
      (desc.m_pIndices == nullptr && desc.m_uiVertexCount % 3 != 0))
    return 0x10000;
  MemoryOutputStream out;
  if (BtCooking::CookTriangles(desc.m_pVertices, desc.m_uiVertexCount, desc.m_pIndices, desc.m_uiTriangleCount, out) !=
      0)
    return 0x10000;
  if (CookedMesh::Read(out.getData(), out.getSize(), mesh) != 0) return 0x10000;
  m_xMesh = std::move(mesh);
  m_bHasMesh = true;
  if (desc.m_bKeepCookedData) {
    if (!desc.m_xCookedData) desc.m_xCookedData = QV_NEW(Memory::OT_PhysX) CookedData();
    const uint32_t size = out.getSize();
    desc.m_xCookedData->Adopt(out.Release(), size);
  } else {
    desc.m_xCookedData = nullptr;
  }
  return 0;
}

void BtMeshWrapper::GetMeshData(VertexArray& vertices, TriangleArray& triangles) const {
  vertices.clear();
  triangles.clear();
  if (!m_bHasMesh) return;
  vertices.Append(m_xMesh.aVertices.data(), m_xMesh.aVertices.size());
  triangles.Append(m_xMesh.aTriangles.data(), m_xMesh.aTriangles.size());
}

}  // namespace Arvenne::Physics
