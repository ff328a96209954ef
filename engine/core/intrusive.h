// Intrusive reference counting. A shared engine object carries its own count
// of strong references and the head of the list of weak references to it:
// StrongPtr keeps it alive, WeakPtr observes it and reads null once it is gone,
// WeakList holds weak references whose entries vanish when their objects die.
//
// Counting is interlocked only for objects whose class marks them as shared
// between threads (m_bThreadSafe, set by the derived constructor and never
// changed); every other object pays a plain increment. Weak links take no
// lock: they are changed only on the thread that owns the object.
#pragma once

#include <cstdint>
#include <utility>

#include "engine/core/type_info.h"
#include "engine/memory/memory.h"

namespace Arvenne::Core {

class Intrusive;

// The base of every weak reference: one node of its target's weak-link list.
class WeakPtrLink {
 public:
  virtual ~WeakPtrLink() = default;
  // Detaches the link from its target.
  virtual void Reset() = 0;

  WeakPtrLink* GetNext() const { return m_pNext; }
  WeakPtrLink* GetPrevious() const { return m_pPrevious; }

 protected:
  WeakPtrLink() = default;
  // Takes this link out of `target`'s list.
  void Unlink(Intrusive* target);

 private:
  friend class Intrusive;
  WeakPtrLink* m_pNext = nullptr;
  WeakPtrLink* m_pPrevious = nullptr;
};

class Intrusive {
 public:
  Intrusive() = default;
  // A copy is a new, unreferenced object: nothing of the source's counting is
  // taken over, not even the thread-safe flag, so a shared class sets the flag
  // in its copy constructor too.
  Intrusive(const Intrusive&) {}
  Intrusive& operator=(const Intrusive&) { return *this; }
  // Every weak reference to the object reads null afterwards.
  virtual ~Intrusive();

  // Inline: walks and smart pointers take and drop references on every step.
  void AddRef() {
    if (m_bThreadSafe)
      __atomic_add_fetch(&m_iStrongRefs, 1, __ATOMIC_SEQ_CST);
    else
      ++m_iStrongRefs;
  }
  // For an object living on the stack or inside another object: the extra
  // reference is never released, so Release never deletes it.
  void SetIsOnStack() { AddRef(); }
  void Release() {
    const int32_t remaining =
        m_bThreadSafe ? __atomic_sub_fetch(&m_iStrongRefs, 1, __ATOMIC_SEQ_CST) : --m_iStrongRefs;
    if (remaining == 0) Delete();
  }
  int GetNbStrongRefs() const {
    return m_bThreadSafe ? __atomic_load_n(&m_iStrongRefs, __ATOMIC_RELAXED) : m_iStrongRefs;
  }

  // Puts the link at the head of the weak-link list; its previous must be null.
  void AddWeakLink(WeakPtrLink* link);
  void ClearWeakRefs();
  WeakPtrLink* GetWeakLinkHead() const { return m_pWeakLinkHead; }
  bool IsThreadSafe() const { return m_bThreadSafe; }

  virtual const TYPE_INFO* GetTypeInfo() const;
  virtual uint32_t SizeOf() const { return sizeof(Intrusive); }
  static int RegisterSubTypes(bool) { return 0; }

 protected:
  // Called when the last strong reference goes; owners that manage the
  // object's lifetime themselves override it.
  virtual void Delete() { delete this; }

  bool m_bThreadSafe = false;

 private:
  friend class WeakPtrLink;
  WeakPtrLink* m_pWeakLinkHead = nullptr;
  int32_t m_iStrongRefs = 0;
};

template <>
const TYPE_INFO* TypeInfoTraits<Intrusive>::GetTypeInfo();

// Free so that StrongPtr carries no null test of its own.
inline void StrongPtr_AddRef(Intrusive* object) {
  if (object != nullptr) object->AddRef();
}
inline void StrongPtr_Release(Intrusive* object) {
  if (object != nullptr) object->Release();
}

template <class T>
class StrongPtr {
 public:
  StrongPtr() = default;
  StrongPtr(T* object) : m_pObject(object) { StrongPtr_AddRef(m_pObject); }
  StrongPtr(const StrongPtr& other) : StrongPtr(other.m_pObject) {}
  StrongPtr(StrongPtr&& other) noexcept : m_pObject(std::exchange(other.m_pObject, nullptr)) {}
  template <class U>
  StrongPtr(const StrongPtr<U>& other) : StrongPtr(other.Get()) {}
  ~StrongPtr() { StrongPtr_Release(m_pObject); }

  // The new object gains its reference before the old one loses its own, so
  // assigning the object already held is safe.
  StrongPtr& operator=(T* object) {
    StrongPtr_AddRef(object);
    T* old = std::exchange(m_pObject, object);
    StrongPtr_Release(old);
    return *this;
  }
  StrongPtr& operator=(const StrongPtr& other) { return *this = other.m_pObject; }
  StrongPtr& operator=(StrongPtr&& other) noexcept {
    if (this != &other) {
      T* old = std::exchange(m_pObject, std::exchange(other.m_pObject, nullptr));
      StrongPtr_Release(old);
    }
    return *this;
  }

  T* Get() const { return m_pObject; }
  T* operator->() const { return m_pObject; }
  T& operator*() const { return *m_pObject; }
  explicit operator bool() const { return m_pObject != nullptr; }
  bool IsNull() const { return m_pObject == nullptr; }
  friend bool operator==(const StrongPtr& a, const StrongPtr& b) { return a.m_pObject == b.m_pObject; }

 private:
  T* m_pObject = nullptr;
};

template <class T>
class WeakPtr : public WeakPtrLink {
 public:
  WeakPtr() = default;
  WeakPtr(T* object) { *this = object; }
  WeakPtr(const StrongPtr<T>& object) { *this = object.Get(); }
  WeakPtr(const WeakPtr& other) : WeakPtrLink() { *this = other.m_pTarget; }
  ~WeakPtr() override { Reset(); }

  WeakPtr& operator=(T* object) {
    if (m_pTarget == object) return *this;
    if (m_pTarget != nullptr) Reset();
    m_pTarget = object;
    if (m_pTarget != nullptr) m_pTarget->AddWeakLink(this);
    return *this;
  }
  WeakPtr& operator=(const WeakPtr& other) { return *this = other.m_pTarget; }
  WeakPtr& operator=(const StrongPtr<T>& other) { return *this = other.Get(); }

  void Reset() override {
    if (m_pTarget == nullptr) return;
    Unlink(m_pTarget);
    m_pTarget = nullptr;
  }

  T* Get() const { return m_pTarget; }
  T* operator->() const { return m_pTarget; }
  T& operator*() const { return *m_pTarget; }
  explicit operator bool() const { return m_pTarget != nullptr; }
  bool IsNull() const { return m_pTarget == nullptr; }

 private:
  T* m_pTarget = nullptr;
};

// A list of weak references; the node of an object leaves every list holding
// it when the object dies. Not safe to change while iterating over it.
template <class T>
class WeakList {
 private:
  struct Node;

  class Element : public WeakPtrLink {
   public:
    Element(WeakList* owner, Node* node, T* target) : m_pOwner(owner), m_pNode(node), m_pTarget(target) {
      m_pTarget->AddWeakLink(this);
    }
    ~Element() override {
      if (m_pTarget != nullptr) Unlink(m_pTarget);
    }
    // The object died: take the node out of the list and free it.
    void Reset() override {
      Unlink(m_pTarget);
      m_pTarget = nullptr;
      m_pOwner->RemoveNode(m_pNode);
    }
    T* GetTarget() const { return m_pTarget; }

   private:
    WeakList* m_pOwner;
    Node* m_pNode;
    T* m_pTarget;
  };

  struct Node {
    Node(WeakList* owner, T* target) : oElement(owner, this, target) {}
    Element oElement;
    Node* pNext = nullptr;
    Node* pPrevious = nullptr;
  };

 public:
  class Iterator {
   public:
    explicit Iterator(Node* node) : m_pNode(node) {}
    T* operator*() const { return m_pNode->oElement.GetTarget(); }
    Iterator& operator++() {
      m_pNode = m_pNode->pNext;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return m_pNode != other.m_pNode; }

   private:
    Node* m_pNode;
  };

  WeakList() = default;
  WeakList(const WeakList&) = delete;
  WeakList& operator=(const WeakList&) = delete;
  virtual ~WeakList() { Clear(); }

  // Null objects are not listed.
  virtual void Append(T* object) {
    if (object == nullptr) return;
    Node* node = QV_NEW(Memory::OT_CoreLib) Node(this, object);
    node->pPrevious = m_pLast;
    if (m_pLast != nullptr) m_pLast->pNext = node; else m_pFirst = node;
    m_pLast = node;
    ++m_iCount;
  }
  virtual void InsertFront(T* object) {
    if (object == nullptr) return;
    Node* node = QV_NEW(Memory::OT_CoreLib) Node(this, object);
    node->pNext = m_pFirst;
    if (m_pFirst != nullptr) m_pFirst->pPrevious = node; else m_pLast = node;
    m_pFirst = node;
    ++m_iCount;
  }
  void Clear() {
    while (m_pFirst != nullptr) RemoveNode(m_pFirst);
  }

  int GetCount() const { return m_iCount; }
  bool IsEmpty() const { return m_iCount == 0; }
  Iterator begin() const { return Iterator(m_pFirst); }
  Iterator end() const { return Iterator(nullptr); }

 private:
  void RemoveNode(Node* node) {
    if (node->pPrevious != nullptr) node->pPrevious->pNext = node->pNext; else m_pFirst = node->pNext;
    if (node->pNext != nullptr) node->pNext->pPrevious = node->pPrevious; else m_pLast = node->pPrevious;
    --m_iCount;
    delete node;
  }

  int32_t m_iCount = 0;
  Node* m_pFirst = nullptr;
  Node* m_pLast = nullptr;
};

}  // namespace Arvenne::Core
