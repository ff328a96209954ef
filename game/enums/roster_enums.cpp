#include "game/enums/roster_enums.h"

#include <array>
#include <cstdio>
#include <utility>

#include "game/enums/enum_rows.h"
#include "game/enums/game_mode_enums.h"

using Arvenne::Core::PlainNameTable;
using Arvenne::Core::StringEnumerator;
using HylEnumRows::AddComposed;
using HylEnumRows::Counted;

namespace {

constexpr uint32_t c_uiNone = HylAccomplishmentDesc::c_uiNone;

struct AccomplishmentRow {
  const char* pName;
  uint32_t uiTarget;
  uint32_t uiStep;
};

// Rows 10 to 22 are the season calendar's rallies; the distances count
// metres.
constexpr AccomplishmentRow c_aAccomplishments[] = {
    {"eNEW_CAREER", c_uiNone, c_uiNone},
    {"eWIN_25_STAGES", 25, 2},
    {"eWIN_50_STAGES", 50, 5},
    {"eWIN_100_STAGES", 100, 10},
    {"eWIN_5_STAGES_BY_NIGHT", 5, 3},
    {"eWIN_SEASON_OBJECTIVE", c_uiNone, c_uiNone},
    {"eWIN_5_OBJECTIVES", 5, 3},
    {"eWIN_SPECIAL_HARDCORE", c_uiNone, c_uiNone},
    {"eBEGIN_HYL2", c_uiNone, c_uiNone},
    {"eWIN_HYL1", c_uiNone, c_uiNone},
    {"eWIN_COL_DE_VARNE", c_uiNone, c_uiNone},
    {"eWIN_NORDVIK_WINTER", c_uiNone, c_uiNone},
    {"eWIN_SIERRA_ALMAREN", c_uiNone, c_uiNone},
    {"eWIN_PAMPA_VENTOSA", c_uiNone, c_uiNone},
    {"eWIN_SERRA_DOURADA", c_uiNone, c_uiNone},
    {"eWIN_ISOLA_SCURA", c_uiNone, c_uiNone},
    {"eWIN_JARVIMAA", c_uiNone, c_uiNone},
    {"eWIN_OLYMBOS_HEIGHTS", c_uiNone, c_uiNone},
    {"eWIN_SAVANNA_RUN", c_uiNone, c_uiNone},
    {"eWIN_TASMAN_RIDGE", c_uiNone, c_uiNone},
    {"eWIN_OUTBACK_EMBER", c_uiNone, c_uiNone},
    {"eWIN_LINDENTHAL", c_uiNone, c_uiNone},
    {"eWIN_VALE_OF_GLYNN", c_uiNone, c_uiNone},
    {"eREACH_LEVEL_10", 10, 5},
    {"eWIN_ALL_RALLIES", c_uiNone, c_uiNone},
    {"eREACH_LEVEL_20", 20, 10},
    {"eREACH_LEVEL_30", 30, 15},
    {"eREACH_LEVEL_50", 50, 20},
    {"eHAVE_4_LEGENDAIRY_CARD", c_uiNone, c_uiNone},
    {"eSWITCH_3_TEAMS", 3, c_uiNone},
    {"eWIN_3_STAGES_DYNAMIC_WEATHER", 3, c_uiNone},
    {"eDO_25_CALENDAR_EVENTS", 25, 5},
    {"eWIN_RARE_EVENT", c_uiNone, c_uiNone},
    {"eWIN_HISTORIC_EVENT", c_uiNone, c_uiNone},
    {"eDNF", c_uiNone, c_uiNone},
    {"eUSE_EVERY_CAMERA", c_uiNone, c_uiNone},
    {"eDRIVE_200KM", 200000, 20000},
    {"eDRIVE_500KM", 500000, 50000},
    {"eDRIVE_1000KM", 1000000, 100000},
    {"e200_PUDDLES", 200, 20},
    {"eJUMP_30M", 30, c_uiNone},
    {"eWIN_STAGE_WHITOUT_REP", c_uiNone, c_uiNone},
    {"ePLAY_STAGE_MULTI_ONLINE", c_uiNone, c_uiNone},
};
constexpr uint32_t c_uiAccomplishmentCount = sizeof(c_aAccomplishments) / sizeof(c_aAccomplishments[0]);

template <uint32_t... I>
constexpr auto MakeDescs(std::integer_sequence<uint32_t, I...>) {
  return std::array<HylAccomplishmentDesc, sizeof...(I)>{
      HylAccomplishmentDesc{c_iHylFallbackTextId, c_iHylFallbackTextId, I + 1, c_aAccomplishments[I].uiTarget,
                            c_aAccomplishments[I].uiStep}...};
}

// Built at compile time: read through the table for the life of the process.
constexpr auto c_aAccomplishmentDescs = MakeDescs(std::make_integer_sequence<uint32_t, c_uiAccomplishmentCount>());

// Of the fifteen legend categories, the first nine are legend cars (also the
// models of the first run of filler teams), the next four bonus cars and the
// last two extra cars.
constexpr int c_iLegendTeams = 9;
constexpr int c_iBonusTeams = 4;
// The models of the second run of filler teams.
constexpr const char* c_apFillerModels[] = {"Strada", "Vento", "Capra", "Tessa", "Orla", "Brisa"};
constexpr int c_iFillerTeamsPerModel = 8;

}  // namespace

QV_DEFINE_NAME_TABLE(HylAccomplishmentId, [] {
  PlainNameTable table;
  for (uint32_t i = 0; i < c_uiAccomplishmentCount; ++i)
    table.Add(StringEnumerator(int(i), c_aAccomplishments[i].pName, c_aAccomplishments[i].pName,
                               reinterpret_cast<uint64_t>(&c_aAccomplishmentDescs[i])));
  table.Close();
  return table;
}())

const HylAccomplishmentDesc* HylGetAccomplishmentDesc(const HylAccomplishmentId& id) {
  return reinterpret_cast<const HylAccomplishmentDesc*>(id.GetData());
}

QV_DEFINE_NAME_TABLE(HylNationality,
                     Counted({"DZ", "AD", "AR", "AS", "AU", "BH", "BL", "BE", "GB", "BO", "BZ", "CM", "CA",
                              "CL", "CN", "CO", "CR", "CY", "CZ", "DK", "NL", "EQ", "EG", "ET", "FI", "FR",
                              "DE", "GH", "GR", "HG", "IS", "ID", "IN", "IT", "IR", "IL", "JM", "JP", "JD",
                              "KZ", "KE", "LV", "LH", "LB", "MA", "MX", "MC", "MO", "NA", "NG", "NZ", "NO",
                              "PY", "PR", "PL", "PT", "QA", "RO", "RU", "SA", "RS", "SM", "SL", "SN", "SF",
                              "SK", "ES", "SE", "CH", "TU", "TK", "UG", "UR", "UA", "US", "VE", "ZI",
                              "AFRICA", "ASIA", "EUROPE", "NORTH_AMERICA", "OCEANIA", "SOUTH_AMERICA", "WORLD"}))

QV_DEFINE_NAME_TABLE(HylTeamDriversId, [] {
  static const char* const s_apDrivers[] = {
      "eTeamAldecott",  "eTeamBrenvik",   "eTeamCorvale",    "eTeamDashwell",   "eTeamEskmoor",
      "eTeamFallowby",  "eTeamGarrock",   "eTeamHalvorsk",   "eTeamIverholm",   "eTeamJandrel",
      "eTeamKastelnik", "eTeamLornavey",  "eTeamMarrowick",  "eTeamNorvesse",   "eTeamOstravel",
      "eTeamPellitar",  "eTeamQuillane",  "eTeamRastavo",    "eTeamSelvarro",   "eTeamTornevik",
      "eTeamUlvermark", "eTeamValdoria",  "eTeamWexmoor",    "eTeamYarrowden",  "eTeamZelvanko",
      "eTeamArdenvale", "eTeamBelcastor", "eTeamCarrowin",   "eTeamDellavane",  "eTeamEbbersley",
      "eTeamFenwarth",  "eTeamGlastane",  "eTeamHornebeck",  "eTeamInglestav",  "eTeamJessaro",
      "eTeamKorvalen",  "eTeamLindqvaro", "eTeamMontravel",  "eTeamNesbarra",   "eTeamOrlacci",
      "eTeamPravetto",  "eTeamRuskelin",  "eTeamStavenko",   "eTeamTrevassa",   "eTeamUrquella",
      "eTeamVarrigan",  "eTeamWendholt",  "eTeamXimenor",    "eTeamYselden",    "eTeamZanvoort",
      "eTeamArrandel",  "eTeamBastierre", "eTeamColdharrow", "eTeamDraveno",    "eTeamElvaskar",
      "eTeamFontarel",  "eTeamGrenholt",  "eTeamHaskavel",   "eTeamIlmarro",    "eTeamJorvanen",
      "eTeamKellasto",  "eTeamLoventi",   "eTeamMaskevic",   "eTeamNordhavel",  "eTeamOrsavik",
      "eTeamPasquarel", "eTeamRondeval",  "eTeamSarkovan",   "eTeamTellamar",   "eTeamUlmarsk",
      "eTeamVescano",   "eTeamWyndrell",  "eTeamZarrovic"};
  PlainNameTable table;
  for (const char* name : s_apDrivers) AddComposed(table, name);
  char name[64];
  // The legend, bonus and extra cars' teams, one per legend category, then
  // the same fifteen again.
  const HYLLegendCategory legendCars;
  const int legendCount = int(legendCars.GetElementCount()) - 1;
  for (const char* suffix : {"", "_2"})
    for (int car = 0; car < legendCount; ++car) {
      const char* kind = car < c_iLegendTeams ? "Legends" : car < c_iLegendTeams + c_iBonusTeams ? "Bonus" : "";
      std::snprintf(name, sizeof(name), "eTeam%s%s%s", kind, HYLLegendCategory(uint32_t(car)).GetName(), suffix);
      AddComposed(table, name);
    }
  AddComposed(table, "ePlayableTeamsEND");
  for (int car = 0; car < c_iLegendTeams; ++car)
    for (int k = 1; k <= c_iFillerTeamsPerModel; ++k) {
      std::snprintf(name, sizeof(name), "eFake%s_%02d", HYLLegendCategory(uint32_t(car)).GetName(), k);
      AddComposed(table, name);
    }
  for (const char* model : c_apFillerModels)
    for (int k = 1; k <= c_iFillerTeamsPerModel; ++k) {
      std::snprintf(name, sizeof(name), "eTeamFake%s_%02d", model, k);
      AddComposed(table, name);
    }
  AddComposed(table, "eTeamCount");
  AddComposed(table, "eTeamUndef");
  table.Close();
  return table;
}())

// Fifteen makes and, at value 5, the championship's promoter.
QV_DEFINE_NAME_TABLE(HylManufacturersId,
                     Counted({"eVeloro", "eKestrin", "eAurin", "eMarlow", "eTamsin", "eHYLPromoter", "eOrvane",
                              "eBrissane", "eCaldera", "eDunmore", "eFennic", "eGarvel", "eHollin", "eIstra",
                              "eJorvik", "eSolvane", "eManufacturerUndef"}))
QV_DEFINE_NAME_TABLE(HylTrainingCategory, Counted({"CategoryA", "CategoryB", "CategoryC", "CategoryD"}))
