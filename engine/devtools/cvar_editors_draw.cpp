#include "engine/cvar/cvar_editors.h"

// The vector operators of the UI library, for rectangle arithmetic.
#define IMGUI_DEFINE_MATH_OPERATORS
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "engine/core/string_enumeration.h"

namespace Arvenne::Core {

namespace ImGuiPlus {

void RemoveTrailingZeros(char* text) {
  if (text == nullptr || std::strchr(text, '.') == nullptr) return;
  size_t length = std::strlen(text);
  while (length > 0 && text[length - 1] == '0') text[--length] = '\0';
  if (length > 0 && text[length - 1] == '.') text[length - 1] = '\0';
}

namespace {

// What a drag field remembers between frames: the value at the last change
// and where the mouse was then. One field is active at a time.
struct DragState {
  ImGuiID uiId = 0;
  double dValue = 0.0;
  float fAnchorX = 0.0f;
};
DragState g_xDrag;

template <class T>
void Format(char* out, size_t size, const char* format, T value) {
  std::snprintf(out, size, format, value);
  RemoveTrailingZeros(out);
}

template <class T>
T Clamp(T value, const T* minimum, const T* maximum) {
  if (minimum == nullptr || maximum == nullptr || *minimum == *maximum) return value;
  if (value < *minimum) return *minimum;
  if (value > *maximum) return *maximum;
  return value;
}

}  // namespace

template <class T>
bool SliderDragEx(const char* label, T* value, float speed, const T* minimum, const T* maximum,
                  const char* displayFormat, const char* parseFormat, bool dash, const uint32_t* frameColour) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems || value == nullptr) return false;
  ImGuiContext& g = *GImGui;
  const ImGuiStyle& style = g.Style;
  const ImGuiID id = window->GetID(label);
  const float width = ImGui::CalcItemWidth();
  const ImVec2 labelSize = ImGui::CalcTextSize(label, nullptr, true);
  const ImRect frame(window->DC.CursorPos, window->DC.CursorPos + ImVec2(width + style.FramePadding.x * 2.0f,
                                                                         labelSize.y + style.FramePadding.y * 2.0f));
  const ImRect total(frame.Min,
                     frame.Max + ImVec2(labelSize.x > 0.0f ? style.ItemInnerSpacing.x + labelSize.x : 0.0f, 0.0f));
  ImGui::ItemSize(total, style.FramePadding.y);
  if (!ImGui::ItemAdd(total, id, &frame, ImGuiItemFlags_Inputable)) return false;

  const bool slider = speed == 0.0f && minimum != nullptr && maximum != nullptr && *minimum != *maximum;
  const float dragSpeed = speed == 0.0f ? 0.1f : speed;
  const bool hovered = ImGui::ItemHoverable(frame, id);
  // One text buffer per value type, shared by every field of that type.
  static char s_aText[256];
  bool changed = false;

  bool textInput = ImGui::TempInputIsActive(id);
  if (!textInput) {
    const bool focused =
        (g.LastItemData.StatusFlags & ImGuiItemStatusFlags_FocusedByTabbing) != 0 || g.NavActivateInputId == id;
    const bool clicked = hovered && g.IO.MouseClicked[0];
    const bool doubleClicked = hovered && g.IO.MouseDoubleClicked[0];
    if (focused || (clicked && g.IO.KeyCtrl) || doubleClicked) {
      Format(s_aText, sizeof(s_aText), displayFormat, *value);
      textInput = true;
    } else if (clicked) {
      ImGui::SetActiveID(id, window);
      ImGui::SetFocusID(id, window);
      ImGui::FocusWindow(window);
      g_xDrag = DragState{id, double(*value), g.IO.MousePos.x};
    }
  }

  if (textInput) {
    if (ImGui::TempInputText(frame, id, label, s_aText, int(sizeof(s_aText)),
                             ImGuiInputTextFlags_CharsDecimal | ImGuiInputTextFlags_AutoSelectAll |
                                 ImGuiInputTextFlags_EnterReturnsTrue)) {
      T parsed{};
      if (std::sscanf(s_aText, parseFormat != nullptr ? parseFormat : displayFormat, &parsed) == 1) {
        parsed = Clamp(parsed, minimum, maximum);
        changed = parsed != *value;
        *value = parsed;
      }
    }
    return changed;
  }

  if (g.ActiveId == id) {
    if (!g.IO.MouseDown[0]) {
      ImGui::ClearActiveID();
    } else if (slider) {
      const ImRect inner(frame.Min + ImVec2(2.0f, 2.0f), frame.Max - ImVec2(2.0f, 2.0f));
      const float grab = ImMin(style.GrabMinSize, inner.GetWidth());
      const float travel = inner.GetWidth() - grab;
      float t = travel > 0.0f ? (g.IO.MousePos.x - (inner.Min.x + grab * 0.5f)) / travel : 0.0f;
      t = ImClamp(t, 0.0f, 1.0f);
      const double range = double(*maximum) - double(*minimum);
      T next;
      if constexpr (std::is_integral_v<T>)
        next = T(double(*minimum) + std::trunc(range * t));
      else
        next = T(double(*minimum) + range * t);
      changed = next != *value;
      *value = next;
    } else if (g_xDrag.uiId == id) {
      float scaled = dragSpeed;
      if (g.IO.KeyShift && s_fDragSpeedScaleFast >= 0.0f) scaled *= s_fDragSpeedScaleFast;
      if (g.IO.KeyAlt && s_fDragSpeedScaleSlow >= 0.0f) scaled *= s_fDragSpeedScaleSlow;
      const float distance = g.IO.MousePos.x - g_xDrag.fAnchorX;
      double step = double(distance) * double(scaled);
      if constexpr (std::is_integral_v<T>) step = std::trunc(step);
      if (step != 0.0) {
        double next = g_xDrag.dValue + step;
        // Each bound given stops the drag on its side; equal bounds mean none.
        const bool equal = minimum != nullptr && maximum != nullptr && *minimum == *maximum;
        if (!equal && maximum != nullptr && step > 0.0 && next > double(*maximum)) next = double(*maximum);
        if (!equal && minimum != nullptr && step < 0.0 && next < double(*minimum)) next = double(*minimum);
        const T result = T(next);
        // The distance used up moves the anchor; the rest counts towards the next step.
        g_xDrag.fAnchorX += scaled != 0.0f ? float(step / double(scaled)) : distance;
        g_xDrag.dValue = double(result);
        changed = result != *value;
        *value = result;
      }
    }
  }

  const ImU32 colour = ImGui::GetColorU32(g.ActiveId == id ? ImGuiCol_FrameBgActive
                                          : hovered        ? ImGuiCol_FrameBgHovered
                                                           : ImGuiCol_FrameBg);
  ImGui::RenderNavHighlight(frame, id);
  ImGui::RenderFrame(frame.Min, frame.Max, colour, true, style.FrameRounding);
  if (frameColour != nullptr) ImGui::RenderFrame(frame.Min, frame.Max, *frameColour, false, style.FrameRounding);
  if (slider) {
    const ImRect inner(frame.Min + ImVec2(2.0f, 2.0f), frame.Max - ImVec2(2.0f, 2.0f));
    const double range = double(*maximum) - double(*minimum);
    const float t = ImClamp(float((double(*value) - double(*minimum)) / range), 0.0f, 1.0f);
    const ImRect grab(inner.Min, ImVec2(ImLerp(inner.Min.x, inner.Max.x, t), inner.Max.y));
    window->DrawList->AddRectFilled(grab.Min, grab.Max,
                                    ImGui::GetColorU32(g.ActiveId == id ? ImGuiCol_SliderGrabActive : ImGuiCol_SliderGrab),
                                    style.GrabRounding);
  }
  char text[64];
  if (dash)
    std::snprintf(text, sizeof(text), "-");
  else
    Format(text, sizeof(text), displayFormat, *value);
  ImGui::RenderTextClipped(frame.Min, frame.Max, text, nullptr, nullptr, ImVec2(0.5f, 0.5f));
  if (labelSize.x > 0.0f)
    ImGui::RenderText(ImVec2(frame.Max.x + style.ItemInnerSpacing.x, frame.Min.y + style.FramePadding.y), label);
  return changed;
}

}  // namespace ImGuiPlus

namespace {

void PushRowWidth() { ImGui::PushItemWidth(-ImMax(1.0f, ImGui::GetStyle().ItemSpacing.x)); }

}  // namespace

template <class T>
bool OnTypeNumericGui(const T* minimum, const T* maximum, T& value, const char* displayFormat,
                      const char* parseFormat) {
  T copy = value;
  PushRowWidth();
  const bool changed =
      ImGuiPlus::SliderDragEx<T>("##numeric", &copy, 0.0f, minimum, maximum, displayFormat, parseFormat, false, nullptr);
  const bool dragging = ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left, 1.0f);
  bool result;
  if (ImGui::IsItemHovered() && ImGui::IsMouseClicked(ImGuiMouseButton_Right)) {
    T reset = ImGui::GetIO().KeyShift ? T(1) : T(0);
    if (minimum != nullptr && reset < *minimum) reset = *minimum;
    if (maximum != nullptr && reset > *maximum) reset = *maximum;
    value = reset;
    result = true;
  } else {
    result = changed || dragging;
    if (result) value = copy;
  }
  ImGui::PopItemWidth();
  return result;
}

template <>
bool OnCVarTypeGui<signed char>(const signed char* minimum, const signed char* maximum, signed char& value) {
  return OnTypeNumericGui(minimum, maximum, value, "%hhd", nullptr);
}
template <>
bool OnCVarTypeGui<unsigned char>(const unsigned char* minimum, const unsigned char* maximum, unsigned char& value) {
  return OnTypeNumericGui(minimum, maximum, value, "%hhu", nullptr);
}
template <>
bool OnCVarTypeGui<int>(const int* minimum, const int* maximum, int& value) {
  return OnTypeNumericGui(minimum, maximum, value, "%d", nullptr);
}
template <>
bool OnCVarTypeGui<unsigned int>(const unsigned int* minimum, const unsigned int* maximum, unsigned int& value) {
  return OnTypeNumericGui(minimum, maximum, value, "%u", nullptr);
}
template <>
bool OnCVarTypeGui<int64_t>(const int64_t* minimum, const int64_t* maximum, int64_t& value) {
  return OnTypeNumericGui(minimum, maximum, value, "%lld", nullptr);
}
template <>
bool OnCVarTypeGui<uint64_t>(const uint64_t* minimum, const uint64_t* maximum, uint64_t& value) {
  return OnTypeNumericGui(minimum, maximum, value, "%llu", nullptr);
}
template <>
bool OnCVarTypeGui<float>(const float* minimum, const float* maximum, float& value) {
  return OnTypeNumericGui(minimum, maximum, value, "%.6f", "%f");
}
template <>
bool OnCVarTypeGui<double>(const double* minimum, const double* maximum, double& value) {
  return OnTypeNumericGui(minimum, maximum, value, "%.16f", "%lf");
}
template <>
bool OnCVarTypeGui<bool>(const bool*, const bool*, bool& value) {
  return ImGui::Checkbox("##bool", &value);
}

template <>
bool OnCVarTypeGui<String>(const String*, const String*, String& value) {
  // Rebuilt from the value each frame: the field reports a change in every
  // frame in which the edited text differs, and the value takes it only when
  // the editing ends (Enter, a click elsewhere, Tab).
  const size_t room = value.length() + 256;
  String buffer;
  buffer.resize(room);
  std::memcpy(buffer.data(), value.c_str(), value.length());
  ImGuiContext& g = *GImGui;
  const ImGuiID id = ImGui::GetCurrentWindow()->GetID("##String");
  const bool wasActive = g.ActiveId == id;
  PushRowWidth();
  const bool edited = ImGui::InputText("##String", buffer.data(), room);
  ImGui::PopItemWidth();
  // Tab keeps the field active in the frame it is pressed, with the move of
  // the keyboard focus pending: by the next frame the edited text is gone.
  const bool tabbing = (g.NavMoveSubmitted || g.NavMoveScoringItems) && (g.NavMoveFlags & ImGuiNavMoveFlags_Tabbing) &&
                       g.NavWindow == ImGui::GetCurrentWindow();
  const bool ended = !ImGui::IsItemActive() || g.ActiveId != id || tabbing;
  if (!(edited && wasActive && ended)) return false;
  value = String(buffer.c_str());
  return true;
}

bool OnCVarEnumTypeGui(StringEnumeration* current, bool readOnly, StringEnumeration* target) {
  if (current == nullptr) return false;
  const StringEnumerator* first = current->GetFirstElement();
  const uint32_t count = current->GetElementCount();
  // Every name but the terminator's.
  const int shown = count > 0 ? int(count) - 1 : 0;
  int index = int(current->GetIndex());
  PushRowWidth();
  const bool changed = ImGui::Combo(
      "##GenericStringEnum", &index,
      [](void* data, int i, const char** out) {
        *out = static_cast<const StringEnumerator*>(data)[i].m_Name.c_str();
        return true;
      },
      const_cast<StringEnumerator*>(first), shown);
  ImGui::PopItemWidth();
  if (!changed || readOnly || target == nullptr || index < 0 || index >= shown) return false;
  target->SetIndex(uint32_t(index));
  return true;
}

#define ARVENNE_NUMERIC_EDITOR(T)                                                                             \
  template bool OnTypeNumericGui<T>(const T*, const T*, T&, const char*, const char*);                      \
  template bool ImGuiPlus::SliderDragEx<T>(const char*, T*, float, const T*, const T*, const char*, const char*, \
                                           bool, const uint32_t*);
ARVENNE_NUMERIC_EDITOR(signed char)
ARVENNE_NUMERIC_EDITOR(unsigned char)
ARVENNE_NUMERIC_EDITOR(int)
ARVENNE_NUMERIC_EDITOR(unsigned int)
ARVENNE_NUMERIC_EDITOR(int64_t)
ARVENNE_NUMERIC_EDITOR(uint64_t)
ARVENNE_NUMERIC_EDITOR(float)
ARVENNE_NUMERIC_EDITOR(double)
#undef ARVENNE_NUMERIC_EDITOR

}  // namespace Arvenne::Core
