// View contexts: validity, the frozen culling position, projection offsets,
// screen conversions, and the per-camera buffer checked against values
// computed apart in double precision.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "engine/graphics/camera.h"
#include "engine/graphics/view_context.h"
#include "engine/renderer/render_layer.h"
#include "tests/engine/graphics/graph_fixture.h"

namespace Arvenne::Graphics::Test {
namespace {

using D4 = std::array<double, 16>;

D4 Mul(const D4& a, const D4& b) {
  D4 r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) r[i * 4 + j] += a[i * 4 + k] * b[k * 4 + j];
  return r;
}

D4 Inverse(D4 a) {
  D4 r{};
  for (int i = 0; i < 4; ++i) r[i * 5] = 1.0;
  for (int c = 0; c < 4; ++c) {
    int pivot = c;
    for (int i = c + 1; i < 4; ++i)
      if (std::fabs(a[i * 4 + c]) > std::fabs(a[pivot * 4 + c])) pivot = i;
    for (int j = 0; j < 4; ++j) {
      std::swap(a[c * 4 + j], a[pivot * 4 + j]);
      std::swap(r[c * 4 + j], r[pivot * 4 + j]);
    }
    const double d = a[c * 4 + c];
    for (int j = 0; j < 4; ++j) {
      a[c * 4 + j] /= d;
      r[c * 4 + j] /= d;
    }
    for (int i = 0; i < 4; ++i) {
      if (i == c) continue;
      const double f = a[i * 4 + c];
      for (int j = 0; j < 4; ++j) {
        a[i * 4 + j] -= f * a[c * 4 + j];
        r[i * 4 + j] -= f * r[c * 4 + j];
      }
    }
  }
  return r;
}

class ViewContextTest : public GraphFixture {
 protected:
  void SetUp() override {
    GraphFixture::SetUp();
    m_oLayer.SetIsOnStack();
    ASSERT_EQ(m_oLayer.Create(), 0);
    ConstantBuffer::Desc desc;
    desc.m_sName = StringId("cbCameraStd");
    desc.m_uiSize = 288;
    desc.m_iSlot = 2;
    ASSERT_EQ(m_oLayer.CreateSharedCB(desc), 0);
    m_xCamera = new Camera();
    m_xCamera->SetClip(0.5f, 800.0f);
    m_xCamera->SetFov(1.2f);
  }
  void TearDown() override {
    g_bLockCullingQuery = false;
    m_xCamera = nullptr;
    m_oLayer.Destroy();
    GraphFixture::TearDown();
  }

  // The camera at `eye` looking at the origin, +Z up; its world matrix in
  // double for the reference.
  D4 PlaceCamera(double ex, double ey, double ez) {
    double f[3] = {-ex, -ey, -ez};
    const double fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    for (double& v : f) v /= fl;
    const double z[3] = {-f[0], -f[1], -f[2]};
    double x[3] = {-z[1], z[0], 0.0};  // (0, 0, 1) × z
    const double xl = std::sqrt(x[0] * x[0] + x[1] * x[1]);
    for (double& v : x) v /= xl;
    const double y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
    D4 world = {x[0], y[0], z[0], ex, x[1], y[1], z[1], ey, x[2], y[2], z[2], ez, 0, 0, 0, 1};
    Math::Matrix34 matrix;
    for (int i = 0; i < 12; ++i) matrix.m[i] = float(world[i]);
    m_xCamera->SetWorldMatrix(matrix);
    GraphNode::UpdateHierarchy(m_xCamera.Get());
    return world;
  }

  static Viewport MakeViewport(int x, int y, int w, int h) {
    Viewport viewport;
    viewport.x = x;
    viewport.y = y;
    viewport.width = w;
    viewport.height = h;
    return viewport;
  }

  RenderLayer m_oLayer;
  Core::StrongPtr<Camera> m_xCamera;
};

TEST_F(ViewContextTest, AFreshContextIsNotValidAndAnInitialisedOneIs) {
  ViewContext context;
  EXPECT_FALSE(context.IsValid());
  EXPECT_EQ(context.GetConstantBuffer(), m_oLayer.GetSharedCB(StringId("cbCameraStd")));
  PlaceCamera(3, -4, 2.5);
  context.InitFromCamera(m_xCamera.Get(), MakeViewport(0, 0, 640, 360), Math::Vector2(0, 0));
  EXPECT_TRUE(context.IsValid());
  context.SetCameraIndex(2);
  context.SetCullingPass(3);
  EXPECT_EQ(context.GetViewIndex(), 29u);
  EXPECT_EQ(context.GetViewIndexMask(), uint64_t(1) << 29);
  Viewport inverted = MakeViewport(0, 0, 640, 360);
  inverted.fMinDepth = 0.0f;
  inverted.fMaxDepth = 1.0f;
  context.ChangeRenderTargetViewport(inverted);
  EXPECT_FALSE(context.IsValid());
}

TEST_F(ViewContextTest, ALockedCullingQueryKeepsTheMainViewPosition) {
  PlaceCamera(3, -4, 2.5);
  ViewContext context;
  context.InitFromCamera(m_xCamera.Get(), MakeViewport(0, 0, 640, 360), Math::Vector2(0, 0));
  g_bLockCullingQuery = true;
  PlaceCamera(10, 1, 5);
  context.InitFromCamera(m_xCamera.Get(), MakeViewport(0, 0, 640, 360), Math::Vector2(0, 0));
  context.Init(Math::Vector3(10, 1, 5), context.GetView(), context.GetProjection(), MakeViewport(0, 0, 640, 360));
  EXPECT_NEAR(context.GetViewPosition().x, 10.0f, 1e-5f);
  EXPECT_NEAR(context.GetMainViewPosition().x, 3.0f, 1e-5f);
  float buffer[72];
  context.FillPerCameraCB(buffer);
  EXPECT_NEAR(buffer[28], 3.0f, 1e-5f);  // byte 112
  EXPECT_NEAR(buffer[29], -4.0f, 1e-5f);
}

TEST_F(ViewContextTest, ProjectionOffsetsComeAndGo) {
  PlaceCamera(3, -4, 2.5);
  ViewContext context;
  context.InitFromCamera(m_xCamera.Get(), MakeViewport(0, 0, 640, 360), Math::Vector2(0.5f, -0.25f));
  EXPECT_NEAR(context.GetProjection()(0, 2), 0.5f, 1e-6f);
  EXPECT_NEAR(context.GetProjection()(1, 2), -0.25f, 1e-6f);
  EXPECT_NEAR(context.GetProjectionNoOffset(0)(0, 2), 0.0f, 1e-6f);
  EXPECT_NEAR(context.GetProjectionNoOffset(0)(1, 2), 0.0f, 1e-6f);
  EXPECT_NEAR(context.GetProjection()(0, 2), 0.5f, 1e-6f);  // unchanged by the query
  context.ResetProjectionOffset();
  EXPECT_EQ(context.GetProjectionOffset().x, 0.0f);
  EXPECT_EQ(context.GetProjectionOffset().y, 0.0f);
  EXPECT_NEAR(context.GetProjection()(0, 2), 0.0f, 1e-6f);
  context.SetActive(RenderLayer::GetContextId(0), true);
  const float* uploaded =
      reinterpret_cast<const float*>(m_oLayer.GetSharedCB(StringId("cbCameraStd"))->FindContextData(0x80));
  ASSERT_NE(uploaded, nullptr);
  EXPECT_EQ(uploaded[68], 0.0f);  // byte 272
  // An orthographic camera keeps the offset it had and does not apply it.
  context.InitFromCamera(m_xCamera.Get(), MakeViewport(0, 0, 640, 360), Math::Vector2(0.5f, 0.5f));
  m_xCamera->SetOrthographic(true, 100.0f);
  context.InitFromCamera(m_xCamera.Get(), MakeViewport(0, 0, 640, 360), Math::Vector2(0.1f, 0.1f));
  EXPECT_EQ(context.GetProjectionOffset().x, 0.5f);
  EXPECT_EQ(context.GetProjection()(0, 2), 0.0f);
  EXPECT_NEAR(context.GetProjection()(0, 0), 2.0f / 100.0f, 1e-7f);
}

TEST_F(ViewContextTest, ScreenConversions) {
  PlaceCamera(3, -4, 2.5);
  ViewContext context;
  context.InitFromCamera(m_xCamera.Get(), MakeViewport(100, 50, 640, 360), Math::Vector2(0, 0));
  Math::Vector2 projected;
  context.ScreenToProjSpace(projected, 100.0f, 50.0f);
  EXPECT_FLOAT_EQ(projected.x, -1.0f);
  EXPECT_FLOAT_EQ(projected.y, 1.0f);
  context.ScreenToProjSpace(projected, 740.0f, 410.0f);
  EXPECT_FLOAT_EQ(projected.x, 1.0f);
  EXPECT_FLOAT_EQ(projected.y, -1.0f);
  // Screen to world and back lands on the pixel; world to screen (on whole
  // pixels, which ScreenToWorld reads) and back to world within 1e-4.
  for (const Math::Vector3& pixel : {Math::Vector3(420, 230, 0.5f), Math::Vector3(137, 300, 0.9f),
                                     Math::Vector3(700, 60, 0.01f)}) {
    Math::Vector3 world;
    context.ScreenToWorld(world, pixel);
    Math::Vector3 screen;
    ASSERT_TRUE(context.WorldToScreen(screen, world));
    EXPECT_NEAR(screen.x, pixel.x, 1e-2f);
    EXPECT_NEAR(screen.y, pixel.y, 1e-2f);
    EXPECT_NEAR(screen.z, pixel.z, 1e-4f);
    Math::Vector3 back;
    context.ScreenToWorld(back, Math::Vector3(std::round(screen.x), std::round(screen.y), screen.z));
    const float scale = std::fmax(1.0f, std::fabs(world.x) + std::fabs(world.y) + std::fabs(world.z));
    EXPECT_NEAR(back.x, world.x, 1e-4f * scale);
    EXPECT_NEAR(back.y, world.y, 1e-4f * scale);
    EXPECT_NEAR(back.z, world.z, 1e-4f * scale);
  }
  Math::Vector3 screen;
  // Behind the camera nothing projects.
  EXPECT_FALSE(context.WorldToScreen(screen, Math::Vector3(6, -8, 5)));
}

TEST_F(ViewContextTest, ThePerCameraBufferHoldsEveryValueAtItsOffset) {
  const D4 world = PlaceCamera(3, -4, 2.5);
  ViewContext context;
  const int w = 640, h = 360;
  context.InitFromCamera(m_xCamera.Get(), MakeViewport(0, 0, w, h), Math::Vector2(0.0f, 0.0f));
  context.SetCameraIndex(1);
  context.SetActive(RenderLayer::GetContextId(0, 3), true);
  const float* cb =
      reinterpret_cast<const float*>(m_oLayer.GetSharedCB(StringId("cbCameraStd"))->FindContextData(0x83));
  ASSERT_NE(cb, nullptr);

  // The reference, in double.
  const double n = 0.5, f = 800.0, aspect = double(w) / double(h);
  D4 projection{};
  projection[0] = 1.0 / std::tan(1.2 / 2.0);
  projection[5] = projection[0] * aspect;
  projection[10] = n / (f - n);
  projection[11] = n * f / (f - n);
  projection[14] = -1.0;
  D4 rotation = world;  // R: the camera's rotation
  rotation[3] = rotation[7] = rotation[11] = 0.0;
  const D4 viewRotation = Inverse(rotation);
  const D4 inverseProjection = Inverse(projection);
  const D4 clipToWorld = Mul(rotation, inverseProjection);
  const double heading = std::atan2(rotation[4], rotation[0]);
  D4 headingMatrix = {std::cos(heading), -std::sin(heading), 0, 0, std::sin(heading), std::cos(heading), 0, 0,
                      0, 0, 1, 0, 0, 0, 0, 1};
  const D4 projected = Mul(projection, viewRotation);
  std::array<double, 72> expected{};
  for (int i = 0; i < 16; ++i) expected[i] = projected[i];
  expected[16] = 3;
  expected[17] = -4;
  expected[18] = 2.5;
  expected[19] = 1;
  expected[20] = inverseProjection[10];
  expected[21] = inverseProjection[11];
  expected[22] = inverseProjection[14];
  expected[23] = inverseProjection[15];
  expected[24] = -world[2];
  expected[25] = -world[6];
  expected[26] = -world[10];
  expected[28] = 3;
  expected[29] = -4;
  expected[30] = 2.5;
  expected[31] = 1;  // the camera index
  for (int i = 0; i < 16; ++i) expected[32 + i] = headingMatrix[i];
  expected[48] = n;
  expected[49] = f;
  for (int i = 0; i < 16; ++i) expected[52 + i] = clipToWorld[i];
  for (int i = 0; i < 72; ++i) {
    const double tolerance = 1e-4 * std::fmax(1.0, std::fabs(expected[i]));
    EXPECT_NEAR(cb[i], expected[i], tolerance) << "byte " << i * 4;
  }
  // A camera whose first axis stands vertical takes its heading from the
  // row 0 and row 1 elements of its second axis.
  const float angle = 0.7f;
  Math::Matrix34 tilted;
  const float c = std::cos(angle), s = std::sin(angle);
  const float rows[12] = {0, -s, c, 1, 0, c, s, 2, -1, 0, 0, 3};  // columns (0,0,-1), (-s,c,0), (c,s,0)
  for (int i = 0; i < 12; ++i) tilted.m[i] = rows[i];
  m_xCamera->SetWorldMatrix(tilted);
  GraphNode::UpdateHierarchy(m_xCamera.Get());
  context.InitFromCamera(m_xCamera.Get(), MakeViewport(0, 0, w, h), Math::Vector2(0.0f, 0.0f));
  float down[72];
  context.FillPerCameraCB(down);
  const double vertical = std::atan2(double(s), double(c));  // atan2(-R01, R11)
  EXPECT_NEAR(down[32], std::cos(vertical), 1e-4);
  EXPECT_NEAR(down[36], std::sin(vertical), 1e-4);
}

}  // namespace
}  // namespace Arvenne::Graphics::Test
