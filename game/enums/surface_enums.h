// Road surfaces, dirt kinds, weather states and scenario kinds, temperatures
// and times of day.
#pragma once

#include "engine/core/value_string_enum.h"

// The physics surfaces: a wet form is the dry name prefixed with WET, an
// off-road form the name followed by OFF.
QV_SCRIPT_NAME_TABLE_ENUM(HylSurfaceTypes, "HylSurfaceTypes");
QV_SCRIPT_NAME_TABLE_ENUM(HylDirtType, "HylDirtType");
QV_SCRIPT_NAME_TABLE_ENUM(HylWeather, "HylWeather");
QV_SCRIPT_NAME_TABLE_ENUM(HylWeatherType, "HylWeatherType");
QV_SCRIPT_NAME_TABLE_ENUM(HylWeatherScenarioType, "HylWeatherScenarioType");
QV_VALUE_NAME_TABLE_ENUM(HylWeatherScenarioFilter);
QV_SCRIPT_NAME_TABLE_ENUM(HylTemperature, "HylTemperature");
// Scripts know it with a lower-case o; the configuration readers' messages
// use the class name.
QV_SCRIPT_NAME_TABLE_ENUM(HylTimeOfDay, "HylTimeofDay");
