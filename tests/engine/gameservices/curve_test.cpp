// The base of keyed curves: how a curve is made from its key data.
#include "engine/gameservices/curve.h"

#include <gtest/gtest.h>

namespace Arvenne::GameServices::Test {
namespace {

// Records what the base hands to the key-data operation.
class RecordingCurve : public Curve {
 public:
  void Clear() override {}
  void SetKeys(const void* abscissa, const void* ordinate) override {
    ++m_iSetKeysCalls;
    m_pAbscissa = abscissa;
    m_pOrdinate = ordinate;
  }
  int GetKeyCount() const override { return 0; }
  uint32_t GetAbscissaTypeId() const override { return 0; }
  uint32_t GetOrdinateTypeId() const override { return 0; }
  void Evaluate(const void*, void*) const override {}
  void GetKeyAbscissa(int, void*) const override {}
  void GetKeyOrdinate(int, void*) const override {}

  int m_iSetKeysCalls = 0;
  const void* m_pAbscissa = nullptr;
  const void* m_pOrdinate = nullptr;
};

TEST(CurveTest, CreateHandsBothKeyArraysOnAndAlwaysSucceeds) {
  const float times[] = {0.0f, 1.0f};
  const float values[] = {2.0f, 3.0f};
  struct Case {
    const void* pAbscissa;
    const void* pOrdinate;
    bool bPassed;
  };
  const Case cases[] = {
      {times, values, true},
      {times, nullptr, false},
      {nullptr, values, false},
      {nullptr, nullptr, false},
  };
  for (const Case& c : cases) {
    RecordingCurve curve;
    const Curve::Desc desc{c.pAbscissa, c.pOrdinate};
    EXPECT_EQ(curve.Create(&desc), 0);
    EXPECT_EQ(curve.m_iSetKeysCalls, c.bPassed ? 1 : 0);
    if (c.bPassed) {
      EXPECT_EQ(curve.m_pAbscissa, times);
      EXPECT_EQ(curve.m_pOrdinate, values);
    }
  }
  RecordingCurve curve;
  EXPECT_EQ(curve.Create(nullptr), 0);
  EXPECT_EQ(curve.m_iSetKeysCalls, 0);
}

TEST(CurveTest, TheBaseHasNoValueTypesAndItsOwnTypeRecord) {
  EXPECT_EQ(Curve::GetClassAbscissaTypeId(), 0u);
  EXPECT_EQ(Curve::GetClassOrddinateTypeId(), 0u);
  RecordingCurve curve;
  EXPECT_STREQ(curve.GetTypeInfo()->GetTypeName().c_str(), "Arvenne::GameServices::Curve");
  EXPECT_TRUE(curve.GetTypeInfo()->IsKindOf(Core::TypeInfoTraits<Core::Reference>::GetTypeInfo()));
  EXPECT_EQ(curve.Copy(nullptr, nullptr), 0);
}

}  // namespace
}  // namespace Arvenne::GameServices::Test
