#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <tuple>

#include "engine/cvar/menu_debug.h"
#include "engine/graphics/render_utils_recorder.h"
#include "racing/vehicle/vehicle_physic_editor.h"
#include "racing/vehicle/vehicle_sdk.h"
#include "racing/vehicledrive/vehicle_drive4w.h"
#include "tests/racing/vehicle/sdk_car_fixture.h"

namespace Arvenne::Racing::Testing {
namespace {

using Graphics::DebugPrimitive;
using Graphics::RecordedText;

TEST(VehicleDebugOverlay, ColourRamp) {
  struct Case { float v; Core::Color32 color; };
  const Case cases[] = {{-1.0f, Core::Color32(0, 0, 255)},   {0.0f, Core::Color32(0, 0, 255)},
                        {0.25f, Core::Color32(127, 255, 0)}, {0.5f, Core::Color32(255, 255, 0)},
                        {0.75f, Core::Color32(255, 127, 0)}, {1.0f, Core::Color32(255, 0, 0)},
                        {1.5f, Core::Color32(255, 0, 255)},
                        {std::numeric_limits<float>::quiet_NaN(), Core::Color32(0, 0, 255)}};
  for (const Case& c : cases) EXPECT_EQ(TZ5VehicleSDK::GetDebugRampColor(c.v), c.color) << c.v;
}

TEST(VehicleDebugOverlay, ArrowIsAWedgeOfThreeLines) {
  Graphics::ScopedRenderUtilsRecorder recorder;
  TZ5VehicleSDK::DrawArrow(Math::Vector2(0.0f, 0.0f), Math::Vector2(0.8f, 0.0f), Core::O_RED);
  ASSERT_EQ(recorder->CountPrimitives(DebugPrimitive::LINE_2D), 3);
  const auto& lines = recorder->GetPrimitives();
  // p = (d.y, −d.x) / 8 = (0, −0.1)
  EXPECT_EQ(lines[0].m_avPoint[0], Math::Vector3(0.8f, 0.0f, 0.0f));
  EXPECT_EQ(lines[0].m_avPoint[1], Math::Vector3(0.0f, -0.1f, 0.0f));
  EXPECT_EQ(lines[1].m_avPoint[1], Math::Vector3(0.0f, 0.1f, 0.0f));
  EXPECT_EQ(lines[2].m_avPoint[1], Math::Vector3(0.8f, 0.0f, 0.0f));
}

class VehicleDebugOverlayTest : public SdkCarFixture {
 protected:
  const RecordedText* PixelText(const Graphics::RenderUtilsRecorder& recorder, int x, int y) {
    for (const RecordedText& text : recorder.GetTexts())
      if (text.m_eKind == RecordedText::PIXEL && text.m_fX == float(x) && text.m_fY == float(y)) return &text;
    return nullptr;
  }
};

TEST_F(VehicleDebugOverlayTest, DrawnOnlyForTheEditorsCarWithTheMenuClosed) {
  MakeGround();
  TZ5VehicleSDK* sdk = MakeCar();
  ASSERT_EQ(m_iStartResult, 0);
  ASSERT_NE(sdk->GetDrive(), nullptr);
  Graphics::ScopedRenderUtilsRecorder recorder;
  sdk->SetDrawPhysicsDebug(true);
  sdk->DrawPhysicsDebug();  // no physics editor: nobody selected the car
  EXPECT_EQ(recorder->GetTexts().size(), 0);

  Tz5VehiclePhysicEditor editor;
  editor.RegisterVehicle(m_pCar);
  sdk->SetDrawPhysicsDebug(false);
  sdk->DrawPhysicsDebug();
  EXPECT_EQ(recorder->GetTexts().size(), 0);
  sdk->SetDrawPhysicsDebug(true);
  Core::MenuDebug::SetEnable(true);
  const bool open = Core::MenuDebug::IsEnabled();
  sdk->DrawPhysicsDebug();
  Core::MenuDebug::SetEnable(false);
  if (open) {
    EXPECT_EQ(recorder->GetTexts().size(), 0);
  }
  sdk->DrawPhysicsDebug();
  EXPECT_GT(recorder->GetTexts().size(), 0);
}

TEST_F(VehicleDebugOverlayTest, BaseLinesAndTheAdvancedForm) {
  MakeGround();
  TZ5VehicleSDK* sdk = MakeCar();
  ASSERT_NE(sdk->GetDrive(), nullptr);
  Tz5VehiclePhysicEditor editor;
  editor.RegisterVehicle(m_pCar);
  sdk->SetDrawPhysicsDebug(true);
  PxVehicleDriveDynData& dyn = sdk->GetDrive()->m_driveDynData;
  {
    dyn.m_uiCurrentGear = 1;
    Graphics::ScopedRenderUtilsRecorder recorder;
    sdk->DrawPhysicsDebug();
    const RecordedText* gear = PixelText(*recorder, 20, 20);
    ASSERT_NE(gear, nullptr);
    EXPECT_EQ(gear->m_sText, "Current gear : NEUTRAL");
    for (const auto& [x, y, start] : {std::tuple{20, 40, "Brake assistance:"}, std::tuple{20, 60, "Engine assistance:"},
                                      std::tuple{20, 80, "Car Speed: "}, std::tuple{20, 100, "Engine RPM:"},
                                      std::tuple{470, 60, "Peak power "}}) {
      const RecordedText* text = PixelText(*recorder, x, y);
      ASSERT_NE(text, nullptr) << start;
      EXPECT_EQ(text->m_sText.find(start), 0u) << text->m_sText.c_str();
    }
    EXPECT_EQ(recorder->FindText("Clutch :"), nullptr);  // advanced only
    EXPECT_EQ(recorder->FindText("Max Compression"), nullptr);
    EXPECT_EQ(recorder->CountPrimitives(DebugPrimitive::LINE_2D), 0);
  }
  dyn.m_uiCurrentGear = 3;
  sdk->SetDrawPhysicsDebugAdvanced(true);
  sdk->EditTyreRecord(0).m_afForce2D[0] = 4000.0f;
  Graphics::ScopedRenderUtilsRecorder recorder;
  sdk->DrawPhysicsDebug();
  EXPECT_EQ(PixelText(*recorder, 20, 20)->m_sText, "Current gear : 2");
  ASSERT_NE(PixelText(*recorder, 130, 20), nullptr);
  EXPECT_EQ(PixelText(*recorder, 130, 20)->m_sText.find("Clutch : "), 0u);
  ASSERT_NE(PixelText(*recorder, 260, 80), nullptr);
  EXPECT_EQ(PixelText(*recorder, 260, 80)->m_sText, "N: 0");
  EXPECT_EQ(PixelText(*recorder, 20, 240)->m_sText, "Wheel:");
  EXPECT_EQ(PixelText(*recorder, 20, 660)->m_sText, "Susp shock hit");
  const RecordedText* legend = recorder->FindText("- Max Compression");
  ASSERT_NE(legend, nullptr);
  EXPECT_FLOAT_EQ(legend->m_fX, 0.7f);
  EXPECT_FLOAT_EQ(legend->m_fY, -0.30f);
  EXPECT_NE(recorder->FindText("- Suspension raycast"), nullptr);
  // Markers on the car: three cylinders and a ray per wheel, the outline and arrows of the top view.
  EXPECT_EQ(recorder->CountPrimitives(DebugPrimitive::FILL_CYLINDER), 16);
  EXPECT_EQ(recorder->CountPrimitives(DebugPrimitive::WIRE_CIRCLE), 4);
  EXPECT_EQ(recorder->CountPrimitives(DebugPrimitive::LINE_2D), 4 + 3 * 4 * 3 + 3);
  // Drawing empties the tyre records' force vectors.
  EXPECT_EQ(sdk->EditTyreRecord(0).m_afForce2D[0], 0.0f);
  EXPECT_NE(recorder->FindText("W"), nullptr);
}

TEST_F(VehicleDebugOverlayTest, NeutralRatiosAndAnUnloadedCarStayFinite) {
  // No ground: the wheels carry no load, the load mark sits at the outline's centre.
  TZ5VehicleSDK* sdk = MakeCar(Math::Vector3(0.0f, 0.0f, 50.0f));
  ASSERT_NE(sdk->GetDrive(), nullptr);
  Tz5VehiclePhysicEditor editor;
  editor.RegisterVehicle(m_pCar);
  sdk->SetDrawPhysicsDebug(true);
  sdk->SetDrawPhysicsDebugAdvanced(true);
  Graphics::ScopedRenderUtilsRecorder recorder;
  sdk->DrawPhysicsDebug();
  const RecordedText* load = nullptr;
  for (const RecordedText& text : recorder->GetTexts())
    if (text.m_sText == "W") load = &text;
  ASSERT_NE(load, nullptr);
  EXPECT_FLOAT_EQ(load->m_fX, 0.275f);
  EXPECT_FLOAT_EQ(load->m_fY, 0.0f);
  EXPECT_NE(recorder->FindText("Is flying!"), nullptr);
  for (const RecordedText& text : recorder->GetTexts()) {
    EXPECT_EQ(text.m_sText.find("nan"), std::string::npos) << text.m_sText.c_str();
    EXPECT_EQ(text.m_sText.find("inf"), std::string::npos) << text.m_sText.c_str();
  }
}

}  // namespace
}  // namespace Arvenne::Racing::Testing
