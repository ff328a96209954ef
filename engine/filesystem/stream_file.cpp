#include "engine/filesystem/stream_file.h"

#include <algorithm>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/thread.h"
#include "engine/core/thread_config.h"
#include "engine/filesystem/deflate.h"
#include "engine/filesystem/memory_file.h"
#include "engine/memory/memory.h"

namespace Arvenne::Core {

namespace {

uint8_t* AllocateBlock(uint32_t size) {
  return static_cast<uint8_t*>(QV_ALLOC(size, 128, Memory::OT_FileSystem));
}

}  // namespace

StreamFile* StreamFile::New() { return QV_NEW(Memory::OT_FileSystem) StreamFile(); }

StreamFile::~StreamFile() { BufferingClose(); }

int StreamFile::Create(const PhysicalFile::Desc* desc) {
  const int result = PhysicalFile::Create(desc);
  if (result != 0) return result;
  // The window takes a whole block when the stream is not packed.
  uint32_t blockSize = m_uiBufferingSize != 0 ? m_uiBufferingSize : uint32_t(s_iDefaultBufferSize);
  blockSize = std::min(blockSize, c_uiWindowSize);
  return BufferingOpen(m_uiSize, blockSize);
}

int StreamFile::BufferingOpen(uint32_t size, uint32_t blockSize) {
  int result = m_oMutex.Create();
  if (result == 0) result = m_oDataReady.Create(m_oMutex);
  if (result == 0) result = m_oSpaceFree.Create(m_oMutex);
  if (result != 0) return result;

  m_uiBlockSize = blockSize;
  m_apBlocks[0] = AllocateBlock(blockSize);
  m_apBlocks[1] = AllocateBlock(blockSize);
  m_pCurrentBlock = AllocateBlock(blockSize);
  m_pWindow = AllocateBlock(c_uiWindowSize);
  if (m_apBlocks[0] == nullptr || m_apBlocks[1] == nullptr || m_pCurrentBlock == nullptr || m_pWindow == nullptr)
    return 0x10000;
  m_uiCurrentBlockBytes = 0;
  m_bQuitThread = m_bThreadEnded = false;
  m_iConsumerIndex = m_iProducerIndex = m_iFilledBlocks = 0;
  m_auiBlockBytes[0] = m_auiBlockBytes[1] = 0;
  m_uiWindowRead = m_uiWindowBase = m_uiWindowWritten = 0;
  m_uiStreamPosition = 0;
  m_uiStreamSize = size;
  m_uiBlockOffset = 0;
  m_uiBytesReceived = 0;
  m_bEncryptedStream = m_bPackedStream = m_bInflateEnded = false;

  m_pReadThread = QV_NEW(Memory::OT_FileSystem)
      Thread(GetArvenneThreadConfig()->m_oReadThread.m_iProcessor, &ReadThreadFunc, "ReadThread", this);
  return FillInputBuffer(true);
}

void StreamFile::ReadThreadFunc(void* self) {
  StreamFile* file = static_cast<StreamFile*>(self);
  file->m_oMutex.Lock();
  while (!file->m_bQuitThread) {
    while (file->m_iFilledBlocks == 2 && !file->m_bQuitThread) file->m_oSpaceFree.Wait();
    if (file->m_bQuitThread) break;
    const int index = file->m_iProducerIndex;
    file->m_oMutex.Unlock();
    // The reader never touches a block until it is counted as filled.
    uint32_t count = 0;
    const int result = file->InternalRead(file->m_apBlocks[index], file->m_uiBlockSize, &count);
    file->m_oMutex.Lock();
    if (result != 0) {
      QV_LOG_INFO(LOG_ASSETS, "StreamFile::ReadThreadFunc", "InternalRead error.");
      file->m_bQuitThread = true;
      break;
    }
    file->m_auiBlockBytes[index] = count;
    ++file->m_iFilledBlocks;
    file->m_iProducerIndex = (index + 1) % 2;
    file->m_oDataReady.NotifyAll();
    if (count < file->m_uiBlockSize) break;
  }
  file->m_bThreadEnded = true;
  file->m_oDataReady.NotifyAll();
  file->m_oMutex.Unlock();
}

int StreamFile::TakeBlock(bool first) {
  Lock lock(m_oMutex);
  while (m_iFilledBlocks == 0) {
    if (m_bQuitThread) return 0x10000;
    if (m_bThreadEnded) {
      QV_LOG_ERROR(LOG_ASSETS, "StreamFile::FillInputBuffer", "Stream %s ended after %u of its %u bytes",
                   m_oFilePath.c_str(), m_uiStreamPosition, m_uiStreamSize);
      return c_iResultFileRead;
    }
    m_oDataReady.Wait();
  }
  const int index = m_iConsumerIndex;
  const uint32_t bytes = m_auiBlockBytes[index];
  const uint8_t* block = m_apBlocks[index];
  if (first) {
    m_bEncryptedStream = false;
    m_uiBlockOffset = 0;
    if (bytes >= c_uiCipherHeaderSize) {
      char header[c_uiCipherHeaderSize];
      EncryptDecrypt(header, reinterpret_cast<const char*>(block), sizeof(header), 0);
      if (std::memcmp(header, "ENCR", 4) == 0) {
        m_bEncryptedStream = true;
        m_uiBlockOffset = c_uiCipherHeaderSize;
        // The header is not part of what the reader gets.
        m_uiStreamSize -= std::min(m_uiStreamSize, c_uiCipherHeaderSize);
      }
    }
  }
  if (m_bEncryptedStream)
    EncryptDecrypt(reinterpret_cast<char*>(m_pCurrentBlock), reinterpret_cast<const char*>(block), bytes,
                   static_cast<int>(m_uiBytesReceived));
  else
    std::memcpy(m_pCurrentBlock, block, bytes);
  m_uiBytesReceived += bytes;
  m_iConsumerIndex = (index + 1) % 2;
  --m_iFilledBlocks;
  m_uiCurrentBlockBytes = bytes;
  m_oSpaceFree.NotifyAll();
  return 0;
}

int StreamFile::StartPackedStream() {
  using namespace Zip;
  const uint8_t* header = m_pCurrentBlock + m_uiBlockOffset;
  const uint32_t available = m_uiCurrentBlockBytes - m_uiBlockOffset;
  if (m_uiStreamSize <= c_uiHeaderSize || available < c_uiHeaderSize || Zip::Read32(header) != c_uiLocalSignature)
    return 0;
  if (Zip::Read16(header + c_uiMethodOffset) != c_uiMethodDeflate) return c_iResultFileUnpack;
  const uint32_t packed = Zip::Read32(header + c_uiPackedSizeOffset);
  const uint32_t unpacked = Zip::Read32(header + c_uiUnpackedSizeOffset);
  const uint32_t dataOffset =
      c_uiHeaderSize + Zip::Read16(header + c_uiNameLengthOffset) + Zip::Read16(header + c_uiExtraLengthOffset);
  if (dataOffset > available || uint64_t(dataOffset) + packed > m_uiStreamSize ||
      !PlausibleSizes(packed, unpacked)) {
    QV_LOG_ERROR(LOG_ASSETS, "StreamFile::FillInputBuffer",
                 "Damaged packed stream %s: %u bytes packed to %u bytes", m_oFilePath.c_str(), packed, unpacked);
    return c_iResultFileRead;
  }
  m_bPackedStream = true;
  m_uiBlockOffset += dataOffset;
  if (m_uiBlockOffset >= m_uiCurrentBlockBytes) m_uiBlockOffset = 0;
  m_uiStreamSize = unpacked;
  m_uiInflateChunk = 256;
  m_pInflater = QV_NEW(Memory::OT_FileSystem) Inflater();
  if (!m_pInflater->IsValid()) return 0x10000;
  QV_LOG_INFO(LOG_ASSETS, "StreamFile::FillInputBuffer",
              "StreamFile: Open packed stream, depacking %d bytes to %d bytes.", int(packed), int(unpacked));
  return 0;
}

int StreamFile::FillInputBuffer(bool first) {
  if (first || m_uiBlockOffset == 0) {
    const int result = TakeBlock(first);
    if (result != 0) return result;
  }
  if (first) {
    const int result = StartPackedStream();
    if (result != 0) return result;
  }

  if (m_uiWindowWritten == c_uiWindowSize) {
    m_uiWindowBase = m_uiWindowWritten = 0;
  } else if (m_uiWindowBase + m_uiWindowRead == m_uiWindowWritten) {
    m_uiWindowBase = m_uiWindowWritten;
  }
  m_uiWindowRead = 0;

  if (m_bPackedStream) {
    if (m_bInflateEnded) {
      QV_LOG_ERROR(LOG_ASSETS, "StreamFile::FillInputBuffer", "Packed stream %s ended after %u of its %u bytes",
                   m_oFilePath.c_str(), m_uiStreamPosition, m_uiStreamSize);
      return c_iResultFileRead;
    }
    const uint32_t fed = std::min(m_uiInflateChunk, m_uiCurrentBlockBytes - m_uiBlockOffset);
    uint32_t consumed = 0, produced = 0;
    const Inflater::Status status =
        m_pInflater->Run(m_pCurrentBlock + m_uiBlockOffset, fed, m_pWindow + m_uiWindowWritten,
                         c_uiWindowSize - m_uiWindowWritten, consumed, produced);
    if (status == Inflater::INFLATE_ERROR) {
      QV_LOG_ERROR(LOG_ASSETS, "StreamFile::FillInputBuffer", "Damaged deflate data in %s", m_oFilePath.c_str());
      return c_iResultFileRead;
    }
    m_bInflateEnded = status == Inflater::INFLATE_END;
    m_uiWindowWritten += produced;
    m_uiBlockOffset += consumed;
    if (m_uiBlockOffset >= m_uiCurrentBlockBytes) m_uiBlockOffset = 0;
    return 0;
  }

  m_uiWindowBase = m_uiWindowWritten = 0;
  const uint32_t inBlock = m_uiBlockOffset < m_uiCurrentBlockBytes ? m_uiCurrentBlockBytes - m_uiBlockOffset : 0;
  const uint32_t count = std::min(inBlock, m_uiStreamSize - m_uiStreamPosition);
  std::memcpy(m_pWindow, m_pCurrentBlock + m_uiBlockOffset, count);
  m_uiWindowWritten = count;
  m_uiBlockOffset = 0;
  return 0;
}

int StreamFile::Read(void* data, uint32_t length, uint32_t* read) {
  if (read != nullptr) *read = 0;
  length = std::min(length, m_uiStreamSize - std::min(m_uiStreamPosition, m_uiStreamSize));
  uint8_t* out = static_cast<uint8_t*>(data);
  uint32_t done = 0;
  while (done < length) {
    const uint32_t unread = m_uiWindowWritten - m_uiWindowBase - m_uiWindowRead;
    if (unread == 0) {
      const int result = FillInputBuffer(false);
      if (result != 0) {
        if (read != nullptr) *read = done;
        return result;
      }
      continue;
    }
    const uint32_t chunk = std::min(length - done, unread);
    if (out != nullptr) {
      std::memcpy(out + done, m_pWindow + m_uiWindowBase + m_uiWindowRead, chunk);
      if (m_bEncrypted)
        OldEncryptDecrypt(reinterpret_cast<char*>(out + done), reinterpret_cast<char*>(out + done), chunk,
                          static_cast<int>(m_uiStreamPosition));
    }
    m_uiStreamPosition += chunk;
    m_uiWindowRead += chunk;
    done += chunk;
  }
  if (read != nullptr) *read = done;
  return 0;
}

uint32_t StreamFile::Seek(int offset, SeekOffset) {
  if (offset > 0) {
    if (offset > 2048)
      QV_LOG_WARNING(LOG_ASSETS, "StreamFile::Seek",
                     "[StreamFile::Seek] Performance Issue, seek of %d bytes emulated with a READ command!", offset);
    Read(nullptr, static_cast<uint32_t>(offset), nullptr);
  }
  return Tell();
}

int StreamFile::Write(const void*, uint32_t, uint32_t* written) {
  if (written != nullptr) *written = 0;
  return 0x10000;
}

void StreamFile::BufferingClose() {
  if (m_pReadThread != nullptr) {
    m_oMutex.Lock();
    m_bQuitThread = true;
    m_oSpaceFree.NotifyAll();
    m_oMutex.Unlock();
    m_pReadThread->Join();
    delete m_pReadThread;
    m_pReadThread = nullptr;
    m_oDataReady.Destroy();
    m_oSpaceFree.Destroy();
    m_oMutex.Destroy();
  }
  for (uint8_t*& block : m_apBlocks) {
    QV_FREE(block);
    block = nullptr;
  }
  QV_FREE(m_pCurrentBlock);
  m_pCurrentBlock = nullptr;
  if (m_pInflater != nullptr) {
    if (m_uiStreamPosition != m_uiStreamSize)
      QV_LOG_WARNING(LOG_ASSETS, "StreamFile::BufferingClose", "Stream file has not been read till the end !");
    delete m_pInflater;
    m_pInflater = nullptr;
  }
  QV_FREE(m_pWindow);
  m_pWindow = nullptr;
}

}  // namespace Arvenne::Core
