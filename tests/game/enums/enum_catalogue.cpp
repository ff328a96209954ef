#include "tests/game/enums/enum_catalogue.h"

#include <cstring>

#include "game/enums/car_enums.h"
#include "game/enums/flag_enums.h"
#include "game/enums/game_mode_enums.h"
#include "game/enums/race_enums.h"
#include "game/enums/roster_enums.h"
#include "game/enums/surface_enums.h"

namespace HylEnumTest {

namespace {

template <typename E>
int Register() {
  if constexpr (E::HasScriptName()) {
    return E::LuaRegister();
  } else {
    return -1;
  }
}

template <typename E>
EnumCase Make(const char* cls, uint32_t count, const char* first, int firstValue, const char* last, int endValue,
              const char* script) {
  return EnumCase{cls,
                  count,
                  first,
                  firstValue,
                  last,
                  endValue,
                  script,
                  E::c_pClassName,
                  E::GetScriptName(),
                  &E::GetStart,
                  &E::GetCount,
                  [](int value) {
                    E e;
                    e = value;
                    return e.GetIndex();
                  },
                  [](uint32_t index) { return E(index).GetIntValue(); },
                  &E::FindName,
                  E::HasScriptName() ? &Register<E> : nullptr};
}

#define HYL_CASE(Class, ...) Make<Class>(#Class, __VA_ARGS__)

}  // namespace

const std::vector<EnumCase>& Catalogue() {
  static const std::vector<EnumCase> s_aCases = {
      // Modes, difficulties, championships, categories and content.
      HYL_CASE(HylGameMode, 11, "NONE", 0, "CLUB_EVENT", 10, nullptr),
      HYL_CASE(HylGameplayMode, 6, "NONE", 0, "EXTREMECONDITION", 5, nullptr),
      HYL_CASE(HylMainMenuMode, 11, "Career", 0, "Contests", 10, nullptr),
      HYL_CASE(HylGameModeInfoType, 16, "QUICKPLAY", 0, "CONTESTS", 15, nullptr),
      HYL_CASE(HylDifficulty, 5, "EASY", 0, "EXPERT", 4, nullptr),
      HYL_CASE(HylDamageDifficulty, 6, "VISUAL", 0, "EXPERT", 5, nullptr),
      HYL_CASE(HylChampionships, 7, "HYL", 0, "Bonus", 6, "HylChampionships"),
      HYL_CASE(HylCarCategory, 6, "HYL", 0, "Bonus", 5, "HylCarCategory"),
      HYL_CASE(HYLLegendCategory, 16, "Stratos", 0, "ToyotaGR4", 15, "HYLLegendCategory"),
      HYL_CASE(HylContentType, 5, "MASTER", 0, "PATCH_M2", 4, "HylContentType"),
      // Cars, tuning, repairs and tyres.
      HYL_CASE(HylCarShape, 26, "Veloro_Strada_HYL", 0, "Fennic_Quill_2023", 25, "HylCarShape"),
      HYL_CASE(HylCarTuningCategory, 5, "Suspensions", 0, "Transmission", 4, "HylCarTuningCategory"),
      HYL_CASE(HylCarTuningParameter, 34, "FrontStrength", 0, "Gear6Ratio", 33, "HylCarTuningParameter"),
      HYL_CASE(HylDynaModifierProp, 19, "MaxBrakeTorque", 0, "FrontAeroCz", 18, "HylDynaModifierProp"),
      HYL_CASE(HylRepairPart, 13, "Brakes", 0, "Tyres", 12, "HylRepairPart"),
      HYL_CASE(HylWheelDrive, 4, "FourWheels", 0, "RearPropulsion", 3, "HylWheelDrive"),
      HYL_CASE(HylTyreType, 4, "TYPE_TARMAC", 0, "TYPE_SNOW", 3, "HylTyreType"),
      HYL_CASE(HylTyreSubType, 7, "SUBTYPE_DRY", 0, "SUBTYPE_NONE", 6, "HylTyreSubType"),
      HYL_CASE(HylTyreCompound, 8, "SOFT", 0, "eCompoundUndef", 7, "HylTyreCompound"),
      HYL_CASE(HylTyrePosition, 5, "front_left_wheel", 0, "rear_right_wheel", 4, "HylTyrePosition"),
      // Surfaces, weather and time of day.
      HYL_CASE(HylSurfaceTypes, 40, "GRAVEL", 0, "METALSTATIC", 39, "HylSurfaceTypes"),
      HYL_CASE(HylDirtType, 4, "DIRT", 0, "SNOW", 3, "HylDirtType"),
      HYL_CASE(HylWeather, 10, "Clear", 0, "SnowStorm", 9, "HylWeather"),
      HYL_CASE(HylWeatherType, 4, "Rain", 0, "Sand", 3, "HylWeatherType"),
      HYL_CASE(HylWeatherScenarioType, 4, "Static", 0, "Random", 3, "HylWeatherScenarioType"),
      HYL_CASE(HylWeatherScenarioFilter, 4, "All", 0, "Classic", 3, nullptr),
      HYL_CASE(HylTemperature, 4, "COLD", 0, "HOT", 3, "HylTemperature"),
      HYL_CASE(HylTimeOfDay, 5, "Dawn", 0, "Night", 4, "HylTimeofDay"),
      // Race, stages, pace notes and camera views.
      HYL_CASE(HylRaceInfoEvent, 6, "Start Game", 0, "Career WeekEvent Start", 5, nullptr),
      HYL_CASE(HylRaceEnding, 6, "Finish", 0, "QuitToMainMenu", 5, nullptr),
      HYL_CASE(HylRespawnType, 13, "Manual", 0, "WrongCheckpoint", 12, nullptr),
      HYL_CASE(HylPenaltyType, 7, "ePenaltyPublic", 0, "ePenaltyRepairTyre", 6, nullptr),
      HYL_CASE(HylRaceOutcome, 6, "Win", 0, "Quit", 5, nullptr),
      HYL_CASE(HylAITimeRandomMode, 5, "REAL_RANDOM", 0, "UNLUCKY", 4, "HylAITimeRandomMode"),
      HYL_CASE(HylStageTypes, 4, "ES", 0, "SSS", 3, "HylStageTypes"),
      HYL_CASE(HylStageVariant, 14, "SS1", 0, "ESR", 13, nullptr),
      HYL_CASE(HylSpeedPerCountry, 4, "HIGH", 0, "LOW", 3, "HylSpeedPerCountry"),
      HYL_CASE(HylPaceNoteTiming, 6, "VeryEarly", 0, "VeryLate", 5, nullptr),
      HYL_CASE(HylPaceNoteCategory, 4, "DEFAULT", 0, "DANGER", 3, nullptr),
      HYL_CASE(HylPaceNoteStyle, 3, "Detailed", 0, "Accessible", 2, nullptr),
      HYL_CASE(HylPaceNoteMode, 4, "ALL_PACENOTES", 0, "NO_PACENOTES", 3, nullptr),
      HYL_CASE(GameCameraViews, 25, "FollowFar", 0, "eGameCameraUndef", 24, "GameCameraViews"),
      // Accomplishments, nationalities, teams and manufacturers.
      HYL_CASE(HylAccomplishmentId, 44, "eNEW_CAREER", 0, "ePLAY_STAGE_MULTI_ONLINE", 43, nullptr),
      HYL_CASE(HylNationality, 85, "DZ", 0, "WORLD", 84, "HylNationality"),
      HYL_CASE(HylTeamDriversId, 227, "eTeamAldecott", 0, "eTeamUndef", 226, "HylTeamDriversId"),
      HYL_CASE(HylManufacturersId, 18, "eVeloro", 0, "eManufacturerUndef", 17, "HylManufacturersId"),
      HYL_CASE(HylTrainingCategory, 5, "CategoryA", 0, "CategoryD", 4, "HylTrainingCategory"),
      // Stage-variant flags, pause reasons and race enumerations.
      HYL_CASE(HylSelectiveLoadMask, 97, "ES1", 0, "NotInRuntime_IMPL", 32, nullptr),
      HYL_CASE(HylForcePauseReason, 7, "E_FORCE_PAUSE_CONTROLLER_LOST", 0, "E_FORCE_PAUSE_FOCUS_LOST_IMPL", 2,
               nullptr),
      HYL_CASE(HylEventRestriction, 10, "E_NO_PLAY_AGAINST_GHOST", 0, "E_ONLY_ONE_TABLE_IMPL", 3, nullptr),
      HYL_CASE(HylBonusMalusType, 6, "E_DRIFT", 0, "E_PENALTY", 5, nullptr),
      HYL_CASE(HylPodiumState, 8, "PodiumStateNone", 0, "PodiumShowSeasonRanking", 7, nullptr),
      HYL_CASE(HylWheelId, 5, "front_left_wheel", 0, "rear_right_wheel", 4, nullptr),
      HYL_CASE(HylCarPartGroup, 9, "Tyres", 0, "Brakes", 8, nullptr),
  };
  return s_aCases;
}

const EnumCase* FindCase(const char* className) {
  for (const EnumCase& c : Catalogue())
    if (std::strcmp(c.pClass, className) == 0) return &c;
  return nullptr;
}

}  // namespace HylEnumTest
