#include "engine/core/string_builder.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/core/log.h"
#include "engine/core/writable_file.h"
#include "engine/memory/memory.h"

namespace Arvenne::Core {

namespace {
constexpr uint32_t c_uiTag = Memory::MakeTag(Memory::OT_CoreLib);
thread_local char t_acFormatBuffer[StringBuilder::c_uiFormatBufferSize];
}  // namespace

StringBuilder& StringBuilder::operator=(const StringBuilder& other) {
  if (this != &other) {
    Clear(false);
    Append(other);
  }
  return *this;
}

StringBuilder::~StringBuilder() { Clear(true); }

int32_t StringBuilder::UsedInChunk(int32_t index) const {
  const int64_t before = int64_t(index) * c_iChunkSize;
  const int64_t left = int64_t(m_iLength) - before;
  return left <= 0 ? 0 : left >= c_iChunkSize ? c_iChunkSize : static_cast<int32_t>(left);
}

void StringBuilder::AppendInternal(const char* bytes, uint64_t count) {
  if (count == 0) return;
  if (count > uint64_t(INT32_MAX - m_iLength)) {
    QV_LOG_ERROR(0, "StringBuilder::AppendInternal", "Text of %llu bytes would pass 2 GiB; dropped",
                 (unsigned long long)count);
    return;
  }
  while (count > 0) {
    int32_t offset = m_iLength - c_iChunkSize * m_iCurrentIndex;
    if (offset == c_iChunkSize) {
      if (!m_pCurrent->m_pNext) {
        void* block = Memory::AllocAlignedInfo(sizeof(Chunk), 16, c_uiTag, __FILE__, __LINE__);
        if (!block) {
          QV_LOG_ERROR(0, "StringBuilder::AppendInternal", "Out of memory; %llu bytes dropped",
                       (unsigned long long)count);
          return;
        }
        m_pCurrent->m_pNext = new (block) Chunk();
      }
      m_pCurrent = m_pCurrent->m_pNext;
      ++m_iCurrentIndex;
      offset = 0;
    }
    const uint64_t room = uint64_t(c_iChunkSize - offset);
    const uint64_t n = count < room ? count : room;
    std::memcpy(m_pCurrent->m_acText + offset, bytes, n);
    bytes += n;
    count -= n;
    m_iLength += static_cast<int32_t>(n);
  }
}

void StringBuilder::Append(const StringBuilder& other) {
  if (&other == this) {
    // Copy first: appending to itself would read what it is writing.
    StringBuilder copy(other);
    Append(copy);
    return;
  }
  const Chunk* chunk = &other.m_xFirst;
  for (int32_t index = 0; chunk && index * int64_t(c_iChunkSize) < other.m_iLength; ++index) {
    AppendInternal(chunk->m_acText, uint64_t(other.UsedInChunk(index)));
    chunk = chunk->m_pNext;
  }
}

void StringBuilder::Append(const char* text) {
  if (text) AppendInternal(text, std::strlen(text));
}

void StringBuilder::Append(int value) { AppendF("%d", value); }
void StringBuilder::Append(unsigned int value) { AppendF("%u", value); }
void StringBuilder::Append(int64_t value) { AppendF("%lld", (long long)value); }
void StringBuilder::Append(uint64_t value) { AppendF("%llu", (unsigned long long)value); }

void StringBuilder::Append(float value, const char* format) {
  if (!format) return;
  // The format is the caller's; it takes the one double a float promotes to.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  AppendF(format, double(value));
#pragma GCC diagnostic pop
}

void StringBuilder::AppendF(const char* format, ...) {
  va_list args;
  va_start(args, format);
  AppendFArgs(format, args);
  va_end(args);
}

void StringBuilder::AppendFArgs(const char* format, va_list args) {
  if (!format) return;
  va_list measure;
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length <= 0) return;
  if (uint32_t(length) < c_uiFormatBufferSize) {
    std::vsnprintf(t_acFormatBuffer, c_uiFormatBufferSize, format, args);
    AppendInternal(t_acFormatBuffer, uint64_t(length));
    return;
  }
  auto* block = static_cast<char*>(Memory::AllocAlignedInfo(uint64_t(length) + 1, 16, c_uiTag, __FILE__, __LINE__));
  if (!block) {
    QV_LOG_ERROR(0, "StringBuilder::AppendF", "Out of memory for %d formatted bytes", length);
    return;
  }
  std::vsnprintf(block, uint64_t(length) + 1, format, args);
  AppendInternal(block, uint64_t(length));
  Memory::FreeAlignedInfo(block);
}

void StringBuilder::Clear(bool release) {
  m_iLength = 0;
  m_iCurrentIndex = 0;
  m_pCurrent = &m_xFirst;
  if (!release) return;
  Chunk* chunk = m_xFirst.m_pNext;
  m_xFirst.m_pNext = nullptr;
  while (chunk) {
    Chunk* next = chunk->m_pNext;
    chunk->~Chunk();
    Memory::FreeAlignedInfo(chunk);
    chunk = next;
  }
}

int32_t StringBuilder::GetChunkCount() const {
  int32_t count = 0;
  for (const Chunk* chunk = &m_xFirst; chunk; chunk = chunk->m_pNext) ++count;
  return count;
}

void StringBuilder::Export(String& out) const {
  out.resize(uint64_t(m_iLength));
  char* dst = out.data();
  const Chunk* chunk = &m_xFirst;
  for (int32_t index = 0; chunk && index * int64_t(c_iChunkSize) < m_iLength; ++index) {
    const int32_t n = UsedInChunk(index);
    std::memcpy(dst, chunk->m_acText, uint64_t(n));
    dst += n;
    chunk = chunk->m_pNext;
  }
}

bool StringBuilder::Export(WritableFile* file) const {
  if (!file || !file->IsOpenForWriting()) return false;
  const Chunk* chunk = &m_xFirst;
  for (int32_t index = 0; chunk && index * int64_t(c_iChunkSize) < m_iLength; ++index) {
    const uint32_t n = uint32_t(UsedInChunk(index));
    uint32_t written = 0;
    if (file->Write(chunk->m_acText, n, written) != 0 || written != n) return false;
    chunk = chunk->m_pNext;
  }
  return true;
}

}  // namespace Arvenne::Core
