#include "engine/reflection/class_registry.h"

#include <gtest/gtest.h>

#include "engine/reflection/clonage.h"
#include "engine/reflection/type_info_traits.h"

using namespace Arvenne;
using namespace Arvenne::Core;

namespace {

class Vehicle : public Reference {
 public:
  const TYPE_INFO* GetTypeInfo() const override;
};
class Car : public Vehicle {
 public:
  const TYPE_INFO* GetTypeInfo() const override;
};
class RallyCar : public Car {
 public:
  const TYPE_INFO* GetTypeInfo() const override;
};

// A graph node: copies clone its children through the copy's Clonage.
class Node : public Reference {
 public:
  const TYPE_INFO* GetTypeInfo() const override;
  int Copy(Reference* source, Clonage* clonage) override {
    if (const int result = Reference::Copy(source, clonage)) return result;
    Node* from = static_cast<Node*>(source);
    m_iValue = from->m_iValue;
    m_xLeft = static_cast<Node*>(clonage->Clone(from->m_xLeft.Get()));
    m_xRight = static_cast<Node*>(clonage->Clone(from->m_xRight.Get()));
    m_xShared = static_cast<Node*>(clonage->Instance(from->m_xShared.Get()));
    return from->m_bFailCopy ? 0x10000 : 0;
  }
  int m_iValue = 0;
  bool m_bFailCopy = false;
  StrongPtr<Node> m_xLeft, m_xRight, m_xShared;
};

}  // namespace

QV_DEFINE_TYPE_INFO(Vehicle, "Test::Vehicle", Arvenne::Core::Reference)
QV_DEFINE_TYPE_INFO(Car, "Test::Car", Vehicle)
QV_DEFINE_TYPE_INFO(RallyCar, "Test::RallyCar", Car)
QV_DEFINE_TYPE_INFO(Node, "Test::Node", Arvenne::Core::Reference)

namespace {

const TYPE_INFO* Vehicle::GetTypeInfo() const { return TypeInfoTraits<Vehicle>::GetTypeInfo(); }
const TYPE_INFO* Car::GetTypeInfo() const { return TypeInfoTraits<Car>::GetTypeInfo(); }
const TYPE_INFO* RallyCar::GetTypeInfo() const { return TypeInfoTraits<RallyCar>::GetTypeInfo(); }
const TYPE_INFO* Node::GetTypeInfo() const { return TypeInfoTraits<Node>::GetTypeInfo(); }

template <class T>
uint32_t IdOf() {
  return TypeInfoTraits<T>::GetTypeInfo()->GetTypeId();
}

class ClassRegistryTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ClassRegistry::CreateInstance(), 0);
    m_pRegistry = ClassRegistry::GetInstance();
    for (int result : {RegisterCreatableClass<Vehicle>(true), RegisterCreatableClass<Car>(true),
                       RegisterCreatableClass<RallyCar>(true), RegisterCreatableClass<Node>(true),
                       RegisterCreatableClass<Node>(true)})
      ASSERT_EQ(result, 0);
  }
  void TearDown() override { EXPECT_EQ(ClassRegistry::DestroyInstance(), 0); }

  // The class of a new object made for the id; null when none was made.
  const TYPE_INFO* Created(uint32_t id) {
    StrongPtr<Reference> object(m_pRegistry->New(id));
    return object ? object->GetTypeInfo() : nullptr;
  }

  ClassRegistry* m_pRegistry = nullptr;
};

TEST(ClassRegistrySingleton, CreateDestroyAndReplace) {
  EXPECT_TRUE(ClassRegistry::IsNull());
  EXPECT_EQ(RegisterCreatableClass<Car>(true), 0x10000);
  EXPECT_EQ(ClassRegistry::DestroyInstance(), 0x10000);
  ClassRegistry spare;
  EXPECT_EQ(ClassRegistry::ReplaceInstance(&spare), 0x10000);
  ASSERT_EQ(ClassRegistry::CreateInstance(), 0);
  EXPECT_EQ(ClassRegistry::CreateInstance(), 0x10000);
  ClassRegistry* created = ClassRegistry::GetInstance();
  EXPECT_EQ(ClassRegistry::ReplaceInstance(&spare), 0);
  EXPECT_EQ(ClassRegistry::GetInstance(), &spare);
  // Replacing does not destroy: the first registry is given back here.
  EXPECT_EQ(ClassRegistry::ReplaceInstance(created), 0);
  EXPECT_EQ(ClassRegistry::DestroyInstance(), 0);
  EXPECT_TRUE(ClassRegistry::IsNull());
  EXPECT_STREQ(ClassRegistry::s_pSingletonName, "ClassRegistry");
}

TEST_F(ClassRegistryTest, RegisteringTwiceFailsAndKeepsTheFirstRecord) {
  const TYPE_INFO* car = TypeInfoTraits<Car>::GetTypeInfo();
  EXPECT_EQ(m_pRegistry->Register(car), 0x10023);
  const TYPE_INFO impostor("Test::Car", nullptr);  // same name, same id
  EXPECT_EQ(m_pRegistry->Register(&impostor), 0x10023);
  EXPECT_EQ(m_pRegistry->FindClass(car->GetTypeId()), car);
  EXPECT_EQ(m_pRegistry->ClassCount(), 4);
  EXPECT_EQ(m_pRegistry->GetTypeIdByName(StringId("Test::Car")), car->GetTypeId());
  EXPECT_EQ(m_pRegistry->GetTypeIdByName(StringId("Test::Truck")), static_cast<uint32_t>(-1));
}

TEST_F(ClassRegistryTest, OverloadsChainToTheMostSpecificClass) {
  EXPECT_EQ(Created(IdOf<Vehicle>()), TypeInfoTraits<Vehicle>::GetTypeInfo());
  EXPECT_EQ(m_pRegistry->Overload(IdOf<Vehicle>(), IdOf<Car>()), 0);
  EXPECT_EQ(m_pRegistry->Overload(IdOf<Car>(), IdOf<RallyCar>()), 0);
  EXPECT_EQ(Created(IdOf<Vehicle>()), TypeInfoTraits<RallyCar>::GetTypeInfo());
  EXPECT_EQ(m_pRegistry->FindOverload(IdOf<Vehicle>()), TypeInfoTraits<Car>::GetTypeInfo());

  // An id that is not registered undoes the overload.
  EXPECT_EQ(m_pRegistry->Overload(IdOf<Vehicle>(), 12345u), 0);
  EXPECT_EQ(Created(IdOf<Vehicle>()), TypeInfoTraits<Vehicle>::GetTypeInfo());

  EXPECT_EQ(m_pRegistry->Overload(0, IdOf<Car>()), 0x10025);
  EXPECT_EQ(m_pRegistry->Overload(IdOf<Car>(), 0), 0x10026);
  EXPECT_EQ(Created(IdOf<Car>()), TypeInfoTraits<RallyCar>::GetTypeInfo());

  // Not creatable: an unknown id, or a class without creator.
  EXPECT_EQ(Created(777u), nullptr);
  const TYPE_INFO bare("Test::Bare", nullptr);
  ASSERT_EQ(m_pRegistry->Register(&bare), 0);
  EXPECT_EQ(Created(bare.GetTypeId()), nullptr);
  m_pRegistry->Unregister(&bare);
}

TEST_F(ClassRegistryTest, OverloadCyclesEnd) {
  ASSERT_EQ(m_pRegistry->Overload(IdOf<Car>(), IdOf<RallyCar>()), 0);
  ASSERT_EQ(m_pRegistry->Overload(IdOf<RallyCar>(), IdOf<Car>()), 0);
  EXPECT_NE(Created(IdOf<Car>()), nullptr);
  EXPECT_NE(m_pRegistry->Unregister(TypeInfoTraits<Car>::GetTypeInfo()), 0);
}

TEST_F(ClassRegistryTest, UnregisteringADriverRestoresItsBase) {
  ASSERT_EQ(m_pRegistry->Overload(IdOf<Car>(), IdOf<RallyCar>()), 0);
  ASSERT_EQ(Created(IdOf<Car>()), TypeInfoTraits<RallyCar>::GetTypeInfo());
  EXPECT_EQ(m_pRegistry->Unregister(TypeInfoTraits<RallyCar>::GetTypeInfo()), 0);
  EXPECT_EQ(m_pRegistry->FindOverload(IdOf<Car>()), nullptr);
  EXPECT_EQ(Created(IdOf<Car>()), TypeInfoTraits<Car>::GetTypeInfo());
  EXPECT_EQ(m_pRegistry->FindClass(IdOf<RallyCar>()), nullptr);

  // Unregistering a base unregisters what overloads it first.
  ASSERT_EQ(RegisterDriverClass<RallyCar>(true), 0);
  ASSERT_EQ(Created(IdOf<Car>()), TypeInfoTraits<RallyCar>::GetTypeInfo());
  EXPECT_EQ(RegisterCreatableClass<Car>(false), 0);
  EXPECT_EQ(m_pRegistry->FindClass(IdOf<RallyCar>()), nullptr);
  EXPECT_EQ(m_pRegistry->FindClass(IdOf<Car>()), nullptr);
}

TEST_F(ClassRegistryTest, TracingListsLiveObjectsOnly) {
  StrongPtr<Reference> untraced(m_pRegistry->New(IdOf<Car>()));
  m_pRegistry->TraceAllocation(true);
  StrongPtr<Reference> first(m_pRegistry->New(IdOf<Car>()));
  StrongPtr<Reference> second(m_pRegistry->New(IdOf<Vehicle>()));
  ASSERT_EQ(m_pRegistry->GetAllocatedObjects().GetCount(), 2);
  EXPECT_EQ(*m_pRegistry->GetAllocatedObjects().begin(), second.Get());  // newest first
  EXPECT_EQ(second->GetNbStrongRefs(), 1);
  second = nullptr;
  EXPECT_EQ(m_pRegistry->GetAllocatedObjects().GetCount(), 1);
  EXPECT_EQ(*m_pRegistry->GetAllocatedObjects().begin(), first.Get());
}

TEST_F(ClassRegistryTest, CloningKeepsSharedChildrenShared) {
  StrongPtr<Node> root(new Node), left(new Node), right(new Node), child(new Node), outside(new Node);
  root->m_xLeft = left;
  root->m_xRight = right;
  left->m_xLeft = child;
  right->m_xLeft = child;
  child->m_iValue = 5;
  child->m_xLeft = root;  // a cycle back to the root
  root->m_xShared = outside;

  Clonage clonage;
  StrongPtr<Node> copy(static_cast<Node*>(clonage.Clone(root.Get())));
  ASSERT_TRUE(copy);
  EXPECT_NE(copy.Get(), root.Get());
  EXPECT_NE(copy->m_xLeft.Get(), left.Get());
  ASSERT_TRUE(copy->m_xLeft && copy->m_xRight);
  EXPECT_EQ(copy->m_xLeft->m_xLeft.Get(), copy->m_xRight->m_xLeft.Get());
  EXPECT_NE(copy->m_xLeft->m_xLeft.Get(), child.Get());
  EXPECT_EQ(copy->m_xLeft->m_xLeft->m_iValue, 5);
  EXPECT_EQ(copy->m_xLeft->m_xLeft->m_xLeft.Get(), copy.Get());
  EXPECT_EQ(copy->m_xShared.Get(), outside.Get());  // not cloned: stays shared
  EXPECT_EQ(clonage.Instance(child.Get()), copy->m_xLeft->m_xLeft.Get());
  EXPECT_EQ(clonage.Instance(outside.Get()), outside.Get());
  EXPECT_EQ(clonage.Instance(nullptr), nullptr);
  EXPECT_EQ(clonage.Clone(nullptr), nullptr);
  // Break the cycles so that everything is freed.
  child->m_xLeft = nullptr;
  copy->m_xLeft->m_xLeft->m_xLeft = nullptr;
}

TEST_F(ClassRegistryTest, AFailedCopyGivesNullThenThePartialClone) {
  StrongPtr<Node> source(new Node);
  source->m_iValue = 3;
  source->m_bFailCopy = true;
  Clonage clonage;
  EXPECT_EQ(clonage.Clone(source.Get()), nullptr);
  Reference* partial = clonage.Clone(source.Get());
  ASSERT_NE(partial, nullptr);
  EXPECT_EQ(static_cast<Node*>(partial)->m_iValue, 3);
  EXPECT_EQ(clonage.FindClone(source.Get()), partial);
  // Nobody took the clone: it dies with the clonage (the leak checker
  // would report it otherwise).
}

}  // namespace
