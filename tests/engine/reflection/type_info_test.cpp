#include "engine/core/type_info.h"

#include <gtest/gtest.h>

#include "engine/core/hash.h"
#include "engine/core/reference.h"
#include "engine/reflection/type_info_traits.h"
#include "reflected_classes.h"

using namespace Arvenne;
using namespace Arvenne::Core;

TEST(TypeInfo, NamesIdsAndParentsOfClassRecords) {
  const TYPE_INFO* reference = TypeInfoTraits<Reference>::GetTypeInfo();
  const TYPE_INFO* intrusive = TypeInfoTraits<Intrusive>::GetTypeInfo();
  EXPECT_EQ(reference->GetTypeName(), StringId("Arvenne::Core::Reference"));
  EXPECT_EQ(reference->GetLiteTypeName(), StringId("Reference"));
  EXPECT_EQ(reference->GetTypeId(), FNVHash("Arvenne::Core::Reference", 0));
  EXPECT_EQ(reference->GetParent(), intrusive);
  EXPECT_TRUE(intrusive->IsRoot());
  EXPECT_FALSE(reference->IsTemplate());

  const TYPE_INFO plain("NoColons", nullptr);
  EXPECT_EQ(plain.GetLiteTypeName(), plain.GetTypeName());
  EXPECT_EQ(plain.GetTypeName(), StringId("NoColons"));

  const TYPE_INFO empty;
  EXPECT_TRUE(empty.GetTypeName().empty());
  EXPECT_TRUE(empty.GetLiteTypeName().empty());
  EXPECT_EQ(empty.GetTypeId(), 0u);
  EXPECT_EQ(empty.GetMemberMap(), nullptr);
  EXPECT_EQ(empty.GetCreator(), nullptr);
}

TEST(TypeInfo, TemplateRecordsComposeTheArgumentsName) {
  const TYPE_INFO* uint32Record = TypeInfoTraits<uint32_t>::GetTypeInfo();
  EXPECT_EQ(uint32Record->GetTypeName(), StringId("Arvenne::uint32"));
  const TYPE_INFO pointers("Arvenne::Array", nullptr, uint32Record, 2);
  EXPECT_EQ(pointers.GetTypeName(), StringId("Arvenne::Array< Arvenne::uint32** >"));
  EXPECT_EQ(pointers.GetLiteTypeName(), pointers.GetTypeName());
  EXPECT_EQ(pointers.GetTypeId(), FNVHash("Arvenne::Array< Arvenne::uint32** >", 0));
  EXPECT_TRUE(pointers.IsTemplate());
  EXPECT_EQ(pointers.GetParameter(), uint32Record);

  // The traits of template instances build the same names.
  EXPECT_EQ(TypeInfoTraits<Array<uint32_t**>>::GetTypeInfo()->GetTypeName(), pointers.GetTypeName());
  const TYPE_INFO* strong = TypeInfoTraits<StrongPtr<Reference>>::GetTypeInfo();
  EXPECT_EQ(strong->GetTypeName(), StringId("Arvenne::Core::StrongPtr< Arvenne::Core::Reference >"));
  EXPECT_TRUE(strong->IsTemplate());
  EXPECT_TRUE(strong->IsRoot());
  EXPECT_EQ(TypeInfoTraits<float>::GetTypeInfo()->GetTypeName(), StringId("Arvenne::float32"));
  EXPECT_EQ(TypeInfoTraits<String>::GetTypeInfo()->GetTypeName(), StringId("Arvenne::String8"));

  // Long argument names are not cut.
  const std::string longName(400, 'x');
  const TYPE_INFO argument(longName.c_str(), nullptr);
  const TYPE_INFO holder("Holder", nullptr, &argument, 0);
  EXPECT_EQ(std::string(holder.GetTypeName().c_str()), "Holder< " + longName + " >");
}

TEST(TypeInfo, KindTestsFollowTheParentChain) {
  const TYPE_INFO* derived = TypeInfoTraits<ReflectionTest::Derived>::GetTypeInfo();
  const TYPE_INFO* middle = TypeInfoTraits<ReflectionTest::Middle>::GetTypeInfo();
  const TYPE_INFO* base = TypeInfoTraits<ReflectionTest::Base>::GetTypeInfo();
  const TYPE_INFO* other = TypeInfoTraits<ReflectionTest::Other>::GetTypeInfo();
  for (const TYPE_INFO* ancestor : {derived, middle, base}) {
    EXPECT_TRUE(derived->IsKindOf(ancestor->GetTypeId()));
    EXPECT_TRUE(derived->IsKindOf(ancestor->GetTypeName()));
    EXPECT_TRUE(derived->IsKindOf(ancestor));
  }
  EXPECT_FALSE(derived->IsKindOf(other->GetTypeId()));
  EXPECT_FALSE(derived->IsKindOf(other->GetTypeName()));
  EXPECT_FALSE(base->IsKindOf(derived));
  EXPECT_FALSE(derived->IsA(middle->GetTypeId()));
  EXPECT_FALSE(derived->IsA(middle));
  EXPECT_TRUE(derived->IsA(derived->GetTypeId()));
  EXPECT_TRUE(derived->IsA(StringId("ReflectionTest::Derived")));
  EXPECT_FALSE(derived->IsKindOf(static_cast<const TYPE_INFO*>(nullptr)));
}

TEST(TypeInfo, EveryRecordIsListedInConstructionOrder) {
  auto listed = [](const TYPE_INFO* record) {
    for (const TYPE_INFO* r = TYPE_INFO::GetFirstTypeInfo(); r != nullptr; r = r->GetNextTypeInfo())
      if (r == record) return true;
    return false;
  };
  const TYPE_INFO* base = TypeInfoTraits<ReflectionTest::Base>::GetTypeInfo();
  EXPECT_TRUE(listed(base));
  {
    const TYPE_INFO first("Scoped::First", nullptr);
    const TYPE_INFO second("Scoped::Second", nullptr);
    EXPECT_EQ(first.GetNextTypeInfo(), &second);
    EXPECT_EQ(second.GetPreviousTypeInfo(), &first);
    EXPECT_EQ(second.GetNextTypeInfo(), nullptr);
    EXPECT_TRUE(listed(&first));
  }
  // Destroyed records leave the list; the list stays walkable both ways.
  const TYPE_INFO* last = nullptr;
  int forward = 0;
  for (const TYPE_INFO* r = TYPE_INFO::GetFirstTypeInfo(); r != nullptr; r = r->GetNextTypeInfo()) {
    EXPECT_NE(r->GetTypeName(), StringId("Scoped::First"));
    last = r;
    ++forward;
  }
  int backward = 0;
  for (const TYPE_INFO* r = last; r != nullptr; r = r->GetPreviousTypeInfo()) ++backward;
  EXPECT_EQ(forward, backward);
}
