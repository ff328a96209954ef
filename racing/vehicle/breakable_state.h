// The damage of one breakable part kept between races: which state the part
// shows, the life of each of its states and of each joint of a hanging piece.
// The game's car keeps one record per part, fills it at the end of a race,
// saves it with the career, repairs it between races and applies it to the
// freshly started part of the next race. The saved form is fixed: 103 bytes,
// three state entries whatever the part holds.
#pragma once

#include <cstdint>

namespace Arvenne::Core {
class VirtualFile;
}

namespace Arvenne::Racing {

class BreakableData;

class Tz5BreakableState {
 public:
  static constexpr int c_iEntries = 3;
  static constexpr int c_iJoints = 4;
  static constexpr int c_iSerializedSize = 103;

  struct Entry {
    int32_t m_iType = 3;
    float m_fLife = 0.0f;
    float m_fMaxLife = 0.0f;
    uint8_t m_uiIntactJoints = 0;
    uint8_t m_uiAnchorCount = 0;
    float m_afJointLives[c_iJoints] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool m_bValid = false;
  };

  Tz5BreakableState() { Reset(*this); }

  static void Reset(Tz5BreakableState& record);
  static void ResetPart(Entry& entry);
  static void Fill(Tz5BreakableState& record, const BreakableData* part);
  static void Apply(const Tz5BreakableState& record, BreakableData* part);
  static void Repair(Tz5BreakableState& record);
  static float GetHealthRatio(const Tz5BreakableState& record);
  // Reads or writes the 103-byte form. A read that finds a type outside
  // 0-3, an entry count over 3, an anchor count over 4 or a life that is not
  // finite refuses the data: 0x10000 and the record reset. A file error is
  // returned as it is.
  static int Serialize(Tz5BreakableState& record, Core::VirtualFile* file, bool reading);
  static int GetSerializedSize() { return c_iSerializedSize; }

  Entry m_aEntries[c_iEntries];
  int32_t m_iCurrentType = 3;
  uint8_t m_uiEntryCount = 0;
  int32_t m_iRepairPriorityIndex = -1;
  bool m_bCanBreakFurther = true;
};

}  // namespace Arvenne::Racing
