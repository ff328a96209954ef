#include "engine/core/intrusive.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/reference.h"
#include "engine/core/thread.h"

using namespace Arvenne::Core;

namespace {

// Counts constructions, destructions and calls of Delete.
struct Counted : Intrusive {
  static inline std::atomic<int> s_iConstructed{0};
  static inline std::atomic<int> s_iDestroyed{0};
  static inline std::atomic<int> s_iDeleted{0};

  explicit Counted(bool threadSafe = false, bool ownedElsewhere = false)
      : m_bOwnedElsewhere(ownedElsewhere) {
    m_bThreadSafe = threadSafe;
    ++s_iConstructed;
  }
  Counted(const Counted& other) : Intrusive(other), m_bOwnedElsewhere(other.m_bOwnedElsewhere) {
    ++s_iConstructed;
  }
  Counted& operator=(const Counted&) = default;
  ~Counted() override { ++s_iDestroyed; }
  uint32_t SizeOf() const override { return sizeof(Counted); }

  static void ResetCounts() { s_iConstructed = s_iDestroyed = s_iDeleted = 0; }

 protected:
  void Delete() override {
    ++s_iDeleted;
    if (!m_bOwnedElsewhere) Intrusive::Delete();
  }

 private:
  bool m_bOwnedElsewhere;
};

class IntrusiveTest : public testing::Test {
 protected:
  void SetUp() override { Counted::ResetCounts(); }
};

int WeakLinkCount(const Intrusive& object) {
  int count = 0;
  for (WeakPtrLink* link = object.GetWeakLinkHead(); link != nullptr; link = link->GetNext()) ++count;
  return count;
}

}  // namespace

TEST_F(IntrusiveTest, CopiesAreFreshUnreferencedObjects) {
  Counted source(true, true);
  source.AddRef();
  source.AddRef();
  WeakPtr<Counted> watcher(&source);

  Counted copy(source);
  EXPECT_EQ(copy.GetNbStrongRefs(), 0);
  EXPECT_EQ(copy.GetWeakLinkHead(), nullptr);
  EXPECT_FALSE(copy.IsThreadSafe());

  Counted target(false, true);
  target.AddRef();
  target = source;
  EXPECT_EQ(target.GetNbStrongRefs(), 1);
  EXPECT_EQ(target.GetWeakLinkHead(), nullptr);
  EXPECT_FALSE(target.IsThreadSafe());
  EXPECT_EQ(source.GetNbStrongRefs(), 2);
  EXPECT_EQ(source.GetWeakLinkHead(), &watcher);
  EXPECT_TRUE(source.IsThreadSafe());
}

TEST_F(IntrusiveTest, ObjectOnTheStackIsNeverDeleted) {
  {
    Counted onStack;
    onStack.SetIsOnStack();
    for (int i = 0; i < 3; ++i) {
      StrongPtr<Counted> a(&onStack);
      StrongPtr<Counted> b = a;
    }
    EXPECT_EQ(onStack.GetNbStrongRefs(), 1);
    EXPECT_EQ(Counted::s_iDeleted, 0);
  }
  EXPECT_EQ(Counted::s_iDestroyed, 1);
}

TEST_F(IntrusiveTest, WeakPointersReadNullAfterTheLastStrongReferenceGoes) {
  WeakPtr<Counted> w1, w2, w3;
  {
    StrongPtr<Counted> strong(new Counted);
    StrongPtr<Counted> second = strong;
    w1 = strong;
    w2 = strong.Get();
    w3 = w1;
    EXPECT_EQ(WeakLinkCount(*strong), 3);
    second = nullptr;
    EXPECT_EQ(w1.Get(), strong.Get());
    EXPECT_EQ(Counted::s_iDestroyed, 0);
  }
  EXPECT_EQ(Counted::s_iDeleted, 1);
  EXPECT_EQ(Counted::s_iDestroyed, 1);
  for (const WeakPtr<Counted>* weak : {&w1, &w2, &w3}) {
    EXPECT_TRUE(weak->IsNull());
    EXPECT_EQ(weak->GetNext(), nullptr);
    EXPECT_EQ(weak->GetPrevious(), nullptr);
  }

  // The emptied pointers link normally to another object.
  StrongPtr<Counted> other(new Counted);
  w1 = other;
  EXPECT_EQ(other->GetWeakLinkHead(), &w1);
  other = nullptr;
  EXPECT_TRUE(w1.IsNull());
}

TEST_F(IntrusiveTest, WeakPointerMovesBetweenObjectsAndLeavesOnDestruction) {
  StrongPtr<Counted> a(new Counted), b(new Counted);
  WeakPtr<Counted> stays(a.Get());
  WeakPtr<Counted> moves(a.Get());
  ASSERT_EQ(a->GetWeakLinkHead(), &moves);

  moves = b.Get();
  EXPECT_EQ(a->GetWeakLinkHead(), &stays);
  EXPECT_EQ(WeakLinkCount(*a), 1);
  EXPECT_EQ(b->GetWeakLinkHead(), &moves);
  EXPECT_EQ(WeakLinkCount(*b), 1);

  {
    WeakPtr<Counted> middle(a.Get());
    WeakPtr<Counted> head(a.Get());
    EXPECT_EQ(WeakLinkCount(*a), 3);
  }
  EXPECT_EQ(a->GetWeakLinkHead(), &stays);
  EXPECT_EQ(stays.GetPrevious(), nullptr);
  EXPECT_EQ(WeakLinkCount(*a), 1);
}

TEST_F(IntrusiveTest, WeakListDropsTheEntriesOfDeadObjects) {
  StrongPtr<Counted> objects[3] = {new Counted, new Counted, new Counted};
  WeakList<Counted> list;
  list.Append(objects[1].Get());
  list.Append(objects[2].Get());
  list.InsertFront(objects[0].Get());
  list.Append(nullptr);
  ASSERT_EQ(list.GetCount(), 3);

  struct Case {
    int dies;
    std::vector<int> remaining;
  };
  for (const Case& c : {Case{1, {0, 2}}, Case{0, {2}}, Case{2, {}}}) {
    objects[c.dies] = nullptr;
    std::vector<Counted*> listed;
    for (Counted* object : list) listed.push_back(object);
    std::vector<Counted*> expected;
    for (int index : c.remaining) expected.push_back(objects[index].Get());
    EXPECT_EQ(listed, expected) << "after object " << c.dies << " died";
    EXPECT_EQ(list.GetCount(), static_cast<int>(c.remaining.size()));
  }
  EXPECT_EQ(Counted::s_iDestroyed, 3);
}

TEST_F(IntrusiveTest, DestroyedWeakListLeavesItsObjectsUnlinked) {
  StrongPtr<Counted> object(new Counted);
  WeakPtr<Counted> weak(object.Get());
  {
    WeakList<Counted> first, second;
    first.Append(object.Get());
    second.Append(object.Get());
    first.Append(object.Get());
    EXPECT_EQ(WeakLinkCount(*object), 4);
  }
  EXPECT_EQ(object->GetWeakLinkHead(), &weak);
  EXPECT_EQ(WeakLinkCount(*object), 1);
}

TEST_F(IntrusiveTest, StrongPointerCopyMoveAndAssignmentKeepExactCounts) {
  Counted* a = new Counted;
  Counted* b = new Counted;
  StrongPtr<Counted> keepB(b);
  {
    StrongPtr<Counted> p(a);
    struct Step {
      const char* what;
      void (*apply)(StrongPtr<Counted>& p, StrongPtr<Counted>& q, Counted* b);
      int countA;
      int countB;
    };
    StrongPtr<Counted> q;
    const Step steps[] = {
        {"copy construct", [](auto& p, auto& q, Counted*) { q = StrongPtr<Counted>(p); }, 2, 1},
        {"self assign", [](auto& p, auto&, Counted*) { p = p.Get(); }, 2, 1},
        {"self copy assign", [](auto& p, auto&, Counted*) { auto& alias = p; p = alias; }, 2, 1},
        {"self move assign", [](auto& p, auto&, Counted*) { auto& alias = p; p = std::move(alias); }, 2, 1},
        {"move construct", [](auto&, auto& q, Counted*) { StrongPtr<Counted> r(std::move(q)); q = r; }, 2, 1},
        {"reassign to b", [](auto&, auto& q, Counted* b) { q = b; }, 1, 2},
        {"move assign", [](auto& p, auto& q, Counted*) { q = std::move(p); }, 1, 1},
        {"move back", [](auto& p, auto& q, Counted*) { p = std::move(q); }, 1, 1},
    };
    for (const Step& step : steps) {
      step.apply(p, q, b);
      EXPECT_EQ(a->GetNbStrongRefs(), step.countA) << step.what;
      EXPECT_EQ(b->GetNbStrongRefs(), step.countB) << step.what;
      EXPECT_EQ(Counted::s_iDestroyed, 0) << step.what;
    }
    EXPECT_EQ(p.Get(), a);
    EXPECT_TRUE(q.IsNull());
  }
  EXPECT_EQ(Counted::s_iDeleted, 1);
  EXPECT_EQ(Counted::s_iDestroyed, 1);
  EXPECT_EQ(b->GetNbStrongRefs(), 1);
}

// Threads share flagged objects through StrongPtr copies; every count must
// come back exactly, and each object must die once, on its last release.
TEST_F(IntrusiveTest, SharedObjectsCountExactlyAcrossThreads) {
  constexpr int c_iObjects = 8;
  constexpr int c_iThreads = 4;
  constexpr int c_iRounds = 20000;
  struct Shared {
    StrongPtr<Counted> objects[c_iObjects];
  } shared;
  for (auto& object : shared.objects) object = new Counted(true);

  auto hammer = [](void* data) {
    auto* s = static_cast<Shared*>(data);
    StrongPtr<Counted> held[c_iObjects];
    for (int round = 0; round < c_iRounds; ++round) {
      const int index = round % c_iObjects;
      StrongPtr<Counted> copy = s->objects[index];
      held[index] = copy;
      if (round % 3 == 0) held[(index + 1) % c_iObjects] = nullptr;
      // Objects of this thread alone use plain counting.
      StrongPtr<Counted> local(new Counted(false));
      StrongPtr<Counted> again = local;
    }
  };
  std::vector<std::unique_ptr<Thread>> threads;
  for (int t = 0; t < c_iThreads; ++t) threads.push_back(std::make_unique<Thread>(0, hammer, &shared));
  for (auto& thread : threads) thread->Join();

  for (const auto& object : shared.objects) EXPECT_EQ(object->GetNbStrongRefs(), 1);
  const int locals = c_iThreads * c_iRounds;
  EXPECT_EQ(Counted::s_iDestroyed, locals);

  // The last holders release on different threads at once.
  std::vector<StrongPtr<Counted>> lastHolders[c_iThreads];
  for (auto& holders : lastHolders)
    for (auto& object : shared.objects) holders.push_back(object);
  for (auto& object : shared.objects) object = nullptr;
  std::vector<std::unique_ptr<Thread>> releasers;
  for (auto& holders : lastHolders)
    releasers.push_back(std::make_unique<Thread>(0, [](void* h) {
      static_cast<std::vector<StrongPtr<Counted>>*>(h)->clear();
    }, &holders));
  for (auto& releaser : releasers) releaser->Join();
  EXPECT_EQ(Counted::s_iDestroyed, locals + c_iObjects);
  EXPECT_EQ(Counted::s_iDeleted, locals + c_iObjects);
}

TEST(TypeInfo, RecordsNameTheirClassAndParent) {
  const TYPE_INFO* intrusive = TypeInfoTraits<Intrusive>::GetTypeInfo();
  const TYPE_INFO* reference = TypeInfoTraits<Reference>::GetTypeInfo();
  EXPECT_STREQ(intrusive->GetTypeName().c_str(), "Arvenne::Core::Intrusive");
  EXPECT_TRUE(intrusive->IsRoot());
  EXPECT_STREQ(reference->GetLiteTypeName().c_str(), "Reference");
  EXPECT_EQ(reference->GetParent(), intrusive);
  EXPECT_TRUE(reference->IsKindOf(intrusive));
  EXPECT_FALSE(intrusive->IsKindOf(reference));
  // FNV-1 of the full name, seed 0.
  const TYPE_INFO named("a:b", nullptr);
  EXPECT_EQ(named.GetTypeId(), ((((0u * 16777619u) ^ 'a') * 16777619u ^ ':') * 16777619u) ^ 'b');
  EXPECT_STREQ(named.GetLiteTypeName().c_str(), "b");

  Reference object;
  const Intrusive& base = object;
  EXPECT_EQ(base.GetTypeInfo(), reference);
  EXPECT_EQ(object.Copy(nullptr, nullptr), 0);
}
