// Closed-form real roots of cubic and quartic polynomials, in double precision.
#pragma once

namespace Arvenne::Math {

// Real roots of a·x³ + b·x² + c·x + d = 0 (a != 0); returns 1 or 3 (a double
// root is written twice). Three roots come largest, smallest, middle; with one
// root, out[1] and out[2] receive the real part of the complex pair.
int SolveCubic(double out[3], double a, double b, double c, double d);
// Real roots of a·x⁴ + b·x³ + c·x² + d·x + e = 0 (a != 0) by Ferrari's
// method; returns 0, 2 or 4, written in pairs from two quadratics: the pair
// with the higher centre first, each pair ascending.
int SolveQuartic(double out[4], double a, double b, double c, double d, double e);

}  // namespace Arvenne::Math
