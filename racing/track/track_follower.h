// A follower is a cursor its owner moves by signed distances (cameras, the
// driving AI, the pace notes, and every target's probe). At a branch it picks
// a next part by its behaviour, by the route of a parent follower it keeps
// in step with, or towards a leader target.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "racing/track/track_cursor.h"

namespace Arvenne::Racing {

class Tz5TrackTarget;

// The parts a follower entered forward, oldest first, at most 100; its child
// followers replay them at branches. A ring: pushing and dropping allocate
// nothing.
class Tz5TrackRoute {
 public:
  static constexpr int c_iCapacity = 100;

  int size() const { return m_iCount; }
  bool empty() const { return m_iCount == 0; }
  Tz5SplineTrackPart* operator[](int i) const { return m_apParts[(m_iFirst + i) % c_iCapacity]; }
  void clear() { m_iFirst = m_iCount = 0; }
  // At capacity the oldest part is dropped first.
  void push_back(Tz5SplineTrackPart* part);
  // Drops up to n parts from the front.
  void pop_front(int n = 1);

 private:
  Tz5SplineTrackPart* m_apParts[c_iCapacity] = {};
  int m_iFirst = 0;
  int m_iCount = 0;
};

class Tz5TrackFollower : public Tz5TrackCursor {
 public:
  Tz5TrackFollower();
  ~Tz5TrackFollower() override;

  Tz5TrackPointBehaviour m_oBehaviour;
  Tz5TrackTarget* m_pLeader = nullptr;
  // At a branch offering one of these, only these are considered.
  Array<Tz5TrackPart*> m_aPreferredParts;
  // Never entered at a branch.
  Array<Tz5TrackPart*> m_aExcludedParts;
  Tz5TrackFollower* m_pParent = nullptr;
  Array<Tz5TrackFollower*> m_aChildren;
  Tz5TrackRoute m_oRoute;
  // This follower's position in its parent's route; -1 when not set.
  int32_t m_iRouteIndex = -1;

  // Moves in progress on this follower (a listener may move it again) and a
  // release asked for during one: the record is deleted when the outermost
  // move ends.
  int32_t m_iMoveDepth = 0;
  bool m_bReleasePending = false;
};

}  // namespace Arvenne::Racing
