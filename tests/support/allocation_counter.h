// Counts the heap blocks a thread takes while a counter lives, for the tests
// that show a path allocates nothing. Sanitizer builds only: the hooks come
// from the sanitizer's allocator; elsewhere IsAvailable() is false.
#pragma once

#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's allocation hooks (g++ ships no header for them).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onAllocate)(const volatile void*, size_t),
                                                          void (*onFree)(const volatile void*));
#define ARVENNE_TEST_COUNTS_ALLOCATIONS 1
#endif

namespace Arvenne::Test {

class AllocationCounter {
 public:
  static bool IsAvailable() {
#ifdef ARVENNE_TEST_COUNTS_ALLOCATIONS
    return true;
#else
    return false;
#endif
  }

  AllocationCounter() {
#ifdef ARVENNE_TEST_COUNTS_ALLOCATIONS
    static const bool s_bInstalled = __sanitizer_install_malloc_and_free_hooks(&OnAllocate, &OnFree) != 0;
    (void)s_bInstalled;
#endif
    Count().store(0);
    Active() = true;
  }
  ~AllocationCounter() { Active() = false; }
  AllocationCounter(const AllocationCounter&) = delete;
  AllocationCounter& operator=(const AllocationCounter&) = delete;

  int Get() const { return Count().load(); }

 private:
  static std::atomic<int>& Count() {
    static std::atomic<int> s_iCount{0};
    return s_iCount;
  }
  static bool& Active() {
    static thread_local bool s_bActive = false;
    return s_bActive;
  }
  static void OnAllocate(const volatile void*, size_t) {
    if (Active()) Count().fetch_add(1);
  }
  static void OnFree(const volatile void*) {}
};

}  // namespace Arvenne::Test
