#include "racing/track/track_follower.h"

namespace Arvenne::Racing {

void Tz5TrackRoute::push_back(Tz5SplineTrackPart* part) {
  if (m_iCount == c_iCapacity) pop_front(1);
  m_apParts[(m_iFirst + m_iCount) % c_iCapacity] = part;
  ++m_iCount;
}

void Tz5TrackRoute::pop_front(int n) {
  if (n <= 0) return;
  if (n >= m_iCount) {
    clear();
    return;
  }
  m_iFirst = (m_iFirst + n) % c_iCapacity;
  m_iCount -= n;
}

Tz5TrackFollower::Tz5TrackFollower() : m_oBehaviour(0) {}

Tz5TrackFollower::~Tz5TrackFollower() = default;

}  // namespace Arvenne::Racing
