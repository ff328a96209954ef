#include "racing/race/hud_base.h"

#include "engine/core/result.h"

namespace Arvenne::Racing {

Tz5HudBase* Tz5HudBase::s_pInstance = nullptr;

Tz5HudBase::~Tz5HudBase() {
  if (s_pInstance == this) s_pInstance = nullptr;
}

int Tz5HudBase::Create(Game::BaseObject* parent, const Desc* desc) {
  const int result = BaseObject::Create(parent, desc);
  if (result == c_iResultOk) s_pInstance = this;
  return result;
}

int Tz5HudBase::Destroy() {
  // Whichever HUD goes, none is reachable any more.
  s_pInstance = nullptr;
  return BaseObject::Destroy();
}

}  // namespace Arvenne::Racing
