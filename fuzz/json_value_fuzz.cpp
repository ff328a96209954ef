// Feeds arbitrary text to the editable JSON reader, under its strict and its
// lenient rules. Beyond not crashing or reading outside the input, a document
// that reads must write text that reads again (under the lenient rules, which
// take the NaN and infinity literals the writer uses), and that second
// document must write the same text; whatever the strict rules accept the
// lenient ones accept too.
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
  using JsonStthm::JsonValue;
  const std::string text(reinterpret_cast<const char*>(data), size);
  JsonValue value;
  int64_t offset = 0;
  const int result = value.ReadString(text.data(), text.size(), JsonValue::E_READ_STRICT, &offset);
  Check(result >= 0);
  Check(result == 0 ? offset == -1 : offset >= 0 && offset <= int64_t(size));
  JsonValue lenient;
  const int lenientResult = lenient.ReadString(text.c_str(), JsonValue::E_READ_LENIENT);
  if (result == 0) Check(lenientResult == 0);
  if (result != 0) return 0;

  for (bool compact : {true, false}) {
    const std::string first = Write(value, compact);
    JsonValue again;
    Check(again.ReadString(first.c_str(), JsonValue::E_READ_LENIENT) == 0);
    Check(Write(again, compact) == first);
  }
  // Members with one name compare through the first of them only, so a
  // document with repeated names need not equal its copy: compare text.
  const JsonStthm::JsonValue copy(value);
  Check(Write(copy, true) == Write(value, true));
  return 0;
}
