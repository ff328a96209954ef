// The game's normalised curve: points (x, y) read from a Lua list of pairs,
// running from x = 0 to x = 1, evaluated piecewise-linearly. Difficulty,
// wear, rewards and the HUD keep such curves; the rally factory's par
// modifiers and each special stage's difficulty curve are two of them.
#pragma once

#include "engine/core/array.h"
#include "engine/lua/lpcd.h"
#include "engine/math/vector.h"

class HylCurve : public Arvenne::Core::LuaCustomLoader {
 public:
  using Points = Arvenne::Array<Arvenne::Math::Vector2>;

  HylCurve() = default;
  HylCurve(std::initializer_list<Arvenne::Math::Vector2> points);

  // Reads the list of pairs at index: not a table leaves the points and
  // fails; otherwise the points are replaced by every element that is a table
  // of at least two values ({x, y}, a value that is no number reading as 0),
  // and the load succeeds when there is at least one point, the first x is
  // exactly 0 and the last x exactly 1 (the points read stay either way).
  bool Load(lua_State* L, int index) override;
  void Push(lua_State* L) const override;

  // The validity rule of a loaded curve.
  bool IsValid() const;

  const Points& GetPoints() const { return m_aPoints; }
  Points& GetPoints() { return m_aPoints; }

 private:
  Points m_aPoints;
};

namespace HylUtils {

// y0 + (y1 - y0) * t, with t = (x - x0) / (x1 - x0) clamped to 0 .. 1 (a t
// that is not a number counts as 0); y0 when x0 and x1 are closer than the
// float epsilon.
float RemapClamped(float x, float x0, float x1, float y0, float y1);
// The piecewise-linear value at x: the end values outside the points; x
// itself with fewer than two points or when x is not a number.
float EvaluateCurve(const HylCurve::Points& points, float x);
// The value at x clamped to 0 .. 1 (not a number counts as 0).
float EvaluateClampedCurve(const HylCurve& curve, float x);
// The x at which the curve reaches y (y increasing along the points).
float EvaluateCurveInverse(const HylCurve::Points& points, float y);

}  // namespace HylUtils
