// Small pieces shared by the driving AI's race-line code: the value sets of
// two properties of its race-line optimisation components, and the segment
// geometry its border and path code measures with. No state.
#pragma once

#include "engine/core/name_table.h"
#include "engine/math/vector.h"

namespace Arvenne::Racing {

// How the spring optimisation shapes the line: E_CLASSIC, E_SYMMETRIC,
// E_ASYMMETRIC.
QV_NAME_TABLE_ENUM(Tz5RaceLineOptimizationType);
// Which system the optimisation tool runs: E_SPRING, E_DENSITY_PROBABILITY.
QV_NAME_TABLE_ENUM(Tz5RaceLineSystem);

enum Tz5RaceLineOptimizationTypeValue : int {
  E_CLASSIC = 0,
  E_SYMMETRIC = 1,
  E_ASYMMETRIC = 2,
};

enum Tz5RaceLineSystemValue : int {
  E_SPRING = 0,
  E_DENSITY_PROBABILITY = 1,
};

// The point of segment A-B nearest to P goes to `nearest`; returns its
// squared distance to P. A segment without length (its squared length not
// above 0, near-equal ends included) answers A.
float PointSegmentDistanceSq(const Math::Vector3& p, const Math::Vector3& a, const Math::Vector3& b,
                             Math::Vector3& nearest);

// The smallest of the squared distances from C and D to A-B and from A and B
// to C-D: segments crossing each other away from their ends are measured by
// their ends only. `nearestOnAB` receives the point of A-B nearest to D,
// `nearestOnCD` the point of C-D nearest to B.
float SegmentSegmentDistanceSq(const Math::Vector3& a, const Math::Vector3& b, const Math::Vector3& c,
                               const Math::Vector3& d, Math::Vector3& nearestOnAB, Math::Vector3& nearestOnCD);

// The line through P0 and P1 against the plane of unit normal n and offset w
// (the points x with n·x + w = 0): 1 with the intersection in `out` (not
// limited to the segment), 2 when the line lies in the plane, 0 when it is
// parallel to the plane and off it (out untouched then, and for 2).
int IntersectLinePlane(const Math::Vector3& p0, const Math::Vector3& p1, const Math::Vector3& n, float w,
                       Math::Vector3& out);

}  // namespace Arvenne::Racing
