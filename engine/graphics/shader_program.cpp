#include "engine/graphics/shader_program.h"

#include <cstring>

#include "engine/core/log.h"
#include "engine/memory/memory.h"
#include "engine/reflection/class_registry.h"
#include "engine/renderer/graphics_object_pool.h"
#include "engine/renderer/render_layer.h"

QV_DEFINE_TYPE_INFO(Arvenne::Graphics::ShaderConstantTable, "Arvenne::Graphics::ShaderConstantTable",
                    Arvenne::Core::Reference)
QV_DEFINE_TYPE_INFO(Arvenne::Graphics::IShaderProgram, "Arvenne::Graphics::IShaderProgram", Arvenne::Core::Reference)
QV_DEFINE_TYPE_INFO(Arvenne::Graphics::PixelShaderProgram, "Arvenne::Graphics::PixelShaderProgram",
                    Arvenne::Graphics::IShaderProgram)
QV_DEFINE_TYPE_INFO(Arvenne::Graphics::ComputeShaderProgram, "Arvenne::Graphics::ComputeShaderProgram",
                    Arvenne::Graphics::IShaderProgram)
QV_DEFINE_TYPE_INFO(Arvenne::Graphics::VertexShaderProgram, "Arvenne::Graphics::VertexShaderProgram",
                    Arvenne::Graphics::IShaderProgram)

namespace Arvenne::Graphics {

namespace {

constexpr const char* c_szCreate = "Arvenne::Graphics::ShaderConstantTable::Create";

uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
void PutU16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

// Exactly `length` bytes, or 0x10000 for a short read; read errors as they are.
int ReadExact(Core::VirtualFile& file, void* data, uint32_t length) {
  uint32_t read = 0;
  const int result = file.Read(data, length, &read);
  if (result != 0) return result;
  return read == length ? 0 : 0x10000;
}

int WriteExact(Core::VirtualFile& file, const void* data, uint32_t length) {
  uint32_t written = 0;
  const int result = file.Write(data, length, &written);
  return result == 0 && written == length ? 0 : 0x10000;
}

int ReadInt(Core::VirtualFile& file, int32_t& value) {
  uint8_t bytes[4];
  const int result = ReadExact(file, bytes, 4);
  if (result == 0) value = int32_t(U32(bytes));
  return result;
}

int WriteInt(Core::VirtualFile& file, int32_t value) {
  uint8_t bytes[4];
  PutU32(bytes, uint32_t(value));
  return WriteExact(file, bytes, 4);
}

const String* NameAt(const ShaderStringTable& strings, int32_t index) {
  return index >= 0 && index < strings.size() ? &strings[index] : nullptr;
}

// The last index of the name in the table, or -1.
int32_t IndexOf(const ShaderStringTable& strings, StringId name) {
  for (int32_t i = strings.size() - 1; i >= 0; --i)
    if (std::strcmp(strings[i].c_str(), name.c_str() != nullptr ? name.c_str() : "") == 0) return i;
  return -1;
}

uint32_t SlotMask(const ShaderConstantTable::Map& map) {
  uint32_t mask = 0;
  for (const auto& [name, desc] : map)
    if (desc.m_uiSlot < 32) mask |= 1u << desc.m_uiSlot;
  return mask;
}

int WriteEntries(Core::VirtualFile& file, const ShaderStringTable& strings, const Array<ShaderConstantDesc>& entries) {
  int result = WriteInt(file, entries.size());
  for (const ShaderConstantDesc& entry : entries) {
    if (result != 0) return result;
    const int32_t index = IndexOf(strings, entry.m_sName);
    if (index < 0) return 0x10000;
    uint8_t bytes[ShaderConstantTable::c_uiEntryBytes];
    PutU32(bytes, uint32_t(index));
    PutU32(bytes + 4, entry.m_uiValue0);
    PutU32(bytes + 8, entry.m_uiValue1);
    PutU32(bytes + 12, entry.m_uiSlot);
    PutU16(bytes + 16, entry.m_uiOffset);
    PutU16(bytes + 18, 0xFFFF);
    result = WriteExact(file, bytes, sizeof(bytes));
  }
  return result;
}

int WriteBufferRecord(Core::VirtualFile& file, const ShaderStringTable& strings, const ConstantBuffer::Desc& desc) {
  const bool named = desc.m_sName.c_str() != nullptr && desc.m_sName.c_str()[0] != '\0';
  const uint8_t present = named ? 1 : 0;
  int result = WriteExact(file, &present, 1);
  if (result != 0 || !named) return result;
  const int32_t index = IndexOf(strings, desc.m_sName);
  if (index < 0) return 0x10000;
  uint8_t bytes[ShaderConstantTable::c_uiBufferRecordBytes] = {};
  PutU32(bytes, uint32_t(index));
  PutU32(bytes + 4, desc.m_uiSize);
  PutU32(bytes + 8, uint32_t(desc.m_iSlot));
  bytes[12] = desc.m_uiFlag != 0 ? 1 : 0;
  bytes[13] = 1;
  return WriteExact(file, bytes, sizeof(bytes));
}

}  // namespace

int ReadCheckedCount(Core::VirtualFile& file, uint32_t recordBytes, int32_t& count, const char* what) {
  const int result = ReadInt(file, count);
  if (result != 0) return result;
  const uint32_t size = file.GetSize();
  const uint32_t position = file.Tell();
  const uint64_t left = size > position ? size - position : 0;
  if (count < 0 || uint64_t(count) * recordBytes > left) {
    QV_LOG_ERROR(Core::LOG_GRAPHICS, c_szCreate, "%s count %d does not fit the %llu bytes left of %s", what, count,
                 static_cast<unsigned long long>(left), file.GetFilePath().c_str());
    return 0x10000;
  }
  return 0;
}

// ---- ShaderConstantTable ------------------------------------------------------------

ShaderConstantTable::ShaderConstantTable() {
  m_oGlobalBuffer.m_iSlot = -1;
  m_oGlobalBuffer.m_uiFlag = 0;
  m_oGlobalBuffer.m_uiShader = 1;
}

const TYPE_INFO* ShaderConstantTable::GetTypeInfo() const {
  return Core::TypeInfoTraits<ShaderConstantTable>::GetTypeInfo();
}

int ShaderConstantTable::ReadMap(Core::VirtualFile& file, const ShaderStringTable& strings, Map& map) {
  int32_t count = 0;
  int result = ReadCheckedCount(file, c_uiEntryBytes, count, "Shader constant");
  if (result != 0 || count == 0) return result;
  Array<uint8_t> block(count * int(c_uiEntryBytes));
  result = ReadExact(file, block.data(), uint32_t(block.size()));
  if (result != 0) return result;
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* entry = block.data() + i * c_uiEntryBytes;
    const String* name = NameAt(strings, int32_t(U32(entry)));
    if (name == nullptr) {
      QV_LOG_ERROR(Core::LOG_GRAPHICS, c_szCreate, "Shader constant name index %d outside the string table of %d",
                   int32_t(U32(entry)), strings.size());
      return 0x10000;
    }
    ShaderConstantDesc desc;
    desc.m_sName = StringId(*name);
    desc.m_uiValue0 = U32(entry + 4);
    desc.m_uiValue1 = U32(entry + 8);
    desc.m_uiSlot = U32(entry + 12);
    desc.m_uiOffset = U16(entry + 16);
    map.emplace(desc.m_sName, desc);  // the first entry of a name stays
  }
  return 0;
}

int ShaderConstantTable::ReadBufferRecord(Core::VirtualFile& file, const ShaderStringTable& strings,
                                          ConstantBuffer::Desc& desc) {
  uint8_t bytes[c_uiBufferRecordBytes];
  const int result = ReadExact(file, bytes, sizeof(bytes));
  if (result != 0) return result;
  const String* name = NameAt(strings, int32_t(U32(bytes)));
  if (name == nullptr || name->empty()) {
    QV_LOG_ERROR(Core::LOG_GRAPHICS, c_szCreate, "Constant buffer record names no string (index %d)",
                 int32_t(U32(bytes)));
    return 0x10000;
  }
  desc.m_sName = StringId(*name);
  desc.m_uiSize = U32(bytes + 4);
  desc.m_iSlot = int32_t(U32(bytes + 8));
  desc.m_uiFlag = bytes[12];
  desc.m_uiShader = 1;
  return 0;
}

int ShaderConstantTable::Create(Core::StrongPtr<Core::VirtualFile> file, const ShaderStringTable& strings) {
  if (!file) return 0x10000;
  Core::VirtualFile& in = *file;
  int result = ReadMap(in, strings, m_oConstants);
  if (result != 0) return result;

  int32_t shared = 0;
  result = ReadCheckedCount(in, 4, shared, "Shared constant buffer");
  if (result != 0) return result;
  for (int32_t i = 0; i < shared; ++i) {
    int32_t index = 0;
    result = ReadInt(in, index);
    if (result != 0) return result;
    const String* name = NameAt(strings, index);
    if (name == nullptr) {
      QV_LOG_ERROR(Core::LOG_GRAPHICS, c_szCreate, "Shared constant buffer name index %d outside the string table",
                   index);
      return 0x10000;
    }
    ConstantBuffer* buffer =
        RenderLayer::s_pInstance != nullptr ? RenderLayer::s_pInstance->GetSharedCB(StringId(*name)) : nullptr;
    if (buffer == nullptr || buffer->GetSlot() < 0 || buffer->GetSlot() >= ConstantBuffer::c_iSlotCount) {
      QV_LOG_ERROR(Core::LOG_COMMON, c_szCreate, "Could not find shared constant buffer %s.", name->c_str());
      continue;
    }
    m_apSharedBuffers[buffer->GetSlot()] = buffer;
  }

  for (Map* map : {&m_oSamplers, &m_oTextures, &m_oThirdResources}) {
    result = ReadMap(in, strings, *map);
    if (result != 0) return result;
  }

  uint8_t present = 0;
  result = ReadExact(in, &present, 1);
  if (result != 0) return result;
  if (present == 1) {
    result = ReadBufferRecord(in, strings, m_oGlobalBuffer);
    if (result != 0) return result;
  }
  result = ReadExact(in, &present, 1);
  if (result != 0) return result;
  if (present == 1) {
    ConstantBuffer::Desc second;
    result = ReadBufferRecord(in, strings, second);
    if (result != 0) return result;
    OnSecondConstantBuffer(second);
  }

  int32_t itemCount = 0;
  result = ReadCheckedCount(in, 8, itemCount, "Shader item");
  if (result != 0) return result;
  if (itemCount > 0) {
    Array<uint64_t> items(itemCount);
    for (uint64_t& item : items) {
      uint8_t bytes[8];
      result = ReadExact(in, bytes, 8);
      if (result != 0) return result;
      item = uint64_t(U32(bytes)) | uint64_t(U32(bytes + 4)) << 32;
    }
    OnItems(items);
  }
  ComputeMasks();
  return 0;
}

void ShaderConstantTable::ComputeMasks() {
  m_uiSharedBufferMask = 0;
  for (int slot = 0; slot < ConstantBuffer::c_iSlotCount; ++slot)
    if (m_apSharedBuffers[slot] != nullptr) m_uiSharedBufferMask |= 1u << slot;
  m_uiSamplerMask = SlotMask(m_oSamplers);
  m_uiTextureMask = SlotMask(m_oTextures);
  m_uiThirdResourceMask = SlotMask(m_oThirdResources);
}

int ShaderConstantTable::Write(Core::VirtualFile& file, const ShaderStringTable& strings,
                               const ShaderConstantTableDesc& desc) {
  int result = WriteEntries(file, strings, desc.aConstants);
  if (result != 0) return result;
  result = WriteInt(file, desc.aSharedBuffers.size());
  for (StringId name : desc.aSharedBuffers) {
    if (result != 0) return result;
    const int32_t index = IndexOf(strings, name);
    if (index < 0) return 0x10000;
    result = WriteInt(file, index);
  }
  if (result != 0) return result;
  for (const Array<ShaderConstantDesc>* entries : {&desc.aSamplers, &desc.aTextures, &desc.aThirdResources}) {
    result = WriteEntries(file, strings, *entries);
    if (result != 0) return result;
  }
  result = WriteBufferRecord(file, strings, desc.oGlobalBuffer);
  if (result == 0) result = WriteBufferRecord(file, strings, desc.oSecondBuffer);
  if (result == 0) result = WriteInt(file, desc.aItems.size());
  for (uint64_t item : desc.aItems) {
    if (result != 0) return result;
    uint8_t bytes[8];
    PutU32(bytes, uint32_t(item));
    PutU32(bytes + 4, uint32_t(item >> 32));
    result = WriteExact(file, bytes, 8);
  }
  return result;
}

ShaderParamHandle ShaderConstantTable::GetConstantByName(StringId name) const {
  const auto found = m_oConstants.find(name);
  return found != m_oConstants.end() ? ShaderParamHandle{found->second.m_uiOffset} : ShaderParamHandle{};
}

const ShaderConstantDesc* ShaderConstantTable::GetSamplerDescByName(StringId name) const {
  const auto found = m_oSamplers.find(name);
  return found != m_oSamplers.end() ? &found->second : nullptr;
}

const ShaderConstantDesc* ShaderConstantTable::GetTextureDescByName(StringId name) const {
  const auto found = m_oTextures.find(name);
  return found != m_oTextures.end() ? &found->second : nullptr;
}

// ---- programs -------------------------------------------------------------------------

IShaderProgram::IShaderProgram() {
  m_xConstantTable = QV_NEW(Memory::MakeTag(Memory::OT_Shader)) ShaderConstantTable();
}

const TYPE_INFO* IShaderProgram::GetTypeInfo() const { return Core::TypeInfoTraits<IShaderProgram>::GetTypeInfo(); }
const TYPE_INFO* PixelShaderProgram::GetTypeInfo() const {
  return Core::TypeInfoTraits<PixelShaderProgram>::GetTypeInfo();
}
const TYPE_INFO* ComputeShaderProgram::GetTypeInfo() const {
  return Core::TypeInfoTraits<ComputeShaderProgram>::GetTypeInfo();
}
const TYPE_INFO* VertexShaderProgram::GetTypeInfo() const {
  return Core::TypeInfoTraits<VertexShaderProgram>::GetTypeInfo();
}

ShaderParamHandle IShaderProgram::GetConstantByName(StringId name) const {
  return m_xConstantTable ? m_xConstantTable->GetConstantByName(name) : ShaderParamHandle{};
}
const ShaderConstantDesc* IShaderProgram::GetSamplerDescByName(StringId name) const {
  return m_xConstantTable ? m_xConstantTable->GetSamplerDescByName(name) : nullptr;
}
const ShaderConstantDesc* IShaderProgram::GetTextureDescByName(StringId name) const {
  return m_xConstantTable ? m_xConstantTable->GetTextureDescByName(name) : nullptr;
}
const ConstantBuffer::Desc* IShaderProgram::GetGlobalConstantBufferDesc() const {
  return m_xConstantTable ? &m_xConstantTable->GetGlobalConstantBufferDesc() : nullptr;
}

const String* IShaderProgram::GetMacro(const String& name) const {
  const auto found = m_oMacros.find(name);
  return found != m_oMacros.end() ? &found->second : nullptr;
}

namespace {
bool WriteInto(uint8_t* data, uint32_t blockSize, ShaderParamHandle handle, const void* source, uint16_t size,
               const char* program) {
  if (!handle.IsBound() || data == nullptr || source == nullptr || uint32_t(handle.m_uiOffset) + size > blockSize) {
    QV_LOG_ERROR(Core::LOG_GRAPHICS, "Arvenne::Graphics::IShaderProgram::SetValue",
                 "Shader %s: %u bytes at offset %u refused (block of %u bytes%s)", program, unsigned(size),
                 unsigned(handle.m_uiOffset), blockSize, handle.IsBound() ? "" : ", unbound handle");
    return false;
  }
  std::memcpy(data + handle.m_uiOffset, source, size);
  return true;
}
}  // namespace

bool IShaderProgram::SetValue(uint32_t shaderDataIndex, ShaderParamHandle handle, const void* source,
                              uint16_t size) const {
  GraphicsObjectPool* pool = GraphicsObjectPool::GetInstance();
  ShaderData* block = pool != nullptr ? pool->GetShaderData(shaderDataIndex) : nullptr;
  return WriteInto(block != nullptr ? block->pCPUData : nullptr, block != nullptr ? block->uiSize : 0, handle, source,
                   size, m_sName.c_str());
}

bool IShaderProgram::SetValue(uint32_t shaderDataIndex, ShaderParamHandle handle, bool value) const {
  const int32_t word = value ? 1 : 0;
  return SetValue(shaderDataIndex, handle, &word, 4);
}

bool IShaderProgram::SetValue(GlobalCbData& block, ShaderParamHandle handle, const void* source, uint16_t size) const {
  return WriteInto(block.pData, block.uiSize, handle, source, size, m_sName.c_str());
}

bool IShaderProgram::SetValue(GlobalCbData& block, ShaderParamHandle handle, bool value) const {
  const int32_t word = value ? 1 : 0;
  return SetValue(block, handle, &word, 4);
}

int VertexShaderProgram::Create(const Core::MemoryBuffer*, const Core::MemoryBuffer*, const Core::MemoryBuffer*,
                                const Core::MemoryBuffer*, const Desc& desc, Core::StrongPtr<Core::Reference> extra) {
  m_uiUsedInputSemantic = uint32_t(desc.iUsedInputSemantic);
  m_uiInputSemanticCount = uint32_t(desc.iInputSemanticCount);
  m_uiUsedOutputSemantic = uint32_t(desc.iUsedOutputSemantic);
  m_uiOutputTexcoord0ComponentCount = uint32_t(desc.iOutputTexcoord0ComponentCount);
  m_uiOutputSemanticCount = uint32_t(desc.iOutputSemanticCount);
  extra = nullptr;
  return 0;
}

int VertexShaderProgram::Desc::Read(Core::StrongPtr<Core::VirtualFile> file, const ShaderStringTable& strings,
                                    ShaderConstantTable* table) {
  if (!file) return 0x10000;
  for (int32_t* value : {&iUsedInputSemantic, &iInputSemanticCount, &iUsedOutputSemantic,
                         &iOutputTexcoord0ComponentCount, &iOutputSemanticCount}) {
    const int result = ReadInt(*file, *value);
    if (result != 0) return result;
  }
  int32_t count = 0;
  int result = ReadCheckedCount(*file, 8, count, "Vertex shader item");
  if (result != 0) return result;
  aItems.clear();
  aItems.reserve(count);
  for (int32_t i = 0; i < count; ++i) {
    uint8_t bytes[8];
    result = ReadExact(*file, bytes, 8);
    if (result != 0) return result;
    aItems.push_back(uint64_t(U32(bytes)) | uint64_t(U32(bytes + 4)) << 32);
  }
  return table != nullptr ? table->Create(file, strings) : 0;
}

int VertexShaderProgram::Desc::Write(Core::VirtualFile& file, const ShaderStringTable& strings,
                                     const ShaderConstantTableDesc& table) const {
  for (int32_t value : {iUsedInputSemantic, iInputSemanticCount, iUsedOutputSemantic, iOutputTexcoord0ComponentCount,
                        iOutputSemanticCount}) {
    const int result = WriteInt(file, value);
    if (result != 0) return result;
  }
  int result = WriteInt(file, aItems.size());
  for (uint64_t item : aItems) {
    if (result != 0) return result;
    uint8_t bytes[8];
    PutU32(bytes, uint32_t(item));
    PutU32(bytes + 4, uint32_t(item >> 32));
    result = WriteExact(file, bytes, 8);
  }
  return result != 0 ? result : ShaderConstantTable::Write(file, strings, table);
}

ShaderMatrixArray::~ShaderMatrixArray() { QV_FREE(m_pMatrices); }

bool ShaderMatrixArray::Allocate(uint32_t count) {
  QV_FREE(m_pMatrices);
  m_pMatrices = nullptr;
  m_uiCount = 0;
  if (count == 0) return true;
  m_pMatrices = static_cast<float*>(QV_ALLOC(uint64_t(count) * 12 * sizeof(float), 16, Memory::MakeTag(Memory::OT_Shader)));
  if (m_pMatrices == nullptr) return false;
  m_uiCount = count;
  return true;
}

}  // namespace Arvenne::Graphics
