// The engine's single allocation path.
//
// Every byte the engine, the frameworks and the game take from the heap goes
// through AllocAlignedInfo and comes back through FreeAlignedInfo. A request
// names an allocation tag (ObjectType in the low byte, Location in bits 24-30,
// bit 31 for objects made by the tagged new), the source file and the line.
// The allocator records nothing per block and adds no header of its own, so a
// tagged allocation costs what the platform heap costs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace Arvenne::Memory {

enum ObjectType : uint32_t {
  OT_New = 0, OT_Malloc, OT_STLDefault, OT_STLString, OT_STLMap, OT_STLVector, OT_Mapped,
  OT_MemOverhead, OT_SmallHeap, OT_Array, OT_BlockPool, OT_StringId, OT_OsThread, OT_Texture,
  OT_IndexBuffer, OT_IndexBufferDynamic, OT_VertexBuffer, OT_VertexBufferDynamic,
  OT_VertexBufferEdge, OT_Shader, OT_Animation, OT_RenderTarget, OT_CommandBuffer,
  OT_ConstantBuffer, OT_GraphNode, OT_Particles, OT_HHParticles, OT_Water, OT_Grass,
  OT_GFXSpeedTree, OT_GFXCommon, OT_DoubleBuffer, OT_RenderPass, OT_DrawCommand, OT_ShaderData,
  OT_Geometry, OT_RenderInstances, OT_Audio, OT_FileSystem, OT_QacLoader, OT_AsynLoader, OT_XML,
  OT_Flash, OT_LUA, OT_PhysX, OT_SpeedTree, OT_Terrain, OT_GIS, OT_ImGui, OT_Raknet,
  OT_CarDeformer, OT_Profiler, OT_MoviePlayer, OT_Components, OT_Actor, OT_HUD, OT_UX, OT_XBox,
  OT_XBoxD3D, OT_XBoxAudio, OT_Debug, OT_CoreLib, OT_MemoryLib, OT_GraphicsLib, OT_ImageLib,
  OT_MathLib, OT_AnimLib, OT_AudioLib, OT_DevaZir, OT_ZVRLib, OT_PopcornFX, OT_InputLib,
  OT_PhysicsLib, OT_LeaderboarLib, OT_NetworkLib, OT_RacingLib, OT_SteamWrapper,
  OT_ContentPipeline, OT_GameProject, OT_UnitTest, OT_AssetEditor, OT_OS, OT_Code,
  OT_Count  // 83
};

enum Location : uint32_t {
  LOC_MainRam = 0,
  LOC_VRam = 1,
  LOC_PhysicalRam = 2,
  LOC_PoolDefault = 3,
};

// Tag helpers: the low byte is the object type, bits 24-30 the location,
// bit 31 marks objects made by the engine's tagged new.
constexpr uint32_t c_uiTagObjectBit = 0x80000000u;
constexpr uint32_t MakeTag(uint32_t objectType, uint32_t location = LOC_MainRam) {
  return (objectType & 0xFFu) | ((location & 0x7Fu) << 24);
}
constexpr uint32_t TagObjectType(uint32_t tag) { return tag & 0xFFu; }
constexpr uint32_t TagLocation(uint32_t tag) { return (tag >> 24) & 0x7Fu; }

namespace Detail {
// The shared block handed out for every zero-size request; never written.
extern unsigned char g_auiEmptyBlock[16];
// Out-of-line parts of the allocation path: large alignments and heap refusal.
void* AllocAlignedSlow(uint64_t size, int alignment);
void ReportAllocationFailure();
}  // namespace Detail

// Size 0 returns one shared, never-written block; alignments below 16 are
// raised to 16; an alignment that is not a power of two returns null. On heap
// refusal the profiler dump is written and null returned.
//
// Inline because it sits under every new in the process: glibc's malloc is
// already 16-aligned on x86-64, so the common request is one malloc call.
inline void* AllocAlignedInfo(uint64_t size, int alignment, uint32_t /*tag*/, const char* /*file*/,
                              int /*line*/) {
  if (size != 0 && alignment <= 16) [[likely]] {
    void* p = std::malloc(size);
    if (p) [[likely]] return p;
    Detail::ReportAllocationFailure();
    return nullptr;
  }
  if (size == 0) return Detail::g_auiEmptyBlock;
  return Detail::AllocAlignedSlow(size, alignment);
}

// Null and the shared empty block are ignored. The flag is accepted and ignored.
inline void FreeAlignedInfo(void* block, bool /*isArray*/ = false) {
  if (block != Detail::g_auiEmptyBlock) std::free(block);
}

// Null behaves as a fresh allocation; size 0 frees the block and returns null.
void* ReAllocAlignedInfo(void* block, uint64_t size, uint32_t alignment, uint32_t tag,
                         const char* file, int line);

inline const void* GetEmptyBlock() { return Detail::g_auiEmptyBlock; }

// Raw memory functions. A length of 0 is valid with any pointers, null included.
inline void Clear(void* buffer, uint64_t length) {
  if (length) std::memset(buffer, 0, length);
}
// The ranges must not overlap; use Move where they may.
inline void Copy(void* destination, const void* source, uint64_t length) {
  if (length) std::memcpy(destination, source, length);
}
inline void Fill(void* buffer, uint8_t value, uint64_t length) {
  if (length) std::memset(buffer, value, length);
}
inline void Move(void* destination, const void* source, uint64_t length) {
  if (length) std::memmove(destination, source, length);
}

// True when the address lies in the calling thread's stack.
bool IsPtrOnStack(const void* pointer);

// The leak tracker's report channel: on at start, writes to stderr.
void LeakTrackerEnableLog(bool enable);
bool LeakTrackerIsLogEnabled();
void LeakTrackerLogError(const char* text);

}  // namespace Arvenne::Memory

namespace Arvenne {

// Array allocation with a 16-byte header in front of the elements: the
// element count in the low 32 bits of the first word, 0xABCDEFED in the high
// 32 bits, the second word unused so the elements stay 16-aligned. Returns the
// address behind the header, or null when the heap refuses, the byte count
// overflows or the count does not fit the header's 32 bits.
constexpr uint32_t c_uiNewArrayMagic = 0xABCDEFEDu;
constexpr uint64_t c_uiNewArrayHeaderSize = 16;
void* AllocNewArray(uint64_t elementSize, uint64_t count, uint32_t tag, const char* file, int line);
// Steps back to the header of an array from AllocNewArray: stores its count
// (when countOut is not null) and returns the block start to hand to
// Memory::FreeAlignedInfo(block, true).
void* GetNewArrayInfo(uint32_t* countOut, void* elements);

// Array new and delete of engine objects over the pair above: elements are
// value-initialised in order and destroyed in reverse. A constructor that
// throws destroys the elements already made and releases the block.
template <class T>
T* NewArray(uint64_t count, uint32_t tag, const char* file, int line) {
  static_assert(alignof(T) <= c_uiNewArrayHeaderSize, "array elements are 16-aligned at most");
  T* elements = static_cast<T*>(AllocNewArray(sizeof(T), count, tag, file, line));
  if (!elements) return nullptr;
  if constexpr (std::is_nothrow_default_constructible_v<T>) {
    for (uint64_t i = 0; i < count; ++i) ::new (static_cast<void*>(elements + i)) T();
  } else {
    uint64_t made = 0;
    try {
      for (; made < count; ++made) ::new (static_cast<void*>(elements + made)) T();
    } catch (...) {
      while (made) elements[--made].~T();
      Memory::FreeAlignedInfo(GetNewArrayInfo(nullptr, elements), true);
      throw;
    }
  }
  return elements;
}

template <class T>
void DeleteArray(T* elements) {
  if (!elements) return;
  uint32_t count = 0;
  void* block = GetNewArrayInfo(&count, elements);
  if constexpr (!std::is_trivially_destructible_v<T>) {
    while (count) elements[--count].~T();
  }
  Memory::FreeAlignedInfo(block, true);
}

// Placement argument of the engine's tagged new: QV_NEW(tag) T(args...).
struct TaggedNewTag {
  uint32_t uiTag;
  const char* pFile;
  int iLine;
};

}  // namespace Arvenne

// Tagged object creation: alignment 16, tag with bit 31 set. Objects made this
// way are released with plain delete.
void* operator new(std::size_t size, const Arvenne::TaggedNewTag& tag);
void* operator new[](std::size_t size, const Arvenne::TaggedNewTag& tag);
void operator delete(void* block, const Arvenne::TaggedNewTag& tag) noexcept;
void operator delete[](void* block, const Arvenne::TaggedNewTag& tag) noexcept;
// The same for over-aligned types: the type's own alignment, at least 16.
void* operator new(std::size_t size, std::align_val_t alignment, const Arvenne::TaggedNewTag& tag);
void* operator new[](std::size_t size, std::align_val_t alignment, const Arvenne::TaggedNewTag& tag);
void operator delete(void* block, std::align_val_t alignment, const Arvenne::TaggedNewTag& tag) noexcept;
void operator delete[](void* block, std::align_val_t alignment, const Arvenne::TaggedNewTag& tag) noexcept;

#define QV_NEW(tag) new (::Arvenne::TaggedNewTag{(uint32_t)(tag), __FILE__, __LINE__})
#define QV_ALLOC(size, alignment, tag) \
  ::Arvenne::Memory::AllocAlignedInfo((size), (alignment), (uint32_t)(tag), __FILE__, __LINE__)
#define QV_FREE(block) ::Arvenne::Memory::FreeAlignedInfo((block), false)
#define QV_NEW_ARRAY(T, count, tag) ::Arvenne::NewArray<T>((count), (uint32_t)(tag), __FILE__, __LINE__)
#define QV_DELETE_ARRAY(elements) ::Arvenne::DeleteArray(elements)
