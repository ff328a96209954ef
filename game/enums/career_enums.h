// The career's states, start steps, event kinds and, beside them, one result
// enumeration per event kind in their order; the compute modes of morale,
// reputation, experience and car health; award and reward steps.
#pragma once

#include "engine/core/value_string_enum.h"

QV_VALUE_NAME_TABLE_ENUM(HylCareerState);
QV_VALUE_NAME_TABLE_ENUM(HylCareerStartStep);
QV_SCRIPT_NAME_TABLE_ENUM(HylCareerEventType, "HylCareerEventType");
QV_VALUE_NAME_TABLE_ENUM(HylFreeRoamingActivityType);
QV_VALUE_NAME_TABLE_ENUM(HylRestingResult);
// A finishing position (the rank less one) or DNF.
QV_VALUE_NAME_TABLE_ENUM(HylRallyResult);
QV_VALUE_NAME_TABLE_ENUM(HylTrainingResult);
QV_VALUE_NAME_TABLE_ENUM(HylExtremeResult);
QV_VALUE_NAME_TABLE_ENUM(HylHistoricResult);
QV_VALUE_NAME_TABLE_ENUM(HylTryoutResult);
QV_VALUE_NAME_TABLE_ENUM(HylChallengeResult);
QV_VALUE_NAME_TABLE_ENUM(HylBurnInResult);
QV_SCRIPT_NAME_TABLE_ENUM(HylMoraleComputeMode, "HylMoraleComputeMode");
QV_SCRIPT_NAME_TABLE_ENUM(HylReputationComputeMode, "HylReputationComputeMode");
QV_SCRIPT_NAME_TABLE_ENUM(HylXPComputeMode, "HylXPComputeMode");
QV_SCRIPT_NAME_TABLE_ENUM(HylCarHealthComputeMode, "HylCarHealthComputeMode");
QV_VALUE_NAME_TABLE_ENUM(HylAwardAnimState);
QV_VALUE_NAME_TABLE_ENUM(HylAwardType);
QV_VALUE_NAME_TABLE_ENUM(HylCareerRecordType);
QV_VALUE_NAME_TABLE_ENUM(HylRewardPanel);
QV_VALUE_NAME_TABLE_ENUM(HylRewardStep);
