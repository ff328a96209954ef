#include "engine/game/network_enums.h"

namespace Arvenne::Game {

QV_DEFINE_NAME_TABLE(NetworkEventSendingcondition,
                     QV_PLAIN_ROWS({0, "All"}, {1, "Other"}, {2, "Host"}, {3, "Me"}, {4, "PlayerSlot"}))
QV_DEFINE_NAME_TABLE(NetPlayerType, QV_PLAIN_ROWS({0, "All"}, {1, "Actor"}, {2, "Spectator"}))
QV_DEFINE_NAME_TABLE(eNetStates,
                     QV_PLAIN_ROWS({0, "None"}, {1, "NetworkInitializing"}, {2, "NetworkInitialized"},
                                   {3, "SearchingRoom"}, {4, "CreatingRoom"}, {5, "JoiningRoom"},
                                   {6, "SearchingMergingRoom"}, {7, "JoiningMergingRoom"}, {8, "CreatingMergingRoom"},
                                   {9, "JoiningMergedRoom"}, {10, "InLobby"}, {11, "InRace"}, {12, "GameResults"},
                                   {13, "LobbyDisconnecting"}, {14, "NetworkExiting"}))
QV_DEFINE_NAME_TABLE(eNetError,
                     QV_PLAIN_ROWS({0, "NoError"}, {1, "NetworkAvailability"}, {2, "NetworkInitializing"},
                                   {3, "NetworkExiting"}, {4, "ServiceAccessRestricted"}, {5, "ServiceAccess"},
                                   {6, "Banned"}, {7, "PatchExists"}, {8, "Login"}, {9, "Logoff"},
                                   {10, "RatingRestricted"}, {11, "VoiceChatRestricted"}, {12, "SearchServer"},
                                   {13, "ConnectServer"}, {14, "SearchWorld"}, {15, "ConnectWorld"},
                                   {16, "LeaveRoom"}, {17, "NoRoomFound"}, {18, "SearchRoom"}, {19, "CreateRoom"},
                                   {21, "JoinRoom"}, {22, "RoomDead"}, {23, "RoomFull"}, {24, "RoomVanished"},
                                   {25, "Signout"}, {26, "CableDisconnected"}, {27, "Kicked"}))
QV_DEFINE_NAME_TABLE(SnapshotPriority, QV_PLAIN_ROWS({0, "Low"}, {1, "Medium"}, {2, "High"}))
QV_DEFINE_NAME_TABLE(SynchronisationEvents, QV_PLAIN_ROWS({0, "LobbyReady"}, {1, "RaceFinished"},
                                                          {2, "LevelLoadingFinished"}, {3, "GameResultReady"}))
QV_DEFINE_NAME_TABLE(eNetStatesResult,
                     QV_PLAIN_ROWS({0, "Running"}, {1, "Done"}, {2, "TimeOut"}, {3, "Error"}, {4, "Canceled"}))
QV_DEFINE_NAME_TABLE(NetworkNatType, QV_PLAIN_ROWS({0, "Open"}, {1, "Moderate"}, {2, "Strict"}, {3, "Unknown"}))
QV_DEFINE_NAME_TABLE(RoomParameterComparison,
                     QV_PLAIN_ROWS({0, "EqualToOrLessThan"}, {1, "LessThan"}, {2, "Equal"}, {3, "GreaterThan"},
                                   {4, "EqualToOrGreaterThan"}, {5, "NotEqual"}))
QV_DEFINE_NAME_TABLE(eInternalPacketType,
                     QV_PLAIN_ROWS({0, "AllSlots"}, {1, "OneSlot"}, {2, "KickPlayer"}, {3, "UpdateRoomParameter"},
                                   {4, "GameVersion"}, {5, "Event"}, {6, "Snapshot"}, {7, "AllSynchroPoints"},
                                   {8, "SynchroPointReady"}, {9, "GameplayBitstream"}))

}  // namespace Arvenne::Game
