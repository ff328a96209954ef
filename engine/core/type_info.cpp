#include "engine/core/type_info.h"

#include <cstring>

namespace {

// 32-bit FNV-1 with seed 0: multiply, then xor each byte.
uint32_t HashTypeName(const char* text) {
  uint32_t hash = 0;
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c != 0; ++c) {
    hash *= 16777619u;
    hash ^= *c;
  }
  return hash;
}

}  // namespace

TYPE_INFO::TYPE_INFO(const char* name, const TYPE_INFO* parent)
    : m_sTypeName(name != nullptr ? name : ""),
      m_sLiteTypeName(m_sTypeName),
      m_uiTypeId(HashTypeName(m_sTypeName)),
      m_pParent(parent) {
  if (const char* colon = std::strrchr(m_sTypeName, ':')) m_sLiteTypeName = colon + 1;
}

bool TYPE_INFO::IsKindOf(const TYPE_INFO* other) const {
  for (const TYPE_INFO* record = this; record != nullptr; record = record->m_pParent)
    if (record->IsA(other)) return true;
  return false;
}
