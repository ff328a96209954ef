#include "tools/fuzz_seed_writer/fuzz_seed_writer.h"

#include <cmath>
#include <cstring>

#include "engine/math/vector.h"
#include "engine/physics/memory_stream.h"
#include "engine/physics/physics_factory.h"

namespace Arvenne::Tools::FuzzSeeds {

namespace {

// Little-endian pieces, as the files hold them.
struct Bytes {
  std::vector<uint8_t> a;
  Bytes& Raw(const void* data, size_t size) {
    // Byte by byte: GCC's optimiser takes a range insert into an empty vector
    // for an overflow.
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) a.push_back(p[i]);
    return *this;
  }
  Bytes& U8(uint8_t v) { return Raw(&v, 1); }
  Bytes& U16(uint16_t v) {
    const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    return Raw(b, 2);
  }
  Bytes& I32(int32_t v) {
    const uint32_t u = uint32_t(v);
    const uint8_t b[4] = {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
    return Raw(b, 4);
  }
  Bytes& F32(float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    return I32(int32_t(u));
  }
  Bytes& Text(const std::string& s) { return Raw(s.data(), s.size()); }
  // A content stream: its version first, the end marker last.
  Bytes& Begin(uint16_t version = 1) { return U16(version); }
  Bytes& End() { return U16(0xABCD); }
  Bytes& Identity() {
    for (int i = 0; i < 16; ++i) F32(i % 5 == 0 ? 1.0f : 0.0f);
    return *this;
  }
};

std::vector<Math::Vector3> Cube(float half) {
  std::vector<Math::Vector3> points;
  for (int i = 0; i < 8; ++i)
    points.push_back({(i & 1) ? half : -half, (i & 2) ? half : -half, (i & 4) ? half : -half});
  return points;
}

std::vector<uint8_t> Cooked(Physics::MemoryOutputStream& out) {
  return std::vector<uint8_t>(out.getData(), out.getData() + out.getSize());
}

}  // namespace

std::vector<Seed> CookedMeshSeeds() {
  std::vector<Seed> seeds;
  const std::vector<Math::Vector3> cube = Cube(0.5f);
  Physics::MemoryOutputStream hull;
  if (Physics::PhysicsFactory::CookConvexMesh(cube.data(), uint32_t(cube.size()), hull) == 0)
    seeds.push_back({"cooked_mesh_fuzz", "cube_hull.bin", Cooked(hull)});
  // A ramp: a quad rising along X, and its two sides.
  const Math::Vector3 ramp[6] = {{0, 0, 0}, {4, 0, 0}, {4, 2, 1}, {0, 2, 0}, {4, 0, 1}, {4, 2, 0}};
  const uint32_t triangles[] = {0, 1, 2, 0, 2, 3, 1, 4, 2, 2, 5, 1};
  Physics::MemoryOutputStream mesh;
  if (Physics::PhysicsFactory::CookTriangleMesh(ramp, 6, triangles, 4, mesh) == 0)
    seeds.push_back({"cooked_mesh_fuzz", "ramp_mesh.bin", Cooked(mesh)});
  return seeds;
}

std::vector<Seed> PhysicsChunkSeeds() {
  std::vector<Seed> seeds;
  const auto add = [&seeds](uint8_t reader, const char* name, const Bytes& body) {
    Bytes seed;
    seed.U8(reader).Raw(body.a.data(), body.a.size());
    seeds.push_back({"physics_chunk_fuzz", name, seed.a});
  };
  // Mesh chunks: the header (two actors), an actor with a box, an actor with
  // a cooked hull, and one joint between them.
  add(0, "0_header.bin", Bytes().Begin().I32(2).End());
  Bytes box;
  box.Begin(2).I32(0).I32(1);
  box.I32(1).Identity().F32(-1.0f).Begin().F32(1.0f).F32(1.0f).F32(1.0f).End();
  box.End();
  add(1, "1_actor_box.bin", box);
  const std::vector<Math::Vector3> cube = Cube(0.25f);
  Physics::MemoryOutputStream cooked;
  if (Physics::PhysicsFactory::CookConvexMesh(cube.data(), 8, cooked) == 0) {
    Bytes arm;
    arm.Begin(2).I32(1).I32(1);
    arm.I32(4).Identity().F32(-1.0f).Begin().I32(0).I32(1).I32(int32_t(cooked.getSize()));
    arm.Raw(cooked.getData(), cooked.getSize());
    arm.End().End();
    add(1, "1_actor_hull.bin", arm);
  }
  Bytes joints;
  joints.Begin().I32(1).I32(7).I32(0).I32(1);
  const float frames[18] = {0, 0, 1.5f, 0, 0, -1.5f, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0};
  for (float f : frames) joints.F32(f);
  joints.End();
  add(2, "2_joints.bin", joints);
  // Scene-instance chunks: the body count, one body's parameters, the joint
  // count.
  add(3, "3_actor_count.bin", Bytes().Begin().I32(2).End());
  Bytes params;
  params.Begin().I32(0).I32(1).Begin().F32(2.0f).F32(0.0f).F32(0.05f).F32(0.1f).F32(0.1f).End();
  params.I32(1).Begin().I32(0).I32(0).I32(3).End().End();
  add(4, "4_actor_params.bin", params);
  add(5, "5_joint_count.bin", Bytes().Begin().I32(1).End());
  return seeds;
}

std::vector<Seed> MaterialSeeds() {
  std::vector<Seed> seeds;
  const auto body = [](uint16_t version, float restitution, float staticFriction, float dynamicFriction,
                       const std::string& flag) {
    Bytes b;
    b.Begin(version).F32(restitution).F32(staticFriction).F32(dynamicFriction).I32(1).I32(3);
    if (version < 2)
      for (int i = 0; i < 5; ++i) b.I32(0);
    b.I32(int32_t(flag.size())).Text(flag).End();
    return b;
  };
  // The common resource header of a material file: identifier, byte order,
  // version and a comment.
  const auto whole = [](const Bytes& content) {
    const std::string comment = "fuzz seed";
    Bytes b;
    b.Text("UNDEFIND").Text("ENDI").I32(2).I32(int32_t(comment.size())).Text(comment);
    return b.Raw(content.a.data(), content.a.size());
  };
  const Bytes gravel = body(2, 0.2f, 0.8f, 0.6f, "GRAVEL");
  const Bytes tarmac = body(1, 0.1f, 1.0f, 0.9f, "TARMAC");
  seeds.push_back({"physical_material_fuzz", "gravel_body.bin", gravel.a});
  seeds.push_back({"physical_material_fuzz", "tarmac_old_body.bin", tarmac.a});
  seeds.push_back({"physical_material_fuzz", "gravel.qmc", whole(gravel).a});
  seeds.push_back({"physical_material_fuzz", "snow.qmc", whole(body(2, 0.05f, 0.3f, 0.25f, "SNOW")).a});
  return seeds;
}

std::vector<Seed> SplineSeeds() {
  // The script: flags, point count, then per point a kind byte, three words
  // and a corner byte; the sampling step's kind; then the queries' bytes.
  // A word w stands for (w mod 2000001 / 1e6 - 1) times the range, the range
  // being 10 m for scale 0 and 1 km for scale 1.
  const auto ranged = [](Bytes& b, float value, float range) {
    const double unit = std::fmin(std::fmax(double(value) / double(range), -1.0), 1.0);
    const uint32_t w = uint32_t(std::lround((unit + 1.0) * 1e6));
    b.U8(uint8_t(w >> 24)).U8(uint8_t(w >> 16)).U8(uint8_t(w >> 8)).U8(uint8_t(w));
  };
  const auto script = [&ranged](uint8_t flags, float range, const std::vector<Math::Vector3>& points,
                                uint8_t stepKind) {
    Bytes b;
    b.U8(flags).U8(uint8_t(points.size()));
    for (const Math::Vector3& p : points) {
      b.U8(3);
      ranged(b, p.x, range);
      ranged(b, p.y, range);
      ranged(b, p.z, range);
      b.U8(0);
    }
    // An anchor at the start: its axes and its place, twelve words.
    if (flags & 16) {
      const float anchor[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
      for (int i = 0; i < 12; ++i) ranged(b, anchor[i], i % 4 == 3 ? range : 1.0f);
    }
    b.U8(stepKind);
    // Six queries spread along the spline.
    for (int q = 0; q < 6; ++q) {
      b.U8(1);
      ranged(b, -1.0f + 0.4f * float(q), 1.0f);
    }
    return b.a;
  };
  std::vector<Seed> seeds;
  seeds.push_back({"spline_fuzz", "open_road.bin",
                   script(0, 10.0f, {{0, 0, 0}, {3, 0, 0.5f}, {6, 1, 1}, {8, 4, 1}, {9, 8, 0.5f}, {9, 9.5f, 0}}, 0)});
  seeds.push_back({"spline_fuzz", "closed_loop.bin",
                   script(1 | 2, 1000.0f,
                          {{0, 0, 0}, {400, 0, 5}, {600, 300, 10}, {400, 600, 5}, {0, 600, 0}, {-200, 300, 0}}, 3)});
  seeds.push_back({"spline_fuzz", "anchored_climb.bin",
                   script(16 | 32, 10.0f, {{0, 0, 0}, {2, 0, 1}, {4, 0, 3}, {6, 1, 6}, {7, 3, 8}}, 0)});
  return seeds;
}

std::vector<Seed> AllSeeds() {
  std::vector<Seed> all;
  for (std::vector<Seed> (*family)() : {&CookedMeshSeeds, &PhysicsChunkSeeds, &MaterialSeeds, &SplineSeeds})
    for (Seed& seed : family()) all.push_back(std::move(seed));
  return all;
}

}  // namespace Arvenne::Tools::FuzzSeeds
