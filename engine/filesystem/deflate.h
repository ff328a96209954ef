// Deflate streams: raw (no wrapper, 32 KiB window) as stored in ZIP entries,
// and zlib-wrapped (RFC 1950: header and Adler-32 trailer) as stored in
// package entries. The one place the compression library is used.
#pragma once

#include <cstdint>

namespace Arvenne::Core {

// Inflates a whole stream into `out`. True only when the stream is well formed,
// ends within `inLength` bytes, and yields exactly `outLength` bytes.
bool InflateRaw(const uint8_t* in, uint32_t inLength, uint8_t* out, uint32_t outLength);

// Deflates `in` into `out`; the compressed size, or 0 when `outLength` is too
// small. DeflateBound gives a size that always suffices.
uint32_t DeflateRaw(const uint8_t* in, uint32_t inLength, uint8_t* out, uint32_t outLength, int level = 6);
uint32_t DeflateBound(uint32_t inLength);
// The same with the zlib header and trailer; the bound covers them.
uint32_t DeflateZlib(const uint8_t* in, uint32_t inLength, uint8_t* out, uint32_t outLength, int level = 6);

// Incremental inflation for readers that feed input as it arrives.
class Inflater {
 public:
  enum Status { INFLATE_OK, INFLATE_END, INFLATE_ERROR };

  // `zlibWrapper`: the stream carries the zlib header and trailer, whose
  // checksum is verified.
  explicit Inflater(bool zlibWrapper = false);
  ~Inflater();
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  bool IsValid() const { return m_pStream != nullptr; }
  // Back to the start of a stream.
  void Reset();
  // Feeds up to inLength bytes and writes up to outLength; reports how much of
  // each was used. INFLATE_END once the stream's last block is decoded.
  Status Run(const uint8_t* in, uint32_t inLength, uint8_t* out, uint32_t outLength, uint32_t& consumed,
             uint32_t& produced);

 private:
  void* m_pStream = nullptr;
};

}  // namespace Arvenne::Core
