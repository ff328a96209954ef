// The engine's own debug-menu entries: developer switches over engine members
// that the split screen, world shift, locale and budget code own. The entries
// point into the engine, so they leave the menu before the engine (or the
// core module that owns the menu) goes.
#include <bit>

#include "engine/core/events/core_event_manager.h"
#include "engine/core/events/event.h"
#include "engine/cvar/menu_debug.h"
#include "engine/devtools/info_tracking.h"
#include "engine/game/game_engine.h"
#include "engine/locale/locale_manager.h"

namespace Arvenne::Game {

namespace {

namespace MD = Core::MenuDebug;

// The labels of the split-screen override, in the order of its values.
constexpr const char* c_aSplitOverrideLabels[] = {"None", "Fullscreen", "Vertical/Horizontal"};
constexpr int c_iSplitOverrideSplit = 2;

// Range of the world-shift debug value along x.
constexpr float c_fDebugShiftMin = -2560000.0f;
constexpr float c_fDebugShiftMax = 5120000.0f;

// The entries of each directory, so that removal takes exactly those.
constexpr const char* c_aRendererEntries[] = {
    "Public Decimation Factor",       "SplitScreen Override",          "SplitScreen Camera Mask override",
    "Split Global Decimation Factor", "Split Public Decimation Factor", "Split GIS Local Decimation Factor",
};
constexpr const char* c_aReferenceEntries[] = {
    "Activate world shift", "Bind camera position to reference point", "Display shift reference point",
    "Shift",                "Apply shift",
};

GameEngine* EngineOf(void* userData) { return static_cast<GameEngine*>(userData); }

// "Vertical/Horizontal" asks for the split at the next frame; "None" and
// "Fullscreen" for one picture.
void OnSplitOverrideChanged(const String&, void*, void* userData) {
  GameEngine* engine = EngineOf(userData);
  engine->ChangeSplitNextFrame(engine->GetSplitOverride() == c_iSplitOverrideSplit);
}

// A mask showing both players splits the screen with the game's layout.
void OnCameraMaskChanged(const String&, void*, void* userData) {
  GameEngine* engine = EngineOf(userData);
  const bool both = std::popcount(static_cast<unsigned>(engine->GetCameraMaskOverride())) > 1;
  if (both) engine->SetSplitOverride(c_iSplitOverrideSplit);
  engine->SetSplitModeOn(both, false);
}

void OnLanguageChanged(const String&, void* data, void* userData) {
  GameEngine::DebugLanguageChanged(*static_cast<const SystemInfo::SystemLanguages*>(data), EngineOf(userData));
}

}  // namespace

void GameEngine::DebugLanguageChanged(const SystemInfo::SystemLanguages& language, GameEngine* engine) {
  SystemInfo::SystemInfo::GetSystemInfo()->SetAppLocaleLanguage(language);
  if (engine != nullptr) engine->LoadLocalization();
  if (Core::CoreEventManager* events = Core::CoreEventManager::GetInstance()) {
    const Core::Event event(&Core::LocaleManager::GetLocaLanguageChangeEvent());
    events->Send(event, Core::EventChannelID(Core::EventChannelID::evChannelGame));
  }
}

void GameEngine::AddMenuDebugEntries() {
  if (m_bMenuEntriesAdded || !MD::IsInitialized()) return;
  m_bMenuEntriesAdded = true;
  Core::InfoTrackingAPI::RegisterMenuDebug();

  if (MD::OpenDirectory("Renderer")) {
    MD::AddFloat("Public Decimation Factor", &m_fPublicDecimationFactor, 0.0f, 1.0f, 0.05f);
    if (MD::Combo* combo = MD::AddCombo("SplitScreen Override", &m_iSplitOverride, &OnSplitOverrideChanged,
                                        this)) {
      for (const char* label : c_aSplitOverrideLabels) combo->AddEntry(label);
    }
    MD::AddInt("SplitScreen Camera Mask override", &m_iCameraMaskOverride, 0, 3, 1, &OnCameraMaskChanged,
               this);
    MD::AddFloat("Split Global Decimation Factor", &m_fSplitDecimationFactor, 0.0f, 1.0f, 0.05f);
    MD::AddFloat("Split Public Decimation Factor", &m_fSplitPublicDecimationFactor, 0.0f, 1.0f, 0.05f);
    MD::AddFloat("Split GIS Local Decimation Factor", &m_fSplitGISLocalDecimationFactor, 0.0f, 1.0f, 0.05f);
    MD::CloseDirectory();
  }
  if (MD::OpenDirectory("Reference Systems")) {
    MD::AddBool("Activate world shift", &m_bShiftActivated);
    MD::AddBool("Bind camera position to reference point", &m_bShiftFollowCamera);
    MD::AddBool("Display shift reference point", &m_bShowShiftReferencePoint);
    // A one-off shift along x by hand, applied by the next UpdateShift.
    MD::AddFloat("Shift", &s_fDebugShift, c_fDebugShiftMin, c_fDebugShiftMax, 0.1f);
    MD::AddBool("Apply shift", &s_bDebugApplyShift);
    MD::CloseDirectory();
  }
  if (MD::OpenDirectory("LocaleManager")) {
    m_eDebugLanguage = SystemInfo::SystemInfo::GetSystemInfo()->GetAppLocaleLanguage();
    MD::AddStringEnum("Language", &m_eDebugLanguage, &OnLanguageChanged, this);
    MD::CloseDirectory();
  }
  if (MD::OpenDirectory("Core")) {
    if (MD::OpenDirectory("Budget")) {
      MD::AddFunc("Budget Preset", &GameEngine::SwitchBudgetPresetActive);
      MD::CloseDirectory();
    }
    MD::CloseDirectory();
  }
}

void GameEngine::RemoveMenuDebugEntries() {
  if (!m_bMenuEntriesAdded) return;
  m_bMenuEntriesAdded = false;
  if (!MD::IsInitialized()) return;
  // Looks each directory up without adding it.
  const auto inDirectory = [](const char* directory, auto&& remove) {
    if (!MD::DirectoryExists(directory) || !MD::OpenDirectory(directory)) return;
    remove();
    MD::CloseDirectory();
  };
  inDirectory("Renderer", [] {
    for (const char* name : c_aRendererEntries) MD::Remove(name);
  });
  inDirectory("Reference Systems", [] {
    for (const char* name : c_aReferenceEntries) MD::Remove(name);
  });
  inDirectory("LocaleManager", [] { MD::Remove("Language"); });
  inDirectory("Core", [&] { inDirectory("Budget", [] { MD::Remove("Budget Preset"); }); });
  Core::InfoTrackingAPI::UnregisterMenuDebug();
}

}  // namespace Arvenne::Game
