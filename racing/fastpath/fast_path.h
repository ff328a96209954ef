// Fast paths: a Catmull-Rom spline built on the fly from the child actors of
// one actor. The actor is the path, its children, in child-list order, are
// the control points. Level designers lay paths this way for the driving AI
// and for the multi-path networks; the AI's border generator builds one on an
// actor and reads its points and segment lengths. Nothing is indexed: points
// are addressed by index and the spline answers every other query.
//
// A path is not a component: whoever needs one creates it on an actor that
// must outlive it. It is built once, in its constructor, and again only
// through Build or NeedsRebuild(true).
#pragma once

#include "engine/core/array.h"
#include "engine/core/color32.h"
#include "engine/math/vector.h"

namespace Arvenne::GameServices {
class Actor;
class CatmullSpline;
}  // namespace Arvenne::GameServices

namespace Arvenne::Racing {

class Tz5FastPath {
 public:
  // Builds the path from the owner's children at once.
  explicit Tz5FastPath(GameServices::Actor* owner);
  virtual ~Tz5FastPath();
  Tz5FastPath(const Tz5FastPath&) = delete;
  Tz5FastPath& operator=(const Tz5FastPath&) = delete;

  // The spline from the owner's children. The loop flag comes from the
  // owner's Tz5FastPathComp, else is set by a multi-path section whose only
  // successor is itself, else stays. An owner without children keeps the
  // previous spline.
  void Build();
  // Whether the owner's children no longer match the spline (count, exact
  // positions, corner values); when they do not and `rebuild` is set, builds
  // again.
  bool NeedsRebuild(bool rebuild);
  // The spline in that colour; drawFlag is handed to the debug drawer.
  void Draw(Core::Color32 color, bool drawFlag) const;

  // World position of control point `index`; the origin for an index that
  // names no point (and on a path without spline).
  Math::Vector3 GetCP(int index) const;
  // 0 on a path without spline.
  int GetCPCount() const;
  // The straight distance from point `index` to the next one, the last
  // measuring the closing segment back to point 0; 0 for an index that names
  // no point.
  float GetSegmentLength(int index) const;
  bool IsLoop() const { return m_bLoop; }
  // Null until built.
  GameServices::CatmullSpline* GetSpline() const { return m_pSpline; }
  GameServices::Actor* GetOwner() const { return m_pOwner; }

 protected:
  GameServices::CatmullSpline* m_pSpline = nullptr;
  bool m_bLoop = false;
  GameServices::Actor* m_pOwner;
};

// A fast path that also carries one value per control point, taken from the
// Tz5FastValuePathComp of the children in child order: children without one
// are skipped, so later values move down and the last entries stay 0.
class Tz5FastValuePath : public Tz5FastPath {
 public:
  explicit Tz5FastValuePath(GameServices::Actor* owner);
  ~Tz5FastValuePath() override;

  // One entry per control point; empty on a path without spline.
  const Array<float>& GetValues() const { return m_aValues; }
  // 0 for an index that names no entry.
  float GetValue(int index) const;

 private:
  Array<float> m_aValues;
};

}  // namespace Arvenne::Racing
