// The route walk: turns a distance along a whole route of track parts into a
// spline part and a distance along its track spline, taking at each branch
// the branch with the shortest remaining route. Its state is the parts' pass
// counts, so a route through a part several times (laps) is followed pass by
// pass; a walk from the start resets the counts of the top part first, then
// finds the start part and locates growing distances.
//
// Levels may hold "Next Parts" cycles although routes express repetition
// with `Times`: every function here ends on them. A route length counts a
// part met again on its own path as unreachable (the largest float), and a
// walk that would go round a cycle of parts of length 0 forever gives up with
// a warning.
#pragma once

#include "engine/core/array.h"

namespace Arvenne::Racing {

class Tz5TrackPart;
class Tz5SplineTrackPart;

// The part's owner has no parent, the parent carries no part, or no sibling
// lists the part in its "Next Parts".
bool IsStartPart(const Tz5TrackPart* part);
// The parts of the owner's children: none for a spline part; only the spline
// parts in a free area or network.
void GetChildParts(const Tz5TrackPart* part, Array<Tz5TrackPart*>& out);
// The sibling parts whose "Next Parts" list the part.
void GetPredecessors(const Tz5TrackPart* part, Array<Tz5TrackPart*>& out);
// x plus the shortest route from the start of the part to the end of the
// route, along "Next Parts" (backward: along the predecessors); the largest
// float when the part or every branch is unreachable (`Times` below 1, or a
// cycle).
float GetShortestRouteLength(const Tz5TrackPart* part, float x, int kind);
float GetShortestRouteLengthBackward(const Tz5TrackPart* part, float x, int kind);
// Among the part's child parts that are start parts, the one with the
// shortest route (the first on ties); null when none.
Tz5TrackPart* FindStartPart(const Tz5TrackPart* part);
// Pass count 0 on every part below the part's owner (null: nothing).
void ResetPassCounts(Tz5TrackPart* part);
// For each child part without "Next Parts": its pass count goes down by one,
// then the same below it.
void DecrementChildPassCounts(Tz5TrackPart* part);
// From the start of `part` in its current pass, walks `distance` along the
// route (backward when negative) and answers the spline part reached and the
// distance along its track spline. False, with both outputs untouched, when
// the walk leaves the route.
bool LocateRouteDistance(Tz5TrackPart* part, float distance, Tz5SplineTrackPart*& outPart, float& outDistance);

}  // namespace Arvenne::Racing
