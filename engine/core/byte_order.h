// Byte-order reversal of 16-, 32- and 64-bit units, for data written on a
// machine of the other byte order; the one place the engine reverses bytes.
// Bytes beyond the last whole unit are left alone (in place) or copied
// unchanged (copies).
#pragma once

namespace Arvenne::Core {

// In place: byteCount / 2 (respectively / 4) units.
void EndianSwap16(unsigned short* data, unsigned int byteCount);
void EndianSwap32(unsigned int* data, unsigned int byteCount);

// Copies byteCount bytes from `from` to `to`, reversing each unit; nothing for
// a count of 0 or less. The two blocks may be the same, but must not overlap
// otherwise. Neither needs any alignment.
void EndianSwapCopy16(const void* from, void* to, int byteCount);
void EndianSwapCopy32(const void* from, void* to, int byteCount);
void EndianSwapCopy64(const void* from, void* to, int byteCount);

}  // namespace Arvenne::Core
