// Camera types and reference points, the target-offset tool's modes, the
// scenaric camera generator's curve reasons and pace-note vocabulary, the
// cut-scene cameras and the photo mode's settings, controls, borders and logo
// positions.
#pragma once

#include "engine/core/value_string_enum.h"

// The data of a type's row is the function that creates its parameter
// record, 0 where the type has none; the parameter records belong to the
// cameras, so every row reads 0 until they exist.
QV_VALUE_NAME_TABLE_ENUM(HylCameraViewType);
QV_VALUE_NAME_TABLE_ENUM(HylCameraReferencePoint);
QV_VALUE_NAME_TABLE_ENUM(HylCameraTargetOffsetMode);
// The names are logged as they stand.
QV_VALUE_NAME_TABLE_ENUM(HylCurveStopReason);
QV_VALUE_NAME_TABLE_ENUM(HylPaceNoteEventType);
// Six rows have the empty name.
QV_VALUE_NAME_TABLE_ENUM(HylPaceNoteWord);
QV_VALUE_NAME_TABLE_ENUM(HylCutSceneCarView);
// The car views with the same values, then the animated and fixed cameras.
QV_VALUE_NAME_TABLE_ENUM(HylCutSceneCameraType);
QV_VALUE_NAME_TABLE_ENUM(HylPhotoModeSetting);
// The photo mode's choices, each with the text id it is shown with.
QV_VALUE_NAME_TABLE_ENUM(HylPhotoCameraControl);
QV_VALUE_NAME_TABLE_ENUM(HylPhotoBorderColor);
QV_VALUE_NAME_TABLE_ENUM(HylPhotoLogoPosition);
