#include "engine/game/zone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "tests/support/log_capture.h"

namespace Arvenne::Game {
namespace {

using Math::Vector3;

// A list holding one zone made of the given ground points (z as given).
struct OneZone {
  explicit OneZone(std::vector<Vector3> points) {
    list = Core::StrongPtr<ZoneList>(new ZoneList());
    zone = new Zone(list.Get());
    list->AddZone(zone);
    for (const Vector3& p : points) zone->AddPoint(p);
    list->RefreshZones();
  }
  Core::StrongPtr<ZoneList> list;
  Zone* zone;
};

std::vector<Vector3> Square(float z = 0.0f) { return {{0, 0, z}, {10, 0, z}, {10, 10, z}, {0, 10, z}}; }

bool Finite(const Array<Vector3>& points) {
  for (const Vector3& p : points)
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
  return true;
}

TEST(Zone, ContainsInTheGroundPlane) {
  struct Case {
    const char* pName;
    std::vector<Vector3> aPoints;
    Vector3 oPosition;
    float fMargin;
    bool bInside;
  };
  const std::vector<Vector3> figureEight = {{0, 0, 0}, {10, 10, 0}, {10, 0, 0}, {0, 10, 0}};
  const std::vector<Case> cases = {
      {"square, inside", Square(), {5, 5, 0}, 0.0f, true},
      {"square, height ignored", Square(), {5, 5, 100}, 0.0f, true},
      {"square, outside", Square(), {15, 5, 0}, 0.0f, false},
      {"square on a hill", Square(250.0f), {5, 5, 0}, 0.0f, true},
      {"square, on the box edge", Square(), {10, 5, 0}, 0.0f, false},
      {"square, margin reaches", Square(), {10.5f, 5, 0}, 1.0f, true},
      {"square, beyond the margin", Square(), {11.5f, 5, 0}, 1.0f, false},
      {"figure eight, centre", figureEight, {5, 5, 0}, 0.0f, false},
      {"figure eight, lobe", figureEight, {5, 2, 0}, 0.0f, false},
      {"figure eight, margin", figureEight, {5, 2, 0}, 1.0f, false},
      {"repeated and collinear points", {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}},
       {5, 5, 0}, 0.0f, true},
      {"repeated and collinear points, margin",
       {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}},
       {5, -0.5f, 0},
       1.0f,
       true},
      {"two points", {{0, 0, 0}, {10, 10, 0}}, {5, 5, 0}, 1.0f, false},
      {"no point", {}, {0, 0, 0}, 0.0f, false},
  };
  for (const Case& c : cases) {
    OneZone z(c.aPoints);
    EXPECT_EQ(z.zone->Contains(c.oPosition, c.fMargin), c.bInside) << c.pName;
  }
  EXPECT_TRUE(OneZone(figureEight).zone->IsMalformed());
  EXPECT_FALSE(OneZone(Square()).zone->IsMalformed());
}

TEST(Zone, BoundingBoxIsFlatAndUnboundedInHeight) {
  OneZone z(Square(7.0f));
  const Math::AxisBox& box = z.zone->GetBoundingBox();
  EXPECT_EQ(box.min.x, 0.0f);
  EXPECT_EQ(box.max.y, 10.0f);
  EXPECT_EQ(box.min.z, -3.4028235e38f);
  EXPECT_EQ(box.max.z, 3.4028235e38f);
  EXPECT_FALSE(z.zone->IsDirty());
  EXPECT_FALSE(z.zone->RefreshBoundingBox());
  z.zone->MovePoint(2, Vector3(20, 20, 0));
  EXPECT_TRUE(z.zone->IsDirty());
  EXPECT_TRUE(z.zone->RefreshBoundingBox());
  EXPECT_EQ(z.zone->GetBoundingBox().max.x, 20.0f);
}

TEST(Zone, InflatedOutlines) {
  // A square of side 10 by 1: four corners √2 from the square's corners.
  {
    OneZone z(Square());
    Array<Vector3> out;
    z.zone->GetPointsInflate(&out, 1.0f);
    ASSERT_EQ(out.size(), 4);
    const Vector3 expected[] = {{-1, -1, 0}, {11, -1, 0}, {11, 11, 0}, {-1, 11, 0}};
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(out[i].x, expected[i].x, 1e-4f) << i;
      EXPECT_NEAR(out[i].y, expected[i].y, 1e-4f) << i;
    }
    // The same square wound the other way inflates outwards too.
    OneZone reversed({{0, 10, 0}, {10, 10, 0}, {10, 0, 0}, {0, 0, 0}});
    Array<Vector3> outline;
    reversed.zone->GetPointsInflate(&outline, 1.0f);
    ASSERT_EQ(outline.size(), 4);
    EXPECT_NEAR(outline[0].x, -1.0f, 1e-4f);
    EXPECT_NEAR(outline[0].y, 11.0f, 1e-4f);
  }
  // A narrow triangle: its sharp corner is bevelled into two points.
  {
    OneZone z({{0, 0, 0}, {10, 0, 0}, {0, 1, 0}});
    Array<Vector3> out;
    z.zone->GetPointsInflate(&out, 1.0f);
    EXPECT_EQ(out.size(), 4);
    EXPECT_TRUE(Finite(out));
    for (const Vector3& p : out) EXPECT_LT(p.x, 12.5f);
  }
  // Nothing for a distance of 0, two points, or a malformed zone; the
  // output keeps what it held.
  for (const std::vector<Vector3>& points :
       {Square(), std::vector<Vector3>{{0, 0, 0}, {10, 0, 0}},
        std::vector<Vector3>{{0, 0, 0}, {10, 10, 0}, {10, 0, 0}, {0, 10, 0}}}) {
    OneZone z(points);
    Array<Vector3> out;
    out.push_back(Vector3(1, 2, 3));
    z.zone->GetPointsInflate(&out, points.size() == 4 && !z.zone->IsMalformed() ? 0.0f : 1.0f);
    EXPECT_EQ(out.size(), 1);
  }
  OneZone(Square()).zone->GetPointsInflate(nullptr, 1.0f);
  // Repeated and collinear points give finite outlines.
  {
    OneZone z({{0, 0, 0}, {0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 10, 0}, {10, 10, 0}, {0, 10, 0}});
    Array<Vector3> out;
    z.zone->GetPointsInflate(&out, 2.0f);
    EXPECT_EQ(out.size(), 5);
    EXPECT_TRUE(Finite(out));
  }
  // A slot narrower than twice the distance closes up: its offset edges
  // cross, the loop they make is cut off and the outline stays simple.
  {
    OneZone z({{0, 0, 0}, {10, 0, 0}, {10, 1, 0}, {1, 1.3f, 0}, {1, 1.7f, 0}, {8, 2, 0}, {8, 3, 0}, {0, 3, 0}});
    ASSERT_FALSE(z.zone->IsMalformed());
    Array<Vector3> out;
    z.zone->GetPointsInflate(&out, 1.0f);
    EXPECT_TRUE(Finite(out));
    EXPECT_LT(out.size(), 8);
    Core::StrongPtr<ZoneList> check(new ZoneList());
    Zone* outline = new Zone(check.Get());
    check->AddZone(outline);
    for (const Vector3& p : out) outline->AddPoint(p);
    check->RefreshZones();
    EXPECT_FALSE(outline->IsMalformed());
  }
}

TEST(ZoneList, PointsIndicesAndLookUps) {
  Core::StrongPtr<ZoneList> list(new ZoneList());
  EXPECT_TRUE(list->IsInEditor());
  for (int i = 0; i < 9; ++i) EXPECT_EQ(list->AddPoint(Vector3(float(i), 0, 0)), i);
  Zone* a = new Zone(list.Get());
  Zone* b = new Zone(list.Get());
  list->AddZone(a);
  list->AddZone(b);
  for (unsigned index : {2u, 7u, 0u}) a->AddIndex(index);
  for (unsigned index : {7u, 3u}) b->AddIndex(index);
  a->SetName("road");
  b->SetName("road");
  a->SetUID(uint64_t(5) << 32 | 1);

  // Removing point 3 lowers 7 to 6 and leaves 2 (and 0) alone; the index
  // that named point 3 now names point 2.
  list->RemovePoint(3);
  EXPECT_EQ(a->GetIndexBuffer(), (Array<unsigned>{2, 6, 0}));
  EXPECT_EQ(b->GetIndexBuffer(), (Array<unsigned>{6, 2}));
  // Removing point 0 keeps index 0 at 0.
  list->RemovePoint(0);
  EXPECT_EQ(a->GetIndexBuffer(), (Array<unsigned>{1, 5, 0}));
  list->InsertPoint(Vector3(100, 0, 0), 1);
  EXPECT_EQ(a->GetIndexBuffer(), (Array<unsigned>{2, 6, 0}));
  a->DecrementIndices(0);
  EXPECT_EQ(a->GetIndexBuffer(), (Array<unsigned>{1, 5, 0}));

  EXPECT_EQ(list->GetZone(uint64_t(5) << 32 | 1), a);
  EXPECT_EQ(list->GetZone(1), nullptr);
  EXPECT_EQ(a->GetOwnerID(), 5u);
  EXPECT_EQ(a->GetIdentifier(), 1u);
  Array<Zone*> found;
  list->GetZonesByName(&found, "road");
  list->GetZonesByName(&found, "Road");
  list->GetZonesByName(nullptr, "road");
  EXPECT_EQ(found, (Array<Zone*>{a, b}));
  found.clear();
  list->GetZonesReferencingPoints(&found, Array<unsigned>{5, 6});
  EXPECT_EQ(found, (Array<Zone*>{a, b}));
  found.clear();
  list->GetZonesReferencingPoints(&found, Array<unsigned>{0});
  EXPECT_EQ(found, (Array<Zone*>{a}));

  // Out of range requests are refused and logged.
  LogCapture log;
  list->RemovePoint(1000);
  list->MovePoint(1000, Vector3(0.0f));
  list->InsertPoint(Vector3(0.0f), -1);
  a->RemovePoint(3);
  a->MovePoint(3, Vector3(0.0f));
  a->InsertPoint(Vector3(0.0f), 4);
  EXPECT_EQ(log.Errors().size(), 6u);
  EXPECT_EQ(list->GetPoint(1000).x, 0.0f);
}

TEST(Zone, EditingThroughTheZone) {
  Core::StrongPtr<ZoneList> list(new ZoneList());
  Zone* zone = new Zone(list.Get());
  list->AddZone(zone);
  EXPECT_EQ(zone->GetPoint(0).x, 0.0f);
  EXPECT_EQ(zone->GetCenter().x, 0.0f);
  EXPECT_EQ(zone->GetCenter().y, 0.0f);
  zone->AddPoint(Vector3(0, 0, 0));
  zone->AddPoint(Vector3(10, 0, 0));
  zone->InsertPoint(Vector3(10, 10, 0), 1);
  EXPECT_EQ(zone->GetIndexBuffer(), (Array<unsigned>{0, 2, 1}));
  EXPECT_EQ(zone->GetPoint(1).y, 10.0f);
  EXPECT_EQ(zone->GetPoint(4).y, 10.0f);
  EXPECT_EQ(zone->GetPoint(-1).x, 10.0f);
  Array<Vector3> points;
  zone->GetPoints(&points);
  EXPECT_EQ(points.size(), 3);
  zone->GetPoints(nullptr);
  EXPECT_NEAR(zone->GetCenter().x, 20.0f / 3.0f, 1e-5f);
  zone->RemovePoint(0);
  EXPECT_EQ(list->GetPoints().size(), 2);
  EXPECT_EQ(zone->GetIndexBuffer(), (Array<unsigned>{1, 0}));
  EXPECT_TRUE(zone->IsDirty());

  // A zone naming a point its list lacks is malformed, never read outside.
  zone->AddIndex(40);
  zone->ForceRefreshBoundingBox();
  EXPECT_TRUE(zone->IsMalformed());
  EXPECT_FALSE(zone->Contains(Vector3(0.0f), 0.0f));

  Zone plain;
  EXPECT_EQ(plain.GetUID(), 0u);
  EXPECT_EQ(plain.GetColor(), Core::Color32(255, 255, 255, 255));
  EXPECT_EQ(plain.GetFlags().GetValue(), 0u);
  EXPECT_EQ(plain.GetParent(), nullptr);
  plain.SetIsOnStack();
}

TEST(ZoneList, NewIdentifiersAreSeededAndFree) {
  Core::StrongPtr<ZoneList> first(new ZoneList()), second(new ZoneList());
  const uint32_t a = first->GetNewIdentifier();
  EXPECT_EQ(second->GetNewIdentifier(), a);
  Zone* zone = new Zone(second.Get());
  second->AddZone(zone);
  zone->SetUID(first->GetNewIdentifier());
  // The second list's next draw is the one its zone has: it draws again.
  EXPECT_NE(second->GetNewIdentifier(), zone->GetIdentifier());
  const uint64_t uid = first->GetNewUID(5);
  EXPECT_EQ(uid >> 32, 5u);
}

}  // namespace
}  // namespace Arvenne::Game
