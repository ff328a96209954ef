#include "engine/game/terrain_ux_enums.h"

namespace Arvenne::Game {

QV_DEFINE_NAME_TABLE(Terrain::DebugShowMode,
                     QV_PLAIN_ROWS({0, "None"}, {1, "Show Debug Complexity"}, {2, "Show Debug Triplanar"},
                                   {3, "Show Color Map"}, {4, "Show Debug Mask"}, {5, "Show Debug Biome"}))
QV_DEFINE_NAME_TABLE(Terrain::GraphicsQuality, QV_PLAIN_ROWS({0, "Low"}, {1, "Default"}))
QV_DEFINE_NAME_TABLE(EditableLabelState, QV_PLAIN_ROWS({0, "hovered"}, {1, "selected"}, {2, "validated"}))
QV_DEFINE_NAME_TABLE(UxAnimation::UxAnimationType, QV_PLAIN_ROWS({0, "intro"}, {1, "outro"}))
QV_DEFINE_NAME_TABLE(UxMessageBoxInputMode, QV_PLAIN_ROWS({1, "None"}, {2, "Ok"}, {4, "Cancel"}, {8, "Secondary"},
                                                          {6, "OkCancel"}, {14, "OkSecondaryCancel"}))
QV_DEFINE_NAME_TABLE(UxWidget::EWidgetStates, QV_PLAIN_ROWS({0, "default"}))
QV_DEFINE_NAME_TABLE(UxAlignment, QV_PLAIN_ROWS({0, "Top/Left"}, {1, "Center"}, {2, "Bottom/Right"}))
QV_DEFINE_NAME_TABLE(UxFitMode, QV_PLAIN_ROWS({0, "None"}, {1, "Horizontal"}, {2, "Vertical"},
                                              {3, "Horizontal/Vertical"}, {4, "Multiline + fit"}))

}  // namespace Arvenne::Game
