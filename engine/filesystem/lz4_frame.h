// LZ4 frames (the standard frame format: magic, descriptor, blocks, optional
// checksums), as package entries store them. The one place the LZ4 library is
// used.
#pragma once

#include <cstdint>

namespace Arvenne::Core {

// Compresses `in` into one frame; the frame's size, or 0 when `outLength` is
// too small. Lz4FrameBound gives a size that always suffices.
uint64_t Lz4CompressFrame(const uint8_t* in, uint32_t inLength, uint8_t* out, uint64_t outLength);
uint64_t Lz4FrameBound(uint32_t inLength);

// Incremental decoding of one frame for readers that feed input as it
// arrives and take output in pieces.
class Lz4FrameDecoder {
 public:
  enum Status { LZ4_OK, LZ4_END, LZ4_ERROR };

  Lz4FrameDecoder();
  ~Lz4FrameDecoder();
  Lz4FrameDecoder(const Lz4FrameDecoder&) = delete;
  Lz4FrameDecoder& operator=(const Lz4FrameDecoder&) = delete;

  bool IsValid() const { return m_pContext != nullptr; }
  // Back to the start of a frame.
  void Reset();
  // Feeds up to inLength bytes and writes up to outLength; reports how much
  // of each was used. LZ4_END once the frame is complete.
  Status Run(const uint8_t* in, uint32_t inLength, uint8_t* out, uint32_t outLength, uint32_t& consumed,
             uint32_t& produced);

 private:
  void* m_pContext = nullptr;
};

}  // namespace Arvenne::Core
