// Arbitrary text through line cutting, custom expressions, shaping and
// reordering. Reordering only permutes and mirrors, so without shaping the
// result must hold as many characters as the input, line ends included.
#include <cstdint>
#include <cstdlib>

#include "engine/core/bidi.h"
#include "engine/core/unicode.h"

namespace U = Arvenne::Core::Unicode;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Arvenne::UString text;
  // Two bytes a character keeps the fuzzer in the plane the table covers.
  for (size_t i = 0; i + 1 < size; i += 2) text.push_back(data[i] | (uint32_t(data[i + 1]) << 8));

  const U::BidiCustomExpression hud[] = {{"%%", "%%", 0}, {"[[", "]]", 1}, {"{", "", 2}};
  Arvenne::Array<U::BidiLine> lines;
  if (!U::BidiTransform(&lines, text, true, true, hud, 3)) std::abort();

  Arvenne::UString reordered = text;
  U::BidiTransformString(&reordered, false, true);
  if (reordered.size() != text.size()) std::abort();

  Arvenne::UString shaped = text;
  U::BidiTransformString(&shaped, true, true);
  if (shaped.size() > text.size()) std::abort();
  return 0;
}
