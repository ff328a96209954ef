// Spline control points: the corner record and its two blends, the corner a
// spline takes from a control-point component, the properties, the class
// registration of the base record, and which tile a curve component belongs
// to.
#include <gtest/gtest.h>

#include "engine/core/string.h"
#include "engine/game/level_chunk.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/object_factory.h"
#include "engine/gameservices/spline/catmull_spline.h"
#include "engine/gameservices/spline/spline_control_point.h"
#include "engine/graphics/graph_node_chunk_pool.h"
#include "engine/reflection/class_registry.h"
#include "engine/reflection/member_registry.h"

namespace Arvenne::GameServices {
namespace {

using Math::Vector3;

class SplineControlPointTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Graphics::GraphNodeChunkPool::s_oInstance.Create(), 0);
    ASSERT_EQ(ObjectFactory::CreateInstance(), 0);
    ASSERT_EQ(Core::ClassRegistry::CreateInstance(), 0);
    Factory().RegisterComponent<SplineControlPoint>();
  }
  void TearDown() override {
    EXPECT_EQ(Core::ClassRegistry::DestroyInstance(), 0);
    EXPECT_EQ(ObjectFactory::DestroyInstance(), 0);
    Graphics::GraphNodeChunkPool::s_oInstance.Destroy();
  }
  ObjectFactory& Factory() { return *ObjectFactory::GetInstance(); }
  bool Write(Core::MemberRegistry* object, const char* name, const char* text) {
    Core::MemberTraitsInterface* member = object->FindMember(StringId(name));
    return member != nullptr && member->FromString(Factory().GetSerializationContext(), object, String(text));
  }
  Actor* MakePoint(const char* name, const Vector3& position, float corner) {
    Actor* actor = Factory().CreateActor(String(name), nullptr, false, Actor::E_TYPE_CLASSIC);
    actor->SetWorldPos(position);
    if (corner >= 0.0f) {
      auto* point = static_cast<SplineControlPoint*>(Factory().CreateComponent(
          Core::TypeInfoTraits<SplineControlPoint>::GetTypeInfo()->GetTypeName(), actor, false));
      point->SetCorner(corner);
    }
    return actor;
  }
};

SplineControlPointInterp Corner(float value) {
  SplineControlPointInterp record;
  record.m_fCorner = value;
  return record;
}

TEST(SplineControlPointInterpTest, CornerBlends) {
  const SplineControlPointInterp blender;
  struct Case {
    const char* name;
    float a, b, t, expected;
  } twoPoint[] = {{"0 to 1 at 0.25", 0.0f, 1.0f, 0.25f, 0.25f},
                  {"at t = 0", 0.4f, 0.8f, 0.0f, 0.4f},
                  {"at t = 1", 0.4f, 0.8f, 1.0f, 0.8f},
                  {"downwards", 1.0f, 0.0f, 0.5f, 0.5f}};
  for (const Case& c : twoPoint) {
    SplineControlPointInterp out = Corner(-9.0f);
    blender.Interpolate(out, Corner(c.a), Corner(c.b), c.t);
    EXPECT_FLOAT_EQ(out.m_fCorner, c.expected) << c.name;
  }
  // The four-point form with four equal values gives that value anywhere.
  for (const float t : {0.0f, 0.3f, 1.0f}) {
    SplineControlPointInterp out;
    blender.Interpolate(out, Corner(0.6f), Corner(0.6f), Corner(0.6f), Corner(0.6f), t);
    EXPECT_NEAR(out.m_fCorner, 0.6f, 1e-6f) << t;
  }
  // The record reports the base record's type; a copy keeps the corner.
  EXPECT_EQ(Corner(0.5f).GetTypeInfo(), Core::TypeInfoTraits<BaseCPData>::GetTypeInfo());
  const SplineControlPointInterp copy(Corner(0.5f));
  EXPECT_EQ(copy.m_fCorner, 0.5f);
}

TEST_F(SplineControlPointTest, SplineTakesTheCornerOfTheControlPoint) {
  Actor* a = MakePoint("A", {0, 0, 0}, 0.25f);
  Actor* b = MakePoint("B", {10, 0, 0}, -1.0f);  // no control point: smooth
  Actor* c = MakePoint("C", {20, 5, 0}, 0.75f);
  CatmullSpline spline;
  for (Actor* actor : {a, b, c}) spline.AddCp(actor);
  EXPECT_EQ(spline.GetCPData(0).m_fCorner, 0.25f);
  EXPECT_EQ(spline.GetCPData(1).m_fCorner, 0.0f);
  EXPECT_EQ(spline.GetCPData(2).m_fCorner, 0.75f);
}

TEST_F(SplineControlPointTest, PropertiesAndDefaults) {
  Actor* actor = MakePoint("A", {0, 0, 0}, 0.0f);
  auto* point = actor->GetComponent<SplineControlPoint>();
  ASSERT_NE(point, nullptr);
  EXPECT_FALSE(point->IsAnchor());
  EXPECT_FALSE(point->IsUsingRotation());
  EXPECT_EQ(point->GetCorner(), 0.0f);
  ASSERT_TRUE(Write(point, "Corner", "0.5"));
  EXPECT_EQ(point->GetCorner(), 0.5f);
  ASSERT_TRUE(Write(point, "Use Rotation (only if tip)", "1"));
  EXPECT_TRUE(point->IsUsingRotation());
  // The control point hands out its embedded record.
  EXPECT_EQ(static_cast<const SplineControlPointInterp*>(point->GetNewInterpolableData())->m_fCorner, 0.5f);
  EXPECT_EQ(point->GetNewInterpolableData2(), nullptr);
}

TEST_F(SplineControlPointTest, RegistrationOfTheBaseRecord) {
  // Registered with the factory's registration already; a second time counts
  // as done.
  const TYPE_INFO* record = Core::TypeInfoTraits<BaseCPData>::GetTypeInfo();
  EXPECT_NE(Core::ClassRegistry::GetInstance()->FindClass(record->GetTypeId()), nullptr);
  EXPECT_EQ(SplineControlPoint::RegisterSubTypes(true), 0);
  BaseCPData* data = BaseCPData::NewData(record);
  ASSERT_NE(data, nullptr);
  Core::StrongPtr<BaseCPData> hold(data);
  EXPECT_EQ(data->GetTypeInfo(), record);
  EXPECT_EQ(SplineControlPoint::RegisterSubTypes(false), 0);
  EXPECT_EQ(Core::ClassRegistry::GetInstance()->FindClass(record->GetTypeId()), nullptr);
}

TEST_F(SplineControlPointTest, IsOnTile) {
  class Curve final : public SplineBase {
   public:
    using SplineBase::SplineBase;
    Component* GetSplineComponent() override { return this; }
    CatmullSpline* GetMainSpline() override { return nullptr; }
    const CatmullSpline* GetSubCurve(int) override { return nullptr; }
    int GetSubCurveCount() const override { return 0; }
  };
  Actor* actor = MakePoint("Curve", {0, 0, 0}, -1.0f);
  Curve curve(*actor, Factory().GetCreationDesc());
  String reason("kept");
  EXPECT_TRUE(curve.IsOnTile(nullptr, reason));
  // The actor lives in no chunk: a streamed tile is another chunk, a chunk
  // that is not a tile is always accepted.
  for (const bool tile : {false, true}) {
    Game::LevelChunkData data;
    data.m_eType = tile ? Game::E_LEVEL_CHUNK_TYPE_TILE : Game::E_LEVEL_CHUNK_TYPE_MAIN;
    data.m_oPath = Core::VirtualPath("DATA:/LEVELS/A/T.QLM");
    Core::StrongPtr<Game::LevelChunk> chunk(new Game::LevelChunk(data));
    EXPECT_EQ(curve.IsOnTile(chunk.Get(), reason), !tile) << tile;
  }
  EXPECT_TRUE(curve.HasMainSpline());
  EXPECT_EQ(reason, String("kept"));
}

}  // namespace
}  // namespace Arvenne::GameServices
