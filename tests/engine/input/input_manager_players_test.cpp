// Players' devices, layers and device families.
#include <gtest/gtest.h>

#include <vector>

#include "engine/input/input_manager.h"
#include "tests/engine/input/input_manager_fixture.h"

using namespace Arvenne;
using namespace Arvenne::Input;
using namespace Arvenne::Input::Testing;

namespace {

class WheelDriver : public TestDriver {
 public:
  bool GetWheelAngles(uint32_t& minimum, uint32_t& maximum, uint32_t& current) const override {
    minimum = 40;
    maximum = 540;
    current = 0;
    return true;
  }
  void SetAllControllerMaxWheelAngle(uint32_t angle) override { m_uiApplied = angle; }
  uint32_t m_uiApplied = 0;
};

}  // namespace

TEST_F(InputManagerTest, AddingAndRemovingLayers) {
  Add("A", E_ACTIONTYPE_REAL);
  EXPECT_EQ(m_oManager.AddNewLayer(0), 0);
  EXPECT_EQ(m_oManager.AddNewLayer(0), 1);
  m_oManager.BindActionTo(StringId("A"), Bind(c_uiPad, 1), E_PLAYER_INDEX_1, 1);
  EXPECT_EQ(m_oManager.AddNewLayer(0), 2);
  m_oManager.BindActionTo(StringId("A"), Bind(c_uiPad, 2), E_PLAYER_INDEX_1, 2);
  EXPECT_EQ(m_oManager.GetMasterLayerId(0), 2);
  EXPECT_EQ(m_oManager.GetPlayerLayersCount(0), 3);
  m_oManager.UnbindLayer(0, 0);
  EXPECT_EQ(m_oManager.GetPlayerLayersCount(0), 2);
  EXPECT_EQ(m_oManager.GetMasterLayerId(0), -1);
  EXPECT_EQ(m_oManager.GetActionBind(StringId("A"), 0, 0)->ControllerInputId, 1u);
  EXPECT_EQ(m_oManager.GetActionBind(StringId("A"), 0, 1)->ControllerInputId, 2u);
  EXPECT_EQ(m_oManager.GetPlayerLayers(0)->LayerIsCustom.size(), 2);
  m_oManager.UnbindLayers(0);
  EXPECT_EQ(m_oManager.GetPlayerLayersCount(0), 0);
}

TEST(InputManagerLayers, NoLayerWithoutActions) {
  InputManager manager;
  EXPECT_EQ(manager.AddNewLayer(0), -1);
  EXPECT_EQ(manager.GetPlayerLayersCount(0), 0);
  EXPECT_EQ(manager.GetMasterLayerId(0), -1);
  EXPECT_EQ(manager.AddNewLayer(4), -1);
}

TEST_F(InputManagerTest, OnlyCustomLayersAreRemoved) {
  Add("A", E_ACTIONTYPE_REAL);
  for (int k = 0; k < 3; ++k) m_oManager.AddNewLayer(0);
  m_oManager.BindActionTo(StringId("A"), Bind(c_uiPad, 7), E_PLAYER_INDEX_1, 1);
  PlayerLayers& layers = *m_oManager.GetPlayerLayers(0);
  layers.LayerIsCustom[0] = true;
  layers.LayerIsCustom[2] = true;
  m_oManager.UnbindCustomLayers(0);
  ASSERT_EQ(m_oManager.GetPlayerLayersCount(0), 1);
  EXPECT_EQ(m_oManager.GetActionBind(StringId("A"), 0, 0)->ControllerInputId, 7u);
  EXPECT_EQ(m_oManager.GetMasterLayerId(0), -1);
}

TEST_F(InputManagerTest, UnbindingTheLayersOfAControllerUnbindsTheController) {
  Add("A", E_ACTIONTYPE_REAL);
  Add("B", E_ACTIONTYPE_REAL);
  for (int k = 0; k < 3; ++k) m_oManager.AddNewLayer(0);
  m_oManager.BindDevice(0, c_uiWheel);
  m_oManager.BindDevice(0, c_uiPad);
  m_oManager.BindActionTo(StringId("A"), Bind(c_uiWheel, 0), E_PLAYER_INDEX_1, 0);
  m_oManager.BindActionTo(StringId("B"), Bind(c_uiWheel, 1), E_PLAYER_INDEX_1, 1);
  m_oManager.BindActionTo(StringId("B"), Bind(c_uiPad, 1), E_PLAYER_INDEX_1, 2);
  m_oManager.UnbindMatchingLayer(c_uiWheel);
  ASSERT_EQ(m_oManager.GetPlayerLayersCount(0), 1);
  EXPECT_EQ(m_oManager.GetActionBind(StringId("B"), 0, 0)->Controller, c_uiPad);
  EXPECT_FALSE(m_oManager.HasThisDeviceConnected(0, c_uiWheel));
  EXPECT_TRUE(m_oManager.HasThisDeviceConnected(0, c_uiPad));
  int32_t owner = 0;
  m_oDriver.GetControllerParameter(c_uiWheel, E_CONTROLLER_PARAM_OWNER, owner);
  EXPECT_EQ(owner, 5);
}

TEST_F(InputManagerTest, DeviceListsAndOwners) {
  m_oManager.BindDevice(4, 7);
  ASSERT_EQ(m_oManager.GetPlayerDevices(4)->size(), 2);  // the slot's list is entry 4 itself
  // Clearing "every player" clears players 0 to 3: entry 4 keeps what no
  // player holds.
  m_oManager.ClearDeviceBindings(4);
  EXPECT_EQ(m_oManager.GetPlayerDevices(4)->size(), 2);
  m_oManager.BindDevice(1, c_uiPad);
  int32_t owner = 0;
  m_oDriver.GetControllerParameter(c_uiPad, E_CONTROLLER_PARAM_OWNER, owner);
  EXPECT_EQ(owner, 1);
  EXPECT_EQ(m_oManager.IsDeviceAlreadyBound(c_uiPad), 1);
  EXPECT_EQ(m_oManager.IsDeviceAlreadyBound(c_uiWheel), 4);
  EXPECT_FALSE(m_oManager.IsAvailableDevice(c_uiPad));
  EXPECT_TRUE(m_oManager.IsAvailableDevice(c_uiWheel));
  EXPECT_FALSE(m_oManager.IsAvailableDevice(9));  // nothing plugged there
  EXPECT_TRUE(m_oManager.HasDevice(1));
  EXPECT_TRUE(m_oManager.HasADeviceConnected(1));
  EXPECT_EQ(m_oManager.HasADeviceFamilyConnected(1, 4u), c_uiPad);
  EXPECT_EQ(m_oManager.HasADeviceFamilyConnected(1, 32u), c_uiNoController);
  Array<uint32_t> pads;
  m_oManager.GetDevices(1, pads, 4);
  EXPECT_EQ(pads.size(), 1);
  m_oManager.ClearDeviceBindings(1);
  m_oDriver.GetControllerParameter(c_uiPad, E_CONTROLLER_PARAM_OWNER, owner);
  EXPECT_EQ(owner, 255);
  EXPECT_FALSE(m_oManager.GetPlayerDevices(4)->Contains(c_uiPad));
  // Unbinding clears every result.
  const int a = Add("A", E_ACTIONTYPE_REAL);
  m_oManager.AddNewLayer(2);
  m_oManager.BindDevice(2, c_uiPad);
  m_oManager.BindActionTo(StringId("A"), Bind(c_uiPad, 0), E_PLAYER_INDEX_3, 0);
  m_oDriver.Hold(c_uiPad, 0, 1.0f);
  Step();
  EXPECT_EQ(m_oManager.GetActionResult(a, E_PLAYER_INDEX_3, 0)->State, 1.0f);
  m_oManager.UnbindDevice(c_uiPad);
  EXPECT_EQ(m_oManager.GetActionResult(a, E_PLAYER_INDEX_3, 0)->State, 0.0f);
  m_oDriver.GetControllerParameter(c_uiPad, E_CONTROLLER_PARAM_OWNER, owner);
  EXPECT_EQ(owner, 5);
  EXPECT_FALSE(m_oManager.HasDevice(2));
  // Out of range: nothing happens, queries say no.
  m_oManager.BindDevice(5, c_uiPad);
  m_oManager.BindDevice(0, 16);
  EXPECT_EQ(m_oManager.GetPlayerDevices(5), nullptr);
  EXPECT_FALSE(m_oManager.HasDevice(0));
}

TEST_F(InputManagerTest, DevicesOnLayers) {
  Add("A", E_ACTIONTYPE_REAL);
  m_oManager.AddNewLayer(0);
  m_oManager.AddNewLayer(0);
  m_oManager.BindDevice(0, c_uiPad);
  m_oManager.BindDevice(0, c_uiWheel);
  m_oManager.BindActionTo(StringId("A"), Bind(c_uiWheel, 0), E_PLAYER_INDEX_1, 0);
  EXPECT_TRUE(m_oManager.HasThisDeviceOnCurrentLayers(0, 0xC24F046D, 7));
  EXPECT_FALSE(m_oManager.HasThisDeviceOnMasterLayer(0, 0xC24F046D, 7));  // master is layer 1
  EXPECT_FALSE(m_oManager.HasThisDeviceOnCurrentLayers(0, 0x028E045E, 0));
  m_oManager.UnbindUnusedDevices(0);
  EXPECT_FALSE(m_oManager.HasThisDeviceConnected(0, c_uiPad));
  EXPECT_TRUE(m_oManager.HasThisDeviceConnected(0, c_uiWheel));
}

TEST_F(InputManagerTest, PreferredFamilies) {
  m_oManager.BindDevice(0, c_uiKeyboard);
  m_oManager.BindDevice(0, c_uiMouse);
  EXPECT_EQ(m_oManager.GetPreferedDeviceFamily(0), 4u);
  m_oManager.BindDevice(0, c_uiWheel);
  EXPECT_EQ(m_oManager.GetPreferedDeviceFamily(0), 32u);

  Add("A", E_ACTIONTYPE_REAL);
  Add("B", E_ACTIONTYPE_REAL);
  EXPECT_EQ(m_oManager.GetPreferedLayerDeviceFamily(0, 0), 0u);
  m_oManager.AddNewLayer(0);
  m_oDriver.Plug(5, 64, 1, 1, "Pedals");
  m_oDriver.Plug(6, 256, 2, 2, "Joy-Con");
  m_oManager.BindActionTo(StringId("A"), Bind(c_uiKeyboard, 30), E_PLAYER_INDEX_1, 0);
  EXPECT_EQ(m_oManager.GetPreferedLayerDeviceFamily(0, 0), 1u);
  m_oManager.BindActionTo(StringId("B"), Bind(6, 16), E_PLAYER_INDEX_1, 0);
  EXPECT_EQ(m_oManager.GetPreferedLayerDeviceFamily(0, 0), 4u);  // a console pad counts as a pad
  m_oManager.BindActionTo(StringId("B"), Bind(5, 1), E_PLAYER_INDEX_1, 0);
  EXPECT_EQ(m_oManager.GetPreferedLayerDeviceFamily(0, 0), 32u);  // pedals count as the wheel
  EXPECT_EQ(m_oManager.GetPreferedActionDeviceFamily(StringId("B"), 0, 0), 32u);
  EXPECT_EQ(m_oManager.GetPreferedActionDeviceFamily(StringId("NONE"), 0, 0), 0u);
}

TEST(InputManagerLayers, TheWheelAngleOfALayer) {
  WheelDriver driver;
  ASSERT_EQ(driver.CreateDefault(), c_iResultOk);
  driver.Plug(1, 32, 0xC24F046D, 7, "Wheel");
  InputManager manager;
  ASSERT_EQ(manager.Create(&driver, false, -1.0f), c_iResultOk);
  Action steer;
  steer.Name = StringId("STEER");
  manager.AddAction(steer);
  manager.AddNewLayer(0);
  manager.AddNewLayer(0);
  ActionBind bind;
  bind.Controller = 1;
  bind.ControllerInputId = 0;
  manager.BindActionTo(StringId("STEER"), bind, E_PLAYER_INDEX_1, 0);
  EXPECT_EQ(manager.SetCurrentLayerMaxWheelAngle(E_PLAYER_INDEX_1, 1), 0u);  // not a wheel layer
  EXPECT_EQ(manager.SetCurrentLayerMaxWheelAngle(E_PLAYER_INDEX_1, 0), 380u);
  EXPECT_EQ(driver.m_uiApplied, 380u);
  manager.AddLayerParamConfig(E_PLAYER_INDEX_1, 0, String("MaxWheelAngle"), 900);
  EXPECT_EQ(manager.SetCurrentLayerMaxWheelAngle(E_PLAYER_INDEX_1, 0), 540u);
  manager.AddLayerParamConfig(E_PLAYER_INDEX_1, 0, String("MaxWheelAngle"), 10);
  EXPECT_EQ(manager.SetCurrentLayerMaxWheelAngle(E_PLAYER_INDEX_1, 0), 40u);
  EXPECT_EQ(manager.SetCurrentLayerMaxWheelAngle(E_PLAYER_INDEX_1, 9), 0u);
}

TEST_F(InputManagerTest, LayerParametersKeepTheNewestValue) {
  Add("A", E_ACTIONTYPE_REAL);
  m_oManager.AddNewLayer(0);
  for (const char* name : {"One", "Two", "Three"}) m_oManager.AddLayerParamConfig(E_PLAYER_INDEX_1, 0, String(name), 1);
  m_oManager.AddLayerParamConfig(E_PLAYER_INDEX_1, 0, String("Angle"), 200);
  m_oManager.AddLayerParamConfig(E_PLAYER_INDEX_1, 0, String("Angle"), 300);
  EXPECT_EQ(m_oManager.GetPlayerLayers(0)->LayerParams[0].size(), 5);
  EXPECT_EQ(m_oManager.GetLayerParamConfig(E_PLAYER_INDEX_1, 0, String("Angle")), 300);
  EXPECT_EQ(m_oManager.GetLayerParamConfig(E_PLAYER_INDEX_1, 0, String("Other")), -1);
  // A full list drops the older value of the name it adds again.
  for (int i = 0; i < 10; ++i) m_oManager.AddLayerParamConfig(E_PLAYER_INDEX_1, 0, String("Filler"), i);
  EXPECT_EQ(m_oManager.GetPlayerLayers(0)->LayerParams[0].size(), 15);
  m_oManager.AddLayerParamConfig(E_PLAYER_INDEX_1, 0, String("Angle"), 400);
  EXPECT_EQ(m_oManager.GetPlayerLayers(0)->LayerParams[0].size(), 15);
  EXPECT_EQ(m_oManager.GetLayerParamConfig(E_PLAYER_INDEX_1, 0, String("Angle")), 400);
  m_oManager.AddLayerParamConfig(E_PLAYER_INDEX_1, 1, String("Angle"), 1);  // no layer 1: nothing
}

TEST_F(InputManagerTest, VibrationReachesOnlyPads) {
  m_oManager.BindDevice(0, c_uiPad);
  m_oManager.BindDevice(0, c_uiWheel);
  m_oManager.SetPlayerVibration(0, 27, 30000);
  int32_t value = 0;
  m_oDriver.GetControllerParameter(c_uiPad, 27, value);
  EXPECT_EQ(value, 30000);
  m_oDriver.GetControllerParameter(c_uiWheel, 27, value);
  EXPECT_EQ(value, 0);
}

TEST_F(InputManagerTest, FamilyRestrictions) {
  m_oManager.RestrictDeviceFamily(4 | 32, 4);
  EXPECT_TRUE(m_oManager.IsRestrictedDeviceFamily(36, 4));
  EXPECT_TRUE(m_oManager.IsRestrictedDeviceFamily(4, 2));
  m_oManager.UnrestrictDeviceFamily(32, 1);
  EXPECT_FALSE(m_oManager.IsRestrictedDeviceFamily(36, 4));
  EXPECT_TRUE(m_oManager.IsRestrictedDeviceFamily(36, 0));
  EXPECT_FALSE(m_oManager.IsRestrictedDeviceFamily(36, 1));
  m_oManager.ClearDeviceFamilyRestrictions(4);
  EXPECT_FALSE(m_oManager.IsRestrictedDeviceFamily(4, 0));
  RecordingListener listener;
  m_oManager.AddFamilyListener(&listener);
  EXPECT_TRUE(m_oManager.UpdateLastFamilyBinded(4, 2));
  EXPECT_FALSE(m_oManager.UpdateLastFamilyBinded(4, 2));
  EXPECT_EQ(listener.m_aCalls.size(), 1u);
  EXPECT_FALSE(m_oManager.UpdateLastFamilyBinded(4, 9));
}

TEST_F(InputManagerTest, StateChangesOfTheFrame) {
  m_oDriver.Hold(c_uiWheel, 2, 0.5f);
  EXPECT_EQ(m_oManager.UpdateDriver(), c_iResultOk);
  EXPECT_TRUE(m_oManager.HasControllerStatesChanged(c_uiWheel));
  EXPECT_FALSE(m_oManager.HasControllerStatesChanged(c_uiPad));
  EXPECT_TRUE(m_oManager.HasControllersStatesChanged());
  EXPECT_EQ(m_oManager.UpdateDriver(), c_iResultOk);
  EXPECT_FALSE(m_oManager.HasControllersStatesChanged());
}
