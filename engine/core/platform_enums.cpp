#include "engine/core/platform_enums.h"

namespace Arvenne::Core {

QV_DEFINE_NAME_TABLE(CMSessionState, QV_PLAIN_ROWS({0, "eUnused"}, {1, "eUnderOperation"}, {2, "eTerminationRequested"}))
QV_DEFINE_NAME_TABLE(CMMode, QV_PLAIN_ROWS({0, "eNone"}, {1, "eSendDatas"}, {2, "eRetrieveDatas"}))
QV_DEFINE_NAME_TABLE(CMSendState, QV_PLAIN_ROWS({0, "eNone"}, {1, "eSendTokenRequest"}, {2, "eWaitToken"},
                                                {3, "eTokenReceived"}, {4, "eSendFilePart"},
                                                {5, "eWaitFilePartReceipt"}))
QV_DEFINE_NAME_TABLE(CMRetrieveState, QV_PLAIN_ROWS({0, "eNone"}, {1, "eSendFilesListRequest"}, {2, "eWaitFilesList"},
                                                    {3, "eFilesListReceived"}, {4, "eWaitFilePartReceipt"}))
QV_DEFINE_NAME_TABLE(Platform, QV_PLAIN_ROWS({0, "PC"}, {1, "PS4", "PlayStation 4"}, {2, "XBOXONE", "Xbox One"},
                                             {3, "SWITCH", "Switch"}, {4, "PS5", "PlayStation 5"},
                                             {5, "SCARLETT", "Scarlett"}))
QV_DEFINE_NAME_TABLE(RuntimePlatform,
                     QV_PLAIN_ROWS({0, "PC"}, {1, "PS4", "PlayStation 4"}, {2, "PS4Neo", "PlayStation 4 PRO"},
                                   {3, "PS5", "PlayStation 5"}, {4, "XBoxOne", "Xbox One"},
                                   {5, "XBoxOneScorpio", "Xbox One X"}, {6, "ScarlettLockhart", "Scarlett Lockhart"},
                                   {7, "ScarlettAnaconda", "Scarlett Anaconda"}, {8, "Switch"}))

}  // namespace Arvenne::Core
