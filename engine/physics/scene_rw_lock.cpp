#include "engine/physics/scene_rw_lock.h"

#include "engine/core/array.h"
#include "engine/core/log.h"

namespace Arvenne::Physics {

// What one thread holds of one lock: its shared reads, and the reads it took
// while it was the writer (which count only for itself).
struct SceneReadWriteLock::ThreadState {
  const SceneReadWriteLock* pLock = nullptr;
  int iReads = 0;
  int iNestedReads = 0;
};

namespace {

// The first states of a thread live in its static thread storage: taking a
// lock never allocates, not even the first time a worker thread steps a scene.
// A thread that keeps more locks than that spills into a list of its own.
constexpr int c_iInlineStates = 8;
thread_local SceneReadWriteLock::ThreadState t_aInlineStates[c_iInlineStates];
thread_local Array<SceneReadWriteLock::ThreadState*, 0, Memory::OT_PhysicsLib>* t_pStates = nullptr;

struct StateListOwner {
  ~StateListOwner() {
    if (t_pStates == nullptr) return;
    for (auto* state : *t_pStates) delete state;
    delete t_pStates;
    t_pStates = nullptr;
  }
};
thread_local StateListOwner t_xStateListOwner;

bool IsFree(const SceneReadWriteLock::ThreadState& state) { return state.iReads == 0 && state.iNestedReads == 0; }

}  // namespace

SceneReadWriteLock::ThreadState& SceneReadWriteLock::Local() const {
  ThreadState* freeState = nullptr;
  for (ThreadState& state : t_aInlineStates) {
    if (state.pLock == this) return state;
    if (freeState == nullptr && (state.pLock == nullptr || IsFree(state))) freeState = &state;
  }
  if (t_pStates != nullptr) {
    for (ThreadState* state : *t_pStates) {
      if (state->pLock == this) return *state;
      if (freeState == nullptr && IsFree(*state)) freeState = state;
    }
  }
  if (freeState == nullptr) {
    (void)&t_xStateListOwner;
    if (t_pStates == nullptr) t_pStates = QV_NEW(Memory::OT_PhysicsLib) Array<ThreadState*, 0, Memory::OT_PhysicsLib>();
    freeState = QV_NEW(Memory::OT_PhysicsLib) ThreadState();
    t_pStates->push_back(freeState);
  }
  freeState->pLock = this;
  return *freeState;
}

void SceneReadWriteLock::LockWrite() {
  ThreadState& local = Local();
  const std::thread::id self = std::this_thread::get_id();
  std::unique_lock<std::mutex> guard(m_xMutex);
  if (m_iWriteDepth > 0 && m_xWriter == self) {
    ++m_iWriteDepth;
    return;
  }
  const int ownReads = local.iReads;
  if (ownReads > 0) {
    QV_LOG_ERROR(Core::LOG_PHYSIC, "Arvenne::Physics::SceneReadWriteLock::LockWrite",
                 "A thread holding the physics scene's read lock asks for its write lock");
  }
  ++m_iWritersWaiting;
  m_xChanged.wait(guard, [&] { return m_iWriteDepth == 0 && !m_bHeldByStep && m_iReaders == ownReads; });
  --m_iWritersWaiting;
  m_xWriter = self;
  m_iWriteDepth = 1;
}

void SceneReadWriteLock::UnlockWrite() {
  ThreadState& local = Local();
  std::unique_lock<std::mutex> guard(m_xMutex);
  if (m_iWriteDepth == 0 || m_xWriter != std::this_thread::get_id()) {
    QV_LOG_ERROR(Core::LOG_PHYSIC, "Arvenne::Physics::SceneReadWriteLock::UnlockWrite",
                 "The physics scene's write lock is released by a thread that does not hold it");
    return;
  }
  if (--m_iWriteDepth > 0) return;
  m_xWriter = std::thread::id();
  // Reads taken while writing outlive the write: they become shared reads.
  m_iReaders += local.iNestedReads;
  local.iReads += local.iNestedReads;
  local.iNestedReads = 0;
  guard.unlock();
  m_xChanged.notify_all();
}

void SceneReadWriteLock::LockRead() {
  ThreadState& local = Local();
  const std::thread::id self = std::this_thread::get_id();
  std::unique_lock<std::mutex> guard(m_xMutex);
  if (m_iWriteDepth > 0 && m_xWriter == self) {
    ++local.iNestedReads;
    return;
  }
  m_xChanged.wait(guard, [&] {
    return m_iWriteDepth == 0 && !m_bHeldByStep && (m_iWritersWaiting == 0 || local.iReads > 0);
  });
  ++m_iReaders;
  ++local.iReads;
}

void SceneReadWriteLock::UnlockRead() {
  ThreadState& local = Local();
  std::unique_lock<std::mutex> guard(m_xMutex);
  if (local.iNestedReads > 0) {
    --local.iNestedReads;
    return;
  }
  if (local.iReads == 0) {
    QV_LOG_ERROR(Core::LOG_PHYSIC, "Arvenne::Physics::SceneReadWriteLock::UnlockRead",
                 "The physics scene's read lock is released by a thread that does not hold it");
    return;
  }
  --local.iReads;
  --m_iReaders;
  guard.unlock();
  m_xChanged.notify_all();
}

int SceneReadWriteLock::GetWriteDepth() const {
  std::lock_guard<std::mutex> guard(m_xMutex);
  return m_xWriter == std::this_thread::get_id() ? m_iWriteDepth : 0;
}

bool SceneReadWriteLock::IsWriter() const { return GetWriteDepth() > 0; }

int SceneReadWriteLock::GetReaderCount() const {
  std::lock_guard<std::mutex> guard(m_xMutex);
  return m_iReaders;
}

void SceneReadWriteLock::HandOverToStep() {
  std::lock_guard<std::mutex> guard(m_xMutex);
  if (m_iWriteDepth != 1 || m_xWriter != std::this_thread::get_id()) {
    QV_LOG_ERROR(Core::LOG_PHYSIC, "Arvenne::Physics::SceneReadWriteLock::HandOverToStep",
                 "Only a single write hold can pass to a simulation step");
    return;
  }
  m_xWriter = std::thread::id();
  m_iWriteDepth = 0;
  m_bHeldByStep = true;
}

void SceneReadWriteLock::AdoptStep() {
  std::lock_guard<std::mutex> guard(m_xMutex);
  if (!m_bHeldByStep) return;
  m_bHeldByStep = false;
  m_xWriter = std::this_thread::get_id();
  m_iWriteDepth = 1;
}

}  // namespace Arvenne::Physics
