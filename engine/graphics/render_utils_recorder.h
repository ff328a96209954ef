// A RenderUtils that keeps what it is given instead of drawing it: the
// instance of headless runs and tests, which install it with SetRenderUtils
// and read back the texts and shapes a frame queued.
#pragma once

#include "engine/core/array.h"
#include "engine/core/string.h"
#include "engine/graphics/render_utils.h"

namespace Arvenne::Graphics {

struct RecordedText {
  enum Kind : int { LINE, COLOR_LINE, TIMED, SCREEN, PIXEL, WORLD };

  Kind m_eKind = LINE;
  String m_sText;            // UTF-8
  Color m_xColor;            // SCREEN, PIXEL, WORLD
  Core::Color32 m_xColor32;  // COLOR_LINE, TIMED
  float m_fX = 0.0f;         // SCREEN (fractions), PIXEL (pixels)
  float m_fY = 0.0f;
  Math::Vector3 m_vPosition = Math::Vector3(0.0f);  // WORLD
  float m_fSize = 1.0f;
  float m_fSeconds = 0.0f;  // TIMED
};

class RenderUtilsRecorder final : public RenderUtils {
 public:
  const Array<RecordedText>& GetTexts() const { return m_aTexts; }
  const Array<DebugPrimitive>& GetPrimitives() const { return m_aPrimitives; }

  int CountTexts(RecordedText::Kind kind) const;
  int CountPrimitives(DebugPrimitive::Kind kind) const;
  // The first text whose content contains `part`, or null.
  const RecordedText* FindText(const char* part) const;
  // The first recorded shape of a kind, or null.
  const DebugPrimitive* FindPrimitive(DebugPrimitive::Kind kind) const;

  // Forgets everything recorded (a new frame).
  void Clear();

 protected:
  void AddLine(const WString& text) override;
  void AddColorLine(Core::Color32 color, const WString& text) override;
  void AddTimedLine(float seconds, Core::Color32 color, const WString& text) override;
  void AddLine2D(float x, float y, const Color& color, float size, const WString& text) override;
  void AddLinePixel(int x, int y, const Color& color, float size, const WString& text) override;
  void AddLine3D(const Math::Vector3& position, const Color& color, float size, const WString& text) override;
  void AddPrimitive(DebugPrimitive&& primitive) override;

 private:
  Array<RecordedText> m_aTexts;
  Array<DebugPrimitive> m_aPrimitives;
};

// Installs a recorder for a scope and puts the previous instance back.
class ScopedRenderUtilsRecorder {
 public:
  ScopedRenderUtilsRecorder() : m_pPrevious(GetRenderUtils()) { SetRenderUtils(&m_xRecorder); }
  ~ScopedRenderUtilsRecorder() { SetRenderUtils(m_pPrevious); }
  ScopedRenderUtilsRecorder(const ScopedRenderUtilsRecorder&) = delete;
  ScopedRenderUtilsRecorder& operator=(const ScopedRenderUtilsRecorder&) = delete;

  RenderUtilsRecorder& operator*() { return m_xRecorder; }
  RenderUtilsRecorder* operator->() { return &m_xRecorder; }

 private:
  RenderUtils* m_pPrevious;
  RenderUtilsRecorder m_xRecorder;
};

}  // namespace Arvenne::Graphics
