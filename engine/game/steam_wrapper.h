// The engine's view of the store platform the game was started from: whether
// a user is signed in, the language and region the platform was set to, and
// the notifications the engine passes on. The engine's own wrapper stands for
// "no platform": nobody is connected and every text is empty. A game that
// ships on a store derives its own and makes it in CreateSteamManager.
#pragma once

#include "engine/core/string.h"
#include "engine/game/game_enums.h"

namespace Arvenne::Game {

class SteamWrapper {
 public:
  SteamWrapper() = default;
  virtual ~SteamWrapper() = default;
  SteamWrapper(const SteamWrapper&) = delete;
  SteamWrapper& operator=(const SteamWrapper&) = delete;

  virtual bool IsUserConnected() const { return false; }
  // The platform's name of the language the user chose ("english", "french").
  virtual String GetCurrentGameLanguage() const { return String(); }
  // Writes the platform's region name; the default leaves `region` as it is.
  virtual void FillRegion(String& region) const {}
  // The platform this wrapper serves; the default names none.
  virtual OnlineServicePlatform GetPlatformType() const { return OnlineServicePlatform(2); }
  virtual String GetUserNameFromOnlineID(const String& onlineId) const { return String(); }

  // Told once the game managers exist.
  virtual void OnGameManagersCreated() {}
  virtual void OnFocusChange(bool focused, bool minimized) {}
  // Told once per frame by the engine's manage pass.
  virtual void OnFrame() {}
};

}  // namespace Arvenne::Game
