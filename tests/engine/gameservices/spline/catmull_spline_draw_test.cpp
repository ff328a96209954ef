// The spline's debug drawing through the recording render utilities: points
// as red wire spheres, indices as world texts, the curve as one line strip
// from the first point to the last (back to the first when closed).
#include <gtest/gtest.h>

#include "engine/gameservices/spline/catmull_spline.h"
#include "engine/graphics/render_utils_recorder.h"

namespace Arvenne::GameServices {
namespace {

using Graphics::DebugPrimitive;
using Math::Vector3;

CatmullSpline MakeSpline(bool closed) {
  CatmullSpline spline;
  spline.SetWorldTransform({5, 0, 0});
  for (const Vector3& p : {Vector3(5, 0, 0), Vector3(25, 0, 0), Vector3(25, 20, 0), Vector3(5, 20, 0)}) spline.AddCp(p);
  spline.SetClosed(closed);
  spline.Rebuild();
  return spline;
}

TEST(CatmullSplineDraw, PointsAndCurve) {
  for (const bool closed : {false, true}) {
    const CatmullSpline spline = MakeSpline(closed);
    Graphics::ScopedRenderUtilsRecorder recorder;
    const Core::Color32 cyan(0, 255, 255, 255);
    spline.Draw(cyan, true, true, nullptr, 0.5f);
    EXPECT_EQ(recorder->CountPrimitives(DebugPrimitive::WIRE_SPHERE), 4);
    const DebugPrimitive* sphere = recorder->FindPrimitive(DebugPrimitive::WIRE_SPHERE);
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(sphere->m_fRadius, 0.5f);
    EXPECT_EQ(sphere->m_xColor, Core::Color32(255, 0, 0, 255));
    const DebugPrimitive* strip = recorder->FindPrimitive(DebugPrimitive::BATCH);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->m_iType, Graphics::PCT_LINE_STRIP);
    ASSERT_GT(strip->m_aVertices.size(), 8);
    EXPECT_EQ(strip->m_aVertices[0].m_vPosition, Vector3(5, 0, 0));
    const Vector3 last = strip->m_aVertices[strip->m_aVertices.size() - 1].m_vPosition;
    EXPECT_EQ(last, closed ? Vector3(5, 0, 0) : Vector3(5, 20, 0)) << closed;
    EXPECT_EQ(strip->m_aVertices[1].m_xColor, cyan);
  }
}

TEST(CatmullSplineDraw, RangesOutsideThePointsDrawNothing) {
  const CatmullSpline spline = MakeSpline(false);
  Graphics::ScopedRenderUtilsRecorder recorder;
  spline.DrawControlPoints(-1, 2, 1.0f, Core::Color32(255, 0, 0), true, true);
  spline.DrawControlPoints(0, 4, 1.0f, Core::Color32(255, 0, 0), true, true);
  spline.DrawCurve(2, 2, Core::Color32(255, 0, 0), true, nullptr);
  spline.DrawCurve(0, 9, Core::Color32(255, 0, 0), true, nullptr);
  EXPECT_TRUE(recorder->GetPrimitives().empty());
  spline.DrawControlPoints(1, 2, 1.0f, Core::Color32(255, 0, 0), true, true);
  EXPECT_EQ(recorder->CountPrimitives(DebugPrimitive::WIRE_SPHERE), 2);
  ASSERT_NE(recorder->FindText("2"), nullptr);
  EXPECT_EQ(recorder->FindText("2")->m_vPosition, Vector3(25, 20, 0));
  // Nothing without render utilities.
  Graphics::SetRenderUtils(nullptr);
  spline.Draw(Core::Color32(255, 0, 0), true, true, nullptr, 1.0f);
}

}  // namespace
}  // namespace Arvenne::GameServices
