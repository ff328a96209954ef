#include "engine/game/base_object.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/result.h"

using namespace Arvenne;
using namespace Arvenne::Game;

namespace {

std::vector<std::string>& Journal() {
  static std::vector<std::string> s_aJournal;
  return s_aJournal;
}

// Writes "<name>.<hook>" for each hook called, and "~<name>" when deleted.
class Probe : public BaseObject {
 public:
  explicit Probe(const char* name, int* deletions = nullptr) : m_sName(name), m_pDeletions(deletions) {}
  ~Probe() override {
    Journal().push_back("~" + m_sName);
    if (m_pDeletions != nullptr) ++*m_pDeletions;
  }

  int Attach(BaseObject* parent, StackLevel level = E_STACK_LEVEL_GAME) {
    const Desc desc(StringId(m_sName.c_str()), level);
    return Create(parent, &desc);
  }
  using BaseObject::AddChild;
  using BaseObject::RemoveChild;

  int OnManage(GameContext*) override { return Note("OnManage"); }
  int OnPostManage(GameContext*) override { return Note("OnPostManage"); }
  int OnUpdate(GameContext*) override { return Note("OnUpdate"); }
  int OnPostUpdate(GameContext*) override { return Note("OnPostUpdate"); }
  int OnBeforePhysicsStep(GameContext*) override { return Note("OnBeforePhysicsStep"); }
  int OnAfterPhysicsStep(GameContext*) override { return Note("OnAfterPhysicsStep"); }
  int OnBeginActorLoad(GameContext*, LevelChunk*) override { return Note("OnBeginActorLoad"); }
  int OnLoaded(GameContext*, LevelChunk*) override { return Note("OnLoaded"); }
  int OnBeginUnload(GameContext*, LevelChunk*) override { return Note("OnBeginUnload"); }
  int OnUnLoaded(GameContext*, LevelChunk*) override { return Note("OnUnLoaded"); }
  int OnReady(GameContext*, LevelChunk*) override { return Note("OnReady"); }
  int Destroy() override {
    Journal().push_back(m_sName + ".Destroy");
    if (m_fnOnDestroy) m_fnOnDestroy();
    return BaseObject::Destroy();
  }

  int iResult = 0;
  std::function<void()> m_fnOnHook;
  std::function<void()> m_fnOnDestroy;

 private:
  int Note(const char* hook) {
    Journal().push_back(m_sName + "." + hook);
    if (m_fnOnHook) m_fnOnHook();
    return iResult;
  }

  std::string m_sName;
  int* m_pDeletions;
};

class BaseObjectTest : public testing::Test {
 protected:
  void SetUp() override { Journal().clear(); }
  // The root lives on the stack: nothing holds a reference on it.
  Probe root{"root"};
};

}  // namespace

TEST_F(BaseObjectTest, ProcessVisitsChildrenFirstAndCallsTheEventsHook) {
  Probe* a = new Probe("a");
  Probe* b = new Probe("b");
  Probe* a1 = new Probe("a1");
  ASSERT_EQ(a->Attach(&root), c_iResultOk);
  ASSERT_EQ(b->Attach(&root), c_iResultOk);
  ASSERT_EQ(a1->Attach(a), c_iResultOk);
  EXPECT_EQ(a->GetParent(), &root);
  EXPECT_EQ(a->GetNbStrongRefs(), 1);

  EXPECT_EQ(root.Process(BaseObject::E_EVENT_MANAGE, nullptr, nullptr), c_iResultOk);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"a1.OnManage", "a.OnManage", "b.OnManage", "root.OnManage"}));

  struct Case { BaseObject::Event event; const char* hook; };
  const Case cases[] = {
      {BaseObject::E_EVENT_POST_MANAGE, "OnPostManage"},
      {BaseObject::E_EVENT_POST_UPDATE, "OnPostUpdate"},
      {BaseObject::E_EVENT_BEFORE_PHYSICS_STEP, "OnBeforePhysicsStep"},
      {BaseObject::E_EVENT_AFTER_PHYSICS_STEP, "OnAfterPhysicsStep"},
      {BaseObject::E_EVENT_BEGIN_ACTOR_LOAD, "OnBeginActorLoad"},
      {BaseObject::E_EVENT_LOADED, "OnLoaded"},
      {BaseObject::E_EVENT_READY, "OnReady"},
      {BaseObject::E_EVENT_BEGIN_UNLOAD, "OnBeginUnload"},
      {BaseObject::E_EVENT_UNLOADED, "OnUnLoaded"},
      {BaseObject::E_EVENT_CHUNK_BEGIN_ACTOR_LOAD, "OnBeginActorLoad"},
      {BaseObject::E_EVENT_CHUNK_LOADED, "OnLoaded"},
      {BaseObject::E_EVENT_CHUNK_READY, "OnReady"},
      {BaseObject::E_EVENT_CHUNK_BEGIN_UNLOAD, "OnBeginUnload"},
      {BaseObject::E_EVENT_CHUNK_UNLOADED, "OnUnLoaded"},
  };
  for (const Case& c : cases) {
    Journal().clear();
    EXPECT_EQ(b->Process(c.event, nullptr, nullptr), c_iResultOk);
    EXPECT_EQ(Journal(), std::vector<std::string>{std::string("b.") + c.hook}) << c.event;
  }

  // The update event walks the children but calls no hook; an unknown one too.
  for (int event : {int(BaseObject::E_EVENT_UPDATE), 16, -1}) {
    Journal().clear();
    EXPECT_EQ(root.Process(BaseObject::Event(event), nullptr, nullptr), c_iResultOk);
    EXPECT_TRUE(Journal().empty()) << event;
  }
}

TEST_F(BaseObjectTest, DisabledSubtreesAndFailingHooksEndTheWalk) {
  Probe* a = new Probe("a");
  Probe* b = new Probe("b");
  Probe* c = new Probe("c");
  Probe* a1 = new Probe("a1");
  for (Probe* p : {a, b, c}) ASSERT_EQ(p->Attach(&root), c_iResultOk);
  ASSERT_EQ(a1->Attach(a), c_iResultOk);

  a->SetDisabled(true);
  EXPECT_TRUE(a->IsDisabled());
  EXPECT_EQ(a->Process(BaseObject::E_EVENT_MANAGE, nullptr, nullptr), c_iResultOk);
  EXPECT_TRUE(Journal().empty());

  b->iResult = 5;
  EXPECT_EQ(root.Process(BaseObject::E_EVENT_MANAGE, nullptr, nullptr), 5);
  EXPECT_EQ(Journal(), std::vector<std::string>{"b.OnManage"});  // neither c nor the root ran

  root.SetDisabled(true);
  Journal().clear();
  EXPECT_EQ(root.Process(BaseObject::E_EVENT_MANAGE, nullptr, nullptr), c_iResultOk);
  EXPECT_TRUE(Journal().empty());
}

TEST_F(BaseObjectTest, CreateNeedsANameAndFindChildTakesTheFirst) {
  Probe* first = new Probe("twin");
  Probe* second = new Probe("twin");
  ASSERT_EQ(first->Attach(&root, E_STACK_LEVEL_ENGINE), c_iResultOk);
  ASSERT_EQ(second->Attach(&root), c_iResultOk);
  EXPECT_EQ(root.FindChild(StringId("twin")), first);
  EXPECT_EQ(root.FindChild(StringId("none")), nullptr);
  EXPECT_EQ(first->GetStackLevel(), E_STACK_LEVEL_ENGINE);
  EXPECT_EQ(BaseObject::Desc().m_eStackLevel, E_STACK_LEVEL_GAME);
  EXPECT_FALSE(BaseObject::Desc().Load("anything"));

  // No name: refused, outside the list, and no parent kept.
  Probe* nameless = new Probe("");
  EXPECT_EQ(nameless->Attach(&root), c_iResultNoName);
  EXPECT_EQ(nameless->GetParent(), nullptr);
  EXPECT_EQ(root.GetChildCount(), 2);
  nameless->Unlink();  // nothing to leave
  delete nameless;

  EXPECT_EQ(root.Create(nullptr, nullptr), c_iResultFail);
}

TEST_F(BaseObjectTest, RemovingAndUnlinkingDestroyAndRelease) {
  int deletions = 0;
  Probe* a = new Probe("a", &deletions);
  Probe* b = new Probe("b", &deletions);
  ASSERT_EQ(a->Attach(&root), c_iResultOk);
  ASSERT_EQ(b->Attach(&root), c_iResultOk);

  Probe stranger("stranger");
  EXPECT_TRUE(root.RemoveChild(&stranger));
  EXPECT_EQ(root.GetChildCount(), 2);
  EXPECT_TRUE(Journal().empty());

  a->Unlink();
  EXPECT_EQ(Journal(), (std::vector<std::string>{"a.Destroy", "~a"}));
  EXPECT_EQ(root.GetChildCount(), 1);
  EXPECT_EQ(deletions, 1);

  // Held elsewhere: destroyed and released by the parent, but alive.
  b->AddRef();
  Journal().clear();
  EXPECT_EQ(root.Destroy(), c_iResultOk);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"root.Destroy", "b.Destroy"}));
  EXPECT_EQ(root.GetChildCount(), 0);
  EXPECT_EQ(b->GetParent(), nullptr);
  EXPECT_EQ(deletions, 1);
  b->Release();
  EXPECT_EQ(deletions, 2);
}

TEST_F(BaseObjectTest, DestroyGoesFromTheLastChildAndSurvivesChangesByHooks) {
  int deletions = 0;
  Probe* a = new Probe("a", &deletions);
  Probe* b = new Probe("b", &deletions);
  Probe* c = new Probe("c", &deletions);
  for (Probe* p : {a, b, c}) ASSERT_EQ(p->Attach(&root), c_iResultOk);
  // c takes its sibling a down with it and adds a newcomer.
  c->m_fnOnDestroy = [&] {
    a->Unlink();
    Probe* late = new Probe("late", &deletions);
    late->Attach(&root);
  };
  EXPECT_EQ(root.Destroy(), c_iResultOk);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"root.Destroy", "c.Destroy", "a.Destroy", "~a", "~c", "late.Destroy", "~late",
                                                 "b.Destroy", "~b"}));
  EXPECT_EQ(root.GetChildCount(), 0);
  EXPECT_EQ(deletions, 4);
}

TEST_F(BaseObjectTest, AWalkSurvivesHooksThatAddAndRemoveChildren) {
  int deletions = 0;
  Probe* a = new Probe("a", &deletions);
  Probe* b = new Probe("b", &deletions);
  Probe* c = new Probe("c", &deletions);
  Probe* d = new Probe("d", &deletions);
  for (Probe* p : {a, b, c, d}) ASSERT_EQ(p->Attach(&root), c_iResultOk);
  // b removes itself and its earlier sibling, adds a newcomer; c removes d.
  b->m_fnOnHook = [&] {
    a->Unlink();
    b->Unlink();
    (new Probe("new", &deletions))->Attach(&root);
  };
  c->m_fnOnHook = [&] { d->Unlink(); };
  EXPECT_EQ(root.Process(BaseObject::E_EVENT_MANAGE, nullptr, nullptr), c_iResultOk);
  // b is freed only once its hook is over; d never ran; the newcomer waits
  // for the next walk.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"a.OnManage", "b.OnManage", "a.Destroy", "~a", "b.Destroy", "~b",
                                                 "c.OnManage", "d.Destroy", "~d", "root.OnManage"}));
  EXPECT_EQ(deletions, 3);
  ASSERT_EQ(root.GetChildCount(), 2);
  EXPECT_EQ(root.GetChild(0), c);
  Journal().clear();
  c->m_fnOnHook = nullptr;
  EXPECT_EQ(root.Process(BaseObject::E_EVENT_MANAGE, nullptr, nullptr), c_iResultOk);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"c.OnManage", "new.OnManage", "root.OnManage"}));
}

TEST_F(BaseObjectTest, UpdateTillReadyAsksEachChild) {
  class Slow : public Probe {
   public:
    using Probe::Probe;
    int OnUpdateTillReady(GameContext*, LevelChunk*, bool& ready) override {
      ready = false;
      return iResult;
    }
  };
  bool ready = true;
  EXPECT_EQ(root.OnUpdateTillReady(nullptr, nullptr, ready), c_iResultOk);  // no children
  EXPECT_TRUE(ready);
  Slow* slow = new Slow("slow");
  Slow* failing = new Slow("failing");
  ASSERT_EQ(slow->Attach(&root), c_iResultOk);
  ASSERT_EQ(failing->Attach(&root), c_iResultOk);
  failing->iResult = 7;
  EXPECT_EQ(root.OnUpdateTillReady(nullptr, nullptr, ready), 7);
  EXPECT_FALSE(ready);
  ready = true;
  root.SetDisabled(true);
  EXPECT_EQ(root.OnUpdateTillReady(nullptr, nullptr, ready), c_iResultOk);
  EXPECT_TRUE(ready);
}
