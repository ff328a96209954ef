// The device layer's hot paths, each beside the same work done plainly:
// - finding an existing sampler description among 60 through the device
//   (which holds its mutex for the search) beside the same compare loop
//   without the mutex, on 1 and 4 threads (goal <= 1.5 at 1 thread);
// - a view context built from a camera and its per-camera buffer filled
//   (InitFromCamera + SetActive) beside the same matrix work written inline
//   (goal <= 1.3, no allocation).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/interleaved_runs.h"
#include "bench/malloc_counter.h"
#include "bench/min_ratio_reporter.h"
#include "drivers/graphics/null/graphics_null.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/graph_node_chunk_pool.h"
#include "engine/graphics/graphics_registration.h"
#include "engine/graphics/view_context.h"
#include "engine/math/transform.h"
#include "engine/reflection/class_registry.h"

using namespace Arvenne;
using namespace Arvenne::Graphics;

namespace {

constexpr int c_iSamplers = 60;

struct Fixture {
  Fixture() {
    UserLogCallback = nullptr;
    GraphNodeChunkPool::s_oInstance.Create();
    Core::ClassRegistry::CreateInstance();
    if (CreateGraphicsNULL(GraphicsDesc()) != 0) {
      std::fprintf(stderr, "the null graphics device did not start\n");
      std::exit(1);
    }
    pDevice = GetVideoDevice();
    for (int i = pDevice->GetSamplerStatesCount(); i < c_iSamplers; ++i)
      pDevice->GetOrCreateSamplerStatesIndex(SamplerAddressFilter::Make(E_TEXTURE_ADDRESS_BORDER, 2, i));
    oLast = pDevice->GetSamplerStates(c_iSamplers - 1)->GetStates();
    for (int i = 0; i < c_iSamplers; ++i) apSamplers[i] = pDevice->GetSamplerStates(i);
    xCamera = new Camera();
    Math::Matrix34 world = Math::M_MATRIX34_IDENTITY;
    world.SetTranslation(Math::Vector3(3.0f, -4.0f, 2.5f));
    xCamera->SetWorldMatrix(world);
    GraphNode::UpdateHierarchy(xCamera.Get());
    oViewport.width = 1280;
    oViewport.height = 720;
  }
  VideoDevice* pDevice = nullptr;
  SamplerAddressFilter oLast;
  SamplerStates* apSamplers[c_iSamplers] = {};
  Core::StrongPtr<Camera> xCamera;
  Viewport oViewport;
};

Fixture& Shared() {
  static Fixture s_oFixture;
  return s_oFixture;
}

void Sampler_GetOrCreateIndex(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) benchmark::DoNotOptimize(f.pDevice->GetOrCreateSamplerStatesIndex(f.oLast));
}
// One name per thread count: the reporter keys its results by name.
void Sampler_GetOrCreateIndex_1Thread(benchmark::State& state) { Sampler_GetOrCreateIndex(state); }
void Sampler_GetOrCreateIndex_4Threads(benchmark::State& state) { Sampler_GetOrCreateIndex(state); }
BENCHMARK(Sampler_GetOrCreateIndex_1Thread)->Threads(1)->Apply(Bench::RepeatedWithLeast);
BENCHMARK(Sampler_GetOrCreateIndex_4Threads)->Threads(4)->Apply(Bench::RepeatedWithLeast);

void Reference_SamplerCompareLoop(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    int found = 0;
    for (int i = 0; i < c_iSamplers; ++i) {
      if (f.apSamplers[i] != nullptr && f.apSamplers[i]->IsEqual(f.oLast)) {
        found = i;
        break;
      }
    }
    benchmark::DoNotOptimize(found);
  }
}
void Reference_SamplerCompareLoop_1Thread(benchmark::State& state) { Reference_SamplerCompareLoop(state); }
void Reference_SamplerCompareLoop_4Threads(benchmark::State& state) { Reference_SamplerCompareLoop(state); }
BENCHMARK(Reference_SamplerCompareLoop_1Thread)->Threads(1)->Apply(Bench::RepeatedWithLeast);
BENCHMARK(Reference_SamplerCompareLoop_4Threads)->Threads(4)->Apply(Bench::RepeatedWithLeast);

void ViewContext_InitFromCameraSetActive(benchmark::State& state) {
  Fixture& f = Shared();
  ViewContext context;
  const long before = Bench::MallocCount();
  for (auto _ : state) {
    context.InitFromCamera(f.xCamera.Get(), f.oViewport, Math::Vector2(0.25f, -0.25f));
    context.SetActive(RenderLayer::GetContextId(0), true);
    benchmark::DoNotOptimize(&context);
  }
  state.counters["allocations"] =
      benchmark::Counter(double(Bench::MallocCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(ViewContext_InitFromCameraSetActive)->Apply(Bench::RepeatedWithLeast);

// The same matrices, frustum and buffer contents, computed in one function
// into a buffer of its own.
void Reference_InlineMatrixWork(benchmark::State& state) {
  Fixture& f = Shared();
  alignas(16) float buffer[72];
  Math::Frustum frustum;
  for (auto _ : state) {
    Math::Matrix44 view = Math::M_MATRIX_IDENTITY;
    Math::Matrix44(f.xCamera->GetWorldMatrix()).Inverse(view);
    Math::Matrix44 projection;
    Math::MatrixPerspectiveFovRH(&projection, f.xCamera->GetFov(), f.xCamera->GetNearClip(),
                                 f.xCamera->GetFarClip(), 1280.0f / 720.0f);
    projection(0, 2) += 0.25f;
    projection(1, 2) -= 0.25f;
    Math::Matrix44 inverseView = Math::M_MATRIX_IDENTITY, inverseViewProjection = Math::M_MATRIX_IDENTITY,
                   inverseProjection = Math::M_MATRIX_IDENTITY;
    view.Inverse(inverseView);
    const Math::Matrix44 viewProjection = projection * view;
    viewProjection.Inverse(inverseViewProjection);
    projection.Inverse(inverseProjection);
    frustum.BuildFromViewProj(viewProjection, Math::Vector3(-1, -1, 1), Math::Vector3(1, 1, 0));
    Math::Matrix44 rotation = inverseView;
    rotation.SetTranslation(0.0f, 0.0f, 0.0f);
    Math::Matrix44 viewRotation = Math::M_MATRIX_IDENTITY;
    rotation.Inverse(viewRotation);
    const float heading = std::atan2(rotation(1, 0), rotation(0, 0));
    Math::Matrix44 headingRotation = Math::M_MATRIX_IDENTITY;
    headingRotation.SetRotationZ(heading);
    const Math::Matrix44 first = projection * viewRotation;
    const Math::Matrix44 clipToWorld = rotation * inverseProjection;
    std::memcpy(buffer, first.m, 64);
    std::memcpy(buffer + 32, headingRotation.m, 64);
    std::memcpy(buffer + 52, clipToWorld.m, 64);
    buffer[16] = inverseView(0, 3);
    buffer[20] = inverseProjection.m[10];
    buffer[24] = -inverseView(0, 2);
    benchmark::DoNotOptimize(buffer);
    benchmark::DoNotOptimize(&frustum);
  }
}
BENCHMARK(Reference_InlineMatrixWork)->Apply(Bench::RepeatedWithLeast);

}  // namespace

int main(int argc, char** argv) {
  Bench::InitializeInterleaved(argc, argv);
  // Processor times: nothing measured waits, but for the mutex.
  Bench::MinRatioReporter reporter(Bench::MinRatioReporter::Time::E_PROCESSOR, "allocations");
  reporter.AddRatio("Sampler_GetOrCreateIndex_1Thread", "Reference_SamplerCompareLoop_1Thread",
                    "sampler index among 60, 1 thread / compare loop (goal <= 1.5)");
  reporter.AddRatio("Sampler_GetOrCreateIndex_4Threads", "Reference_SamplerCompareLoop_4Threads",
                    "sampler index among 60, 4 threads / compare loop");
  reporter.AddRatio("ViewContext_InitFromCameraSetActive", "Reference_InlineMatrixWork",
                    "view context from a camera + buffer / inline matrix work (goal <= 1.3)");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios("allocations per view context (goal 0)");
  benchmark::Shutdown();
  return 0;
}
