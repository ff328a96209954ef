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
  // Releases the stream; false when the library reports a failure.
  bool End();
  // The compression library's own status of the last Run (0 progress, 1 end,
  // negative errors), for messages.
  int GetLastStatus() const { return m_iLastStatus; }
  // Feeds up to inLength bytes and writes up to outLength; reports how much of
  // each was used. INFLATE_END once the stream's last block is decoded.
  Status Run(const uint8_t* in, uint32_t inLength, uint8_t* out, uint32_t outLength, uint32_t& consumed,
             uint32_t& produced);

 private:
  void* m_pStream = nullptr;
  int m_iLastStatus = 0;
};

// Incremental deflation for writers that stream their output through a
// fixed buffer.
class Deflater {
 public:
  enum Status { DEFLATE_OK, DEFLATE_END, DEFLATE_ERROR };

  // `level` as zlib's (−1 the default); `zlibWrapper` adds the header and
  // the Adler-32 trailer.
  explicit Deflater(int level = -1, bool zlibWrapper = true);
  ~Deflater();
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  bool IsValid() const { return m_pStream != nullptr; }
  // Feeds up to inLength bytes and writes up to outLength; with `finish` the
  // input given is the last. DEFLATE_END once the whole stream is written.
  Status Run(const uint8_t* in, uint32_t inLength, uint8_t* out, uint32_t outLength, bool finish,
             uint32_t& consumed, uint32_t& produced);
  // Releases the stream; false when the library reports a failure.
  bool End();
  int GetLastStatus() const { return m_iLastStatus; }

 private:
  void* m_pStream = nullptr;
  int m_iLastStatus = 0;
};

}  // namespace Arvenne::Core
