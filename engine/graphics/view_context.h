// Everything a render pass needs of one point of view: the source camera,
// view and projection (one set per eye in stereo), the viewport, the clip
// range, the sub-pixel projection offset of temporal anti-aliasing, the
// culling frustum, and the shared per-camera constant buffer "cbCameraStd"
// that shaders read. The render loop builds one per camera and culling pass;
// picking and the HUD use its screen and world conversions.
#pragma once

#include <cstdint>

#include "engine/core/string_id.h"
#include "engine/math/frustum.h"
#include "engine/math/matrix.h"
#include "engine/math/vector.h"
#include "engine/renderer/transform_matrix.h"
#include "engine/renderer/viewport.h"

namespace Arvenne::Graphics {

class Camera;
class ConstantBuffer;

class ViewContext {
 public:
  static constexpr uint32_t c_uiCameraBufferSize = 288;
  static constexpr uint32_t c_uiCullingPassesPerCamera = 13;

  // Takes "cbCameraStd" from the render layer (none without one).
  ViewContext();

  void Init(const Math::Vector3& position, const Math::Matrix44& view, const Math::Matrix44& projection,
            const Viewport& viewport);
  void InitFromCamera(const Camera* camera, const Viewport& viewport, const Math::Vector2& offset);
  void InitFromCameraStereo(const Camera* camera, const Math::Matrix34& leftEye, const Math::Matrix34& rightEye,
                            const Viewport& viewport);

  void SetProjection(const Math::Matrix44& projection);
  void SetViewProjection(const Math::Matrix44& view, const Math::Matrix44& projection);
  void SetViewProjectionStereo(const Math::Matrix44& left, const Math::Matrix44& right,
                               const Math::Matrix44& projection);
  void ResetProjectionOffset();
  Math::Matrix44 GetProjectionNoOffset(int eye) const;

  void RebuildFrustum();
  void OverideFrustumSidePlanes(const Math::Vector2 planes[4], bool flip);
  bool IsValid() const;

  void ChangeRenderTargetViewport(const Viewport& viewport) { m_oViewport = viewport; }
  void SetClipSpaceBound(const Math::Vector2& minimum, const Math::Vector2& maximum) {
    m_vClipMin = minimum;
    m_vClipMax = maximum;
  }
  void SetCameraIndex(uint16_t index) { m_uiCameraIndex = index; }
  void SetCullingPass(int32_t pass) { m_eCullingPass = pass; }
  void SetName(StringId name) { m_sName = name; }

  // Pixel to normalised device x, y.
  void ScreenToProjSpace(Math::Vector2& out, float x, float y) const;
  // Screen position with depth to world.
  void ScreenToWorld(Math::Vector3& out, const Math::Vector3& screen) const;
  void WorldToProj(Math::Vector4& out, const Math::Vector3& world) const;
  // False for points that do not project (w of 0, depth beyond 1, clip z and
  // w of opposite signs).
  bool Project(Math::Vector3& out, const Math::Vector4& point) const;
  bool Project(Math::Vector3& out, const Math::Vector3& point) const;
  bool WorldToScreen(Math::Vector3& out, const Math::Vector3& world) const;

  // With `update`, fills the per-camera buffer for the command context.
  void SetActive(uint32_t contextId, bool update);
  // Fills the 288 bytes of the per-camera buffer into `out` (the layout
  // SetActive uploads).
  void FillPerCameraCB(float* out) const;

  const Math::Matrix44& GetView(int eye = 0) const { return Set(eye).Get(TransformMatrix::E_VIEW); }
  const Math::Matrix44& GetInverseView(int eye = 0) const { return Set(eye).Get(TransformMatrix::E_INVERSE_VIEW); }
  const Math::Matrix44& GetProjection(int eye = 0) const { return Set(eye).Get(TransformMatrix::E_PROJECTION); }
  const Math::Matrix44& GetViewProjection(int eye = 0) const {
    return Set(eye).Get(TransformMatrix::E_VIEW_PROJECTION);
  }
  const Math::Matrix44& GetInverseViewProjection(int eye = 0) const {
    return Set(eye).Get(TransformMatrix::E_INVERSE_VIEW_PROJECTION);
  }
  const float* GetInverseProjectionValues(int eye = 0) const { return Set(eye).GetInverseProjectionValues(); }
  const TransformMatrix& GetTransformMatrix(int eye = 0) const { return Set(eye); }
  const Viewport& GetViewport() const { return m_oViewport; }
  const Math::Frustum& GetFrustum() const { return m_oFrustum; }
  const Math::Vector2& GetClipSpaceMin() const { return m_vClipMin; }
  const Math::Vector2& GetClipSpaceMax() const { return m_vClipMax; }
  const Math::Vector2& GetProjectionOffset() const { return m_vProjectionOffset; }
  const Camera* GetCamera() const { return m_pCamera; }
  ConstantBuffer* GetConstantBuffer() const { return m_pConstantBuffer; }
  int32_t GetCullingPass() const { return m_eCullingPass; }
  uint16_t GetCameraIndex() const { return m_uiCameraIndex; }
  bool IsStereoscopic() const { return m_bStereoscopic; }
  StringId GetName() const { return m_sName; }
  const Math::Vector3& GetViewPosition() const { return m_vViewPosition; }
  const Math::Vector3& GetMainViewPosition() const { return m_vMainViewPosition; }
  // The negated third column of the inverse view.
  Math::Vector3 GetViewDirection() const;
  float GetNearClip() const { return m_fNearClip; }
  float GetFarClip() const { return m_fFarClip; }
  uint32_t GetViewIndex() const { return uint32_t(m_uiCameraIndex) * c_uiCullingPassesPerCamera + uint32_t(m_eCullingPass); }
  uint64_t GetViewIndexMask() const { return GetViewIndex() < 64 ? uint64_t(1) << GetViewIndex() : 0; }

 private:
  const TransformMatrix& Set(int eye) const { return m_aMatrices[eye == 1 ? 1 : 0]; }
  void SetPositions(const Math::Vector3& position);
  // The camera's view (the inverse of its world matrix) and its projection
  // without offset; the aspect from the viewport.
  bool CameraMatrices(const Camera* camera, Math::Matrix44& view, Math::Matrix44& projection) const;

  Math::Vector3 m_vViewPosition{0.0f, 0.0f, 0.0f};
  Math::Vector3 m_vMainViewPosition{0.0f, 0.0f, 0.0f};
  TransformMatrix m_aMatrices[2];
  Viewport m_oViewport;
  Math::Frustum m_oFrustum;
  float m_fNearClip = 0.0f;
  float m_fFarClip = 0.0f;
  Math::Vector2 m_vClipMin{-1.0f, -1.0f};
  Math::Vector2 m_vClipMax{1.0f, 1.0f};
  Math::Vector2 m_vProjectionOffset{0.0f, 0.0f};
  const Camera* m_pCamera = nullptr;
  ConstantBuffer* m_pConstantBuffer = nullptr;
  int32_t m_eCullingPass = 0;
  uint16_t m_uiCameraIndex = 0;
  bool m_bStereoscopic = false;
  StringId m_sName;
};

}  // namespace Arvenne::Graphics
