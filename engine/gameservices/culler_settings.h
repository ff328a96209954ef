// The component a level places once to tune distance culling: the nearest
// distance at which the visibility culler may drop an object, the factor of
// the distance beyond which animations stop, and the distance at which
// spline instancers spawn their instances. The newest instance is the
// current one; code without a component in reach (the spline instancers)
// asks the static accessors, which answer the defaults while no level has
// one.
#pragma once

#include "engine/core/events/event.h"
#include "engine/gameservices/component.h"

namespace Arvenne::GameServices {

class CullerSettings : public Component {
  QV_MEMBER_REGISTRY(CullerSettings);

 public:
  static constexpr float c_fDefaultMinimumCullingDistance = 100.0f;
  static constexpr float c_fDefaultMaximumAnimationDistanceFactor = 0.75f;
  static constexpr float c_fDefaultSplineSpawnCullDistance = 150.0f;

  // Becomes the current instance.
  CullerSettings(Actor& owner, CreationDesc& desc);
  // Clears the record of the current instance only when it is this one.
  ~CullerSettings() override;

  // The newest live instance, or null.
  static CullerSettings* GetInstance() { return s_pInstance; }
  // The current instance's "SplineSpawn Cull Distance", 150 without one.
  static float GetSplineSpawnCullDistance();

  float GetMinimumCullingDistance() const { return m_fMinimumCullingDistance; }
  float GetMaximumAnimationDistanceFactor() const { return m_fMaximumAnimationDistanceFactor; }

  // "Minimum Culling Distance" (and its older name "Distance Culling
  // Factor") goes to the visibility culler; "Maximum Animation Distance
  // Factor" is announced with "AnimationDistFactor" on the default channel
  // for the animation side to read.
  void OnPropertyModified(const StringId& name, bool flag) override;

  // Sent, without arguments, when the animation distance factor changes.
  static const Core::EventDef& GetAnimationDistFactorEvent();

 protected:
  int Start(Game::GameContext& context) override;

 private:
  // Hands the minimum culling distance to the visibility culler, whose
  // distance settings keep their other values. The culler comes with the
  // renderer; until it exists there is nothing to tune.
  void ApplyCullingDistance();

  // Consecutive, in the order they are declared.
  float m_fMinimumCullingDistance = c_fDefaultMinimumCullingDistance;
  float m_fMaximumAnimationDistanceFactor = c_fDefaultMaximumAnimationDistanceFactor;
  float m_fSplineSpawnCullDistance = c_fDefaultSplineSpawnCullDistance;

  static inline CullerSettings* s_pInstance = nullptr;
};

}  // namespace Arvenne::GameServices

QV_DECLARE_TYPE_INFO(Arvenne::GameServices::CullerSettings)
