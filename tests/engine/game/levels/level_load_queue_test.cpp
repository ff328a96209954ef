// The level loader's queue rules, over a chunk stand-in that records only what
// the rules read and write.
#include "engine/game/level_load_queue.h"

#include <gtest/gtest.h>

#include <string>

using namespace Arvenne;
using namespace Arvenne::Game;

namespace {

struct QueueChunk : Core::Intrusive {
  QueueChunk(char name, bool tile, Math::Vector3 bottomLeft = {0, 0, 0})
      : m_cName(name), m_bTile(tile), m_vBottomLeft(bottomLeft) {}
  int32_t GetLastQueueState() const { return m_iLast; }
  void SetLastQueueState(int32_t s) { m_iLast = s; }
  int32_t GetLastQueueImposterState() const { return m_iLastImposter; }
  void SetLastQueueImposterState(int32_t s) { m_iLastImposter = s; }
  bool IsMain() const { return !m_bTile; }
  bool IsTile() const { return m_bTile; }
  const Math::Vector3& GetBottomLeft() const { return m_vBottomLeft; }
  char m_cName;
  bool m_bTile;
  Math::Vector3 m_vBottomLeft;
  int32_t m_iLast = 0, m_iLastImposter = 0;
};

using Command = BasicLoadCommand<QueueChunk>;
using Queue = Array<Command>;

// "+A" load chunk A, "-A" unload chunk A, "+a"/"-a" the same for A's
// imposter: the queue as text.
std::string Text(const Queue& queue) {
  std::string out;
  for (const Command& c : queue) {
    if (!out.empty()) out += ' ';
    if (c.GetAction() != Command::E_ACTION_LOAD && c.GetAction() != Command::E_ACTION_UNLOAD) {
      out += '?';
    } else {
      out += c.IsLoad() ? '+' : '-';
    }
    const char name = c.GetLevelChunk()->m_cName;
    out += c.IsImposter() ? char(name - 'A' + 'a') : name;
  }
  return out;
}

struct World {
  Core::StrongPtr<QueueChunk> chunks[4];
  World() {
    for (int i = 0; i < 4; ++i) chunks[i] = new QueueChunk(char('A' + i), i > 0);
  }
  QueueChunk* Get(char name) { return chunks[(name >= 'a' ? name - 'a' : name - 'A')].Get(); }
  // Pushes each word of the script ("+A -b ...").
  void Push(Queue& queue, const std::string& script) {
    for (size_t i = 0; i + 1 < script.size(); i += 3) {
      const bool load = script[i] == '+';
      const char name = script[i + 1];
      const bool imposter = name >= 'a';
      Command command(load ? Command::E_ACTION_LOAD : Command::E_ACTION_UNLOAD,
                      imposter ? Command::E_TYPE_IMPOSTER : Command::E_TYPE_LEVEL_CHUNK, Get(name));
      LoadQueue::Push(queue, command);
    }
  }
};

}  // namespace

TEST(LevelLoadQueueTest, PushFollowsTheQueueRules) {
  struct Case {
    const char* pName;
    // Last queued states before: chunk and imposter of A..D ("0", "17", "3").
    int aiLast[4];
    int aiLastImposter[4];
    const char* pScript;
    const char* pQueue;
  };
  const Case cases[] = {
      // Cancellation: the opposite command goes, the new one is not queued.
      {"load then unload cancel", {0, 0, 0, 0}, {0, 0, 0, 0}, "+B -B", ""},
      {"imposter load then unload cancel", {0, 0, 0, 0}, {0, 0, 0, 0}, "+b -b", ""},
      {"cancel keeps the others in order", {0, 0, 0, 0}, {0, 0, 0, 0}, "+B +C +D -C", "+B +D"},
      // Repeats change nothing.
      {"load twice", {0, 0, 0, 0}, {0, 0, 0, 0}, "+B +B", "+B"},
      {"load of a loaded chunk", {0, 17, 0, 0}, {0, 0, 0, 0}, "+B", ""},
      {"unload of an unloaded chunk", {0, 0, 0, 0}, {0, 0, 0, 0}, "-B", ""},
      {"imposter load of a loaded imposter", {0, 0, 0, 0}, {0, 3, 0, 0}, "+b", ""},
      {"imposter unload without imposter", {0, 0, 0, 0}, {0, 0, 0, 0}, "-b", ""},
      // Insertion.
      {"loads at the back", {0, 0, 0, 0}, {0, 0, 0, 0}, "+B +C +D", "+B +C +D"},
      {"unloads at the front, in their order", {0, 17, 17, 0}, {0, 0, 0, 0}, "+D -B -C", "-B -C +D"},
      {"imposter load after the last imposter load", {0, 17, 0, 0}, {0, 0, 0, 0}, "+C +c -B +d",
       "-B +c +d +C"},
      {"imposter load after an imposter unload", {0, 17, 0, 0}, {0, 3, 0, 0}, "+C -B -b +d", "-B -b +d +C"},
      {"imposter load after a chunk unload", {0, 17, 0, 0}, {0, 0, 0, 0}, "+C -B +d", "-B +d +C"},
      {"imposter load at the front", {0, 0, 0, 0}, {0, 0, 0, 0}, "+C +d", "+d +C"},
      {"imposter unload after the last imposter unload", {0, 17, 0, 0}, {0, 3, 3, 0}, "+D -b -B -c",
       "-B -b -c +D"},
      {"imposter unload after a chunk unload", {0, 17, 0, 0}, {0, 0, 3, 0}, "+D -B -c", "-B -c +D"},
      {"imposter unload at the front", {0, 0, 0, 0}, {0, 0, 3, 0}, "+D -c", "-c +D"},
  };
  for (const Case& c : cases) {
    World world;
    for (int i = 0; i < 4; ++i) {
      world.chunks[i]->m_iLast = c.aiLast[i];
      world.chunks[i]->m_iLastImposter = c.aiLastImposter[i];
    }
    Queue queue;
    world.Push(queue, c.pScript);
    EXPECT_EQ(Text(queue), c.pQueue) << c.pName;
  }
}

TEST(LevelLoadQueueTest, TheLastQueuedStateFollowsTheQueueAndFlipsBackOnClear) {
  World world;
  Queue queue;
  world.Push(queue, "+B +b +C");
  EXPECT_EQ(world.Get('B')->m_iLast, 17);
  EXPECT_EQ(world.Get('B')->m_iLastImposter, 3);
  // A cancelled pair leaves the state as it was before the first.
  world.Push(queue, "-C");
  EXPECT_EQ(world.Get('C')->m_iLast, 0);
  EXPECT_EQ(Text(queue), "+b +B");
  world.Get('D')->m_iLast = 17;
  world.Push(queue, "-D");
  LoadQueue::Clear(queue);
  EXPECT_EQ(Text(queue), "");
  EXPECT_EQ(world.Get('B')->m_iLast, 0);
  EXPECT_EQ(world.Get('B')->m_iLastImposter, 0);
  EXPECT_EQ(world.Get('D')->m_iLast, 17);
}

TEST(LevelLoadQueueTest, AnUnknownActionWaitsAtTheBackWithoutChangingAnyState) {
  World world;
  Queue queue;
  world.Push(queue, "+B");
  LoadQueue::Push(queue, Command(Command::Action(7), Command::E_TYPE_LEVEL_CHUNK, world.Get('C')));
  world.Push(queue, "+D");
  EXPECT_EQ(Text(queue), "+B ?C +D");
  EXPECT_EQ(world.Get('C')->m_iLast, 0);
}

TEST(LevelLoadQueueTest, SortPutsUnloadsFirstFarthestFirstThenLoadsNearestFirst) {
  // Tiles of 100 x 100 along x; the main chunk is a point at the origin.
  Core::StrongPtr<QueueChunk> main = new QueueChunk('A', false, {0, 0, 0});
  Core::StrongPtr<QueueChunk> near = new QueueChunk('B', true, {100, 0, 0});
  Core::StrongPtr<QueueChunk> mid = new QueueChunk('C', true, {300, 0, 0});
  Core::StrongPtr<QueueChunk> far = new QueueChunk('D', true, {600, 0, 0});
  const auto make = [](bool load, bool imposter, QueueChunk* chunk) {
    return Command(load ? Command::E_ACTION_LOAD : Command::E_ACTION_UNLOAD,
                   imposter ? Command::E_TYPE_IMPOSTER : Command::E_TYPE_LEVEL_CHUNK, chunk);
  };
  Queue queue;
  queue.push_back(make(true, false, far.Get()));
  queue.push_back(make(true, false, near.Get()));
  queue.push_back(make(false, true, mid.Get()));
  queue.push_back(make(true, true, far.Get()));
  queue.push_back(make(false, false, near.Get()));
  queue.push_back(make(false, false, far.Get()));
  queue.push_back(make(true, true, mid.Get()));
  queue.push_back(make(true, false, main.Get()));
  // The reference stands inside tile B: its distance is 0; z is ignored.
  LoadQueue::Sort(queue, Math::Vector3{150, 50, 999}, Math::Vector3{100, 100, 0});
  EXPECT_EQ(Text(queue), "-D -B -c +c +d +B +A +D");
}

TEST(LevelLoadQueueTest, ACommandIsMainOnlyForTheChunkItself) {
  Core::StrongPtr<QueueChunk> main = new QueueChunk('A', false);
  Command chunk(Command::E_ACTION_LOAD, Command::E_TYPE_LEVEL_CHUNK, main.Get());
  Command imposter(Command::E_ACTION_LOAD, Command::E_TYPE_IMPOSTER, main.Get());
  EXPECT_TRUE(chunk.IsMainLevelChunk());
  EXPECT_FALSE(imposter.IsMainLevelChunk());
  EXPECT_TRUE(chunk.IsValid());
  chunk.Clear();
  EXPECT_FALSE(chunk.IsValid());
  EXPECT_FALSE(chunk.IsMainLevelChunk());
  EXPECT_EQ(chunk.GetAction(), Command::E_ACTION_LOAD);
}
