// Scene ray casts: 1,000 boxes standing on a 256 × 256 height field, rays
// cast down at a slant from above. The engine's RaycastNearest (per-shape and
// per-triangle filtering, exact shape tests) against Bullet's own rayTest
// with a closest-hit callback on the same world, in the same run. The figure
// to watch is the ratio counter (scene time per ray / Bullet time per ray),
// whose goal is 1.1 or less.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/filesystem/file_system_controller.h"
#include "engine/filesystem/memory_file.h"
#include "engine/lua/lua_script.h"
#include "engine/physics/bullet/bt_reference_world.h"
#include "engine/physics/physics_actor.h"
#include "engine/physics/physics_engine.h"
#include "engine/physics/physics_factory.h"
#include "engine/physics/physics_scene.h"
#include "engine/physics/physics_shape.h"

namespace {

using namespace Arvenne;
using namespace Arvenne::Physics;
using Math::Matrix34;
using Math::Vector3;

constexpr int c_iBoxes = 1000;
constexpr uint32_t c_uiFieldSide = 256;
constexpr float c_fCell = 2.0f;
constexpr int c_iRays = 4096;

class TuningFiles final : public Core::FileSystemController {
 public:
  TuningFiles() : m_pPrevious(SetInstance(this)) {}
  ~TuningFiles() override { SetInstance(m_pPrevious); }
  int OpenFile(const Core::VirtualPath& path, Core::StrongPtr<Core::VirtualFile>& file,
               const Core::OpenFileDesc&) override {
    if (std::string(path.c_str()) != "TUNING:/PHYSIC.LUA") return 0x1000C;
    Core::StrongPtr<Core::MemoryFile> memory(Core::MemoryFile::New());
    Core::MemoryFile::Desc desc;
    desc.pData = reinterpret_cast<uint8_t*>(const_cast<char*>(m_sText.data()));
    desc.uiSize = static_cast<uint32_t>(m_sText.size());
    desc.oPath = path;
    memory->Create(&desc);
    file = memory.Get();
    return 0;
  }
  bool Exists(const Core::VirtualPath& path, bool) override {
    return std::string(path.c_str()) == "TUNING:/PHYSIC.LUA";
  }
  Core::VirtualPath FindFirstVirtualPath(const Core::PhysicalPath&) override { return Core::VirtualPath(); }
  int Mount(const Core::Path&, Core::StorageDevice) override { return 0x10000; }
  int UnMount(const Core::Path&, Core::StorageDevice) override { return 0x10000; }
  int AddAlias(const Core::VirtualPath&, const Core::PhysicalPath&) override { return 0; }
  int RemoveAlias(const Core::VirtualPath&, const Core::PhysicalPath&) override { return 0; }

 private:
  Core::FileSystemController* m_pPrevious;
  std::string m_sText = "for a = 0, 31 do for b = a, 31 do Physic.SetCollisionGroupPair(a, b, true) end end";
};

// A fixed pseudo-random sequence, so both sides cast the same rays.
uint32_t Next(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}
float Unit(uint32_t& state) { return static_cast<float>(Next(state) & 0xFFFF) / 65535.0f; }

class QueryScene {
 public:
  QueryScene() {
    Core::LuaScript::CreateGlobalInstance();
    PhysicsFactory::CreateEngine(EngineDesc(), m_xEngine);
    SceneDesc sceneDesc;
    sceneDesc.m_xEngine = m_xEngine;
    sceneDesc.m_vGravity = {0.0f, 0.0f, -9.81f};
    m_pScene = PhysicsFactory::CreateScene(sceneDesc);

    // Rolling ground: rows along +X, columns along -Y.
    std::vector<HeightFieldSample> samples(c_uiFieldSide * c_uiFieldSide);
    for (uint32_t r = 0; r < c_uiFieldSide; ++r)
      for (uint32_t c = 0; c < c_uiFieldSide; ++c)
        samples[r * c_uiFieldSide + c].iHeight = static_cast<int16_t>(((r * 7 + c * 13) % 23) * 10);
    HeightFieldShapeDesc field;
    field.m_uiRows = field.m_uiColumns = c_uiFieldSide;
    field.m_fRowScale = field.m_fColumnScale = c_fCell;
    field.m_fHeightScale = 0.01f;
    field.m_pSamples = samples.data();
    field.m_uiSampleCount = static_cast<uint32_t>(samples.size());
    ActorDesc ground;
    ground.m_pScene = m_pScene;
    ground.m_aShapeDescs.push_back(&field);
    m_aActors.push_back(PhysicsFactory::CreateActor(ground));

    ShapeDesc box;
    box.m_uiKind = Shape::E_BOX;
    box.m_vBoxSize = {1.5f, 1.5f, 3.0f};
    uint32_t state = 7;
    const float span = c_fCell * static_cast<float>(c_uiFieldSide - 1);
    for (int i = 0; i < c_iBoxes; ++i) {
      ActorDesc desc;
      desc.m_pScene = m_pScene;
      desc.m_xGlobalPose = Math::Matrix44(Matrix34(Unit(state) * span, -Unit(state) * span, 3.0f));
      desc.m_aShapeDescs.push_back(&box);
      m_aActors.push_back(PhysicsFactory::CreateActor(desc));
    }
    m_pScene->FlushQueryUpdates();

    for (int i = 0; i < c_iRays; ++i) {
      const Vector3 from(Unit(state) * span, -Unit(state) * span, 20.0f);
      const Vector3 slant((Unit(state) - 0.5f) * 10.0f, (Unit(state) - 0.5f) * 10.0f, -25.0f);
      m_aFrom.push_back(from);
      m_aTo.push_back(from + slant);
    }
  }
  ~QueryScene() {
    for (Actor* actor : m_aActors) PhysicsFactory::DestroyActor(actor);
    delete m_pScene;
    m_xEngine = nullptr;
    Core::LuaScript::DestroyGlobalInstance();
  }

  // Seconds for every ray; `hits` counts the rays that hit.
  double CastScene(int& hits) {
    hits = 0;
    PhysicsSceneLock lock(m_pScene, Read);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < c_iRays; ++i) {
      Math::Ray ray;
      ray.BuildFromSegment(m_aFrom[i], m_aTo[i], true);
      RaycastHit hit;
      if (m_pScene->RaycastNearest(hit, ray, E_ALL_SHAPES, 0xFFFFFFFFu, c_uiAnyMaterial)) ++hits;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  double CastBullet(int& hits) {
    hits = 0;
    PhysicsSceneLock lock(m_pScene, Read);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < c_iRays; ++i)
      if (BtReferenceWorld::RaycastClosest(*m_pScene, m_aFrom[i], m_aTo[i]) >= 0.0f) ++hits;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

 private:
  Core::StrongPtr<Engine> m_xEngine;
  Scene* m_pScene = nullptr;
  std::vector<Actor*> m_aActors;
  std::vector<Vector3> m_aFrom, m_aTo;
};

void BM_RaycastNearest(benchmark::State& state) {
  TuningFiles files;
  QueryScene scene;
  double sceneSeconds = 0.0, bulletSeconds = 0.0;
  int sceneHits = 0, bulletHits = 0;
  bool sceneFirst = false;
  for (auto _ : state) {
    double time;
    if (sceneFirst) {
      time = scene.CastScene(sceneHits);
      bulletSeconds += scene.CastBullet(bulletHits);
    } else {
      bulletSeconds += scene.CastBullet(bulletHits);
      time = scene.CastScene(sceneHits);
    }
    sceneFirst = !sceneFirst;
    sceneSeconds += time;
    state.SetIterationTime(time);
  }
  const double rays = static_cast<double>(state.iterations()) * c_iRays;
  state.counters["scene_ns_per_ray"] = sceneSeconds * 1e9 / rays;
  state.counters["bullet_ns_per_ray"] = bulletSeconds * 1e9 / rays;
  state.counters["ratio"] = bulletSeconds > 0.0 ? sceneSeconds / bulletSeconds : 0.0;
  state.counters["scene_hits"] = sceneHits;
  state.counters["bullet_hits"] = bulletHits;
}
BENCHMARK(BM_RaycastNearest)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
