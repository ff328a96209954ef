// A Dear ImGui context without a renderer, for the tests that drive the
// developer tools' windows and editors: a display of the given size, frames
// of a sixtieth of a second, no settings file, and the font atlas built (a
// frame cannot start without it). The context lives as long as the object.
#pragma once

#include <imgui.h>

class ImGuiTestContext {
 public:
  explicit ImGuiTestContext(float width = 800.0f, float height = 600.0f) {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(width, height);
    io.DeltaTime = 1.0f / 60.0f;
    io.IniFilename = nullptr;
    unsigned char* pixels = nullptr;
    int atlasWidth = 0, atlasHeight = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &atlasWidth, &atlasHeight);
  }
  ~ImGuiTestContext() { ImGui::DestroyContext(); }
  ImGuiTestContext(const ImGuiTestContext&) = delete;
  ImGuiTestContext& operator=(const ImGuiTestContext&) = delete;
};
