// Guards for the XML libraries the engine reads with, against hostile text.
//
// Nesting: both descend one call level per nested element and would run off
// the end of the stack. The scan follows tags, comments, character data and
// declarations closely enough never to see less nesting than those parsers
// would.
//
// Padding: TinyXML steps over a UTF-8 lead byte by the whole length that the
// byte announces, without looking at the bytes it steps over, so a lead byte
// just before the end of the text carries it past the terminator. The
// buffers handed to either library end with zero bytes enough to take the
// longest such step.
#pragma once

#include <cstddef>

namespace Arvenne::Core {

// Zero bytes after the text's own terminator in every buffer the XML
// libraries parse.
constexpr size_t c_uiXmlTextPadding = 8;

// The size of the buffer that holds `length` bytes of text for the XML
// libraries: the text, a carriage return and a line feed (so the last line is
// complete, as in a file), the terminator and the padding.
constexpr size_t GetXmlParseBufferSize(size_t length) { return length + 3 + c_uiXmlTextPadding; }
// Lays the text out in a buffer of GetXmlParseBufferSize(length) bytes.
void FillXmlParseBuffer(char* buffer, const char* text, size_t length);

// Elements nest at most this deep in text the XML readers accept.
constexpr int c_iMaxXmlDepth = 256;

// False when elements in the zero-terminated `text` nest deeper than
// `maxDepth`.
bool IsXmlNestingWithin(const char* text, int maxDepth = c_iMaxXmlDepth);

}  // namespace Arvenne::Core
