// Arvenne::Core::DelegateEvent - a listener told two 32-bit values.
//
// Subsystems that announce small facts to whoever cares (which device family
// a player last used, which binding layer became a player's master) keep
// lists of these and call Notify on each; the meaning of the two values is
// the announcer's.
#pragma once

#include <cstdint>

namespace Arvenne::Core {

class DelegateEvent {
 public:
  virtual ~DelegateEvent() = default;
  virtual void Notify(uint32_t first, uint32_t second) = 0;
};

}  // namespace Arvenne::Core
