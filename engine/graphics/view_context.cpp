#include "engine/graphics/view_context.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/graphics/camera.h"
#include "engine/math/transform.h"
#include "engine/renderer/render_layer.h"

namespace Arvenne::Graphics {

namespace {

Math::Matrix44 Inverted(const Math::Matrix44& matrix) {
  Math::Matrix44 inverse = Math::M_MATRIX_IDENTITY;
  matrix.Inverse(inverse);
  return inverse;
}

void Put(float*& out, const Math::Matrix44& matrix) {
  std::memcpy(out, matrix.m, sizeof(matrix.m));
  out += 16;
}

void Put(float*& out, float a, float b, float c, float d) {
  out[0] = a;
  out[1] = b;
  out[2] = c;
  out[3] = d;
  out += 4;
}

}  // namespace

ViewContext::ViewContext() {
  if (RenderLayer* layer = RenderLayer::s_pInstance) m_pConstantBuffer = layer->GetSharedCB(StringId("cbCameraStd"));
}

void ViewContext::SetPositions(const Math::Vector3& position) {
  m_vViewPosition = position;
  if (!g_bLockCullingQuery) m_vMainViewPosition = position;
}

void ViewContext::Init(const Math::Vector3& position, const Math::Matrix44& view, const Math::Matrix44& projection,
                       const Viewport& viewport) {
  SetPositions(position);
  m_pCamera = nullptr;
  m_aMatrices[0].SetViewProjection(view, projection);
  RebuildFrustum();
  m_oViewport = viewport;
}

bool ViewContext::CameraMatrices(const Camera* camera, Math::Matrix44& view, Math::Matrix44& projection) const {
  const Math::Matrix34& world = camera->GetWorldMatrix();
  view = Inverted(Math::Matrix44(world));
  const float aspect = m_oViewport.height != 0
                           ? float(m_oViewport.width) / float(m_oViewport.height) * camera->GetAspectFactor()
                           : camera->GetAspectFactor();
  if (camera->IsOrthographic()) {
    Math::MatrixOrthoRH(&projection, camera->GetOrthographicSize(), camera->GetOrthographicSize() / aspect, 0.0f,
                        camera->GetFarClip());
    return false;
  }
  Math::MatrixPerspectiveFovRH(&projection, camera->GetFov(), camera->GetNearClip(), camera->GetFarClip(), aspect);
  return true;
}

void ViewContext::InitFromCamera(const Camera* camera, const Viewport& viewport, const Math::Vector2& offset) {
  if (camera == nullptr) return;
  m_pCamera = camera;
  m_fNearClip = camera->GetNearClip();
  m_fFarClip = camera->GetFarClip();
  m_oViewport = viewport;
  SetPositions(camera->GetWorldMatrix().GetTranslation());
  Math::Matrix44 view, projection;
  if (CameraMatrices(camera, view, projection)) {
    m_vProjectionOffset = offset;
    projection(0, 2) += offset.x;
    projection(1, 2) += offset.y;
  }
  m_aMatrices[0].SetViewProjection(view, projection);
  RebuildFrustum();
}

void ViewContext::InitFromCameraStereo(const Camera* camera, const Math::Matrix34& leftEye,
                                       const Math::Matrix34& rightEye, const Viewport& viewport) {
  if (camera == nullptr) return;
  m_bStereoscopic = true;
  m_pCamera = camera;
  m_fNearClip = camera->GetNearClip();
  m_fFarClip = camera->GetFarClip();
  m_oViewport = viewport;
  SetPositions(camera->GetWorldMatrix().GetTranslation());
  Math::Matrix44 view, projection;
  CameraMatrices(camera, view, projection);
  m_aMatrices[0].SetViewProjection(Inverted(Math::Matrix44(leftEye)), projection);
  m_aMatrices[1].SetViewProjection(Inverted(Math::Matrix44(rightEye)), projection);
  RebuildFrustum();
}

void ViewContext::SetProjection(const Math::Matrix44& projection) {
  m_aMatrices[0].SetProjection(projection);
  if (m_bStereoscopic) m_aMatrices[1].SetProjection(projection);
  RebuildFrustum();
}

void ViewContext::SetViewProjection(const Math::Matrix44& view, const Math::Matrix44& projection) {
  m_aMatrices[0].SetViewProjection(view, projection);
  RebuildFrustum();
}

void ViewContext::SetViewProjectionStereo(const Math::Matrix44& left, const Math::Matrix44& right,
                                          const Math::Matrix44& projection) {
  m_aMatrices[0].SetViewProjection(left, projection);
  m_aMatrices[1].SetViewProjection(right, projection);
  RebuildFrustum();
}

Math::Matrix44 ViewContext::GetProjectionNoOffset(int eye) const {
  Math::Matrix44 projection = GetProjection(eye);
  projection(0, 2) -= m_vProjectionOffset.x;
  projection(1, 2) -= m_vProjectionOffset.y;
  return projection;
}

void ViewContext::ResetProjectionOffset() {
  const Math::Matrix44 projection = GetProjectionNoOffset(0);
  m_aMatrices[0].SetProjection(projection);
  if (m_bStereoscopic) m_aMatrices[1].SetProjection(projection);
  RebuildFrustum();
  m_vProjectionOffset = Math::Vector2(0.0f, 0.0f);
}

void ViewContext::RebuildFrustum() {
  m_oFrustum.BuildFromViewProj(GetViewProjection(0), Math::Vector3(m_vClipMin.x, m_vClipMin.y, 1.0f),
                               Math::Vector3(m_vClipMax.x, m_vClipMax.y, 0.0f));
}

void ViewContext::OverideFrustumSidePlanes(const Math::Vector2 planes[4], bool flip) {
  m_oFrustum.OverideSidePlanes(GetViewProjection(0), planes, flip);
}

bool ViewContext::IsValid() const {
  return m_oFrustum.IsValid() && m_oViewport.width != 0 && m_oViewport.height != 0 && m_vClipMax.x > m_vClipMin.x &&
         m_vClipMax.y > m_vClipMin.y && m_oViewport.fMinDepth <= 1.0f && m_oViewport.fMinDepth >= m_oViewport.fMaxDepth &&
         m_oViewport.fMaxDepth < 1.0f;
}

Math::Vector3 ViewContext::GetViewDirection() const {
  const Math::Matrix44& inverseView = GetInverseView(0);
  return Math::Vector3(-inverseView(0, 2), -inverseView(1, 2), -inverseView(2, 2));
}

void ViewContext::ScreenToProjSpace(Math::Vector2& out, float x, float y) const {
  // An empty viewport has no pixels to convert: the centre is given.
  if (m_oViewport.width == 0 || m_oViewport.height == 0) {
    out = Math::Vector2(0.0f, 0.0f);
    return;
  }
  out.x = (x - float(m_oViewport.x)) * 2.0f / float(m_oViewport.width) - 1.0f;
  out.y = 1.0f - (y - float(m_oViewport.y)) / float(m_oViewport.height) * 2.0f;
}

void ViewContext::ScreenToWorld(Math::Vector3& out, const Math::Vector3& screen) const {
  Math::Vector2 projected;
  ScreenToProjSpace(projected, std::trunc(screen.x), std::trunc(screen.y));
  const Math::Vector4 point = GetInverseViewProjection(0) * Math::Vector4(projected.x, projected.y, screen.z, 1.0f);
  const float w = point.w != 0.0f ? point.w : 1.0f;
  out = Math::Vector3(point.x / w, point.y / w, point.z / w);
}

void ViewContext::WorldToProj(Math::Vector4& out, const Math::Vector3& world) const {
  out = GetViewProjection(0) * Math::Vector4(world.x, world.y, world.z, 1.0f);
}

bool ViewContext::Project(Math::Vector3& out, const Math::Vector4& point) const {
  const Math::Vector4 clip = GetViewProjection(0) * point;
  if (clip.w == 0.0f) return false;
  out = Math::Vector3(clip.x / clip.w, clip.y / clip.w, clip.z / clip.w);
  return !(out.z > 1.0f || clip.z * clip.w < 0.0f);
}

bool ViewContext::Project(Math::Vector3& out, const Math::Vector3& point) const {
  return Project(out, Math::Vector4(point.x, point.y, point.z, 1.0f));
}

bool ViewContext::WorldToScreen(Math::Vector3& out, const Math::Vector3& world) const {
  Math::Vector3 projected;
  if (!Project(projected, world)) return false;
  out.x = (projected.x * 0.5f + 0.5f) * float(m_oViewport.width) + float(m_oViewport.x);
  out.y = float(m_oViewport.height) - (projected.y * 0.5f + 0.5f) * float(m_oViewport.height) + float(m_oViewport.y);
  out.z = projected.z;
  return true;
}

void ViewContext::FillPerCameraCB(float* out) const {
  const TransformMatrix& set = m_aMatrices[0];
  const Math::Matrix44& inverseView = set.Get(TransformMatrix::E_INVERSE_VIEW);
  const Math::Vector3 cameraPosition = inverseView.GetTranslation();
  Math::Matrix44 rotation = inverseView;  // R: the inverse view without translation
  rotation.SetTranslation(0.0f, 0.0f, 0.0f);
  const Math::Matrix44 viewRotation = Inverted(rotation);
  const float s = std::clamp(-rotation(2, 0), -1.0f, 1.0f);
  const float heading = std::fabs(s) < 0.99999f ? std::atan2(rotation(1, 0), rotation(0, 0))
                                                 : std::atan2(-rotation(0, 1), rotation(1, 1));
  Math::Matrix44 headingRotation = Math::M_MATRIX_IDENTITY;
  headingRotation.SetRotationZ(heading);
  const Math::Matrix44& projection = set.Get(TransformMatrix::E_PROJECTION);
  Math::Matrix44 offset = Math::M_MATRIX_IDENTITY;
  offset.SetTranslation(cameraPosition - m_vViewPosition);
  const float* inverseProjection = set.GetInverseProjectionValues();

  float* cursor = out;
  Put(cursor, projection * viewRotation);                                                     // 0
  Put(cursor, cameraPosition.x, cameraPosition.y, cameraPosition.z, inverseView(3, 3));       // 64
  Put(cursor, inverseProjection[0], inverseProjection[1], inverseProjection[2], inverseProjection[3]);  // 80
  Put(cursor, -inverseView(0, 2), -inverseView(1, 2), -inverseView(2, 2), 0.0f);               // 96
  Put(cursor, m_vMainViewPosition.x, m_vMainViewPosition.y, m_vMainViewPosition.z, float(m_uiCameraIndex));  // 112
  Put(cursor, headingRotation);                                                                // 128
  Put(cursor, m_fNearClip, m_fFarClip, 0.0f, 0.0f);                                            // 192
  Put(cursor, offset * rotation * Inverted(projection));                                       // 208
  Put(cursor, m_vProjectionOffset.x, m_vProjectionOffset.y, 0.0f, 0.0f);                       // 272
}

void ViewContext::SetActive(uint32_t contextId, bool update) {
  if (!update) return;
  RenderLayer* layer = RenderLayer::s_pInstance;
  if (layer == nullptr || m_pConstantBuffer == nullptr || m_pConstantBuffer->GetSize() < c_uiCameraBufferSize) return;
  auto* data = static_cast<float*>(layer->MapConstantBuffer(contextId, m_pConstantBuffer));
  if (data == nullptr) return;
  FillPerCameraCB(data);
  layer->UnmapConstantBuffer(contextId, m_pConstantBuffer);
}

}  // namespace Arvenne::Graphics
