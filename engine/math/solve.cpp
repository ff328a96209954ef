#include "engine/math/solve.h"

#include <algorithm>
#include <cmath>

namespace Arvenne::Math {

namespace {

constexpr double c_dTwoPi = 6.283185307179586;

// Real roots of x² + p·x + q = 0 appended to out; a double root counts twice.
int SolveMonicQuadratic(double* out, double p, double q) {
  const double disc = p * p * 0.25 - q;
  if (disc < 0.0) return 0;
  const double s = std::sqrt(disc);
  out[0] = -p * 0.5 - s;
  out[1] = -p * 0.5 + s;
  return 2;
}

}  // namespace

int SolveCubic(double out[3], double a, double b, double c, double d) {
  // Depressed form t³ + p·t + q = 0 with x = t − b/3.
  const double B = b / a, C = c / a, D = d / a;
  const double shift = -B / 3.0;
  const double p = C - B * B / 3.0;
  const double q = 2.0 * B * B * B / 27.0 - B * C / 3.0 + D;
  const double disc = q * q / 4.0 + p * p * p / 27.0;
  if (disc > 0.0) {
    const double s = std::sqrt(disc);
    const double sum = std::cbrt(-q / 2.0 + s) + std::cbrt(-q / 2.0 - s);
    out[0] = sum + shift;
    // The real part of the complex pair, for callers that read all three.
    out[1] = out[2] = -sum / 2.0 + shift;
    return 1;
  }
  if (p == 0.0) {
    out[0] = out[1] = out[2] = shift;
    return 3;
  }
  // Three real roots (two or three of them may coincide): trigonometric form.
  const double r = 2.0 * std::sqrt(-p / 3.0);
  const double arg = std::clamp(3.0 * q / (p * r), -1.0, 1.0);
  const double phi = std::acos(arg) / 3.0;
  // Largest root first, then the smallest, then the middle one.
  out[0] = r * std::cos(phi) + shift;
  out[1] = r * std::cos(phi + c_dTwoPi / 3.0) + shift;
  out[2] = r * std::cos(phi - c_dTwoPi / 3.0) + shift;
  return 3;
}

int SolveQuartic(double out[4], double a, double b, double c, double d, double e) {
  b /= a;
  c /= a;
  d /= a;
  e /= a;
  // Depressed form y⁴ + p·y² + q·y + r = 0 with x = y − b/4.
  const double shift = -b / 4.0;
  const double b2 = b * b;
  const double p = c - 3.0 * b2 / 8.0;
  const double q = d - b * c / 2.0 + b2 * b / 8.0;
  const double r = e - b * d / 4.0 + b2 * c / 16.0 - 3.0 * b2 * b2 / 256.0;

  int n = 0;
  if (std::fabs(q) < 1e-12) {
    // Biquadratic: y² = z for each real z ≥ 0. The pairs come in the same
    // order as from the general split: the higher pair first, each pair
    // ascending.
    double z[2];
    if (SolveMonicQuadratic(z, p, r) == 2 && z[1] >= 0.0) {
      const double hi = std::sqrt(z[1]);
      if (z[0] >= 0.0) {
        const double lo = std::sqrt(z[0]);
        out[n++] = lo + shift;
        out[n++] = hi + shift;
        out[n++] = -hi + shift;
        out[n++] = -lo + shift;
      } else {
        out[n++] = -hi + shift;
        out[n++] = hi + shift;
      }
    }
    return n;
  }

  // Resolvent cubic 8m³ + 8p·m² + (2p² − 8r)·m − q² = 0: its largest root is
  // positive and splits the quartic into two real quadratics.
  double roots[3];
  const int iCount = SolveCubic(roots, 8.0, 8.0 * p, 2.0 * p * p - 8.0 * r, -q * q);
  double m = roots[0];
  for (int i = 1; i < iCount; ++i) m = std::max(m, roots[i]);
  if (m <= 0.0) return 0;
  const double s = std::sqrt(2.0 * m);
  const double k = q / (2.0 * s);
  double y[4];
  int iRoots = SolveMonicQuadratic(y, -s, p / 2.0 + m + k);
  iRoots += SolveMonicQuadratic(y + iRoots, s, p / 2.0 + m - k);
  for (int i = 0; i < iRoots; ++i) out[n++] = y[i] + shift;
  return n;
}

}  // namespace Arvenne::Math
