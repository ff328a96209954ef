#include "engine/filesystem/lz4_frame.h"

#include <lz4frame.h>

namespace Arvenne::Core {

namespace {

// Frames carry their content size and a checksum of the content.
LZ4F_preferences_t Preferences(uint32_t inLength) {
  LZ4F_preferences_t preferences{};
  preferences.frameInfo.contentSize = inLength;
  preferences.frameInfo.contentChecksumFlag = LZ4F_contentChecksumEnabled;
  return preferences;
}

}  // namespace

uint64_t Lz4FrameBound(uint32_t inLength) {
  const LZ4F_preferences_t preferences = Preferences(inLength);
  return LZ4F_compressFrameBound(inLength, &preferences);
}

uint64_t Lz4CompressFrame(const uint8_t* in, uint32_t inLength, uint8_t* out, uint64_t outLength) {
  const LZ4F_preferences_t preferences = Preferences(inLength);
  if (outLength < LZ4F_compressFrameBound(inLength, &preferences)) return 0;
  const size_t size = LZ4F_compressFrame(out, outLength, in, inLength, &preferences);
  return LZ4F_isError(size) ? 0 : size;
}

Lz4FrameDecoder::Lz4FrameDecoder() {
  LZ4F_dctx* context = nullptr;
  if (!LZ4F_isError(LZ4F_createDecompressionContext(&context, LZ4F_VERSION))) m_pContext = context;
}

Lz4FrameDecoder::~Lz4FrameDecoder() {
  if (m_pContext != nullptr) LZ4F_freeDecompressionContext(static_cast<LZ4F_dctx*>(m_pContext));
}

void Lz4FrameDecoder::Reset() {
  if (m_pContext != nullptr) LZ4F_resetDecompressionContext(static_cast<LZ4F_dctx*>(m_pContext));
}

Lz4FrameDecoder::Status Lz4FrameDecoder::Run(const uint8_t* in, uint32_t inLength, uint8_t* out, uint32_t outLength,
                                             uint32_t& consumed, uint32_t& produced) {
  consumed = produced = 0;
  if (m_pContext == nullptr) return LZ4_ERROR;
  size_t outSize = outLength, inSize = inLength;
  const size_t hint = LZ4F_decompress(static_cast<LZ4F_dctx*>(m_pContext), out, &outSize, in, &inSize, nullptr);
  consumed = static_cast<uint32_t>(inSize);
  produced = static_cast<uint32_t>(outSize);
  if (LZ4F_isError(hint)) return LZ4_ERROR;
  return hint == 0 ? LZ4_END : LZ4_OK;
}

}  // namespace Arvenne::Core
