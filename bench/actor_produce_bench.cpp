// Produce of a large actor tree beside a small one: a root description with
// 10,000 child descriptions of 3 components each (one property apiece), and
// one with 1,000. The figure is the time per actor; the goal is that the
// large tree costs at most 1.5 times the small one's per actor, that is,
// building grows linearly with the number of actors.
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

void Produce(benchmark::State& state) {
  const int actorCount = static_cast<int>(state.range(0));
  Graphics::GraphNodeChunkPool::s_oInstance.Create();
  ObjectFactory::CreateInstance();
  ObjectFactory& factory = *ObjectFactory::GetInstance();
  factory.RegisterComponent<BenchComponent>();
  factory.RegisterComponent<BenchComponentB>();
  factory.RegisterComponent<BenchComponentC>();
  const StringId types[c_iComponentsPerActor] = {TypeName<BenchComponent>(), TypeName<BenchComponentB>(),
                                                 TypeName<BenchComponentC>()};
  ActorDesc* root = factory.AllocateActorDesc();
  root->m_sName = "Root";
  root->m_uiUID = 1;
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
    root->m_oChildren.push_back(ActorDesc::ChildPair(child->m_uiUID, child));
  }
  for (auto _ : state) {
    Actor* actor = factory.Produce(root, nullptr, nullptr);
    state.PauseTiming();
    if (actor == nullptr || actor->GetChildrenList().size() != actorCount) state.SkipWithError("Produce failed");
    factory.DestroyActor(actor, true);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * actorCount);
  factory.FreeActorDesc(root);
  ObjectFactory::DestroyInstance();
  Graphics::GraphNodeChunkPool::s_oInstance.Destroy();
}

void Repeated(benchmark::internal::Benchmark* b) {
  // The least of several runs is the figure least disturbed by other work on
  // the machine.
  b->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics(
      "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

BENCHMARK(Produce)->Arg(1000)->Arg(10000)->Apply(Repeated)->Unit(benchmark::kMillisecond);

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
    // Milliseconds per Produce, turned into microseconds per actor.
    const double perSmall = small->second / 1000.0;
    const double perLarge = large->second / 10000.0;
    std::printf("\nper-actor time, least of 5 runs: 1,000 actors %.2f us, 10,000 actors %.2f us\n",
                perSmall * 1e3, perLarge * 1e3);
    std::printf("  %-38s %7.3f\n", "10,000 / 1,000 per actor (goal <= 1.5)", perLarge / perSmall);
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
