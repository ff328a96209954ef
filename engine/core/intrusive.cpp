#include "engine/core/intrusive.h"

namespace Arvenne::Core {

void WeakPtrLink::Unlink(Intrusive* target) {
  if (target != nullptr && target->m_pWeakLinkHead == this) target->m_pWeakLinkHead = m_pNext;
  if (m_pPrevious != nullptr) m_pPrevious->m_pNext = m_pNext;
  if (m_pNext != nullptr) m_pNext->m_pPrevious = m_pPrevious;
  m_pNext = nullptr;
  m_pPrevious = nullptr;
}

Intrusive::~Intrusive() { ClearWeakRefs(); }

void Intrusive::AddWeakLink(WeakPtrLink* link) {
  link->m_pNext = m_pWeakLinkHead;
  if (m_pWeakLinkHead != nullptr) m_pWeakLinkHead->m_pPrevious = link;
  m_pWeakLinkHead = link;
}

void Intrusive::ClearWeakRefs() {
  // Reset may free the link (a WeakList node), so its successor is read first.
  for (WeakPtrLink* link = m_pWeakLinkHead; link != nullptr;) {
    WeakPtrLink* next = link->m_pNext;
    link->Reset();
    link = next;
  }
  m_pWeakLinkHead = nullptr;
}

const TYPE_INFO* Intrusive::GetTypeInfo() const { return TypeInfoTraits<Intrusive>::GetTypeInfo(); }

template <>
const TYPE_INFO* TypeInfoTraits<Intrusive>::GetTypeInfo() {
  static const TYPE_INFO s_oTypeInfo("Arvenne::Core::Intrusive", nullptr);
  return &s_oTypeInfo;
}

}  // namespace Arvenne::Core
