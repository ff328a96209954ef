#include "engine/audio/audio_enums.h"

namespace Arvenne::Audio {

QV_DEFINE_NAME_TABLE(AudioBus, QV_PLAIN_ROWS({0, "music"}, {1, "fx"}, {2, "voice"}, {3, "gui"}))
// "CarpettedHallway" and "Montain" are the names stored in data.
QV_DEFINE_NAME_TABLE(ReverbPreset,
                     QV_PLAIN_ROWS({0, "Off"}, {1, "Generic"}, {2, "PaddedCell"}, {3, "Room"}, {4, "BathRoom"},
                                   {5, "LivingRoom"}, {6, "StoneRoom"}, {7, "Auditorium"}, {8, "ConcertHall"},
                                   {9, "Cave"}, {10, "Arena"}, {11, "Hangar"}, {12, "CarpettedHallway"},
                                   {13, "Hallway"}, {14, "StoneCorridor"}, {15, "Alley"}, {16, "Forest"},
                                   {17, "City"}, {18, "Montain"}, {19, "Quarry"}, {20, "Plain"}, {21, "ParkingLot"},
                                   {22, "SewerPipe"}, {23, "UnderWater"}, {24, "Last"}))

}  // namespace Arvenne::Audio
