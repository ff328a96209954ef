// The spline component and its records: the keyed data along a curve (key
// distances found by the rebuild, interpolation between keys), the
// conversion of child control points into stored points and keys, anchors,
// rebuilds on property changes and the control point's own anchor handling.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>

#include "engine/core/string.h"
#include "engine/game/game_context.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/object_factory.h"
#include "engine/gameservices/spline/catmull_spline.h"
#include "engine/gameservices/spline/spline.h"
#include "engine/gameservices/spline/spline_control_point.h"
#include "engine/gameservices/spline/spline_data.h"
#include "engine/graphics/graph_node.h"
#include "engine/graphics/graph_node_chunk_pool.h"
#include "engine/reflection/class_registry.h"
#include "engine/reflection/member_makers.h"
#include "tests/support/log_capture.h"

namespace SplineComponentTest {

using namespace Arvenne;
using namespace Arvenne::GameServices;
using Math::Matrix34;
using Math::Vector3;

// A data record: one value, blended linearly; the four-point form records
// which values it was given so that the choice of keys can be checked.
class Speed : public BaseCPData {
  QV_MEMBER_REGISTRY(Speed);

 public:
  Speed() = default;
  explicit Speed(float value) : m_fValue(value) {}
  Speed(const Speed& other) : BaseCPData(other), m_fValue(other.m_fValue) {}

  void Interpolate(BaseCPData& out, const BaseCPData& a, const BaseCPData& b, float t) const override {
    const float va = static_cast<const Speed&>(a).m_fValue;
    const float vb = static_cast<const Speed&>(b).m_fValue;
    static_cast<Speed&>(out).m_fValue = va + (vb - va) * t;
    static_cast<Speed&>(out).m_fT = t;
  }
  void Interpolate(BaseCPData& out, const BaseCPData& p0, const BaseCPData& p1, const BaseCPData& p2,
                   const BaseCPData& p3, float t) const override {
    Speed& o = static_cast<Speed&>(out);
    o.m_afPassed[0] = static_cast<const Speed&>(p0).m_fValue;
    o.m_afPassed[1] = static_cast<const Speed&>(p1).m_fValue;
    o.m_afPassed[2] = static_cast<const Speed&>(p2).m_fValue;
    o.m_afPassed[3] = static_cast<const Speed&>(p3).m_fValue;
    o.m_fT = t;
  }

  float m_fValue = 0.0f;
  float m_fT = -1.0f;
  float m_afPassed[4] = {};
};

// Another kind of record, never asked for: records of it are skipped.
class Width : public BaseCPData {
  QV_MEMBER_REGISTRY(Width);

 public:
  float m_fWidth = 0.0f;
};

// A control point that carries a Speed record.
class SpeedPoint : public SplineControlPoint {
  QV_MEMBER_REGISTRY(SpeedPoint);

 public:
  SpeedPoint(Actor& owner, CreationDesc& desc) : SplineControlPoint(owner, desc) {}
  const BaseCPData* GetNewInterpolableData() const override { return &m_oSpeed; }
  static int RegisterSubTypes(bool registering);
  Speed m_oSpeed;
};

// A component no spline registered data for.
class Stray : public Component {
  QV_MEMBER_REGISTRY(Stray);

 public:
  Stray(Actor& owner, CreationDesc& desc) : Component(owner, desc) {}
};

}  // namespace SplineComponentTest

QV_DECLARE_TYPE_INFO(SplineComponentTest::Speed)
QV_DECLARE_TYPE_INFO(SplineComponentTest::Width)
QV_DECLARE_TYPE_INFO(SplineComponentTest::SpeedPoint)
QV_DECLARE_TYPE_INFO(SplineComponentTest::Stray)

QV_DEFINE_MEMBER_REGISTRY(SplineComponentTest::Speed, "SplineComponentTest::Speed",
                          Arvenne::GameServices::BaseCPData)
QV_DEFINE_MEMBER_REGISTRY(SplineComponentTest::Width, "SplineComponentTest::Width",
                          Arvenne::GameServices::BaseCPData)
QV_DEFINE_MEMBER_REGISTRY(SplineComponentTest::SpeedPoint, "SplineComponentTest::SpeedPoint",
                          Arvenne::GameServices::SplineControlPoint)
QV_DEFINE_MEMBER_REGISTRY(SplineComponentTest::Stray, "SplineComponentTest::Stray", Arvenne::GameServices::Component)

namespace SplineComponentTest {

void Speed::DeclareMyMembers(Core::MemberMap& map) { map.Add(Core::MakeOffsetMember("Value", &Speed::m_fValue)); }
void Width::DeclareMyMembers(Core::MemberMap& map) { map.Add(Core::MakeOffsetMember("Width", &Width::m_fWidth)); }
void SpeedPoint::DeclareMyMembers(Core::MemberMap&) {}
void Stray::DeclareMyMembers(Core::MemberMap&) {}

int SpeedPoint::RegisterSubTypes(bool) {
  Spline::RegisterSplineData(Core::TypeInfoTraits<Speed>::GetTypeInfo(),
                             Core::TypeInfoTraits<SpeedPoint>::GetTypeInfo());
  return 0;
}

namespace {

BaseCPData* NewSpeed() { return new Speed(); }
BaseCPData* NewWidth() { return new Width(); }

template <class T>
const TYPE_INFO* Type() {
  return Core::TypeInfoTraits<T>::GetTypeInfo();
}

class SplineComponent : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Graphics::GraphNodeChunkPool::s_oInstance.Create(), 0);
    ASSERT_EQ(ObjectFactory::CreateInstance(), 0);
    ASSERT_EQ(Core::ClassRegistry::CreateInstance(), 0);
    Factory().RegisterComponent<SplineControlPoint>();
    Factory().RegisterComponent<Spline>();
    Factory().RegisterComponent<SpeedPoint>();
    Factory().RegisterComponent<Stray>();
    for (const TYPE_INFO* type : {Type<Speed>(), Type<Width>()})
      ASSERT_EQ(Core::ClassRegistry::GetInstance()->Register(type), 0);
    BaseCPData::SetDataCreator(Type<Speed>(), &NewSpeed);
    BaseCPData::SetDataCreator(Type<Width>(), &NewWidth);
  }
  void TearDown() override {
    BaseCPData::SetDataCreator(Type<Speed>(), nullptr);
    BaseCPData::SetDataCreator(Type<Width>(), nullptr);
    EXPECT_EQ(Core::ClassRegistry::DestroyInstance(), 0);
    EXPECT_EQ(ObjectFactory::DestroyInstance(), 0);
    Graphics::GraphNodeChunkPool::s_oInstance.Destroy();
  }
  static ObjectFactory& Factory() { return *ObjectFactory::GetInstance(); }

  template <class T>
  T* Add(Actor* actor) {
    return static_cast<T*>(Factory().CreateComponent(Type<T>()->GetTypeName(), actor, false));
  }
  Actor* MakeActor(const char* name, Actor* parent, const Vector3& position) {
    Actor* actor = Factory().CreateActor(String(name), parent, false, Actor::E_TYPE_CLASSIC);
    actor->SetWorldPos(position);
    actor->GetNode()->Update();
    return actor;
  }
  // A spline actor at `origin` with its component initialised.
  Spline* MakeSpline(const Vector3& origin, Actor** actorOut = nullptr) {
    Actor* actor = MakeActor("Path", nullptr, origin);
    if (actorOut != nullptr) *actorOut = actor;
    return Add<Spline>(actor);
  }
  static void AddPoint(Spline& spline, const Vector3& offset) {
    auto* cp = dynamic_cast<SplineCP*>(spline.GetSplineCPs().insert(spline.GetSplineCPs().end())->Get());
    ASSERT_NE(cp, nullptr);
    cp->m_vPosition = offset;
  }
};

// A record of Speed values with the given key distances, made by hand.
SplineData* AddSpeedData(Core::MemberRegistryArray& registry, std::initializer_list<float> distances,
                         std::initializer_list<float> values, const char* typeName = "SplineComponentTest::Speed") {
  auto* data = dynamic_cast<SplineData*>(registry.insert(registry.end())->Get());
  data->SetDatasTypeName(String(typeName));
  for (const float d : distances) data->GetDistances().push_back(d);
  for (const float v : values) {
    BaseCPData* record = static_cast<BaseCPData*>(data->GetDatas().insert(data->GetDatas().end())->Get());
    if (auto* speed = dynamic_cast<Speed*>(record)) speed->m_fValue = v;
  }
  return data;
}

TEST_F(SplineComponent, RecordsAndTheirRegistration) {
  Core::ClassRegistry* registry = Core::ClassRegistry::GetInstance();
  for (const char* name :
       {"Arvenne::GameServices::SplineCP", "Arvenne::GameServices::SplineKey", "Arvenne::GameServices::SplineData"})
    EXPECT_NE(registry->GetTypeIdByName(StringId(name)), static_cast<uint32_t>(-1)) << name;
  EXPECT_EQ(Spline::RegisterSubTypes(true), 0);  // known already: done

  const SplineCP cp;
  EXPECT_EQ(cp.m_vPosition, Vector3(0, 0, 0));
  EXPECT_EQ(cp.m_fCorner, 0.0f);
  EXPECT_NE(cp.FindMember(StringId("Position")), nullptr);
  EXPECT_NE(cp.FindMember(StringId("Corner")), nullptr);
  const SplineKey key(2, 0.5f);
  EXPECT_EQ(key.m_iStartIndex, 2);
  EXPECT_EQ(key.m_fInterCPRatio, 0.5f);

  // The default record names no class: it has no data type and makes no records.
  SplineData data;
  EXPECT_EQ(data.GetDatasTypeName(), String("Empty"));
  EXPECT_EQ(data.GetDataType(), nullptr);
  data.GetDatas().resize(1);
  EXPECT_EQ(data.GetDatas().at(0).Get(), nullptr);
  // Renamed, it resolves again and makes records of that class; a copy
  // makes its own.
  data.SetDatasTypeName(String("SplineComponentTest::Speed"));
  EXPECT_EQ(data.GetDataType(), Type<Speed>());
  data.GetDatas().resize(2);
  ASSERT_NE(dynamic_cast<Speed*>(data.GetDatas().at(1).Get()), nullptr);
  static_cast<Speed*>(data.GetDatas().at(1).Get())->m_fValue = 4.0f;
  data.AddKey(1, 0.25f);
  const SplineData copy(data);
  ASSERT_EQ(copy.GetDatas().size(), 2);
  ASSERT_NE(copy.GetDatas().at(1).Get(), data.GetDatas().at(1).Get());
  EXPECT_EQ(static_cast<const Speed*>(copy.GetDatas().at(1).Get())->m_fValue, 4.0f);
  ASSERT_NE(copy.GetKey(0), nullptr);
  EXPECT_EQ(copy.GetKey(0)->m_fInterCPRatio, 0.25f);
}

TEST_F(SplineComponent, RebuildFindsKeyDistances) {
  Core::MemberRegistryArray registry(Core::MemberRegistryWrapper<SplineData>::Get());
  SplineData* data = AddSpeedData(registry, {}, {1, 2, 3, 4});
  // On the points, halfway along segment 1, and a key beyond the curve.
  data->AddKey(0, 0.0f);
  data->AddKey(1, 0.5f);
  data->AddKey(1, 1.0f);
  data->AddKey(5, 0.0f);
  CatmullSpline spline;
  spline.SetSplineDatas(&registry);
  for (const Vector3& p : {Vector3(0, 0, 0), Vector3(10, 0, 0), Vector3(20, 0, 0)}) spline.AddCp(p);
  spline.Rebuild();
  const Array<float>& d = data->GetDistances();
  ASSERT_EQ(d.size(), 3);  // the key beyond the end gets none
  EXPECT_EQ(d[0], 0.0f);
  // Halfway in parameter: the Bezier point (10 + 3 * 13.33 + 3 * 18.33 + 20) / 8,
  // found within one sampling step.
  EXPECT_NEAR(d[1], 15.625f, 0.15f);
  EXPECT_NEAR(d[2], spline.GetDistance(), 1e-4f);
  // A second rebuild starts afresh; emptying the spline leaves no distances.
  spline.Rebuild();
  EXPECT_EQ(d.size(), 3);
  spline.Clear();
  spline.Rebuild();
  EXPECT_TRUE(d.empty());
}

TEST_F(SplineComponent, InterpolatedDataWithinOneSpline) {
  struct Case {
    const char* name;
    std::initializer_list<float> distances;
    std::initializer_list<float> values;
    float x;
    bool fourPoint;
    bool smooth;
    float expected;
  } cases[] = {
      {"one key, before", {5}, {7}, 0.0f, false, false, 7.0f},
      {"one key, after", {5}, {7}, 50.0f, false, false, 7.0f},
      {"at the first key", {0, 10}, {1, 3}, 0.0f, false, false, 1.0f},
      {"at the last key", {0, 10}, {1, 3}, 10.0f, false, false, 3.0f},
      {"linear", {0, 10}, {1, 3}, 2.5f, false, false, 1.5f},
      {"smooth eases in", {0, 10}, {0, 1}, 2.5f, false, true, 0.5f + 0.5f * std::sin(-3.1415927f / 4.0f)},
      {"third segment", {0, 10, 20, 40}, {0, 1, 2, 4}, 30.0f, false, false, 3.0f},
      {"past the end, no link", {0, 10}, {1, 3}, 12.0f, false, false, 3.0f},
  };
  for (const Case& c : cases) {
    Core::MemberRegistryArray registry(Core::MemberRegistryWrapper<SplineData>::Get());
    AddSpeedData(registry, c.distances, c.values);
    CatmullSpline spline;
    spline.SetSplineDatas(&registry);
    Speed out(-1.0f);
    ASSERT_TRUE(spline.GetInterpolatedCPData(c.x, out, c.fourPoint, c.smooth)) << c.name;
    EXPECT_NEAR(out.m_fValue, c.expected, 1e-5f) << c.name;
  }

  // Four keys, four-point form between keys 0 and 1: keys 0, 0, 1 and 2.
  Core::MemberRegistryArray registry(Core::MemberRegistryWrapper<SplineData>::Get());
  CatmullSpline spline;
  spline.SetSplineDatas(&registry);
  Speed out;
  EXPECT_FALSE(spline.GetInterpolatedCPData(1.0f, out, false));  // no record
  // A record of another type comes first and is skipped.
  AddSpeedData(registry, {0, 10}, {}, "SplineComponentTest::Width")->GetDatas().resize(2);
  AddSpeedData(registry, {0, 10, 20, 30}, {10, 11, 12, 13});
  ASSERT_TRUE(spline.GetInterpolatedCPData(5.0f, out, true, false));
  EXPECT_EQ(out.m_afPassed[0], 10.0f);
  EXPECT_EQ(out.m_afPassed[1], 10.0f);
  EXPECT_EQ(out.m_afPassed[2], 11.0f);
  EXPECT_EQ(out.m_afPassed[3], 12.0f);
  EXPECT_FLOAT_EQ(out.m_fT, 0.5f);
  EXPECT_EQ(spline.GetSplineData(Type<Speed>()), registry.at(1).Get());
  EXPECT_EQ(spline.GetSplineData(nullptr), nullptr);
  EXPECT_EQ(CatmullSpline::GetSplineData(registry, Type<Width>()), registry.at(0).Get());
}

TEST_F(SplineComponent, DataShorterThanItsKeysIsRefused) {
  Core::MemberRegistryArray registry(Core::MemberRegistryWrapper<SplineData>::Get());
  AddSpeedData(registry, {0, 10, 20}, {1, 2});  // one record short
  CatmullSpline spline;
  spline.SetSplineDatas(&registry);
  Speed out(-1.0f);
  LogCapture log;
  EXPECT_FALSE(spline.GetInterpolatedCPData(15.0f, out, false));
  EXPECT_EQ(out.m_fValue, -1.0f);
  EXPECT_EQ(log.Errors().size(), 1u);
  // No key distances: no answer, no error.
  Core::MemberRegistryArray empty(Core::MemberRegistryWrapper<SplineData>::Get());
  AddSpeedData(empty, {}, {1});
  spline.SetSplineDatas(&empty);
  EXPECT_FALSE(spline.GetInterpolatedCPData(0.0f, out, false));
  EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(SplineComponent, EmptySplineSpansAllSpace) {
  Spline* spline = MakeSpline({5, 5, 0});
  EXPECT_EQ(spline->PostObjectInit(Factory().GetCreationDesc()), 0);
  spline->Rebuild(false);
  EXPECT_EQ(spline->GetMainSpline()->GetCpCount(), 0);
  EXPECT_EQ(spline->GetBoundingBox().min, Vector3(-FLT_MAX, -FLT_MAX, -FLT_MAX));
  EXPECT_EQ(spline->GetBoundingBox().max, Vector3(FLT_MAX, FLT_MAX, FLT_MAX));
  EXPECT_EQ(spline->GetSubCurve(0), spline->GetMainSpline());
  EXPECT_EQ(spline->GetSubCurveCount(), 0);
  EXPECT_EQ(spline->GetSplineComponent(), spline);
}

TEST_F(SplineComponent, ChildControlPointsBecomeStoredPointsAndKeys) {
  Actor* path = MakeActor("Path", nullptr, {0, 100, 0});
  const float speeds[] = {5, 10, 5, 8};
  for (int i = 0; i < 4; ++i) {
    Actor* child = MakeActor("Point", path, {0, 100.0f + 10.0f * static_cast<float>(i), 0});
    Add<SpeedPoint>(child)->m_oSpeed.m_fValue = speeds[i];
  }
  MakeActor("Plain", path, {0, 140, 0});  // a point without data
  Spline* spline = Add<Spline>(path);
  LogCapture log;
  ASSERT_EQ(spline->PostObjectInit(Factory().GetCreationDesc()), 0);
  EXPECT_TRUE(log.Errors().empty());
  ASSERT_EQ(spline->GetCPCount(), 5);
  EXPECT_EQ(spline->GetSplineCP(2)->m_vPosition, Vector3(0, 20, 0));
  SplineData* data = spline->GetSplineData(Type<Speed>(), false);
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(spline->GetSplineDatas().size(), 1);
  ASSERT_EQ(data->GetKeys().size(), 4);
  ASSERT_EQ(data->GetDatas().size(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(data->GetKey(i)->m_iStartIndex, i) << i;
    EXPECT_EQ(data->GetKey(i)->m_fInterCPRatio, 0.0f) << i;
    EXPECT_EQ(static_cast<const Speed*>(data->GetDatas().at(static_cast<unsigned>(i)).Get())->m_fValue, speeds[i]);
  }
  // Each key lies at its point's distance; between two points the speed blends.
  spline->Rebuild(false);
  const CatmullSpline& main = *spline->GetMainSpline();
  ASSERT_EQ(data->GetDistances().size(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(data->GetDistances()[i], main.GetCPDistances()[i], 1e-4f) << i;
  Speed out;
  ASSERT_TRUE(main.GetInterpolatedCPData(5.0f, out, false));
  EXPECT_NEAR(out.m_fValue, 7.5f, 0.1f);
  // A second initialisation keeps the stored points as they are.
  ASSERT_EQ(spline->PostObjectInit(Factory().GetCreationDesc()), 0);
  EXPECT_EQ(spline->GetCPCount(), 5);
}

TEST_F(SplineComponent, LastChildKeysTheEndOfTheLastSegment) {
  Actor* path = MakeActor("Path", nullptr, {0, 0, 0});
  for (int i = 0; i < 3; ++i) Add<SpeedPoint>(MakeActor("Point", path, {10.0f * static_cast<float>(i), 0, 0}));
  Spline* spline = Add<Spline>(path);
  ASSERT_EQ(spline->PostObjectInit(Factory().GetCreationDesc()), 0);
  const SplineData* data = spline->GetSplineData(Type<Speed>(), false);
  ASSERT_NE(data, nullptr);
  const int expected[][2] = {{0, 0}, {1, 0}, {1, 1}};
  ASSERT_EQ(data->GetKeys().size(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(data->GetKey(i)->m_iStartIndex, expected[i][0]) << i;
    EXPECT_EQ(data->GetKey(i)->m_fInterCPRatio, static_cast<float>(expected[i][1])) << i;
  }
}

TEST_F(SplineComponent, UnregisteredComponentIsLoggedAndSkipped) {
  Actor* path = MakeActor("Path", nullptr, {0, 0, 0});
  Add<SpeedPoint>(MakeActor("A", path, {0, 0, 0}));
  Actor* odd = MakeActor("B", path, {10, 0, 0});
  Add<Stray>(odd);
  Add<SpeedPoint>(odd);
  Add<SpeedPoint>(MakeActor("C", path, {20, 0, 0}));
  Spline* spline = Add<Spline>(path);
  LogCapture log;
  ASSERT_EQ(spline->PostObjectInit(Factory().GetCreationDesc()), 0);
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_NE(log.Errors()[0].find("SplineData not registred for component SplineComponentTest::Stray"),
            std::string::npos)
      << log.Errors()[0];
  EXPECT_EQ(spline->GetCPCount(), 3);
  EXPECT_EQ(spline->GetSplineData(Type<Speed>(), false)->GetKeys().size(), 3);
}

TEST_F(SplineComponent, GetSplineDataMakesOneWhenAsked) {
  Spline* spline = MakeSpline({0, 0, 0});
  EXPECT_EQ(spline->GetSplineData(nullptr, true), nullptr);
  EXPECT_EQ(spline->GetSplineData(Type<Width>(), false), nullptr);
  SplineData* made = spline->GetSplineData(Type<Width>(), true);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetDatasTypeName(), String("SplineComponentTest::Width"));
  EXPECT_EQ(spline->GetSplineData(Type<Width>(), true), made);
  EXPECT_EQ(spline->GetSplineDatas().size(), 1);
}

TEST_F(SplineComponent, AnchorsMoveTheTipPoint) {
  Spline* spline = MakeSpline({100, 0, 0});
  AddPoint(*spline, {0, 0, 0});
  AddPoint(*spline, {10, 0, 0});
  AddPoint(*spline, {20, 0, 0});
  Matrix34 frame = Math::M_MATRIX34_IDENTITY;
  frame.SetTranslation(Vector3(95, 3, 0));
  spline->SetStartAnchor(frame);
  EXPECT_EQ(spline->GetSplineCP(0)->m_vPosition, Vector3(-5, 3, 0));
  EXPECT_TRUE(spline->IsStartAnchorSet());
  EXPECT_FALSE(spline->IsFreeStartAnchor());
  spline->Rebuild(false);
  EXPECT_TRUE(spline->GetMainSpline()->HasStartAnchor());
  EXPECT_EQ(spline->GetCPWorldPos(0), Vector3(95, 3, 0));
  // The all-zero frame leaves the points and clears the anchor.
  spline->SetStartAnchor(Math::M_MATRIX34_0);
  EXPECT_EQ(spline->GetSplineCP(0)->m_vPosition, Vector3(-5, 3, 0));
  EXPECT_FALSE(spline->IsStartAnchorSet());
  spline->Rebuild(false);
  EXPECT_FALSE(spline->GetMainSpline()->HasStartAnchor());
  frame.SetTranslation(Vector3(125, 0, 0));
  spline->SetEndAnchor(frame);
  EXPECT_EQ(spline->GetSplineCP(2)->m_vPosition, Vector3(25, 0, 0));
  EXPECT_TRUE(spline->IsEndAnchorSet());
}

TEST_F(SplineComponent, PropertyChangesRebuild) {
  Spline* spline = MakeSpline({0, 0, 0});
  AddPoint(*spline, {0, 0, 0});
  AddPoint(*spline, {10, 0, 0});
  spline->Rebuild(false);
  EXPECT_EQ(spline->GetMainSpline()->GetCpCount(), 2);
  AddPoint(*spline, {20, 0, 0});
  // "Color" outside the editor does nothing; any other property rebuilds.
  spline->OnPropertyModified(StringId("Color"), true);
  EXPECT_EQ(spline->GetMainSpline()->GetCpCount(), 2);
  spline->OnPropertyModified(StringId("Closed"), true);
  EXPECT_EQ(spline->GetMainSpline()->GetCpCount(), 3);
  EXPECT_NEAR(spline->GetSplineDistance(), 20.0f, 0.1f);
  // The bounding box covers the points in world space; a shift moves it and the curve.
  EXPECT_EQ(spline->GetBoundingBox().min, Vector3(0, 0, 0));
  EXPECT_EQ(spline->GetBoundingBox().max, Vector3(20, 0, 0));
  Game::GameContext context;
  spline->OnShift(context, Vector3(5, 0, 0));
  EXPECT_EQ(spline->GetBoundingBox().min, Vector3(-5, 0, 0));
  EXPECT_EQ(spline->GetMainSpline()->GetWorldTransform(), Vector3(-5, 0, 0));
  // The greyer second gizmo colour.
  const Graphics::Color& grey = spline->GetGizmoColor2();
  const float l = std::sqrt(1.0f + 0.25f + 0.0625f);
  EXPECT_NEAR(grey.m_fRed, std::clamp((1.0f - l) * 0.5f + l, 0.0f, 1.0f), 1e-6f);
  EXPECT_NEAR(grey.m_fGreen, std::clamp((0.5f - l) * 0.5f + l, 0.0f, 1.0f), 1e-6f);
  EXPECT_NEAR(grey.m_fAlpha, 0.5f, 1e-6f);
}

TEST_F(SplineComponent, ControlPointAnchorRebuildsItsSpline) {
  Actor* path = MakeActor("Path", nullptr, {0, 0, 0});
  Actor* first = MakeActor("A", path, {0, 0, 0});
  auto* tip = Add<SplineControlPoint>(first);
  Add<SplineControlPoint>(MakeActor("B", path, {10, 0, 0}));
  Spline* spline = Add<Spline>(path);
  ASSERT_EQ(spline->PostObjectInit(Factory().GetCreationDesc()), 0);
  EXPECT_EQ(spline->GetMainSpline()->GetCpCount(), 0);
  EXPECT_FALSE(tip->RemoveAnchor(true, false));  // not an anchor
  Matrix34 frame = Math::M_MATRIX34_IDENTITY;
  frame.SetTranslation(Vector3(-2, 0, 0));
  EXPECT_TRUE(tip->SetAnchor(frame, true, false));
  EXPECT_TRUE(tip->IsAnchor());
  EXPECT_EQ(first->GetWorldPos(), Vector3(-2, 0, 0));
  EXPECT_EQ(spline->GetMainSpline()->GetCpCount(), 2);  // the parent spline was rebuilt
  EXPECT_FALSE(tip->SetAnchor(frame, true, false));     // already there
  EXPECT_TRUE(tip->RemoveAnchor(false, false));
  EXPECT_FALSE(tip->IsAnchor());
  // A point without a parent spline does nothing.
  auto* lone = Add<SplineControlPoint>(MakeActor("Lone", nullptr, {0, 0, 0}));
  EXPECT_TRUE(lone->SetAnchor(frame, true, false));
}

}  // namespace
}  // namespace SplineComponentTest
