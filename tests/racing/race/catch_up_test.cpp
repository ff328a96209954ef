// The catch-up: its curve, the spread of the field, the dynamic steps, the
// handicap it writes into a car, its properties and its debug menu entries.
#include "racing/race/catch_up.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/cvar/menu_debug.h"
#include "engine/game/game_engine.h"
#include "engine/game/game_enums.h"
#include "racing/race/race_stats.h"
#include "racing/vehicle/vehicle.h"
#include "racing/vehicle/vehicle_sdk.h"
#include "tests/racing/track/track_part_fixture.h"

namespace Arvenne::Racing::Test {
namespace {

namespace MD = Core::MenuDebug;

class CatchUpTest : public TrackPartFixture {
 protected:
  void SetUp() override {
    TrackPartFixture::SetUp();
    m_pParent = MakeActor("Race");
    m_pCatchUp = Add<Tz5CatchUp>(MakeActor("CatchUp", m_pParent));
  }
  // Rows (100 k, _, 0.1 k) for k = 1 to 5.
  void SetLinearRows() {
    for (int i = 0; i < 5; ++i)
      m_pCatchUp->SetRow(i, 100.0f * static_cast<float>(i + 1), 9.0f, 0.1f * static_cast<float>(i + 1));
  }
  // A car whose drive component is known to it (its own initialisation
  // stops short for want of a rigid body, after looking the drive up).
  Tz5Vehicle* MakeCar(const char* name) {
    GameServices::Actor* actor = MakeActor(name);
    Add<TZ5VehicleSDK>(actor);
    Tz5Vehicle* vehicle = Add<Tz5Vehicle>(actor);
    vehicle->ComponentPostObjectInit(Factory().GetCreationDesc());
    return vehicle;
  }
  static Tz5CatchUpEntry Entry(int position, float distance, bool human) { return {position, distance, human}; }

  GameServices::Actor* m_pParent = nullptr;
  Tz5CatchUp* m_pCatchUp = nullptr;
};

TEST_F(CatchUpTest, DefaultRowsGiveNoHandicap) {
  for (float x : {0.0f, 10.0f, 1000.0f}) EXPECT_EQ(m_pCatchUp->Curve(x), 0.0f) << x;
  m_pCatchUp->SetActive(true);
  const Tz5CatchUpEntry entries[] = {Entry(0, 900.0f, true), Entry(1, 1200.0f, false)};
  m_pCatchUp->ComputeSpread(entries, 2, 2);
  Tz5Vehicle* car = MakeCar("AI");
  m_pCatchUp->ApplyHandicap(car, 1200.0f);
  EXPECT_EQ(car->GetExtraHandicap(), 0.0f);
}

TEST_F(CatchUpTest, CurveInterpolatesTheAIFactors) {
  SetLinearRows();
  const struct {
    float fX;
    float fExpected;
  } rows[] = {{0.0f, 0.0f},   {50.0f, 0.05f},  {100.0f, 0.1f}, {250.0f, 0.25f},
              {499.0f, 0.499f}, {500.0f, 0.5f}, {600.0f, 0.5f}};
  for (const auto& row : rows) EXPECT_NEAR(m_pCatchUp->Curve(row.fX), row.fExpected, 1e-5f) << row.fX;
}

TEST_F(CatchUpTest, CurveOfADistanceThatIsNoNumberIsZero) {
  SetLinearRows();
  EXPECT_EQ(m_pCatchUp->Curve(std::numeric_limits<float>::quiet_NaN()), 0.0f);
  EXPECT_EQ(m_pCatchUp->Curve(std::numeric_limits<float>::infinity()), 0.0f);
  EXPECT_EQ(m_pCatchUp->Curve(-std::numeric_limits<float>::infinity()), 0.0f);
}

TEST_F(CatchUpTest, DynamicStepFollowsTheGapFrameByFrame) {
  SetLinearRows();
  m_pCatchUp->SetActive(true);
  // Leader (human) 0 m left... the last car (AI) 1000 m behind.
  const Tz5CatchUpEntry wide[] = {Entry(0, 0.0f, true), Entry(1, 1000.0f, false)};
  m_pCatchUp->ComputeSpread(wide, 2, 2);
  m_pCatchUp->UpdateStep();
  EXPECT_TRUE(m_pCatchUp->IsDynamicStep());
  EXPECT_FALSE(m_pCatchUp->IsRestored());
  for (int i = 0; i < 5; ++i) {
    EXPECT_FLOAT_EQ(m_pCatchUp->GetRow(i).m_fDistance, 200.0f * static_cast<float>(i + 1));
    EXPECT_FLOAT_EQ(m_pCatchUp->GetRow(i).m_fAIFactor, 0.1f * static_cast<float>(i + 1));
  }
  // Same gap: the distance 4 in force (1000) is not exceeded.
  m_pCatchUp->UpdateStep();
  EXPECT_FALSE(m_pCatchUp->IsDynamicStep());
  EXPECT_TRUE(m_pCatchUp->IsRestored());
  EXPECT_FLOAT_EQ(m_pCatchUp->GetRow(4).m_fDistance, 500.0f);
  // And again the frame after.
  m_pCatchUp->UpdateStep();
  EXPECT_TRUE(m_pCatchUp->IsDynamicStep());
  EXPECT_FLOAT_EQ(m_pCatchUp->GetRow(4).m_fDistance, 1000.0f);

  const Tz5CatchUpEntry narrow[] = {Entry(0, 0.0f, true), Entry(1, 400.0f, false)};
  m_pCatchUp->ComputeSpread(narrow, 2, 2);
  m_pCatchUp->UpdateStep();
  m_pCatchUp->UpdateStep();
  EXPECT_FALSE(m_pCatchUp->IsDynamicStep());
  for (int i = 0; i < 5; ++i)
    EXPECT_FLOAT_EQ(m_pCatchUp->GetRow(i).m_fDistance, m_pCatchUp->GetSavedRow(i).m_fDistance);

  // Inactive: nothing moves.
  m_pCatchUp->ComputeSpread(wide, 2, 2);
  m_pCatchUp->SetActive(false);
  m_pCatchUp->UpdateStep();
  EXPECT_FLOAT_EQ(m_pCatchUp->GetRow(4).m_fDistance, 500.0f);
}

TEST_F(CatchUpTest, SpreadOfTheField) {
  struct Case {
    const char* pName;
    std::vector<Tz5CatchUpEntry> aEntries;
    int iVehicles;
    float fLastAI, fLeadAI, fLastHuman, fLeadHuman, fAverageHuman;
  };
  const Case cases[] = {
      {"only AI cars", {Entry(1, 300.0f, false), Entry(0, 100.0f, false), Entry(2, 500.0f, false)}, 3,
       500.0f, 100.0f, -1.0f, -1.0f, 0.0f},
      // The first AI entry leads: it is the last-AI candidate, not the lead AI.
      {"AI leader first in the table", {Entry(0, 100.0f, false), Entry(1, 300.0f, false)}, 2, 300.0f, -1.0f,
       -1.0f, -1.0f, 0.0f},
      {"humans lead and close", {Entry(0, 50.0f, true), Entry(1, 200.0f, false), Entry(2, 400.0f, true)}, 3,
       200.0f, -1.0f, 400.0f, 50.0f, 225.0f},
      {"empty table", {}, 0, -1.0f, -1.0f, -1.0f, -1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pName);
    m_pCatchUp->ComputeSpread(c.aEntries.data(), static_cast<int>(c.aEntries.size()), c.iVehicles);
    EXPECT_FLOAT_EQ(m_pCatchUp->GetLastAIDistance(), c.fLastAI);
    EXPECT_FLOAT_EQ(m_pCatchUp->GetLeadAIDistance(), c.fLeadAI);
    EXPECT_FLOAT_EQ(m_pCatchUp->GetLastHumanDistance(), c.fLastHuman);
    EXPECT_FLOAT_EQ(m_pCatchUp->GetLeadHumanDistance(), c.fLeadHuman);
    EXPECT_FLOAT_EQ(m_pCatchUp->GetAverageHumanDistance(), c.fAverageHuman);
  }
}

TEST_F(CatchUpTest, AtMostFiftyEntriesAreScanned) {
  std::vector<Tz5CatchUpEntry> entries;
  for (int i = 0; i < 60; ++i) entries.push_back(Entry(i, 10.0f * static_cast<float>(i), false));
  m_pCatchUp->ComputeSpread(entries.data(), 60, 60);
  EXPECT_FLOAT_EQ(m_pCatchUp->GetLastAIDistance(), 490.0f);
}

TEST_F(CatchUpTest, HandicapWrittenIntoTheCar) {
  SetLinearRows();
  m_pCatchUp->SetActive(true);
  Tz5Vehicle* car = MakeCar("AI");
  // Only AI cars, only player handicap (the default): y = x.
  const Tz5CatchUpEntry aiOnly[] = {Entry(0, 100.0f, false), Entry(1, 300.0f, false)};
  m_pCatchUp->ComputeSpread(aiOnly, 2, 2);
  m_pCatchUp->ApplyHandicap(car, 250.0f);
  EXPECT_NEAR(car->GetExtraHandicap(), -0.25f * 1.25f, 1e-5f);

  // Humans at an average of 300 m left: a car exactly there gets nothing,
  // one 50 m ahead (less left) is slowed, one 50 m behind helped.
  const Tz5CatchUpEntry humans[] = {Entry(0, 200.0f, true), Entry(1, 300.0f, false), Entry(2, 400.0f, true)};
  m_pCatchUp->ComputeSpread(humans, 3, 3);
  const struct {
    float fX;
    float fExpected;
  } rows[] = {{300.0f, 0.0f}, {250.0f, 0.05f * 1.25f}, {350.0f, -0.05f * 1.25f}};
  for (const auto& row : rows) {
    car->SetExtraHandicap(7.0f);
    m_pCatchUp->ApplyHandicap(car, row.fX);
    EXPECT_NEAR(car->GetExtraHandicap(), row.fExpected, 1e-5f) << row.fX;
  }

  m_pCatchUp->SetGlobalHandicapMultiplier(2.0f);
  m_pCatchUp->ApplyHandicap(car, 250.0f);
  EXPECT_NEAR(car->GetExtraHandicap(), 0.05f * 1.25f * 2.0f, 1e-5f);

  // While the drive's AI boost is set the handicap stays as it was.
  car->GetVehicleSDK()->SetAIBoost(true);
  car->SetExtraHandicap(0.3f);
  m_pCatchUp->ApplyHandicap(car, 350.0f);
  EXPECT_EQ(car->GetExtraHandicap(), 0.3f);
  car->GetVehicleSDK()->SetAIBoost(false);

  // Inactive: nothing is written.
  m_pCatchUp->SetActive(false);
  m_pCatchUp->ApplyHandicap(car, 350.0f);
  EXPECT_EQ(car->GetExtraHandicap(), 0.3f);
}

TEST_F(CatchUpTest, TheSpreadFromTheRacesStatisticsStopsAtTheFirstEmptySlot) {
  struct Car {
    int iPosition;
    float fLeft;
    Tz5Vehicle::Control eControl;
  };
  const Car cars[] = {{0, 200.0f, Tz5Vehicle::E_CONTROL_HUMAN},
                      {1, 300.0f, Tz5Vehicle::E_CONTROL_AI},
                      {2, 400.0f, Tz5Vehicle::E_CONTROL_HUMAN},
                      {3, 900.0f, Tz5Vehicle::E_CONTROL_AI}};
  Tz5VehicleRaceStats* table[Tz5CatchUp::c_iMaxEntries] = {};
  for (int i = 0; i < 4; ++i) {
    Tz5Vehicle* vehicle = MakeCar(("Car" + std::to_string(i)).c_str());
    vehicle->SetControl(cars[i].eControl);
    auto* stats = Add<Tz5VehicleRaceStats>(vehicle->GetOwner());
    ASSERT_EQ(stats->ComponentPostObjectInit(Factory().GetCreationDesc()), 0);
    stats->SetPosition(cars[i].iPosition);
    stats->SetDistances(0.0f, 0.0f, 0.0f, 0.0f, cars[i].fLeft);
    // The fourth car sits behind an empty slot: never read.
    table[i < 3 ? i : 4] = stats;
  }
  // Without a race manager the last place is the last entrant read.
  m_pCatchUp->ComputeSpread(table);
  EXPECT_EQ(m_pCatchUp->GetLeadHumanDistance(), 200.0f);
  EXPECT_EQ(m_pCatchUp->GetLastHumanDistance(), 400.0f);
  EXPECT_EQ(m_pCatchUp->GetLastAIDistance(), 300.0f);
  EXPECT_EQ(m_pCatchUp->GetLeadAIDistance(), -1.0f);
  EXPECT_EQ(m_pCatchUp->GetAverageHumanDistance(), 300.0f);
}

TEST_F(CatchUpTest, AIPartWithoutOnlyPlayerHandicap) {
  SetLinearRows();
  m_pCatchUp->SetActive(true);
  m_pCatchUp->SetOnlyPlayerHandicap(false);
  // A human leads with 200 m left: the AI part pulls cars toward the leader.
  const Tz5CatchUpEntry entries[] = {Entry(0, 200.0f, true), Entry(1, 300.0f, false)};
  m_pCatchUp->ComputeSpread(entries, 2, 2);
  // d = 300 - 200 = 100, e = -1: f = -Curve(100) = -0.1 (no player part:
  // a lead human exists and only player handicap is off).
  EXPECT_NEAR(m_pCatchUp->ComputeHandicap(300.0f), -0.1f, 1e-5f);
  // No human: d = last AI - x, e = +1, plus the player part halved when it
  // pulls the same way.
  const Tz5CatchUpEntry aiOnly[] = {Entry(1, 500.0f, false), Entry(0, 100.0f, false)};
  m_pCatchUp->ComputeSpread(aiOnly, 2, 2);
  // x = 300: d = 200 -> +0.2; y = 300 -> s = -1 -> -0.3 * 1.25; s != e: no halving.
  EXPECT_NEAR(m_pCatchUp->ComputeHandicap(300.0f), 0.2f - 0.375f, 1e-5f);
}

TEST_F(CatchUpTest, PropertiesInOrderAndThroughTheSavedRows) {
  std::vector<std::string> names;
  for (Core::MemberIterator it = m_pCatchUp->GetIterator(); it.IsValid(); ++it) names.push_back((*it)->name.c_str());
  std::vector<std::string> expected = {"Activate"};
  for (int i = 0; i < 5; ++i)
    for (const char* column : {"Distance", "Factor", "AIFactor"}) expected.push_back(column + std::to_string(i));
  const auto first = std::find(names.begin(), names.end(), "Activate");
  ASSERT_NE(first, names.end());
  ASSERT_GE(names.end() - first, 16);
  EXPECT_EQ(std::vector<std::string>(first, first + 16), expected);
  const float distance = 321.0f;
  m_pCatchUp->FindMember(StringId("Distance2"))->SetValue(m_pCatchUp, &distance, true);
  EXPECT_EQ(m_pCatchUp->GetRow(2).m_fDistance, 321.0f);
  EXPECT_EQ(m_pCatchUp->GetSavedRow(2).m_fDistance, 321.0f);
  const float factor = 0.75f;
  const float aiFactor = 1.5f;
  m_pCatchUp->FindMember(StringId("Factor4"))->SetValue(m_pCatchUp, &factor, true);
  m_pCatchUp->FindMember(StringId("AIFactor0"))->SetValue(m_pCatchUp, &aiFactor, true);
  EXPECT_EQ(m_pCatchUp->GetRow(4).m_fFactor, 0.75f);
  EXPECT_EQ(m_pCatchUp->GetSavedRow(4).m_fFactor, 0.75f);
  EXPECT_EQ(m_pCatchUp->GetRow(0).m_fAIFactor, 1.5f);
  EXPECT_EQ(m_pCatchUp->GetSavedRow(0).m_fAIFactor, 1.5f);
  EXPECT_EQ(m_pCatchUp->GetPriority(), 2);
}

TEST_F(CatchUpTest, PostObjectInitNeedsAParentActor) {
  EXPECT_EQ(m_pCatchUp->ComponentPostObjectInit(Factory().GetCreationDesc()), 0);
  Tz5CatchUp* orphan = Add<Tz5CatchUp>(MakeActor("Orphan"));
  EXPECT_EQ(orphan->ComponentPostObjectInit(Factory().GetCreationDesc()), 0x10000);
}

// The debug menu entries under the game's folder, "AI", "CatchUp".
int CatchUpMenuEntries() {
  if (!MD::OpenDirectory(Game::GameEngine::GetName().c_str())) return -1;
  int count = 0;
  if (MD::DirectoryExists("AI") && MD::OpenDirectory("AI")) {
    if (MD::DirectoryExists("CatchUp") && MD::OpenDirectory("CatchUp")) {
      count = MD::GetChildCount();
      MD::CloseDirectory();
    }
    MD::CloseDirectory();
  }
  MD::CloseDirectory();
  return count;
}

TEST_F(CatchUpTest, SevenDebugItemsComeAndGoWithTheComponent) {
  ASSERT_EQ(MD::Create(), 0);
  GameServices::Actor* actor = MakeActor("Menu", m_pParent);
  Tz5CatchUp* catchUp = Add<Tz5CatchUp>(actor);
  EXPECT_EQ(CatchUpMenuEntries(), 7);
  Factory().RemoveComponent(actor, catchUp);
  EXPECT_EQ(CatchUpMenuEntries(), 0);
  MD::Destroy();
}

TEST_F(CatchUpTest, NoDebugItemsForTheAITrainer) {
  ASSERT_EQ(MD::Create(), 0);
  {
    Game::GameEngine engine;
    Game::LaunchMode mode;
    ASSERT_TRUE(mode.SetValue("AITrainerTest"));
    engine.SetLaunchMode(mode);
    Add<Tz5CatchUp>(MakeActor("Trainer", m_pParent));
    EXPECT_EQ(CatchUpMenuEntries(), 0);
  }
  MD::Destroy();
}

}  // namespace
}  // namespace Arvenne::Racing::Test
