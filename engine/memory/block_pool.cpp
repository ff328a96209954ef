#include "engine/memory/block_pool.h"

#include <bit>
#include <cstring>

namespace Arvenne::Memory {

namespace {

constexpr int c_iBlockAlignment = 16;

}  // namespace

// --- iterator -------------------------------------------------------------------

BlockPool::iterator::iterator(const BlockPoolBlock* first, const BlockPoolBlock* end,
                              uint32_t bitmapBytes, uint32_t elementSize,
                              uint32_t elementsPerBlock)
    : m_pCurrent(first),
      m_pEnd(end),
      m_uiBitmapBytes(bitmapBytes),
      m_uiElementSize(elementSize),
      m_uiElementsPerBlock(elementsPerBlock) {
  m_pBitmap = QV_NEW(MakeTag(OT_BlockPool)) uint32_t[m_uiBitmapBytes]();
  if (m_pCurrent != m_pEnd) {
    LoadBitmap();
    Advance();
  }
}

BlockPool::iterator::iterator(const BlockPoolBlock* end, uint32_t bitmapBytes,
                              uint32_t elementSize, uint32_t elementsPerBlock)
    : iterator(end, end, bitmapBytes, elementSize, elementsPerBlock) {}

BlockPool::iterator::iterator(const iterator& other)
    : m_pCurrent(other.m_pCurrent),
      m_pEnd(other.m_pEnd),
      m_uiBitmapBytes(other.m_uiBitmapBytes),
      m_uiElementSize(other.m_uiElementSize),
      m_uiElementsPerBlock(other.m_uiElementsPerBlock),
      m_uiByte(other.m_uiByte),
      m_uiElement(other.m_uiElement) {
  m_pBitmap = QV_NEW(MakeTag(OT_BlockPool)) uint32_t[m_uiBitmapBytes];
  std::memcpy(m_pBitmap, other.m_pBitmap, sizeof(uint32_t) * m_uiBitmapBytes);
}

BlockPool::iterator& BlockPool::iterator::operator=(const iterator& other) {
  if (this == &other) return *this;
  if (m_uiBitmapBytes != other.m_uiBitmapBytes) {
    uint32_t* bitmap = QV_NEW(MakeTag(OT_BlockPool)) uint32_t[other.m_uiBitmapBytes];
    delete[] m_pBitmap;
    m_pBitmap = bitmap;
  }
  m_pCurrent = other.m_pCurrent;
  m_pEnd = other.m_pEnd;
  m_uiBitmapBytes = other.m_uiBitmapBytes;
  m_uiElementSize = other.m_uiElementSize;
  m_uiElementsPerBlock = other.m_uiElementsPerBlock;
  m_uiByte = other.m_uiByte;
  m_uiElement = other.m_uiElement;
  std::memcpy(m_pBitmap, other.m_pBitmap, sizeof(uint32_t) * m_uiBitmapBytes);
  return *this;
}

BlockPool::iterator::~iterator() { delete[] m_pBitmap; }

void BlockPool::iterator::LoadBitmap() {
  for (uint32_t i = 0; i < m_uiBitmapBytes; ++i) m_pBitmap[i] = m_pCurrent->pBitmap[i];
  m_uiByte = 0;
}

void BlockPool::iterator::Advance() {
  // Element i of a block is bit i mod 8 of bitmap byte i div 8.
  constexpr uint32_t perByte = 8;
  while (m_pCurrent != m_pEnd) {
    for (; m_uiByte < m_uiBitmapBytes; ++m_uiByte) {
      uint32_t& word = m_pBitmap[m_uiByte];
      if (word != 0) {
        const uint32_t bit = static_cast<uint32_t>(std::countr_zero(word));
        word &= word - 1;
        m_uiElement = bit + perByte * m_uiByte;
        return;
      }
    }
    ++m_pCurrent;
    if (m_pCurrent != m_pEnd) LoadBitmap();
  }
  m_uiByte = 0;
  m_uiElement = 0;
  std::memset(m_pBitmap, 0, sizeof(uint32_t) * m_uiBitmapBytes);
}

void* BlockPool::iterator::operator*() const {
  if (m_pCurrent == m_pEnd) return nullptr;
  return m_pCurrent->pElements + static_cast<uint64_t>(m_uiElement) * m_uiElementSize;
}

BlockPool::iterator& BlockPool::iterator::operator++() {
  Advance();
  return *this;
}

BlockPool::iterator BlockPool::iterator::operator++(int) {
  iterator before(*this);
  Advance();
  return before;
}

bool BlockPool::iterator::operator==(const iterator& other) const {
  return m_pCurrent == other.m_pCurrent && m_uiElementSize == other.m_uiElementSize &&
         m_uiElementsPerBlock == other.m_uiElementsPerBlock &&
         m_uiBitmapBytes == other.m_uiBitmapBytes &&
         std::memcmp(m_pBitmap, other.m_pBitmap, sizeof(uint32_t) * m_uiBitmapBytes) == 0;
}

// --- pool -------------------------------------------------------------------------

BlockPool::BlockPool(uint32_t elementSize, uint32_t elementsPerBlock, ObjectType objectType,
                     Location location)
    : m_eObjectType(objectType),
      m_eLocation(location),
      m_uiElementSize(elementSize ? elementSize : 1),
      m_uiElementsPerBlock(elementsPerBlock),
      // One bit per element, in whole bytes: elements past the last whole
      // byte are never handed out (every pool here has a multiple of 8).
      m_uiBitmapBytes(elementsPerBlock / 8) {}

BlockPool::~BlockPool() {
  for (int i = m_xBlocks.size() - 1; i >= 0; --i) FreeAlignedInfo(m_xBlocks[i].pElements);
}

int BlockPool::ClampHint() {
  const int last = m_xBlocks.size() - 1;
  if (m_iFirstFreeBlock > last) m_iFirstFreeBlock = last < 0 ? 0 : last;
  if (m_iFirstFreeBlock < 0) m_iFirstFreeBlock = 0;
  return m_iFirstFreeBlock;
}

BlockPool::BlockPoolBlock* BlockPool::AllocBlock() {
  // A block without a bitmap byte could hold nothing: making one for every
  // allocation that fails would only grow the table.
  if (m_uiBitmapBytes == 0) return nullptr;
  const uint64_t bytes = BlockBytes() + m_uiBitmapBytes;
  auto* storage = static_cast<uint8_t*>(AllocAlignedInfo(
      bytes, c_iBlockAlignment, MakeTag(m_eObjectType, m_eLocation), __FILE__, __LINE__));
  if (storage == nullptr) return nullptr;
  BlockPoolBlock block;
  block.pElements = storage;
  block.pBitmap = storage + BlockBytes();
  std::memset(block.pBitmap, 0, m_uiBitmapBytes);
  return &m_xBlocks.emplace_back(block);
}

void* BlockPool::AllocElementInBlock(BlockPoolBlock* block, int blockIndex, int* index) {
  for (uint32_t byte = 0; byte < m_uiBitmapBytes; ++byte) {
    const uint8_t bits = block->pBitmap[byte];
    if (bits == 0xFF) continue;
    const uint32_t bit = static_cast<uint32_t>(std::countr_one(bits));
    block->pBitmap[byte] = static_cast<uint8_t>(bits | (1u << bit));
    const uint32_t element = byte * 8 + bit;
    if (index) *index = blockIndex * static_cast<int>(m_uiElementsPerBlock) + static_cast<int>(element);
    return block->pElements + static_cast<uint64_t>(element) * m_uiElementSize;
  }
  if (index) *index = 0;
  return nullptr;
}

void* BlockPool::AllocElement(int* index) {
  if (!m_xBlocks.empty()) {
    for (int b = ClampHint(); b < m_xBlocks.size(); ++b) {
      const uint8_t* bitmap = m_xBlocks[b].pBitmap;
      for (uint32_t byte = 0; byte < m_uiBitmapBytes; ++byte) {
        if (bitmap[byte] < 0xFE) m_iFirstFreeBlock = b;
        if (bitmap[byte] != 0xFF) return AllocElementInBlock(&m_xBlocks[b], b, index);
      }
    }
  }
  BlockPoolBlock* block = AllocBlock();
  if (block == nullptr) {
    if (index) *index = 0;
    return nullptr;
  }
  return AllocElementInBlock(block, BlockIndexOf(block), index);
}

void BlockPool::FreeElementInBlock(BlockPoolBlock* block, void* element) {
  if (block == nullptr || !IsElementInBlock(block, element)) return;
  const uint64_t offset = static_cast<uint64_t>(static_cast<uint8_t*>(element) - block->pElements);
  const uint64_t number = offset / m_uiElementSize;
  if ((number >> 3) >= m_uiBitmapBytes) return;  // past the bitmap: never handed out
  // The hint is the caller's: FreeElement lowers it, a direct caller keeps it.
  block->pBitmap[number >> 3] &= static_cast<uint8_t>(~(1u << (number & 7)));
}

int BlockPool::FindBlockOf(const void* element) const {
  const int count = m_xBlocks.size();
  const int hint = m_iLastFoundBlock.load(std::memory_order_relaxed);
  const int start = hint < count ? hint : 0;
  for (int i = 0; i < count; ++i) {
    const int b = start + i < count ? start + i : start + i - count;
    if (IsElementInBlock(&m_xBlocks[b], element)) {
      m_iLastFoundBlock.store(b, std::memory_order_relaxed);
      return b;
    }
  }
  return -1;
}

void BlockPool::FreeElement(void* element) {
  const int b = FindBlockOf(element);
  if (b < 0) return;
  FreeElementInBlock(&m_xBlocks[b], element);
  // Keeps "every block before the hint is full" true, so the slot is reused.
  if (b < m_iFirstFreeBlock) m_iFirstFreeBlock = b;
}

void* BlockPool::GetElement(int index) const {
  if (index < 0) return nullptr;
  const int block = index / static_cast<int>(m_uiElementsPerBlock);
  if (block >= m_xBlocks.size()) return nullptr;
  const uint32_t element = static_cast<uint32_t>(index) % m_uiElementsPerBlock;
  return m_xBlocks[block].pElements + static_cast<uint64_t>(element) * m_uiElementSize;
}

uint32_t BlockPool::GetElementCount() const {
  uint32_t count = 0;
  for (const BlockPoolBlock& block : m_xBlocks)
    for (uint32_t byte = 0; byte < m_uiBitmapBytes; ++byte)
      count += static_cast<uint32_t>(std::popcount(block.pBitmap[byte]));
  return count;
}

uint32_t BlockPool::GetFreeElementCount() {
  uint32_t count = 0;
  for (int b = ClampHint(); b < m_xBlocks.size(); ++b)
    for (uint32_t byte = 0; byte < m_uiBitmapBytes; ++byte)
      count += 8u - static_cast<uint32_t>(std::popcount(m_xBlocks[b].pBitmap[byte]));
  return count;
}

uint32_t BlockPool::GetEmptyBlockCount() const {
  uint32_t count = 0;
  for (const BlockPoolBlock& block : m_xBlocks) count += IsBlockEmpty(&block) ? 1u : 0u;
  return count;
}

uint32_t BlockPool::GetFullBlockCount() const {
  uint32_t count = 0;
  for (const BlockPoolBlock& block : m_xBlocks) count += IsBlockFull(&block) ? 1u : 0u;
  return count;
}

uint32_t BlockPool::GetMemoryReserved() const {
  return static_cast<uint32_t>(BlockBytes() * static_cast<uint64_t>(m_xBlocks.size()));
}

uint32_t BlockPool::GetMemoryUsage() const { return GetElementCount() * m_uiElementSize; }

bool BlockPool::IsElementInPool(const void* element) const { return FindBlockOf(element) >= 0; }

bool BlockPool::IsElementInBlock(const BlockPoolBlock* block, const void* element) const {
  const auto address = reinterpret_cast<uintptr_t>(element);
  const auto start = reinterpret_cast<uintptr_t>(block->pElements);
  return address >= start && address < start + BlockBytes();
}

bool BlockPool::IsElementUsedInBlock(const BlockPoolBlock* block, uint32_t element) const {
  if (element >= m_uiElementsPerBlock || (element >> 3) >= m_uiBitmapBytes) return false;
  return (block->pBitmap[element >> 3] >> (element & 7)) & 1u;
}

bool BlockPool::IsBlockEmpty(const BlockPoolBlock* block) const {
  for (uint32_t byte = 0; byte < m_uiBitmapBytes; ++byte)
    if (block->pBitmap[byte] != 0) return false;
  return true;
}

bool BlockPool::IsBlockFull(const BlockPoolBlock* block) const {
  for (uint32_t byte = 0; byte < m_uiBitmapBytes; ++byte)
    if (block->pBitmap[byte] != 0xFF) return false;
  return true;
}

BlockPool::BlockPoolBlock* BlockPool::GetFirstFreeBlock() {
  return m_xBlocks.data() + ClampHint();
}

int BlockPool::GetFirstFreeBlockIndex() { return ClampHint(); }

void BlockPool::Clear() {
  for (BlockPoolBlock& block : m_xBlocks) std::memset(block.pBitmap, 0, m_uiBitmapBytes);
  m_iFirstFreeBlock = 0;
}

void BlockPool::EnsureFree(uint32_t count) {
  const uint32_t free = GetFreeElementCount();
  if (free >= count) return;
  const uint32_t blocks = (count - free + 7) / 8;
  for (uint32_t i = 0; i < blocks; ++i)
    if (AllocBlock() == nullptr) return;
}

void BlockPool::ShrinkToFit() {
  int kept = 0;
  for (int b = 0; b < m_xBlocks.size(); ++b) {
    if (IsBlockEmpty(&m_xBlocks[b])) {
      FreeAlignedInfo(m_xBlocks[b].pElements);
      continue;
    }
    m_xBlocks[kept++] = m_xBlocks[b];
  }
  m_xBlocks.shrink(kept);
  m_iFirstFreeBlock = 0;
}

BlockPool::iterator BlockPool::begin() const {
  return iterator(m_xBlocks.begin(), m_xBlocks.end(), m_uiBitmapBytes, m_uiElementSize,
                  m_uiElementsPerBlock);
}

BlockPool::iterator BlockPool::end() const {
  return iterator(m_xBlocks.end(), m_uiBitmapBytes, m_uiElementSize, m_uiElementsPerBlock);
}

}  // namespace Arvenne::Memory
