#include "engine/filesystem/virtual_file.h"

#include <algorithm>
#include <cstring>

#include "engine/core/byte_order.h"
#include "engine/core/log.h"
#include "engine/memory/memory.h"

// The cipher keys are build settings: a build may supply its own (ASCII
// letters and digits, 32 and 30 characters).
#ifndef ARVENNE_FILE_KEY
#define ARVENNE_FILE_KEY "Q7mVx2LrT9cWn4HsB8kZpD3fJ6gYa1Ue"
#endif
#ifndef ARVENNE_FILE_OLD_KEY
#define ARVENNE_FILE_OLD_KEY "h5NbR2qXw8ZtK3sLm9CvD4jFp7GyA1"
#endif

namespace Arvenne::Core {

namespace {

constexpr char c_sKey[] = ARVENNE_FILE_KEY;
constexpr char c_sOldKey[] = ARVENNE_FILE_OLD_KEY;
constexpr uint64_t c_uiKeyLength = sizeof(c_sKey) - 1;
constexpr uint64_t c_uiOldKeyLength = sizeof(c_sOldKey) - 1;
static_assert(c_uiKeyLength == 32, "the file key has 32 characters");
static_assert(c_uiOldKeyLength == 30, "the old file key has 30 characters");

// Reverses every `unit`-byte unit; the count of the shared routines is an int,
// so a longer block goes through in pieces (each a multiple of every unit).
void ReverseUnits(uint8_t* out, const uint8_t* in, uint32_t length, uint32_t unit) {
  constexpr uint32_t c_uiPiece = 1u << 30;
  void (*const swap)(const void*, void*, int) =
      unit == 2 ? &EndianSwapCopy16 : unit == 4 ? &EndianSwapCopy32 : &EndianSwapCopy64;
  for (uint32_t done = 0; done < length;) {
    const uint32_t piece = std::min(length - done, c_uiPiece);
    swap(in + done, out + done, static_cast<int>(piece));
    done += piece;
  }
}

uint64_t LoadLittle64(const void* p) {
  uint8_t b[8];
  std::memcpy(b, p, 8);
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | b[i];
  return v;
}

void StoreLittle64(void* p, uint64_t v) {
  uint8_t b[8];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
  std::memcpy(p, b, 8);
}

}  // namespace

VirtualFile::VirtualFile() : m_oFilePath("invalid:/path") { m_bThreadSafe = true; }

VirtualFile::~VirtualFile() {
  QV_FREE(m_pFastSwapBuffer);
  QV_FREE(m_pBuffer);
}

int VirtualFile::Create(const Desc* desc) {
  if (!desc->oPath.IsNull() && desc->oPath->IsVirtualPath())
    m_oFilePath = static_cast<const VirtualPath&>(desc->oPath);
  m_uiSize = desc->uiSize;
  m_uiBufferingSize = desc->uiBufferingSize;
  if (m_uiBufferingSize != 0) {
    QV_FREE(m_pBuffer);
    m_pBuffer = static_cast<uint8_t*>(QV_ALLOC(m_uiBufferingSize, 16, Memory::OT_CoreLib));
    if (m_pBuffer == nullptr) return 0x10000;
  }
  m_bBufferValid = false;
  m_bEndianSwap = desc->bEndianSwap;
  m_bWriteBigEndian = desc->bWriteBigEndian;
  m_eAccessMode = desc->eAccessMode;
  m_pStorageCriticalSection = desc->pStorageCriticalSection;
  return 0;
}

uint32_t VirtualFile::Seek(int offset, SeekOffset from) {
  uint32_t target;
  switch (from) {
    case FROM_START:
      target = static_cast<uint32_t>(offset);
      break;
    case FROM_CURRENT:
      if (offset == 0) return m_uiPosition;
      target = m_uiPosition + static_cast<uint32_t>(offset);
      break;
    case FROM_END:
      target = m_uiSize + static_cast<uint32_t>(offset);
      break;
    default:
      target = 0;
      break;
  }
  if (m_uiBufferingSize != 0 && m_bBufferValid && target >= m_uiBufferFilePosition &&
      target - m_uiBufferFilePosition <= m_uiBufferedBytes) {
    m_uiBufferCursor = target - m_uiBufferFilePosition;
    m_uiPosition = target;
    return target;
  }
  m_bBufferValid = false;
  m_uiPosition = target;
  InternalSeek(target, nullptr);
  return m_uiPosition;
}

int VirtualFile::InitiateInternalRead() {
  m_uiBufferFilePosition = m_uiPosition;
  m_uiBufferedBytes = 0;
  const int result = InternalRead(m_pBuffer, m_uiBufferingSize, &m_uiBufferedBytes);
  if (result != 0) {
    m_bBufferValid = false;
    return result;
  }
  m_bBufferValid = true;
  m_uiBufferCursor = 0;
  return 0;
}

int VirtualFile::Read(void* data, uint32_t length, uint32_t* read) {
  if (read != nullptr) *read = 0;
  if (m_uiSize == 0 && length != 0) return 0x10000;
  uint32_t n = std::min(length, m_uiPosition < m_uiSize ? m_uiSize - m_uiPosition : 0u);
  uint8_t* out = static_cast<uint8_t*>(data);

  if (m_uiBufferingSize == 0 || (!m_bBufferValid && n > m_uiBufferingSize)) {
    uint32_t count = 0;
    const int result = InternalRead(out, n, &count);
    if (result != 0) return result;
    if (m_bEncrypted) EncryptDecrypt(reinterpret_cast<char*>(out), reinterpret_cast<char*>(out), count,
                                     static_cast<int>(m_uiPosition));
    m_uiPosition += count;
    if (read != nullptr) *read = count;
    return 0;
  }

  if (!m_bBufferValid) {
    const int result = InitiateInternalRead();
    if (result != 0) return result;
    if (m_uiBufferedBytes == 0) return 0;
  }
  uint32_t total = 0;
  while (n > 0) {
    const uint32_t chunk = std::min(n, m_uiBufferedBytes - m_uiBufferCursor);
    std::memcpy(out + total, m_pBuffer + m_uiBufferCursor, chunk);
    if (m_bEncrypted)
      EncryptDecrypt(reinterpret_cast<char*>(out + total), reinterpret_cast<char*>(out + total), chunk,
                     static_cast<int>(m_uiPosition));
    m_uiBufferCursor += chunk;
    m_uiPosition += chunk;
    total += chunk;
    n -= chunk;
    if (m_uiBufferCursor == m_uiBufferedBytes && n > 0) {
      const int result = InitiateInternalRead();
      if (result != 0) {
        if (read != nullptr) *read = total;
        return result;
      }
      if (m_uiBufferedBytes == 0) break;
    }
  }
  if (read != nullptr) *read = total;
  return 0;
}

void VirtualFile::InitFastSwapBuffer() {
  if (m_pFastSwapBuffer == nullptr)
    m_pFastSwapBuffer = static_cast<uint8_t*>(QV_ALLOC(c_uiFastSwapBufferSize, 8, Memory::OT_CoreLib));
}

int VirtualFile::ReadSwapped(void* data, uint32_t length, uint32_t* read, uint32_t unit) {
  InitFastSwapBuffer();
  uint8_t* out = static_cast<uint8_t*>(data);
  uint32_t total = 0;
  while (total < length) {
    const uint32_t chunk = std::min(length - total, c_uiFastSwapBufferSize);
    uint32_t count = 0;
    const int result = Read(m_pFastSwapBuffer, chunk, &count);
    if (result != 0) {
      if (read != nullptr) *read = total;
      return result;
    }
    ReverseUnits(out + total, m_pFastSwapBuffer, count, unit);
    total += count;
    if (count < chunk) break;
  }
  if (read != nullptr) *read = total;
  return 0;
}

int VirtualFile::Read16(void* data, uint32_t length, uint32_t* read) {
  return m_bEndianSwap ? ReadSwapped(data, length, read, 2) : Read(data, length, read);
}
int VirtualFile::Read32(void* data, uint32_t length, uint32_t* read) {
  return m_bEndianSwap ? ReadSwapped(data, length, read, 4) : Read(data, length, read);
}
int VirtualFile::Read64(void* data, uint32_t length, uint32_t* read) {
  return m_bEndianSwap ? ReadSwapped(data, length, read, 8) : Read(data, length, read);
}

int VirtualFile::WriteSwapped(const void* data, uint32_t length, uint32_t* written, uint32_t unit) {
  if (!m_bWriteBigEndian) return Write(data, length, written);
  uint8_t* copy = static_cast<uint8_t*>(QV_ALLOC(length, 16, Memory::OT_CoreLib));
  if (copy == nullptr) return c_iResultFileWrite;
  ReverseUnits(copy, static_cast<const uint8_t*>(data), length, unit);
  const int result = Write(copy, length, written);
  QV_FREE(copy);
  return result;
}

int VirtualFile::Write16(const void* data, uint32_t length, uint32_t* written) {
  return WriteSwapped(data, length, written, 2);
}
int VirtualFile::Write32(const void* data, uint32_t length, uint32_t* written) {
  return WriteSwapped(data, length, written, 4);
}
int VirtualFile::Write64(const void* data, uint32_t length, uint32_t* written) {
  return WriteSwapped(data, length, written, 8);
}

int VirtualFile::Read(bool& value) {
  uint8_t byte = 0;
  const int result = Read(&byte, 1, nullptr);
  if (result == 0) value = byte != 0;
  return result;
}

int VirtualFile::Write(bool value) {
  const uint8_t byte = value ? 1 : 0;
  return Write(&byte, 1, nullptr);
}

int VirtualFile::ReadCount(uint32_t& count, uint32_t unitSize) {
  count = 0;
  uint32_t got = 0;
  const int result = Read32(&count, 4, &got);
  if (result != 0) return result;
  const uint32_t remaining = GetRemaining();
  if (got != 4 || count > remaining / unitSize) {
    QV_LOG_ERROR(LOG_ASSETS, "VirtualFile::Read",
                 "Damaged string in %s: %u units stored, %u bytes left", m_oFilePath.c_str(),
                 got == 4 ? count : 0u, remaining);
    count = 0;
    return c_iResultFileRead;
  }
  return 0;
}

int VirtualFile::Read(String& text, uint32_t* read) {
  if (read != nullptr) *read = 0;
  uint32_t count;
  const int result = ReadCount(count, 1);
  if (result != 0) return result;
  text.clear();
  text.resize(count);
  uint32_t got = 0;
  const int body = Read(text.data(), count, &got);
  if (read != nullptr) *read = got + 4;
  return body;
}

int VirtualFile::Read(WString& text, uint32_t* read) {
  if (read != nullptr) *read = 0;
  uint32_t count;
  const int result = ReadCount(count, 2);
  if (result != 0) return result;
  text.clear();
  text.resize(count);
  uint32_t got = 0;
  const int body = Read16(text.data(), count * 2, &got);
  if (read != nullptr) *read = got + 4;
  return body;
}

int VirtualFile::Write(const String& text, uint32_t* written) {
  if (written != nullptr) *written = 0;
  const uint32_t count = static_cast<uint32_t>(text.length());
  int result = Write32(&count, 4, nullptr);
  if (result != 0) return result;
  uint32_t body = 0;
  result = Write(text.data(), count, &body);
  if (written != nullptr) *written = 4 + body;
  return result;
}

int VirtualFile::Write(const WString& text, uint32_t* written) {
  if (written != nullptr) *written = 0;
  const uint32_t count = static_cast<uint32_t>(text.length());
  int result = Write32(&count, 4, nullptr);
  if (result != 0) return result;
  // Engine files store wide text as UTF-16 little-endian: the units are laid
  // out explicitly rather than copied from memory.
  uint32_t body = 0;
  if (count != 0) {
    uint8_t* bytes = static_cast<uint8_t*>(QV_ALLOC(uint64_t(count) * 2, 16, Memory::OT_CoreLib));
    if (bytes == nullptr) return c_iResultFileWrite;
    for (uint32_t i = 0; i < count; ++i) {
      bytes[2 * i] = static_cast<uint8_t>(text[i]);
      bytes[2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
    }
    result = Write16(bytes, count * 2, &body);
    QV_FREE(bytes);
  }
  if (written != nullptr) *written = 4 + body;
  return result;
}

int VirtualFile::ReadLittleEndian(uint32_t& value, uint32_t* read) {
  uint8_t b[4] = {};
  const int result = Read(b, 4, read);
  if (result == 0) value = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  return result;
}

int VirtualFile::WriteLittleEndian(uint32_t value, uint32_t* written) {
  const uint8_t b[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
  return Write(b, 4, written);
}

int VirtualFile::WriteText(const String& text, uint32_t* written) {
  return Write(text.data(), static_cast<uint32_t>(text.length()), written);
}

int VirtualFile::Read8u(unsigned char& value) {
  value = 0xFF;
  return Read(&value, 1, nullptr);
}
unsigned char VirtualFile::Read8u() {
  unsigned char value;
  Read8u(value);
  return value;
}
int VirtualFile::Read32u(uint32_t& value) {
  value = 0xFFFFFFFFu;
  return Read32(&value, 4, nullptr);
}
uint32_t VirtualFile::Read32u() {
  uint32_t value;
  Read32u(value);
  return value;
}
int VirtualFile::Read32i(int& value) {
  value = -1;
  return Read32(&value, 4, nullptr);
}
int VirtualFile::Read32i() {
  int value;
  Read32i(value);
  return value;
}
int VirtualFile::ReadFloat(float& value) {
  value = 0.0f;
  return Read32(&value, 4, nullptr);
}
float VirtualFile::ReadFloat() {
  float value;
  ReadFloat(value);
  return value;
}

template <typename C>
int VirtualFile::ReadLineOf(Basic_string<C>& line, uint32_t* length) {
  constexpr uint32_t c_uiChunk = 1024;
  C buffer[c_uiChunk];
  uint32_t held = 0;
  line.clear();
  for (;;) {
    C unit = 0;
    uint32_t got = 0;
    const int result =
        sizeof(C) == 1 ? Read(&unit, 1, &got) : Read16(&unit, 2, &got);
    if (result != 0) return result;
    if (got < sizeof(C)) break;
    buffer[held++] = unit;
    if (held == c_uiChunk) {
      line.append(buffer, held);
      held = 0;
    }
    if (unit == C(10)) break;
  }
  line.append(buffer, held);
  if (length != nullptr) *length = static_cast<uint32_t>(line.length());
  return 0;
}

int VirtualFile::ReadLine(String& line, uint32_t* length) { return ReadLineOf(line, length); }
int VirtualFile::ReadLine(WString& line, uint32_t* length) { return ReadLineOf(line, length); }

void VirtualFile::EncryptDecrypt(char* out, const char* in, uint64_t length, int position) {
  uint64_t words[4];
  for (int i = 0; i < 4; ++i) words[i] = LoadLittle64(c_sKey + 8 * i);
  uint64_t k = (static_cast<uint64_t>(static_cast<uint32_t>(position)) / 8) % 4;
  const uint64_t blocks = length / 8;
  for (uint64_t b = 0; b < blocks; ++b) {
    StoreLittle64(out + 8 * b, LoadLittle64(in + 8 * b) ^ words[k]);
    k = (k + 1) % 4;
  }
  for (uint64_t i = blocks * 8; i < length; ++i)
    out[i] = static_cast<char>(in[i] ^ c_sKey[(8 * k + i) & (c_uiKeyLength - 1)]);
}

void VirtualFile::OldEncryptDecrypt(char* out, const char* in, unsigned long length, int position) {
  for (unsigned long i = 0; i < length; ++i)
    out[i] = static_cast<char>(in[i] ^ c_sOldKey[(static_cast<unsigned long>(static_cast<unsigned>(position)) + i) %
                                                 c_uiOldKeyLength]);
}

}  // namespace Arvenne::Core
