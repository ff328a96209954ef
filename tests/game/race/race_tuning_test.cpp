// The script list readers and the race tuning files: damage settings, their
// reload and difficulty, and the off-road camera shake.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/result.h"
#include "tests/game/race/race_manager_fixture.h"
#include "tests/support/log_capture.h"

namespace {

using RaceManagerTest::RaceManagerFixture;
using RaceManagerTest::ReadSample;

class ListReaders : public FactoryTest::FactoryTest {
 protected:
  static LuaPlus::LuaObject Value(const char* expression) {
    Arvenne::Core::LuaScript* script = Arvenne::Core::LuaScript::GetInstance();
    EXPECT_EQ(script->DoString((std::string("ListReaderValue = ") + expression).c_str()), 0) << expression;
    return script->GetGlobal("ListReaderValue");
  }
};

TEST_F(ListReaders, IntegersAndPointsInTableOrder) {
  Arvenne::Array<int> ints;
  ASSERT_TRUE(ReadIntList(Value("{ 1, 'two', 4 }"), ints));
  ASSERT_EQ(ints.size(), 2);
  EXPECT_EQ(ints[0], 1);
  EXPECT_EQ(ints[1], 4);
  // A second read replaces the list.
  ASSERT_TRUE(ReadIntList(Value("{ 7 }"), ints));
  ASSERT_EQ(ints.size(), 1);
  EXPECT_EQ(ints[0], 7);

  Arvenne::Array<Arvenne::Math::Vector2> points;
  ASSERT_TRUE(ReadPointList(Value("{ { 0, 1 }, { 5 }, 7, { 10, 0.5, 3 } }"), points));
  ASSERT_EQ(points.size(), 2);
  EXPECT_FLOAT_EQ(points[0].x, 0.0f);
  EXPECT_FLOAT_EQ(points[0].y, 1.0f);
  EXPECT_FLOAT_EQ(points[1].x, 10.0f);
  EXPECT_FLOAT_EQ(points[1].y, 0.5f);
  ASSERT_TRUE(ReadPointList(Value("{}"), points));
  EXPECT_TRUE(points.empty());
}

TEST_F(ListReaders, ANumberOrNilLeavesTheListAlone) {
  for (const char* value : {"3", "nil", "'text'"}) {
    Arvenne::Array<int> ints;
    ints.push_back(9);
    EXPECT_FALSE(ReadIntList(Value(value), ints)) << value;
    ASSERT_EQ(ints.size(), 1) << value;
    EXPECT_EQ(ints[0], 9);
    Arvenne::Array<Arvenne::Math::Vector2> points;
    points.push_back(Arvenne::Math::Vector2(1.0f, 2.0f));
    EXPECT_FALSE(ReadPointList(Value(value), points)) << value;
    EXPECT_EQ(points.size(), 1) << value;
  }
}

class RaceTuning : public RaceManagerFixture {
 protected:
  void SetUp() override {
    RaceManagerFixture::SetUp();
    MountSampleCopy();
    ASSERT_EQ(CreateManager(), 0);
  }
};

TEST_F(RaceTuning, TheAngleCurveRunsFromTheLastAngleToTheFirst) {
  const auto& curve = HylDamageModel::Get().aImpactAngleRatio;
  ASSERT_EQ(curve.size(), 3);
  EXPECT_NEAR(curve[0].x, 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(curve[0].y, 0.2f);
  EXPECT_NEAR(curve[1].x, std::cos(0.785398163f), 1e-6f);
  EXPECT_FLOAT_EQ(curve[1].y, 0.6f);
  EXPECT_FLOAT_EQ(curve[2].x, 1.0f);
  EXPECT_FLOAT_EQ(curve[2].y, 1.0f);
  EXPECT_FLOAT_EQ(HylDamageModel::Get().fMinimumDamageToHandleCollision, 0.02f);
  EXPECT_EQ(HylDamageModel::Get().aImpactSpeedRatio.size(), 4);
  EXPECT_EQ(HylDamageModel::Get().aImpactMassRatio.size(), 3);

  // A second read gives the same curves, not doubled ones.
  ASSERT_EQ(Manager().LoadDamageSettings(), 0);
  EXPECT_EQ(HylDamageModel::Get().aImpactAngleRatio.size(), 3);
  EXPECT_EQ(HylDamageModel::Get().aImpactSpeedRatio.size(), 4);
}

TEST_F(RaceTuning, ADifficultyPicksItsColumnAndAnOutOfRangeOneKeepsTheValues) {
  HylRaceManager& manager = Manager();
  manager.SetDamageLevel(HylDamageDifficulty::FromValue(0));
  EXPECT_FLOAT_EQ(HylDamageModel::Get().fMasterScale, 0.0f);
  EXPECT_FLOAT_EQ(HylDamageModel::Get().fBreakablesRatio, 1.0f);
  manager.SetDamageLevel(HylDamageDifficulty::FromValue(4));
  EXPECT_FLOAT_EQ(HylDamageModel::Get().fMasterScale, 1.5f);
  EXPECT_FLOAT_EQ(HylDamageModel::Get().fCarDamageRatio, 1.6f);
  LogCapture log;
  manager.SetDamageLevel(HylDamageDifficulty::FromValue(5));
  EXPECT_FLOAT_EQ(HylDamageModel::Get().fMasterScale, 1.5f);
  EXPECT_NE(log.Take().find("out of range"), std::string::npos);
}

TEST_F(RaceTuning, AReloadReadsTheChangedFileAndReappliesTheDifficulty) {
  HylRaceManager& manager = Manager();
  manager.SetGameMode(HylGameMode::FromValue(7));
  manager.SetOnlineDamageDifficulty(HylDamageDifficulty::FromValue(3));
  std::string text = ReadSample("DAMAGESETTINGS.CFG");
  const size_t at = text.find("HARD = 1.25");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 11, "HARD = 2.75");
  Put("DAMAGESETTINGS.CFG", text);
  manager.ReloadDamageSettings();
  EXPECT_FLOAT_EQ(manager.GetDamageSetting(0, 3), 2.75f);
  EXPECT_FLOAT_EQ(HylDamageModel::Get().fMasterScale, 2.75f);
  EXPECT_FLOAT_EQ(HylDamageModel::Get().fCarDamageRatio, 1.3f);
  EXPECT_EQ(HylDamageModel::Get().aImpactAngleRatio.size(), 3);
}

TEST_F(RaceTuning, ARatioTableWithoutAValueStopsAfterTheOnesBefore) {
  std::string text = ReadSample("DAMAGESETTINGS.CFG");
  const size_t at = text.find(", EXPERT = 1.6");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 14, ", HARD2 = 9");
  text.replace(text.find("EASY = 0.4"), 10, "EASY = 0.7");
  Put("DAMAGESETTINGS.CFG", text);
  EXPECT_EQ(Manager().LoadDamageSettings(), Arvenne::c_iResultFail);
  EXPECT_FLOAT_EQ(Manager().GetDamageSetting(1, 1), 0.7f);
  EXPECT_FLOAT_EQ(Manager().GetDamageSetting(1, 4), 1.6f);
}

TEST_F(RaceTuning, ShakeKeysThatAreMissingKeepTheirValues) {
  HylRaceManager& manager = Manager();
  EXPECT_FLOAT_EQ(manager.GetInsideShake().fDuration, 0.4f);
  Put("OFFROADSHAKECAMCONFIG.CFG",
      "Inside = { StartStrength = 0.5, StartVehicleSpeed = 1, EndStrength = 0.9, EndVehicleSpeed = 50 }\n"
      "Outside = { Duration = 'long' }\n");
  EXPECT_EQ(manager.ReloadOffroadShakeCamConfig(), 0);
  EXPECT_FLOAT_EQ(manager.GetInsideShake().fStartStrength, 0.5f);
  EXPECT_FLOAT_EQ(manager.GetInsideShake().fEndVehicleSpeed, 50.0f);
  EXPECT_FLOAT_EQ(manager.GetInsideShake().fDuration, 0.4f);
  EXPECT_FLOAT_EQ(manager.GetOutsideShake().fDuration, 0.3f);

  // Without "Outside" the inside values are read and the load fails.
  Put("OFFROADSHAKECAMCONFIG.CFG", "Inside = { Duration = 2 }\n");
  EXPECT_EQ(manager.ReloadOffroadShakeCamConfig(), Arvenne::c_iResultFail);
  EXPECT_FLOAT_EQ(manager.GetInsideShake().fDuration, 2.0f);
  Put("OFFROADSHAKECAMCONFIG.CFG", "-- empty\n");
  EXPECT_EQ(manager.ReloadOffroadShakeCamConfig(), Arvenne::c_iResultFail);
}

TEST_F(RaceTuning, RepairElementsThatNameNoPartAreDropped) {
  Arvenne::Core::LuaScript* script = Arvenne::Core::LuaScript::GetInstance();
  ASSERT_EQ(script->DoString("HylRepairPart = { Brakes = 0, Suspension = 1, Tyres = 11 }\n"
                             "RepairTable = { RepairData = {\n"
                             "  { RepairPart = HylRepairPart.Brakes, RepairTimePerPercent = 3, RepairCostPerPercent = 5 },\n"
                             "  { RepairPart = 99, RepairTimePerPercent = 1, RepairCostPerPercent = 1 },\n"
                             "  { RepairPart = HylRepairPart.Tyres, OneShotRepair = true, RepairTime = 40, RepairCost = 90 },\n"
                             "  { RepairPart = HylRepairPart.Suspension, OneShotRepair = true, RepairTimePerPercent = 2 },\n"
                             "} }\n"),
            0);
  HylRaceManager& manager = Manager();
  ASSERT_EQ(manager.LoadRepairData(script->GetGlobal("RepairTable")), 0);
  const Arvenne::Array<HylRepairData>& repairs = manager.GetRepairData();
  ASSERT_EQ(repairs.size(), 2);
  EXPECT_EQ(repairs[0].ePart.GetIntValue(), 0);
  EXPECT_FALSE(repairs[0].bOneShotRepair);
  EXPECT_EQ(repairs[0].iRepairTime, 3);
  EXPECT_EQ(repairs[0].iRepairCost, 5);
  EXPECT_EQ(repairs[1].ePart.GetIntValue(), 11);
  EXPECT_TRUE(repairs[1].bOneShotRepair);
  EXPECT_EQ(repairs[1].iRepairCost, 90);

  ASSERT_EQ(script->DoString("NoList = { RepairData = 3 }"), 0);
  EXPECT_EQ(manager.LoadRepairData(script->GetGlobal("NoList")), Arvenne::c_iResultFileOpen);
  EXPECT_EQ(manager.LoadRepairData(script->GetGlobal("Nothing")), Arvenne::c_iResultFail);
  EXPECT_EQ(manager.GetRepairData().size(), 2);
}

}  // namespace
