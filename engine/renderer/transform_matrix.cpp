#include "engine/renderer/transform_matrix.h"

namespace Arvenne::Graphics {

TransformMatrix::TransformMatrix() {
  for (Math::Matrix44& matrix : m_aMatrices) matrix = Math::M_MATRIX_IDENTITY;
  m_afInverseProjection[0] = 1.0f;  // elements 10, 11, 14, 15 of the identity
  m_afInverseProjection[1] = 0.0f;
  m_afInverseProjection[2] = 0.0f;
  m_afInverseProjection[3] = 1.0f;
}

const Math::Matrix44& TransformMatrix::Get(int type) const {
  return type >= 0 && type < E_COUNT ? m_aMatrices[type] : Math::M_MATRIX_IDENTITY;
}

void TransformMatrix::SetViewProjection(const Math::Matrix44& view, const Math::Matrix44& projection) {
  m_aMatrices[E_VIEW] = view;
  m_aMatrices[E_PROJECTION] = projection;
  Update();
}

void TransformMatrix::SetProjection(const Math::Matrix44& projection) {
  m_aMatrices[E_PROJECTION] = projection;
  Update();
}

void TransformMatrix::Update() {
  const Math::Matrix44& view = m_aMatrices[E_VIEW];
  const Math::Matrix44& projection = m_aMatrices[E_PROJECTION];
  // A singular matrix keeps the identity as its inverse rather than garbage.
  Math::Matrix44 inverseView = Math::M_MATRIX_IDENTITY;
  view.Inverse(inverseView);
  m_aMatrices[E_INVERSE_VIEW] = inverseView;
  Math::Matrix44 rotation = inverseView;
  rotation.SetTranslation(0.0f, 0.0f, 0.0f);
  m_aMatrices[E_INVERSE_VIEW_NO_TRANSLATION] = rotation;
  m_aMatrices[E_VIEW_PROJECTION] = projection * view;
  Math::Matrix44 inverse = Math::M_MATRIX_IDENTITY;
  m_aMatrices[E_VIEW_PROJECTION].Inverse(inverse);
  m_aMatrices[E_INVERSE_VIEW_PROJECTION] = inverse;
  Math::Matrix44 inverseProjection = Math::M_MATRIX_IDENTITY;
  projection.Inverse(inverseProjection);
  m_afInverseProjection[0] = inverseProjection.m[10];
  m_afInverseProjection[1] = inverseProjection.m[11];
  m_afInverseProjection[2] = inverseProjection.m[14];
  m_afInverseProjection[3] = inverseProjection.m[15];
}

}  // namespace Arvenne::Graphics
