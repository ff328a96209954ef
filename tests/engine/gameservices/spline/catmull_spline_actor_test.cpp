// Control points taken from actors: position and rotation from the actor's
// world transform, a weak link that copies share, that removal and Clear
// release, and that reads null once the actor is gone.
#include <gtest/gtest.h>

#include "engine/core/string.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/object_factory.h"
#include "engine/gameservices/spline/catmull_spline.h"
#include "engine/graphics/graph_node_chunk_pool.h"
#include "engine/math/quaternion.h"
#include "tests/engine/gameservices/spline/spline_fixtures.h"
#include "tests/support/log_capture.h"

namespace {

using namespace SplineTest;
using Arvenne::GameServices::Actor;
using Arvenne::GameServices::ObjectFactory;

class CatmullSplineActors : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Arvenne::Graphics::GraphNodeChunkPool::s_oInstance.Create(), 0);
    ASSERT_EQ(ObjectFactory::CreateInstance(), 0);
  }
  void TearDown() override {
    EXPECT_EQ(ObjectFactory::DestroyInstance(), 0);
    Arvenne::Graphics::GraphNodeChunkPool::s_oInstance.Destroy();
  }

  // A control-point actor at a world position, turned about Z.
  Actor* MakePoint(const char* name, const Vector3& position, float yaw = 0.0f) {
    Actor* actor = ObjectFactory::GetInstance()->CreateActor(Arvenne::String(name), nullptr, false,
                                                             Actor::E_TYPE_CLASSIC);
    const Arvenne::Math::Quaternion turn(Arvenne::Math::AngleAxis(Vector3(0, 0, 1), yaw));
    actor->SetWorldMatrix(Matrix34(turn, position.x, position.y, position.z));
    return actor;
  }
};

TEST_F(CatmullSplineActors, PointsTakeTheActorsWorldPlacement) {
  Actor* a = MakePoint("CP00", {100, 0, 0});
  Actor* b = MakePoint("CP01", {125, 0, 0}, 0.5f);
  Actor* c = MakePoint("CP02", {150, 10, 0});
  CatmullSpline spline;
  spline.SetWorldTransform({100, 0, 0});
  spline.AddCp(a);
  spline.AddCp(b);
  spline.AddCp(c);
  spline.Rebuild(-1, a, false);
  ASSERT_EQ(spline.GetCpCount(), 3);
  EXPECT_TRUE(Near(spline.GetLocalCP(1), {25, 0, 0}, 1e-4f));
  EXPECT_TRUE(Near(spline.GetCP(1), {125, 0, 0}, 1e-4f));
  EXPECT_TRUE(Near(spline.GetCPRotRad(1), b->GetWorldRotRad(), 0.0f));
  EXPECT_NEAR(spline.GetCPRotRad(1).z, 0.5f, 1e-5f);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(spline.GetCPData(i).m_fCorner, 0.0f);
  EXPECT_EQ(spline.GetCPData(0).m_pActor.Get(), a);
  EXPECT_EQ(spline.GetCPData(2).m_pActor.Get(), c);
  EXPECT_GT(spline.GetDistance(), 50.0f);

  // Points added by position carry no actor and no rotation.
  spline.AddCp(Vector3(175, 10, 0));
  EXPECT_TRUE(spline.GetCPData(3).m_pActor.IsNull());
  EXPECT_TRUE(Near(spline.GetCPRotRad(3), {0, 0, 0}, 0.0f));
}

TEST_F(CatmullSplineActors, CopiesShareTheLinksAndTheLinksFollowRemoval) {
  Actor* a = MakePoint("CP00", {0, 0, 0});
  Actor* b = MakePoint("CP01", {10, 0, 0});
  Actor* c = MakePoint("CP02", {20, 0, 0});
  CatmullSpline spline;
  for (Actor* actor : {a, b, c}) spline.AddCp(actor);
  spline.Rebuild();

  CatmullSpline copy(spline);
  Arvenne::Array<CatmullSpline> array;
  array.push_back(spline);
  EXPECT_EQ(copy.GetCPData(1).m_pActor.Get(), b);
  EXPECT_EQ(array[0].GetCPData(2).m_pActor.Get(), c);

  spline.RemoveCpAt(0);
  EXPECT_EQ(spline.GetCPData(0).m_pActor.Get(), b);
  EXPECT_EQ(spline.GetCPData(1).m_pActor.Get(), c);

  // A destroyed actor reads null wherever it was linked.
  ObjectFactory::GetInstance()->DestroyActor(b, true);
  EXPECT_TRUE(spline.GetCPData(0).m_pActor.IsNull());
  EXPECT_TRUE(copy.GetCPData(1).m_pActor.IsNull());
  EXPECT_TRUE(array[0].GetCPData(1).m_pActor.IsNull());
  EXPECT_EQ(copy.GetCPData(0).m_pActor.Get(), a);

  // Cleared and destroyed splines release their links: destroying the
  // actors afterwards touches none of them.
  spline.Clear();
  array.clear();
  {
    CatmullSpline scoped(copy);
    EXPECT_EQ(scoped.GetCPData(2).m_pActor.Get(), c);
  }
  ObjectFactory::GetInstance()->DestroyActor(c, true);
  EXPECT_TRUE(copy.GetCPData(2).m_pActor.IsNull());
  ObjectFactory::GetInstance()->DestroyActor(a, true);
  EXPECT_TRUE(copy.GetCPData(0).m_pActor.IsNull());
}

TEST_F(CatmullSplineActors, NoActorAddsNoPoint) {
  CatmullSpline spline;
  LogCapture log;
  spline.AddCp(static_cast<Actor*>(nullptr));
  EXPECT_EQ(spline.GetCpCount(), 0);
  EXPECT_EQ(log.Errors().size(), 1u);
}

}  // namespace
