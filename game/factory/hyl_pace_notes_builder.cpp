#include "game/factory/hyl_pace_notes_builder.h"

#include "engine/gameservices/actor.h"
#include "engine/gameservices/object_factory.h"
#include "engine/reflection/member_makers.h"
#include "game/application/hyl_game_engine.h"
#include "game/enums/race_enums.h"

QV_DEFINE_MEMBER_REGISTRY(HylPaceNotesBuilder, "HylPaceNotesBuilder", Arvenne::GameServices::Component)

QV_HYL_COMPONENTS(RegisterPaceNotesBuilder) { factory->RegisterComponent<HylPaceNotesBuilder>(); }

void HylPaceNotesBuilder::DeclareMyMembers(Arvenne::Core::MemberMap& map) {
  map.Add(Arvenne::Core::MakeOffsetMember("SS", &HylPaceNotesBuilder::m_oStageVariant));
  map.Add(Arvenne::Core::MakeOffsetMember("Spline", &HylPaceNotesBuilder::m_oSpline));
}

HylPaceNotesBuilder::HylPaceNotesBuilder(Arvenne::GameServices::Actor& owner,
                                         Arvenne::GameServices::CreationDesc& desc)
    : Component(owner, desc), m_oStageVariant(HylStageVariant::GetStart(), HylStageVariant::GetCount(), 0) {}

HylPaceNotesBuilder::~HylPaceNotesBuilder() = default;
