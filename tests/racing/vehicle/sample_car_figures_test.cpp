// The sample car measured as a driver would measure a rally car on the
// vehicle test level: the stops from 100 km/h with the wheels locked and with
// the anti-lock brakes holding them near their best slip, the steady
// cornering limit, 0-100 km/h, the top speed, and the locked stop again on
// the level's gravel patch. Each figure is held to the range a real car of
// its kind shows, taken from the figures alone: nothing of the model's own
// factors (gravity, load filter, grip curve) enters the expected values, so
// a tuning that grips like no car on earth fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>

#include "engine/gameservices/object_factory.h"
#include "engine/graphics/deserialize_physical_material.h"
#include "engine/physics/physics_material.h"
#include "racing/vehicle/world_physic.h"
#include "racing/vehicledrive/vehicle_friction.h"
#include "tests/racing/vehicle/vehicle_level_fixture.h"

namespace Arvenne::Racing::Testing {
namespace {

using Math::Vector3;

constexpr float c_fG = 9.81f;
constexpr float c_fKmh = 1.0f / 3.6f;

// The world physic the game supplies, reduced to the sample level's two road
// surfaces: each is the physical material the level's bodies carry under the
// surface's name, and its base friction for the tyres is that material's
// dynamic friction (tarmac 1.0, gravel lower; the material files say how
// much). Made before the level so the car's friction table has both.
class SampleSurfaces : public Tz5WorldPhysic {
 public:
  static constexpr const char* c_apNames[2] = {"TARMAC", "GRAVEL"};

  using Tz5WorldPhysic::Tz5WorldPhysic;
  using Tz5WorldPhysic::PostObjectInit;

  int GetSurfaceCount() const override { return 2; }
  void* GetSurfaceObject(int index) const override { return Material(index); }
  float GetSurfaceFriction(int index) const override {
    const Physics::Material* material = Material(index);
    return material != nullptr ? material->GetDynamicFriction() : 1.0f;
  }
  const char* GetSurfaceName(int index) const override {
    return index >= 0 && index < 2 ? c_apNames[index] : "UNKNOWN";
  }

 private:
  // Loaded on first use (the car asks when it starts, after the level made
  // the materials) and shared with the level's bodies.
  Physics::Material* Material(int index) const {
    if (index < 0 || index >= 2) return nullptr;
    Graphics::PhysicalMaterialHolder& holder = m_axMaterials[index];
    if (holder.IsNull()) {
      Physics::PhysicalMaterialManager* manager = Physics::PhysicalMaterialManager::GetInstance();
      const String path = String("DATA:/PHYSICALMATERIAL/CCAMCBLOCK") + c_apNames[index] + ".QMC";
      if (manager == nullptr || manager->Load(holder, path, nullptr, Core::E_RESOURCE_LOAD_SHARED) != 0)
        return nullptr;
    }
    return holder.IsNull() ? nullptr : holder->Get();
  }

  mutable Graphics::PhysicalMaterialHolder m_axMaterials[2];
};

class SampleCarFiguresTest : public VehicleLevelFixture {
 protected:
  void SetUp() override {
    VehicleLevelFixture::SetUp();
    if (HasFatalFailure()) return;
    GameServices::ObjectFactory* factory = GameServices::ObjectFactory::GetInstance();
    ASSERT_NE(factory, nullptr);
    m_pSurfacesOwner =
        factory->CreateActor(String("SampleSurfaces"), nullptr, false, GameServices::Actor::E_TYPE_CLASSIC);
    ASSERT_NE(m_pSurfacesOwner, nullptr);
    m_xSurfaces = std::make_unique<SampleSurfaces>(*m_pSurfacesOwner, factory->GetCreationDesc());
    ASSERT_EQ(m_xSurfaces->PostObjectInit(factory->GetCreationDesc()), 0);
    LoadLevel();
  }
  void TearDown() override {
    m_xSurfaces.reset();
    if (m_pSurfacesOwner != nullptr) GameServices::ObjectFactory::GetInstance()->DeleteActor(m_pSurfacesOwner);
    VehicleLevelFixture::TearDown();
  }

  void SetAbs(bool on) {
    Core::MemberTraitsInterface* member = m_pSdk->FindMember(StringId("ABS Enable"));
    ASSERT_NE(member, nullptr);
    const uint32_t value = on ? 1u : 0u;
    member->SetValue(m_pSdk, &value, true);
    ASSERT_EQ(m_pSdk->GetExtendedBlock().m_uiAbs, value);
  }

  // The surface under the wheels, by the friction table's surface types.
  int SurfaceUnderWheels() const {
    const uint32_t type = m_pSdk->GetWheelQueryResult(0).m_uiTireSurfaceType;
    for (int i = 1; i < 4; ++i)
      if (m_pSdk->GetWheelQueryResult(i).m_uiTireSurfaceType != type) return -1;
    return static_cast<int>(type);
  }

  // From 100 km/h at `place`, facing -Y, full brake until the car stands:
  // the distance it took (m), and the surface it stopped on.
  float StopFrom100(const Vector3& place, bool abs, int& surface) {
    PlaceCar(place);
    Run(0.5f);
    SetAbs(abs);
    m_pSdk->SetVehicleSpeed(100.0f * c_fKmh);
    SetPad(0.0f, 1.0f, 0.0f);
    const Vector3 from = Position();
    for (int frame = 0; frame < FramesFor(10.0f) && Velocity().Length() > 0.02f && !HasFatalFailure(); ++frame)
      Frame();
    surface = SurfaceUnderWheels();
    SetPad(0.0f, 0.0f, 0.0f);
    SetAbs(false);
    const Vector3 to = Position();
    return std::hypot(to.x - from.x, to.y - from.y);
  }

  // Full throttle from rest for a minute: the time to 100 km/h (s) and the
  // speed it ends at (km/h).
  void Accelerate(float& zeroTo100, float& top) {
    PlaceCar(Vector3(0.0f, 1900.0f, 0.1f));
    Run(0.5f);
    SetPad(1.0f, 0.0f, 0.0f);
    zeroTo100 = -1.0f;
    top = 0.0f;
    const int frames = FramesFor(60.0f);
    for (int i = 0; i < frames && !HasFatalFailure(); ++i) {
      Frame();
      const float speed = ForwardSpeed();
      if (zeroTo100 < 0.0f && speed >= 100.0f * c_fKmh) zeroTo100 = static_cast<float>(i + 1) * FrameTime();
      top = std::max(top, speed / c_fKmh);
    }
    SetPad(0.0f, 0.0f, 0.0f);
  }

  // A quarter of right lock, the speed held and raised slowly from 8 to
  // 22 m/s, so that the car runs into its grip limit and slides wide on it:
  // the largest lateral acceleration it holds for a second (g), from the
  // turning of its velocity.
  float SteadyCornering() {
    PlaceCar(Vector3(60.0f, 1000.0f, 0.1f));
    Run(0.5f);
    m_pSdk->SetVehicleSpeed(8.0f);
    SpeedHold hold(8.0f);
    const int frames = FramesFor(16.0f);
    const int window = FramesFor(1.0f);
    std::deque<float> recent;
    float sum = 0.0f, best = 0.0f;
    Vector3 previous = Velocity();
    for (int i = 0; i < frames && !HasFatalFailure(); ++i) {
      const float t = static_cast<float>(i) * FrameTime();
      hold.SetTarget(8.0f + 14.0f * std::min(1.0f, t / 14.0f));
      SetPad(hold.Throttle(ForwardSpeed(), FrameTime()), hold.Brake(ForwardSpeed()), 0.25f);
      Frame();
      const Vector3 v = Velocity();
      // Speed times the turn rate of the velocity (not of the body, which
      // may yaw faster than its path when it slides).
      const float lateral = std::fabs(previous.x * v.y - previous.y * v.x) /
                            (std::max(0.1f, std::hypot(previous.x, previous.y)) * FrameTime());
      previous = v;
      recent.push_back(lateral);
      sum += lateral;
      if (static_cast<int>(recent.size()) > window) {
        sum -= recent.front();
        recent.pop_front();
      }
      if (static_cast<int>(recent.size()) == window && t > 2.0f) best = std::max(best, sum / static_cast<float>(window));
    }
    SetPad(0.0f, 0.0f, 0.0f);
    return best / c_fG;
  }

  GameServices::Actor* m_pSurfacesOwner = nullptr;
  std::unique_ptr<SampleSurfaces> m_xSurfaces;
};

TEST_F(SampleCarFiguresTest, TheSampleCarDrivesLikeARallyCarOnTarmac) {
  // The level's surfaces reached the car: tarmac, then gravel.
  const PxVehicleTireFrictionTable* table = m_pSdk->GetFrictionTable();
  ASSERT_EQ(table->getNbSurfaceTypes(), 2u);
  ASSERT_NE(table->getMaterials()[0], nullptr);
  ASSERT_NE(table->getMaterials()[1], nullptr);

  int surface = -1;
  const float locked = StopFrom100(Vector3(0.0f, 1900.0f, 0.1f), false, surface);
  EXPECT_EQ(surface, 0) << "the tarmac stop ended off the tarmac";
  const float antiLock = StopFrom100(Vector3(-40.0f, 1900.0f, 0.1f), true, surface);
  EXPECT_EQ(surface, 0);
  const float gravel = StopFrom100(Vector3(120.0f, 1940.0f, 0.1f), false, surface);
  EXPECT_EQ(surface, 1) << "the gravel stop ended off the gravel";
  float zeroTo100 = 0.0f, top = 0.0f;
  Accelerate(zeroTo100, top);
  const float cornering = SteadyCornering();

  struct Figure {
    const char* name;
    float value, low, high;
  };
  const Figure figures[] = {
      {"100-0 km/h, wheels locked (m)", locked, 40.0f, 48.0f},
      {"100-0 km/h, anti-lock brakes (m)", antiLock, 34.0f, 40.0f},
      {"steady cornering (g)", cornering, 0.85f, 1.25f},
      {"0-100 km/h (s)", zeroTo100, 4.0f, 7.0f},
      {"top speed (km/h)", top, 170.0f, 210.0f},
      {"locked stop, gravel / tarmac", gravel / locked, 1.4f, 2.0f},
  };
  for (const Figure& figure : figures) {
    std::printf("%-36s %7.2f  [%g, %g]\n", figure.name, static_cast<double>(figure.value),
                static_cast<double>(figure.low), static_cast<double>(figure.high));
    EXPECT_GE(figure.value, figure.low) << figure.name;
    EXPECT_LE(figure.value, figure.high) << figure.name;
  }
}

}  // namespace
}  // namespace Arvenne::Racing::Testing
