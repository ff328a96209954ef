// The game's translated texts, held as named banks of wide strings.
//
// A bank is read whole from a localisation file: one unit that is skipped
// (the byte-order mark), then zero-terminated UTF-16 little-endian strings,
// string i being the i-th. A text is addressed by its index in the bank, or by
// a string identifier through a table the game attaches to the bank (entry i
// names string i). Most look-ups use the bank named after the application
// language ("EN", "FR", ...). A missing text never fails: "NOT FOUND" stands
// in for it.
//
// The manager also resolves platform and edition variants of an identifier
// (prefix and suffix, "_PC" by default), fills "%1" to "%9" markers, and
// wraps the script table LocalesId so that scripts reading an unknown name
// get -1 and an error line.
#pragma once

#include <cstdint>
#include <map>

#include "engine/core/array.h"
#include "engine/core/events/event.h"
#include "engine/core/string.h"
#include "engine/core/string_id.h"
#include "engine/filesystem/path.h"

namespace LuaPlus {
class LuaState;
}

namespace Arvenne::Core {

// The index meaning "no text".
constexpr int s_LocaIdEmpty = -1;

constexpr int c_iResultLocaleDamaged = 0x10010;  // the file's strings run past its data

class LocaleBank {
 public:
  LocaleBank() = default;
  virtual ~LocaleBank() = default;

  int GetStringCount() const { return m_aOffsets.size(); }
  // Null when the index is not below the count.
  const char16_t* GetString(int index) const {
    return index >= 0 && index < m_aOffsets.size() ? m_aText.data() + m_aOffsets[index] : nullptr;
  }

  Array<char16_t, 0, Memory::OT_CoreLib> m_aText;      // the whole file
  Array<uint32_t, 0, Memory::OT_CoreLib> m_aOffsets;   // first unit of each string
  const StringId* m_pStringIds = nullptr;              // caller's table, ends with the empty id
};

class LocaleManager {
 public:
  using BankMap = std::map<String, LocaleBank>;

  static constexpr const char* s_pSingletonName = "LocaleManager";
  static constexpr const char16_t* c_pNotFound = u"NOT FOUND";
  // Markers run from %1 to c_iMaxMarkers.
  static constexpr int c_iMaxMarkers = 9;

  // ---- Singleton
  // 0x10000 when one exists; otherwise makes, installs and returns Create's
  // result.
  static int CreateInstance();
  // 0x10000 without an instance; otherwise unloads everything and destroys it.
  static int DestroyInstance();
  // 0x10000 without an instance; the old one is not destroyed.
  static int ReplaceInstance(LocaleManager* manager);
  static LocaleManager* GetInstance() { return s_pSingletonInstance; }
  static bool IsNull() { return s_pSingletonInstance == nullptr; }

  // The script state of the global script host, where Create publishes the
  // LocalesId proxy. The host installs it; null uninstalls.
  static void SetScriptState(LuaPlus::LuaState* state) { s_pScriptState = state; }
  static LuaPlus::LuaState* GetScriptState() { return s_pScriptState; }

  // Raised when the language changes at run time (no arguments).
  static const EventDef& GetLocaLanguageChangeEvent();

  LocaleManager() = default;
  virtual ~LocaleManager() = default;
  LocaleManager(const LocaleManager&) = delete;
  LocaleManager& operator=(const LocaleManager&) = delete;

  // Wraps the script table LocalesId (made empty, with a warning, when
  // missing) in its proxy. 0, or 0x10000 (logged) without a script state or
  // when the script fails. Running it again leaves an existing proxy alone.
  int Create();

  // Reads a bank. 0x10000 (warning) when the name is taken; the controller's
  // code when the file does not open; c_iResultLocaleDamaged (logged) when
  // the file is shorter than it says, has an odd size, or its last string
  // has no terminator. A failed load leaves no bank.
  int LoadText(const VirtualPath& path, const String& bank, bool warnOutsideLoading);
  // 0, or 0x10000 (warning) when no such bank is loaded.
  int UnLoadText(const String& bank);
  int UnLoadEverything();
  int Destroy() { return UnLoadEverything(); }

  // Attaches the identifier table (not copied: it must outlive the bank) to
  // the named bank or to the current language's bank; nothing happens
  // without the bank.
  void SetStringIds(const String& bank, const StringId* ids);
  void SetStringIds(const StringId* ids);

  // The identifier's position in the table; -1 without bank, table or entry.
  int GetLocaId(const String& bank, StringId id) const;
  int GetLocaId(StringId id) const;
  // The table's entry at the index; empty without bank or table, for -1, for
  // an index not below the string count or past the table's end.
  StringId GetLocaId(const String& bank, int index) const;
  StringId GetLocaId(int index) const;

  // The text, valid until its bank is unloaded; "NOT FOUND" when missing.
  const char16_t* GetString16(const String& bank, StringId id) const;
  const char16_t* GetString16(const String& bank, int index) const;
  const char16_t* GetString16(StringId id) const;
  const char16_t* GetString16(int index) const;

  // The current language's text with "%1", "%2", ... replaced in order by
  // the arguments (a null one counts as empty). Each marker's first
  // occurrence is replaced, searching from the start, so a replacement that
  // holds the next marker is filled in turn. Substitution stops at the first
  // marker the text lacks or that has no argument, and after "%9": there is
  // no "%10", which reads as "%1" followed by "0".
  template <typename... Args>
  WString PrintString16(int index, Args... args) const {
    const char16_t* const list[] = {static_cast<const char16_t*>(args)..., nullptr};
    return PrintString16Args(index, list, int(sizeof...(Args)));
  }
  WString PrintString16Args(int index, const char16_t* const* args, int count) const;
  static WString FillMarkers(const char16_t* text, const char16_t* const* args, int count);

  // Prefix + id + suffix, then prefix + id, then id + suffix: the first
  // that the current language's table knows; the id itself otherwise.
  StringId GetSuffixId(StringId id) const;
  const String& GetSuffix() const { return m_sSuffix; }
  void SetSuffixId(const String& suffix) { m_sSuffix = suffix; }
  void SetPrefixId(const String& prefix) { m_sPrefix = prefix; }

  const BankMap& GetLocaBanks() const { return m_oBanks; }

  // The current language's bank name (the application language).
  static String GetCurrentBankName();

 private:
  const LocaleBank* FindBank(const String& bank) const;

  BankMap m_oBanks;
  String m_sSuffix = "_PC";
  String m_sPrefix;

  static inline LocaleManager* s_pSingletonInstance = nullptr;
  static inline LuaPlus::LuaState* s_pScriptState = nullptr;
};

}  // namespace Arvenne::Core
