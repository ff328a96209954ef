// Produce of a large actor tree beside a small one: a root description with
// 10,000 child descriptions of 3 components each (one property apiece), and
// one with 1,000; then the destruction of the same two trees (the root with
// its children). The figures are the times per actor; the goals are that the
// large tree costs at most 1.2 times the small one's per actor to produce and
// at most 1.3 times to destroy, that is, both grow linearly with the number
// of actors.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/gameservices/actor.h"
#include "engine/gameservices/component.h"
#include "engine/gameservices/object_factory.h"
#include "engine/reflection/member_makers.h"
#include "engine/graphics/graph_node_chunk_pool.h"

namespace Arvenne::GameServices::Bench {

// One float member, so every component reads one property.
class BenchComponent : public Component {
  QV_MEMBER_REGISTRY(BenchComponent);

 public:
  BenchComponent(Actor& owner, CreationDesc& desc) : Component(owner, desc) {}
  float m_fSpeed = 0.0f;
};
class BenchComponentB : public BenchComponent {
  QV_MEMBER_REGISTRY(BenchComponentB);

 public:
  using BenchComponent::BenchComponent;
};
class BenchComponentC : public BenchComponent {
  QV_MEMBER_REGISTRY(BenchComponentC);

 public:
  using BenchComponent::BenchComponent;
};

}  // namespace Arvenne::GameServices::Bench

QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::Bench::BenchComponent, "Arvenne::GameServices::Bench::BenchComponent",
                          Arvenne::GameServices::Component)
QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::Bench::BenchComponentB,
                          "Arvenne::GameServices::Bench::BenchComponentB", Arvenne::GameServices::Bench::BenchComponent)
QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::Bench::BenchComponentC,
                          "Arvenne::GameServices::Bench::BenchComponentC", Arvenne::GameServices::Bench::BenchComponent)

namespace Arvenne::GameServices::Bench {

void BenchComponent::DeclareMyMembers(Core::MemberMap& map) {
  map.Add(Core::MakeOffsetMember("Speed", &BenchComponent::m_fSpeed));
}
void BenchComponentB::DeclareMyMembers(Core::MemberMap&) {}
void BenchComponentC::DeclareMyMembers(Core::MemberMap&) {}

namespace {

constexpr int c_iComponentsPerActor = 3;

template <class T>
StringId TypeName() {
  return Core::TypeInfoTraits<T>::GetTypeInfo()->GetTypeName();
}

// The factory with the three component types, and a root description of
// `actorCount` children.
class Tree {
 public:
  explicit Tree(int actorCount) : m_iActorCount(actorCount) {
    Graphics::GraphNodeChunkPool::s_oInstance.Create();
    ObjectFactory::CreateInstance();
    ObjectFactory& factory = *ObjectFactory::GetInstance();
    factory.RegisterComponent<BenchComponent>();
    factory.RegisterComponent<BenchComponentB>();
    factory.RegisterComponent<BenchComponentC>();
    const StringId types[c_iComponentsPerActor] = {TypeName<BenchComponent>(), TypeName<BenchComponentB>(),
                                                   TypeName<BenchComponentC>()};
    m_pRoot = factory.AllocateActorDesc();
    m_pRoot->m_sName = "Root";
    m_pRoot->m_uiUID = 1;
    for (int i = 0; i < actorCount; ++i) {
      ActorDesc* child = factory.AllocateActorDesc();
      child->m_sName = "Actor";
      child->m_uiUID = static_cast<uint32_t>(i + 2);
      child->m_vPosition = Math::Vector3(static_cast<float>(i), 0.0f, 0.0f);
      for (const StringId& type : types) {
        ComponentDesc* component = factory.AllocateComponentDesc();
        component->m_TypeName = type;
        Core::MemberRegistryDesc::GenericProperty speed{StringId("Speed")};
        speed.value = "2.5";
        component->AddOrReplaceProperty(speed);
        child->m_oComponents.push_back(component);
      }
      m_pRoot->m_oChildren.push_back(ActorDesc::ChildPair(child->m_uiUID, child));
    }
  }
  ~Tree() {
    ObjectFactory::GetInstance()->FreeActorDesc(m_pRoot);
    ObjectFactory::DestroyInstance();
    Graphics::GraphNodeChunkPool::s_oInstance.Destroy();
  }

  // The whole tree, or null when it did not come out whole.
  Actor* Produce() {
    Actor* actor = ObjectFactory::GetInstance()->Produce(m_pRoot, nullptr, nullptr);
    if (actor != nullptr && actor->GetChildrenList().size() != m_iActorCount) {
      Destroy(actor);
      return nullptr;
    }
    return actor;
  }
  static void Destroy(Actor* actor) { ObjectFactory::GetInstance()->DestroyActor(actor, true); }

 private:
  int m_iActorCount;
  ActorDesc* m_pRoot = nullptr;
};

void Produce(benchmark::State& state) {
  const int actorCount = static_cast<int>(state.range(0));
  Tree tree(actorCount);
  for (auto _ : state) {
    Actor* actor = tree.Produce();
    state.PauseTiming();
    if (actor == nullptr) state.SkipWithError("Produce failed");
    Tree::Destroy(actor);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * actorCount);
}

void Destroy(benchmark::State& state) {
  const int actorCount = static_cast<int>(state.range(0));
  Tree tree(actorCount);
  for (auto _ : state) {
    state.PauseTiming();
    Actor* actor = tree.Produce();
    if (actor == nullptr) state.SkipWithError("Produce failed");
    state.ResumeTiming();
    Tree::Destroy(actor);
  }
  state.SetItemsProcessed(state.iterations() * actorCount);
}

void Repeated(benchmark::internal::Benchmark* b) {
  // The least of several runs is the figure least disturbed by other work on
  // the machine.
  b->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics(
      "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

BENCHMARK(Produce)->Arg(1000)->Arg(10000)->Apply(Repeated)->Unit(benchmark::kMillisecond);
BENCHMARK(Destroy)->Arg(1000)->Arg(10000)->Apply(Repeated)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.aggregate_name == "min")
        m_aBest[run.run_name.function_name + "/" + run.run_name.args] = {run.GetAdjustedRealTime(),
                                                                          run.GetAdjustedCPUTime()};
    ConsoleReporter::ReportRuns(runs);
  }
  // Per-actor time of 10,000 over that of 1,000, elapsed and processor.
  void PrintRatio(const char* function, const char* label) const {
    const auto small = m_aBest.find(std::string(function) + "/1000");
    const auto large = m_aBest.find(std::string(function) + "/10000");
    if (small == m_aBest.end() || large == m_aBest.end()) return;
    // Milliseconds per call, turned into microseconds per actor.
    std::printf("  %-44s %9.2f %9.2f %9.3f %9.3f\n", label, small->second.first, large->second.first * 0.1,
                large->second.first / 10.0 / small->second.first, large->second.second / 10.0 / small->second.second);
  }

 private:
  std::map<std::string, std::pair<double, double>> m_aBest;
};

}  // namespace
}  // namespace Arvenne::GameServices::Bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Arvenne::GameServices::Bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nper-actor times (us, elapsed) and ratios 10,000 / 1,000 per actor, least of 5 runs\n");
  std::printf("  %-44s %9s %9s %9s %9s\n", "", "1,000", "10,000", "elapsed", "processor");
  reporter.PrintRatio("Produce", "produce (goal <= 1.2)");
  reporter.PrintRatio("Destroy", "destroy, root with its children (goal <= 1.3)");
  benchmark::Shutdown();
  return 0;
}
