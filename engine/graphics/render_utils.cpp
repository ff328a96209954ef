#include "engine/graphics/render_utils.h"

#include <cstdio>
#include <utility>

#include "engine/core/utf.h"

namespace Arvenne::Graphics {

namespace {
RenderUtils* s_pRenderUtils = nullptr;

DebugPrimitive MakePrimitive(DebugPrimitive::Kind kind, Core::Color32 color, bool depthTest) {
  DebugPrimitive primitive;
  primitive.m_eKind = kind;
  primitive.m_xColor = color;
  primitive.m_bDepthTest = depthTest;
  return primitive;
}
}  // namespace

RenderUtils* GetRenderUtils() { return s_pRenderUtils; }
void SetRenderUtils(RenderUtils* utils) { s_pRenderUtils = utils; }

// ---- shapes -------------------------------------------------------------------------------

void RenderUtilsInterface::Add3DLine(const Math::Vector3& from, const Math::Vector3& to, Core::Color32 color,
                                     bool depthTest) {
  DebugPrimitive primitive = MakePrimitive(DebugPrimitive::LINE_3D, color, depthTest);
  primitive.m_avPoint[0] = from;
  primitive.m_avPoint[1] = to;
  AddPrimitive(std::move(primitive));
}

void RenderUtilsInterface::Add2DLine(float x0, float y0, float x1, float y1, Core::Color32 color) {
  DebugPrimitive primitive = MakePrimitive(DebugPrimitive::LINE_2D, color, false);
  primitive.m_avPoint[0] = Math::Vector3(x0, y0, 0.0f);
  primitive.m_avPoint[1] = Math::Vector3(x1, y1, 0.0f);
  AddPrimitive(std::move(primitive));
}

void RenderUtilsInterface::AddColorQuad(const Math::Vector2& minimum, const Math::Vector2& maximum,
                                        Core::Color32 color) {
  DebugPrimitive primitive = MakePrimitive(DebugPrimitive::COLOR_QUAD, color, false);
  primitive.m_avPoint[0] = Math::Vector3(minimum.x, minimum.y, 0.0f);
  primitive.m_avPoint[1] = Math::Vector3(maximum.x, maximum.y, 0.0f);
  AddPrimitive(std::move(primitive));
}

bool RenderUtilsInterface::AddWireSphere(const Math::Sphere& sphere, Core::Color32 color, bool depthTest) {
  Math::OrientedBox bounds;
  bounds.BuildFromSphere(sphere);
  if (IsCull(bounds)) return false;
  DebugPrimitive primitive = MakePrimitive(DebugPrimitive::WIRE_SPHERE, color, depthTest);
  primitive.m_avPoint[0] = sphere.center;
  primitive.m_fRadius = sphere.radius;
  AddPrimitive(std::move(primitive));
  return true;
}

bool RenderUtilsInterface::AddFillSphere(const Math::Sphere& sphere, Core::Color32 color, bool depthTest) {
  Math::OrientedBox bounds;
  bounds.BuildFromSphere(sphere);
  if (IsCull(bounds)) return false;
  DebugPrimitive primitive = MakePrimitive(DebugPrimitive::FILL_SPHERE, color, depthTest);
  primitive.m_avPoint[0] = sphere.center;
  primitive.m_fRadius = sphere.radius;
  AddPrimitive(std::move(primitive));
  return true;
}

void RenderUtilsInterface::AddFillHalfSphere(const Math::Vector3& center, const Math::Vector3& direction,
                                             float radius, Core::Color32 color, bool depthTest) {
  DebugPrimitive primitive = MakePrimitive(DebugPrimitive::FILL_HALF_SPHERE, color, depthTest);
  primitive.m_avPoint[0] = center;
  primitive.m_avPoint[1] = direction;
  primitive.m_fRadius = radius;
  AddPrimitive(std::move(primitive));
}

bool RenderUtilsInterface::AddFillBox(const Math::OrientedBox& box, Core::Color32 color, bool depthTest,
                                      bool noCull) {
  if (!noCull && IsCull(box)) return false;
  DebugPrimitive primitive = MakePrimitive(DebugPrimitive::FILL_BOX, color, depthTest);
  primitive.m_bFlag = noCull;
  primitive.m_xBox = box;
  AddPrimitive(std::move(primitive));
  return true;
}

bool RenderUtilsInterface::AddWireOrientedBox(const Math::OrientedBox& box, Core::Color32 color, bool depthTest,
                                              bool noCull) {
  if (!noCull && IsCull(box)) return false;
  DebugPrimitive primitive = MakePrimitive(DebugPrimitive::WIRE_BOX, color, depthTest);
  primitive.m_bFlag = noCull;
  primitive.m_xBox = box;
  AddPrimitive(std::move(primitive));
  return true;
}

bool RenderUtilsInterface::AddWireAxisBox(const Math::AxisBox& box, Core::Color32 color, bool depthTest) {
  Math::OrientedBox oriented;
  oriented.BuildFromAxisBox(box);
  if (IsCull(oriented)) return false;
  DebugPrimitive primitive = MakePrimitive(DebugPrimitive::WIRE_AXIS_BOX, color, depthTest);
  primitive.m_xBox = oriented;
  AddPrimitive(std::move(primitive));
  return true;
}

void RenderUtilsInterface::AddWireCapsule(const Math::Capsule& capsule, Core::Color32 color, bool depthTest) {
  DebugPrimitive primitive = MakePrimitive(DebugPrimitive::WIRE_CAPSULE, color, depthTest);
  primitive.m_avPoint[0] = capsule.point0;
  primitive.m_avPoint[1] = capsule.point1;
  primitive.m_fRadius = capsule.radius;
  AddPrimitive(std::move(primitive));
}

void RenderUtilsInterface::AddFillCapsule(const Math::Capsule& capsule, Core::Color32 color, bool depthTest) {
  DebugPrimitive primitive = MakePrimitive(DebugPrimitive::FILL_CAPSULE, color, depthTest);
  primitive.m_avPoint[0] = capsule.point0;
  primitive.m_avPoint[1] = capsule.point1;
  primitive.m_fRadius = capsule.radius;
  AddPrimitive(std::move(primitive));
}

void RenderUtilsInterface::AddFillCylinder(const Math::Vector3& from, const Math::Vector3& to, float radius,
                                           Core::Color32 color, bool depthTest) {
  DebugPrimitive primitive = MakePrimitive(DebugPrimitive::FILL_CYLINDER, color, depthTest);
  primitive.m_avPoint[0] = from;
  primitive.m_avPoint[1] = to;
  primitive.m_fRadius = radius;
  AddPrimitive(std::move(primitive));
}

void RenderUtilsInterface::AddWireCircle(const Math::Vector3& center, const Math::Vector3& axis, float radius,
                                         Core::Color32 color, bool depthTest) {
  DebugPrimitive primitive = MakePrimitive(DebugPrimitive::WIRE_CIRCLE, color, depthTest);
  primitive.m_avPoint[0] = center;
  primitive.m_avPoint[1] = axis;
  primitive.m_fRadius = radius;
  AddPrimitive(std::move(primitive));
}

void RenderUtilsInterface::AddFillDisc(const Math::Vector3& center, const Math::Vector3& axis, float radius,
                                       Core::Color32 color, bool depthTest) {
  DebugPrimitive primitive = MakePrimitive(DebugPrimitive::FILL_DISC, color, depthTest);
  primitive.m_avPoint[0] = center;
  primitive.m_avPoint[1] = axis;
  primitive.m_fRadius = radius;
  AddPrimitive(std::move(primitive));
}

void RenderUtilsInterface::AddWireCone(const Math::Vector3& apex, const Math::Vector3& axis, float angle,
                                       float length, Core::Color32 color, bool depthTest) {
  DebugPrimitive primitive = MakePrimitive(DebugPrimitive::WIRE_CONE, color, depthTest);
  primitive.m_avPoint[0] = apex;
  primitive.m_avPoint[1] = axis;
  primitive.m_fAngle = angle;
  primitive.m_fLength = length;
  AddPrimitive(std::move(primitive));
}

void RenderUtilsInterface::AddFillCone(const Math::Vector3& apex, const Math::Vector3& axis, float angle,
                                       float length, Core::Color32 color, bool depthTest) {
  DebugPrimitive primitive = MakePrimitive(DebugPrimitive::FILL_CONE, color, depthTest);
  primitive.m_avPoint[0] = apex;
  primitive.m_avPoint[1] = axis;
  primitive.m_fAngle = angle;
  primitive.m_fLength = length;
  AddPrimitive(std::move(primitive));
}

void RenderUtilsInterface::AddWireAxis(const Math::Matrix34& matrix, float size, bool depthTest) {
  DebugPrimitive primitive = MakePrimitive(DebugPrimitive::WIRE_AXIS, Core::O_WHITE, depthTest);
  primitive.m_xMatrix = matrix;
  primitive.m_fLength = size;
  AddPrimitive(std::move(primitive));
}

void RenderUtilsInterface::AddWireFrustum(const Math::Matrix44& inverseViewProjection, Core::Color32 color,
                                          bool depthTest) {
  DebugPrimitive primitive = MakePrimitive(DebugPrimitive::WIRE_FRUSTUM, color, depthTest);
  primitive.m_xMatrix44 = inverseViewProjection;
  AddPrimitive(std::move(primitive));
}

bool RenderUtilsInterface::IsCull(const Math::OrientedBox& box) const {
  (void)box;
  return false;
}

// ---- vertex batches -----------------------------------------------------------------------

int RenderUtilsInterface::Begin(PrimitiveCommandType type, bool depthTest, bool blend, const Texture2D* texture,
                                int id) {
  // A batch left open is dropped: its vertices belong to nobody.
  m_xBatch = MakePrimitive(DebugPrimitive::BATCH, Core::O_WHITE, depthTest);
  m_xBatch.m_bFlag = blend;
  m_xBatch.m_iType = int(type);
  m_xBatch.m_pTexture = texture;
  m_xBatch.m_iId = id;
  m_bBatchOpen = true;
  return m_iBatchCount++;
}

void RenderUtilsInterface::AddVertex(const Math::Vector3& position, Core::Color32 color) {
  if (!m_bBatchOpen) return;
  m_xBatch.m_aVertices.push_back({position, color});
}

int RenderUtilsInterface::AllocVertex(int count) {
  if (!m_bBatchOpen || count < 0) return -1;
  const int first = m_xBatch.m_aVertices.size();
  for (int i = 0; i < count; ++i) m_xBatch.m_aVertices.push_back({Math::Vector3(0.0f), Core::O_WHITE});
  return first;
}

int RenderUtilsInterface::AllocIndex(int count) {
  if (!m_bBatchOpen || count < 0) return -1;
  const int first = m_xBatch.m_aIndices.size();
  for (int i = 0; i < count; ++i) m_xBatch.m_aIndices.push_back(0);
  return first;
}

DebugPrimitive::Vertex* RenderUtilsInterface::GetVertex(int index) {
  if (!m_bBatchOpen || index < 0 || index >= m_xBatch.m_aVertices.size()) return nullptr;
  return &m_xBatch.m_aVertices[index];
}

void RenderUtilsInterface::AddIndex(uint32_t index) {
  if (!m_bBatchOpen) return;
  m_xBatch.m_aIndices.push_back(index);
}

void RenderUtilsInterface::End() {
  if (!m_bBatchOpen) return;
  m_bBatchOpen = false;
  AddPrimitive(std::move(m_xBatch));
  m_xBatch = DebugPrimitive();
}

// ---- texts --------------------------------------------------------------------------------

WString RenderUtils::Format(const char* format, va_list arguments) {
  char line[c_iMaxLine];
  const int length = std::vsnprintf(line, sizeof(line), format ? format : "", arguments);
  const int used = length < 0 ? 0 : (length < c_iMaxLine ? length : c_iMaxLine - 1);
  WString text;
  const auto* p = reinterpret_cast<const unsigned char*>(line);
  const unsigned char* end = p + used;
  while (p < end) {
    char16_t units[2];
    char16_t* last = Utf::EncodeUtf16(Utf::DecodeUtf8(p, end), units);
    text.append(units, size_t(last - units));
  }
  return text;
}

#define ARVENNE_FORMAT_TEXT(last)          \
  va_list arguments;                       \
  va_start(arguments, last);               \
  const WString text = Format(last, arguments); \
  va_end(arguments)

void RenderUtils::Printf(const char* format, ...) {
  ARVENNE_FORMAT_TEXT(format);
  AddLine(text);
}

void RenderUtils::PrintfColor(Core::Color32 color, const char* format, ...) {
  ARVENNE_FORMAT_TEXT(format);
  AddColorLine(color, text);
}

void RenderUtils::PrintfTimed(float seconds, Core::Color32 color, const char* format, ...) {
  ARVENNE_FORMAT_TEXT(format);
  AddTimedLine(seconds, color, text);
}

void RenderUtils::Printf2D(float x, float y, const Color& color, float size, const char* format, ...) {
  ARVENNE_FORMAT_TEXT(format);
  AddLine2D(x, y, color, size, text);
}

void RenderUtils::Printf2D(float x, float y, const Color& color, const char* format, ...) {
  ARVENNE_FORMAT_TEXT(format);
  AddLine2D(x, y, color, 1.0f, text);
}

void RenderUtils::Printf2D(int x, int y, const Color& color, const char* format, ...) {
  ARVENNE_FORMAT_TEXT(format);
  AddLinePixel(x, y, color, 1.0f, text);
}

void RenderUtils::Printf3D(const Math::Vector3& position, const Color& color, float size, const char* format, ...) {
  ARVENNE_FORMAT_TEXT(format);
  AddLine3D(position, color, size, text);
}

#undef ARVENNE_FORMAT_TEXT

}  // namespace Arvenne::Graphics
