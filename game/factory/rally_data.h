// One rally of the calendar: texts, country, dirt type, skins, the levels it
// uses and its special stages (with an optional extra one, "DLC"). Rallies
// come from "Rallies" of "TUNING:/FACTORIES/RALLIES.CFG" and, into the same
// factory, of "TUNING:/FACTORIES/BONUS_RALLIES.CFG"; the owner numbers them
// in name order and marks the bonus ones afterwards.
//
// Skin sets are not loaded here: "TrackSkinSet" is kept as its path for the
// skin-set manager to load.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/bitfield.h"
#include "engine/core/string.h"
#include "engine/core/string_id.h"
#include "engine/game/factory_element.h"
#include "engine/lua/lpcd.h"
#include "game/enums/race_enums.h"
#include "game/enums/roster_enums.h"
#include "game/enums/surface_enums.h"
#include "game/factory/special_data.h"

// A variant of a rally's level: a working name, its display text and the
// chunks it loads.
class HylLevelVariation : public Arvenne::Core::LuaCustomLoader {
 public:
  bool Load(lua_State* L, int index) override;
  bool Load(const Arvenne::Game::FactoryElement& element);
  void Push(lua_State* L) const override { lua_pushnil(L); }

  Arvenne::String m_sTempName;
  int32_t m_iName = -1;
  Arvenne::Array<Arvenne::String> m_aChunks;
};

class RallyData {
 public:
  static constexpr const char* c_pFactoryName = "RallyData";

  RallyData();
  bool Load(const Arvenne::Game::FactoryElement& element, Arvenne::StringId name);
  Arvenne::StringId GetName() const { return m_oName; }

  // Specials[index] below the count, the extra special at the count, null
  // above.
  const SpecialData* GetSpecial(int index) const;
  SpecialData* GetSpecial(int index);
  // As GetSpecial, the extra special only when it was read.
  const SpecialData* GetValidSpecial(int index) const;
  int GetSpecialCount() const { return m_aSpecials.size(); }
  int GetSuperSpecialIndex() const { return FindSpecialIndexOfType(HylStageTypes::FromValue(2)); }
  const SpecialData* GetSuperSpecial() const;
  bool HasSuperSpecial() const { return GetSuperSpecialIndex() >= 0; }
  int FindSpecialIndexOfType(const HylStageTypes& type) const;
  bool HasSpecialOfStageType(const HylStageTypes& type) const { return FindSpecialIndexOfType(type) >= 0; }
  // The first special that is no super special and whose selective-load bit
  // is set in the flags.
  const SpecialData* FindSpecialForSelectiveLoad(const Arvenne::Core::Bitfield& flags) const;
  bool UsesLevel(const Arvenne::String& level) const;
  Arvenne::String GetFirstSpecialLeaderboardTable() const;
  // "SS1", "SS2", "SS2R", "ES1", "SSS" ...: the leaderboard suffix of a
  // special; "" for an index that names none.
  Arvenne::String GetSpecialTableSuffix(int index) const;
  // "DATA:/QACLOG/" + the level's path on its drive without ".QLM" +
  // ".QACLOG".
  static Arvenne::String GetLevelAssetBatchPath(const Arvenne::String& level);
  bool IsSpecialPlayable(int index) const;
  bool IsSpecialInstalled(int index) const;
  bool HasInstalledSpecialOfType(const HylStageTypes& type) const;
  bool AreLevelsInstalled() const;
  bool HasInstalledLevelInUse() const;

  Arvenne::StringId m_oName;
  int32_t m_iIndex = -1;
  bool m_bIsBonus = false;
  int32_t m_iName = -1;
  int32_t m_iCountryLoca = -1;
  int32_t m_iDescLoca = -1;
  Arvenne::String m_sSkinName;
  int32_t m_iDate = 0;
  HylNationality m_eCountry;
  HylDirtType m_eDirtType;
  Arvenne::Array<SpecialData> m_aSpecials;
  // Set by no key.
  int32_t m_iCount = 0;
  SpecialData m_xExtraSpecial;
  Arvenne::String m_sLeaderboardTable;
  bool m_bSSNeedOpponent = false;
  Arvenne::String m_sFullSkinset;
  Arvenne::String m_sSkinSet;
  Arvenne::String m_sLoadingVideo;
  Arvenne::Array<Arvenne::String> m_aWeatherCfg;
  Arvenne::Array<HylLevelVariation> m_aLevelVariations;
  HylSpeedPerCountry m_eSpeedPerCountry;
  // The path of the track skin set; the skin-set manager loads it.
  Arvenne::String m_sTrackSkinSet;
  Arvenne::Array<Arvenne::String> m_aLevels;

 private:
  static bool IsInstalled(const Arvenne::String& level);
};
