// Physics scene overhead: 100 and 1,000 boxes on a ground, 1,000 steps, through
// the engine's scene and through a bare Bullet world with the same settings
// (BtReferenceWorld), in the same run; then the scene again with every contact
// reported. The boxes never sleep, so every step does its full work. The
// figure to watch is the ratio counter (scene time / bare Bullet time), whose
// goal is 1.1 or less.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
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

constexpr int c_iSteps = 1000;
constexpr float c_fDt = 1.0f / 120.0f;
const Vector3 c_vGravity(0.0f, 0.0f, -9.81f);

// Serves the tuning file that makes every group pair collide.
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

Vector3 GridPosition(int index, int count) {
  int side = 1;
  while (side * side < count) ++side;
  return {static_cast<float>(index % side) * 1.5f, static_cast<float>(index / side) * 1.5f, 0.5f};
}

class SceneRun {
 public:
  SceneRun(int boxes, bool reports) {
    Core::LuaScript::CreateGlobalInstance();
    PhysicsFactory::CreateEngine(EngineDesc(), m_xEngine);
    SceneDesc sceneDesc;
    sceneDesc.m_xEngine = m_xEngine;
    sceneDesc.m_vGravity = c_vGravity;
    m_pScene = PhysicsFactory::CreateScene(sceneDesc);

    ShapeDesc plane;
    plane.m_uiKind = Shape::E_PLANE;
    ActorDesc ground;
    ground.m_pScene = m_pScene;
    Matrix34 up(Math::Quaternion(Vector3(0.0f, 1.0f, 0.0f), -1.5707963f));
    ground.m_xGlobalPose = Math::Matrix44(up);
    ground.m_aShapeDescs.push_back(&plane);
    m_aActors.push_back(PhysicsFactory::CreateActor(ground));

    ShapeDesc box;
    box.m_uiKind = Shape::E_BOX;
    BodyDesc body;
    body.m_fMass = 1.0f;
    body.m_fSleepLinearVelocity = 0.0f;
    for (int i = 0; i < boxes; ++i) {
      ActorDesc desc;
      desc.m_pScene = m_pScene;
      desc.m_pBodyDesc = &body;
      const Vector3 p = GridPosition(i, boxes);
      desc.m_xGlobalPose = Math::Matrix44(Matrix34(p.x, p.y, p.z));
      desc.m_aShapeDescs.push_back(&box);
      Actor* actor = PhysicsFactory::CreateActor(desc);
      if (reports) actor->SetContactReportFlags(7);
      m_aActors.push_back(actor);
    }
  }
  ~SceneRun() {
    for (Actor* actor : m_aActors) PhysicsFactory::DestroyActor(actor);
    delete m_pScene;
    m_xEngine = nullptr;
    Core::LuaScript::DestroyGlobalInstance();
  }
  void Step() {
    m_pScene->SimulateAConstantStep(c_fDt);
    m_pScene->ClearModifiedActors();
    if (ContactPairPool* pool = m_pScene->GetCurrentContactPool()) pool->Clear();
  }

 private:
  Core::StrongPtr<Engine> m_xEngine;
  Scene* m_pScene = nullptr;
  std::vector<Actor*> m_aActors;
};

// Bullet multiplies the two bodies' values; the scene averages its default
// materials' (0.5 friction, 0.45 restitution). Square roots give the bare
// world the same contacts.
void FillReference(BtReferenceWorld& world, int boxes) {
  const float friction = std::sqrt(0.5f), restitution = std::sqrt(0.45f);
  world.AddGround(friction, restitution);
  for (int i = 0; i < boxes; ++i)
    world.AddBox(GridPosition(i, boxes), {1.0f, 1.0f, 1.0f}, 1.0f, friction, restitution, 0.05f, 0.0f);
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

double RunReference(int boxes) {
  BtReferenceWorld raw(c_vGravity, 4, 2.0f);
  FillReference(raw, boxes);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < c_iSteps; ++i) raw.Step(c_fDt);
  const double elapsed = Seconds(std::chrono::steady_clock::now() - start);
  benchmark::DoNotOptimize(raw.GetHeightSum());
  return elapsed;
}

double RunScene(int boxes, bool reports) {
  SceneRun scene(boxes, reports);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < c_iSteps; ++i) scene.Step();
  return Seconds(std::chrono::steady_clock::now() - start);
}

// Times the scene and the bare world in turn, each going first every other
// iteration so that neither always inherits the other's caches; the scene's
// time is the benchmark's, the bare world's and the ratio are counters.
void BM_PhysicsBoxes(benchmark::State& state) {
  const int boxes = static_cast<int>(state.range(0));
  const bool reports = state.range(1) != 0;
  TuningFiles files;
  // A thousand bodies touching give more points than a step's pool holds;
  // the bench measures the reports, not the log of the points dropped.
  ContactPairPool::SetLogOverflow(false);
  double sceneSeconds = 0.0, rawSeconds = 0.0;
  bool sceneFirst = false;
  for (auto _ : state) {
    double scene;
    if (sceneFirst) {
      scene = RunScene(boxes, reports);
      rawSeconds += RunReference(boxes);
    } else {
      rawSeconds += RunReference(boxes);
      scene = RunScene(boxes, reports);
    }
    sceneFirst = !sceneFirst;
    sceneSeconds += scene;
    state.SetIterationTime(scene);
  }
  state.counters["scene_ms"] = sceneSeconds * 1000.0 / static_cast<double>(state.iterations());
  state.counters["bullet_ms"] = rawSeconds * 1000.0 / static_cast<double>(state.iterations());
  state.counters["ratio"] = rawSeconds > 0.0 ? sceneSeconds / rawSeconds : 0.0;
}
BENCHMARK(BM_PhysicsBoxes)
    ->Args({100, 0})
    ->Args({1000, 0})
    ->Args({100, 1})
    ->Args({1000, 1})
    ->ArgNames({"boxes", "reports"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
