// The engine's debug-menu entries after start-up: their places, kinds and
// ranges, the fields they edit, the split-screen and budget reactions, and
// the language switch with its deferred event.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/events/core_event_manager.h"
#include "engine/core/events/event.h"
#include "engine/core/result.h"
#include "engine/cvar/menu_debug.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "engine/locale/locale_manager.h"
#include "engine/memory/budget.h"
#include "engine/system/system_info.h"
#include "tests/engine/game/engine_fixture.h"

using namespace Arvenne;
using namespace Arvenne::Game;
namespace MD = Arvenne::Core::MenuDebug;

namespace {

// Counts the game's language hook.
class CountingEngine : public GameEngine {
 public:
  int LoadLocalization() override {
    ++m_iLocalizations;
    return 0;
  }
  int m_iLocalizations = 0;
};

// The position of an entry in the menu's list of used entries, or -1.
int IndexOf(const char* path) {
  for (int i = 0; i < MD::GetNbValue(); ++i) {
    const MD::Value* entry = MD::GetValueList()[i];
    const String parents = entry->GetPath();  // the ancestors' names
    if ((parents.empty() ? entry->m_sName : parents + "." + entry->m_sName) == path) return i;
  }
  return -1;
}

MD::Value* Find(const char* path) {
  const int index = IndexOf(path);
  return index < 0 ? nullptr : MD::GetValueList()[index];
}

// Remembers the events of one channel.
class Recorder : public Core::EventListener {
 public:
  void OnEvent(Core::EventChannelID channel, const Core::Event& event) override {
    ++m_iCount;
    m_uiLastId = event.GetID();
  }
  int m_iCount = 0;
  uint32_t m_uiLastId = 0;
};

using DebugEntriesTest = EngineFixture::EngineTest;

}  // namespace

TEST_F(DebugEntriesTest, EntriesExistWithTheirKindsAndRanges) {
  CountingEngine engine;
  ASSERT_EQ(Start(engine), c_iResultOk);
  struct Row {
    const char* pPath;
    uint32_t eType;
    float fMin, fMax, fStep;  // floats; integers use the same columns
  };
  const Row rows[] = {
      {"Renderer.Public Decimation Factor", MD::E_TYPE_FLOAT, 0.0f, 1.0f, 0.05f},
      {"Renderer.SplitScreen Override", MD::E_TYPE_COMBO, 0, 0, 0},
      {"Renderer.SplitScreen Camera Mask override", MD::E_TYPE_INT, 0, 3, 1},
      {"Renderer.Split Global Decimation Factor", MD::E_TYPE_FLOAT, 0.0f, 1.0f, 0.05f},
      {"Renderer.Split Public Decimation Factor", MD::E_TYPE_FLOAT, 0.0f, 1.0f, 0.05f},
      {"Renderer.Split GIS Local Decimation Factor", MD::E_TYPE_FLOAT, 0.0f, 1.0f, 0.05f},
      {"Reference Systems.Activate world shift", MD::E_TYPE_BOOL, 0, 0, 0},
      {"Reference Systems.Bind camera position to reference point", MD::E_TYPE_BOOL, 0, 0, 0},
      {"Reference Systems.Display shift reference point", MD::E_TYPE_BOOL, 0, 0, 0},
      {"Reference Systems.Shift", MD::E_TYPE_FLOAT, -2560000.0f, 5120000.0f, 0.1f},
      {"Reference Systems.Apply shift", MD::E_TYPE_BOOL, 0, 0, 0},
      {"LocaleManager.Language", MD::E_TYPE_STRING_ENUM, 0, 0, 0},
      {"Core.Budget.Budget Preset", MD::E_TYPE_FUNC, 0, 0, 0},
  };
  for (const Row& row : rows) {
    const MD::Value* entry = Find(row.pPath);
    ASSERT_NE(entry, nullptr) << row.pPath;
    EXPECT_EQ(entry->m_eType, row.eType) << row.pPath;
    if (row.eType == MD::E_TYPE_FLOAT) {
      EXPECT_FLOAT_EQ(entry->m_fMin, row.fMin) << row.pPath;
      EXPECT_FLOAT_EQ(entry->m_fMax, row.fMax) << row.pPath;
      EXPECT_FLOAT_EQ(entry->m_fStep, row.fStep) << row.pPath;
    } else if (row.eType == MD::E_TYPE_INT) {
      EXPECT_EQ(entry->m_iMin, int64_t(row.fMin)) << row.pPath;
      EXPECT_EQ(entry->m_iMax, int64_t(row.fMax)) << row.pPath;
      EXPECT_EQ(entry->m_iStep, int64_t(row.fStep)) << row.pPath;
    }
  }
  const MD::Combo* combo = Find("Renderer.SplitScreen Override")->m_pCombo;
  ASSERT_NE(combo, nullptr);
  ASSERT_EQ(combo->GetNbEntry(), 3);
  EXPECT_STREQ(combo->GetLabel(0), "None");
  EXPECT_STREQ(combo->GetLabel(1), "Fullscreen");
  EXPECT_STREQ(combo->GetLabel(2), "Vertical/Horizontal");
  // The language entry starts at the language start-up chose.
  const auto* language = static_cast<const SystemInfo::SystemLanguages*>(Find("LocaleManager.Language")->m_pData);
  EXPECT_EQ(language->GetIntValue(), SystemInfo::SystemInfo::GetSystemInfo()->GetAppLocaleLanguage().GetIntValue());
  EXPECT_EQ(language->GetIntValue(), engine.GetLanguage().GetIntValue());
  // The info-tracking link's entries come first.
  const int status = IndexOf("Core.InfoTracking.Status");
  ASSERT_GE(status, 0);
  EXPECT_LT(status, IndexOf("Renderer.Public Decimation Factor"));

  // Removal takes the engine's entries and leaves the context's.
  engine.RemoveMenuDebugEntries();
  for (const Row& row : rows) EXPECT_EQ(Find(row.pPath), nullptr) << row.pPath;
  EXPECT_NE(Find("Core.Time Debug.TimeFactor"), nullptr);
  EXPECT_EQ(engine.Destroy(), c_iResultOk);
}

TEST_F(DebugEntriesTest, EditingAnEntryChangesItsEngineField) {
  GameEngine engine;
  ASSERT_EQ(Start(engine), c_iResultOk);
  Find("Renderer.Public Decimation Factor")->Decrease(1.0f);
  EXPECT_FLOAT_EQ(engine.GetPublicDecimationFactorSetting(), 0.95f);
  Find("Renderer.Split Global Decimation Factor")->Increase(1.0f);
  EXPECT_FLOAT_EQ(engine.GetSplitDecimationFactor(), 0.75f);
  Find("Renderer.Split Public Decimation Factor")->Increase(1.0f);
  EXPECT_FLOAT_EQ(engine.GetSplitPublicDecimationFactor(), 0.35f);
  Find("Renderer.Split GIS Local Decimation Factor")->Decrease(1.0f);
  EXPECT_FLOAT_EQ(engine.GetSplitGISLocalDecimationFactor(), 0.45f);
  Find("Reference Systems.Activate world shift")->Increase(1.0f);
  EXPECT_TRUE(engine.IsShiftActivated());
  Find("Reference Systems.Bind camera position to reference point")->Increase(1.0f);
  EXPECT_TRUE(engine.IsShiftFollowCamera());
  Find("Reference Systems.Display shift reference point")->Increase(1.0f);
  EXPECT_TRUE(engine.IsShowShiftReferencePoint());

  // The one-off shift by hand moves the world at the next update.
  engine.SetShiftBoundary(Math::Vector3{500.0f, 0.0f, 500.0f});
  *static_cast<float*>(Find("Reference Systems.Shift")->m_pData) = 12.5f;
  Find("Reference Systems.Apply shift")->Increase(1.0f);
  engine.UpdateShift();
  EXPECT_FLOAT_EQ(engine.GetTotalShift().x, 12.5f);
  EXPECT_FALSE(GameEngine::s_bDebugApplyShift);
  EXPECT_EQ(engine.Destroy(), c_iResultOk);
}

TEST_F(DebugEntriesTest, SplitScreenOverrideAndCameraMask) {
  GameEngine engine;
  ASSERT_EQ(Start(engine), c_iResultOk);
  GameContext* context = engine.GetGameContext();
  MD::Value* splitOverride = Find("Renderer.SplitScreen Override");
  struct Step {
    const char* pLabel;
    bool bSplit;
  };
  // Each choice takes effect at the next frame.
  for (const Step& step : {Step{"Fullscreen", false}, Step{"Vertical/Horizontal", true}, Step{"None", false},
                           Step{"Fullscreen", false}}) {
    splitOverride->Increase(1.0f);
    EXPECT_STREQ(splitOverride->m_pCombo->GetLabel(engine.GetSplitOverride()), step.pLabel);
    EXPECT_EQ(engine.IsSplitRequested(), step.bSplit) << step.pLabel;
    ASSERT_EQ(context->RenderOneFrame(), c_iResultOk);
    EXPECT_EQ(engine.IsSplit(), step.bSplit) << step.pLabel;
  }

  // A mask of both players splits at once with the game's split; one player
  // does not.
  engine.SetSplitOverride(0);
  MD::Value* mask = Find("Renderer.SplitScreen Camera Mask override");
  struct MaskStep {
    int iMask;
    bool bSplit;
    int iOverride;
  };
  for (const MaskStep& step : {MaskStep{1, false, 0}, MaskStep{2, false, 0}, MaskStep{3, true, 2}}) {
    mask->Increase(1.0f);
    EXPECT_EQ(engine.GetCameraMaskOverride(), step.iMask);
    EXPECT_EQ(engine.IsSplit(), step.bSplit) << step.iMask;
    EXPECT_EQ(engine.GetSplitOverride(), step.iOverride) << step.iMask;
  }
  mask->Increase(1.0f);  // wraps to 0: one picture again
  EXPECT_FALSE(engine.IsSplit());
  EXPECT_EQ(engine.Destroy(), c_iResultOk);
}

TEST_F(DebugEntriesTest, BudgetPresetTogglesAndAsksForAnUpdate) {
  GameEngine engine;
  ASSERT_EQ(Start(engine), c_iResultOk);
  const bool before = Core::Budget::IsBudgetPresetActive();
  EXPECT_FALSE(engine.IsBudgetPresetUpdateRequested());
  reinterpret_cast<MD::Function>(Find("Core.Budget.Budget Preset")->m_pData)();
  EXPECT_NE(Core::Budget::IsBudgetPresetActive(), before);
  EXPECT_TRUE(engine.IsBudgetPresetUpdateRequested());
  EXPECT_EQ(engine.Destroy(), c_iResultOk);
}

TEST_F(DebugEntriesTest, ALanguageChangeReachesTheTextsAndQueuesTheEvent) {
  CountingEngine engine;
  ASSERT_EQ(Start(engine), c_iResultOk);
  Core::CoreEventManager events;
  ASSERT_EQ(events.Create(), 0);
  Recorder game, other;
  events.RegisterListener(&game, Core::EventChannelID(Core::EventChannelID::evChannelGame));
  events.RegisterListener(&other, Core::EventChannelID(Core::EventChannelID::evChannelDefault));
  const uint32_t change = Core::LocaleManager::GetLocaLanguageChangeEvent().GetID();

  // Through the entry.
  const int before = SystemInfo::SystemInfo::GetSystemInfo()->GetAppLocaleLanguage().GetIntValue();
  MD::Value* entry = Find("LocaleManager.Language");
  entry->Increase(1.0f);
  const auto* chosen = static_cast<const SystemInfo::SystemLanguages*>(entry->m_pData);
  EXPECT_NE(chosen->GetIntValue(), before);
  EXPECT_EQ(SystemInfo::SystemInfo::GetSystemInfo()->GetAppLocaleLanguage().GetIntValue(), chosen->GetIntValue());
  EXPECT_EQ(engine.m_iLocalizations, 1);
  EXPECT_EQ(game.m_iCount, 0);  // delivered by the next update
  events.OnManage(0.0f);
  EXPECT_EQ(game.m_iCount, 1);
  EXPECT_EQ(game.m_uiLastId, change);
  EXPECT_EQ(other.m_iCount, 0);

  // Directly.
  SystemInfo::SystemLanguages french;
  ASSERT_TRUE(french.SetValue("FR"));
  GameEngine::DebugLanguageChanged(french, &engine);
  EXPECT_EQ(SystemInfo::SystemInfo::GetSystemInfo()->GetAppLocaleLanguage().GetIntValue(), french.GetIntValue());
  EXPECT_EQ(engine.m_iLocalizations, 2);
  events.OnManage(0.0f);
  EXPECT_EQ(game.m_iCount, 2);
  events.UnregisterListener(&game);
  events.UnregisterListener(&other);
  events.Destroy();
  EXPECT_EQ(engine.Destroy(), c_iResultOk);
}

TEST(DebugLanguageTest, WithoutAnEventManagerNothingIsSentAndNothingFails) {
  ASSERT_EQ(Core::CoreEventManager::GetInstance(), nullptr);
  CountingEngine engine;
  SystemInfo::SystemLanguages german;
  ASSERT_TRUE(german.SetValue("GE"));
  GameEngine::DebugLanguageChanged(german, &engine);
  EXPECT_EQ(SystemInfo::SystemInfo::GetSystemInfo()->GetAppLocaleLanguage().GetIntValue(), german.GetIntValue());
  EXPECT_EQ(engine.m_iLocalizations, 1);
  // Without an engine only the language changes.
  SystemInfo::SystemLanguages english;
  ASSERT_TRUE(english.SetValue("EN"));
  GameEngine::DebugLanguageChanged(english, nullptr);
  EXPECT_EQ(SystemInfo::SystemInfo::GetSystemInfo()->GetAppLocaleLanguage().GetIntValue(), english.GetIntValue());
  SystemInfo::SystemInfo::Destroy();
}
