// The input driver's debug panel, drawn with Dear ImGui inside the caller's
// window.
#include <imgui.h>

#include <cmath>
#include <cstdio>

#include "engine/input/controller_device.h"
#include "engine/input/input_driver.h"

namespace Arvenne::Input {

namespace {

const char* InputTypeName(int32_t type) {
  switch (type) {
    case E_INPUT_TYPE_AXIS: return "Axis";
    case E_INPUT_TYPE_BUTTON: return "Button";
    case E_INPUT_TYPE_POV: return "POV";
    case E_INPUT_TYPE_KEY: return "Key";
    default: return "Unknown";
  }
}

}  // namespace

void InputDriver::ImguiDrawDebug() {
  if (ImGui::CollapsingHeader("Per Frame Events")) {
    FrameEvent events[c_uiDebugHistorySize];
    const int count = GetDebugEventHistory(events);
    for (int i = 0; i < count; ++i) {
      const FrameEvent& event = events[i];
      const Controller* controller = GetController(static_cast<uint32_t>(event.m_iController));
      const char* name = controller != nullptr ? controller->m_acName : "";
      if (event.m_eType == FrameEvent::E_PLUGGED) {
        ImGui::Text("Event: Controller %s Plugged", name);
      } else if (event.m_eType == FrameEvent::E_UNPLUGGED) {
        ImGui::Text("Event: Controller %s Unplugged", name);
      } else {
        const char* input = controller != nullptr && event.m_iInput >= 0 &&
                                    static_cast<uint32_t>(event.m_iInput) < controller->m_uiInputCount
                                ? controller->m_pInputNames[event.m_iInput].m_acText
                                : "";
        ImGui::Text("Event: %s %s state: %.4f delta: %.2f", name, input, event.m_fState, event.m_fDelta);
      }
    }
  }

  if (ImGui::CollapsingHeader("Controller States")) {
    ImGui::Text("Controller Count %d", static_cast<int>(m_uiActiveControllerCount));
    char title[256];
    for (uint32_t slot = 0; slot < m_uiControllerCount; ++slot) {
      const Controller& controller = m_pControllers[slot];
      if (!controller.IsConnected()) continue;
      std::snprintf(title, sizeof(title), "Controller %d (%s) InstanceGUID: 0x%.8X", static_cast<int>(slot),
                    controller.m_acName, controller.m_uiInstanceId);
      if (!ImGui::CollapsingHeader(title)) continue;
      ImGui::Text("GUID: 0x%.8X InstanceGUID 0x%.8X", controller.m_uiProductId, controller.m_uiInstanceId);
      ImGui::Text("Family %d", static_cast<int>(controller.m_uiFamily));
      ImGui::Text("Axis count %d", static_cast<int>(controller.m_uiAxisCount));
      ImGui::Text("Slider count %d", static_cast<int>(controller.m_uiSliderCount));
      ImGui::Text("Button Count %d", static_cast<int>(controller.m_uiButtonCount));
      ImGui::Text("Povhat Count %d ", static_cast<int>(controller.m_uiPovCount));
      ImGui::Text("Input Count %d ", static_cast<int>(controller.m_uiInputCount));
      const float* state = controller.m_apStates[m_uiCurrentBuffer];
      int listed = 0;
      for (uint32_t i = 0; i < controller.m_uiInputCount; ++i) {
        const InputDescription& input = controller.m_pInputs[i];
        if (input.m_iStateIndex < 0 || static_cast<uint32_t>(input.m_iStateIndex) >= controller.m_uiInputCount)
          continue;
        ImGui::Text("%d (%s) Type %s value %f", static_cast<int>(i), controller.m_pInputNames[i].m_acText,
                    InputTypeName(input.m_iType),
                    static_cast<double>(state[input.m_iStateIndex]));
        // A stick's deflection, from the first two axes.
        if (++listed == 2 && controller.m_uiInputCount >= 2)
          ImGui::Text("Magnitude X Y %f", static_cast<double>(std::sqrt(state[0] * state[0] + state[1] * state[1])));
      }
    }
  }

  if (ImGui::CollapsingHeader("Controller Options")) {
    char title[256];
    for (uint32_t slot = 0; slot < m_uiControllerCount; ++slot) {
      Controller& controller = m_pControllers[slot];
      if (!controller.IsConnected() || controller.m_uiFamily != 32) continue;
      std::snprintf(title, sizeof(title), "Controller %d /Idx %d (%s) InstanceGUID: 0x%.8X", static_cast<int>(slot),
                    static_cast<int>(controller.m_uiIndex), controller.m_acName, controller.m_uiInstanceId);
      if (!ImGui::CollapsingHeader(title)) continue;
      ImGui::PushID(static_cast<int>(slot));
      int angle = static_cast<int>(m_uiDebugWheelAngle);
      if (ImGui::InputInt("Max Wheel Angle", &angle, 10, 50)) {
        uint32_t minimum = 0, maximum = 0, current = 0;
        if (GetWheelAngles(minimum, maximum, current)) {
          if (angle < static_cast<int>(minimum)) angle = static_cast<int>(minimum);
          if (angle > static_cast<int>(maximum)) angle = static_cast<int>(maximum);
        }
        m_uiDebugWheelAngle = angle < 0 ? 0u : static_cast<uint32_t>(angle);
      }
      if (ImGui::Button("Set Max Wheel angle")) SetControllerMaxWheelAngle(&controller, m_uiDebugWheelAngle);
      ImGui::SliderFloat("RPM", &m_fDebugEngineSpeed, 0.0f, 8000.0f, "%.1f");
      if (ImGui::Button("Play Leds") && controller.m_pDevice != nullptr) {
        float ratio = m_fDebugEngineSpeed / 8000.0f;
        ratio = ratio < 0.0f ? 0.0f : (ratio > 1.0f ? 1.0f : ratio);
        controller.m_pDevice->SetLightRatio(ratio);
        controller.m_pDevice->UpdateLights();
      }
      ImGui::PopID();
    }
  }
}

}  // namespace Arvenne::Input
