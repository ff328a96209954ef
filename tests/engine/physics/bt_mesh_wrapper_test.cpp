#include "engine/physics/bullet/bt_mesh_wrapper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/physics/bullet/bt_shape_wrappers.h"
#include "engine/physics/memory_stream.h"
#include "tests/engine/physics/physics_test_world.h"
#include "tests/support/log_capture.h"

using namespace PhysicsTest;

namespace {

std::vector<uint8_t> Bytes(const MemoryOutputStream& out) {
  return std::vector<uint8_t>(out.getData(), out.getData() + out.getSize());
}

std::vector<Vector3> UnitCube() {
  std::vector<Vector3> points;
  for (int i = 0; i < 8; ++i)
    points.push_back({(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f});
  return points;
}

// 2,000 points on a unit sphere (a spiral, so none repeats).
std::vector<Vector3> SphereCloud() {
  std::vector<Vector3> points;
  const int count = 2000;
  for (int i = 0; i < count; ++i) {
    const float z = 1.0f - 2.0f * (static_cast<float>(i) + 0.5f) / count;
    const float r = std::sqrt(1.0f - z * z), angle = 2.399963f * static_cast<float>(i);
    points.push_back({r * std::cos(angle), r * std::sin(angle), z});
  }
  return points;
}

Core::StrongPtr<ConvexMesh> MakeConvex(Engine* engine, const std::vector<Vector3>& points) {
  ConvexMeshDesc desc;
  desc.m_pEngine = engine;
  desc.m_uiVertexCount = static_cast<uint32_t>(points.size());
  desc.m_pVertices = points.data();
  Core::StrongPtr<ConvexMesh> mesh;
  EXPECT_EQ(PhysicsFactory::CreateConvexMesh(desc, mesh), 0);
  return mesh;
}

std::string RunTool(const std::string& text, bool convex) {
  const std::string base = testing::TempDir() + "physics_cook_" + std::to_string(::getpid());
  std::ofstream(base + ".txt") << text;
  const std::string command = std::string(ARVENNE_PHYSICS_COOK_PATH) + (convex ? " --convex " : " ") + base +
                              ".txt " + base + ".bin";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream in(base + ".bin", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove((base + ".txt").c_str());
  std::remove((base + ".bin").c_str());
  return bytes;
}

}  // namespace

TEST(BtMeshCooking, TheToolCooksTheSameBytesAsTheEngine) {
  // A tetrahedron-capped box as points and as triangles.
  std::string text = "# test geometry\n";
  const std::vector<Vector3> cube = UnitCube();
  for (const Vector3& p : cube) text += "v " + std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z) + "\n";
  text += "f 1 2 4\nf 1 4 3\nf 5 8 6\nf 5 7 8\nf 1 5 6\nf 1 6 2\nf 3 4 8\nf 3 8 7\nf 1 3 7\nf 1 7 5\nf 2 6 8\nf 2 8 4\n";
  VertexArray points;
  TriangleArray triangles;
  ASSERT_EQ(ParseMeshText(text.data(), static_cast<uint32_t>(text.size()), points, triangles), 0);
  ASSERT_EQ(points.size(), 8);
  ASSERT_EQ(triangles.size(), 12);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    MemoryOutputStream hull, mesh;
    ASSERT_EQ(PhysicsFactory::CookConvexMesh(points.data(), 8, hull), 0);
    ASSERT_EQ(PhysicsFactory::CookTriangleMesh(points.data(), 8, reinterpret_cast<const uint32_t*>(triangles.data()),
                                               12, mesh),
              0);
    const std::vector<uint8_t> hullBytes = Bytes(hull), meshBytes = Bytes(mesh);
    const std::string toolHull = RunTool(text, true), toolMesh = RunTool(text, false);
    EXPECT_EQ(std::vector<uint8_t>(toolHull.begin(), toolHull.end()), hullBytes);
    EXPECT_EQ(std::vector<uint8_t>(toolMesh.begin(), toolMesh.end()), meshBytes);
  }
}

TEST(BtMeshCooking, MeshesGiveBackWhatWasCooked) {
  World world;
  Engine* engine = world->GetEngine();
  const std::vector<Vector3> cube = UnitCube();
  Core::StrongPtr<ConvexMesh> hull = MakeConvex(engine, cube);
  ASSERT_TRUE(hull);
  VertexArray vertices;
  hull->GetVertices(vertices);
  ASSERT_EQ(vertices.size(), 8);
  for (const Vector3& v : vertices) {
    bool known = false;
    for (const Vector3& p : cube) known = known || v.Equals(p, 1e-6f);
    EXPECT_TRUE(known);
  }
  EXPECT_NEAR(hull->GetCooked()->fVolume, 1.0f, 1e-5f);
  EXPECT_NEAR(hull->GetCooked()->afInertia[0], 1.0f / 6.0f, 1e-5f);

  const uint32_t indices[6] = {0, 1, 2, 2, 1, 3};
  TriangleMeshDesc desc;
  desc.m_pEngine = engine;
  desc.m_uiVertexCount = 4;
  desc.m_pVertices = cube.data();
  desc.m_uiTriangleCount = 2;
  desc.m_pIndices = indices;
  desc.m_bKeepCookedData = true;
  Core::StrongPtr<TriangleMesh> mesh;
  ASSERT_EQ(PhysicsFactory::CreateTriangleMesh(desc, mesh), 0);
  ASSERT_TRUE(desc.m_xCookedData);
  EXPECT_FALSE(desc.m_xCookedData->IsEmpty());
  VertexArray meshVertices;
  TriangleArray meshTriangles;
  mesh->GetMeshData(meshVertices, meshTriangles);
  ASSERT_EQ(meshVertices.size(), 4);
  ASSERT_EQ(meshTriangles.size(), 2);
  EXPECT_EQ(meshVertices[3], cube[3]);
  EXPECT_EQ(meshTriangles[1].a, 2u);
  EXPECT_EQ(meshTriangles[1].c, 3u);

  // The kept bytes make the same mesh again, without cooking.
  TriangleMeshDesc again;
  again.m_pEngine = engine;
  again.m_xCookedData = desc.m_xCookedData;
  Core::StrongPtr<TriangleMesh> copy;
  ASSERT_EQ(PhysicsFactory::CreateTriangleMesh(again, copy), 0);
  EXPECT_FALSE(again.m_xCookedData);
  copy->GetMeshData(meshVertices, meshTriangles);
  EXPECT_EQ(meshTriangles.size(), 2);
}

TEST(BtMeshCooking, ADenseSphereCloudCooksToAtMost255HullVerticesInsideThePoints) {
  const std::vector<Vector3> cloud = SphereCloud();
  MemoryOutputStream out;
  ASSERT_EQ(PhysicsFactory::CookConvexMesh(cloud.data(), static_cast<uint32_t>(cloud.size()), out), 0);
  CookedMesh mesh;
  ASSERT_EQ(CookedMesh::Read(out.getData(), out.getSize(), mesh), 0);
  EXPECT_LE(mesh.aVertices.size(), 255);
  EXPECT_GT(mesh.aVertices.size(), 100);
  // Every vertex is one of the points: the hull never grows past them.
  for (const Vector3& v : mesh.aVertices) EXPECT_LE(v.Length(), 1.0f + 1e-5f);
  EXPECT_GT(mesh.fVolume, 0.9f * 4.18879f);
  EXPECT_LT(mesh.fVolume, 4.18879f);
}

TEST(BtMeshCooking, DescriptionsThatCannotBeCookedFail) {
  LogCapture log;
  World world;
  Engine* engine = world->GetEngine();
  std::vector<Vector3> six = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
  struct Case {
    uint32_t vertexCount;
    const uint32_t* indices;
    uint32_t triangleCount;
    int result;
    bool logged;
  };
  const uint32_t beyond[3] = {0, 1, 6};
  const Case cases[] = {
      {4, nullptr, 0, 0x10000, false},  // 4 is not a multiple of 3
      {6, nullptr, 0, 0, false},        // two triangles
      {2, nullptr, 0, 0x10000, false},  // too few vertices
      {6, beyond, 1, 0x10000, true},    // an index past the vertices
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.vertexCount);
    log.Take();
    TriangleMeshDesc desc;
    desc.m_pEngine = engine;
    desc.m_uiVertexCount = test.vertexCount;
    desc.m_pVertices = six.data();
    desc.m_pIndices = test.indices;
    desc.m_uiTriangleCount = test.triangleCount;
    Core::StrongPtr<TriangleMesh> mesh;
    EXPECT_EQ(PhysicsFactory::CreateTriangleMesh(desc, mesh), test.result);
    EXPECT_EQ(!log.Errors().empty(), test.logged);
  }
  // No engine.
  ConvexMeshDesc convex;
  convex.m_uiVertexCount = 6;
  convex.m_pVertices = six.data();
  Core::StrongPtr<ConvexMesh> hull;
  EXPECT_EQ(PhysicsFactory::CreateConvexMesh(convex, hull), 0x10000);
  // Flat points enclose nothing.
  const std::vector<Vector3> flat = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  convex.m_pEngine = engine;
  convex.m_pVertices = flat.data();
  convex.m_uiVertexCount = 4;
  EXPECT_EQ(PhysicsFactory::CreateConvexMesh(convex, hull), 0x10000);
  EXPECT_NE(log.Take().find("Cannot cook the convex mesh"), std::string::npos);
}

TEST(BtMeshCooking, CookedBytesAreUsedAsTheyAreAndThenDropped) {
  World world;
  const std::vector<Vector3> cube = UnitCube();
  MemoryOutputStream out;
  ASSERT_EQ(PhysicsFactory::CookConvexMesh(cube.data(), 8, out), 0);
  ConvexMeshDesc desc;
  desc.m_pEngine = world->GetEngine();
  desc.m_xCookedData = QV_NEW(Memory::OT_PhysX) CookedData();
  ASSERT_TRUE(desc.m_xCookedData->Assign(out.getData(), out.getSize()));
  // No points: only the bytes can make the mesh.
  Core::StrongPtr<ConvexMesh> hull;
  ASSERT_EQ(PhysicsFactory::CreateConvexMesh(desc, hull), 0);
  EXPECT_FALSE(desc.m_xCookedData);
  VertexArray vertices;
  hull->GetVertices(vertices);
  EXPECT_EQ(vertices.size(), 8);
}

TEST(BtMeshCooking, TheReaderRefusesDamagedBytes) {
  LogCapture log;
  const std::vector<Vector3> cube = UnitCube();
  const uint32_t indices[3] = {0, 1, 2};
  MemoryOutputStream hull, mesh;
  ASSERT_EQ(PhysicsFactory::CookConvexMesh(cube.data(), 8, hull), 0);
  ASSERT_EQ(PhysicsFactory::CookTriangleMesh(cube.data(), 8, indices, 1, mesh), 0);
  const std::vector<uint8_t> good = Bytes(mesh);
  CookedMesh decoded;
  ASSERT_EQ(CookedMesh::Read(good.data(), static_cast<uint32_t>(good.size()), decoded), 0);
  auto patched = [&](size_t offset, uint32_t value) {
    std::vector<uint8_t> bytes = good;
    std::memcpy(bytes.data() + offset, &value, 4);
    return bytes;
  };
  const size_t triangles = 16 + 8 * 12;
  const std::vector<std::vector<uint8_t>> bad = {
      std::vector<uint8_t>(good.begin(), good.begin() + 3),   // shorter than the magic
      std::vector<uint8_t>(good.begin(), good.end() - 1),     // truncated
      patched(0, 0x4D434158),                                 // magic
      patched(4, 2),                                          // version
      patched(8, 6),                                          // kind
      patched(12, 0x40000000),                                // vertex count past the bytes
      patched(triangles, 0x7FFFFFFF),                         // triangle count past the bytes
      patched(triangles + 4 + 8, 8),                          // index = vertex count
      patched(16, 0x7FC00000),                                // a vertex that is not a number
      [&] { auto b = good; b.push_back(0); return b; }(),     // trailing bytes
  };
  for (size_t i = 0; i < bad.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(CookedMesh::Read(bad[i].data(), static_cast<uint32_t>(bad[i].size()), decoded), 0x10000);
  }
  // A hull with more than 255 vertices is not a hull of this format.
  std::vector<uint8_t> big = Bytes(hull);
  const uint32_t many = 256;
  std::memcpy(big.data() + 12, &many, 4);
  EXPECT_EQ(CookedMesh::Read(big.data(), static_cast<uint32_t>(big.size()), decoded), 0x10000);
  EXPECT_EQ(CookedMesh::Read(nullptr, 100, decoded), 0x10000);
}

TEST(BtMeshShapes, RaysHitACookedUnitCubeOnItsFaces) {
  World world;
  Core::StrongPtr<ConvexMesh> hull = MakeConvex(world->GetEngine(), UnitCube());
  ASSERT_TRUE(hull);
  ShapeDesc* shape = new ShapeDesc();
  shape->m_uiKind = Shape::E_CONVEX;
  shape->m_pConvexMesh = hull.Get();
  Actor* cube = world.Make(Matrix34(0.0f, 0.0f, 3.0f), {shape}, 2.0f);
  ASSERT_NE(cube, nullptr);
  EXPECT_NEAR(cube->GetInertiaTensor().x, 2.0f / 6.0f, 1e-4f);
  EXPECT_EQ(cube->GetShape(0)->GetDimensions(), Vector3(1.0f, 1.0f, 1.0f));
  struct Case {
    Vector3 origin, direction, position, normal;
  } cases[] = {
      {{0.2f, -0.1f, 10.0f}, {0, 0, -1}, {0.2f, -0.1f, 3.5f}, {0, 0, 1}},
      {{-5.0f, 0.3f, 3.1f}, {1, 0, 0}, {-0.5f, 0.3f, 3.1f}, {-1, 0, 0}},
      {{0.1f, 5.0f, 2.8f}, {0, -1, 0}, {0.1f, 0.5f, 2.8f}, {0, 1, 0}},
  };
  for (const Case& test : cases) {
    RaycastHit hit;
    ASSERT_TRUE(world->RaycastNearest(hit, Math::Ray(test.origin, test.direction, 50.0f), E_ALL_SHAPES, 0xFFFFFFFFu,
                                      c_uiAnyMaterial));
    EXPECT_TRUE(hit.m_vPosition.Equals(test.position, 1e-4f));
    EXPECT_TRUE(hit.m_vNormal.Equals(test.normal, 1e-4f));
  }
  // It falls and rests on the ground with its faces where they are.
  ASSERT_NE(world.Ground(), nullptr);
  world.Step(480);
  EXPECT_NEAR(cube->GetWorldPositionDirectly().z, 0.5f, 0.002f);
}

TEST(BtMeshShapes, TriangleMeshesAreHitOnTheirTrianglesAndCarryBodies) {
  World world;
  // A 10 × 10 square of two triangles at z 0, scaled by 2 through the pose.
  const std::vector<Vector3> square = {{-5, -5, 0}, {5, -5, 0}, {-5, 5, 0}, {5, 5, 0}};
  const uint32_t indices[6] = {0, 1, 2, 2, 1, 3};
  TriangleMeshDesc desc;
  desc.m_pEngine = world->GetEngine();
  desc.m_uiVertexCount = 4;
  desc.m_pVertices = square.data();
  desc.m_uiTriangleCount = 2;
  desc.m_pIndices = indices;
  Core::StrongPtr<TriangleMesh> mesh;
  ASSERT_EQ(PhysicsFactory::CreateTriangleMesh(desc, mesh), 0);
  ShapeDesc* shape = new ShapeDesc();
  shape->m_uiKind = Shape::E_TRIANGLE_MESH;
  shape->m_pTriangleMesh = mesh.Get();
  shape->m_mLocalTransform = Matrix34(Vector3(0.0f, 0.0f, 0.0f), Quaternion(0.0f, 0.0f, 0.0f, 1.0f),
                                      Vector3(2.0f, 2.0f, 2.0f));
  Actor* floor = world.Make(Matrix34(0.0f, 0.0f, 0.0f), {shape});
  ASSERT_NE(floor, nullptr);
  RaycastHit hit;
  ASSERT_TRUE(world->RaycastNearest(hit, Math::Ray({8.0f, 8.0f, 4.0f}, {0, 0, -1}, 10.0f), E_ALL_SHAPES, 0xFFFFFFFFu,
                                    c_uiAnyMaterial));
  EXPECT_EQ(hit.m_uiFaceIndex, 1u);
  EXPECT_NEAR(hit.m_fDistance, 4.0f, 1e-4f);
  EXPECT_TRUE(hit.m_vNormal.Equals({0, 0, 1}, 1e-4f));
  EXPECT_FALSE(world->RaycastNearest(hit, Math::Ray({11.0f, 8.0f, 4.0f}, {0, 0, -1}, 10.0f), E_ALL_SHAPES,
                                     0xFFFFFFFFu, c_uiAnyMaterial));
  Actor* ball = world.Sphere({6.0f, 6.0f, 2.0f}, 0.5f, 1.0f);
  ASSERT_NE(ball, nullptr);
  world.Step(240);
  EXPECT_NEAR(ball->GetWorldPositionDirectly().z, 0.5f, 0.05f);
}
