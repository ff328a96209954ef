// A target is the track position of a world object, normally a car's actor.
// The track manager projects the object onto the track every frame, moves the
// target into a neighbouring, previous or parallel part when the object gets
// there, counts its passes (laps, loops) and tells the listeners which parts
// it entered or left and which triggers it passed. The race reads each
// entrant's progress from its target.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "racing/track/track_cursor.h"
#include "racing/track/track_enums.h"

namespace Arvenne::GameServices {
class Actor;
}

namespace Arvenne::Racing {

class Tz5TrackNode;

// Another part on which the object also projects, kept for the distance
// queries.
struct Tz5TrackTargetCandidate {
  // A leaf of the target's tree.
  Tz5TrackNode* m_pNode = nullptr;
  float m_afDistances[E_TRACK_SPLINE_KIND_COUNT] = {0.0f, 0.0f, 0.0f};
  int32_t m_aiSegments[E_TRACK_SPLINE_KIND_COUNT] = {0, 0, 0};
};

// The cursor's reference matrix is the start transform, its placement hint
// the part searched first, its linked follower the probe used for moves and
// look-ahead.
class Tz5TrackTarget : public Tz5TrackCursor {
 public:
  // The tracked object (not owned); null marks a free record.
  GameServices::Actor* m_pObject = nullptr;
  // The object was not placed on its current part in the last update.
  bool m_bLost = false;
  // Seconds left before the target is updated.
  float m_fStartDelay = 0.0f;
  // Rebuilt every update.
  Array<Tz5TrackTargetCandidate> m_aCandidates;
  // Changes whenever the record is created, released, reset, restored or
  // moved from outside the frame's update, so that an update interrupted by
  // a listener that did one of these knows to stop.
  uint32_t m_uiGeneration = 0;
};

}  // namespace Arvenne::Racing
