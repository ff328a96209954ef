// The immediate debug text of a frame, as the engine's scripts and tools
// print it. The renderer draws it and installs its instance with
// SetRenderUtils; until one is installed GetRenderUtils is null and nothing
// is printed.
//
// The formatting fronts format into a bounded buffer on the caller's side;
// texts that come from scripts are passed as data ("%s"), never as formats.
#pragma once

#include <cstdarg>

#include "engine/core/color.h"
#include "engine/core/color32.h"
#include "engine/core/string.h"

namespace Arvenne::Graphics {

class RenderUtils {
 public:
  virtual ~RenderUtils() = default;

  // Longest formatted line; longer ones are cut.
  static constexpr int c_iMaxLine = 1024;

  // One line of debug text this frame.
  void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void Printf(const char16_t* text) { AddLine(WString(text ? text : u"")); }
  // A line kept on screen for `seconds`.
  void PrintfTimed(float seconds, Core::Color32 color, const char* format, ...)
      __attribute__((format(printf, 4, 5)));
  // A line at a screen position (fractions of the screen), colour and size.
  void Printf2D(float x, float y, const Color& color, float size, const char* format, ...)
      __attribute__((format(printf, 6, 7)));
  void Printf2D(float x, float y, const Color& color, float size, const char16_t* text) {
    AddLine2D(x, y, color, size, WString(text ? text : u""));
  }

 protected:
  // What a renderer keeps of each front.
  virtual void AddLine(const WString& text) = 0;
  virtual void AddTimedLine(float seconds, Core::Color32 color, const WString& text) = 0;
  virtual void AddLine2D(float x, float y, const Color& color, float size, const WString& text) = 0;

 private:
  static WString Format(const char* format, va_list arguments);
};

// The frame's debug text, null without a renderer.
RenderUtils* GetRenderUtils();
void SetRenderUtils(RenderUtils* utils);

}  // namespace Arvenne::Graphics
