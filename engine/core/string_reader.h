// Readers of numbers, booleans and separators from a text cursor. The cursor
// is a pointer to a text pointer; a reader advances it past what it consumed
// and returns true, or returns false leaving the value untouched (number
// readers still move past leading blanks).
#pragma once

#include <cstdint>

namespace Arvenne::Core::StringReader {

// Base-10 numbers after optional blanks and control characters 9 to 13. A
// value outside the target's range saturates at its nearest limit, as the
// 32-bit C library readers do. A null cursor or text reads nothing.
bool ReadInt32(int& out, const char** cursor);
bool ReadInt64(int64_t& out, const char** cursor);
bool ReadUInt32(unsigned int& out, const char** cursor);
bool ReadUInt64(uint64_t& out, const char** cursor);
bool ReadFloat(float& out, const char** cursor);
// "0" / "1" by first character, else the whole remaining text compared with
// "false" / "true" ignoring case. The cursor does not move.
bool ReadBool(bool& out, const char** cursor);

// In 32-bit-character text ending at `end`: moves past `separator` when the
// text at the cursor starts with it.
bool ReadASCIISeparator(const char* separator, const uint32_t** cursor, const uint32_t* end);
// Moves the cursor to the first place before `end` where the whole of `text`
// matches; false (cursor unchanged) when there is none.
bool ReadUntilASCIIString(const char* text, const uint32_t** cursor, const uint32_t* end);

}  // namespace Arvenne::Core::StringReader
