#include "game/application/hyl_events.h"

#define QV_HYL_DEFINE_EVENT(name, signature)         \
  const Arvenne::Core::EventDef& name() {            \
    static const Arvenne::Core::EventDef s_oDef(#name, signature); \
    return s_oDef;                                   \
  }
#define QV_HYL_TOUCH_EVENT(name, signature) name();
#define QV_HYL_COUNT_EVENT(name, signature) +1

namespace HylGameEvents {
QV_HYL_GAME_EVENTS(QV_HYL_DEFINE_EVENT)
void RegisterAll() { QV_HYL_GAME_EVENTS(QV_HYL_TOUCH_EVENT) }
int GetCount() { return 0 QV_HYL_GAME_EVENTS(QV_HYL_COUNT_EVENT); }
}  // namespace HylGameEvents

namespace HylMenuEvents {
QV_HYL_MENU_EVENTS(QV_HYL_DEFINE_EVENT)
void RegisterAll() { QV_HYL_MENU_EVENTS(QV_HYL_TOUCH_EVENT) }
int GetCount() { return 0 QV_HYL_MENU_EVENTS(QV_HYL_COUNT_EVENT); }
}  // namespace HylMenuEvents

#undef QV_HYL_DEFINE_EVENT
#undef QV_HYL_TOUCH_EVENT
#undef QV_HYL_COUNT_EVENT
