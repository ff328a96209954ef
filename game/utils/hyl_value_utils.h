// Small computations that many game subsystems share: text forms of numbers
// and dates for the menus, byte quantisation of values sent over the network
// or stored in saves, index stepping in menus, and fixed mappings between the
// game's enumerations. None keeps state.
#pragma once

#include <cstdint>
#include <ctime>

#include "engine/core/array.h"
#include "engine/core/string.h"
#include "game/enums/race_enums.h"
#include "game/enums/surface_enums.h"

namespace HylUtils {

// Digits in groups of three with the separator between groups, after the
// prefix; a negative value puts its minus before the prefix ("-$5").
Arvenne::WString FormatGroupedNumber(int value, const Arvenne::WString& prefix, const Arvenne::WString& separator);
// Month/day/year ("03/05/2021"), with the time of day after a blank when
// asked ("03/05/2021 09:07:02").
Arvenne::WString FormatDate(const std::tm& time, bool withTime);
// With 1 to 5 decimals; any other count gives none.
Arvenne::WString FormatFloat(float value, int decimals);

// A byte back into the range [min, max] (255 steps across it; ranges of 255
// or more step by 1). A range that is empty or reversed gives min.
float DequantizeByte(uint8_t value, float min, float max);
// A value in [min, max] to its step count (the inverse of DequantizeByte,
// truncated); values at or below min, and empty or reversed ranges, give 0.
int QuantizeToByte(float value, float min, float max);

bool IsNearlyEqual(const float* a, const float* b, const float* tolerance);
// Whether the value stays within 110 % of the reference.
bool IsWithin110Percent(int64_t reference, float value);
// Each element becomes its difference to the element before it (the first
// keeps its value).
void ToDeltas(Arvenne::Array<int>& values);
// The next (or previous) index in a list of count entries, wrapping round;
// the index unchanged when count is below first or not positive.
int CycleIndex(int index, int first, int count, bool forward);

// The clock time of a time of day as hours * 100 + minutes (noon for
// anything unknown).
int TimeOfDayToClock(const HylTimeOfDay& timeOfDay);
// The stage type of an online lobby's stage code (1 special stage, 2 liaison,
// 3 super special; anything else none).
HylStageTypes ToStageType(int lobbyStageCode);
// Whether a vehicle-physics property belongs to the suspension part of a car
// set-up.
bool IsSuspensionProperty(const Arvenne::String& propertyName);

}  // namespace HylUtils
