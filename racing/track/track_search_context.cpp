#include "racing/track/track_search_context.h"

namespace Arvenne::Racing {

Tz5TrackSearchContext::~Tz5TrackSearchContext() { Release(); }

void Tz5TrackSearchContext::Reserve() {
  constexpr int c_iRoom = 10;
  for (Tz5TrackNodeArray* scratch :
       {&m_aBackwardCandidates, &m_aBackwardReentered, &m_aBackwardPassed, &m_aBackwardNeighbours,
        &m_aForwardCandidates, &m_aForwardPassed, &m_aForwardEntered, &m_aForwardNeighbours, &m_oChains.m_aChainA,
        &m_oChains.m_aChainB})
    scratch->reserve(c_iRoom);
}

void Tz5TrackSearchContext::Release() {
  for (Tz5TrackCursor*& probe : m_aProbes) {
    delete probe;
    probe = nullptr;
  }
  for (Tz5TrackNodeArray* scratch :
       {&m_aBackwardCandidates, &m_aBackwardReentered, &m_aBackwardPassed, &m_aBackwardNeighbours,
        &m_aForwardCandidates, &m_aForwardPassed, &m_aForwardEntered, &m_aForwardNeighbours, &m_oChains.m_aChainA,
        &m_oChains.m_aChainB})
    scratch->Free();
  m_aProbes.Free();
}

}  // namespace Arvenne::Racing
