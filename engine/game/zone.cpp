#include "engine/game/zone.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace Arvenne::Game {

using Math::Vector3;

namespace {

// Two lines closer than this (squared) meet.
constexpr float c_fCrossDistanceSquared = 1e-5f;
// Below this squared sine, two directions are taken as parallel.
constexpr float c_fParallelSine2 = 1e-10f;
// A corner farther than 1.5 × the distance from its vertex may be bevelled.
constexpr float c_fBevelDistanceFactor2 = 2.25f;
constexpr float c_fBevelAngle = 0.785398f;
// Loops are looked for with edges shortened by this much at their far end.
constexpr float c_fLoopShortening = 0.1f;
// The start of the segment cast towards a tested position, left of the box.
constexpr float c_fContainsLead = 0.1f;

Vector3 Flat(const Vector3& p) { return Vector3(p.x, p.y, 0.0f); }

// A direction in the ground plane turned by a quarter turn, as the zone
// code has always turned it: the angle rounded to float.
Vector3 QuarterTurn(const Vector3& d) {
  const float angle = float(M_PI / 2.0);
  const float c = std::cos(angle), s = std::sin(angle);
  return Vector3(d.x * c - d.y * s, d.x * s + d.y * c, 0.0f);
}

// The unit vector of the ground-plane part of v; false when it has none.
bool UnitFlat(const Vector3& v, Vector3& out) {
  const Vector3 flat = Flat(v);
  const float length2 = flat.LengthSquared();
  if (!(length2 > 0.0f) || !std::isfinite(length2)) return false;
  out = flat * (1.0f / std::sqrt(length2));
  return true;
}

// The ground-plane line test that decides every crossing of zones: the lines
// of a0→a1 and b0→b1 meet when their closest points are within the crossing
// distance and the parameter along each (in units of length from its start)
// lies in (0, max]. Parallel or degenerate lines never meet.
bool LinesCross(const Vector3& a0, const Vector3& a1, float maxA, const Vector3& b0, const Vector3& b1, float maxB,
                Vector3* at) {
  Vector3 da, db;
  if (!UnitFlat(a1 - a0, da) || !UnitFlat(b1 - b0, db)) return false;
  if (da.Cross(db).LengthSquared() < c_fParallelSine2) return false;
  const Math::Ray ra(Flat(a0), da), rb(Flat(b0), db);
  Vector3 pa, pb;
  float ta = 0.0f, tb = 0.0f;
  const float distance2 = Math::RayIntersectRay(&pa, &pb, ra, rb, &ta, &tb);
  if (!(distance2 < c_fCrossDistanceSquared) || !(ta > 0.0f && ta <= maxA) || !(tb > 0.0f && tb <= maxB))
    return false;
  if (at != nullptr) *at = pa;
  return true;
}

float FlatLength(const Vector3& a, const Vector3& b) { return Flat(b - a).Length(); }

// The point of line a (through a0, a1) closest to line b, in the ground
// plane; `fallback` when they are parallel.
Vector3 ClosestOnLine(const Vector3& a0, const Vector3& a1, const Vector3& b0, const Vector3& b1,
                      const Vector3& fallback) {
  Vector3 da, db;
  if (!UnitFlat(a1 - a0, da) || !UnitFlat(b1 - b0, db) || da.Cross(db).LengthSquared() < c_fParallelSine2)
    return fallback;
  Vector3 pa, pb;
  Math::RayIntersectRay(&pa, &pb, Math::Ray(Flat(a0), da), Math::Ray(Flat(b0), db), nullptr, nullptr);
  return Vector3(pa.x, pa.y, fallback.z);
}

Math::AxisBox FlatBox(const Array<Vector3>& points) {
  Math::AxisBox box;
  box.BuildFromPoints(points.data(), unsigned(points.size()), sizeof(Vector3));
  box.min.z = -Math::c_fFloatMax;
  box.max.z = Math::c_fFloatMax;
  return box;
}

// Outline corners whose closing edges cross again are cut off, restarting
// from the left-most corner after each cut until a whole walk finds none.
// Each cut removes at least two corners and adds one, so it ends.
void RemoveLoops(Array<Vector3>& outline) {
  for (;;) {
    const int n = outline.size();
    if (n < 4) return;
    int start = 0;
    for (int i = 1; i < n; ++i)
      if (outline[i].x < outline[start].x) start = i;
    bool cut = false;
    for (int t = 0; t < n && !cut; ++t) {
      const int s = (start + t) % n;
      const Vector3& s0 = outline[s];
      const Vector3& s1 = outline[(s + 1) % n];
      const float maxS = FlatLength(s0, s1) - c_fLoopShortening;
      // Not against itself, its successor (they share a corner) or its
      // predecessor.
      for (int u = 2; u <= n - 2 && !cut; ++u) {
        const int e = (s + u) % n;
        const Vector3& e0 = outline[e];
        const Vector3& e1 = outline[(e + 1) % n];
        Vector3 crossing;
        if (!LinesCross(s0, s1, maxS, e0, e1, FlatLength(e0, e1) - c_fLoopShortening, &crossing)) continue;
        crossing.z = s0.z;
        Array<Vector3> kept;
        kept.reserve(n);
        for (int i = 0; i < n; ++i) {
          const int fromStart = (i - s + n) % n;
          if (fromStart >= 1 && fromStart <= u) continue;
          kept.push_back(outline[i]);
          if (i == s) kept.push_back(crossing);
        }
        outline = std::move(kept);
        cut = true;
      }
    }
    if (!cut) return;
  }
}

}  // namespace

// ---- Zone ----------------------------------------------------------------------------------

Zone::Zone() = default;

Zone::Zone(ZoneList* parent) : m_pParent(parent) {}

Zone::Zone(const Zone& other)
    : Core::Intrusive(), m_uiUID(other.m_uiUID), m_oColor(other.m_oColor), m_pParent(other.m_pParent) {}

void Zone::AddIndex(unsigned int index) {
  m_aIndices.push_back(index);
  m_bDirty = true;
}

void Zone::AddPoint(const Vector3& point) {
  if (m_pParent == nullptr) {
    QV_LOG_ERROR(Core::LOG_COMMON, "Zone::AddPoint", "Zone %s has no zone list", m_sName.c_str());
    return;
  }
  m_aIndices.push_back(unsigned(m_pParent->AddPoint(point)));
  m_bDirty = true;
}

void Zone::InsertPoint(const Vector3& point, unsigned int position) {
  if (m_pParent == nullptr || position > unsigned(m_aIndices.size())) {
    QV_LOG_ERROR(Core::LOG_COMMON, "Zone::InsertPoint", "Cannot insert a point at %u in zone %s", position,
                 m_sName.c_str());
    return;
  }
  const unsigned index = unsigned(m_pParent->AddPoint(point));
  m_aIndices.insert(m_aIndices.begin() + position, index);
  m_bDirty = true;
}

void Zone::MovePoint(unsigned int position, const Vector3& point) {
  if (m_pParent == nullptr || position >= unsigned(m_aIndices.size())) {
    QV_LOG_ERROR(Core::LOG_COMMON, "Zone::MovePoint", "Zone %s has no point %u", m_sName.c_str(), position);
    return;
  }
  m_pParent->MovePoint(m_aIndices[position], point);
  m_bDirty = true;
}

void Zone::RemovePoint(unsigned int position) {
  if (m_pParent == nullptr || position >= unsigned(m_aIndices.size())) {
    QV_LOG_ERROR(Core::LOG_COMMON, "Zone::RemovePoint", "Zone %s has no point %u", m_sName.c_str(), position);
    return;
  }
  const unsigned index = m_aIndices[position];
  m_aIndices.RemoveAt(int(position));
  m_pParent->RemovePoint(index);
  m_bDirty = true;
}

void Zone::IncrementIndices(unsigned int bound) {
  for (unsigned int& index : m_aIndices)
    if (index >= bound) ++index;
}

void Zone::DecrementIndices(unsigned int bound) {
  for (unsigned int& index : m_aIndices)
    if (index >= bound && index > 0) --index;
}

bool Zone::GatherPoints(Array<Vector3>& out) const {
  out.clear();
  if (m_pParent == nullptr) return m_aIndices.empty();
  const Array<Vector3>& points = m_pParent->GetPoints();
  out.reserve(m_aIndices.size());
  bool valid = true;
  for (unsigned int index : m_aIndices) {
    if (index < unsigned(points.size())) out.push_back(points[int(index)]);
    else valid = false;
  }
  return valid;
}

Vector3 Zone::GetPoint(int i) const {
  const int n = m_aIndices.size();
  if (n == 0 || m_pParent == nullptr) return Vector3(0.0f);
  const int wrapped = ((i % n) + n) % n;
  return m_pParent->GetPoint(int(m_aIndices[wrapped]));
}

void Zone::GetPoints(Array<Vector3>* out) const {
  if (out == nullptr) return;
  for (int i = 0; i < m_aIndices.size(); ++i) out->push_back(GetPoint(i));
}

Vector3 Zone::GetCenter() const {
  const int n = m_aIndices.size();
  if (n == 0) return Vector3(0.0f);
  Vector3 sum(0.0f);
  for (int i = 0; i < n; ++i) sum += GetPoint(i);
  return sum * (1.0f / float(n));
}

bool Zone::RefreshBoundingBox() {
  if (!m_bDirty) return false;
  ForceRefreshBoundingBox();
  return true;
}

void Zone::ForceRefreshBoundingBox() {
  Array<Vector3> points;
  const bool valid = GatherPoints(points);
  m_oBoundingBox = FlatBox(points);
  m_bDirty = false;
  m_bMalformed = !valid;
  const int n = points.size();
  for (int i = 0; i < n && !m_bMalformed; ++i) {
    const Vector3& a0 = points[i];
    const Vector3& a1 = points[(i + 1) % n];
    // Edges sharing a point never count.
    for (int j = i + 2; j < n && !m_bMalformed; ++j) {
      if (i == 0 && j == n - 1) continue;
      const Vector3& b0 = points[j];
      const Vector3& b1 = points[(j + 1) % n];
      if (LinesCross(a0, a1, FlatLength(a0, a1), b0, b1, FlatLength(b0, b1), nullptr)) m_bMalformed = true;
    }
  }
}

bool Zone::Contains(const Vector3& position, float margin) {
  if (m_bMalformed) return false;
  Array<Vector3> points;
  Math::AxisBox box;
  if (margin > 0.0f) {
    GetPointsInflate(&points, margin);
    if (m_bMalformed) return false;
    box = FlatBox(points);
  } else {
    GatherPoints(points);
    box = m_oBoundingBox;
  }
  if (!(position.x >= box.min.x && position.x <= box.max.x && position.y >= box.min.y && position.y <= box.max.y))
    return false;

  const Vector3 s0(box.min.x - c_fContainsLead, position.y, 0.0f);
  const Vector3 s1(position.x, position.y, 0.0f);
  const float length = FlatLength(s0, s1);
  const int n = points.size();
  int crossings = 0;
  for (int i = 0; i < n; ++i) {
    const Vector3& e0 = points[i];
    const Vector3& e1 = points[(i + 1) % n];
    if (LinesCross(s0, s1, length, e0, e1, FlatLength(e0, e1), nullptr)) ++crossings;
  }
  return (crossings & 1) != 0;
}

void Zone::GetPointsInflate(Array<Vector3>* out, float distance) {
  if (out == nullptr || distance == 0.0f || !std::isfinite(distance) || m_bMalformed || m_aIndices.size() < 3) return;
  ForceRefreshBoundingBox();
  if (m_bMalformed) return;

  // Repeated points would make edges without a direction.
  Array<Vector3> p;
  GatherPoints(p);
  for (int i = p.size() - 1; i >= 0 && p.size() > 1; --i) {
    const Vector3& next = p[(i + 1) % p.size()];
    if (Flat(p[i] - next).LengthSquared() == 0.0f) p.RemoveAt(i);
  }
  const int n = p.size();
  if (n < 3) return;

  Array<Vector3> normals;
  normals.reserve(n);
  for (int k = 0; k < n; ++k) {
    Vector3 normal;
    UnitFlat(QuarterTurn(p[(k + 1) % n] - p[k]), normal);
    normals.push_back(normal);
  }
  // Normals that point inside are turned round, all of them.
  const Vector3 probe = (p[0] + p[1]) * 0.5f + normals[0] * 0.01f;
  const float side = Contains(probe, 0.0f) ? -distance : distance;
  Array<Vector3> offsets;
  offsets.reserve(n);
  for (const Vector3& normal : normals) offsets.push_back(normal * side);

  // One corner per vertex: where the offset lines of its two edges meet.
  Array<Vector3> outline;
  outline.reserve(2 * n);
  for (int k = 0; k < n; ++k) {
    const int before = (k + n - 1) % n;
    const Vector3 a0 = p[before] + offsets[before], a1 = p[k] + offsets[before];
    const Vector3 b0 = p[k] + offsets[k], b1 = p[(k + 1) % n] + offsets[k];
    outline.push_back(ClosestOnLine(a0, a1, b0, b1, Vector3(b0.x, b0.y, p[k].z)));
  }

  // Sharp corners are cut square at the distance from their vertex.
  const float reach = std::fabs(distance);
  int cursor = 0;
  for (int k = 0; k < n && cursor < outline.size(); ++k) {
    const Vector3 corner = outline[cursor];
    const Vector3& vertex = p[k];
    const int size = outline.size();
    const Vector3 previous = outline[(cursor + size - 1) % size];
    const Vector3 next = outline[(cursor + 1) % size];
    Vector3 toCorner, toPrevious;
    if (Flat(corner - vertex).LengthSquared() > c_fBevelDistanceFactor2 * distance * distance &&
        UnitFlat(corner - vertex, toCorner) && UnitFlat(previous - corner, toPrevious) &&
        std::acos(std::clamp(toPrevious.Dot(toCorner), -1.0f, 1.0f)) >= c_fBevelAngle) {
      const Vector3 cut0 = vertex + toCorner * reach;
      const Vector3 cut1 = cut0 + QuarterTurn(toCorner);
      Vector3 first = ClosestOnLine(cut0, cut1, previous, corner, corner);
      Vector3 second = ClosestOnLine(cut0, cut1, corner, next, corner);
      first.z = second.z = vertex.z;
      outline[cursor] = first;
      outline.insert(outline.begin() + cursor + 1, second);
      cursor += 2;
    } else {
      cursor += 1;
    }
  }

  RemoveLoops(outline);
  out->Append(outline);
}

// ---- ZoneList --------------------------------------------------------------------------------

ZoneList::ZoneList() = default;

ZoneList::~ZoneList() {
  for (Zone* zone : m_aZones) delete zone;
}

int ZoneList::AddPoint(const Vector3& point) {
  m_aPoints.push_back(point);
  return m_aPoints.size() - 1;
}

void ZoneList::InsertPoint(const Vector3& point, int index) {
  if (index < 0 || index > m_aPoints.size()) {
    QV_LOG_ERROR(Core::LOG_COMMON, "ZoneList::InsertPoint", "Cannot insert a point at %d of %d", index,
                 m_aPoints.size());
    return;
  }
  m_aPoints.insert(m_aPoints.begin() + index, point);
  for (Zone* zone : m_aZones) zone->IncrementIndices(unsigned(index));
}

void ZoneList::MovePoint(unsigned int index, const Vector3& point) {
  if (index >= unsigned(m_aPoints.size())) {
    QV_LOG_ERROR(Core::LOG_COMMON, "ZoneList::MovePoint", "No point %u of %d", index, m_aPoints.size());
    return;
  }
  m_aPoints[int(index)] = point;
}

void ZoneList::RemovePoint(unsigned int index) {
  if (index >= unsigned(m_aPoints.size())) {
    QV_LOG_ERROR(Core::LOG_COMMON, "ZoneList::RemovePoint", "No point %u of %d", index, m_aPoints.size());
    return;
  }
  m_aPoints.RemoveAt(int(index));
  for (Zone* zone : m_aZones) zone->DecrementIndices(index);
}

const Vector3& ZoneList::GetPoint(int index) const {
  static const Vector3 s_oOrigin(0.0f);
  return index >= 0 && index < m_aPoints.size() ? m_aPoints[index] : s_oOrigin;
}

void ZoneList::AddZone(Zone* zone) {
  if (zone != nullptr) m_aZones.push_back(zone);
}

bool ZoneList::DeleteZone(Zone* zone) {
  const int at = m_aZones.Find(zone);
  if (at < 0) return false;
  m_aZones.RemoveAt(at);
  delete zone;
  return true;
}

Zone* ZoneList::GetZone(uint64_t uid) const {
  for (Zone* zone : m_aZones)
    if (zone->GetUID() == uid) return zone;
  return nullptr;
}

void ZoneList::GetZonesByName(Array<Zone*>* out, const String& name) const {
  if (out == nullptr) return;
  for (Zone* zone : m_aZones)
    if (zone->GetName() == name) out->push_back(zone);
}

void ZoneList::GetZonesReferencingPoints(Array<Zone*>* out, const Array<unsigned int>& indices) const {
  if (out == nullptr) return;
  for (Zone* zone : m_aZones) {
    if (out->Contains(zone)) continue;
    for (unsigned int index : zone->GetIndexBuffer()) {
      if (indices.Contains(index)) {
        out->push_back(zone);
        break;
      }
    }
  }
}

uint32_t ZoneList::GetNewIdentifier() {
  for (;;) {
    const uint32_t candidate = uint32_t(m_oRandom.Next() >> 16);
    bool taken = false;
    for (const Zone* zone : m_aZones) {
      if (zone->GetIdentifier() == candidate) {
        taken = true;
        break;
      }
    }
    if (!taken) return candidate;
  }
}

uint64_t ZoneList::GetNewUID(uint32_t actorUID) { return uint64_t(actorUID) << 32 | GetNewIdentifier(); }

void ZoneList::RefreshZones() {
  for (Zone* zone : m_aZones) zone->RefreshBoundingBox();
}

}  // namespace Arvenne::Game
