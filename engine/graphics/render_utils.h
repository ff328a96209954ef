// The immediate debug drawing of a frame: text lines, text on screen and in
// the world, 3-D shapes (lines, spheres, boxes, capsules, cylinders, circles,
// cones, axes) and vertex batches, as the engine's scripts, components and
// tools queue them. The renderer draws them and installs its instance with
// SetRenderUtils; until one is installed GetRenderUtils is null and nothing
// is drawn, so every caller asks first.
//
// The fronts are not virtual: each turns its arguments into one record
// (a text, or a DebugPrimitive) and hands it to the protected sink of the
// instance. A renderer tessellates the records; the recorder of
// render_utils_recorder.h keeps them for tests and headless runs.
//
// The formatting fronts format into a bounded buffer on the caller's side;
// texts that come from scripts are passed as data ("%s"), never as formats.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/color.h"
#include "engine/core/color32.h"
#include "engine/core/string.h"
#include "engine/math/geometry.h"
#include "engine/math/matrix.h"
#include "engine/math/vector.h"

namespace Arvenne::Graphics {

class Texture2D;

// The primitive kinds of a vertex batch.
enum PrimitiveCommandType : int {
  PCT_POINT_LIST = 0,
  PCT_LINE_LIST = 1,
  PCT_LINE_STRIP = 2,
  PCT_TRIANGLE_LIST = 3,
  PCT_TRIANGLE_STRIP = 4,
};

// One queued debug shape. Which fields carry meaning depends on the kind;
// m_bDepthTest is the first flag every shape call takes (drawn with depth
// test), m_bFlag the second where a call has one (fill boxes: draw even when
// culled; batches: blending).
struct DebugPrimitive {
  enum Kind : int {
    LINE_3D,          // m_avPoint[0] → m_avPoint[1]
    LINE_2D,          // clip coordinates in m_avPoint[0].xy → m_avPoint[1].xy
    COLOR_QUAD,       // clip-space rectangle, minimum m_avPoint[0].xy, maximum m_avPoint[1].xy
    WIRE_SPHERE,      // centre m_avPoint[0], m_fRadius
    FILL_SPHERE,
    FILL_HALF_SPHERE, // centre m_avPoint[0], direction m_avPoint[1], m_fRadius
    WIRE_BOX,         // m_xBox (oriented)
    FILL_BOX,
    WIRE_AXIS_BOX,    // m_xBox built from an axis box
    WIRE_CAPSULE,     // ends m_avPoint[0], m_avPoint[1], m_fRadius
    FILL_CAPSULE,
    FILL_CYLINDER,    // ends m_avPoint[0], m_avPoint[1], m_fRadius
    WIRE_CIRCLE,      // centre m_avPoint[0], axis m_avPoint[1], m_fRadius
    FILL_DISC,        // centre m_avPoint[0], axis m_avPoint[1], m_fRadius
    WIRE_CONE,        // apex m_avPoint[0], axis m_avPoint[1], opening m_fAngle, length m_fLength
    FILL_CONE,
    WIRE_AXIS,        // m_xMatrix, length m_fLength
    WIRE_FRUSTUM,     // the frustum the inverse matrix m_xMatrix44 maps the clip cube to
    BATCH,            // m_iType, m_aVertices, m_aIndices, m_iId
  };

  struct Vertex {
    Math::Vector3 m_vPosition;
    Core::Color32 m_xColor;
  };

  Kind m_eKind = LINE_3D;
  Core::Color32 m_xColor;
  bool m_bDepthTest = true;
  bool m_bFlag = false;
  Math::Vector3 m_avPoint[2] = {Math::Vector3(0.0f), Math::Vector3(0.0f)};
  float m_fRadius = 0.0f;
  float m_fAngle = 0.0f;
  float m_fLength = 0.0f;
  Math::OrientedBox m_xBox{};
  Math::Matrix34 m_xMatrix = Math::Matrix34(0.0f, 0.0f, 0.0f);
  Math::Matrix44 m_xMatrix44 = Math::M_MATRIX_IDENTITY;
  int m_iType = 0;
  int m_iId = -1;
  const Texture2D* m_pTexture = nullptr;
  Array<Vertex> m_aVertices;
  Array<uint32_t> m_aIndices;
};

// The shape half of the debug drawing.
class RenderUtilsInterface {
 public:
  virtual ~RenderUtilsInterface() = default;

  // Lines in the world; the two-argument forms are depth tested.
  void Add3DLine(const Math::Vector3& from, const Math::Vector3& to, Core::Color32 color, bool depthTest = true);
  // Lines and quads in clip coordinates (−1 to 1, y up), drawn over the frame.
  void Add2DLine(float x0, float y0, float x1, float y1, Core::Color32 color);
  void Add2DLine(const Math::Vector2& from, const Math::Vector2& to, Core::Color32 color) {
    Add2DLine(from.x, from.y, to.x, to.y, color);
  }
  void AddColorQuad(const Math::Vector2& minimum, const Math::Vector2& maximum, Core::Color32 color);
  void AddColorQuad(float x, float y, float width, float height, Core::Color32 color) {
    AddColorQuad(Math::Vector2(x, y), Math::Vector2(x + width, y + height), color);
  }

  bool AddWireSphere(const Math::Sphere& sphere, Core::Color32 color, bool depthTest = true);
  bool AddWireSphere(const Math::Vector3& center, float radius, Core::Color32 color, bool depthTest = true) {
    return AddWireSphere(Math::Sphere(center, radius), color, depthTest);
  }
  bool AddFillSphere(const Math::Sphere& sphere, Core::Color32 color, bool depthTest = true);
  void AddFillHalfSphere(const Math::Vector3& center, const Math::Vector3& direction, float radius,
                         Core::Color32 color, bool depthTest = true);
  // With noCull false a box outside the view is dropped; returns whether it was queued.
  bool AddFillBox(const Math::OrientedBox& box, Core::Color32 color, bool depthTest = true, bool noCull = false);
  bool AddWireOrientedBox(const Math::OrientedBox& box, Core::Color32 color, bool depthTest = true,
                          bool noCull = false);
  bool AddWireAxisBox(const Math::AxisBox& box, Core::Color32 color, bool depthTest = true);
  void AddWireCapsule(const Math::Capsule& capsule, Core::Color32 color, bool depthTest = true);
  void AddFillCapsule(const Math::Capsule& capsule, Core::Color32 color, bool depthTest = true);
  void AddFillCylinder(const Math::Vector3& from, const Math::Vector3& to, float radius, Core::Color32 color,
                       bool depthTest = true);
  void AddWireCircle(const Math::Vector3& center, const Math::Vector3& axis, float radius, Core::Color32 color,
                     bool depthTest = true);
  void AddFillDisc(const Math::Vector3& center, const Math::Vector3& axis, float radius, Core::Color32 color,
                   bool depthTest = true);
  void AddWireCone(const Math::Vector3& apex, const Math::Vector3& axis, float angle, float length,
                   Core::Color32 color, bool depthTest = true);
  void AddFillCone(const Math::Vector3& apex, const Math::Vector3& axis, float angle, float length,
                   Core::Color32 color, bool depthTest = true);
  void AddWireAxis(const Math::Matrix34& matrix, float size, bool depthTest = true);
  void AddWireFrustum(const Math::Matrix44& inverseViewProjection, Core::Color32 color, bool depthTest = true);

  // Vertex batches: Begin opens one (kind, depth test, blending, texture or
  // null, picking id or −1) and returns its number; vertices and indices go
  // to the open batch; End queues it. Calls outside Begin/End are ignored.
  int Begin(PrimitiveCommandType type, bool depthTest, bool blend, const Texture2D* texture, int id);
  void AddVertex(const Math::Vector3& position, Core::Color32 color);
  // Room for `count` vertices (or indices) at the end of the open batch;
  // returns the first one's index, −1 without an open batch.
  int AllocVertex(int count);
  int AllocIndex(int count);
  DebugPrimitive::Vertex* GetVertex(int index);
  void AddIndex(uint32_t index);
  void AddIndex(uint32_t a, uint32_t b, uint32_t c) { AddIndex(a); AddIndex(b); AddIndex(c); }
  void End();
  bool IsBatchOpen() const { return m_bBatchOpen; }

  // Whether a box lies outside the current view. Without a view (headless)
  // nothing is culled.
  virtual bool IsCull(const Math::OrientedBox& box) const;

  // The size factor of editor icons and gizmos.
  float GetBillboardScale() const { return m_fBillboardScale; }
  void SetBillboardScale(float scale) { m_fBillboardScale = scale; }

 protected:
  // What a renderer keeps of each shape; the default drops it.
  virtual void AddPrimitive(DebugPrimitive&& primitive) { (void)primitive; }

 private:
  DebugPrimitive m_xBatch;
  bool m_bBatchOpen = false;
  int m_iBatchCount = 0;
  float m_fBillboardScale = 1.0f;
};

class RenderUtils : public RenderUtilsInterface {
 public:
  // Longest formatted line; longer ones are cut.
  static constexpr int c_iMaxLine = 1024;

  // One line of debug text this frame.
  void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void Printf(const char16_t* text) { AddLine(WString(text ? text : u"")); }
  // One line in a colour.
  void PrintfColor(Core::Color32 color, const char* format, ...) __attribute__((format(printf, 3, 4)));
  // A line kept on screen for `seconds`.
  void PrintfTimed(float seconds, Core::Color32 color, const char* format, ...)
      __attribute__((format(printf, 4, 5)));
  // A line at a screen position (fractions of the screen), colour and size.
  void Printf2D(float x, float y, const Color& color, float size, const char* format, ...)
      __attribute__((format(printf, 6, 7)));
  void Printf2D(float x, float y, const Color& color, float size, const char16_t* text) {
    AddLine2D(x, y, color, size, WString(text ? text : u""));
  }
  // The same at size 1.
  void Printf2D(float x, float y, const Color& color, const char* format, ...) __attribute__((format(printf, 5, 6)));
  // A line at a pixel position.
  void Printf2D(int x, int y, const Color& color, const char* format, ...) __attribute__((format(printf, 5, 6)));
  void Printf2D(int x, int y, const Color& color, float size, const char16_t* text) {
    AddLinePixel(x, y, color, size, WString(text ? text : u""));
  }
  // A text at a world position.
  void Printf3D(const Math::Vector3& position, const Color& color, float size, const char* format, ...)
      __attribute__((format(printf, 5, 6)));

 protected:
  // What a renderer keeps of each text front.
  virtual void AddLine(const WString& text) = 0;
  virtual void AddTimedLine(float seconds, Core::Color32 color, const WString& text) = 0;
  virtual void AddLine2D(float x, float y, const Color& color, float size, const WString& text) = 0;
  virtual void AddColorLine(Core::Color32 color, const WString& text) {
    (void)color;
    AddLine(text);
  }
  virtual void AddLinePixel(int x, int y, const Color& color, float size, const WString& text) {
    (void)x, (void)y, (void)color, (void)size, (void)text;
  }
  virtual void AddLine3D(const Math::Vector3& position, const Color& color, float size, const WString& text) {
    (void)position, (void)color, (void)size, (void)text;
  }

  static WString Format(const char* format, va_list arguments);
};

// The frame's debug drawing, null without a renderer.
RenderUtils* GetRenderUtils();
void SetRenderUtils(RenderUtils* utils);

// A Color32 as the float colour the text fronts take.
inline Color ToColor(Core::Color32 color) {
  return Color(color.m_uiRed / 255.0f, color.m_uiGreen / 255.0f, color.m_uiBlue / 255.0f, color.m_uiAlpha / 255.0f);
}

}  // namespace Arvenne::Graphics
