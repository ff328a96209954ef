// Memory for a constraint's solver data while the constraint is prepared: the
// physics back end asks the allocator for the constraint rows' data and for
// the friction data of one preparation. What it hands out stays valid until
// the allocator's owner releases it, and is aligned to 16 bytes; null when
// memory runs out.
#pragma once

#include <cstdint>

namespace Arvenne::Physics {

class ConstraintAllocator {
 public:
  virtual ~ConstraintAllocator() = default;
  virtual uint8_t* ReserveConstraintData(uint32_t size) = 0;
  virtual uint8_t* ReserveFrictionData(uint32_t size) = 0;
};

}  // namespace Arvenne::Physics
