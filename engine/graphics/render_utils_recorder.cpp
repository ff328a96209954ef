#include "engine/graphics/render_utils_recorder.h"

#include <cstring>
#include <utility>

#include "engine/core/string_functions.h"

namespace Arvenne::Graphics {

int RenderUtilsRecorder::CountTexts(RecordedText::Kind kind) const {
  int count = 0;
  for (const RecordedText& text : m_aTexts) count += text.m_eKind == kind ? 1 : 0;
  return count;
}

int RenderUtilsRecorder::CountPrimitives(DebugPrimitive::Kind kind) const {
  int count = 0;
  for (const DebugPrimitive& primitive : m_aPrimitives) count += primitive.m_eKind == kind ? 1 : 0;
  return count;
}

const RecordedText* RenderUtilsRecorder::FindText(const char* part) const {
  for (const RecordedText& text : m_aTexts) {
    if (std::strstr(text.m_sText.c_str(), part ? part : "") != nullptr) return &text;
  }
  return nullptr;
}

const DebugPrimitive* RenderUtilsRecorder::FindPrimitive(DebugPrimitive::Kind kind) const {
  for (const DebugPrimitive& primitive : m_aPrimitives) {
    if (primitive.m_eKind == kind) return &primitive;
  }
  return nullptr;
}

void RenderUtilsRecorder::Clear() {
  m_aTexts.clear();
  m_aPrimitives.clear();
}

void RenderUtilsRecorder::AddLine(const WString& text) {
  RecordedText& record = m_aTexts.emplace_back();
  record.m_eKind = RecordedText::LINE;
  record.m_sText = ConvertWideCharToUTF8(text);
}

void RenderUtilsRecorder::AddColorLine(Core::Color32 color, const WString& text) {
  RecordedText& record = m_aTexts.emplace_back();
  record.m_eKind = RecordedText::COLOR_LINE;
  record.m_xColor32 = color;
  record.m_sText = ConvertWideCharToUTF8(text);
}

void RenderUtilsRecorder::AddTimedLine(float seconds, Core::Color32 color, const WString& text) {
  RecordedText& record = m_aTexts.emplace_back();
  record.m_eKind = RecordedText::TIMED;
  record.m_fSeconds = seconds;
  record.m_xColor32 = color;
  record.m_sText = ConvertWideCharToUTF8(text);
}

void RenderUtilsRecorder::AddLine2D(float x, float y, const Color& color, float size, const WString& text) {
  RecordedText& record = m_aTexts.emplace_back();
  record.m_eKind = RecordedText::SCREEN;
  record.m_fX = x;
  record.m_fY = y;
  record.m_xColor = color;
  record.m_fSize = size;
  record.m_sText = ConvertWideCharToUTF8(text);
}

void RenderUtilsRecorder::AddLinePixel(int x, int y, const Color& color, float size, const WString& text) {
  RecordedText& record = m_aTexts.emplace_back();
  record.m_eKind = RecordedText::PIXEL;
  record.m_fX = float(x);
  record.m_fY = float(y);
  record.m_xColor = color;
  record.m_fSize = size;
  record.m_sText = ConvertWideCharToUTF8(text);
}

void RenderUtilsRecorder::AddLine3D(const Math::Vector3& position, const Color& color, float size,
                                    const WString& text) {
  RecordedText& record = m_aTexts.emplace_back();
  record.m_eKind = RecordedText::WORLD;
  record.m_vPosition = position;
  record.m_xColor = color;
  record.m_fSize = size;
  record.m_sText = ConvertWideCharToUTF8(text);
}

void RenderUtilsRecorder::AddPrimitive(DebugPrimitive&& primitive) { m_aPrimitives.push_back(std::move(primitive)); }

}  // namespace Arvenne::Graphics
