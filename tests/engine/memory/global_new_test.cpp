// Every form of the process-wide new and delete goes through the engine's
// allocation path. Shown through what only that path does: a refused request
// writes the profiler dump, and the shared empty block is ignored on release
// (the platform heap would abort on it).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "engine/memory/memory.h"
#include "engine/memory/profiler.h"
#include "tests/support/log_capture.h"

using namespace Arvenne::Memory;

namespace {

constexpr std::size_t c_uiHuge = SIZE_MAX / 2;
const std::align_val_t c_xAlign{64};
const Arvenne::TaggedNewTag c_xTag{OT_CoreLib, __FILE__, __LINE__};

}  // namespace

TEST(GlobalNew, EveryFormReportsRefusalThroughTheEngineAllocator) {
  struct Case { const char* form; std::function<void*()> call; bool throws; };
  const std::vector<Case> cases = {
      {"new", [] { return ::operator new(c_uiHuge); }, true},
      {"new[]", [] { return ::operator new[](c_uiHuge); }, true},
      {"new aligned", [] { return ::operator new(c_uiHuge, c_xAlign); }, true},
      {"new[] aligned", [] { return ::operator new[](c_uiHuge, c_xAlign); }, true},
      {"new nothrow", [] { return ::operator new(c_uiHuge, std::nothrow); }, false},
      {"new[] nothrow", [] { return ::operator new[](c_uiHuge, std::nothrow); }, false},
      {"new aligned nothrow", [] { return ::operator new(c_uiHuge, c_xAlign, std::nothrow); }, false},
      {"new[] aligned nothrow", [] { return ::operator new[](c_uiHuge, c_xAlign, std::nothrow); }, false},
      {"tagged new", [] { return ::operator new(c_uiHuge, c_xTag); }, true},
      {"tagged new[]", [] { return ::operator new[](c_uiHuge, c_xTag); }, true},
      {"array new", [] { return Arvenne::AllocNewArray(8, c_uiHuge / 8, OT_CoreLib, nullptr, -1); }, false},
  };
  for (const Case& c : cases) {
    LogCapture capture;
    if (c.throws) {
      EXPECT_THROW(c.call(), std::bad_alloc) << c.form;
    } else {
      EXPECT_EQ(c.call(), nullptr) << c.form;
    }
    EXPECT_EQ(CountOccurrences(capture.Take(), "RT-Ram-Profiler LOG (DUMP After memory allocation failed!)\n"), 1)
        << c.form;
  }
}

// The point of the next test: the engine's shared empty block is "freed"
// through every form, again and again, which must do nothing.
#pragma GCC diagnostic ignored "-Wfree-nonheap-object"
#pragma GCC diagnostic ignored "-Wuse-after-free"

// Releasing the shared empty block again and again is the point here.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif
TEST(GlobalDelete, EveryFormReleasesThroughTheEngineAllocator) {
  // Read afresh at each call: the compiler must not take the shared block
  // for one the first delete released.
  void* volatile empty = const_cast<void*>(GetEmptyBlock());
  const std::align_val_t a{16};
  ::operator delete(empty);
  ::operator delete[](empty);
#if __cpp_sized_deallocation
  ::operator delete(empty, std::size_t{16});
  ::operator delete[](empty, std::size_t{16});
  ::operator delete(empty, std::size_t{16}, a);
  ::operator delete[](empty, std::size_t{16}, a);
#endif
  ::operator delete(empty, a);
  ::operator delete[](empty, a);
  ::operator delete(empty, std::nothrow);
  ::operator delete[](empty, std::nothrow);
  ::operator delete(empty, a, std::nothrow);
  ::operator delete[](empty, a, std::nothrow);
  ::operator delete(empty, c_xTag);
  ::operator delete[](empty, c_xTag);
  SUCCEED();  // reaching here is the result: free() of a static block aborts
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
