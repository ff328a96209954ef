#include "game/level/hyl_chunk_loader.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/filesystem/path.h"
#include "engine/game/async_loader.h"
#include "engine/game/level_loader.h"
#include "engine/game/level_manager.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/physics/rigid_body.h"
#include "engine/memory/memory.h"
#include "game/ui/hyl_ux_requests.h"
#include "racing/vehicle/vehicle.h"

namespace {

using Arvenne::c_iResultOk;
using Arvenne::String;
using Arvenne::Game::LevelChunk;
using Arvenne::GameServices::Actor;
using Arvenne::GameServices::LevelManager;
namespace Core = Arvenne::Core;

constexpr const char* c_szFunction = "HylChunkLoader";

bool Contains(const HylChunkLoader::NameList& names, const String& name) {
  for (const String& entry : names)
    if (entry == name) return true;
  return false;
}

// The three kinds of request: each keeps its own copy of the arguments and
// runs its handler when invoked. A deferred request may outlive the loader
// (the UX manager holds it): it then does nothing.
class ChunkRequest : public Arvenne::CallbackBase {
 public:
  ChunkRequest(HylChunkLoader* loader, String name, int group, HylChunkLoader::CompletionPtr completion,
               bool unloadOthers, bool hold)
      : m_xLoader(loader),
        m_sName(std::move(name)),
        m_iGroup(group),
        m_xCompletion(std::move(completion)),
        m_bUnloadOthers(unloadOthers),
        m_bHold(hold) {}
  int Call() override {
    if (HylChunkLoader* loader = m_xLoader.Get())
      loader->OnRequestChunk(m_sName, m_iGroup, m_xCompletion, m_bUnloadOthers, m_bHold);
    return c_iResultOk;
  }

 private:
  Core::WeakPtr<HylChunkLoader> m_xLoader;
  String m_sName;
  int m_iGroup;
  HylChunkLoader::CompletionPtr m_xCompletion;
  bool m_bUnloadOthers;
  bool m_bHold;
};

class ChunkListRequest : public Arvenne::CallbackBase {
 public:
  ChunkListRequest(HylChunkLoader* loader, const HylChunkLoader::NameList& names, int group,
                   HylChunkLoader::CompletionPtr completion, bool unloadOthers, bool hold)
      : m_xLoader(loader),
        m_oNames(names),
        m_iGroup(group),
        m_xCompletion(std::move(completion)),
        m_bUnloadOthers(unloadOthers),
        m_bHold(hold) {}
  int Call() override {
    if (HylChunkLoader* loader = m_xLoader.Get())
      loader->OnRequestChunkList(m_oNames, m_iGroup, m_xCompletion, m_bUnloadOthers, m_bHold);
    return c_iResultOk;
  }

 private:
  Core::WeakPtr<HylChunkLoader> m_xLoader;
  // A copy: the caller's list may change or go before a deferred request
  // runs.
  HylChunkLoader::NameList m_oNames;
  int m_iGroup;
  HylChunkLoader::CompletionPtr m_xCompletion;
  bool m_bUnloadOthers;
  bool m_bHold;
};

class ChunkMapRequest : public Arvenne::CallbackBase {
 public:
  ChunkMapRequest(HylChunkLoader* loader, HylChunkLoader::ChunkMap chunks, HylChunkLoader::CompletionPtr first,
                  HylChunkLoader::CompletionPtr second, bool hold)
      : m_xLoader(loader),
        m_oChunks(std::move(chunks)),
        m_xFirst(std::move(first)),
        m_xSecond(std::move(second)),
        m_bHold(hold) {}
  int Call() override {
    if (HylChunkLoader* loader = m_xLoader.Get()) loader->OnRequestChunks(m_oChunks, m_xFirst, m_xSecond, m_bHold);
    return c_iResultOk;
  }

 private:
  Core::WeakPtr<HylChunkLoader> m_xLoader;
  HylChunkLoader::ChunkMap m_oChunks;
  HylChunkLoader::CompletionPtr m_xFirst;
  HylChunkLoader::CompletionPtr m_xSecond;
  bool m_bHold;
};

// Whether the game's loading screen is up (requests then run at once: no
// transition is there to wait for). The game has no loading screen of its
// own yet, so none is ever showing.
bool IsLoadingScreenShowing() { return false; }

}  // namespace

// ---- ChunkMap --------------------------------------------------------------------

void HylChunkLoader::ChunkMap::Add(const String& name, int group, bool unloadOthers) {
  m_oNames[group].push_back(name);
  if (unloadOthers && IsValidGroup(group)) m_bUnloadOthers[group] = true;
}

void HylChunkLoader::ChunkMap::Add(const NameList& names, int group, bool unloadOthers) {
  NameList& list = m_oNames[group];
  for (const String& name : names) list.push_back(name);
  if (unloadOthers && IsValidGroup(group)) m_bUnloadOthers[group] = true;
}

// ---- life ------------------------------------------------------------------------

HylChunkLoader::~HylChunkLoader() {
  HylChunkLoader::Destroy();
  ReleaseAll();
}

int HylChunkLoader::Create(Arvenne::Game::BaseObject* parent, const Desc* desc) {
  const int result = BaseObject::Create(parent, desc);
  if (result == c_iResultOk) s_pInstance = this;
  return result;
}

int HylChunkLoader::Destroy() {
  const int result = BaseObject::Destroy();
  if (result == c_iResultOk && s_pInstance == this) s_pInstance = nullptr;
  return result;
}

void HylChunkLoader::ReleaseAll() {
  m_oPendingLoads.Free();
  for (Arvenne::Array<ChunkRecord>& list : m_oLoadedChunks) list.Free();
}

// ---- requests ----------------------------------------------------------------------

void HylChunkLoader::SubmitRequest(const CompletionPtr& request) {
  m_bHoldTransition = false;
  HylUxRequests* ux = HylUxRequests::GetInstance();
  if (IsLoadingScreenShowing() || ux == nullptr) {
    request->Call();
    return;
  }
  ux->AddDeferredRequest(request);
}

void HylChunkLoader::RequestChunk(String name, int group, CompletionPtr completion, bool unloadOthers,
                                  bool holdTransition) {
  if (!IsValidGroup(group)) {
    QV_LOG_ERROR(Core::LOG_GAME, c_szFunction, "Chunk %s requested in group %d: there are groups 0 to 2 only",
                 name.c_str(), group);
    return;
  }
  SubmitRequest(CompletionPtr(QV_NEW(Arvenne::Memory::OT_GameProject) ChunkRequest(
      this, std::move(name), group, std::move(completion), unloadOthers, holdTransition)));
}

void HylChunkLoader::RequestChunkList(const NameList* names, int group, CompletionPtr completion, bool unloadOthers,
                                      bool holdTransition) {
  if (!IsValidGroup(group)) {
    QV_LOG_ERROR(Core::LOG_GAME, c_szFunction, "Chunk list requested in group %d: there are groups 0 to 2 only",
                 group);
    return;
  }
  const NameList none;
  SubmitRequest(CompletionPtr(QV_NEW(Arvenne::Memory::OT_GameProject) ChunkListRequest(
      this, names != nullptr ? *names : none, group, std::move(completion), unloadOthers, holdTransition)));
}

void HylChunkLoader::RequestChunks(ChunkMap chunks, CompletionPtr first, CompletionPtr second, bool holdTransition) {
  for (auto it = chunks.m_oNames.begin(); it != chunks.m_oNames.end();) {
    if (IsValidGroup(it->first)) {
      ++it;
      continue;
    }
    QV_LOG_ERROR(Core::LOG_GAME, c_szFunction, "Chunks requested in group %d: there are groups 0 to 2 only; left out",
                 it->first);
    it = chunks.m_oNames.erase(it);
  }
  SubmitRequest(CompletionPtr(QV_NEW(Arvenne::Memory::OT_GameProject) ChunkMapRequest(
      this, std::move(chunks), std::move(first), std::move(second), holdTransition)));
}

// ---- shared steps ----------------------------------------------------------------------

bool HylChunkLoader::IsChunkLoaded(const String& name, int group) const {
  if (!IsValidGroup(group)) return false;
  for (const ChunkRecord& record : m_oLoadedChunks[group])
    if (record.m_sName == name) return true;
  return false;
}

bool HylChunkLoader::IsChunkPending(const String& name) const {
  for (const PendingLoad& load : m_oPendingLoads)
    for (const ChunkRecord& record : load.m_oChunks)
      if (record.m_sName == name) return true;
  return false;
}

void HylChunkLoader::AttachCompletion(const NameList& names, const CompletionPtr& completion) {
  for (PendingLoad& load : m_oPendingLoads) {
    for (const ChunkRecord& record : load.m_oChunks) {
      if (!Contains(names, record.m_sName)) continue;
      load.m_oCompletions.push_back(completion);
      return;
    }
  }
}

void HylChunkLoader::UnloadChunks(const NameList& names) {
  for (const String& name : names) {
    LevelManager::UnloadInternalLevelChunk(Core::VirtualPath(name));
    for (Arvenne::Array<ChunkRecord>& list : m_oLoadedChunks) {
      for (int i = list.size() - 1; i >= 0; --i) {
        const LevelChunk* chunk = list[i].m_xChunk.Get();
        if (chunk != nullptr && chunk->GetPath() == name) list.RemoveAt(i);
      }
    }
  }
}

void HylChunkLoader::EnqueueLoad(const PendingLoad& load) {
  m_oPendingLoads.push_back(load);
  // The load's index, not a reference: nothing below adds to the queue, but
  // the level manager may call back into the game.
  const int index = m_oPendingLoads.size() - 1;
  Arvenne::Array<ChunkRecord>& records = m_oPendingLoads[index].m_oChunks;
  for (int i = 0; i < records.size();) {
    records[i].m_xChunk =
        LevelManager::LoadInternalLevelChunk(Core::VirtualPath(records[i].m_sName), Arvenne::Game::E_ASYNCLOADER_NONE);
    if (records[i].m_xChunk.IsNull())
      records.RemoveAt(i);
    else
      ++i;
  }
}

void HylChunkLoader::FinishTransitionIfIdle(bool hold) {
  if (m_oPendingLoads.empty() && !hold) FinishTransition();
}

void HylChunkLoader::FinishTransition() {
  if (HylUxRequests* ux = HylUxRequests::GetInstance()) ux->FinishTransition();
}

int HylChunkLoader::Invoke(const CompletionPtr& completion) {
  return completion.IsNull() ? c_iResultOk : completion->Call();
}

// ---- handlers ------------------------------------------------------------------------

void HylChunkLoader::OnRequestChunk(const String& name, int group, const CompletionPtr& completion, bool unloadOthers,
                                    bool holdTransition) {
  if (!IsValidGroup(group)) return;
  if (unloadOthers) {
    NameList others;
    for (const ChunkRecord& record : m_oLoadedChunks[group])
      if (record.m_sName != name) others.push_back(record.m_sName);
    UnloadChunks(others);
  }
  const bool pending = IsChunkPending(name);
  if (!IsChunkLoaded(name, group) && !pending) {
    PendingLoad load;
    ChunkRecord record;
    record.m_iGroup = group;
    record.m_sName = name;
    load.m_oChunks.push_back(record);
    if (!completion.IsNull()) load.m_oCompletions.push_back(completion);
    EnqueueLoad(load);
  } else if (!completion.IsNull()) {
    if (pending) {
      AttachCompletion(NameList{name}, completion);
    } else {
      FinishTransitionIfIdle(holdTransition);
      Invoke(completion);
    }
  }
  m_bHoldTransition = holdTransition;
}

void HylChunkLoader::OnRequestChunkList(const NameList& names, int group, const CompletionPtr& completion,
                                        bool unloadOthers, bool holdTransition) {
  if (!IsValidGroup(group)) return;
  if (names.empty()) {
    Invoke(completion);
    return;
  }
  if (unloadOthers) {
    NameList others;
    for (const ChunkRecord& record : m_oLoadedChunks[group])
      if (!Contains(names, record.m_sName)) others.push_back(record.m_sName);
    UnloadChunks(others);
  }
  PendingLoad load;
  NameList pendingNames;
  for (const String& name : names) {
    if (IsChunkLoaded(name, group)) continue;
    if (IsChunkPending(name)) {
      pendingNames.push_back(name);
      continue;
    }
    ChunkRecord record;
    record.m_iGroup = group;
    record.m_sName = name;
    load.m_oChunks.push_back(record);
  }
  if (!load.m_oChunks.empty()) {
    if (!completion.IsNull()) load.m_oCompletions.push_back(completion);
    EnqueueLoad(load);
  } else if (!completion.IsNull()) {
    if (!pendingNames.empty()) {
      AttachCompletion(pendingNames, completion);
    } else {
      FinishTransitionIfIdle(holdTransition);
      Invoke(completion);
    }
  }
  m_bHoldTransition = holdTransition;
}

void HylChunkLoader::OnRequestChunks(const ChunkMap& chunks, const CompletionPtr& first, const CompletionPtr& second,
                                     bool holdTransition) {
  if (chunks.m_oNames.empty()) {
    Invoke(first);
    Invoke(second);
    if (!first.IsNull() || !second.IsNull()) FinishTransitionIfIdle(holdTransition);
    return;
  }
  // Every name the map asks for, whatever its group.
  NameList wanted;
  for (const auto& [group, names] : chunks.m_oNames)
    for (const String& name : names) wanted.push_back(name);
  for (const auto& [group, names] : chunks.m_oNames) {
    if (!IsValidGroup(group) || !chunks.m_bUnloadOthers[group]) continue;
    NameList others;
    for (const ChunkRecord& record : m_oLoadedChunks[group])
      if (!Contains(wanted, record.m_sName) && !Contains(others, record.m_sName)) others.push_back(record.m_sName);
    // A chunk an earlier group's pass unloaded has left every list already.
    UnloadChunks(others);
  }
  PendingLoad load;
  NameList pendingNames;
  for (const auto& [group, names] : chunks.m_oNames) {
    if (!IsValidGroup(group)) continue;
    for (const String& name : names) {
      if (IsChunkLoaded(name, group)) continue;
      if (IsChunkPending(name)) {
        pendingNames.push_back(name);
        continue;
      }
      ChunkRecord record;
      record.m_iGroup = group;
      record.m_sName = name;
      load.m_oChunks.push_back(record);
    }
  }
  if (!load.m_oChunks.empty()) {
    if (!first.IsNull()) load.m_oCompletions.push_back(first);
    if (!second.IsNull()) load.m_oCompletions.push_back(second);
    EnqueueLoad(load);
  } else {
    bool invoked = false;
    for (const CompletionPtr* completion : {&first, &second}) {
      if (completion->IsNull()) continue;
      if (!pendingNames.empty()) {
        AttachCompletion(pendingNames, *completion);
      } else {
        Invoke(*completion);
        invoked = true;
      }
    }
    if (invoked) FinishTransitionIfIdle(holdTransition);
  }
  m_bHoldTransition = holdTransition;
}

// ---- per frame ---------------------------------------------------------------------------

int HylChunkLoader::OnManage(Arvenne::Game::GameContext* context) {
  if (const int result = BaseObject::OnManage(context); result != c_iResultOk) return result;
  for (int index = 0; index < m_oPendingLoads.size();) {
    PendingLoad& load = m_oPendingLoads[index];
    bool complete = true;
    if (!load.m_bRecorded) {
      for (const ChunkRecord& record : load.m_oChunks) {
        if (record.m_xChunk.IsNull() || record.m_xChunk->GetState() != LevelChunk::E_STATE_READY) {
          complete = false;
          break;
        }
      }
    }
    if (!complete) {
      ++index;
      continue;
    }
    if (!load.m_bRecorded) {
      for (const ChunkRecord& record : load.m_oChunks) {
        if (!IsValidGroup(record.m_iGroup)) continue;
        ChunkRecord copy = record;
        copy.m_oActorTransforms.clear();
        if (!copy.m_xChunk.IsNull()) CollectMovableActors(copy.m_xChunk->GetActor(), copy.m_oActorTransforms);
        m_oLoadedChunks[record.m_iGroup].push_back(copy);
      }
      load.m_bRecorded = true;
    }
    // One callback attached several times runs once, in the order it was
    // first attached. Each runs once: those that ran leave the load before
    // the next, so a failure leaves only the ones not run yet for the next
    // frame.
    Arvenne::Array<CompletionPtr> completions;
    for (const CompletionPtr& completion : load.m_oCompletions) {
      bool seen = false;
      for (const CompletionPtr& other : completions) seen = seen || other.Get() == completion.Get();
      if (!seen) completions.push_back(completion);
    }
    load.m_oCompletions = completions;
    while (!m_oPendingLoads[index].m_oCompletions.empty()) {
      const CompletionPtr completion = m_oPendingLoads[index].m_oCompletions[0];
      m_oPendingLoads[index].m_oCompletions.RemoveAt(0);
      if (const int result = Invoke(completion); result != c_iResultOk) {
        QV_LOG_ERROR(Core::LOG_GAME, c_szFunction, "A chunk load's completion failed : 0x%X", unsigned(result));
        return result;
      }
    }
    m_oPendingLoads.RemoveAt(index);
    if (m_oPendingLoads.empty() && !m_bHoldTransition) FinishTransition();
  }
  for (Arvenne::Array<ChunkRecord>& list : m_oLoadedChunks) {
    for (int i = list.size() - 1; i >= 0; --i) {
      const LevelChunk* chunk = list[i].m_xChunk.Get();
      if (chunk == nullptr || chunk->GetState() > LevelChunk::E_STATE_READY) list.RemoveAt(i);
    }
  }
  return c_iResultOk;
}

// ---- state -------------------------------------------------------------------------------

bool HylChunkLoader::HasLoadedChunks(int group) const {
  return IsValidGroup(group) && !m_oLoadedChunks[group].empty();
}

bool HylChunkLoader::IsGroupPending(int group) const {
  for (const PendingLoad& load : m_oPendingLoads)
    for (const ChunkRecord& record : load.m_oChunks)
      if (record.m_iGroup == group) return true;
  return false;
}

const Arvenne::Array<HylChunkLoader::ChunkRecord>& HylChunkLoader::GetLoadedChunks(int group) const {
  static const Arvenne::Array<ChunkRecord> s_oNone;
  return IsValidGroup(group) ? m_oLoadedChunks[group] : s_oNone;
}

bool HylChunkLoader::HasPendingUnload() {
  const LevelManager* manager = LevelManager::GetEngineInstance();
  if (manager == nullptr || manager->GetCurrentLevel() == nullptr) return false;
  const Arvenne::Game::LevelLoader* loader = manager->GetCurrentLevel()->GetLevelLoader();
  if (loader == nullptr) return false;
  using LoadCommand = Arvenne::Game::LevelLoader::LoadCommand;
  // A copy: the loader's threads do not touch the queue, but the walk should
  // not depend on that.
  const Arvenne::Array<LoadCommand> queue = loader->GetCommandQueue();
  for (const LoadCommand& command : queue)
    if (command.GetType() == LoadCommand::E_TYPE_LEVEL_CHUNK && command.GetAction() == LoadCommand::E_ACTION_UNLOAD)
      return true;
  return false;
}

// ---- actors and groups ---------------------------------------------------------------------

int HylChunkLoader::RestartActors() {
  int first = c_iResultOk;
  for (const Arvenne::Array<ChunkRecord>& list : m_oLoadedChunks) {
    for (const ChunkRecord& record : list) {
      for (const ActorTransform& transform : record.m_oActorTransforms) {
        if (transform.m_pActor == nullptr) continue;
        transform.m_pActor->SetLocalMatrix(transform.m_oLocalMatrix);
        const int result = transform.m_pActor->Start();
        if (first == c_iResultOk) first = result;
      }
    }
  }
  return first;
}

int HylChunkLoader::StopActors() {
  int first = c_iResultOk;
  for (const Arvenne::Array<ChunkRecord>& list : m_oLoadedChunks) {
    for (const ChunkRecord& record : list) {
      for (const ActorTransform& transform : record.m_oActorTransforms) {
        if (transform.m_pActor == nullptr) continue;
        const int result = transform.m_pActor->Stop();
        if (first == c_iResultOk) first = result;
      }
    }
  }
  return first;
}

void HylChunkLoader::UnloadGroup(int group) {
  if (!IsValidGroup(group)) return;
  Arvenne::Array<ChunkRecord>& list = m_oLoadedChunks[group];
  while (!list.empty()) {
    LevelManager::UnloadInternalLevelChunk(Core::VirtualPath(list[0].m_sName));
    list.RemoveAt(0);
  }
}

bool HylChunkLoader::IsMovableActor(const Actor& actor) {
  // A moving body, unless it is a car: cars are put back by the race.
  if (!actor.GetStatic() && actor.GetComponent<Arvenne::GameServices::RigidBody>() != nullptr &&
      actor.GetComponent<Arvenne::Racing::Tz5Vehicle>() == nullptr)
    return true;
  // Breakable bodies and cloths (beside rigid bodies above), spline spawners
  // without collision, animated race triggers and spline animators are
  // movable too; they join these tests when their components exist.
  return false;
}

void HylChunkLoader::CollectMovableActors(Actor* actor, Arvenne::Array<ActorTransform>& out) {
  if (actor == nullptr || actor->IsFrozen()) return;
  if (IsMovableActor(*actor)) out.push_back(ActorTransform{actor, actor->GetLocalMatrix()});
  for (Actor* child : actor->GetChildrenList()) CollectMovableActors(child, out);
}
