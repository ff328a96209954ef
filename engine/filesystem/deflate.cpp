#include "engine/filesystem/deflate.h"

#include <zlib.h>

#include "engine/memory/memory.h"

namespace Arvenne::Core {

namespace {

// zlib's allocations go through the engine allocator under the file-system tag.
voidpf Allocate(voidpf, uInt items, uInt size) {
  return QV_ALLOC(uint64_t(items) * size, 16, Memory::OT_FileSystem);
}
void Free(voidpf, voidpf block) { QV_FREE(block); }

void Prepare(z_stream& stream) {
  stream = z_stream{};
  stream.zalloc = &Allocate;
  stream.zfree = &Free;
}

}  // namespace

bool InflateRaw(const uint8_t* in, uint32_t inLength, uint8_t* out, uint32_t outLength) {
  z_stream stream;
  Prepare(stream);
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return false;
  stream.next_in = const_cast<Bytef*>(in);
  stream.avail_in = inLength;
  stream.next_out = out;
  stream.avail_out = outLength;
  int status = inflate(&stream, Z_FINISH);
  if (status == Z_BUF_ERROR && stream.avail_out == 0) {
    // The output is full: the stream is longer than declared unless it ends
    // right here, which one more byte of room would show.
    uint8_t probe;
    stream.next_out = &probe;
    stream.avail_out = 1;
    status = inflate(&stream, Z_FINISH);
    if (stream.avail_out == 0) status = Z_DATA_ERROR;
  }
  const bool complete = status == Z_STREAM_END && stream.total_out == outLength;
  inflateEnd(&stream);
  return complete;
}

uint32_t DeflateBound(uint32_t inLength) {
  return static_cast<uint32_t>(compressBound(inLength)) + 16;
}

namespace {

uint32_t Deflate(const uint8_t* in, uint32_t inLength, uint8_t* out, uint32_t outLength, int level, int windowBits) {
  z_stream stream;
  Prepare(stream);
  if (deflateInit2(&stream, level, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) return 0;
  stream.next_in = const_cast<Bytef*>(in);
  stream.avail_in = inLength;
  stream.next_out = out;
  stream.avail_out = outLength;
  const int status = deflate(&stream, Z_FINISH);
  const uint32_t size = status == Z_STREAM_END ? static_cast<uint32_t>(stream.total_out) : 0;
  deflateEnd(&stream);
  return size;
}

}  // namespace

uint32_t DeflateRaw(const uint8_t* in, uint32_t inLength, uint8_t* out, uint32_t outLength, int level) {
  return Deflate(in, inLength, out, outLength, level, -MAX_WBITS);
}

uint32_t DeflateZlib(const uint8_t* in, uint32_t inLength, uint8_t* out, uint32_t outLength, int level) {
  return Deflate(in, inLength, out, outLength, level, MAX_WBITS);
}

Inflater::Inflater(bool zlibWrapper) {
  z_stream* stream = QV_NEW(Memory::OT_FileSystem) z_stream;
  Prepare(*stream);
  if (inflateInit2(stream, zlibWrapper ? MAX_WBITS : -MAX_WBITS) != Z_OK) {
    delete stream;
    return;
  }
  m_pStream = stream;
}

Inflater::~Inflater() { End(); }

bool Inflater::End() {
  if (m_pStream == nullptr) return true;
  z_stream* stream = static_cast<z_stream*>(m_pStream);
  const bool ended = inflateEnd(stream) == Z_OK;
  delete stream;
  m_pStream = nullptr;
  return ended;
}

void Inflater::Reset() {
  if (m_pStream != nullptr) inflateReset(static_cast<z_stream*>(m_pStream));
}

Inflater::Status Inflater::Run(const uint8_t* in, uint32_t inLength, uint8_t* out, uint32_t outLength,
                               uint32_t& consumed, uint32_t& produced) {
  consumed = produced = 0;
  if (m_pStream == nullptr) return INFLATE_ERROR;
  z_stream* stream = static_cast<z_stream*>(m_pStream);
  stream->next_in = const_cast<Bytef*>(in);
  stream->avail_in = inLength;
  stream->next_out = out;
  stream->avail_out = outLength;
  const int status = inflate(stream, Z_NO_FLUSH);
  m_iLastStatus = status;
  consumed = inLength - stream->avail_in;
  produced = outLength - stream->avail_out;
  if (status == Z_STREAM_END) return INFLATE_END;
  if (status == Z_OK || status == Z_BUF_ERROR) return INFLATE_OK;
  return INFLATE_ERROR;
}

Deflater::Deflater(int level, bool zlibWrapper) {
  z_stream* stream = QV_NEW(Memory::OT_FileSystem) z_stream;
  Prepare(*stream);
  if (deflateInit2(stream, level, Z_DEFLATED, zlibWrapper ? MAX_WBITS : -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    delete stream;
    return;
  }
  m_pStream = stream;
}

Deflater::~Deflater() { End(); }

bool Deflater::End() {
  if (m_pStream == nullptr) return true;
  z_stream* stream = static_cast<z_stream*>(m_pStream);
  // A stream ended before its last block reports Z_DATA_ERROR: that is a
  // caller giving up, not a failure of the library.
  const int status = deflateEnd(stream);
  delete stream;
  m_pStream = nullptr;
  return status == Z_OK || status == Z_DATA_ERROR;
}

Deflater::Status Deflater::Run(const uint8_t* in, uint32_t inLength, uint8_t* out, uint32_t outLength, bool finish,
                               uint32_t& consumed, uint32_t& produced) {
  consumed = produced = 0;
  if (m_pStream == nullptr) return DEFLATE_ERROR;
  z_stream* stream = static_cast<z_stream*>(m_pStream);
  stream->next_in = const_cast<Bytef*>(in);
  stream->avail_in = inLength;
  stream->next_out = out;
  stream->avail_out = outLength;
  const int status = deflate(stream, finish ? Z_FINISH : Z_NO_FLUSH);
  m_iLastStatus = status;
  consumed = inLength - stream->avail_in;
  produced = outLength - stream->avail_out;
  if (status == Z_STREAM_END) return DEFLATE_END;
  if (status == Z_OK || status == Z_BUF_ERROR) return DEFLATE_OK;
  return DEFLATE_ERROR;
}

}  // namespace Arvenne::Core
