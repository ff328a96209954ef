// The channels core events travel on. Listeners register per channel (or on
// several at once through the _FLAG bits) and the event manager delivers each
// channel's due events in channel order, Default first.
//
// EventChannelID is an enumeration with a name table, so channels can be
// named in configuration and scripts. For each channel k the table holds the
// channel itself (value k, data its flag bit), its flag (value = the bit) and
// its implementation entry (value k); the terminator's value is the number of
// channels. The event manager uses only the value.
#pragma once

#include <cstdint>

#include "engine/core/string_enumeration.h"

namespace Arvenne::Core {

class EventChannelID : public StaticStringEnum<EventChannelID> {
 public:
  enum Value : int {
    evChannelDefault = 0,
    evChannelDefault_FLAG = 1,
    evChannelDefault_IMPL = 0,
    evChannelTool = 1,
    evChannelTool_FLAG = 2,
    evChannelTool_IMPL = 1,
    evChannelGame = 2,
    evChannelGame_FLAG = 4,
    evChannelGame_IMPL = 2,
    evChannelMenu = 3,
    evChannelMenu_FLAG = 8,
    evChannelMenu_IMPL = 3,
    evChannelNetwork = 4,
    evChannelNetwork_FLAG = 16,
    evChannelNetwork_IMPL = 4,
  };
  static constexpr int c_iChannelCount = 5;
  static constexpr const char* c_pClassName = "EventChannelID";

  // The channel of that number: its own entry of the table, so that its name
  // is the channel's ("evChannelTool", not the flag entry that shares the
  // value 1). Any other number selects the first entry of that value, or none.
  EventChannelID(int channel);  // NOLINT: implicit, channels are passed as numbers

  // The selected entry's value, -1 when none is selected.
  int GetValue() const noexcept {
    return m_uiIndex < c_uiTableSize ? GetStart()[m_uiIndex].m_iValue : -1;
  }
  bool IsValid() const noexcept {
    const int value = GetValue();
    return value >= 0 && value < c_iChannelCount;
  }
  // The channel's bit in a listener mask or a multi-channel bit field.
  uint32_t GetFlag() const noexcept { return 1u << GetValue(); }

  static const StringEnumerator* GetStart();
  static uint32_t GetCount() { return c_uiTableSize; }

 private:
  static constexpr uint32_t c_uiTableSize = 3 * c_iChannelCount + 1;
};

}  // namespace Arvenne::Core
