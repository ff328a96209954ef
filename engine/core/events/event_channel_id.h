// The channels core events travel on. Listeners register per channel (or on
// several at once through the _FLAG bits) and the event manager delivers each
// channel's due events in channel order, Default first.
//
// The _FLAG entries are bits for multi-channel registration; the _IMPL entries
// repeat the channel numbers under the names the implementation side uses.
#pragma once

#include <cstdint>

namespace Arvenne::Core {

class EventChannelID {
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

  // From a channel number (0 to c_iChannelCount - 1).
  constexpr EventChannelID(int channel) noexcept : m_iValue(channel) {}  // NOLINT: implicit by design

  constexpr int GetValue() const noexcept { return m_iValue; }
  constexpr operator int() const noexcept { return m_iValue; }  // NOLINT
  constexpr bool IsValid() const noexcept { return m_iValue >= 0 && m_iValue < c_iChannelCount; }
  // The channel's bit in a listener mask or a multi-channel bit field.
  constexpr uint32_t GetFlag() const noexcept { return 1u << m_iValue; }
  // The channel's own name ("evChannelGame"); "" for a number that is no channel.
  const char* GetName() const noexcept;

 private:
  int m_iValue;
};

}  // namespace Arvenne::Core
