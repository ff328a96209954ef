#include "engine/graphics/render_utils.h"

#include <cstdio>

#include "engine/core/utf.h"

namespace Arvenne::Graphics {

namespace {
RenderUtils* s_pRenderUtils = nullptr;
}

RenderUtils* GetRenderUtils() { return s_pRenderUtils; }
void SetRenderUtils(RenderUtils* utils) { s_pRenderUtils = utils; }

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

void RenderUtils::Printf(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const WString text = Format(format, arguments);
  va_end(arguments);
  AddLine(text);
}

void RenderUtils::PrintfTimed(float seconds, Core::Color32 color, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const WString text = Format(format, arguments);
  va_end(arguments);
  AddTimedLine(seconds, color, text);
}

void RenderUtils::Printf2D(float x, float y, const Color& color, float size, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const WString text = Format(format, arguments);
  va_end(arguments);
  AddLine2D(x, y, color, size, text);
}

}  // namespace Arvenne::Graphics
