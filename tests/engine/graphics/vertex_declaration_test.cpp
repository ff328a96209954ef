// Vertex declarations (the fixed set, custom sharing, stream placement, the
// element limits) and the buffer bases' lock and format rules.
#include <gtest/gtest.h>

#include <vector>

#include "tests/engine/graphics/device_fixture.h"
#include "tests/support/log_capture.h"

namespace Arvenne::Graphics::Test {
namespace {

VertexElement El(uint8_t stream, uint32_t offset, int32_t type, int32_t semantic, uint8_t index = 0) {
  VertexElement element{};
  element.m_uiOffset = offset;
  element.m_eType = type;
  element.m_eSemantic = semantic;
  element.m_uiSemanticIndex = index;
  element.m_uiStream = stream;
  return element;
}

class VertexDeclarationTest : public DeviceFixture {};

// Every fixed declaration: UV count, stream sizes (streams 0 to 5), vertex
// size, semantic mask, element and stream counts.
TEST_F(VertexDeclarationTest, TheFixedSetMatchesItsTable) {
  struct Row {
    uint32_t uiUvs;
    uint32_t aStreams[6];
    uint32_t uiVertexSize;
    uint32_t uiMask;
    uint32_t uiElements;
  };
  const Row rows[34] = {
      {0, {12}, 12, 0x1, 1},
      {0, {24}, 24, 0x9, 2},
      {0, {16}, 16, 0x10001, 2},
      {1, {24}, 24, 0x10041, 3},
      {1, {20}, 20, 0x41, 2},
      {1, {16}, 16, 0x41, 2},
      {1, {12}, 12, 0x41, 2},
      {1, {32}, 32, 0x49, 3},
      {1, {28}, 28, 0x49, 3},
      {1, {36}, 36, 0x10049, 4},
      {0, {92}, 92, 0xFC9, 8},
      {0, {12, 0, 8, 4}, 24, 0x19, 3},
      {0, {12, 0, 8, 4, 0, 4}, 28, 0x10019, 4},
      {0, {12, 0, 8, 4, 8}, 32, 0x1F, 5},
      {0, {12, 0, 8, 4, 8, 4}, 36, 0x1001F, 6},
      {1, {12, 4, 8, 4}, 28, 0x59, 4},
      {1, {12, 4, 8, 4, 0, 4}, 32, 0x10059, 5},
      {1, {12, 4, 8, 4, 8}, 36, 0x5F, 6},
      {1, {12, 4, 8, 4, 8, 4}, 40, 0x1005F, 7},
      {2, {12, 8, 8, 4}, 32, 0x59, 4},
      {2, {12, 8, 8, 4, 0, 4}, 36, 0x10059, 5},
      {2, {12, 8, 8, 4, 8}, 40, 0x5F, 6},
      {2, {12, 8, 8, 4, 8, 4}, 44, 0x1005F, 7},
      {3, {12, 12, 8, 4}, 36, 0xD9, 5},
      {3, {12, 12, 8, 4, 0, 4}, 40, 0x100D9, 6},
      {3, {12, 12, 8, 4, 8}, 44, 0xDF, 7},
      {3, {12, 12, 8, 4, 8, 4}, 48, 0x100DF, 8},
      {1, {28, 4, 12}, 44, 0xD9, 5},
      {1, {28, 4, 12, 8}, 52, 0x1D9, 6},
      {2, {28, 8, 12, 8}, 56, 0x1D9, 6},
      {1, {28, 4, 12, 8, 8}, 60, 0x3D9, 7},
      {1, {16}, 16, 0x1, 1},
      {0, {8, 4, 4, 16}, 32, 0x1C9, 5},
      {1, {20}, 20, 0x10041, 3},
  };
  ASSERT_EQ(MakeDevice(), 0);
  for (int type = 0; type < 34; ++type) {
    const Row& row = rows[type];
    const VertexDeclaration* declaration = Device()->GetVertexDeclaration(type);
    ASSERT_NE(declaration, nullptr) << type;
    EXPECT_EQ(declaration->GetType(), type);
    EXPECT_EQ(declaration->GetNbUvs(), row.uiUvs) << type;
    uint32_t streams = 0;
    for (uint32_t s = 0; s < 6; ++s) {
      EXPECT_EQ(declaration->GetVertexSize(s), row.aStreams[s]) << type << " stream " << s;
      if (row.aStreams[s] != 0) ++streams;
    }
    EXPECT_EQ(declaration->GetVertexSize(), row.uiVertexSize) << type;
    EXPECT_EQ(declaration->GetUsedSemantic(), row.uiMask) << type;
    EXPECT_EQ(declaration->GetElementCount(), row.uiElements) << type;
    EXPECT_EQ(declaration->GetStreamCount(), streams) << type;
  }
  EXPECT_EQ(Device()->GetVertexDeclaration(11)->GetStreamCount(), 3u);
  EXPECT_TRUE(Device()->GetVertexDeclaration(14)->HasSkinning());
  EXPECT_TRUE(Device()->GetVertexDeclaration(14)->HasColor());
  EXPECT_TRUE(Device()->GetVertexDeclaration(1)->HasNormal());
  EXPECT_EQ(VertexPositionColorUv::GetVertexDeclaration(Device()), Device()->GetVertexDeclaration(3));
  EXPECT_EQ(VertexPositionUvColorNormal::GetType(), 9);
  // The element order is the table's.
  const VertexDeclaration* mesh = Device()->GetVertexDeclaration(13);
  EXPECT_EQ(mesh->GetElement(1)->m_eSemantic, E_VS_BLENDWEIGHT);
  EXPECT_EQ(mesh->GetElement(2)->m_uiOffset, 4u);
  EXPECT_EQ(mesh->GetElement(5), nullptr);
}

TEST_F(VertexDeclarationTest, TheFixedSetIsBuiltInItsOrderAndStopsAtTheFirstFailure) {
  ASSERT_EQ(MakeDevice(), 0);
  std::vector<int32_t> expected = {0, 2, 3, 4, 5, 6, 9, 7, 8, 1, 10};
  for (int32_t type = 11; type < 34; ++type) expected.push_back(type);
  EXPECT_EQ(RecordingVertexDeclaration::s_aOrder, expected);
  EXPECT_NE(dynamic_cast<RecordingVertexDeclaration*>(Device()->GetVertexDeclaration(0)), nullptr);
  Device()->Destroy();
  DestroyVideoDevice();

  RecordingVertexDeclaration::s_aOrder.clear();
  RecordingVertexDeclaration::s_iFailType = 1;
  EXPECT_EQ(MakeDevice(), 0x10000);
  EXPECT_EQ(RecordingVertexDeclaration::s_aOrder.back(), 1);
  EXPECT_NE(Device()->GetVertexDeclaration(8), nullptr);
  EXPECT_EQ(Device()->GetVertexDeclaration(1), nullptr);
  EXPECT_EQ(Device()->GetVertexDeclaration(10), nullptr);
}

TEST_F(VertexDeclarationTest, AnElementOfStreamSixFailsTheDeclaration) {
  const VertexElement elements[] = {El(0, 0, E_VET_FLOAT3, E_VS_POSITION), El(6, 0, E_VET_FLOAT2, E_VS_TEXCOORD),
                                    VertexElement::End()};
  VertexDeclaration declaration;
  declaration.SetIsOnStack();
  LogCapture log;
  EXPECT_EQ(declaration.Create(elements, 40, 1), 0x10000);
  EXPECT_EQ(declaration.GetElementCount(), 1u);
  EXPECT_EQ(log.Errors().size(), 1u);

  ASSERT_EQ(MakeDevice(), 0);
  EXPECT_EQ(Device()->CreateCustomVertexDeclaration(elements, 1), nullptr);
  EXPECT_EQ(Device()->GetCustomVertexDeclarationCount(), 0);
}

TEST_F(VertexDeclarationTest, MoreThanSixteenElementsFailWithoutWritingPastTheLast) {
  std::vector<VertexElement> elements;
  for (uint8_t i = 0; i < 17; ++i) elements.push_back(El(0, 4u * i, E_VET_FLOAT1, E_VS_TEXCOORD, i));
  elements.push_back(VertexElement::End());
  struct Guarded {
    VertexDeclaration declaration;
    uint32_t uiAfter = 0xA5A5A5A5;
  } guarded;
  guarded.declaration.SetIsOnStack();
  EXPECT_EQ(guarded.declaration.Create(elements.data(), 41, 0), 0x10000);
  EXPECT_EQ(guarded.declaration.GetElementCount(), 16u);
  EXPECT_EQ(guarded.declaration.GetElement(15)->m_uiSemanticIndex, 15);
  EXPECT_EQ(guarded.uiAfter, 0xA5A5A5A5u);
}

TEST_F(VertexDeclarationTest, CustomDeclarationsAreSharedAndNumberedFrom34) {
  ASSERT_EQ(MakeDevice(), 0);
  const VertexElement elements[] = {El(0, 0, E_VET_FLOAT3, E_VS_POSITION), El(0, 12, E_VET_FLOAT2, E_VS_TEXCOORD),
                                    El(0, 20, E_VET_FLOAT2, E_VS_TEXCOORD, 1), VertexElement::End()};
  VertexDeclaration* first = Device()->CreateCustomVertexDeclaration(elements, 2);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetType(), 34);
  EXPECT_EQ(Device()->CreateCustomVertexDeclaration(elements, 2), first);
  VertexDeclaration* second = Device()->CreateCustomVertexDeclaration(elements, 1);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->GetType(), 35);
  EXPECT_EQ(Device()->GetVertexDeclaration(34), first);
  EXPECT_EQ(Device()->GetVertexDeclaration(35), second);
  EXPECT_EQ(Device()->GetVertexDeclaration(36), nullptr);
  EXPECT_EQ(Device()->GetVertexDeclaration(-1), nullptr);
  EXPECT_TRUE(first->IsEqual(first));
  EXPECT_FALSE(first->IsEqual(second));
}

TEST_F(VertexDeclarationTest, StreamsAreCountedByUseAndPlacedOnSixteenBytes) {
  const VertexElement gap[] = {El(0, 0, E_VET_FLOAT3, E_VS_POSITION), El(3, 0, E_VET_COLOR, E_VS_COLOR),
                               El(3, 4, 12, E_VS_TEXCOORD), VertexElement::End()};
  VertexDeclaration declaration;
  declaration.SetIsOnStack();
  ASSERT_EQ(declaration.Create(gap, 40, 0), 0);
  EXPECT_EQ(declaration.GetStreamCount(), 2u);
  EXPECT_EQ(declaration.GetVertexSize(1), 0u);
  EXPECT_EQ(declaration.GetVertexSize(3), 4u);  // the unsupported type adds nothing
  for (int32_t type : {11, 12, 13, 14, 17, 40}) EXPECT_EQ(VertexDeclaration::GetElementSizeinBytes(type), 0u) << type;

  ASSERT_EQ(MakeDevice(), 0);
  uint32_t offsets[6] = {99, 99, 99, 99, 99, 99};
  uint32_t sizes[6] = {99, 99, 99, 99, 99, 99};
  EXPECT_EQ(Device()->GetVertexDeclaration(11)->ComputeStreamOffsets(10, offsets, sizes), 248u);
  EXPECT_EQ(offsets[0], 0u);
  EXPECT_EQ(offsets[2], 128u);
  EXPECT_EQ(offsets[3], 208u);
  EXPECT_EQ(offsets[1], 99u);  // empty streams are not written
  EXPECT_EQ(sizes[0], 120u);
  EXPECT_EQ(sizes[2], 80u);
  EXPECT_EQ(sizes[3], 40u);
  // Declaration 10 carries TEXCOORD0 to 5 whatever UV count it is given.
  EXPECT_EQ(Device()->GetVertexDeclaration(10)->GetUsedSemantic() & 0xFC0u, 0xFC0u);
  EXPECT_EQ(Device()->GetVertexDeclaration(10)->GetNbUvs(), 0u);
}

class CountingVertexBuffer : public VertexBuffer {
 public:
  int m_iDriverLocks = 0;
  int m_iDriverUnlocks = 0;
  bool m_bMapFails = false;
  uint8_t m_aData[16] = {};

 protected:
  void* DriverLock(LockFlag) override {
    ++m_iDriverLocks;
    return m_bMapFails ? nullptr : m_aData;
  }
  void DriverUnlock() override { ++m_iDriverUnlocks; }
  void DriverRelease() override {}
};

TEST(VertexBuffer, LocksFollowTheRules) {
  struct Case {
    const char* pName;
    bool bDynamic;
    LockFlag eFlag;
    bool bMapFails;
    bool bLocks;
    int iDriverLocks;
  };
  for (const Case& c : {Case{"static write", false, E_LOCK_WRITE, false, true, 1},
                        Case{"static read", false, E_LOCK_READ, false, true, 1},
                        Case{"dynamic write", true, E_LOCK_WRITE, false, true, 1},
                        Case{"dynamic read", true, E_LOCK_READ, false, false, 0},
                        Case{"map fails", false, E_LOCK_WRITE, true, false, 1}}) {
    CountingVertexBuffer buffer;
    buffer.SetIsOnStack();
    VertexBuffer::Desc desc;
    desc.m_uiByteSize = 16;
    desc.m_bDynamic = c.bDynamic;
    ASSERT_EQ(buffer.Create(desc), 0);
    buffer.m_bMapFails = c.bMapFails;
    EXPECT_EQ(buffer.Lock(c.eFlag) != nullptr, c.bLocks) << c.pName;
    EXPECT_EQ(buffer.m_iDriverLocks, c.iDriverLocks) << c.pName;
    EXPECT_EQ(buffer.IsLocked(), c.bLocks) << c.pName;
    if (!c.bLocks) continue;
    EXPECT_EQ(buffer.Lock(E_LOCK_WRITE), nullptr) << c.pName;  // no nested lock
    EXPECT_EQ(buffer.m_iDriverLocks, 1) << c.pName;
    buffer.Unlock();
    EXPECT_FALSE(buffer.IsLocked());
    EXPECT_EQ(buffer.GetLockCount(), 0u);
    buffer.Unlock();  // an unlock too many changes nothing
    EXPECT_EQ(buffer.m_iDriverUnlocks, 1) << c.pName;
    EXPECT_NE(buffer.Lock(E_LOCK_WRITE), nullptr) << c.pName;
  }
}

class PlainIndexBuffer : public IndexBuffer {
 public:
  void* Lock(LockFlag) override { return nullptr; }
  void Unlock() override {}
  void Release() override {}
};

TEST(IndexBuffer, FormatsGiveTheirElementSizes) {
  struct Case {
    int32_t iFormat;
    uint32_t uiElementSize;
    IndexBuffer::EFormat eFormat;
    size_t uiWarnings;
  };
  for (const Case& c : {Case{0, 2, IndexBuffer::E_FORMAT_16, 0}, Case{1, 4, IndexBuffer::E_FORMAT_32, 1},
                        Case{7, 0, IndexBuffer::E_FORMAT_16, 1}}) {
    PlainIndexBuffer buffer;
    buffer.SetIsOnStack();
    LogCapture log;
    EXPECT_EQ(buffer.Create(300, true, IndexBuffer::EFormat(c.iFormat)), 0);
    EXPECT_EQ(buffer.GetElementSize(), c.uiElementSize) << c.iFormat;
    EXPECT_EQ(buffer.GetFormat(), c.eFormat) << c.iFormat;
    EXPECT_EQ(buffer.GetNbIndex(), 300u);
    EXPECT_TRUE(buffer.IsDynamic());
    const std::string text = log.Take();
    EXPECT_EQ(text.find("IndexBuffer Format is not 16bits") != std::string::npos, c.uiWarnings == 1) << c.iFormat;
  }
}

}  // namespace
}  // namespace Arvenne::Graphics::Test
