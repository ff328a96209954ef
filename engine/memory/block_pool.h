// Arvenne::Memory::BlockPool - fixed-size slots handed out from blocks.
//
// Component creators, the object factory and the graphics object pools keep
// their objects here. Storage grows by whole blocks and is never moved, so an
// element's address stays put for the pool's life and its index (block number
// times elements per block plus the slot number) stays valid until
// ShrinkToFit drops an earlier block. Each block is one allocation: the slots,
// then one occupancy bit per slot. The pool hands out raw memory; building
// and destroying objects in it is the caller's business.
//
// The first-free-block hint keeps allocation from rescanning full blocks:
// every block before it is full, and freeing an element lowers it.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/core/array.h"
#include "engine/memory/memory.h"

namespace Arvenne::Memory {

class BlockPool {
 public:
  struct BlockPoolBlock {
    uint8_t* pElements = nullptr;
    uint8_t* pBitmap = nullptr;  // directly behind the elements, same allocation
  };

  using BlockTable = Array<BlockPoolBlock, 0, OT_BlockPool>;

  // Visits the used elements in block order, ascending within a block. The
  // iterator keeps its own copy of the current block's occupancy, so freeing
  // the element it stands on does not disturb the walk.
  class iterator {
   public:
    iterator(const BlockPoolBlock* first, const BlockPoolBlock* end, uint32_t bitmapBytes,
             uint32_t elementSize, uint32_t elementsPerBlock);
    iterator(const BlockPoolBlock* end, uint32_t bitmapBytes, uint32_t elementSize,
             uint32_t elementsPerBlock);
    iterator(const iterator& other);
    iterator& operator=(const iterator& other);
    virtual ~iterator();

    // Address of the element the iterator stands on.
    void* operator*() const;
    iterator& operator++();
    iterator operator++(int);
    bool operator==(const iterator& other) const;
    bool operator!=(const iterator& other) const { return !(*this == other); }

   private:
    void LoadBitmap();
    void Advance();

    const BlockPoolBlock* m_pCurrent;
    const BlockPoolBlock* m_pEnd;
    uint32_t* m_pBitmap = nullptr;
    uint32_t m_uiBitmapBytes;
    uint32_t m_uiElementSize;
    uint32_t m_uiElementsPerBlock;
    uint32_t m_uiByte = 0;
    uint32_t m_uiElement = 0;
  };

  // Elements per block are rounded up to a whole number of bitmap bytes
  // (at least 8), so every slot of a block can be handed out.
  BlockPool(uint32_t elementSize, uint32_t elementsPerBlock, ObjectType objectType = OT_BlockPool,
            Location location = LOC_MainRam);
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;
  virtual ~BlockPool();

  // A free slot, a new block appended when every block is full. index gets
  // the element's index. Null (index 0) when block storage cannot be had.
  void* AllocElement(int* index = nullptr);
  void* AllocElementInBlock(BlockPoolBlock* block, int blockIndex, int* index);
  BlockPoolBlock* AllocBlock();

  // An address that no block holds is ignored.
  void FreeElement(void* element);
  void FreeElementInBlock(BlockPoolBlock* block, void* element);

  // The element's address, used or not; null for an index past the last block.
  void* GetElement(int index) const;

  uint32_t GetElementCount() const;
  uint32_t GetFreeElementCount();
  uint32_t GetEmptyBlockCount() const;
  uint32_t GetFullBlockCount() const;
  uint32_t GetMemoryReserved() const;
  uint32_t GetMemoryUsage() const;

  bool IsElementInPool(const void* element) const;
  bool IsElementInBlock(const BlockPoolBlock* block, const void* element) const;
  bool IsElementUsedInBlock(const BlockPoolBlock* block, uint32_t element) const;
  bool IsBlockEmpty(const BlockPoolBlock* block) const;
  bool IsBlockFull(const BlockPoolBlock* block) const;

  BlockPoolBlock* GetFirstFreeBlock();
  int GetFirstFreeBlockIndex();

  // Marks every element free; blocks and their storage stay.
  void Clear();
  // Appends one block for every eight missing free elements.
  void EnsureFree(uint32_t count);
  // Drops every empty block; elements of later blocks get new indices.
  void ShrinkToFit();

  int GetBlockCount() const { return m_xBlocks.size(); }
  uint32_t GetElementSize() const { return m_uiElementSize; }
  uint32_t GetElementsPerBlock() const { return m_uiElementsPerBlock; }

  iterator begin() const;
  iterator end() const;

 private:
  int ClampHint();
  uint64_t BlockBytes() const {
    return static_cast<uint64_t>(m_uiElementsPerBlock) * m_uiElementSize;
  }
  int BlockIndexOf(const BlockPoolBlock* block) const {
    return static_cast<int>(block - m_xBlocks.data());
  }
  // The block holding `element`, or -1. The search starts at the block found
  // last: elements are mostly freed and looked up near the ones before
  // them, so a pool of many blocks is not scanned from the start each time.
  // The hint is atomic because const look-ups may run on several threads.
  int FindBlockOf(const void* element) const;

  int m_iFirstFreeBlock = 0;
  mutable std::atomic<int> m_iLastFoundBlock{0};
  BlockTable m_xBlocks;
  ObjectType m_eObjectType;
  Location m_eLocation;
  uint32_t m_uiElementSize;
  uint32_t m_uiElementsPerBlock;
  uint32_t m_uiBitmapBytes;
};

}  // namespace Arvenne::Memory
