// A level component that marks which spline of a level carries the pace notes
// of which stage variant. It has no behaviour of its own: the pace-note tools
// read its two reflected members, "SS" (the stage variant) and "Spline" (the
// actor of the spline).
#pragma once

#include "engine/core/string_enumeration.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/component.h"
#include "engine/gameservices/entity_holder.h"
#include "engine/reflection/member_registry.h"

class HylPaceNotesBuilder : public Arvenne::GameServices::Component {
  QV_MEMBER_REGISTRY(HylPaceNotesBuilder);

 public:
  HylPaceNotesBuilder(Arvenne::GameServices::Actor& owner, Arvenne::GameServices::CreationDesc& desc);
  ~HylPaceNotesBuilder() override;

  // A HylStageVariant row (SS1 by default).
  const Arvenne::Core::GenericStringEnum& GetStageVariant() const { return m_oStageVariant; }
  const Arvenne::GameServices::EntityProperty& GetSpline() const { return m_oSpline; }

 private:
  Arvenne::Core::GenericStringEnum m_oStageVariant;
  Arvenne::GameServices::EntityProperty m_oSpline;
};
