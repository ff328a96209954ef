// The fuzzers' generated seeds are what they claim to be: every one is read
// without a failure by the reader its fuzzer feeds, so that a fuzzer started
// from them begins inside the format.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "engine/filesystem/memory_file.h"
#include "engine/graphics/graph_node_chunk_pool.h"
#include "engine/physics/memory_stream.h"
#include "engine/physics/physics_buffers.h"
#include "engine/physics/physics_material.h"
#include "engine/physics/physics_mesh.h"
#include "fuzz/spline_fuzz.h"
#include "tests/engine/physics/physics_test_world.h"
#include "tests/support/log_capture.h"
#include "tools/fuzz_seed_writer/fuzz_seed_writer.h"

namespace {

using namespace Arvenne;
using namespace Arvenne::Physics;
using Arvenne::Tools::FuzzSeeds::Seed;

Core::StrongPtr<Core::VirtualFile> FileOf(const uint8_t* data, size_t size) {
  Core::StrongPtr<Core::MemoryFile> file(Core::MemoryFile::New());
  Core::MemoryFile::Desc desc;
  desc.pData = const_cast<uint8_t*>(data);
  desc.uiSize = static_cast<uint32_t>(size);
  desc.bInPlace = true;
  EXPECT_EQ(file->Create(&desc), 0);
  return Core::StrongPtr<Core::VirtualFile>(file.Get());
}

}  // namespace

TEST(FuzzSeeds, EveryFamilyHasSeedsWithDistinctNames) {
  std::set<std::string> names;
  std::set<std::string> fuzzers;
  for (const Seed& seed : Tools::FuzzSeeds::AllSeeds()) {
    EXPECT_FALSE(seed.aBytes.empty()) << seed.sName;
    EXPECT_TRUE(names.insert(seed.sFuzzer + "/" + seed.sName).second) << seed.sName;
    fuzzers.insert(seed.sFuzzer);
  }
  EXPECT_EQ(fuzzers, (std::set<std::string>{"cooked_mesh_fuzz", "physics_chunk_fuzz", "physical_material_fuzz",
                                            "spline_fuzz"}));
}

TEST(FuzzSeeds, CookedMeshesReadAndWriteBackTheSameBytes) {
  const std::vector<Seed> seeds = Tools::FuzzSeeds::CookedMeshSeeds();
  ASSERT_EQ(seeds.size(), 2u);
  for (const Seed& seed : seeds) {
    SCOPED_TRACE(seed.sName);
    CookedMesh mesh;
    ASSERT_EQ(CookedMesh::Read(seed.aBytes.data(), uint32_t(seed.aBytes.size()), mesh), 0);
    EXPECT_FALSE(mesh.aVertices.empty());
    MemoryOutputStream out;
    ASSERT_EQ(mesh.Write(out), 0);
    ASSERT_EQ(out.getSize(), seed.aBytes.size());
    EXPECT_EQ(std::memcmp(out.getData(), seed.aBytes.data(), seed.aBytes.size()), 0);
  }
}

TEST(FuzzSeeds, PhysicsChunksReadWithTheirReader) {
  ASSERT_EQ(Graphics::GraphNodeChunkPool::s_oInstance.Create(), 0);
  ASSERT_EQ(PhysicsReader::CreateInstance(), 0);
  {
    PhysicsTest::World world;
    PhysicsReader& reader = *PhysicsReader::GetInstance();
    reader.SetDefaultScene(&world.GetScene());
    const std::vector<Seed> seeds = Tools::FuzzSeeds::PhysicsChunkSeeds();
    ASSERT_GE(seeds.size(), 6u);
    for (const Seed& seed : seeds) {
      SCOPED_TRACE(seed.sName);
      Core::StrongPtr<Core::VirtualFile> file = FileOf(seed.aBytes.data() + 1, seed.aBytes.size() - 1);
      Q3DBuffer geometry;
      QSIBuffer parameters;
      geometry.PushActors(4);
      int result = -1;
      switch (seed.aBytes[0] % 7) {
        case 0: result = reader.ReadPhyHeader(file.Get(), geometry); break;
        case 1: result = reader.ReadPhyActorNode(file.Get(), geometry, "node"); break;
        case 2: result = reader.ReadPhyJoints(file.Get(), geometry); break;
        case 3: result = reader.ReadPhyActorNodeCount(file.Get(), parameters); break;
        case 4: result = reader.ReadPhyActorNodeParams(file.Get(), parameters); break;
        case 5: result = reader.ReadPhyJointCount(file.Get(), parameters); break;
        default: result = reader.ReadPhyJointParams(file.Get(), parameters); break;
      }
      EXPECT_EQ(result, 0);
    }
  }
  PhysicsReader::DestroyInstance();
  Graphics::GraphNodeChunkPool::s_oInstance.Destroy();
}

TEST(FuzzSeeds, MaterialsReadAsBodiesOrWholeFiles) {
  if (PhysicalMaterialManager::IsNull()) PhysicalMaterialManager::CreateInstance();
  for (const Seed& seed : Tools::FuzzSeeds::MaterialSeeds()) {
    SCOPED_TRACE(seed.sName);
    const bool whole = seed.sName.size() > 4 && seed.sName.compare(seed.sName.size() - 4, 4, ".qmc") == 0;
    if (!whole) {
      MaterialDesc desc;
      Core::StrongPtr<Core::VirtualFile> file = FileOf(seed.aBytes.data(), seed.aBytes.size());
      EXPECT_EQ(ReadMaterialFile(file.Get(), desc), 0);
      EXPECT_EQ(ValidateMaterialDesc(desc), 0);
      continue;
    }
    Core::StrongPtr<Core::VirtualFile> file = FileOf(seed.aBytes.data(), seed.aBytes.size());
    PhysicalMaterialResourceLoader loader;
    EXPECT_FALSE(loader.CreateResource(file, String("FUZZ:/MATERIAL.QMC"), Core::E_RESOURCE_LOAD_SHARED).IsNull());
  }
  PhysicalMaterialManager::DestroyInstance();
}

TEST(FuzzSeeds, SplineScriptsKeepEveryRule) {
  const std::vector<Seed> seeds = Tools::FuzzSeeds::SplineSeeds();
  ASSERT_EQ(seeds.size(), 3u);
  for (const Seed& seed : seeds) {
    const char* broken = SplineFuzz::Run(seed.aBytes.data(), seed.aBytes.size());
    EXPECT_EQ(broken, nullptr) << seed.sName << ": " << broken;
  }
}
