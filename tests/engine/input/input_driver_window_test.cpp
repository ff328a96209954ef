// The driver's debug panel drawn against a Dear ImGui context without a
// renderer; its texts are read back from ImGui's log capture, which also
// opens the collapsing sections.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <initializer_list>
#include <string>

#include "engine/core/result.h"
#include "tests/engine/input/input_test_driver.h"

using namespace Arvenne;
using namespace Arvenne::Input;
using Arvenne::Input::Testing::TestDriver;

namespace {

class DriverPanel : public testing::Test {
 protected:
  void SetUp() override {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(1280.0f, 720.0f);
    io.DeltaTime = 1.0f / 60.0f;
    io.IniFilename = nullptr;
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
  }
  void TearDown() override { ImGui::DestroyContext(); }

  // Draws the panel with the named sections open.
  std::string Draw(TestDriver& driver, std::initializer_list<const char*> open) {
    ImGui::NewFrame();
    ImGui::Begin("Input");
    for (const char* section : open) ImGui::GetStateStorage()->SetInt(ImGui::GetID(section), 1);
    ImGui::LogToBuffer(8);
    driver.ImguiDrawDebug();
    std::string text = GImGui->LogBuffer.c_str();
    ImGui::LogFinish();
    ImGui::End();
    ImGui::Render();
    return text;
  }
};

}  // namespace

TEST_F(DriverPanel, ShowsEventsStatesAndWheelOptions) {
  TestDriver driver;
  ASSERT_EQ(driver.CreateDefault(), c_iResultOk);
  driver.m_xOnUpdate = [](TestDriver& d) {
    if (d.GetLastUpdateFrame() == 1) d.Plug(0, 32, 0xC24F046D, 0x1234ABCD, "Wheel");
  };
  driver.Update(16.0f);
  driver.Hold(0, 0, 0.6f);
  driver.Hold(0, 1, 0.8f);
  driver.Update(16.0f);
  const std::string text =
      Draw(driver, {"Per Frame Events", "Controller States", "Controller Options",
                    "Controller 0 (Wheel) InstanceGUID: 0x1234ABCD", "Controller 0 /Idx 0 (Wheel) InstanceGUID: 0x1234ABCD"});
  EXPECT_NE(text.find("Event: Controller Wheel Plugged"), std::string::npos) << text;
  EXPECT_NE(text.find("Event: Wheel Left X Axis state: 0.6000 delta: 0.60"), std::string::npos) << text;
  EXPECT_NE(text.find("Controller Count 1"), std::string::npos);
  EXPECT_NE(text.find("Controller 0 (Wheel) InstanceGUID: 0x1234ABCD"), std::string::npos);
  EXPECT_NE(text.find("GUID: 0xC24F046D InstanceGUID 0x1234ABCD"), std::string::npos);
  EXPECT_NE(text.find("Family 32"), std::string::npos);
  EXPECT_NE(text.find("Povhat Count 4 "), std::string::npos);
  EXPECT_NE(text.find("Input Count 160 "), std::string::npos);
  EXPECT_NE(text.find("1 (Left Y Axis) Type Axis value 0.800000"), std::string::npos);
  EXPECT_NE(text.find("Magnitude X Y 1.000000"), std::string::npos);
  EXPECT_NE(text.find("16 (Y Button) Type Button value 0.000000"), std::string::npos);
  EXPECT_NE(text.find("Controller 0 /Idx 0 (Wheel) InstanceGUID: 0x1234ABCD"), std::string::npos);
  EXPECT_NE(text.find("Max Wheel Angle"), std::string::npos);
  EXPECT_NE(text.find("Play Leds"), std::string::npos);
}

TEST_F(DriverPanel, TheEventHistoryKeepsTheLastSixteenOldestFirst) {
  TestDriver driver;
  ASSERT_EQ(driver.CreateDefault(), c_iResultOk);
  driver.m_xOnUpdate = [](TestDriver& d) {
    if (d.GetLastUpdateFrame() == 1) d.Plug(1, 4, 1, 1, "Pad");
  };
  driver.Update(16.0f);  // the plug: the oldest event, pushed out below
  for (int i = 1; i <= 20; ++i) {
    driver.Hold(1, 0, i % 2 ? 1.0f : -1.0f);
    driver.Update(16.0f);
  }
  FrameEvent events[InputDriver::c_uiDebugHistorySize];
  ASSERT_EQ(driver.GetDebugEventHistory(events), 16);
  EXPECT_EQ(events[15].m_fState, -1.0f);  // update 20
  EXPECT_EQ(events[0].m_fState, 1.0f);    // update 5
  const std::string text = Draw(driver, {"Per Frame Events"});
  EXPECT_EQ(text.find("Plugged"), std::string::npos);
  EXPECT_NE(text.find("Event: Pad Left X Axis state: 1.0000 delta: 2.00"), std::string::npos);
}
