// The names shared by everything that walks a track: which of a part's
// splines a value belongs to (the track spline or one of its two path
// splines), how a follower picks among several next parts, and the four
// channels a part can belong to. Each entry's data word carries a second
// value: 1, 2, 3 for the spline kinds, the bit mask for "Channel01" to
// "Channel04".
//
// A channel is kept by its position in its table, and the bit it tests in a
// part's channel set is the value of that entry: position 3, "Channel02",
// tests bit 1.
#pragma once

#include <cstdint>

#include "engine/core/bitfield.h"
#include "engine/core/name_table.h"

namespace Arvenne::Racing {

QV_NAME_TABLE_ENUM(Tz5TrackSplineKind);
QV_NAME_TABLE_ENUM(Tz5TrackPointBehaviour);
QV_NAME_TABLE_ENUM(Tz5TrackChannel);

// The spline kinds by position.
enum Tz5TrackSplineIndex : int32_t {
  E_TRACK_SPLINE = 0,
  E_PATH_SPLINE_01 = 1,
  E_PATH_SPLINE_02 = 2,
  E_TRACK_SPLINE_KIND_COUNT = 3,
};

// The bit that a channel tests in a part's channel set: the value of its
// current entry; -1 when the channel designates no entry or the terminator.
int GetTrackChannelBit(const Tz5TrackChannel& channel);
// Whether the channel's bit is set in `channels`; false for a channel
// without a bit.
bool IsTrackChannelSet(const Core::Bitfield& channels, const Tz5TrackChannel& channel);

// The one channel enumeration that names the bits of every track part's
// channel set.
const Tz5TrackChannel& GetTrackChannelEnumeration();

// Switches shared by all track parts, each a set over the spline kinds (bit
// k for kind k): which splines draw their AI borders, their radius
// curvatures, and themselves. Initially none, none, the track spline.
struct Tz5TrackPartDrawSwitches {
  static Core::Bitfield& DrawAIBorders();
  static Core::Bitfield& DrawRadiusCurvatures();
  static Core::Bitfield& DrawSplines();
};

}  // namespace Arvenne::Racing
