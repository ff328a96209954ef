// The layout of baked level files ("QLMB"), shared by the reader and the
// tools that write them. Little-endian throughout, no padding between
// records; strings live once in the string table and are named by their
// byte offset in it.
//
//   header (128 bytes), string table, level chunk records (24 bytes each),
//   actor records (69 bytes each, depth first), dynamic property tables
//   (names, values, types), component groups, zone list.
#pragma once

#include <cstdint>

namespace Arvenne::GameServices::LevelBinary {

constexpr char c_acMagic[4] = {'Q', 'L', 'M', 'B'};
constexpr uint32_t c_uiVersion = 12;
constexpr uint32_t c_uiHeaderSize = 128;
constexpr uint32_t c_uiChunkRecordSize = 24;
constexpr uint32_t c_uiActorRecordSize = 69;
constexpr uint32_t c_uiClassHeaderSize = 14;
constexpr uint32_t c_uiGroupHeadSize = 12;
// A string offset meaning "no value".
constexpr uint32_t c_uiNoValue = 0xFFFFFFFFu;
// Marker of an absent nested description or array.
constexpr int32_t c_iAbsent = -1;
// Nested descriptions deeper than this make a file malformed.
constexpr int c_iMaxNesting = 64;

// Header offsets.
namespace Header {
constexpr uint32_t c_uiMagic = 0;
constexpr uint32_t c_uiVersion = 4;
constexpr uint32_t c_uiHasLevelInfo = 8;
constexpr uint32_t c_uiBottomLeft = 12;
constexpr uint32_t c_uiShiftBoundary = 24;
constexpr uint32_t c_uiTileSize = 36;
constexpr uint32_t c_uiStringTableSize = 48;
constexpr uint32_t c_uiActorCount = 52;
constexpr uint32_t c_uiActorBytes = 56;
constexpr uint32_t c_uiGroupCount = 60;
constexpr uint32_t c_uiMaxNames = 64;
constexpr uint32_t c_uiDynamicCount = 68;
constexpr uint32_t c_uiChunkCount = 72;
constexpr uint32_t c_uiMaxDepth = 76;
}  // namespace Header

// Actor record offsets.
namespace ActorRecord {
constexpr uint32_t c_uiName = 0;
constexpr uint32_t c_uiUID = 4;
constexpr uint32_t c_uiMasks = 8;
constexpr uint32_t c_uiReserved = 12;
constexpr uint32_t c_uiDescendantBytes = 16;
constexpr uint32_t c_uiSelectiveLoadId = 20;
constexpr uint32_t c_uiPosition = 24;
constexpr uint32_t c_uiRotation = 36;
constexpr uint32_t c_uiScale = 48;
constexpr uint32_t c_uiChildCount = 60;
constexpr uint32_t c_uiComponentCount = 64;
constexpr uint32_t c_uiDepth = 66;
constexpr uint32_t c_uiFlags = 68;
}  // namespace ActorRecord

// Flag bits of an actor record.
constexpr uint8_t c_uiFlagFrozen = 0x08;
constexpr uint8_t c_uiFlagStatic = 0x10;
constexpr uint8_t c_uiFlagLocked = 0x40;
constexpr uint8_t c_uiFlagAcceptsChildren = 0x80;

// Flag bits of a level chunk record.
constexpr uint32_t c_uiChunkBake = 0x1;
constexpr uint32_t c_uiChunkImposter = 0x2;
constexpr uint32_t c_uiChunkImposterMesh = 0x4;
constexpr uint32_t c_uiChunkImposterTerrain = 0x8;

// Level information used when a file has none.
constexpr float c_afDefaultBottomLeft[3] = {-512.0f, -512.0f, 0.0f};
constexpr float c_afDefaultShiftBoundary[3] = {1024.0f, 1024.0f, 0.0f};
constexpr float c_afDefaultTileSize[3] = {1024.0f, 1024.0f, 0.0f};

inline uint16_t ReadU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t ReadU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace Arvenne::GameServices::LevelBinary
