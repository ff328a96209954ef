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
    out[0] = std::cbrt(-q / 2.0 + s) + std::cbrt(-q / 2.0 - s) + shift;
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
  for (int k = 0; k < 3; ++k) out[k] = r * std::cos(phi - c_dTwoPi * k / 3.0) + shift;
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
    // Biquadratic: y² = z for each real z ≥ 0.
    double z[2];
    if (SolveMonicQuadratic(z, p, r) == 2) {
      for (double zi : z) {
        if (zi >= 0.0) {
          const double s = std::sqrt(zi);
          out[n++] = -s + shift;
          out[n++] = s + shift;
        }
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
