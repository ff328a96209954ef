#include "engine/core/events/event_channel_id.h"

namespace Arvenne::Core {

const StringEnumerator* EventChannelID::GetStart() {
  static const StringEnumerator s_aTable[c_uiTableSize] = {
      {0, "evChannelDefault", nullptr, 1},
      {1, "evChannelDefault_FLAG"},
      {0, "evChannelDefault_IMPL"},
      {1, "evChannelTool", nullptr, 2},
      {2, "evChannelTool_FLAG"},
      {1, "evChannelTool_IMPL"},
      {2, "evChannelGame", nullptr, 4},
      {4, "evChannelGame_FLAG"},
      {2, "evChannelGame_IMPL"},
      {3, "evChannelMenu", nullptr, 8},
      {8, "evChannelMenu_FLAG"},
      {3, "evChannelMenu_IMPL"},
      {4, "evChannelNetwork", nullptr, 16},
      {16, "evChannelNetwork_FLAG"},
      {4, "evChannelNetwork_IMPL"},
      {c_iChannelCount, c_pStringEnumEndName},
  };
  return s_aTable;
}

EventChannelID::EventChannelID(int channel)
    : StaticStringEnum(channel >= 0 && channel < c_iChannelCount
                           ? 3 * channel
                           : static_cast<int>(StringEnumeration::GetIndex(GetStart(), c_uiTableSize, channel))) {}

}  // namespace Arvenne::Core
