#include "game/enums/camera_enums.h"

#include <initializer_list>

#include "game/enums/enum_rows.h"

using Arvenne::Core::PlainNameTable;
using Arvenne::Core::StringEnumerator;
using HylEnumRows::Counted;
using HylEnumRows::CountedWithData;

namespace {

// The views of the cut-scene car camera, shared by the cut-scene camera types.
constexpr const char* c_apCarViews[] = {
    "Follow",        "Headlights", "Bonnet",        "Cockpit",      "Roof",      "GoProCockpit2",     "CockpitCentered",
    "LeftWindow",    "EquipName",  "RearView",      "RearViewRoof", "RightTire", "ReverseBumperLeft", "ScenLeftWindow",
    "ReverseBumper", "Helicopter", "ReverseBonnet", "Top"};

PlainNameTable CarViews(std::initializer_list<const char*> more) {
  PlainNameTable table;
  int value = 0;
  for (const char* name : c_apCarViews) table.Add(StringEnumerator(value++, name));
  for (const char* name : more) table.Add(StringEnumerator(value++, name));
  table.Close();
  return table;
}

}  // namespace

QV_DEFINE_NAME_TABLE(HylCameraViewType, Counted({"Fixed", "Spring", "Cockpit", "Helicopter", "PhotoCamera"}))
QV_DEFINE_NAME_TABLE(HylCameraReferencePoint, Counted({"Body", "CenterWiper", "PilotHead", "Hood"}))
QV_DEFINE_NAME_TABLE(HylCameraTargetOffsetMode, Counted({"Standard", "CarMaxDistance", "CarBlendValue", "CarSpeed"}))
QV_DEFINE_NAME_TABLE(HylCurveStopReason, Counted({"Curve end found", "Direction changed", "Spline finished"}))
QV_DEFINE_NAME_TABLE(HylPaceNoteEventType, Counted({"ePNCurve", "ePNIntersection", "ePNSurfaceChange", "ePNJump",
                                                    "ePNRoadDistorsion", "ePNTwist", "ePNCrest"}))
QV_DEFINE_NAME_TABLE(HylPaceNoteWord, Counted({"",
                                               "LEFT_6",
                                               "LEFT_5",
                                               "LEFT_4",
                                               "LEFT_3",
                                               "SQUARE_LEFT",
                                               "LEFT_2",
                                               "LEFT_1",
                                               "HAIRPIN_LEFT",
                                               "",
                                               "",
                                               "RIGHT_6",
                                               "RIGHT_5",
                                               "RIGHT_4",
                                               "RIGHT_3",
                                               "SQUARE_RIGHT",
                                               "RIGHT_2",
                                               "RIGHT_1",
                                               "HAIRPIN_RIGHT",
                                               "",
                                               "",
                                               "short",
                                               "long",
                                               "very_long",
                                               "",
                                               "over",
                                               "_into",
                                               "_and",
                                               "m30",
                                               "m50",
                                               "m100",
                                               "m150",
                                               "m200",
                                               "m300",
                                               "FINISH",
                                               "open",
                                               "sand",
                                               "tarmac",
                                               "gravel",
                                               "snow",
                                               "dirt",
                                               "ice",
                                               "BIG_JUMP",
                                               "JUMP",
                                               "JumpMaybe",
                                               "NARROWS",
                                               "brake",
                                               "TWISTY",
                                               "CREST"}))
QV_DEFINE_NAME_TABLE(HylCutSceneCarView, CarViews({}))
QV_DEFINE_NAME_TABLE(HylCutSceneCameraType,
                     CarViews({"Animated", "Fixed", "eCameraCutSceneCount", "eCameraCutSceneUndef"}))
QV_DEFINE_NAME_TABLE(HylPhotoModeSetting, Counted({"Aperture", "Focus", "FocalLength", "FieldOfView", "Exposure",
                                                   "Filters", "LutStrength", "Contrast", "Brightness", "Saturation",
                                                   "VignetteStrength", "VignetteRadius", "ChromaticAberration", "Grain",
                                                   "LogoPosition", "BorderColor", "BorderHeight", "BorderWidth"}))
QV_DEFINE_NAME_TABLE(HylPhotoCameraControl, CountedWithData({{"Translate", 4472},
                                                             {"Rotate", 4479},
                                                             {"Zoom", 4478},
                                                             {"Roll", 4481},
                                                             {"InvertX", 4473},
                                                             {"InvertY", 4474},
                                                             {"RollAngle", 4482}}))
QV_DEFINE_NAME_TABLE(HylPhotoBorderColor, CountedWithData({{"eNone", 4524}, {"eBlack", 4527}, {"eWhite", 4526}}))
QV_DEFINE_NAME_TABLE(HylPhotoLogoPosition, CountedWithData({{"eNone", 4524},
                                                            {"eTopLeft", 4528},
                                                            {"eTopRight", 4529},
                                                            {"eBottomLeft", 4530},
                                                            {"eBottomRight", 4531}}))
