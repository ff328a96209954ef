// Cars tracked along a generated 5 km stage: five spline parts of 1 km in a
// chain, a control point every 20 m (each half straight, half a 15° arc,
// turning left and right in turn), outer borders on every point. Each frame
// the cars move 0.15 m along the centre line (30 m/s at 5 ms steps, back and
// forth over the stage) and the track manager's Manage places them. The
// reference, in the same run, is the plain answer: the nearest of the same
// splines' points sampled every 0.2 m, searched over the whole stage for each
// car. Goals: Manage costs at most 0.2 times the reference and 5 µs per car
// and frame (processor time); frames without a part crossing allocate
// nothing (counted apart after the timings).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/interleaved_runs.h"
#include "bench/malloc_counter.h"
#include "bench/min_ratio_reporter.h"
#include "engine/game/game_context.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/object_factory.h"
#include "engine/graphics/graph_node_chunk_pool.h"
#include "racing/registration/racing_components.h"
#include "racing/track/spline_track_part.h"
#include "racing/track/track_control_points.h"
#include "racing/track/track_enums.h"
#include "racing/track/track_manager.h"
#include "racing/track/track_part.h"
#include "racing/track/track_spline.h"

namespace Arvenne::Racing::Bench {
namespace {

using GameServices::Actor;

constexpr int c_iPartCount = 5;
constexpr int c_iSegmentsPerPart = 50;  // 20 m each
constexpr float c_fSegmentLength = 20.0f;
constexpr float c_fArcDegrees = 15.0f;
constexpr float c_fCarStep = 0.15f;        // 30 m/s during 5 ms
constexpr float c_fReferenceStep = 0.2f;   // sampling of the brute-force search
constexpr int c_iMaxCars = 16;
constexpr int c_iWarmUpFrames = 100;

// The generated stage: its actors, parts, the centre line every 0.15 m (the
// cars' path) and every 0.2 m (the reference's samples).
class Stage {
 public:
  Stage() {
    Graphics::GraphNodeChunkPool::s_oInstance.Create();
    GameServices::ObjectFactory::CreateInstance();
    RegisterRacingComponents(&Factory());
    // The channel names are built once per process on their first use (a
    // game's start-up publishes them to scripts): not a frame's work.
    Tz5TrackChannel::GetStart();
    Build();
  }
  ~Stage() {
    GameServices::ObjectFactory::DestroyInstance();
    Graphics::GraphNodeChunkPool::s_oInstance.Destroy();
  }

  GameServices::ObjectFactory& Factory() { return *GameServices::ObjectFactory::GetInstance(); }

  Actor* MakeActor(const std::string& name, Actor* parent, const Math::Vector3& position) {
    Actor* actor = Factory().CreateActor(String(name.c_str()), parent, false, Actor::E_TYPE_CLASSIC);
    actor->SetPlacement(position, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    return actor;
  }

  template <class T>
  T* Add(Actor* actor) {
    return static_cast<T*>(
        Factory().CreateComponent(Core::TypeInfoTraits<T>::GetTypeInfo()->GetTypeName(), actor, false));
  }

  // Points of part p: straight for the first half, then an arc of 15°
  // (turning left on even parts, right on odd ones); heading and position
  // carry over from the previous part.
  void Build() {
    m_pRoot = Add<Tz5AreaTrackPart>(MakeActor("Stage", nullptr, {0.0f, 0.0f, 0.0f}));
    Math::Vector3 position(0.0f, 0.0f, 0.0f);
    float heading = 0.0f;
    const float turn = c_fArcDegrees * Math::c_fPi / 180.0f / float(c_iSegmentsPerPart / 2);
    Tz5SplineTrackPart* previous = nullptr;
    for (int p = 0; p < c_iPartCount; ++p) {
      const std::string name = "Part" + std::to_string(p);
      Actor* splineActor = MakeActor(name + "_Spline", nullptr, {0.0f, 0.0f, 0.0f});
      Add<Tz5TrackSpline>(splineActor);
      for (int i = 0; i <= c_iSegmentsPerPart; ++i) {
        if (i > 0) {
          if (i > c_iSegmentsPerPart / 2) heading += (p % 2 == 0 ? turn : -turn);
          position += Math::Vector3(std::cos(heading), std::sin(heading), 0.0f) * c_fSegmentLength;
        }
        Actor* point = MakeActor("CP" + std::to_string(i), splineActor, position);
        Tz5TrackOuterBorders* borders = Add<Tz5TrackOuterBorders>(point);
        borders->SetSymmetricalBorders(false);
        borders->SetLeftBorderWidth(8.0f);
        borders->SetRightBorderWidth(8.0f);
      }
      auto* part = Add<Tz5SplineTrackPart>(MakeActor(name, m_pRoot->GetOwner(), {0.0f, 0.0f, 0.0f}));
      part->ComponentPostObjectInit(Factory().GetCreationDesc());
      part->SetTrackSpline(splineActor->GetComponent<Tz5TrackSpline>());
      if (previous != nullptr) previous->AddNextPart(part);
      previous = part;
      m_aParts.push_back(part);
    }
    Sample(c_fCarStep, m_aPath, &m_aPathPart);
    Sample(c_fReferenceStep, m_aSamples, nullptr);
  }

  // The centre line every `step` metres over the whole stage.
  void Sample(float step, std::vector<Math::Vector3>& out, std::vector<int>* parts) const {
    for (int p = 0; p < c_iPartCount; ++p) {
      const Tz5CatmullSpline* spline = m_aParts[p]->GetTrackSpline();
      const float length = spline->GetDistance();
      for (float d = 0.0f; d < length; d += step) {
        Math::Vector3 position;
        spline->GetPosDirAtDistance(d, &position);
        out.push_back(position);
        if (parts != nullptr) parts->push_back(p);
      }
    }
  }

  Tz5AreaTrackPart* m_pRoot = nullptr;
  std::vector<Tz5SplineTrackPart*> m_aParts;
  std::vector<Math::Vector3> m_aPath;
  std::vector<int> m_aPathPart;
  std::vector<Math::Vector3> m_aSamples;
};

// A track manager with its cars on the stage. The cars start spread along
// the stage and drive its centre line back and forth.
class Race {
 public:
  Race(Stage& stage, int cars) : m_oStage(stage) {
    m_pManager = stage.Add<Tz5TrackManager>(stage.MakeActor("TrackManager", nullptr, {0.0f, 0.0f, 0.0f}));
    m_pManager->ComponentPostObjectInit(stage.Factory().GetCreationDesc());
    m_pManager->RegisterTrack(stage.m_pRoot);
    const int count = int(stage.m_aPath.size());
    for (int c = 0; c < cars; ++c) {
      const int start = 40 + c * (count / c_iMaxCars);
      Actor* car = stage.MakeActor("Car" + std::to_string(c), nullptr, stage.m_aPath[start]);
      const Tz5CatmullSpline* spline = stage.m_aParts[stage.m_aPathPart[start]]->GetTrackSpline();
      Tz5SplineProjection projection;
      spline->Project(projection, stage.m_aPath[start]);
      Math::Matrix34 startMatrix;
      spline->GetMatrixAtDistance(projection.m_fDistance, &startMatrix, true, true);
      m_pManager->CreateTarget(car, 0, startMatrix, stage.m_aParts[stage.m_aPathPart[start]], -1.0f);
      m_aCars.push_back(car);
      m_aStarts.push_back(start);
    }
  }

  // Where car c stands in frame f: back and forth along the stage.
  const Math::Vector3& PositionOf(size_t c, int frame) const {
    const int count = int(m_oStage.m_aPath.size());
    int i = (m_aStarts[c] + frame) % (2 * count);
    if (i >= count) i = 2 * count - 1 - i;
    return m_oStage.m_aPath[i];
  }

  // Moves every car one step along its way.
  void MoveCars() {
    ++m_iFrame;
    for (size_t c = 0; c < m_aCars.size(); ++c) {
      const Math::Vector3& p = PositionOf(c, m_iFrame);
      m_aCars[c]->SetWorldMatrix(Math::Matrix34(p.x, p.y, p.z));
    }
  }

  Stage& m_oStage;
  Tz5TrackManager* m_pManager = nullptr;
  Game::GameContext m_oContext;
  std::vector<Actor*> m_aCars;
  std::vector<int> m_aStarts;
  int m_iFrame = 0;
  // The reference's own frames: it never moves the tracked cars, so that
  // the tracking always sees them one step apart.
  int m_iReferenceFrame = 0;
};

Stage* g_pStage = nullptr;
Race* g_apRaces[2] = {nullptr, nullptr};

Race& RaceFor(int cars) { return *g_apRaces[cars == 1 ? 0 : 1]; }

void PerCar(benchmark::State& state, int cars) {
  state.counters["per car"] = benchmark::Counter(double(cars), benchmark::Counter::kIsIterationInvariantRate |
                                                                   benchmark::Counter::kInvert);
}

void Manage(benchmark::State& state) {
  Race& race = RaceFor(int(state.range(0)));
  for (auto _ : state) {
    race.MoveCars();
    race.m_pManager->Manage(race.m_oContext);
  }
  PerCar(state, int(state.range(0)));
}

// The nearest sample of the whole stage for each car.
void BruteForceNearestSample(benchmark::State& state) {
  Race& race = RaceFor(int(state.range(0)));
  const std::vector<Math::Vector3>& samples = race.m_oStage.m_aSamples;
  for (auto _ : state) {
    const int frame = ++race.m_iReferenceFrame;
    for (size_t c = 0; c < race.m_aCars.size(); ++c) {
      const Math::Vector3& p = race.PositionOf(c, frame);
      float best = Math::c_fFloatMax;
      int nearest = -1;
      for (int i = 0; i < int(samples.size()); ++i) {
        const float d = Math::VectorDistanceSquare(p, samples[i]);
        if (d < best) {
          best = d;
          nearest = i;
        }
      }
      benchmark::DoNotOptimize(nearest);
    }
  }
  PerCar(state, int(state.range(0)));
}

BENCHMARK(Manage)->Arg(1)->Arg(16)->Apply(Arvenne::Bench::RepeatedWithLeast)->Unit(benchmark::kMicrosecond);
BENCHMARK(BruteForceNearestSample)
    ->Arg(1)
    ->Arg(16)
    ->Apply(Arvenne::Bench::RepeatedWithLeast)
    ->Unit(benchmark::kMicrosecond);

// Frames of 16 cars: the allocations of the frames in which no car changed
// part, and of those in which one did.
void CountAllocations(Race& race, int frames) {
  long quiet = 0;
  long crossing = 0;
  int quietFrames = 0;
  int crossingFrames = 0;
  std::vector<const Tz5TrackPart*> parts(race.m_aCars.size());
  // The first frames size the working arrays once.
  const long warmUpStart = Arvenne::Bench::MallocCount();
  for (int f = 0; f < c_iWarmUpFrames; ++f) {
    race.MoveCars();
    race.m_pManager->Manage(race.m_oContext);
  }
  const long warmUp = Arvenne::Bench::MallocCount() - warmUpStart;
  for (int f = 0; f < frames; ++f) {
    for (size_t c = 0; c < parts.size(); ++c) parts[c] = race.m_pManager->GetTargetPart(int32_t(c));
    race.MoveCars();
    const long before = Arvenne::Bench::MallocCount();
    race.m_pManager->Manage(race.m_oContext);
    const long made = Arvenne::Bench::MallocCount() - before;
    bool crossed = false;
    for (size_t c = 0; c < parts.size(); ++c) crossed |= parts[c] != race.m_pManager->GetTargetPart(int32_t(c));
    (crossed ? crossing : quiet) += made;
    ++(crossed ? crossingFrames : quietFrames);
  }
  std::printf("\nallocations, %d frames of %zu cars (goal: none without a crossing)\n", frames, race.m_aCars.size());
  std::printf("  %-56s %9ld in %d frames\n", "warm-up (first frames of the race)", warmUp, c_iWarmUpFrames);
  std::printf("  %-56s %9ld in %d frames\n", "frames without a part crossing", quiet, quietFrames);
  std::printf("  %-56s %9ld in %d frames\n", "frames with a part crossing", crossing, crossingFrames);
  int lost = 0;
  for (size_t c = 0; c < parts.size(); ++c) {
    bool isLost = false;
    race.m_pManager->IsTargetLost(int32_t(c), isLost);
    lost += isLost ? 1 : 0;
  }
  std::printf("  %-56s %9d\n", "cars lost at the end (expected 0)", lost);
}

}  // namespace
}  // namespace Arvenne::Racing::Bench

int main(int argc, char** argv) {
  using namespace Arvenne::Racing::Bench;
  Arvenne::Bench::InitializeInterleaved(argc, argv);
  {
    Stage stage;
    Race one(stage, 1);
    Race sixteen(stage, 16);
    g_pStage = &stage;
    g_apRaces[0] = &one;
    g_apRaces[1] = &sixteen;
    Arvenne::Bench::MinRatioReporter reporter(Arvenne::Bench::MinRatioReporter::Time::E_PROCESSOR, nullptr);
    reporter.AddRatio("Manage/1", "BruteForceNearestSample/1",
                      "Manage, 1 car / brute-force nearest sample (goal <= 0.2)");
    reporter.AddRatio("Manage/16", "BruteForceNearestSample/16",
                      "Manage, 16 cars / brute-force nearest sample (goal <= 0.2)");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios(nullptr);
    std::printf("  (goal: Manage <= 5 us per car and frame: see the \"per car\" column)\n");
    CountAllocations(sixteen, 40000);
    g_apRaces[0] = g_apRaces[1] = nullptr;
    g_pStage = nullptr;
  }
  benchmark::Shutdown();
  return 0;
}
