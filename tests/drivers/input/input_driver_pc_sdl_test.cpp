// The PC driver over SDL itself, headless: it starts, finds no device on a
// machine without any, and leaves the keyboard and mouse unconnected.
#include <gtest/gtest.h>

#include <cstdlib>

#include "drivers/input/input_driver_pc.h"
#include "engine/core/result.h"

namespace Arvenne::Input {
namespace {

TEST(InputDriverPCOverSdl, StartsHeadlessAsTheSdlDriver) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  InputDriverDesc desc;
  desc.m_sDriver = "SDL";
  ASSERT_EQ(InputDriver::CreateDriver(desc), c_iResultOk);
  auto* driver = dynamic_cast<InputDriverPC*>(InputDriver::GetInstance());
  ASSERT_NE(driver, nullptr);
  EXPECT_TRUE(driver->GetAdapter()->IsStarted());
  EXPECT_EQ(driver->GetErrorCount(), 0u);
  EXPECT_TRUE(driver->Update(16.0f));
  EXPECT_FALSE(driver->IsControllerConnected(c_uiKeyboardSlot));
  EXPECT_FALSE(driver->IsControllerConnected(c_uiMouseSlot));
  EXPECT_EQ(InputDriver::DestroyDriver(), c_iResultOk);
  EXPECT_EQ(InputDriver::GetInstance(), nullptr);
}

}  // namespace
}  // namespace Arvenne::Input
