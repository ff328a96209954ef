// The world's floating origin. Long stages are moved back towards the origin
// in whole steps so that single-precision positions keep their precision; the
// offset accumulated so far lives here, so that code needing a true world
// position (saves, replays, peers, streaming) can add it back.
//
// Read and written on the main thread only; there is one world per process.
#pragma once

#include "engine/math/vector.h"

namespace Arvenne::Core {

class OriginShift {
 public:
  static const Math::Vector3& GetTotalShift() { return m_vShift; }
  static void SetTotalShift(const Math::Vector3& shift) {
    m_vShift.x = shift.x;
    m_vShift.y = shift.y;
    m_vShift.z = shift.z;
  }

 private:
  static inline Math::Vector3 m_vShift{0.0f, 0.0f, 0.0f};
};

}  // namespace Arvenne::Core
