// The scripted input stream: reading it, its errors, and the recorder.
#include "engine/input/input_script.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/result.h"
#include "tests/engine/input/input_test_driver.h"
#include "tests/support/log_capture.h"

using namespace Arvenne;
using namespace Arvenne::Input;
using Arvenne::Input::Testing::TestDriver;

namespace {

int Parse(InputScript& script, const std::string& text, const InputDriver* driver = nullptr) {
  return script.Parse(text.c_str(), text.size(), "test.txt", driver);
}

}  // namespace

TEST(InputScript, ReadsPlugsUnplugsAndValues) {
  InputScript script;
  ASSERT_EQ(Parse(script,
                  "# a pad for two updates\n"
                  "\n"
                  "0 plug 2 4 0x028E045E 0x00000000 0 XInput Controller 0\r\n"
                  "0 set 2 18 1\n"
                  "  3   set 2 0 -0.333333343\n"
                  "5 unplug 2"),
            c_iResultOk);
  const Array<InputScriptEntry>& entries = script.GetEntries();
  ASSERT_EQ(entries.size(), 4);
  EXPECT_EQ(entries[0].m_eKind, InputScriptEntry::E_PLUG);
  EXPECT_EQ(entries[0].m_uiSlot, 2u);
  EXPECT_EQ(entries[0].m_uiFamily, 4u);
  EXPECT_EQ(entries[0].m_uiProductId, 0x028E045Eu);
  EXPECT_EQ(entries[0].m_iXInputUser, 0);
  EXPECT_STREQ(entries[0].m_sName.c_str(), "XInput Controller 0");
  EXPECT_EQ(entries[0].m_iLine, 3);
  EXPECT_EQ(entries[2].m_uiUpdate, 3u);
  EXPECT_EQ(entries[2].m_fValue, -0.333333343f);
  EXPECT_EQ(entries[3].m_eKind, InputScriptEntry::E_UNPLUG);
  EXPECT_EQ(entries[3].m_uiUpdate, 5u);
}

TEST(InputScript, ABadLineNamesFileAndLineAndKeepsNothing) {
  TestDriver driver;
  ASSERT_EQ(driver.CreateDefault(), c_iResultOk);
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"x set 0 0 1", "test.txt(1): the update count is not a whole number"},
      {"-1 set 0 0 1", "test.txt(1): the update count is not a whole number"},
      {"5 set 0 0 1\n4 set 0 0 1", "test.txt(2): the update count goes back"},
      {"0", "test.txt(1): no command after the update count"},
      {"0 jump 0", "test.txt(1): unknown command"},
      {"0 set 16 0 1", "test.txt(1): the driver has no such slot"},
      {"0 set 15 1 1", "test.txt(1): the slot has no such input"},
      {"0 set 0 0 nan", "test.txt(1): the value is not a finite number"},
      {"0 set 0 0 1e40", "test.txt(1): the value is not a finite number"},
      {"0 set 0 0", "test.txt(1): the value is not a finite number"},
      {"0 set 0 0 1 2", "test.txt(1): unexpected text at the end"},
      {"0 plug 0 3 1 1 0 X", "test.txt(1): the family is not a device family"},
      {"0 plug 0 4 0x1FFFFFFFF 1 0 X", "test.txt(1): the product id is not a 32-bit number"},
      {"0 plug 0 4 1 1 4 X", "test.txt(1): the XInput user is not -1 to 3"},
      {"\n\n0 unplug", "test.txt(3): the slot is not a whole number"},
  };
  for (const Case& c : cases) {
    InputScript script;
    ASSERT_EQ(Parse(script, "0 set 0 0 1\n"), c_iResultOk);
    LogCapture capture;
    EXPECT_EQ(Parse(script, c.text, &driver), c_iResultFail) << c.text;
    const std::vector<std::string> errors = capture.Errors();
    ASSERT_EQ(errors.size(), 1u) << c.text;
    EXPECT_EQ(errors[0].find(c.message), 0u) << errors[0];
    EXPECT_TRUE(script.IsEmpty());
  }
  // Without a driver only the fixed limits are checked.
  InputScript script;
  EXPECT_EQ(Parse(script, "0 set 15 200 1"), c_iResultOk);
}

// The recorder writes what changed after each update, and its text reads
// back to the same values bit for bit.
TEST(InputRecorder, WritesChangesThatReadBackExactly) {
  TestDriver driver;
  ASSERT_EQ(driver.CreateDefault(), c_iResultOk);
  driver.Update(16.0f);  // before the recording: not counted
  InputRecorder recorder;
  recorder.Start(driver);
  const float third = 1.0f / 3.0f;
  driver.m_xOnUpdate = [&](TestDriver& d) {
    if (d.GetLastUpdateFrame() == 2) d.Plug(3, 4, 0x028E045E, 2, "Pad\tone");
    if (d.GetLastUpdateFrame() == 5) d.Unplug(3);
  };
  driver.Update(16.0f);  // update 0 of the recording
  recorder.Record(driver);
  driver.Hold(3, 1, third);
  driver.Hold(3, 2, -0.0f);
  driver.Update(16.0f);
  recorder.Record(driver);
  driver.Update(16.0f);  // nothing changes
  recorder.Record(driver);
  driver.Hold(3, 1, 1e-7f);
  driver.Update(16.0f);
  recorder.Record(driver);
  const std::string text = recorder.GetText().c_str();
  EXPECT_NE(text.find("0 plug 3 4 0x028E045E 0x00000002 -1 Pad one\n"), std::string::npos) << text;
  EXPECT_NE(text.find("1 set 3 1 0.333333343\n"), std::string::npos) << text;
  EXPECT_NE(text.find("1 set 3 2 -0\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("\n2 "), std::string::npos) << text;
  EXPECT_NE(text.find("3 set 3 1 1.00000001e-07\n"), std::string::npos) << text;
  EXPECT_NE(text.find("3 unplug 3\n"), std::string::npos) << text;

  InputScript script;
  ASSERT_EQ(script.Parse(text.c_str(), text.size(), "recorded", &driver), c_iResultOk);
  float values[2] = {};
  for (const InputScriptEntry& entry : script.GetEntries())
    if (entry.m_eKind == InputScriptEntry::E_SET && entry.m_uiInput == 1) values[entry.m_uiUpdate == 1 ? 0 : 1] = entry.m_fValue;
  EXPECT_EQ(std::memcmp(&values[0], &third, sizeof(float)), 0);
  const float tiny = 1e-7f;
  EXPECT_EQ(std::memcmp(&values[1], &tiny, sizeof(float)), 0);
}
