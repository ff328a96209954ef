// A camera of the scene graph: a node whose world matrix places the eye
// (looking down its local -Z, up its local Y), with the projection's
// parameters. View contexts are built from it.
#pragma once

#include "engine/graphics/graph_node.h"
#include "engine/reflection/type_info_traits.h"

namespace Arvenne::Graphics {

// Freezes the main view position of view contexts (culling and level of
// detail keep the frozen point while the camera moves on).
extern bool g_bLockCullingQuery;

class Camera : public GraphNode {
 public:
  Camera() = default;
  const TYPE_INFO* GetTypeInfo() const override;
  uint32_t SizeOf() const override { return sizeof(Camera); }

  float GetNearClip() const { return m_fNearClip; }
  float GetFarClip() const { return m_fFarClip; }
  void SetClip(float nearClip, float farClip) {
    m_fNearClip = nearClip;
    m_fFarClip = farClip;
  }
  // Vertical field of view in radians.
  float GetFov() const { return m_fFov; }
  void SetFov(float fov) { m_fFov = fov; }
  // Multiplies the viewport's aspect ratio.
  float GetAspectFactor() const { return m_fAspectFactor; }
  void SetAspectFactor(float factor) { m_fAspectFactor = factor; }
  bool IsOrthographic() const { return m_bOrthographic; }
  float GetOrthographicSize() const { return m_fOrthographicSize; }
  void SetOrthographic(bool orthographic, float size) {
    m_bOrthographic = orthographic;
    m_fOrthographicSize = size;
  }

 private:
  float m_fNearClip = 0.1f;
  float m_fFarClip = 1000.0f;
  float m_fFov = 1.0471976f;  // 60 degrees
  float m_fAspectFactor = 1.0f;
  bool m_bOrthographic = false;
  float m_fOrthographicSize = 1.0f;
};

}  // namespace Arvenne::Graphics

QV_DECLARE_TYPE_INFO(Arvenne::Graphics::Camera)
