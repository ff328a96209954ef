// A team: a car of the car factory, a pilot and a co-pilot, an identity among
// the game's teams, colours, its service park and headquarters, its order in
// menus, the rallies it enters in the career, and its pilot's driving levels.
// Loaded from "TUNING:/FACTORIES/TEAMS.CFG": "Teams", then "FakeLegendTeams",
// whose entries may derive from a "Teams" entry ("ReferenceTeam").
#pragma once

#include <cstdint>

#include "engine/core/bitfield.h"
#include "engine/core/color32.h"
#include "engine/core/string.h"
#include "engine/core/string_id.h"
#include "engine/game/factory_element.h"
#include "game/enums/game_mode_enums.h"
#include "game/enums/roster_enums.h"

class CarData;

struct TeamMemberInfo {
  Arvenne::WString sLastName;
  Arvenne::WString sFirstName;
  Arvenne::WString sFullName;
  Arvenne::String sPathName;
  HylNationality eNationality = HylNationality::FromValue(84);
  Arvenne::String sSkin;
  bool bFemale = false;
};

// The nine levels of a pilot, in the order the computation reads them.
struct HylPilotLevels {
  int32_t iGlobal = 75;
  int32_t iLimit = 85;
  int32_t iFiability = 90;
  int32_t iLevelTarmac = 70;
  int32_t iLevelGravel = 70;
  int32_t iLevelSnow = 70;
  int32_t iHighSpeed = 80;
  int32_t iMiddleSpeed = 75;
  int32_t iLowSpeed = 70;
};

class TeamData {
 public:
  static constexpr const char* c_pFactoryName = "TeamData";
  static constexpr int32_t c_iUnsetIndex = 2147483647;

  TeamData() { Reset(); }
  ~TeamData() { Reset(); }
  TeamData(const TeamData&) = default;
  TeamData& operator=(const TeamData&) = default;
  void Reset();

  bool Load(const Arvenne::Game::FactoryElement& element, Arvenne::StringId name);
  bool BuildPilotCopilot(const Arvenne::Game::FactoryElement& element, bool readSkin);
  bool BuildPilotLevels(const Arvenne::Game::FactoryElement& element);
  // Reads "TeamColor" ("#RRGGBB" or "RRGGBB"); always true.
  bool BuildTeamColor(const Arvenne::Game::FactoryElement& element, Arvenne::StringId name);

  Arvenne::StringId GetName() const { return m_oName; }
  const CarData* GetCar() const { return m_pCar; }
  const HylPilotLevels* GetPilotLevels() const { return &m_xPilotLevels; }
  // The class of the team's car, else of its reference team's; 5 without.
  HylCarCategory GetCarCategory() const;
  bool MatchesCarCategory(const HylCarCategory& category, const HYLLegendCategory& legendCategory,
                          const TeamData* other) const;
  // In the career, whether the rally's bit is raised; true in every other
  // mode.
  bool TakesPartInRally(int32_t rallyIndex) const;
  // The car model's display text, " - " and the pilot's last name.
  Arvenne::WString GetDisplayLabel() const;
  // The car's livery package, else its custom package, upper-cased.
  Arvenne::String GetCarPackName() const;

  Arvenne::StringId m_oName;
  HylTeamDriversId m_eTeamId;
  int32_t m_iTeamName;
  TeamMemberInfo m_xPilot;
  TeamMemberInfo m_xCopilot;
  HylChampionships m_eChampionship;
  Arvenne::String m_sServicePark;
  Arvenne::String m_sHeadQuartersChunk;
  Arvenne::Core::Bitfield m_xRallies;
  int32_t m_iStickerNumber;
  Arvenne::Core::Color32 m_xTeamColor;
  bool m_bHighlighted;
  int32_t m_iOrderIndex;
  int32_t m_iPilotIndexInTeam;
  const TeamData* m_pReferenceTeam;
  HylPilotLevels m_xPilotLevels;
  const CarData* m_pCar;

 private:
  bool BuildMember(const Arvenne::Game::FactoryElement& member, TeamMemberInfo& info, bool pilot, bool readSkin);
};
