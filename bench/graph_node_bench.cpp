// The scene graph's frame update and node turnover, each beside its reference
// measured in the same run:
// - the chunk pool's update of a 100,000-node tree whose every node moved,
//   beside a plain array computing the same parent x local products in
//   parent-first order (goal: ratio <= 1.5);
// - creating and releasing a graph node, beside the engine's new and delete
//   of an object of the same size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/interleaved_runs.h"
#include "engine/graphics/graph_node.h"
#include "engine/graphics/graph_node_chunk_pool.h"
#include "engine/graphics/scene_graph.h"
#include "engine/math/matrix.h"

namespace {

using Arvenne::Core::StrongPtr;
using Arvenne::Graphics::GraphNode;
using Arvenne::Graphics::GraphNodeChunkPool;
using Arvenne::Graphics::SceneGraph;
using Arvenne::Math::Matrix34;
using Arvenne::Math::Vector3;

constexpr int c_iNodeCount = 100000;
constexpr int c_iBranching = 4;

int ParentOf(int i) { return (i - 1) / c_iBranching; }

Matrix34 LocalOf(int i) {
  Matrix34 m(Arvenne::Math::AngleAxis(Vector3(0.0f, 0.0f, 1.0f), 0.001f * static_cast<float>(i % 97)));
  m.SetTranslation(0.1f * static_cast<float>(i % 7), 1.0f, 0.0f);
  return m;
}

// A tree of nodes below a scene root, node i below node (i - 1) / 4, linked
// in that order.
struct Scene {
  StrongPtr<SceneGraph> xRoot;
  std::vector<StrongPtr<GraphNode>> aNodes;

  Scene() {
    GraphNodeChunkPool::s_oInstance.Create();
    xRoot = new SceneGraph();
    aNodes.reserve(c_iNodeCount);
    for (int i = 0; i < c_iNodeCount; ++i) {
      aNodes.emplace_back(new GraphNode(false));
      aNodes.back()->SetLocalMatrix(LocalOf(i));
      aNodes.back()->LinkToNode(i == 0 ? static_cast<GraphNode*>(xRoot.Get()) : aNodes[ParentOf(i)].Get());
    }
    xRoot->UpdateHierarchy();
    xRoot->UpdateHierarchy();
  }
  ~Scene() {
    aNodes.clear();
    xRoot = nullptr;
    GraphNodeChunkPool::s_oInstance.Destroy();
  }
};

void BM_PoolUpdateAllMoved(benchmark::State& state) {
  Scene scene;
  GraphNode* top = scene.aNodes[0].Get();
  const Matrix34 local = top->GetLocalMatrix();
  for (auto _ : state) {
    // The top node moves; every node below follows in this update.
    top->SetLocalMatrix(local);
    scene.xRoot->UpdateHierarchy();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * c_iNodeCount);
}

void BM_PlainArrayUpdate(benchmark::State& state) {
  std::vector<Matrix34> local(c_iNodeCount), world(c_iNodeCount);
  std::vector<int> parent(c_iNodeCount);
  for (int i = 0; i < c_iNodeCount; ++i) {
    local[i] = LocalOf(i);
    parent[i] = i == 0 ? -1 : ParentOf(i);
  }
  const Matrix34 identity(0.0f, 0.0f, 0.0f);
  for (auto _ : state) {
    for (int i = 0; i < c_iNodeCount; ++i) {
      const Matrix34& parentWorld = parent[i] < 0 ? identity : world[parent[i]];
      Arvenne::Math::RowOps::AffineMultiply(world[i].m, parentWorld.m, local[i].m);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * c_iNodeCount);
}

void BM_NodeCreateDelete(benchmark::State& state) {
  GraphNodeChunkPool::s_oInstance.Create();
  for (auto _ : state) {
    StrongPtr<GraphNode> node(new GraphNode(false));
    benchmark::DoNotOptimize(node.Get());
  }
  GraphNodeChunkPool::s_oInstance.Destroy();
}

struct SameSize {
  alignas(GraphNode) unsigned char bytes[sizeof(GraphNode)];
};

void BM_EngineNewDeleteSameSize(benchmark::State& state) {
  for (auto _ : state) {
    SameSize* object = QV_NEW(Arvenne::Memory::MakeTag(Arvenne::Memory::OT_GraphNode)) SameSize();
    benchmark::DoNotOptimize(object);
    delete object;
  }
}

void Repeated(benchmark::internal::Benchmark* b) {
  // The least of several runs is the figure least disturbed by other work on
  // the machine.
  b->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics(
      "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

BENCHMARK(BM_PoolUpdateAllMoved)->Apply(Repeated)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainArrayUpdate)->Apply(Repeated)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NodeCreateDelete)->Apply(Repeated);
BENCHMARK(BM_EngineNewDeleteSameSize)->Apply(Repeated);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.aggregate_name == "min") m_aBest[run.run_name.function_name] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    std::printf("\nratios (least of 5 runs)\n");
    Print("pool update / plain array (goal <= 1.5)", "BM_PoolUpdateAllMoved", "BM_PlainArrayUpdate");
    Print("node create+delete / engine new+delete", "BM_NodeCreateDelete", "BM_EngineNewDeleteSameSize");
  }

 private:
  void Print(const char* label, const char* measured, const char* reference) const {
    const auto a = m_aBest.find(measured);
    const auto b = m_aBest.find(reference);
    if (a == m_aBest.end() || b == m_aBest.end() || b->second <= 0) return;
    std::printf("  %-42s %7.3f\n", label, a->second / b->second);
  }

  std::map<std::string, double> m_aBest;
};

}  // namespace

int main(int argc, char** argv) {
  Arvenne::Bench::InitializeInterleaved(argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
