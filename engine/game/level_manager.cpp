#include "engine/game/level_manager.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/cvar/cvar.h"
#include "engine/cvar/cvar_manager.h"
#include "engine/game/engine_steps.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "engine/gameservices/object_factory.h"
#include "engine/math/random.h"

namespace Arvenne::GameServices {

namespace {

constexpr const char* c_szAddLevelChunk = "Arvenne::GameServices::Level::AddLevelChunk";
constexpr const char* c_szQuit = "Arvenne::GameServices::Level::Quit";
constexpr const char* c_szImposterLoadDistance = "Engine.Renderer.ImposterLoadDistance";

using Game::LevelChunk;
using Game::LevelLoader;
using LoadCommand = Game::LevelLoader::LoadCommand;

Core::CVar<float>* ImposterLoadDistanceVariable() {
  return dynamic_cast<Core::CVar<float>*>(Core::CVarManager::FindCVar(String(c_szImposterLoadDistance)));
}

Game::GameContext* Context() {
  Game::GameEngine* engine = Game::GameEngine::GetInstance();
  return engine != nullptr && engine->GetGameContext() != nullptr ? engine->GetGameContext()
                                                                   : Game::GameContext::GetInstance();
}

// The remainder with the sign of the dividend.
int32_t Rem(int32_t a, int32_t b) { return a % b; }

const String& EmptyString() {
  static const String s_sEmpty;
  return s_sEmpty;
}

}  // namespace

// ---- Level ---------------------------------------------------------------------------------

Level::Level(const String& inputPath) : m_sInputLevelPath(inputPath) {}

Level::~Level() {
  m_aTiles.clear();
  m_aInternals.clear();
  m_aLevelChunks.clear();
  m_xLevelLoader = nullptr;
}

int Level::Create() {
  m_xLevelLoader = QV_NEW(Memory::OT_GameProject) LevelLoader(this);
  ExtractLevelLoadId();
  String upper = m_sLevelPath;
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (c == '\\') c = '/';
  }
  m_sLevelPath = upper;
  RebuildCommonLevelPath();
  Game::LevelChunkData data;
  data.m_eType = Game::E_LEVEL_CHUNK_TYPE_MAIN;
  data.m_oPath = Core::VirtualPath(m_sLevelPath);
  data.m_bShouldBake = true;
  SetMainLevelChunk(Core::StrongPtr<LevelChunk>(QV_NEW(Memory::OT_GameProject) LevelChunk(data)));
  m_xLevelLoader->PushLoadCommand(LoadCommand(LoadCommand::E_ACTION_LOAD, LoadCommand::E_TYPE_LEVEL_CHUNK,
                                              GetMainLevelChunk()));
  if (Game::GameEngine* engine = Game::GameEngine::GetInstance()) engine->UseAdditionalLoadID(m_oLevelLoadId);
  if (m_oLevelLoadId.GetValue() != 0)
    if (ObjectFactory* factory = ObjectFactory::GetInstance()) factory->SetSelectiveLoadId(m_oLevelLoadId);
  return c_iResultOk;
}

void Level::ExtractLevelLoadId() {
  Array<String> pieces;
  size_t start = 0;
  const String& input = m_sInputLevelPath;
  while (start <= input.length()) {
    size_t at = input.find('@', start);
    if (at == String::npos) at = input.length();
    if (at > start) pieces.push_back(input.substr(start, at - start));
    start = at + 1;
  }
  if (pieces.size() == 2) {
    const long n = std::strtol(pieces[1].c_str(), nullptr, 10);
    m_oLevelLoadId = (n >= 1 && n <= 32) ? uint32_t(1u << (n - 1)) : 0u;
  }
  const String path = (pieces.size() == 2 && !pieces[0].empty()) ? pieces[0] : input;
  m_sLevelPath = Core::VirtualPath(path).AsString();
}

void Level::RebuildCommonLevelPath() {
  String folder = Core::VirtualPath(m_sLevelPath).GetParent().AsString();
  size_t at = folder.find("Data:/");
  if (at == String::npos) at = folder.find("DATA:/");
  if (at != String::npos) {
    folder.replace(at, 6, "COMMON:/");
  } else if (const size_t colon = folder.find(":/"); colon != String::npos) {
    // Another drive: the same folder on the common drive.
    folder = String("COMMON:/") + folder.substr(colon + 2);
  }
  m_sCommonLevelPath = folder + "/";
}

void Level::SetMainLevelChunk(const Core::StrongPtr<LevelChunk>& chunk) {
  if (m_aLevelChunks.empty())
    m_aLevelChunks.push_back(chunk);
  else
    m_aLevelChunks[0] = chunk;
  m_vLevelBottomLeft = chunk->GetBottomLeft();
}

void Level::SetLevelInfo(const Math::Vector3& bottomLeft, const Math::Vector3& shiftBoundary,
                         const Math::Vector3& tileSize) {
  m_vLevelBottomLeft = bottomLeft;
  m_vShiftBoundary = shiftBoundary;
  m_vTileSize = tileSize;
}

void Level::AddLevelChunk(const Core::StrongPtr<LevelChunk>& chunk) {
  if (chunk.IsNull()) return;
  if (chunk->IsTile() || chunk->IsInternal()) {
    // The chunk's file must lie below the level's folder (a folder whose name
    // merely starts with the level's does not count).
    const Core::VirtualPath folder = Core::VirtualPath(m_sLevelPath).GetParent();
    if (!folder.IsParentOf(chunk->GetPath())) {
      QV_LOG_ERROR(Core::LOG_COMMON, c_szAddLevelChunk,
                   "Level Chunk( %s ) of type Tile or Internal must be in the level directory ( %s )",
                   chunk->GetPath().c_str(), folder.c_str());
      return;
    }
  }
  m_aLevelChunks.push_back(chunk);
  if (chunk->IsTile()) m_aTiles.push_back(chunk);
  if (chunk->IsInternal()) m_aInternals.push_back(chunk);
}

LevelChunk* Level::GetLoadingLevelChunk() const {
  return m_xLevelLoader.Get() != nullptr ? m_xLevelLoader->GetCurrentLevelChunk() : nullptr;
}

int32_t Level::GetSubState() const {
  const LevelChunk* main = GetMainLevelChunk();
  return main != nullptr ? int32_t(main->GetState()) : 0;
}

String Level::GetLevelName() const { return Core::VirtualPath(m_sLevelPath).GetNameWithoutExtension(); }

float Level::GetImposterLoadDistance() {
  const Core::CVar<float>* variable = ImposterLoadDistanceVariable();
  return variable != nullptr ? variable->Get() : 10000.0f;
}

void Level::SetImposterLoadDistance(float distance) {
  if (Core::CVar<float>* variable = ImposterLoadDistanceVariable()) variable->SetSetting(distance, true);
}

bool Level::GetTileID(const Math::Vector3& position, const Math::Vector3& size, const Math::Vector3& origin,
                      Game::TileId& out) {
  const auto axis = [](float p, float o, float s, int32_t& value) {
    if (!std::isfinite(s) || !(s > 0.0f)) return false;
    const double f = std::trunc((double(p) - double(o) + 1.0) * 2.0 / double(s));
    // Room for the decrement below.
    if (!(f > double(std::numeric_limits<int32_t>::min()) && f <= double(std::numeric_limits<int32_t>::max())))
      return false;
    value = int32_t(f);
    return true;
  };
  int32_t ix = 0, iy = 0;
  if (!axis(position.x, origin.x, size.x, ix) || !axis(position.y, origin.y, size.y, iy)) return false;
  if (Rem(iy, 4) < 2) {
    if (Rem(ix, 2) != 0) --ix;
  } else if (Rem(ix, 2) != 1) {
    --ix;
  }
  if (Rem(iy, 2) == 1) --iy;
  out = Game::TileId{ix, iy};
  return true;
}

Game::TileId Level::GetTileID(const Math::Vector3& position, const Math::Vector3& size, const Math::Vector3& origin) {
  Game::TileId id;
  GetTileID(position, size, origin, id);
  return id;
}

Game::TileId Level::GetTileId(const Math::Vector3& position) const {
  return GetTileID(position, m_vTileSize, m_vLevelBottomLeft);
}

Game::TileId Level::GetTileId(const LevelChunk* chunk) const {
  return chunk != nullptr ? GetTileId(chunk->GetBottomLeft()) : Game::TileId{};
}

LevelLoader::LoadUserCallback Level::GetLoadUserCallback() const {
  return m_xLevelLoader.Get() != nullptr ? m_xLevelLoader->GetLoadUserCallback() : nullptr;
}

LevelLoader::LoadUserDoneCallback Level::GetLoadUserDoneCallback() const {
  return m_xLevelLoader.Get() != nullptr ? m_xLevelLoader->GetLoadUserDoneCallback() : nullptr;
}

int Level::Update() {
  LevelLoader& loader = *m_xLevelLoader;
  const LevelLoader::State before = loader.GetState();
  if (const int result = loader.UpdateLevelLoad(Context(), m_fLoadProgress); result != c_iResultOk) return result;
  m_bStateChanged = loader.GetState() != before;
  m_bLoading = loader.IsLoading();
  m_bLoadingMain = loader.GetState() == LevelLoader::E_STATE_MAIN_CHUNK;
  if (m_bUnloading) m_bUnloading = m_bLoading;
  m_eState = loader.GetState();
  const LevelManager* manager = LevelManager::GetEngineInstance();
  if ((manager == nullptr || manager->IsLoadTileAllowed()) && !m_bUnloading) UpdateTileLoadRequests();
  return c_iResultOk;
}

void Level::UpdateTileLoadRequests() {
  const LevelChunk* main = GetMainLevelChunk();
  if (main == nullptr) return;
  const int32_t mainState = main->GetState();
  if (mainState != LevelChunk::E_STATE_LOAD_USER_DONE && mainState != LevelChunk::E_STATE_LOAD_DONE &&
      mainState != LevelChunk::E_STATE_READY)
    return;
  if (m_aTiles.empty()) return;
  Math::Vector3 reference{0.0f, 0.0f, 0.0f};
  if (const Game::GameEngine* engine = Game::GameEngine::GetInstance()) {
    const Math::Vector3& shift = engine->GetTotalShift();
    const Math::Vector3& point = engine->GetShiftReferencePoint();
    reference = Math::Vector3{shift.x + point.x, shift.y + point.y, 0.0f};
  }
  const LevelManager* manager = LevelManager::GetEngineInstance();
  const bool imposters = manager == nullptr || manager->IsImposterLoadingAllowed();
  const float imposterDistance = GetImposterLoadDistance();
  LevelLoader& loader = *m_xLevelLoader;
  for (const Core::StrongPtr<LevelChunk>& tile : m_aTiles) {
    const float distance = Game::LoadQueue::DistanceToBox(reference, tile->GetBottomLeft(), m_vTileSize);
    if (imposters) {
      if (distance <= imposterDistance && tile->HasImposter()) {
        if (tile->GetLastQueueImposterState() == LevelChunk::E_IMPOSTER_NONE)
          loader.PushLoadCommand(LoadCommand(LoadCommand::E_ACTION_LOAD, LoadCommand::E_TYPE_IMPOSTER, tile.Get()));
      } else if (tile->GetLastQueueImposterState() == LevelChunk::E_IMPOSTER_LOADED) {
        loader.PushLoadCommand(LoadCommand(LoadCommand::E_ACTION_UNLOAD, LoadCommand::E_TYPE_IMPOSTER, tile.Get()));
      }
    }
    if (distance <= m_fTileLoadDistance || tile->IsKeepLoaded()) {
      if (tile->GetLastQueueState() == LevelChunk::E_STATE_UNLOADED)
        loader.PushLoadCommand(LoadCommand(LoadCommand::E_ACTION_LOAD, LoadCommand::E_TYPE_LEVEL_CHUNK, tile.Get()));
    } else if (tile->GetLastQueueState() == LevelChunk::E_STATE_READY) {
      loader.PushLoadCommand(LoadCommand(LoadCommand::E_ACTION_UNLOAD, LoadCommand::E_TYPE_LEVEL_CHUNK, tile.Get()));
    }
  }
  loader.SortLoadCommands(reference, m_vTileSize);
}

void Level::PrepareUnload() {
  for (int i = m_aLevelChunks.size() - 1; i >= 0; --i) {
    LevelChunk* chunk = m_aLevelChunks[i].Get();
    m_xLevelLoader->PushLoadCommand(LoadCommand(LoadCommand::E_ACTION_UNLOAD, LoadCommand::E_TYPE_LEVEL_CHUNK, chunk));
    m_xLevelLoader->PushLoadCommand(LoadCommand(LoadCommand::E_ACTION_UNLOAD, LoadCommand::E_TYPE_IMPOSTER, chunk));
  }
  m_bUnloading = true;
}

int Level::QuitPass(float& progress) {
  // No world streamer and no audio driver to advance yet.
  Game::AsyncLoader::Update();
  return m_xLevelLoader->UpdateLevelLoad(Context(), progress);
}

int Level::Quit() {
  if (m_aLevelChunks.empty()) return c_iResultOk;
  LevelLoader& loader = *m_xLevelLoader;
  loader.ClearCommandQueue();
  float progress = m_fLoadProgress;
  // Between passes the thread sleeps until the asynchronous loader has news;
  // a loader that stops changing for a minute is a failure, not a hang.
  uint64_t lastChange = Core::GetMonotonicNanoseconds();
  int32_t lastState = -1;
  LevelLoader::State lastLoaderState = loader.GetState();
  int lastCommandCount = -1;
  int lastChunkCount = -1;
  const auto stalled = [&]() {
    const LevelChunk* current = loader.GetCurrentLevelChunk();
    const int32_t state = current != nullptr ? int32_t(current->GetState()) : -1;
    if (state != lastState || loader.GetState() != lastLoaderState || loader.GetCommandCount() != lastCommandCount ||
        m_aLevelChunks.size() != lastChunkCount) {
      lastState = state;
      lastLoaderState = loader.GetState();
      lastCommandCount = loader.GetCommandCount();
      lastChunkCount = m_aLevelChunks.size();
      lastChange = Core::GetMonotonicNanoseconds();
      return false;
    }
    if (double(Core::GetMonotonicNanoseconds() - lastChange) * 1e-9 >= s_fQuitStallSeconds) {
      QV_LOG_ERROR(Core::LOG_COMMON, c_szQuit, "Level %s did not unload: no progress for %g seconds",
                   m_sLevelPath.c_str(), double(s_fQuitStallSeconds));
      return true;
    }
    Game::AsyncLoader::WaitForWork(16);
    return false;
  };
  while (loader.GetState() != LevelLoader::E_STATE_IDLE) {
    if (const int result = QuitPass(progress); result != c_iResultOk) return result;
    if (stalled()) return c_iResultFail;
  }
  m_bLoading = false;
  PrepareUnload();
  while (!loader.IsLoadQueueEmpty() || loader.GetCurrentLevelChunk() != nullptr || !m_aLevelChunks.empty()) {
    if (const int result = QuitPass(progress); result != c_iResultOk) return result;
    if (!m_aLevelChunks.empty() && m_aLevelChunks.back()->GetState() == LevelChunk::E_STATE_UNLOADED)
      m_aLevelChunks.pop_back();
    if (stalled()) return c_iResultFail;
  }
  m_aTiles.clear();
  m_aInternals.clear();
  m_bUnloading = false;
  return c_iResultOk;
}

// ---- LevelManager ----------------------------------------------------------------------------

LevelManager::LevelManager() = default;

LevelManager::~LevelManager() {
  m_xNextLevel = nullptr;
  m_xCurrentLevel = nullptr;
}

LevelManager* LevelManager::GetEngineInstance() {
  Game::GameEngine* engine = Game::GameEngine::GetInstance();
  return engine != nullptr ? dynamic_cast<LevelManager*>(engine->GetLevelManager()) : nullptr;
}

int LevelManager::SetNextLevel(const String& name) {
  Core::StrongPtr<Level> level(QV_NEW(Memory::OT_GameProject) Level(name));
  m_xNextLevel = level;
  if (const int result = level->Create(); result != c_iResultOk) return result;
  LevelLoader& loader = *level->GetLevelLoader();
  loader.SetLoadUserCallback(m_pfnLoadUser);
  loader.SetLoadUserDoneCallback(m_pfnLoadUserDone);
  loader.SetQacLogLoadedCallback(m_pfnQacLogLoaded, m_pQacLogLoadedUserData);
  if (m_xCurrentLevel.Get() != nullptr && m_xCurrentLevel.Get() != level.Get()) m_xCurrentLevel->PrepareUnload();
  m_bNextLevelSet = true;
  if (m_aMainLevels.size() >= 2) {
    for (int i = 0; i < m_aMainLevels.size(); ++i) {
      if (m_aMainLevels[i].find(level->GetLevelPath()) == String::npos) continue;
      for (int p = 0; p < m_aMainLevelPool.size(); ++p)
        if (m_aMainLevelPool[p] == i) {
          m_aMainLevelPool.RemoveAt(p);
          break;
        }
      if (m_aMainLevelPool.empty())
        for (int k = 0; k < m_aMainLevels.size(); ++k)
          if (k != i) m_aMainLevelPool.push_back(k);
      break;
    }
  }
  return c_iResultOk;
}

int LevelManager::Update() {
  m_bLoadStateStarted = m_bNextLevelSet;
  m_bLoadStateEnded = false;
  m_bNextLevelSet = false;
  if (m_xCurrentLevel.Get() != nullptr && m_xCurrentLevel.Get() == m_xNextLevel.Get()) {
    const LevelChunk* main = m_xCurrentLevel->GetMainLevelChunk();
    if (m_xCurrentLevel->StateChanged() && main != nullptr && main->GetState() == LevelChunk::E_STATE_READY &&
        !m_xCurrentLevel->IsLoading()) {
      m_bLoadStateEnded = true;
      m_xNextLevel = nullptr;
    }
  }
  if (m_xCurrentLevel.Get() == nullptr) {
    m_xCurrentLevel = m_xNextLevel;
    if (m_xCurrentLevel.Get() != nullptr) m_bLoadStateStarted = true;
  } else if (m_xNextLevel.Get() != nullptr && m_xNextLevel.Get() != m_xCurrentLevel.Get() &&
             !m_xCurrentLevel->IsUnloading() && !m_xCurrentLevel->IsLoading()) {
    m_xCurrentLevel = m_xNextLevel;
  }
  if (m_xCurrentLevel.Get() != nullptr) return m_xCurrentLevel->Update();
  return c_iResultOk;
}

void LevelManager::SetMainLevels(const Array<String>& levels) {
  m_aMainLevels = levels;
  for (int i = 0; i < levels.size(); ++i) m_aMainLevelPool.push_back(i);
}

String LevelManager::GetMainLevel() const {
  if (m_aMainLevels.empty()) return String();
  if (m_aMainLevels.size() < 2 || m_aMainLevelPool.empty()) return m_aMainLevels[0];
  const double r = double(Math::gen_rand32());
  const int p = int(r * std::ldexp(1.0, -32) * double(m_aMainLevelPool.size() - 1) + 0.5);
  const int index = m_aMainLevelPool[p];
  return index >= 0 && index < m_aMainLevels.size() ? m_aMainLevels[index] : m_aMainLevels[0];
}

bool LevelManager::IsMainLevel(const String& name) const {
  for (const String& level : m_aMainLevels)
    if (level.find(name) != String::npos) return true;
  return false;
}

bool LevelManager::IsMainChunk(const LevelChunk* chunk) const {
  return chunk == nullptr || chunk->IsMain();
}

const String& LevelManager::GetCurrentLevelPath() const {
  return m_xCurrentLevel.Get() != nullptr ? m_xCurrentLevel->GetLevelPath() : EmptyString();
}

const String& LevelManager::GetCurrentCommonLevelPath() const {
  return m_xCurrentLevel.Get() != nullptr ? m_xCurrentLevel->GetCommonLevelPath() : EmptyString();
}

float LevelManager::GetCurrentLoadProgress() const {
  return m_xCurrentLevel.Get() != nullptr ? m_xCurrentLevel->GetLoadProgress() : 0.0f;
}

bool LevelManager::IsCurrentLevelLoading() const {
  return m_xCurrentLevel.Get() != nullptr && m_xCurrentLevel->IsLoading();
}

bool LevelManager::IsCurrentLoaderBusy() const {
  return m_xCurrentLevel.Get() != nullptr && m_xCurrentLevel->GetLevelLoader() != nullptr &&
         m_xCurrentLevel->GetLevelLoader()->IsLoading();
}

int LevelManager::QuitCurrentLevel() {
  if (m_xCurrentLevel.Get() == nullptr) return c_iResultOk;
  return m_xCurrentLevel->Quit();
}

LevelChunk* LevelManager::FindCurrentLevelChunk(const Actor* rootActor) const {
  if (rootActor == nullptr || m_xCurrentLevel.Get() == nullptr) return nullptr;
  for (const Core::StrongPtr<LevelChunk>& chunk : m_xCurrentLevel->GetLevelChunks())
    if (chunk->GetActor() == rootActor) return chunk.Get();
  return nullptr;
}

const String& LevelManager::GetNextLevelPath() const {
  return m_xNextLevel.Get() != nullptr ? m_xNextLevel->GetLevelPath() : EmptyString();
}

void LevelManager::GetTileSize(float& width, float& height) const {
  width = height = 0.0f;
  if (m_xCurrentLevel.Get() == nullptr) return;
  width = m_xCurrentLevel->GetTileSize().x;
  height = m_xCurrentLevel->GetTileSize().y;
}

int LevelManager::GetTileCount() const {
  return m_xCurrentLevel.Get() != nullptr ? m_xCurrentLevel->GetTiles().size() : 0;
}

Game::LevelTileInfo LevelManager::GetTile(int index) const {
  Game::LevelTileInfo info;
  if (m_xCurrentLevel.Get() == nullptr || index < 0 || index >= m_xCurrentLevel->GetTiles().size()) return info;
  const LevelChunk* tile = m_xCurrentLevel->GetTiles()[index].Get();
  info.m_fX = tile->GetBottomLeft().x;
  info.m_fY = tile->GetBottomLeft().y;
  info.m_iChunkType = int32_t(tile->GetType());
  info.m_iChunkState = int32_t(tile->GetState());
  return info;
}

LevelLoader::LoadUserCallback LevelManager::GetLoadUserCallback() const {
  return m_xCurrentLevel.Get() != nullptr ? m_xCurrentLevel->GetLoadUserCallback() : nullptr;
}

LevelLoader::LoadUserDoneCallback LevelManager::GetLoadUserDoneCallback() const {
  return m_xCurrentLevel.Get() != nullptr ? m_xCurrentLevel->GetLoadUserDoneCallback() : nullptr;
}

Core::StrongPtr<LevelChunk> LevelManager::PushInternalLoadCommand(const Core::VirtualPath& path,
                                                                  LoadCommand::Action action,
                                                                  Game::AsyncLoaderFlags flags) {
  LevelManager* manager = GetEngineInstance();
  Level* level = manager != nullptr ? manager->GetCurrentLevel() : nullptr;
  if (level == nullptr || level->GetLevelLoader() == nullptr) return Core::StrongPtr<LevelChunk>();
  for (const Core::StrongPtr<LevelChunk>& chunk : level->GetInternals()) {
    if (chunk->GetPath() != path) continue;
    LoadCommand command(action, LoadCommand::E_TYPE_LEVEL_CHUNK, chunk.Get());
    command.SetAsyncLoaderFlags(uint32_t(flags));
    level->GetLevelLoader()->PushLoadCommand(command);
    return chunk;
  }
  return Core::StrongPtr<LevelChunk>();
}

Core::StrongPtr<LevelChunk> LevelManager::LoadInternalLevelChunk(const Core::VirtualPath& path,
                                                                 Game::AsyncLoaderFlags flags) {
  return PushInternalLoadCommand(path, LoadCommand::E_ACTION_LOAD, flags);
}

Core::StrongPtr<LevelChunk> LevelManager::UnloadInternalLevelChunk(const Core::VirtualPath& path) {
  return PushInternalLoadCommand(path, LoadCommand::E_ACTION_UNLOAD, Game::E_ASYNCLOADER_NONE);
}

void LevelManager::UnloadInternalLevelChunk(Core::StrongPtr<LevelChunk>& chunk) {
  if (chunk.IsNull()) return;
  LevelManager* manager = GetEngineInstance();
  Level* level = manager != nullptr ? manager->GetCurrentLevel() : nullptr;
  if (level != nullptr && level->GetLevelLoader() != nullptr)
    level->GetLevelLoader()->PushLoadCommand(
        LoadCommand(LoadCommand::E_ACTION_UNLOAD, LoadCommand::E_TYPE_LEVEL_CHUNK, chunk.Get()));
  chunk = nullptr;
}

// ---- start-up ----------------------------------------------------------------------------------------

QV_ENGINE_STEP(CreateLevelManager, "CreateLevelManager") {
  LevelManager* manager = QV_NEW(Memory::OT_GameProject) LevelManager();
  engine.AdoptLevelManager(manager, manager);
  return c_iResultOk;
}

QV_ENGINE_STEP(SetLevelLoadCallbacks, "LevelManager::SetLoadCallbacks") {
  if (LevelManager* manager = dynamic_cast<LevelManager*>(engine.GetLevelManager())) {
    manager->SetLoadUserCallback(&Game::GameEngine::LoadUserCallback);
    manager->SetLoadUserDoneCallback(&Game::GameEngine::LoadUserDoneCallback);
  }
  return c_iResultOk;
}

}  // namespace Arvenne::GameServices
