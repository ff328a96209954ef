// The matrices of one point of view: view and projection and what is
// derived from them, recomputed whenever either changes, and the four
// inverse-projection values shaders use to rebuild view-space depth.
#pragma once

#include "engine/math/matrix.h"

namespace Arvenne::Graphics {

class TransformMatrix {
 public:
  enum EType : int {
    E_VIEW = 0,
    E_INVERSE_VIEW = 1,
    E_INVERSE_VIEW_NO_TRANSLATION = 2,
    E_PROJECTION = 3,
    E_VIEW_PROJECTION = 4,
    E_INVERSE_VIEW_PROJECTION = 5,
    E_COUNT = 6,
  };

  TransformMatrix();
  // Identity outside 0..5.
  const Math::Matrix44& Get(int type) const;
  void SetViewProjection(const Math::Matrix44& view, const Math::Matrix44& projection);
  void SetProjection(const Math::Matrix44& projection);
  // Elements 10, 11, 14 and 15 of the inverse projection.
  const float* GetInverseProjectionValues() const { return m_afInverseProjection; }

 private:
  void Update();

  Math::Matrix44 m_aMatrices[E_COUNT];
  float m_afInverseProjection[4] = {1.0f, 0.0f, 0.0f, 1.0f};
};

}  // namespace Arvenne::Graphics
