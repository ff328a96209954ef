// Actor names: a base, an optional "_" and trailing decimal digits. Tools and
// code that add actors (copies, new prefab instances) ask for the next name
// that no other actor bears with the same base.
#include <cstdint>

#include "engine/core/string_functions.h"
#include "engine/core/string_reader.h"
#include "engine/gameservices/object_factory.h"

namespace Arvenne::GameServices {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool StartsWith(const String& name, const String& base) {
  if (name.size() < base.size()) return false;
  for (uint64_t i = 0; i < base.size(); ++i)
    if (name[i] != base[i]) return false;
  return true;
}

}  // namespace

bool ObjectFactory::ExtractNameIndex(int* outIndex, int* outBaseLength, bool* outSeparator, const String& name) {
  const int length = static_cast<int>(name.size());
  int last = length - 1;
  while (last >= 0 && IsDigit(name[last])) --last;
  // Without a non-digit character the name is all number and has no base.
  const bool hasNonDigit = last >= 0;
  const bool hasNumber = !hasNonDigit || last < length - 1;
  const bool separator = hasNonDigit && name[last] == '_';
  if (outBaseLength != nullptr) *outBaseLength = !hasNonDigit ? 0 : (separator ? last : last + 1);
  if (outSeparator != nullptr) *outSeparator = separator;
  if (outIndex != nullptr) {
    uint64_t value = 0;
    const char* cursor = name.c_str() + last + 1;
    if (*cursor != '\0') Core::StringReader::ReadUInt64(value, &cursor);
    *outIndex = static_cast<int>(static_cast<uint32_t>(value));
  }
  return hasNumber;
}

bool ObjectFactory::ExtractBaseName(bool* outSeparator, String* outBase, const String& name) {
  int baseLength = 0;
  const bool hasNumber = ExtractNameIndex(nullptr, &baseLength, outSeparator, name);
  if (outBase != nullptr) *outBase = String(name.c_str(), static_cast<uint64_t>(baseLength));
  return hasNumber;
}

bool ObjectFactory::CompareName(int* outIndex, int* outBaseLength, bool* outSeparator, const String& name,
                                const String& base) {
  if (name == base) return true;
  int baseLength = 0;
  if (!ExtractNameIndex(outIndex, &baseLength, outSeparator, name)) return false;
  if (outBaseLength != nullptr) *outBaseLength = baseLength;
  return static_cast<uint64_t>(baseLength) == base.size() && StartsWith(name, base);
}

String ObjectFactory::GenerateUniqueName(const String& name, const Array<Actor*>& actors, bool forceSeparator) {
  bool taken = false;
  for (const Actor* actor : actors) taken |= actor != nullptr && actor->GetName() == name;
  if (!taken) return name;

  bool useSeparator = false;
  String base;
  ExtractBaseName(&useSeparator, &base, name);
  int n = 1;
  // The smallest n no actor uses with this base; each time one is found
  // taken the scan starts over, since a smaller-indexed actor may come later
  // in the list than a larger one.
  for (bool restart = true; restart;) {
    restart = false;
    for (const Actor* actor : actors) {
      if (actor == nullptr) continue;
      const String& other = actor->GetName();
      if (other == base) continue;
      int index = 0;
      int baseLength = 0;
      bool separator = false;
      if (!ExtractNameIndex(&index, &baseLength, &separator, other)) continue;
      if (static_cast<uint64_t>(baseLength) != base.size() || !StartsWith(other, base) || index != n) continue;
      useSeparator |= separator;
      ++n;
      restart = true;
      break;
    }
  }
  return Sprintf("%s%s%d", base.c_str(), useSeparator || forceSeparator ? "_" : "", n);
}

}  // namespace Arvenne::GameServices
