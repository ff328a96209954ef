// Constant tables: the writer's section read back whole, the reader's edge
// cases, the counts and names it refuses before allocating, and SetValue.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/filesystem/memory_file.h"
#include "engine/graphics/shader_program.h"
#include "engine/renderer/graphics_object_pool.h"
#include "engine/renderer/render_layer.h"
#include "tests/support/log_capture.h"

namespace Arvenne::Graphics::Test {
namespace {

using Core::MemoryFile;
using Core::StrongPtr;

// Keeps what the drivers' hooks receive.
class RecordingTable : public ShaderConstantTable {
 public:
  void OnSecondConstantBuffer(const ConstantBuffer::Desc& desc) override { m_oSecond = desc; }
  void OnItems(const Array<uint64_t>& items) override { m_aItems = items; }
  ConstantBuffer::Desc m_oSecond;
  Array<uint64_t> m_aItems;
};

class ShaderProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_oLayer.SetIsOnStack();
    ASSERT_EQ(m_oLayer.Create(), 0);
    for (auto [name, slot] : {std::pair{"cbSceneStd", 0}, std::pair{"cbCameraStd", 2}, std::pair{"cbVSObjectStd", 9}}) {
      ConstantBuffer::Desc desc;
      desc.m_sName = StringId(name);
      desc.m_uiSize = 64;
      desc.m_iSlot = slot;
      ASSERT_EQ(m_oLayer.CreateSharedCB(desc), 0);
    }
    for (const char* text : {"", "cbSceneStd", "cbCameraStd", "g_vColor", "g_fGloss", "g_sDiffuse", "g_tDiffuse",
                             "g_tNormal", "g_uOut", "cbMaterial", "cbSecond", "cbUnknown", "g_vColor"})
      m_aStrings.push_back(String(text));
  }
  void TearDown() override { m_oLayer.Destroy(); }

  StrongPtr<MemoryFile> NewFile() {
    StrongPtr<MemoryFile> file(MemoryFile::New());
    MemoryFile::Desc desc;
    EXPECT_EQ(file->Create(&desc), 0);
    return file;
  }
  StrongPtr<MemoryFile> Written(const ShaderConstantTableDesc& desc) {
    StrongPtr<MemoryFile> file = NewFile();
    EXPECT_EQ(ShaderConstantTable::Write(*file, m_aStrings, desc), 0);
    file->Seek(0, Core::VirtualFile::FROM_START);
    return file;
  }
  StrongPtr<MemoryFile> Bytes(const std::vector<uint8_t>& bytes) {
    StrongPtr<MemoryFile> file = NewFile();
    file->Write(bytes.data(), uint32_t(bytes.size()), nullptr);
    file->Seek(0, Core::VirtualFile::FROM_START);
    return file;
  }
  static ShaderConstantDesc Entry(const char* name, uint32_t slot, uint16_t offset, uint32_t v0 = 0, uint32_t v1 = 0) {
    ShaderConstantDesc desc;
    desc.m_sName = StringId(name);
    desc.m_uiValue0 = v0;
    desc.m_uiValue1 = v1;
    desc.m_uiSlot = slot;
    desc.m_uiOffset = offset;
    return desc;
  }

  RenderLayer m_oLayer;
  ShaderStringTable m_aStrings;
};

void PushInt(std::vector<uint8_t>& bytes, int32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(uint32_t(value) >> (8 * i)));
}

TEST_F(ShaderProgramTest, EverySectionSurvivesTheWriterAndReader) {
  ShaderConstantTableDesc desc;
  desc.aConstants = {Entry("g_vColor", 0, 16, 7, 8), Entry("g_fGloss", 0, 32)};
  desc.aSharedBuffers = {StringId("cbCameraStd"), StringId("cbSceneStd")};
  desc.aSamplers = {Entry("g_sDiffuse", 3, 0)};
  desc.aTextures = {Entry("g_tDiffuse", 1, 0), Entry("g_tNormal", 4, 0)};
  desc.aThirdResources = {Entry("g_uOut", 5, 0, 1, 2)};
  desc.oGlobalBuffer.m_sName = StringId("cbMaterial");
  desc.oGlobalBuffer.m_uiSize = 48;
  desc.oGlobalBuffer.m_iSlot = 3;
  desc.oGlobalBuffer.m_uiFlag = 1;
  desc.oSecondBuffer.m_sName = StringId("cbSecond");
  desc.oSecondBuffer.m_uiSize = 16;
  desc.oSecondBuffer.m_iSlot = 6;
  desc.aItems = {0x1122334455667788ull, 42};
  StrongPtr<RecordingTable> table(new RecordingTable());
  ASSERT_EQ(table->Create(StrongPtr<Core::VirtualFile>(Written(desc).Get()), m_aStrings), 0);

  EXPECT_EQ(table->GetConstants().size(), 2u);
  EXPECT_EQ(table->GetConstantByName(StringId("g_vColor")).m_uiOffset, 16);
  EXPECT_EQ(table->GetConstants().at(StringId("g_vColor")), desc.aConstants[0]);
  EXPECT_EQ(table->GetConstantByName(StringId("g_fGloss")).m_uiOffset, 32);
  EXPECT_EQ(table->GetSharedBuffer(2), m_oLayer.GetSharedCB(StringId("cbCameraStd")));
  EXPECT_EQ(table->GetSharedBuffer(0), m_oLayer.GetSharedCB(StringId("cbSceneStd")));
  EXPECT_EQ(table->GetSharedBufferMask(), 0x5u);
  ASSERT_NE(table->GetSamplerDescByName(StringId("g_sDiffuse")), nullptr);
  EXPECT_EQ(*table->GetSamplerDescByName(StringId("g_sDiffuse")), desc.aSamplers[0]);
  EXPECT_EQ(table->GetSamplerMask(), 0x8u);
  EXPECT_EQ(*table->GetTextureDescByName(StringId("g_tNormal")), desc.aTextures[1]);
  EXPECT_EQ(table->GetTextureMask(), 0x12u);
  EXPECT_EQ(table->GetThirdResources().at(StringId("g_uOut")), desc.aThirdResources[0]);
  EXPECT_EQ(table->GetThirdResourceMask(), 0x20u);
  const ConstantBuffer::Desc& global = table->GetGlobalConstantBufferDesc();
  EXPECT_STREQ(global.m_sName.c_str(), "cbMaterial");
  EXPECT_EQ(global.m_uiSize, 48u);
  EXPECT_EQ(global.m_iSlot, 3);
  EXPECT_EQ(global.m_uiFlag, 1);
  EXPECT_EQ(global.m_uiShader, 1);
  EXPECT_STREQ(table->m_oSecond.m_sName.c_str(), "cbSecond");
  EXPECT_EQ(table->m_oSecond.m_iSlot, 6);
  ASSERT_EQ(table->m_aItems.size(), 2);
  EXPECT_EQ(table->m_aItems[0], 0x1122334455667788ull);
}

TEST_F(ShaderProgramTest, ReaderEdgeCases) {
  // No constants: every look-up is unbound; no global buffer: its defaults.
  {
    StrongPtr<ShaderConstantTable> table(new ShaderConstantTable());
    ASSERT_EQ(table->Create(StrongPtr<Core::VirtualFile>(Written({}).Get()), m_aStrings), 0);
    EXPECT_FALSE(table->GetConstantByName(StringId("g_vColor")).IsBound());
    EXPECT_EQ(table->GetConstantByName(StringId("g_vColor")).m_uiOffset, 0xFFFF);
    EXPECT_EQ(table->GetGlobalConstantBufferDesc().m_iSlot, -1);
    EXPECT_EQ(table->GetGlobalConstantBufferDesc().m_uiShader, 1);
  }
  // Two entries of one name: the first stays.
  {
    ShaderConstantTableDesc desc;
    desc.aConstants = {Entry("g_vColor", 0, 16), Entry("g_vColor", 0, 64)};
    StrongPtr<ShaderConstantTable> table(new ShaderConstantTable());
    ASSERT_EQ(table->Create(StrongPtr<Core::VirtualFile>(Written(desc).Get()), m_aStrings), 0);
    EXPECT_EQ(table->GetConstantByName(StringId("g_vColor")).m_uiOffset, 16);
  }
  // A shared buffer the render layer lacks: one error, no slot.
  {
    ShaderConstantTableDesc desc;
    desc.aSharedBuffers = {StringId("cbUnknown"), StringId("cbSceneStd")};
    StrongPtr<ShaderConstantTable> table(new ShaderConstantTable());
    LogCapture log;
    ASSERT_EQ(table->Create(StrongPtr<Core::VirtualFile>(Written(desc).Get()), m_aStrings), 0);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("Could not find shared constant buffer cbUnknown."), std::string::npos);
    EXPECT_EQ(table->GetSharedBufferMask(), 0x1u);
  }
  // The writer names a string by its last index and refuses unknown names.
  {
    ShaderConstantTableDesc desc;
    desc.aConstants = {Entry("g_vMissing", 0, 0)};
    StrongPtr<MemoryFile> file = NewFile();
    EXPECT_EQ(ShaderConstantTable::Write(*file, m_aStrings, desc), 0x10000);
  }
}

// Counts are checked against the bytes left before anything is allocated;
// names outside the string table and unnamed buffer records are refused.
TEST_F(ShaderProgramTest, DamagedSectionsAreRefused) {
  struct Case {
    const char* pName;
    std::vector<uint8_t> aBytes;
  };
  auto section = [](std::initializer_list<int32_t> ints) {
    std::vector<uint8_t> bytes;
    for (int32_t value : ints) PushInt(bytes, value);
    return bytes;
  };
  std::vector<uint8_t> badName = section({1, 99, 0, 0, 0, 0});  // entry naming string 99
  std::vector<uint8_t> unnamedBuffer = section({0, 0, 0, 0, 0});
  unnamedBuffer.push_back(1);
  for (int32_t value : {0, 48, 3, 1}) PushInt(unnamedBuffer, value);  // names string 0, ""
  const Case cases[] = {
      {"negative constant count", section({-1})},
      {"constant count past the end", section({0x7FFFFFFF, 0})},
      {"a few entries short", section({2, 3, 0, 0, 0, 0})},
      {"negative shared count", section({0, -5})},
      {"shared count past the end", section({0, 1000})},
      {"shared name outside the table", section({0, 1, 77})},
      {"entry name outside the table", badName},
      {"unnamed global buffer", unnamedBuffer},
      {"negative item count", [&] {
         std::vector<uint8_t> bytes = section({0, 0, 0, 0, 0});
         bytes.push_back(0);
         bytes.push_back(0);
         PushInt(bytes, -2);
         return bytes;
       }()},
      {"truncated", section({0, 0})},
  };
  for (const Case& c : cases) {
    StrongPtr<ShaderConstantTable> table(new ShaderConstantTable());
    LogCapture log;
    EXPECT_NE(table->Create(StrongPtr<Core::VirtualFile>(Bytes(c.aBytes).Get()), m_aStrings), 0) << c.pName;
  }
}

TEST_F(ShaderProgramTest, SetValueWritesWhereTheHandleSaysAndNothingElse) {
  ASSERT_EQ(GraphicsObjectPool::CreateInstance(), 0);
  const int32_t index = GraphicsObjectPool::GetInstance()->AllocateShaderData(32);
  ASSERT_GE(index, 0);
  IShaderProgram program;
  program.SetIsOnStack();
  program.SetName("Sample");
  const float color[4] = {1, 2, 3, 4};
  EXPECT_TRUE(program.SetValue(uint32_t(index), ShaderParamHandle{16}, color, 16));
  ShaderData* data = GraphicsObjectPool::GetInstance()->GetShaderData(uint32_t(index) | GraphicsObjectPool::c_uiPerFrameBit);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::memcmp(data->pCPUData + 16, color, 16), 0);
  EXPECT_TRUE(program.SetValue(uint32_t(index), ShaderParamHandle{0}, true));
  int32_t word = 0;
  std::memcpy(&word, data->pCPUData, 4);
  EXPECT_EQ(word, 1);
  const std::vector<uint8_t> before(data->pCPUData, data->pCPUData + 32);
  LogCapture log;
  EXPECT_FALSE(program.SetValue(uint32_t(index), ShaderParamHandle{}, color, 16));
  EXPECT_FALSE(program.SetValue(uint32_t(index), ShaderParamHandle{20}, color, 16));
  EXPECT_FALSE(program.SetValue(uint32_t(index + 1), ShaderParamHandle{0}, color, 4));
  EXPECT_EQ(log.Errors().size(), 3u);
  EXPECT_EQ(std::vector<uint8_t>(data->pCPUData, data->pCPUData + 32), before);
  uint8_t global[8] = {};
  GlobalCbData block{global, 8};
  EXPECT_TRUE(program.SetValue(block, ShaderParamHandle{4}, false));
  EXPECT_FALSE(program.SetValue(block, ShaderParamHandle{6}, false));
  GraphicsObjectPool::DestroyInstance();
  program.Destroy();
  EXPECT_EQ(program.GetShaderConstantTable(), nullptr);
  EXPECT_STREQ(program.GetName().c_str(), "Sample");
}

TEST_F(ShaderProgramTest, VertexShaderDescriptionsRoundTripAndCheckTheirItemCount) {
  VertexShaderProgram::Desc desc;
  desc.iUsedInputSemantic = 0x49;
  desc.iInputSemanticCount = 3;
  desc.iUsedOutputSemantic = 0xC1;
  desc.iOutputTexcoord0ComponentCount = 2;
  desc.iOutputSemanticCount = 4;
  desc.aItems = {5, 6, 7};
  ShaderConstantTableDesc table;
  table.aConstants = {Entry("g_fGloss", 0, 8)};
  StrongPtr<MemoryFile> file = NewFile();
  ASSERT_EQ(desc.Write(*file, m_aStrings, table), 0);
  file->Seek(0, Core::VirtualFile::FROM_START);
  VertexShaderProgram::Desc read;
  StrongPtr<ShaderConstantTable> readTable(new ShaderConstantTable());
  ASSERT_EQ(read.Read(StrongPtr<Core::VirtualFile>(file.Get()), m_aStrings, readTable.Get()), 0);
  EXPECT_EQ(read.iUsedOutputSemantic, 0xC1);
  EXPECT_EQ(read.iOutputSemanticCount, 4);
  EXPECT_EQ(read.aItems.size(), 3);
  EXPECT_EQ(readTable->GetConstantByName(StringId("g_fGloss")).m_uiOffset, 8);
  VertexShaderProgram program;
  program.SetIsOnStack();
  EXPECT_EQ(program.Create(nullptr, nullptr, nullptr, nullptr, read, nullptr), 0);
  EXPECT_EQ(program.GetUsedInputSemantic(), 0x49u);
  EXPECT_EQ(program.GetOutputTexcoord0ComponentCount(), 2u);

  std::vector<uint8_t> bytes;
  for (int32_t value : {1, 1, 1, 1, 1, 0x10000000}) PushInt(bytes, value);
  LogCapture log;
  EXPECT_EQ(read.Read(StrongPtr<Core::VirtualFile>(Bytes(bytes).Get()), m_aStrings, nullptr), 0x10000);
  EXPECT_EQ(log.Errors().size(), 1u);
}

TEST(ShaderMatrixArray, AllocatesAlignedMatrices) {
  ShaderMatrixArray matrices;
  ASSERT_TRUE(matrices.Allocate(5));
  EXPECT_EQ(matrices.GetCount(), 5u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(matrices.GetMatrices()) % 16, 0u);
  matrices.GetMatrices()[5 * 12 - 1] = 1.0f;
  ASSERT_TRUE(matrices.Allocate(0));
  EXPECT_EQ(matrices.GetMatrices(), nullptr);
}

}  // namespace
}  // namespace Arvenne::Graphics::Test
