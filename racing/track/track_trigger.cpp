#include "racing/track/track_trigger.h"

#include "engine/game/game_context.h"
#include "racing/registration/racing_components.h"
#include "racing/track/spline_track_part.h"

QV_DEFINE_MEMBER_REGISTRY(Arvenne::Racing::Tz5TrackTrigger, "Tz5TrackTrigger", Arvenne::Racing::Tz5TrackFixedElement)
QV_RACING_COMPONENT(Arvenne::Racing::Tz5TrackTrigger)

namespace Arvenne::Racing {

void Tz5TrackTrigger::DeclareMyMembers(Core::MemberMap&) {}

Tz5TrackTrigger::Tz5TrackTrigger(GameServices::Actor& owner, GameServices::CreationDesc& desc)
    : Tz5TrackFixedElement(owner, desc) {}

int Tz5TrackTrigger::Start(Game::GameContext& context) {
  const int result = Tz5TrackFixedElement::Start(context);
  if (result != 0) return result;
  if (IsEditor(context)) return 0;
  if (Tz5SplineTrackPart* part = GetSplineTrackPart()) part->AddTrigger(this);
  return 0;
}

}  // namespace Arvenne::Racing
