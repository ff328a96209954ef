// One special stage of a rally: its texts, level, length and surfaces, the
// tyres it offers, its type, leaderboard table and podium chunk, the per-class
// reference par values and the difficulty curve of its AI crews, and, once
// the stage statistics are read, a summary of its sections. Specials are the
// elements of a rally's "Specials" table (and its "DLC" key); the rally
// completes what a special leaves out.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/string.h"
#include "engine/game/factory_element.h"
#include "engine/lua/lpcd.h"
#include "game/enums/car_enums.h"
#include "game/enums/game_mode_enums.h"
#include "game/enums/race_enums.h"
#include "game/enums/roster_enums.h"
#include "game/enums/surface_enums.h"
#include "game/factory/ai_par_types.h"
#include "game/utils/hyl_curve.h"

class HylRace;
class RallyData;
class TeamData;

// The stage statistics of a special as the race manager hands them over:
// lengths in metres, one entry per section of the stage.
struct HylSpecialSectionStats {
  struct Section {
    HylSurfaceTypes eSurface;
    float fLength = 0.0f;
  };
  float fTotalLength = 0.0f;
  float fLapLength = 0.0f;
  int32_t iSectionCount = 0;
  Arvenne::Array<Section> aSections;
};

class SpecialData : public Arvenne::Core::LuaCustomLoader {
 public:
  static constexpr int c_iClassCount = 5;

  struct TyreChoice {
    HylTyreType eType;
    HylTyreCompound eCompound;
  };

  struct SectionSummary {
    struct Section {
      HylSurfaceTypes eSurface;
      float fStart = 0.0f;
      float fEnd = 0.0f;
    };
    float fTotalLength = 0.0f;
    float fLapLength = 0.0f;
    float fGravelShare = 0.0f;
    float fSnowShare = 0.0f;
    float fTarmacShare = 0.0f;
    int32_t iSectionCount = 0;
    HylTyreType eMainTyreType = HylTyreType::FromValue(1);
    Arvenne::Array<Section> aSections;
  };

  SpecialData();

  // The reader of one element of "Specials" (or of "DLC").
  bool Load(lua_State* L, int index) override;
  bool Load(const Arvenne::Game::FactoryElement& element);
  void Push(lua_State* L) const override;
  // Not supported: logs "SpecialData::SetScriptLua not implemented".
  bool SetScriptLua();

  // Fills the section summary from the stage statistics.
  void SetSections(const HylSpecialSectionStats& stats);
  // The tyres offered on the stage, in the order of TyresSubTypes.
  Arvenne::Array<TyreChoice> GetTyreChoices() const;
  // The surface of the section holding the distance (metres).
  HylSurfaceTypes GetSurfaceAt(float distance) const;
  // The share class of a surface: TYPE_TARMAC, TYPE_GRAVEL or TYPE_SNOW.
  static HylTyreType GetSurfaceShareClass(const HylSurfaceTypes& surface);

  // The results of the AI crews on this stage (ai_par_times.cpp).
  void GenerateAITimes(Arvenne::Array<AIStageResult>& results, float difficulty, const HylRace* race,
                       const HylTeamDriversId& excludedTeam, const RallyData* rally, const HylTimeOfDay& timeOfDay,
                       const HylWeather& weather, int32_t weatherSeed) const;

  int32_t m_iIndex = -1;
  int32_t m_iName = -1;
  int32_t m_iNameShort = -1;
  HylTyreType m_eTyreType;
  Arvenne::Array<HylTyreSubType> m_aTyresSubTypes;
  int32_t m_iSelectiveLoadId = 0;
  float m_fLength = 0.0f;
  int32_t m_iMaxHeight = -1;
  HylSurfaceTypes m_eSurface;
  int32_t m_iSurfaceRatio = -1;
  HylSurfaceTypes m_eSurface2;
  HylStageTypes m_eStageType;
  HylContentType m_eContentType;
  int32_t m_aiPar[c_iClassCount] = {1, 1, 1, 1, 1};
  int32_t m_aiBasePar[c_iClassCount] = {};
  bool m_bReverse = false;
  Arvenne::String m_sLoadingTexture;
  Arvenne::String m_sScreenshotSkin;
  Arvenne::String m_sHeightSkin;
  Arvenne::String m_sTrackSkin;
  Arvenne::String m_sLevel;
  Arvenne::String m_sLeaderboardTable;
  Arvenne::String m_sPodiumChunk;
  HylCurve m_xDifficultyModifier;
  SectionSummary m_xSections;
};
