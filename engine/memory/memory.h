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
#include <new>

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

// Size 0 returns one shared, never-written block; alignments below 16 are
// raised to 16; an alignment that is not a power of two returns null.
void* AllocAlignedInfo(uint64_t size, int alignment, uint32_t tag, const char* file, int line);
// Null and the shared empty block are ignored. The flag is accepted and ignored.
void FreeAlignedInfo(void* block, bool isArray = false);
// Null behaves as a fresh allocation; size 0 frees the block and returns null.
void* ReAllocAlignedInfo(void* block, uint64_t size, uint32_t alignment, uint32_t tag,
                         const char* file, int line);

// The shared block handed out for every zero-size request.
const void* GetEmptyBlock();

}  // namespace Arvenne::Memory

namespace Arvenne {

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

#define QV_NEW(tag) new (::Arvenne::TaggedNewTag{(uint32_t)(tag), __FILE__, __LINE__})
#define QV_ALLOC(size, alignment, tag) \
  ::Arvenne::Memory::AllocAlignedInfo((size), (alignment), (uint32_t)(tag), __FILE__, __LINE__)
#define QV_FREE(block) ::Arvenne::Memory::FreeAlignedInfo((block), false)
