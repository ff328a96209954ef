// The actor: identity, hierarchy, the live actor list, destruction, property
// notices, reflected members and masks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gameservices/gameservices_enums.h"
#include "engine/graphics/scene_graph.h"
#include "tests/engine/gameservices/gameservices_fixture.h"
#include "tests/support/log_capture.h"

namespace Arvenne::GameServices::Test {
namespace {

using Labels = std::vector<std::string>;
using Math::Matrix34;
using Math::Vector3;

using ActorTest = GameServicesFixture;

Labels Names(const Actor::ActorList& actors) {
  Labels names;
  for (const Actor* actor : actors) names.push_back(actor->GetName().c_str());
  return names;
}

TEST_F(ActorTest, ANewActorHasItsDefaults) {
  Actor* actor = MakeActor("Car");
  EXPECT_STREQ(actor->GetName().c_str(), "Car");
  EXPECT_NE(actor->GetUID(), 0u);
  EXPECT_TRUE(actor->IsClassic());
  EXPECT_TRUE(actor->IsInitialized());
  EXPECT_FALSE(actor->IsStarted());
  EXPECT_TRUE(actor->AcceptsChildren());
  EXPECT_TRUE(actor->GetNetworkOwnership());
  EXPECT_EQ(actor->GetFlags(), Actor::E_FLAG_ACCEPTS_CHILDREN | Actor::E_FLAG_INITIALIZED);
  EXPECT_EQ(actor->GetMasks().GetValue(), 5u);
  ASSERT_NE(actor->GetNode(), nullptr);
  EXPECT_STREQ(actor->GetNode()->GetName(), "Car");
  actor->SetName(String("Truck"));
  EXPECT_STREQ(actor->GetNode()->GetName(), "Car");
  EXPECT_EQ(Factory().GetActorByUID(actor->GetUID()), actor);
  EXPECT_EQ(Factory().GetActorByName(String("Truck")), actor);
  EXPECT_EQ(Actor::GetFactory(), &Factory());
}

TEST_F(ActorTest, FullPathRunsFromTheRootWithATrailingDot) {
  Actor* layer = MakeActor("Cars", nullptr, Actor::E_TYPE_LAYER);
  Actor* car = MakeActor("Car", layer);
  EXPECT_STREQ(car->GetFullPath().c_str(), "Cars.Car.");
  EXPECT_STREQ(layer->GetFullPath().c_str(), "Cars.");
  Actor* chunk = MakeActor("Chunk", nullptr, Actor::E_TYPE_LEVELCHUNK);
  Actor* inChunk = MakeActor("Tree", chunk);
  EXPECT_STREQ(inChunk->GetFullPath().c_str(), "Tree.");
  EXPECT_STREQ(chunk->GetFullPath().c_str(), "");
}

TEST_F(ActorTest, HierarchyQueries) {
  Actor* root = MakeActor("Root", nullptr, Actor::E_TYPE_LAYER);
  Actor* a = MakeActor("A", root);
  Actor* b = MakeActor("B", root);
  Actor* a1 = MakeActor("A1", a);
  Actor* a2 = MakeActor("B", a);

  Actor::ActorList direct;
  root->GetChildrenList(direct, true);
  EXPECT_EQ(Names(direct), (Labels{"A", "B"}));
  Actor::ActorList all;
  root->GetChildrenList(all, false);
  EXPECT_EQ(Names(all), (Labels{"A", "A1", "B", "B"}));
  list<Actor*> hierarchy;
  root->GetHierarchy(hierarchy);
  EXPECT_EQ(hierarchy.size(), 4u);
  EXPECT_EQ(hierarchy.front(), a);

  EXPECT_EQ(root->FindChild(String("B")), b);
  EXPECT_EQ(root->FindChild(String("A1")), nullptr);
  EXPECT_EQ(root->GetChildByName(String("B"), true), a2);  // a's subtree comes before b
  EXPECT_EQ(root->GetChildByName(String("A1"), false), nullptr);
  EXPECT_EQ(a->GetNextActorSibling(), b);
  EXPECT_EQ(b->GetNextActorSibling(), nullptr);
  EXPECT_EQ(b->GetPrevActorSibling(), a);
  EXPECT_EQ(a->GetNextSiblingUID(), b->GetUID());
  EXPECT_EQ(a->GetPrevSiblingUID(), 0u);
  EXPECT_EQ(root->GetNextActorSibling(), nullptr);
  EXPECT_EQ(a1->GetLayer(), root);
  EXPECT_EQ(a1->GetLevelChunkActor(), nullptr);
  EXPECT_EQ(a1->GetLevelChunk(), nullptr);

  a->SetHierarchyFrozen(true);
  EXPECT_TRUE(a->IsFrozen() && a1->IsFrozen() && a2->IsFrozen());
  EXPECT_FALSE(b->IsFrozen());
}

TEST_F(ActorTest, DestroyingAnActorMovesTheLastLiveActorIntoItsSlot) {
  Actor* a = MakeActor("A");
  Actor* b = MakeActor("B");
  Actor* c = MakeActor("C");
  ASSERT_EQ(Actor::s_oActors.size(), 3);
  ASSERT_EQ(b->GetActorIndex(), 1);
  Factory().DestroyActor(b, true);
  ASSERT_EQ(Actor::s_oActors.size(), 2);
  EXPECT_EQ(Actor::s_oActors[1], c);
  EXPECT_EQ(c->GetActorIndex(), 1);
  Factory().DestroyActor(c, true);
  ASSERT_EQ(Actor::s_oActors.size(), 1);
  EXPECT_EQ(a->GetActorIndex(), 0);
}

TEST_F(ActorTest, DeletingAParentWithoutItsChildrenHandsThemToTheGrandparent) {
  Actor* grandparent = MakeActor("G");
  Actor* first = MakeActor("First", grandparent);
  Actor* parent = MakeActor("P", grandparent);
  Actor* c1 = MakeActor("C1", parent);
  Actor* c2 = MakeActor("C2", parent);
  parent->SetPos(Vector3(10.0f, 0.0f, 0.0f));
  c1->SetPos(Vector3(1.0f, 2.0f, 3.0f));
  Graphics::GraphNode::UpdateHierarchy(grandparent->GetNode());
  ASSERT_FLOAT_EQ(c1->GetWorldPos().x, 11.0f);

  Factory().DestroyActor(parent, false);
  EXPECT_EQ(Names(grandparent->GetChildrenList()), (Labels{"First", "C1", "C2"}));
  EXPECT_EQ(c1->GetParent(), grandparent);
  EXPECT_EQ(c1->GetNode()->GetParentNode(), grandparent->GetNode());
  EXPECT_FLOAT_EQ(c1->GetWorldPos().x, 11.0f);
  EXPECT_FLOAT_EQ(c1->GetPos().x, 11.0f);
  EXPECT_TRUE(Actor::s_bDeleteWithChildren);
  (void)first;
  (void)c2;
}

TEST_F(ActorTest, DeletingARootWithoutItsChildrenMakesThemRoots) {
  Actor* parent = MakeActor("P");
  Actor* child = MakeActor("C", parent);
  parent->SetPos(Vector3(0.0f, 5.0f, 0.0f));
  Graphics::GraphNode::UpdateHierarchy(parent->GetNode());
  Factory().DestroyActor(parent, false);
  EXPECT_EQ(child->GetParent(), nullptr);
  EXPECT_EQ(child->GetNode()->GetParentNode(), nullptr);
  EXPECT_FLOAT_EQ(child->GetWorldPos().y, 5.0f);
  EXPECT_EQ(Actor::s_oActors.size(), 1);
}

TEST_F(ActorTest, DeletingWithChildrenTakesTheWholeSubtree) {
  Actor* parent = MakeActor("P");
  Actor* child = MakeActor("C", parent);
  MakeActor("GC", child);
  AddComponent(child, 0, "c");
  Factory().DestroyActor(parent, true);
  EXPECT_TRUE(Actor::s_oActors.empty());
  EXPECT_EQ(Entries("destroy"), Labels{"c"});
  EXPECT_EQ(Factory().GetActorCount(), 0);
}

TEST_F(ActorTest, ChildrenGoFirstToLastEachWithItsSubtreeAfterTheParentsComponents) {
  Actor* parent = MakeActor("P");
  AddComponent(parent, 0, "p");
  Labels expected{"p"};
  for (int i = 0; i < 5; ++i) {
    const std::string name = "c" + std::to_string(i);
    Actor* child = MakeActor(name.c_str(), parent);
    AddComponent(child, 0, name.c_str());
    expected.push_back(name);
    if (i == 1) {
      AddComponent(MakeActor("g", child), 0, "g");
      expected.push_back("g");
    }
  }
  Factory().DestroyActor(parent, true);
  EXPECT_EQ(Entries("destroy"), expected);
  EXPECT_TRUE(Actor::s_oActors.empty());
  EXPECT_EQ(Factory().GetActorCount(), 0);
}

TEST_F(ActorTest, ComponentsAreReleasedFromTheLastToTheFirst) {
  Actor* actor = MakeActor("A");
  AddComponent(actor, 0, "first");
  AddComponent(actor, 1, "second");
  AddComponent(actor, 2, "third");
  Factory().DestroyActor(actor, true);
  EXPECT_EQ(Entries("destroy"), (Labels{"third", "second", "first"}));
}

TEST_F(ActorTest, AReleasedReferenceCountLogsAndFreesNothing) {
  Actor* actor = MakeActor("A");
  LogCapture log;
  actor->AddRef();
  actor->Release();
  const std::vector<std::string> errors = log.Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0],
            "Actor::Delete should never be called by Intrusive::Release. To destroy an Actor call "
            "ObjectFactory::DeleteActor.");
  EXPECT_EQ(Factory().GetActorByUID(actor->GetUID()), actor);
  EXPECT_STREQ(actor->GetName().c_str(), "A");
}

TEST_F(ActorTest, WeakPointersReadNullOnceTheActorIsGone) {
  Actor* actor = MakeActor("A");
  Core::WeakPtr<Actor> weak(actor);
  TestComponent* component = AddComponent(actor, 0, "c");
  Core::WeakPtr<Component> weakComponent(component);
  Factory().DestroyActor(actor, true);
  EXPECT_TRUE(weak.IsNull());
  EXPECT_TRUE(weakComponent.IsNull());
}

// ---- Notices --------------------------------------------------------------------------------

TEST_F(ActorTest, NoNoticePassesBeforeTheActorIsInitialised) {
  TestActor actor("Fresh", 5);
  TestComponent* component = AddComponent(&actor, 0, "c");
  actor.OnPropertyModified(StringId("Position"), true);
  EXPECT_TRUE(component->m_aNotices.empty());
  actor.PostObjectInit(Factory().GetCreationDesc());
  actor.OnPropertyModified(StringId("Position"), true);
  EXPECT_EQ(component->m_aNotices, (Labels{"own 0 0 Position"}));
}

TEST_F(ActorTest, NoticesTravelUpAndDownWithTheForwardersUIDAndDepth) {
  Actor* root = MakeActor("Root");
  Actor* parent = MakeActor("Parent", root);
  Actor* child = MakeActor("Child", parent);
  Actor* grandchild = MakeActor("Grandchild", child);
  TestComponent* atRoot = AddComponent(root, 0, "r");
  TestComponent* atParent = AddComponent(parent, 0, "p");
  TestComponent* atChild = AddComponent(child, 0, "c");
  TestComponent* atGrandchild = AddComponent(grandchild, 0, "g");

  // Reflected writes notify too.
  const bool locked = true;
  grandchild->GetAbstractMember(StringId("Locked")).traits->SetValue(grandchild, &locked, true);
  const std::string g = std::to_string(grandchild->GetUID());
  const std::string c = std::to_string(child->GetUID());
  const std::string p = std::to_string(parent->GetUID());
  EXPECT_EQ(atGrandchild->m_aNotices, (Labels{"own 0 0 Locked"}));
  EXPECT_EQ(atChild->m_aNotices, (Labels{"child " + g + " 0 Locked"}));
  EXPECT_EQ(atParent->m_aNotices, (Labels{"child " + c + " 1 Locked"}));
  EXPECT_EQ(atRoot->m_aNotices, (Labels{"child " + p + " 2 Locked"}));

  for (TestComponent* component : {atRoot, atParent, atChild, atGrandchild}) component->m_aNotices.clear();
  parent->OnPropertyModified(StringId("Scale"), false);
  EXPECT_EQ(atChild->m_aNotices, (Labels{"parent " + p + " 0 Scale"}));
  EXPECT_EQ(atGrandchild->m_aNotices, (Labels{"parent " + c + " 1 Scale"}));
  EXPECT_EQ(atRoot->m_aNotices, (Labels{"child " + p + " 0 Scale"}));
}

// ---- Reflection and flags -------------------------------------------------------------------

TEST_F(ActorTest, TheReflectedMembersAreDeclaredInOrder) {
  Actor* actor = MakeActor("A");
  Labels names;
  for (Core::MemberIterator it = actor->GetIterator(); it.IsValid(); ++it) names.push_back((*it)->name.c_str());
  EXPECT_EQ(names, (Labels{"Masks", "Position", "Rotation", "Scale", "Static", "AcceptChildren", "Locked"}));
  EXPECT_EQ(actor->FindMember(StringId("Static"))->flags, 1u);
  EXPECT_EQ(actor->FindMember(StringId("Locked"))->flags, 8u);

  Core::Bitfield masks;
  actor->FindMember(StringId("Masks"))->GetValue(&masks, actor);
  EXPECT_EQ(masks.GetValue(), 5u);
  EXPECT_EQ(masks.GetAvailableFlagsEnumeration(), &ActorMask::s_oFlags);
}

TEST_F(ActorTest, StaticSpreadsToTheSubtreeAndItsNodes) {
  Actor* parent = MakeActor("P");
  Actor* child = MakeActor("C", parent);
  const bool on = true;
  parent->FindMember(StringId("Static"))->SetValue(parent, &on, true);
  EXPECT_TRUE(parent->GetStatic());
  EXPECT_TRUE(child->GetStatic());
  EXPECT_TRUE(child->GetNode()->IsStatic());
  Actor* made = Factory().CreateActor(String("S"), nullptr, true, Actor::E_TYPE_CLASSIC);
  EXPECT_TRUE(made->GetStatic());
  EXPECT_TRUE(made->GetNode()->IsStatic());
}

TEST_F(ActorTest, RootActorsHangUnderTheMainScene) {
  Core::StrongPtr<Graphics::SceneGraph> scene(new Graphics::SceneGraph());
  Factory().GetCreationDesc().m_pMainScene = scene.Get();
  Actor* root = MakeActor("Root");
  Actor* child = MakeActor("Child", root);
  EXPECT_EQ(root->GetNode()->GetParentNode(), scene.Get());
  EXPECT_EQ(child->GetNode()->GetParentNode(), root->GetNode());
  // Linking to the camera keeps the parent while the engine has no cameras.
  child->LinkToCam();
  EXPECT_TRUE(child->IsLinkedToCam());
  EXPECT_EQ(child->GetNode()->GetParentNode(), root->GetNode());
  Factory().DestroyActor(root, true);
  Factory().GetCreationDesc().m_pMainScene = nullptr;
}

TEST_F(ActorTest, FrozenActorsDetachOutsideTheEditorOnly) {
  Actor* parent = MakeActor("P");
  Actor* child = MakeActor("C", parent);
  child->SetFrozen(true);
  EXPECT_EQ(child->GetNode()->GetParentNode(), parent->GetNode());  // the bit alone moves nothing
  child->UpdateLink();
  EXPECT_EQ(child->GetNode()->GetParentNode(), nullptr);
  m_oContext.SetEditor(true);
  child->UpdateLink();
  EXPECT_EQ(child->GetNode()->GetParentNode(), parent->GetNode());
  m_oContext.SetEditor(false);
}

// Records the child events sent in the editor.
class ChildEventSink : public Core::EventListener {
 public:
  void OnEvent(Core::EventChannelID, const Core::Event& event) override {
    m_aEvents.push_back(std::string(event.GetDefinition()->GetName()) + " " +
                        static_cast<Actor*>(event.GetParam(0).GetPointer())->GetName().c_str());
  }
  Labels m_aEvents;
};

TEST_F(ActorTest, TheEditorHearsChildrenComeAndGo) {
  Core::CoreEventManager events;
  ASSERT_EQ(events.Create(), 0);
  ChildEventSink sink;
  events.RegisterListener(&sink, Core::EventChannelID(0));
  Actor* a = MakeActor("A");
  Actor* b = MakeActor("B");
  Actor* child = MakeActor("C", a);
  EXPECT_TRUE(sink.m_aEvents.empty());
  m_oContext.SetEditor(true);
  Factory().LinkActorTo(child, b, nullptr, false, false, true);
  Factory().DestroyActor(child, true);
  m_oContext.SetEditor(false);
  EXPECT_EQ(sink.m_aEvents, (Labels{"ChildActorRemoved C", "ChildActorAdded C", "ChildActorRemoved C"}));
  events.UnregisterListener(&sink);
  events.Destroy();
}

// ---- Masks ------------------------------------------------------------------------------------

TEST(ActorMaskTest, TablesNameEachBitThreeTimes) {
  EXPECT_EQ(ActorMask::GetCount(), 10u);
  EXPECT_EQ(SelectiveLoadMask::GetCount(), 97u);
  EXPECT_EQ(ActorMask::s_oFlags.GetElementCount(), 10u);
  ASSERT_NE(ActorMask::FindName("Decal_FLAG"), nullptr);
  EXPECT_EQ(ActorMask::FindName("Decal_FLAG")->m_iValue, 2);
  EXPECT_EQ(ActorMask::FindName("Decal_IMPL")->m_iValue, 1);
  EXPECT_STREQ(SelectiveLoadMask::GetStart()[27 * 3].m_Name.c_str(), "Flag28");
  EXPECT_STREQ(SelectiveLoadMask::GetStart()[31 * 3].m_Name.c_str(), "NotInRuntime");
  EXPECT_EQ(Actor::s_oDefaultSelectiveLoadMask, &SelectiveLoadMask::s_oFlags);
  // Valued: built from a flag's value, it stands on that entry.
  EXPECT_STREQ(ActorMask(4).GetName(), "Probes_FLAG");
}

TEST(ActorMaskTest, LoadIdsFitTheirSelectionPartByPart) {
  struct Case {
    uint32_t id, selection;
    bool fits;
  };
  const Case cases[] = {
      {0x0, 0x12345678, true},         {0x3, 0x1, false},
      {0x3, 0x0, true},                {0x3, 0x7, true},
      {0x80000001, 0x00000001, true},  {0x80000001, 0x10000001, false},
      {0x80000001, 0x90000003, true},  {0x10000000, 0x0FFFFFFF, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Actor::IsLoadIdCoherent(c.id, c.selection), c.fits) << std::hex << c.id << " " << c.selection;
}

}  // namespace
}  // namespace Arvenne::GameServices::Test
