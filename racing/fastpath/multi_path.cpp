#include "racing/fastpath/multi_path.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/game/game_context.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/spline/catmull_spline.h"
#include "engine/graphics/render_utils.h"
#include "engine/memory/memory.h"
#include "engine/reflection/member_makers.h"
#include "racing/ai/ai_node_track_marker.h"
#include "racing/fastpath/fast_path.h"
#include "racing/fastpath/fast_path_comp.h"
#include "racing/registration/racing_components.h"
#include "racing/track/racing_control_point.h"

QV_DEFINE_MEMBER_REGISTRY(Arvenne::Racing::Tz5MultiPathSection, "Tz5MultiPathSection",
                          Arvenne::GameServices::Component)
QV_RACING_COMPONENT(Arvenne::Racing::Tz5MultiPathSection)
QV_DEFINE_MEMBER_REGISTRY(Arvenne::Racing::Tz5MultiPath, "Tz5MultiPath", Arvenne::GameServices::Component)
QV_RACING_COMPONENT(Arvenne::Racing::Tz5MultiPath)

namespace Arvenne::Racing {

using GameServices::Actor;
using GameServices::CatmullSpline;
using GameServices::ComponentWeakPtrHolder;
using GameServices::EntityProperty;
using Math::Vector3;

QV_DEFINE_NAME_TABLE(Tz5MultiPathAvailability,
                     QV_PLAIN_ROWS({0, "NEVER"}, {1, "ALWAYS"}, {2, "AVAILABLE_BY_PLAYER"}))

namespace {

// Buttons and editor switches are never saved.
constexpr uint32_t c_uiNotSaved = Core::MF_NoSerialize;
constexpr float c_fArrowAngle = 1.5707964f;
constexpr float c_fArrowLength = 10.0f;
constexpr float c_fLabelSize = 0.75f;

// Channels times 255, truncated.
Core::Color32 ToColor32(const Graphics::Color& color) {
  const auto channel = [](float value) {
    const float scaled = value * 255.0f;
    if (!(scaled > 0.0f)) return uint8_t{0};
    return scaled >= 255.0f ? uint8_t{255} : static_cast<uint8_t>(scaled);
  };
  return Core::Color32(channel(color.m_fRed), channel(color.m_fGreen), channel(color.m_fBlue), channel(color.m_fAlpha));
}

Tz5MultiPathSection* ResolveSection(const EntityProperty* reference) {
  if (reference == nullptr) return nullptr;
  auto* holder = dynamic_cast<ComponentWeakPtrHolder*>(reference->GetHolder());
  if (holder == nullptr) return nullptr;
  return dynamic_cast<Tz5MultiPathSection*>(holder->GetPtr());
}

void PointAt(EntityProperty& reference, const GameServices::Component* component) {
  if (auto* holder = dynamic_cast<ComponentWeakPtrHolder*>(reference.GetHolder())) holder->Set(component);
}

// The widths a marker sets; with `defaults`, a negative width or "Remove all
// restrictions" gives the default on both sides.
void MarkerWidths(const GameServices::Tz5AINodeTrackMarker& marker, bool defaults, float& left, float& right) {
  if (marker.m_bSymmetricMaxLateralOffset) {
    left = right = marker.m_fMaxLateralOffset;
  } else {
    left = marker.m_fMaxLateralOffsetLeft;
    right = marker.m_fMaxLateralOffsetRight;
  }
  if (defaults && (left < 0.0f || right < 0.0f || marker.m_bRemoveAllRestrictions))
    left = right = Tz5MultiPathSection::c_fDefaultBorderWidth;
}

const GameServices::Tz5AINodeTrackMarker* MarkerOf(const CatmullSpline& spline, int index) {
  const Actor* actor = spline.GetCPData(index).m_pActor.Get();
  return actor != nullptr ? actor->GetComponent<GameServices::Tz5AINodeTrackMarker>() : nullptr;
}

template <class T>
void ComponentsBelow(const Actor& actor, Array<T*>& out) {
  Array<GameServices::Component*> found;
  for (const Actor* child : actor.GetChildrenList())
    child->GetComponentsOfKind(found, Core::TypeInfoTraits<T>::GetTypeInfo(), true);
  for (GameServices::Component* component : found) out.push_back(static_cast<T*>(component));
}

bool IsEditorMode(const Game::GameContext& context) { return context.IsEditor(); }

}  // namespace

// ---- Tz5MultiPathSection ---------------------------------------------------------------

void Tz5MultiPathSection::DeclareMyMembers(Core::MemberMap& map) {
  using M = Tz5MultiPathSection;
  map.Add(Core::MakeOffsetMember("AvailabiltyModeAI", &M::m_oAvailabilityModeAI));
  map.Add(Core::MakeOffsetMember("SectionsAfter", &M::m_oSectionsAfter));
  map.Add(Core::MakeOffsetMember("Debug draw", &M::m_bDebugDraw, c_uiNotSaved));
  map.Add(Core::MakeOffsetMember("Show Track Border", &M::m_bShowTrackBorder, c_uiNotSaved));
  map.Add(Core::MakeOffsetMember("Debug ColorBorder", &M::m_oDebugColorBorder));
  map.Add(Core::MakeOffsetMember("Debug Color", &M::m_oDebugColor));
  map.Add(Core::MakeOffsetMember("Anticipated Start Dummy", &M::m_oAnticipatedStartDummy));
  map.Add(Core::MakeCallbackMember("Rebuild Section", &M::RebuildSection, c_uiNotSaved));
  map.Add(Core::MakeCallbackMember("Toggle racing control points display", &M::ToggleRacingCPDisplay,
                                   c_uiNotSaved));
}

Tz5MultiPathSection::Tz5MultiPathSection(Actor& owner, GameServices::CreationDesc& desc)
    : Component(owner, desc),
      m_oSectionsAfter(&owner, Core::TypeInfoTraits<Tz5MultiPathSection>::GetTypeInfo()),
      m_oAvailabilityModeAI(Tz5MultiPathAvailability::GetStart(), Tz5MultiPathAvailability::GetCount(),
                            E_AVAILABILITY_ALWAYS),
      m_oAnticipatedStartDummy(GameServices::ActorWeakPtrHolder::New(&owner)) {}

Tz5MultiPathSection::~Tz5MultiPathSection() {
  // Whatever the mode, the network must not keep a pointer to a section
  // that is gone: a later shift or draw would read freed memory.
  if (Tz5MultiPath* network = m_xNetwork.Get()) {
    for (int i = 0; i < network->GetSectionCount(); ++i) {
      Tz5MultiPathSection* other = network->GetSection(i);
      if (other == nullptr || other == this) continue;
      Array<Tz5MultiPathSection*>& successors = other->m_aSuccessors;
      for (int k = successors.size() - 1; k >= 0; --k)
        if (successors[k] == this) successors.RemoveAt(k);
    }
    network->ForgetSection(this);
  }
  DestroyPath();
}

void Tz5MultiPathSection::DestroyPath() {
  delete m_pPath;
  m_pPath = nullptr;
}

int Tz5MultiPathSection::PostObjectInit(GameServices::CreationDesc& desc) {
  RegisterCallback(E_CALLBACK_MANAGE);
  return Component::PostObjectInit(desc);
}

int Tz5MultiPathSection::Start(Game::GameContext& context) {
  if (Tz5FastPathComp* path = GetOwner()->GetComponent<Tz5FastPathComp>()) path->ResolveRoadSource();
  return 0;
}

int Tz5MultiPathSection::Manage(Game::GameContext& context) {
  if (!IsEditorMode(context)) return 0;
  if (m_pPath != nullptr) m_pPath->NeedsRebuild(true);
  if (m_bShowTrackBorder) DrawTrackBorders();
  if (m_bDebugDraw) DrawPath(true);
  return 0;
}

void Tz5MultiPathSection::AddSectionAfter(const Tz5MultiPathSection* section) {
  EntityProperty* element = m_oSectionsAfter.AddNew();
  if (element != nullptr) PointAt(*element, section);
}

void Tz5MultiPathSection::Rebuild(bool valuePath) {
  for (const Core::StrongPtr<EntityProperty>& reference : m_oSectionsAfter)
    if (Tz5MultiPathSection* section = ResolveSection(reference.Get())) m_aSuccessors.push_back(section);
  DestroyPath();
  m_pPath = valuePath ? QV_NEW(Memory::OT_RacingLib) Tz5FastValuePath(GetOwner())
                      : QV_NEW(Memory::OT_RacingLib) Tz5FastPath(GetOwner());
}

void Tz5MultiPathSection::Clear() {
  if (m_pPath == nullptr) return;
  DestroyPath();
  m_aSuccessors.clear();
}

void Tz5MultiPathSection::RebuildSection() {
  Actor* parent = GetOwner()->GetParent();
  const Tz5MultiPath* network = parent != nullptr ? parent->GetComponent<Tz5MultiPath>() : nullptr;
  if (network == nullptr) return;
  Clear();
  Rebuild(network->GetValuePath());
}

void Tz5MultiPathSection::ToggleRacingCPDisplay() {
  m_bRacingCPDisplay = !m_bRacingCPDisplay;
  Array<Tz5RacingControlPoint*> points;
  ComponentsBelow(*GetOwner(), points);
  for (Tz5RacingControlPoint* point : points) point->SetDisplay(m_bRacingCPDisplay);
}

void Tz5MultiPathSection::DrawPath(bool drawFlag) {
  if (m_pPath == nullptr) {
    RebuildSection();
    return;
  }
  const Core::Color32 color = ToColor32(m_oDebugColor);
  m_pPath->Draw(color, drawFlag);
  const CatmullSpline* spline = m_pPath->GetSpline();
  Graphics::RenderUtils* utils = Graphics::GetRenderUtils();
  if (spline == nullptr || spline->GetCpCount() < 2 || utils == nullptr) return;
  const float length = spline->GetDistance();
  Vector3 label(0.0f, 0.0f, 0.0f);
  Vector3 head(0.0f, 0.0f, 0.0f);
  spline->GetPosDirAtDistance(length * 0.5f, &label);
  spline->GetPosDirAtDistance(std::min(length * 0.5f + c_fArrowLength, length), &head);
  utils->Printf3D(label, m_oDebugColor, c_fLabelSize, "%s", GetOwner()->GetName().c_str());
  if (label == head) return;
  Vector3 axis = label - head;
  const float arrow = axis.Length();
  axis = axis * (1.0f / arrow);
  utils->AddWireCone(head, axis, c_fArrowAngle, arrow, color, false);
}

void Tz5MultiPathSection::DrawTrackBorders() {
  if (m_pPath == nullptr) return;
  const CatmullSpline* spline = m_pPath->GetSpline();
  Graphics::RenderUtils* utils = Graphics::GetRenderUtils();
  if (spline == nullptr || spline->GetCpCount() < 2 || utils == nullptr) return;
  const int count = spline->GetCpCount();
  const bool loop = spline->GetClosed();
  const float length = spline->GetDistance();
  const Core::Color32 color = ToColor32(m_oDebugColorBorder);

  CatmullSpline::Iterator it(spline, 0);
  it.SetSubStepDistance(c_fBorderStep);
  it.Reset(0);
  utils->Begin(Graphics::PCT_LINE_STRIP, false, false, nullptr, -1);
  float left = c_fDefaultBorderWidth;
  float right = c_fDefaultBorderWidth;
  const GameServices::Tz5AINodeTrackMarker* current = nullptr;
  int currentIndex = -1;
  int enteredIndex = -1;
  // Bounded by the number of samples a walk of the whole curve can take.
  const int maxSteps = static_cast<int>(length / c_fBorderStep) * 4 + 64 * count;
  for (int step = 0; step < maxSteps && !it.IsEnded(); ++step) {
    const int index = it.GetCurrentIndex();
    if (index != enteredIndex) {
      enteredIndex = index;
      if (const GameServices::Tz5AINodeTrackMarker* marker = MarkerOf(*spline, index)) {
        current = marker;
        currentIndex = index;
        MarkerWidths(*marker, true, left, right);
      }
    }
    float drawnLeft = left;
    float drawnRight = right;
    if (current != nullptr && current->m_bInterpolateMaxLateralOffset) {
      int next = -1;
      bool wrapped = false;
      for (int k = currentIndex + 1; k < count && next < 0; ++k)
        if (MarkerOf(*spline, k) != nullptr) next = k;
      for (int k = 0; loop && next < 0 && k <= currentIndex; ++k)
        if (MarkerOf(*spline, k) != nullptr) {
          next = k;
          wrapped = true;
        }
      if (next >= 0) {
        float currentLeft = 0.0f, currentRight = 0.0f, nextLeft = 0.0f, nextRight = 0.0f;
        MarkerWidths(*current, false, currentLeft, currentRight);
        MarkerWidths(*MarkerOf(*spline, next), false, nextLeft, nextRight);
        const float from = spline->GetCPDistance(currentIndex);
        const float to = spline->GetCPDistance(next) + (wrapped ? length : 0.0f);
        const float span = to - from;
        // Two markers at one distance blend over nothing: the next one's
        // widths hold at once rather than a division by zero.
        float t = span != 0.0f ? (it.GetCurrentDistance() - from) / span : 1.0f;
        if (!(t > 0.0f)) t = 0.0f;
        if (t > 1.0f) t = 1.0f;
        drawnLeft = currentLeft + (nextLeft - currentLeft) * t;
        drawnRight = currentRight + (nextRight - currentRight) * t;
      }
    }
    const Vector3 side = it.GetUp().Cross(it.GetDir());
    const Vector3 position = it.GetWorldPos();
    utils->AddVertex(position + side * drawnLeft, color);
    utils->AddVertex(position - side * drawnRight, color);
    it.Move(-1.0f, false);
  }
  utils->End();
}

// ---- Tz5MultiPath --------------------------------------------------------------------

void Tz5MultiPath::DeclareMyMembers(Core::MemberMap& map) {
  using M = Tz5MultiPath;
  map.Add(Core::MakeOffsetMember("FirstSection", &M::m_oFirstSection));
  map.Add(Core::MakeOffsetMember("ValuePath", &M::m_bValuePath));
  map.Add(Core::MakeOffsetMember("DebugDraw", &M::m_bDebugDraw, c_uiNotSaved));
  map.Add(Core::MakeOffsetMember("Show Track Border", &M::m_bShowTrackBorder, c_uiNotSaved));
  map.Add(Core::MakeOffsetMember("Loop", &M::m_bLoop));
  map.Add(Core::MakeCallbackMember("Rebuild Sections", &M::RebuildSections, c_uiNotSaved));
  map.Add(Core::MakeCallbackMember("Toggle racing control points display", &M::ToggleRacingCPDisplay,
                                   c_uiNotSaved));
}

Tz5MultiPath::Tz5MultiPath(Actor& owner, GameServices::CreationDesc& desc)
    : Component(owner, desc), m_oFirstSection(ComponentWeakPtrHolder::New<Tz5MultiPathSection>(&owner)) {}

Tz5MultiPath::~Tz5MultiPath() {
  for (int i = 0; i < m_iSectionCount; ++i)
    if (m_apSections[i] != nullptr && m_apSections[i]->GetNetwork() == this) m_apSections[i]->SetNetwork(nullptr);
}

int Tz5MultiPath::PostObjectInit(GameServices::CreationDesc& desc) {
  RegisterCallback(E_CALLBACK_SHIFT);
  RegisterCallback(E_CALLBACK_MANAGE);
  return 0;
}

Tz5MultiPathSection* Tz5MultiPath::GetFirstSection() { return ResolveSection(&m_oFirstSection); }

void Tz5MultiPath::SetFirstSection(const Tz5MultiPathSection* section) { PointAt(m_oFirstSection, section); }

Tz5MultiPathSection* Tz5MultiPath::GetSection(int index) const {
  return index >= 0 && index < m_iSectionCount ? m_apSections[index] : nullptr;
}

void Tz5MultiPath::ForgetSection(const Tz5MultiPathSection* section) {
  for (int i = 0; i < m_iSectionCount; ++i) {
    if (m_apSections[i] != section) continue;
    m_apSections[i] = nullptr;
    return;
  }
}

int Tz5MultiPath::AddSection(Tz5MultiPathSection* section, bool strict) {
  if (section == nullptr) return 0;
  for (int i = 0; i < m_iSectionCount; ++i)
    if (m_apSections[i] == section) return 0;
  if (m_iSectionCount >= c_iMaxSections) {
    QV_LOG_ERROR(Core::LOG_GAME, "Tz5MultiPath::AddSection",
                 "Network %s reaches more than %d sections: section %s and those after it are left out",
                 GetOwner()->GetName().c_str(), c_iMaxSections, section->GetOwner()->GetName().c_str());
    return 0x10000;
  }
  section->Rebuild(m_bValuePath);
  section->SetNetwork(this);
  m_apSections[m_iSectionCount++] = section;

  Array<Tz5MultiPathSection*>& successors = section->GetModifiableSuccessors();
  bool closes = successors.empty();
  for (int i = 0; !closes && i < successors.size() && successors[i] != nullptr; ++i)
    closes = successors[i] == m_apSections[0];
  if (m_bLoop && closes) {
    if (strict && successors.size() > 1) return 0x10000;
    if (successors.empty()) successors.push_back(m_apSections[0]);
    return 0;
  }
  // By index: the list is read again after every visit, so nothing holds on
  // to its storage across the recursion.
  for (int i = 0; i < successors.size(); ++i) {
    Tz5MultiPathSection* successor = successors[i];
    if (successor == nullptr) break;
    const int result = AddSection(successor, strict);
    if (result != 0) return result;
  }
  return 0;
}

void Tz5MultiPath::ClearSections() {
  for (Actor* child : GetOwner()->GetChildrenList())
    if (Tz5MultiPathSection* section = child->GetComponent<Tz5MultiPathSection>()) section->Clear();
  for (Tz5MultiPathSection*& entry : m_apSections) entry = nullptr;
  m_iSectionCount = 0;
}

int Tz5MultiPath::Start(Game::GameContext& context) {
  Tz5MultiPathSection* first = GetFirstSection();
  if (first == nullptr || !first->GetOwner()->HasChildren()) return 0;
  return AddSection(first, true);
}

int Tz5MultiPath::Stop(Game::GameContext& context) {
  ClearSections();
  return 0;
}

void Tz5MultiPath::RebuildSections() {
  ClearSections();
  if (Tz5MultiPathSection* first = GetFirstSection()) AddSection(first, false);
}

void Tz5MultiPath::ToggleRacingCPDisplay() {
  m_bRacingCPDisplay = !m_bRacingCPDisplay;
  Array<Tz5RacingControlPoint*> points;
  ComponentsBelow(*GetOwner(), points);
  for (Tz5RacingControlPoint* point : points) point->SetDisplay(m_bRacingCPDisplay);
  Array<Tz5MultiPathSection*> sections;
  ComponentsBelow(*GetOwner(), sections);
  for (Tz5MultiPathSection* section : sections) section->SetRacingCPDisplay(m_bRacingCPDisplay);
}

int Tz5MultiPath::OnShift(Game::GameContext& context, const Vector3& shift) {
  for (int i = 0; i < m_iSectionCount; ++i) {
    const Tz5MultiPathSection* section = m_apSections[i];
    if (section == nullptr || section->GetPath() == nullptr) continue;
    if (CatmullSpline* spline = section->GetPath()->GetSpline()) spline->OnShift(shift);
  }
  return 0;
}

int Tz5MultiPath::Manage(Game::GameContext& context) {
  if (!IsEditorMode(context)) return 0;
  if (m_bShowTrackBorder)
    for (int i = 0; i < m_iSectionCount; ++i)
      if (m_apSections[i] != nullptr) m_apSections[i]->DrawTrackBorders();
  if (m_bDebugDraw)
    for (int i = 0; i < m_iSectionCount; ++i)
      if (m_apSections[i] != nullptr) m_apSections[i]->DrawPath(true);
  return 0;
}

}  // namespace Arvenne::Racing
