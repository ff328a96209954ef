// Cost of the core event paths a frame uses: queuing an event and delivering
// it in the frame update, and immediate delivery to a list of listeners.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include "engine/core/events/core_event_manager.h"

using namespace Arvenne::Core;

namespace {

const EventDef g_evBench("BenchTick", "ifb");

struct Sink : EventListener {
  void OnEvent(EventChannelID, const Event& event) override { m_iSum += event.GetParam(0).GetInt(); }
  int m_iSum = 0;
};

Event MakeEvent(int n) {
  Event ev(&g_evBench);
  ev.SetParam(0, Variant(n));
  ev.SetParam(1, Variant(0.5f));
  ev.SetParam(2, Variant(true));
  return ev;
}

}  // namespace

// Events queued during a frame and delivered by its update, per event.
static void QueuedDelivery(benchmark::State& state) {
  CoreEventManager manager;
  manager.Create();
  Sink sink;
  manager.RegisterListener(&sink, EventChannelID::evChannelGame);
  const Event ev = MakeEvent(1);
  const int perFrame = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (int i = 0; i < perFrame; ++i) manager.Send(ev, EventChannelID::evChannelGame);
    manager.OnManage(0.016f);
  }
  benchmark::DoNotOptimize(sink.m_iSum);
  state.SetItemsProcessed(state.iterations() * perFrame);
  manager.UnregisterListener(&sink);
  manager.Destroy();
}
BENCHMARK(QueuedDelivery)->Arg(16)->Arg(256);

// One immediate event to a channel with n listeners.
static void ImmediateDelivery(benchmark::State& state) {
  CoreEventManager manager;
  manager.Create();
  const int count = static_cast<int>(state.range(0));
  Sink* sinks = new Sink[count];
  for (int i = 0; i < count; ++i) manager.RegisterListener(&sinks[i], EventChannelID::evChannelGame);
  const Event ev = MakeEvent(1);
  for (auto _ : state) manager.SendImmediate(ev, EventChannelID::evChannelGame);
  state.SetItemsProcessed(state.iterations() * count);
  delete[] sinks;
  manager.Destroy();
}
BENCHMARK(ImmediateDelivery)->Arg(1)->Arg(32);

int main(int argc, char** argv) {
  // As the game does at start-up: keep freed memory instead of handing it back
  // to the kernel every frame.
  mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
