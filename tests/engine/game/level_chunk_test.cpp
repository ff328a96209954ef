// Level chunks: their records, actors, the world's lists and the phases a
// load or unload spreads over frames.
#include "engine/game/level_chunk.h"

#include <gtest/gtest.h>

#include "engine/gameservices/component_work_list.h"
#include "tests/engine/game/world_fixture.h"

namespace Arvenne::Game::WorldTest {
namespace {

using GameServices::Actor;
using GameServices::Component;
using Strings = std::vector<std::string>;

LevelChunkData ChunkData(const char* path, LevelChunkType type = E_LEVEL_CHUNK_TYPE_MAIN) {
  LevelChunkData data;
  data.m_eType = type;
  data.m_oPath = Core::VirtualPath(path);
  data.m_vBottomLeft = Math::Vector3(100.0f, -50.0f, 2.0f);
  return data;
}

class LevelChunkTest : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    m_xChunk = new LevelChunk(ChunkData("DATA:/LEVELS/A/B.QLM"));
  }
  void TearDown() override {
    if (m_xChunk && m_xChunk->GetWorld() != nullptr) m_xChunk->GetWorld()->DetachLevelChunk(m_xChunk.Get());
    m_xChunk = nullptr;
    WorldFixture::TearDown();
  }

  // Runs the phase until it reports done; each call's progress in order.
  template <class Phase>
  std::vector<float> RunPhase(Phase phase, int maxCalls = 100) {
    std::vector<float> progress;
    bool done = false;
    for (int i = 0; i < maxCalls && !done; ++i) {
      float p = -1.0f;
      EXPECT_EQ(((*m_xChunk).*phase)(p, done), 0);
      progress.push_back(p);
    }
    EXPECT_TRUE(done);
    return progress;
  }

  Core::StrongPtr<LevelChunk> m_xChunk;
};

TEST(LevelChunkRecord, TypesFlagsAndBatchesAsMade) {
  struct Case {
    LevelChunkType eType;
    bool bMain, bInternal, bTile;
  };
  for (const Case& test : {Case{E_LEVEL_CHUNK_TYPE_MAIN, true, false, false},
                           Case{E_LEVEL_CHUNK_TYPE_INTERNAL, false, true, false},
                           Case{E_LEVEL_CHUNK_TYPE_TILE, false, false, true}}) {
    LevelChunk chunk(ChunkData("DATA:/LEVELS/A/B.QLM", test.eType));
    chunk.SetIsOnStack();
    EXPECT_EQ(chunk.GetType(), test.eType);
    EXPECT_EQ(chunk.IsMain(), test.bMain);
    EXPECT_EQ(chunk.IsInternal(), test.bInternal);
    EXPECT_EQ(chunk.IsTile(), test.bTile);
  }
  LevelChunk chunk(ChunkData("DATA:/LEVELS/A/B.QLM"));
  chunk.SetIsOnStack();
  EXPECT_EQ(chunk.GetState(), LevelChunk::E_STATE_UNLOADED);
  EXPECT_EQ(chunk.GetLastQueueState(), LevelChunk::E_STATE_UNLOADED);
  EXPECT_EQ(chunk.GetImposterState(), LevelChunk::E_IMPOSTER_NONE);
  EXPECT_EQ(chunk.GetLastQueueImposterState(), LevelChunk::E_IMPOSTER_NONE);
  EXPECT_EQ(chunk.GetLevelQacLogID().GetValue(), 0xFFFFFFFFu);
  EXPECT_EQ(chunk.GetRuntimeQacLogID().GetValue(), 0xFFFFFFFFu);
  EXPECT_FALSE(chunk.GetImposterQacLogID().IsValid());
  EXPECT_FALSE(chunk.GetHighResQacLogID().IsValid());
  EXPECT_FALSE(chunk.IsKeepLoaded());
  EXPECT_FALSE(chunk.IsHighResLoaded());
  EXPECT_TRUE(chunk.IsIterativePhaseIdle());
  EXPECT_EQ(chunk.GetZoneList(), nullptr);
  EXPECT_EQ(chunk.GetWorld(), nullptr);
  EXPECT_EQ(chunk.GetActor(), nullptr);
  EXPECT_EQ(chunk.GetImposterModel(), nullptr);
  EXPECT_TRUE(chunk.GetLayers().empty());

  chunk.SetShouldBake(true);
  chunk.SetHasImposter(true);
  chunk.SetImposterHasMeshs(true);
  chunk.SetImposterHasTerrain(true);
  chunk.SetHighResLoaded(true);
  EXPECT_TRUE(chunk.GetShouldBake() && chunk.HasImposter() && chunk.GetImposterHasMeshs() &&
              chunk.GetImposterHasTerrain() && chunk.IsHighResLoaded());
  EXPECT_TRUE(chunk.GetLevelChunkData().m_bImposterHasTerrain);
  EXPECT_STREQ(chunk.GetPath().c_str(), "DATA:/LEVELS/A/B.QLM");

  // The chunk owns its zone list; a new one replaces it.
  chunk.SetZoneList(new ZoneList());
  chunk.SetZoneList(new ZoneList());
  EXPECT_NE(chunk.GetZoneList(), nullptr);
}

TEST(LevelChunkRecord, CommonPathIsTheFolderUnderCommon) {
  struct Case {
    const char* pPath;
    const char* pCommon;
  };
  for (const Case& test : {Case{"DATA:/LEVELS/A/B.QLM", "COMMON:/LEVELS/A"}, Case{"DATA:/B.QLM", "COMMON:/"},
                           Case{"COMMON:/LEVELS/STAGE/TILES/T_0_2.QLM", "COMMON:/LEVELS/STAGE/TILES"}}) {
    LevelChunk chunk(ChunkData(test.pPath));
    chunk.SetIsOnStack();
    EXPECT_STREQ(chunk.GetCommonPath().c_str(), test.pCommon) << test.pPath;
  }
}

TEST_F(LevelChunkTest, RootActorIsNamedAfterTheFileAndStandsAtTheCorner) {
  m_xChunk->CreateActor();
  Actor* root = m_xChunk->GetActor();
  ASSERT_NE(root, nullptr);
  EXPECT_STREQ(root->GetName().c_str(), "B.QLM");
  EXPECT_TRUE(root->IsLevelChunk());
  EXPECT_TRUE(root->GetStatic());
  EXPECT_EQ(root->GetPos(), Math::Vector3(100.0f, -50.0f, 2.0f));
  m_xChunk->CreateActor();
  EXPECT_EQ(m_xChunk->GetActor(), root);
  m_xChunk->SetBottomLeft(Math::Vector3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(root->GetPos(), Math::Vector3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(m_xChunk->GetBottomLeft(), Math::Vector3(1.0f, 2.0f, 3.0f));
  m_xChunk->DestroyActor();
  EXPECT_EQ(m_xChunk->GetActor(), nullptr);
  EXPECT_EQ(Factory().GetActorCount(), 0);
}

TEST_F(LevelChunkTest, AddedLayersHangUnderTheRootAndEveryDescendantIsListed) {
  m_xChunk->CreateActor();
  Actor* layer = MakeActor("Layer", nullptr, Actor::E_TYPE_LAYER);
  Actor* crate = MakeActor("Crate", layer);
  Actor* lid = MakeActor("Lid", crate);
  Actor* loose = MakeActor("Loose");
  EXPECT_EQ(m_xChunk->AddActor(layer), 0);
  EXPECT_EQ(m_xChunk->AddActor(loose), 0);
  EXPECT_EQ(layer->GetParent(), m_xChunk->GetActor());
  EXPECT_EQ(loose->GetParent(), nullptr);
  ASSERT_EQ(m_xChunk->GetLayers().size(), 1);
  EXPECT_EQ(m_xChunk->GetLayers()[0], layer);
  const Array<Actor*>& actors = m_xChunk->GetActors();
  ASSERT_EQ(actors.size(), 4);
  EXPECT_EQ(actors[0], layer);
  EXPECT_EQ(actors[1], crate);
  EXPECT_EQ(actors[2], lid);
  EXPECT_EQ(actors[3], loose);
  EXPECT_EQ(m_xChunk->GetActorByName(String("Lid")), lid);
  EXPECT_EQ(m_xChunk->GetActorByName(String("lid")), nullptr);
  // The layer's world matrix follows the root at once.
  EXPECT_EQ(layer->GetWorldPos(), Math::Vector3(100.0f, -50.0f, 2.0f));
  // Actors under the root know their chunk, which names their full path.
  GetWorld().AddLevelChunk(m_xChunk.Get());
  EXPECT_EQ(lid->GetLevelChunk(), m_xChunk.Get());
  EXPECT_EQ(loose->GetLevelChunk(), nullptr);
  EXPECT_STREQ(lid->GetFullPath().c_str(), "B.QLM:Layer.Crate.Lid.");
}

TEST_F(LevelChunkTest, ActorsAddedToAReadyChunkJoinTheWorldAtOnce) {
  GetWorld().Start();
  GetWorld().AddLevelChunk(m_xChunk.Get());
  Actor* before = MakeActor("Before");
  HookComponent* early = AddComponent(before, 0, "early", 1);
  EXPECT_EQ(m_xChunk->AddActor(before), 0);
  EXPECT_TRUE(GetWorld().GetPendingCallbackOrders().empty());

  m_xChunk->SetState(LevelChunk::E_STATE_READY);
  Actor* after = MakeActor("After");
  Actor* child = MakeActor("Child", after);
  HookComponent* late = AddComponent(after, 0, "late", 1);
  HookComponent* inner = AddComponent(child, 0, "inner", 1);
  EXPECT_EQ(m_xChunk->AddActor(after), 0);
  EXPECT_EQ(GetWorld().GetPendingCallbackOrders().size(), 2);
  GetWorld().OnManage(&m_oContext);
  EXPECT_TRUE(GetWorld().IsInCallbackList(late, Component::E_CALLBACK_MANAGE));
  EXPECT_TRUE(GetWorld().IsInCallbackList(inner, Component::E_CALLBACK_MANAGE));
  EXPECT_FALSE(GetWorld().IsInCallbackList(early, Component::E_CALLBACK_MANAGE));

  // The chunk registers everything listed; unregistering takes it all out.
  EXPECT_EQ(m_xChunk->RegisterCallbacks(), 0);
  GetWorld().OnManage(&m_oContext);
  EXPECT_EQ(GetWorld().GetCallbackList(Component::E_CALLBACK_MANAGE).size(), 3);
  EXPECT_EQ(m_xChunk->UnregisterCallbacks(), 0);
  EXPECT_TRUE(GetWorld().GetCallbackList(Component::E_CALLBACK_MANAGE).empty());
}

TEST_F(LevelChunkTest, RemovingFromAReadyChunkStopsAndUnregisters) {
  m_xChunk->CreateActor();
  GetWorld().Start();
  GetWorld().AddLevelChunk(m_xChunk.Get());
  Actor* layers[2];
  HookComponent* own[2];
  HookComponent* inner[2];
  for (int i = 0; i < 2; ++i) {
    layers[i] = MakeActor(i == 0 ? "Alone" : "Whole", nullptr, Actor::E_TYPE_LAYER);
    inner[i] = AddComponent(MakeActor("Crate", layers[i]), 0, "inner", 1);
    own[i] = AddComponent(layers[i], 0, "own", 1);
    m_xChunk->AddActor(layers[i]);
  }
  m_xChunk->SetState(LevelChunk::E_STATE_READY);
  m_xChunk->RegisterCallbacks();
  for (int i = 0; i < 2; ++i) {
    MakeActive(inner[i]);
    MakeActive(own[i]);
  }
  GetWorld().OnManage(&m_oContext);
  ASSERT_EQ(m_xChunk->GetActors().size(), 4);

  // Without children only the layer leaves the chunk and the world; its
  // subtree is stopped all the same.
  EXPECT_EQ(m_xChunk->RemoveActor(layers[0], false), 0);
  EXPECT_EQ(layers[0]->GetParent(), nullptr);
  EXPECT_FALSE(layers[0]->IsStarted());
  EXPECT_FALSE(GetWorld().IsInCallbackList(own[0], Component::E_CALLBACK_MANAGE));
  EXPECT_TRUE(GetWorld().IsInCallbackList(inner[0], Component::E_CALLBACK_MANAGE));
  EXPECT_EQ(own[0]->GetComponentState(), Component::E_STATE_STOPPED);
  EXPECT_EQ(m_xChunk->GetActors().size(), 3);
  // With them, the whole subtree.
  EXPECT_EQ(m_xChunk->RemoveActor(layers[1], true), 0);
  EXPECT_EQ(m_xChunk->GetActors().size(), 1);
  EXPECT_FALSE(GetWorld().IsInCallbackList(own[1], Component::E_CALLBACK_MANAGE));
  EXPECT_FALSE(GetWorld().IsInCallbackList(inner[1], Component::E_CALLBACK_MANAGE));
  // An actor not listed is ignored.
  EXPECT_EQ(m_xChunk->RemoveActor(layers[1], true), 0);
  EXPECT_EQ(m_xChunk->GetActors().size(), 1);
}

// Reaches the removal without the parent change, which an actor already
// destroyed by the clean no longer allows.
class ExposedChunk : public LevelChunk {
 public:
  using LevelChunk::_RemoveActor;
  using LevelChunk::LevelChunk;
};

TEST_F(LevelChunkTest, RemovingAnActorBeforeTheCleanIndexKeepsTheNextToClean) {
  Core::StrongPtr<ExposedChunk> chunk(new ExposedChunk(ChunkData("DATA:/LEVELS/A/B.QLM")));
  Actor* a = MakeActor("A");
  Actor* b = MakeActor("B");
  Actor* c = MakeActor("C", b);
  Actor* d = MakeActor("D");
  for (Actor* actor : {a, b, d}) chunk->AddActor(actor);
  ASSERT_EQ(chunk->GetActors().size(), 4);
  float progress = -1.0f;
  bool done = true;
  EXPECT_EQ(chunk->CleanIterative(progress, done), 0);  // destroys A
  EXPECT_FALSE(done);
  EXPECT_EQ(progress, -1.0f);
  EXPECT_EQ(chunk->CleanIterative(progress, done), 0);  // destroys B; its child stays
  EXPECT_EQ(chunk->GetCleanIndex(), 2);
  EXPECT_EQ(c->GetParent(), nullptr);
  EXPECT_EQ(Factory().GetActorByUID(c->GetUID()), c);
  // An actor after the index changes nothing; one before it moves the
  // index with the list, so C is still the next.
  Actor* e = MakeActor("E");
  chunk->AddActor(e);
  EXPECT_EQ(chunk->RemoveActor(e, false), 0);
  EXPECT_EQ(chunk->GetCleanIndex(), 2);
  EXPECT_EQ(chunk->_RemoveActor(a, false), 0);
  EXPECT_EQ(chunk->GetCleanIndex(), 1);
  EXPECT_EQ(chunk->GetActors()[chunk->GetCleanIndex()], c);
  EXPECT_EQ(chunk->CleanIterative(progress, done), 0);  // destroys C
  EXPECT_EQ(chunk->CleanIterative(progress, done), 0);  // destroys D
  EXPECT_FALSE(done);
  EXPECT_EQ(chunk->CleanIterative(progress, done), 0);
  EXPECT_TRUE(done);
  EXPECT_EQ(progress, 1.0f);
  EXPECT_TRUE(chunk->GetActors().empty());
  EXPECT_EQ(chunk->GetCleanIndex(), 0);
  Factory().DestroyActor(e, true);
  EXPECT_EQ(Factory().GetActorCount(), 0);
}

TEST_F(LevelChunkTest, SingleComponentStartAndStopProgress) {
  m_xChunk->CreateActor();
  Actor* actor = MakeActor("A", m_xChunk->GetActor());
  AddComponent(actor, 0, "a", 0);
  m_xChunk->AddActor(actor);
  EXPECT_EQ(RunPhase(&LevelChunk::StartIterative), (std::vector<float>{0.0f, 0.0f, 1.0f}));
  EXPECT_TRUE(actor->IsStarted());
  EXPECT_TRUE(m_xChunk->IsIterativePhaseIdle());
  EXPECT_EQ(m_xChunk->GetIterativeCount(), 0);
  EXPECT_EQ(RunPhase(&LevelChunk::StopIterative), (std::vector<float>{0.0f, 0.0f, 1.0f}));
  EXPECT_FALSE(actor->IsStarted());
  EXPECT_EQ(Journal(), (Strings{"start a", "stop a"}));
}

TEST_F(LevelChunkTest, FrozenRootGivesAnEmptyStartThatTheSecondCallFinishes) {
  m_xChunk->CreateActor();
  AddComponent(MakeActor("A", m_xChunk->GetActor()), 0, "a", 0);
  m_xChunk->GetActor()->SetFrozen(true);
  EXPECT_EQ(RunPhase(&LevelChunk::StartIterative).size(), 2u);
  EXPECT_EQ(RunPhase(&LevelChunk::UpdateTillReady).size(), 2u);
  EXPECT_TRUE(Journal().empty());
  // Not started: the stop has nothing either.
  EXPECT_EQ(RunPhase(&LevelChunk::StopIterative).size(), 2u);
}

TEST_F(LevelChunkTest, StartRunsByPriorityClassesTogetherStopInReverseOneComponentPerCall) {
  m_xChunk->CreateActor();
  Actor* root = m_xChunk->GetActor();
  Actor* first = MakeActor("First", root);
  Actor* second = MakeActor("Second", root);
  AddComponent(first, 2, "a2", 0);
  AddComponent<OtherHookComponent>(first, 1, "o1", 0);
  AddComponent(second, 1, "b1", 0);
  AddComponent(first, 1, "a1", 0);
  HookComponent* slow = AddComponent(second, 3, "slow", 0);
  slow->m_iIterativeCalls = 3;
  const std::vector<float> progress = RunPhase(&LevelChunk::StartIterative);
  // Collection, then five components and the slow one twice more, then the
  // end of the phase.
  EXPECT_EQ(progress.size(), 9u);
  EXPECT_EQ(progress[1], 0.0f);
  EXPECT_EQ(progress[7], 1.0f);
  EXPECT_EQ(progress[5], 1.0f);
  Strings order = Entries("start");
  ASSERT_EQ(order.size(), 7u);
  const bool hookFirst =
      std::less<const TYPE_INFO*>()(Core::TypeInfoTraits<HookComponent>::GetTypeInfo(),
                                    Core::TypeInfoTraits<OtherHookComponent>::GetTypeInfo());
  const Strings priorityOne = hookFirst ? Strings{"a1", "b1", "o1"} : Strings{"o1", "a1", "b1"};
  EXPECT_EQ(Strings(order.begin(), order.begin() + 3), priorityOne);
  EXPECT_EQ(Strings(order.begin() + 3, order.end()), (Strings{"a2", "slow", "slow", "slow"}));

  Journal().clear();
  slow->m_iIterativeCalls = 0;
  RunPhase(&LevelChunk::StopIterative);
  order = Entries("stop");
  ASSERT_EQ(order.size(), 5u);
  EXPECT_EQ(Strings(order.begin(), order.begin() + 2), (Strings{"slow", "a2"}));
  EXPECT_EQ(Strings(order.begin() + 2, order.end()), priorityOne);
}

TEST_F(LevelChunkTest, ReadyWaitSumsProgressAndWaitsForEveryComponent) {
  m_xChunk->CreateActor();
  Actor* actor = MakeActor("A", m_xChunk->GetActor());
  HookComponent* quick = AddComponent(actor, 0, "quick", 0);
  HookComponent* slow = AddComponent(actor, 1, "slow", 0);
  HookComponent* stopped = AddComponent(actor, 2, "stopped", 0);
  quick->m_iReadyAfter = 0;
  slow->m_iReadyAfter = 2;
  quick->m_fProgress = 1.0f;
  slow->m_fProgress = 0.5f;
  RunPhase(&LevelChunk::StartIterative);
  Journal().clear();
  std::vector<float> progress(1, -1.0f);
  bool done = true;
  EXPECT_EQ(m_xChunk->UpdateTillReady(progress[0], done), 0);
  EXPECT_FALSE(done);
  EXPECT_EQ(m_xChunk->GetIterativeCount(), 3);
  stopped->SetComponentState(Component::E_STATE_STOPPED);
  for (float p : RunPhase(&LevelChunk::UpdateTillReady)) progress.push_back(p);
  // Collection (nothing runs), then the quick one ready at once and the
  // slow one on its third call; the one stopped since counts as ready.
  ASSERT_EQ(progress.size(), 4u);
  EXPECT_EQ(progress[0], 0.0f);
  EXPECT_FLOAT_EQ(progress[1], 0.5f / 3.0f + 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(progress[2], 0.5f / 3.0f);
  EXPECT_EQ(progress[3], 1.0f);
  EXPECT_EQ(Entries("ready"), (Strings{"quick", "slow", "slow", "slow"}));
  EXPECT_EQ(quick->GetComponentState(), Component::E_STATE_READY);
  EXPECT_EQ(slow->GetComponentState(), Component::E_STATE_READY);
}

TEST_F(LevelChunkTest, AFailingComponentLeavesThePhaseWhereItWas) {
  m_xChunk->CreateActor();
  HookComponent* a = AddComponent(MakeActor("A", m_xChunk->GetActor()), 0, "a", 0);
  a->m_iResult = 0x10077;
  float progress = 0.0f;
  bool done = false;
  EXPECT_EQ(m_xChunk->StartIterative(progress, done), 0);
  EXPECT_EQ(m_xChunk->StartIterative(progress, done), 0x10077);
  EXPECT_EQ(m_xChunk->GetIterativeIndex(), 0);
  a->m_iResult = 0;
  EXPECT_EQ(m_xChunk->StartIterative(progress, done), 0);
  EXPECT_EQ(m_xChunk->GetIterativeIndex(), 1);
  EXPECT_EQ(m_xChunk->StartIterative(progress, done), 0);
  EXPECT_TRUE(done);
}

}  // namespace
}  // namespace Arvenne::Game::WorldTest
