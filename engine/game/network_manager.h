// The engine's network session singleton, as far as gameplay code needs it
// today: whether a session runs and how an event is sent "over the network".
// Without a transport (this base) a session never runs and every event is
// delivered on this machine only, exactly as a peer would receive it: on the
// network channel, to the components of the source actor that listen there.
// The session layer derives its manager from this class.
#pragma once

#include "engine/core/events/event.h"
#include "engine/game/network_enums.h"

namespace Arvenne::GameServices {
class Actor;
}

namespace Arvenne::Game {

class NetworkManager {
 public:
  NetworkManager() = default;
  virtual ~NetworkManager();
  NetworkManager(const NetworkManager&) = delete;
  NetworkManager& operator=(const NetworkManager&) = delete;

  // 0x10000 when a manager exists already; else makes a base manager.
  static int CreateInstance();
  // 0x10000 without a manager; else deletes it.
  static int DestroyInstance();
  // 0x10000 without a manager; else `manager` (owned by the caller, which
  // puts the previous one back before destroying) becomes the instance.
  static int ReplaceInstance(NetworkManager* manager);
  static NetworkManager* GetInstance() { return s_pSingletonInstance; }
  static bool IsNull() { return s_pSingletonInstance == nullptr; }

  virtual bool IsNetworkAlive() const { return false; }
  // Without a session this machine is the host of a single-player game.
  virtual bool IsHost() const { return true; }
  // Whether a player holds the session's seat `slot`; no seat is held
  // without a session.
  virtual bool SlotIsOccupied(int slot) const { return false; }
  // The number of the session's seats; none without a session.
  virtual int GetMaxPlayerSlots() const { return 0; }
  // Whether the vehicle of that index is driven on this machine: without a
  // session every vehicle is.
  virtual bool IsLocalPlayer(int vehicleIndex) const { return true; }

  // Sends an event from `source` for `target` (null: anyone) to this machine
  // and the peers the condition names ("All" 0: this machine and the peers,
  // "Other" 1: only the peers, "Host" 2, "Me" 3, "PlayerSlot" 4: nobody).
  // The base delivers "All", "Me" and "Host" at once with DeliverLocalEvent.
  virtual void SendEvent(GameServices::Actor* source, GameServices::Actor* target, const Core::Event& event,
                         const NetworkEventSendingcondition& condition, bool timed);

  // The delivery of a received event: each component of `source` that
  // listens on the network channel gets it; without a source actor the core
  // event manager delivers it on that channel. Components removed by a
  // listener during the delivery are skipped.
  static void DeliverLocalEvent(GameServices::Actor* source, const Core::Event& event);

  // An actor whose components send and receive events through the session
  // (a race line, a car) joins it and leaves it before it is destroyed.
  // Nothing to do without a transport.
  virtual void RegisterNetworkActor(GameServices::Actor* actor) {}
  virtual void UnregisterNetworkActor(GameServices::Actor* actor) {}

 private:
  static NetworkManager* s_pSingletonInstance;
};

}  // namespace Arvenne::Game
