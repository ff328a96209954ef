#include "engine/physics/physics_mesh.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/core/log.h"
#include "engine/physics/memory_stream.h"

namespace Arvenne::Physics {

using Core::LOG_PHYSIC;
using Math::Vector3;

namespace {

constexpr char c_acMagic[4] = {'A', 'V', 'C', 'M'};

int Fail(const char* what) {
  QV_LOG_ERROR(LOG_PHYSIC, "Arvenne::Physics::CookedMesh::Read", "Cooked mesh data refused: %s", what);
  return 0x10000;
}

bool ReadU32(MemoryInputData& in, uint32_t& value) { return in.read(&value, 4) == 4; }

bool ReadFloats(MemoryInputData& in, float* values, uint32_t count) {
  if (in.read(values, count * 4) != count * 4) return false;
  for (uint32_t i = 0; i < count; ++i)
    if (!std::isfinite(values[i])) return false;
  return true;
}

bool WriteAll(MemoryOutputStream& out, const void* data, uint32_t size) {
  return size == 0 || out.write(data, size) == size;
}

}  // namespace

// ---- cooked data ------------------------------------------------------------------------------

bool CookedData::Assign(const void* data, uint32_t size) {
  Free();
  if (data == nullptr || size == 0) return size == 0;
  auto* copy = static_cast<uint8_t*>(QV_ALLOC(size, 16, Memory::OT_PhysX));
  if (copy == nullptr) return false;
  std::memcpy(copy, data, size);
  Adopt(copy, size);
  return true;
}

void CookedData::Adopt(uint8_t* data, uint32_t size) {
  Free();
  m_pData = data;
  m_uiSize = data != nullptr ? size : 0;
}

void CookedData::Free() {
  if (m_pData != nullptr) QV_FREE(m_pData);
  m_pData = nullptr;
  m_uiSize = 0;
}

// ---- the format -----------------------------------------------------------------------------

int CookedMesh::Read(const uint8_t* data, uint32_t size, CookedMesh& mesh) {
  MemoryInputData in(data, size);
  char magic[4];
  uint32_t version = 0, kind = 0, vertexCount = 0;
  if (in.read(magic, 4) != 4 || std::memcmp(magic, c_acMagic, 4) != 0) return Fail("not cooked mesh data");
  if (!ReadU32(in, version) || version != c_uiVersion) return Fail("unknown version");
  if (!ReadU32(in, kind) || (kind != c_uiKindConvex && kind != c_uiKindTriangles)) return Fail("unknown kind");
  if (!ReadU32(in, vertexCount)) return Fail("truncated");
  if (kind == c_uiKindConvex && (vertexCount == 0 || vertexCount > c_uiMaxHullVertices))
    return Fail("hull vertex count out of range");
  if (static_cast<uint64_t>(vertexCount) * 12 > in.GetRemaining()) return Fail("vertex count beyond the data");
  CookedMesh result;
  result.uiKind = kind;
  result.aVertices.resize(static_cast<int>(vertexCount));
  for (Vector3& vertex : result.aVertices) {
    float xyz[3];
    if (!ReadFloats(in, xyz, 3)) return Fail("vertex not finite");
    vertex = Vector3(xyz[0], xyz[1], xyz[2]);
  }
  if (kind == c_uiKindTriangles) {
    uint32_t triangleCount = 0;
    if (!ReadU32(in, triangleCount)) return Fail("truncated");
    if (static_cast<uint64_t>(triangleCount) * 12 > in.GetRemaining()) return Fail("triangle count beyond the data");
    result.aTriangles.resize(static_cast<int>(triangleCount));
    for (TriangleIndices& triangle : result.aTriangles) {
      if (in.read(&triangle, 12) != 12) return Fail("truncated");
      if (triangle.a >= vertexCount || triangle.b >= vertexCount || triangle.c >= vertexCount)
        return Fail("triangle index beyond the vertices");
    }
  }
  float mass[10];
  if (!ReadFloats(in, mass, 10)) return Fail("mass properties truncated or not finite");
  if (in.GetRemaining() != 0) return Fail("bytes after the mesh");
  result.fVolume = mass[0];
  result.vCenterOfMass = Vector3(mass[1], mass[2], mass[3]);
  std::memcpy(result.afInertia, mass + 4, sizeof(result.afInertia));
  mesh = std::move(result);
  return 0;
}

int CookedMesh::Write(MemoryOutputStream& out) const {
  const uint32_t vertexCount = static_cast<uint32_t>(aVertices.size());
  const uint32_t header[4] = {0, c_uiVersion, uiKind, vertexCount};
  bool ok = WriteAll(out, c_acMagic, 4) && WriteAll(out, header + 1, 12);
  for (const Vector3& vertex : aVertices) {
    const float xyz[3] = {vertex.x, vertex.y, vertex.z};
    ok = ok && WriteAll(out, xyz, 12);
  }
  if (uiKind == c_uiKindTriangles) {
    const uint32_t triangleCount = static_cast<uint32_t>(aTriangles.size());
    ok = ok && WriteAll(out, &triangleCount, 4) && WriteAll(out, aTriangles.data(), triangleCount * 12);
  }
  float mass[10] = {fVolume, vCenterOfMass.x, vCenterOfMass.y, vCenterOfMass.z};
  std::memcpy(mass + 4, afInertia, sizeof(afInertia));
  ok = ok && WriteAll(out, mass, sizeof(mass));
  return ok ? 0 : 0x10000;
}

void CookedMesh::ComputeMassProperties() {
  // Signed tetrahedra from the origin to each triangle: volume, first and
  // second moments of the enclosed solid.
  double volume = 0.0, first[3] = {0.0, 0.0, 0.0}, second[3][3] = {};
  for (const TriangleIndices& t : aTriangles) {
    const Vector3 &a = aVertices[static_cast<int>(t.a)], &b = aVertices[static_cast<int>(t.b)],
                  &c = aVertices[static_cast<int>(t.c)];
    const double av[3] = {a.x, a.y, a.z}, bv[3] = {b.x, b.y, b.z}, cv[3] = {c.x, c.y, c.z};
    const double det = av[0] * (bv[1] * cv[2] - bv[2] * cv[1]) - av[1] * (bv[0] * cv[2] - bv[2] * cv[0]) +
                       av[2] * (bv[0] * cv[1] - bv[1] * cv[0]);
    volume += det / 6.0;
    double sum[3];
    for (int i = 0; i < 3; ++i) {
      sum[i] = av[i] + bv[i] + cv[i];
      first[i] += det * sum[i] / 24.0;
    }
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        second[i][j] += det / 120.0 * (av[i] * av[j] + bv[i] * bv[j] + cv[i] * cv[j] + sum[i] * sum[j]);
  }
  if (volume < 0.0) {
    // Faces wound inwards.
    volume = -volume;
    for (int i = 0; i < 3; ++i) {
      first[i] = -first[i];
      for (int j = 0; j < 3; ++j) second[i][j] = -second[i][j];
    }
  }
  fVolume = static_cast<float>(volume);
  if (!(volume > 1e-12)) {
    vCenterOfMass = Vector3(0.0f, 0.0f, 0.0f);
    for (float& value : afInertia) value = 0.0f;
    return;
  }
  const double center[3] = {first[0] / volume, first[1] / volume, first[2] / volume};
  double covariance[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) covariance[i][j] = second[i][j] - volume * center[i] * center[j];
  const double trace = covariance[0][0] + covariance[1][1] + covariance[2][2];
  vCenterOfMass = Vector3(static_cast<float>(center[0]), static_cast<float>(center[1]), static_cast<float>(center[2]));
  afInertia[0] = static_cast<float>(trace - covariance[0][0]);
  afInertia[1] = static_cast<float>(trace - covariance[1][1]);
  afInertia[2] = static_cast<float>(trace - covariance[2][2]);
  afInertia[3] = static_cast<float>(-covariance[0][1]);
  afInertia[4] = static_cast<float>(-covariance[0][2]);
  afInertia[5] = static_cast<float>(-covariance[1][2]);
}

// ---- text geometry --------------------------------------------------------------------------

int ParseMeshText(const char* text, uint32_t size, VertexArray& points, TriangleArray& triangles) {
  points.clear();
  triangles.clear();
  if (text == nullptr) return size == 0 ? 0 : 0x10000;
  uint32_t lineNumber = 0;
  const char* end = text + size;
  // Triangles are checked once every point is known.
  Array<uint32_t, 0, Memory::OT_PhysicsLib> triangleLines;
  for (const char* line = text; line < end;) {
    const char* stop = static_cast<const char*>(std::memchr(line, '\n', static_cast<size_t>(end - line)));
    if (stop == nullptr) stop = end;
    ++lineNumber;
    char buffer[256];
    const size_t length = static_cast<size_t>(stop - line);
    const char* next = stop < end ? stop + 1 : end;
    if (length >= sizeof(buffer)) {
      QV_LOG_ERROR(LOG_PHYSIC, "Arvenne::Physics::ParseMeshText", "Line %u is too long", lineNumber);
      return 0x10000;
    }
    std::memcpy(buffer, line, length);
    buffer[length] = '\0';
    line = next;
    if (char* comment = std::strchr(buffer, '#')) *comment = '\0';
    const char* p = buffer;
    while (*p == ' ' || *p == '\t' || *p == '\r') ++p;
    if ((p[0] != 'v' && p[0] != 'f') || (p[1] != ' ' && p[1] != '\t')) continue;
    const bool vertex = p[0] == 'v';
    p += 2;
    char* after = nullptr;
    if (vertex) {
      float xyz[3];
      bool ok = true;
      for (float& value : xyz) {
        value = std::strtof(p, &after);
        ok = ok && after != p && std::isfinite(value);
        p = after;
      }
      if (!ok) {
        QV_LOG_ERROR(LOG_PHYSIC, "Arvenne::Physics::ParseMeshText", "Line %u: a point needs three numbers",
                     lineNumber);
        return 0x10000;
      }
      points.push_back(Vector3(xyz[0], xyz[1], xyz[2]));
      continue;
    }
    uint32_t abc[3];
    bool ok = true;
    for (uint32_t& index : abc) {
      const unsigned long value = std::strtoul(p, &after, 10);
      ok = ok && after != p && value >= 1 && value <= 0xFFFFFFFFul;
      index = ok ? static_cast<uint32_t>(value - 1) : 0;
      // "f 1/1/1 ..." forms: the point number is the part before the slash.
      while (after != nullptr && *after != '\0' && *after != ' ' && *after != '\t' && *after != '\r') ++after;
      p = after;
    }
    if (!ok) {
      QV_LOG_ERROR(LOG_PHYSIC, "Arvenne::Physics::ParseMeshText", "Line %u: a face needs three point numbers",
                   lineNumber);
      return 0x10000;
    }
    triangles.push_back(TriangleIndices{abc[0], abc[1], abc[2]});
    triangleLines.push_back(lineNumber);
  }
  const uint32_t count = static_cast<uint32_t>(points.size());
  for (int i = 0; i < triangles.size(); ++i) {
    const TriangleIndices& t = triangles[i];
    if (t.a >= count || t.b >= count || t.c >= count) {
      QV_LOG_ERROR(LOG_PHYSIC, "Arvenne::Physics::ParseMeshText", "Line %u: a face names a point that does not exist",
                   triangleLines[i]);
      return 0x10000;
    }
  }
  return 0;
}

}  // namespace Arvenne::Physics
