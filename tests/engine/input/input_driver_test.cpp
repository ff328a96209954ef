// The driver base: slot table, samples and frame events, look-ups, errors,
// parameters, callbacks and their arguments.
#include "engine/input/input_driver.h"

#include <gtest/gtest.h>

#include "engine/core/result.h"
#include "engine/input/controller_device.h"
#include "tests/engine/input/input_test_driver.h"
#include "tests/support/log_capture.h"

using namespace Arvenne;
using namespace Arvenne::Input;
using Arvenne::Input::Testing::TestDriver;

namespace {

struct CountedDevice : ControllerDeviceGeneric {
  explicit CountedDevice(int* deleted) : m_pDeleted(deleted) {}
  ~CountedDevice() override { ++*m_pDeleted; }
  int* m_pDeleted;
};

struct CountedArg : ControllerCallbackArg {
  explicit CountedArg(int* deleted) : m_pDeleted(deleted) {}
  ~CountedArg() override { ++*m_pDeleted; }
  int* m_pDeleted;
};

}  // namespace

TEST(InputDriver, TheDefaultTableHasSixteenSlotsOfTheirFamilies) {
  TestDriver driver;
  ASSERT_EQ(driver.CreateDefault(), c_iResultOk);
  ASSERT_EQ(driver.GetControllerMaxCount(), 16u);
  EXPECT_EQ(driver.GetControllerCount(), 0u);
  for (uint32_t slot = 0; slot < 13; ++slot) {
    EXPECT_EQ(driver.GetControllerFamily(slot), 32u);
    EXPECT_EQ(driver.GetControllerInputCount(slot), 160u);
    EXPECT_TRUE(driver.IsControllerActive(slot));
    EXPECT_EQ(driver.GetController(slot)->m_iXInputUser, -1);
  }
  EXPECT_EQ(driver.GetControllerFamily(13), 2u);
  EXPECT_EQ(driver.GetControllerInputCount(13), 20u);
  EXPECT_EQ(driver.GetControllerFamily(14), 1u);
  EXPECT_EQ(driver.GetControllerInputCount(14), 256u);
  EXPECT_EQ(driver.GetControllerFamily(15), 128u);
  EXPECT_EQ(driver.GetControllerInputCount(15), 1u);
  EXPECT_EQ(driver.GetController(16), nullptr);
}

TEST(InputDriver, MoreThanSixteenSlotsAreRefused) {
  ControllerSlotDesc descs[17];
  InputDriverDesc desc;
  desc.m_pSlotDescs = descs;
  desc.m_uiControllerCount = 17;
  TestDriver driver;
  LogCapture capture;
  EXPECT_EQ(driver.Create(desc), c_iResultFail);
  EXPECT_EQ(capture.Errors().size(), 1u);
  EXPECT_EQ(driver.GetControllerMaxCount(), 0u);
}

// An event for a value moving from `from` to `to` on a connected pad.
TEST(InputDriver, StateChangeEventThresholds) {
  struct Case {
    float from, to;
    bool event;
  };
  const Case cases[] = {
      {0.30f, 0.3009f, false},  // |d| 0.0009
      {0.30f, 0.302f, true},    // mid-travel and |d| above 0.001
      {0.90f, 0.93f, false},    // outside mid-travel, |d| under 0.05
      {0.90f, 0.96f, true},     // |d| above 0.05
      {0.0f, -0.06f, true},
  };
  for (const Case& c : cases) {
    TestDriver driver;
    ASSERT_EQ(driver.CreateDefault(), c_iResultOk);
    driver.Plug(2, 4);
    driver.Hold(2, 0, c.from);
    driver.Update(16.0f);
    driver.Update(16.0f);
    driver.Hold(2, 0, c.to);
    driver.Update(16.0f);
    const Array<FrameEvent> events = driver.GetFrameEventsByType(FrameEvent::E_STATE_CHANGE);
    ASSERT_EQ(events.size(), c.event ? 1 : 0) << c.from << " -> " << c.to;
    if (c.event) {
      EXPECT_EQ(events[0].m_iController, 2);
      EXPECT_EQ(events[0].m_iInput, 0);
      EXPECT_FLOAT_EQ(events[0].m_fState, c.to);
      EXPECT_FLOAT_EQ(events[0].m_fDelta, c.to - c.from);
    }
  }
}

TEST(InputDriver, PlugAndUnplugEventsComeInTheUpdateThatMadeThem) {
  TestDriver driver;
  ASSERT_EQ(driver.CreateDefault(), c_iResultOk);
  driver.m_xOnUpdate = [](TestDriver& d) {
    if (d.GetLastUpdateFrame() == 2) d.Plug(4, 4);
    if (d.GetLastUpdateFrame() == 4) d.Unplug(4);
  };
  int plugged = 0, unplugged = 0;
  for (int frame = 1; frame <= 5; ++frame) {
    driver.Update(16.0f);
    for (const FrameEvent& event : driver.GetFrameEvents()) {
      EXPECT_EQ(event.m_iController, 4);
      if (event.m_eType == FrameEvent::E_PLUGGED) {
        EXPECT_EQ(frame, 2);
        ++plugged;
      }
      if (event.m_eType == FrameEvent::E_UNPLUGGED) {
        EXPECT_EQ(frame, 4);
        ++unplugged;
      }
    }
  }
  EXPECT_EQ(plugged, 1);
  EXPECT_EQ(unplugged, 1);
  EXPECT_EQ(driver.GetControllerCount(), 0u);
}

TEST(InputDriver, AButtonHeldTwoUpdatesIsPressedOnTheFirstOnly) {
  TestDriver driver;
  ASSERT_EQ(driver.CreateDefault(), c_iResultOk);
  driver.Plug(0, 4);
  driver.Update(16.0f);
  driver.Hold(0, 18, 1.0f);
  driver.Update(16.0f);
  EXPECT_TRUE(driver.GetControllerButtonState(0, 18));
  driver.Update(16.0f);
  EXPECT_FALSE(driver.GetControllerButtonState(0, 18));
  EXPECT_EQ(driver.GetControllerState(0, 18), 1.0f);
  EXPECT_FALSE(driver.GetControllerButtonState(0, 400));
}

TEST(InputDriver, OutOfRangeReadsGiveZeroNullOrSixteen) {
  TestDriver driver;
  EXPECT_EQ(driver.GetControllerIDWithFamily(32), c_uiNoController);  // no table at all
  ASSERT_EQ(driver.CreateDefault(), c_iResultOk);
  EXPECT_EQ(driver.GetControllerState(16, 0), 0.0f);
  EXPECT_EQ(driver.GetControllerState(15, 1), 0.0f);
  EXPECT_EQ(driver.GetController(99), nullptr);
  EXPECT_STREQ(driver.GetControllerName(99), "");
  EXPECT_EQ(driver.AddController(16), nullptr);
  int32_t value = 7;
  EXPECT_FALSE(driver.GetControllerParameter(16, 0, value));
  EXPECT_EQ(value, 7);
}

TEST(InputDriver, ErrorStacksHoldSixteenAndMarkTheOverflow) {
  TestDriver driver;
  ASSERT_EQ(driver.CreateDefault(), c_iResultOk);
  for (int i = 1; i <= 16; ++i) EXPECT_EQ(driver.AddError(i), i);
  EXPECT_EQ(driver.AddError(17), 16);
  EXPECT_EQ(driver.GetErrorCount(), 16u);
  EXPECT_EQ(driver.GetError(14u), 15);
  EXPECT_EQ(driver.GetError(15u), -1);
  for (int i = 1; i <= 17; ++i) driver.AddError(3u, -i);
  EXPECT_EQ(driver.GetErrorCount(3u), 16u);
  EXPECT_EQ(driver.GetError(3u, 15u), -1);
  EXPECT_EQ(driver.GetError(3u, 0u), -1 * 1);
  EXPECT_TRUE(driver.ClearErrorStack(3));
  EXPECT_EQ(driver.GetErrorCount(3u), 0u);
  EXPECT_TRUE(driver.ClearAllErrors());
  EXPECT_EQ(driver.GetErrorCount(), 0u);
}

TEST(InputDriver, ParametersAbove31AreRefusedAndWritesAreMarked) {
  TestDriver driver;
  ASSERT_EQ(driver.CreateDefault(), c_iResultOk);
  int32_t value = 0;
  EXPECT_FALSE(driver.GetControllerParameter(0, 32, value));
  EXPECT_FALSE(driver.SetControllerParameter(0, 32, 1));
  EXPECT_TRUE(driver.SetControllerParameter(0, 27, 40000));
  EXPECT_TRUE(driver.GetControllerParameter(0, 27, value));
  EXPECT_EQ(value, 40000);
  EXPECT_EQ(driver.GetController(0)->m_uiParameterChanged, 1u << 27);
}

TEST(InputDriver, GuidAndFamilyLookUps) {
  TestDriver driver;
  ASSERT_EQ(driver.CreateDefault(), c_iResultOk);
  // The default table's empty slots carry family 32 but hold no wheel.
  EXPECT_EQ(driver.GetControllerIDWithFamily(32), c_uiNoController);
  EXPECT_EQ(driver.GetControllerCountPerFamily(32u), 0);
  driver.Plug(3, 32, 0xC24F046D, 10);
  driver.Plug(5, 32, 0xC24F046D, 11);
  driver.Plug(6, 4, 0x028E045E, 0);
  EXPECT_EQ(driver.GetControllerIDWithFamily(32), 3u);
  EXPECT_EQ(driver.GetControllerCountPerFamily(32u), 2);
  EnumDeviceFamily wheel;
  wheel = 32;
  ASSERT_EQ(driver.GetControllerPerFamily(wheel).size(), 2);
  EXPECT_EQ(driver.GetControllerPerFamily(wheel)[1], 5u);
  EXPECT_EQ(driver.FindControllerByGUID(0xC24F046D, 0xFFFFFFFF), 3u);
  EXPECT_EQ(driver.FindControllerByGUID(0xC24F046D, 11), 5u);
  EXPECT_EQ(driver.FindControllerByGUID(0xC24F046D, 12), c_uiNoController);
  EXPECT_TRUE(driver.IsControllerWithGUIDInstanceActive(11, 32));
  EXPECT_FALSE(driver.IsControllerWithGUIDInstanceActive(11, 4));
  EXPECT_TRUE(driver.IsControllerWithGUIDProductActive(0x028E045E, 0));
  Array<uint32_t> slots;
  driver.RetrieveActiveDeviceIdsWithGUIDProduct(0xC24F046D, slots);
  ASSERT_EQ(slots.size(), 2);
  EXPECT_EQ(slots[0], 3u);
  EXPECT_EQ(driver.GetControllerCount(), 3u);
}

TEST(InputDriver, ResetsFreeTheDeviceObjectAndArgumentsAreDeletedOnce) {
  int devices = 0, arguments = 0;
  {
    ControllerSlotDesc descs[2];
    descs[0].m_uiFamily = descs[1].m_uiFamily = 4;
    descs[0].m_uiInputCount = descs[1].m_uiInputCount = 160;
    descs[0].m_apArguments[E_CONTROLLER_CALLBACK_UPDATE] = new CountedArg(&arguments);
    InputDriverDesc desc;
    desc.m_pSlotDescs = descs;
    desc.m_uiControllerCount = 2;
    TestDriver driver;
    ASSERT_EQ(driver.Create(desc), c_iResultOk);
    driver.GetController(0)->m_pDevice = new CountedDevice(&devices);
    driver.ResetController(0);
    EXPECT_EQ(devices, 1);
    EXPECT_EQ(driver.GetController(0)->m_pDevice, nullptr);
    // A slot-owned argument replaced by another is deleted; the
    // description's own goes with the driver.
    driver.SetControllerUpdateArg(0, new CountedArg(&arguments));
    driver.SetControllerUpdateArg(0, new CountedArg(&arguments));
    EXPECT_EQ(arguments, 1);
    driver.ResetController(0);  // back to the description's argument
    EXPECT_EQ(arguments, 2);
    driver.SetControllerDestroyArg(1, new CountedArg(&arguments));
    driver.GetController(1)->m_pDevice = new CountedDevice(&devices);
  }
  EXPECT_EQ(devices, 2);
  EXPECT_EQ(arguments, 4);
}

TEST(InputDriver, CallbacksRunForActiveSlotsAndCarryValuesForward) {
  static int s_iUpdates = 0, s_iDestroys = 0, s_iCreates = 0;
  s_iUpdates = s_iDestroys = s_iCreates = 0;
  ControllerSlotDesc descs[2];
  for (ControllerSlotDesc& desc : descs) {
    desc.m_uiFamily = 4;
    desc.m_uiInputCount = 4;
    desc.m_apCallbacks[E_CONTROLLER_CALLBACK_CREATE] = [](InputDriver*, uint32_t, ControllerCallbackArg*) {
      ++s_iCreates;
      return true;
    };
    desc.m_apCallbacks[E_CONTROLLER_CALLBACK_UPDATE] = [](InputDriver* d, uint32_t slot, ControllerCallbackArg*) {
      ++s_iUpdates;
      d->CopyControllerPreviousState(slot);
      return true;
    };
    desc.m_apCallbacks[E_CONTROLLER_CALLBACK_DESTROY] = [](InputDriver*, uint32_t, ControllerCallbackArg*) {
      ++s_iDestroys;
      return true;
    };
  }
  descs[0].m_bActive = 1;
  InputDriverDesc desc;
  desc.m_pSlotDescs = descs;
  desc.m_uiControllerCount = 2;
  {
    TestDriver driver;
    ASSERT_EQ(driver.Create(desc), c_iResultOk);
    EXPECT_EQ(s_iCreates, 2);
    driver.Update(16.0f);
    driver.GetController(0)->m_pCurrentState[2] = 0.5f;
    driver.Update(16.0f);
    driver.Update(16.0f);
    EXPECT_EQ(s_iUpdates, 3);  // slot 1 is not active
    EXPECT_EQ(driver.GetControllerState(0, 2), 0.5f);
    EXPECT_EQ(driver.GetLastUpdateFrame(), 3u);
    EXPECT_EQ(driver.GetLastDeltaTimeMs(), 16.0f);
  }
  EXPECT_EQ(s_iDestroys, 2);
}

TEST(InputDriver, SteeringAndDisplayListenersAreTold) {
  struct Listener : SteeringDeviceListener, DisplayDeviceListener {
    void OnSteeringDeviceDetected(const WheelFamily& family) override { m_iFamily = family.GetIntValue(); }
    void OnDisplayDeviceDetected(ControllerDeviceGeneric* device) override { m_pDevice = device; }
    int m_iFamily = -1;
    ControllerDeviceGeneric* m_pDevice = nullptr;
  } listener;
  TestDriver driver;
  driver.AddSteeringDeviceListener(&listener);
  driver.AddDisplayDeviceListener(&listener);
  WheelFamily fanatec;
  fanatec = 3;
  driver.LaunchEvtSteeringDeviceDetected(fanatec);
  EXPECT_EQ(listener.m_iFamily, 3);
  EXPECT_STREQ(driver.GetLastSteeringWheelFamilyDetected().GetName(), "FANATEC");
  ControllerDeviceGeneric device;
  driver.LaunchEvtLEDDisplayDeviceDetected(&device);
  EXPECT_EQ(listener.m_pDevice, &device);
}

TEST(InputDriver, InputsAreDescribedFromTheFamily) {
  TestDriver driver;
  ASSERT_EQ(driver.CreateDefault(), c_iResultOk);
  driver.Plug(0, 4);
  driver.Plug(13, 2);
  driver.Plug(14, 1);
  const Controller& pad = *driver.GetController(0);
  EXPECT_STREQ(driver.GetControllerInputName(0, 0), "Left X Axis");
  EXPECT_STREQ(driver.GetControllerInputName(0, 16), "Y Button");
  EXPECT_STREQ(driver.GetControllerInputName(0, 26), "Button_11");
  EXPECT_STREQ(driver.GetControllerInputName(0, 147), "DPad Left");
  EXPECT_EQ(pad.m_pInputs[147].m_iType, E_INPUT_TYPE_POV);
  EXPECT_EQ(pad.m_uiPovCount, 4u);
  EXPECT_EQ(pad.m_uiButtonCount, 128u);
  EXPECT_STREQ(driver.GetControllerInputName(13, 3), "Right Click");
  EXPECT_STREQ(driver.GetControllerInputName(14, 203), "Left_arrow");
  // Scan codes without a key get a plain name.
  EXPECT_STREQ(driver.GetControllerInputName(14, 84), "Input 84");
  EXPECT_STREQ(driver.GetControllerInputName(14, 256), "");
  // The keyboard and mouse count once, as their detection does.
  EXPECT_EQ(driver.GetControllerCount(), 3u);
  driver.Unplug(14);
  driver.Plug(14, 1);
  EXPECT_EQ(driver.GetControllerCount(), 3u);
}

TEST(InputDriver, DriversAreMadeByTheirRegisteredName) {
  LogCapture capture;
  EXPECT_FALSE(InputDriver::RegisterDriverType("", [] { return static_cast<InputDriver*>(nullptr); }));
  EXPECT_TRUE(InputDriver::RegisterDriverType("Test", []() -> InputDriver* { return new TestDriver; }));
  EXPECT_FALSE(InputDriver::RegisterDriverType("Test", []() -> InputDriver* { return new TestDriver; }));
  InputDriverDesc desc;
  desc.m_sDriver = "Nothing";
  EXPECT_EQ(InputDriver::CreateDriver(desc), c_iResultFail);
  EXPECT_EQ(InputDriver::GetInstance(), nullptr);
  EXPECT_NE(capture.Take().find("Unknown input driver \"Nothing\""), std::string::npos);
  desc.m_sDriver = "Test";
  EXPECT_EQ(InputDriver::CreateDriver(desc), c_iResultOk);
  ASSERT_NE(InputDriver::GetInstance(), nullptr);
  EXPECT_EQ(InputDriver::GetInstance()->GetControllerMaxCount(), 16u);
  EXPECT_EQ(InputDriver::DestroyDriver(), c_iResultOk);
  EXPECT_EQ(InputDriver::GetInstance(), nullptr);
  EXPECT_EQ(InputDriver::DestroyDriver(), c_iResultOk);
}
