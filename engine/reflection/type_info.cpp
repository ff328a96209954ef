// The type record's construction, naming and list keeping. It sits with the
// reflection layer because a record owns its class's member map.
#include "engine/core/type_info.h"

#include <cstring>
#include <mutex>

#include "engine/core/hash.h"
#include "engine/core/string.h"
#include "engine/reflection/member_registry.h"

TYPE_INFO* TYPE_INFO::s_pFirstTypeInfo = nullptr;
TYPE_INFO* TYPE_INFO::s_pLastTypeInfo = nullptr;

namespace {

// Records of different classes may be built for the first time on different
// threads at once (each record's own construction is already serialised by
// its function-local static); the list links are guarded by this lock.
std::mutex& ListLock() {
  static std::mutex s_xLock;
  return s_xLock;
}

}  // namespace

TYPE_INFO::TYPE_INFO() : m_LiteTypeName(Arvenne::StringId::s_empty) {
  std::lock_guard<std::mutex> lock(ListLock());
  m_pPrevious = s_pLastTypeInfo;
  AppendToGlobalList();
}

TYPE_INFO::TYPE_INFO(const char* name, const TYPE_INFO* parent, const TYPE_INFO* parameter,
                     unsigned pointerDepth)
    : m_pParent(parent), m_pParameter(parameter), m_uiPointerDepth(pointerDepth) {
  if (name == nullptr) name = "";
  if (parameter == nullptr) {
    m_TypeName.Reset(name);
    const char* colon = std::strrchr(name, ':');
    m_LiteTypeName = colon != nullptr ? Arvenne::StringId(colon + 1) : m_TypeName;
  } else {
    // Composed without a fixed buffer, so long parameter names cannot
    // overflow it.
    Arvenne::String full(name);
    full += "< ";
    full += parameter->GetTypeName().c_str();
    for (unsigned i = 0; i < pointerDepth; ++i) full += '*';
    full += " >";
    m_TypeName.Reset(full.c_str());
    m_LiteTypeName = m_TypeName;
  }
  m_uiTypeId = Arvenne::Core::FNVHash(m_TypeName.c_str() ? m_TypeName.c_str() : "", 0);
  std::lock_guard<std::mutex> lock(ListLock());
  m_pPrevious = s_pLastTypeInfo;
  AppendToGlobalList();
}

TYPE_INFO::~TYPE_INFO() {
  {
    std::lock_guard<std::mutex> lock(ListLock());
    if (m_pPrevious != nullptr) m_pPrevious->m_pNext = m_pNext; else if (s_pFirstTypeInfo == this) s_pFirstTypeInfo = m_pNext;
    if (m_pNext != nullptr) m_pNext->m_pPrevious = m_pPrevious; else if (s_pLastTypeInfo == this) s_pLastTypeInfo = m_pPrevious;
    m_pPrevious = m_pNext = nullptr;
  }
  delete m_pMemberMap;
  m_pMemberMap = nullptr;
}

void TYPE_INFO::AppendToGlobalList() {
  m_pNext = nullptr;
  if (s_pFirstTypeInfo == nullptr) s_pFirstTypeInfo = this;
  if (m_pPrevious != nullptr) m_pPrevious->m_pNext = this;
  s_pLastTypeInfo = this;
}

void TYPE_INFO::SetMemberMap(Arvenne::Core::MemberMap* map) const {
  if (m_pMemberMap == map) return;
  delete m_pMemberMap;
  m_pMemberMap = map;
}

bool TYPE_INFO::IsKindOf(const Arvenne::StringId& name) const {
  for (const TYPE_INFO* record = this; record != nullptr; record = record->m_pParent)
    if (record->m_TypeName == name) return true;
  return false;
}

bool TYPE_INFO::IsKindOf(unsigned typeId) const {
  for (const TYPE_INFO* record = this; record != nullptr; record = record->m_pParent)
    if (record->m_uiTypeId == typeId) return true;
  return false;
}
