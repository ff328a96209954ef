#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <thread>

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

// Counts constructions and destructions of array elements; the constructor
// throws on the construction numbered s_iThrowAt.
struct Counted {
  static inline int s_iMade = 0;
  static inline int s_iDestroyed = 0;
  static inline int s_iThrowAt = -1;
  uint16_t value = 0x5A5A;
  Counted() {
    if (s_iMade == s_iThrowAt) throw 1;
    ++s_iMade;
  }
  ~Counted() { ++s_iDestroyed; }
};

TEST(AllocNewArray, HeaderHoldsCountAndMagicBeforeElements) {
  auto* elements = static_cast<unsigned char*>(Arvenne::AllocNewArray(2, 10, OT_CoreLib, __FILE__, __LINE__));
  ASSERT_NE(elements, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(elements) % 16, 0u);
  std::memset(elements, 0xEE, 20);  // every element byte is usable
  uint32_t count = 0;
  void* block = Arvenne::GetNewArrayInfo(&count, elements);
  EXPECT_EQ(count, 10u);
  EXPECT_EQ(static_cast<unsigned char*>(block), elements - 16);
  uint64_t word;
  std::memcpy(&word, block, sizeof word);
  EXPECT_EQ(word, 0xABCDEFED0000000Aull);
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_EQ(malloc_usable_size(block), 36u);
#else
  EXPECT_GE(malloc_usable_size(block), 36u);
#endif
  EXPECT_EQ(Arvenne::GetNewArrayInfo(nullptr, elements), block);
  FreeAlignedInfo(block, true);
}

TEST(AllocNewArray, RefusesCountsTheHeaderOrTheSizeCannotHold) {
  struct Case { uint64_t elementSize, count; };
  const Case cases[] = {{1, 0x100000000ull}, {0x100000000ull, 0x100000000ull >> 1},
                        {UINT64_MAX, 2}, {1, UINT64_MAX - 8}, {SIZE_MAX / 4, 2}};
  for (const Case& c : cases)
    EXPECT_EQ(Arvenne::AllocNewArray(c.elementSize, c.count, OT_CoreLib, nullptr, -1), nullptr)
        << c.elementSize << " x " << c.count;
}

TEST(NewArray, ConstructsAndDestroysEveryElement) {
  Counted* a = QV_NEW_ARRAY(Counted, 7, OT_CoreLib);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(Counted::s_iMade, 7);
  EXPECT_EQ(a[6].value, 0x5A5A);
  QV_DELETE_ARRAY(a);
  EXPECT_EQ(Counted::s_iDestroyed, 7);
  Counted* none = QV_NEW_ARRAY(Counted, 0, OT_CoreLib);
  ASSERT_NE(none, nullptr);
  QV_DELETE_ARRAY(none);
  QV_DELETE_ARRAY(static_cast<Counted*>(nullptr));
  EXPECT_EQ(Counted::s_iMade, 7);
  EXPECT_EQ(Counted::s_iDestroyed, 7);
}

TEST(NewArray, ThrowingConstructorUndoesTheElementsMade) {
  Counted::s_iThrowAt = 3;
  EXPECT_THROW(QV_NEW_ARRAY(Counted, 5, OT_CoreLib), int);
  EXPECT_EQ(Counted::s_iMade, 3);
  EXPECT_EQ(Counted::s_iDestroyed, 3);  // and the block is freed: the leak check would say
}

TEST(RawMemory, ClearCopyFillMove) {
  char buffer[16];
  Fill(buffer, 'x', sizeof buffer);
  EXPECT_EQ(std::string(buffer, 16), std::string(16, 'x'));
  Clear(buffer + 4, 4);
  EXPECT_EQ(std::string(buffer, 16), std::string("xxxx\0\0\0\0xxxxxxxx", 16));
  Copy(buffer, "abcdef", 6);
  EXPECT_EQ(std::string(buffer, 8), std::string("abcdef\0\0", 8));
  Move(buffer + 2, buffer, 6);  // overlapping, forwards
  EXPECT_EQ(std::string(buffer, 8), "ababcdef");
  Move(buffer, buffer + 3, 5);  // overlapping, backwards
  EXPECT_EQ(std::string(buffer, 8), "bcdefdef");
  // Zero lengths are valid with null pointers.
  Clear(nullptr, 0);
  Fill(nullptr, 1, 0);
  Copy(nullptr, nullptr, 0);
  Move(nullptr, nullptr, 0);
}

static int s_iGlobal;

TEST(IsPtrOnStack, OnlyTheCallingThreadsStack) {
  int local = 0;
  auto* heap = new int(0);
  EXPECT_TRUE(IsPtrOnStack(&local));
  EXPECT_FALSE(IsPtrOnStack(heap));
  EXPECT_FALSE(IsPtrOnStack(&s_iGlobal));
  EXPECT_FALSE(IsPtrOnStack(nullptr));
  bool threadSeesOwn = false, threadSeesMain = true;
  std::thread([&] {
    int own = 0;
    threadSeesOwn = IsPtrOnStack(&own);
    threadSeesMain = IsPtrOnStack(&local);
  }).join();
  EXPECT_TRUE(threadSeesOwn);
  EXPECT_FALSE(threadSeesMain);
  delete heap;
}

TEST(LeakTracker, LogsToStderrOnlyWhenEnabled) {
  EXPECT_TRUE(LeakTrackerIsLogEnabled());
  testing::internal::CaptureStderr();
  LeakTrackerLogError("leak: 32 bytes\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "leak: 32 bytes\n");
  LeakTrackerEnableLog(false);
  EXPECT_FALSE(LeakTrackerIsLogEnabled());
  testing::internal::CaptureStderr();
  LeakTrackerLogError("leak: 32 bytes\n");
  LeakTrackerLogError(nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  LeakTrackerEnableLog(true);
}
