// The level loader: the queue, the per-frame dispatch and the load states.
// Unloading, imposters, the runtime batch and the level-building iteration
// have files of their own.
#include "engine/game/level_loader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/core/clock.h"
#include "engine/core/events/core_event_manager.h"
#include "engine/core/events/event.h"
#include "engine/core/hash.h"
#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/game/base_object.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "engine/game/level_manager.h"
#include "engine/game/level_serializer.h"
#include "engine/game/world.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/object_factory.h"
#include "engine/graphics/graph_node.h"
#include "engine/lua/lua_script.h"

namespace Arvenne::Game {

namespace {

// Most handler calls made between two readings of the clock.
constexpr int c_iMaxCallsPerClockRead = 16;
constexpr const char* c_szUpdateLevelLoad = "Arvenne::Game::LevelLoader::UpdateLevelLoad";
constexpr const char* c_szLoadQLM = "Arvenne::Game::LevelLoader::UpdateLoadQLM";

using GameServices::Actor;
using GameServices::Level;
using GameServices::LevelSerializer;
using GameServices::ObjectFactory;

// The live loaders, for the level files the dispatch thread delivers.
Core::Mutex g_oReceiverMutex;
Array<LevelLoader*> g_aLoaders;

const Core::EventDef* FindEvent(const char* name) { return Core::EventDef::GetByUid(Core::FNVHash(name, 0)); }

LevelChunk::State ChunkState(int32_t state) { return LevelChunk::State(state); }

// The text as a Lua string literal: quotes, backslashes and control
// characters escaped, so a path is only ever data.
String LuaQuoted(const char* text) {
  String out("\"");
  for (const char* p = text; *p != '\0'; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20 || c == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof(escape), "\\%03u", unsigned(c));
      out += escape;
    } else {
      out += char(c);
    }
  }
  out += '"';
  return out;
}

}  // namespace

// ---- construction ------------------------------------------------------------------

LevelLoader::LevelLoader(Level* level) : m_pLevel(level) {
  m_xLevelSerializer = QV_NEW(Memory::OT_GameProject) LevelSerializer(ObjectFactory::GetInstance());
  m_afStateWeights[2] = 0.55f;
  m_afStateWeights[7] = 0.01f;
  m_afStateWeights[8] = 0.04f;
  m_afStateWeights[9] = 0.05f;
  m_afStateWeights[10] = 0.15f;
  m_afStateWeights[13] = 0.1f;
  m_afStateWeights[20] = 0.1f;
  m_oDeliveryMutex.Create();
  g_oReceiverMutex.Create();
  Core::Lock lock(g_oReceiverMutex);
  g_aLoaders.push_back(this);
  AsyncLoader::SetLevelReceiver(&LevelLoader::ReceiveLevelFile);
}

LevelLoader::~LevelLoader() {
  {
    Core::Lock lock(g_oReceiverMutex);
    for (int i = 0; i < g_aLoaders.size(); ++i)
      if (g_aLoaders[i] == this) {
        g_aLoaders.RemoveAt(i);
        break;
      }
  }
  m_aCommandQueue.clear();
  m_oCurrentCommand.Clear();
  m_xLevelSerializer = nullptr;
  m_aLoadLevelChunksList.clear();
  ExpectLevelFile(nullptr);
}

float LevelLoader::GetStateWeight(int chunkState) {
  switch (chunkState) {
    case 2: return 0.55f;
    case 7: return 0.01f;
    case 8: return 0.04f;
    case 9: return 0.05f;
    case 10: return 0.15f;
    case 13: return 0.1f;
    case 20: return 0.1f;
    default: return 0.0f;
  }
}

const Core::EventDef* LevelLoader::GetLevelChunkLoadedEvent() {
  static const Core::EventDef* s_pEvent = FindEvent("LevelChunkLoaded");
  return s_pEvent;
}
const Core::EventDef* LevelLoader::GetLevelChunkReadyEvent() {
  static const Core::EventDef* s_pEvent = FindEvent("LevelChunkReady");
  return s_pEvent;
}
const Core::EventDef* LevelLoader::GetLevelChunkUnloadedEvent() {
  static const Core::EventDef* s_pEvent = FindEvent("LevelChunkUnloaded");
  return s_pEvent;
}
const Core::EventDef* LevelLoader::GetLevelChunkUnloadingBeginEvent() {
  static const Core::EventDef* s_pEvent = FindEvent("LevelChunkUnloadingBegin");
  return s_pEvent;
}

Core::VirtualPath LevelLoader::GetQacLogPath(const Core::VirtualPath& levelPath) {
  return Core::VirtualPath(String("DATA:/QACLOG/") + Core::Path::RemoveExtension(levelPath.GetDriveRelative()) +
                           ".QACLOG");
}

// ---- queue ------------------------------------------------------------------------------

void LevelLoader::PushLoadCommand(const LoadCommand& command) { LoadQueue::Push(m_aCommandQueue, command); }

void LevelLoader::ClearCommandQueue() { LoadQueue::Clear(m_aCommandQueue); }

void LevelLoader::SortLoadCommands(const Math::Vector3& reference, const Math::Vector3& tileSize) {
  LoadQueue::Sort(m_aCommandQueue, reference, tileSize);
}

int32_t LevelLoader::GetSubState() const {
  const LevelChunk* chunk = GetCurrentLevelChunk();
  return chunk != nullptr ? int32_t(chunk->GetState()) : int32_t(LevelChunk::E_STATE_LOAD_DONE);
}

// ---- dispatch -------------------------------------------------------------------------------

bool LevelLoader::StartNextCommand() {
  if (m_aCommandQueue.empty() || m_eState != E_STATE_IDLE) return false;
  if (const GameEngine* engine = GameEngine::GetInstance())
    if (!engine->IsCurrentSaveGameDone() || engine->GetSignedUserChanged()) return false;
  m_oCurrentCommand = m_aCommandQueue[0];
  m_aCommandQueue.RemoveAt(0);
  LevelChunk* chunk = m_oCurrentCommand.GetLevelChunk();
  QV_LOG_INFO(Core::LOG_COMMON, c_szUpdateLevelLoad, "%s Level started : %s",
              m_oCurrentCommand.IsLoad() ? "Load" : "Unload", chunk != nullptr ? chunk->GetPath().c_str() : "");
  m_fStepProgress = 0.0f;
  m_bLoadFailed = false;
  m_iUnloadSubState = 0;
  World* world = GameEngine::GetInstance() != nullptr ? GameEngine::GetInstance()->GetWorld() : nullptr;
  const bool main = m_oCurrentCommand.IsMainLevelChunk();
  const bool imposter = m_oCurrentCommand.IsImposter();
  const bool load = m_oCurrentCommand.GetAction() == LoadCommand::E_ACTION_LOAD;
  const bool unload = m_oCurrentCommand.GetAction() == LoadCommand::E_ACTION_UNLOAD;
  if (chunk != nullptr && unload && !imposter &&
      (chunk->GetState() == LevelChunk::E_STATE_READY || chunk->GetState() == LevelChunk::E_STATE_LOAD_DONE)) {
    // A chunk left in 16 by a failed load unloads like a loaded one.
    m_eState = main ? E_STATE_MAIN_CHUNK : E_STATE_LEVEL_CHUNK;
    if (main && world != nullptr) world->SetLoading(true);
    chunk->SetState(LevelChunk::E_STATE_UNLOAD_BEGIN);
    SendChunkEvent(GetLevelChunkUnloadingBeginEvent(), false);
  } else if (chunk != nullptr && unload && imposter && chunk->GetImposterState() == LevelChunk::E_IMPOSTER_LOADED) {
    m_eState = E_STATE_IMPOSTER;
    chunk->SetImposterState(LevelChunk::E_IMPOSTER_UNLOAD_REQUESTED);
  } else if (chunk != nullptr && load && !imposter && chunk->GetState() == LevelChunk::E_STATE_UNLOADED) {
    m_eState = main ? E_STATE_MAIN_CHUNK : E_STATE_LEVEL_CHUNK;
    if (main && world != nullptr) world->SetLoading(true);
    chunk->SetState(LevelChunk::E_STATE_LOAD_BEGIN);
  } else if (chunk != nullptr && load && imposter && chunk->GetImposterState() == LevelChunk::E_IMPOSTER_NONE) {
    m_eState = E_STATE_IMPOSTER;
    chunk->SetImposterState(LevelChunk::E_IMPOSTER_LOAD_REQUESTED);
  } else {
    // A command that no longer fits its chunk is dropped.
    m_oCurrentCommand.Clear();
  }
  return true;
}

int LevelLoader::RunHandler(GameContext* context) {
  LevelChunk* chunk = GetCurrentLevelChunk();
  switch (int(chunk->GetState())) {
    case 1: return UpdateLoadBegin(context);
    case 2: return UpdateLoadQac(context);
    case 3: return UpdateLoadUser(context);
    case 4: return UpdateLoadQLM(context);
    case 5: return UpdateLoadArchetypes(context);
    case 6: return UpdateLoadActorHierarchy(context);
    case 7:
    case 8:
    case 9:
    case 10: return UpdateLoadActors(context);
    case 11: return UpdateLoadFinalize(context);
    case 12: return UpdateLoadRuntimeQac(context);
    case 13: return UpdateLoadStart(context);
    case 14: return UpdateLoadReady(context);
    case 15: return UpdateLoadUserDone(context);
    case 16: return UpdateLoadDone(context);
    case 18: return UpdateUnloadBegin(context);
    case 19: return UpdateUnloadStop(context);
    case 20: return UpdateUnloadActors(context);
    case 21: return UpdateUnloadDone(context);
    default: return c_iResultFail;
  }
}

int LevelLoader::UpdateLevelLoad(GameContext* context, float& progress) {
  if (StartNextCommand()) return c_iResultOk;
  if (m_eState == E_STATE_IMPOSTER) {
    if (GetCurrentLevelChunk() == nullptr) {
      m_eState = E_STATE_IDLE;
      return c_iResultOk;
    }
    return UpdateImposterLoading(context);
  }
  if (m_eState != E_STATE_MAIN_CHUNK && m_eState != E_STATE_LEVEL_CHUNK) return c_iResultOk;
  LevelChunk* chunk = GetCurrentLevelChunk();
  if (chunk == nullptr) return c_iResultOk;

  const GameEngine* engine = GameEngine::GetInstance();
  const int runMode = engine != nullptr ? engine->GetMode() : -1;
  const float divisor = (m_eState == E_STATE_LEVEL_CHUNK && runMode != 2 && runMode != 3) ? 2.0f : 1.0f;
  const double budget = double(AsyncLoader::GetMaxDispatchTimeMS()) / 1000.0 / divisor;
  // A fixed-step run counts handler calls, so it repeats frame for frame.
  const bool countCalls = context != nullptr && context->IsFixedStep();
  const uint64_t start = Core::GetMonotonicNanoseconds();
  const int32_t entryState = chunk->GetState();
  int result = c_iResultOk;
  int calls = 0;
  // Reading the clock costs about as much as one actor's step: the clock is
  // read again after as many calls as, at their mean cost so far, take a
  // quarter of what is left of the budget (at least one, at most 16).
  int nextClockRead = 1;
  for (;;) {
    result = RunHandler(context);
    ++calls;
    chunk = GetCurrentLevelChunk();
    if (result != c_iResultOk || chunk == nullptr) break;
    if (m_eState != E_STATE_MAIN_CHUNK && m_eState != E_STATE_LEVEL_CHUNK) break;
    const int32_t state = chunk->GetState();
    if (state == LevelChunk::E_STATE_LOAD_QAC || state != entryState) break;
    if (countCalls) {
      if (calls >= c_iFixedStepCallsPerFrame) break;
    } else if (calls >= nextClockRead) {
      const double elapsed = double(Core::GetMonotonicNanoseconds() - start) * 1e-9;
      if (elapsed >= budget) break;
      const double perCall = elapsed / double(calls);
      const double affordable = perCall > 0.0 ? (budget - elapsed) * 0.25 / perCall : double(c_iMaxCallsPerClockRead);
      nextClockRead = calls + std::clamp(int(std::min(affordable, double(c_iMaxCallsPerClockRead))), 1,
                                         c_iMaxCallsPerClockRead);
    }
  }
  if (result != c_iResultOk) return FailLoad(result);

  chunk = GetCurrentLevelChunk();
  if (chunk != nullptr && m_eState == E_STATE_MAIN_CHUNK) {
    const int state = int(chunk->GetState());
    float sum = 0.0f;
    for (int i = 0; i < state && i < c_iChunkStateCount; ++i) sum += m_afStateWeights[i];
    if (state >= 0 && state < c_iChunkStateCount) sum += m_afStateWeights[state] * m_fStepProgress;
    progress = sum < 1.0f ? sum : 1.0f;
  }
  return c_iResultOk;
}

int LevelLoader::FailLoad(int result) {
  QV_LOG_ERROR(Core::LOG_COMMON, c_szUpdateLevelLoad, "LoadLevel failed");
  if (LevelChunk* chunk = GetCurrentLevelChunk()) chunk->SetState(LevelChunk::E_STATE_LOAD_DONE);
  m_fStepProgress = 0.0f;
  m_bLoadFailed = true;
  ExpectLevelFile(nullptr);
  return result;
}

void LevelLoader::NextLoadingState() {
  if (LevelChunk* chunk = GetCurrentLevelChunk()) chunk->SetState(ChunkState(int32_t(chunk->GetState()) + 1));
  m_fStepProgress = 0.0f;
}

void LevelLoader::FinishCommand() {
  ExpectLevelFile(nullptr);
  m_oCurrentCommand.Clear();
  m_eState = E_STATE_IDLE;
}

int LevelLoader::ProcessHook(int mainEvent, GameContext* context) {
  GameEngine* engine = GameEngine::GetInstance();
  if (engine == nullptr) return c_iResultOk;
  const int event = IsMainChunkCommand() ? mainEvent : mainEvent + 5;
  return engine->Process(BaseObject::Event(event), context, GetCurrentLevelChunk());
}

void LevelLoader::SendChunkEvent(const Core::EventDef* definition, bool withArguments) {
  Core::CoreEventManager* events = Core::CoreEventManager::GetInstance();
  const LevelChunk* chunk = GetCurrentLevelChunk();
  if (events == nullptr || definition == nullptr || chunk == nullptr) return;
  Core::Event event(definition);
  if (withArguments) {
    // "v" carries four floats.
    const Math::Vector3& corner = chunk->GetBottomLeft();
    Core::Variant position;
    position.SetVector(Math::Vector4{corner.x, corner.y, corner.z, 0.0f});
    event.SetParam(0, position);
    event.SetParam(1, Core::Variant(int32_t(chunk->GetType())));
  }
  event.SetOrigin(__FILE__, c_szUpdateLevelLoad, __LINE__);
  events->SendImmediate(event, 0);
}

// ---- level files from the dispatch thread ---------------------------------------------------------

int LevelLoader::ReceiveLevelFile(Core::StrongPtr<Core::VirtualFile>& file) {
  if (file.IsNull()) return c_iResultFail;
  {
    Core::Lock lock(g_oReceiverMutex);
    for (LevelLoader* loader : g_aLoaders) {
      Core::Lock delivery(loader->m_oDeliveryMutex);
      if (loader->m_oExpectedLevelFile.empty() || !(file->GetFilePath() == loader->m_oExpectedLevelFile)) continue;
      loader->m_xDeliveredLevelFile = file;
      return c_iResultOk;
    }
  }
  QV_LOG_WARNING(Core::LOG_COMMON, "Arvenne::Game::LevelLoader::ReceiveLevelFile",
                 "Level file %s is not the one being loaded: dropped", file->GetFilePath().c_str());
  return c_iResultFail;
}

void LevelLoader::ExpectLevelFile(const Core::VirtualPath* path) {
  Core::Lock lock(m_oDeliveryMutex);
  m_oExpectedLevelFile = path != nullptr ? *path : Core::VirtualPath();
  m_xDeliveredLevelFile = nullptr;
}

Core::StrongPtr<Core::VirtualFile> LevelLoader::TakeDeliveredLevelFile() {
  Core::Lock lock(m_oDeliveryMutex);
  Core::StrongPtr<Core::VirtualFile> file = std::move(m_xDeliveredLevelFile);
  m_xDeliveredLevelFile = nullptr;
  m_oExpectedLevelFile = Core::VirtualPath();
  return file;
}

// ---- load states ---------------------------------------------------------------------------------------

int LevelLoader::UpdateLoadBegin(GameContext* context) {
  LevelChunk* chunk = GetCurrentLevelChunk();
  GameEngine* engine = GameEngine::GetInstance();
  if (IsMainChunkCommand() && engine != nullptr && engine->GetWorld() != nullptr)
    engine->GetWorld()->SetLoading(true);
  // Tile streaming asks the world streamer for the tile here (no streamer yet).
  m_xLevelSerializer->LoadLevelBegin();
  if (engine != nullptr)
    if (const int result = engine->OnBeginLoad(); result != c_iResultOk) return result;
  chunk->CreateActor();
  NextLoadingState();
  m_fStepProgress = 1.0f;
  return c_iResultOk;
}

int LevelLoader::UpdateLoadQac(GameContext* context) {
  LevelChunk* chunk = GetCurrentLevelChunk();
  QacLogID& batch = chunk->GetLevelQacLogIDRef();
  if (!batch.IsValid()) {
    if (Core::FileSystemController* files = Core::FileSystemController::GetInstance()) files->CachedFilePurge();
    // The batch may bring the level file itself, delivered on its thread.
    ExpectLevelFile(&chunk->GetPath());
    uint32_t flags = m_oCurrentCommand.GetAsyncLoaderFlags();
    // Without an installation manager every package is on the disk: the
    // high-resolution data comes with the level batch.
    chunk->SetHighResLoaded(true);
    flags |= uint32_t(E_ASYNCLOADER_HIGH_RES_QKG);
    batch = AsyncLoader::LoadQacLog(GetQacLogPath(chunk->GetPath()), AsyncLoaderFlags(flags), m_pfnQacLogLoaded,
                                    m_pQacLogLoadedUserData, nullptr);
    // No batch could be asked for (no running asynchronous loader): the
    // level file is read directly.
    if (!batch.IsValid()) {
      NextLoadingState();
      return c_iResultOk;
    }
  }
  if (context != nullptr && context->IsFixedStep()) WaitForBatch(batch);
  m_fStepProgress = AsyncLoader::GetQacLogProgression(batch);
  if (AsyncLoader::HasQaclogFinished(batch)) NextLoadingState();
  return c_iResultOk;
}

void LevelLoader::WaitForBatch(QacLogID batch) {
  // A fixed-step run does not let the loading threads' pace decide in which
  // frame the batch is there: it waits for it.
  if (!AsyncLoader::IsStarted()) return;
  while (batch.IsValid() && !AsyncLoader::HasQaclogFinished(batch)) {
    AsyncLoader::WaitForWork(16);
    AsyncLoader::Update();
  }
}

int LevelLoader::UpdateLoadUser(GameContext* context) {
  if (m_pfnLoadUser != nullptr && !m_pfnLoadUser(m_fStepProgress, GetCurrentLevelChunk())) return c_iResultOk;
  NextLoadingState();
  m_fStepProgress = 1.0f;
  return c_iResultOk;
}

int LevelLoader::UpdateLoadQLM(GameContext* context) {
  LevelChunk* chunk = GetCurrentLevelChunk();
  if (ObjectFactory::GetInstance() == nullptr) {
    QV_LOG_ERROR(Core::LOG_COMMON, c_szLoadQLM, "Unable to retrieve object factory instance, level loading aborted");
    return c_iResultFail;
  }
  if (const int result = ProcessHook(BaseObject::E_EVENT_BEGIN_ACTOR_LOAD, context); result != c_iResultOk)
    return result;
  LevelSerializer& serializer = *m_xLevelSerializer;
  if (!serializer.IsLevelLoaded()) {
    Core::StrongPtr<Core::VirtualFile> file = TakeDeliveredLevelFile();
    if (file.IsNull()) {
      Core::FileSystemController* files = Core::FileSystemController::GetInstance();
      const int result = files != nullptr ? files->OpenFile(chunk->GetPath(), file, Core::OpenFileDesc())
                                          : c_iResultLevelNotFound;
      if (result == c_iResultLevelNotFound) {
        QV_LOG_ERROR(Core::LOG_GAME, c_szLoadQLM, "Level %s not found. Now exiting application.",
                     chunk->GetPath().c_str());
        return c_iResultLevelNotFound;
      }
      if (result != c_iResultOk) return result;
    }
    if (const int result = serializer.LoadLevel(file, true); result != c_iResultOk) return result;
  }
  GameEngine* engine = GameEngine::GetInstance();
  if (IsMainChunkCommand()) {
    if (const GameServices::LevelInfo* info = serializer.GetLevelInfo(); info != nullptr && m_pLevel != nullptr) {
      m_pLevel->SetLevelInfo(info->m_vBottomLeft, info->m_vShiftBoundary, info->m_vTileSize);
      chunk->SetBottomLeft(m_pLevel->GetLevelBottomLeft());
    }
    if (const Array<LevelChunkData>* chunks = serializer.GetLevelChunks(); chunks != nullptr && m_pLevel != nullptr)
      for (const LevelChunkData& data : *chunks)
        m_pLevel->AddLevelChunk(Core::StrongPtr<LevelChunk>(QV_NEW(Memory::OT_GameProject) LevelChunk(data)));
    if (engine != nullptr && m_pLevel != nullptr) engine->SetShiftBoundary(m_pLevel->GetShiftBoundary());
  }
  if (ZoneList* zones = serializer.GetZoneList()) {
    chunk->SetZoneList(zones);
    zones->RefreshZones();
  }
  SendChunkEvent(GetLevelChunkLoadedEvent(), true);
  NextLoadingState();
  return c_iResultOk;
}

int LevelLoader::UpdateLoadArchetypes(GameContext* context) {
  if (IsMainChunkCommand()) ObjectFactory::GetInstance()->CleanArchetypes();
  LevelSerializer::LoadLevelArchetypes();
  NextLoadingState();
  return c_iResultOk;
}

int LevelLoader::UpdateLoadActorHierarchy(GameContext* context) {
  m_xLevelSerializer->LoadLevelActorHierarchy();
  NextLoadingState();
  return c_iResultOk;
}

int LevelLoader::UpdateLoadActors(GameContext* context) {
  LevelChunk* chunk = GetCurrentLevelChunk();
  LevelSerializer& serializer = *m_xLevelSerializer;
  switch (int(chunk->GetState())) {
    case LevelChunk::E_STATE_LOAD_ALLOCATE_ACTORS:
      if (!serializer.AllocateNextLevelActor(m_fStepProgress)) NextLoadingState();
      return c_iResultOk;
    case LevelChunk::E_STATE_LOAD_DESERIALIZE_ACTORS:
      if (!serializer.DeserializeNextLevelActor(m_fStepProgress)) NextLoadingState();
      return c_iResultOk;
    case LevelChunk::E_STATE_LOAD_DESERIALIZE_COMPONENTS: {
      if (serializer.DeserializeNextLevelActorComponents(m_fStepProgress)) return c_iResultOk;
      Array<Actor*>& actors = chunk->GetActors();
      actors.clear();
      serializer.FillActorArray(actors);
      // The layers hang under the root actor in name order.
      Array<Actor*> layers;
      for (Actor* actor : actors) {
        if (actor == nullptr || !actor->IsLayer()) continue;
        int at = layers.size();
        for (int i = 0; i < layers.size(); ++i)
          if (std::strcmp(layers[i]->GetName().c_str(), actor->GetName().c_str()) > 0) {
            at = i;
            break;
          }
        layers.insert(layers.begin() + at, actor);
      }
      if (Actor* root = chunk->GetActor()) {
        for (Actor* layer : layers) ObjectFactory::GetInstance()->LinkActorTo(layer, root, nullptr, false, false, true);
        Graphics::GraphNode::UpdateHierarchy(root->GetNode());
      }
      NextLoadingState();
      return c_iResultOk;
    }
    default:
      if (serializer.FinalizeNextLevelActor(m_fStepProgress)) return c_iResultOk;
      for (Actor* actor : chunk->GetActors())
        if (actor != nullptr) actor->UpdateInternalPrefabLinks(nullptr);
      NextLoadingState();
      return c_iResultOk;
  }
}

int LevelLoader::UpdateLoadFinalize(GameContext* context) {
  LevelChunk* chunk = GetCurrentLevelChunk();
  if (IsMainChunkCommand()) {
    if (Core::LuaScript* script = Core::LuaScript::GetInstance()) {
      const String text = String("CurrentLevel=") + LuaQuoted(chunk->GetPath().c_str());
      if (const int result = script->DoString(text); result != c_iResultOk) return result;
    }
  }
  if (GameEngine* engine = GameEngine::GetInstance(); engine != nullptr && engine->GetWorld() != nullptr)
    engine->GetWorld()->AddLevelChunk(chunk);
  if (const int result = ProcessHook(BaseObject::E_EVENT_LOADED, context); result != c_iResultOk) return result;
  NextLoadingState();
  return c_iResultOk;
}

int LevelLoader::UpdateLoadStart(GameContext* context) {
  bool done = false;
  if (const int result = GetCurrentLevelChunk()->StartIterative(m_fStepProgress, done); result != c_iResultOk)
    return result;
  if (done) NextLoadingState();
  return c_iResultOk;
}

int LevelLoader::UpdateLoadReady(GameContext* context) {
  LevelChunk* chunk = GetCurrentLevelChunk();
  GameEngine* engine = GameEngine::GetInstance();
  // Without a world streamer no tile request is outstanding.
  if (!m_bTileWaitDone) m_bTileWaitDone = true;
  // Without a renderer there is nothing to relight.
  const bool renderReady = true;
  if (!m_bChunkReady) {
    bool ready = false;
    if (const int result = chunk->UpdateTillReady(m_fStepProgress, ready); result != c_iResultOk) return result;
    if (ready) m_bChunkReady = true;
  }
  bool engineReady = true;
  if (engine != nullptr)
    if (const int result = engine->OnUpdateTillReady(context, chunk, engineReady); result != c_iResultOk)
      return result;
  if (!(m_bTileWaitDone && renderReady && m_bChunkReady && engineReady)) return c_iResultOk;
  if (chunk->GetRuntimeQacLogID().IsValid())
    for (const String& name : m_aReleasedWhenReady) AsyncLoader::ReleaseResourceRef(chunk->GetRuntimeQacLogID(), name);
  m_aReleasedWhenReady.clear();
  m_bTileWaitDone = false;
  m_bChunkReady = false;
  if (const int result = ProcessHook(BaseObject::E_EVENT_READY, context); result != c_iResultOk) return result;
  NextLoadingState();
  SendChunkEvent(GetLevelChunkReadyEvent(), false);
  return c_iResultOk;
}

int LevelLoader::UpdateLoadUserDone(GameContext* context) {
  if (m_pfnLoadUserDone != nullptr && !m_pfnLoadUserDone(GetCurrentLevelChunk())) return c_iResultOk;
  NextLoadingState();
  return c_iResultOk;
}

int LevelLoader::UpdateLoadDone(GameContext* context) {
  LevelChunk* chunk = GetCurrentLevelChunk();
  if (!m_xLevelSerializer->LoadLevelEnd()) return c_iResultOk;
  GameEngine* engine = GameEngine::GetInstance();
  World* world = engine != nullptr ? engine->GetWorld() : nullptr;
  if (m_bLoadFailed) {
    // What the load began is released; the chunk stays in 16 and the loader
    // moves on, so the chunk can be unloaded and its level quit.
    if (IsMainChunkCommand() && world != nullptr) world->SetLoading(false);
    if (Core::FileSystemController* files = Core::FileSystemController::GetInstance()) files->CachedFilePurge();
    m_bLoadFailed = false;
    m_bTileWaitDone = false;
    m_bChunkReady = false;
    FinishCommand();
    return c_iResultOk;
  }
  if (IsMainChunkCommand() && world != nullptr) {
    world->SetLoading(false);
    world->Start();
  }
  if (Core::FileSystemController* files = Core::FileSystemController::GetInstance()) {
    files->CachedFilePurge();
    if (context != nullptr && context->IsEditor()) files->EnableAsyncLoaderWarning(false);
  }
  if (engine != nullptr && !(context != nullptr && context->IsEditor())) engine->SetSplitModeOn(engine->IsSplit(), false);
  chunk->SetState(LevelChunk::E_STATE_READY);
  chunk->RegisterCallbacks();
  if (!chunk->IsHighResLoaded())
    chunk->GetHighResQacLogIDRef() = AsyncLoader::LoadQacLog(GetQacLogPath(chunk->GetPath()), AsyncLoaderFlags(7),
                                                              m_pfnQacLogLoaded, m_pQacLogLoadedUserData, nullptr);
  // The imposter model would be hidden here; models do not load yet, so no
  // chunk holds one.
  FinishCommand();
  QV_LOG_INFO(Core::LOG_COMMON, c_szUpdateLevelLoad, "Load Level Ended");
  return c_iResultOk;
}

}  // namespace Arvenne::Game
