// The spline's debug drawing: its points and its curve, queued on the frame's
// render utilities.
#include <utility>

#include "engine/gameservices/spline/catmull_spline.h"
#include "engine/graphics/render_utils.h"

namespace Arvenne::GameServices {

using Math::Vector3;

void CatmullSpline::Draw(Core::Color32 color, bool drawPoints, bool drawFlag, const Graphics::ViewContext* view,
                         float pointRadius) const {
  const int n = GetCpCount();
  if (drawPoints) DrawControlPoints(0, n - 1, pointRadius, Core::Color32(255, 0, 0, 255), false, drawFlag);
  DrawCurve(0, n - 1, color, drawFlag, view);
}

void CatmullSpline::DrawControlPoints(int first, int last, float radius, Core::Color32 color, bool drawIndices,
                                      bool drawFlag) const {
  Graphics::RenderUtils* utils = Graphics::GetRenderUtils();
  if (utils == nullptr || first < 0 || last >= GetCpCount()) return;
  for (int i = first; i <= last; ++i) {
    const Vector3 p = GetCP(i);
    utils->AddWireSphere(p, radius, color, drawFlag);
    if (drawIndices) utils->Printf3D(p, Graphics::Color(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, "%i", i);
  }
}

void CatmullSpline::DrawCurve(int first, int last, Core::Color32 color, bool drawFlag,
                              const Graphics::ViewContext* /*view*/) const {
  Graphics::RenderUtils* utils = Graphics::GetRenderUtils();
  const int n = GetCpCount();
  if (utils == nullptr || first < 0 || last >= n || last - first <= 0) return;
  // The last segment drawn: the closing one too when the whole closed curve
  // is asked for.
  const int lastSegment = (m_bClosed && last == n - 1) ? last : last - 1;
  Iterator it(this, first);
  if (it.IsEnded()) return;
  utils->Begin(Graphics::PCT_LINE_STRIP, drawFlag, false, nullptr, -1);
  utils->AddVertex(it.GetWorldPos(), color);
  int segment = it.GetCurrentIndex();
  float previousRatio = 0.0f;
  bool swapped = false;
  for (int guard = 0; guard < 1000000; ++guard) {
    const Vector3 before = it.GetLocalPos();
    it.Move(-1.0f, false);
    if (it.IsEnded() || it.GetCurrentIndex() > lastSegment) {
      // The end of the drawn range: finish on its last point.
      utils->AddVertex(GetCP(it.IsEnded() ? GetRealIndex(lastSegment + 1) : it.GetCurrentIndex()), color);
      break;
    }
    if (it.GetLocalPos() == before) break;
    if (it.GetCurrentIndex() != segment) {
      segment = it.GetCurrentIndex();
      previousRatio = 0.0f;
      swapped = false;
    }
    const Vector3 a = GetLocalCP(segment);
    const Vector3 chord = GetLocalCP(GetRealIndex(segment + 1)) - a;
    const float lengthSq = chord.Dot(chord);
    const float ratio = lengthSq <= 0.0001f ? 0.0f : (it.GetLocalPos() - a).Dot(chord) / lengthSq;
    if (!swapped && ratio < previousRatio) {
      std::swap(color.m_uiRed, color.m_uiBlue);
      swapped = true;
    }
    previousRatio = ratio;
    utils->AddVertex(it.GetWorldPos(), color);
  }
  utils->End();
}

}  // namespace Arvenne::GameServices
