// The game manager that loads and unloads the current level's internal chunks
// (a stage's scenery, the headquarters' exterior...) on request and tells the
// caller when a set of them is ready.
//
// Chunks it loaded are kept in three numbered groups whose meaning belongs to
// the callers (the race asks for a stage in groups 1 and 2, free roaming for
// 0 to 2, the career for its own list in 0 and the headquarters in 1). The
// level manager does the loading; this object only pushes internal-chunk
// commands and watches the chunks' states from its per-frame hook.
//
// Requests do not act at once: each is packed into a callback that runs
// immediately while the loading screen shows or no UX manager exists, and
// otherwise goes through the UX manager's deferred requests, so that a screen
// transition starts before anything unloads. Completions hang on the pending
// load that carries their chunks and run once it is ready; when the last
// pending load has completed the UX manager is told to finish its loading
// transition, unless the last request asked to hold it.
//
// When a load completes, the local matrix of each movable actor of its chunks
// is recorded, so that a stage restart can put them back (RestartActors) and
// a stop can halt them (StopActors).
//
// Main thread only.
#pragma once

#include <map>

#include "engine/core/array.h"
#include "engine/core/callback.h"
#include "engine/core/intrusive.h"
#include "engine/core/string.h"
#include "engine/game/base_object.h"
#include "engine/game/level_chunk.h"
#include "engine/math/matrix.h"

namespace Arvenne::GameServices {
class Actor;
}

class HylChunkLoader : public Arvenne::Game::BaseObject {
 public:
  using CompletionPtr = Arvenne::Core::StrongPtr<Arvenne::CallbackBase>;
  using NameList = Arvenne::Array<Arvenne::String>;

  static constexpr int c_iGroupCount = 3;

  // A movable actor of a loaded chunk and its local matrix when recorded.
  struct ActorTransform {
    Arvenne::GameServices::Actor* m_pActor = nullptr;  // not owned
    Arvenne::Math::Matrix34 m_oLocalMatrix;
  };

  // One chunk, requested or loaded.
  struct ChunkRecord {
    Arvenne::Array<ActorTransform> m_oActorTransforms;
    int m_iGroup = c_iGroupCount;
    // The chunk's virtual path exactly as requested.
    Arvenne::String m_sName;
    // Null until its load starts.
    Arvenne::Core::StrongPtr<Arvenne::Game::LevelChunk> m_xChunk;
  };

  // Chunks loading together, and what runs once all of them are ready.
  struct PendingLoad {
    Arvenne::Array<ChunkRecord> m_oChunks;
    Arvenne::Array<CompletionPtr> m_oCompletions;
    // Its chunks went to the loaded lists already: a load whose completion
    // failed stays queued, but is recorded only once.
    bool m_bRecorded = false;
  };

  // Names by group (iterated in ascending group order), and per group
  // whether the group's other loaded chunks go.
  struct ChunkMap {
    std::map<int, NameList> m_oNames;
    bool m_bUnloadOthers[c_iGroupCount] = {false, false, false};

    void Add(const Arvenne::String& name, int group, bool unloadOthers);
    void Add(const NameList& names, int group, bool unloadOthers);
  };

  // The instance between Create and Destroy.
  static inline HylChunkLoader* s_pInstance = nullptr;

  HylChunkLoader() = default;
  ~HylChunkLoader() override;
  HylChunkLoader(const HylChunkLoader&) = delete;
  HylChunkLoader& operator=(const HylChunkLoader&) = delete;

  uint32_t SizeOf() const override { return sizeof(HylChunkLoader); }
  int Create(Arvenne::Game::BaseObject* parent, const Desc* desc) override;
  int Destroy() override;
  // Completes the pending loads whose chunks are ready: records them, runs
  // their completions, and prunes the loaded lists of chunks that began to
  // unload. 0 or the first failing completion's result.
  int OnManage(Arvenne::Game::GameContext* context) override;

  // ---- requests ----------------------------------------------------------------
  // Either completion may be null. Unload-others unloads the group's loaded
  // chunks that the request does not name; hold keeps the loading transition
  // open after the request's loads are done.
  void RequestChunk(Arvenne::String name, int group, CompletionPtr completion, bool unloadOthers,
                    bool holdTransition);
  // The list is copied when the request is made.
  void RequestChunkList(const NameList* names, int group, CompletionPtr completion, bool unloadOthers,
                        bool holdTransition);
  void RequestChunks(ChunkMap chunks, CompletionPtr first, CompletionPtr second, bool holdTransition);

  // The handlers the requests run (when the request executes).
  void OnRequestChunk(const Arvenne::String& name, int group, const CompletionPtr& completion, bool unloadOthers,
                      bool holdTransition);
  void OnRequestChunkList(const NameList& names, int group, const CompletionPtr& completion, bool unloadOthers,
                          bool holdTransition);
  void OnRequestChunks(const ChunkMap& chunks, const CompletionPtr& first, const CompletionPtr& second,
                       bool holdTransition);

  // ---- state -----------------------------------------------------------------------
  bool IsBusy() const { return !m_oPendingLoads.empty(); }
  bool HasLoadedChunks(int group) const;
  bool IsGroupPending(int group) const;
  // Whether the current level's loader has an internal-chunk unload queued.
  static bool HasPendingUnload();
  const Arvenne::Array<ChunkRecord>& GetLoadedChunks(int group) const;
  const Arvenne::Array<PendingLoad>& GetPendingLoads() const { return m_oPendingLoads; }
  bool IsHoldingTransition() const { return m_bHoldTransition; }

  // ---- actors and groups -----------------------------------------------------------
  // Puts every recorded actor back to its recorded local matrix and starts
  // it; the first failing start's result, else 0.
  int RestartActors();
  // Stops every recorded actor; the first failing stop's result, else 0.
  int StopActors();
  // Unloads every loaded chunk of the group.
  void UnloadGroup(int group);

  // Appends the movable actors of the tree under `actor` (frozen subtrees
  // left out) with their local matrices.
  static void CollectMovableActors(Arvenne::GameServices::Actor* actor, Arvenne::Array<ActorTransform>& out);
  // Whether an actor (not frozen) is one a restart puts back.
  static bool IsMovableActor(const Arvenne::GameServices::Actor& actor);

 private:
  static bool IsValidGroup(int group) { return group >= 0 && group < c_iGroupCount; }
  void SubmitRequest(const CompletionPtr& request);
  bool IsChunkLoaded(const Arvenne::String& name, int group) const;
  bool IsChunkPending(const Arvenne::String& name) const;
  void AttachCompletion(const NameList& names, const CompletionPtr& completion);
  void UnloadChunks(const NameList& names);
  void EnqueueLoad(const PendingLoad& load);
  void FinishTransitionIfIdle(bool hold);
  static void FinishTransition();
  // Runs the completion's callback when it is set (the result is the
  // callback's).
  static int Invoke(const CompletionPtr& completion);
  void ReleaseAll();

  Arvenne::Array<ChunkRecord> m_oLoadedChunks[c_iGroupCount];
  Arvenne::Array<PendingLoad> m_oPendingLoads;
  bool m_bHoldTransition = false;
};
