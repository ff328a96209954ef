#include "racing/vehicle/vehicle_enums.h"

namespace Arvenne::Racing {

QV_DEFINE_NAME_TABLE(Tz5ControlType, QV_PLAIN_ROWS({0, "Human"}, {1, "AI"}, {2, "Network"}))
QV_DEFINE_NAME_TABLE(Tz5DriftStyle, QV_PLAIN_ROWS({0, "None"}, {1, "Handbrake"}, {2, "Brake"}, {3, "Brake_Handbrake"},
                                                  {4, "Virer_Iduvi"}))
QV_DEFINE_NAME_TABLE(BreakableElementType,
                     QV_PLAIN_ROWS({0, "Clean"}, {1, "Break"}, {2, "Physic"}, {3, "eTypeUndef"}, {4, "eTypeCount"}))
QV_DEFINE_NAME_TABLE(Tz5VehicleLocation,
                     QV_PLAIN_ROWS({0, "Right"}, {1, "Left"}, {2, "Front"}, {3, "Rear"}, {4, "FrontLeft"},
                                   {5, "FrontRight"}, {6, "RearLeft"}, {7, "RearRight"}, {8, "WheelFrontLeft"},
                                   {9, "WheelFrontRight"}, {10, "WheelRearLeft"}, {11, "WheelRearRight"}, {12, "Top"},
                                   {13, "Bottom"}))

}  // namespace Arvenne::Racing
