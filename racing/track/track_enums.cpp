#include "racing/track/track_enums.h"

namespace Arvenne::Racing {

QV_DEFINE_NAME_TABLE(Tz5TrackSplineKind, QV_PLAIN_ROWS({0, "Track Spline", nullptr, 1},
                                                       {1, "Path Spline 01", nullptr, 2},
                                                       {2, "Path Spline 02", nullptr, 3}))
QV_DEFINE_NAME_TABLE(Tz5TrackPointBehaviour, QV_PLAIN_ROWS({0, "E_TRACKPOINTBEHAVIOUR_SHORTEST"},
                                                           {1, "E_TRACKPOINTBEHAVIOUR_LONGEST"},
                                                           {2, "E_TRACKPOINTBEHAVIOUR_RANDOM"}))
QV_DEFINE_NAME_TABLE(Tz5TrackChannel,
                     QV_PLAIN_ROWS({0, "Channel01", nullptr, 1}, {1, "Channel01_FLAG"}, {0, "Channel01_IMPL"},
                                   {1, "Channel02", nullptr, 2}, {2, "Channel02_FLAG"}, {1, "Channel02_IMPL"},
                                   {2, "Channel03", nullptr, 4}, {4, "Channel03_FLAG"}, {2, "Channel03_IMPL"},
                                   {3, "Channel04", nullptr, 8}, {8, "Channel04_FLAG"}, {3, "Channel04_IMPL"}))

int GetTrackChannelBit(const Tz5TrackChannel& channel) {
  // The terminator is an entry of the table but names no channel.
  if (channel.GetIndex() + 1 >= Tz5TrackChannel::GetCount()) return -1;
  const Core::StringEnumerator* entry = channel.GetEnumerator();
  if (entry == nullptr || entry->m_iValue < 0 || entry->m_iValue >= 32) return -1;
  return entry->m_iValue;
}

bool IsTrackChannelSet(const Core::Bitfield& channels, const Tz5TrackChannel& channel) {
  const int bit = GetTrackChannelBit(channel);
  return bit >= 0 && channels.IsSet(bit);
}

const Tz5TrackChannel& GetTrackChannelEnumeration() {
  static const Tz5TrackChannel s_oChannels;
  return s_oChannels;
}

namespace {

// Names the bits of the draw switches.
const Tz5TrackSplineKind* SplineKindNames() {
  static const Tz5TrackSplineKind s_oKinds;
  return &s_oKinds;
}

}  // namespace

Core::Bitfield& Tz5TrackPartDrawSwitches::DrawAIBorders() {
  static Core::Bitfield s_oSwitch(0u, SplineKindNames());
  return s_oSwitch;
}

Core::Bitfield& Tz5TrackPartDrawSwitches::DrawRadiusCurvatures() {
  static Core::Bitfield s_oSwitch(0u, SplineKindNames());
  return s_oSwitch;
}

Core::Bitfield& Tz5TrackPartDrawSwitches::DrawSplines() {
  static Core::Bitfield s_oSwitch(1u, SplineKindNames());
  return s_oSwitch;
}

}  // namespace Arvenne::Racing
