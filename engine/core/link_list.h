// Arvenne::Core::LinkList - an intrusive doubly linked list with a head node.
//
// The element embeds its LinkNode, which points back at its owner, so linking
// and unlinking never allocate and an element can unlink itself from
// whichever list holds it without knowing the list. The list's head is a node
// without owner; an empty list's head, like an unlinked node, points at
// itself, so no operation needs an end-of-list branch.
#pragma once

namespace Arvenne::Core {

template <class T>
class LinkNode {
 public:
  explicit LinkNode(T* owner = nullptr) : m_pOwner(owner) {}
  ~LinkNode() { Unlink(); }
  LinkNode(const LinkNode&) = delete;
  LinkNode& operator=(const LinkNode&) = delete;

  bool IsLinked() const { return m_pNext != this; }
  T* GetOwner() const { return m_pOwner; }
  void SetOwner(T* owner) { m_pOwner = owner; }
  LinkNode* GetNext() const { return m_pNext; }
  LinkNode* GetPrev() const { return m_pPrev; }

  // Takes the node out of its list (nothing when it is in none).
  void Unlink() {
    m_pPrev->m_pNext = m_pNext;
    m_pNext->m_pPrev = m_pPrev;
    m_pNext = m_pPrev = this;
  }
  // Unlinks the node, then links it right after / before `position`.
  void InsertAfter(LinkNode* position) {
    Unlink();
    m_pPrev = position;
    m_pNext = position->m_pNext;
    position->m_pNext->m_pPrev = this;
    position->m_pNext = this;
  }
  void InsertBefore(LinkNode* position) { InsertAfter(position->m_pPrev); }

 private:
  LinkNode* m_pNext = this;
  LinkNode* m_pPrev = this;
  T* m_pOwner;
};

template <class T>
class LinkList {
 public:
  LinkList() = default;
  // Unlinks whatever is still in the list.
  ~LinkList() { Clear(); }
  LinkList(const LinkList&) = delete;
  LinkList& operator=(const LinkList&) = delete;

  bool IsEmpty() const { return !m_oHead.IsLinked(); }
  // The first and last nodes; the head itself (End) when the list is empty.
  LinkNode<T>* Begin() const { return m_oHead.GetNext(); }
  LinkNode<T>* Last() const { return m_oHead.GetPrev(); }
  const LinkNode<T>* End() const { return &m_oHead; }
  // The owner of the first node, null when empty.
  T* GetFirst() const { return IsEmpty() ? nullptr : Begin()->GetOwner(); }

  void PushFront(LinkNode<T>& node) { node.InsertAfter(&m_oHead); }
  void PushBack(LinkNode<T>& node) { node.InsertBefore(&m_oHead); }
  bool Contains(const LinkNode<T>& node) const {
    for (const LinkNode<T>* n = Begin(); n != End(); n = n->GetNext())
      if (n == &node) return true;
    return false;
  }
  int GetCount() const {
    int count = 0;
    for (const LinkNode<T>* n = Begin(); n != End(); n = n->GetNext()) ++count;
    return count;
  }
  // Unlinks every node, so none keeps pointing into the emptied list.
  void Clear() {
    while (!IsEmpty()) Begin()->Unlink();
  }

 private:
  mutable LinkNode<T> m_oHead{nullptr};
};

}  // namespace Arvenne::Core
