// Feeds arbitrary text to the null input driver as a scripted input stream
// (the format of engine/input/input_script.h). A stream that is refused must
// leave nothing behind; one that is taken is played for a bounded number of
// updates while a recorder writes what the driver's slots did, and that
// recording must read back as a stream for the same driver. Seeds: the sample
// streams in data/COMMON/INPUT.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "drivers/input/input_driver_null.h"
#include "engine/input/input_script.h"

using namespace Arvenne;
using namespace Arvenne::Input;

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

constexpr int c_iMaxUpdates = 2048;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  const char* text = reinterpret_cast<const char*>(data);

  InputScript alone;
  const int parsed = alone.Parse(text, size, "fuzz", nullptr);
  Check(parsed == 0 || alone.IsEmpty());

  InputDriverNull driver;
  Check(driver.Create(InputDriverDesc()) == 0);
  if (driver.SetScript(text, size, "fuzz") != 0) {
    Check(driver.IsScriptFinished());
    return 0;
  }
  InputRecorder recorder;
  recorder.Start(driver);
  for (int i = 0; i < c_iMaxUpdates && !driver.IsScriptFinished(); ++i) {
    driver.Update(5.0f);
    recorder.Record(driver);
  }
  recorder.Stop();
  InputScript again;
  Check(again.Parse(recorder.GetText().c_str(), recorder.GetText().size(), "recorded", &driver) == 0);
  return 0;
}
