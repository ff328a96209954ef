#include "engine/core/unicode.h"

#include <algorithm>
#include <utility>

#include "engine/core/utf.h"

namespace Arvenne::Core::Unicode {

using UnicodeTable::FindGlyph;
using UnicodeTable::GlyphRecord;

namespace {

constexpr uint32_t c_uiLastCodePoint = 0x10FFFF;

inline uint32_t Flags(uint32_t glyph) {
  const GlyphRecord* record = FindGlyph(glyph);
  return record ? record->uiFlags : 0;
}

inline bool IsSurrogate(uint32_t glyph) { return glyph >= 0xD800 && glyph <= 0xDFFF; }

inline uint32_t UTF8Size(uint32_t glyph) {
  return glyph < 0x80 ? 1 : glyph < 0x800 ? 2 : glyph < 0x10000 ? 3 : glyph <= c_uiLastCodePoint ? 4 : 0;
}

inline uint32_t UTF16Size(uint32_t glyph) {
  return IsSurrogate(glyph) ? 0 : glyph < 0x10000 ? 1 : glyph <= c_uiLastCodePoint ? 2 : 0;
}

// The three forms behind one interface, so conversions and case mappings are
// written once.
template <typename C>
struct Form;

template <>
struct Form<char> {
  static bool Read(uint32_t& g, const char*& p, const char* end) { return ReadUTF8Glyph(g, p, end); }
  static uint32_t Size(uint32_t g) { return UTF8Size(g); }
  static uint32_t Write(char* out, uint32_t g) { return WriteGlyphToUTF8(out, g); }
};

template <>
struct Form<char16_t> {
  static bool Read(uint32_t& g, const char16_t*& p, const char16_t* end) {
    return ReadUTF16Glyph(g, p, end);
  }
  static uint32_t Size(uint32_t g) { return UTF16Size(g); }
  static uint32_t Write(char16_t* out, uint32_t g) { return WriteGlyphToUTF16(out, g); }
};

template <>
struct Form<uint32_t> {
  static bool Read(uint32_t& g, const uint32_t*& p, const uint32_t* end) {
    return ReadUnicodeGlyph(g, p, end);
  }
  static uint32_t Size(uint32_t) { return 1; }
  static uint32_t Write(uint32_t* out, uint32_t g) {
    *out = g;
    return 1;
  }
};

// Two passes: size the destination once, then decode again and write.
template <typename From, typename To>
void Convert(const From* begin, const From* end, Basic_string<To>* destination) {
  uint64_t size = 0;
  uint32_t glyph;
  const From* cursor = begin;
  while (Form<From>::Read(glyph, cursor, end)) size += Form<To>::Size(glyph);
  destination->resize(size);
  To* out = destination->data();
  cursor = begin;
  while (Form<From>::Read(glyph, cursor, end)) out += Form<To>::Write(out, glyph);
}

// An ill-formed piece of UTF-8 read as U+FFFD, as opposed to a U+FFFD that
// the text really holds.
inline bool IsIllFormed(uint32_t glyph, const char* start, const char* cursor) {
  return glyph == Utf::c_uiReplacement &&
         !(cursor - start == 3 && static_cast<unsigned char>(start[0]) == 0xEF &&
           static_cast<unsigned char>(start[1]) == 0xBF && static_cast<unsigned char>(start[2]) == 0xBD);
}
template <typename C>
inline bool IsIllFormed(uint32_t, const C*, const C*) {
  return false;
}

// A case mapping changes letters, nothing else: what cannot be decoded is
// kept byte for byte, both ill-formed UTF-8 and the undecodable rest of
// UTF-16.
template <typename C, typename Map>
bool MapCase(Basic_string<C>* text, Map map) {
  if (text == nullptr) return false;
  const C* begin = text->data();
  const C* end = begin + text->size();
  uint64_t size = 0;
  uint32_t glyph;
  const C* cursor = begin;
  for (const C* start = cursor; Form<C>::Read(glyph, cursor, end); start = cursor)
    size += IsIllFormed(glyph, start, cursor) ? uint64_t(cursor - start) : Form<C>::Size(map(glyph));
  const uint64_t tail = static_cast<uint64_t>(end - cursor);
  Basic_string<C> result;
  result.resize(size + tail);
  C* out = result.data();
  cursor = begin;
  for (const C* start = cursor; Form<C>::Read(glyph, cursor, end); start = cursor) {
    if (IsIllFormed(glyph, start, cursor)) out = std::copy(start, cursor, out);
    else out += Form<C>::Write(out, map(glyph));
  }
  std::copy(cursor, end, out);
  *text = std::move(result);
  return true;
}

}  // namespace

// --- classes and mappings ---------------------------------------------------------

bool IsValid(uint32_t glyph) { return Flags(glyph) & UnicodeTable::GF_Valid; }
bool IsLetter(uint32_t glyph) { return Flags(glyph) & UnicodeTable::GF_Letter; }
bool IsNumber(uint32_t glyph) { return Flags(glyph) & UnicodeTable::GF_Number; }
bool IsPunctuation(uint32_t glyph) { return Flags(glyph) & UnicodeTable::GF_Punctuation; }
bool IsSymbol(uint32_t glyph) { return Flags(glyph) & UnicodeTable::GF_Symbol; }
bool IsLower(uint32_t glyph) { return Flags(glyph) & UnicodeTable::GF_Lowercase; }
bool IsUpper(uint32_t glyph) { return Flags(glyph) & UnicodeTable::GF_Uppercase; }
bool IsSpace(uint32_t glyph) { return Flags(glyph) & UnicodeTable::GF_WhiteSpace; }
bool IsRightToLeft(uint32_t glyph) { return Flags(glyph) & UnicodeTable::GF_RightToLeft; }

bool IsWrappable(uint32_t glyph) {
  return Flags(glyph) & (UnicodeTable::GF_WhiteSpace | UnicodeTable::GF_TerminalPunctuation |
                         UnicodeTable::GF_SentenceTerminal);
}

bool HasGlyphFlag(uint32_t glyph, uint32_t mask) { return Flags(glyph) & mask; }

uint32_t ToLower(uint32_t glyph) {
  const GlyphRecord* record = FindGlyph(glyph);
  return record ? record->uiLower : glyph;
}

uint32_t ToUpper(uint32_t glyph) {
  const GlyphRecord* record = FindGlyph(glyph);
  return record ? record->uiUpper : glyph;
}

uint32_t ToMirror(uint32_t glyph) {
  const GlyphRecord* record = FindGlyph(glyph);
  return record ? record->uiMirror : glyph;
}

bool ToLower(String* text) { return MapCase(text, [](uint32_t g) { return ToLower(g); }); }
bool ToLower(WString* text) { return MapCase(text, [](uint32_t g) { return ToLower(g); }); }
bool ToUpper(String* text) { return MapCase(text, [](uint32_t g) { return ToUpper(g); }); }
bool ToUpper(WString* text) { return MapCase(text, [](uint32_t g) { return ToUpper(g); }); }

bool ToLower(UString* text) {
  if (text == nullptr) return false;
  for (uint32_t& glyph : *text) glyph = ToLower(glyph);
  return true;
}

bool ToUpper(UString* text) {
  if (text == nullptr) return false;
  for (uint32_t& glyph : *text) glyph = ToUpper(glyph);
  return true;
}

// --- single glyphs ------------------------------------------------------------------

bool ReadUTF8Glyph(uint32_t& glyph, const char*& cursor, const char* end) {
  const auto* p = reinterpret_cast<const unsigned char*>(cursor);
  if (p == nullptr) return false;
  if (end ? cursor >= end : *p == 0) return false;
  glyph = Utf::DecodeUtf8(p, reinterpret_cast<const unsigned char*>(end));
  cursor = reinterpret_cast<const char*>(p);
  return true;
}

bool ReadUTF16Glyph(uint32_t& glyph, const char16_t*& cursor, const char16_t* end) {
  if (cursor == nullptr) return false;
  if (end ? cursor >= end : *cursor == 0) return false;
  const uint32_t unit = cursor[0];
  if (!IsSurrogate(unit)) {
    glyph = unit;
    ++cursor;
    return true;
  }
  if (unit > 0xDBFF) return false;
  if (end && end - cursor < 2) return false;
  const uint32_t low = cursor[1];
  if (low < 0xDC00 || low > 0xDFFF) return false;
  glyph = 0x10000 + ((unit & 0x3FF) << 10) + (low & 0x3FF);
  cursor += 2;
  return true;
}

bool ReadUnicodeGlyph(uint32_t& glyph, const uint32_t*& cursor, const uint32_t* end) {
  if (cursor == nullptr) return false;
  if (end ? cursor >= end : *cursor == 0) return false;
  glyph = *cursor++;
  return true;
}

uint32_t WriteGlyphToUTF8(char* buffer, uint32_t glyph) {
  const uint32_t size = UTF8Size(glyph);
  switch (size) {
    case 1:
      buffer[0] = static_cast<char>(glyph);
      break;
    case 2:
      buffer[0] = static_cast<char>(0xC0 | (glyph >> 6));
      buffer[1] = static_cast<char>(0x80 | (glyph & 0x3F));
      break;
    case 3:
      buffer[0] = static_cast<char>(0xE0 | (glyph >> 12));
      buffer[1] = static_cast<char>(0x80 | ((glyph >> 6) & 0x3F));
      buffer[2] = static_cast<char>(0x80 | (glyph & 0x3F));
      break;
    case 4:
      buffer[0] = static_cast<char>(0xF0 | (glyph >> 18));
      buffer[1] = static_cast<char>(0x80 | ((glyph >> 12) & 0x3F));
      buffer[2] = static_cast<char>(0x80 | ((glyph >> 6) & 0x3F));
      buffer[3] = static_cast<char>(0x80 | (glyph & 0x3F));
      break;
    default:
      break;
  }
  return size;
}

uint32_t WriteGlyphToUTF16(char16_t* buffer, uint32_t glyph) {
  const uint32_t size = UTF16Size(glyph);
  if (size == 1) {
    buffer[0] = static_cast<char16_t>(glyph);
  } else if (size == 2) {
    const uint32_t offset = glyph - 0x10000;
    buffer[0] = static_cast<char16_t>(0xD800 + (offset >> 10));
    buffer[1] = static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
  }
  return size;
}

// --- whole strings --------------------------------------------------------------------

bool UTF8ToUTF16(const String* source, WString* destination) {
  if (source == nullptr || destination == nullptr) return false;
  Convert(source->data(), source->data() + source->size(), destination);
  return true;
}

bool UTF16ToUTF8(const WString* source, String* destination) {
  if (source == nullptr || destination == nullptr) return false;
  Convert(source->data(), source->data() + source->size(), destination);
  return true;
}

bool UTF8ToUnicode(const String* source, UString* destination) {
  if (source == nullptr || destination == nullptr) return false;
  Convert(source->data(), source->data() + source->size(), destination);
  return true;
}

bool UTF8ToUnicode(const char* begin, const char* end, UString* destination) {
  if (begin == nullptr || destination == nullptr) return false;
  Convert(begin, end, destination);
  return true;
}

bool UnicodeToUTF8(const UString* source, String* destination) {
  if (source == nullptr || destination == nullptr) return false;
  Convert(source->data(), source->data() + source->size(), destination);
  return true;
}

bool UnicodeToUTF8(const uint32_t* begin, const uint32_t* end, String* destination) {
  if (begin == nullptr || destination == nullptr) return false;
  Convert(begin, end, destination);
  return true;
}

bool UTF16ToUnicode(const WString* source, UString* destination) {
  if (source == nullptr || destination == nullptr) return false;
  Convert(source->data(), source->data() + source->size(), destination);
  return true;
}

bool UnicodeToUTF16(const UString* source, WString* destination) {
  if (source == nullptr || destination == nullptr) return false;
  Convert(source->data(), source->data() + source->size(), destination);
  return true;
}

}  // namespace Arvenne::Core::Unicode
