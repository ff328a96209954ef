// What every loaded resource shares, and the records passed along with loads.
//
// A Resource is the reference-counted object a loader builds from a resource
// file (a texture, a material, a mesh ...). Its kinds derive from it and live
// in the subsystems that use them; the loaders and managers here deal only in
// this base.
#pragma once

#include <cstdint>

#include "engine/core/reference.h"
#include "engine/resource/riff.h"

namespace Arvenne::Core {

class Resource : public Reference {
 public:
  const TYPE_INFO* GetTypeInfo() const override;
  uint32_t SizeOf() const override { return sizeof(Resource); }
};

template <>
const TYPE_INFO* TypeInfoTraits<Resource>::GetTypeInfo();

// Bits handed to managers and on to loaders. The managers read only
// E_RESOURCE_LOAD_CLONE; loaders may read further bits of their own.
enum ResourceLoadFlags : uint32_t {
  E_RESOURCE_LOAD_NONE = 0,
  E_RESOURCE_LOAD_SHARED = 1,  // an ordinary load of the shared resource
  E_RESOURCE_LOAD_CLONE = 2,   // the caller wants a private copy
};
constexpr ResourceLoadFlags operator|(ResourceLoadFlags a, ResourceLoadFlags b) {
  return static_cast<ResourceLoadFlags>(uint32_t(a) | uint32_t(b));
}

// One chunk event of a resource file read chunk by chunk (by the
// asynchronous loader): a chunk opens, or a container closes.
struct ResourceChunkParams {
  FourCC oCode;  // the chunk's code; for "RIFF" and "LIST" their type
  RIFF::ChunkType eType = RIFF::CHUNK_PLAIN;
  int iDepth = 0;                 // 1 for the file's outermost chunk
  VirtualFile* pFile = nullptr;   // positioned at the chunk's data
  bool bEnd = false;              // true when a container ends
};

}  // namespace Arvenne::Core
