// Zones: closed polygons on the ground, read with a level chunk, that game
// code asks "is this position inside?" (optionally with a margin), inflates
// into outlines, finds by name or identifier and draws as debug walls.
//
// A ZoneList holds the points that any number of its zones share; a Zone is
// a list of indices into them, closing from the last point back to the
// first. Zones are tested in the ground plane: heights are kept but never
// decide whether a position is inside. A zone whose outline crosses itself is
// malformed and contains nothing.
//
// A zone's 64-bit UID keeps its identifier in the low half and the UID of
// the actor that owns it in the high half.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/bitfield.h"
#include "engine/core/color32.h"
#include "engine/core/intrusive.h"
#include "engine/core/random.h"
#include "engine/core/string.h"
#include "engine/math/geometry.h"
#include "engine/math/vector.h"

namespace Arvenne::Game {

class ZoneList;

class Zone : public Core::Intrusive {
 public:
  Zone();
  explicit Zone(ZoneList* parent);

  uint64_t GetUID() const { return m_uiUID; }
  void SetUID(uint64_t uid) { m_uiUID = uid; }
  uint32_t GetIdentifier() const { return uint32_t(m_uiUID); }
  uint32_t GetOwnerID() const { return uint32_t(m_uiUID >> 32); }
  const String& GetName() const { return m_sName; }
  void SetName(const String& name) { m_sName = name; }
  const Array<unsigned int>& GetIndexBuffer() const { return m_aIndices; }
  Core::Color32 GetColor() const { return m_oColor; }
  void SetColor(Core::Color32 color) { m_oColor = color; }
  const Core::Bitfield& GetFlags() const { return m_oFlags; }
  Core::Bitfield& GetFlags() { return m_oFlags; }
  ZoneList* GetParent() const { return m_pParent; }
  const Math::AxisBox& GetBoundingBox() const { return m_oBoundingBox; }
  bool IsMalformed() const { return m_bMalformed; }
  bool IsEditorOnly() const { return m_bEditorOnly; }
  void SetEditorOnly(bool editorOnly) { m_bEditorOnly = editorOnly; }
  bool IsDirty() const { return m_bDirty; }

  // ---- Editing: every operation marks the zone dirty. Positions out of
  // range are refused with an error.
  // Appends the point to the parent's points and its index to the zone.
  void AddPoint(const Math::Vector3& point);
  // The same, with the index inserted at `position` (at most the count).
  void InsertPoint(const Math::Vector3& point, unsigned int position);
  // Moves the parent's point that entry `position` refers to.
  void MovePoint(unsigned int position, const Math::Vector3& point);
  // Removes entry `position`, then the point it referred to from the parent.
  void RemovePoint(unsigned int position);
  // Indices at or above the bound move up or down by one; index 0 never
  // goes below 0.
  void IncrementIndices(unsigned int bound);
  void DecrementIndices(unsigned int bound);
  // Index entries are appended as they are read from a level file.
  void AddIndex(unsigned int index);

  // ---- Geometry
  // The point of entry i modulo the number of entries; (0,0,0) for a zone
  // without points.
  Math::Vector3 GetPoint(int i) const;
  void GetPoints(Array<Math::Vector3>* out) const;
  // The mean of the points; (0,0,0) for a zone without points.
  Math::Vector3 GetCenter() const;
  // Recomputes the bounding box and the malformed mark when dirty; true
  // when it did.
  bool RefreshBoundingBox();
  // The box of the points in x and y (z unbounded) and whether the outline
  // crosses itself (also when an entry names no point of the parent).
  void ForceRefreshBoundingBox();
  // Whether the position lies inside, in the ground plane. With a margin
  // above 0, inside the outline inflated by it. The stored box is used as it
  // is when the margin is 0 or less.
  bool Contains(const Math::Vector3& position, float margin);
  // Appends the outline moved outwards by `distance`: one corner per vertex,
  // sharp corners bevelled into two, loops cut off. Nothing for a malformed
  // zone, a zone of fewer than three points or a distance of 0.
  void GetPointsInflate(Array<Math::Vector3>* out, float distance);

 protected:
  // Takes UID, colour and parent; the rest starts as a new zone.
  Zone(const Zone& other);

 private:
  // The points of the entries; false when an entry names no point.
  bool GatherPoints(Array<Math::Vector3>& out) const;

  uint64_t m_uiUID = 0;
  String m_sName;
  Array<unsigned int> m_aIndices;
  Core::Color32 m_oColor{255, 255, 255, 255};
  Core::Bitfield m_oFlags;
  ZoneList* m_pParent = nullptr;
  Math::AxisBox m_oBoundingBox{Math::Vector3(0.0f), Math::Vector3(0.0f)};
  bool m_bMalformed = false;
  bool m_bEditorOnly = false;
  bool m_bDirty = true;
};

class ZoneList : public Core::Intrusive {
 public:
  ZoneList();
  ~ZoneList() override;
  ZoneList(const ZoneList&) = delete;
  ZoneList& operator=(const ZoneList&) = delete;

  // ---- Points: positions out of range are refused with an error.
  int AddPoint(const Math::Vector3& point);
  // Indices at or above `index` in every zone move up by one.
  void InsertPoint(const Math::Vector3& point, int index);
  void MovePoint(unsigned int index, const Math::Vector3& point);
  // Indices at or above `index` in every zone move down by one (an index
  // naming the removed point then names the one before it).
  void RemovePoint(unsigned int index);
  // (0,0,0) for an index out of range.
  const Math::Vector3& GetPoint(int index) const;
  const Array<Math::Vector3>& GetPoints() const { return m_aPoints; }

  // ---- Zones, owned by the list.
  const Array<Zone*>& GetZones() const { return m_aZones; }
  void AddZone(Zone* zone);
  // Removes and destroys the zone; false when it is not in the list.
  bool DeleteZone(Zone* zone);
  Zone* GetZone(uint64_t uid) const;
  void GetZonesByName(Array<Zone*>* out, const String& name) const;
  void GetZonesReferencingPoints(Array<Zone*>* out, const Array<unsigned int>& indices) const;
  // A 32-bit identifier no zone of the list has, drawn from the list's own
  // seeded generator, so a list made from the same data draws the same ones.
  uint32_t GetNewIdentifier();
  // A new identifier with the owning actor's UID in the high half.
  uint64_t GetNewUID(uint32_t actorUID);
  void RefreshZones();

  bool IsInEditor() const { return m_bInEditor; }
  void SetInEditor(bool inEditor) { m_bInEditor = inEditor; }

 private:
  Array<Math::Vector3> m_aPoints;
  Array<Zone*> m_aZones;
  Core::Random m_oRandom;
  bool m_bInEditor = true;
};

}  // namespace Arvenne::Game
