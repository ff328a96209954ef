// A fixed element that also lists itself on its spline track part, so that
// every target and follower crossing the part reports passing it to the
// track manager's element listeners.
#pragma once

#include "racing/track/track_fixed_element.h"

namespace Arvenne::Racing {

class Tz5TrackTrigger : public Tz5TrackFixedElement {
  QV_MEMBER_REGISTRY(Tz5TrackTrigger);

 public:
  Tz5TrackTrigger(GameServices::Actor& owner, GameServices::CreationDesc& desc);

 protected:
  // As the fixed element's, then, outside the editor, lists the trigger on
  // its part (once).
  int Start(Game::GameContext& context) override;
};

}  // namespace Arvenne::Racing

QV_DECLARE_TYPE_INFO(Arvenne::Racing::Tz5TrackTrigger)
