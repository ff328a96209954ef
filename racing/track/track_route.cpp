#include "racing/track/track_route.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/gameservices/actor.h"
#include "engine/math/vector.h"
#include "racing/track/spline_track_part.h"
#include "racing/track/track_part.h"

namespace Arvenne::Racing {

using GameServices::Actor;

namespace {

constexpr const char* c_szLocate = "Arvenne::Racing::LocateRouteDistance";
constexpr float c_fUnreachable = Math::c_fFloatMax;
// A walk that takes this many steps is going round in circles (legitimate
// routes take a few steps per part: passes are counted in bulk).
constexpr int c_iMaxLocateSteps = 4096;

// a + b without overflow into infinity: anything from the largest float up
// stays there.
float AddSaturated(float a, float b) {
  if (a >= c_fUnreachable || b >= c_fUnreachable) return c_fUnreachable;
  const double sum = double(a) + double(b);
  return sum >= double(c_fUnreachable) ? c_fUnreachable : float(sum);
}

// The length a route counts for passing the part whole: `Times` passes;
// unreachable for a part that never ends (`Times` below 1) or whose length
// is not a usable number.
float PassWeight(const Tz5TrackPart* part, int kind) {
  const float length = part->GetLength(kind);
  if (part->GetTimes() < 1 || !std::isfinite(length) || length >= c_fUnreachable) return c_fUnreachable;
  const double weight = double(part->GetTimes()) * double(length);
  return weight >= double(c_fUnreachable) ? c_fUnreachable : float(weight);
}

void AddUnique(Array<Tz5TrackPart*>& out, Tz5TrackPart* part) {
  if (part != nullptr && std::find(out.begin(), out.end(), part) == out.end()) out.push_back(part);
}

// The parts that follow `part` on a route: its resolved next parts, or the
// siblings listing it when walking backward.
void GetNeighbours(const Tz5TrackPart* part, bool backward, Array<Tz5TrackPart*>& out) {
  out.clear();
  if (backward) {
    GetPredecessors(part, out);
    return;
  }
  for (int i = 0; i < part->GetNextPartCount(); ++i) AddUnique(out, part->ResolveNextPart(i));
}

// x plus the shortest route from the start of `part`. A part met again on
// its own path ends no route; with lengths that are not negative the
// shortest such path is the shortest walk of the graph, so the search runs
// over the parts reachable from `part` by relaxation, which ends on cycles
// and costs no more than the graph is large.
float ShortestRoute(const Tz5TrackPart* part, float x, int kind, bool backward) {
  if (part == nullptr || part->GetTimes() < 1) return c_fUnreachable;
  const float start = AddSaturated(x, PassWeight(part, kind));

  Array<Tz5TrackPart*> nodes;
  Array<Array<int>> links;
  nodes.push_back(const_cast<Tz5TrackPart*>(part));
  Array<Tz5TrackPart*> neighbours;
  for (int i = 0; i < nodes.size(); ++i) {
    GetNeighbours(nodes[i], backward, neighbours);
    Array<int> indices;
    for (Tz5TrackPart* neighbour : neighbours) {
      auto found = std::find(nodes.begin(), nodes.end(), neighbour);
      indices.push_back(int(found - nodes.begin()));
      if (found == nodes.end()) nodes.push_back(neighbour);
    }
    links.push_back(indices);
  }
  if (links[0].empty()) return start;

  // remaining[i]: the shortest route from the end of node i to a route end.
  const int count = nodes.size();
  Array<float> weights;
  Array<float> remaining;
  for (int i = 0; i < count; ++i) {
    weights.push_back(PassWeight(nodes[i], kind));
    remaining.push_back(links[i].empty() ? 0.0f : c_fUnreachable);
  }
  for (int round = 0; round < count; ++round) {
    bool changed = false;
    for (int i = 0; i < count; ++i) {
      for (int j : links[i]) {
        const float candidate = AddSaturated(weights[j], remaining[j]);
        if (candidate < remaining[i]) {
          remaining[i] = candidate;
          changed = true;
        }
      }
    }
    if (!changed) break;
  }
  float best = c_fUnreachable;
  for (int j : links[0]) best = std::min(best, AddSaturated(start, AddSaturated(weights[j], remaining[j])));
  return best < 0.0f ? start : best;
}

// The candidate with the shortest route: a later one replaces the choice
// when it is shorter, or while the choice is unreachable.
Tz5TrackPart* ChooseShortest(const Array<Tz5TrackPart*>& candidates, bool backward) {
  Tz5TrackPart* choice = nullptr;
  float choiceLength = c_fUnreachable;
  for (Tz5TrackPart* candidate : candidates) {
    const float length = ShortestRoute(candidate, 0.0f, E_TRACK_SPLINE, backward);
    if (choice == nullptr || length < choiceLength || choiceLength >= c_fUnreachable) {
      choice = candidate;
      choiceLength = length;
    }
  }
  return choice;
}

Tz5TrackPart* ParentArea(const Tz5TrackPart* part) {
  const Actor* owner = part->GetOwner();
  Actor* parent = owner != nullptr ? owner->GetParent() : nullptr;
  return parent != nullptr ? parent->GetComponent<Tz5AreaTrackPart>() : nullptr;
}

// Every part carried by an actor below `actor`, depth first.
void ForEachDescendant(const Actor* actor, const auto& function) {
  if (actor == nullptr) return;
  for (const Actor* child : actor->GetChildrenList()) {
    if (Tz5TrackPart* part = child->GetComponent<Tz5TrackPart>()) function(part);
    ForEachDescendant(child, function);
  }
}

String PartName(const Tz5TrackPart* part) {
  return part->GetOwner() != nullptr ? part->GetOwner()->GetFullPath() : String();
}

}  // namespace

bool IsStartPart(const Tz5TrackPart* part) {
  if (part == nullptr) return false;
  const Actor* owner = part->GetOwner();
  const Actor* parent = owner != nullptr ? owner->GetParent() : nullptr;
  if (parent == nullptr || parent->GetComponent<Tz5TrackPart>() == nullptr) return true;
  Array<Tz5TrackPart*> predecessors;
  GetPredecessors(part, predecessors);
  return predecessors.empty();
}

void GetChildParts(const Tz5TrackPart* part, Array<Tz5TrackPart*>& out) {
  if (part == nullptr || part->AsSplineTrackPart() != nullptr || part->GetOwner() == nullptr) return;
  const bool splinePartsOnly = part->IsFreeArea() || part->IsFreeNetwork();
  for (const Actor* child : part->GetOwner()->GetChildrenList()) {
    Tz5TrackPart* childPart =
        splinePartsOnly ? child->GetComponent<Tz5SplineTrackPart>() : child->GetComponent<Tz5TrackPart>();
    if (childPart != nullptr) out.push_back(childPart);
  }
}

void GetPredecessors(const Tz5TrackPart* part, Array<Tz5TrackPart*>& out) {
  if (part == nullptr || part->GetOwner() == nullptr || part->GetOwner()->GetParent() == nullptr) return;
  for (const Actor* sibling : part->GetOwner()->GetParent()->GetChildrenList()) {
    Tz5TrackPart* siblingPart = sibling->GetComponent<Tz5TrackPart>();
    if (siblingPart == nullptr) continue;
    for (int i = 0; i < siblingPart->GetNextPartCount(); ++i) {
      if (siblingPart->ResolveNextPart(i) != part) continue;
      AddUnique(out, siblingPart);
      break;
    }
  }
}

float GetShortestRouteLength(const Tz5TrackPart* part, float x, int kind) {
  return ShortestRoute(part, x, kind, false);
}

float GetShortestRouteLengthBackward(const Tz5TrackPart* part, float x, int kind) {
  return ShortestRoute(part, x, kind, true);
}

Tz5TrackPart* FindStartPart(const Tz5TrackPart* part) {
  Array<Tz5TrackPart*> children;
  GetChildParts(part, children);
  Tz5TrackPart* best = nullptr;
  float bestLength = 0.0f;
  for (Tz5TrackPart* child : children) {
    if (!IsStartPart(child)) continue;
    const float length = GetShortestRouteLength(child, 0.0f, E_TRACK_SPLINE);
    if (best == nullptr || length < bestLength) {
      best = child;
      bestLength = length;
    }
  }
  return best;
}

void ResetPassCounts(Tz5TrackPart* part) {
  if (part == nullptr) return;
  ForEachDescendant(part->GetOwner(), [](Tz5TrackPart* descendant) { descendant->SetPassCount(0); });
}

void DecrementChildPassCounts(Tz5TrackPart* part) {
  Array<Tz5TrackPart*> children;
  GetChildParts(part, children);
  for (Tz5TrackPart* child : children) {
    if (child->GetNextPartCount() != 0) continue;
    child->SetPassCount(child->GetPassCount() - 1);
    DecrementChildPassCounts(child);
  }
}

bool LocateRouteDistance(Tz5TrackPart* part, float distance, Tz5SplineTrackPart*& outPart, float& outDistance) {
  outPart = nullptr;
  if (!std::isfinite(distance)) return false;
  float x = distance;
  for (int steps = 0; part != nullptr; ++steps) {
    if (steps == c_iMaxLocateSteps) {
      QV_LOG_WARNING(Core::LOG_GAME, c_szLocate, "[%s]: the route goes round in circles: no part at %g",
                     PartName(part).c_str(), double(distance));
      return false;
    }
    const float length = part->GetLength(E_TRACK_SPLINE);
    const int32_t times = part->GetTimes();
    if (x > length) {
      // Past the end: through the passes left, then on to the next part.
      if (!(length > 0.0f) || length >= c_fUnreachable) {
        QV_LOG_WARNING(Core::LOG_GAME, c_szLocate, "[%s]: a part of length %g cannot be crossed: no part at %g",
                       PartName(part).c_str(), double(length), double(distance));
        return false;
      }
      double passes = std::ceil((double(x) - double(length)) / double(length));
      passes = std::max(passes, 1.0);
      const int32_t count = part->GetPassCount();
      const bool finite = times >= 1;
      if (finite) passes = std::min(passes, double(std::max(times - count, 1)));
      passes = std::min(passes, double(INT32_MAX / 2));
      part->SetPassCount(int32_t(std::min(double(count) + passes, double(INT32_MAX / 2))));
      x = float(std::max(double(x) - passes * double(length), 0.0));
      if (finite && part->GetPassCount() >= times) {
        Array<Tz5TrackPart*> candidates;
        for (int i = 0; i < part->GetNextPartCount(); ++i) AddUnique(candidates, part->ResolveNextPart(i));
        Tz5TrackPart* next = ChooseShortest(candidates, false);
        if (next != nullptr) {
          next->SetPassCount(0);
        } else {
          next = ParentArea(part);
          x = AddSaturated(x, GetShortestRouteLengthBackward(part, 0.0f, E_TRACK_SPLINE));
        }
        part = next;
        if (part == nullptr) return false;
      }
      ResetPassCounts(part);
      continue;
    }
    if (x < 0.0f) {
      // Before the start: back through the passes done, then on to the
      // previous part.
      Tz5TrackPart* previous = nullptr;
      if (part->GetPassCount() > 0) {
        if (!(length > 0.0f) || length >= c_fUnreachable) {
          QV_LOG_WARNING(Core::LOG_GAME, c_szLocate, "[%s]: a part of length %g cannot be crossed: no part at %g",
                         PartName(part).c_str(), double(length), double(distance));
          return false;
        }
        double passes = std::ceil(-double(x) / double(length));
        passes = std::max(std::min(passes, double(part->GetPassCount())), 1.0);
        part->SetPassCount(part->GetPassCount() - int32_t(passes));
        x = float(std::min(double(x) + passes * double(length), double(length)));
        previous = part;
      } else {
        Array<Tz5TrackPart*> candidates;
        GetPredecessors(part, candidates);
        previous = ChooseShortest(candidates, true);
        if (previous != nullptr) {
          const float previousLength = previous->GetLength(E_TRACK_SPLINE);
          if (!(previousLength > 0.0f) || previousLength >= c_fUnreachable) {
            QV_LOG_WARNING(Core::LOG_GAME, c_szLocate, "[%s]: a part of length %g cannot be crossed: no part at %g",
                           PartName(previous).c_str(), double(previousLength), double(distance));
            return false;
          }
          x += previousLength;
          previous->SetPassCount(previous->GetTimes() - 1);
        } else {
          previous = ParentArea(part);
          const float back = GetShortestRouteLengthBackward(part, 0.0f, E_TRACK_SPLINE);
          if (back >= c_fUnreachable) return false;
          x = float(double(x) + double(back) - double(length));
        }
        if (previous == nullptr) return false;
      }
      ForEachDescendant(previous->GetOwner(),
                        [](Tz5TrackPart* descendant) { descendant->SetPassCount(descendant->GetTimes()); });
      DecrementChildPassCounts(previous);
      part = previous;
      continue;
    }
    if (Tz5SplineTrackPart* spline = part->AsSplineTrackPart()) {
      outPart = spline;
      outDistance = x;
      return true;
    }
    // Inside an area: from its start part.
    Array<Tz5TrackPart*> children;
    GetChildParts(part, children);
    Tz5TrackPart* start = nullptr;
    float startLength = c_fUnreachable;
    for (Tz5TrackPart* child : children) {
      if (!IsStartPart(child)) continue;
      const float route = GetShortestRouteLength(child, 0.0f, E_TRACK_SPLINE);
      if (route < startLength) {
        start = child;
        startLength = route;
      }
    }
    part = start;
  }
  return false;
}

}  // namespace Arvenne::Racing
