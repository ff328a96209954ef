#include <gtest/gtest.h>

#include <vector>

#include "engine/graphics/bounded_volume.h"
#include "engine/reflection/clonage.h"
#include "tests/engine/graphics/graph_fixture.h"
#include "tests/support/log_capture.h"

namespace Arvenne::Graphics::Test {
namespace {

using BoundedVolumeTest = GraphFixture;

Math::OrientedBox Box(const Vector3& center, const Vector3& extents) {
  Math::OrientedBox box;
  box.axis[0] = Vector3(1.0f, 0.0f, 0.0f);
  box.axis[1] = Vector3(0.0f, 1.0f, 0.0f);
  box.axis[2] = Vector3(0.0f, 0.0f, 1.0f);
  box.center = center;
  box.extents = extents;
  return box;
}

StrongPtr<BoundedVolume> MakeVolume(VolumeType type = VOLUME_TYPE_RENDER_ENTITY) {
  return StrongPtr<BoundedVolume>(new BoundedVolume(type));
}

// Every entry before the first dynamic index is static, every one from it
// dynamic, and each volume knows its index.
::testing::AssertionResult Sectioned(VolumePool& pool) {
  for (int i = 0; i < pool.GetCount(); ++i) {
    BoundedVolume* volume = pool.GetVolume(i);
    if (volume->GetDataIndex() != i) return ::testing::AssertionFailure() << "entry " << i << " misindexed";
    if (volume->IsStatic() != (i < pool.GetStaticCount()))
      return ::testing::AssertionFailure() << "entry " << i << " in the wrong section";
  }
  if (pool.GetDynamicCount() == 0 && pool.GetFirstDynamicIndex() != -1)
    return ::testing::AssertionFailure() << "first dynamic index without dynamic entries";
  return ::testing::AssertionSuccess();
}

TEST_F(BoundedVolumeTest, ANewVolumeIsAnOrphanVisibleEverywhereWithoutDistanceCulling) {
  StrongPtr<BoundedVolume> volume = MakeVolume(VOLUME_TYPE_LIGHT);
  EXPECT_EQ(volume->GetVolumePool(), BoundedVolume::GetOrphanVolumePool(VOLUME_TYPE_LIGHT));
  EXPECT_EQ(volume->GetDataIndex(), 0);
  EXPECT_EQ(volume->GetVolumeType(), VOLUME_TYPE_LIGHT);
  EXPECT_EQ(volume->GetVisibilityResult(), 0u);
  EXPECT_EQ(volume->GetMaxVisibleDist(), -1.0f);
  EXPECT_FALSE(volume->IsHidden(0));
  EXPECT_FALSE(volume->IsHidden(1));
  EXPECT_EQ(volume->GetVolumePool()->GetVisibilityMask(0), 255);
  volume = nullptr;
  EXPECT_EQ(BoundedVolume::GetOrphanVolumePool(VOLUME_TYPE_LIGHT)->GetCount(), 0);
}

TEST_F(BoundedVolumeTest, StaticStateChangesMoveTheEntryBetweenSections) {
  std::vector<StrongPtr<BoundedVolume>> volumes;
  for (int i = 0; i < 4; ++i) volumes.push_back(MakeVolume());
  VolumePool& pool = *volumes[0]->GetVolumePool();
  EXPECT_EQ(pool.GetFirstDynamicIndex(), 0);
  volumes[2]->SetStatic(true, false);
  EXPECT_EQ(volumes[2]->GetDataIndex(), 0);
  EXPECT_EQ(pool.GetStaticCount(), 1);
  volumes[3]->SetStatic(true, false);
  EXPECT_EQ(pool.GetStaticCount(), 2);
  EXPECT_TRUE(Sectioned(pool));
  volumes[2]->SetStatic(false, false);
  EXPECT_GE(volumes[2]->GetDataIndex(), pool.GetStaticCount());
  EXPECT_TRUE(Sectioned(pool));
  for (auto& volume : volumes) volume->SetStatic(true, false);
  EXPECT_EQ(pool.GetFirstDynamicIndex(), -1);
  EXPECT_TRUE(Sectioned(pool));
  volumes[1]->SetStatic(false, false);
  EXPECT_EQ(volumes[1]->GetDataIndex(), 3);
  EXPECT_EQ(pool.GetFirstDynamicIndex(), 3);
}

TEST_F(BoundedVolumeTest, RemovingEntriesKeepsStaticsBeforeDynamics) {
  // Each case: which of six volumes are static, and which one goes.
  struct Case {
    bool statics[6];
    int removed;
  };
  const Case cases[] = {
      {{true, true, true, false, false, false}, 0}, {{true, true, true, false, false, false}, 2},
      {{true, true, true, false, false, false}, 4}, {{true, false, false, false, false, false}, 0},
      {{true, true, true, true, true, true}, 1},     {{false, false, false, false, false, false}, 5},
      {{true, true, true, true, true, false}, 5},
  };
  for (const Case& test : cases) {
    std::vector<StrongPtr<BoundedVolume>> volumes;
    for (bool isStatic : test.statics) {
      volumes.push_back(MakeVolume());
      volumes.back()->SetStatic(isStatic, false);
    }
    VolumePool& pool = *volumes[0]->GetVolumePool();
    ASSERT_TRUE(Sectioned(pool));
    volumes[test.removed] = nullptr;
    EXPECT_EQ(pool.GetCount(), 5);
    EXPECT_TRUE(Sectioned(pool)) << "removed " << test.removed;
  }
}

TEST_F(BoundedVolumeTest, SplitVisibility) {
  StrongPtr<BoundedVolume> volume = MakeVolume();
  volume->SetVisibility(false, 1);
  EXPECT_TRUE(volume->IsHidden(1));
  EXPECT_FALSE(volume->IsHidden(0));
  EXPECT_FALSE(volume->IsHidden());
  volume->SetVisibility(false, 7);
  EXPECT_FALSE(volume->IsHidden(7));
  EXPECT_FALSE(volume->IsHidden(0));
  volume->SetVisibility(false);
  EXPECT_TRUE(volume->IsHidden());
  volume->SetVisibility(true, 0);
  EXPECT_FALSE(volume->IsHidden());
  EXPECT_TRUE(volume->IsHidden(1));
}

TEST_F(BoundedVolumeTest, UpdateBoundTransformsTheLocalBoxWithoutTouchingChunkRecords) {
  StrongPtr<BoundedVolume> volume = MakeVolume();
  volume->SetLocalBound(Box(Vector3(1.0f, 0.0f, 0.0f), Vector3(1.0f, 2.0f, 3.0f)));
  volume->SetLocalMatrix(Transform(Vector3(0.0f, 0.0f, 1.0f), 1.5707964f, Vector3(2.0f), Vector3(10.0f, 0.0f, 0.0f)));
  volume->Update();
  volume->Update();
  // A moved mark the pool was not told of: clearing the bound flag must not
  // write the chunk's records.
  volume->GetGraphNodeData()->m_uiFlags |= E_GRAPHNODE_FLAG_MOVED;
  const GraphNodeChunk before = *Pool().GetChunk(ChunkOf(volume.Get()));
  ASSERT_TRUE(volume->GetFlag(E_GRAPHNODE_FLAG_BOUND_DIRTY));
  EXPECT_TRUE(volume->UpdateBound());
  EXPECT_FALSE(volume->GetFlag(E_GRAPHNODE_FLAG_BOUND_DIRTY));
  const GraphNodeChunk* after = Pool().GetChunk(ChunkOf(volume.Get()));
  EXPECT_EQ(after->m_uiDirty, before.m_uiDirty);
  EXPECT_EQ(after->m_iHighestMovedSlot, before.m_iHighestMovedSlot);

  const Math::OrientedBox& world = volume->GetWorldBound();
  EXPECT_NEAR(world.center.x, 10.0f, 1e-5f);
  EXPECT_NEAR(world.center.y, 2.0f, 1e-5f);
  const Math::Sphere& sphere = volume->GetWorldSphere();
  EXPECT_NEAR(sphere.center.y, 2.0f, 1e-5f);
  EXPECT_NEAR(sphere.radius, 2.0f * std::sqrt(14.0f), 1e-4f);
}

TEST_F(BoundedVolumeTest, IsVisibleFollowsTheCullingMode) {
  Math::Frustum frustum;
  const Math::Plane planes[6] = {{1, 0, 0, 10}, {-1, 0, 0, 10}, {0, 1, 0, 10},
                                 {0, -1, 0, 10}, {0, 0, 1, 10}, {0, 0, -1, 10}};
  for (int i = 0; i < 6; ++i) frustum.SetPlane(i, planes[i]);
  frustum.UpdateSIMD();
  StrongPtr<BoundedVolume> inside = MakeVolume(), outside = MakeVolume();
  inside->SetLocalBound(Box(Vector3(0.0f), Vector3(1.0f)));
  outside->SetLocalBound(Box(Vector3(30.0f, 0.0f, 0.0f), Vector3(1.0f)));
  inside->UpdateBound();
  outside->UpdateBound();
  const int saved = g_iCullingMode;
  struct Case {
    int mode;
    bool inside, outside;
  };
  for (const Case& test : {Case{0, true, true}, Case{1, true, false}, Case{2, true, false}, Case{3, false, false}}) {
    g_iCullingMode = test.mode;
    EXPECT_EQ(inside->IsVisible(frustum), test.inside) << "mode " << test.mode;
    EXPECT_EQ(outside->IsVisible(frustum), test.outside) << "mode " << test.mode;
  }
  g_iCullingMode = saved;
  EXPECT_EQ(saved, 2);
}

TEST_F(BoundedVolumeTest, ChangingPoolsKeepsBoundsDistanceAndMask) {
  StrongPtr<BoundedVolume> volume = MakeVolume(), other = MakeVolume();
  volume->SetLocalBound(Box(Vector3(1.0f, 2.0f, 3.0f), Vector3(4.0f)));
  volume->UpdateBound();
  volume->SetMaxVisibleDist(250.0f);
  volume->SetVisibility(false, 0);
  volume->GetVolumePool()->GetVisibilityResult(volume->GetDataIndex()) = 0x5;
  VolumePool target;
  volume->ChangeVolumePool(&target);
  EXPECT_EQ(volume->GetVolumePool(), &target);
  EXPECT_EQ(target.GetCount(), 1);
  EXPECT_EQ(volume->GetLocalBound().center.z, 3.0f);
  EXPECT_EQ(volume->GetWorldBound().center.y, 2.0f);
  EXPECT_EQ(volume->GetMaxVisibleDist(), 250.0f);
  EXPECT_TRUE(volume->IsHidden(0));
  EXPECT_FALSE(volume->IsHidden(1));
  EXPECT_EQ(volume->GetVisibilityResult(), 0u);
  EXPECT_EQ(other->GetDataIndex(), 0);
  volume->ChangeVolumePool(nullptr);
  EXPECT_EQ(target.GetCount(), 0);
  EXPECT_EQ(volume->GetVolumePool(), BoundedVolume::GetOrphanVolumePool(VOLUME_TYPE_RENDER_ENTITY));
  EXPECT_EQ(volume->GetMaxVisibleDist(), 250.0f);
}

TEST_F(BoundedVolumeTest, CopyTakesTheBoundDistanceAndSplitVisibility) {
  StrongPtr<BoundedVolume> source = MakeVolume(), target = MakeVolume();
  source->SetLocalBound(Box(Vector3(5.0f), Vector3(1.0f)));
  source->SetMaxVisibleDist(80.0f);
  source->SetVisibility(false, 1);
  target->GetVolumePool()->GetVisibilityMask(target->GetDataIndex()) = 0xF0;
  Core::Clonage clonage;
  EXPECT_EQ(target->Copy(source.Get(), &clonage), 0);
  EXPECT_EQ(target->GetLocalBound().center.x, 5.0f);
  EXPECT_TRUE(target->GetFlag(E_GRAPHNODE_FLAG_BOUND_DIRTY));
  EXPECT_EQ(target->GetMaxVisibleDist(), 80.0f);
  EXPECT_EQ(target->GetVolumePool()->GetVisibilityMask(target->GetDataIndex()), 0xF1);
  EXPECT_EQ(target->Copy(nullptr, &clonage), 0x10003);
}

TEST_F(BoundedVolumeTest, VolumesOutsideTheOrphanPoolsLifetimeAreSafe) {
  StrongPtr<BoundedVolume> survivor = MakeVolume();
  LogCapture log;
  BoundedVolume::DestroyOrphanPool();
  EXPECT_EQ(survivor->GetVolumePool(), nullptr);
  EXPECT_EQ(survivor->GetDataIndex(), -1);
  StrongPtr<BoundedVolume> late = MakeVolume();
  EXPECT_EQ(log.Errors().size(), 1u);
  late->SetLocalBound(Box(Vector3(1.0f), Vector3(1.0f)));
  EXPECT_FALSE(late->UpdateBound());
  EXPECT_TRUE(late->IsHidden());
  survivor = nullptr;
  late = nullptr;
  ASSERT_EQ(BoundedVolume::CreateOrphanPool(), 0);
}

}  // namespace
}  // namespace Arvenne::Graphics::Test
