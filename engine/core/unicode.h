// Code points ("glyphs") in the engine's three text forms: UTF-8 in String,
// UTF-16 in WString and UTF-32 in UString. Reading, writing and converting
// whole strings, case and mirror mappings, and character classes answered
// from the built-in glyph table (engine/core/unicode_table.h).
//
// Decoding is lenient and never guesses: UTF-8 takes a lead byte's following
// bytes as they come (overlong forms and encoded surrogates decode as
// written), and the first sequence that cannot be decoded ends the text. So a
// conversion yields the longest decodable prefix and still succeeds; only a
// null string fails. A code point the target form cannot hold (a surrogate in
// UTF-16, anything above U+10FFFF) is dropped. Case mapping, which must not
// lose text, keeps an undecodable tail as it is.
//
// Code points above the Basic Multilingual Plane have no record: they belong
// to no class and map to themselves.
#pragma once

#include <cstdint>

#include "engine/core/string.h"
#include "engine/core/unicode_table.h"

namespace Arvenne::Core::Unicode {

using UnicodeTable::GlyphFlag;

bool IsValid(uint32_t glyph);
bool IsLetter(uint32_t glyph);
bool IsNumber(uint32_t glyph);
bool IsPunctuation(uint32_t glyph);
bool IsSymbol(uint32_t glyph);
bool IsLower(uint32_t glyph);
bool IsUpper(uint32_t glyph);
bool IsSpace(uint32_t glyph);
bool IsRightToLeft(uint32_t glyph);
// A line may be broken at white space and after terminal punctuation.
bool IsWrappable(uint32_t glyph);
// True when the glyph has any flag of the mask.
bool HasGlyphFlag(uint32_t glyph, uint32_t mask);

uint32_t ToLower(uint32_t glyph);
uint32_t ToUpper(uint32_t glyph);
uint32_t ToMirror(uint32_t glyph);

// Map every code point in place; false only for a null string.
bool ToLower(String* text);
bool ToLower(WString* text);
bool ToLower(UString* text);
bool ToUpper(String* text);
bool ToUpper(WString* text);
bool ToUpper(UString* text);

// Decode the glyph at cursor and step past it. False at the end (cursor at
// end, or on a zero unit when end is null); the cursor then stays. UTF-8 is
// read by the Standard's well-formed table, so an overlong form ("C0 AF" for
// '/', "C0 80" for NUL), an encoded surrogate, a value above U+10FFFF or a
// missing following byte is ill-formed, never a code point: each maximal
// ill-formed subpart reads as one U+FFFD and the cursor steps past it, so
// broken text keeps everything after the break. Without an end pointer a
// zero unit inside a sequence also ends it, so the terminator is never read
// past. UTF-16 reading stops at a lone surrogate (false, the cursor stays).
bool ReadUTF8Glyph(uint32_t& glyph, const char*& cursor, const char* end = nullptr);
bool ReadUTF16Glyph(uint32_t& glyph, const char16_t*& cursor, const char16_t* end = nullptr);
bool ReadUnicodeGlyph(uint32_t& glyph, const uint32_t*& cursor, const uint32_t* end = nullptr);

// Units written: UTF-8 needs room for 4 bytes, UTF-16 for 2 units. 0 for a
// code point the form cannot hold.
uint32_t WriteGlyphToUTF8(char* buffer, uint32_t glyph);
uint32_t WriteGlyphToUTF16(char16_t* buffer, uint32_t glyph);

// Whole-string conversions. The destination is resized to exactly what the
// source encodes to: from UTF-8 every ill-formed subpart becomes one U+FFFD
// and the conversion goes on; from UTF-16 the decodable prefix. False only for
// a null pointer, which leaves the destination untouched.
bool UTF8ToUTF16(const String* source, WString* destination);
bool UTF16ToUTF8(const WString* source, String* destination);
bool UTF8ToUnicode(const String* source, UString* destination);
bool UTF8ToUnicode(const char* begin, const char* end, UString* destination);
bool UnicodeToUTF8(const UString* source, String* destination);
bool UnicodeToUTF8(const uint32_t* begin, const uint32_t* end, String* destination);
bool UTF16ToUnicode(const WString* source, UString* destination);
bool UnicodeToUTF16(const UString* source, WString* destination);

}  // namespace Arvenne::Core::Unicode
