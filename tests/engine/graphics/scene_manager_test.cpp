#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "engine/core/tasks/task_scheduler.h"
#include "engine/graphics/scene_graph.h"
#include "engine/graphics/scene_manager.h"
#include "tests/engine/graphics/graph_fixture.h"

namespace Arvenne::Graphics::Test {
namespace {

// Counts the calls of its own bound update.
class CountingVolume : public BoundedVolume {
 public:
  explicit CountingVolume(VolumeType type) : BoundedVolume(type) {}
  bool UpdateBound() override {
    m_iCalls.fetch_add(1);
    return BoundedVolume::UpdateBound();
  }
  int Calls() const { return m_iCalls.load(); }

 private:
  std::atomic<int> m_iCalls{0};
};

class SceneManagerTest : public GraphFixture {
 protected:
  void SetUp() override {
    GraphFixture::SetUp();
    m_xScene = new SceneGraph();
    ASSERT_EQ(m_xScene->Create(), 0);
  }
  void TearDown() override {
    m_xScene = nullptr;
    GraphFixture::TearDown();
  }
  SceneManager& Manager() { return *m_xScene->GetSceneManager(); }

  StrongPtr<SceneGraph> m_xScene;
};

StrongPtr<CountingVolume> MakeVolume(VolumeType type, const Vector3& center = Vector3(0.0f)) {
  StrongPtr<CountingVolume> volume(new CountingVolume(type));
  Math::OrientedBox box;
  box.axis[0] = Vector3(1.0f, 0.0f, 0.0f);
  box.axis[1] = Vector3(0.0f, 1.0f, 0.0f);
  box.axis[2] = Vector3(0.0f, 0.0f, 1.0f);
  box.center = center;
  box.extents = Vector3(1.0f);
  volume->SetLocalBound(box);
  return volume;
}

TEST_F(SceneManagerTest, CreateNamesTheRootAndTheRootIsCreatableByType) {
  EXPECT_EQ(m_xScene->GetStringId(), StringId("SceneGraphRoot"));
  EXPECT_EQ(Manager().GetSceneGraph(), m_xScene.Get());
  EXPECT_TRUE(m_xScene->GetFlag(E_GRAPHNODE_FLAG_OWN_STATIC_STATE));
  Core::Reference* made =
      Core::ClassRegistry::GetInstance()->New(Core::TypeInfoTraits<SceneGraph>::GetTypeInfo()->GetTypeId());
  ASSERT_NE(made, nullptr);
  StrongPtr<Core::Reference> hold(made);
  EXPECT_TRUE(made->GetTypeInfo()->IsA(Core::TypeInfoTraits<SceneGraph>::GetTypeInfo()));
  StrongPtr<Core::Reference> node(
      Core::ClassRegistry::GetInstance()->New(Core::TypeInfoTraits<GraphNode>::GetTypeInfo()->GetTypeId()));
  EXPECT_TRUE(node);
}

TEST_F(SceneManagerTest, ALinkedSubtreesVolumesEnterTheScenesPoolsAndLeaveOnUnlink) {
  StrongPtr<GraphNode> holder = MakeNode("holder");
  StrongPtr<CountingVolume> light = MakeVolume(VOLUME_TYPE_LIGHT, Vector3(1.0f, 2.0f, 3.0f));
  StrongPtr<CountingVolume> mesh = MakeVolume(VOLUME_TYPE_RENDER_ENTITY);
  light->LinkToNode(holder.Get());
  mesh->LinkToNode(light.Get());
  light->UpdateBound();
  light->SetMaxVisibleDist(42.0f);

  holder->LinkToNode(m_xScene.Get());
  EXPECT_EQ(light->GetVolumePool(), Manager().GetVolumePool(VOLUME_TYPE_LIGHT));
  EXPECT_EQ(mesh->GetVolumePool(), Manager().GetVolumePool(VOLUME_TYPE_RENDER_ENTITY));
  EXPECT_EQ(BoundedVolume::GetOrphanVolumePool(VOLUME_TYPE_LIGHT)->GetCount(), 0);
  EXPECT_EQ(light->GetWorldBound().center.z, 3.0f);
  EXPECT_EQ(light->GetMaxVisibleDist(), 42.0f);

  holder->Unlink();
  EXPECT_EQ(light->GetVolumePool(), BoundedVolume::GetOrphanVolumePool(VOLUME_TYPE_LIGHT));
  EXPECT_EQ(mesh->GetVolumePool(), BoundedVolume::GetOrphanVolumePool(VOLUME_TYPE_RENDER_ENTITY));
  EXPECT_EQ(Manager().GetVolumePool(VOLUME_TYPE_LIGHT)->GetCount(), 0);
  EXPECT_EQ(light->GetLocalBound().center.y, 2.0f);
  EXPECT_EQ(light->GetWorldBound().center.z, 3.0f);
}

TEST_F(SceneManagerTest, UpdateRefreshesDynamicBoundsAndStaticOnesOnlyAfterRebuildStaticTree) {
  StrongPtr<CountingVolume> moving = MakeVolume(VOLUME_TYPE_RENDER_ENTITY);
  StrongPtr<CountingVolume> still = MakeVolume(VOLUME_TYPE_RENDER_ENTITY);
  moving->LinkToNode(m_xScene.Get());
  still->LinkToNode(m_xScene.Get());
  still->SetStatic(true, false);  // refreshed at once
  EXPECT_TRUE(Manager().IsStaticTreeDirty());
  m_xScene->UpdateHierarchy();
  Manager().Update();
  EXPECT_FALSE(Manager().IsStaticTreeDirty());

  moving->SetLocalMatrix(Matrix34(5.0f, 0.0f, 0.0f));
  still->SetLocalMatrix(Matrix34(7.0f, 0.0f, 0.0f));
  Pool().SetUpdateStatic(true);
  m_xScene->UpdateHierarchy();
  Pool().SetUpdateStatic(false);
  const int stillCalls = still->Calls();
  m_xScene->UpdateManager();
  EXPECT_EQ(moving->GetWorldBound().center.x, 5.0f);
  EXPECT_EQ(still->GetWorldBound().center.x, 0.0f);
  EXPECT_EQ(still->Calls(), stillCalls);

  Manager().RebuildStaticTree();
  Manager().Update();
  EXPECT_EQ(still->GetWorldBound().center.x, 7.0f);
  EXPECT_FALSE(Manager().IsStaticTreeDirty());
}

TEST_F(SceneManagerTest, SkinnedMeshesAreRefreshedEveryFrameOtherTypesWhenDirty) {
  StrongPtr<CountingVolume> skin = MakeVolume(VOLUME_TYPE_SKIN_MESH);
  StrongPtr<CountingVolume> light = MakeVolume(VOLUME_TYPE_LIGHT);
  StrongPtr<CountingVolume> particle = MakeVolume(VOLUME_TYPE_PARTICLE);
  StrongPtr<CountingVolume> generic = MakeVolume(VOLUME_TYPE_GENERIC_INSTANCE);
  for (GraphNode* node : {skin.Get(), light.Get(), particle.Get(), generic.Get()}) node->LinkToNode(m_xScene.Get());
  Manager().Update();
  Manager().Update();
  EXPECT_EQ(skin->Calls(), 2);
  EXPECT_EQ(light->Calls(), 1);
  EXPECT_EQ(particle->Calls(), 0);
  EXPECT_EQ(generic->Calls(), 0);
  Manager().UpdatePopCornBound();
  Manager().UpdatePopCornBound();
  EXPECT_EQ(particle->Calls(), 1);
}

TEST_F(SceneManagerTest, BecomingStaticUpdatesTheSubtreeAtOnce) {
  StrongPtr<CountingVolume> parent = MakeVolume(VOLUME_TYPE_RENDER_ENTITY);
  StrongPtr<CountingVolume> child = MakeVolume(VOLUME_TYPE_LIGHT);
  child->LinkToNode(parent.Get());
  parent->LinkToNode(m_xScene.Get());
  m_xScene->UpdateHierarchy();
  Manager().Update();
  parent->SetLocalMatrix(Matrix34(0.0f, 3.0f, 0.0f));
  parent->SetStatic(true, true);
  EXPECT_EQ(child->GetWorldPosition().y, 3.0f);
  EXPECT_EQ(child->GetWorldBound().center.y, 3.0f);
  EXPECT_EQ(parent->GetWorldBound().center.y, 3.0f);
  EXPECT_EQ(child->GetDataIndex(), 0);
  EXPECT_EQ(Manager().GetVolumePool(VOLUME_TYPE_LIGHT)->GetStaticCount(), 1);
  EXPECT_TRUE(Manager().IsStaticTreeDirty());
}

TEST_F(SceneManagerTest, ShiftingTheOriginMovesEveryWorldStaticsToo) {
  StrongPtr<GraphNode> group = MakeNode("group");
  StrongPtr<GraphNode> moving = MakeNode("moving");
  StrongPtr<CountingVolume> fixed = MakeVolume(VOLUME_TYPE_RENDER_ENTITY, Vector3(0.0f, 0.0f, 1.0f));
  StrongPtr<GraphNode> fixedChild = MakeNode("fixedChild");
  group->SetLocalMatrix(Matrix34(100.0f, 0.0f, 0.0f));
  moving->SetLocalMatrix(Matrix34(0.0f, 50.0f, 0.0f));
  fixed->SetLocalMatrix(Matrix34(0.0f, 0.0f, 20.0f));
  moving->LinkToNode(group.Get());
  fixedChild->LinkToNode(fixed.Get());
  group->LinkToNode(m_xScene.Get());
  fixed->LinkToNode(m_xScene.Get());
  fixed->SetStatic(true, true);
  m_xScene->UpdateHierarchy();
  Manager().Update();
  std::vector<std::pair<GraphNode*, Vector3>> before;
  for (GraphNode* node : {group.Get(), moving.Get(), static_cast<GraphNode*>(fixed.Get()), fixedChild.Get()})
    before.emplace_back(node, node->GetWorldPosition());
  const Vector3 boxBefore = fixed->GetWorldBound().center;

  const Vector3 shift(10.0f, -20.0f, 30.0f);
  Manager().ShiftOrigin(shift);
  Pool().SetShifted(true);
  m_xScene->UpdateHierarchy();
  Pool().SetShifted(false);
  for (const auto& [node, position] : before) {
    const Vector3 now = node->GetWorldPosition();
    EXPECT_NEAR(now.x, position.x - shift.x, 1e-4f) << node->GetStringId().c_str();
    EXPECT_NEAR(now.y, position.y - shift.y, 1e-4f) << node->GetStringId().c_str();
    EXPECT_NEAR(now.z, position.z - shift.z, 1e-4f) << node->GetStringId().c_str();
  }
  EXPECT_NEAR(fixed->GetWorldBound().center.z, boxBefore.z - shift.z, 1e-4f);
  EXPECT_NEAR(fixed->GetWorldSphere().center.x, boxBefore.x - shift.x, 1e-4f);
  EXPECT_FALSE(m_xScene->GetFlag(E_GRAPHNODE_FLAG_SHIFTED));
}

TEST_F(SceneManagerTest, DestroyEmptiesAllSevenPools) {
  std::vector<StrongPtr<CountingVolume>> volumes;
  for (int type = 0; type < VOLUME_TYPE_COUNT; ++type) {
    volumes.push_back(MakeVolume(static_cast<VolumeType>(type)));
    volumes.back()->LinkToNode(m_xScene.Get());
    ASSERT_EQ(Manager().GetVolumePool(static_cast<VolumeType>(type))->GetCount(), 1);
  }
  EXPECT_EQ(Manager().Destroy(), 0);
  for (int type = 0; type < VOLUME_TYPE_COUNT; ++type) {
    EXPECT_EQ(Manager().GetVolumePool(static_cast<VolumeType>(type))->GetCount(), 0) << type;
    EXPECT_EQ(volumes[type]->GetVolumePool(), BoundedVolume::GetOrphanVolumePool(static_cast<VolumeType>(type)));
  }
  EXPECT_EQ(Manager().GetSceneGraph(), nullptr);
  // Dropping the scene with its volumes still linked frees the manager first.
  m_xScene = nullptr;
  for (const auto& volume : volumes) EXPECT_EQ(volume->GetParentNode(), nullptr);
}

TEST_F(SceneManagerTest, BoundJobsRunOnTheTaskScheduler) {
  ASSERT_EQ(enki::TaskScheduler::CreateInstance(), 0);
  enki::TaskScheduler::GetInstance()->Initialize(4, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0);
  {
    StrongPtr<SceneGraph> scene(new SceneGraph());
    ASSERT_EQ(scene->Create(), 0);
    std::vector<StrongPtr<CountingVolume>> volumes;
    for (int i = 0; i < 600; ++i) {
      volumes.push_back(MakeVolume(i % 3 == 0 ? VOLUME_TYPE_SKIN_MESH : VOLUME_TYPE_RENDER_ENTITY));
      volumes.back()->SetLocalMatrix(Matrix34(static_cast<float>(i), 0.0f, 0.0f));
      volumes.back()->LinkToNode(scene.Get());
    }
    scene->UpdateHierarchy();
    scene->UpdateManager();
    for (int i = 0; i < 600; ++i) {
      EXPECT_EQ(volumes[i]->GetWorldBound().center.x, static_cast<float>(i));
      EXPECT_FALSE(volumes[i]->GetFlag(E_GRAPHNODE_FLAG_BOUND_DIRTY));
    }
    volumes[7]->SetStatic(true, false);
    scene->GetSceneManager()->ShiftOrigin(Vector3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(volumes[7]->GetWorldBound().center.x, 6.0f);
    Pool().ClearDirtyPhysicsFlag();
    EXPECT_FALSE(volumes[5]->GetFlag(E_GRAPHNODE_FLAG_DIRTY_PHYSICS));
  }
  enki::TaskScheduler::DestroyInstance();
}

}  // namespace
}  // namespace Arvenne::Graphics::Test
