// The console-variable manager: the global list of root nodes, searches by
// dotted path, loading of the settings files into the variables, writing of
// the user's settings back as text, split-screen recomputation, the search
// filter of the debug UI and the completions of a console line.
//
// Settings files are Lua: after the text has run, a variable's value is the
// field named like it in the nested tables of its folder path, with optional
// "Split" sub-tables (values used during split-screen play) and platform
// sub-tables ("PC") whose values win over the generic ones. Saved settings
// are one line per variable: full path, " = ", value, ";".
#pragma once

#include "engine/core/array.h"
#include "engine/core/string.h"

namespace LuaPlus {
class LuaObject;
}

namespace Arvenne::Core {

class ICVar;
class CVarRefBase;
class LuaScript;
class VirtualPath;
class PhysicalPath;

class CVarManager {
 public:
  struct Suggestion {
    String sName;
    String sValue;
  };

  static constexpr int s_iFolderDepth = 32;
  // The platform sub-table of the settings files, and its family's.
  static constexpr const char* c_szPlatformTable = "PC";
  static constexpr const char* c_szPlatformFamilyTable = "PC";

  // Runs the engine settings text (as shipped data) and the user settings text
  // (only its value assignments, see SettingsFilter) into two kept states,
  // resolves the deferred handles and loads every variable from the engine
  // state and then from the user state. Returns 0, or 0x10000 when a text
  // failed or was partly refused (logged; whatever did run is still loaded).
  static int InitManager(const String& settings, const String& userSettings);
  // Deletes both kept states.
  static void DestroyManager();

  static Array<ICVar*>& GetGlobals();
  // The node at the path, or null; creates nothing.
  static ICVar* FindCVar(const String& path);
  // The folder at the path (created with its missing ancestors on request), or
  // null when the path names a variable or is malformed.
  static ICVar* FindCVarFolder(const String& path, bool create);

  static int LoadFromFile(const VirtualPath& path, bool user);
  static int LoadFromFile(const PhysicalPath& path, bool user);
  // Runs the text in a temporary state (user texts through the filter) and
  // loads every variable from it; 0x10000 and nothing loaded on any failure.
  static int LoadFromString(const String& text, bool user);
  // Appends the settings lines of the serialisable variables; 0 or 0x10000.
  static int SaveToString(String& out, bool user);
  // SaveToString into a temporary file renamed over `path`: a failed save
  // leaves the previous file as it was.
  static int SaveToFile(const PhysicalPath& path, bool user);

  static void ChangeSplit(bool enabled);
  static void ChangeSplit(Array<ICVar*>* list);
  static void UpdateCVarSearch(const char* text);
  static void GetSuggestions(const String& input, Array<Suggestion>& out);

  static bool IsInitialized() { return s_bInitialized; }
  static bool IsLoadingConfig() { return s_bLoadingConfig; }
  static bool IsSplitEnabled() { return s_bSplitEnabled; }
  static LuaScript* GetSettingsState(bool user) { return user ? s_pUserSettingsLua : s_pSettingsLua; }

  // The text of a number in a settings file: "%g" when that gives the value
  // back exactly, else as many digits as it takes.
  static String FormatNumber(double value);
  // The value text of a string: quoted, with backslashes before backslashes,
  // quotes, tabs and line feeds; carriage returns dropped.
  static String QuoteString(const char* text, uint64_t length);

  static inline bool s_bInitialized = false;
  static inline bool s_bLoadingConfig = false;
  static inline bool s_bSplitEnabled = false;
  static inline LuaScript* s_pSettingsLua = nullptr;
  static inline LuaScript* s_pUserSettingsLua = nullptr;

 protected:
  friend class ICVar;
  friend class CVarRefBase;

  static ICVar* FindCVarInArray(ICVar* parent, Array<ICVar*>& list, const String& path, bool create);
  static bool DumpToInlineString(String& out, const LuaPlus::LuaObject& object, const String& prefix);
  static bool DumpToString(String& out, const LuaPlus::LuaObject& object, int depth);
  static bool DumpValueToString(String& out, const LuaPlus::LuaObject& object);
  static bool UpdateCVarSearch(const char* text, ICVar* node);
  static Array<CVarRefBase*>& GetDeferredCVarRefInit();
  // Loads every root node from the state, with the loading flag set.
  static void LoadAll(LuaScript& state, bool user);
};

}  // namespace Arvenne::Core
