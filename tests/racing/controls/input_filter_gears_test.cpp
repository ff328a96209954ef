// The input filter's gear handling: the shift actions and the H-shifter into
// the driving aids' gear commands, on a car with a drive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "racing/controls/driving_aids.h"
#include "racing/controls/input_filter.h"
#include "tests/racing/controls/controls_input.h"
#include "tests/racing/vehicle/sdk_car_fixture.h"

namespace Arvenne::Racing::Testing {
namespace {

constexpr uint8_t c_uiPlayer = 2;
constexpr uint32_t c_uiShiftUp = c_uiFirstPadButton;
constexpr uint32_t c_uiShiftDown = c_uiFirstPadButton + 1;
constexpr uint32_t c_uiLeverR = c_uiFirstPadButton + 2;
constexpr uint32_t c_uiLever3 = c_uiFirstPadButton + 5;
constexpr uint32_t c_uiLever7 = c_uiFirstPadButton + 9;

// Gear commands as "up", "down" and "to <gear>".
class RecordingAids : public TZ5VehicleDrivingAids {
 public:
  void ShiftUp() override { m_aCommands.push_back("up"); }
  void ShiftDown() override { m_aCommands.push_back("down"); }
  void ShiftToGear(int gear) override { m_aCommands.push_back("to " + std::to_string(gear)); }
  std::vector<std::string> Take() { return std::exchange(m_aCommands, {}); }
  std::vector<std::string> m_aCommands;
};

class GearShiftTest : public SdkCarFixture {
 protected:
  void SetUp() override {
    SdkCarFixture::SetUp();
    m_oInput.Create();
    const char* actions[] = {"ACTION_RACE_GEAR_SHIFT_UP", "ACTION_RACE_GEAR_SHIFT_DOWN", "ACTION_RACE_GEAR_SHIFT_R",
                             "ACTION_RACE_GEAR_SHIFT_1",  "ACTION_RACE_GEAR_SHIFT_2",    "ACTION_RACE_GEAR_SHIFT_3",
                             "ACTION_RACE_GEAR_SHIFT_4",  "ACTION_RACE_GEAR_SHIFT_5",    "ACTION_RACE_GEAR_SHIFT_6",
                             "ACTION_RACE_GEAR_SHIFT_7"};
    for (uint32_t i = 0; i < 10; ++i) m_oInput.Bind(actions[i], c_uiPad, c_uiFirstPadButton + i, c_uiPlayer);
    MakeGround();
    MakeCar();
    ASSERT_EQ(m_iStartResult, 0);
    ASSERT_NE(Drive(), nullptr);
    m_pAids = new RecordingAids;
    m_pSdk->SetDrivingAids(m_pAids);
    m_oFilter.SetTarget(m_pSdk, c_uiPlayer);
    m_iTopGear = static_cast<int>(Drive()->m_driveSimData.getGearsData().m_uiNbRatios) - 1;
  }
  void TearDown() override {
    m_oFilter.ClearTarget(m_pSdk);
    SdkCarFixture::TearDown();
  }
  // Presses (1) or releases (0) a button for one frame's update.
  void Frame(uint32_t button, float value) {
    m_oInput.Hold(c_uiPad, button, value);
    m_oInput.Step();
    m_oFilter.UpdateGearShift(c_uiPlayer);
  }
  void InGear(int gear) { Dyn().m_uiCurrentGear = static_cast<uint32_t>(gear); }

  ControlsInput m_oInput;
  Tz5InputFilter m_oFilter;
  RecordingAids* m_pAids = nullptr;
  int m_iTopGear = 0;
};

TEST_F(GearShiftTest, TheHShifterHeldInThirdReCommandsItEveryFrameAndReleaseCommandsNeutralOnce) {
  m_pAids->SetManualGearbox(true);
  InGear(2);
  Frame(c_uiLever3, 1.0f);
  Frame(c_uiLever3, 1.0f);
  Frame(c_uiLever3, 1.0f);
  EXPECT_EQ(m_pAids->Take(), (std::vector<std::string>{"to 4", "to 4", "to 4"}));
  EXPECT_TRUE(m_oFilter.IsGearCommandIssued());
  EXPECT_EQ(m_oFilter.GetShifterGear(), 4);
  Frame(c_uiLever3, 0.0f);
  Frame(c_uiLever3, 0.0f);
  EXPECT_EQ(m_pAids->Take(), (std::vector<std::string>{"to 1"}));
  EXPECT_EQ(m_oFilter.GetShifterGear(), 1);
  // Reverse comes first when several positions read held.
  m_oInput.Hold(c_uiPad, c_uiLever3, 1.0f);
  Frame(c_uiLeverR, 1.0f);
  EXPECT_EQ(m_pAids->Take(), (std::vector<std::string>{"to 0"}));
}

TEST_F(GearShiftTest, TheHShifterIsIgnoredWithTheAutomaticGearbox) {
  InGear(2);
  Frame(c_uiLever3, 1.0f);
  EXPECT_TRUE(m_pAids->Take().empty());
  EXPECT_FALSE(m_oFilter.IsGearCommandIssued());
}

TEST_F(GearShiftTest, ShiftButtonsFollowTheGearboxMode) {
  const struct {
    bool manual;
    int gear;
    uint32_t button;
    const char* command;  // null: none
  } cases[] = {
      {false, 2, c_uiShiftUp, "up"},   {false, 1, c_uiShiftUp, "up"},     {false, 0, c_uiShiftUp, nullptr},
      {true, 0, c_uiShiftUp, "up"},    {false, 3, c_uiShiftDown, "down"}, {false, 1, c_uiShiftDown, nullptr},
      {true, 1, c_uiShiftDown, "down"},
  };
  for (const auto& c : cases) {
    m_pAids->SetManualGearbox(c.manual);
    InGear(c.gear);
    Frame(c.button, 1.0f);
    const std::vector<std::string> expected = c.command ? std::vector<std::string>{c.command} : std::vector<std::string>{};
    EXPECT_EQ(m_pAids->Take(), expected) << c.manual << " " << c.gear << " " << c.button;
    Frame(c.button, 0.0f);
    m_pAids->Take();
  }
}

TEST_F(GearShiftTest, NoCommandLeavesTheGearRange) {
  m_pAids->SetManualGearbox(true);
  m_pAids->SetBrakeTapReverse(true);
  InGear(m_iTopGear);
  Frame(c_uiShiftUp, 1.0f);
  Frame(c_uiShiftUp, 0.0f);
  InGear(0);
  Frame(c_uiShiftDown, 1.0f);
  Frame(c_uiShiftDown, 0.0f);
  EXPECT_TRUE(m_pAids->Take().empty());
  // A lever position beyond the gearbox's top gear commands nothing.
  ASSERT_LT(m_iTopGear, 8);
  Frame(c_uiLever7, 1.0f);
  EXPECT_TRUE(m_pAids->Take().empty());
  EXPECT_EQ(m_oFilter.GetShifterGear(), 1);
}

TEST_F(GearShiftTest, WithoutTargetNothingIsCommanded) {
  m_pAids->SetManualGearbox(true);
  m_oFilter.ClearTarget(m_pSdk);
  Frame(c_uiShiftUp, 1.0f);
  Frame(c_uiLever3, 1.0f);
  m_oFilter.UpdateGearShift(7);
  EXPECT_TRUE(m_pAids->Take().empty());
}

}  // namespace
}  // namespace Arvenne::Racing::Testing
