#include "racing/track/track_node.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/gameservices/actor.h"
#include "engine/math/vector.h"
#include "engine/memory/memory.h"
#include "racing/track/spline_track_part.h"
#include "racing/track/track_part.h"

namespace Arvenne::Racing {

using GameServices::Actor;

namespace {

constexpr float c_fNone = Math::c_fFloatMax;
constexpr const char* c_szBuildNodeTree = "Arvenne::Racing::BuildNodeTree";
// A marker on parts repeated this many times in total is not listed: the
// list would not fit in memory.
constexpr int64_t c_iMaxMarkerOccurrences = 1 << 20;

// a + b, staying at the largest float once either term is there.
float Add(float a, float b) {
  if (a >= c_fNone || b >= c_fNone) return c_fNone;
  const double sum = double(a) + double(b);
  if (!(sum < double(c_fNone))) return c_fNone;
  return sum <= -double(c_fNone) ? -c_fNone : float(sum);
}

float Times(float count, float length) {
  if (count == 0.0f) return 0.0f;
  const double product = double(count) * double(length);
  if (!(std::fabs(product) < double(c_fNone))) return product < 0.0 ? -c_fNone : c_fNone;
  return float(product);
}

void AddUnique(Tz5TrackNodeArray& out, Tz5TrackNode* node) {
  if (node != nullptr && std::find(out.begin(), out.end(), node) == out.end()) out.push_back(node);
}

// What crossing a part whole costs: `Times` passes; nothing gets across a
// part that never ends.
float WholeWeight(const Tz5TrackNode* node, int kind) {
  const int32_t times = node->GetTimes();
  if (times < 1) return c_fNone;
  const float length = node->GetPartLength(kind);
  if (!std::isfinite(length) || length >= c_fNone) return c_fNone;
  return Times(float(times), length);
}

// The passes left after the current one: none across a part that never ends.
float RemainingWholePasses(const Tz5TrackNode* node, int kind) {
  if (node->GetTimes() < 1) return c_fNone;
  return Times(float(node->GetTimes() - node->m_iPassCounter - 1), node->GetPartLength(kind));
}

String PartPath(const Tz5TrackPart* part) {
  return part != nullptr && part->GetOwner() != nullptr ? part->GetOwner()->GetFullPath() : String();
}

// `to` can be reached from `from` through successor links (from itself
// included).
bool Reaches(const Tz5TrackNode* from, const Tz5TrackNode* to) {
  Tz5TrackNodeArray pending;
  Tz5TrackNodeArray seen;
  pending.push_back(const_cast<Tz5TrackNode*>(from));
  while (!pending.empty()) {
    Tz5TrackNode* node = pending.back();
    pending.pop_back();
    if (node == to) return true;
    if (std::find(seen.begin(), seen.end(), node) != seen.end()) continue;
    seen.push_back(node);
    for (Tz5TrackNode* next : node->m_aSuccessors) pending.push_back(next);
  }
  return false;
}

void BuildChildren(Tz5TrackNode* node) {
  const Tz5TrackPart* part = node->m_pPart;
  const Actor* owner = part != nullptr ? part->GetOwner() : nullptr;
  if (owner == nullptr) return;
  const bool splinePartsOnly = part->IsFreeArea() || part->IsFreeNetwork();
  for (const Actor* child : owner->GetChildrenList()) {
    Tz5TrackPart* childPart =
        splinePartsOnly ? child->GetComponent<Tz5SplineTrackPart>() : child->GetComponent<Tz5TrackPart>();
    if (childPart == nullptr) continue;
    auto* childNode = QV_NEW(Memory::OT_RacingLib) Tz5TrackNode();
    childNode->m_pPart = childPart;
    childNode->m_pParent = node;
    node->m_aChildren.push_back(childNode);
    BuildChildren(childNode);
  }
  // The links between the children, in order; one that would close a cycle
  // is dropped.
  for (Tz5TrackNode* from : node->m_aChildren) {
    for (int e = 0; e < from->m_pPart->GetNextPartCount(); ++e) {
      const Tz5TrackPart* next = from->m_pPart->ResolveNextPart(e);
      if (next == nullptr) continue;
      for (Tz5TrackNode* to : node->m_aChildren) {
        if (to->m_pPart != next) continue;
        if (std::find(from->m_aSuccessors.begin(), from->m_aSuccessors.end(), to) != from->m_aSuccessors.end())
          continue;
        if (Reaches(to, from)) {
          QV_LOG_ERROR(Core::LOG_GAME, c_szBuildNodeTree,
                       "[%s]: its next part [%s] leads back to it; the link is dropped", PartPath(from->m_pPart).c_str(),
                       PartPath(to->m_pPart).c_str());
          continue;
        }
        from->m_aSuccessors.push_back(to);
        to->m_aPredecessors.push_back(from);
      }
    }
  }
}

// The node itself for a leaf, else its leaves of that mode.
void AddLeavesOf(Tz5TrackNode* node, Tz5TrackNodeArray& out, Tz5LeafMode mode) {
  if (node->IsLeaf())
    AddUnique(out, node);
  else
    CollectLeaves(node, out, mode);
}

void BuildNeighbourSets(Tz5TrackNode* node) {
  for (Tz5TrackNodeArray* set :
       {&node->m_aAreaAlternatives, &node->m_aPreviousLeaves, &node->m_aNextLeaves, &node->m_aEndAlternatives,
        &node->m_aStartAlternatives, &node->m_aFirstLeaves, &node->m_aLastLeaves})
    set->clear();
  const bool leaf = node->IsLeaf();
  if (leaf && node->m_pParent != nullptr && node->m_pParent->m_pPart != nullptr &&
      node->m_pParent->m_pPart->IsFreeArea()) {
    for (Tz5TrackNode* sibling : node->m_pParent->m_aChildren)
      if (sibling != node) AddUnique(node->m_aAreaAlternatives, sibling);
  }
  if (!leaf)
    for (Tz5TrackNode* child : node->m_aChildren) BuildNeighbourSets(child);

  if (leaf) {
    node->m_aFirstLeaves.push_back(node);
    node->m_aLastLeaves.push_back(node);
  } else {
    for (Tz5TrackNode* child : node->m_aChildren) {
      if (child->m_aPredecessors.empty()) AddLeavesOf(child, node->m_aFirstLeaves, E_LEAVES_FIRST);
      if (child->m_aSuccessors.empty()) AddLeavesOf(child, node->m_aLastLeaves, E_LEAVES_LAST);
    }
  }
  for (Tz5TrackNode* previous : node->m_aPredecessors) AddLeavesOf(previous, node->m_aPreviousLeaves, E_LEAVES_LAST);
  for (Tz5TrackNode* next : node->m_aSuccessors) AddLeavesOf(next, node->m_aNextLeaves, E_LEAVES_FIRST);
  for (Tz5TrackNode* next : node->m_aNextLeaves)
    for (Tz5TrackNode* sameEnd : next->m_aPredecessors) AddLeavesOf(sameEnd, node->m_aEndAlternatives, E_LEAVES_LAST);
  for (Tz5TrackNode* previous : node->m_aPreviousLeaves)
    for (Tz5TrackNode* sameStart : previous->m_aSuccessors)
      AddLeavesOf(sameStart, node->m_aStartAlternatives, E_LEAVES_FIRST);
}

// The shortest distance from the end of the node to the end of its parent
// (successors) or from the parent's start to its start (predecessors). The
// links form no cycle, so the recursion ends; each node is solved once.
float SolveDistance(Tz5TrackNode* node, int kind, bool toEnd, Array<uint8_t>& solved, const Tz5TrackNodeArray& nodes) {
  const int index = int(std::find(nodes.begin(), nodes.end(), node) - nodes.begin());
  float* stored = toEnd ? node->m_afDistanceToParentEnd : node->m_afDistanceFromParentStart;
  if (index < nodes.size() && solved[index]) return stored[kind];
  const Tz5TrackNodeArray& links = toEnd ? node->m_aSuccessors : node->m_aPredecessors;
  float best = links.empty() ? 0.0f : c_fNone;
  for (Tz5TrackNode* link : links)
    best = std::min(best, Add(WholeWeight(link, kind), SolveDistance(link, kind, toEnd, solved, nodes)));
  stored[kind] = std::min(stored[kind], best);
  if (index < nodes.size()) solved[index] = 1;
  return stored[kind];
}

// The chain from the node up to the root, node first.
void BuildChain(const Tz5TrackNode* node, Tz5TrackNodeArray& chain) {
  chain.clear();
  for (const Tz5TrackNode* n = node; n != nullptr; n = n->m_pParent) chain.push_back(const_cast<Tz5TrackNode*>(n));
}

// The node of the chain at a depth counted from the root.
Tz5TrackNode* AtDepth(const Tz5TrackNodeArray& chain, int depth) { return chain[chain.size() - 1 - depth]; }

}  // namespace

// ---- Tz5TrackNode -------------------------------------------------------------------------

Tz5TrackNode::Tz5TrackNode() {
  for (int kind = 0; kind < E_TRACK_SPLINE_KIND_COUNT; ++kind) {
    m_afDistanceToParentEnd[kind] = c_fNone;
    m_afDistanceFromParentStart[kind] = c_fNone;
  }
}

Tz5TrackNode::~Tz5TrackNode() {
  for (Tz5TrackNode* child : m_aChildren) delete child;
}

bool Tz5TrackNode::IsLeaf() const { return m_pPart != nullptr && m_pPart->AsSplineTrackPart() != nullptr; }

int32_t Tz5TrackNode::GetTimes() const { return m_pPart != nullptr ? m_pPart->GetTimes() : 1; }

float Tz5TrackNode::GetPartLength(int kind) const { return m_pPart != nullptr ? m_pPart->GetLength(kind) : 0.0f; }

bool Tz5TrackNode::IsCounterExempt() const { return IsLeaf() && m_pPart->IsFreeArea(); }

// ---- Building -----------------------------------------------------------------------------

void BuildNodeTree(Tz5TrackNode* node, Tz5TrackPart* part) {
  if (node == nullptr) return;
  for (Tz5TrackNode* child : node->m_aChildren) delete child;
  for (Tz5TrackNodeArray* set :
       {&node->m_aChildren, &node->m_aPredecessors, &node->m_aSuccessors, &node->m_aAreaAlternatives,
        &node->m_aPreviousLeaves, &node->m_aNextLeaves, &node->m_aEndAlternatives, &node->m_aStartAlternatives,
        &node->m_aFirstLeaves, &node->m_aLastLeaves})
    set->clear();
  node->m_pPart = part;
  node->m_pParent = nullptr;
  BuildChildren(node);
  BuildNeighbourSets(node);
  ResetDistances(node);
}

Tz5TrackNode* FindNodeByPart(Tz5TrackNode* node, const Tz5TrackPart* part) {
  if (node == nullptr) return nullptr;
  if (node->m_pPart == part) return node;
  for (Tz5TrackNode* child : node->m_aChildren)
    if (Tz5TrackNode* found = FindNodeByPart(child, part)) return found;
  return nullptr;
}

void CollectLeaves(const Tz5TrackNode* node, Tz5TrackNodeArray& out, Tz5LeafMode mode) {
  if (node == nullptr) return;
  if (node->IsLeaf()) {
    AddUnique(out, const_cast<Tz5TrackNode*>(node));
    return;
  }
  for (Tz5TrackNode* child : node->m_aChildren) {
    if (mode == E_LEAVES_FIRST && !child->m_aPredecessors.empty()) continue;
    if (mode == E_LEAVES_LAST && !child->m_aSuccessors.empty()) continue;
    CollectLeaves(child, out, mode);
  }
}

void FilterByChannel(const Tz5TrackNodeArray& nodes, const Tz5TrackChannel& channel, Tz5TrackNodeArray& out) {
  for (Tz5TrackNode* node : nodes)
    if (node != nullptr && node->m_pPart != nullptr && IsTrackChannelSet(node->m_pPart->GetChannels(), channel))
      out.push_back(node);
}

void CollectAncestors(const Tz5TrackNode* node, const Tz5TrackNode* stop, Tz5TrackNodeArray& out) {
  if (node == nullptr) return;
  for (Tz5TrackNode* ancestor = node->m_pParent; ancestor != nullptr; ancestor = ancestor->m_pParent) {
    AddUnique(out, ancestor);
    if (ancestor == stop) return;
  }
}

void ResetPassCounters(Tz5TrackNode* node) {
  if (node == nullptr) return;
  for (Tz5TrackNode* child : node->m_aChildren) ClearPassCounters(child);
}

void ClearPassCounters(Tz5TrackNode* node) {
  if (node == nullptr) return;
  node->m_iPassCounter = 0;
  ResetPassCounters(node);
}

void PrepareEntryFromEnd(Tz5TrackNode* node, bool lastPass) {
  if (node == nullptr) return;
  for (Tz5TrackNode* child : node->m_aChildren) {
    const bool onTheWayOut = lastPass && child->m_aSuccessors.empty();
    if (!child->IsCounterExempt()) child->m_iPassCounter = std::max(child->GetTimes() - (onTheWayOut ? 1 : 0), 0);
    PrepareEntryFromEnd(child, onTheWayOut);
  }
}

bool CopyPassCounters(const Tz5TrackNode* from, Tz5TrackNode* to) {
  if (from == nullptr || to == nullptr) return false;
  if (from->m_pPart != to->m_pPart || from->m_aChildren.size() != to->m_aChildren.size()) return false;
  to->m_iPassCounter = from->m_iPassCounter;
  bool same = true;
  for (int i = 0; i < from->m_aChildren.size(); ++i)
    same = CopyPassCounters(from->m_aChildren[i], to->m_aChildren[i]) && same;
  return same;
}

void ResetDistances(Tz5TrackNode* node) {
  if (node == nullptr) return;
  struct Local {
    static void Clear(Tz5TrackNode* n) {
      for (int kind = 0; kind < E_TRACK_SPLINE_KIND_COUNT; ++kind) {
        n->m_afDistanceToParentEnd[kind] = c_fNone;
        n->m_afDistanceFromParentStart[kind] = c_fNone;
      }
      for (Tz5TrackNode* child : n->m_aChildren) Clear(child);
    }
  };
  Local::Clear(node);
  for (int kind = 0; kind < E_TRACK_SPLINE_KIND_COUNT; ++kind) ComputeDistances(node, kind);
}

void ComputeDistances(Tz5TrackNode* node, int kind) {
  if (node == nullptr || kind < 0 || kind >= E_TRACK_SPLINE_KIND_COUNT) return;
  for (Tz5TrackNode* child : node->m_aChildren) ComputeDistances(child, kind);
  const Tz5TrackNodeArray& children = node->m_aChildren;
  for (bool toEnd : {true, false}) {
    Array<uint8_t> solved;
    solved.resize(children.size(), 0);
    for (Tz5TrackNode* child : children) SolveDistance(child, kind, toEnd, solved, children);
  }
}

void CollectTrackParts(const Actor* actor, list<Tz5TrackPart*>& out, bool directOnly) {
  if (actor == nullptr) return;
  for (const Actor* child : actor->GetChildrenList()) {
    if (Tz5TrackPart* part = child->GetComponent<Tz5TrackPart>()) out.push_front(part);
    if (!directOnly) CollectTrackParts(child, out, false);
  }
}

// ---- Distances ----------------------------------------------------------------------------

float GetDistanceFromStart(const Tz5TrackNode* node, float x, const Tz5TrackPart* ancestor, bool laps, int kind) {
  if (node == nullptr) return -1.0f;
  float total = x;
  const Tz5TrackNode* n = node;
  for (; n != nullptr && n->m_pPart != ancestor; n = n->m_pParent) {
    total = Add(total, Times(float(n->m_iPassCounter), n->GetPartLength(kind)));
    total = Add(total, n->m_afDistanceFromParentStart[kind]);
  }
  if (n == nullptr) return -1.0f;
  if (laps) total = Add(total, Times(float(n->m_iPassCounter), n->GetPartLength(kind)));
  return total;
}

float GetDistanceToEnd(const Tz5TrackNode* node, float x, const Tz5TrackPart* ancestor, bool laps, int kind) {
  if (node == nullptr) return -1.0f;
  if (node->m_pPart == ancestor) {
    const float rest = node->GetPartLength(kind) - x;
    return laps ? Add(rest, RemainingWholePasses(node, kind)) : rest;
  }
  float total =
      node->GetTimes() < 1
          ? c_fNone
          : Add(Times(float(node->GetTimes() - node->m_iPassCounter), node->GetPartLength(kind)), -x);
  total = Add(total, node->m_afDistanceToParentEnd[kind]);
  const Tz5TrackNode* n = node->m_pParent;
  for (; n != nullptr && n->m_pPart != ancestor; n = n->m_pParent) {
    total = Add(total, RemainingWholePasses(n, kind));
    total = Add(total, n->m_afDistanceToParentEnd[kind]);
  }
  if (n == nullptr) return -1.0f;
  if (laps) total = Add(total, RemainingWholePasses(n, kind));
  return total;
}

float GetLinkDistance(const Tz5TrackNode* start, const Tz5TrackNode* goal, float x, float limit,
                      Tz5LinkDirection direction, int kind) {
  if (start == nullptr || goal == nullptr || x > limit) return c_fNone;
  const Tz5TrackNodeArray& links = direction == E_LINK_FORWARD ? start->m_aSuccessors : start->m_aPredecessors;
  for (const Tz5TrackNode* link : links)
    if (link->m_pPart == goal->m_pPart) return x;
  float best = c_fNone;
  for (const Tz5TrackNode* link : links) {
    if (link->GetTimes() <= 0) continue;
    best = std::min(best, GetLinkDistance(link, goal, Add(x, WholeWeight(link, kind)), limit, direction, kind));
  }
  return best;
}

bool GetSignedDistance(const Tz5TrackNode* a, float xa, const Tz5TrackNode* b, float xb,
                       Tz5TrackDistanceScratch* scratch, float limit, float& outDistance, int kind) {
  if (a == nullptr || b == nullptr) return false;
  Tz5TrackDistanceScratch local;
  Tz5TrackDistanceScratch& chains = scratch != nullptr ? *scratch : local;
  BuildChain(a, chains.m_aChainA);
  BuildChain(b, chains.m_aChainB);
  const int depthA = chains.m_aChainA.size();
  const int depthB = chains.m_aChainB.size();
  for (int depth = 0; depth < depthA && depth < depthB; ++depth) {
    const Tz5TrackNode* u = AtDepth(chains.m_aChainA, depth);
    const Tz5TrackNode* v = AtDepth(chains.m_aChainB, depth);
    if (u->m_pPart == v->m_pPart) {
      if (u->m_iPassCounter == v->m_iPassCounter) continue;
      // Different passes of the same part: the whole passes in between count.
      const Tz5TrackPart* part = u->m_pPart;
      const float length = u->GetPartLength(kind);
      if (u->m_iPassCounter < v->m_iPassCounter) {
        outDistance = Add(Add(GetDistanceToEnd(a, xa, part, false, kind),
                              Times(float(v->m_iPassCounter - u->m_iPassCounter - 1), length)),
                          GetDistanceFromStart(b, xb, part, false, kind));
        return outDistance <= limit;
      }
      outDistance = -Add(Add(GetDistanceToEnd(b, xb, part, false, kind),
                             Times(float(u->m_iPassCounter - v->m_iPassCounter - 1), length)),
                         GetDistanceFromStart(a, xa, part, false, kind));
      return outDistance >= -limit;
    }
    // Sibling parts: along the links, ahead first.
    const float ahead = GetLinkDistance(u, v, 0.0f, limit, E_LINK_FORWARD, kind);
    if (ahead < c_fNone) {
      outDistance = Add(Add(ahead, GetDistanceToEnd(a, xa, u->m_pPart, true, kind)),
                        GetDistanceFromStart(b, xb, v->m_pPart, true, kind));
      return outDistance <= limit;
    }
    const float behind = GetLinkDistance(u, v, 0.0f, limit, E_LINK_BACKWARD, kind);
    if (behind >= c_fNone) return false;
    outDistance = -Add(Add(behind, GetDistanceFromStart(a, xa, u->m_pPart, true, kind)),
                       GetDistanceToEnd(b, xb, v->m_pPart, true, kind));
    return outDistance >= -limit;
  }
  if (a->m_pPart != b->m_pPart) return false;
  outDistance = xb - xa;
  return std::fabs(outDistance) <= limit;
}

bool GetSignedDistanceToCursor(const Tz5TrackNode* a, float xa, Tz5TrackNode* b, float xb,
                               Tz5TrackDistanceScratch* scratch, Tz5CursorDistanceMode mode, float limit,
                               float& outDistance, int kind) {
  if (a == nullptr || b == nullptr) return false;
  Tz5TrackDistanceScratch local;
  Tz5TrackDistanceScratch& chains = scratch != nullptr ? *scratch : local;
  BuildChain(a, chains.m_aChainA);
  BuildChain(b, chains.m_aChainB);
  const int depthA = chains.m_aChainA.size();
  const int depthB = chains.m_aChainB.size();
  int common = -1;
  int backWrap = -1;
  int forwardWrap = -1;
  const Tz5TrackNode* u = nullptr;
  const Tz5TrackNode* v = nullptr;
  for (int depth = 0; depth < depthA && depth < depthB; ++depth) {
    const Tz5TrackNode* na = AtDepth(chains.m_aChainA, depth);
    const Tz5TrackNode* nb = AtDepth(chains.m_aChainB, depth);
    if (na->m_pPart != nb->m_pPart) {
      u = na;
      v = nb;
      break;
    }
    common = depth;
    if (na->m_iPassCounter >= 1) backWrap = depth;
    if (na->m_iPassCounter != na->GetTimes() - 1 || na->GetTimes() == 0) forwardWrap = depth;
  }
  if (common < 0) return false;
  const bool samePart = a->m_pPart == b->m_pPart && u == nullptr;
  // b's nodes below the common level, set up as a probe for one direction.
  const auto setChain = [&](bool forward) {
    for (int i = 0; i < depthB - 1 - common; ++i) {
      Tz5TrackNode* node = chains.m_aChainB[i];
      node->m_iPassCounter = forward ? 0 : node->GetTimes() - 1;
    }
  };

  float ahead = c_fNone;
  if (mode == E_CURSOR_DISTANCE_NEAREST || mode == E_CURSOR_DISTANCE_FORWARD) {
    setChain(true);
    if (samePart) {
      ahead = xb - xa < 0.0f ? c_fNone : xb - xa;
    } else if (u != nullptr) {
      ahead = GetLinkDistance(u, v, 0.0f, limit, E_LINK_FORWARD, kind);
      if (ahead < c_fNone)
        ahead = Add(Add(ahead, GetDistanceToEnd(a, xa, u->m_pPart, true, kind)),
                    GetDistanceFromStart(b, xb, v->m_pPart, true, kind));
    }
    if (ahead >= c_fNone && forwardWrap >= 0) {
      const Tz5TrackPart* part = AtDepth(chains.m_aChainA, forwardWrap)->m_pPart;
      ahead = Add(GetDistanceToEnd(a, xa, part, false, kind), GetDistanceFromStart(b, xb, part, false, kind));
    }
    if (mode == E_CURSOR_DISTANCE_FORWARD) {
      outDistance = ahead;
      return ahead <= limit && ahead < c_fNone;
    }
  }
  float behind = c_fNone;
  setChain(false);
  if (samePart) {
    behind = xb - xa > 0.0f ? c_fNone : xb - xa;
  } else if (u != nullptr) {
    const float links = GetLinkDistance(u, v, 0.0f, limit, E_LINK_BACKWARD, kind);
    if (links < c_fNone)
      behind = -Add(Add(links, GetDistanceFromStart(a, xa, u->m_pPart, true, kind)),
                    GetDistanceToEnd(b, xb, v->m_pPart, true, kind));
  }
  if (behind >= c_fNone && backWrap >= 0) {
    const Tz5TrackPart* part = AtDepth(chains.m_aChainA, backWrap)->m_pPart;
    behind = -Add(GetDistanceToEnd(b, xb, part, false, kind), GetDistanceFromStart(a, xa, part, false, kind));
  }
  // An unreachable position comes back as minus the largest float.
  if (behind <= -c_fNone) behind = c_fNone;
  if (mode == E_CURSOR_DISTANCE_BACKWARD) {
    outDistance = behind;
    return behind >= -limit && behind < c_fNone;
  }
  float value = ahead;
  if (behind < c_fNone && ahead >= -behind) value = behind;
  outDistance = value;
  return value < c_fNone && std::fabs(value) <= limit;
}

Array<float> GetMarkerOccurrences(const Tz5TrackNode* node, float x, const Tz5TrackPart* ancestor, bool allPasses) {
  Array<float> occurrences;
  if (node == nullptr || ancestor == nullptr) return occurrences;
  occurrences.push_back(x);
  for (const Tz5TrackNode* n = node; n != nullptr; n = n->m_pParent) {
    if (n->m_pPart == ancestor && !allPasses) return occurrences;
    const int32_t times = n->GetTimes();
    if (times <= 0 || int64_t(times) * occurrences.size() > c_iMaxMarkerOccurrences) return Array<float>();
    Array<float> passes;
    passes.reserve(int(times) * occurrences.size());
    const float length = n->GetPartLength(E_TRACK_SPLINE);
    for (int32_t pass = 0; pass < times; ++pass)
      for (float value : occurrences) passes.push_back(Add(Times(float(pass), length), value));
    if (n->m_pPart == ancestor) return passes;
    for (float& value : passes) value = Add(value, n->m_afDistanceFromParentStart[E_TRACK_SPLINE]);
    occurrences = passes;
  }
  return Array<float>();
}

}  // namespace Arvenne::Racing
