#include "game/enums/surface_enums.h"

#include "game/enums/enum_rows.h"

using HylEnumRows::Counted;
using HylEnumRows::CountedWithData;

QV_DEFINE_NAME_TABLE(HylSurfaceTypes,
                     Counted({"GRAVEL",     "GRAVEL2",   "WETGRAVEL", "WETGRAVEL2", "GRAVELOFF",   "WETGRAVELOFF",
                              "TARMAC",     "TARMAC2",   "WETTARMAC", "WETTARMAC2", "DIRT",        "WETDIRT",
                              "DIRTOFF",    "WETDIRTOFF", "SAND",     "WETSAND",    "SANDOFF",     "WETSANDOFF",
                              "SNOW",       "SNOWOFF",   "KERB",      "WETKERB",    "ICE",         "LEAVES",
                              "WETLEAVES",  "METAL",     "WETMETAL",  "PAVE",       "WETPAVE",     "ROCK",
                              "WETROCK",    "GRASS",     "WETGRASS",  "WOOD",       "WETWOOD",     "WATER",
                              "PUDDLE",     "PLASTIC",   "METALSTATIC"}))
QV_DEFINE_NAME_TABLE(HylDirtType, Counted({"DIRT", "MUD", "SNOW"}))
QV_DEFINE_NAME_TABLE(HylWeather, Counted({"Clear", "Cloudy", "StrongPrecipitations", "Rainy", "Storm", "BeforeRain",
                                          "AfterRain", "Snow", "SnowStorm"}))
QV_DEFINE_NAME_TABLE(HylWeatherType, Counted({"Rain", "Snow", "Sand"}))
QV_DEFINE_NAME_TABLE(HylWeatherScenarioType, Counted({"Static", "Cinematic", "Random"}))
QV_DEFINE_NAME_TABLE(HylWeatherScenarioFilter, Counted({"All", "Random", "Classic"}))
QV_DEFINE_NAME_TABLE(HylTemperature, Counted({"COLD", "TEMPERATE", "HOT"}))
QV_DEFINE_NAME_TABLE(HylTimeOfDay,
                     CountedWithData({{"Dawn", 3715}, {"Noon", 3718}, {"Evening", 3716}, {"Night", 3717}}))
