// Raw deflate streams (no zlib or gzip wrapper, 32 KiB window), as stored in
// ZIP entries. The one place the compression library is used.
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

// Incremental inflation for readers that feed input as it arrives.
class Inflater {
 public:
  enum Status { INFLATE_OK, INFLATE_END, INFLATE_ERROR };

  Inflater();
  ~Inflater();
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  bool IsValid() const { return m_pStream != nullptr; }
  // Feeds up to inLength bytes and writes up to outLength; reports how much of
  // each was used. INFLATE_END once the stream's last block is decoded.
  Status Run(const uint8_t* in, uint32_t inLength, uint8_t* out, uint32_t outLength, uint32_t& consumed,
             uint32_t& produced);

 private:
  void* m_pStream = nullptr;
};

}  // namespace Arvenne::Core
