#include "engine/core/bitfield.h"

#include <cstdio>

#include "engine/core/string_enumeration.h"
#include "engine/core/string_reader.h"

namespace Arvenne::Core {

const TYPE_INFO* Bitfield::GetTypeInfo() const { return TypeInfoTraits<Bitfield>::GetTypeInfo(); }

template <>
const TYPE_INFO* TypeInfoTraits<Bitfield>::GetTypeInfo() {
  static const TYPE_INFO s_oTypeInfo("Arvenne::Core::Bitfield", nullptr);
  return &s_oTypeInfo;
}

list<const StringEnumerator*> Bitfield::GetAvailableFlags() const {
  list<const StringEnumerator*> flags;
  if (m_pAvailableFlags == nullptr) return flags;
  const StringEnumerator* entries = m_pAvailableFlags->GetFirstElement();
  const uint32_t count = entries ? m_pAvailableFlags->GetElementCount() : 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (entries[i].m_uiData != 0) flags.push_back(&entries[i]);
  }
  return flags;
}

String Bitfield::GetBinaryString() const {
  if (m_uiFlags == 0) return String("0");
  String text;
  char number[16];
  for (uint32_t bits = m_uiFlags; bits != 0; bits &= bits - 1) {
    std::snprintf(number, sizeof number, text.empty() ? "%d" : " %d", __builtin_ctz(bits) + 1);
    text += number;
  }
  return text;
}

bool Bitfield::Serialize(const Bitfield& value, String& out) {
  char number[16];
  std::snprintf(number, sizeof number, "%u", value.m_uiFlags);
  out = number;
  return true;
}

bool Bitfield::Deserialize(Bitfield& value, const String& text) {
  const char* cursor = text.c_str();
  unsigned int flags = 0;
  if (!StringReader::ReadUInt32(flags, &cursor)) return false;
  value.m_uiFlags = flags;
  return true;
}

}  // namespace Arvenne::Core
