// Constant texts of the renderer: the HUD renderer's default material names,
// the prefix that names a renderable texture instead of a file, and the
// debug font.
#pragma once

namespace Arvenne::Graphics {

constexpr const char* const c_apDefaultHudMaterialNames[] = {
    "QuadTextureMaterial",        "QuadTextureMaterialWrap",          "QuadAdditiveMaterial",
    "QuadAdditiveMaterialWrap",   "QuadMultiplicativeMaterial",       "QuadMultiplicativeAlphaMaterial",
    "QuadDoubleMultiplicativeMaterial", "QuadDoubleMultiplicativeAlphaMaterial", "QuadMaskMaterial",
    "QuadMaskChildMaterial",      "QuadGaugeMaterial",                "GreyScaleMaterial",
    "ColorOpacityMaterial",       "NoBlendTextureMaterial"};

// A texture parameter whose path starts with this is looked up by the rest of
// its path among the renderable textures.
constexpr const char c_szRenderableTexturePrefix[] = "RENDERABLETEXTURE:/";
constexpr const char c_szDebugFontPath[] = "COMMON:/ENGINE/FONTS/FONT.FNT";

}  // namespace Arvenne::Graphics
