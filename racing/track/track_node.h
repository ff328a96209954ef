// The track graph: a tree of Tz5TrackNode records mirroring a tree of track
// parts (the root part, areas, spline parts at the leaves), with what a
// cursor needs when it leaves a part precomputed on every node: the leaves
// reached forward and backward, the alternatives that start or end at the
// same place, and the shortest distances inside each parent. Every cursor
// owns a full copy of the tree, because the nodes also carry the cursor's
// pass counters (how many times each part was completed in its run).
//
// Within a parent the "Next Parts" links must form no cycle (repetition is
// `Times`): building a tree drops each link that would close one, with an
// error naming both parts, so every walk over the links ends.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/list.h"
#include "racing/track/track_enums.h"

namespace Arvenne::GameServices {
class Actor;
}

namespace Arvenne::Racing {

class Tz5TrackPart;
class Tz5TrackNode;

using Tz5TrackNodeArray = Array<Tz5TrackNode*>;

class Tz5TrackNode {
 public:
  Tz5TrackNode();
  // Deletes the children first.
  virtual ~Tz5TrackNode();
  Tz5TrackNode(const Tz5TrackNode&) = delete;
  Tz5TrackNode& operator=(const Tz5TrackNode&) = delete;

  // A leaf mirrors a spline part: cursors stand only on leaves.
  bool IsLeaf() const;
  // The part's `Times`; 1 without a part.
  int32_t GetTimes() const;
  // The part's length of that kind; 0 without a part.
  float GetPartLength(int kind) const;
  // A spline part in a free area keeps its counter whatever the rules say.
  bool IsCounterExempt() const;

  // Passes of the part completed in the owning cursor's run.
  int32_t m_iPassCounter = 0;
  Tz5TrackPart* m_pPart = nullptr;
  Tz5TrackNode* m_pParent = nullptr;
  // Owned, in the order of the part owner's child actors.
  Tz5TrackNodeArray m_aChildren;
  // Sibling nodes linked by "Next Parts", in both directions.
  Tz5TrackNodeArray m_aPredecessors;
  Tz5TrackNodeArray m_aSuccessors;
  // For a leaf in a free area: every other child of the area.
  Tz5TrackNodeArray m_aAreaAlternatives;
  // The leaves a cursor reaches leaving the node backward / forward.
  Tz5TrackNodeArray m_aPreviousLeaves;
  Tz5TrackNodeArray m_aNextLeaves;
  // The leaves that end / start where this node ends / starts.
  Tz5TrackNodeArray m_aEndAlternatives;
  Tz5TrackNodeArray m_aStartAlternatives;
  // The leaves where the node begins / ends.
  Tz5TrackNodeArray m_aFirstLeaves;
  Tz5TrackNodeArray m_aLastLeaves;
  // Shortest distance from the end of the node to the end of its parent, and
  // from the start of the parent to the start of the node, per spline kind;
  // the largest float when no chain of links exists.
  float m_afDistanceToParentEnd[E_TRACK_SPLINE_KIND_COUNT];
  float m_afDistanceFromParentStart[E_TRACK_SPLINE_KIND_COUNT];
};

// Which leaves CollectLeaves gathers below a node.
enum Tz5LeafMode : int32_t {
  E_LEAVES_ALL = 0,
  E_LEAVES_FIRST = 1,
  E_LEAVES_LAST = 2,
};

// Direction of a link search.
enum Tz5LinkDirection : int32_t {
  E_LINK_FORWARD = 0,
  E_LINK_BACKWARD = 1,
};

// Modes of GetSignedDistanceToCursor.
enum Tz5CursorDistanceMode : int32_t {
  E_CURSOR_DISTANCE_NEAREST = 1,
  E_CURSOR_DISTANCE_BACKWARD = 2,
  E_CURSOR_DISTANCE_FORWARD = 3,
};

// Scratch arrays of the distance computations (the ancestor chains of the two
// positions); a search context lends its own.
struct Tz5TrackDistanceScratch {
  Tz5TrackNodeArray m_aChainA;
  Tz5TrackNodeArray m_aChainB;
};

// Fills the node's subtree from the part: children, links (cycles dropped),
// neighbour sets and the distances inside every parent.
void BuildNodeTree(Tz5TrackNode* node, Tz5TrackPart* part);
// The node itself when it mirrors the part, else the first match among its
// children, depth first; null when none.
Tz5TrackNode* FindNodeByPart(Tz5TrackNode* node, const Tz5TrackPart* part);
// Adds the leaves below n (n itself when a leaf), each once: all of them,
// or only those reached through children without predecessors (first) or
// without successors (last).
void CollectLeaves(const Tz5TrackNode* node, Tz5TrackNodeArray& out, Tz5LeafMode mode);
// Appends, in order, the nodes whose part has the channel's bit in its
// `Channels`; the output is not cleared.
void FilterByChannel(const Tz5TrackNodeArray& nodes, const Tz5TrackChannel& channel, Tz5TrackNodeArray& out);
// Appends n's parent, its parent and so on, each once, up to and including
// `stop` (to the root when stop is null or not met); not n itself.
void CollectAncestors(const Tz5TrackNode* node, const Tz5TrackNode* stop, Tz5TrackNodeArray& out);
// Counter 0 on every descendant (the node keeps its own) / on the node too.
void ResetPassCounters(Tz5TrackNode* node);
void ClearPassCounters(Tz5TrackNode* node);
// Puts the subtree in the state of having been entered from its end: the
// children on the way out in their last pass (with `lastPass`), the others
// complete.
void PrepareEntryFromEnd(Tz5TrackNode* node, bool lastPass);
// Copies the counters of one tree into another of the same shape; false at
// the first pair of nodes that differ (that branch stops there).
bool CopyPassCounters(const Tz5TrackNode* from, Tz5TrackNode* to);
// Both distance triples back to the largest float in the subtree, then
// computed again for the three kinds.
void ResetDistances(Tz5TrackNode* node);
// Computes the distances inside every parent of the subtree for one kind.
void ComputeDistances(Tz5TrackNode* node, int kind);
// For each child actor of `actor`: its part, inserted at the head of the
// list, then (unless `directOnly`) the same below the child.
void CollectTrackParts(const GameServices::Actor* actor, list<Tz5TrackPart*>& out, bool directOnly);

// ---- Distances along the track (kind k); -1 when `ancestor` is not on the
// node's parent chain, the largest float when no route exists.
// From the start of the ancestor's part to distance x on the node's part;
// with `laps`, the ancestor's own completed passes count too.
float GetDistanceFromStart(const Tz5TrackNode* node, float x, const Tz5TrackPart* ancestor, bool laps, int kind);
// From distance x on the node's part to the end of the ancestor's part.
float GetDistanceToEnd(const Tz5TrackNode* node, float x, const Tz5TrackPart* ancestor, bool laps, int kind);
// The shortest chain of whole parts from `start` to a sibling mirroring the
// goal's part, added to x; the largest float beyond `limit` or when none.
float GetLinkDistance(const Tz5TrackNode* start, const Tz5TrackNode* goal, float x, float limit,
                      Tz5LinkDirection direction, int kind);
// Signed distance from (a, xa) to (b, xb) in one tree, positive when b lies
// ahead; true when its size is within the limit.
bool GetSignedDistance(const Tz5TrackNode* a, float xa, const Tz5TrackNode* b, float xb,
                       Tz5TrackDistanceScratch* scratch, float limit, float& outDistance, int kind);
// Signed distance from (a, xa) to a cursor standing on node b at xb of its
// own tree (a probe): nearest of both ways, backward or forward only. Sets
// the counters of b's chain for the direction tried.
bool GetSignedDistanceToCursor(const Tz5TrackNode* a, float xa, Tz5TrackNode* b, float xb,
                               Tz5TrackDistanceScratch* scratch, Tz5CursorDistanceMode mode, float limit,
                               float& outDistance, int kind);
// Every distance from the start of `ancestor` at which a marker at distance
// x on the node's part is passed (one per pass of every part on the way; with
// `allPasses` the ancestor's own passes too). Empty when the ancestor is not
// met or a part on the way never ends.
Array<float> GetMarkerOccurrences(const Tz5TrackNode* node, float x, const Tz5TrackPart* ancestor, bool allPasses);

}  // namespace Arvenne::Racing
