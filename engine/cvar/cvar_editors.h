// The debug UI's editors of console-variable values: one widget per value
// type, drawn in the current window, editing a value in place and answering
// true when the user changed it (the caller then stores the value in the
// variable's debug layer). Numbers use a field that is a slider over a
// bounded range and a drag field otherwise, and turns into a text input on
// Ctrl+click, double-click or keyboard focus; a right click resets a number
// to 0 (to 1 with Shift) within its bounds.
//
// Declared here, beside the variables that call them (ICVar::OnGui); they
// are drawn with Dear ImGui, so their definitions live with the engine's
// other drawing code (engine/devtools/cvar_editors_draw.cpp).
#pragma once

#include <cstdint>

#include "engine/core/string.h"

namespace Arvenne::Core {

class StringEnumeration;

// Bounds may be null; bool and string editors ignore them.
template <class T>
bool OnCVarTypeGui(const T* minimum, const T* maximum, T& value);

template <class T>
bool OnTypeNumericGui(const T* minimum, const T* maximum, T& value, const char* displayFormat,
                      const char* parseFormat);

// A combo box over the names of `current`'s table; the choice goes to
// `target` unless `readOnly`.
bool OnCVarEnumTypeGui(StringEnumeration* current, bool readOnly, StringEnumeration* target);

namespace ImGuiPlus {

// Drag speeds are multiplied by these while Shift (fast) or Alt (slow) is
// held; a negative scale disables its key.
inline float s_fDragSpeedScaleFast = 10.0f;
inline float s_fDragSpeedScaleSlow = 0.1f;

// The slider-drag field: a slider when `speed` is 0 and both bounds are
// given and different, a drag field otherwise; `dash` shows "-" instead of
// the value; `frameColour` (packed RGBA, may be null) is drawn over the frame.
template <class T>
bool SliderDragEx(const char* label, T* value, float speed, const T* minimum, const T* maximum,
                  const char* displayFormat, const char* parseFormat, bool dash, const uint32_t* frameColour);

inline bool SliderFloatEx(const char* label, float* value, float speed, const float* minimum, const float* maximum,
                          const char* displayFormat, const char* parseFormat, bool dash,
                          const uint32_t* frameColour) {
  return SliderDragEx<float>(label, value, speed, minimum, maximum, displayFormat, parseFormat, dash, frameColour);
}

// Drops the zeros after a decimal point, and the point when nothing is left
// after it: "0.500000" becomes "0.5", "2.000" becomes "2".
void RemoveTrailingZeros(char* text);

}  // namespace ImGuiPlus
}  // namespace Arvenne::Core
