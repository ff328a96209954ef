#include "game/utils/hyl_curve.h"

#include <cfloat>
#include <cmath>

#include "engine/core/narrow_number.h"
#include "engine/lua/lua_core.h"

HylCurve::HylCurve(std::initializer_list<Arvenne::Math::Vector2> points) {
  for (const Arvenne::Math::Vector2& point : points) m_aPoints.push_back(point);
}

bool HylCurve::Load(lua_State* L, int index) {
  if (L == nullptr || !lua_istable(L, index)) return false;
  const int table = index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
  m_aPoints.clear();
  m_aPoints.reserve(static_cast<int>(lua_objlen(L, table)));
  lua_pushnil(L);
  while (lua_next(L, table) != 0) {
    // The value is on top, its key below it.
    if (lua_istable(L, -1)) {
      lua_rawgeti(L, -1, 1);
      lua_rawgeti(L, -2, 2);
      if (!lua_isnil(L, -2) && !lua_isnil(L, -1))
        m_aPoints.push_back(Arvenne::Math::Vector2(Arvenne::Core::NarrowToFloat(lua_tonumber(L, -2)),
                                                   Arvenne::Core::NarrowToFloat(lua_tonumber(L, -1))));
      lua_pop(L, 2);
    }
    lua_pop(L, 1);
  }
  return IsValid();
}

void HylCurve::Push(lua_State* L) const {
  lua_createtable(L, m_aPoints.size(), 0);
  for (int i = 0; i < m_aPoints.size(); ++i) {
    lua_createtable(L, 2, 0);
    lua_pushnumber(L, m_aPoints[i].x);
    lua_rawseti(L, -2, 1);
    lua_pushnumber(L, m_aPoints[i].y);
    lua_rawseti(L, -2, 2);
    lua_rawseti(L, -2, i + 1);
  }
}

bool HylCurve::IsValid() const {
  return !m_aPoints.empty() && m_aPoints[0].x == 0.0f && m_aPoints[m_aPoints.size() - 1].x == 1.0f;
}

namespace HylUtils {

float RemapClamped(float x, float x0, float x1, float y0, float y1) {
  if (std::fabs(x1 - x0) < FLT_EPSILON) return y0;
  float t = (x - x0) / (x1 - x0);
  if (!(t > 0.0f)) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  return y0 + (y1 - y0) * t;
}

namespace {

// The curve walk shared by the value and its inverse: `in` and `out` pick
// the coordinates.
template <class In, class Out>
float Walk(const HylCurve::Points& points, float v, In in, Out out) {
  const int count = points.size();
  if (count < 2) return v;
  if (v <= in(points[0])) return out(points[0]);
  if (v >= in(points[count - 1])) return out(points[count - 1]);
  for (int i = 0; i + 1 < count; ++i)
    if (in(points[i]) < v && v <= in(points[i + 1]))
      return RemapClamped(v, in(points[i]), in(points[i + 1]), out(points[i]), out(points[i + 1]));
  return v;
}

float X(const Arvenne::Math::Vector2& p) { return p.x; }
float Y(const Arvenne::Math::Vector2& p) { return p.y; }

}  // namespace

float EvaluateCurve(const HylCurve::Points& points, float x) { return Walk(points, x, X, Y); }

float EvaluateClampedCurve(const HylCurve& curve, float x) {
  if (!(x > 0.0f)) x = 0.0f;
  if (x > 1.0f) x = 1.0f;
  return EvaluateCurve(curve.GetPoints(), x);
}

float EvaluateCurveInverse(const HylCurve::Points& points, float y) { return Walk(points, y, Y, X); }

}  // namespace HylUtils
