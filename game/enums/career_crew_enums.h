// The career's crew, mail, objective and skill-tree enumerations. The career
// configuration files write most of them by value through their published
// tables; the mail templates are keyed by the mail ids' names.
#pragma once

#include "engine/core/value_string_enum.h"

QV_VALUE_NAME_TABLE_ENUM(HylCrewJob);
// Each skill's prefix is the job that holds it.
QV_VALUE_NAME_TABLE_ENUM(HylCrewSkill);
QV_SCRIPT_NAME_TABLE_ENUM(CrewRarity, "CrewRarity");
// The six crew slots, one per job, then six special abilities.
QV_VALUE_NAME_TABLE_ENUM(HylSkillTreeUnlock);
QV_SCRIPT_NAME_TABLE_ENUM(HylCareerMailAnswerType, "HylCareerMailAnswerType");
// Rows 21 to 34 announce the season calendar's rallies, in calendar order.
QV_VALUE_NAME_TABLE_ENUM(HylCareerMailId);
QV_SCRIPT_NAME_TABLE_ENUM(HylCareerMailLabel, "HylCareerMailLabel");
QV_SCRIPT_NAME_TABLE_ENUM(HylCareerMailType, "HylCareerMailType");
QV_VALUE_NAME_TABLE_ENUM(HylObjectiveStatus);
QV_VALUE_NAME_TABLE_ENUM(HylObjectiveTerm);
QV_SCRIPT_NAME_TABLE_ENUM(HylObjectiveCategory, "HylObjectiveCategory");
QV_SCRIPT_NAME_TABLE_ENUM(HylObjectiveCompareMode, "HylObjectiveCompareMode");
QV_SCRIPT_NAME_TABLE_ENUM(HylObjectiveTermMode, "HylObjectiveTermMode");
QV_VALUE_NAME_TABLE_ENUM(HylSkillTreeCategory);
QV_SCRIPT_NAME_TABLE_ENUM(HylSkillCarGameplay, "HylSkillCarGameplay");
QV_SCRIPT_NAME_TABLE_ENUM(HylSkillCareerGameplay, "HylSkillCareerGameplay");
QV_SCRIPT_NAME_TABLE_ENUM(HylSkillUnlockMode, "HylSkillUnlockMode");
