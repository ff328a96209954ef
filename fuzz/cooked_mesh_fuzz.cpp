// Feeds arbitrary bytes to the cooked collision mesh reader: damaged bytes
// must give a failure, never a crash, an over-read or a huge allocation. A
// mesh that reads must be sound: indices below the vertex count, hulls of at
// most 255 vertices, and it must encode back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/physics/memory_stream.h"
#include "engine/physics/physics_mesh.h"

using namespace Arvenne::Physics;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFF) return 0;
  CookedMesh mesh;
  if (CookedMesh::Read(data, static_cast<uint32_t>(size), mesh) != 0) return 0;
  const uint32_t vertices = static_cast<uint32_t>(mesh.aVertices.size());
  if (mesh.uiKind == CookedMesh::c_uiKindConvex && vertices > CookedMesh::c_uiMaxHullVertices) std::abort();
  for (const TriangleIndices& t : mesh.aTriangles)
    if (t.a >= vertices || t.b >= vertices || t.c >= vertices) std::abort();
  MemoryOutputStream out;
  if (mesh.Write(out) != 0 || out.getSize() != size || std::memcmp(out.getData(), data, size) != 0) std::abort();
  return 0;
}
