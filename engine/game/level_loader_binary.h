// The reader of baked level files ("QLMB", level_binary_format.h). It reads
// the file front to back: header, string table and chunk records at once,
// then the actor records and the component groups (all at once, or a slice
// of 601 records per call), then the zone list.
//
// Every count, size and offset the file gives is checked against the data
// actually there before it is used: a damaged file gives "Malformed level
// %s: <what>" and 0x10000, never an over-read or an allocation the file
// itself cannot back.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/game/level_serializer.h"
#include "engine/reflection/member_registry_desc.h"

namespace Arvenne::GameServices {

class LevelLoaderBinary : public ILevelLoader {
 public:
  // Records read per call when not everything is read at once.
  static constexpr int c_iSliceSize = 601;

  explicit LevelLoaderBinary(LevelSerializer* serializer) : ILevelLoader(serializer) {}
  ~LevelLoaderBinary() override;

  bool IsLoaded() const override { return m_bReadComplete; }
  int LoadLevel(const Core::StrongPtr<Core::VirtualFile>& file, bool readAll) override;
  void Reset() override;
  void Release() override;
  void LoadLevelActorHierarchy() override;
  bool HasPendingActors() const override { return m_bActorsPending; }
  bool ContinueActors() override;
  // The first failure met while reading, 0 when none.
  int GetResult() const { return m_iResult; }

  // A class or nested header.
  struct ClassHeader {
    uint32_t m_uiName = 0;
    int16_t m_iNameCount = 0;
    int16_t m_iValueCount = 0;
    int16_t m_iDescCount = 0;
    int16_t m_iArrayCount = 0;
    int16_t m_iElementCount = 0;
  };

 private:
  using Record = LevelSerializer::LoadLevelActorData;
  struct IdEntry {
    Record* m_pRecord;
    uint32_t m_uiUID;
    uint32_t m_uiReserved;
  };
  // Where the component groups stopped, for the next slice.
  struct GroupPosition {
    bool m_bInGroup = false;
    bool m_bInClass = false;
    uint32_t m_uiGroup = 0;
    uint32_t m_uiGroupEnd = 0;
    uint32_t m_uiClassCount = 0;
    uint32_t m_uiClass = 0;
    ClassHeader m_oHeader;
    int m_iInstance = 0;
    int m_iIdCursor = 0;
  };

  // Logs "Malformed level %s: <what>" and keeps 0x10000 as the result;
  // false, for the callers to return at once.
  bool Malformed(const char* what);
  // Records a refusal with its result and logs it once, naming the file;
  // always false.
  bool Refuse(int result, const char* why);
  // Reads `size` bytes that must end at or before `end`.
  bool Take(void* out, uint32_t size, uint32_t end, const char* what);
  bool Skip(uint32_t size, uint32_t end, const char* what);
  // The string at that offset of the table; null (malformed) when outside.
  const char* StringAt(uint32_t offset, const char* what);
  uint32_t Position() const { return m_uiPosition; }

  bool ReadHeader();
  bool ReadChunkRecords();
  // False on a failure or when the slice is used up (`done` tells which).
  bool ReadActorRecords(bool& done);
  bool ReadDynamicTables();
  bool ReadComponentGroups(bool& done);
  bool ReadClassHeader(ClassHeader& header, Array<uint32_t>& names, uint32_t end);
  bool ReadPropertyBlock(const ClassHeader& header, int depth, uint32_t end, Core::MemberRegistryDesc& out);
  bool ReadZoneList();
  void FinishReading();

  Core::StrongPtr<Core::VirtualFile> m_xFile;
  uint32_t m_uiPosition = 0;
  uint32_t m_uiFileSize = 0;
  int m_iResult = 0;
  uint8_t m_aHeader[128] = {};
  uint32_t m_uiStringTableSize = 0;
  uint32_t m_uiActorCount = 0;
  uint32_t m_uiActorBytes = 0;
  uint32_t m_uiGroupCount = 0;
  uint32_t m_uiMaxNames = 0;
  uint32_t m_uiDynamicCount = 0;
  uint32_t m_uiChunkCount = 0;
  uint32_t m_uiMaxDepth = 0;
  Array<char> m_oStrings;
  uint32_t m_uiActorBytesRead = 0;
  Array<IdEntry> m_oIds;
  Array<Record*> m_oRecords;
  // One entry per depth: the record kept there last (null for a skipped
  // one) and where its descendants end.
  Array<Record*> m_oDepthStack;
  Array<uint32_t> m_oDepthEnd;
  int m_iPreviousDepth = -1;
  Array<uint32_t> m_oDynamicNames;
  Array<uint32_t> m_oDynamicValues;
  Array<uint8_t> m_oDynamicTypes;
  bool m_bDynamicRead = false;
  // Names in force per nesting level (0: the class block).
  Array<Array<uint32_t>> m_oNameTables;
  Array<uint32_t> m_oScratch;
  GroupPosition m_oGroup;
  bool m_bActorsPending = false;
  bool m_bReadComplete = false;
  bool m_bReadAll = false;
  bool m_bPlayMode = false;
};

}  // namespace Arvenne::GameServices
