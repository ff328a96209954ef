// Tests exercise allocation failure on purpose: let the sanitizer's allocator
// return null like the platform heap instead of aborting the process.
extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1:detect_leaks=1";
}
