// The framework's tyre grip answers 1.0, so a wheel carrying it and one
// without drive on the same friction table.
#include "racing/vehicle/tyre_grip.h"

#include <gtest/gtest.h>

#include "racing/vehicledrive/vehicle_friction.h"
#include "tests/racing/vehicle/racing_component_fixture.h"

namespace Arvenne::Racing {
namespace {

class TyreGripTest : public RacingComponentFixture {
 protected:
  void SetUp() override {
    RacingComponentFixture::SetUp();
    Factory().RegisterComponent<Tz5TyreGrip>(StringId("Racing"));
  }
};

TEST_F(TyreGripTest, FrameworkGripAnswersOne) {
  GameServices::Actor* wheel = MakeActor("Wheel");
  Tz5TyreGrip* grip = Add<Tz5TyreGrip>(wheel);
  ASSERT_NE(grip, nullptr);
  EXPECT_STREQ(Core::TypeInfoTraits<Tz5TyreGrip>::GetTypeInfo()->GetTypeName().c_str(), "Tz5TyreGrip");
  EXPECT_EQ(grip->GetPriority(), -1);
  EXPECT_EQ(static_cast<uint16_t>(grip->GetPriority()), 0xFFFF);
  EXPECT_EQ(grip->GetSurfaceGrip(0, 3), 1.0f);
  EXPECT_EQ(grip->GetGripScale(), 1.0f);
  EXPECT_EQ(wheel->GetComponent<Tz5TyreGrip>(), grip);
}

// Tables of surfaces × tyre types filled with and without the framework's
// grip: each entry is the surface's base friction.
TEST_F(TyreGripTest, WheelWithAndWithoutGripGiveTheSameFrictionTable) {
  GameServices::Actor* plain = MakeActor("WheelPlain");
  GameServices::Actor* gripped = MakeActor("WheelGrip");
  Tz5TyreGrip* grip = Add<Tz5TyreGrip>(gripped);
  ASSERT_NE(grip, nullptr);

  struct Case {
    uint32_t surfaces;
    uint32_t tyres;
    const float* base;
  };
  const float bases[3] = {1.1f, 0.7f, 0.35f};
  for (const Case& c : {Case{2, 1, nullptr}, Case{3, 2, bases}}) {
    PxVehicleTireFrictionTable* tables[2] = {PxVehicleTireFrictionTable::allocate(4, 4),
                                             PxVehicleTireFrictionTable::allocate(4, 4)};
    const void* materials[3] = {&bases[0], &bases[1], &bases[2]};
    const uint32_t ids[3] = {0, 1, 2};
    const Tz5TyreGrip* grips[2] = {plain->GetComponent<Tz5TyreGrip>(), gripped->GetComponent<Tz5TyreGrip>()};
    EXPECT_EQ(grips[0], nullptr);
    for (int i = 0; i < 2; ++i) {
      ASSERT_EQ(tables[i]->setup(c.tyres, c.surfaces, materials, ids), 0);
      EXPECT_EQ(FillTyreFrictions(*tables[i], c.surfaces, c.tyres, c.base, grips[i]), 0);
    }
    for (uint32_t s = 0; s < c.surfaces; ++s)
      for (uint32_t t = 0; t < c.tyres; ++t) {
        EXPECT_EQ(tables[0]->getFriction(s, t), tables[1]->getFriction(s, t));
        EXPECT_EQ(tables[1]->getFriction(s, t), c.base != nullptr ? c.base[s] : 1.0f);
      }
    for (PxVehicleTireFrictionTable* table : tables) table->release();
  }
}

// A game's grip scales every entry by its factors.
class HalfGrip : public Tz5TyreGrip {
 public:
  using Tz5TyreGrip::Tz5TyreGrip;
  float GetSurfaceGrip(int tyre, int surface) const override { return surface == 1 ? 0.5f : 1.0f; }
  float GetGripScale() const override { return 0.8f; }
};

TEST_F(TyreGripTest, DerivedGripScalesTheSurfaceFriction) {
  GameServices::Actor* wheel = MakeActor("Wheel");
  GameServices::CreationDesc& desc = Factory().GetCreationDesc();
  HalfGrip grip(*wheel, desc);
  PxVehicleTireFrictionTable* table = PxVehicleTireFrictionTable::allocate(2, 2);
  const int material[2] = {};
  const void* materials[2] = {&material[0], &material[1]};
  const uint32_t ids[2] = {0, 1};
  ASSERT_EQ(table->setup(1, 2, materials, ids), 0);
  const float bases[2] = {1.0f, 0.6f};
  EXPECT_EQ(FillTyreFrictions(*table, 2, 1, bases, &grip), 0);
  EXPECT_FLOAT_EQ(table->getFriction(0, 0), 0.8f);
  EXPECT_FLOAT_EQ(table->getFriction(1, 0), 0.6f * 0.5f * 0.8f);
  table->release();
}

}  // namespace
}  // namespace Arvenne::Racing
