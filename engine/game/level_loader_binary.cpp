#include "engine/game/level_loader_binary.h"

#include <algorithm>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/string_functions.h"
#include "engine/core/time_logger.h"
#include "engine/core/variant.h"
#include "engine/game/level_binary_format.h"

namespace Arvenne::GameServices {

namespace LB = LevelBinary;

namespace {

constexpr const char* c_sLoadLevel = "Arvenne::GameServices::LevelLoaderBinary::LoadLevel";

float ReadFloat(const uint8_t* p) {
  const uint32_t bits = LB::ReadU32(p);
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

Math::Vector3 ReadVector(const uint8_t* p) { return Math::Vector3(ReadFloat(p), ReadFloat(p + 4), ReadFloat(p + 8)); }

int16_t ReadI16(const uint8_t* p) { return int16_t(LB::ReadU16(p)); }

}  // namespace

LevelLoaderBinary::~LevelLoaderBinary() = default;

// ---- Reading primitives ------------------------------------------------------------------------------

bool LevelLoaderBinary::Malformed(const char* what) {
  if (m_iResult == 0) {
    m_iResult = LevelSerializer::c_iResultMalformed;
    QV_LOG_ERROR(Core::LOG_COMMON, c_sLoadLevel, "Malformed level %s: %s",
                 m_xFile ? m_xFile->GetFilePath().c_str() : "", what);
  }
  return false;
}

bool LevelLoaderBinary::Refuse(int result, const char* why) {
  if (m_iResult == 0) {
    m_iResult = result;
    QV_LOG_ERROR(Core::LOG_COMMON, c_sLoadLevel, "Level %s refused: %s (0x%x)",
                 m_xFile ? m_xFile->GetFilePath().c_str() : "", why, static_cast<unsigned>(result));
  }
  return false;
}

bool LevelLoaderBinary::Take(void* out, uint32_t size, uint32_t end, const char* what) {
  if (m_iResult != 0) return false;
  if (end > m_uiFileSize) end = m_uiFileSize;
  if (m_uiPosition > end || size > end - m_uiPosition) return Malformed(what);
  if (size == 0) return true;
  uint32_t read = 0;
  const int result = m_xFile->Read(out, size, &read);
  if (result != 0) return Refuse(result, Sprintf("the file cannot be read at %s", what).c_str());
  if (read != size) return Malformed(what);
  m_uiPosition += size;
  return true;
}

bool LevelLoaderBinary::Skip(uint32_t size, uint32_t end, const char* what) {
  if (m_iResult != 0) return false;
  if (end > m_uiFileSize) end = m_uiFileSize;
  if (m_uiPosition > end || size > end - m_uiPosition) return Malformed(what);
  m_uiPosition += size;
  m_xFile->Seek(int(m_uiPosition), Core::VirtualFile::FROM_START);
  return true;
}

const char* LevelLoaderBinary::StringAt(uint32_t offset, const char* what) {
  // The table ends with a zero byte, so every offset inside it is a
  // terminated string.
  if (offset >= m_uiStringTableSize) {
    Malformed(what);
    return nullptr;
  }
  return m_oStrings.data() + offset;
}

// ---- LoadLevel ---------------------------------------------------------------------------------------

void LevelLoaderBinary::Reset() {
  m_uiActorBytesRead = 0;
  m_oIds.clear();
  m_oRecords.clear();
  m_xFile = nullptr;
  m_oGroup = GroupPosition();
  m_bDynamicRead = false;
  m_iPreviousDepth = -1;
  m_iResult = 0;
}

void LevelLoaderBinary::Release() {
  m_oStrings.Free();
  m_oDepthStack.Free();
  m_oDepthEnd.Free();
  m_bReadComplete = false;
  m_xFile = nullptr;
}

int LevelLoaderBinary::LoadLevel(const Core::StrongPtr<Core::VirtualFile>& file, bool readAll) {
  Core::TimeLogger timer("LevelLoaderBinary::LoadLevel");
  m_xFile = file;
  m_bReadAll = readAll;
  m_iResult = 0;
  m_bReadComplete = false;
  m_bPlayMode = LevelSerializer::IsPlayMode();
  auto fail = [&]() {
    timer.Stop();
    m_xFile = nullptr;
    return m_iResult != 0 ? m_iResult : LevelSerializer::c_iResultMalformed;
  };
  if (!m_xFile) {
    QV_LOG_ERROR(Core::LOG_COMMON, c_sLoadLevel, "Level refused: no file");
    return fail();
  }
  m_xFile->Seek(0, Core::VirtualFile::FROM_START);
  m_uiPosition = 0;
  m_uiFileSize = m_xFile->GetSize();

  if (!ReadHeader() || !ReadChunkRecords()) return fail();

  // One entry per depth, backed by the actor records themselves: a depth
  // needs that many ancestors' records.
  m_oDepthStack.assign(int(m_uiMaxDepth) + 1, nullptr);
  m_oDepthEnd.assign(int(m_uiMaxDepth) + 1, 0u);
  m_iPreviousDepth = -1;
  m_bActorsPending = true;
  m_oGroup = GroupPosition();
  m_bDynamicRead = false;
  if (m_bReadAll) {
    ContinueActors();
    if (m_iResult != 0) return fail();
  }
  if (m_bReadAll) {
    if (!ReadZoneList()) return fail();
  }
  QV_LOG_INFO(Core::LOG_COMMON, c_sLoadLevel, " LevelLoaderBinary::LoadLevel memory used %d ko",
              int(m_uiStringTableSize / 1024));
  timer.Stop();
  // Incremental reading still needs the file for the slices to come.
  if (m_bReadAll) m_xFile = nullptr;
  return 0;
}

bool LevelLoaderBinary::ReadHeader() {
  uint32_t read = 0;
  const int result = m_xFile->Read(m_aHeader, 4, &read);
  if (result != 0) return Refuse(result, "the file cannot be read");
  if (read != 4 || std::memcmp(m_aHeader, LB::c_acMagic, 4) != 0)
    return Refuse(LevelSerializer::c_iResultWrongMagic, "not a baked level (wrong magic)");
  m_uiPosition = 4;
  uint8_t version[4];
  if (!Take(version, 4, m_uiFileSize, "header")) return false;
  std::memcpy(m_aHeader + 4, version, 4);
  if (LB::ReadU32(version) != LB::c_uiVersion)
    return Refuse(LevelSerializer::c_iResultMalformed,
                  Sprintf("version %u, where this build reads version %u", LB::ReadU32(version), LB::c_uiVersion).c_str());
  if (!Take(m_aHeader + 8, LB::c_uiHeaderSize - 8, m_uiFileSize, "header")) return false;
  const uint8_t* h = m_aHeader;
  m_uiStringTableSize = LB::ReadU32(h + LB::Header::c_uiStringTableSize);
  m_uiActorCount = LB::ReadU32(h + LB::Header::c_uiActorCount);
  m_uiActorBytes = LB::ReadU32(h + LB::Header::c_uiActorBytes);
  m_uiGroupCount = LB::ReadU32(h + LB::Header::c_uiGroupCount);
  m_uiMaxNames = LB::ReadU32(h + LB::Header::c_uiMaxNames);
  m_uiDynamicCount = LB::ReadU32(h + LB::Header::c_uiDynamicCount);
  m_uiChunkCount = LB::ReadU32(h + LB::Header::c_uiChunkCount);
  m_uiMaxDepth = LB::ReadU32(h + LB::Header::c_uiMaxDepth);

  // The sizes the header gives must fit in the file before anything is
  // allocated for them.
  const uint64_t left = m_uiFileSize - m_uiPosition;
  if (m_uiStringTableSize > left) return Malformed("string table outside the file");
  if (uint64_t(m_uiChunkCount) * LB::c_uiChunkRecordSize > left - m_uiStringTableSize)
    return Malformed("chunk records outside the file");
  if (m_uiActorBytes > left) return Malformed("actor records outside the file");
  if (m_uiActorBytes % LB::c_uiActorRecordSize != 0) return Malformed("actor records size");
  const uint64_t recordCount = m_uiActorBytes / LB::c_uiActorRecordSize;
  if (m_uiActorCount > recordCount) return Malformed("actor count");
  if (m_uiMaxDepth > 0 && uint64_t(m_uiMaxDepth) >= recordCount) return Malformed("largest depth");
  if (uint64_t(m_uiMaxNames) * 4 > left) return Malformed("largest name count");
  if (uint64_t(m_uiDynamicCount) * 9 > left) return Malformed("dynamic property tables outside the file");
  if (uint64_t(m_uiGroupCount) * LB::c_uiGroupHeadSize > left) return Malformed("component group count");

  m_oStrings.resize(int(m_uiStringTableSize));
  if (!Take(m_oStrings.data(), m_uiStringTableSize, m_uiFileSize, "string table")) return false;
  if (m_uiStringTableSize > 0 && m_oStrings[int(m_uiStringTableSize) - 1] != '\0')
    return Malformed("string table not terminated");
  m_oIds.reserve(int(m_uiActorCount));

  m_oLevelInfo.m_bPresent = true;
  if (LB::ReadU32(h + LB::Header::c_uiHasLevelInfo) == 0) {
    QV_LOG_WARNING(Core::LOG_COMMON, c_sLoadLevel, "LevelLoad: missing <levelinfo>");
    m_oLevelInfo.m_vBottomLeft = Math::Vector3(LB::c_afDefaultBottomLeft[0], LB::c_afDefaultBottomLeft[1],
                                               LB::c_afDefaultBottomLeft[2]);
    m_oLevelInfo.m_vShiftBoundary = Math::Vector3(LB::c_afDefaultShiftBoundary[0], LB::c_afDefaultShiftBoundary[1],
                                                  LB::c_afDefaultShiftBoundary[2]);
    m_oLevelInfo.m_vTileSize =
        Math::Vector3(LB::c_afDefaultTileSize[0], LB::c_afDefaultTileSize[1], LB::c_afDefaultTileSize[2]);
  } else {
    m_oLevelInfo.m_vBottomLeft = ReadVector(h + LB::Header::c_uiBottomLeft);
    m_oLevelInfo.m_vShiftBoundary = ReadVector(h + LB::Header::c_uiShiftBoundary);
    m_oLevelInfo.m_vTileSize = ReadVector(h + LB::Header::c_uiTileSize);
  }
  return true;
}

bool LevelLoaderBinary::ReadChunkRecords() {
  m_oLevelChunks.resize(int(m_uiChunkCount));
  for (Game::LevelChunkData& data : m_oLevelChunks) {
    uint8_t record[LB::c_uiChunkRecordSize];
    if (!Take(record, sizeof(record), m_uiFileSize, "chunk record")) return false;
    const int32_t type = int32_t(LB::ReadU32(record));
    if (type < Game::E_LEVEL_CHUNK_TYPE_MAIN || type > Game::E_LEVEL_CHUNK_TYPE_TILE) return Malformed("chunk type");
    const char* path = StringAt(LB::ReadU32(record + 4), "chunk path");
    if (path == nullptr) return false;
    const uint32_t flags = LB::ReadU32(record + 20);
    data.m_eType = Game::LevelChunkType(type);
    data.m_oPath = Core::VirtualPath(path);
    data.m_vBottomLeft = ReadVector(record + 8);
    data.m_bShouldBake = (flags & LB::c_uiChunkBake) != 0;
    data.m_bHasImposter = (flags & LB::c_uiChunkImposter) != 0;
    data.m_bImposterHasMeshs = (flags & LB::c_uiChunkImposterMesh) != 0;
    data.m_bImposterHasTerrain = (flags & LB::c_uiChunkImposterTerrain) != 0;
  }
  return true;
}

// ---- Actors ----------------------------------------------------------------------------------------------

bool LevelLoaderBinary::ContinueActors() {
  if (m_bReadComplete || m_iResult != 0) return true;
  bool done = false;
  if (m_uiActorBytesRead < m_uiActorBytes) {
    if (!ReadActorRecords(done)) {
      if (m_iResult == 0) return false;
      FinishReading();
      return true;
    }
  }
  if (!m_bDynamicRead) {
    std::stable_sort(m_oIds.begin(), m_oIds.end(),
                     [](const IdEntry& a, const IdEntry& b) { return a.m_uiUID < b.m_uiUID; });
    if (!ReadDynamicTables()) {
      FinishReading();
      return true;
    }
    m_bDynamicRead = true;
  }
  if (!ReadComponentGroups(done)) {
    if (m_iResult == 0 && !done) return false;
    FinishReading();
    return true;
  }
  // Read incrementally, the zone list is the last thing the file holds.
  if (!m_bReadAll && m_iResult == 0) ReadZoneList();
  FinishReading();
  if (!m_bReadAll) m_xFile = nullptr;
  return true;
}

void LevelLoaderBinary::FinishReading() {
  m_oGroup = GroupPosition();
  m_oDynamicNames.Free();
  m_oDynamicValues.Free();
  m_oDynamicTypes.Free();
  m_oNameTables.Free();
  m_oScratch.Free();
  m_bActorsPending = false;
  m_bReadComplete = true;
}

bool LevelLoaderBinary::ReadActorRecords(bool& done) {
  done = false;
  ObjectFactory* factory = m_pSerializer->GetFactory();
  if (factory == nullptr) return Malformed("no object factory");
  const uint32_t sectionStart = LB::c_uiHeaderSize + m_uiStringTableSize + m_uiChunkCount * LB::c_uiChunkRecordSize;
  int readThisCall = 0;
  while (m_uiActorBytesRead < m_uiActorBytes) {
    if (!m_bReadAll && readThisCall == c_iSliceSize) return false;
    ++readThisCall;
    const uint32_t start = m_uiActorBytesRead;
    uint8_t r[LB::c_uiActorRecordSize];
    if (!Take(r, sizeof(r), sectionStart + m_uiActorBytes, "actor record")) return false;
    m_uiActorBytesRead += LB::c_uiActorRecordSize;

    const uint32_t descendants = LB::ReadU32(r + LB::ActorRecord::c_uiDescendantBytes);
    if (descendants > m_uiActorBytes - m_uiActorBytesRead || descendants % LB::c_uiActorRecordSize != 0)
      return Malformed("descendants outside the actor records");
    const uint32_t end = m_uiActorBytesRead + descendants;
    const int depth = LB::ReadU16(r + LB::ActorRecord::c_uiDepth);
    if (uint32_t(depth) > m_uiMaxDepth) return Malformed("depth above the largest depth");
    if (depth > m_iPreviousDepth + 1) return Malformed("depth skips a level");
    if (depth > 0 && end > m_oDepthEnd[depth - 1]) return Malformed("actor outside its parent");
    if (start < m_oDepthEnd[depth]) return Malformed("actor inside its sibling");
    m_oDepthEnd[depth] = end;
    // Deeper entries are cleared level by level as the walk goes down.
    if (depth < int(m_uiMaxDepth)) {
      m_oDepthEnd[depth + 1] = 0;
      m_oDepthStack[depth + 1] = nullptr;
    }
    m_iPreviousDepth = depth;

    const char* name = StringAt(LB::ReadU32(r + LB::ActorRecord::c_uiName), "actor name");
    if (name == nullptr) return false;
    const int32_t childCount = int32_t(LB::ReadU32(r + LB::ActorRecord::c_uiChildCount));
    if (childCount < 0) return Malformed("negative child count");
    const uint32_t selectiveLoadId = LB::ReadU32(r + LB::ActorRecord::c_uiSelectiveLoadId);
    const String actorName(name);
    Record* parent = depth > 0 ? m_oDepthStack[depth - 1] : nullptr;
    if (depth > 0 && parent == nullptr) return Malformed("actor without a parent");
    if (!m_pSerializer->KeepsActor(selectiveLoadId, actorName, m_bPlayMode)) {
      // The actor goes with all its descendants, in one seek.
      m_oDepthStack[depth] = nullptr;
      if (!Skip(descendants, sectionStart + m_uiActorBytes, "descendants")) return false;
      m_uiActorBytesRead += descendants;
      m_iPreviousDepth = depth;
      continue;
    }

    Record* record = m_pSerializer->NewRecord();
    if (record == nullptr) return Malformed("too many actors");
    ActorSkeleton* skeleton = m_pSerializer->AppendSkeleton(nullptr);
    ActorDesc* desc = factory->AllocateActorDesc();
    if (skeleton == nullptr || desc == nullptr) {
      factory->FreeActorDesc(desc);
      return Malformed("out of memory");
    }
    skeleton->m_pDesc = desc;
    desc->m_uiSelectiveLoadId = selectiveLoadId;
    const uint8_t flags = r[LB::ActorRecord::c_uiFlags];
    desc->SetFlag(ActorDesc::E_FLAG_FROZEN, (flags & LB::c_uiFlagFrozen) != 0);
    desc->SetFlag(ActorDesc::E_FLAG_STATIC, (flags & LB::c_uiFlagStatic) != 0);
    desc->SetFlag(ActorDesc::E_FLAG_ACCEPTS_CHILDREN, (flags & LB::c_uiFlagAcceptsChildren) != 0);
    desc->SetFlag(ActorDesc::E_FLAG_LOCKED, (flags & LB::c_uiFlagLocked) != 0);
    desc->SetFlag(ActorDesc::E_FLAG_ARCHETYPE_ROOT, false);
    desc->m_uiUID = LB::ReadU32(r + LB::ActorRecord::c_uiUID);
    desc->m_sName = actorName;
    desc->m_uiMasks = LB::ReadU32(r + LB::ActorRecord::c_uiMasks);
    desc->m_vPosition = ReadVector(r + LB::ActorRecord::c_uiPosition);
    desc->m_vRotation = ReadVector(r + LB::ActorRecord::c_uiRotation);
    desc->m_vScale = ReadVector(r + LB::ActorRecord::c_uiScale);
    // Capacity hints, bounded by what the file can hold.
    desc->m_oChildren.reserve(std::min<int>(childCount, int(descendants / LB::c_uiActorRecordSize)));
    desc->m_oComponents.reserve(std::min<int>(LB::ReadU16(r + LB::ActorRecord::c_uiComponentCount), 64));

    record->m_pSkeleton = skeleton;
    record->m_pParent = parent;
    m_oDepthStack[depth] = record;
    if (parent != nullptr) {
      ActorDesc* parentDesc = parent->m_pSkeleton->m_pDesc;
      parentDesc->m_oChildren.push_back(ActorDesc::ChildPair(desc->m_uiUID, desc));
      desc->m_pParent = parentDesc;
      skeleton->m_iParentIndex = parent->m_pSkeleton->m_iIndex;
    }
    m_oRecords.push_back(record);
    m_oIds.push_back(IdEntry{record, desc->m_uiUID, LB::ReadU32(r + LB::ActorRecord::c_uiReserved)});
  }
  done = true;
  return true;
}

bool LevelLoaderBinary::ReadDynamicTables() {
  const uint32_t count = m_uiDynamicCount;
  m_oDynamicNames.resize(int(count));
  m_oDynamicValues.resize(int(count));
  m_oDynamicTypes.resize(int(count));
  if (!Take(m_oDynamicNames.data(), count * 4, m_uiFileSize, "dynamic property names") ||
      !Take(m_oDynamicValues.data(), count * 4, m_uiFileSize, "dynamic property values") ||
      !Take(m_oDynamicTypes.data(), count, m_uiFileSize, "dynamic property types"))
    return false;
  for (uint32_t i = 0; i < count; ++i) {
    m_oDynamicNames[int(i)] = LB::ReadU32(reinterpret_cast<const uint8_t*>(&m_oDynamicNames[int(i)]));
    m_oDynamicValues[int(i)] = LB::ReadU32(reinterpret_cast<const uint8_t*>(&m_oDynamicValues[int(i)]));
    if (StringAt(m_oDynamicNames[int(i)], "dynamic property name") == nullptr ||
        StringAt(m_oDynamicValues[int(i)], "dynamic property value") == nullptr)
      return false;
    if (m_oDynamicTypes[int(i)] > uint8_t(Core::Variant::VT_Count)) return Malformed("dynamic property type");
  }
  return true;
}

// ---- Components ----------------------------------------------------------------------------------------------

bool LevelLoaderBinary::ReadClassHeader(ClassHeader& header, Array<uint32_t>& names, uint32_t end) {
  uint8_t h[LB::c_uiClassHeaderSize];
  if (!Take(h, sizeof(h), end, "class header")) return false;
  header.m_uiName = LB::ReadU32(h);
  header.m_iNameCount = ReadI16(h + 4);
  header.m_iValueCount = ReadI16(h + 6);
  header.m_iDescCount = ReadI16(h + 8);
  header.m_iArrayCount = ReadI16(h + 10);
  header.m_iElementCount = ReadI16(h + 12);
  if (header.m_iNameCount < 0 || header.m_iValueCount < 0 || header.m_iDescCount < 0 || header.m_iArrayCount < 0 ||
      header.m_iElementCount < 0)
    return Malformed("negative count");
  if (int(header.m_iValueCount) + header.m_iDescCount + header.m_iArrayCount > header.m_iNameCount)
    return Malformed("more values than names");
  if (uint32_t(header.m_iNameCount) > m_uiMaxNames) return Malformed("name count above the largest");
  names.resize(header.m_iNameCount);
  if (!Take(names.data(), uint32_t(header.m_iNameCount) * 4, end, "names")) return false;
  for (uint32_t& name : names) {
    name = LB::ReadU32(reinterpret_cast<const uint8_t*>(&name));
    if (StringAt(name, "property name") == nullptr) return false;
  }
  return true;
}

bool LevelLoaderBinary::ReadPropertyBlock(const ClassHeader& header, int depth, uint32_t end,
                                          Core::MemberRegistryDesc& out) {
  using Desc = Core::MemberRegistryDesc;
  if (depth > LB::c_iMaxNesting) return Malformed("nesting too deep");
  // The tables are all there before the first block: none moves while a
  // caller holds its names.
  const Array<uint32_t>& names = m_oNameTables[depth];

  // Plain values.
  m_oScratch.resize(header.m_iValueCount);
  if (!Take(m_oScratch.data(), uint32_t(header.m_iValueCount) * 4, end, "values")) return false;
  for (int i = 0; i < header.m_iValueCount; ++i) {
    const uint32_t offset = LB::ReadU32(reinterpret_cast<const uint8_t*>(&m_oScratch[i]));
    if (offset == LB::c_uiNoValue) continue;
    const char* value = StringAt(offset, "property value");
    if (value == nullptr) return false;
    auto* property = static_cast<Desc::GenericProperty*>(
        out.GetOrCreatePropertyType(StringId(m_oStrings.data() + names[i]), Desc::Property::PT_Generic));
    if (property != nullptr && property->type == Desc::Property::PT_Generic) property->value = String(value);
  }

  // Nested descriptions.
  for (int k = 0; k < header.m_iDescCount; ++k) {
    uint8_t marker[4];
    if (!Take(marker, 4, end, "nested marker")) return false;
    if (int32_t(LB::ReadU32(marker)) == LB::c_iAbsent) continue;
    ClassHeader nested;
    if (!ReadClassHeader(nested, m_oNameTables[depth + 1], end) || !Skip(8, end, "nested description")) return false;
    Desc* desc = Core::MemberRegistryDescFactory::MakeMemberRegistryDesc();
    if (!ReadPropertyBlock(nested, depth + 1, end, *desc)) {
      Core::MemberRegistryDescFactory::FreeMemberRegistryDesc(desc);
      return false;
    }
    Desc::MemberRegistryProperty property(StringId(m_oStrings.data() + names[header.m_iValueCount + k]));
    property.desc = desc;
    out.AddOrReplaceProperty(property);
  }

  // Arrays of descriptions.
  for (int k = 0; k < header.m_iArrayCount; ++k) {
    uint8_t marker[4];
    if (!Take(marker, 4, end, "array marker")) return false;
    if (int32_t(LB::ReadU32(marker)) == LB::c_iAbsent) continue;
    ClassHeader element;
    if (!ReadClassHeader(element, m_oNameTables[depth + 1], end)) return false;
    // Each element takes at least its two skipped words and its dynamic range.
    if (uint64_t(element.m_iElementCount) * 16 > uint64_t(end - std::min(end, m_uiPosition)))
      return Malformed("array elements outside their block");
    Desc::MultiMemberRegistryProperty property(
        StringId(m_oStrings.data() + names[header.m_iValueCount + header.m_iDescCount + k]));
    property.descs.reserve(element.m_iElementCount);
    for (int e = 0; e < element.m_iElementCount; ++e) {
      if (!Skip(8, end, "array element")) return false;
      Desc* desc = Core::MemberRegistryDescFactory::MakeMemberRegistryDesc();
      property.descs.push_back(desc);
      if (!ReadPropertyBlock(element, depth + 1, end, *desc)) return false;
    }
    out.AddOrReplaceProperty(property);
  }

  // Dynamic properties.
  uint8_t range[8];
  if (!Take(range, 8, end, "dynamic range")) return false;
  const uint32_t first = LB::ReadU32(range);
  const uint32_t count = LB::ReadU32(range + 4);
  if (uint64_t(first) + count > m_uiDynamicCount) return Malformed("dynamic range");
  for (uint32_t i = first; i < first + count; ++i) {
    Desc::DynamicProperty property(StringId(m_oStrings.data() + m_oDynamicNames[int(i)]));
    property.type = Core::Variant::Type(m_oDynamicTypes[int(i)]);
    property.value = String(m_oStrings.data() + m_oDynamicValues[int(i)]);
    out.AddOrReplaceDynamicProperty(property);
  }
  return true;
}

bool LevelLoaderBinary::ReadComponentGroups(bool& done) {
  done = false;
  ObjectFactory* factory = m_pSerializer->GetFactory();
  if (factory == nullptr) return Malformed("no object factory");
  if (m_oNameTables.size() < LB::c_iMaxNesting + 2) m_oNameTables.resize(LB::c_iMaxNesting + 2);
  GroupPosition& g = m_oGroup;
  int readThisCall = 0;
  for (; g.m_uiGroup < m_uiGroupCount; ++g.m_uiGroup) {
    if (!g.m_bInGroup) {
      uint8_t head[LB::c_uiGroupHeadSize];
      if (!Take(head, 8, m_uiFileSize, "component group")) return false;
      const uint32_t selectiveLoadId = LB::ReadU32(head);
      const uint32_t size = LB::ReadU32(head + 4);
      if (size > m_uiFileSize - m_uiPosition) return Malformed("component group outside the file");
      g.m_uiGroupEnd = m_uiPosition + size;
      const uint32_t mask = factory->GetCurrentSelectiveLoadId().GetValue();
      if (!LevelSerializer::PassesSelectiveLoad(selectiveLoadId, mask, m_bPlayMode)) {
        if (!Skip(size, g.m_uiGroupEnd, "component group")) return false;
        continue;
      }
      if (!Take(head + 8, 4, g.m_uiGroupEnd, "class count")) return false;
      g.m_uiClassCount = LB::ReadU32(head + 8);
      if (uint64_t(g.m_uiClassCount) * LB::c_uiClassHeaderSize > g.m_uiGroupEnd - m_uiPosition)
        return Malformed("class blocks outside their group");
      g.m_uiClass = 0;
      g.m_bInGroup = true;
      g.m_bInClass = false;
    }
    for (; g.m_uiClass < g.m_uiClassCount; ++g.m_uiClass) {
      if (!g.m_bInClass) {
        if (!ReadClassHeader(g.m_oHeader, m_oNameTables[0], g.m_uiGroupEnd)) return false;
        if (StringAt(g.m_oHeader.m_uiName, "class name") == nullptr) return false;
        g.m_iInstance = 0;
        g.m_iIdCursor = 0;
        g.m_bInClass = true;
      }
      const StringId className(m_oStrings.data() + g.m_oHeader.m_uiName);
      for (; g.m_iInstance < g.m_oHeader.m_iElementCount; ++g.m_iInstance) {
        if (!m_bReadAll && readThisCall == c_iSliceSize) return false;
        ++readThisCall;
        uint8_t head[8];
        if (!Take(head, 8, g.m_uiGroupEnd, "component instance")) return false;
        const uint32_t uid = LB::ReadU32(head);
        const uint32_t size = LB::ReadU32(head + 4);
        if (size > g.m_uiGroupEnd - m_uiPosition) return Malformed("component block outside its group");
        const uint32_t blockEnd = m_uiPosition + size;
        while (g.m_iIdCursor < m_oIds.size() && m_oIds[g.m_iIdCursor].m_uiUID < uid) ++g.m_iIdCursor;
        if (g.m_iIdCursor >= m_oIds.size() || m_oIds[g.m_iIdCursor].m_uiUID != uid) {
          if (!Skip(size, blockEnd, "component block")) return false;
          continue;
        }
        ComponentDesc* desc = factory->AllocateComponentDesc();
        if (desc == nullptr) return Malformed("out of memory");
        desc->m_TypeName = className;
        ActorDesc* owner = m_oIds[g.m_iIdCursor].m_pRecord->m_pSkeleton->m_pDesc;
        owner->m_oComponents.push_back(desc);
        if (!ReadPropertyBlock(g.m_oHeader, 0, blockEnd, *desc)) return false;
        if (m_uiPosition != blockEnd) return Malformed("component block size");
      }
      g.m_bInClass = false;
    }
    if (m_uiPosition != g.m_uiGroupEnd) return Malformed("component group size");
    g.m_bInGroup = false;
  }
  done = true;
  return true;
}

// ---- Zone list ----------------------------------------------------------------------------------------------

bool LevelLoaderBinary::ReadZoneList() {
  uint8_t word[8];
  uint32_t read = 0;
  if (m_uiPosition >= m_uiFileSize || m_xFile->Read(word, 4, &read) != 0 || read != 4) {
    QV_LOG_ERROR(Core::LOG_COMMON, c_sLoadLevel, "Unable to read ZoneList::PointsCount. Please rebuild your level");
    m_iResult = LevelSerializer::c_iResultMalformed;
    return false;
  }
  m_uiPosition += 4;
  Core::StrongPtr<Game::ZoneList> list(QV_NEW(Memory::OT_GameProject) Game::ZoneList());
  list->SetInEditor(false);
  const uint32_t pointCount = LB::ReadU32(word);
  if (uint64_t(pointCount) * 12 > m_uiFileSize - m_uiPosition) return Malformed("zone points outside the file");
  for (uint32_t i = 0; i < pointCount; ++i) {
    uint8_t point[12];
    if (!Take(point, 12, m_uiFileSize, "zone point")) return false;
    list->AddPoint(ReadVector(point));
  }
  if (!Take(word, 4, m_uiFileSize, "zone count")) return false;
  const uint32_t zoneCount = LB::ReadU32(word);
  if (uint64_t(zoneCount) * 20 > m_uiFileSize - m_uiPosition) return Malformed("zones outside the file");
  for (uint32_t z = 0; z < zoneCount; ++z) {
    uint8_t head[16];
    if (!Take(head, 16, m_uiFileSize, "zone")) return false;
    auto* zone = QV_NEW(Memory::OT_GameProject) Game::Zone(list.Get());
    list->AddZone(zone);
    zone->SetUID(uint64_t(LB::ReadU32(head)) | uint64_t(LB::ReadU32(head + 4)) << 32);
    zone->GetFlags() = LB::ReadU32(head + 8);
    const uint32_t nameLength = LB::ReadU32(head + 12);
    if (nameLength > m_uiFileSize - m_uiPosition) return Malformed("zone name outside the file");
    String name;
    name.resize(nameLength);
    if (!Take(name.data(), nameLength, m_uiFileSize, "zone name")) return false;
    zone->SetName(name);
    if (!Take(word, 4, m_uiFileSize, "zone index count")) return false;
    const uint32_t indexCount = LB::ReadU32(word);
    if (uint64_t(indexCount) * 4 > m_uiFileSize - m_uiPosition) return Malformed("zone indices outside the file");
    for (uint32_t i = 0; i < indexCount; ++i) {
      if (!Take(word, 4, m_uiFileSize, "zone index")) return false;
      const uint32_t index = LB::ReadU32(word);
      if (index >= pointCount) return Malformed("zone index names no point");
      zone->AddIndex(index);
    }
  }
  list->RefreshZones();
  m_xZoneList = list;
  return true;
}

// ---- Hierarchy -----------------------------------------------------------------------------------------------

void LevelLoaderBinary::LoadLevelActorHierarchy() {
  m_pSerializer->m_oLoadRecords = m_oRecords;
  m_oRecords.clear();
  // Baked actors carry no archetype: nothing is added, but the rule is the
  // one for every format.
  const int count = m_pSerializer->m_oLoadRecords.size();
  for (int i = 0; i < count; ++i) m_pSerializer->AddPrefabSubActors(m_pSerializer->m_oLoadRecords[i]);
}

}  // namespace Arvenne::GameServices
