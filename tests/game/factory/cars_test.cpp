// Cars and car makers on fixture files: the makers' keys, every validity rule
// of a car (one failing rule a row), inheritance through "BaseCar" and the
// derived paths.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/factory/factory_fixture.h"
#include "tests/support/log_capture.h"

namespace {

using FactoryTest::TestDatabase;

// A Lua helper: Car{changes} copies the complete base car and applies the
// changes; "DELETE" removes a key.
constexpr const char* c_szCarHelper = R"(
local Base = {
  Name = 1, ShortName = 2, Constructor = "MK", Category = HylChampionships.HYL, ArchetypeName = "ARCH",
  CustomPacName = "PAC", DirtPac = "DIRT", Skin = "SKIN", DynaPath = "DATA:/VEHICLES/CAR",
  Wheels = { "front_left_wheel" }, HorsePower = 300, Weight = 1200, TorqueNm = 400, TorqueRpm = 4000,
  WheelDrive = HylWheelDrive.FourWheels, CockpitHud = "HUD", WipersLimit = { 0.5 }, TyresBrand = "BRAND",
  Shape = 3,
}
local function Car(changes)
  local t = {}
  for k, v in pairs(Base) do t[k] = v end
  for k, v in pairs(changes) do if v == "DELETE" then t[k] = nil else t[k] = v end end
  return t
end
)";

class Cars : public FactoryTest::FactoryTest {
 protected:
  void SetUp() override {
    FactoryTest::SetUp();
    MountFixture();
    Put("FACTORIES/CONSTRUCTORS.CFG",
        "Constructors = { MK = { Name = 1, Skin = 'S', Skinset = 'SS', ID = 0, StatColor = { 1, 2, 3 } } }");
  }
  // Loads CARS.CFG with `cars` as the body of its "Cars" table.
  void LoadCars(const std::string& cars) {
    Put("FACTORIES/CARS.CFG", std::string(c_szCarHelper) + "Cars = {\n" + cars + "\n}\n");
    ASSERT_TRUE(m_xDb.oConstructors.MorphLoadFromFile(Arvenne::String("TUNING:/FACTORIES/CONSTRUCTORS.CFG"),
                                                      Arvenne::String("Constructors"), false));
    ASSERT_TRUE(m_xDb.oCars.MorphLoadFromFile(Arvenne::String("TUNING:/FACTORIES/CARS.CFG"),
                                              Arvenne::String("Cars"), false));
  }
  TestDatabase m_xDb;
};

TEST_F(Cars, EachValidityRuleFailsTheCarAlone) {
  struct Case {
    const char* name;
    const char* changes;
    const char* reason;  // empty: the car loads
  };
  const Case cases[] = {
      {"Complete", "{}", ""},
      {"NoShape", "{ Shape = 'DELETE' }", "\"Shape\""},
      {"EndRowShape", "{ Shape = 25 }", "\"Shape\""},
      {"NoDirtPac", "{ DirtPac = 'DELETE' }", "\"DirtPac\""},
      {"NoTyresBrand", "{ TyresBrand = 'DELETE' }", "\"TyresBrand\""},
      {"NoName", "{ Name = 'DELETE' }", "\"Name\""},
      {"NoShortName", "{ ShortName = 'DELETE' }", "\"ShortName\""},
      {"NoArchetype", "{ ArchetypeName = 'DELETE' }", "\"ArchetypeName\""},
      {"NoPac", "{ CustomPacName = 'DELETE' }", "\"CustomPacName\""},
      {"NoSkin", "{ Skin = 'DELETE' }", "\"Skin\""},
      {"UnknownMaker", "{ Constructor = 'NOBODY' }", "names no maker"},
      {"NoCategory", "{ Category = 'DELETE' }", "\"Category\""},
      {"LegendWithoutModel", "{ Category = HylChampionships.Legend }", "\"LegendCategory\""},
      {"LegendWithModel", "{ Category = HylChampionships.Legend, LegendCategory = 2 }", ""},
      {"NoCockpitHud", "{ CockpitHud = 'DELETE' }", "\"CockpitHud\""},
      {"NoHorsePower", "{ HorsePower = 'DELETE' }", "\"HorsePower\""},
      {"NoTorqueNm", "{ TorqueNm = 'DELETE' }", "\"TorqueNm\""},
      {"NoTorqueRpm", "{ TorqueRpm = 'DELETE' }", "\"TorqueRpm\""},
      {"NoWeight", "{ Weight = 'DELETE' }", "\"Weight\""},
      {"NoWheelDrive", "{ WheelDrive = 'DELETE' }", "\"WheelDrive\""},
      {"ZeroHudScale", "{ CockpitHudScale = 0 }", "\"CockpitHudScale\""},
      {"NoWheels", "{ Wheels = {} }", "\"Wheels\""},
      {"NoWipers", "{ WipersLimit = {} }", "\"WipersLimit\""},
      // The ghost needs no shape, dirt package or tyre brand.
      {"Ghost", "{ Shape = 'DELETE', DirtPac = 'DELETE', TyresBrand = 'DELETE' }", ""},
  };
  std::string body;
  for (const Case& c : cases) body += std::string("  ") + c.name + " = Car(" + c.changes + "),\n";
  LogCapture log;
  LoadCars(body);
  const std::string text = log.Take();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool loads = *c.reason == '\0';
    EXPECT_EQ(m_xDb.oCars.FindByName(c.name) != nullptr, loads);
    const std::string failed = std::string("element ") + c.name + " failed to load";
    EXPECT_EQ(CountOccurrences(text, failed), loads ? 0 : 1) << text;
    if (!loads) {
      const std::string prefix = std::string("element ") + c.name + ": ";
      const size_t at = text.find(prefix);
      ASSERT_NE(at, std::string::npos) << text;
      const std::string line = text.substr(at, text.find('\n', at) - at);
      EXPECT_NE(line.find(c.reason), std::string::npos) << line;
    }
  }
}

TEST_F(Cars, InheritanceAndDerivedFields) {
  LogCapture log;
  LoadCars(R"(
    Inherits = { BaseCar = Car({}), Shape = 3 },
    Hyl3 = Car({ Category = HylChampionships.HYL3 }),
    TarmacOnly = Car({ DynaPath = 'DELETE', DynaPathTarmac = 'DATA:/VEHICLES/X/TARMAC.DYN' }),
    NoSlash = Car({ DynaPath = 'DELETE', DynaPathTarmac = 'PLAIN' }),
    LegendInherited = { BaseCar = Car({ Category = HylChampionships.Legend, LegendCategory = 1 }) },
    Looping = Car({}),
  )" "\n}\nCars.Looping.BaseCar = Cars.Looping\nCars.Dummy = {");
  EXPECT_TRUE(log.Errors().size() >= 2u);
  const CarData* inherits = m_xDb.oCars.FindByName("Inherits");
  ASSERT_NE(inherits, nullptr);
  // The inherited skin is prefixed once.
  EXPECT_STREQ(inherits->m_sSkin.c_str(), "Cars.SKIN");
  EXPECT_EQ(inherits->m_iHorsePower, 300);
  EXPECT_EQ(inherits->m_pConstructor, m_xDb.oConstructors.FindByName("MK"));
  EXPECT_EQ(m_xDb.oCars.FindByName("Hyl3")->m_eCarCategory.GetIntValue(), 1);
  const CarData* tarmac = m_xDb.oCars.FindByName("TarmacOnly");
  EXPECT_STREQ(tarmac->m_sDynaPath.c_str(), "DATA:/VEHICLES/X");
  EXPECT_STREQ(tarmac->m_sDynaPathGravel.c_str(), "DATA:/VEHICLES/X/GRAVEL.DYN");
  const CarData* plain = m_xDb.oCars.FindByName("NoSlash");
  EXPECT_STREQ(plain->m_sDynaPath.c_str(), "PLAIN");
  EXPECT_STREQ(plain->m_sDynaPathGravel.c_str(), "PLAIN/GRAVEL.DYN");
  // The legend model is read again at every level: a derived element needs
  // its own.
  EXPECT_EQ(m_xDb.oCars.FindByName("LegendInherited"), nullptr);
  // A chain that loops fails its element instead of recursing without end.
  EXPECT_EQ(m_xDb.oCars.FindByName("Looping"), nullptr);
  EXPECT_FLOAT_EQ(inherits->m_xBottomColliderPos.z, 0.25f);
  EXPECT_FLOAT_EQ(inherits->m_xBottomColliderSize.x, 1.9f);
}

TEST_F(Cars, MakerKeys) {
  struct Case {
    const char* name;
    const char* element;
    bool loads;
    const char* reason;
  };
  const Case cases[] = {
      {"Rgb", "{ Name = 1, Skin = 'S', Skinset = 'SS', ID = 0, StatColor = { 255, 0, 0 } }", true, ""},
      {"LowBits", "{ Name = 1, Skin = 'S', Skinset = 'SS', ID = 0, StatColor = { 511, 256, 1, 128 } }", true, ""},
      {"TwoChannels", "{ Name = 1, Skin = 'S', Skinset = 'SS', ID = 0, StatColor = { 255, 0 } }", false,
       "\"StatColor\""},
      {"BadId", "{ Name = 1, Skin = 'S', Skinset = 'SS', ID = 99, StatColor = { 1, 2, 3 } }", false,
       "\"ID\": 99 is no HylManufacturersId value"},
      {"NoSkinset", "{ Name = 1, Skin = 'S', ID = 0, StatColor = { 1, 2, 3 } }", false, "\"Skinset\": missing"},
  };
  std::string file = "Constructors = {\n";
  for (const Case& c : cases) file += std::string("  ") + c.name + " = " + c.element + ",\n";
  Put("FACTORIES/CONSTRUCTORS.CFG", file + "}\n");
  LogCapture log;
  ASSERT_TRUE(m_xDb.oConstructors.MorphLoadFromFile(Arvenne::String("TUNING:/FACTORIES/CONSTRUCTORS.CFG"),
                                                    Arvenne::String("Constructors"), false));
  const std::string text = log.Take();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(m_xDb.oConstructors.FindByName(c.name) != nullptr, c.loads);
    if (!c.loads) {
      EXPECT_NE(text.find(std::string("element ") + c.name + ": " + c.reason), std::string::npos) << text;
    }
  }
  const ConstructorData* rgb = m_xDb.oConstructors.FindByName("Rgb");
  EXPECT_EQ(rgb->m_xStatColor.m_uiRed, 255);
  EXPECT_EQ(rgb->m_xStatColor.m_uiGreen, 0);
  EXPECT_EQ(rgb->m_xStatColor.m_uiAlpha, 255);
  const ConstructorData* low = m_xDb.oConstructors.FindByName("LowBits");
  EXPECT_EQ(low->m_xStatColor.m_uiRed, 255);
  EXPECT_EQ(low->m_xStatColor.m_uiGreen, 0);
  EXPECT_EQ(low->m_xStatColor.m_uiAlpha, 128);
}

}  // namespace
