// Base64 (RFC 4648) for binary payloads, and its URL-safe form without
// padding for the parts of signed back-end tokens. The decoder accepts both
// alphabets and skips line feeds.
#pragma once

#include <cstdint>

namespace Arvenne {

// Writes the zero-terminated text into output. 0, or 0x10005 when the text and
// its terminator do not fit (output then holds the part that did). A null
// input with a non-zero count fails with 0x10000.
int Base64Encode(const void* bytes, uint64_t count, char* output, uint64_t outputSize, bool urlSafe);

// Decodes `length` characters up to the first "=". 0, 0x10005 when the bytes
// do not fit, or 0x1001F for a character outside both alphabets (carriage
// return, blank and bytes of 0x80 and above included). The byte count is not
// returned; a non-positive length writes nothing and succeeds.
int Base64Decode(const char* text, int64_t length, void* output, uint64_t outputSize);

}  // namespace Arvenne
