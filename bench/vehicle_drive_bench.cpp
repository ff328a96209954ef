// One drive update of the sample car on flat ground (4 wheels, 10 internal
// sub-steps, a 1/120 s step, wheel rays included), with the simplified
// longitudinal drive (extended-settings word 74) of the same car as the
// reference in the same run. Goal: the full update within 20 µs.
#include <benchmark/benchmark.h>

#include <cmath>

#include "tests/racing/vehicledrive/drive_fixtures.h"

using namespace Arvenne::Racing;
using namespace Arvenne::Racing::Testing;

namespace {

void DriveUpdate(benchmark::State& state, bool simplified) {
  SampleDrive car;
  car.m_ground.m_bRecordRays = false;
  car.build();
  car.run(0.5f);
  if (simplified) {
    PxVehicleExtendedSettings ext = car.m_pDrive->m_driveSimData.getExtendedSettings();
    ext.m_uiSimplifiedDrive = 1;
    car.m_pDrive->m_driveSimData.setExtendedSettings(ext);
  }
  car.startInGear(PxVehicleGearsData::eTHIRD);
  car.dyn().setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_ACCEL, 0.7f);
  car.run(2.0f);
  int step = 0;
  for (auto _ : state) {
    // A gentle weave keeps the tyres working sideways too.
    const float steer = 0.3f * std::sin(0.01f * static_cast<float>(step++));
    car.dyn().setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_STEER_RIGHT, steer > 0.0f ? steer : 0.0f);
    car.dyn().setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_STEER_LEFT, steer < 0.0f ? -steer : 0.0f);
    benchmark::DoNotOptimize(car.step());
    // Back to the start now and then, so the car stays on its straight.
    if ((step & 1023) == 0) {
      car.placeAtRest();
      car.setRolling(15.0f);
    }
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["sub-steps"] = static_cast<double>(car.m_uiSubSteps);
}

void VehicleDriveUpdate(benchmark::State& state) { DriveUpdate(state, false); }
void VehicleDriveUpdateSimplifiedReference(benchmark::State& state) { DriveUpdate(state, true); }

}  // namespace

BENCHMARK(VehicleDriveUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(VehicleDriveUpdateSimplifiedReference)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
