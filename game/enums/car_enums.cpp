#include "game/enums/car_enums.h"

#include "game/enums/enum_rows.h"

using HylEnumRows::Counted;
using HylEnumRows::CountedWithData;

// The first twenty models' names have text ids from 396 on, the last five
// from 4007 on.
QV_DEFINE_NAME_TABLE(HylCarShape, CountedWithData({{"Veloro_Strada_HYL", 396},
                                                   {"Kestrin_Vento_HYL", 397},
                                                   {"Aurin_Capra_HYL", 398},
                                                   {"Sample_Rally_2020", 399},
                                                   {"Marlow_Tessa_HYL2", 400},
                                                   {"Tamsin_Orla_HYL2", 401},
                                                   {"Orvane_Brisa_HYL2", 402},
                                                   {"Brissane_Lumo_HYL2", 403},
                                                   {"Caldera_Sirro_JHYL", 404},
                                                   {"Dunmore_Pell_JHYL", 405},
                                                   {"Fennic_Arva_JHYL", 406},
                                                   {"Garvel_Tico_R2", 407},
                                                   {"Hollin_Mira_1974", 408},
                                                   {"Istra_Valle_1978", 409},
                                                   {"Jorvik_Saga_1983", 410},
                                                   {"Veloro_Corsa_1986", 411},
                                                   {"Kestrin_Alto_1991", 412},
                                                   {"Aurin_Denta_1997", 413},
                                                   {"Marlow_Rune_2001", 414},
                                                   {"Tamsin_Kova_2005", 415},
                                                   {"Orvane_Strell_2016", 4007},
                                                   {"Brissane_Taro_2019", 4008},
                                                   {"Caldera_Nox_2021", 4009},
                                                   {"Dunmore_Vael_2022", 4010},
                                                   {"Fennic_Quill_2023", 4011}}))
QV_DEFINE_NAME_TABLE(HylCarTuningCategory, CountedWithData({{"Suspensions", 2319},
                                                            {"Differential", 1867},
                                                            {"Brakes", 1865},
                                                            {"Transmission", 1881}}))
QV_DEFINE_NAME_TABLE(HylCarTuningParameter,
                     Counted({"FrontStrength",         "FrontCompressionDamping", "FrontExtensionDamping",
                              "FrontHeight",           "FrontCamber",             "FrontAntiRoll",
                              "RearStrength",          "RearCompressionDamping",  "RearExtensionDamping",
                              "RearHeight",            "RearCamber",              "RearAntiRoll",
                              "DifferentialSplit",     "DifferentialFront",       "FrontMaxTorqueAccel",
                              "FrontMaxTorqueRelease", "FrontMaxTorqueBrake",     "DifferentialCenter",
                              "CentralMaxTorqueAccel", "CentralMaxTorqueRelease", "CentralMaxTorqueBrake",
                              "DifferentialRear",      "RearMaxTorqueAccel",      "RearMaxTorqueRelease",
                              "RearMaxTorqueBrake",    "BrakeBias",               "FinalGearRatio",
                              "Gear1Ratio",            "Gear2Ratio",              "Gear3Ratio",
                              "Gear4Ratio",            "Gear5Ratio",              "Gear6Ratio"}))
QV_DEFINE_NAME_TABLE(HylDynaModifierProp,
                     Counted({"MaxBrakeTorque", "SuspMaxCompression", "SuspCompressionDamping", "SuspExtensionDamping",
                              "SuspSpringStrength", "WheelReferenceTurnAngle", "TurboInertia", "TurboMaxPressure",
                              "TurboDamping", "TurboActivated", "EnginePeakTorque", "EngineMomentOfInertia",
                              "EngineDampingRateFullThrottle", "GearboxSwitchTime", "RearAeroCx", "RearAeroCz",
                              "FrontAeroCx", "FrontAeroCz"}))
QV_DEFINE_NAME_TABLE(HylRepairPart, CountedWithData({{"Brakes", 2309},
                                                     {"Suspension", 2319},
                                                     {"Turbo", 2321},
                                                     {"Engine", 2312},
                                                     {"Gearbox", 2314},
                                                     {"Steering", 2318},
                                                     {"Bodywork", 2308},
                                                     {"Spoiler", 2317},
                                                     {"Headlights", 2315},
                                                     {"FrontBumper", 2313},
                                                     {"RearBumper", 2316},
                                                     {"Tyres", 2326}}))
QV_DEFINE_NAME_TABLE(HylWheelDrive, Counted({"FourWheels", "FrontTraction", "RearPropulsion"}))
QV_DEFINE_NAME_TABLE(HylTyreType,
                     CountedWithData({{"TYPE_TARMAC", 3622}, {"TYPE_GRAVEL", 3617}, {"TYPE_SNOW", 3621}}))
QV_DEFINE_NAME_TABLE(HylTyreSubType, Counted({"SUBTYPE_DRY", "SUBTYPE_WET", "SUBTYPE_SNOW_MC", "SUBTYPE_GRAVEL",
                                              "SUBTYPE_SNOW", "SUBTYPE_NONE"}))
QV_DEFINE_NAME_TABLE(HylTyreCompound, CountedWithData({{"SOFT", 3808},
                                                       {"MEDIUM", 3807},
                                                       {"HARD", 3806},
                                                       {"STUDDED", 3809},
                                                       {"WET", 3810},
                                                       {"eCompoundCount", 0},
                                                       {"eCompoundUndef", 0}}))
QV_DEFINE_NAME_TABLE(HylTyrePosition,
                     Counted({"front_left_wheel", "front_right_wheel", "rear_left_wheel", "rear_right_wheel"}))
