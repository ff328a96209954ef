// The physics debug overlay of the vehicle test level's race car, driven for
// two seconds at full throttle and drawn into the recording debug drawing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/graphics/render_utils_recorder.h"
#include "tests/racing/vehicle/vehicle_level_fixture.h"

namespace Arvenne::Racing::Testing {
namespace {

using Graphics::DebugPrimitive;
using Graphics::RecordedText;

class VehicleDebugOverlayLevel : public VehicleLevelFixture {
 protected:
  const RecordedText* PixelText(const Graphics::RenderUtilsRecorder& recorder, int x, int y) {
    for (const RecordedText& text : recorder.GetTexts())
      if (text.m_eKind == RecordedText::PIXEL && text.m_fX == float(x) && text.m_fY == float(y)) return &text;
    return nullptr;
  }
};

TEST_F(VehicleDebugOverlayLevel, TheRaceCarsOverlay) {
  LoadLevel();
  if (HasFatalFailure()) return;
  if (m_oEditor.GetSelectedVehicle() != m_pCar) m_oEditor.RegisterVehicle(m_pCar);
  for (int i = 0; i < m_oEditor.GetVehicleCount(); ++i)
    if (m_oEditor.GetVehicle(i) == m_pCar) m_oEditor.SelectVehicle(i);
  ASSERT_EQ(m_oEditor.GetSelectedVehicle(), m_pCar);
  SetPad(1.0f, 0.0f, 0.0f);
  Run(2.0f);
  m_pSdk->SetDrawPhysicsDebug(true);
  {
    Graphics::ScopedRenderUtilsRecorder recorder;
    m_pSdk->DrawPhysicsDebug();
    const RecordedText* gear = PixelText(*recorder, 20, 20);
    ASSERT_NE(gear, nullptr);
    char expected[64];
    std::snprintf(expected, sizeof(expected), "Current gear : %d", Gear() - 1);
    EXPECT_EQ(gear->m_sText, expected);
    EXPECT_GE(Gear(), 2);  // a forward gear after two seconds of throttle
    const RecordedText* speed = PixelText(*recorder, 20, 80);
    ASSERT_NE(speed, nullptr);
    std::snprintf(expected, sizeof(expected), "Car Speed: %d KM/H  ", int(ForwardSpeed() * 3.6f));
    EXPECT_EQ(speed->m_sText, expected);
    EXPECT_GT(int(ForwardSpeed() * 3.6f), 20);
    const RecordedText* rpm = PixelText(*recorder, 20, 100);
    ASSERT_NE(rpm, nullptr);
    EXPECT_EQ(rpm->m_sText.find("Engine RPM:"), 0u);
    EXPECT_EQ(recorder->FindText("- Max Compression"), nullptr);
  }
  m_pSdk->SetDrawPhysicsDebugAdvanced(true);
  Graphics::ScopedRenderUtilsRecorder recorder;
  m_pSdk->DrawPhysicsDebug();
  for (const char* legend : {"- Max Compression", "- Rest Position", "- Max Droop",
                             ". Application point of suspension forces", ". Center of mass",
                             "- Wheel physic radius", "- Suspension raycast"}) {
    const RecordedText* text = recorder->FindText(legend);
    ASSERT_NE(text, nullptr) << legend;
    EXPECT_FLOAT_EQ(text->m_fX, 0.7f);
  }
  EXPECT_EQ(recorder->CountPrimitives(DebugPrimitive::WIRE_CIRCLE), 4);
  EXPECT_EQ(recorder->CountPrimitives(DebugPrimitive::FILL_CYLINDER), 16);
  EXPECT_GT(recorder->CountPrimitives(DebugPrimitive::LINE_2D), 4);
  EXPECT_NE(recorder->FindText("W"), nullptr);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(m_pSdk->EditTyreRecord(i).m_afForce2D[0], 0.0f);
    EXPECT_EQ(m_pSdk->EditTyreRecord(i).m_afForce2D[1], 0.0f);
  }
  EXPECT_EQ(PixelText(*recorder, 20, 240)->m_sText, "Wheel:");
}

}  // namespace
}  // namespace Arvenne::Racing::Testing
