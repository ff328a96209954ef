// Arvenne::GameServices::RainOcclusionBox - marks a box (a roof, a bridge, a
// tunnel mouth) under which no rain falls.
//
// The box is its actor's world transform (the scale gives its size), handed
// to the weather renderer and registered again whenever the actor or the
// component changes. Rain boxes only turn about the vertical: the component
// takes any other rotation off its actor. Without a weather renderer nothing
// is registered; the actor is straightened all the same.
#pragma once

#include "engine/gameservices/component.h"
#include "engine/math/geometry.h"

namespace Arvenne::GameServices {

class RainOcclusionBox : public Component {
  QV_MEMBER_REGISTRY(RainOcclusionBox);

 public:
  RainOcclusionBox(Actor& owner, CreationDesc& desc);
  ~RainOcclusionBox() override;

  void OnPropertyModified(const StringId& property, bool flag) override;
  void OnActorPropertyModified(const StringId& property, bool flag) override;
  int DrawGizmo(const Graphics::ViewContext& view) override;

  bool GetRenderToTexture() const { return m_bRenderToTexture; }
  int GetOcclusionBoxIndex() const { return m_iOcclusionBoxIndex; }
  // The box as it is (or would be) registered: the actor's world transform.
  Math::OrientedBox GetBox() const;

 protected:
  int PostObjectInit(CreationDesc& desc) override;

 private:
  // Keeps only the rotation about the world Z axis.
  void MakeYawOnly();
  void Register();

  int m_iOcclusionBoxIndex = -1;
  bool m_bRenderToTexture = false;
};

}  // namespace Arvenne::GameServices

QV_DECLARE_TYPE_INFO(Arvenne::GameServices::RainOcclusionBox)
