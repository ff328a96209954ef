// The online features' back-end requests and answer codes, online event
// kinds and images, branding slots, club challenge settings, and the driver's
// badge and grade. The two request tables hold the back end's request paths
// as their names: a request is chosen by value and sent under its row's name.
#pragma once

#include <cstdint>

#include "engine/core/value_string_enum.h"

// Values 1, 2 and 3 are three requests that share one path.
QV_VALUE_NAME_TABLE_ENUM(HylChallengeRequest);
QV_VALUE_NAME_TABLE_ENUM(HylClubRequest);
QV_VALUE_NAME_TABLE_ENUM(HylChallengeError);
QV_VALUE_NAME_TABLE_ENUM(HylOnlineEventType);
QV_VALUE_NAME_TABLE_ENUM(HylOnlineEventImageType);
QV_VALUE_NAME_TABLE_ENUM(HylBrandingImageSlot);
// The club challenge settings, each with the text id it is shown with.
QV_VALUE_NAME_TABLE_ENUM(HylClubChampionship);
QV_VALUE_NAME_TABLE_ENUM(HylClubChallengeDuration);
QV_VALUE_NAME_TABLE_ENUM(HylClubChallengeStartDelay);
QV_VALUE_NAME_TABLE_ENUM(HylClubJoinType);
QV_VALUE_NAME_TABLE_ENUM(HylBadge);
// Each grade with the points it takes in its data.
QV_VALUE_NAME_TABLE_ENUM(HylGrade);
QV_VALUE_NAME_TABLE_ENUM(HylLeaderboardPlatformFilter);
// Continues the engine network layer's four synchronisation events: values
// from 4.
QV_VALUE_NAME_TABLE_ENUM(HylSynchronisationEvents);

// A driver's grade: the highest whose threshold the points reach.
HylGrade HylGetGrade(int64_t points);
// The points still needed for the next grade; 0 at the highest grade.
int64_t HylGetPointsToNextGrade(int64_t points);
