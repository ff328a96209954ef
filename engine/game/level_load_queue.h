// The level loader's command queue: what a load or unload request does to the
// queue before any work starts.
//
// Every chunk records the state it will reach once all its queued commands
// have run (its last queued state, and the same for its imposter). A request
// that would not change it is ignored; a request that undoes a queued one
// cancels it instead of queueing both; unloads go before loads so memory is
// freed before more is asked for, and imposters load before their tiles. The
// rules are written once here over any command type that exposes the chunk
// accessors, so the level loader and its tests share them.
//
// Main thread only.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/intrusive.h"
#include "engine/math/vector.h"

namespace Arvenne::Game {

// The chunk states and imposter states that the queue rules name.
constexpr int32_t c_iChunkStateUnloaded = 0;
constexpr int32_t c_iChunkStateReady = 17;
constexpr int32_t c_iImposterStateNone = 0;
constexpr int32_t c_iImposterStateLoaded = 3;

// One request of the level loader: load or unload a chunk, or its imposter.
template <class Chunk>
class BasicLoadCommand {
 public:
  enum Action : int32_t { E_ACTION_LOAD = 0, E_ACTION_UNLOAD = 1 };
  enum Type : int32_t { E_TYPE_LEVEL_CHUNK = 0, E_TYPE_IMPOSTER = 1 };

  BasicLoadCommand() = default;
  BasicLoadCommand(Action action, Type type, Chunk* chunk) : m_eAction(action), m_eType(type), m_pLevelChunk(chunk) {}

  Action GetAction() const { return m_eAction; }
  Type GetType() const { return m_eType; }
  Chunk* GetLevelChunk() const { return m_pLevelChunk.Get(); }
  bool IsValid() const { return m_pLevelChunk.Get() != nullptr; }
  uint32_t GetAsyncLoaderFlags() const { return m_uiAsyncLoaderFlags; }
  void SetAsyncLoaderFlags(uint32_t flags) { m_uiAsyncLoaderFlags = flags; }
  // Drops the chunk: the command no longer counts as work.
  void Clear() { m_pLevelChunk = nullptr; }
  bool IsMainLevelChunk() const {
    return m_eType != E_TYPE_IMPOSTER && m_pLevelChunk.Get() != nullptr && m_pLevelChunk->IsMain();
  }
  bool IsLoad() const { return m_eAction == E_ACTION_LOAD; }
  bool IsImposter() const { return m_eType == E_TYPE_IMPOSTER; }

 private:
  Action m_eAction = E_ACTION_LOAD;
  Type m_eType = E_TYPE_LEVEL_CHUNK;
  Core::StrongPtr<Chunk> m_pLevelChunk;
  uint32_t m_uiAsyncLoaderFlags = 0;
};

namespace LoadQueue {

// Writes a state through the chunk's own state type.
template <class Chunk>
void SetLastQueueState(Chunk* chunk, int32_t state) {
  chunk->SetLastQueueState(decltype(chunk->GetLastQueueState())(state));
}
template <class Chunk>
void SetLastQueueImposterState(Chunk* chunk, int32_t state) {
  chunk->SetLastQueueImposterState(decltype(chunk->GetLastQueueImposterState())(state));
}

// Queues the command by the rules above. `Chunk` answers
// GetLastQueueState/SetLastQueueState and the imposter pair.
template <class Chunk>
void Push(Array<BasicLoadCommand<Chunk>>& queue, const BasicLoadCommand<Chunk>& command) {
  using Command = BasicLoadCommand<Chunk>;
  Chunk* chunk = command.GetLevelChunk();
  if (chunk == nullptr) return;
  const bool load = command.IsLoad();
  const bool imposter = command.IsImposter();
  // An action the loader does not know changes no state: it waits at the
  // back and is dropped when its turn comes.
  if (command.GetAction() != Command::E_ACTION_LOAD && command.GetAction() != Command::E_ACTION_UNLOAD) {
    queue.push_back(command);
    return;
  }
  if (imposter) {
    if (chunk->GetLastQueueImposterState() == (load ? c_iImposterStateLoaded : c_iImposterStateNone)) return;
  } else if (chunk->GetLastQueueState() == (load ? c_iChunkStateReady : c_iChunkStateUnloaded)) {
    return;
  }

  int opposite = -1;
  int lastUnloadChunk = -1, lastUnloadImposter = -1, lastLoadImposter = -1;
  for (int i = 0; i < queue.size(); ++i) {
    const Command& queued = queue[i];
    if (queued.IsImposter()) {
      (queued.IsLoad() ? lastLoadImposter : lastUnloadImposter) = i;
    } else if (!queued.IsLoad()) {
      lastUnloadChunk = i;
    }
    if (queued.GetLevelChunk() == chunk && queued.GetType() == command.GetType() &&
        queued.GetAction() != command.GetAction()) {
      opposite = i;
      break;
    }
  }

  if (imposter)
    SetLastQueueImposterState(chunk, load ? c_iImposterStateLoaded : c_iImposterStateNone);
  else
    SetLastQueueState(chunk, load ? c_iChunkStateReady : c_iChunkStateUnloaded);

  if (opposite >= 0) {
    queue.RemoveAt(opposite);
    return;
  }
  // The position after which the command goes; -1 puts it at the front.
  int after;
  if (!imposter && load) {
    after = queue.size() - 1;
  } else if (!imposter) {
    after = lastUnloadChunk;
  } else if (load) {
    after = lastLoadImposter >= 0 ? lastLoadImposter : lastUnloadImposter >= 0 ? lastUnloadImposter : lastUnloadChunk;
  } else {
    after = lastUnloadImposter >= 0 ? lastUnloadImposter : lastUnloadChunk;
  }
  queue.insert(queue.begin() + (after + 1), command);
}

// Empties the queue; each chunk's last queued state flips back to what it was
// before its command (a queue holds at most one pending change per chunk and
// type once cancellation has run).
template <class Chunk>
void Clear(Array<BasicLoadCommand<Chunk>>& queue) {
  for (const BasicLoadCommand<Chunk>& command : queue) {
    Chunk* chunk = command.GetLevelChunk();
    if (chunk == nullptr) continue;
    if (command.IsImposter())
      SetLastQueueImposterState(chunk, chunk->GetLastQueueImposterState() == c_iImposterStateLoaded
                                           ? c_iImposterStateNone
                                           : c_iImposterStateLoaded);
    else
      SetLastQueueState(chunk, chunk->GetLastQueueState() == c_iChunkStateReady ? c_iChunkStateUnloaded
                                                                                 : c_iChunkStateReady);
  }
  queue.clear();
}

// Distance from the point to the nearest point of the box [low, low + size]
// (a size of zero makes it a point).
inline float DistanceToBox(const Math::Vector3& point, const Math::Vector3& low, const Math::Vector3& size) {
  const auto axis = [](float p, float lo, float extent) {
    const float hi = lo + extent;
    return p < lo ? lo - p : p > hi ? p - hi : 0.0f;
  };
  const float dx = axis(point.x, low.x, size.x);
  const float dy = axis(point.y, low.y, size.y);
  const float dz = axis(point.z, low.z, size.z);
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Unloads first (chunks before imposters, farthest first), then loads
// (imposters before chunks, nearest first); the distance of a tile is to its
// square, of any other chunk to its corner. Equal commands keep their order.
template <class Chunk>
void Sort(Array<BasicLoadCommand<Chunk>>& queue, const Math::Vector3& reference, const Math::Vector3& tileSize) {
  using Command = BasicLoadCommand<Chunk>;
  struct Keyed {
    int iRank;
    float fKey;
    Command oCommand;
  };
  const Math::Vector3 point{reference.x, reference.y, 0.0f};
  Array<Keyed> keyed;
  keyed.reserve(queue.size());
  for (const Command& command : queue) {
    const Chunk* chunk = command.GetLevelChunk();
    float distance = 0.0f;
    if (chunk != nullptr) {
      const Math::Vector3 size = chunk->IsTile() ? Math::Vector3{tileSize.x, tileSize.y, 0.0f}
                                                 : Math::Vector3{0.0f, 0.0f, 0.0f};
      distance = DistanceToBox(point, chunk->GetBottomLeft(), size);
    }
    int rank;
    if (!command.IsLoad())
      rank = command.IsImposter() ? 1 : 0;
    else
      rank = command.IsImposter() ? 2 : 3;
    keyed.push_back(Keyed{rank, command.IsLoad() ? distance : -distance, command});
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (a.iRank != b.iRank) return a.iRank < b.iRank;
    return a.fKey < b.fKey;
  });
  for (int i = 0; i < queue.size(); ++i) queue[i] = keyed[i].oCommand;
}

}  // namespace LoadQueue
}  // namespace Arvenne::Game
