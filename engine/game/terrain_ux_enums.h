// Enumerations of the terrain and the UX widgets, with their name tables.
// The owner classes gather their nested enumerations here until their own
// code joins them.
#pragma once

#include "engine/core/name_table.h"

namespace Arvenne::Game {

class Terrain {
 public:
  QV_NAME_TABLE_ENUM(DebugShowMode);
  QV_NAME_TABLE_ENUM(GraphicsQuality);  // the "TerrainQuality" console variable
};

QV_NAME_TABLE_ENUM(EditableLabelState);
class UxAnimation {
 public:
  QV_NAME_TABLE_ENUM(UxAnimationType);
};
// Bit masks: none 1, ok 2, cancel 4, secondary 8, and two unions.
QV_NAME_TABLE_ENUM(UxMessageBoxInputMode);
class UxWidget {
 public:
  QV_NAME_TABLE_ENUM(EWidgetStates);
};
QV_NAME_TABLE_ENUM(UxAlignment);
QV_NAME_TABLE_ENUM(UxFitMode);

}  // namespace Arvenne::Game
