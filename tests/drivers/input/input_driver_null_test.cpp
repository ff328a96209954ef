// The null driver playing scripted input.
#include "drivers/input/input_driver_null.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/result.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/input/input_manager.h"
#include "tests/engine/filesystem/temp_folder.h"
#include "tests/support/log_capture.h"

using namespace Arvenne;
using namespace Arvenne::Input;

namespace {

int SetScript(InputDriverNull& driver, const std::string& text) {
  return driver.SetScript(text.c_str(), text.size(), "<test>");
}

// COMMON:/ on a temporary folder for scripts given by path.
class ScriptFiles : public testing::Test {
 protected:
  void SetUp() override {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    m_sPrevious = cwd;
    ASSERT_EQ(chdir(m_oFolder.Host().c_str()), 0);
    ASSERT_EQ(Core::FileSystemController::CreateInstance(), c_iResultOk);
    Core::FileSystemController* files = Core::FileSystemController::GetInstance();
    std::filesystem::create_directories(m_oFolder.Host("common"));
    ASSERT_EQ(files->Mount(m_oFolder.Path("common"), Core::E_DEFAULT), c_iResultOk);
    ASSERT_EQ(files->AddAlias(Core::VirtualPath("COMMON:/"), m_oFolder.Path("common")), c_iResultOk);
  }
  void TearDown() override {
    EXPECT_EQ(Core::FileSystemController::DestroyInstance(), c_iResultOk);
    EXPECT_EQ(chdir(m_sPrevious.c_str()), 0);
  }
  Core::Testing::TempFolder m_oFolder;
  std::string m_sPrevious;
};

}  // namespace

TEST(InputDriverNull, IsTheDriverNamedNull) {
  InputDriverDesc desc;  // no name: "Null"
  ASSERT_EQ(InputDriver::CreateDriver(desc), c_iResultOk);
  EXPECT_NE(dynamic_cast<InputDriverNull*>(InputDriver::GetInstance()), nullptr);
  EXPECT_EQ(InputDriver::GetInstance()->GetControllerMaxCount(), 16u);
  int32_t exclusive = -1;
  EXPECT_TRUE(InputDriver::GetInstance()->GetControllerParameter(c_uiKeyboardSlot, 31, exclusive));
  EXPECT_EQ(exclusive, 1);
  EXPECT_EQ(InputDriver::DestroyDriver(), c_iResultOk);
}

TEST(InputDriverNull, PlaysPlugsValuesAndUnplugsByUpdateCount) {
  InputDriverNull driver;
  ASSERT_EQ(driver.Create(InputDriverDesc()), c_iResultOk);
  ASSERT_EQ(SetScript(driver,
                      "0 plug 0 4 0x028E045E 0 0 XInput Controller 0\n"
                      "0 set 0 18 1\n"
                      "2 set 0 0 -0.5\n"
                      "2 set 0 18 0\n"
                      "4 unplug 0\n"
                      "6 plug 0 4 0x028E045E 0 0 XInput Controller 0\n"),
            c_iResultOk);
  driver.Update(16.0f);  // update 0
  EXPECT_TRUE(driver.IsControllerConnected(0));
  EXPECT_STREQ(driver.GetControllerName(0), "XInput Controller 0");
  EXPECT_EQ(driver.GetController(0)->m_iXInputUser, 0);
  EXPECT_EQ(driver.GetFrameEventsByType(FrameEvent::E_PLUGGED).size(), 1);
  EXPECT_EQ(driver.GetControllerState(0, 18), 1.0f);
  driver.Update(16.0f);  // values hold
  EXPECT_EQ(driver.GetControllerState(0, 18), 1.0f);
  EXPECT_EQ(driver.GetControllerPreviousState(0, 18), 1.0f);
  driver.Update(16.0f);  // update 2
  EXPECT_EQ(driver.GetControllerState(0, 0), -0.5f);
  EXPECT_EQ(driver.GetControllerState(0, 18), 0.0f);
  driver.Update(16.0f);
  driver.Update(16.0f);  // update 4
  EXPECT_FALSE(driver.IsControllerConnected(0));
  EXPECT_EQ(driver.GetFrameEventsByType(FrameEvent::E_UNPLUGGED).size(), 1);
  EXPECT_EQ(driver.GetControllerState(0, 0), -0.5f);  // the last values stay
  EXPECT_EQ(driver.GetControllerGUIDProduct(0), 0x028E045Eu);
  EXPECT_FALSE(driver.IsScriptFinished());
  driver.Update(16.0f);
  driver.Update(16.0f);  // update 6
  EXPECT_TRUE(driver.IsControllerConnected(0));
  EXPECT_TRUE(driver.IsScriptFinished());
  EXPECT_EQ(driver.GetControllerCount(), 1u);
}

// A script handed over later counts from that moment, however many updates
// ran before (a level that took long to load).
TEST(InputDriverNull, AScriptGivenLaterCountsFromThen) {
  InputDriverNull driver;
  ASSERT_EQ(driver.Create(InputDriverDesc()), c_iResultOk);
  for (int i = 0; i < 37; ++i) driver.Update(16.0f);
  ASSERT_EQ(SetScript(driver, "1 plug 14 1 0 0 -1 Keyboard\n1 set 14 30 1\n"), c_iResultOk);
  driver.Update(16.0f);
  EXPECT_FALSE(driver.IsControllerConnected(14));
  driver.Update(16.0f);
  EXPECT_TRUE(driver.IsControllerConnected(14));
  EXPECT_EQ(driver.GetControllerState(14, 30), 1.0f);
  EXPECT_EQ(driver.GetScriptUpdateCount(), 2u);
  // A bad script is refused and the one playing stays.
  LogCapture capture;
  EXPECT_EQ(SetScript(driver, "0 set 14 300 1\n"), c_iResultFail);
  EXPECT_NE(capture.Take().find("<test>(1): the slot has no such input"), std::string::npos);
  EXPECT_TRUE(driver.IsScriptFinished());
  EXPECT_EQ(driver.GetControllerState(14, 30), 1.0f);
}

TEST_F(ScriptFiles, TheSettingsScriptPlaysFromTheFirstUpdate) {
  m_oFolder.Put("common/INPUT/LAP.TXT", "0 plug 1 32 0xC24F046D 5 -1 Wheel\n3 set 1 0 0.25\n");
  InputDriverDesc desc;
  desc.m_sScript = "COMMON:/INPUT/LAP.TXT";
  InputDriverNull driver;
  ASSERT_EQ(driver.Create(desc), c_iResultOk);
  for (int i = 0; i < 4; ++i) driver.Update(16.0f);
  EXPECT_EQ(driver.GetControllerFamily(1), 32u);
  EXPECT_EQ(driver.GetControllerIDWithFamily(32), 1u);
  EXPECT_EQ(driver.GetControllerState(1, 0), 0.25f);
}

TEST_F(ScriptFiles, ABadOrMissingScriptFailsTheCreation) {
  m_oFolder.Put("common/INPUT/BAD.TXT", "# header\n0 plug 1 32 1 1 -1 Wheel\nsoon set 1 0 1\n");
  InputDriverDesc desc;
  desc.m_sScript = "COMMON:/INPUT/BAD.TXT";
  LogCapture capture;
  {
    InputDriverNull driver;
    EXPECT_EQ(driver.Create(desc), c_iResultFail);
    EXPECT_NE(capture.Take().find("COMMON:/INPUT/BAD.TXT(3): the update count is not a whole number"),
              std::string::npos);
  }
  desc.m_sScript = "COMMON:/INPUT/MISSING.TXT";
  InputDriverNull driver;
  EXPECT_EQ(driver.Create(desc), c_iResultFail);
  EXPECT_NE(capture.Take().find("COMMON:/INPUT/MISSING.TXT: the input script cannot be read"), std::string::npos);
}

TEST_F(ScriptFiles, TheRecorderSavesWhatTheManagerSampled) {
  InputDriverNull driver;
  ASSERT_EQ(driver.Create(InputDriverDesc()), c_iResultOk);
  ASSERT_EQ(SetScript(driver, "0 plug 2 4 7 8 1 Pad\n1 set 2 5 0.75\n"), c_iResultOk);
  InputManager manager;
  ASSERT_EQ(manager.Create(&driver, false, -1.0f), c_iResultOk);
  InputRecorder recorder;
  recorder.Start(driver);
  manager.SetRecorder(&recorder);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(manager.UpdateDriver(), c_iResultOk);
  manager.SetRecorder(nullptr);
  ASSERT_EQ(recorder.Save(Core::VirtualPath("COMMON:/RECORDED.TXT")), c_iResultOk);
  EXPECT_EQ(m_oFolder.Get("common/RECORDED.TXT"),
            "# Arvenne input script: <update> plug|unplug|set <slot> ...\n"
            "0 plug 2 4 0x00000007 0x00000008 1 Pad\n"
            "1 set 2 5 0.75\n");
}
