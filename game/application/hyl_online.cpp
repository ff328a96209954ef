// The game's connection to the store platforms and to its back end: the
// online-services wrapper's failure texts, the back end's connection
// settings, and whether online actions can be offered.
//
// Hosts and keys are settings of the build (empty unless the build gives
// them) and are never written to the log.
#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/core/string_functions.h"
#include "engine/game/steam_wrapper.h"
#include "game/application/hyl_game_engine.h"

#ifndef ARVENNE_HYL_BACKEND_HOST
#define ARVENNE_HYL_BACKEND_HOST ""
#endif
#ifndef ARVENNE_HYL_SERVER_MANAGER_KEY
#define ARVENNE_HYL_SERVER_MANAGER_KEY ""
#endif
#ifndef ARVENNE_HYL_BACKEND_KEY
#define ARVENNE_HYL_BACKEND_KEY ""
#endif
#ifndef ARVENNE_HYL_ANALYTICS_HOST
#define ARVENNE_HYL_ANALYTICS_HOST ""
#endif
#ifndef ARVENNE_HYL_ANALYTICS_KEY
#define ARVENNE_HYL_ANALYTICS_KEY ""
#endif

namespace {

constexpr int32_t c_iBackEndPort = 443;
constexpr const char* c_szGameId = "hyl9";
constexpr const char* c_szEnvironment = "prod";
constexpr const char* c_szApiVersion = "v1";
constexpr const char* c_szAnalyticsPath = "/2/httpapi";
constexpr const char* c_szBackEndKey = ARVENNE_HYL_BACKEND_KEY;

}  // namespace

void HylGameEngine::FillServerManagerDesc(ServerManagerDesc& desc) {
  using Arvenne::ConvertUTF8ToWideChar;
  desc.oName = Arvenne::StringId("LumoServerManager", Arvenne::StringId::ST_Static);
  desc.sHost = ConvertUTF8ToWideChar(Arvenne::String(ARVENNE_HYL_BACKEND_HOST));
  desc.iPort = c_iBackEndPort;
  desc.sGameId = ConvertUTF8ToWideChar(Arvenne::String(c_szGameId));
  desc.sEnvironment = ConvertUTF8ToWideChar(Arvenne::String(c_szEnvironment));
  desc.sApiVersion = ConvertUTF8ToWideChar(Arvenne::String(c_szApiVersion));
  desc.sServerManagerKey = ARVENNE_HYL_SERVER_MANAGER_KEY;
  desc.pBackEndKey = c_szBackEndKey;
  desc.sAnalyticsHost = ConvertUTF8ToWideChar(Arvenne::String(ARVENNE_HYL_ANALYTICS_HOST));
  desc.sAnalyticsKey = ARVENNE_HYL_ANALYTICS_KEY;
  desc.sAnalyticsPath = ConvertUTF8ToWideChar(Arvenne::String(c_szAnalyticsPath));
}

int HylGameEngine::CreateSteamManager() {
  s_iNetworkErrorTitleId = c_iNetworkErrorTitleId;
  s_iEpicConnectionFailId = c_iEpicConnectionFailId;
  s_iServerErrorId = c_iServerErrorId;
  QV_LOG_INFO(Arvenne::Core::LOG_COMMON, "HylGameEngine::CreateSteamManager", "Init of OnlineServicesWrapper win32 ");
  // The store platforms' own wrapper comes with their services; until then
  // the engine's stands for "no platform".
  return GameEngine::CreateSteamManager();
}

int HylGameEngine::InitializeServerManager() {
  // The back end's client comes with the network services; nothing connects
  // before.
  return GameEngine::InitializeServerManager();
}

bool HylGameEngine::IsOnlineServicesReady() const {
  return GetPlatformWrapper() != nullptr && GetPlatformWrapper()->IsUserConnected();
}
