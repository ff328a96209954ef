// Scripted input: a text stream of what happens to a driver's slots, keyed by
// the driver's update count, and the recorder that writes it from any driver.
// The null driver plays such a stream, so tests and headless runs get exactly
// the input a real session (or a test driver) produced.
//
// One event per line; blank lines and lines starting with '#' are skipped:
//
//   <update> plug <slot> <family> <product> <instance> <xinput user> <name...>
//   <update> unplug <slot>
//   <update> set <slot> <input> <value>
//
// <update> counts the driver's updates from the start of the stream (0 is the
// first update after the stream is handed over); lines come in update order.
// A set value holds until changed. Values are written "%.9g", which reads
// back to the same float bit for bit. Product and instance may be written in
// hexadecimal ("0x028E045E"); the name runs to the end of the line.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/string.h"
#include "engine/filesystem/path.h"

namespace Arvenne::Input {

class InputDriver;

struct InputScriptEntry {
  enum Kind : uint8_t { E_PLUG, E_UNPLUG, E_SET };

  uint32_t m_uiUpdate = 0;
  Kind m_eKind = E_SET;
  uint32_t m_uiSlot = 0;
  // Set: the input and its value.
  uint32_t m_uiInput = 0;
  float m_fValue = 0.0f;
  // Plug: the device's identity.
  uint32_t m_uiFamily = 0;
  uint32_t m_uiProductId = 0;
  uint32_t m_uiInstanceId = 0;
  int8_t m_iXInputUser = -1;
  String m_sName;
  int32_t m_iLine = 0;
};

class InputScript {
 public:
  // Reads a whole stream; on the first bad line logs "<source>(<line>): ..."
  // and returns 0x10000, keeping nothing. With a driver, slots, inputs and
  // families are checked against its slot table.
  int Parse(const char* text, size_t length, const char* sourceName, const InputDriver* driver);
  // Reads a file of the virtual drives; 0x10000 (logged) when it cannot be
  // read.
  int Load(const Core::VirtualPath& path, const InputDriver* driver);
  void Clear() { m_aEntries.clear(); }
  const Array<InputScriptEntry>& GetEntries() const { return m_aEntries; }
  bool IsEmpty() const { return m_aEntries.empty(); }

 private:
  Array<InputScriptEntry> m_aEntries;
};

// Writes a driver's slots as a stream: after each driver update, Record
// notes every slot plugged or unplugged and every value that changed (bit
// for bit) since the last update it saw.
class InputRecorder {
 public:
  // Starts a stream at the driver's next update; what was recorded is
  // dropped.
  void Start(const InputDriver& driver);
  void Stop() { m_bRecording = false; }
  bool IsRecording() const { return m_bRecording; }
  // Once after every update of the driver.
  void Record(const InputDriver& driver);
  const String& GetText() const { return m_sText; }
  // Writes the stream to a file of the virtual drives (a temporary file
  // renamed over the old one). 0, or the file system's failure (logged).
  int Save(const Core::VirtualPath& path) const;

 private:
  struct SlotRecord {
    bool bConnected = false;
    uint32_t uiFamily = 0;
    uint32_t uiProductId = 0;
    uint32_t uiInstanceId = 0;
    int8_t iXInputUser = -1;
    Array<uint32_t> aValueBits;
  };

  String m_sText;
  uint64_t m_uiBaseFrame = 0;
  bool m_bRecording = false;
  Array<SlotRecord> m_aSlots;
};

}  // namespace Arvenne::Input
