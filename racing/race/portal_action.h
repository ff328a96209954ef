// The action of a race line (start line, finish line or intermediate
// checkpoint), placed on the actor of the line's trigger. When the trigger
// reports that a car crossed it, the action announces the crossing to this
// machine and every peer with "CheckPointCrossed": the line's type, the
// trigger's value for the car (1 forwards, 4 backwards through a portal),
// the line's "ID", the car's identifier and the race time. The event leaves
// from the line's actor for the car's actor, so on this machine it reaches
// the components of the line's actor that listen on the network channel.
// Props and cars outside a race announce nothing; the trigger still counts
// the call as handled. The game's start/end line derives from it.
#pragma once

#include <cstdint>

#include "engine/core/string_enumeration.h"
#include "engine/gameservices/entity_holder.h"
#include "engine/gameservices/trigger_base.h"
#include "racing/race/race_events.h"

namespace Arvenne::Racing {

class Tz5Race;

class Tz5PortalAction : public GameServices::TriggerAction {
  QV_MEMBER_REGISTRY(Tz5PortalAction);

 public:
  Tz5PortalAction(GameServices::Actor& owner, GameServices::CreationDesc& desc);
  // Leaves the network session the actor joined.
  ~Tz5PortalAction() override;

  // Always true: every call is handled, announced or not.
  bool DoTrigger(GameServices::Actor* actor, GameServices::TriggerBase* trigger,
                 GameServices::TriggerBase::Flag value) override;

  // The race of the "Race" reference, resolved again; null when it names
  // nothing or an actor without a Tz5Race.
  Tz5Race* GetRace() const;
  // Null clears the reference.
  void SetRace(const Tz5Race* race);
  Tz5PortalActionTypeValue GetActionType() const {
    return static_cast<Tz5PortalActionTypeValue>(m_oType.GetIntValue());
  }
  void SetActionType(int type) { m_oType = type; }
  int32_t GetId() const { return m_iId; }
  void SetId(int32_t id) { m_iId = id; }
  // Not -1: only the car of that entrant index is announced (set by the game).
  int32_t GetEntrantFilter() const { return m_iEntrantFilter; }
  void SetEntrantFilter(int32_t entrantIndex) { m_iEntrantFilter = entrantIndex; }
  // "Countdown to activation", read by the game's line.
  int32_t GetActivationCountdown() const { return m_iActivationCountdown; }
  void SetActivationCountdown(int32_t countdown) { m_iActivationCountdown = countdown; }

 protected:
  // Joins the network session with the actor.
  int PostObjectInit(GameServices::CreationDesc& desc) override;

 private:
  GameServices::EntityProperty m_oRace;
  Core::GenericStringEnum m_oType;
  int32_t m_iId = -1;
  int32_t m_iEntrantFilter = -1;
  int32_t m_iActivationCountdown = -1;
  // Whether the actor joined the session (so leaves it).
  bool m_bNetworkRegistered = false;
};

}  // namespace Arvenne::Racing

QV_DECLARE_TYPE_INFO(Arvenne::Racing::Tz5PortalAction)
