#include "engine/game/game_context.h"
#include "engine/gameservices/physics/physics_manager.h"

#include <cmath>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/cvar/menu_debug.h"
#include "engine/game/game_context_debug.h"
#include "engine/game/game_engine.h"
#include "engine/lua/lua_script.h"
#include "engine/memory/memory.h"

namespace Arvenne::Game {

namespace {

constexpr const char* c_szCreate = "Arvenne::Game::GameContext::Create";
constexpr const char* c_szDefaultFpsFont = "COMMON:/ENGINE/FONTS/FONT.FNT";

// Range of the memory statistics entries.
constexpr int64_t c_iMemoryStatMax = 0x7fffffff;

namespace MD = Core::MenuDebug;

}  // namespace

GameContext::GameContext() { s_pInstance = this; }

GameContext::~GameContext() {
  RemoveMenuDebugEntries();
  delete m_pDebug;
  if (s_pInstance == this) s_pInstance = nullptr;
}

int GameContext::Create(const Desc* desc) {
  if (desc == nullptr || desc->pGameEngine == nullptr) {
    QV_LOG_ERROR(Core::LOG_COMMON, c_szCreate, "A game context needs its engine");
    return c_iResultFail;
  }
  m_bScriptPause = false;
  if (m_pDebug == nullptr) m_pDebug = QV_NEW(Memory::OT_GameProject) GameContextDebug();
  m_bEditor = m_bEditorFeatures = desc->bEditor;
  m_pGameEngine = desc->pGameEngine;
  m_pClock = Core::GetClock();
  AddMenuDebugEntries();
  ReadSettings();
  m_bSystemCursorShown = false;
  // An editor never loads every probe time set.
  if (m_bEditor) m_pGameEngine->SetLoadAllProbeTimesets(false);
  for (uint32_t i = 0; i < NB_FPS_STORED; ++i) m_afFrameTimes[i] = m_afGpuFrameTimes[i] = 0.0f;
  return c_iResultOk;
}

void GameContext::ReadSettings() {
  m_fFpsPosX = m_fFpsPosXInMenu = -0.9f;
  m_fFpsPosY = m_fFpsPosYInMenu = 0.7f;
  m_sFpsFontPath.clear();
  Core::LuaScript* script = Core::LuaScript::GetInstance();
  if (script != nullptr) {
    if (script->OpenMultiTable("Engine.Device")) {
      script->GetNumber("MaxFPS", m_fMaxFPS);
      script->CloseTable();
    }
    if (script->OpenMultiTable("Engine.Editor")) {
      script->GetBoolean("SkipRoadBuild", m_bSkipRoadBuild);
      script->CloseTable();
    }
    if (script->OpenTable("PerformanceInfoLayout")) {
      if (script->GetType("FontPath") == Core::LuaScript::E_VAR_STRING)
        script->GetStringVar("FontPath", m_sFpsFontPath);
      script->GetNumber("x", m_fFpsPosX);
      script->GetNumber("y", m_fFpsPosY);
      m_fFpsPosXInMenu = m_fFpsPosX;
      m_fFpsPosYInMenu = m_fFpsPosY;
      script->GetNumber("xInMenu", m_fFpsPosXInMenu);
      script->GetNumber("yInMenu", m_fFpsPosYInMenu);
      script->CloseTable();
    }
  }
  SetMaxFPS(m_fMaxFPS);
  if (m_sFpsFontPath.empty()) m_sFpsFontPath = c_szDefaultFpsFont;
}

// ---- debug menu ----------------------------------------------------------------------

void GameContext::AddMenuDebugEntries() {
  if (m_bMenuEntriesAdded || !MD::IsInitialized()) return;
  m_bMenuEntriesAdded = true;
  if (MD::OpenDirectory("Graphic")) {
    MD::AddBool("Show ImGui Metrics", &s_bShowImGuiMetrics);
    MD::CloseDirectory();
  }
  if (MD::OpenDirectory("MenuDebug")) {
    MD::AddBool("Use gamepad cursor", &m_bUseGamepadCursor);
    MD::CloseDirectory();
  }
  if (MD::OpenDirectory("Core")) {
    if (MD::OpenDirectory("Profiling")) {
      MD::AddBool("Bar Profiler", &m_bBarProfiler);
      MD::AddBool("ImGui Bar Profiler", &m_bImGuiBarProfiler);
      MD::AddBool("Inspector Profiler", &s_bInspectorProfiler);
      MD::CloseDirectory();
    }
    if (MD::OpenDirectory("Memory Stat")) {
      MD::AddInt64("Total Allocated ", &s_iTotalAllocated, 0, c_iMemoryStatMax, 1);
      MD::AddInt64("Total Peak Allocated ", &s_iTotalPeakAlloc, 0, c_iMemoryStatMax, 1);
      MD::AddInt("Memory Profiler Overhead", &s_iMemoryProfilerOverhead, 0, int(c_iMemoryStatMax), 1);
      MD::AddInt("Static Alloc (+exe)", &s_iStaticAlloc, 0, int(c_iMemoryStatMax), 1);
      MD::AddInt64("System Used Memory", &s_iUsedMemorySystem, 0, c_iMemoryStatMax, 1);
      MD::AddInt64("System Total Memory", &s_iTotalMemorySystem, 0, c_iMemoryStatMax, 1);
      MD::CloseDirectory();
    }
    if (MD::OpenDirectory("Tracking")) {
      MD::AddBool("Value Tracker", &s_bValueTracker);
      MD::CloseDirectory();
    }
    if (MD::OpenDirectory("MemoryLog")) {
      MD::AddBool("Log Memory (detailed)", &s_bLogMemoryDetailed);
      MD::AddBool("Log Memory", &s_bLogMemory);
      MD::CloseDirectory();
    }
    if (MD::OpenDirectory("Time Debug")) {
      MD::AddBool("Switch Pause", &m_bSwitchPause);
      MD::AddFloat("TimeFactor", &m_fDebugTimeFactor, -10.0f, 10.0f, 0.1f);
      MD::AddBool("AdvanceOneFrame", &m_bAdvanceOneFrame);
      MD::AddBool("Half Speed", &s_bHalfSpeed);
      MD::CloseDirectory();
    }
    MD::CloseDirectory();
  }
  if (MD::OpenDirectory("Game")) {
    MD::AddBool("Draw Gizmo", &m_bDrawGizmo);
    MD::AddBool("Request to Exit", &m_bQuit);
    MD::CloseDirectory();
  }
  if (MD::OpenDirectory("Editor")) {
    MD::AddBool("Skip Road Building", &m_bSkipRoadBuild);
    MD::CloseDirectory();
  }
}

void GameContext::RemoveMenuDebugEntries() {
  if (!m_bMenuEntriesAdded) return;
  m_bMenuEntriesAdded = false;
  if (!MD::IsInitialized()) return;
  // Only the context's own entries go: the directories are shared.
  struct Group {
    const char* pDirectory;
    const char* pSubDirectory;
    const char* apNames[6];
  };
  static constexpr Group c_aGroups[] = {
      {"Graphic", nullptr, {"Show ImGui Metrics"}},
      {"MenuDebug", nullptr, {"Use gamepad cursor"}},
      {"Core", "Profiling", {"Bar Profiler", "ImGui Bar Profiler", "Inspector Profiler"}},
      {"Core", "Memory Stat",
       {"Total Allocated ", "Total Peak Allocated ", "Memory Profiler Overhead", "Static Alloc (+exe)",
        "System Used Memory", "System Total Memory"}},
      {"Core", "Tracking", {"Value Tracker"}},
      {"Core", "MemoryLog", {"Log Memory (detailed)", "Log Memory"}},
      {"Core", "Time Debug", {"Switch Pause", "TimeFactor", "AdvanceOneFrame", "Half Speed"}},
      {"Game", nullptr, {"Draw Gizmo", "Request to Exit"}},
      {"Editor", nullptr, {"Skip Road Building"}},
  };
  for (const Group& group : c_aGroups) {
    if (!MD::DirectoryExists(group.pDirectory) || !MD::OpenDirectory(group.pDirectory)) continue;
    const bool sub = group.pSubDirectory != nullptr;
    if (!sub || (MD::DirectoryExists(group.pSubDirectory) && MD::OpenDirectory(group.pSubDirectory))) {
      for (const char* name : group.apNames)
        if (name != nullptr) MD::Remove(name);
      if (sub) MD::CloseDirectory();
    }
    MD::CloseDirectory();
  }
}

// ---- time -------------------------------------------------------------------------------

float GameContext::GetLastDeltaTime() const {
  if (m_pClock == nullptr) return 0.0f;
  return m_pClock->GetLastDeltaTime() * m_fDebugTimeFactor * m_fTimeFactor;
}

float GameContext::GetUnmodifiedTime() const {
  if (m_pClock == nullptr) return 0.0f;
  return m_pClock->GetLastDeltaTime() * m_fDebugTimeFactor;
}

void GameContext::UpdatePhysicsTimeFactor() {
  if (GameServices::PhysicsManager* physics = GameServices::PhysicsManager::GetInstance())
    physics->SetTimeFactor(m_fTimeFactor * m_fDebugTimeFactor);
}

void GameContext::SetTimeFactor(float factor) {
  m_fTimeFactor = factor;
  UpdatePhysicsTimeFactor();
}

void GameContext::PushTimeFactor(float factor) {
  m_aTimeFactorStack.push_back(m_fTimeFactor);
  m_fTimeFactor = factor;
  UpdatePhysicsTimeFactor();
}

void GameContext::PopTimeFactor() {
  if (m_aTimeFactorStack.empty()) return;
  m_fTimeFactor = m_aTimeFactorStack.back();
  m_aTimeFactorStack.pop_back();
  UpdatePhysicsTimeFactor();
}

void GameContext::ClearTimeFactors() {
  m_fDebugTimeFactor = 1.0f;
  m_aTimeFactorStack.clear();
  m_fTimeFactor = 1.0f;
  UpdatePhysicsTimeFactor();
}

void GameContext::SetDebugTimeFactor(float factor) {
  m_fDebugTimeFactor = factor;
  UpdatePhysicsTimeFactor();
}

void GameContext::SetMaxFPS(float fps) {
  // NaN falls to the floor like any value not above it.
  m_fMaxFPS = fps > c_fMinMaxFPS ? std::fmin(fps, c_fMaxMaxFPS) : c_fMinMaxFPS;
}

bool GameContext::IsFixedStep() const {
  if (m_eFixedStepMode != E_FIXED_STEP_AUTO) return m_eFixedStepMode == E_FIXED_STEP_ON;
  return m_pGameEngine != nullptr && (m_pGameEngine->UsesGraphicsNULL() || m_pGameEngine->GetRenderer() == nullptr);
}

uint32_t GameContext::GetFixedStepMilliseconds() const {
  return static_cast<uint32_t>(std::lround(1000.0f / m_fMaxFPS));
}

void GameContext::DefineMountVar(const String& name, const String& value) {
  if (m_pGameEngine != nullptr) m_pGameEngine->DefineMountVar(name, value);
}

}  // namespace Arvenne::Game
