// The racing vehicle's enumerations by name and value, and its event
// definitions registered before main.
#include "racing/vehicle/vehicle_enums.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/events/event.h"
#include "engine/core/hash.h"

namespace Arvenne::Racing {
namespace {

template <class E>
void ExpectTable(const std::vector<const char*>& names) {
  SCOPED_TRACE(E::c_pClassName);
  ASSERT_EQ(E::GetCount(), names.size() + 1);
  for (size_t i = 0; i < names.size(); ++i) {
    const Core::StringEnumerator* entry = E::FindName(names[i]);
    ASSERT_NE(entry, nullptr) << names[i];
    EXPECT_EQ(entry->m_iValue, static_cast<int>(i));
    EXPECT_STREQ(E(static_cast<int>(i)).GetName(), names[i]);
  }
  const Core::StringEnumerator* end = E::FindName("The end");
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end->m_iValue, static_cast<int>(names.size()));
  EXPECT_EQ(E::GetStart()->m_iValue, 0);
}

TEST(VehicleEnums, TablesByNameAndValue) {
  ExpectTable<Tz5ControlType>({"Human", "AI", "Network"});
  ExpectTable<Tz5DriftStyle>({"None", "Handbrake", "Brake", "Brake_Handbrake", "Virer_Iduvi"});
  ExpectTable<BreakableElementType>({"Clean", "Break", "Physic", "eTypeUndef", "eTypeCount"});
  ExpectTable<Tz5VehicleLocation>({"Right", "Left", "Front", "Rear", "FrontLeft", "FrontRight", "RearLeft",
                                   "RearRight", "WheelFrontLeft", "WheelFrontRight", "WheelRearLeft",
                                   "WheelRearRight", "Top", "Bottom"});
}

// Names are interned identifiers: the same text with other cases is another
// identifier.
TEST(VehicleEnums, NamesAreInternedCaseSensitiveIdentifiers) {
  const Core::StringEnumerator* ai = Tz5ControlType::FindName("AI");
  ASSERT_NE(ai, nullptr);
  EXPECT_EQ(ai->m_Name, StringId("AI"));
  EXPECT_NE(ai->m_Name, StringId("ai"));
  const Core::StringEnumerator* top = Tz5VehicleLocation(12).GetEnumerator();
  EXPECT_EQ(top->m_Name, StringId("Top"));
  EXPECT_NE(top->m_Name, StringId("TOP"));
}

TEST(VehicleEvents, RegisteredBeforeMainWithTheirSignatures) {
  struct Row {
    const char* name;
    const char* signature;
  };
  for (const Row& row : {Row{"VehicleStateChanged", "ibp"}, Row{"BreakableForce", "ifvi"}}) {
    const Core::EventDef* definition = Core::EventDef::GetByUid(Core::FNVHash(row.name, 0));
    ASSERT_NE(definition, nullptr) << row.name;
    EXPECT_STREQ(definition->GetName(), row.name);
    EXPECT_STREQ(definition->GetSignature(), row.signature);
    EXPECT_EQ(definition->GetArgumentCount(), 3 + (row.signature[3] != '\0'));
  }
}

}  // namespace
}  // namespace Arvenne::Racing
