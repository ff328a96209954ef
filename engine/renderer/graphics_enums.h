// Enumerations of the renderer, the HUD and the debug interface, with their
// name tables. In every table but Pivot's placeholders the value is the row.
#pragma once

#include "engine/core/name_table.h"

namespace Arvenne::Graphics {

QV_NAME_TABLE_ENUM(VisualizerMode);
QV_NAME_TABLE_ENUM(ShadowFrustumMode);
QV_NAME_TABLE_ENUM(HudBlendMode);
QV_NAME_TABLE_ENUM(HudColorMode);
QV_NAME_TABLE_ENUM(HudProjectionMode);
QV_NAME_TABLE_ENUM(Pivot);
QV_NAME_TABLE_ENUM(HorizontalTextAlign);
QV_NAME_TABLE_ENUM(VerticalTextAlign);
QV_NAME_TABLE_ENUM(ChartStyle);
QV_NAME_TABLE_ENUM(ImGUITheme);
QV_NAME_TABLE_ENUM(DrawCallStatsMode);
QV_NAME_TABLE_ENUM(AntiAliasing);
QV_NAME_TABLE_ENUM(ScreenMode);
QV_NAME_TABLE_ENUM(TextureFilterSetting);
QV_NAME_TABLE_ENUM(OceanQuality);
QV_NAME_TABLE_ENUM(ExpandMaskMode);
QV_NAME_TABLE_ENUM(ExposureMode);
QV_NAME_TABLE_ENUM(ToneMapperMode);
QV_NAME_TABLE_ENUM(CubemapViewMode);
QV_NAME_TABLE_ENUM(NormalsTexViewMode);
QV_NAME_TABLE_ENUM(LensArtefactType);
QV_NAME_TABLE_ENUM(LensArtefactBlend);
QV_NAME_TABLE_ENUM(TextureCompressionType);
QV_NAME_TABLE_ENUM(EParticleAttributes);

}  // namespace Arvenne::Graphics
