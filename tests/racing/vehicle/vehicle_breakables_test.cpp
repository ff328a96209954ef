// The breakables component of a racing car: impact zones, the speed bands
// and impact levels, impacts sent as "BreakableForce" through the network
// manager and applied to the parts, the gameplay multipliers per side, the
// race gate, collisions by the other body's mass, and the debris pool.
#include "racing/vehicle/vehicle_breakables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/events/core_event_manager.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/filesystem/host_path.h"
#include "engine/game/network_manager.h"
#include "engine/gameservices/physics/car_deformer.h"
#include "engine/gameservices/physics/physics_manager.h"
#include "engine/lua/lua_script.h"
#include "engine/physics/physics_actor.h"
#include "engine/physics/physics_scene.h"
#include "racing/race/race_stats.h"
#include "racing/vehicle/vehicle.h"
#include "tests/racing/vehicle/racing_component_fixture.h"

namespace Arvenne::Racing {
namespace {

class VehicleBreakablesTest : public RacingComponentFixture {
 protected:
  void SetUp() override {
    RacingComponentFixture::SetUp();
    std::string pattern = (std::filesystem::temp_directory_path() / "arvenne_vehicle_breakables_XXXXXX").string();
    m_sFolder = mkdtemp(pattern.data());
    ASSERT_EQ(Core::FileSystemController::CreateInstance(), 0);
    Core::FileSystemController* files = Core::FileSystemController::GetInstance();
    const Core::PhysicalPath path = Core::HostPath::FromPosix(m_sFolder.c_str());
    ASSERT_EQ(files->Mount(path, Core::E_DEFAULT), 0);
    ASSERT_EQ(files->AddAlias(Core::VirtualPath("TUNING:/"), path), 0);
    ASSERT_EQ(Core::LuaScript::CreateGlobalInstance(), 0);
    ASSERT_EQ(m_oEvents.Create(), 0);
    ASSERT_EQ(Game::NetworkManager::CreateInstance(), 0);
    Factory().RegisterComponent<Tz5Vehicle>(StringId("Racing"));
    Factory().RegisterComponent<Tz5VehicleRaceStats>(StringId("Racing"));
    Factory().RegisterComponent<Tz5VehicleBreakables>(StringId("Racing"));
    Put("PARTS.LUA", R"(Breakables = {
      Bumper_F = { VehicleRoot = "car", CollisionLocation = 2, ChassisImpacted = true,
                   States = { { Type = 0, ElementName = "bumper_f", MaxLife = 100 },
                              { Type = 1, ElementName = "bumper_f", MaxLife = 100 } } },
      Mirror_L = { VehicleRoot = "car", CollisionLocation = 1,
                   States = { { Type = 0, ElementName = "mirror_l", MaxLife = 50 } } },
    })");
    Put("FX.LUA", R"(BreakablesFX = {
      Burst = { Model = "DATA:/DEBRIS.QMD", ParticleMeshes = { "a", "b", "c", "d", "e", "f" }, FX = "",
                MinSizeFactor = 0.5, MaxSizeFactor = 1, MinWeightFactor = 1, MaxWeightFactor = 2,
                MinForce = 100, MaxForce = 500 },
    })");
    m_pCar = MakeActor("car");
    for (const char* node : {"bumper_f", "mirror_l"}) Factory().CreateActor(String(node), m_pCar, false, GameServices::Actor::E_TYPE_CLASSIC);
    m_pVehicle = Add<Tz5Vehicle>(m_pCar);
    m_pStats = Add<Tz5VehicleRaceStats>(m_pCar);
    m_pBreakables = Add<Tz5VehicleBreakables>(m_pCar);
    ASSERT_TRUE(m_pVehicle && m_pStats && m_pBreakables);
    m_pVehicle->SetRaceStats(m_pStats);
    m_pBreakables->m_sBreakablesFile = "TUNING:/PARTS.LUA";
    m_pBreakables->m_sBreakablesFXFile = "TUNING:/FX.LUA";
    m_pBreakables->Link(m_pVehicle, nullptr);
    ASSERT_EQ(m_pBreakables->LoadFiles(), 0);
    m_oEvents.RegisterListenerToMultipleChannels(m_pBreakables,
                                                 Core::Bitfield(Core::EventChannelID::evChannelNetwork_FLAG));
    m_pBreakables->SetImpactZones(1.2f, 0.4f);
  }
  void TearDown() override {
    m_oEvents.UnregisterListener(m_pBreakables);
    Game::NetworkManager::DestroyInstance();
    m_oEvents.Destroy();
    RacingComponentFixture::TearDown();
    Core::LuaScript::DestroyGlobalInstance();
    Core::FileSystemController::DestroyInstance();
    std::filesystem::remove_all(m_sFolder);
  }
  void Put(const std::string& name, const std::string& text) {
    std::ofstream(std::filesystem::path(m_sFolder) / name, std::ios::binary) << text;
  }
  // Binds the parts to the car's nodes the way Start does.
  void BindParts() {
    for (const auto& entry : m_pBreakables->GetParts()) {
      entry.second->SetOwner(m_pBreakables);
      ASSERT_EQ(entry.second->Bind(m_pCar->GetNode(), &m_pBreakables->GetParts()), 0);
      entry.second->ResetToFirstState();
    }
  }

  std::string m_sFolder;
  Core::CoreEventManager m_oEvents;
  GameServices::Actor* m_pCar = nullptr;
  Tz5Vehicle* m_pVehicle = nullptr;
  Tz5VehicleRaceStats* m_pStats = nullptr;
  Tz5VehicleBreakables* m_pBreakables = nullptr;
};

TEST_F(VehicleBreakablesTest, ImpactZonesSpeedBandsAndLevels) {
  struct Zone {
    float x, y;
    int location;
  };
  const float D = 1.2f, W = 0.4f;
  for (const Zone& z : {Zone{-W - 0.1f, -D - 0.1f, E_LOCATION_FRONT_RIGHT}, Zone{0.0f, -D - 0.1f, E_LOCATION_FRONT},
                        Zone{W + 0.1f, -D, E_LOCATION_FRONT_LEFT}, Zone{-W, 0.0f, E_LOCATION_RIGHT},
                        Zone{0.0f, 0.0f, E_LOCATION_NONE}, Zone{W, 0.5f, E_LOCATION_LEFT},
                        Zone{-1.0f, D, E_LOCATION_REAR_RIGHT}, Zone{0.0f, 2.0f, E_LOCATION_REAR},
                        Zone{1.0f, 2.0f, E_LOCATION_REAR_LEFT}})
    EXPECT_EQ(m_pBreakables->ComputeCollisionLocation(Math::Vector3(z.x, z.y, 0.3f), true), z.location)
        << z.x << ", " << z.y;
  struct Band {
    float speed;
    float force;
    int level;
  };
  for (const Band& b : {Band{4.0f, 0.0f, 0}, Band{10.0f, 30.0f, 1}, Band{31.0f, 110.0f, 1}, Band{61.0f, 210.0f, 2},
                        Band{91.0f, 310.0f, 3}, Band{100.0f, 310.0f, 3}, Band{121.0f, 410.0f, 4}}) {
    EXPECT_FLOAT_EQ(m_pBreakables->GetSpeedImpactForce(b.speed), b.force) << b.speed;
    EXPECT_EQ(m_pBreakables->GetImpactLevel(b.force), b.level) << b.force;
  }
  EXPECT_EQ(m_pBreakables->GetImpactLevel(411.0f), 0);
}

TEST_F(VehicleBreakablesTest, ImpactsTravelAsBreakableForceAndReachTheMultipliers) {
  BindParts();
  m_pBreakables->UpdateGameplayMultipliers();
  const float* multipliers = m_pVehicle->GetGameplayMultipliers();
  // Left, right, rear, front: the car has no right or rear part.
  EXPECT_FLOAT_EQ(multipliers[0], 1.0f);
  EXPECT_FLOAT_EQ(multipliers[1], -1.0f);
  EXPECT_FLOAT_EQ(multipliers[2], -1.0f);
  EXPECT_FLOAT_EQ(multipliers[3], 1.0f);
  // Before the race starts nothing happens.
  m_pBreakables->ProcessImpact(E_LOCATION_FRONT, Math::Vector3(0.0f, -2.0f, 0.3f), 410.0f, false);
  EXPECT_TRUE(m_pBreakables->GetFrameImpacts().empty());
  m_pStats->BeginRace();
  m_pBreakables->ProcessImpact(E_LOCATION_FRONT, Math::Vector3(0.0f, -2.0f, 0.3f), 410.0f, true);
  ASSERT_EQ(m_pBreakables->GetFrameImpacts().size(), 1);
  EXPECT_EQ(m_pBreakables->GetFrameImpacts()[0].m_iLevel, 4);
  // Delivered back through the network manager: the chassis-only impact
  // reaches only the part hit through the chassis.
  const BreakableData* bumper = m_pBreakables->FindPartByName(String("Bumper_F"));
  const BreakableData* mirror = m_pBreakables->FindPartByName(String("Mirror_L"));
  ASSERT_TRUE(bumper && mirror);
  EXPECT_EQ(bumper->GetCurrentStateIndex(), 1);
  EXPECT_EQ(mirror->m_aStates[0].m_fLife, 50.0f);
  EXPECT_LT(m_pVehicle->GetGameplayMultipliers()[3], 1.0f);
  // A race that has ended takes no more impacts.
  m_pStats->FinishRace();
  m_pBreakables->ProcessImpact(E_LOCATION_LEFT, Math::Vector3(0.5f, 0.0f, 0.3f), 410.0f, false);
  EXPECT_EQ(m_pBreakables->GetFrameImpacts().size(), 1);
}

TEST_F(VehicleBreakablesTest, DebrisBurstsThrowByForceAndEndAfterTenSeconds) {
  ASSERT_EQ(m_pBreakables->GetDebrisPool().size(), 5);
  // Nothing is handed out in the first second.
  EXPECT_EQ(m_pBreakables->AcquireDebrisEffect(), nullptr);
  struct Throw {
    float force;
    int pieces;
  };
  BreakableFX burst = m_pBreakables->GetDebrisPool()[0];
  // Minimum 100, maximum 500, six pieces.
  for (const Throw& t : {Throw{99.0f, 0}, Throw{300.0f, 3}, Throw{1000.0f, 6}, Throw{460.0f, 5}})
    EXPECT_EQ(burst.Trigger(Math::Vector3(), t.force), t.pieces) << t.force;
  EXPECT_TRUE(burst.m_bActive);
  for (int i = 0; i < 999; ++i) burst.Update(0.01f);
  EXPECT_TRUE(burst.m_bActive);
  burst.Update(0.02f);
  EXPECT_FALSE(burst.m_bActive);
}

// A body of the test's own mass.
struct Body : Physics::Actor {
  Body(float mass, bool dynamic) : m_fMass(mass) { _SetDynamic(dynamic); }
  float GetMass() const override { return m_fMass; }
  float m_fMass;
};

TEST_F(VehicleBreakablesTest, CollisionsByTheOtherBodyAndTheSpeedBand) {
  BindParts();
  m_pStats->BeginRace();
  struct Case {
    const char* name;
    float mass;
    bool dynamic;
    float speedKmh;
    Math::Vector3 contact;
    int impacts;
    int location;
    int level;
  };
  const Math::Vector3 front(0.0f, -2.0f, 0.3f), side(1.0f, 0.0f, 0.3f);
  const Case cases[] = {
      {"barrel of 15 kg", 15.0f, true, 100.0f, front, 0, 0, 0},
      {"crate of 500 kg", 500.0f, true, 100.0f, front, 1, E_LOCATION_FRONT, 0},
      {"truck of 5 t", 5000.0f, true, 100.0f, front, 1, E_LOCATION_FRONT, 3},
      {"wall, front, fast", 0.0f, false, 130.0f, front, 1, E_LOCATION_FRONT, 4},
      {"wall, side, small speed change", 0.0f, false, 100.0f, side, 1, E_LOCATION_LEFT, 1},
      {"wall at 4 km/h", 0.0f, false, 4.0f, front, 0, 0, 0},
      {"wall at 10 km/h", 0.0f, false, 10.0f, front, 1, E_LOCATION_FRONT, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Body other(c.mass, c.dynamic);
    Physics::ContactPoint points[2];
    // Two contacts of one place count once.
    points[0].m_vPosition = c.contact;
    points[1].m_vPosition = c.contact + Math::Vector3(0.05f, 0.0f, 0.0f);
    points[0].m_vNormal = points[1].m_vNormal = Math::Vector3(0.0f, 1.0f, 0.0f);
    GameServices::CollisionInfo info;
    info.m_pOtherActor = &other;
    info.m_afThisVelocity[1] = -5.0f;
    info.m_pPoints = points;
    info.m_iPointCount = 2;
    info.m_uiFlags = 2;
    m_pBreakables->SetVehicleSpeed(c.speedKmh);
    const int before = m_pBreakables->GetFrameImpacts().size();
    m_pBreakables->OnCollisionGameplay(info);
    ASSERT_EQ(m_pBreakables->GetFrameImpacts().size() - before, c.impacts);
    if (c.impacts == 0) continue;
    const BreakableImpact& impact = m_pBreakables->GetFrameImpacts()[before];
    EXPECT_EQ(impact.m_iLocation, c.location);
    EXPECT_EQ(impact.m_iLevel, c.level);
  }
}

// The sample car's deformer setup reads whole.
TEST_F(VehicleBreakablesTest, SampleDeformerSetupLoads) {
  Core::FileSystemController* files = Core::FileSystemController::GetInstance();
  const Core::PhysicalPath common = Core::HostPath::FromPosix((std::string(ARVENNE_DATA_DIR) + "/COMMON").c_str());
  ASSERT_EQ(files->Mount(common, Core::E_DEFAULT), 0);
  ASSERT_EQ(files->AddAlias(Core::VirtualPath("DATA:/"), common), 0);
  Factory().RegisterComponent<GameServices::CarDeformer>(StringId("Physics"));
  auto* deformer = Add<GameServices::CarDeformer>(MakeActor("other_car"));
  ASSERT_NE(deformer, nullptr);
  deformer->SetDeformerCFG(String("DATA:/VEHICLES/SAMPLE_RALLY/DEFORMER.LUA"));
  ASSERT_EQ(deformer->LoadSetup(), 0);
  int32_t x = 0, y = 0, z = 0;
  deformer->GetGridResolution(x, y, z);
  EXPECT_EQ(x, 4);
  EXPECT_EQ(y, 8);
  EXPECT_EQ(z, 2);
  ASSERT_EQ(deformer->GetDeformableNodeNames().size(), 1);
  EXPECT_EQ(deformer->GetDeformableNodeNames()[0], String("chassis_box"));
  ASSERT_EQ(deformer->GetSphereLimiters().size(), 1);
  EXPECT_FLOAT_EQ(deformer->m_fForceMultiplicator, 0.015f);
}

}  // namespace
}  // namespace Arvenne::Racing
