// The glyph table behind the character-class questions, case and mirror
// mappings and Arabic shaping of engine/core/unicode.h.
//
// One 24-byte record per code point of the Basic Multilingual Plane, indexed
// directly, so every query is a bounds test and one load. The data is
// generated at build time from the Unicode Character Database
// (scripts/gen_glyph_table.py); code points above the plane have no record.
#pragma once

#include <cstdint>

namespace Arvenne::Core::UnicodeTable {

enum GlyphFlag : uint32_t {
  GF_Valid = 1u << 0,               // assigned, surrogates excluded
  GF_Alphabetic = 1u << 1,
  GF_Letter = 1u << 2,              // general category L
  GF_Number = 1u << 3,              // N
  GF_Punctuation = 1u << 4,         // P
  GF_OpenPunctuation = 1u << 5,     // Ps
  GF_ClosePunctuation = 1u << 6,    // Pe
  GF_Symbol = 1u << 7,              // S
  GF_Separator = 1u << 8,           // Z
  GF_Lowercase = 1u << 9,
  GF_Uppercase = 1u << 10,
  GF_WhiteSpace = 1u << 11,
  GF_TerminalPunctuation = 1u << 12,
  GF_SentenceTerminal = 1u << 13,
  GF_RightToLeft = 1u << 14,        // bidirectional class R, AL, RLE, RLO or RLI
  GF_FormIsolated = 1u << 16,       // presentation forms
  GF_FormInitial = 1u << 17,
  GF_FormMedial = 1u << 18,
  GF_FormFinal = 1u << 19,
  GF_JoinsFollowing = 1u << 20,     // Joining_Type D or L
  GF_JoinsPreceding = 1u << 21,     // Joining_Type D or R
  GF_JoinTransparent = 1u << 22,    // Joining_Type T
  GF_JoinCausing = 1u << 23,        // Joining_Type C
};

struct GlyphRecord {
  uint32_t uiFlags;
  uint32_t uiLower;
  uint32_t uiUpper;
  uint32_t uiMirror;
  // Presentation forms: the base sequence the form stands for.
  uint8_t uiFormLength;
  uint16_t uiFormIndex;
  // First letters of a form's base sequence: the forms to try, longest first.
  uint8_t uiCandidateCount;
  uint16_t uiCandidateIndex;
};
static_assert(sizeof(GlyphRecord) == 24);

constexpr uint32_t c_uiGlyphCount = 0x10000;

extern const GlyphRecord g_axGlyphTable[c_uiGlyphCount];
// Base sequences and candidate lists, indexed by the records.
extern const uint32_t g_auiSequenceTable[];
extern const uint32_t g_uiSequenceTableSize;

// The record of a code point, or null above the plane.
inline const GlyphRecord* FindGlyph(uint32_t codePoint) {
  return codePoint < c_uiGlyphCount ? &g_axGlyphTable[codePoint] : nullptr;
}

}  // namespace Arvenne::Core::UnicodeTable
