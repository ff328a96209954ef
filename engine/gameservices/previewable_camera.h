// A camera placed in a level that the editor can look through. It carries
// only its field of view; the cameras that derive from it (the race's
// scenaric cameras, the track's fixed elements) add their own behaviour.
#pragma once

#include "engine/gameservices/component.h"

namespace Arvenne::GameServices {

class PreviewableCamera : public Component {
  QV_MEMBER_REGISTRY(PreviewableCamera);

 public:
  static constexpr float c_fDefaultFov = 60.0f;

  PreviewableCamera(Actor& owner, CreationDesc& desc);
  ~PreviewableCamera() override;

  float GetFov() const { return m_fFov; }
  void SetFov(float fov) { m_fFov = fov; }

 protected:
  // "Fov".
  float m_fFov = c_fDefaultFov;
};

}  // namespace Arvenne::GameServices

QV_DECLARE_TYPE_INFO(Arvenne::GameServices::PreviewableCamera)
