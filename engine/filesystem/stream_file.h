// A physical file read front to back through a read-ahead thread.
//
// "ReadThread" keeps two blocks filled ahead of the reader, so the disk read of
// the next block overlaps the decoding of the current one. A stream may be
// enciphered (it then starts with a 16-byte header reading "ENCR", which the
// reader never sees) and may hold one deflated ZIP entry, inflated on the fly
// through a 256 KiB window so memory stays bounded whatever the entry's size.
// Streams only move forward.
#pragma once

#include <cstdint>

#include "engine/core/condition.h"
#include "engine/core/mutex.h"
#include "engine/filesystem/physical_file.h"

namespace Arvenne::Core {

class Thread;
class Inflater;

class StreamFile : public PhysicalFile {
 public:
  static constexpr uint32_t c_uiWindowSize = 262144;
  static constexpr uint32_t c_uiCipherHeaderSize = 16;

  static StreamFile* New();
  ~StreamFile() override;

  uint32_t SizeOf() const override { return sizeof(StreamFile); }
  using PhysicalFile::Create;
  int Create(const PhysicalFile::Desc* desc) override;
  // The origin is ignored: a positive offset skips forward, anything else
  // does nothing.
  uint32_t Seek(int offset, SeekOffset from) override;
  uint32_t Tell() const override { return m_uiStreamPosition; }
  uint32_t GetSize() const override { return m_uiStreamSize; }
  using PhysicalFile::Write;
  int Write(const void*, uint32_t, uint32_t* written) override;
  using PhysicalFile::Read;
  // `data` may be null to skip bytes.
  int Read(void* data, uint32_t length, uint32_t* read) override;

 protected:
  StreamFile() = default;

 private:
  int BufferingOpen(uint32_t size, uint32_t blockSize);
  int FillInputBuffer(bool first);
  // Takes the next filled block from the thread; an error once the file ended.
  int TakeBlock(bool first);
  int StartPackedStream();
  static void ReadThreadFunc(void* self);
  void BufferingClose();

  uint8_t* m_pCurrentBlock = nullptr;
  uint32_t m_uiBlockSize = 0;
  uint32_t m_uiCurrentBlockBytes = 0;
  Thread* m_pReadThread = nullptr;
  bool m_bQuitThread = false;
  bool m_bThreadEnded = false;  // no further block will come
  int m_iConsumerIndex = 0;
  int m_iProducerIndex = 0;
  int m_iFilledBlocks = 0;
  uint8_t* m_apBlocks[2] = {nullptr, nullptr};
  uint32_t m_auiBlockBytes[2] = {0, 0};
  Condition m_oDataReady;
  Condition m_oSpaceFree;
  Mutex m_oMutex;
  uint8_t* m_pWindow = nullptr;
  Inflater* m_pInflater = nullptr;
  uint32_t m_uiWindowRead = 0;
  uint32_t m_uiWindowBase = 0;
  uint32_t m_uiWindowWritten = 0;
  uint32_t m_uiStreamPosition = 0;
  uint32_t m_uiStreamSize = 0;
  uint32_t m_uiBlockOffset = 0;
  uint32_t m_uiInflateChunk = 256;
  uint32_t m_uiBytesReceived = 0;
  bool m_bEncryptedStream = false;
  bool m_bPackedStream = false;
  bool m_bInflateEnded = false;
};

}  // namespace Arvenne::Core
