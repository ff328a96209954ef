// Shader programs and their constant tables. Every compiled shader carries a
// table stored in its effect file next to its code: which variables live in
// its per-material constant buffer and at which byte offset, which textures
// and samplers it binds to which slots, which shared constant buffers it
// reads, and its own global buffer. Materials then set values by handle.
// The drivers derive the tables and programs and build the GPU objects.
#pragma once

#include <cstdint>
#include <map>

#include "engine/core/array.h"
#include "engine/core/reference.h"
#include "engine/core/string.h"
#include "engine/core/string_id.h"
#include "engine/filesystem/virtual_file.h"
#include "engine/reflection/type_info_traits.h"
#include "engine/renderer/constant_buffer.h"

namespace Arvenne::Core {
class MemoryBuffer;
}

namespace Arvenne::Graphics {

// The byte offset of a constant in its buffer; 0xFFFF: not bound.
struct ShaderParamHandle {
  static constexpr uint16_t c_uiUnbound = 0xFFFF;
  uint16_t m_uiOffset = c_uiUnbound;
  bool IsBound() const { return m_uiOffset != c_uiUnbound; }
  bool operator==(const ShaderParamHandle&) const = default;
};

struct ShaderConstantDesc {
  StringId m_sName;
  uint32_t m_uiValue0 = 0;  // kept for the drivers
  uint32_t m_uiValue1 = 0;  // kept for the drivers
  uint32_t m_uiSlot = 0;
  uint16_t m_uiOffset = 0;
  bool operator==(const ShaderConstantDesc&) const = default;
};

// The effect's string table: names in the section are indices into it.
using ShaderStringTable = Array<String>;

// What a constant-table section holds, as the writer takes it and the
// reader's table gives it back.
struct ShaderConstantTableDesc {
  Array<ShaderConstantDesc> aConstants;
  Array<StringId> aSharedBuffers;
  Array<ShaderConstantDesc> aSamplers;
  Array<ShaderConstantDesc> aTextures;
  Array<ShaderConstantDesc> aThirdResources;
  ConstantBuffer::Desc oGlobalBuffer;  // written when it has a name
  ConstantBuffer::Desc oSecondBuffer;  // written when it has a name
  Array<uint64_t> aItems;              // 8-byte items of the drivers
};

// The CPU copy of a global constant buffer that SetValue writes into.
struct GlobalCbData {
  uint8_t* pData = nullptr;
  uint32_t uiSize = 0;
};

class ShaderConstantTable : public Core::Reference {
 public:
  static constexpr uint32_t c_uiEntryBytes = 20;
  static constexpr uint32_t c_uiBufferRecordBytes = 16;
  using Map = std::map<StringId, ShaderConstantDesc>;

  ShaderConstantTable();
  const TYPE_INFO* GetTypeInfo() const override;
  uint32_t SizeOf() const override { return sizeof(ShaderConstantTable); }

  // Reads the section at the file's position. Counts are checked against the
  // bytes left before anything is allocated; a name index outside the string
  // table, an empty buffer name, a negative or oversized count fail with
  // 0x10000 (logged), what was read before stays. A read error is returned.
  virtual int Create(Core::StrongPtr<Core::VirtualFile> file, const ShaderStringTable& strings);
  // The drivers' hooks for the second buffer record and the 8-byte items.
  virtual void OnSecondConstantBuffer(const ConstantBuffer::Desc& desc) {}
  virtual void OnItems(const Array<uint64_t>& items) {}

  // Writes a description as a section, names as their (last) index in the
  // string table; 0x10000 for a name the table lacks or a short write.
  static int Write(Core::VirtualFile& file, const ShaderStringTable& strings, const ShaderConstantTableDesc& desc);

  ShaderParamHandle GetConstantByName(StringId name) const;
  const ShaderConstantDesc* GetSamplerDescByName(StringId name) const;
  const ShaderConstantDesc* GetTextureDescByName(StringId name) const;
  const ConstantBuffer::Desc& GetGlobalConstantBufferDesc() const { return m_oGlobalBuffer; }
  ConstantBuffer* GetSharedBuffer(int slot) const {
    return slot >= 0 && slot < ConstantBuffer::c_iSlotCount ? m_apSharedBuffers[slot] : nullptr;
  }
  const Map& GetConstants() const { return m_oConstants; }
  const Map& GetSamplers() const { return m_oSamplers; }
  const Map& GetTextures() const { return m_oTextures; }
  const Map& GetThirdResources() const { return m_oThirdResources; }
  uint32_t GetSharedBufferMask() const { return m_uiSharedBufferMask; }
  uint32_t GetSamplerMask() const { return m_uiSamplerMask; }
  uint32_t GetTextureMask() const { return m_uiTextureMask; }
  uint32_t GetThirdResourceMask() const { return m_uiThirdResourceMask; }

 private:
  int ReadMap(Core::VirtualFile& file, const ShaderStringTable& strings, Map& map);
  int ReadBufferRecord(Core::VirtualFile& file, const ShaderStringTable& strings, ConstantBuffer::Desc& desc);
  void ComputeMasks();

  ConstantBuffer* m_apSharedBuffers[ConstantBuffer::c_iSlotCount] = {};
  ConstantBuffer::Desc m_oGlobalBuffer;
  Map m_oConstants;
  Map m_oSamplers;
  Map m_oTextures;
  Map m_oThirdResources;
  uint32_t m_uiSharedBufferMask = 0;
  uint32_t m_uiSamplerMask = 0;
  uint32_t m_uiTextureMask = 0;
  uint32_t m_uiThirdResourceMask = 0;
};

// Reads a signed count of `recordBytes`-byte records and checks it against
// the bytes left in the file: 0x10000 (logged) when negative or larger.
int ReadCheckedCount(Core::VirtualFile& file, uint32_t recordBytes, int32_t& count, const char* what);

class IShaderProgram : public Core::Reference {
 public:
  // A base table (drivers may replace it).
  IShaderProgram();
  const TYPE_INFO* GetTypeInfo() const override;
  uint32_t SizeOf() const override { return sizeof(IShaderProgram); }

  ShaderParamHandle GetConstantByName(StringId name) const;
  const ShaderConstantDesc* GetSamplerDescByName(StringId name) const;
  const ShaderConstantDesc* GetTextureDescByName(StringId name) const;
  const ConstantBuffer::Desc* GetGlobalConstantBufferDesc() const;
  ShaderConstantTable* GetShaderConstantTable() const { return m_xConstantTable.Get(); }
  void SetShaderConstantTable(ShaderConstantTable* table) { m_xConstantTable = table; }

  // Copies `size` bytes to the CPU copy of the shader-data block at the
  // handle's offset; an unbound handle, an unknown block or a write past its
  // end writes nothing (logged). False then.
  bool SetValue(uint32_t shaderDataIndex, ShaderParamHandle handle, const void* source, uint16_t size) const;
  bool SetValue(uint32_t shaderDataIndex, ShaderParamHandle handle, bool value) const;
  bool SetValue(GlobalCbData& block, ShaderParamHandle handle, const void* source, uint16_t size) const;
  bool SetValue(GlobalCbData& block, ShaderParamHandle handle, bool value) const;

  // Releases the constant table; name and macros stay.
  virtual void Destroy() { m_xConstantTable = nullptr; }

  const String* GetMacro(const String& name) const;
  void SetMacro(const String& name, const String& value) { m_oMacros[name] = value; }
  const String& GetName() const { return m_sName; }
  void SetName(const String& name) { m_sName = name; }

 protected:
  Core::StrongPtr<ShaderConstantTable> m_xConstantTable;
  std::map<String, String> m_oMacros;
  String m_sName;
};

class PixelShaderProgram : public IShaderProgram {
 public:
  const TYPE_INFO* GetTypeInfo() const override;
  uint32_t SizeOf() const override { return sizeof(PixelShaderProgram); }
  // What the pixel shader reads of the vertex stage (the semantic mask of
  // its inputs and the components of TEXCOORD0), set by the drivers.
  uint32_t m_uiUsedInputSemantic = 0;
  uint32_t m_uiInputTexcoord0ComponentCount = 0;
};

class ComputeShaderProgram : public IShaderProgram {
 public:
  const TYPE_INFO* GetTypeInfo() const override;
  uint32_t SizeOf() const override { return sizeof(ComputeShaderProgram); }
};

class VertexShaderProgram : public IShaderProgram {
 public:
  struct Desc {
    int32_t iUsedInputSemantic = 0;
    int32_t iInputSemanticCount = 0;
    int32_t iUsedOutputSemantic = 0;
    int32_t iOutputTexcoord0ComponentCount = 0;
    int32_t iOutputSemanticCount = 0;
    Array<uint64_t> aItems;

    // The description as effect files store it, followed by the shader's
    // constant-table section (read into `table` when given). The item count
    // is checked against the bytes left before anything is allocated.
    int Read(Core::StrongPtr<Core::VirtualFile> file, const ShaderStringTable& strings, ShaderConstantTable* table);
    int Write(Core::VirtualFile& file, const ShaderStringTable& strings, const ShaderConstantTableDesc& table) const;
  };

  const TYPE_INFO* GetTypeInfo() const override;
  uint32_t SizeOf() const override { return sizeof(VertexShaderProgram); }

  // Takes the five values; drivers build the GPU shader from the buffers.
  virtual int Create(const Core::MemoryBuffer* code, const Core::MemoryBuffer* second,
                     const Core::MemoryBuffer* third, const Core::MemoryBuffer* fourth, const Desc& desc,
                     Core::StrongPtr<Core::Reference> extra);

  uint32_t GetUsedInputSemantic() const { return m_uiUsedInputSemantic; }
  uint32_t GetInputSemanticCount() const { return m_uiInputSemanticCount; }
  uint32_t GetUsedOutputSemantic() const { return m_uiUsedOutputSemantic; }
  uint32_t GetOutputTexcoord0ComponentCount() const { return m_uiOutputTexcoord0ComponentCount; }
  uint32_t GetOutputSemanticCount() const { return m_uiOutputSemanticCount; }
  bool IsUsingTessellation() const { return m_bUsingTessellation; }

 protected:
  uint32_t m_uiUsedInputSemantic = 0;
  uint32_t m_uiInputSemanticCount = 0;
  uint32_t m_uiUsedOutputSemantic = 0;
  uint32_t m_uiOutputTexcoord0ComponentCount = 0;
  uint32_t m_uiOutputSemanticCount = 0;
  bool m_bUsingTessellation = false;
};

// Matrices of skinned meshes' shader data: rows of 3 by 4 floats.
class ShaderMatrixArray : public Core::Intrusive {
 public:
  ShaderMatrixArray() = default;
  ~ShaderMatrixArray() override;
  ShaderMatrixArray(const ShaderMatrixArray&) = delete;
  ShaderMatrixArray& operator=(const ShaderMatrixArray&) = delete;
  // Frees the old array and allocates `count` matrices, 16-byte aligned
  // (nothing copied or cleared). False when they cannot be had.
  bool Allocate(uint32_t count);
  float* GetMatrices() const { return m_pMatrices; }
  uint32_t GetCount() const { return m_uiCount; }

 private:
  float* m_pMatrices = nullptr;
  uint32_t m_uiCount = 0;
};

}  // namespace Arvenne::Graphics

QV_DECLARE_TYPE_INFO(Arvenne::Graphics::ShaderConstantTable)
QV_DECLARE_TYPE_INFO(Arvenne::Graphics::IShaderProgram)
QV_DECLARE_TYPE_INFO(Arvenne::Graphics::PixelShaderProgram)
QV_DECLARE_TYPE_INFO(Arvenne::Graphics::ComputeShaderProgram)
QV_DECLARE_TYPE_INFO(Arvenne::Graphics::VertexShaderProgram)
