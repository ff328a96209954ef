// Feeds arbitrary bytes to the UTF-8 reader and the conversions built on it.
// Beyond not crashing or reading outside the input, it checks that reading
// with an end pointer and reading up to a terminator agree, that the reader
// goes through the whole input (each ill-formed subpart one U+FFFD), that the
// conversions give exactly what the reader gives, and that a round trip
// through UTF-16 and UTF-32 is stable.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/unicode.h"

namespace U = Arvenne::Core::Unicode;

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* begin = reinterpret_cast<const char*>(data);
  const char* end = begin + size;

  std::vector<uint32_t> glyphs;
  const char* cursor = begin;
  uint32_t glyph;
  while (U::ReadUTF8Glyph(glyph, cursor, end)) glyphs.push_back(glyph);
  Check(cursor == end);

  // The same bytes, terminated, read without an end pointer: identical up to
  // the first zero byte.
  std::vector<char> terminated(begin, end);
  terminated.push_back('\0');
  std::vector<uint32_t> unbounded;
  const char* c2 = terminated.data();
  while (U::ReadUTF8Glyph(glyph, c2)) unbounded.push_back(glyph);
  Check(c2 < terminated.data() + terminated.size());
  if (std::memchr(begin, 0, size) == nullptr) Check(unbounded == glyphs);

  Arvenne::String text(begin, size);
  Arvenne::UString utf32;
  Check(U::UTF8ToUnicode(&text, &utf32));
  Check(utf32.size() == glyphs.size());
  for (size_t i = 0; i < glyphs.size(); ++i) Check(utf32[i] == glyphs[i]);

  Arvenne::WString utf16;
  Check(U::UTF8ToUTF16(&text, &utf16));
  Arvenne::UString fromUtf16;
  Check(U::UTF16ToUnicode(&utf16, &fromUtf16));
  std::vector<uint32_t> expected;
  for (uint32_t g : glyphs)
    if ((g < 0xD800 || g > 0xDFFF) && g <= 0x10FFFF) expected.push_back(g);
  Check(fromUtf16.size() == expected.size());
  for (size_t i = 0; i < expected.size(); ++i) Check(fromUtf16[i] == expected[i]);

  Arvenne::String utf8;
  Check(U::UTF16ToUTF8(&utf16, &utf8));
  Arvenne::WString again;
  Check(U::UTF8ToUTF16(&utf8, &again));
  Check(again == utf16);

  Arvenne::String upper = text;
  Check(U::ToUpper(&upper));
  Arvenne::WString upperWide = utf16;
  Check(U::ToUpper(&upperWide));
  return 0;
}
