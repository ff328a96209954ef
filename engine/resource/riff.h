// Chunk trees of resource files.
//
// After the common resource header a file carries its contents as RIFF-style
// chunks: a four-character code, a 32-bit size and the data; a "RIFF" or "LIST"
// container carries a four-character type and then its children. RIFF is the
// small cursor that reads and writes such trees on a VirtualFile, keeping a
// stack of the chunks that are open. Chunk codes and sizes are little-endian
// whatever the file's swap settings, so a tree written on either byte order is
// walked the same way; only the chunks' own data follows those settings.
//
// Reading treats the file as untrusted: every chunk must fit in its parent and
// in the file, containers must be large enough for their type, and nesting is
// bounded, so a damaged or hostile file fails with a logged error instead of
// leading a reader past its data.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/array.h"
#include "engine/resource/four_cc.h"

namespace Arvenne::Core {

class VirtualFile;

constexpr int c_iResultChunkHeader = 0x1000A;  // a chunk header is short, damaged or misplaced

class RIFF {
 public:
  enum AccessMode : int { ACCESS_READ = 0, ACCESS_WRITE = 1 };
  enum ChunkType : int { CHUNK_PLAIN = 0, CHUNK_RIFF = 1, CHUNK_LIST = 2 };

  struct ChunkHeader {
    ChunkType eType = CHUNK_PLAIN;
    FourCC oId;           // the chunk's code; for a container its form or list type
    uint32_t uiSize = 0;  // bytes of data (for a container: after its type)
    bool bPlainData = false;
  };

  static const FourCC O_RIFF_CHUNK_ID;
  static const FourCC O_LIST_CHUNK_ID;
  static const ChunkHeader O_DEFAULT_CHUNK_HEADER;

  // Deeper trees are refused while reading: no resource kind comes close, and
  // the bound keeps recursive readers' stacks small.
  static constexpr unsigned int c_uiMaxChunkLevel = 64;

  // The mode is not kept: one cursor may read and write.
  explicit RIFF(AccessMode mode = ACCESS_READ);

  // Reads a chunk header and opens the chunk. 0x1000A, with a logged error,
  // when the header is short, the chunk runs past its parent or the file, a
  // container is too small for its type, or the tree is too deep; nothing is
  // opened then.
  int BeginReadingChunk(VirtualFile* file, ChunkHeader& header);
  // Skips what is left of the innermost chunk and closes it; 0x1000A when
  // none is open.
  int EndReadingChunk(VirtualFile* file);
  // True once the position, rounded up to even, reaches the end of the
  // innermost chunk (of the file when none is open). Call it between children.
  // When the chunk just closed ended at an odd position and more data follows,
  // it steps over the padding byte that such a chunk's size leaves out. (This
  // writer counts padding in the size, so its own trees never need the step;
  // and a tree may start at an odd position, after a header of odd length.)
  bool IsEndOfChunk(VirtualFile* file);

  // Writes the chunk's code ("RIFF" or "LIST" for containers, followed by
  // `code` as their type) and a size placeholder, and opens the chunk.
  int BeginWritingChunk(VirtualFile* file, const FourCC& code, ChunkType type);
  // Pads the chunk to an even position, writes its size and closes it; 0x10000
  // when none is open.
  int EndWritingChunk(VirtualFile* file);

  unsigned int GetChunkLevel() const { return static_cast<unsigned int>(m_aChunkStack.size()); }

 private:
  // Reading: where each open chunk's data ends. Writing: where each open
  // chunk's size field is.
  Array<uint32_t, 0, Memory::OT_CoreLib> m_aChunkStack;
  // The odd end of the chunk read last, where a padding byte may follow.
  uint32_t m_uiPaddingPosition = 0;
  bool m_bPaddingPossible = false;
};

// Walks a chunk tree, handing every chunk to the handlers registered for its
// code (for containers: their type). A container's children are walked
// whether or not the container has handlers; a chunk without handlers is
// skipped. A handler may read as little of its chunk as it likes; the rest is
// skipped. The first non-zero result of a handler or of the cursor ends the
// walk and is returned, with every chunk closed again.
class RIFFChunkDispatcher {
 public:
  using Handler = std::function<int(VirtualFile* file, const RIFF::ChunkHeader& header)>;

  // `begin` runs when the chunk opens, `end` (containers only) after its
  // children. Registering a code again replaces its handlers.
  void SetHandler(const FourCC& code, Handler begin, Handler end = Handler());

  // Reads the chunks from the current position to the end of the file.
  int Read(VirtualFile* file);
  // Reads one chunk and its subtree with the caller's cursor.
  int ReadChunk(VirtualFile* file, RIFF& riff);

 private:
  struct Entry {
    FourCC oCode;
    Handler xBegin;
    Handler xEnd;
  };
  const Entry* Find(const FourCC& code) const;

  Array<Entry, 0, Memory::OT_CoreLib> m_aHandlers;
};

}  // namespace Arvenne::Core
