// Breakable parts: the records read from a car's Lua files (parts, states,
// debris kinds, the collision setup file), the state machine and damage
// rules of a part, and the binding of a part to the car's nodes.
#include "racing/vehicle/breakable_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/random.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/filesystem/host_path.h"
#include "engine/lua/lua_script.h"
#include "tests/engine/graphics/graph_fixture.h"

namespace Arvenne::Racing {
namespace {

using Game::ZVFactory;

class BreakableFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "arvenne_breakables_XXXXXX").string();
    m_sFolder = mkdtemp(pattern.data());
    ASSERT_EQ(Core::FileSystemController::CreateInstance(), 0);
    Core::FileSystemController* files = Core::FileSystemController::GetInstance();
    const Core::PhysicalPath path = Core::HostPath::FromPosix(m_sFolder.c_str());
    ASSERT_EQ(files->Mount(path, Core::E_DEFAULT), 0);
    ASSERT_EQ(files->AddAlias(Core::VirtualPath("TUNING:/"), path), 0);
    ASSERT_EQ(Core::LuaScript::CreateGlobalInstance(), 0);
  }
  void TearDown() override {
    Core::LuaScript::DestroyGlobalInstance();
    Core::FileSystemController::DestroyInstance();
    std::filesystem::remove_all(m_sFolder);
  }
  void Put(const std::string& name, const std::string& text) {
    std::ofstream(std::filesystem::path(m_sFolder) / name, std::ios::binary) << text;
  }
  // A "Breakables" table of the given entries, loaded into `parts`.
  bool LoadParts(ZVFactory<BreakableData>& parts, const std::string& entries) {
    Put("PARTS.LUA", "Breakables = {\n" + entries + "\n}\n");
    return parts.MorphLoadFromFile(String("TUNING:/PARTS.LUA"), String("Breakables"), false);
  }

  std::string m_sFolder;
};

TEST_F(BreakableFiles, PartsLoadTheirKeysAndRulesSkipBrokenEntries) {
  ZVFactory<BreakableData> parts;
  ASSERT_TRUE(LoadParts(parts, R"(
    Bumper = { VehicleRoot = "root", VehicleAnchors = { "Anchor_L", "Anchor_Right" }, CollisionLocation = 2,
               RepairPriorityIndex = 4, ChassisImpacted = true,
               States = { { Type = 0, ElementName = "bumper", MaxLife = 80 },
                          { Type = 1, ElementName = "bumper", BreakElementName = "bumper_broken", DeformationBreak = 0.2 },
                          { Type = 2, ElementName = "bumper", Mass = 4, JointType = 2, LimitPair = { 20, 35 },
                            JointBreakTime = 2, JointBreakLife = true } } },
    ThreeAnchors = { VehicleRoot = "root", VehicleAnchors = { "Right_A", "B", "C" }, CollisionLocation = 0 },
    NoRight = { VehicleRoot = "root", VehicleAnchors = { "A", "B" }, CollisionLocation = 1 },
    CleanWithoutMass = { VehicleRoot = "root", CollisionLocation = 3, States = { { Type = 0, ElementName = "x" } } },
    SixAxisMissingSwing2 = { VehicleRoot = "root", CollisionLocation = 3,
        States = { { Type = 2, ElementName = "x", Mass = 1, JointType = 6, Swing1 = { 1, 2 }, Twist = { 3, 4 } } } },
    OddJoint = { VehicleRoot = "root", CollisionLocation = 3,
        States = { { Type = 2, ElementName = "x", Mass = 1, JointType = 3 } } },
    FiveAnchors = { VehicleRoot = "root", VehicleAnchors = { "a", "b", "c", "d", "e" }, CollisionLocation = 3,
        States = { { Type = 2, ElementName = "x", Mass = 1, JointType = 1, LimitPair = { -10, 10 } } } },
    NoRoot = { CollisionLocation = 3 },
    NoLocation = { VehicleRoot = "root" },
    FourStates = { VehicleRoot = "root", CollisionLocation = 3,
        States = { { Type = 0, ElementName = "a" }, { Type = 1, ElementName = "b" }, { Type = 1, ElementName = "c" },
                   { Type = 2, ElementName = "d", Mass = 1 } } },
  )"));
  const BreakableData* bumper = parts.FindByName("Bumper");
  ASSERT_NE(bumper, nullptr);
  EXPECT_EQ(bumper->m_sVehicleRootName, String("root"));
  EXPECT_EQ(bumper->m_iRightAnchorIndex, 1);
  EXPECT_EQ(bumper->m_eLocation.GetIntValue(), E_LOCATION_FRONT);
  EXPECT_EQ(bumper->m_iRepairPriorityIndex, 4);
  EXPECT_TRUE(bumper->m_bChassisImpacted);
  ASSERT_EQ(bumper->m_aStates.size(), 3);
  EXPECT_FLOAT_EQ(bumper->m_aStates[0].m_fMaxLife, 80.0f);
  EXPECT_FLOAT_EQ(bumper->m_aStates[0].m_fLife, 80.0f);
  EXPECT_EQ(bumper->m_aStates[0].m_aAnchorNames.size(), 2);
  EXPECT_FLOAT_EQ(bumper->m_aStates[1].m_fDeformationBreak, 0.2f);
  EXPECT_EQ(bumper->m_aStates[1].m_sBreakElementName, String("bumper_broken"));
  const BreakableElement& physic = bumper->m_aStates[2];
  EXPECT_FLOAT_EQ(physic.m_fMass, 4.0f);
  EXPECT_FLOAT_EQ(physic.m_oLimitPair.m_fLow, 20.0f);
  EXPECT_FLOAT_EQ(physic.m_oMaxLimitPair.m_fHigh, 35.0f);
  EXPECT_FLOAT_EQ(physic.m_fJointBreakTime, 2.0f);
  EXPECT_TRUE(physic.m_bJointBreakLife);

  EXPECT_EQ(parts.FindByName("ThreeAnchors")->m_iRightAnchorIndex, -1);
  EXPECT_EQ(parts.FindByName("NoRight")->m_iRightAnchorIndex, -1);
  EXPECT_NE(parts.FindByName("CleanWithoutMass"), nullptr);
  // Skipped with the factory's message.
  for (const char* skipped : {"SixAxisMissingSwing2", "OddJoint", "FiveAnchors", "NoRoot", "NoLocation"})
    EXPECT_EQ(parts.FindByName(skipped), nullptr) << skipped;
  // A part of more than three states keeps the first three.
  const BreakableData* four = parts.FindByName("FourStates");
  ASSERT_NE(four, nullptr);
  ASSERT_EQ(four->m_aStates.size(), 3);
  EXPECT_EQ(four->m_aStates[2].m_sElementName, String("c"));
}

TEST_F(BreakableFiles, DebrisKindsNeedEveryKey) {
  Put("FX.LUA", R"(BreakablesFX = {
    Burst = { Model = "DATA:/M.QMD", ParticleMeshes = { "a", "b" }, FX = "", MinSizeFactor = 0.5, MaxSizeFactor = 1,
              MinWeightFactor = 1, MaxWeightFactor = 2, MinForce = 100, MaxForce = 500 },
    NoMax = { Model = "DATA:/M.QMD", ParticleMeshes = { "a" }, FX = "", MinSizeFactor = 0.5, MaxSizeFactor = 1,
              MinWeightFactor = 1, MaxWeightFactor = 2, MinForce = 100 },
  })");
  ZVFactory<BreakableFXDesc> kinds;
  ASSERT_TRUE(kinds.MorphLoadFromFile(String("TUNING:/FX.LUA"), String("BreakablesFX"), false));
  ASSERT_EQ(kinds.size(), 1);
  const BreakableFXDesc* burst = kinds.FindByName("Burst");
  ASSERT_NE(burst, nullptr);
  EXPECT_EQ(burst->m_aParticleMeshes.size(), 2);
  EXPECT_FLOAT_EQ(burst->m_fMaxForce, 500.0f);
}

TEST_F(BreakableFiles, SetupFileResultsAndTheTemporaryTableNeverStays) {
  const std::string full =
      "MinForceDetection = 12, MaxForce = 900, MaxSpeedHit = 150, MinTimeBetweenCollision = 0.3, "
      "MinDistBetweenCollision = 0.6, DynamicFactor = 0.03, RearFactor = 0.4, MassiveDynamicWeight = 800, "
      "RadiusMin = 1.5, RadiusMax = 2.5";
  struct Case {
    const char* name;
    std::string text;
    int result;
  };
  const Case cases[] = {
      {"complete", "BreakablesSetup = { " + full + ", DamagesFactors = { 1, 2 } }", 0},
      {"no table", "Other = 1", 0},
      {"missing key", "BreakablesSetup = { MinForceDetection = 12, DamagesFactors = { 1 } }", 0x10002},
      {"string key", "BreakablesSetup = { MinForceDetection = \"12\" }", 0x10002},
      {"zero force", "BreakablesSetup = { " + full + ", DamagesFactors = { 1 } }" +
                         "\nBreakablesSetup.MaxForce = 0", 0x10001},
      {"negative radius", "BreakablesSetup = { " + full + ", DamagesFactors = { 1 } }" +
                              "\nBreakablesSetup.RadiusMax = -1", 0x10001},
      {"no damages", "BreakablesSetup = { " + full + " }", 0x10000},
      {"empty damages", "BreakablesSetup = { " + full + ", DamagesFactors = { } }", 0x10001},
      {"libraries", "os.exit(1)", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put("SETUP.LUA", c.text);
    BreakablesSetup setup;
    const int result = setup.Load(String("TUNING:/SETUP.LUA"));
    if (c.result < 0) {
      EXPECT_NE(result, 0);
    } else {
      EXPECT_EQ(result, c.result);
    }
    if (c.result == 0 && std::string(c.name) == "complete") {
      EXPECT_FLOAT_EQ(setup.m_fMinForceDetection, 12.0f);
      EXPECT_FLOAT_EQ(setup.m_fRadiusMax, 2.5f);
      EXPECT_EQ(setup.m_aDamagesFactors.size(), 2);
    }
    if (std::string(c.name) == "no table") {
      EXPECT_FLOAT_EQ(setup.m_fMaxForce, 1000.0f);
    }
    // The setup ran in a host of its own: the game's scripts never see it.
    EXPECT_TRUE(Core::LuaScript::GetInstance()->GetGlobal("TempBreakablesSetup").IsNil());
  }
}

// The sample car's files load whole through the readers the car uses.
TEST_F(BreakableFiles, SampleCarFilesLoad) {
  Core::FileSystemController* files = Core::FileSystemController::GetInstance();
  const Core::PhysicalPath common = Core::HostPath::FromPosix((std::string(ARVENNE_DATA_DIR) + "/COMMON").c_str());
  ASSERT_EQ(files->Mount(common, Core::E_DEFAULT), 0);
  ASSERT_EQ(files->AddAlias(Core::VirtualPath("DATA:/"), common), 0);
  ZVFactory<BreakableData> parts;
  ASSERT_TRUE(parts.MorphLoadFromFile(String("DATA:/VEHICLES/SAMPLE_RALLY/BREAKABLES.LUA"), String("Breakables"), false));
  ASSERT_EQ(parts.size(), 5);
  struct Expected {
    const char* name;
    int states;
    int last;
    int location;
  };
  for (const Expected& e : {Expected{"Bumper_F", 3, E_BREAKABLE_PHYSIC, E_LOCATION_FRONT},
                            Expected{"Bumper_R", 3, E_BREAKABLE_PHYSIC, E_LOCATION_REAR},
                            Expected{"Spoiler", 2, E_BREAKABLE_PHYSIC, E_LOCATION_REAR},
                            Expected{"Optics_FL", 2, E_BREAKABLE_PHYSIC, E_LOCATION_FRONT_LEFT},
                            Expected{"Optics_FR", 2, E_BREAKABLE_PHYSIC, E_LOCATION_FRONT_RIGHT}}) {
    SCOPED_TRACE(e.name);
    const BreakableData* part = parts.FindByName(e.name);
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(part->m_aStates.size(), e.states);
    EXPECT_EQ(part->m_aStates[e.states - 1].m_eType.GetIntValue(), e.last);
    EXPECT_EQ(part->m_eLocation.GetIntValue(), e.location);
  }
  EXPECT_EQ(parts.FindByName("Bumper_F")->m_iRightAnchorIndex, 1);
  EXPECT_FLOAT_EQ(parts.FindByName("Bumper_F")->m_aStates[0].m_fDeformationBreak, 0.15f);
  EXPECT_EQ(parts.FindByName("Spoiler")->m_aStates[1].m_iJointType, 6);
  EXPECT_FLOAT_EQ(parts.FindByName("Optics_FL")->m_aStates[0].m_fMaxLife, 30.0f);
  ZVFactory<BreakableFXDesc> kinds;
  ASSERT_TRUE(kinds.MorphLoadFromFile(String("DATA:/VEHICLES/SAMPLE_RALLY/BREAKABLESFX.LUA"), String("BreakablesFX"),
                                      false));
  ASSERT_EQ(kinds.size(), 1);
  EXPECT_EQ(kinds.GetByIndex(0)->m_aParticleMeshes.size(), 6);
  EXPECT_TRUE(kinds.GetByIndex(0)->m_sFX.empty());
  BreakablesSetup setup;
  EXPECT_EQ(setup.Load(String("DATA:/VEHICLES/SAMPLE_RALLY/BREAKABLESSETUP.LUA")), 0);
  EXPECT_EQ(setup.m_aDamagesFactors.size(), 4);
}

// ---- the state machine and damage, on records built by the test ---------------------

BreakableElement State(int type, float maxLife) {
  BreakableElement state;
  state.m_eType = type;
  state.m_fMaxLife = maxLife;
  state.m_fLife = maxLife;
  state.m_sElementName = "piece";
  return state;
}

// A part with the given states, started at its first state. Without an
// owner no physics step runs.
void Build(BreakableData& part, std::initializer_list<BreakableElement> states) {
  for (const BreakableElement& state : states) part.m_aStates.push_back(state);
  for (BreakableElement& state : part.m_aStates) state.m_pPart = &part;
  part.ResetToFirstState();
}

TEST(BreakableDamage, ExcessPassesOnThroughTheStates) {
  BreakableData part;
  Build(part, {State(E_BREAKABLE_CLEAN, 100), State(E_BREAKABLE_BREAK, 100), State(E_BREAKABLE_PHYSIC, 100)});
  ASSERT_EQ(part.GetCurrentStateIndex(), 0);
  float damage = -250.0f;
  while (damage < 0.0f) {
    damage = part.GetCurrentState()->ApplyDamage(damage, 0);
    if (damage >= 0.0f || !part.Advance()) break;
  }
  EXPECT_EQ(part.GetCurrentStateIndex(), 2);
  EXPECT_FLOAT_EQ(part.m_aStates[2].m_fLife, 50.0f);
  EXPECT_FALSE(part.m_aStates[0].m_bActive);
  // A Physic state is the last step.
  EXPECT_FALSE(part.Advance());
  EXPECT_EQ(part.GetCurrentStateIndex(), 2);
}

TEST(BreakableDamage, LifeTotalsAndWhetherAPartCanBreakFurther) {
  BreakableData part;
  Build(part, {State(E_BREAKABLE_CLEAN, 100), State(E_BREAKABLE_BREAK, 100), State(E_BREAKABLE_PHYSIC, 50)});
  ASSERT_TRUE(part.Advance());
  part.m_aStates[1].m_fLife = 40.0f;
  float remaining = 0.0f, maximum = 0.0f;
  part.GetLifeTotals(remaining, maximum);
  EXPECT_FLOAT_EQ(remaining, 90.0f);
  EXPECT_FLOAT_EQ(maximum, 250.0f);
  EXPECT_TRUE(part.CanBreakFurther());
  ASSERT_TRUE(part.Advance());
  part.m_aStates[2].m_fLife = 0.0f;
  EXPECT_FALSE(part.CanBreakFurther());
  BreakableData empty;
  empty.GetLifeTotals(remaining, maximum);
  EXPECT_EQ(remaining, 0.0f);
  EXPECT_FALSE(empty.CanBreakFurther());
}

TEST(BreakableDamage, OneImpactPerFrameAndAPartWithoutAnchorsIsHitAtDistanceZero) {
  Core::Random::s_oInstance.SetState(7);
  BreakableData part;
  Build(part, {State(E_BREAKABLE_CLEAN, 100), State(E_BREAKABLE_BREAK, 100)});
  ASSERT_TRUE(part.ApplyImpact(E_LOCATION_FRONT, Math::Vector3(3.0f, 0.0f, 0.0f), 40.0f));
  const float life = part.m_aStates[0].m_fLife;
  // Spread in [0.5, 1): a force of 40 at distance 0 takes 20 to 40.
  EXPECT_GE(100.0f - life, 20.0f);
  EXPECT_LT(100.0f - life, 40.0f);
  EXPECT_FALSE(part.ApplyImpact(E_LOCATION_FRONT, Math::Vector3(), 40.0f));
  EXPECT_FLOAT_EQ(part.m_aStates[0].m_fLife, life);
  part.Update(0.016f, 0.0f, false);
  EXPECT_TRUE(part.ApplyImpact(E_LOCATION_FRONT, Math::Vector3(), 40.0f));
  EXPECT_LT(part.m_aStates[0].m_fLife, life);
}

TEST(BreakableDamage, AnImpactBeyondEveryStateLeavesTheLastAtZero) {
  BreakableData part;
  Build(part, {State(E_BREAKABLE_CLEAN, 10), State(E_BREAKABLE_BREAK, 10)});
  ASSERT_TRUE(part.ApplyImpact(E_LOCATION_REAR, Math::Vector3(), 1000.0f));
  EXPECT_EQ(part.GetCurrentStateIndex(), 1);
  EXPECT_FLOAT_EQ(part.m_aStates[1].m_fLife, 0.0f);
  EXPECT_FALSE(part.CanBreakFurther());
  part.Update(0.016f, 0.0f, false);
  EXPECT_FALSE(part.ApplyImpact(E_LOCATION_REAR, Math::Vector3(), 10.0f));
}

// A hanging piece with two anchors and joint lives: the right side's joint
// takes the damage first and its excess goes to the other joint.
TEST(BreakableDamage, TwoAnchorJointLivesRightSideFirst) {
  BreakableData part;
  part.m_aAnchorNames = {String("Anchor_L"), String("Anchor_Right")};
  part.m_iRightAnchorIndex = 1;
  BreakableElement physic = State(E_BREAKABLE_PHYSIC, 100);
  physic.m_bJointBreakLife = true;
  physic.m_iJointType = 1;
  physic.m_aAnchorNames = part.m_aAnchorNames;
  part.m_aStates.push_back(physic);
  part.m_aStates[0].m_pPart = &part;
  part.m_iCurrentState = 0;
  BreakableElement& state = part.m_aStates[0];
  state.m_bActive = true;
  ASSERT_EQ(state.CreateJoints(), 0);
  EXPECT_FLOAT_EQ(state.m_afJointLives[0], 50.0f);
  EXPECT_FLOAT_EQ(state.m_afJointLives[1], 50.0f);
  EXPECT_FLOAT_EQ(state.ApplyDamage(-30.0f, 1), 70.0f);
  EXPECT_FLOAT_EQ(state.m_afJointLives[1], 20.0f);
  EXPECT_FLOAT_EQ(state.m_afJointLives[0], 50.0f);
  EXPECT_FLOAT_EQ(state.ApplyDamage(-35.0f, 1), 35.0f);
  EXPECT_FLOAT_EQ(state.m_afJointLives[1], -1.0f);
  EXPECT_TRUE(state.m_aJoints[1].IsBroken());
  EXPECT_FLOAT_EQ(state.m_aJoints[1].m_fBreakForce, FLT_EPSILON);
  EXPECT_FLOAT_EQ(state.m_afJointLives[0], 35.0f);
  EXPECT_TRUE(state.IsAttached());
  state.ApplyDamage(-40.0f, 0);
  EXPECT_TRUE(state.m_bDetached);
  EXPECT_EQ(state.m_iCollisionGroup, 5);
}

TEST(BreakableDamage, JointBreakForceZeroNeverBreaksByForce) {
  BreakableElement state = State(E_BREAKABLE_PHYSIC, 100);
  state.m_iJointType = 2;
  state.m_fJointBreakForce = 0.0f;
  state.m_aAnchorNames = {String("a")};
  state.CreateJoints();
  EXPECT_EQ(state.m_aJoints[0].m_fBreakForce, FLT_MAX);
  EXPECT_EQ(state.m_aJoints[0].m_fBreakTorque, FLT_MAX);
  // During a replay no joint is made.
  state.CreateJoints(true);
  EXPECT_FALSE(state.m_aJoints[0].m_bExists);
}

// A weakened piece falls off after its countdown of driving above 20 km/h,
// not while the car stands; a second later it takes its own mass.
TEST(BreakableDamage, WeakPieceDetachesAfterItsCountdownWhileDriving) {
  BreakableData part;
  BreakableElement physic = State(E_BREAKABLE_PHYSIC, 100);
  physic.m_iJointType = 1;
  physic.m_fMass = 3.0f;
  physic.m_fCountdown = 2.0f;
  physic.m_aAnchorNames = {String("a")};
  part.m_aStates.push_back(physic);
  part.m_aStates[0].m_pPart = &part;
  part.m_iCurrentState = 0;
  BreakableElement& state = part.m_aStates[0];
  state.m_bActive = true;
  state.CreateJoints();
  state.m_fLife = 20.0f;
  for (int i = 0; i < 300; ++i) part.Update(0.01f, 0.0f, false);
  EXPECT_FALSE(state.m_bDetached);
  for (int i = 0; i < 199; ++i) part.Update(0.01f, 50.0f, false);
  EXPECT_FALSE(state.m_bDetached);
  part.Update(0.02f, 50.0f, false);
  EXPECT_TRUE(state.m_bDetached);
  EXPECT_FLOAT_EQ(state.m_fBodyMass, BreakableElement::c_fAttachedMass);
  for (int i = 0; i < 101; ++i) part.Update(0.01f, 50.0f, false);
  EXPECT_FLOAT_EQ(state.m_fBodyMass, 3.0f);
}

// ---- binding to the car's nodes --------------------------------------------------------

class BreakableBinding : public Graphics::Test::GraphFixture {};

TEST_F(BreakableBinding, BindsNodesAndBlendsTheBreakPose) {
  using Graphics::Test::MakeNode;
  auto root = MakeNode("car");
  auto vehicle = MakeNode("chassis");
  auto element = MakeNode("bumper");
  auto broken = MakeNode("bumper_broken");
  auto anchor = MakeNode("anchor");
  vehicle->LinkToNode(root.Get());
  element->LinkToNode(vehicle.Get());
  broken->LinkToNode(vehicle.Get());
  anchor->LinkToNode(vehicle.Get());
  broken->SetLocalMatrix(Math::Matrix34(0.0f, -1.0f, 0.0f));

  BreakableData part;
  part.m_sVehicleRootName = "chassis";
  part.m_aAnchorNames = {String("anchor")};
  BreakableElement clean = State(E_BREAKABLE_CLEAN, 100);
  clean.m_sElementName = "bumper";
  BreakableElement breaking = State(E_BREAKABLE_BREAK, 100);
  breaking.m_sElementName = "bumper";
  breaking.m_sBreakElementName = "bumper_broken";
  breaking.m_fBreakInterpolationFactor = 2.0f;
  part.m_aStates.push_back(clean);
  part.m_aStates.push_back(breaking);
  ASSERT_EQ(part.Bind(root.Get(), nullptr), 0);
  EXPECT_EQ(part.m_aAnchorNodes.size(), 1);
  ASSERT_TRUE(part.ResetToFirstState());
  ASSERT_TRUE(part.Advance());
  part.m_aStates[1].SetLife(25.0f);
  part.Update(0.016f, 0.0f, false);
  // t = 0.75 × 2 = 1.5, clamped to the break pose.
  EXPECT_FLOAT_EQ(element->GetLocalMatrix().GetTranslation().y, -1.0f);
  part.ResetToFirstState();
  EXPECT_FLOAT_EQ(element->GetLocalMatrix().GetTranslation().y, 0.0f);

  BreakableData missing;
  missing.m_sVehicleRootName = "chassis";
  missing.m_aAnchorNames = {String("nowhere")};
  EXPECT_EQ(missing.Bind(root.Get(), nullptr), 0x10000);
  // A Physic state measures itself; nothing to measure gives a small cube.
  BreakableData hanging;
  hanging.m_sVehicleRootName = "chassis";
  BreakableElement physic = State(E_BREAKABLE_PHYSIC, 30);
  physic.m_sElementName = "bumper";
  hanging.m_aStates.push_back(physic);
  ASSERT_EQ(hanging.Bind(root.Get(), nullptr), 0);
  EXPECT_FLOAT_EQ(hanging.m_aStates[0].m_vSize.x, BreakableElement::c_fDefaultSize);
}

}  // namespace
}  // namespace Arvenne::Racing
