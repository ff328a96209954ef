// The game's race manager: owner of the game database (every record factory
// of "TUNING:/FACTORIES/" and the race tuning files), loaded once at start-up
// in a fixed order with its checks, and the team tables the menus and the
// opponent choice read. It answers the database look-ups of the menus, the
// career and the race, and the racing framework's vehicle queries. There is
// one for the whole run; the rest of the game reaches it through GetInstance.
//
// While created it is the installed factory context, so records read during
// and after its loads find their factories through it.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/string.h"
#include "engine/core/string_id.h"
#include "engine/game/zv_factory.h"
#include "engine/math/vector.h"
#include "game/enums/car_enums.h"
#include "game/enums/game_mode_enums.h"
#include "game/enums/race_enums.h"
#include "game/enums/roster_enums.h"
#include "game/enums/surface_enums.h"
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
#include "racing/race/race_manager.h"

namespace LuaPlus {
class LuaObject;
}

// Reads a script list of integers: every integer value of the table, in its
// iteration order (other values skipped). False, the list untouched, when the
// value is no table; otherwise the list is replaced.
bool ReadIntList(const LuaPlus::LuaObject& value, Arvenne::Array<int>& out);
// Reads a script list of points: every element that is a table of at least
// two values gives (first, second); other elements are skipped. False, the
// list untouched, when the value is no table; otherwise the list is replaced.
bool ReadPointList(const LuaPlus::LuaObject& value, Arvenne::Array<Arvenne::Math::Vector2>& out);

// The values the game car's collision damage reads: the current scales of the
// damage difficulty and the damage file's curves.
struct HylDamageModel {
  float fMasterScale = 1.0f;
  float fCarDamageRatio = 1.0f;
  float fBreakablesRatio = 1.0f;
  float fMinimumDamageToHandleCollision = 0.0f;
  Arvenne::Array<Arvenne::Math::Vector2> aImpactSpeedRatio;
  Arvenne::Array<Arvenne::Math::Vector2> aImpactMassRatio;
  // x is |cos(angle)|, ascending.
  Arvenne::Array<Arvenne::Math::Vector2> aImpactAngleRatio;

  static HylDamageModel& Get();
};

// The camera shake of one view while driving off the road.
struct HylOffroadShake {
  float fStartStrength = 0.0f;
  float fStartVehicleSpeed = 0.0f;
  float fEndStrength = 0.0f;
  float fEndVehicleSpeed = 0.0f;
  float fDuration = 0.0f;
};

// The repair of one part on the car-repair screen: all at once (time and
// cost of the whole repair) or by the percent (time and cost per percent).
struct HylRepairData {
  HylRepairPart ePart = HylRepairPart::FromValue(0);
  bool bOneShotRepair = false;
  int32_t iRepairTime = 0;
  int32_t iRepairCost = 0;

  // False unless "RepairPart" names a part and the time and cost keys of
  // its kind are numbers.
  bool Load(const LuaPlus::LuaObject& element);
};

// One key of the velocity-loss table: ratios at a car speed.
struct HylVelocityLossKey {
  float fRatioA = 0.0f;
  float fRatioB = 0.0f;
  float fRatioC = 0.0f;
  float fCarSpeed = 0.0f;
};

// The teams of one "TeamName" within a car category.
struct HylTeamGroup {
  int32_t iTeamName = -1;
  Arvenne::Array<const TeamData*> aTeams;
};

class HylRaceManager : public Arvenne::Racing::Tz5RaceManager, public HylFactoryContext {
 public:
  static constexpr int c_iDifficultyCount = 5;
  static constexpr int c_iChampionshipCount = 6;
  static constexpr int c_iCarCategoryCount = 5;
  static constexpr int c_iCarParameterCount = 33;
  // Team-driver ids from this one on are fake-legend teams.
  static constexpr uint32_t c_uiFakeLegendFirstId = 104;
  static constexpr int c_iTeamDriverIdCount = 226;

  static HylRaceManager* GetInstance() { return s_pSingletonInstance; }

  HylRaceManager();
  ~HylRaceManager() override;
  uint32_t SizeOf() const override { return sizeof(HylRaceManager); }

  // Loads the game database and the race tuning files; the first failing
  // step's result (logged with its file and table), 0 on success.
  int Create(Arvenne::Game::BaseObject* parent, const Desc* desc) override;
  int Destroy() override;

  // ---- the framework's vehicle queries ----
  Arvenne::Racing::Tz5Vehicle* GetVehicleById(int id) override;
  Arvenne::Racing::Tz5Vehicle* GetVehicleByPlayerIndex(int playerIndex) override;

  // ---- factory context ----
  const Arvenne::Game::ZVFactory<ConstructorData>* GetConstructorFactory() const override { return &m_oConstructors; }
  const Arvenne::Game::ZVFactory<CarData>* GetCarFactory() const override { return &m_oCars; }
  const Arvenne::Game::ZVFactory<RallyData>* GetRallyFactory() const override { return &m_oRallies; }
  const Arvenne::Game::ZVFactory<TeamData>* GetTeamFactory() const override { return &m_oTeams; }
  const HylCurve* GetParModifierCurve() const override { return m_bParModifiersRead ? &m_oParModifiers : nullptr; }
  HylGameMode GetGameMode() const override { return m_eGameMode; }

  // ---- race tuning files ----
  int LoadDamageSettings();
  // Out of range: the values stay, with a warning.
  void SetDamageLevel(const HylDamageDifficulty& difficulty);
  void ReloadDamageSettings();
  int LoadOffroadShakeCamConfig();
  int ReloadOffroadShakeCamConfig();
  // Fills the repair data from the car-repair table: 0x10000 when it is no
  // table, 0x10002 when its "RepairData" is no list; elements that do not
  // load are left out.
  int LoadRepairData(const LuaPlus::LuaObject& table);
  const Arvenne::Array<HylRepairData>& GetRepairData() const { return m_aRepairData; }
  // The damage table of a row (0 master scale, 1 car damage, 2 breakables).
  float GetDamageSetting(int row, int difficulty) const;
  const HylOffroadShake& GetInsideShake() const { return m_xInsideShake; }
  const HylOffroadShake& GetOutsideShake() const { return m_xOutsideShake; }

  // ---- rallies and specials ----
  const RallyData* GetRallyData(int position) const;
  int GetRallyIndex(const RallyData* rally) const;
  const RallyData* FindRallyByCountry(const HylNationality& country) const;
  const RallyData* FindRallyByLevel(const Arvenne::String& levelName) const;
  bool FindSpecialIndicesByLeaderboardTable(Arvenne::String tableName, int& rallyIndex, int& specialIndex) const;
  bool FindSpecialByLeaderboardTable(Arvenne::String tableName, const RallyData*& rally,
                                     const SpecialData*& special) const;

  // ---- teams, cars, constructors ----
  const TeamData* GetCarData(int teamDriverId) const;
  const TeamData* FindTeamData(uint32_t teamDriverId) const;
  const TeamData* GetDefaultCarData() const { return GetCarData(1); }
  const CarData* GetFallbackCar() const;
  const TeamData* FindTeamOfCar(const CarData* car) const;
  // False (the group untouched) when no group holds the id's record.
  bool GetTeamGroup(int teamDriverId, HylTeamGroup& out) const;
  void GetOpponentCandidates(Arvenne::Array<const TeamData*>& out) const;
  // Empties `excluded` before returning.
  const TeamData* PickRandomTeamOfChampionship(const HylChampionships& championship, Arvenne::Array<int>& excluded);
  const TeamData* PickAnyTeamOfChampionship(const HylChampionships& championship);
  // An opponent for the player's team record: a candidate of the player's car
  // category whose car is available, never the player's record nor a record
  // sharing the player's car; in the Legend and Bonus categories only one
  // derived from the player's record or from such a record. Null for no
  // player record or no candidate. (Races ask it for the first race player
  // profile's record.)
  const TeamData* PickRandomOpponentTeam(const TeamData* player) const;
  // Without an installation manager the package test is left out.
  bool IsCarAvailable(int teamDriverId) const;
  const CarData* FindCarByName(Arvenne::StringId name) const;
  const CarParameterRanges* GetCarTuningRanges(const CarData* car) const;
  const CarParameterRanges* FindCarTuningRangesByChampionship(const HylChampionships& championship) const;
  // The constructor of the team record's car, or null.
  const ConstructorData* GetConstructorOfTeam(const TeamData* team) const;
  const ConstructorData* FindConstructorByManufacturer(int manufacturer) const;
  // "" when the index falls outside the car's "Wheels".
  Arvenne::String GetWheelName(const CarData* car, int wheelPosition, int tyreType) const;
  Arvenne::String GetWheelNameByCarIndex(int carIndex, int wheelPosition, int tyreType) const;
  void GetCarWipersLimit(int carIndex, float out[4]) const;

  // ---- tyres ----
  const TyreData* FindTyreData(const HylTyreType& type, const CarData* car, const HylTyreSubType& subType,
                               const HylTyreCompound& compound) const;
  const TyreData* GetDefaultTyreData(int tyreType, const CarData* car) const;
  const TyreData* PickTyre(const SpecialData* special, const CarData* car) const;
  const TyreData* PickTyreForSpecials(const Arvenne::Array<const SpecialData*>& specials, const CarData* car) const;
  // Without weather, career or online events: 0.
  float GetEventMaxWetness() const { return 0.0f; }

  // ---- pace notes ----
  const HylPaceNotesLibraryData* GetPaceNote(int position) const { return m_oPaceNotes.GetByIndex(position); }
  const HylPaceNotesLibraryData* GetAdditionalInformation(int position) const {
    return m_oAdditionalInformation.GetByIndex(position);
  }
  const HylPaceNotesMergingData* GetPaceNoteMerging(int position) const {
    return m_oPaceNotesMerging.GetByIndex(position);
  }

  // ---- other values ----
  // In online multiplayer the manager's own; MEDIUM without a game profile.
  HylDamageDifficulty GetDamageDifficulty() const;
  Arvenne::Math::Vector3 GetVelocityLossRatios(float carSpeed) const;
  Arvenne::Array<HylVelocityLossKey>& GetVelocityLossTable() { return m_aVelocityLoss; }

  // ---- state ----
  int GetGhostCarIndex() const { return m_iGhostCarIndex; }
  void SetGameMode(const HylGameMode& mode) { m_eGameMode = mode; }
  void SetOnlineDamageDifficulty(const HylDamageDifficulty& d) { m_eOnlineDamageDifficulty = d; }
  const Arvenne::WString& GetDevPlayerName() const { return m_sDevPlayerName; }
  const CarData* GetDevPlayerCar() const { return m_pDevPlayerCar; }
  const TyreData* GetDevPlayerTyre() const { return m_pDevPlayerTyre; }

  // ---- the database ----
  Arvenne::Game::ZVFactory<HylImpactSoundParameter>* GetImpactSounds() const { return m_pImpactSounds; }
  const Arvenne::Game::ZVFactory<RallyData>& GetRallies() const { return m_oRallies; }
  const Arvenne::Game::ZVFactory<ConstructorData>& GetConstructors() const { return m_oConstructors; }
  const Arvenne::Game::ZVFactory<CarData>& GetCars() const { return m_oCars; }
  const Arvenne::Game::ZVFactory<TyreData>& GetTyres() const { return m_oTyres; }
  const Arvenne::Game::ZVFactory<TeamData>& GetTeams() const { return m_oTeams; }
  const Arvenne::Game::ZVFactory<TeamData>& GetFakeLegendTeams() const { return m_oFakeLegendTeams; }
  const Arvenne::Game::ZVFactory<CarParameter>& GetCarParameters() const { return m_oCarParameters; }
  const Arvenne::Game::ZVFactory<CarParameterRanges>& GetCarParameterRanges() const { return m_oCarParameterRanges; }
  const TyreAutoSelectConfig& GetTyreAutoSelectConfig() const { return m_xAutoSelect; }
  const HylCurve& GetParModifiers() const { return m_oParModifiers; }

  // ---- team tables ----
  const Arvenne::Array<HylTeamGroup>& GetTeamGroups(int carCategory) const { return m_aTeamGroups[carCategory]; }
  const Arvenne::Array<Arvenne::Array<const TeamData*>>& GetTeamsByChampionship() const {
    return m_aTeamsByChampionship;
  }
  const Arvenne::Array<Arvenne::Array<const TeamData*>>& GetTeamsByCarCategory() const {
    return m_aTeamsByCarCategory;
  }
  const Arvenne::Array<Arvenne::Array<const ConstructorData*>>& GetConstructorsByChampionship() const {
    return m_aConstructorsByChampionship;
  }

 private:
  // The loading sequence; `file` and `table` name what the failing step read.
  int RunCreateSteps(const char*& file, const char*& table);
  int LoadParModifiers();
  int LoadDevPlayerProfile();
  void BuildTeamTables();
  void CompleteCarParameterRanges();
  static void RegisterScriptEnumerations(bool late);

  static HylRaceManager* s_pSingletonInstance;

  Arvenne::Game::ZVFactory<HylImpactSoundParameter>* m_pImpactSounds = nullptr;
  HylCurve m_oParModifiers;
  bool m_bParModifiersRead = false;
  Arvenne::Game::ZVFactory<RallyData> m_oRallies;
  Arvenne::Game::ZVFactory<ConstructorData> m_oConstructors;
  Arvenne::Game::ZVFactory<CarData> m_oCars;
  Arvenne::Game::ZVFactory<TeamData> m_oTeams;
  Arvenne::Game::ZVFactory<TeamData> m_oFakeLegendTeams;
  Arvenne::Game::ZVFactory<TyreData> m_oTyres;
  TyreAutoSelectConfig m_xAutoSelect;
  Arvenne::Array<HylTeamGroup> m_aTeamGroups[c_iCarCategoryCount];
  Arvenne::Array<Arvenne::Array<const TeamData*>> m_aTeamsByChampionship;
  Arvenne::Array<Arvenne::Array<const TeamData*>> m_aTeamsByCarCategory;
  Arvenne::Array<Arvenne::Array<const ConstructorData*>> m_aConstructorsByChampionship;
  Arvenne::Game::ZVFactory<CarParameter> m_oCarParameters;
  Arvenne::Game::ZVFactory<CarParameterRanges> m_oCarParameterRanges;
  Arvenne::Game::ZVFactory<HylPaceNotesLibraryData> m_oPaceNotes;
  Arvenne::Game::ZVFactory<HylPaceNotesLibraryData> m_oAdditionalInformation;
  Arvenne::Game::ZVFactory<HylPaceNotesMergingData> m_oPaceNotesMerging;

  int32_t m_iGhostColorIndex = 1;
  int32_t m_iGhostCarIndex = -1;
  Arvenne::Array<HylVelocityLossKey> m_aVelocityLoss;
  HylGameMode m_eGameMode = HylGameMode::FromValue(0);
  HylDamageDifficulty m_eOnlineDamageDifficulty = HylDamageDifficulty::FromValue(2);
  float m_afDamage[3][c_iDifficultyCount];
  HylOffroadShake m_xInsideShake;
  HylOffroadShake m_xOutsideShake;
  Arvenne::Array<HylRepairData> m_aRepairData;

  // The developer race player profile's values.
  Arvenne::WString m_sDevPlayerName;
  const CarData* m_pDevPlayerCar = nullptr;
  const TyreData* m_pDevPlayerTyre = nullptr;

  HylFactoryContext* m_pPreviousContext = nullptr;
  bool m_bContextInstalled = false;
};
