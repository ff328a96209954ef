#include "engine/graphics/vertex_declaration.h"

#include "engine/core/log.h"
#include "engine/graphics/video_device.h"

QV_DEFINE_TYPE_INFO(Arvenne::Graphics::VertexDeclaration, "Arvenne::Graphics::VertexDeclaration",
                    Arvenne::Core::Reference)
QV_DEFINE_TYPE_INFO(Arvenne::Graphics::VertexBuffer, "Arvenne::Graphics::VertexBuffer", Arvenne::Core::Reference)
QV_DEFINE_TYPE_INFO(Arvenne::Graphics::IndexBuffer, "Arvenne::Graphics::IndexBuffer", Arvenne::Core::Reference)

namespace Arvenne::Graphics {

namespace {

constexpr VertexElement E(uint8_t stream, uint32_t offset, int32_t type, int32_t semantic, uint8_t index = 0) {
  VertexElement element{};
  element.m_uiOffset = offset;
  element.m_eType = type;
  element.m_eSemantic = semantic;
  element.m_uiSemanticIndex = index;
  element.m_uiStream = stream;
  return element;
}

constexpr VertexElement c_oEnd = VertexElement::End();

// Short names for the fixed table.
constexpr int32_t F1 = E_VET_FLOAT1, F2 = E_VET_FLOAT2, F3 = E_VET_FLOAT3, F4 = E_VET_FLOAT4, COL = E_VET_COLOR,
                  UB4 = E_VET_UBYTE4, S2 = E_VET_SHORT2, S4 = E_VET_SHORT4, UB4N = E_VET_UBYTE4N, H2 = E_VET_HALF2,
                  H4 = E_VET_HALF4;
constexpr int32_t POS = E_VS_POSITION, NRM = E_VS_NORMAL, TC = E_VS_TEXCOORD, CLR = E_VS_COLOR, BW = E_VS_BLENDWEIGHT,
                  BI = E_VS_BLENDINDICES, TAN = E_VS_TANGENT;

#define QV_P E(0, 0, F3, POS)
#define QV_PACKED E(0, 0, F3, POS), E(2, 0, H4, NRM), E(3, 0, UB4N, TAN)
#define QV_SKINNED E(0, 0, F3, POS), E(4, 0, UB4N, BW), E(4, 4, UB4, BI), E(2, 0, H4, NRM), E(3, 0, UB4N, TAN)
#define QV_COLOR5 E(5, 0, COL, CLR)

constexpr VertexElement c_a0[] = {QV_P, c_oEnd};
constexpr VertexElement c_a1[] = {QV_P, E(0, 12, F3, NRM), c_oEnd};
constexpr VertexElement c_a2[] = {QV_P, E(0, 12, COL, CLR), c_oEnd};
constexpr VertexElement c_a3[] = {QV_P, E(0, 12, F2, TC), E(0, 20, COL, CLR), c_oEnd};
constexpr VertexElement c_a4[] = {QV_P, E(0, 12, F2, TC), c_oEnd};
constexpr VertexElement c_a5[] = {QV_P, E(0, 12, S2, TC), c_oEnd};
constexpr VertexElement c_a6[] = {E(0, 0, H4, POS), E(0, 8, S2, TC), c_oEnd};
constexpr VertexElement c_a7[] = {QV_P, E(0, 12, F2, TC), E(0, 20, F3, NRM), c_oEnd};
constexpr VertexElement c_a8[] = {QV_P, E(0, 12, F2, TC), E(0, 20, H4, NRM), c_oEnd};
constexpr VertexElement c_a9[] = {QV_P, E(0, 12, F2, TC), E(0, 20, F3, NRM), E(0, 32, COL, CLR), c_oEnd};
constexpr VertexElement c_a10[] = {QV_P,
                                   E(0, 12, F3, NRM),
                                   E(0, 24, F4, TC, 0),
                                   E(0, 40, F3, TC, 1),
                                   E(0, 52, F3, TC, 2),
                                   E(0, 64, F2, TC, 3),
                                   E(0, 72, F2, TC, 4),
                                   E(0, 80, F3, TC, 5),
                                   c_oEnd};
constexpr VertexElement c_a11[] = {QV_PACKED, c_oEnd};
constexpr VertexElement c_a12[] = {QV_PACKED, QV_COLOR5, c_oEnd};
constexpr VertexElement c_a13[] = {QV_SKINNED, c_oEnd};
constexpr VertexElement c_a14[] = {QV_SKINNED, QV_COLOR5, c_oEnd};
constexpr VertexElement c_a15[] = {QV_PACKED, E(1, 0, S2, TC), c_oEnd};
constexpr VertexElement c_a16[] = {QV_PACKED, E(1, 0, S2, TC), QV_COLOR5, c_oEnd};
constexpr VertexElement c_a17[] = {QV_SKINNED, E(1, 0, S2, TC), c_oEnd};
constexpr VertexElement c_a18[] = {QV_SKINNED, E(1, 0, S2, TC), QV_COLOR5, c_oEnd};
constexpr VertexElement c_a19[] = {QV_PACKED, E(1, 0, S4, TC), c_oEnd};
constexpr VertexElement c_a20[] = {QV_PACKED, E(1, 0, S4, TC), QV_COLOR5, c_oEnd};
constexpr VertexElement c_a21[] = {QV_SKINNED, E(1, 0, S4, TC), c_oEnd};
constexpr VertexElement c_a22[] = {QV_SKINNED, E(1, 0, S4, TC), QV_COLOR5, c_oEnd};
constexpr VertexElement c_a23[] = {QV_PACKED, E(1, 0, S4, TC), E(1, 8, S2, TC, 1), c_oEnd};
constexpr VertexElement c_a24[] = {QV_PACKED, E(1, 0, S4, TC), E(1, 8, S2, TC, 1), QV_COLOR5, c_oEnd};
constexpr VertexElement c_a25[] = {QV_SKINNED, E(1, 0, S4, TC), E(1, 8, S2, TC, 1), c_oEnd};
constexpr VertexElement c_a26[] = {QV_SKINNED, E(1, 0, S4, TC), E(1, 8, S2, TC, 1), QV_COLOR5, c_oEnd};
#define QV_MESH E(0, 0, F3, POS), E(2, 0, H4, NRM), E(2, 8, UB4N, TAN)
constexpr VertexElement c_a27[] = {QV_MESH, E(1, 0, H2, TC), E(0, 12, F4, TC, 1), c_oEnd};
constexpr VertexElement c_a28[] = {QV_MESH, E(1, 0, H2, TC), E(0, 12, F4, TC, 1), E(3, 0, H4, TC, 2), c_oEnd};
constexpr VertexElement c_a29[] = {QV_MESH, E(1, 0, H4, TC), E(0, 12, F4, TC, 1), E(3, 0, H4, TC, 2), c_oEnd};
constexpr VertexElement c_a30[] = {QV_MESH,           E(1, 0, H2, TC),    E(0, 12, F4, TC, 1),
                                   E(3, 0, H4, TC, 2), E(4, 0, H4, TC, 3), c_oEnd};
constexpr VertexElement c_a31[] = {E(0, 0, F4, POS), c_oEnd};
constexpr VertexElement c_a32[] = {E(0, 0, F2, POS), E(1, 0, F1, TC, 0), E(2, 0, F1, TC, 1), E(3, 0, F3, TC, 2),
                                   E(3, 12, H2, NRM), c_oEnd};
constexpr VertexElement c_a33[] = {E(0, 0, F2, POS), E(0, 8, F2, TC), E(0, 16, COL, CLR), c_oEnd};

#undef QV_P
#undef QV_PACKED
#undef QV_SKINNED
#undef QV_COLOR5
#undef QV_MESH

constexpr const VertexElement* c_apFixed[E_VERTEX_DECLARATION_FIXED_COUNT] = {
    c_a0,  c_a1,  c_a2,  c_a3,  c_a4,  c_a5,  c_a6,  c_a7,  c_a8,  c_a9,  c_a10, c_a11,
    c_a12, c_a13, c_a14, c_a15, c_a16, c_a17, c_a18, c_a19, c_a20, c_a21, c_a22, c_a23,
    c_a24, c_a25, c_a26, c_a27, c_a28, c_a29, c_a30, c_a31, c_a32, c_a33};
constexpr uint32_t c_auiFixedUvs[E_VERTEX_DECLARATION_FIXED_COUNT] = {
    0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 1, 1, 2, 1, 1, 0, 1};

}  // namespace

const TYPE_INFO* VertexDeclaration::GetTypeInfo() const {
  return Core::TypeInfoTraits<VertexDeclaration>::GetTypeInfo();
}

const VertexElement* VertexDeclaration::GetFixedElements(int32_t type) {
  return type >= 0 && type < E_VERTEX_DECLARATION_FIXED_COUNT ? c_apFixed[type] : nullptr;
}

uint32_t VertexDeclaration::GetFixedUvCount(int32_t type) {
  return type >= 0 && type < E_VERTEX_DECLARATION_FIXED_COUNT ? c_auiFixedUvs[type] : 0;
}

uint32_t VertexDeclaration::GetElementSizeinBytes(int32_t type) {
  switch (type) {
    case E_VET_FLOAT1: return 4;
    case E_VET_FLOAT2: return 8;
    case E_VET_FLOAT3: return 12;
    case E_VET_FLOAT4: return 16;
    case E_VET_COLOR:
    case E_VET_UBYTE4:
    case E_VET_SHORT2:
    case E_VET_UBYTE4N:
    case E_VET_SHORT2N:
    case E_VET_HALF2: return 4;
    case E_VET_SHORT4:
    case E_VET_SHORT4N:
    case E_VET_HALF4: return 8;
    default: return 0;
  }
}

uint32_t VertexDeclaration::GetSemanticBit(int32_t semantic, uint32_t index) {
  switch (semantic) {
    case E_VS_POSITION: return 0x1;
    case E_VS_BLENDWEIGHT: return 0x2;
    case E_VS_BLENDINDICES: return 0x4;
    case E_VS_NORMAL: return 0x8;
    case E_VS_PSIZE: return 0x100000;
    // Indices beyond what the mask holds contribute nothing.
    case E_VS_TEXCOORD: return index < 26 ? 0x40u << index : 0;
    case E_VS_TANGENT: return 0x10;
    case E_VS_BINORMAL: return 0x20;
    case E_VS_COLOR: return index < 16 ? 0x10000u << index : 0;
    case E_VS_FOG: return 0x200000;
    default: return 0x80000000u;
  }
}

int VertexDeclaration::Create(const VertexElement* elements, int32_t type, uint32_t uvCount) {
  m_uiUvCount = uvCount;
  m_eType = type;
  m_uiVertexSize = 0;
  m_uiElementCount = 0;
  m_uiSemanticMask = 0;
  for (uint32_t& size : m_aStreamSizes) size = 0;
  if (elements == nullptr) return 0x10000;
  for (const VertexElement* element = elements; element->m_eType != E_VET_UNUSED; ++element) {
    if (element->m_uiStream >= c_iMaxStreams) {
      QV_LOG_ERROR(Core::LOG_GRAPHICS, "Arvenne::Graphics::VertexDeclaration::Create",
                   "Vertex declaration %d: element %u uses stream %u", type, m_uiElementCount, element->m_uiStream);
      return 0x10000;
    }
    if (m_uiElementCount >= c_iMaxElements) {
      QV_LOG_ERROR(Core::LOG_GRAPHICS, "Arvenne::Graphics::VertexDeclaration::Create",
                   "Vertex declaration %d has more than %d elements", type, c_iMaxElements);
      return 0x10000;
    }
    m_aElements[m_uiElementCount] = *element;
    m_aStreamSizes[element->m_uiStream] += GetElementSizeinBytes(element->m_eType);
    m_uiSemanticMask |= GetSemanticBit(element->m_eSemantic, element->m_uiSemanticIndex);
    ++m_uiElementCount;
  }
  m_uiStreamCount = 0;
  for (uint32_t size : m_aStreamSizes) {
    m_uiVertexSize += size;
    if (size != 0) ++m_uiStreamCount;
  }
  return 0;
}

uint32_t VertexDeclaration::ComputeStreamOffsets(uint32_t vertexCount, uint32_t offsets[c_iMaxStreams],
                                                 uint32_t* sizes) const {
  uint32_t total = 0;
  for (int stream = 0; stream < c_iMaxStreams; ++stream) {
    if (m_aStreamSizes[stream] == 0) continue;
    if (stream != 0) total = (total + 15u) & ~15u;
    offsets[stream] = total;
    const uint32_t bytes = vertexCount * m_aStreamSizes[stream];
    if (sizes != nullptr) sizes[stream] = bytes;
    total += bytes;
  }
  return total;
}

const TYPE_INFO* VertexBuffer::GetTypeInfo() const { return Core::TypeInfoTraits<VertexBuffer>::GetTypeInfo(); }

int VertexBuffer::Create(const Desc& desc) {
  m_uiByteSize = desc.m_uiByteSize;
  m_bDynamic = desc.m_bDynamic;
  m_uiDriverValue = desc.m_uiDriverValue;
  m_bStreamOutput = desc.m_bStreamOutput;
  m_bUnorderedAccess = desc.m_bUnorderedAccess;
  m_uiDriverFlags = desc.m_uiDriverFlags;
  return 0;
}

void* VertexBuffer::Lock(LockFlag flag) {
  if (m_uiLockCount > 0 || (m_bDynamic && flag == E_LOCK_READ)) return nullptr;
  void* data = DriverLock(flag);
  if (data == nullptr) return nullptr;
  ++m_uiLockCount;
  m_bLocked = true;
  return data;
}

void VertexBuffer::Unlock() {
  // An unlock without a lock would wrap the count and keep the buffer
  // locked for ever; it is refused.
  if (m_uiLockCount == 0) return;
  DriverUnlock();
  --m_uiLockCount;
  m_bLocked = false;
}

const TYPE_INFO* IndexBuffer::GetTypeInfo() const { return Core::TypeInfoTraits<IndexBuffer>::GetTypeInfo(); }

int IndexBuffer::Create(uint32_t count, bool dynamic, EFormat format) {
  if (format == E_FORMAT_16) {
    m_uiElementSize = 2;
  } else {
    QV_LOG_WARNING(Core::LOG_GRAPHICS, "Arvenne::Graphics::IndexBuffer::Create", "IndexBuffer Format is not 16bits");
    if (format == E_FORMAT_32) m_uiElementSize = 4;
  }
  m_uiCount = count;
  m_bDynamic = dynamic;
  return 0;
}

template <int32_t Type>
VertexDeclaration* FixedVertexFormat<Type>::GetVertexDeclaration(const VideoDevice* device) {
  return device != nullptr ? device->GetVertexDeclaration(Type) : nullptr;
}

template struct FixedVertexFormat<0>;
template struct FixedVertexFormat<2>;
template struct FixedVertexFormat<3>;
template struct FixedVertexFormat<4>;
template struct FixedVertexFormat<6>;
template struct FixedVertexFormat<9>;
template struct FixedVertexFormat<32>;
template struct FixedVertexFormat<33>;

}  // namespace Arvenne::Graphics
