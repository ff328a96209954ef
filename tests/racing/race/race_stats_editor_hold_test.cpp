// While the vehicle physics editor holds the statistics' reset, a car that
// starts again keeps its race record; otherwise its start clears it.
#include <gtest/gtest.h>

#include "racing/race/race_stats.h"
#include "racing/vehicle/vehicle.h"
#include "racing/vehicle/vehicle_physic_editor.h"
#include "tests/racing/vehicle/racing_physics_fixture.h"

namespace Arvenne::Racing {
namespace {

class RaceStatsEditorHoldTest : public Testing::RacingPhysicsFixture {
 protected:
  // A car whose statistics hold one lap begun and a start order of 3.
  Tz5VehicleRaceStats* MakeRacedCar() {
    GameServices::Actor* actor = MakeActor("car", Math::Vector3(0.0f, 0.0f, 1.0f));
    Add<GameServices::RigidBody>(actor);
    Add<Tz5Vehicle>(actor);
    auto* stats = Add<Tz5VehicleRaceStats>(actor);
    Initialise(actor);
    stats->SetStartOrder(3);
    stats->OnLapStart(1000, false);
    stats->SetPosition(0);
    return stats;
  }
};

TEST_F(RaceStatsEditorHoldTest, TheEditorsHoldKeepsTheRecordAtStart) {
  struct Case {
    bool bEditor;
    bool bHold;
    bool bKept;
  };
  for (const Case& c : {Case{false, false, false}, Case{true, false, false}, Case{true, true, true}}) {
    Tz5VehiclePhysicEditor* editor = c.bEditor ? new Tz5VehiclePhysicEditor() : nullptr;
    if (editor != nullptr) editor->SetHoldStatsReset(c.bHold);
    Tz5VehicleRaceStats* stats = MakeRacedCar();
    ASSERT_EQ(stats->GetLapRecords().size(), 1);
    EXPECT_EQ(stats->ComponentStart(*m_pContext), 0);
    EXPECT_EQ(stats->GetLapRecords().size(), c.bKept ? 1 : 0) << c.bEditor << c.bHold;
    EXPECT_EQ(stats->GetPosition(), c.bKept ? 0 : 3);
    delete editor;
  }
}

TEST(VehiclePhysicEditorHolds, BothSwitchesStartOffAndAreIndependent) {
  Tz5VehiclePhysicEditor editor;
  EXPECT_FALSE(editor.IsHoldingLostVehicleRespawn());
  EXPECT_FALSE(editor.IsHoldingStatsReset());
  editor.SetHoldLostVehicleRespawn(true);
  EXPECT_TRUE(editor.IsHoldingLostVehicleRespawn());
  EXPECT_FALSE(editor.IsHoldingStatsReset());
  editor.SetHoldStatsReset(true);
  editor.SetHoldLostVehicleRespawn(false);
  EXPECT_FALSE(editor.IsHoldingLostVehicleRespawn());
  EXPECT_TRUE(editor.IsHoldingStatsReset());
}

}  // namespace
}  // namespace Arvenne::Racing
