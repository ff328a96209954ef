#include "racing/fastpath/fast_path.h"

#include "engine/gameservices/actor.h"
#include "engine/gameservices/spline/catmull_spline.h"
#include "engine/gameservices/spline/spline_control_point.h"
#include "engine/memory/memory.h"
#include "racing/fastpath/fast_path_comp.h"
#include "racing/fastpath/multi_path.h"

namespace Arvenne::Racing {

using GameServices::Actor;
using GameServices::CatmullSpline;
using Math::Vector3;

Tz5FastPath::Tz5FastPath(Actor* owner) : m_pOwner(owner) { Build(); }

Tz5FastPath::~Tz5FastPath() { delete m_pSpline; }

void Tz5FastPath::Build() {
  if (m_pOwner == nullptr) return;
  if (const Tz5FastPathComp* comp = m_pOwner->GetComponent<Tz5FastPathComp>()) {
    m_bLoop = comp->GetLoop();
  } else if (const Tz5MultiPathSection* section = m_pOwner->GetComponent<Tz5MultiPathSection>()) {
    const Array<Tz5MultiPathSection*>& successors = section->GetSuccessors();
    if (successors.size() == 1 && successors[0] == section) m_bLoop = true;
  }
  const Array<Actor*>& children = m_pOwner->GetChildrenList();
  if (children.empty()) return;

  delete m_pSpline;
  m_pSpline = QV_NEW(Memory::OT_RacingLib) CatmullSpline();
  m_pSpline->SetWorldTransform(m_pOwner->GetWorldPos());
  for (Actor* child : children) m_pSpline->AddCp(child);
  m_pSpline->SetClosed(m_bLoop);
  m_pSpline->Rebuild(-1, m_pOwner, true, nullptr);
}

bool Tz5FastPath::NeedsRebuild(bool rebuild) {
  if (m_pOwner == nullptr || m_pSpline == nullptr) return false;
  const Array<Actor*>& children = m_pOwner->GetChildrenList();
  if (children.empty()) return false;
  bool outOfDate = children.size() != m_pSpline->GetCpCount();
  for (int i = 0; !outOfDate && i < children.size(); ++i) {
    const Actor* child = children[i];
    // Compared in the spline's local space, where the point was stored: the
    // same subtraction gives the same float, so an untouched child never
    // differs by rounding.
    if (!(child->GetWorldPos() - m_pSpline->GetWorldTransform() == m_pSpline->GetLocalCP(i))) {
      outOfDate = true;
      break;
    }
    const auto* point = child->GetComponent<GameServices::SplineControlPoint>();
    if (point != nullptr && point->GetCorner() != m_pSpline->GetCPData(i).m_fCorner) outOfDate = true;
  }
  if (!outOfDate) return false;
  if (rebuild) Build();
  return true;
}

void Tz5FastPath::Draw(Core::Color32 color, bool drawFlag) const {
  if (m_pSpline != nullptr) m_pSpline->Draw(color, drawFlag, false, nullptr, 1.0f);
}

Vector3 Tz5FastPath::GetCP(int index) const {
  if (m_pSpline == nullptr || index < 0 || index >= m_pSpline->GetCpCount()) return Vector3(0.0f, 0.0f, 0.0f);
  return m_pSpline->GetCP(index);
}

int Tz5FastPath::GetCPCount() const { return m_pSpline != nullptr ? m_pSpline->GetCpCount() : 0; }

float Tz5FastPath::GetSegmentLength(int index) const {
  const int count = GetCPCount();
  // Negative indices name no segment either.
  if (index < 0 || index >= count) return 0.0f;
  return (GetCP((index + 1) % count) - GetCP(index)).Length();
}

Tz5FastValuePath::Tz5FastValuePath(Actor* owner) : Tz5FastPath(owner) {
  if (m_pSpline == nullptr) return;
  const int count = m_pSpline->GetCpCount();
  m_aValues.resize(count, 0.0f);
  int next = 0;
  for (const Actor* child : m_pOwner->GetChildrenList()) {
    if (next >= count) break;
    if (const Tz5FastValuePathComp* value = child->GetComponent<Tz5FastValuePathComp>())
      m_aValues[next++] = value->GetValue();
  }
}

Tz5FastValuePath::~Tz5FastValuePath() = default;

float Tz5FastValuePath::GetValue(int index) const {
  return index >= 0 && index < m_aValues.size() ? m_aValues[index] : 0.0f;
}

}  // namespace Arvenne::Racing
