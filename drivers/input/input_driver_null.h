// The null input driver ("Driver" = "Null" in "Engine.Input"): no device at
// all, only a scripted input stream (engine/input/input_script.h). It is what
// tests and headless runs use: a stream recorded from any driver replays on
// it to the same slot states, update for update.
//
// The stream comes from the "Script" setting (a virtual path) when the driver
// is created, or from the game or a test at run time; a stream handed over
// later counts its updates from that moment, so a script can start once a
// level is ready however many frames the load took. Values set by the stream
// hold until changed; slots keep their identity and last values when
// unplugged, as a real device that stops answering does.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/string.h"
#include "engine/input/input_driver.h"
#include "engine/input/input_script.h"

namespace Arvenne::Input {

class InputDriverNull : public InputDriver {
 public:
  InputDriverNull() = default;
  ~InputDriverNull() override;

  // The base slots (the default table without a description's), the
  // keyboard and mouse switches, then Initialize.
  int Create(const InputDriverDesc& desc) override;
  // Loads the description's script when it names one; a bad script fails.
  int Initialize() override;
  int Destroy() override;

  // Hands over a stream, played from the next update on; the one playing
  // stops. 0, or 0x10000 (logged, the playing stream kept) for a bad stream.
  int SetScript(const char* text, size_t length, const char* sourceName);
  int LoadScript(const Core::VirtualPath& path);
  void StopScript();
  // Every line of the stream has been played.
  bool IsScriptFinished() const { return m_iCursor >= m_oScript.GetEntries().size(); }
  // Updates since the stream was handed over.
  uint64_t GetScriptUpdateCount() const { return m_uiFrameCounter - m_uiScriptBase; }

 protected:
  void UpdateControllers() override;

 private:
  void StartScript(InputScript&& script);

  String m_sScriptPath;
  InputScript m_oScript;
  int m_iCursor = 0;
  uint64_t m_uiScriptBase = 0;
  // The values the stream set, per slot, copied into each new sample.
  Array<Array<float>> m_aHeld;
};

}  // namespace Arvenne::Input
