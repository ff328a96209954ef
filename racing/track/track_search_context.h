// Scratch room for crossing parts and measuring along the track, plus probe
// cursors: a private position per track that the distance searches may
// place and whose pass counters they may rewrite. The track manager keeps
// one (its probes are the tracks' reference cursors, at the track's index);
// the driving AI creates its own so that its searches never disturb the
// manager's.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/math/vector.h"
#include "racing/track/track_cursor.h"
#include "racing/track/track_node.h"

namespace Arvenne::Racing {

using Tz5CurvatureInfos = GameServices::CatmullSpline::CatmullIterator::CurvatureInfos;

struct Tz5TrackSearchContext {
  Tz5TrackSearchContext() = default;
  // Deletes the probes.
  ~Tz5TrackSearchContext();
  Tz5TrackSearchContext(const Tz5TrackSearchContext&) = delete;
  Tz5TrackSearchContext& operator=(const Tz5TrackSearchContext&) = delete;

  // Room for 10 nodes in each scratch array.
  void Reserve();
  // Deletes every probe (leaving null slots) and frees every array.
  void Release();

  Tz5TrackNodeArray m_aBackwardCandidates;
  Tz5TrackNodeArray m_aBackwardReentered;
  Tz5TrackNodeArray m_aBackwardPassed;
  Tz5TrackNodeArray m_aBackwardNeighbours;
  Tz5TrackNodeArray m_aForwardCandidates;
  Tz5TrackNodeArray m_aForwardPassed;
  Tz5TrackNodeArray m_aForwardEntered;
  Tz5TrackNodeArray m_aForwardNeighbours;
  // The ancestor chains of the two positions of a distance computation.
  Tz5TrackDistanceScratch m_oChains;
  // Owned.
  Array<Tz5TrackCursor*> m_aProbes;
};

// What GetTargetLateralInfo answers: where the car stands beside the spline.
struct Tz5TrackLateralInfo {
  int32_t m_iSegment = 0;
  Math::Vector3 m_vPosition{0.0f, 0.0f, 0.0f};
  Math::Vector3 m_vDirection{0.0f, 0.0f, 0.0f};
  float m_fDistanceSquared = 0.0f;
  // The direction is not zero.
  bool m_bValid = false;
  // Signed distance to the right of the spline (across the up vector).
  float m_fLateralOffset = 0.0f;
};

}  // namespace Arvenne::Racing
