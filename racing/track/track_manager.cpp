#include "racing/track/track_manager.h"

#include "engine/game/game_context.h"
#include "engine/gameservices/actor.h"
#include "engine/math/matrix.h"
#include "engine/reflection/member_makers.h"
#include "racing/registration/racing_components.h"
#include "racing/track/track_part.h"
#include "racing/track/track_trigger.h"

QV_DEFINE_MEMBER_REGISTRY(Arvenne::Racing::Tz5TrackManager, "Tz5TrackManager", Arvenne::GameServices::Component)
QV_RACING_COMPONENT(Arvenne::Racing::Tz5TrackManager)

namespace Arvenne::Racing {

namespace {

// A matrix whose rotation part is not the identity was computed from a
// spline (or given): the world shift moves it.
bool HasRotation(const Math::Matrix34& matrix) { return !Math::Matrix33(matrix).IsIdentity(); }

void ShiftCursor(Tz5TrackCursor& cursor, const Math::Vector3& shift) {
  for (Math::Matrix34& matrix : cursor.m_aMatrices)
    if (HasRotation(matrix)) matrix.SetO(matrix.GetO() - shift);
}

}  // namespace

void Tz5TrackManager::DeclareMyMembers(Core::MemberMap&) {}

Tz5TrackManager::Tz5TrackManager(GameServices::Actor& owner, GameServices::CreationDesc& desc)
    : Component(owner, desc) {}

Tz5TrackManager::~Tz5TrackManager() {
  m_oSearchContext.Release();
  for (Tz5TrackFollower*& follower : m_aFollowers) {
    delete follower;
    follower = nullptr;
  }
  for (Tz5TrackTarget*& target : m_aTargets) {
    delete target;
    target = nullptr;
  }
  m_aTargetPartListeners.clear();
  m_aTargetElementListeners.clear();
  m_aFollowerPartListeners.clear();
  m_aFollowerElementListeners.clear();
  m_aMarkers.clear();
  DeleteTargetUpdate();
  // The old level's manager may be destroyed after the new one started.
  if (s_pInstance == this) s_pInstance = nullptr;
}

int Tz5TrackManager::PostObjectInit(GameServices::CreationDesc& desc) {
  const int result = Component::PostObjectInit(desc);
  if (result != 0) return result;
  if (!GameServices::Actor::IsEditorMode()) {
    RegisterCallback(E_CALLBACK_MANAGE);
    RegisterCallback(E_CALLBACK_SHIFT);
  }
  s_pInstance = this;
  m_oSearchContext.Reserve();
  return 0;
}

int Tz5TrackManager::Manage(Game::GameContext& context) {
  const int result = Component::Manage(context);
  if (result != 0) return result;
  UpdateTargets(context.GetLastDeltaTime());
  return 0;
}

int Tz5TrackManager::OnShift(Game::GameContext&, const Math::Vector3& shift) {
  for (Tz5TrackTarget* target : m_aTargets)
    if (target != nullptr) ShiftCursor(*target, shift);
  for (Tz5TrackFollower* follower : m_aFollowers)
    if (follower != nullptr) ShiftCursor(*follower, shift);
  return 0;
}

// ---- Tracks -------------------------------------------------------------------------

int32_t Tz5TrackManager::RegisterTrack(Tz5TrackPart* root) {
  if (root == nullptr) return -1;
  int32_t track = 0;
  while (track < m_aTracks.size() && m_aTracks[track] != nullptr) ++track;
  if (track == m_aTracks.size()) m_aTracks.push_back(nullptr);
  m_aTracks[track] = root;

  auto* reference = QV_NEW(Memory::OT_RacingLib) Tz5TrackCursor();
  reference->Reset();
  reference->m_iTrack = track;
  reference->BuildTree(root);
  Array<Tz5TrackCursor*>& probes = m_oSearchContext.m_aProbes;
  while (probes.size() <= track) probes.push_back(nullptr);
  delete probes[track];
  probes[track] = reference;

  for (Tz5TrackMarker& marker : m_aMarkers)
    if (marker.m_iTrack == -1 && marker.m_pPart != nullptr) BindMarker(marker);
  return track;
}

void Tz5TrackManager::UnregisterTrack(int32_t track) {
  if (track < 0 || track >= m_aTracks.size()) return;
  m_aTracks[track] = nullptr;
  Array<Tz5TrackCursor*>& probes = m_oSearchContext.m_aProbes;
  if (track < probes.size()) {
    delete probes[track];
    probes[track] = nullptr;
  }
  for (Tz5TrackMarker& marker : m_aMarkers) {
    if (marker.m_iTrack != track) continue;
    marker.m_iTrack = -1;
    marker.m_pNode = nullptr;
  }
}

Tz5TrackPart* Tz5TrackManager::GetTrackRoot(int32_t track) const {
  return track >= 0 && track < m_aTracks.size() ? m_aTracks[track] : nullptr;
}

Tz5TrackCursor* Tz5TrackManager::GetReferenceCursor(int32_t track) const {
  const Array<Tz5TrackCursor*>& probes = m_oSearchContext.m_aProbes;
  if (GetTrackRoot(track) == nullptr || track >= probes.size()) return nullptr;
  return probes[track];
}

// ---- Markers ------------------------------------------------------------------------

void Tz5TrackManager::BindMarker(Tz5TrackMarker& marker) {
  for (int32_t track = 0; track < m_aTracks.size(); ++track) {
    const Tz5TrackCursor* reference = GetReferenceCursor(track);
    if (reference == nullptr || reference->m_pTree == nullptr) continue;
    if (Tz5TrackNode* node = FindNodeByPart(reference->m_pTree, marker.m_pPart)) {
      marker.m_iTrack = track;
      marker.m_pNode = node;
      return;
    }
  }
}

int32_t Tz5TrackManager::AddMarker(Tz5TrackPart* part, float distance) {
  Tz5TrackMarker& marker = m_aMarkers.emplace_back();
  marker.m_pPart = part;
  marker.m_fDistance = distance;
  if (part != nullptr) BindMarker(marker);
  return m_aMarkers.size() - 1;
}

void Tz5TrackManager::RemoveMarker(int32_t marker) {
  if (marker < 0 || marker >= m_aMarkers.size()) return;
  m_aMarkers[marker] = Tz5TrackMarker();
}

const Tz5TrackMarker* Tz5TrackManager::GetMarker(int32_t marker) const {
  return marker >= 0 && marker < m_aMarkers.size() ? &m_aMarkers[marker] : nullptr;
}

Array<float> Tz5TrackManager::GetMarkerOccurrences(int32_t marker, const Tz5TrackPart* ancestor,
                                                   bool allPasses) const {
  const Tz5TrackMarker* record = GetMarker(marker);
  if (record == nullptr || record->m_pNode == nullptr) return Array<float>();
  return Racing::GetMarkerOccurrences(record->m_pNode, record->m_fDistance, ancestor, allPasses);
}

// ---- Listeners ----------------------------------------------------------------------

template <class Event>
void Tz5TrackManager::AddListener(Tz5TrackListenerMap<Event>& map, const void* key,
                                  const Tz5TrackDelegate<Event>& delegate) {
  for (Tz5TrackListenerPair<Event>& pair : map) {
    if (pair.m_pKey != key) continue;
    pair.m_aDelegates.push_back(delegate);
    return;
  }
  Tz5TrackListenerPair<Event>& pair = map.emplace_back();
  pair.m_pKey = key;
  pair.m_aDelegates.push_back(delegate);
}

template <class Event>
void Tz5TrackManager::RemoveListener(Tz5TrackListenerMap<Event>& map, const void* key,
                                     const Tz5TrackDelegate<Event>& delegate) {
  for (int p = 0; p < map.size(); ++p) {
    Tz5TrackListenerPair<Event>& pair = map[p];
    if (pair.m_pKey != key) continue;
    for (int d = 0; d < pair.m_aDelegates.size(); ++d) {
      if (!(pair.m_aDelegates[d] == delegate)) continue;
      pair.m_aDelegates.erase(pair.m_aDelegates.begin() + d, pair.m_aDelegates.begin() + d + 1);
      if (pair.m_aDelegates.empty()) map.erase(map.begin() + p, map.begin() + p + 1);
      return;
    }
    return;
  }
}

template <class Event>
void Tz5TrackManager::Dispatch(Tz5TrackListenerMap<Event>& map, const void* key, const Event& event) {
  const Tz5TrackListenerPair<Event>* pair = nullptr;
  for (const Tz5TrackListenerPair<Event>& candidate : map)
    if (candidate.m_pKey == key) pair = &candidate;
  if (pair == nullptr) return;
  // The listeners of the moment, in order. Each is called only while it is
  // still registered: a listener may remove others (or itself) or add new
  // ones, which wait for the next event.
  const Array<Tz5TrackDelegate<Event>> snapshot = pair->m_aDelegates;
  for (const Tz5TrackDelegate<Event>& delegate : snapshot) {
    bool registered = false;
    for (const Tz5TrackListenerPair<Event>& current : map) {
      if (current.m_pKey != key) continue;
      for (const Tz5TrackDelegate<Event>& other : current.m_aDelegates)
        if (other == delegate) registered = true;
      break;
    }
    if (registered) delegate.Invoke(event);
  }
}

#define QV_TRACK_LISTENER_INSTANCES(EVENT)                                                                   \
  template void Tz5TrackManager::AddListener<EVENT>(Tz5TrackListenerMap<EVENT>&, const void*,                \
                                                    const Tz5TrackDelegate<EVENT>&);                          \
  template void Tz5TrackManager::RemoveListener<EVENT>(Tz5TrackListenerMap<EVENT>&, const void*,             \
                                                       const Tz5TrackDelegate<EVENT>&);
QV_TRACK_LISTENER_INSTANCES(Tz5TrackTargetPartEvent)
QV_TRACK_LISTENER_INSTANCES(Tz5TrackTargetElementEvent)
QV_TRACK_LISTENER_INSTANCES(Tz5TrackFollowerPartEvent)
QV_TRACK_LISTENER_INSTANCES(Tz5TrackFollowerElementEvent)
#undef QV_TRACK_LISTENER_INSTANCES

namespace {

template <class Event>
int32_t CountListeners(const Tz5TrackListenerMap<Event>& map, const void* key) {
  for (const Tz5TrackListenerPair<Event>& pair : map)
    if (pair.m_pKey == key) return pair.m_aDelegates.size();
  return 0;
}

}  // namespace

int32_t Tz5TrackManager::GetTargetPartListenerCount(const Tz5TrackPart* part) const {
  return CountListeners(m_aTargetPartListeners, part);
}

int32_t Tz5TrackManager::GetFollowerPartListenerCount(const Tz5TrackPart* part) const {
  return CountListeners(m_aFollowerPartListeners, part);
}

void Tz5TrackManager::NotifyTargetPart(Tz5TrackPart* part, int32_t code, GameServices::Actor* object) {
  Dispatch(m_aTargetPartListeners, part, Tz5TrackTargetPartEvent{part, code, object});
}

void Tz5TrackManager::NotifyTargetElement(Tz5TrackTrigger* element, float distancePast, int32_t direction,
                                          GameServices::Actor* object) {
  Dispatch(m_aTargetElementListeners, element, Tz5TrackTargetElementEvent{element, distancePast, direction, object});
}

void Tz5TrackManager::NotifyFollowerPart(Tz5TrackPart* part, int32_t code, int32_t follower) {
  Dispatch(m_aFollowerPartListeners, part, Tz5TrackFollowerPartEvent{part, code, follower});
}

void Tz5TrackManager::NotifyFollowerElement(Tz5TrackTrigger* element, float distancePast, int32_t direction,
                                            int32_t follower) {
  Dispatch(m_aFollowerElementListeners, element,
           Tz5TrackFollowerElementEvent{element, distancePast, direction, follower});
}

}  // namespace Arvenne::Racing
