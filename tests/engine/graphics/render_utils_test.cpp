#include "engine/graphics/render_utils.h"

#include <gtest/gtest.h>

#include "engine/graphics/render_utils_recorder.h"

namespace Arvenne::Graphics {
namespace {

using Math::Vector3;

TEST(RenderUtils, NothingInstalledByDefaultAndScopedRecorderRestores) {
  EXPECT_EQ(GetRenderUtils(), nullptr);
  {
    ScopedRenderUtilsRecorder recorder;
    EXPECT_EQ(GetRenderUtils(), &*recorder);
  }
  EXPECT_EQ(GetRenderUtils(), nullptr);
}

TEST(RenderUtils, TextFrontsRecordKindPlaceAndText) {
  RenderUtilsRecorder utils;
  utils.Printf("line %d", 1);
  utils.PrintfColor(Core::O_RED, "red %s", "x");
  utils.PrintfTimed(2.5f, Core::O_GREEN, "timed");
  utils.Printf2D(0.25f, 0.5f, Color(1, 0, 0), 2.0f, "screen %.1f", 1.5);
  utils.Printf2D(0.1f, 0.2f, Color(0, 1, 0), "unit size");
  utils.Printf2D(12, 34, Color(0, 0, 1), "pixel %d", 7);
  utils.Printf3D(Vector3(1, 2, 3), Color(1, 1, 1), 0.5f, "world");

  struct Case {
    RecordedText::Kind kind;
    const char* text;
  };
  const Case cases[] = {{RecordedText::LINE, "line 1"},       {RecordedText::COLOR_LINE, "red x"},
                        {RecordedText::TIMED, "timed"},       {RecordedText::SCREEN, "screen 1.5"},
                        {RecordedText::SCREEN, "unit size"},  {RecordedText::PIXEL, "pixel 7"},
                        {RecordedText::WORLD, "world"}};
  ASSERT_EQ(utils.GetTexts().size(), int(std::size(cases)));
  for (int i = 0; i < utils.GetTexts().size(); ++i) {
    SCOPED_TRACE(cases[i].text);
    EXPECT_EQ(utils.GetTexts()[i].m_eKind, cases[i].kind);
    EXPECT_STREQ(utils.GetTexts()[i].m_sText.c_str(), cases[i].text);
  }
  EXPECT_EQ(utils.GetTexts()[1].m_xColor32, Core::O_RED);
  EXPECT_FLOAT_EQ(utils.GetTexts()[2].m_fSeconds, 2.5f);
  EXPECT_FLOAT_EQ(utils.GetTexts()[3].m_fSize, 2.0f);
  EXPECT_FLOAT_EQ(utils.GetTexts()[4].m_fSize, 1.0f);
  EXPECT_FLOAT_EQ(utils.GetTexts()[5].m_fX, 12.0f);
  EXPECT_FLOAT_EQ(utils.GetTexts()[5].m_fY, 34.0f);
  EXPECT_EQ(utils.GetTexts()[6].m_vPosition, Vector3(1, 2, 3));
  EXPECT_NE(utils.FindText("pixel"), nullptr);
  EXPECT_EQ(utils.FindText("absent"), nullptr);
  EXPECT_EQ(utils.CountTexts(RecordedText::SCREEN), 2);
}

TEST(RenderUtils, LongTextIsCut) {
  RenderUtilsRecorder utils;
  const String longText(3000, 'a');
  utils.Printf("%s", longText.c_str());
  ASSERT_EQ(utils.GetTexts().size(), 1);
  EXPECT_EQ(int(utils.GetTexts()[0].m_sText.size()), RenderUtils::c_iMaxLine - 1);
}

TEST(RenderUtils, ShapesRecordTheirValues) {
  RenderUtilsRecorder utils;
  const Core::Color32 color(1, 2, 3, 4);
  utils.Add3DLine(Vector3(0, 0, 0), Vector3(1, 0, 0), color, false);
  utils.Add2DLine(-1, -1, 1, 1, color);
  utils.AddColorQuad(Math::Vector2(0, 0), Math::Vector2(0.5f, 0.5f), color);
  EXPECT_TRUE(utils.AddWireSphere(Vector3(1, 1, 1), 2.0f, color));
  EXPECT_TRUE(utils.AddFillSphere(Math::Sphere(Vector3(0, 0, 1), 0.15f), color, false));
  utils.AddFillHalfSphere(Vector3(0.0f), Vector3(0, 0, 1), 1.0f, color);
  Math::OrientedBox box;
  box.BuildFromAxisBox(Math::AxisBox(Vector3(-1, -1, -1), Vector3(1, 1, 1)));
  EXPECT_TRUE(utils.AddFillBox(box, color, true, true));
  EXPECT_TRUE(utils.AddWireOrientedBox(box, color));
  EXPECT_TRUE(utils.AddWireAxisBox(Math::AxisBox(Vector3(0.0f), Vector3(1.0f)), color));
  utils.AddWireCapsule(Math::Capsule(Vector3(0, 0, 0), 0.3f, Vector3(0, 0, 1)), color);
  utils.AddFillCapsule(Math::Capsule(Vector3(0, 0, 0), 0.3f, Vector3(0, 0, 1)), color);
  utils.AddFillCylinder(Vector3(0, 0, 0), Vector3(0, 0, 2), 0.5f, color);
  utils.AddWireCircle(Vector3(0, 0, 0), Vector3(0, 0, 1), 3.0f, color);
  utils.AddFillDisc(Vector3(0, 0, 0), Vector3(0, 0, 1), 3.0f, color);
  utils.AddWireCone(Vector3(0, 0, 0), Vector3(0, 0, 1), 0.5f, 2.0f, color);
  utils.AddFillCone(Vector3(0, 0, 0), Vector3(0, 0, 1), 0.5f, 2.0f, color);
  utils.AddWireAxis(Math::Matrix34(1.0f, 2.0f, 3.0f), 0.5f);
  utils.AddWireFrustum(Math::M_MATRIX_IDENTITY, color);

  const DebugPrimitive::Kind kinds[] = {
      DebugPrimitive::LINE_3D,      DebugPrimitive::LINE_2D,     DebugPrimitive::COLOR_QUAD,
      DebugPrimitive::WIRE_SPHERE,  DebugPrimitive::FILL_SPHERE, DebugPrimitive::FILL_HALF_SPHERE,
      DebugPrimitive::FILL_BOX,     DebugPrimitive::WIRE_BOX,    DebugPrimitive::WIRE_AXIS_BOX,
      DebugPrimitive::WIRE_CAPSULE, DebugPrimitive::FILL_CAPSULE, DebugPrimitive::FILL_CYLINDER,
      DebugPrimitive::WIRE_CIRCLE,  DebugPrimitive::FILL_DISC,   DebugPrimitive::WIRE_CONE,
      DebugPrimitive::FILL_CONE,    DebugPrimitive::WIRE_AXIS,   DebugPrimitive::WIRE_FRUSTUM};
  ASSERT_EQ(utils.GetPrimitives().size(), int(std::size(kinds)));
  for (int i = 0; i < utils.GetPrimitives().size(); ++i) {
    EXPECT_EQ(utils.GetPrimitives()[i].m_eKind, kinds[i]) << i;
    if (kinds[i] != DebugPrimitive::WIRE_AXIS) {
      EXPECT_EQ(utils.GetPrimitives()[i].m_xColor, color) << i;
    }
  }
  const DebugPrimitive& line = utils.GetPrimitives()[0];
  EXPECT_EQ(line.m_avPoint[1], Vector3(1, 0, 0));
  EXPECT_FALSE(line.m_bDepthTest);
  EXPECT_FLOAT_EQ(utils.GetPrimitives()[3].m_fRadius, 2.0f);
  EXPECT_FALSE(utils.GetPrimitives()[4].m_bDepthTest);
  EXPECT_TRUE(utils.GetPrimitives()[6].m_bFlag);
  EXPECT_FLOAT_EQ(utils.GetPrimitives()[9].m_fRadius, 0.3f);
  EXPECT_FLOAT_EQ(utils.GetPrimitives()[14].m_fLength, 2.0f);
  EXPECT_EQ(utils.GetPrimitives()[16].m_xMatrix.GetO(), Vector3(1, 2, 3));
}

TEST(RenderUtils, BatchesCollectVerticesAndIndicesBetweenBeginAndEnd) {
  RenderUtilsRecorder utils;
  utils.AddVertex(Vector3(9, 9, 9), Core::O_RED);  // outside a batch: dropped
  utils.End();
  EXPECT_EQ(utils.GetPrimitives().size(), 0);
  EXPECT_EQ(utils.AllocVertex(2), -1);

  EXPECT_EQ(utils.Begin(PCT_TRIANGLE_LIST, true, false, nullptr, -1), 0);
  utils.AddVertex(Vector3(0, 0, 0), Core::O_RED);
  const int first = utils.AllocVertex(2);
  EXPECT_EQ(first, 1);
  utils.GetVertex(first)->m_vPosition = Vector3(1, 0, 0);
  utils.GetVertex(first + 1)->m_vPosition = Vector3(0, 1, 0);
  EXPECT_EQ(utils.GetVertex(3), nullptr);
  utils.AddIndex(0, 1, 2);
  utils.End();
  EXPECT_EQ(utils.Begin(PCT_LINE_STRIP, false, true, nullptr, 7), 1);
  utils.AddVertex(Vector3(0, 0, 0), Core::O_GREEN);
  utils.End();

  ASSERT_EQ(utils.CountPrimitives(DebugPrimitive::BATCH), 2);
  const DebugPrimitive& triangles = utils.GetPrimitives()[0];
  EXPECT_EQ(triangles.m_iType, PCT_TRIANGLE_LIST);
  ASSERT_EQ(triangles.m_aVertices.size(), 3);
  EXPECT_EQ(triangles.m_aVertices[2].m_vPosition, Vector3(0, 1, 0));
  EXPECT_EQ(triangles.m_aIndices.size(), 3);
  const DebugPrimitive& strip = utils.GetPrimitives()[1];
  EXPECT_EQ(strip.m_iType, PCT_LINE_STRIP);
  EXPECT_FALSE(strip.m_bDepthTest);
  EXPECT_TRUE(strip.m_bFlag);
  EXPECT_EQ(strip.m_iId, 7);
  EXPECT_EQ(strip.m_aVertices.size(), 1);

  utils.Clear();
  EXPECT_EQ(utils.GetPrimitives().size(), 0);
  EXPECT_EQ(utils.GetTexts().size(), 0);
}

}  // namespace
}  // namespace Arvenne::Graphics
