// Arvenne::list - a doubly linked list whose nodes come from the engine heap.
//
// The list object doubles as the sentinel node: its first two fields are laid
// out like a node's links (first node, last node), the first node's previous
// link and the last node's next link point back at it, and an empty list
// points at itself. No end-of-list branch is needed anywhere, and insertion
// before any position, the end included, is the same four pointer writes.
// Each element costs one node allocation under the object-creation tag.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>

#include "engine/memory/memory.h"

namespace Arvenne {

// The two links every node starts with; the list object holds one as its head.
struct ListLinks {
  ListLinks* m_pNext;
  ListLinks* m_pPrev;
};

template <typename T>
struct ListNode : ListLinks {
  template <typename... Args>
  explicit ListNode(Args&&... args) : ListLinks{nullptr, nullptr}, m_Value(std::forward<Args>(args)...) {}

  T m_Value;
};

// Bidirectional iterator over list nodes; ListNodeIterator<const T> reads only.
template <typename T>
class ListNodeIterator {
  using Element = std::remove_const_t<T>;
  using Links = std::conditional_t<std::is_const_v<T>, const ListLinks, ListLinks>;
  using Node = std::conditional_t<std::is_const_v<T>, const ListNode<Element>, ListNode<Element>>;

 public:
  using iterator_category = std::bidirectional_iterator_tag;
  using value_type = Element;
  using difference_type = std::ptrdiff_t;
  using pointer = T*;
  using reference = T&;

  ListNodeIterator() noexcept = default;
  explicit ListNodeIterator(Links* links) noexcept : m_pLinks(links) {}
  // Mutable to read-only.
  template <typename U>
    requires(std::is_const_v<T> && std::is_same_v<const U, T>)
  ListNodeIterator(const ListNodeIterator<U>& other) noexcept : m_pLinks(other.GetLinks()) {}

  T& operator*() const noexcept { return static_cast<Node*>(m_pLinks)->m_Value; }
  T* operator->() const noexcept { return &static_cast<Node*>(m_pLinks)->m_Value; }

  ListNodeIterator& operator++() noexcept {
    m_pLinks = m_pLinks->m_pNext;
    return *this;
  }
  ListNodeIterator operator++(int) noexcept {
    ListNodeIterator old = *this;
    m_pLinks = m_pLinks->m_pNext;
    return old;
  }
  ListNodeIterator& operator--() noexcept {
    m_pLinks = m_pLinks->m_pPrev;
    return *this;
  }
  ListNodeIterator operator--(int) noexcept {
    ListNodeIterator old = *this;
    m_pLinks = m_pLinks->m_pPrev;
    return old;
  }

  friend bool operator==(const ListNodeIterator& a, const ListNodeIterator& b) noexcept {
    return a.m_pLinks == b.m_pLinks;
  }

  Links* GetLinks() const noexcept { return m_pLinks; }

 private:
  Links* m_pLinks = nullptr;
};

template <typename T>
class list {
  using Node = ListNode<T>;

 public:
  using value_type = T;
  using size_type = int;
  using reference = T&;
  using const_reference = const T&;
  using iterator = ListNodeIterator<T>;
  using const_iterator = ListNodeIterator<const T>;

  // Nodes are objects made by the engine (tag bit 31) of the "Malloc" type.
  static constexpr uint32_t c_uiNodeTag = Memory::c_uiTagObjectBit | Memory::OT_Malloc;

  list() noexcept { Reset(); }

  list(std::initializer_list<T> values) : list() {
    for (const T& value : values) push_back(value);
  }

  list(const list& other) : list() {
    for (const T& value : other) push_back(value);
  }

  list(list&& other) noexcept { TakeFrom(other); }

  ~list() { clear(); }

  list& operator=(const list& other) {
    if (this != &other) {
      clear();
      for (const T& value : other) push_back(value);
    }
    return *this;
  }

  list& operator=(list&& other) noexcept {
    if (this != &other) {
      clear();
      TakeFrom(other);
    }
    return *this;
  }

  iterator begin() noexcept { return iterator(m_Head.m_pNext); }
  iterator end() noexcept { return iterator(&m_Head); }
  const_iterator begin() const noexcept { return const_iterator(m_Head.m_pNext); }
  const_iterator end() const noexcept { return const_iterator(&m_Head); }
  const_iterator cbegin() const noexcept { return begin(); }
  const_iterator cend() const noexcept { return end(); }

  int size() const noexcept { return m_iCount; }
  bool empty() const noexcept { return m_iCount == 0; }

  T& front() { return *begin(); }
  const T& front() const { return *begin(); }
  T& back() { return static_cast<Node*>(m_Head.m_pPrev)->m_Value; }
  const T& back() const { return static_cast<const Node*>(m_Head.m_pPrev)->m_Value; }

  // Links a new element between position and its predecessor.
  template <typename... Args>
  iterator emplace(const_iterator position, Args&&... args) {
    Node* node = MakeNode(std::forward<Args>(args)...);
    ListLinks* next = const_cast<ListLinks*>(position.GetLinks());
    ListLinks* prev = next->m_pPrev;
    node->m_pNext = next;
    node->m_pPrev = prev;
    prev->m_pNext = node;
    next->m_pPrev = node;
    ++m_iCount;
    return iterator(node);
  }

  iterator insert(const_iterator position, const T& value) { return emplace(position, value); }
  iterator insert(const_iterator position, T&& value) { return emplace(position, std::move(value)); }

  template <typename... Args>
  T& emplace_back(Args&&... args) {
    return *emplace(end(), std::forward<Args>(args)...);
  }
  template <typename... Args>
  T& emplace_front(Args&&... args) {
    return *emplace(begin(), std::forward<Args>(args)...);
  }

  void push_back(const T& value) { emplace(end(), value); }
  void push_back(T&& value) { emplace(end(), std::move(value)); }
  void push_front(const T& value) { emplace(begin(), value); }
  void push_front(T&& value) { emplace(begin(), std::move(value)); }

  // Unlinks and frees the node at position; returns the one after it.
  iterator erase(const_iterator position) noexcept {
    ListLinks* links = const_cast<ListLinks*>(position.GetLinks());
    ListLinks* next = links->m_pNext;
    links->m_pPrev->m_pNext = next;
    next->m_pPrev = links->m_pPrev;
    --m_iCount;
    DestroyNode(static_cast<Node*>(links));
    return iterator(next);
  }

  iterator erase(const_iterator first, const_iterator last) noexcept {
    while (first != last) first = erase(first);
    return iterator(const_cast<ListLinks*>(last.GetLinks()));
  }

  void pop_front() noexcept { erase(begin()); }
  void pop_back() noexcept { erase(const_iterator(m_Head.m_pPrev)); }

  // Removes every element equal to value; returns how many went.
  int remove(const T& value) {
    // value may be an element of this list: compare against a copy.
    const T copy(value);
    int removed = 0;
    for (iterator it = begin(); it != end();) {
      if (*it == copy) {
        it = erase(it);
        ++removed;
      } else {
        ++it;
      }
    }
    return removed;
  }

  iterator find(const T& value) {
    for (iterator it = begin(); it != end(); ++it)
      if (*it == value) return it;
    return end();
  }

  void clear() noexcept {
    ListLinks* links = m_Head.m_pNext;
    while (links != &m_Head) {
      ListLinks* next = links->m_pNext;
      DestroyNode(static_cast<Node*>(links));
      links = next;
    }
    Reset();
  }

  void swap(list& other) noexcept {
    list moved(std::move(other));
    other.TakeFrom(*this);
    TakeFrom(moved);
  }
  friend void swap(list& a, list& b) noexcept { a.swap(b); }

 private:
  void Reset() noexcept {
    m_Head.m_pNext = m_Head.m_pPrev = &m_Head;
    m_iCount = 0;
  }

  // Adopts other's nodes (this holds none); other is left empty.
  void TakeFrom(list& other) noexcept {
    if (other.m_iCount == 0) {
      Reset();
      return;
    }
    m_Head = other.m_Head;
    m_iCount = other.m_iCount;
    m_Head.m_pNext->m_pPrev = &m_Head;
    m_Head.m_pPrev->m_pNext = &m_Head;
    other.Reset();
  }

  template <typename... Args>
  static Node* MakeNode(Args&&... args) {
    constexpr int alignment = alignof(Node) > 16 ? static_cast<int>(alignof(Node)) : 16;
    void* block = Memory::AllocAlignedInfo(sizeof(Node), alignment, c_uiNodeTag, __FILE__, __LINE__);
    if (block == nullptr) throw std::bad_alloc();
    try {
      return ::new (block) Node(std::forward<Args>(args)...);
    } catch (...) {
      Memory::FreeAlignedInfo(block);
      throw;
    }
  }

  static void DestroyNode(Node* node) noexcept {
    node->~Node();
    Memory::FreeAlignedInfo(node);
  }

  ListLinks m_Head;  // m_pNext: first node, m_pPrev: last node
  int32_t m_iCount;
};

}  // namespace Arvenne
