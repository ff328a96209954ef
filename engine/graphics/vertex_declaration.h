// Vertex layouts and the buffers that hold vertices and indices. Geometry
// names its layout by a declaration: the device builds a fixed set of 34
// (their type numbers are stored in mesh, road and run-time mesh files) and
// shares custom ones between callers that pass the same elements. The
// buffer bases hold what the drivers' buffers share (sizes, dynamic use, the
// lock rule); the drivers create the GPU resources.
#pragma once

#include <cstdint>

#include "engine/core/reference.h"
#include "engine/reflection/type_info_traits.h"

namespace Arvenne::Graphics {

class VideoDevice;

enum VertexElementType : int32_t {
  E_VET_FLOAT1 = 0,
  E_VET_FLOAT2 = 1,
  E_VET_FLOAT3 = 2,
  E_VET_FLOAT4 = 3,
  E_VET_COLOR = 4,    // packed 8-bit BGRA
  E_VET_UBYTE4 = 5,
  E_VET_SHORT2 = 6,
  E_VET_SHORT4 = 7,
  E_VET_UBYTE4N = 8,
  E_VET_SHORT2N = 9,
  E_VET_SHORT4N = 10,
  E_VET_HALF2 = 15,
  E_VET_HALF4 = 16,
  E_VET_UNUSED = 17,  // ends an element list
};

enum VertexSemantic : int32_t {
  E_VS_POSITION = 0,
  E_VS_BLENDWEIGHT = 1,
  E_VS_BLENDINDICES = 2,
  E_VS_NORMAL = 3,
  E_VS_PSIZE = 4,
  E_VS_TEXCOORD = 5,
  E_VS_TANGENT = 6,
  E_VS_BINORMAL = 7,
  E_VS_COLOR = 10,
  E_VS_FOG = 11,
};

// One element of a layout. Lists are compared as whole records, so they are
// built zero-filled (the padding after the stream number is zero).
struct VertexElement {
  uint32_t m_uiOffset = 0;
  int32_t m_eType = E_VET_UNUSED;
  int32_t m_eSemantic = 0;
  uint8_t m_uiSemanticIndex = 0;
  uint8_t m_uiStream = 255;
  uint8_t m_aPadding[2] = {0, 0};

  static constexpr VertexElement End() { return VertexElement{}; }
  bool IsEnd() const { return m_uiStream == 255 || m_eType == E_VET_UNUSED; }
  bool operator==(const VertexElement& other) const = default;
};
static_assert(sizeof(VertexElement) == 16);

// The fixed declarations 0 to 33; custom ones follow from 34.
enum EVertexDeclaration : int32_t {
  E_VERTEX_DECLARATION_POSITION = 0,
  E_VERTEX_DECLARATION_POSITION_NORMAL = 1,
  E_VERTEX_DECLARATION_POSITION_COLOR = 2,
  E_VERTEX_DECLARATION_POSITION_UV_COLOR = 3,
  E_VERTEX_DECLARATION_POSITION_UV = 4,
  E_VERTEX_DECLARATION_RAIN = 6,
  E_VERTEX_DECLARATION_POSITION_UV_NORMAL_COLOR = 9,
  E_VERTEX_DECLARATION_ROAD = 20,
  E_VERTEX_DECLARATION_TREE_BILLBOARD = 31,
  E_VERTEX_DECLARATION_TERRAIN = 32,
  E_VERTEX_DECLARATION_DEBUG_UI = 33,
  E_VERTEX_DECLARATION_FIXED_COUNT = 34,
};

class VertexDeclaration : public Core::Reference {
 public:
  static constexpr int c_iMaxElements = 16;
  static constexpr int c_iMaxStreams = 6;

  const TYPE_INFO* GetTypeInfo() const override;
  uint32_t SizeOf() const override { return sizeof(VertexDeclaration); }

  // Takes the list up to its end marker. 0x10000 for an element of stream 6
  // or more, or for more than 16 elements: the elements taken before stay,
  // nothing is written past the sixteenth.
  virtual int Create(const VertexElement* elements, int32_t type, uint32_t uvCount);
  // Declarations are shared, so equal layouts are the same object.
  virtual bool IsEqual(const VertexDeclaration* other) const { return other == this; }

  // The bytes of one element of the type (0 for unsupported types).
  static uint32_t GetElementSizeinBytes(int32_t type);
  // The semantic-mask bit of a semantic and its index.
  static uint32_t GetSemanticBit(int32_t semantic, uint32_t index);

  uint32_t GetNbUvs() const { return m_uiUvCount; }
  uint32_t GetVertexSize() const { return m_uiVertexSize; }
  // 0 for a stream outside 0..5.
  uint32_t GetVertexSize(uint32_t stream) const { return stream < c_iMaxStreams ? m_aStreamSizes[stream] : 0; }
  uint32_t GetElementCount() const { return m_uiElementCount; }
  uint32_t GetUsedSemantic() const { return m_uiSemanticMask; }
  bool HasColor() const { return (m_uiSemanticMask & 0xF0000) != 0; }
  bool HasNormal() const { return (m_uiSemanticMask & 0x8) != 0; }
  bool HasSkinning() const { return (m_uiSemanticMask & 0x4) != 0; }
  int32_t GetType() const { return m_eType; }
  // Null for an index outside the elements taken.
  const VertexElement* GetElement(uint32_t index) const {
    return index < m_uiElementCount ? &m_aElements[index] : nullptr;
  }
  uint32_t GetStreamCount() const { return m_uiStreamCount; }

  // Places every stream of `vertexCount` vertices one after the other in
  // one buffer (streams after the first start on 16 bytes); fills the offsets
  // (and sizes) of the used streams and returns the total.
  uint32_t ComputeStreamOffsets(uint32_t vertexCount, uint32_t offsets[c_iMaxStreams],
                                uint32_t* sizes = nullptr) const;

  // The element list of a fixed declaration (ending with the end marker),
  // and the UV count the device creates it with; null outside 0..33.
  static const VertexElement* GetFixedElements(int32_t type);
  static uint32_t GetFixedUvCount(int32_t type);

 protected:
  uint32_t m_uiUvCount = 0;
  uint32_t m_uiVertexSize = 0;
  uint32_t m_aStreamSizes[c_iMaxStreams] = {};
  uint32_t m_uiElementCount = 0;
  uint32_t m_uiSemanticMask = 0;
  int32_t m_eType = E_VERTEX_DECLARATION_FIXED_COUNT;
  VertexElement m_aElements[c_iMaxElements] = {};
  uint32_t m_uiStreamCount = 0;
};

enum LockFlag : int32_t { E_LOCK_WRITE = 0, E_LOCK_READ = 1 };

class VertexBuffer : public Core::Reference {
 public:
  struct Desc {
    uint32_t m_uiByteSize = 0;
    bool m_bDynamic = false;
    uint64_t m_uiDriverValue = 0;
    bool m_bStreamOutput = false;
    bool m_bUnorderedAccess = false;
    uint32_t m_uiDriverFlags = 0;
  };

  const TYPE_INFO* GetTypeInfo() const override;
  uint32_t SizeOf() const override { return sizeof(VertexBuffer); }

  // Copies the description; drivers override it and create the GPU buffer.
  virtual int Create(const Desc& desc);
  virtual int OnReset() { return 0; }

  // Null when locked already, when a dynamic buffer is locked for reading,
  // and when the driver cannot map the buffer.
  void* Lock(LockFlag flag);
  void Unlock();

  uint32_t GetByteSize() const { return m_uiByteSize; }
  bool IsLocked() const { return m_bLocked; }
  bool IsDynamic() const { return m_bDynamic; }
  bool IsStreamOutput() const { return m_bStreamOutput; }
  bool IsUnorderedAccess() const { return m_bUnorderedAccess; }
  uint32_t GetLockCount() const { return m_uiLockCount; }

 protected:
  virtual void* DriverLock(LockFlag flag) = 0;
  virtual void DriverUnlock() = 0;
  virtual void DriverRelease() = 0;

  uint32_t m_uiByteSize = 0;
  uint32_t m_uiLockCount = 0;
  uint64_t m_uiDriverValue = 0;
  bool m_bLocked = false;
  bool m_bDynamic = false;
  bool m_bStreamOutput = false;
  bool m_bUnorderedAccess = false;
  uint32_t m_uiDriverFlags = 0;
};

class IndexBuffer : public Core::Reference {
 public:
  enum EFormat : int32_t { E_FORMAT_16 = 0, E_FORMAT_32 = 1 };

  const TYPE_INFO* GetTypeInfo() const override;
  uint32_t SizeOf() const override { return sizeof(IndexBuffer); }

  // Format 0: 2-byte indices. Any other logs a warning; 1 gives 4-byte
  // indices, others keep the element size. Drivers create the GPU buffer
  // after it.
  virtual int Create(uint32_t count, bool dynamic, EFormat format);
  virtual void* Lock(LockFlag flag) = 0;
  virtual void Unlock() = 0;
  virtual void Release() = 0;
  virtual int OnReset() { return 0; }

  uint32_t GetNbIndex() const { return m_uiCount; }
  uint32_t GetElementSize() const { return m_uiElementSize; }
  bool IsDynamic() const { return m_bDynamic; }
  EFormat GetFormat() const { return m_uiElementSize == 4 ? E_FORMAT_32 : E_FORMAT_16; }

 protected:
  uint32_t m_uiCount = 0;
  uint32_t m_uiElementSize = 0;
  bool m_bDynamic = false;
};

// Vertex formats whose layout is a fixed declaration.
template <int32_t Type>
struct FixedVertexFormat {
  static constexpr int32_t GetType() { return Type; }
  static VertexDeclaration* GetVertexDeclaration(const VideoDevice* device);
};

struct VertexPosition : FixedVertexFormat<0> {
  float x, y, z;
};
struct VertexPositionColor : FixedVertexFormat<2> {
  float x, y, z;
  uint32_t color;
};
struct VertexPositionColorUv : FixedVertexFormat<3> {
  float x, y, z;
  float u, v;
  uint32_t color;
};
struct VertexPositionUv : FixedVertexFormat<4> {
  float x, y, z;
  float u, v;
};
struct VertexRain : FixedVertexFormat<6> {
  uint16_t position[4];
  int16_t uv[2];
};
struct VertexPositionUvColorNormal : FixedVertexFormat<9> {
  float x, y, z;
  float u, v;
  float nx, ny, nz;
  uint32_t color;
};
struct VertexTerrain : FixedVertexFormat<32> {};
struct VertexDebugUI : FixedVertexFormat<33> {
  float x, y;
  float u, v;
  uint32_t color;
};

}  // namespace Arvenne::Graphics

QV_DECLARE_TYPE_INFO(Arvenne::Graphics::VertexDeclaration)
QV_DECLARE_TYPE_INFO(Arvenne::Graphics::VertexBuffer)
QV_DECLARE_TYPE_INFO(Arvenne::Graphics::IndexBuffer)
