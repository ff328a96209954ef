#include "engine/lua/member_binding.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/math/vector.h"
#include "engine/reflection/member_makers.h"
#include "engine/reflection/member_registry.h"
#include "lua_test_support.h"

namespace ScriptMembers {

using namespace Arvenne;
using namespace Arvenne::Core;

class Car : public MemberRegistry {
  QV_MEMBER_REGISTRY(Car);

 public:
  void OnPropertyModified(const StringId& name, bool flag) override {
    ++m_iNotified;
    m_bLastFlag = flag;
  }
  void SetLaps(int laps) { m_iLaps = laps; }
  int GetLaps() const { return m_iLaps; }

  bool m_bLights = false;
  float m_fGrip = 0.5f;
  int m_iGear = 1;
  String m_sDriver = "Ann";
  Math::Vector2 m_xSize{1, 2};
  Math::Vector3 m_xPos{1, 2, 3};
  Math::Vector4 m_xTint{1, 2, 3, 4};
  int m_iSerial = 77;
  double m_dMass = 1200;
  int m_iLaps = 3;

  int m_iNotified = 0;
  bool m_bLastFlag = false;
};

}  // namespace ScriptMembers

QV_DEFINE_MEMBER_REGISTRY(ScriptMembers::Car, "ScriptMembers::Car", Arvenne::Core::MemberRegistry)

namespace ScriptMembers {

void Car::DeclareMyMembers(MemberMap& map) {
  map.Add(MakeOffsetMember("Lights", &Car::m_bLights));
  map.Add(MakeOffsetMember("Grip", &Car::m_fGrip));
  map.Add(MakeOffsetMember("Gear", &Car::m_iGear));
  map.Add(MakeOffsetMember("Driver", &Car::m_sDriver));
  map.Add(MakeOffsetMember("Size", &Car::m_xSize));
  map.Add(MakeOffsetMember("Pos", &Car::m_xPos));
  map.Add(MakeOffsetMember("Tint", &Car::m_xTint));
  map.Add(MakeOffsetMember("Serial", &Car::m_iSerial, MF_ReadOnly));
  map.Add(MakeOffsetMember("Mass", &Car::m_dMass));
  map.Add(MakePropertyMember("Laps", &Car::GetLaps, &Car::SetLaps));
}

namespace {

using Arvenne::GameServices::LuaBinding::MemberGetter;
using Arvenne::GameServices::LuaBinding::MemberSetter;

// `car` is the object as the actor tables carry it: a table holding the
// pointer in "__object" whose metatable offers the two accessors.
class MemberBinding : public LuaTest::LuaFixture {
 protected:
  void SetUp() override {
    LuaFixture::SetUp();
    lua_newtable(L);
    lua_pushcfunction(L, &MemberGetter);
    lua_setfield(L, -2, "GetValue");
    lua_pushcfunction(L, &MemberSetter);
    lua_setfield(L, -2, "SetValue");
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "__index");
    lua_setglobal(L, "Car_mt");
    ASSERT_EQ(m_pState->DoString("Vector2 = {} Vector3 = {} Vector4 = {}"), 0);
    lua_newtable(L);
    lua_pushlightuserdata(L, static_cast<MemberRegistry*>(&m_xCar));
    lua_setfield(L, -2, "__object");
    lua_getglobal(L, "Car_mt");
    lua_setmetatable(L, -2);
    lua_setglobal(L, "car");
  }

  // Runs text and returns its error message, "" when it ran.
  std::string Run(const char* text) {
    if (luaL_dostring(L, text) == 0) return "";
    std::string message = lua_tostring(L, -1);
    lua_pop(L, 1);
    return message;
  }

  static bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
  }

  Car m_xCar;
};

TEST_F(MemberBinding, GetValueGivesEachSupportedTypeInItsLuaForm) {
  EXPECT_EQ(Eval("car:GetValue('Grip')").GetDouble(), 0.5);
  EXPECT_EQ(Eval("car:GetValue('Gear')").GetDouble(), 1.0);
  EXPECT_EQ(Eval("type(car:GetValue('Lights'))").GetString(), std::string("boolean"));
  EXPECT_EQ(Eval("car:GetValue('Driver')").GetString(), std::string("Ann"));
  EXPECT_EQ(Eval("car:GetValue('Laps')").GetDouble(), 3.0);
  struct Case {
    const char* name;
    const char* metatable;
    int n;
  };
  for (const Case& c : {Case{"Size", "Vector2", 2}, Case{"Pos", "Vector3", 3}, Case{"Tint", "Vector4", 4}}) {
    const std::string read = std::string("local v = car:GetValue('") + c.name + "') return getmetatable(v) == " +
                             c.metatable + " and #v == " + std::to_string(c.n) + " and v[1] == 1 and v[" +
                             std::to_string(c.n) + "] == " + std::to_string(c.n);
    ASSERT_EQ(luaL_dostring(L, read.c_str()), 0) << lua_tostring(L, -1);
    EXPECT_TRUE(lua_toboolean(L, -1)) << c.name;
    lua_pop(L, 1);
  }
}

TEST_F(MemberBinding, SetValueConvertsTheLuaValueAndNotifies) {
  EXPECT_EQ(Run("car:SetValue('Gear', 2.7) car:SetValue('Grip', 1.25) car:SetValue('Lights', 0)"
                " car:SetValue('Driver', 42) car:SetValue('Pos', {4, 5, 6}) car:SetValue('Laps', -3.9)"),
            "");
  EXPECT_EQ(m_xCar.m_iGear, 2);
  EXPECT_EQ(m_xCar.m_fGrip, 1.25f);
  EXPECT_TRUE(m_xCar.m_bLights);  // 0 is a true value in Lua
  EXPECT_EQ(m_xCar.m_sDriver, "42");
  EXPECT_EQ(m_xCar.m_xPos.z, 6.0f);
  EXPECT_EQ(m_xCar.m_iLaps, -3);
  EXPECT_EQ(m_xCar.m_iNotified, 6);
  EXPECT_TRUE(m_xCar.m_bLastFlag);

  // Values of the wrong Lua type convert rather than fail.
  EXPECT_EQ(Run("car:SetValue('Grip', 'fast') car:SetValue('Lights', nil) car:SetValue('Driver', {})"
                " car:SetValue('Size', 'wide') car:SetValue('Tint', {1, 'x'}) car:SetValue('Gear', 1e300)"),
            "");
  EXPECT_EQ(m_xCar.m_fGrip, 0.0f);
  EXPECT_FALSE(m_xCar.m_bLights);
  EXPECT_EQ(m_xCar.m_sDriver, "");
  EXPECT_EQ(m_xCar.m_xSize.x, 0.0f);
  EXPECT_EQ(m_xCar.m_xTint.x, 1.0f);
  EXPECT_EQ(m_xCar.m_xTint.y, 0.0f);
  EXPECT_EQ(Run("car:SetValue('Grip', '0.75')"), "");
  EXPECT_EQ(m_xCar.m_fGrip, 0.75f);
}

TEST_F(MemberBinding, RefusalsAreScriptErrorsThatLeaveTheObjectAlone) {
  struct Case {
    const char* script;
    const char* error;
  };
  const Case cases[] = {
      {"car:SetValue('Serial', 1)", "ScriptMembers::Car::Serial is readonly."},
      {"car:GetValue('Speed')", "\"Speed\" is not a member variable of \"ScriptMembers::Car\" component."},
      {"car:SetValue('Speed', 1)", "\"Speed\" is not a member variable of \"ScriptMembers::Car\" component."},
      {"car:GetValue()", "\"\" is not a member variable of \"ScriptMembers::Car\" component."},
      {"car:GetValue('Mass')", "Type Arvenne::float64 of member ScriptMembers::Car::Mass not (yet) supported."},
      {"car:SetValue('Mass', 1)", "Type Arvenne::float64 of member ScriptMembers::Car::Mass not (yet) supported."},
      {"Car_mt.GetValue({}, 'Grip')", "The table does not have a userdata member called __object."},
      {"Car_mt.SetValue({}, 'Grip', 1)", "The table does not have a userdata member called __object."},
  };
  for (const Case& c : cases) {
    const std::string message = Run(c.script);
    EXPECT_TRUE(EndsWith(message, c.error)) << c.script << " gave: " << message;
  }
  EXPECT_NE(Run("Car_mt.GetValue(12, 'Grip')"), "");
  EXPECT_EQ(m_xCar.m_iSerial, 77);
  EXPECT_EQ(m_xCar.m_dMass, 1200);
  EXPECT_EQ(m_xCar.m_iNotified, 0);
  EXPECT_EQ(Eval("car:GetValue('Serial')").GetDouble(), 77.0);  // read-only is still readable
}

TEST_F(MemberBinding, FullUserDataCarriesTheObjectToo) {
  *static_cast<MemberRegistry**>(lua_newuserdata(L, sizeof(MemberRegistry*))) = &m_xCar;
  lua_getglobal(L, "Car_mt");
  lua_setmetatable(L, -2);
  lua_setglobal(L, "boxed");
  EXPECT_EQ(Run("boxed:SetValue('Gear', 5)"), "");
  EXPECT_EQ(m_xCar.m_iGear, 5);
  EXPECT_EQ(Eval("boxed:GetValue('Gear')").GetDouble(), 5.0);
}

}  // namespace
}  // namespace ScriptMembers
