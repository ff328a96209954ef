// Random splines and every query on them (see spline_fuzz.h): each call must
// end, and bounded points must never give NaN.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/core/log.h"
#include "fuzz/spline_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Arvenne::UserLogCallback = nullptr;  // malformed splines warn by the thousand
  Arvenne::QvErrorSilent(true);        // and out-of-range indices are reported
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (const char* broken = SplineFuzz::Run(data, size)) {
    std::fprintf(stderr, "spline rule broken: %s\n", broken);
    std::abort();
  }
  return 0;
}
