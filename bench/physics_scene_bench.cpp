// Physics scene overhead: 100 and 1,000 boxes on a ground, 1,000 steps, through
// the engine's scene and through a bare Bullet world with the same settings
// (BtReferenceWorld), in the same run; then the scene again with every contact
// reported. The boxes never sleep, so every step does its full work. The
// figure to watch is the ratio counter (least scene time / least bare Bullet
// time over the runs, processor time of the stepping thread), whose goal is
// 1.05 or less at 100 boxes and 1.1 or less at 1,000.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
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

// Processor time of this thread: the stepping never waits, so other work on
// a shared machine weighs on neither side.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

struct Times {
  double fElapsed;
  double fProcessor;
};

Times RunReference(int boxes) {
  BtReferenceWorld raw(c_vGravity, 4, 2.0f);
  FillReference(raw, boxes);
  const auto start = std::chrono::steady_clock::now();
  const double processor = ThreadSeconds();
  for (int i = 0; i < c_iSteps; ++i) raw.Step(c_fDt);
  const Times times{Seconds(std::chrono::steady_clock::now() - start), ThreadSeconds() - processor};
  benchmark::DoNotOptimize(raw.GetHeightSum());
  return times;
}

Times RunScene(int boxes, bool reports) {
  SceneRun scene(boxes, reports);
  const auto start = std::chrono::steady_clock::now();
  const double processor = ThreadSeconds();
  for (int i = 0; i < c_iSteps; ++i) scene.Step();
  return {Seconds(std::chrono::steady_clock::now() - start), ThreadSeconds() - processor};
}

// Times the scene and the bare world in turn, each going first every other
// iteration so that neither always inherits the other's caches; the scene's
// elapsed time is the benchmark's; the least times of either side (the runs
// least disturbed by other work) and their ratio are counters.
void BM_PhysicsBoxes(benchmark::State& state) {
  const int boxes = static_cast<int>(state.range(0));
  const bool reports = state.range(1) != 0;
  TuningFiles files;
  // A thousand bodies touching give more points than a step's pool holds;
  // the bench measures the reports, not the log of the points dropped.
  ContactPairPool::SetLogOverflow(false);
  double sceneLeast = 1e30, rawLeast = 1e30;
  bool sceneFirst = false;
  for (auto _ : state) {
    Times scene, raw;
    if (sceneFirst) {
      scene = RunScene(boxes, reports);
      raw = RunReference(boxes);
    } else {
      raw = RunReference(boxes);
      scene = RunScene(boxes, reports);
    }
    sceneFirst = !sceneFirst;
    sceneLeast = std::min(sceneLeast, scene.fProcessor);
    rawLeast = std::min(rawLeast, raw.fProcessor);
    state.SetIterationTime(scene.fElapsed);
  }
  state.counters["scene_ms"] = sceneLeast * 1000.0;
  state.counters["bullet_ms"] = rawLeast * 1000.0;
  state.counters["ratio"] = rawLeast > 0.0 ? sceneLeast / rawLeast : 0.0;
}
// Runs of each side: ten at 100 boxes, four at 1,000.
BENCHMARK(BM_PhysicsBoxes)
    ->Args({100, 0})
    ->Args({100, 1})
    ->ArgNames({"boxes", "reports"})
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhysicsBoxes)
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->ArgNames({"boxes", "reports"})
    ->Iterations(4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
