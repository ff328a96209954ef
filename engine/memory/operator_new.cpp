// Process-wide new and delete, routed through the engine allocator.
//
// The standard forms keep the language's guarantees: a size of 0 still gives a
// distinct block (the allocator's shared empty block would not), and the
// throwing forms throw std::bad_alloc instead of returning null.
#include <cstdint>
#include <new>

#include "engine/memory/memory.h"

namespace {

inline void* Allocate(std::size_t size, std::size_t alignment, uint32_t tag, const char* file,
                      int line) {
  if (size == 0) size = 1;
  return Arvenne::Memory::AllocAlignedInfo(size, static_cast<int>(alignment), tag, file, line);
}

inline void* AllocateOrThrow(std::size_t size, std::size_t alignment) {
  void* p = Allocate(size, alignment, Arvenne::Memory::OT_New, nullptr, -1);
  if (!p) throw std::bad_alloc();
  return p;
}

inline void Release(void* p) { Arvenne::Memory::FreeAlignedInfo(p, false); }

}  // namespace

void* operator new(std::size_t size) { return AllocateOrThrow(size, 0); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size, 0); }
void* operator new(std::size_t size, std::align_val_t al) {
  return AllocateOrThrow(size, static_cast<std::size_t>(al));
}
void* operator new[](std::size_t size, std::align_val_t al) {
  return AllocateOrThrow(size, static_cast<std::size_t>(al));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size, 0, Arvenne::Memory::OT_New, nullptr, -1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size, 0, Arvenne::Memory::OT_New, nullptr, -1);
}
void* operator new(std::size_t size, std::align_val_t al, const std::nothrow_t&) noexcept {
  return Allocate(size, static_cast<std::size_t>(al), Arvenne::Memory::OT_New, nullptr, -1);
}
void* operator new[](std::size_t size, std::align_val_t al, const std::nothrow_t&) noexcept {
  return Allocate(size, static_cast<std::size_t>(al), Arvenne::Memory::OT_New, nullptr, -1);
}

void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { Release(p); }

// The engine's tagged new: alignment 16 and the tag with the object bit set.
void* operator new(std::size_t size, const Arvenne::TaggedNewTag& tag) {
  void* p = Allocate(size, 16, tag.uiTag | Arvenne::Memory::c_uiTagObjectBit, tag.pFile, tag.iLine);
  if (!p) throw std::bad_alloc();
  return p;
}
void* operator new[](std::size_t size, const Arvenne::TaggedNewTag& tag) {
  void* p = Allocate(size, 16, tag.uiTag | Arvenne::Memory::c_uiTagObjectBit, tag.pFile, tag.iLine);
  if (!p) throw std::bad_alloc();
  return p;
}
void operator delete(void* p, const Arvenne::TaggedNewTag&) noexcept { Release(p); }
void operator delete[](void* p, const Arvenne::TaggedNewTag&) noexcept { Release(p); }

// The tagged new of an over-aligned type (a job set padded to its own cache
// line) keeps the type's alignment.
void* operator new(std::size_t size, std::align_val_t al, const Arvenne::TaggedNewTag& tag) {
  const std::size_t alignment = static_cast<std::size_t>(al) > 16 ? static_cast<std::size_t>(al) : 16;
  void* p = Allocate(size, alignment, tag.uiTag | Arvenne::Memory::c_uiTagObjectBit, tag.pFile, tag.iLine);
  if (!p) throw std::bad_alloc();
  return p;
}
void* operator new[](std::size_t size, std::align_val_t al, const Arvenne::TaggedNewTag& tag) {
  const std::size_t alignment = static_cast<std::size_t>(al) > 16 ? static_cast<std::size_t>(al) : 16;
  void* p = Allocate(size, alignment, tag.uiTag | Arvenne::Memory::c_uiTagObjectBit, tag.pFile, tag.iLine);
  if (!p) throw std::bad_alloc();
  return p;
}
void operator delete(void* p, std::align_val_t, const Arvenne::TaggedNewTag&) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t, const Arvenne::TaggedNewTag&) noexcept { Release(p); }
