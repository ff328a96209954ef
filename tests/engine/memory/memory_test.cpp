#include <gtest/gtest.h>

#include <cstdint>
#include <new>

#include "engine/memory/memory.h"

using namespace Arvenne::Memory;

TEST(AllocAlignedInfo, ZeroSizeReturnsSharedBlockAndFreeIgnoresIt) {
  void* a = AllocAlignedInfo(0, 16, OT_New, __FILE__, __LINE__);
  void* b = AllocAlignedInfo(0, 64, OT_Array, __FILE__, __LINE__);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, GetEmptyBlock());
  FreeAlignedInfo(a);
  FreeAlignedInfo(a);
  EXPECT_EQ(AllocAlignedInfo(0, 16, OT_New, nullptr, -1), a);
}

TEST(AllocAlignedInfo, AlignmentIsRaisedTo16AndMustBePowerOfTwo) {
  struct Case { int alignment; bool valid; uintptr_t expectAlign; };
  const Case cases[] = {{0, true, 16}, {1, true, 16}, {8, true, 16}, {16, true, 16},
                        {64, true, 64}, {4096, true, 4096}, {24, false, 0}, {-8, true, 16}};
  for (const Case& c : cases) {
    void* p = AllocAlignedInfo(40, c.alignment, OT_Malloc, __FILE__, __LINE__);
    if (!c.valid) {
      EXPECT_EQ(p, nullptr) << c.alignment;
      continue;
    }
    ASSERT_NE(p, nullptr) << c.alignment;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.expectAlign, 0u) << c.alignment;
    FreeAlignedInfo(p);
  }
}

TEST(ReAllocAlignedInfo, KeepsContentsAndHandlesNullAndZero) {
  auto* p = static_cast<unsigned char*>(ReAllocAlignedInfo(nullptr, 8, 16, OT_Malloc, nullptr, 0));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(i + 1);
  p = static_cast<unsigned char*>(ReAllocAlignedInfo(p, 1000, 128, OT_Malloc, nullptr, 0));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 128, 0u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(p[i], i + 1);
  EXPECT_EQ(ReAllocAlignedInfo(p, 0, 16, OT_Malloc, nullptr, 0), nullptr);
  // Resizing the shared empty block never writes to it.
  void* e = AllocAlignedInfo(0, 16, OT_Malloc, nullptr, 0);
  void* q = ReAllocAlignedInfo(e, 32, 16, OT_Malloc, nullptr, 0);
  ASSERT_NE(q, nullptr);
  EXPECT_NE(q, e);
  FreeAlignedInfo(q);
}

TEST(GlobalNew, ZeroSizeGivesDistinctBlocksAndFailureThrows) {
  char* a = new char[0];
  char* b = new char[0];
  EXPECT_NE(a, b);
  delete[] a;
  delete[] b;
  void* c = ::operator new(0);
  void* d = ::operator new(0);
  EXPECT_NE(c, d);
  ::operator delete(c);
  ::operator delete(d);
  EXPECT_THROW((void)::operator new(SIZE_MAX / 2), std::bad_alloc);
  EXPECT_EQ(::operator new(SIZE_MAX / 2, std::nothrow), nullptr);
}

TEST(GlobalNew, OverAlignedTypesAreHonoured) {
  struct alignas(256) Big { char c[10]; };
  Big* p = new Big;
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 256, 0u);
  delete p;
}

TEST(TaggedNew, ConstructsObjectsReleasedByDelete) {
  struct Obj { int v; explicit Obj(int x) : v(x) {} };
  Obj* o = QV_NEW(OT_CoreLib) Obj(7);
  EXPECT_EQ(o->v, 7);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(o) % 16, 0u);
  delete o;
}
