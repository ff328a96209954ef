#include "engine/renderer/graphics_enums.h"

using Arvenne::Core::PlainNameTable;
using Arvenne::Core::StringEnumerator;

namespace Arvenne::Graphics {

QV_DEFINE_NAME_TABLE(VisualizerMode,
                     QV_PLAIN_ROWS({0, "Default"}, {1, "RenderTargets"}, {2, "Wireframe"}, {3, "WireFill"},
                                   {4, "ShadingModel"}, {5, "Normals"}, {6, "Albedo"}, {7, "Metalness"},
                                   {8, "Roughness"}, {9, "SpecularIntensity"}, {10, "SelfIllum"}, {11, "Occlusion"},
                                   {12, "ClearCoat"}, {13, "SubsurfaceColor"}, {14, "SSAO"}, {15, "DecalOverdraw"},
                                   {16, "AlphaOverdraw"}, {17, "ParticulesOverdraw"}, {18, "ExposureHeat"},
                                   {19, "FogHeight"}, {20, "MotionVectors"}, {21, "SSR"}, {22, "Depth"},
                                   {23, "UVRatio"}))
QV_DEFINE_NAME_TABLE(ShadowFrustumMode, QV_PLAIN_ROWS({0, "Full Cascade"}, {1, "Minimal Cascade Aligned"},
                                                      {2, "Optimal Convex Envelope"}))
QV_DEFINE_NAME_TABLE(HudBlendMode,
                     QV_PLAIN_ROWS({0, "BLEND_NORMAL"}, {1, "BLEND_LAYER"}, {2, "BLEND_MULTIPLY"}, {3, "BLEND_SCREEN"},
                                   {4, "BLEND_LIGHTEN"}, {5, "BLEND_DARKEN"}, {6, "BLEND_DIFFERENCE"},
                                   {7, "BLEND_ADD"}, {8, "BLEND_SUBTRACT"}, {9, "BLEND_INVERT"}, {10, "BLEND_ALPHA"},
                                   {11, "BLEND_ERASE"}, {12, "BLEND_OVERLAY"}, {13, "BLEND_HARDLIGHT"},
                                   {14, "BLEND_COLOR"}, {15, "NO_BLEND"}, {16, "BLEND_MASK"}, {17, "BLEND_MASKCHILD"},
                                   {18, "BLEND_DOUBLE_MULTIPLY"}, {19, "BLEND_NORMAL_WRAP"}, {20, "BLEND_ADD_WRAP"}))
QV_DEFINE_NAME_TABLE(HudColorMode, QV_PLAIN_ROWS({0, "RGBA", "Merge parent RGBA"}, {1, "RGB", "Merge parent RGB"},
                                                 {2, "A", "Merge parent A"}, {3, "None", "No merge"}))
QV_DEFINE_NAME_TABLE(HudProjectionMode,
                     QV_PLAIN_ROWS({0, "E_NONE", "None"}, {1, "E_FACING_CAMERA", "Facing Camera"},
                                   {2, "E_PROJECTION", "Projection"}, {3, "E_CAMERA_ORIENTED", "Camera Oriented"}))
// Rows 3 and 7 (left and right at once) keep the row equal to the value.
QV_DEFINE_NAME_TABLE(Pivot, QV_PLAIN_ROWS({0, "E_PIVOT_CENTER", "Center"}, {1, "E_PIVOT_LEFT", "Left"},
                                          {2, "E_PIVOT_RIGHT", "Right"}, {3, "3"}, {4, "E_PIVOT_TOP", "Top"},
                                          {5, "E_PIVOT_TOP_LEFT", "Top Left"}, {6, "E_PIVOT_TOP_RIGHT", "Top Right"},
                                          {7, "7"}, {8, "E_PIVOT_BOTTOM", "Bottom"},
                                          {9, "E_PIVOT_BOTTOM_LEFT", "Bottom Left"},
                                          {10, "E_PIVOT_BOTTOM_RIGHT", "Bottom Right"}))
QV_DEFINE_NAME_TABLE(HorizontalTextAlign, QV_PLAIN_ROWS({0, "E_HORIZONTAL_TEXT_ALIGN_LEFT", "Left"},
                                                        {1, "E_HORIZONTAL_TEXT_ALIGN_RIGHT", "Right"},
                                                        {2, "E_HORIZONTAL_TEXT_ALIGN_CENTER", "Center"},
                                                        {3, "E_HORIZONTAL_TEXT_ALIGN_DEFAULT", "Default"}))
QV_DEFINE_NAME_TABLE(VerticalTextAlign, QV_PLAIN_ROWS({0, "E_VERTICAL_TEXT_ALIGN_TOP", "Top"},
                                                      {1, "E_VERTICAL_TEXT_ALIGN_BOTTOM", "Bottom"},
                                                      {2, "E_VERTICAL_TEXT_ALIGN_CENTER", "Center"}))
QV_DEFINE_NAME_TABLE(ChartStyle, QV_PLAIN_ROWS({0, "Line"}, {1, "Fill"}, {2, "Histogram"}))
QV_DEFINE_NAME_TABLE(ImGUITheme, QV_PLAIN_ROWS({0, "Dark"}, {1, "Light"}))
QV_DEFINE_NAME_TABLE(DrawCallStatsMode, QV_PLAIN_ROWS({0, "Off"}, {1, "TotalPerNode"}, {2, "TotalPerPass"},
                                                      {3, "PerDrawPerNode"}, {4, "TotalPerNodeAndMaterial"}))
QV_DEFINE_NAME_TABLE(AntiAliasing, QV_PLAIN_ROWS({0, "off"}, {1, "FXAA"}, {2, "TAA"}, {3, "FXAA_TAA"}))
QV_DEFINE_NAME_TABLE(ScreenMode, QV_PLAIN_ROWS({0, "Windowed"}, {1, "Fullscreen"}, {2, "Borderless"}))
QV_DEFINE_NAME_TABLE(TextureFilterSetting,
                     QV_PLAIN_ROWS({0, "None"}, {1, "Point"}, {2, "Linear"}, {3, "Anisotropic"}))
QV_DEFINE_NAME_TABLE(OceanQuality, QV_PLAIN_ROWS({0, "Low"}, {1, "Medium"}, {2, "High"}))
QV_DEFINE_NAME_TABLE(ExpandMaskMode, QV_PLAIN_ROWS({0, "Disabled"}, {1, "Compute"}, {2, "Pixel"}))
QV_DEFINE_NAME_TABLE(ExposureMode,
                     QV_PLAIN_ROWS({0, "Manual"}, {1, "LuminanceMean"}, {2, "SemiAutomatic"}, {3, "Automatic"}))
QV_DEFINE_NAME_TABLE(ToneMapperMode, QV_PLAIN_ROWS({0, "None"}, {1, "Filmic"}, {2, "ACES"}))
QV_DEFINE_NAME_TABLE(CubemapViewMode, QV_PLAIN_ROWS({0, "Cubic"}, {1, "Equirectangular"}))
QV_DEFINE_NAME_TABLE(NormalsTexViewMode, QV_PLAIN_ROWS({0, "Raw"}, {1, "Converted"}))
QV_DEFINE_NAME_TABLE(LensArtefactType, QV_PLAIN_ROWS({0, "Halo"}, {1, "Sun"}, {2, "Flare"}))
QV_DEFINE_NAME_TABLE(LensArtefactBlend, QV_PLAIN_ROWS({0, "Normal"}, {1, "Additive"}, {2, "Multiplicative"}))
QV_DEFINE_NAME_TABLE(TextureCompressionType,
                     QV_PLAIN_ROWS({0, "RGBA"}, {1, "DXT1"}, {2, "DXT1_NOALPHA"}, {3, "DXT3"}, {4, "DXT5"},
                                   {5, "DXT5_XGXR"}, {6, "CTX1"}, {7, "BC4"}, {8, "BC5U"}, {9, "BC5S"}, {10, "BC6H"},
                                   {11, "BC7"}, {12, "COMPRESS_ALPHA", "Compressed (with alpha)"},
                                   {13, "COMPRESS_NO_ALPHA", "Compressed (without alpha)"},
                                   {14, "NO_COMPRESS_ALPHA", "Uncompressed (with alpha)"},
                                   {15, "NO_COMPRESS_NO_ALPHA", "Uncompressed (without alpha)"},
                                   {16, "NORMALS", "Compressed Normals"},
                                   {17, "BILLBOARD_NORMALS", "Compressed Billboard Normals"}, {18, "GUI", "Gui"},
                                   {19, "GUI_NO_ALPHA", "Gui without alpha"}, {20, "FONT_MONOCHROME", "Font"},
                                   {21, "TEXTURE_TERRAIN", "Texture created for terrain"},
                                   {22, "ROAD_MASK", "Road Mask"}, {23, "HDR"}, {24, "RGBA_FL16", "RGBA Float16"},
                                   {25, "RGBA_FL32", "RGBA Float32"}, {26, "R_FL32", "R Float32"},
                                   {27, "D16", "Depth 16bits"}, {28, "R10B10G10A2", "RGB10 int value and 2bit alpha"},
                                   {29, "D32S8", ""}, {30, "TERRAIN_NORMALS_GLOSS", "Terrain normal maps and gloss"},
                                   {31, "COMPRESS_AO", "Compress AO"},
                                   {32, "PROBE_DIFF_NRM_IOR", "Probe diffuse or nrm or ior"},
                                   {33, "PROBE_DEPTH", "Probe depth"},
                                   {34, "PROBE_REF_IRR", "Probe reflection or irradiance (legacy)"},
                                   {35, "VERTEX_ANIM_POS", "Vertex Anim Pos"},
                                   {36, "VERTEX_ANIM_NORMAL", "Vertex Anim Normal"}, {37, "Invalid"}))
QV_DEFINE_NAME_TABLE(EParticleAttributes, [] {
  static const char* const s_apNames[] = {
      "LOD", "CameraPosition", "ZoneSize", "CustomColor", "GrassColor", "MudColor", "IsWood", "IsRock", "IsMetal",
      "IsSand", "IsGravel", "IsDeepSnow", "IsGround", "IsPhysic", "IsSpecialView", "IsTopView", "LeftRightAttribute",
      "DriftLeftRight", "RearFront", "WorldSimulation", "WorldSimulationY", "WorldSimulationZ", "Power", "Direction",
      "SpawnerPosition", "SpeedCar", "Suspension", "WheelRadius", "Wind", "Normal", "AmountOfParticles",
      "WetAndDryBalance", "IsOnGround", "DryAndWetBalance", "IsGrass", "IsMud", "Snow", "IsTarmac", "IsDirt",
      "DeepSnowFactor", "Rocks", "Dust", "Puddle", "IsOffRoad", "IsLeaves", "IsSnow", "IsDrifting", "LeftPower",
      "RightPower", "RightGround", "LeftGround", "RightAttribute", "LeftAttribute", "IdLeaves", "Quality", "Speed",
      "SizeParticles", "Alpha", "Turbulence", "Density", "Temperature", "Scale"};
  PlainNameTable table;
  int value = 0;
  for (const char* name : s_apNames) table.Add(StringEnumerator(value++, name));
  table.Close();
  return table;
}())

}  // namespace Arvenne::Graphics
