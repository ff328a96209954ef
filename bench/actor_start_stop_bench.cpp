// Sorted start and stop of a large actor tree beside a small one: a root
// with 10,000 child actors of 3 components each, and a root with 1,000 of
// them. The figure is the time per component; the goal is that the large
// tree costs at most 1.5 times the small one's per component, that is, the
// passes grow linearly with the number of components.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/game/game_context.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/component.h"
#include "engine/gameservices/object_factory.h"
#include "engine/graphics/graph_node_chunk_pool.h"

namespace Arvenne::GameServices::Bench {

// Does nothing but carry a priority, so the passes' own work is measured.
class BenchComponent : public Component {
  QV_MEMBER_REGISTRY(BenchComponent);

 public:
  BenchComponent(Actor& owner, CreationDesc& desc) : Component(owner, desc) {
    m_iPriority = static_cast<int16_t>(s_iNextPriority);
    s_iNextPriority = (s_iNextPriority * 7 + 3) % 11;
  }
  static inline int s_iNextPriority = 0;
};

}  // namespace Arvenne::GameServices::Bench

QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::Bench::BenchComponent, "Arvenne::GameServices::Bench::BenchComponent",
                          Arvenne::GameServices::Component)

namespace Arvenne::GameServices::Bench {

void BenchComponent::DeclareMyMembers(Core::MemberMap&) {}

namespace {

constexpr int c_iComponentsPerActor = 3;

void StartStop(benchmark::State& state) {
  const int actorCount = static_cast<int>(state.range(0));
  Graphics::GraphNodeChunkPool::s_oInstance.Create();
  ObjectFactory::CreateInstance();
  Game::GameContext context;
  ObjectFactory& factory = *ObjectFactory::GetInstance();
  factory.RegisterComponent<BenchComponent>();
  const StringId type = Core::TypeInfoTraits<BenchComponent>::GetTypeInfo()->GetTypeName();
  Actor* root = factory.CreateActor(String("Root"), nullptr, false, Actor::E_TYPE_LAYER);
  for (int i = 0; i < actorCount; ++i) {
    Actor* actor = factory.CreateActor(String("Actor"), root, false, Actor::E_TYPE_CLASSIC);
    for (int c = 0; c < c_iComponentsPerActor; ++c) factory.CreateComponent(type, actor, true);
  }
  for (auto _ : state) {
    if (root->Start() != 0 || root->Stop() != 0) state.SkipWithError("a pass failed");
  }
  state.SetItemsProcessed(state.iterations() * actorCount * c_iComponentsPerActor);
  factory.DestroyActor(root, true);
  ObjectFactory::DestroyInstance();
  Graphics::GraphNodeChunkPool::s_oInstance.Destroy();
}

void Repeated(benchmark::internal::Benchmark* b) {
  // The least of several runs is the figure least disturbed by other work on
  // the machine.
  b->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics(
      "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

BENCHMARK(StartStop)->Arg(1000)->Arg(10000)->Apply(Repeated)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.aggregate_name == "min")
        m_aBest[run.run_name.args] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatio() const {
    const auto small = m_aBest.find("1000");
    const auto large = m_aBest.find("10000");
    if (small == m_aBest.end() || large == m_aBest.end()) return;
    // Milliseconds per pass, turned into nanoseconds per component.
    const double perSmall = small->second / (1000.0 * c_iComponentsPerActor);
    const double perLarge = large->second / (10000.0 * c_iComponentsPerActor);
    std::printf("\nper-component time, least of 5 runs: 1,000 actors %.1f ns, 10,000 actors %.1f ns\n",
                perSmall * 1e6, perLarge * 1e6);
    std::printf("  %-42s %7.3f\n", "10,000 / 1,000 per component (goal <= 1.5)", perLarge / perSmall);
  }

 private:
  std::map<std::string, double> m_aBest;
};

}  // namespace
}  // namespace Arvenne::GameServices::Bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Arvenne::GameServices::Bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio();
  benchmark::Shutdown();
  return 0;
}
