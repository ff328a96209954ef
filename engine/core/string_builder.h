// Arvenne::Core::StringBuilder - accumulates long texts (generated files,
// reports, request bodies) in fixed 2048-byte chunks. Appended text never
// moves, so a text of any length costs one allocation per chunk and no
// copying of what is already there; chunks stay linked across Clear() and are
// reused, so a builder used every frame stops allocating once warm.
//
// The text is not zero-terminated inside the builder; Export hands it out.
// A builder belongs to one thread. AppendF formats short outputs in a
// per-thread 4096-byte buffer, so it is safe on any thread.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "engine/core/string.h"

namespace Arvenne::Core {

class WritableFile;

class StringBuilder {
 public:
  static constexpr int32_t c_iChunkSize = 2048;
  static constexpr uint32_t c_uiFormatBufferSize = 4096;

  StringBuilder() = default;
  StringBuilder(const StringBuilder& other) { Append(other); }
  StringBuilder& operator=(const StringBuilder& other);
  ~StringBuilder();

  void Append(const StringBuilder& other);
  void Append(const String& text) { AppendInternal(text.data(), text.size()); }
  void Append(const char* text);
  void Append(char c) { AppendInternal(&c, 1); }
  void Append(int value);
  void Append(unsigned int value);
  void Append(int64_t value);
  void Append(uint64_t value);
  void Append(float value, const char* format);
  void Append(bool value) { Append(value ? '1' : '0'); }

  StringBuilder& operator+=(const StringBuilder& other) { Append(other); return *this; }
  StringBuilder& operator+=(const String& text) { Append(text); return *this; }
  StringBuilder& operator+=(const char* text) { Append(text); return *this; }
  StringBuilder& operator+=(char c) { Append(c); return *this; }
  StringBuilder& operator+=(int value) { Append(value); return *this; }
  StringBuilder& operator+=(unsigned int value) { Append(value); return *this; }
  StringBuilder& operator+=(int64_t value) { Append(value); return *this; }
  StringBuilder& operator+=(uint64_t value) { Append(value); return *this; }
  StringBuilder& operator+=(float value) { Append(value, "%g"); return *this; }
  StringBuilder& operator+=(bool value) { Append(value); return *this; }

  void AppendF(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void AppendFArgs(const char* format, va_list args) __attribute__((format(printf, 2, 0)));

  // The one copying step behind every append. Text that would take the
  // builder past 2 GiB, or that a chunk cannot be allocated for, is dropped
  // (logged); what fitted stays.
  void AppendInternal(const char* bytes, uint64_t count);

  // Empties the builder; with release the extra chunks are freed too.
  void Clear(bool release);

  // The string receives the whole text (and only it).
  void Export(String& out) const;
  // Writes the whole text to an open file; false when the file is null, not
  // open for writing, or a write fails or falls short.
  bool Export(WritableFile* file) const;

  int32_t GetLength() const { return m_iLength; }
  // Chunks linked to the builder, the built-in one included (used or not).
  int32_t GetChunkCount() const;

 private:
  struct Chunk {
    char m_acText[c_iChunkSize];
    Chunk* m_pNext = nullptr;
  };

  // Bytes of chunk `index` that hold text.
  int32_t UsedInChunk(int32_t index) const;

  int32_t m_iLength = 0;
  Chunk m_xFirst;
  Chunk* m_pCurrent = &m_xFirst;
  int32_t m_iCurrentIndex = 0;
};

}  // namespace Arvenne::Core
