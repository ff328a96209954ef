// A position on one registered track: the leaf part it stands on, its
// distance along each of that part's three splines, and its own copy of the
// track tree, whose pass counters tell which lap or loop it is in. Followers
// (moved explicitly by their owners) and targets (moved by the car they
// track) are cursors; the track's reference cursors and the probes of the
// distance searches are plain ones.
//
// A cursor also keeps, per spline kind, an iterator walking the current
// spline with a fixed step and the world matrix at its distance, so that
// reading a frame along the track costs a short walk from the previous one.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/gameservices/spline/catmull_spline.h"
#include "engine/math/matrix.h"
#include "racing/track/track_enums.h"
#include "racing/track/track_node.h"

namespace Arvenne::Racing {

class Tz5CatmullSpline;
class Tz5SplineTrackPart;
class Tz5TrackFollower;
struct Tz5TrackSearchContext;
class Tz5TrackPart;
class Tz5TrackTrigger;

using Tz5TrackFollowerArray = Array<Tz5TrackFollower*>;

// A trigger of the cursor's current part and whether the cursor stands past it.
struct Tz5TrackElementEntry {
  Tz5TrackTrigger* m_pTrigger = nullptr;
  bool m_bPassed = false;
};

// How the element list is rebuilt on a part: passed when the cursor stands
// beyond the trigger, none passed (entered at the start), all passed (entered
// at the end).
enum Tz5ElementListMode : int32_t {
  E_ELEMENTS_BY_DISTANCE = 0,
  E_ELEMENTS_NONE_PASSED = 1,
  E_ELEMENTS_ALL_PASSED = 2,
};

// Which world matrices a cursor keeps up to date.
enum Tz5CursorMatrixMode : int32_t {
  // The track spline's and the cursor's own kind's.
  E_MATRIX_TRACK_AND_OWN = 0,
  // Only the own kind's, the track spline's when the part has none of it.
  E_MATRIX_OWN_ONLY = 1,
  E_MATRIX_NONE = 2,
};

// Pass counters beyond that many nodes (pre-order) are not saved.
constexpr int c_iSavedPassCounters = 100;

// A cursor's position and counters, kept aside and put back (the driving AI
// tries moves and returns).
struct Tz5TrackCursorState {
  Tz5TrackCursorState();
  // Pre-order index of the current node (0 is the root); -1 when none.
  int32_t m_iNodeIndex = -1;
  float m_afDistances[E_TRACK_SPLINE_KIND_COUNT];
  Math::Matrix34 m_aMatrices[E_TRACK_SPLINE_KIND_COUNT];
  int32_t m_aiSegments[E_TRACK_SPLINE_KIND_COUNT];
  int32_t m_aiPassCounters[c_iSavedPassCounters];
};

class Tz5TrackCursor {
 public:
  static constexpr float c_fDefaultStep = 0.2f;

  Tz5TrackCursor();
  // Deletes the tree.
  virtual ~Tz5TrackCursor();
  Tz5TrackCursor(const Tz5TrackCursor&) = delete;
  Tz5TrackCursor& operator=(const Tz5TrackCursor&) = delete;

  // Back to a cursor on no track: every field to its initial value, the
  // tree deleted.
  void Reset();
  // Replaces the tree (deleting the old one) by a new one built from the
  // root part; the cursor is then off the track. A null part leaves no tree.
  void BuildTree(Tz5TrackPart* rootPart);
  // Replaces the tree by `tree` (owned from now on; may be null).
  void SetTree(Tz5TrackNode* tree);

  bool IsOnTrack() const { return m_pCurrentNode != nullptr; }
  // The current part; null off the track.
  Tz5TrackPart* GetCurrentPart() const;
  Tz5SplineTrackPart* GetCurrentSplinePart() const;
  // The current part's spline of that kind; null off the track or without one.
  Tz5CatmullSpline* GetSpline(int kind) const;
  // The current part's length of that kind; 0 off the track.
  float GetCurrentLength(int kind) const;
  // The root part of the cursor's tree; null without a tree.
  Tz5TrackPart* GetRootPart() const;

  // ---- Keeping the spline kinds in sync on the current part
  // The track-spline distance (and segment) from the distance of kind k.
  void PathToTrack(int kind);
  // The distance (and segment) of path kind k from the track-spline distance.
  void TrackToPath(int kind);
  // segment[0] from distance[0], then both path kinds from the track spline.
  void SyncSegmentsAfterMove();

  // ---- Crossing a part end: the walk up the tree that finds where the
  // cursor goes next, and the pass counters of the crossing. The context's
  // arrays receive the nodes passed, the neighbours, the re-entered nodes
  // and the candidates (filtered by the cursor's channel).
  // Leaving the current part at its start; false when the start of the track
  // lies behind (nothing filled but the passed nodes).
  bool CollectBackwardCrossing(Tz5TrackSearchContext& context) const;
  // Counters of the parts entered again from their end.
  static void PrepareBackwardCounters(Tz5TrackSearchContext& context);
  // Leaving the current part at its end; false when the end of the track
  // lies ahead.
  bool CollectForwardCrossing(Tz5TrackSearchContext& context) const;
  // One more pass of every part left, none yet of the parts entered.
  static void ApplyForwardCounters(Tz5TrackSearchContext& context);
  // Stops a move at the start / end of the current part on kind k (and on
  // the track spline).
  void ClampAtStart(int kind);
  void ClampAtEnd(int kind);

  // ---- Triggers of the current part
  void RebuildElementList(Tz5ElementListMode mode);
  // Updates the passed flags from distance[0]; `report` is called as
  // report(trigger, signedDistancePast, direction) for every change
  // (direction 0 passed going forward, 1 going backward) and returns false
  // to stop (the reporter's owner went away).
  template <class Report>
  void UpdateElementFlags(Report&& report);

  // ---- Iterators and matrices. `followers` resolves the linked-follower
  // chain (null: the chain is not followed).
  void UpdateIterators(const Tz5TrackFollowerArray* followers);
  // The world matrix of kind k (0: track spline, else the own kind) from the
  // iterator walked to the cursor's distance; false (identity) when the
  // iterator or the part has no spline of that kind.
  bool UpdateSplineMatrix(int kind);
  // Iterators and matrices for the cursor's mode; `skipTrack` leaves the
  // track-spline matrix alone.
  void UpdateMatrices(const Tz5TrackFollowerArray* followers, bool skipTrack);
  // Stores the own spline kind; with `update`, computes the new kind's matrix
  // when it has none yet; the other path kinds' matrices become the
  // identity. Passed down the linked chain without update.
  void SetSplineKind(int kind, bool update, const Tz5TrackFollowerArray* followers);
  // The channel of the cursor and of its linked chain.
  void SetChannel(const Tz5TrackChannel& channel, const Tz5TrackFollowerArray* followers);
  void SetMatrixMode(int32_t mode, bool update, const Tz5TrackFollowerArray* followers);
  // The linked follower of this cursor; null when none or released.
  Tz5TrackFollower* GetLinkedFollower(const Tz5TrackFollowerArray* followers) const;

  // ---- Copy, save, restore
  // Position, counters, iterators and matrices of `source` onto
  // `destination`; false when either is null, either has no tree, or the
  // trees differ in shape.
  static bool CopyCursor(Tz5TrackCursor* destination, const Tz5TrackCursor* source,
                         const Tz5TrackFollowerArray* followers);
  void SaveState(Tz5TrackCursorState& state) const;
  void RestoreState(const Tz5TrackCursorState& state);

  // The own spline kind as an index (E_TRACK_SPLINE...).
  int GetSplineKind() const { return int(m_oSplineKind.GetIndex()); }

  // The pre-order index of a node of this cursor's tree; -1 when not in it.
  int32_t GetNodeIndex(const Tz5TrackNode* node) const;

  int32_t m_iTrack = -1;
  Tz5TrackNode* m_pTree = nullptr;
  Math::Matrix34 m_mReference;
  Tz5TrackPart* m_pPlacementHint = nullptr;
  Tz5TrackNode* m_pCurrentNode = nullptr;
  bool m_bBackwards = false;
  float m_afDistances[E_TRACK_SPLINE_KIND_COUNT] = {0.0f, 0.0f, 0.0f};
  float m_fStep = c_fDefaultStep;
  GameServices::CatmullSpline::FixedStepIterator m_aIterators[E_TRACK_SPLINE_KIND_COUNT];
  int32_t m_aiSegments[E_TRACK_SPLINE_KIND_COUNT] = {0, 0, 0};
  Math::Matrix34 m_aMatrices[E_TRACK_SPLINE_KIND_COUNT];
  int32_t m_iMatrixMode = E_MATRIX_TRACK_AND_OWN;
  Tz5TrackChannel m_oChannel;
  Tz5TrackSplineKind m_oSplineKind;
  Array<Tz5TrackElementEntry> m_aElements;
  int32_t m_iLinkedFollower = -1;
  Tz5TrackCursorState m_oSavedState;
};

// The distance of a trigger along its part's track spline.
float GetTriggerDistance(const Tz5TrackTrigger* trigger);

template <class Report>
void Tz5TrackCursor::UpdateElementFlags(Report&& report) {
  if (!IsOnTrack()) return;
  for (int i = 0; i < m_aElements.size(); ++i) {
    Tz5TrackElementEntry& entry = m_aElements[i];
    const float past = m_afDistances[E_TRACK_SPLINE] - GetTriggerDistance(entry.m_pTrigger);
    if (past >= 0.0f && !entry.m_bPassed) {
      entry.m_bPassed = true;
      if (!report(entry.m_pTrigger, past, int32_t(0))) return;
    } else if (past < 0.0f && entry.m_bPassed) {
      entry.m_bPassed = false;
      if (!report(entry.m_pTrigger, past, int32_t(1))) return;
    }
  }
}

}  // namespace Arvenne::Racing
