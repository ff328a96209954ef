#include "racing/vehicle/breakable_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"
#include "engine/filesystem/virtual_file.h"
#include "racing/vehicle/breakable_data.h"

namespace Arvenne::Racing {

namespace {

constexpr int c_iResultFail = 0x10000;
constexpr int c_iEntrySize = 31;

// Little-endian field codecs over the fixed record buffer.
void PutU32(uint8_t*& at, uint32_t value) {
  for (int i = 0; i < 4; ++i) *at++ = static_cast<uint8_t>(value >> (8 * i));
}
void PutFloat(uint8_t*& at, float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, 4);
  PutU32(at, bits);
}
uint32_t GetU32(const uint8_t*& at) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(*at++) << (8 * i);
  return value;
}
float GetFloat(const uint8_t*& at) {
  const uint32_t bits = GetU32(at);
  float value = 0.0f;
  std::memcpy(&value, &bits, 4);
  return value;
}

int TypeOf(const BreakableElement& state) { return state.m_eType.GetIntValue(); }

}  // namespace

void Tz5BreakableState::ResetPart(Entry& entry) { entry = Entry{}; }

void Tz5BreakableState::Reset(Tz5BreakableState& record) {
  record.m_iCurrentType = E_BREAKABLE_UNDEF;
  record.m_uiEntryCount = 0;
  record.m_iRepairPriorityIndex = -1;
  record.m_bCanBreakFurther = true;
  for (Entry& entry : record.m_aEntries) ResetPart(entry);
}

void Tz5BreakableState::Fill(Tz5BreakableState& record, const BreakableData* part) {
  if (part == nullptr) return;
  record.m_uiEntryCount = 0;
  record.m_iRepairPriorityIndex = part->m_iRepairPriorityIndex;
  if (const BreakableElement* current = part->GetCurrentState()) record.m_iCurrentType = TypeOf(*current);
  const int count = std::min(part->m_aStates.size(), c_iEntries);
  for (int i = 0; i < count; ++i) {
    const BreakableElement& state = part->m_aStates[i];
    Entry& entry = record.m_aEntries[i];
    ResetPart(entry);
    if (state.m_pPart == part && state.m_bBound) {
      entry.m_bValid = true;
      entry.m_iType = TypeOf(state);
      entry.m_fLife = state.m_fLife;
      entry.m_fMaxLife = state.m_fMaxLife;
      entry.m_uiAnchorCount = static_cast<uint8_t>(std::min(state.m_aAnchorNodes.size(), 255));
      for (int j = 0; j < c_iJoints; ++j) {
        entry.m_afJointLives[j] = state.m_afJointLives[j];
        const BreakableJoint& joint = state.m_aJoints[j];
        if (joint.m_bExists && state.m_afJointLives[j] > 0.0f && !joint.IsBroken()) ++entry.m_uiIntactJoints;
      }
    }
    ++record.m_uiEntryCount;
  }
  record.m_bCanBreakFurther = part->CanBreakFurther();
}

void Tz5BreakableState::Apply(const Tz5BreakableState& record, BreakableData* part) {
  if (part == nullptr || part->m_aStates.empty()) return;
  const int count = std::min(part->m_aStates.size(), c_iEntries);
  for (int i = 0; i < count; ++i) {
    BreakableElement& state = part->m_aStates[i];
    const Entry& entry = record.m_aEntries[i];
    if (state.m_pPart != part || !state.m_bBound || !entry.m_bValid) continue;
    auto applyLife = [&] {
      state.m_fLife = entry.m_fLife > 0.0f ? std::min(entry.m_fLife, state.m_fMaxLife) : 0.0f;
      state.m_bChanged = true;
    };
    if (entry.m_iType == TypeOf(state)) applyLife();
    if (entry.m_iType != record.m_iCurrentType) continue;
    if (part->m_bEnabled) {
      if (BreakableElement* target = part->FindStateByType(entry.m_iType)) {
        if (BreakableElement* current = part->GetCurrentState()) current->SetActive(false, true);
        part->m_iCurrentState = static_cast<int32_t>(target - part->m_aStates.data());
        target->SetActive(true, true);
      }
    }
    applyLife();
    if (TypeOf(state) == E_BREAKABLE_PHYSIC) {
      int joints = 0, broken = 0;
      for (int j = 0; j < c_iJoints; ++j) {
        state.m_afJointLives[j] = entry.m_afJointLives[j];
        BreakableJoint& joint = state.m_aJoints[j];
        if (!joint.m_bExists) continue;
        ++joints;
        joint.m_fLimitation = 0.0f;
        if (entry.m_afJointLives[j] < 0.0f) {
          joint.Break();
          ++broken;
        }
      }
      if (joints > 0 && broken == joints) state.SetActive(false, false);
    }
  }
}

void Tz5BreakableState::Repair(Tz5BreakableState& record) {
  const int count = std::min<int>(record.m_uiEntryCount, c_iEntries);
  for (int i = 0; i < count; ++i) {
    Entry& entry = record.m_aEntries[i];
    entry.m_fLife = entry.m_fMaxLife;
    const int anchors = std::min<int>(entry.m_uiAnchorCount, c_iJoints);
    for (int j = 0; j < anchors; ++j) entry.m_afJointLives[j] = entry.m_fMaxLife / static_cast<float>(entry.m_uiAnchorCount);
  }
  record.m_iCurrentType = record.m_aEntries[0].m_iType;
}

float Tz5BreakableState::GetHealthRatio(const Tz5BreakableState& record) {
  const int count = std::min<int>(record.m_uiEntryCount, c_iEntries);
  if (count == 0) return 0.0f;
  float sum = 0.0f;
  for (int i = 0; i < count; ++i) {
    const Entry& entry = record.m_aEntries[i];
    if (entry.m_iType < record.m_iCurrentType) continue;
    if (entry.m_iType > record.m_iCurrentType) {
      sum += 1.0f;
    } else if (entry.m_fMaxLife > 0.0f) {
      sum += std::max(entry.m_fLife, 0.0f) / entry.m_fMaxLife;
    }
  }
  return sum / static_cast<float>(count);
}

int Tz5BreakableState::Serialize(Tz5BreakableState& record, Core::VirtualFile* file, bool reading) {
  if (file == nullptr) return c_iResultFail;
  uint8_t bytes[c_iSerializedSize] = {};
  if (!reading) {
    uint8_t* at = bytes;
    PutU32(at, static_cast<uint32_t>(record.m_iCurrentType));
    *at++ = record.m_uiEntryCount;
    *at++ = record.m_bCanBreakFurther ? 1 : 0;
    PutU32(at, static_cast<uint32_t>(record.m_iRepairPriorityIndex));
    for (const Entry& entry : record.m_aEntries) {
      PutU32(at, static_cast<uint32_t>(entry.m_iType));
      PutFloat(at, entry.m_fLife);
      PutFloat(at, entry.m_fMaxLife);
      *at++ = entry.m_uiIntactJoints;
      *at++ = entry.m_uiAnchorCount;
      for (float life : entry.m_afJointLives) PutFloat(at, life);
      *at++ = entry.m_bValid ? 1 : 0;
    }
    uint32_t written = 0;
    if (int result = file->Write(bytes, c_iSerializedSize, &written)) return result;
    return written == static_cast<uint32_t>(c_iSerializedSize) ? 0 : c_iResultFail;
  }
  uint32_t read = 0;
  if (int result = file->Read(bytes, c_iSerializedSize, &read)) return result;
  auto refuse = [&record](const char* why) {
    QV_LOG_ERROR(Core::LOG_GAME, "Tz5BreakableState::Serialize", "Breakable state refused: %s", why);
    Reset(record);
    return c_iResultFail;
  };
  if (read != static_cast<uint32_t>(c_iSerializedSize)) return refuse("the record is cut short");
  Tz5BreakableState loaded;
  const uint8_t* at = bytes;
  loaded.m_iCurrentType = static_cast<int32_t>(GetU32(at));
  loaded.m_uiEntryCount = *at++;
  loaded.m_bCanBreakFurther = *at++ != 0;
  loaded.m_iRepairPriorityIndex = static_cast<int32_t>(GetU32(at));
  for (Entry& entry : loaded.m_aEntries) {
    entry.m_iType = static_cast<int32_t>(GetU32(at));
    entry.m_fLife = GetFloat(at);
    entry.m_fMaxLife = GetFloat(at);
    entry.m_uiIntactJoints = *at++;
    entry.m_uiAnchorCount = *at++;
    for (float& life : entry.m_afJointLives) life = GetFloat(at);
    entry.m_bValid = *at++ != 0;
  }
  static_assert(10 + c_iEntrySize * c_iEntries == c_iSerializedSize);
  auto validType = [](int32_t type) { return type >= 0 && type <= E_BREAKABLE_UNDEF; };
  if (!validType(loaded.m_iCurrentType)) return refuse("a current type outside 0-3");
  if (loaded.m_uiEntryCount > c_iEntries) return refuse("more than three entries");
  for (const Entry& entry : loaded.m_aEntries) {
    if (!validType(entry.m_iType)) return refuse("an entry type outside 0-3");
    if (entry.m_uiAnchorCount > c_iJoints || entry.m_uiIntactJoints > c_iJoints) return refuse("more than four joints");
    if (!std::isfinite(entry.m_fLife) || !std::isfinite(entry.m_fMaxLife)) return refuse("a life that is not finite");
    for (float life : entry.m_afJointLives)
      if (!std::isfinite(life)) return refuse("a joint life that is not finite");
  }
  record = loaded;
  return 0;
}

}  // namespace Arvenne::Racing
