#include "engine/resource/riff.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/filesystem/virtual_file.h"

namespace Arvenne::Core {

const FourCC RIFF::O_RIFF_CHUNK_ID = FourCC::FromText("RIFF");
const FourCC RIFF::O_LIST_CHUNK_ID = FourCC::FromText("LIST");
const RIFF::ChunkHeader RIFF::O_DEFAULT_CHUNK_HEADER = {CHUNK_PLAIN, FourCC::FromText("NONE"), 0, false};

namespace {

constexpr const char* c_sReadFunction = "RIFF::BeginReadingChunk";

int ChunkError(VirtualFile* file, uint32_t position, const char* what) {
  QV_LOG_ERROR(LOG_ASSETS, c_sReadFunction, "Bad chunk at %u in %s: %s", position, file->GetFilePath().c_str(),
               what);
  return c_iResultChunkHeader;
}

bool ReadCode(VirtualFile* file, uint32_t& value) {
  uint32_t got = 0;
  return file->ReadLittleEndian(value, &got) == 0 && got == 4;
}

}  // namespace

RIFF::RIFF(AccessMode) {}

int RIFF::BeginReadingChunk(VirtualFile* file, ChunkHeader& header) {
  header.eType = CHUNK_PLAIN;
  header.bPlainData = false;
  m_bPaddingPossible = false;
  const uint32_t start = file->Tell();
  if (m_aChunkStack.size() >= static_cast<int>(c_uiMaxChunkLevel))
    return ChunkError(file, start, "chunks nested too deep");

  uint32_t code = 0, size = 0;
  if (!ReadCode(file, code) || !ReadCode(file, size)) return ChunkError(file, start, "truncated header");
  header.oId = code;

  // The data must lie inside the innermost open chunk and inside the file.
  uint64_t limit = file->GetSize();
  if (!m_aChunkStack.empty()) limit = std::min<uint64_t>(limit, m_aChunkStack.back());
  const uint64_t end = uint64_t(file->Tell()) + size;
  if (end > limit) return ChunkError(file, start, "size runs past its parent or the file");

  header.uiSize = size;
  if (header.oId == O_RIFF_CHUNK_ID || header.oId == O_LIST_CHUNK_ID) {
    header.eType = header.oId == O_RIFF_CHUNK_ID ? CHUNK_RIFF : CHUNK_LIST;
    if (size < 4) return ChunkError(file, start, "container too small for its type");
    if (!ReadCode(file, code)) return ChunkError(file, start, "truncated container type");
    header.oId = code;
    header.uiSize -= 4;
  } else {
    header.bPlainData = true;
  }
  m_aChunkStack.push_back(static_cast<uint32_t>(end));
  return 0;
}

bool RIFF::IsEndOfChunk(VirtualFile* file) {
  const uint64_t end = m_aChunkStack.empty() ? file->GetSize() : m_aChunkStack.back();
  const uint32_t position = file->Tell();
  const uint64_t even = (uint64_t(position) + 1) & ~uint64_t(1);
  if (even >= end) return true;
  if (m_bPaddingPossible && position == m_uiPaddingPosition) {
    file->Seek(static_cast<int>(position + 1), VirtualFile::FROM_START);
    m_bPaddingPossible = false;
  }
  return false;
}

int RIFF::EndReadingChunk(VirtualFile* file) {
  if (m_aChunkStack.empty()) return c_iResultChunkHeader;
  const uint32_t end = m_aChunkStack.back();
  if (file->Tell() < end) file->Seek(static_cast<int>(end), VirtualFile::FROM_START);
  m_aChunkStack.pop_back();
  m_uiPaddingPosition = end;
  m_bPaddingPossible = (end & 1) != 0 && file->Tell() == end;
  return 0;
}

int RIFF::BeginWritingChunk(VirtualFile* file, const FourCC& code, ChunkType type) {
  const FourCC written = type == CHUNK_RIFF ? O_RIFF_CHUNK_ID : type == CHUNK_LIST ? O_LIST_CHUNK_ID : code;
  int result = file->WriteLittleEndian(written, nullptr);
  if (result != 0) return result;
  const uint32_t sizeField = file->Tell();
  result = file->WriteLittleEndian(0xFFFFFFFFu, nullptr);
  if (result != 0) return result;
  if (type == CHUNK_RIFF || type == CHUNK_LIST) {
    result = file->WriteLittleEndian(code, nullptr);
    if (result != 0) return result;
  }
  m_aChunkStack.push_back(sizeField);
  return 0;
}

int RIFF::EndWritingChunk(VirtualFile* file) {
  if (m_aChunkStack.empty()) return 0x10000;
  uint32_t position = file->Tell();
  if ((position & 1) != 0) {
    const unsigned char padding = 0;
    const int result = file->Write(&padding, 1, nullptr);
    if (result != 0) return result;
    ++position;
  }
  const uint32_t sizeField = m_aChunkStack.back();
  file->Seek(static_cast<int>(sizeField), VirtualFile::FROM_START);
  const int result = file->WriteLittleEndian(position - sizeField - 4, nullptr);
  file->Seek(static_cast<int>(position), VirtualFile::FROM_START);
  m_aChunkStack.pop_back();
  return result;
}

void RIFFChunkDispatcher::SetHandler(const FourCC& code, Handler begin, Handler end) {
  for (Entry& entry : m_aHandlers) {
    if (entry.oCode == code) {
      entry.xBegin = std::move(begin);
      entry.xEnd = std::move(end);
      return;
    }
  }
  m_aHandlers.push_back(Entry{code, std::move(begin), std::move(end)});
}

const RIFFChunkDispatcher::Entry* RIFFChunkDispatcher::Find(const FourCC& code) const {
  for (const Entry& entry : m_aHandlers)
    if (entry.oCode == code) return &entry;
  return nullptr;
}

int RIFFChunkDispatcher::Read(VirtualFile* file) {
  RIFF riff;
  while (!riff.IsEndOfChunk(file)) {
    const int result = ReadChunk(file, riff);
    if (result != 0) return result;
  }
  return 0;
}

int RIFFChunkDispatcher::ReadChunk(VirtualFile* file, RIFF& riff) {
  RIFF::ChunkHeader header;
  int result = riff.BeginReadingChunk(file, header);
  if (result != 0) return result;
  const Entry* entry = Find(header.oId);
  if (entry != nullptr && entry->xBegin) result = entry->xBegin(file, header);
  if (result == 0 && header.eType != RIFF::CHUNK_PLAIN) {
    while (result == 0 && !riff.IsEndOfChunk(file)) result = ReadChunk(file, riff);
    if (result == 0 && entry != nullptr && entry->xEnd) result = entry->xEnd(file, header);
  }
  const int closed = riff.EndReadingChunk(file);
  return result != 0 ? result : closed;
}

}  // namespace Arvenne::Core
