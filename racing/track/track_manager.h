// The track manager: the one component of a level that knows where every
// moving thing is along the race track.
//
// - Tracks: registered root parts, each mirrored by a reference cursor whose
//   node tree (track_node.h) the markers are bound to.
// - Followers: points their owners move along a track by a signed distance
//   (cameras, the driving AI, pace notes).
// - Targets: points bound to a world object (a car); every frame the manager
//   projects the object onto the track and updates its part, distance, laps
//   and direction.
// - Markers: fixed points on a track (a part and a distance), registered by
//   the fixed elements and triggers.
// - Listeners, told when a target or follower enters or leaves a part or
//   passes a trigger.
//
// The race framework reaches the live manager through GetInstance. A
// listener may add or remove listeners, and release targets or followers,
// while it is being called: a delegate is called only while it is still
// registered, and a target whose record was released, reset or moved from
// inside a listener is left as the listener made it.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/core/array.h"
#include "engine/gameservices/component.h"
#include "engine/math/matrix.h"
#include "racing/track/track_enums.h"
#include "racing/track/track_follower.h"
#include "racing/track/track_node.h"
#include "racing/track/track_search_context.h"
#include "racing/track/track_target.h"

namespace Arvenne::GameServices {
class Actor;
}

namespace Arvenne::Racing {

class Tz5TrackPart;
class Tz5SplineTrackPart;
class Tz5TrackTrigger;

// A fixed point on a track.
struct Tz5TrackMarker {
  // The track whose tree holds the part; -1 while unbound.
  int32_t m_iTrack = -1;
  // Null in a free record.
  Tz5TrackPart* m_pPart = nullptr;
  // The part's node in the track's reference tree; null while unbound.
  Tz5TrackNode* m_pNode = nullptr;
  // Along the part's track spline.
  float m_fDistance = 0.0f;
};

// Part event codes.
enum Tz5TrackPartEventCode : int32_t {
  E_PART_LEFT_AT_END = 0,
  E_PART_ENTERED_AT_START = 1,
  E_PART_PASSED_AGAIN_FORWARD = 2,
  E_PART_LEFT_AT_START = 3,
  E_PART_ENTERED_AT_END = 4,
  E_PART_PASSED_AGAIN_BACKWARD = 5,
};

// Directions of an element event.
enum Tz5TrackElementDirection : int32_t {
  E_ELEMENT_PASSED_FORWARD = 0,
  E_ELEMENT_PASSED_BACKWARD = 1,
};

struct Tz5TrackTargetPartEvent {
  Tz5TrackPart* m_pPart;
  int32_t m_iCode;
  GameServices::Actor* m_pObject;
};

struct Tz5TrackFollowerPartEvent {
  Tz5TrackPart* m_pPart;
  int32_t m_iCode;
  int32_t m_iFollower;
};

struct Tz5TrackTargetElementEvent {
  Tz5TrackTrigger* m_pElement;
  // Signed distance past the trigger.
  float m_fDistancePast;
  int32_t m_iDirection;
  GameServices::Actor* m_pObject;
};

struct Tz5TrackFollowerElementEvent {
  Tz5TrackTrigger* m_pElement;
  float m_fDistancePast;
  int32_t m_iDirection;
  int32_t m_iFollower;
};

// A listening object and one of its member functions taking the event
// record. Two delegates are equal when they name the same object and the
// same member function.
template <class Event>
class Tz5TrackDelegate {
 public:
  template <class T>
  static Tz5TrackDelegate Make(T* object, void (T::*method)(const Event&)) {
    static_assert(sizeof(method) <= sizeof(m_aMethod), "member function pointer too large");
    Tz5TrackDelegate delegate;
    delegate.m_pObject = object;
    std::memcpy(delegate.m_aMethod, &method, sizeof(method));
    delegate.m_pfnCall = &Call<T>;
    return delegate;
  }

  void Invoke(const Event& event) const { m_pfnCall(m_pObject, m_aMethod, event); }
  const void* GetObject() const { return m_pObject; }

  bool operator==(const Tz5TrackDelegate& other) const {
    return m_pObject == other.m_pObject && m_pfnCall == other.m_pfnCall &&
           std::memcmp(m_aMethod, other.m_aMethod, sizeof(m_aMethod)) == 0;
  }

 private:
  using Caller = void (*)(void* object, const unsigned char* method, const Event& event);

  template <class T>
  static void Call(void* object, const unsigned char* method, const Event& event) {
    void (T::*member)(const Event&);
    std::memcpy(&member, method, sizeof(member));
    (static_cast<T*>(object)->*member)(event);
  }

  void* m_pObject = nullptr;
  alignas(void*) unsigned char m_aMethod[2 * sizeof(void*)] = {};
  Caller m_pfnCall = nullptr;
};

// The listeners waiting for one key (a part or a trigger).
template <class Event>
struct Tz5TrackListenerPair {
  const void* m_pKey = nullptr;
  Array<Tz5TrackDelegate<Event>> m_aDelegates;
};

template <class Event>
using Tz5TrackListenerMap = Array<Tz5TrackListenerPair<Event>>;

class Tz5TrackManager : public GameServices::Component {
  QV_MEMBER_REGISTRY(Tz5TrackManager);

 public:
  Tz5TrackManager(GameServices::Actor& owner, GameServices::CreationDesc& desc);
  // Frees followers, targets, reference cursors and listeners; forgets the
  // instance pointer only when it points at this manager (the old level's
  // manager may go after the new one has started).
  ~Tz5TrackManager() override;

  // The live manager, or null.
  static Tz5TrackManager* GetInstance() { return s_pInstance; }

  // Updates every target.
  int Manage(Game::GameContext& context) override;
  // Moves the computed matrices of targets and followers with the world.
  int OnShift(Game::GameContext& context, const Math::Vector3& shift) override;

  // ---- Tracks
  // The new track's index (the first free slot), or -1 for a null part.
  int32_t RegisterTrack(Tz5TrackPart* root);
  void UnregisterTrack(int32_t track);
  int32_t GetTrackCount() const { return m_aTracks.size(); }
  // The root part of a track; null for an invalid index or a free slot.
  Tz5TrackPart* GetTrackRoot(int32_t track) const;
  // The reference cursor of a track; null for an invalid index or a free slot.
  Tz5TrackCursor* GetReferenceCursor(int32_t track) const;

  // ---- Markers
  int32_t AddMarker(Tz5TrackPart* part, float distance);
  void RemoveMarker(int32_t marker);
  int32_t GetMarkerCount() const { return m_aMarkers.size(); }
  // Null for an invalid index.
  const Tz5TrackMarker* GetMarker(int32_t marker) const;
  // Every distance from the start of `ancestor` at which the marker is
  // passed (see track_node.h); empty for an invalid or unbound marker.
  Array<float> GetMarkerOccurrences(int32_t marker, const Tz5TrackPart* ancestor, bool allPasses) const;

  // ---- Listeners: the key is the part or the trigger waited for.
  template <class T>
  void AddTargetPartListener(T* object, const Tz5TrackPart* part, void (T::*method)(const Tz5TrackTargetPartEvent&)) {
    AddListener(m_aTargetPartListeners, part, Tz5TrackDelegate<Tz5TrackTargetPartEvent>::Make(object, method));
  }
  template <class T>
  void RemoveTargetPartListener(T* object, const Tz5TrackPart* part,
                                void (T::*method)(const Tz5TrackTargetPartEvent&)) {
    RemoveListener(m_aTargetPartListeners, part, Tz5TrackDelegate<Tz5TrackTargetPartEvent>::Make(object, method));
  }
  template <class T>
  void AddTargetElementListener(T* object, const Tz5TrackTrigger* element,
                                void (T::*method)(const Tz5TrackTargetElementEvent&)) {
    AddListener(m_aTargetElementListeners, element,
                Tz5TrackDelegate<Tz5TrackTargetElementEvent>::Make(object, method));
  }
  template <class T>
  void RemoveTargetElementListener(T* object, const Tz5TrackTrigger* element,
                                   void (T::*method)(const Tz5TrackTargetElementEvent&)) {
    RemoveListener(m_aTargetElementListeners, element,
                   Tz5TrackDelegate<Tz5TrackTargetElementEvent>::Make(object, method));
  }
  template <class T>
  void AddFollowerPartListener(T* object, const Tz5TrackPart* part,
                               void (T::*method)(const Tz5TrackFollowerPartEvent&)) {
    AddListener(m_aFollowerPartListeners, part, Tz5TrackDelegate<Tz5TrackFollowerPartEvent>::Make(object, method));
  }
  template <class T>
  void RemoveFollowerPartListener(T* object, const Tz5TrackPart* part,
                                  void (T::*method)(const Tz5TrackFollowerPartEvent&)) {
    RemoveListener(m_aFollowerPartListeners, part,
                   Tz5TrackDelegate<Tz5TrackFollowerPartEvent>::Make(object, method));
  }
  template <class T>
  void AddFollowerElementListener(T* object, const Tz5TrackTrigger* element,
                                  void (T::*method)(const Tz5TrackFollowerElementEvent&)) {
    AddListener(m_aFollowerElementListeners, element,
                Tz5TrackDelegate<Tz5TrackFollowerElementEvent>::Make(object, method));
  }
  template <class T>
  void RemoveFollowerElementListener(T* object, const Tz5TrackTrigger* element,
                                     void (T::*method)(const Tz5TrackFollowerElementEvent&)) {
    RemoveListener(m_aFollowerElementListeners, element,
                   Tz5TrackDelegate<Tz5TrackFollowerElementEvent>::Make(object, method));
  }
  // The number of keys with listeners in each map, and of listeners for a
  // key (0 when the key has none).
  int32_t GetTargetPartListenerKeyCount() const { return m_aTargetPartListeners.size(); }
  int32_t GetTargetElementListenerKeyCount() const { return m_aTargetElementListeners.size(); }
  int32_t GetFollowerPartListenerKeyCount() const { return m_aFollowerPartListeners.size(); }
  int32_t GetFollowerElementListenerKeyCount() const { return m_aFollowerElementListeners.size(); }
  int32_t GetTargetPartListenerCount(const Tz5TrackPart* part) const;
  int32_t GetFollowerPartListenerCount(const Tz5TrackPart* part) const;

  // ---- Event dispatch: every listener of the key that is still registered
  // when its turn comes is called, in the order they were added.
  void NotifyTargetPart(Tz5TrackPart* part, int32_t code, GameServices::Actor* object);
  void NotifyTargetElement(Tz5TrackTrigger* element, float distancePast, int32_t direction,
                           GameServices::Actor* object);
  void NotifyFollowerPart(Tz5TrackPart* part, int32_t code, int32_t follower);
  void NotifyFollowerElement(Tz5TrackTrigger* element, float distancePast, int32_t direction, int32_t follower);

  // ---- Targets
  // The target's index; -1 when the object is null, no track is registered
  // or the track slot (track modulo the track count) is free.
  int32_t CreateTarget(GameServices::Actor* object, int32_t track, const Math::Matrix34& start,
                       Tz5TrackPart* hint, float step);
  void ReleaseTarget(int32_t target);
  bool IsValidTarget(int32_t target) const { return target >= 0 && target < m_aTargets.size(); }
  // Null for an invalid index.
  Tz5TrackTarget* GetTarget(int32_t target) const { return IsValidTarget(target) ? m_aTargets[target] : nullptr; }
  int32_t GetTargetCount() const { return m_aTargets.size(); }
  bool SetTargetObject(int32_t target, GameServices::Actor* object);
  bool SetTargetStartDelay(int32_t target, float seconds);
  bool ClearTargetStartDelay(int32_t target);
  // Back on the start transform, keeping the tree's distances.
  void ResetTarget(int32_t target);
  // Every target with an object on that track (-1: all) back on its start
  // transform with the tree's distances computed again, then the followers.
  void ResetTargets(int32_t track);
  bool SetTargetSplineKind(int32_t target, int32_t kind);
  bool SaveTargetState(int32_t target);
  bool RestoreTargetState(int32_t target);
  // Moves the target along its track by a signed distance through its probe
  // follower. A distance that is not finite moves nothing. False only for an
  // invalid index.
  bool MoveTarget(int32_t target, float distance);
  bool IsTargetLost(int32_t target, bool& lost) const;
  bool IsTargetBackwards(int32_t target, bool& backwards) const;
  // Projects the target's object on its current part's track spline around
  // the boundary segment; with `wideSearch`, falls back to the whole spline.
  // Lowers `best` (a squared distance) when the projection is nearer.
  void UpdateCurrentSplineByTarget(Tz5TrackTarget& target, int32_t boundarySegment, float& best, bool wideSearch);
  // One frame of tracking for every target (Manage runs it with the frame's
  // time); a target with a start delay only counts it down.
  void UpdateTargets(float deltaTime);

  // ---- Followers (track_manager_followers.cpp)
  // A new follower at the start of track t (modulo the track count), child of
  // follower `parent` when valid, with its own look-ahead follower when asked;
  // its index, or -1 without tracks or when that slot is empty.
  int32_t CreateFollower(int32_t track, bool lookAhead, int32_t parent, float step);
  int32_t CreateFollowerOnTrack(int32_t track, float step);
  // On the track whose root part is the follower's; no parent.
  int32_t CreateFollowerLike(int32_t follower, bool lookAhead, float step);
  int32_t CreateFollowerForTarget(int32_t target, int32_t parent, float step);
  // Releases its look-ahead first; its children lose their parent link.
  void ReleaseFollower(int32_t follower);
  void ResetFollower(int32_t follower);
  // -1: the followers of every track.
  void ResetFollowers(int32_t track);
  // Moves the follower by a signed distance along spline kind `kind`, across
  // parts; `context` null uses the manager's. A non-finite distance is refused.
  void AdvanceFollower(int32_t follower, float distance, Tz5TrackSearchContext* context, int kind, bool notify);
  bool CopyFollower(int32_t destination, int32_t source);
  bool CopyTargetToFollower(int32_t follower, int32_t target);
  bool SetFollowerSplineKind(int32_t follower, int kind);
  bool SetFollowerChannel(int32_t follower, const Tz5TrackChannel& channel);
  bool SetFollowerMatrixMode(int32_t follower, int32_t mode, bool update);
  bool SetFollowerLeader(int32_t follower, int32_t target);
  bool SetFollowerBehaviour(int32_t follower, const Tz5TrackPointBehaviour& behaviour);
  int32_t GetFollowerCount() const { return m_aFollowers.size(); }
  // Null for an invalid index or a released follower.
  Tz5TrackFollower* GetFollower(int32_t follower) const {
    return follower >= 0 && follower < m_aFollowers.size() ? m_aFollowers[follower] : nullptr;
  }
  bool CopyCursor(Tz5TrackCursor* destination, const Tz5TrackCursor* source);
  void SaveCursorState(const Tz5TrackCursor* cursor, Tz5TrackCursorState& state) const;
  void RestoreCursorState(Tz5TrackCursor* cursor, const Tz5TrackCursorState& state) const;
  void UpdateMatrices(Tz5TrackCursor* cursor, bool skipTrack) const;
  // Clears and refills the routes of a follower and its children.
  void RebuildRoute(Tz5TrackFollower* follower);

 protected:
  // Follower placed on the first start leaf of its tree (off the track without one).
  void PlaceFollowerAtStart(Tz5TrackFollower* follower);
  // One crossing of a part end by a cursor that has run off its part;
  // `follower` null: a plain probe (no route, leader or events).
  enum class CrossingResult { E_CROSSED, E_CLAMPED, E_GONE };
  CrossingResult CrossBackward(Tz5TrackCursor& cursor, Tz5TrackFollower* follower, int32_t index, float x,
                               Tz5TrackSearchContext& context, int kind, bool notify);
  CrossingResult CrossForward(Tz5TrackCursor& cursor, Tz5TrackFollower* follower, int32_t index, float x,
                              Tz5TrackSearchContext& context, int kind, bool notify);
  bool ComputeLeaderFlag(const Tz5TrackFollower* follower, float x, Tz5TrackSearchContext& context, int kind);
  Tz5TrackNode* ChooseByRoute(Tz5TrackFollower* follower, const Tz5TrackNodeArray& candidates);
  Tz5TrackNode* ChooseNextNode(Tz5TrackFollower* follower, Tz5TrackNodeArray& candidates,
                               Tz5TrackSearchContext& context, bool backward, bool leaderFlag, int kind);
  bool ReachesLeader(const Tz5TrackFollower* follower, const Tz5TrackNode* candidate,
                     Tz5TrackSearchContext& context, int kind);
  // Element events of a follower; false when a listener released it.
  bool FireFollowerElementEvents(Tz5TrackFollower* follower, int32_t index, bool notify);
  bool FireFollowerPartEvents(Tz5TrackFollower* follower, int32_t index, const Tz5TrackNodeArray& passed,
                              const Tz5TrackNodeArray& entered, int leftCode, int reenteredCode, int enteredCode);

 public:
  // ---- end followers

  // ---- Queries and search contexts (track_manager_queries.cpp)
  // A caller's own scratch and probes (the driving AI keeps one).
  Tz5TrackSearchContext* CreateSearchContext();
  void DestroySearchContext(Tz5TrackSearchContext** context);
  // A probe for the target's track; false when there is one already.
  bool AddProbeCursor(Tz5TrackSearchContext* context, int32_t target);
  bool RemoveProbeCursor(Tz5TrackSearchContext* context, int32_t target);

  // Follower queries: an invalid index, an empty slot or a follower off the
  // track gives the failure value (false, null, 0.0, -1.0 or -1).
  bool GetFollowerSplineKind(int32_t follower, Tz5TrackSplineKind& outKind) const;
  Tz5TrackPart* GetFollowerPart(int32_t follower, Tz5TrackSplineKind* outKind = nullptr,
                                float* outDistance = nullptr) const;
  float GetFollowerDistanceOnPart(int32_t follower, bool ownKind) const;
  float GetFollowerDistanceFromTrackStart(int32_t follower, int kind) const;
  float GetFollowerDistanceFromPartStart(int32_t follower, const Tz5TrackPart* part, bool laps, int kind) const;
  float GetFollowerDistanceToTrackEnd(int32_t follower, int kind) const;
  float GetFollowerDistanceToPartEnd(int32_t follower, const Tz5TrackPart* part, bool laps, int kind) const;
  float GetFollowerSplineLength(int32_t follower, bool ownKind) const;
  int32_t GetFollowerCurvatureInfoCount(int32_t follower) const;
  const Tz5CurvatureInfos* GetFollowerCurvatureInfo(int32_t follower, int32_t index) const;
  bool GetFollowerCurvatures(int32_t follower, Array<Tz5CurvatureInfos>& out, bool ownKind) const;
  bool GetFollowerIterator(int32_t follower, GameServices::CatmullSpline::FixedStepIterator& out,
                           bool ownKind) const;
  bool GetFollowerSplineMatrix(int32_t follower, Math::Matrix34& out, bool ownKind) const;
  // The matrix `distance` ahead (behind when negative), through the
  // follower's look-ahead follower. A non-finite distance is refused.
  bool GetFollowerMatrixAhead(int32_t follower, float distance, Math::Matrix34& out,
                              Tz5TrackSearchContext* context, bool ownKind);
  // Modes: 0 both own positions; 1 nearer way, 2 backward, 3 forward (on
  // b's probe in the context).
  bool GetDistanceFollowerToFollower(int32_t a, int32_t b, float& outDistance, Tz5TrackSearchContext* context,
                                     float limit, int32_t mode, int kind);

  // Target queries: an invalid index or a target off the track gives the
  // failure value.
  bool GetTargetSplineKind(int32_t target, Tz5TrackSplineKind& outKind) const;
  bool GetTargetChannel(int32_t target, Tz5TrackChannel& outChannel) const;
  Tz5TrackPart* GetTargetPart(int32_t target, Tz5TrackSplineKind* outKind = nullptr,
                              float* outDistance = nullptr) const;
  float GetTargetDistanceOnPart(int32_t target, bool ownKind) const;
  float GetTargetDistanceFromPartStart(int32_t target, const Tz5TrackPart* part, bool laps, int kind) const;
  float GetTargetDistanceToPartEnd(int32_t target, const Tz5TrackPart* part, bool laps, int kind) const;
  float GetTargetSplineLength(int32_t target, bool ownKind) const;
  int32_t GetTargetCurvatureInfoCount(int32_t target) const;
  const Tz5CurvatureInfos* GetTargetCurvatureInfo(int32_t target, int32_t index) const;
  bool GetTargetIterator(int32_t target, GameServices::CatmullSpline::FixedStepIterator& out, bool ownKind) const;
  bool GetTargetSplineMatrix(int32_t target, Math::Matrix34& out, bool ownKind) const;
  bool GetTargetMatrixAhead(int32_t target, float distance, Math::Matrix34& out, Tz5TrackSearchContext* context,
                            bool ownKind);
  bool GetTargetStartMatrix(int32_t target, Math::Matrix34& out) const;
  bool GetTargetCandidateDistance(int32_t target, const Tz5TrackPart* part, float& outDistance,
                                  Tz5TrackSplineKind* outKind = nullptr) const;
  bool GetTargetLateralInfo(Tz5TrackLateralInfo& out, int32_t target, const Math::Vector3& up, bool ownKind) const;
  bool GetDistanceTargetToFollower(int32_t target, int32_t follower, float& outDistance,
                                   Tz5TrackSearchContext* context, float limit, int32_t mode, int kind);
  bool GetDistanceTargetToMarker(int32_t target, int32_t marker, float& outDistance, Tz5TrackSearchContext* context,
                                 int32_t mode, float limit, int kind);
  bool GetDistanceTargetToFollowerCandidates(int32_t target, int32_t follower, float& outDistance,
                                             Tz5TrackSearchContext* context, float limit, int32_t mode, int kind);
  // Where target b stands from target a, searching `distance` both ways along
  // a's route: the nearer of the two results (ahead positive).
  bool FindTargetFromTarget(int32_t a, int32_t b, float distance, float& outDistance, Tz5TrackSearchContext* context);

 protected:
  struct ProjectionCache {
    GameServices::CatmullSpline::SplinePosition m_oPosition;
    bool m_bComputed = false;
    bool m_bCounts = false;
  };
  bool SearchTargetAlongTrack(int32_t a, int32_t b, float distance, float& outDistance, ProjectionCache& cache,
                              Tz5TrackSearchContext* context, int kind);
  // The last probe of the context on the cursor's track, placed on the
  // cursor's part and distance of that kind; null when none.
  Tz5TrackCursor* FindProbe(const Tz5TrackCursor& cursor, Tz5TrackSearchContext* context, int kind);
  // The signed distance from one cursor to another: along the shared track
  // (mode 0) or to the probe placed on the other's position.
  bool GetDistanceCursorToCursor(const Tz5TrackCursor& from, const Tz5TrackCursor& to, float& outDistance,
                                 Tz5TrackSearchContext* context, float limit, int32_t mode, int kind);
  Tz5TrackSearchContext& ContextOr(Tz5TrackSearchContext* context) {
    return context != nullptr ? *context : m_oSearchContext;
  }

 public:
  // ---- end queries

 protected:
  int PostObjectInit(GameServices::CreationDesc& desc) override;

  // The delegate is appended to the key's pair (created when missing).
  template <class Event>
  static void AddListener(Tz5TrackListenerMap<Event>& map, const void* key, const Tz5TrackDelegate<Event>& delegate);
  // The first matching delegate is removed; a pair left empty goes.
  template <class Event>
  static void RemoveListener(Tz5TrackListenerMap<Event>& map, const void* key,
                             const Tz5TrackDelegate<Event>& delegate);
  template <class Event>
  static void Dispatch(Tz5TrackListenerMap<Event>& map, const void* key, const Event& event);

  // Binds a marker to the first track whose reference tree holds its part.
  void BindMarker(Tz5TrackMarker& marker);

  // ---- Target internals (track_target.cpp)
  struct TargetUpdate;
  void DeleteTargetUpdate();
  // Back to the state of a new record (tree deleted).
  void ClearTarget(Tz5TrackTarget& target);
  void ResetTargetState(Tz5TrackTarget& target, bool recomputeDistances);
  void PlaceTarget(Tz5TrackTarget& target);
  // Segments and path-spline distances of the current position and of the
  // candidates, from a world position.
  void SyncTargetPathDistances(Tz5TrackTarget& target, const Math::Vector3& position);
  void UpdateTarget(Tz5TrackTarget& target, float deltaTime);
  void UpdateAreaAlternatives(Tz5TrackTarget& target, TargetUpdate& work, const Math::Vector3& position,
                              float& best);
  void CollectBoundaryCandidates(Tz5TrackTarget& target, TargetUpdate& work);
  // The crossing code of the part change; `alive` tells whether a listener
  // left the target as it was.
  template <class Alive>
  int32_t ChangePart(Tz5TrackTarget& target, TargetUpdate& work, const Math::Vector3& position, float& best,
                     const Alive& alive);
  template <class Alive>
  void FireTargetElementEvents(Tz5TrackTarget& target, const Alive& alive);
  // Pass counters after a crossing, and the part events it makes.
  void UpdatePassCounters(Tz5TrackTarget& target, TargetUpdate& work, int32_t crossing);

  Array<Tz5TrackFollower*> m_aFollowers;
  int32_t m_iFirstFreeFollower = 0;
  Array<Tz5TrackTarget*> m_aTargets;
  int32_t m_iFirstFreeTarget = 0;
  Array<Tz5TrackMarker> m_aMarkers;
  Array<Tz5TrackPart*> m_aTracks;
  Tz5TrackListenerMap<Tz5TrackTargetPartEvent> m_aTargetPartListeners;
  Tz5TrackListenerMap<Tz5TrackTargetElementEvent> m_aTargetElementListeners;
  Tz5TrackListenerMap<Tz5TrackFollowerPartEvent> m_aFollowerPartListeners;
  Tz5TrackListenerMap<Tz5TrackFollowerElementEvent> m_aFollowerElementListeners;
  Tz5TrackSearchContext m_oSearchContext;
  // Owned; made at the first update.
  TargetUpdate* m_pUpdate = nullptr;

 private:
  static inline Tz5TrackManager* s_pInstance = nullptr;
};

}  // namespace Arvenne::Racing

QV_DECLARE_TYPE_INFO(Arvenne::Racing::Tz5TrackManager)
