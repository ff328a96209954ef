// The game database's tests: a script host with the game's tables published,
// a "TUNING:/" drive over the sample data or over a folder of fixture files
// the test writes, and a database that plays the race manager's part: it owns
// one factory per table, loads them in the race manager's order with its
// checks, and answers the records' context (the AI settings included, which a
// test sets).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/result.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/filesystem/host_path.h"
#include "engine/filesystem/path.h"
#include "engine/lua/lua_script.h"
#include "game/enums/car_enums.h"
#include "game/enums/game_mode_enums.h"
#include "game/enums/race_enums.h"
#include "game/enums/roster_enums.h"
#include "game/enums/sound_enums.h"
#include "game/enums/surface_enums.h"
#include "game/factory/ai_par_times.h"
#include "game/factory/car_data.h"
#include "game/factory/car_parameter.h"
#include "game/factory/hyl_factory_context.h"
#include "game/factory/hyl_impact_sound.h"
#include "game/factory/hyl_pace_notes_factory.h"
#include "game/factory/rally_data.h"
#include "game/factory/special_data.h"
#include "game/factory/team_data.h"
#include "game/factory/tyre_data.h"
#include "game/utils/hyl_curve.h"

namespace FactoryTest {

using Arvenne::Game::ZVFactory;

// Publishes every table the factory files name members through.
inline void PublishTables() {
  const int results[] = {
      HylImpactMaterial::LuaRegister(),   HylTyreType::LuaRegister(),         HylTyreSubType::LuaRegister(),
      HylTyreCompound::LuaRegister(),     HylSurfaceTypes::LuaRegister(),     HylNationality::LuaRegister(),
      HylDirtType::LuaRegister(),         HylChampionships::LuaRegister(),    HylCarCategory::LuaRegister(),
      HYLLegendCategory::LuaRegister(),   HylCarShape::LuaRegister(),         HylWheelDrive::LuaRegister(),
      HylManufacturersId::LuaRegister(),  HylCarTuningCategory::LuaRegister(), HylCarTuningParameter::LuaRegister(),
      HylStageTypes::LuaRegister(),       HylSpeedPerCountry::LuaRegister(),  HylContentType::LuaRegister(),
      HylTeamDriversId::LuaRegister(),
  };
  for (const int result : results) EXPECT_EQ(result, 0);
}

// The database as its owner holds it, and the context its records read.
class TestDatabase : public HylFactoryContext {
 public:
  ZVFactory<HylImpactSoundParameter> oImpactSounds;
  HylCurve oParModifiers;
  ZVFactory<RallyData> oRallies;
  ZVFactory<ConstructorData> oConstructors;
  ZVFactory<CarData> oCars;
  ZVFactory<TyreData> oTyres;
  TyreAutoSelectConfig oAutoSelect;
  ZVFactory<TeamData> oTeams;
  ZVFactory<TeamData> oFakeTeams;
  ZVFactory<CarParameter> oCarParameters;
  ZVFactory<CarParameterRanges> oCarParameterRanges;
  ZVFactory<HylPaceNotesLibraryData> oPaceNotes;
  ZVFactory<HylPaceNotesLibraryData> oAdditionalInformation;
  ZVFactory<HylPaceNotesMergingData> oPaceNotesMerging;
  bool bParModifiersRead = false;

  // The AI side a test sets.
  float fM = 0.5f;
  float fQ = 20.0f;
  HylAITimeRandomMode eRandomMode = HylAITimeRandomMode::FromValue(0);
  float fCrashLoss = 0.0f;
  // Called at every wear update with the crew; returns the new time ratio.
  std::function<float(AITimeCalculation&)> fnWear;
  std::vector<const TeamData*> aTeams;
  bool bUseParsForEveryClass = false;
  HylAIPars oPars;
  bool bHasPars = false;
  std::vector<float> aCheckpoints;
  float fRaceLength = 0.0f;
  HylGameMode eGameMode = HylGameMode::FromValue(0);

  TestDatabase() : m_xScope(this) {}

  const ZVFactory<ConstructorData>* GetConstructorFactory() const override { return &oConstructors; }
  const ZVFactory<CarData>* GetCarFactory() const override { return &oCars; }
  const ZVFactory<RallyData>* GetRallyFactory() const override { return &oRallies; }
  const ZVFactory<TeamData>* GetTeamFactory() const override { return &oTeams; }
  const HylCurve* GetParModifierCurve() const override { return bParModifiersRead ? &oParModifiers : nullptr; }
  HylGameMode GetGameMode() const override { return eGameMode; }
  float GetAIGlobalTimeMultiplier() const override { return fM; }
  float GetAIDivider() const override { return fQ; }
  HylAITimeRandomMode GetAITimeRandomMode() const override { return eRandomMode; }
  void GetAITimeTeams(Arvenne::Array<const TeamData*>& teams) const override {
    teams.clear();
    for (const TeamData* team : aTeams) teams.push_back(team);
  }
  const HylAIPars* FindAIPars(const RallyData&, const SpecialData&) const override {
    return bHasPars ? &oPars : nullptr;
  }
  float ApplyAIWear(AITimeCalculation& crew, int32_t rallyIndex) override {
    return fnWear ? fnWear(crew) : HylFactoryContext::ApplyAIWear(crew, rallyIndex);
  }
  float ApplyAICrash(AITimeCalculation&, const HylAITimeRandomMode&) override { return fCrashLoss; }
  bool GetCheckpointDistances(const HylRace* race, Arvenne::Array<float>& distances, float& totalLength,
                              int32_t& laps) const override {
    if (race == nullptr || aCheckpoints.empty()) return false;
    distances.clear();
    for (const float d : aCheckpoints) distances.push_back(d);
    totalLength = fRaceLength;
    laps = 1;
    return true;
  }

  // The opponents as the race manager lists them: the "Teams" whose
  // championship is neither Legend nor Bonus, then every "FakeLegendTeams".
  void UseFactoryTeams() {
    aTeams.clear();
    for (const auto& entry : oTeams) {
      const int championship = entry.second->m_eChampionship.GetIntValue();
      if (championship != 4 && championship != 5) aTeams.push_back(entry.second);
    }
    for (const auto& entry : oFakeTeams) aTeams.push_back(entry.second);
  }

  // The race manager's fourteen loads, in order, with its checks; the first
  // failing step's result.
  int LoadAll() {
    const auto load = [](auto& factory, const char* file, const char* table) {
      return factory.MorphLoadFromFile(Arvenne::String(file), Arvenne::String(table), false);
    };
    if (!load(oImpactSounds, "TUNING:/FACTORIES/IMPACTSOUNDS.CFG", "ImpactSounds")) return Arvenne::c_iResultFail;
    Arvenne::Core::LuaScript* script = Arvenne::Core::LuaScript::GetInstance();
    if (const int result =
            script->DoFile(Arvenne::Core::VirtualPath("TUNING:/FACTORIES/RALLIES.CFG"), "TempParModifiers");
        result != 0)
      return result;
    {
      const LuaPlus::LuaObject curve = script->GetGlobal("TempParModifiers").RawGetByName("ParModifiers");
      lua_State* L = curve.GetCState();
      if (L == nullptr) return Arvenne::c_iResultFileOpen;
      curve.PushValue(L);
      bParModifiersRead = oParModifiers.Load(L, -1);
      lua_pop(L, 1);
      script->DoString("TempParModifiers = nil");
      if (!bParModifiersRead) return Arvenne::c_iResultFileOpen;
    }
    if (!load(oRallies, "TUNING:/FACTORIES/RALLIES.CFG", "Rallies")) return Arvenne::c_iResultFail;
    std::vector<const RallyData*> main;
    for (const auto& entry : oRallies) main.push_back(entry.second);
    if (!load(oRallies, "TUNING:/FACTORIES/BONUS_RALLIES.CFG", "Rallies") || oRallies.size() == 0)
      return Arvenne::c_iResultFail;
    int index = 0;
    for (const auto& entry : oRallies) {
      entry.second->m_iIndex = index;
      bool isMain = false;
      for (const RallyData* rally : main) isMain = isMain || rally == entry.second;
      if (!isMain) {
        entry.second->m_bIsBonus = true;
        if (index < int(main.size())) return Arvenne::c_iResultFail;
      }
      ++index;
    }
    if (!load(oConstructors, "TUNING:/FACTORIES/CONSTRUCTORS.CFG", "Constructors") || oConstructors.empty())
      return Arvenne::c_iResultFail;
    if (!load(oCars, "TUNING:/FACTORIES/CARS.CFG", "Cars") || oCars.empty() || !oCars.FindEnumerator("Ghost"))
      return Arvenne::c_iResultFail;
    if (!load(oTyres, "TUNING:/FACTORIES/TYRES.CFG", "Setups") || oTyres.empty()) return Arvenne::c_iResultFail;
    if (const int result = oAutoSelect.Load(); result != 0) return result;
    if (!load(oTeams, "TUNING:/FACTORIES/TEAMS.CFG", "Teams") || oTeams.empty()) return Arvenne::c_iResultFail;
    if (!load(oFakeTeams, "TUNING:/FACTORIES/TEAMS.CFG", "FakeLegendTeams") || oFakeTeams.empty())
      return Arvenne::c_iResultFail;
    if (!load(oCarParameters, "TUNING:/FACTORIES/CARPARAMETERS.CFG", "CarTuningParameters") ||
        oCarParameters.size() != 33)
      return Arvenne::c_iResultFail;
    if (!load(oCarParameterRanges, "TUNING:/FACTORIES/CARPARAMETERSRANGES.CFG", "CarTuningParametersRanges"))
      return Arvenne::c_iResultFail;
    if (!load(oPaceNotes, "TUNING:/FACTORIES/PACENOTES/PACENOTES.CFG", "PaceNotes") || oPaceNotes.empty())
      return Arvenne::c_iResultFail;
    if (!load(oAdditionalInformation, "TUNING:/FACTORIES/PACENOTES/PACENOTES.CFG", "AdditionalInformation") ||
        oAdditionalInformation.empty())
      return Arvenne::c_iResultFail;
    if (!load(oPaceNotesMerging, "TUNING:/FACTORIES/PACENOTES/PACENOTES.CFG", "PaceNotesMerging") ||
        oPaceNotesMerging.empty())
      return Arvenne::c_iResultFail;
    return Arvenne::c_iResultOk;
  }

 private:
  ScopedHylFactoryContext m_xScope;
};

// A fresh script host, the game's tables published, and "TUNING:/" over a
// folder: the sample data's, or a fresh one the test fills.
class FactoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Arvenne::Core::FileSystemController::CreateInstance(), 0);
    ASSERT_EQ(Arvenne::Core::LuaScript::CreateGlobalInstance(), 0);
    PublishTables();
  }
  void TearDown() override {
    Arvenne::Core::LuaScript::DestroyGlobalInstance();
    Arvenne::Core::FileSystemController::DestroyInstance();
    if (!m_sFolder.empty()) std::filesystem::remove_all(m_sFolder);
  }

  // "TUNING:/" over the sample data.
  void MountSampleData() { MountTuning(std::string(ARVENNE_DATA_DIR) + "/COMMON/TUNING"); }
  // "TUNING:/" over a fresh folder; Put writes files into it.
  void MountFixture() {
    std::string pattern = (std::filesystem::temp_directory_path() / "arvenne_factory_XXXXXX").string();
    m_sFolder = mkdtemp(pattern.data());
    MountTuning(m_sFolder);
  }
  void Put(const std::string& name, const std::string& text) {
    const std::filesystem::path path = std::filesystem::path(m_sFolder) / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

 private:
  void MountTuning(const std::string& folder) {
    Arvenne::Core::FileSystemController* files = Arvenne::Core::FileSystemController::GetInstance();
    const Arvenne::Core::PhysicalPath path = Arvenne::Core::HostPath::FromPosix(folder.c_str());
    ASSERT_EQ(files->Mount(path, Arvenne::Core::E_DEFAULT), 0);
    ASSERT_EQ(files->AddAlias(Arvenne::Core::VirtualPath("TUNING:/"), path), 0);
  }

  std::string m_sFolder;
};

}  // namespace FactoryTest
