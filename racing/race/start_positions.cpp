#include "racing/race/start_positions.h"

#include "engine/core/events/core_event_manager.h"
#include "engine/core/result.h"
#include "engine/core/string.h"
#include "engine/core/string_functions.h"
#include "engine/gameservices/actor.h"
#include "engine/reflection/member_makers.h"
#include "racing/race/race.h"
#include "racing/race/race_events.h"
#include "racing/registration/racing_components.h"

QV_DEFINE_MEMBER_REGISTRY(Arvenne::Racing::Tz5RaceStartPosition, "Tz5RaceStartPosition",
                          Arvenne::GameServices::Component)
QV_DEFINE_MEMBER_REGISTRY(Arvenne::Racing::Tz5RaceStartingGrid, "Tz5RaceStartingGrid",
                          Arvenne::GameServices::Component)
QV_RACING_COMPONENT(Arvenne::Racing::Tz5RaceStartPosition)
QV_RACING_COMPONENT(Arvenne::Racing::Tz5RaceStartingGrid)

namespace Arvenne::Racing {

using GameServices::Actor;

namespace {
// Editor switches: never saved.
constexpr uint32_t c_uiNotSaved = 2;
}  // namespace

// ---- Tz5RaceStartPosition ----------------------------------------------------------

bool Tz5RaceStartPosition::s_bDrawAllPositions = false;

void Tz5RaceStartPosition::DeclareMyMembers(Core::MemberMap& map) {
  map.Add(Core::MakePropertyMember("Draw All Positions", &Tz5RaceStartPosition::ReadDrawAllPositions,
                                   &Tz5RaceStartPosition::WriteDrawAllPositions, c_uiNotSaved));
}

Tz5RaceStartPosition::Tz5RaceStartPosition(Actor& owner, GameServices::CreationDesc& desc) : Component(owner, desc) {}

Tz5RaceStartPosition::~Tz5RaceStartPosition() = default;

void Tz5RaceStartPosition::ResetUsage() {
  m_iSoloUseCount = 0;
  const int children = GetOwner() != nullptr ? GetOwner()->GetChildrenList().size() : 0;
  m_aQueueUseCounts.resize(children);
  for (int32_t& count : m_aQueueUseCounts) count = 0;
}

void Tz5RaceStartPosition::AppendStartTransforms(Array<Math::Matrix34>& transforms) {
  const Actor* owner = GetOwner();
  if (owner == nullptr) return;
  int q = -1;
  for (int i = 0; i < m_aQueueUseCounts.size(); ++i)
    if (q < 0 || m_aQueueUseCounts[i] < m_aQueueUseCounts[q]) q = i;
  const auto& children = owner->GetChildrenList();
  const int n = children.size();
  if (n == 0) {
    ++m_iSoloUseCount;
  } else {
    // Places counted for children that have gone since.
    for (; q >= n; --q) transforms.push_back(Math::M_MATRIX34_IDENTITY);
    if (q >= 0) {
      for (int j = q; j >= 0; --j) transforms.push_back(children[j]->GetWorldMatrix());
      ++m_aQueueUseCounts[q];
    }
  }
  transforms.push_back(owner->GetWorldMatrix());
}

void Tz5RaceStartPosition::AppendStartTransforms(Tz5RaceEntrant& entrant) {
  AppendStartTransforms(entrant.m_aStartTransforms);
}

int Tz5RaceStartPosition::PostObjectInit(GameServices::CreationDesc& desc) {
  if (const int result = Component::PostObjectInit(desc); result != c_iResultOk) return result;
  if (Actor::IsEditorMode()) {
    RegisterCallback(E_CALLBACK_MANAGE);
    const Actor* parent = GetOwner() != nullptr ? GetOwner()->GetParent() : nullptr;
    Core::CoreEventManager* events = Core::CoreEventManager::GetInstance();
    if (parent != nullptr && parent->GetComponent<Tz5RaceStartingGrid>() != nullptr && events != nullptr) {
      Core::Event event(&Tz5RaceEvents::StartPositionCreated());
      event.SetOrigin(__FILE__, __func__, __LINE__);
      event.SetParam(0, Core::Variant(static_cast<void*>(this)));
      events->SendImmediate(event, c_iRaceImmediateChannel);
    }
  }
  ResetUsage();
  return c_iResultOk;
}

int Tz5RaceStartPosition::Manage(Game::GameContext& context) {
  const Actor* owner = GetOwner();
  if (owner != nullptr && (owner->IsSelected() || s_bDrawAllPositions))
    DrawDebug(owner->GetName().c_str(), owner->IsSelected(), false);
  return c_iResultOk;
}

// ---- Tz5RaceStartingGrid -----------------------------------------------------------

void Tz5RaceStartingGrid::DeclareMyMembers(Core::MemberMap& map) {
  map.Add(Core::MakeOffsetMember("Show start positions", &Tz5RaceStartingGrid::m_bShowStartPositions));
}

Tz5RaceStartingGrid::Tz5RaceStartingGrid(Actor& owner, GameServices::CreationDesc& desc) : Component(owner, desc) {
  if (!Actor::IsEditorMode()) return;
  if (Core::CoreEventManager* events = Core::CoreEventManager::GetInstance())
    events->RegisterListener(this, c_iRaceImmediateChannel);
}

Tz5RaceStartingGrid::~Tz5RaceStartingGrid() {
  if (Core::CoreEventManager* events = Core::CoreEventManager::GetInstance()) events->UnregisterListener(this);
}

Tz5RaceStartPosition* Tz5RaceStartingGrid::GetStartPosition(int index) const {
  return index >= 0 && index < m_aStartPositions.size() ? m_aStartPositions[index].Get() : nullptr;
}

void Tz5RaceStartingGrid::CollectStartPositions(const Actor* actor) {
  for (const Actor* child : actor->GetChildrenList()) {
    if (auto* position = child->GetComponent<Tz5RaceStartPosition>())
      m_aStartPositions.push_back(Core::WeakPtr<Tz5RaceStartPosition>(position));
    CollectStartPositions(child);
  }
}

void Tz5RaceStartingGrid::RefreshStartPositions() {
  for (const auto& position : m_aStartPositions)
    if (position.Get() != nullptr) position->ResetUsage();
  m_aStartPositions.clear();
  if (GetOwner() != nullptr) CollectStartPositions(GetOwner());
}

void Tz5RaceStartingGrid::FillStartTransforms(Tz5RaceStartingGrid* grid, int32_t startOrder,
                                              Array<Math::Matrix34>& transforms) {
  const int n = grid != nullptr ? grid->GetStartPositionCount() : 0;
  if (n > 0) {
    int index = startOrder % n;
    if (index < 0) index += n;
    if (Tz5RaceStartPosition* position = grid->GetStartPosition(index)) position->AppendStartTransforms(transforms);
  }
  if (transforms.empty()) transforms.push_back(Math::M_MATRIX34_IDENTITY);
}

void Tz5RaceStartingGrid::OnEvent(Core::EventChannelID channel, const Core::Event& event) {
  if (!Actor::IsEditorMode() || !Tz5RaceEvents::Is(event, Tz5RaceEvents::StartPositionCreated())) return;
  auto* position = static_cast<Tz5RaceStartPosition*>(event.GetParam(0).GetPointer());
  if (position == nullptr || position->GetOwner() == nullptr || position->GetOwner()->GetParent() != GetOwner())
    return;
  for (const auto& listed : m_aStartPositions)
    if (listed.Get() == position) return;
  m_aStartPositions.push_back(Core::WeakPtr<Tz5RaceStartPosition>(position));
}

int Tz5RaceStartingGrid::PostObjectInit(GameServices::CreationDesc& desc) {
  if (const int result = Component::PostObjectInit(desc); result != c_iResultOk) return result;
  if (Actor::IsEditorMode()) RegisterCallback(E_CALLBACK_MANAGE);
  RefreshStartPositions();
  return c_iResultOk;
}

int Tz5RaceStartingGrid::Manage(Game::GameContext& context) {
  const Actor* owner = GetOwner();
  if (owner == nullptr || !(owner->IsSelected() || m_bShowStartPositions)) return c_iResultOk;
  for (int i = 0; i < m_aStartPositions.size(); ++i) {
    Tz5RaceStartPosition* position = m_aStartPositions[i].Get();
    if (position == nullptr || position->GetOwner() == nullptr || position->GetOwner()->IsSelected()) continue;
    const String label = Sprintf("Pos. %d", i + 1);
    position->DrawDebug(label.c_str(), false, true);
  }
  return c_iResultOk;
}

}  // namespace Arvenne::Racing
