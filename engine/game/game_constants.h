// Constant texts of the game engine's areas: names, file names of the world
// streamer and the terrain, the biome folder, the back-end request header,
// and the editable label's character sets. They are constant expressions (or
// built on first use), so nothing depends on the order of static
// construction.
#pragma once

#include "engine/core/string.h"

namespace Arvenne::Game {

namespace GameEngineNames {
constexpr const char c_szGameName[] = "ZV HD Game";
constexpr const char c_szVersionName[] = "UNKNOWN";
}  // namespace GameEngineNames
constexpr const char c_szPublicEditorActorName[] = "x_Public_Editor_Actor_x";
constexpr const char c_szSplineAtomPoolName[] = "Pool";

namespace GenericInstanceFiles {
constexpr const char c_szInstanceTypeFileName[] = "InstanceTypes.gis";
constexpr const char c_szBiomeFolder[] = "COMMON:/BIOMES";
}  // namespace GenericInstanceFiles

namespace TerrainFiles {
constexpr const char c_szObjName[] = "HeightMap.obj";
constexpr const char c_szRoadMask[] = "LOD0Mask.raw";
}  // namespace TerrainFiles

namespace WorldStreamerFiles {
constexpr const char c_szHeightmapName[] = "Heightmap.f32";
constexpr const char c_szOldColormapName[] = "Colormap.tga";
constexpr const char c_szColormapName[] = "Colormap.png";
constexpr const char c_szIndexmapOldName[] = "Indexmap.qicm";
constexpr const char c_szIndexmapName[] = "Indexmap.qiic";
constexpr const char c_szBiomemapName[] = "Biomemap.qbm";
constexpr const char c_szHeightmapReferenceName[] = "HeightmapReference.f32";
constexpr const char c_szColormapReferenceName[] = "ColormapReference.png";
constexpr const char c_szIndexmapReferenceName[] = "IndexmapReference.qiic";
constexpr const char c_szBiomemapReferenceName[] = "BiomemapReference.qbm";
constexpr const char c_szInstanceFileName[] = "Instances.gis";
}  // namespace WorldStreamerFiles

// The header part of the web tokens the back-end requests are signed with:
// the Base64url form of {"alg":"HS256","typ":"JWT"}, the same for every
// request.
constexpr const char c_szLumoTokenHeader[] = "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9";

// The characters an editable label may accept.
namespace EditableLabelCharsets {
// The lower-case accented letters (U+00F9 twice, as shipped).
constexpr const char16_t c_szMinAccents[] = u"\u00E9\u00E8\u0153\u00E0\u00E7\u00F9\u00EA\u00EE\u00FB\u00EB\u00EF"
                                           u"\u00FC\u00F6\u00F9\u00EC\u00F2";
// The capital accented letters (U+00D9 twice, as shipped).
constexpr const char16_t c_szMajAccents[] = u"\u00C9\u00C0\u00C6\u00C7\u00C8\u0152\u00D9\u00CA\u00CE\u00DB\u00CB"
                                           u"\u00CF\u00DC\u00D6\u00D9\u00CC\u00D2";
constexpr const char16_t c_szMaj[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr const char16_t c_szMin[] = u"abcdefghijklmnopqrstuvwxyz";
constexpr const char16_t c_szBasicPunctuation[] = u"_-. ";
constexpr const char16_t c_szAdvancedPunctuation[] = u"?!:;,'/\"\\";
constexpr const char16_t c_szNumeric[] = u"0123456789";
// Capitals then lower case.
const WString& Letters();
// Letters, lower-case accents, basic punctuation, digits (no capital accents).
const WString& Standard();
// Letters then digits.
const WString& AlphaNumeric();
}  // namespace EditableLabelCharsets

}  // namespace Arvenne::Game
