// The debug menu: an in-game tree of named entries through which developers
// watch and change engine variables while the game runs (switches, integers,
// floats, combo boxes, string enumerations, buttons, custom drawing hooks,
// statistics counters, editable curves), grouped in directories. Subsystems
// add their entries when they are created (OpenDirectory, Add*,
// CloseDirectory) and remove them when destroyed. The menu owns only the
// entries; each holds a pointer to its owner's variable.
//
// Entries come from a fixed pool of 2048 made once by Create; removing one
// swaps pointers in the list of used entries instead of shifting it. The
// debug UI draws the tree and edits the variables itself; without it, the
// frame's input handler drives the menu through SendCommand and a text
// renderer prints Value::Format line by line.
//
// Entries may be "saved": their values are read from the Lua table
// MenuDebugSettings of the menu's settings file (InitSavedValues) when they
// are added and when the file is read. The menu never writes that file.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/callback.h"
#include "engine/core/intrusive.h"
#include "engine/core/string.h"
#include "engine/core/string_enumeration.h"
#include "engine/math/vector.h"

namespace Arvenne::Core {

class StatSlot;

namespace MenuDebug {

enum eValueType : uint32_t {
  E_TYPE_NONE = 0,
  E_TYPE_BOOL = 1,
  E_TYPE_COMBO = 2,
  E_TYPE_INT = 3,
  E_TYPE_INT64 = 4,
  E_TYPE_FLOAT = 5,
  E_TYPE_DIRECTORY = 6,
  E_TYPE_STRING_ENUM = 7,
  E_TYPE_FUNC = 8,
  E_TYPE_CALLBACK = 9,
  E_TYPE_CUSTOM_GUI = 10,
  E_TYPE_CUSTOM_GUI_NODE = 11,
  E_TYPE_STAT_COUNTER = 12,
  E_TYPE_EDITABLE_GRAPH = 13,
};

enum eDispFormat : uint32_t {
  E_DISP_DEFAULT = 0,    // "%lld"
  E_DISP_BYTES = 1,      // "%lld B"
  E_DISP_KILOBYTES = 2,  // "%.3f KB"
  E_DISP_MEGABYTES = 3,  // "%.3f MB"
};

enum Command : int {
  E_COMMAND_UP = 0,
  E_COMMAND_DOWN = 1,
  E_COMMAND_INCREASE = 2,
  E_COMMAND_DECREASE = 3,
  E_COMMAND_VALIDATE = 4,
  E_COMMAND_INCREASE_FAST = 5,
  E_COMMAND_INCREASE_SLOW = 6,
  E_COMMAND_DECREASE_FAST = 7,
  E_COMMAND_DECREASE_SLOW = 8,
  E_COMMAND_NONE = 9,
};

constexpr int c_iPoolSize = 2048;
constexpr int c_iMaxComboEntries = 64;
constexpr const char* c_szSettingsFile = "COMMON:/Settings/MenuDebug.cfg";

using OnChangeFunction = void (*)(const String& name, void* data, void* userData);
using Function = void (*)();
using CustomGuiFunction = void (*)(void* userData);

class Combo {
 public:
  // False when the combo already holds 64 labels.
  bool AddEntry(const char* label);
  void ClearEntries() { m_iNbEntry = 0; }
  // "!<ERROR>!" for an index outside the labels.
  const char* GetLabel(int index) const;
  int GetNbEntry() const { return m_iNbEntry; }
  bool IsIndexValid(int index) const { return index >= 0 && index < m_iNbEntry; }

 private:
  int32_t m_iNbEntry = 0;
  String m_asLabels[c_iMaxComboEntries];
};

class Value {
 public:
  // Clears the entry back to an unused pool slot.
  void Reset();
  // The display text: "name : " (with the name) then the value.
  void Format(char* buffer, uint64_t size, bool withName) const;
  // Hidden when zero (with the hide flag), or, with useSearch, not matching the search.
  bool IsHidden(bool useSearch) const;
  // Unlinks the entry with its whole subtree and frees them.
  void Remove();
  void Increase(float factor);
  void Decrease(float factor);
  // The names of the ancestors joined by ".", the root excluded.
  String GetPath() const;
  // Matches the entry (and a directory's subtree) against the text; with
  // propagateUp a match also marks every ancestor.
  bool UpdateSearch(const char* text, bool propagateUp);

  String m_sName;
  void* m_pData = nullptr;
  StrongPtr<CallbackBase> m_xCallback;
  void* m_pUserData = nullptr;
  Combo* m_pCombo = nullptr;
  uint32_t m_eType = E_TYPE_NONE;
  uint32_t m_eDispFormat = E_DISP_DEFAULT;
  OnChangeFunction m_pfnOnChange = nullptr;
  int64_t m_iMin = 0;
  int64_t m_iMax = 0;
  int64_t m_iStep = 0;
  float m_fMin = 0.0f;
  float m_fMax = 0.0f;
  float m_fStep = 0.0f;
  int32_t m_iLevel = 0;
  bool m_bHideIfZero = false;
  bool m_bOpen = false;
  bool m_bSearchMatch = true;
  bool m_bSaved = false;
  Value* m_pParent = nullptr;
  Value* m_pNext = nullptr;
  Value* m_pPrev = nullptr;
  Value* m_pFirstChild = nullptr;
  int32_t m_iDescendantCount = 0;
  const char* m_pText = "";
  int32_t m_iParam = 0;

 private:
  void Notify() const;
  bool IsZero() const;
  void Step(float factor, bool up);
};

class ValueManager {
 public:
  // A pool entry named and typed, appended under the current parent; null
  // (with an error) when the pool is full.
  static Value* GetNewValue(const char* name, eValueType type);
};

// Lifecycle.
int Create();
void Destroy();
void Clear();
bool IsInitialized();
bool IsUsingImGui();
// Reads the menu's settings file and re-reads every saved entry.
void InitSavedValues();
// The same with the file's text given (tools and tests).
void InitSavedValuesFromString(const String& text);
void BackupSavedValues();

// Building the tree under the current parent.
bool OpenDirectory(const char* name);
void CloseDirectory();
bool DirectoryExists(const char* name);
int GetChildCount();
Value* GetCurrentParentValue();
bool AddBool(const char* name, bool* value, OnChangeFunction onChange = nullptr, void* userData = nullptr,
             bool saved = false);
Combo* AddCombo(const char* name, int* index, OnChangeFunction onChange = nullptr, void* userData = nullptr,
                bool saved = false);
bool AddInt(const char* name, int* value, int minimum, int maximum, int step, OnChangeFunction onChange = nullptr,
            void* userData = nullptr, bool hideIfZero = false, eDispFormat format = E_DISP_DEFAULT,
            bool saved = false);
bool AddInt64(const char* name, int64_t* value, int64_t minimum, int64_t maximum, int64_t step,
              OnChangeFunction onChange = nullptr, void* userData = nullptr, bool hideIfZero = false,
              eDispFormat format = E_DISP_DEFAULT, bool saved = false);
bool AddFloat(const char* name, float* value, float minimum, float maximum, float step,
              OnChangeFunction onChange = nullptr, void* userData = nullptr, bool hideIfZero = false,
              bool saved = false);
bool AddVector3(const char* name, Math::Vector3* value, float minimum, float maximum, float step,
                OnChangeFunction onChange = nullptr, void* userData = nullptr, bool hideIfZero = false,
                bool saved = false);
bool AddVector4(const char* name, Math::Vector4* value, float minimum, float maximum, float step,
                OnChangeFunction onChange = nullptr, void* userData = nullptr, bool hideIfZero = false,
                bool saved = false);
bool AddStringEnum(const char* name, StringEnumeration* value, OnChangeFunction onChange = nullptr,
                   void* userData = nullptr, bool saved = false);
bool AddFunc(const char* name, Function function);
bool AddCallback(const char* name, StrongPtr<CallbackBase> callback);
bool AddCustomGui(const char* name, CustomGuiFunction function, void* userData, bool inNode);
bool AddStatCounter(const char* name, StatSlot* slot, int param, const char* text);
bool AddEditableGraph(const char* name, Array<Math::Vector2>* points);
void Remove(const char* name);
void RemoveVector3(const char* name);

// Driving the menu.
void SetEnable(bool enable);
bool GetEnable();
bool IsEnabled();
void SetInvertDirection(bool invert);
void Update(float elapsed);
bool SendCommand(Command command, bool force);
char* GetSearchString();
void UpdateSearch();

// For renderers.
Value* GetRootValue();
Value* GetSelectedValue();
int GetSelectedLevel();
Array<Value*>& GetValueList();
int GetNbValue();
// The entry at a 1-based position of the visible order, or null.
Value* FindVisibleValue(int position);

// Holders whose constructor adds an entry bound to their own value under the
// current directory; the entry goes away with the holder.
class MenuDebugBool {
 public:
  MenuDebugBool(const char* name, bool value);
  ~MenuDebugBool();
  MenuDebugBool(const MenuDebugBool&) = delete;
  operator bool() const { return m_bValue; }  // NOLINT
  MenuDebugBool& operator=(bool value) {
    m_bValue = value;
    return *this;
  }

 private:
  bool m_bValue;
  Value* m_pEntry = nullptr;
};

class MenuDebugInt {
 public:
  MenuDebugInt(const char* name, int value, int minimum, int maximum);
  ~MenuDebugInt();
  MenuDebugInt(const MenuDebugInt&) = delete;
  operator int() const { return m_iValue; }  // NOLINT
  MenuDebugInt& operator=(int value) {
    m_iValue = value;
    return *this;
  }

 private:
  int m_iValue;
  Value* m_pEntry = nullptr;
};

class MenuDebugFloat {
 public:
  MenuDebugFloat(const char* name, float value, float minimum, float maximum, float step);
  ~MenuDebugFloat();
  MenuDebugFloat(const MenuDebugFloat&) = delete;
  operator float() const { return m_fValue; }  // NOLINT
  MenuDebugFloat& operator=(float value) {
    m_fValue = value;
    return *this;
  }

 private:
  float m_fValue;
  Value* m_pEntry = nullptr;
};

}  // namespace MenuDebug
}  // namespace Arvenne::Core
