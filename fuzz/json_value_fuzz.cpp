// Feeds arbitrary text to the editable JSON reader. Beyond not crashing or
// reading outside the input, a document that reads must write text that
// reads again, and that second document must write the same text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/json/json_value.h"
#include "engine/memory/memory.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

std::string Write(const JsonStthm::JsonValue& v, bool compact) {
  char* text = v.WriteString(compact);
  std::string s = text;
  QV_FREE(text);
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  JsonStthm::JsonValue value;
  const int result = value.ReadString(text.c_str());
  Check(result >= 0);
  if (result != 0) return 0;

  for (bool compact : {true, false}) {
    const std::string first = Write(value, compact);
    JsonStthm::JsonValue again;
    Check(again.ReadString(first.c_str()) == 0);
    Check(Write(again, compact) == first);
  }
  // Members with one name compare through the first of them only, so a
  // document with repeated names need not equal its copy: compare text.
  const JsonStthm::JsonValue copy(value);
  Check(Write(copy, true) == Write(value, true));
  return 0;
}
