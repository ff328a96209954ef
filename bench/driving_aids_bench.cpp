// One physics step of a "Human" car's driving aids with its input filter
// (the player's race actions read from the input manager over the null
// driver, the steering chain, the pedal limiters, the aids' rules, the six
// drive inputs written), beside the reference in the same run: one drive
// update of the sample car on flat ground. Goals: the aids within 0.1 of
// the drive update, no allocation.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>

#include "bench/interleaved_runs.h"
#include "bench/malloc_counter.h"
#include "bench/min_ratio_reporter.h"
#include "drivers/input/input_driver_null.h"
#include "engine/core/clock.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/creation_desc.h"
#include "engine/gameservices/object_factory.h"
#include "engine/gameservices/physics/rigid_body.h"
#include "engine/graphics/graph_node_chunk_pool.h"
#include "engine/input/input_manager.h"
#include "racing/controls/controller.h"
#include "racing/controls/driving_aids.h"
#include "racing/controls/input_filter.h"
#include "racing/vehicle/vehicle.h"
#include "racing/vehicle/vehicle_sdk.h"
#include "tests/racing/vehicledrive/drive_fixtures.h"

using namespace Arvenne;
using namespace Arvenne::Racing;

namespace {

// The car's player until players register.
constexpr uint8_t c_uiPlayer = 2;

// A pad in slot 0 whose axes hold the driver's values, the race actions of
// player 3 (index 2) bound to them.
struct PadInput {
  PadInput() : clock(source) {
    clock.Create();
    clock.SetFixedFrameTime(16);
    clock.FrameTick(0.0f, 0.0f);
    clock.FrameTick(0.0f, 0.0f);
    Core::SetClock(&clock);
    driver.Create(Input::InputDriverDesc());
    const char* script =
        "0 plug 0 4 4096 0 -1 Pad\n"
        "0 set 0 0 0.4\n"    // steer right
        "0 set 0 1 0.0\n"    // steer left
        "0 set 0 5 0.7\n"    // accelerator
        "0 set 0 4 0.0\n"    // brake
        "0 set 0 2 0.0\n"    // clutch
        "0 set 0 3 0.0\n";   // handbrake
    driver.SetScript(script, std::char_traits<char>::length(script), "bench");
    manager.Create(&driver, false, -1.0f);
    const struct {
      const char* pName;
      uint32_t uiInput;
    } actions[] = {{"ACTION_RACE_LEAN_RIGHT", 0}, {"ACTION_RACE_LEAN_LEFT", 1}, {"ACTION_RACE_ACCELERATE", 5},
                   {"ACTION_RACE_BRAKE", 4},      {"ACTION_RACE_CLUTCH", 2},    {"ACTION_RACE_HAND_BRAKE", 3}};
    for (const auto& a : actions) {
      Input::Action action;
      action.Name = StringId(a.pName);
      action.Type = static_cast<int>(Input::E_ACTIONTYPE_REALPOSITIF);
      manager.AddAction(action);
    }
    for (uint8_t player = 0; player < 4; ++player) manager.AddNewLayer(player);
    manager.BindDevice(c_uiPlayer, 0);
    for (const auto& a : actions) {
      Input::ActionBind bind;
      bind.Controller = 0;
      bind.ControllerInputId = a.uiInput;
      bind.Filtering.DeadzoneMin = 0.0f;
      bind.Filtering.DeadzoneMax = 1.0f;
      manager.BindActionTo(StringId(a.pName), bind, static_cast<Input::PlayerIndex>(c_uiPlayer), 0);
    }
    manager.UpdateDriver();
  }
  ~PadInput() { Core::SetClock(nullptr); }

  Core::ClockSource source{nullptr, [](void*) { return 0u; }, [](void*, uint64_t* v) { *v = 0; return true; },
                           [](void*, uint64_t* v) { *v = 1000; return true; }, [](void*, uint32_t) {}};
  Core::Clock clock;
  Input::InputDriverNull driver;
  Input::InputManager manager;
};

// The sample car's drive, settled and rolling in third gear.
void PrepareDrive(Testing::SampleDrive& car) {
  car.m_ground.m_bRecordRays = false;
  car.build();
  car.run(0.5f);
  car.startInGear(PxVehicleGearsData::eTHIRD);
  car.dyn().setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_ACCEL, 0.7f);
  car.run(1.0f);
}

// A car actor as a level makes it (racing vehicle, vehicle component, human
// controller), its component bound to the sample drive and to a default
// input filter.
struct HumanCar {
  HumanCar() {
    Graphics::GraphNodeChunkPool::s_oInstance.Create();
    GameServices::ObjectFactory::CreateInstance();
    GameServices::ObjectFactory& factory = *GameServices::ObjectFactory::GetInstance();
    factory.RegisterComponent<GameServices::RigidBody>(StringId("Bench"));
    factory.RegisterComponent<Tz5Vehicle>(StringId("Bench"));
    factory.RegisterComponent<TZ5VehicleSDK>(StringId("Bench"));
    factory.RegisterComponent<Tz5HumanController>(StringId("Bench"));
    actor = factory.CreateActor(String("car"), nullptr, false, GameServices::Actor::E_TYPE_CLASSIC);
    const auto add = [&](const TYPE_INFO* type) { return factory.CreateComponent(type->GetTypeName(), actor, false); };
    add(Core::TypeInfoTraits<GameServices::RigidBody>::GetTypeInfo());
    vehicle = static_cast<Tz5Vehicle*>(add(Core::TypeInfoTraits<Tz5Vehicle>::GetTypeInfo()));
    sdk = static_cast<TZ5VehicleSDK*>(add(Core::TypeInfoTraits<TZ5VehicleSDK>::GetTypeInfo()));
    add(Core::TypeInfoTraits<Tz5HumanController>::GetTypeInfo());
    GameServices::CreationDesc desc;
    vehicle->ComponentPostObjectInit(desc);
    sdk->ComponentPostObjectInit(desc);
    PrepareDrive(drive);
    sdk->SetDrive(drive.m_pDrive);
    sdk->SetController(&filter);
  }
  ~HumanCar() {
    sdk->SetController(nullptr);
    sdk->SetDrive(nullptr);
    GameServices::ObjectFactory::DestroyInstance();
    Graphics::GraphNodeChunkPool::s_oInstance.Destroy();
  }

  Testing::SampleDrive drive;
  Tz5InputFilter filter;
  GameServices::Actor* actor = nullptr;
  Tz5Vehicle* vehicle = nullptr;
  TZ5VehicleSDK* sdk = nullptr;
};

void BM_HumanCarDrivingAids(benchmark::State& state) {
  PadInput input;
  HumanCar car;
  TZ5VehicleDrivingAids* aids = car.sdk->GetDrivingAids();
  const float dt = car.drive.m_fTimestep;
  aids->Update(dt);
  // The pad's values must reach the drive, or nothing of the path is measured.
  if (car.drive.dyn().getAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_ACCEL) != 0.7f) {
    state.SkipWithError("the pad's accelerator does not reach the drive");
    return;
  }
  const long before = Arvenne::Bench::MallocCount();
  for (auto _ : state) {
    aids->Update(dt);
    benchmark::DoNotOptimize(car.drive.dyn().m_afControlAnalogVals);
  }
  state.counters["allocs/step"] =
      benchmark::Counter(double(Arvenne::Bench::MallocCount() - before) / double(std::max<int64_t>(state.iterations(), 1)));
}

void BM_DriveUpdateReference(benchmark::State& state) {
  Testing::SampleDrive car;
  PrepareDrive(car);
  int step = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(car.step());
    // Back to the start now and then, so the car stays on its straight.
    if ((++step & 1023) == 0) {
      car.placeAtRest();
      car.setRolling(15.0f);
    }
  }
}

BENCHMARK(BM_HumanCarDrivingAids)->Apply(Arvenne::Bench::RepeatedWithLeast)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DriveUpdateReference)->Apply(Arvenne::Bench::RepeatedWithLeast)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  Arvenne::Bench::InitializeInterleaved(argc, argv);
  Arvenne::Bench::MinRatioReporter reporter(Arvenne::Bench::MinRatioReporter::Time::E_PROCESSOR, "allocs/step");
  reporter.AddRatio("BM_HumanCarDrivingAids", "BM_DriveUpdateReference",
                    "driving aids with their filter / drive update (goal <= 0.1)");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios("allocations per aids step (goal 0)");
  benchmark::Shutdown();
  return 0;
}
