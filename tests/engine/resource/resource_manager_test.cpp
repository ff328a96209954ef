#include "engine/resource/generic_resource_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/resource/test_resources.h"
#include "tests/support/log_capture.h"

using namespace Arvenne;
using namespace Arvenne::Core;
using namespace Arvenne::Test;

namespace {

class TestManager : public GenericResourceManager<TestResource> {
 public:
  TestManager() { SetIsOnStack(); }

  TestLoader* Loader() const { return static_cast<TestLoader*>(GetLoader()); }

  bool m_bHasDefault = false;
  int m_iDefaultFailures = 0;
  bool m_bCopies = false;
  mutable std::vector<std::string> m_aBudget;

 protected:
  IResourceLoader* CreateResourceLoader() override { return QV_NEW(Memory::OT_UnitTest) TestLoader(); }
  int CreateDefaultResource() override {
    if (m_iDefaultFailures > 0) {
      --m_iDefaultFailures;
      return 0x10000;
    }
    if (m_bHasDefault) SetDefaultResource(TestResource::New(999), String("DEFAULT"));
    return 0;
  }
  StrongPtr<TestResource> CloneResource(TypedHolderPtr holder) override {
    if (!m_bCopies) return GenericResourceManager::CloneResource(holder);
    return StrongPtr<TestResource>(TestResource::New(holder->Get()->m_uiValue + 1000));
  }
  void AddBudgetResource(const String& path, HolderPtr) const override {
    m_aBudget.push_back("+" + std::string(path.c_str()));
  }
  void RemoveBudgetResource(HolderPtr holder) const override {
    m_aBudget.push_back("-" + std::string(holder->GetName().c_str()));
  }
};

using Holder = TestManager::TypedHolderPtr;

class ResourceManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_oFiles.Add("DATA:/A.RES", TestResourceFile(1));
    m_oFiles.Add("DATA:/B.RES", TestResourceFile(2));
    ASSERT_EQ(m_oManager.Create(), 0);
  }

  Holder LoadOk(const char* path, ResourceLoadFlags flags = E_RESOURCE_LOAD_SHARED) {
    Holder holder;
    EXPECT_EQ(m_oManager.Load(holder, String(path), nullptr, flags), 0) << path;
    return holder;
  }
  // Runs Manage once; returns its purged flag.
  bool Frame() {
    bool purged = true;
    EXPECT_EQ(m_oManager.Manage(purged), 0);
    return purged;
  }

  TestFileSystem m_oFiles;
  TestManager m_oManager;
};

// ---- Loading ---------------------------------------------------------------

TEST_F(ResourceManagerTest, OnePathGivesOneHolderAndOneLoad) {
  Holder first = LoadOk("DATA:/A.RES");
  Holder again = LoadOk("DATA:/A.RES");
  Holder respelled = LoadOk("data:\\a.res");
  ASSERT_FALSE(first.IsNull());
  EXPECT_EQ(first.Get(), again.Get());
  EXPECT_EQ(first.Get(), respelled.Get());
  EXPECT_EQ(first->GetName(), String("DATA:/A.RES"));
  EXPECT_EQ(first->Get()->m_uiValue, 1u);
  EXPECT_EQ(m_oManager.Loader()->m_iCreateCalls, 1);
  EXPECT_EQ(m_oManager.GetResourceCount(), 1u);
  EXPECT_TRUE(m_oManager.Exist(String("Data:/A.res")));
  EXPECT_FALSE(m_oManager.Exist(String("DATA:/B.RES")));
  EXPECT_EQ(m_oManager.m_aBudget, std::vector<std::string>{"+DATA:/A.RES"});

  IResourceManager::HolderPtr untyped;
  EXPECT_EQ(m_oManager.GetResource(untyped, String("data:/a.res")), 0);
  EXPECT_EQ(untyped.Get(), first.Get());
  EXPECT_EQ(m_oManager.GetResource(untyped, String("DATA:/B.RES")), 0x10000);
}

TEST_F(ResourceManagerTest, MissingResourceWithoutDefault) {
  LogCapture log;
  Holder holder;
  EXPECT_EQ(m_oManager.Load(holder, String("DATA:/NONE.RES"), nullptr, E_RESOURCE_LOAD_SHARED), 0x10037);
  EXPECT_TRUE(holder.IsNull());
  EXPECT_FALSE(m_oManager.Exist(String("DATA:/NONE.RES")));
  EXPECT_EQ(CountOccurrences(log.Take(), "Switching to default resource."), 0);
}

TEST_F(ResourceManagerTest, DefaultStandsInOnceItIsBuilt) {
  m_oManager.m_bHasDefault = true;
  LogCapture log;
  Holder holder;
  // Not built yet: the kind behaves as one without a default.
  EXPECT_EQ(m_oManager.Load(holder, String("DATA:/NONE.RES"), nullptr, E_RESOURCE_LOAD_SHARED), 0x10037);
  EXPECT_TRUE(holder.IsNull());

  EXPECT_EQ(CountOccurrences(log.Take(), "Switching to default resource."), 0);
  ASSERT_EQ(m_oManager.TryCreateDefaultResource(), 0);
  EXPECT_EQ(m_oManager.Load(holder, String("data:/none.res"), nullptr, E_RESOURCE_LOAD_SHARED), 0x10036);
  ASSERT_FALSE(holder.IsNull());
  EXPECT_EQ(holder->Get(), m_oManager.GetDefaultResource()->Get());
  EXPECT_EQ(holder->GetName(), String("DATA:/NONE.RES"));
  EXPECT_EQ(log.Errors().back(), "Switching to default resource.");
  EXPECT_EQ(CountOccurrences(log.Take(), "Switching to default resource."), 1);

  // The stand-in is filed under the path: a later load finds it.
  Holder again;
  EXPECT_EQ(m_oManager.Load(again, String("DATA:/NONE.RES"), nullptr, E_RESOURCE_LOAD_SHARED), 0);
  EXPECT_EQ(again.Get(), holder.Get());
}

TEST_F(ResourceManagerTest, FailedDefaultIsRetried) {
  m_oManager.m_bHasDefault = true;
  m_oManager.m_iDefaultFailures = 1;
  EXPECT_EQ(m_oManager.TryCreateDefaultResource(), 0x10000);
  EXPECT_TRUE(m_oManager.GetDefaultResource().IsNull() == false);
  EXPECT_EQ(m_oManager.GetDefaultResource()->Get()->m_uiValue, 999u);
}

TEST_F(ResourceManagerTest, CloneBitGivesLaterCallersPrivateCopies) {
  m_oManager.m_bCopies = true;
  Holder shared = LoadOk("DATA:/A.RES", E_RESOURCE_LOAD_CLONE);  // first load: the shared holder
  Holder copy = LoadOk("data:/a.res", E_RESOURCE_LOAD_CLONE);
  EXPECT_EQ(m_oManager.GetResource(shared, String("DATA:/A.RES")), 0);
  EXPECT_EQ(shared->Get()->m_uiValue, 1u);
  ASSERT_NE(copy.Get(), shared.Get());
  EXPECT_EQ(copy->GetName(), String("data:/a.res"));
  EXPECT_EQ(copy->Get()->m_uiValue, 1001u);
  EXPECT_EQ(m_oManager.GetResourceCount(), 1u);
  EXPECT_EQ(m_oManager.m_aBudget, (std::vector<std::string>{"+DATA:/A.RES", "+data:/a.res"}));

  Holder managed = m_oManager.CloneAndManageResource(shared);
  EXPECT_EQ(managed->GetName(), String("DATA:/A.RES"));
  EXPECT_EQ(managed->Get()->m_uiValue, 1001u);
}

TEST_F(ResourceManagerTest, ResourceLoadedElsewhereIsFiledOrSwappedIn) {
  m_oManager.m_bCopies = true;
  IResourceManager::HolderPtr arrived(TestManager::Holder::New(String("x"), TestResource::New(5)));
  EXPECT_EQ(m_oManager.AddLoadedResource(arrived, String("data:/late.res"), E_RESOURCE_LOAD_SHARED), 0);
  Holder filed;
  EXPECT_EQ(m_oManager.GetResource(filed, String("DATA:/LATE.RES")), 0);
  EXPECT_EQ(filed.Get(), arrived.Get());

  // A second arrival under the same path keeps the filed holder; its users and
  // its copies see the new resource.
  Holder copy = LoadOk("DATA:/LATE.RES", E_RESOURCE_LOAD_CLONE);
  EXPECT_EQ(copy->Get()->m_uiValue, 1005u);
  IResourceManager::HolderPtr newer(TestManager::Holder::New(String("y"), TestResource::New(6)));
  EXPECT_EQ(m_oManager.AddLoadedResource(newer, String("DATA:/LATE.RES"), E_RESOURCE_LOAD_SHARED), 0);
  Holder after;
  m_oManager.GetResource(after, String("DATA:/LATE.RES"));
  EXPECT_EQ(after.Get(), filed.Get());
  EXPECT_EQ(filed->Get()->m_uiValue, 6u);
  EXPECT_EQ(copy->Get()->m_uiValue, 1006u);
}

TEST_F(ResourceManagerTest, FailedArrivalTakesTheDefault) {
  IResourceManager::HolderPtr none;
  EXPECT_EQ(m_oManager.AddLoadedResource(none, String("DATA:/LOST.RES"), E_RESOURCE_LOAD_SHARED), 0x10037);
  EXPECT_TRUE(none.IsNull());

  m_oManager.m_bHasDefault = true;
  m_oManager.TryCreateDefaultResource();
  LogCapture log;
  EXPECT_EQ(m_oManager.AddLoadedResource(none, String("DATA:/LOST.RES"), E_RESOURCE_LOAD_CLONE), 0x10036);
  ASSERT_FALSE(none.IsNull());
  EXPECT_EQ(none->GetName(), String("DATA:/LOST.RES"));
  EXPECT_EQ(none->GetBaseResource(), m_oManager.GetDefaultResource()->Get());
  EXPECT_TRUE(m_oManager.Exist(String("DATA:/LOST.RES")));
  EXPECT_EQ(log.Errors(), std::vector<std::string>{"Switching to default resource."});
}

TEST_F(ResourceManagerTest, ArrivalOfAnotherKindIsRefused) {
  struct Other : Resource {};
  LogCapture log;
  IResourceManager::HolderPtr wrong(QV_NEW(Memory::OT_UnitTest) ResourcePtrHolder<Other>(String("w")));
  EXPECT_EQ(m_oManager.AddLoadedResource(wrong, String("DATA:/W.RES"), E_RESOURCE_LOAD_SHARED), 0x10000);
  EXPECT_FALSE(m_oManager.Exist(String("DATA:/W.RES")));
  EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(ResourceManagerTest, ReloadRefreshesTheHolderAndItsCopies) {
  m_oManager.m_bCopies = true;
  Holder shared = LoadOk("DATA:/A.RES");
  Holder copy = LoadOk("DATA:/A.RES", E_RESOURCE_LOAD_CLONE);
  const Bytes changed = TestResourceFile(7);
  auto file = NewReadableFile(changed);
  EXPECT_EQ(m_oManager.Reload(String("data:/a.res"), file.Get(), E_RESOURCE_LOAD_SHARED), 0);
  EXPECT_EQ(shared->Get()->m_uiValue, 7u);
  EXPECT_EQ(copy->Get()->m_uiValue, 1007u);
}

TEST_F(ResourceManagerTest, FailedReloadKeepsWhatUsersHave) {
  Holder shared = LoadOk("DATA:/A.RES");
  LogCapture log;
  const Bytes broken = {1, 2, 3};
  auto file = NewReadableFile(broken);
  EXPECT_EQ(m_oManager.Reload(String("DATA:/A.RES"), file.Get(), E_RESOURCE_LOAD_SHARED), 0x10037);
  ASSERT_NE(shared->Get(), nullptr);
  EXPECT_EQ(shared->Get()->m_uiValue, 1u);
}

TEST_F(ResourceManagerTest, ReloadOfAPathNeverLoaded) {
  LogCapture log;
  EXPECT_EQ(m_oManager.Reload(String("DATA:/B.RES"), nullptr, E_RESOURCE_LOAD_SHARED), 0x10000);
  EXPECT_EQ(log.Take(),
            "Resource DATA:/B.RES has never been loaded, you must load it first before being able to reload it.\n");
  EXPECT_FALSE(m_oManager.Exist(String("DATA:/B.RES")));
}

TEST_F(ResourceManagerTest, UntypedLoadHandsOutTheSameHolders) {
  IResourceManager& manager = m_oManager;
  IResourceManager::HolderPtr holder;
  EXPECT_EQ(manager.Load(holder, String("DATA:/B.RES"), nullptr, E_RESOURCE_LOAD_SHARED), 0);
  EXPECT_EQ(holder.Get(), LoadOk("DATA:/B.RES").Get());
  EXPECT_EQ(manager.Load(holder, String("DATA:/NONE.RES"), nullptr, E_RESOURCE_LOAD_SHARED), 0x10037);
  EXPECT_TRUE(holder.IsNull());
}

TEST(ResourceManager, LoaderLivesFromCreateToDestroy) {
  TestFileSystem files;
  files.Add("DATA:/A.RES", TestResourceFile(1));
  TestManager manager;
  Holder holder;
  EXPECT_EQ(manager.Load(holder, String("DATA:/A.RES"), nullptr, E_RESOURCE_LOAD_SHARED), 0x10037);
  ASSERT_EQ(manager.Create(), 0);
  ASSERT_NE(manager.GetLoader(), nullptr);
  EXPECT_EQ(manager.Load(holder, String("DATA:/A.RES"), nullptr, E_RESOURCE_LOAD_SHARED), 0);
  EXPECT_EQ(manager.Destroy(), 0);
  EXPECT_EQ(manager.GetLoader(), nullptr);
  // Still held by its user, the resource outlives the purge of Destroy.
  EXPECT_EQ(holder->Get()->m_uiValue, 1u);
  EXPECT_EQ(manager.GetResourceCount(), 1u);
}

TEST(ResourceManager, DestroyWithoutCreatePurgesNothing) {
  TestManager manager;
  IResourceManager::HolderPtr arrived(TestManager::Holder::New(String("x"), TestResource::New(5)));
  manager.AddLoadedResource(arrived, String("DATA:/X.RES"), E_RESOURCE_LOAD_SHARED);
  arrived = nullptr;
  EXPECT_EQ(manager.Destroy(), 0);
  EXPECT_EQ(manager.GetResourceCount(), 1u);
}

// ---- Purging ---------------------------------------------------------------

TEST_F(ResourceManagerTest, DeferredPurgeReleasesOnTheSecondFrame) {
  WeakPtr<TestResource> resource(LoadOk("DATA:/A.RES")->GetResource());
  m_oManager.m_aBudget.clear();
  EXPECT_EQ(m_oManager.Purge(false), 0);
  EXPECT_EQ(m_oManager.Purge(false), 0);  // queued once only
  EXPECT_EQ(m_oManager.GetPendingPurgeCount(), 1);
  EXPECT_FALSE(Frame());
  EXPECT_TRUE(m_oManager.Exist(String("DATA:/A.RES")));
  EXPECT_TRUE(Frame());
  EXPECT_FALSE(m_oManager.Exist(String("DATA:/A.RES")));
  EXPECT_TRUE(resource.IsNull());
  EXPECT_EQ(m_oManager.m_aBudget, std::vector<std::string>{"-DATA:/A.RES"});
  EXPECT_EQ(m_oManager.GetPendingPurgeCount(), 0);
  EXPECT_FALSE(Frame());
}

TEST_F(ResourceManagerTest, ResourceTakenAgainBeforeItsSecondFrameSurvives) {
  LoadOk("DATA:/A.RES");
  m_oManager.Purge(false);
  EXPECT_FALSE(Frame());
  Holder user = LoadOk("DATA:/A.RES");
  EXPECT_FALSE(Frame());
  EXPECT_EQ(m_oManager.GetPendingPurgeCount(), 0);
  EXPECT_EQ(user->Get()->m_uiValue, 1u);
  EXPECT_EQ(m_oManager.Loader()->m_iCreateCalls, 1);

  // Queued again once its user lets go.
  user = nullptr;
  m_oManager.Purge(false);
  EXPECT_FALSE(Frame());
  EXPECT_TRUE(Frame());
  EXPECT_EQ(m_oManager.GetResourceCount(), 0u);
}

TEST_F(ResourceManagerTest, ImmediatePurgeDropsPendingItemsAndKeepsResourcesInUse) {
  LoadOk("DATA:/A.RES");
  Holder user = LoadOk("DATA:/B.RES");
  m_oManager.Purge(false);
  Holder lateUser = LoadOk("DATA:/A.RES");
  EXPECT_EQ(m_oManager.Purge(true), 0);
  EXPECT_EQ(m_oManager.GetPendingPurgeCount(), 0);
  EXPECT_EQ(m_oManager.GetResourceCount(), 2u);
  lateUser = nullptr;
  EXPECT_FALSE(Frame());
  EXPECT_FALSE(Frame());
  EXPECT_EQ(m_oManager.GetResourceCount(), 2u);
  user = nullptr;
  EXPECT_EQ(m_oManager.Purge(true), 0);
  EXPECT_EQ(m_oManager.GetResourceCount(), 0u);
}

TEST_F(ResourceManagerTest, PurgeOneActsOnItsIdentifierOnly) {
  LoadOk("DATA:/A.RES");
  LoadOk("DATA:/B.RES");
  Holder user = LoadOk("DATA:/B.RES");
  EXPECT_EQ(m_oManager.PurgeOne(String("DATA:/NONE.RES"), true), 0);
  EXPECT_EQ(m_oManager.PurgeOne(String("DATA:/B.RES"), true), 0);  // in use
  EXPECT_EQ(m_oManager.PurgeOne(String("data:/a.res"), true), 0);  // not an identifier
  EXPECT_EQ(m_oManager.GetResourceCount(), 2u);
  EXPECT_EQ(m_oManager.PurgeOne(String("DATA:/A.RES"), false), 0);
  EXPECT_EQ(m_oManager.PurgeOne(String("DATA:/A.RES"), false), 0);
  EXPECT_EQ(m_oManager.GetPendingPurgeCount(), 1);
  EXPECT_FALSE(Frame());
  EXPECT_TRUE(Frame());
  EXPECT_FALSE(m_oManager.Exist(String("DATA:/A.RES")));
  EXPECT_TRUE(m_oManager.Exist(String("DATA:/B.RES")));
  user = nullptr;
  EXPECT_EQ(m_oManager.PurgeOne(String("DATA:/B.RES"), true), 0);
  EXPECT_EQ(m_oManager.GetResourceCount(), 0u);
}

TEST_F(ResourceManagerTest, CopiesArePurgedOneByOne) {
  Holder shared = LoadOk("DATA:/A.RES");
  Holder kept = LoadOk("DATA:/A.RES", E_RESOURCE_LOAD_CLONE);
  WeakPtr<IResourcePtrHolder> dropped(LoadOk("DATA:/A.RES", E_RESOURCE_LOAD_CLONE).Get());
  ASSERT_FALSE(dropped.IsNull());
  m_oManager.m_aBudget.clear();
  m_oManager.Purge(false);
  EXPECT_EQ(m_oManager.GetPendingPurgeCount(), 1);
  EXPECT_FALSE(Frame());
  EXPECT_TRUE(Frame());
  EXPECT_TRUE(dropped.IsNull());
  EXPECT_EQ(m_oManager.m_aBudget, std::vector<std::string>{"-DATA:/A.RES"});

  kept = nullptr;
  m_oManager.Purge(true);
  shared = nullptr;
  EXPECT_EQ(m_oManager.GetResourceCount(), 1u);  // the shared holder was still in use
  m_oManager.Purge(true);
  EXPECT_EQ(m_oManager.GetResourceCount(), 0u);
}

TEST_F(ResourceManagerTest, ResourceListAndLevelChangeSettings) {
  LoadOk("DATA:/B.RES");
  LoadOk("DATA:/A.RES");
  LogCapture log;
  m_oManager.LogResourceList(String("Test resources"));
  EXPECT_EQ(log.Take(), "Test resources\n\tId: DATA:/A.RES\n\tId: DATA:/B.RES\n");

  EXPECT_TRUE(m_oManager.GetPurgeBeforeChangeLevel());
  EXPECT_FALSE(m_oManager.GetPurgeAfterChangeLevel());
  m_oManager.SetPurgeBeforeChangeLevel(false);
  m_oManager.SetPurgeAfterChangeLevel(true);
  EXPECT_FALSE(m_oManager.GetPurgeBeforeChangeLevel());
  EXPECT_TRUE(m_oManager.GetPurgeAfterChangeLevel());
  m_oManager.SetLogResourceListOnStopUpdate(String("Textures"), true);
  EXPECT_TRUE(m_oManager.GetLogResourceListOnStopUpdate());
  EXPECT_EQ(m_oManager.GetLogTitle(), String("Textures"));
}

}  // namespace
