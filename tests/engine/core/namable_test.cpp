#include "engine/core/namable.h"

#include <gtest/gtest.h>

#include "engine/core/result.h"

using namespace Arvenne;
using namespace Arvenne::Core;

namespace {

// Counts its deletions, to see the last release delete it.
class CountedName : public Namable {
 public:
  explicit CountedName(int* deletions) : m_pDeletions(deletions) {}
  ~CountedName() override { ++*m_pDeletions; }

 private:
  int* m_pDeletions;
};

}  // namespace

TEST(Namable, NameIsAnInternedIdentifier) {
  Namable object;
  EXPECT_TRUE(object.GetStringId().empty());
  object.SetName(StringId("Camera"));
  EXPECT_EQ(object.GetStringId(), StringId("Camera"));
  EXPECT_STREQ(object.GetName(), "Camera");
  EXPECT_EQ(Namable(StringId("Sun")).GetStringId(), StringId("Sun"));
}

TEST(Namable, CopiesTakeTheNameOnly) {
  int deletions = 0;
  CountedName* source = new CountedName(&deletions);
  source->SetName(StringId("Wheel"));
  source->AddRef();
  source->AddRef();

  const Namable copy(*source);
  EXPECT_EQ(copy.GetStringId(), StringId("Wheel"));
  EXPECT_EQ(copy.GetNbStrongRefs(), 0);
  EXPECT_EQ(copy.GetWeakLinkHead(), nullptr);

  Namable assigned(StringId("Old"));
  assigned.AddRef();
  assigned = *source;
  EXPECT_EQ(assigned.GetStringId(), StringId("Wheel"));
  EXPECT_EQ(assigned.GetNbStrongRefs(), 1);  // its own count is untouched

  // Copy through the reflected copy: names only, and only from a Namable.
  Namable target;
  EXPECT_EQ(target.Copy(source, nullptr), c_iResultOk);
  EXPECT_EQ(target.GetStringId(), StringId("Wheel"));
  Reference plain;
  EXPECT_EQ(target.Copy(&plain, nullptr), c_iResultOk);
  EXPECT_EQ(target.GetStringId(), StringId("Wheel"));

  source->Release();
  EXPECT_EQ(deletions, 0);
  source->Release();
  EXPECT_EQ(deletions, 1);
}

TEST(Namable, TypeRecordSitsUnderReference) {
  const Namable object;
  const TYPE_INFO* info = object.GetTypeInfo();
  EXPECT_STREQ(info->GetTypeName().c_str(), "Arvenne::Core::Namable");
  EXPECT_EQ(info->GetParent(), TypeInfoTraits<Reference>::GetTypeInfo());
  EXPECT_TRUE(info->IsKindOf(TypeInfoTraits<Intrusive>::GetTypeInfo()));
  EXPECT_EQ(object.SizeOf(), sizeof(Namable));
}
