// A factory: the keyed table of records of one type, filled from one named
// table of a factory file (a Lua file under "TUNING:/FACTORIES/"). Every
// factory file runs into the shared script namespace "ZVRFactories"; each
// table element (a Lua table under a string key) becomes one record, keyed by
// the element's name, read by the record type's own `Load`.
//
// Records are kept in name order (byte-wise, case-sensitive): a record's
// index is its position in that order, and the factory's enumeration view
// names record i with value i, so scripts, menus and reflected properties can
// name a record. Look-ups by name go through a small open-addressed table of
// the interned names beside the ordered list, so finding a record costs one
// hash probe rather than a walk of string comparisons.
//
// The record type T provides a default constructor (its defaults), a
// destructor and `bool Load(const FactoryElement& element, StringId name)`,
// which stores the name first and then reads the element; it may name itself
// for messages with `static constexpr const char* c_pFactoryName`.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/core/array.h"
#include "engine/core/hash.h"
#include "engine/core/log.h"
#include "engine/core/sorted_pair_vector.h"
#include "engine/core/string.h"
#include "engine/core/string_enumeration.h"
#include "engine/core/string_functions.h"
#include "engine/core/string_id.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/filesystem/path.h"
#include "engine/game/factory_element.h"
#include "engine/lua/lua_object.h"
#include "engine/lua/lua_script.h"
#include "engine/memory/memory.h"

namespace Arvenne::Game {

// The script namespace every factory file runs into.
inline constexpr const char* c_szFactoryNamespace = "ZVRFactories";
// The name of the entry an add-none load puts first.
inline constexpr const char* c_szFactoryNoneName = "<NONE>";

template <class T>
class ZVFactory {
 public:
  using Entry = Core::KeyValuePair<StringId, T*>;
  using const_iterator = const Entry*;

  ZVFactory() : m_xEnumeration(&m_aEnumerators) {}
  virtual ~ZVFactory() { Clear(); }
  ZVFactory(const ZVFactory&) = delete;
  ZVFactory& operator=(const ZVFactory&) = delete;

  // Loads the elements of table `tableName` of the file into the factory,
  // adding to the records already held, and rebuilds the enumeration view.
  // False when the file is missing or does not run, or holds no such table;
  // true otherwise, however many elements failed (each logged).
  virtual bool MorphLoadFromFile(const String& filePath, const String& tableName, bool addNone);

  // ---- records ----------------------------------------------------------------
  int size() const { return m_aRecords.size(); }
  bool empty() const { return m_aRecords.empty(); }
  const_iterator begin() const { return m_aRecords.begin(); }
  const_iterator end() const { return m_aRecords.end(); }
  // The entry of that name, or end().
  const_iterator find(StringId name) const;
  // The record of that name, or null.
  T* Find(StringId name) const {
    const_iterator it = find(name);
    return it != end() ? it->second : nullptr;
  }
  T* FindByName(const char* name) const;
  // The record at that position in name order; null past the end (and for
  // the add-none entry).
  T* GetByIndex(uint32_t index) const {
    return index < static_cast<uint32_t>(m_aRecords.size()) ? m_aRecords[static_cast<int>(index)].second : nullptr;
  }
  // The position of the entry of that name in name order, or -1.
  int IndexOf(StringId name) const {
    const_iterator it = find(name);
    return it != end() ? static_cast<int>(it - begin()) : -1;
  }

  // ---- enumeration view ----------------------------------------------------------
  const Core::StringEnumeratorArray& GetEnumerators() const { return m_aEnumerators; }
  const Core::DynamicStringEnum& GetEnumeration() const { return m_xEnumeration; }
  const Array<uint32_t>& GetHashes() const { return m_aHashes; }
  // The enumerator of that name (case ignored), or null.
  const Core::StringEnumerator* FindEnumerator(const char* name) const {
    return Core::StringEnumeration::FindElement(m_aEnumerators.data(), static_cast<uint32_t>(m_aEnumerators.size()),
                                                name);
  }
  // Publishes the enumeration view to scripts under that name.
  int LuaRegister(const char* name) const {
    return Core::StringEnumeration::LuaRegister(name, m_aEnumerators.data(),
                                                static_cast<uint32_t>(m_aEnumerators.size()));
  }

  const String& GetTableName() const { return m_sTableName; }
  const String& GetFilePath() const { return m_sFilePath; }

  // Destroys every record and empties the view.
  void Clear();

 private:
  static const char* RecordName() {
    if constexpr (requires { T::c_pFactoryName; }) {
      return T::c_pFactoryName;
    } else {
      return "T";
    }
  }
  static const char* FunctionName() {
    static const String s_sName = Sprintf("Arvenne::Game::ZVFactory<class %s>::MorphLoadFromFile", RecordName());
    return s_sName.c_str();
  }
  static uint32_t Slot(StringId name, uint32_t mask) {
    const uintptr_t bits = reinterpret_cast<uintptr_t>(name.c_str());
    return static_cast<uint32_t>((bits >> 3) * 0x9E3779B97F4A7C15ull >> 32) & mask;
  }
  // The position where a name sorts, and whether the name is held there.
  int LowerBound(const char* name, bool& found) const;
  // Inserts at its sorted place; false (nothing inserted) when held already.
  bool Insert(StringId name, T* record);
  void RebuildView(bool addNone);
  void RebuildIndex();

  Core::StringEnumeratorArray m_aEnumerators;
  Core::DynamicStringEnum m_xEnumeration;
  String m_sTableName;
  String m_sFilePath;
  Array<Entry> m_aRecords;
  Array<uint32_t> m_aHashes;
  // Open-addressed positions of m_aRecords by interned name; empty slots hold
  // c_uiEmptySlot.
  static constexpr uint32_t c_uiEmptySlot = 0xFFFFFFFFu;
  Array<uint32_t> m_aIndex;
  uint32_t m_uiIndexMask = 0;
  bool m_bIndexStale = false;
};

template <class T>
bool ZVFactory<T>::MorphLoadFromFile(const String& filePath, const String& tableName, bool addNone) {
  m_sFilePath = filePath;
  m_sTableName = tableName;
  const Core::VirtualPath path(filePath.c_str());
  Core::FileSystemController* files = Core::FileSystemController::GetInstance();
  if (files == nullptr || !files->Exists(path, false)) {
    QV_LOG_WARNING(Core::LOG_COMMON, FunctionName(), "Factory file %s does not exist!", filePath.c_str());
    return false;
  }
  Core::LuaScript* script = Core::LuaScript::GetInstance();
  if (script == nullptr || script->DoFile(path, c_szFactoryNamespace) != 0) {
    QV_LOG_ERROR(Core::LOG_COMMON, FunctionName(), "Error parsing config file %s", filePath.c_str());
    return false;
  }
  const LuaPlus::LuaObject factories = script->GetGlobal(c_szFactoryNamespace);
  if (!factories.IsTable()) return false;
  const LuaPlus::LuaObject table = factories.RawGetByName(tableName.c_str());
  if (!table.IsTable()) return false;

  for (LuaPlus::LuaTableIterator it(table); it; it.Next()) {
    const LuaPlus::LuaObject& value = it.GetValue();
    if (!value.IsTable()) continue;
    const LuaPlus::LuaObject& key = it.GetKey();
    if (!key.IsString()) {
      // A key that is no name names no record.
      QV_LOG_ERROR(Core::LOG_COMMON, FunctionName(), "In factory %s, element %s failed to load; skipping...",
                   path.c_str(), "(not a string key)");
      continue;
    }
    T* record = QV_NEW(Memory::OT_GameProject) T();
    const StringId name(key.GetString());
    FactoryReport report;
    if (record->Load(FactoryElement(value, &report), name)) {
      if (!Insert(name, record)) delete record;
      continue;
    }
    QV_LOG_ERROR(Core::LOG_COMMON, FunctionName(), "In factory %s, element %s failed to load; skipping...",
                 path.c_str(), name.c_str());
    if (report.GetKey().empty() && report.HasFailure())
      QV_LOG_ERROR(Core::LOG_COMMON, FunctionName(), "In factory %s, element %s: %s", path.c_str(), name.c_str(),
                   report.GetReason().c_str());
    else if (report.HasFailure())
      QV_LOG_ERROR(Core::LOG_COMMON, FunctionName(), "In factory %s, element %s: \"%s\": %s", path.c_str(),
                   name.c_str(), report.GetKey().c_str(), report.GetReason().c_str());
    delete record;
  }
  RebuildView(addNone);
  return true;
}

template <class T>
int ZVFactory<T>::LowerBound(const char* name, bool& found) const {
  int low = 0;
  int high = m_aRecords.size();
  while (low < high) {
    const int middle = (low + high) / 2;
    if (std::strcmp(m_aRecords[middle].first.c_str(), name) < 0)
      low = middle + 1;
    else
      high = middle;
  }
  found = low < m_aRecords.size() && std::strcmp(m_aRecords[low].first.c_str(), name) == 0;
  return low;
}

template <class T>
bool ZVFactory<T>::Insert(StringId name, T* record) {
  bool found = false;
  const int at = LowerBound(name.c_str() ? name.c_str() : "", found);
  if (found) return false;
  m_aRecords.insert(m_aRecords.begin() + at, Entry{name, record});
  m_bIndexStale = true;
  return true;
}

template <class T>
void ZVFactory<T>::RebuildView(bool addNone) {
  m_aEnumerators.clear();
  m_aHashes.clear();
  int next = 0;
  if (addNone) {
    const StringId none(c_szFactoryNoneName, StringId::ST_Static);
    Insert(none, nullptr);
    m_aHashes.push_back(0);
    m_aEnumerators.push_back(Core::StringEnumerator(0, 0, none, none));
    next = 1;
  }
  for (const Entry& entry : m_aRecords) {
    m_aHashes.push_back(Core::FNVHash(entry.first.c_str(), 0));
    m_aEnumerators.push_back(Core::StringEnumerator(next++, 0, entry.first, entry.first));
  }
  RebuildIndex();
}

template <class T>
void ZVFactory<T>::RebuildIndex() {
  uint32_t capacity = 8;
  while (capacity < static_cast<uint32_t>(m_aRecords.size()) * 2) capacity *= 2;
  m_aIndex.clear();
  m_aIndex.resize(static_cast<int>(capacity), c_uiEmptySlot);
  m_uiIndexMask = capacity - 1;
  m_bIndexStale = false;
  for (int i = 0; i < m_aRecords.size(); ++i) {
    uint32_t slot = Slot(m_aRecords[i].first, m_uiIndexMask);
    while (m_aIndex[static_cast<int>(slot)] != c_uiEmptySlot) slot = (slot + 1) & m_uiIndexMask;
    m_aIndex[static_cast<int>(slot)] = static_cast<uint32_t>(i);
  }
}

template <class T>
typename ZVFactory<T>::const_iterator ZVFactory<T>::find(StringId name) const {
  if (name.c_str() == nullptr) return end();
  if (m_bIndexStale) {
    // Records look up earlier records of their own factory while it loads.
    bool found = false;
    const int at = LowerBound(name.c_str(), found);
    return found ? begin() + at : end();
  }
  if (m_aIndex.empty()) return end();
  uint32_t slot = Slot(name, m_uiIndexMask);
  for (;;) {
    const uint32_t at = m_aIndex[static_cast<int>(slot)];
    if (at == c_uiEmptySlot) return end();
    if (m_aRecords[static_cast<int>(at)].first == name) return begin() + at;
    slot = (slot + 1) & m_uiIndexMask;
  }
}

template <class T>
T* ZVFactory<T>::FindByName(const char* name) const {
  if (name == nullptr) return nullptr;
  bool found = false;
  const int at = LowerBound(name, found);
  return found ? m_aRecords[at].second : nullptr;
}

template <class T>
void ZVFactory<T>::Clear() {
  for (Entry& entry : m_aRecords) delete entry.second;
  m_aRecords.clear();
  m_aHashes.clear();
  m_aEnumerators.clear();
  m_aIndex.clear();
  m_uiIndexMask = 0;
  m_bIndexStale = false;
  m_sTableName.clear();
  m_sFilePath.clear();
}

}  // namespace Arvenne::Game
