// Console variables: named, typed engine settings that code declares as
// static objects, that load their values from the settings files, and that
// the user settings, the debug menu and the console can change.
//
// Nodes form a tree of folders addressed by dotted paths; "LightCount" of the
// folder "Engine.Renderer.Shadow" is Engine.Renderer.Shadow.LightCount.
// ICVar is the base of every node, CVarFolder an inner node, CVar<T> a value
// of type bool, int, unsigned int, float or String, CVarEnum<E> a value of a
// string enumeration. Registering a variable creates its missing folders, in
// whatever order the static objects of the program are built: the manager's
// list is a function-local static made on first use.
//
// A variable's value is layered, per split-screen slot ("split" 0 and 1):
//   debug       while debug is enabled for that split (set from the debug menu);
//   override    while active, for a MODIFIABLE variable (set by game code);
//   otherwise   the setting, lowered to the gameplay cap for a MODIFIABLE
//               variable and, during split-screen play, to the split setting.
// Code reads current[0], or current[split] for a PER_CAMERA variable.
#pragma once

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "engine/core/array.h"
#include "engine/core/callback.h"
#include "engine/core/intrusive.h"
#include "engine/core/log.h"
#include "engine/core/string.h"
#include "engine/core/string_enumeration.h"
#include "engine/core/string_functions.h"
#include "engine/cvar/cvar_editors.h"
#include "engine/cvar/cvar_manager.h"
#include "engine/core/value_text.h"
#include "engine/filesystem/virtual_file.h"

namespace Arvenne::Core {

// Settings are read from and written to a settings host's tables (the host's
// own typed reads and writes, reached through the functions of Detail below,
// so that this header does not pull in the Lua headers).
class LuaScript;

enum ECVarFlag : uint32_t {
  E_CVAR_FLAG_SETTING = 0x01,
  E_CVAR_FLAG_USER_SETTING = 0x02,
  E_CVAR_FLAG_CONST = 0x04,
  E_CVAR_FLAG_DEPRECATED = 0x08,
  E_CVAR_FLAG_WARNING_NOT_SET = 0x10,
  E_CVAR_FLAG_PER_CAMERA = 0x20,
  E_CVAR_FLAG_MODIFIABLE = 0x40,
  // Created after the manager's initialisation but still loaded and saved.
  E_CVAR_FLAG_LATE_SETTING = 0x80,
};

enum ECVarType : int { E_CVAR_TYPE_FOLDER = 0, E_CVAR_TYPE_VALUE = 1, E_CVAR_TYPE_ENUM = 2 };

class ICVar;

struct CVarInfo {
  ICVar* pCVar = nullptr;
  uint16_t uiSplit = 0;
};
using CVarCallback = Member1DynArgCallbackBase<const CVarInfo&>;

class ICVar {
 public:
  static constexpr int s_iNameMaxLength = 64;

  ICVar(const char* name, const char* folderPath, int flags);
  ICVar(const char* name, ICVar* parent, int flags);
  virtual ~ICVar();
  ICVar(const ICVar&) = delete;
  ICVar& operator=(const ICVar&) = delete;

  // For the engine settings (false) or the user's (true).
  virtual bool IsSerializable(bool user) const;
  virtual void FillPossibleValues(Array<String>* values) const {}
  virtual ECVarType GetType() const = 0;
  virtual bool SetStringValue(const String& text) = 0;
  virtual String GetStringValue() const = 0;
  virtual bool LoadFromState(LuaScript& state, bool user) = 0;
  virtual bool WriteToState(LuaScript& state, bool user) const = 0;
  virtual void Write(VirtualFile& file) const {}
  virtual void Read(VirtualFile& file) {}
  // Draws the variable's editor in the debug UI's current window; true when
  // the user changed the value (it then becomes the debug value).
  virtual bool OnGui();
  virtual void UpdateValue(uint16_t split, bool notify) {}
  virtual void SetSettingFromLua(LuaScript* state, bool notify) {}
  virtual bool IsSettingSameAsLua(LuaScript* state) { return false; }
  virtual int GetTypeSize() const { return 0; }
  virtual bool IsDebugEnable() const { return false; }
  virtual void SetDebugEnable(bool enable) {}
  virtual void SetCameraDebug(int split) {}
  virtual int* GetCameraForDebug() { return nullptr; }
  virtual String GetValuesAsString() const { return String(); }

  const char* GetName() const { return m_szName; }
  ICVar* GetParent() const { return m_pParent; }
  uint32_t GetFlag() const { return m_uiFlags; }
  bool HasFlag(uint32_t mask) const { return (m_uiFlags & mask) != 0; }
  bool IsVisible() const { return m_bVisible; }
  const Array<ICVar*>* GetChildrensConst() const { return const_cast<ICVar*>(this)->GetChildrens(); }
  EventOneArg<void, ICVar*>& GetEventOnChange() { return m_evOnChange; }
  CVarCallback* GetCVarCallback() const { return m_xCallback.Get(); }
  // Takes a reference to the new callback before releasing the old one.
  void SetCVarCallback(CVarCallback* callback) { m_xCallback = callback; }
  // The dotted path from the root down to this node.
  String GetFullPath() const;
  // The names of the set flags, one per line.
  String GetFlagsAsString() const;

 protected:
  friend class CVarManager;
  friend class CVarFolder;

  virtual Array<ICVar*>* GetChildrens() { return nullptr; }
  // Raises the on-change event unless it is already being raised for this node.
  virtual void OnChange();

  void Init(const char* name, ICVar* parent);
  void SetName(const char* name);
  void SetParent(ICVar* parent);
  // Logs a start-up error when a variable registered before this one already
  // holds its path. Called by the typed variables once they are built.
  void CheckPathIsFree() const;
  // Loads a late variable (flag 0x80) from the manager's kept states.
  void LoadValue();
  static bool IsInConfigLoading();
  // Takes the node out of its parent's children or the global list.
  void Detach();

  StrongPtr<CVarCallback> m_xCallback;
  char m_szName[s_iNameMaxLength] = {};
  ICVar* m_pParent = nullptr;
  bool m_bSerializable = false;
  uint32_t m_uiFlags = 0;
  bool m_bVisible = true;
  EventOneArg<void, ICVar*> m_evOnChange;
  bool m_bInOnChange = false;
  bool m_bDetached = false;
};

class CVarFolder : public ICVar {
 public:
  CVarFolder(const char* name, ICVar* parent) : ICVar(name, parent, 0) {}
  ~CVarFolder() override;

  ECVarType GetType() const override { return E_CVAR_TYPE_FOLDER; }
  bool OnGui() override { return false; }
  bool IsSerializable(bool user) const override;
  bool SetStringValue(const String&) override { return false; }
  String GetStringValue() const override { return String(); }
  bool LoadFromState(LuaScript& state, bool user) override;
  bool WriteToState(LuaScript& state, bool user) const override;

  int GetRefCount() const { return m_iRefCount; }
  void AddRef() { ++m_iRefCount; }
  void RemoveRef() { --m_iRefCount; }
  // Deletes the folder when it has no children and no references.
  void CleanUp();
  bool IsUnused() const { return m_aChildren.empty() && m_iRefCount <= 0; }

 protected:
  Array<ICVar*>* GetChildrens() override { return &m_aChildren; }

 private:
  friend class ICVar;
  Array<ICVar*> m_aChildren;
  int32_t m_iRefCount = 0;
};

// ---- value behaviour per type ------------------------------------------------

namespace Detail {
void LogClampLow(const ICVar& variable);
void LogClampHigh(const ICVar& variable);
void LogInvalidValue(const String& text, const ICVar& variable);
// Lua numbers into integers: saturated at the type's limits, NaN refused.
bool NumberToInt(double number, int& out);
bool NumberToUInt(double number, unsigned int& out);
// A float's shortest decimal text, as a double: 0.1f becomes 0.1.
double FloatToSettingNumber(float value);
// The host's typed reads and writes of a field of its current table, and its
// table stack.
bool ReadSetting(LuaScript& state, const char* name, bool& value);
bool ReadSetting(LuaScript& state, const char* name, double& value);
bool ReadSetting(LuaScript& state, const char* name, String& value);
void WriteSetting(LuaScript& state, const char* name, bool value);
void WriteSetting(LuaScript& state, const char* name, double value);
void WriteSetting(LuaScript& state, const char* name, const String& value);
bool OpenSettingTable(LuaScript& state, const char* name);
void CloseSettingTable(LuaScript& state);
}  // namespace Detail

template <class T>
struct CVarTraits;

template <>
struct CVarTraits<bool> {
  static bool Less(bool a, bool b) { return uint8_t(a) < uint8_t(b); }
  static bool Lower(bool a, bool b) { return a && b; }
  static bool ReadLua(LuaScript& s, const char* n, bool& v) { return Detail::ReadSetting(s, n, v); }
  static void WriteLua(LuaScript& s, const char* n, bool v) { Detail::WriteSetting(s, n, v); }
  static bool Parse(const String& t, bool& v) { return DeserializeBool(v, t); }
  static String Format(bool v) { String t; SerializeBool(v, t); return t; }
  static bool Max() { return MaxValue<bool>(); }
  static bool Zero() { return false; }
  static int Size() { return 1; }
};

template <>
struct CVarTraits<int> {
  static bool Less(int a, int b) { return a < b; }
  static int Lower(int a, int b) { return b < a ? b : a; }
  static bool ReadLua(LuaScript& s, const char* n, int& v) {
    double d = 0.0;
    return Detail::ReadSetting(s, n, d) && Detail::NumberToInt(d, v);
  }
  static void WriteLua(LuaScript& s, const char* n, int v) { Detail::WriteSetting(s, n, double(v)); }
  static bool Parse(const String& t, int& v) { return DeserializeInt32(v, t); }
  static String Format(int v) { String t; SerializeInt32(v, t); return t; }
  static int Max() { return MaxValue<int>(); }
  static int Zero() { return 0; }
  static int Size() { return 4; }
};

template <>
struct CVarTraits<unsigned int> {
  static bool Less(unsigned a, unsigned b) { return a < b; }
  static unsigned Lower(unsigned a, unsigned b) { return b < a ? b : a; }
  static bool ReadLua(LuaScript& s, const char* n, unsigned& v) {
    double d = 0.0;
    return Detail::ReadSetting(s, n, d) && Detail::NumberToUInt(d, v);
  }
  static void WriteLua(LuaScript& s, const char* n, unsigned v) { Detail::WriteSetting(s, n, double(v)); }
  static bool Parse(const String& t, unsigned& v) { return DeserializeUInt32(v, t); }
  static String Format(unsigned v) { String t; SerializeUInt32(v, t); return t; }
  static unsigned Max() { return MaxValue<unsigned int>(); }
  static unsigned Zero() { return 0; }
  static int Size() { return 4; }
};

template <>
struct CVarTraits<float> {
  // "Below" and "above" are written so that a NaN passes unchanged.
  static bool Less(float a, float b) { return b > a; }
  static float Lower(float a, float b) { return b < a ? b : a; }
  static bool ReadLua(LuaScript& s, const char* n, float& v) {
    double d = 0.0;
    if (!Detail::ReadSetting(s, n, d)) return false;
    v = static_cast<float>(d);
    return true;
  }
  static void WriteLua(LuaScript& s, const char* n, float v) {
    Detail::WriteSetting(s, n, Detail::FloatToSettingNumber(v));
  }
  static bool Parse(const String& t, float& v) { return DeserializeFloat(v, t); }
  static String Format(float v) { String t; SerializeFloat(v, t); return t; }
  static float Max() { return MaxValue<float>(); }
  static float Zero() { return 0.0f; }
  static int Size() { return 4; }
};

template <>
struct CVarTraits<String> {
  static bool Less(const String& a, const String& b) { return StrCmp(a.c_str(), b.c_str()) < 0; }
  static String Lower(const String& a, const String& b) { return Less(b, a) ? b : a; }
  static bool ReadLua(LuaScript& s, const char* n, String& v) { return Detail::ReadSetting(s, n, v); }
  static void WriteLua(LuaScript& s, const char* n, const String& v) { Detail::WriteSetting(s, n, v); }
  static bool Parse(const String& t, String& v) { return DeserializeString8(v, t); }
  static String Format(const String& v) { return v; }
  static String Max() { return MaxValue<String>(); }
  static String Zero() { return String(); }
  static int Size() { return int(sizeof(String)); }
};

// Enumeration values are compared by their row in the name table and written
// by name.
template <class E>
struct CVarEnumTraits {
  static bool Less(const E& a, const E& b) { return a.GetIndex() < b.GetIndex(); }
  static E Lower(const E& a, const E& b) { return Less(b, a) ? b : a; }
  static bool ReadLua(LuaScript& s, const char* n, E& v) {
    String name;
    if (!Detail::ReadSetting(s, n, name)) return false;
    E found = v;
    if (!found.SetValue(name.c_str())) return false;
    v = found;
    return true;
  }
  static void WriteLua(LuaScript& s, const char* n, const E& v) { Detail::WriteSetting(s, n, String(v.c_str())); }
  static bool Parse(const String& t, E& v) { return v.SetValue(t.c_str()); }
  static String Format(const E& v) { return v.c_str(); }
  static String Display(const E& v) { return v.c_str(); }
  // The terminator's row: no cap below any real value.
  static E Max() {
    E value;
    value.SetIndex(value.GetElementCount() > 0 ? value.GetElementCount() - 1 : 0);
    return value;
  }
  static E Zero() { return E(); }
  static int Size() { return 4; }
};

template <class T, class Traits = CVarTraits<T>>
class CVar : public ICVar {
 public:
  CVar(const char* name, const char* folder, int flags, const T& value) : ICVar(name, folder, flags) {
    Construct(value, nullptr, nullptr);
  }
  CVar(const char* name, const char* folder, int flags, const T& value, const T& minimum, const T& maximum)
      : ICVar(name, folder, flags) {
    Construct(value, &minimum, &maximum);
  }
  CVar(const char* name, ICVar* parent, int flags, const T& value) : ICVar(name, parent, flags) {
    Construct(value, nullptr, nullptr);
  }
  CVar(const char* name, ICVar* parent, int flags, const T& value, const T& minimum, const T& maximum)
      : ICVar(name, parent, flags) {
    Construct(value, &minimum, &maximum);
  }
  ~CVar() override {
    delete m_pMin;
    delete m_pMax;
  }

  // ---- reading and assigning from code --------------------------------------
  const T& Get() const { return m_aCurrent[0]; }
  const T& Get(uint16_t split) const { return HasFlag(E_CVAR_FLAG_PER_CAMERA) ? m_aCurrent[split & 1] : m_aCurrent[0]; }
  operator const T&() const { return Get(); }  // NOLINT: a variable reads as its value
  // Clamped into current[0]; the other layers stay. A CONST variable ignores
  // it outside configuration loading.
  CVar& operator=(const T& value) {
    CheckAndSetValue(value, m_aCurrent[0]);
    OnChange();
    return *this;
  }

  // ---- the layers ----------------------------------------------------------------
  const T& GetSetting() const { return m_xSetting; }
  const T& GetSettingSplit() const { return m_xSettingSplit; }
  const T& GetGameplay(uint16_t split) const { return m_aGameplay[split & 1]; }
  const T& GetGameplayStartValue() const { return m_xGameplayStart; }
  const T& GetOverride(uint16_t split) const { return m_aOverride[split & 1]; }
  bool IsOverrideActive(uint16_t split) const { return m_abOverrideActive[split & 1]; }
  const T& GetDebugValue() const { return m_xDebug; }
  const T* GetMin() const { return m_pMin; }
  const T* GetMax() const { return m_pMax; }
  bool HasSplitSetting() const { return m_bHasSplitSetting; }

  // Game code lowers a MODIFIABLE variable per split, or overrides it.
  void SetGameplayValue(uint16_t split, const T& value) {
    m_aGameplay[split & 1] = value;
    UpdateValue(split & 1, true);
  }
  void ResetGameplayValue(uint16_t split) { SetGameplayValue(split, m_xGameplayStart); }
  void SetOverrideValue(uint16_t split, const T& value) {
    m_aOverride[split & 1] = value;
    m_abOverrideActive[split & 1] = true;
    UpdateValue(split & 1, true);
  }
  void ClearOverride(uint16_t split) {
    m_abOverrideActive[split & 1] = false;
    UpdateValue(split & 1, true);
  }
  // The debug menu's value, clamped; applies while debug is enabled.
  void SetDebugValue(const T& value) {
    CheckAndSetValue(value, m_xDebug);
    UpdateValue(0, true);
    UpdateValue(1, true);
  }
  // The settings layer set from code (clamped), as the settings files would.
  void SetSetting(const T& value, bool notify = true) {
    CheckAndSetValue(value, m_xSetting);
    if (!m_bHasSplitSetting) m_xSettingSplit = m_xSetting;
    UpdateValue(0, notify);
    UpdateValue(1, notify);
  }

  // Puts `value` into `destination` within the bounds (logging a clamp).
  void CheckAndSetValue(const T& value, T& destination) const {
    if (HasFlag(E_CVAR_FLAG_CONST) && !IsInConfigLoading()) return;
    destination = Clamped(value);
  }

  // ---- ICVar ---------------------------------------------------------------------
  ECVarType GetType() const override { return E_CVAR_TYPE_VALUE; }
  int GetTypeSize() const override { return Traits::Size(); }
  bool IsDebugEnable() const override { return m_bDebugEnabled; }
  void SetDebugEnable(bool enable) override {
    m_bDebugEnabled = enable;
    UpdateValue(0, true);
    UpdateValue(1, true);
  }
  void SetCameraDebug(int split) override {
    m_iCameraForDebug = split;
    if (m_bDebugEnabled) {
      UpdateValue(0, true);
      UpdateValue(1, true);
    }
  }
  int* GetCameraForDebug() override { return &m_iCameraForDebug; }

  bool SetStringValue(const String& text) override {
    T value = m_aCurrent[0];
    if (!Traits::Parse(text, value)) {
      Detail::LogInvalidValue(text, *this);
      return false;
    }
    CheckAndSetValue(value, m_aCurrent[0]);
    OnChange();
    return true;
  }
  String GetStringValue() const override { return Traits::Format(m_xSetting); }

  void UpdateValue(uint16_t split, bool notify) override {
    split &= 1;
    const T old = m_aCurrent[split];
    const bool modifiable = HasFlag(E_CVAR_FLAG_MODIFIABLE);
    if (m_bDebugEnabled && (m_iCameraForDebug == -1 || m_iCameraForDebug == int(split))) {
      m_aCurrent[split] = m_xDebug;
    } else if (m_abOverrideActive[split] && modifiable) {
      m_aCurrent[split] = m_aOverride[split];
    } else {
      T value = m_xSetting;
      if (modifiable) value = Traits::Lower(value, m_aGameplay[split]);
      if (CVarManager::s_bSplitEnabled) value = Traits::Lower(value, m_xSettingSplit);
      m_aCurrent[split] = value;
    }
    const bool changed = !Same(old, m_aCurrent[split]);
    if (m_xCallback && notify) {
      if (!changed) return;
      m_xCallback->Call(CVarInfo{this, split});
    }
    if (changed) OnChange();
  }

  bool LoadFromState(LuaScript& state, bool user) override {
    if (!IsSerializable(user)) return true;
    // The generic values, then the platform's over them.
    auto readLevel = [&] {
      ReadClamped(state, m_xSetting);
      if (Detail::OpenSettingTable(state, "Split")) {
        if (ReadClamped(state, m_xSettingSplit)) m_bHasSplitSetting = true;
        Detail::CloseSettingTable(state);
      }
    };
    readLevel();
    if (Detail::OpenSettingTable(state, CVarManager::c_szPlatformTable) ||
        Detail::OpenSettingTable(state, CVarManager::c_szPlatformFamilyTable)) {
      readLevel();
      Detail::CloseSettingTable(state);
    }
    if (!m_bHasSplitSetting) m_xSettingSplit = m_xSetting;
    m_xDebug = m_xSetting;
    m_aOverride[0] = m_aOverride[1] = m_xSetting;
    UpdateValue(0, true);
    UpdateValue(1, true);
    return true;
  }

  bool WriteToState(LuaScript& state, bool user) const override {
    if (IsSerializable(user)) Traits::WriteLua(state, GetName(), m_xSetting);
    return true;
  }

  // Edits the current value of the split under debug (split 0 for all); a
  // change goes into the debug value, which then applies, unless the
  // variable is constant.
  bool OnGui() override {
    const bool constant = HasFlag(E_CVAR_FLAG_CONST);
    T value = m_aCurrent[m_iCameraForDebug == 1 ? 1 : 0];
    bool changed;
    if constexpr (std::is_base_of_v<StringEnumeration, T>) {
      T chosen = m_xDebug;
      changed = OnCVarEnumTypeGui(&value, constant, &chosen);
      value = chosen;
    } else {
      changed = OnCVarTypeGui<T>(m_pMin, m_pMax, value);
    }
    if (changed && !constant) {
      CheckAndSetValue(value, m_xDebug);
      m_bDebugEnabled = true;
      UpdateValue(0, true);
      UpdateValue(1, true);
    }
    return changed;
  }

  void SetSettingFromLua(LuaScript* state, bool notify) override {
    T value = Traits::Zero();
    if (state == nullptr || !Traits::ReadLua(*state, GetName(), value)) value = Traits::Zero();
    CheckAndSetValue(value, m_xSetting);
    UpdateValue(0, notify);
    UpdateValue(1, notify);
  }

  bool IsSettingSameAsLua(LuaScript* state) override {
    T value = Traits::Zero();
    if (state == nullptr || !Traits::ReadLua(*state, GetName(), value)) value = Traits::Zero();
    return Same(value, m_xSetting);
  }

  void Write(VirtualFile& file) const override { WriteValue(file, m_xSetting); }
  void Read(VirtualFile& file) override { ReadValue(file, m_xSetting); }

  String GetValuesAsString() const override {
    const bool perCamera = HasFlag(E_CVAR_FLAG_PER_CAMERA);
    String text = Sprintf("Current[ %s ]", Display(m_aCurrent[0]).c_str());
    if (perCamera) text += Sprintf(" [ %s ] ", Display(m_aCurrent[1]).c_str());
    text += Sprintf("\nSetting[ %s ]\n", Display(m_xSetting).c_str());
    text += Sprintf("SettingSplit[ %s ]\n", Display(m_xSettingSplit).c_str());
    if (HasFlag(E_CVAR_FLAG_MODIFIABLE)) {
      text += Sprintf("Gameplay[ %s ]", Display(m_aGameplay[0]).c_str());
      if (perCamera) text += Sprintf(" [ %s ] ", Display(m_aGameplay[1]).c_str());
      text += Sprintf("\nOverride[ %s ]", Display(m_aOverride[0]).c_str());
      if (perCamera) text += Sprintf(" [ %s ] ", Display(m_aOverride[1]).c_str());
    }
    text += Sprintf("\nDebug[ %s ]\n", Display(m_xDebug).c_str());
    return text;
  }

 protected:
  static bool Same(const T& a, const T& b) { return !Traits::Less(a, b) && !Traits::Less(b, a) && SameBits(a, b); }
  static bool SameBits(const T& a, const T& b) {
    if constexpr (std::is_same_v<T, float>) return std::isnan(a) == std::isnan(b);
    return true;
  }
  static String Display(const T& value) {
    if constexpr (requires { Traits::Display(value); })
      return Traits::Display(value);
    else
      return GetTypeAsString<T>(value);
  }

  T Clamped(const T& value) const {
    if (m_pMin != nullptr && Traits::Less(value, *m_pMin)) {
      Detail::LogClampLow(*this);
      return *m_pMin;
    }
    if (m_pMax != nullptr && Traits::Less(*m_pMax, value)) {
      Detail::LogClampHigh(*this);
      return *m_pMax;
    }
    return value;
  }

  // Reads this variable's field of the current table into `destination`,
  // within the bounds; true when the field was there with the right type.
  bool ReadClamped(LuaScript& state, T& destination) {
    T value = destination;
    if (!Traits::ReadLua(state, GetName(), value)) return false;
    destination = Clamped(value);
    return true;
  }

  static void WriteValue(VirtualFile& file, const T& value) {
    if constexpr (std::is_same_v<T, String>)
      file.Write(value, nullptr);
    else if constexpr (std::is_arithmetic_v<T>)
      file.Write(value);
    else
      file.Write(value.GetIndex());
  }
  static void ReadValue(VirtualFile& file, T& value) {
    if constexpr (std::is_same_v<T, String>) {
      file.Read(value, nullptr);
    } else if constexpr (std::is_arithmetic_v<T>) {
      file.Read(value);
    } else {
      uint32_t index = value.GetIndex();
      if (file.Read(index) == 0 && index < value.GetElementCount()) value.SetIndex(index);
    }
  }

 private:
  void Construct(const T& value, const T* minimum, const T* maximum) {
    if (maximum != nullptr) m_pMax = QV_NEW(Memory::OT_CoreLib) T(*maximum);
    if (minimum != nullptr) m_pMin = QV_NEW(Memory::OT_CoreLib) T(*minimum);
    m_aCurrent[0] = m_aCurrent[1] = value;
    m_xSettingSplit = m_xSetting = value;
    m_aOverride[0] = m_aOverride[1] = value;
    m_xDebug = value;
    m_xGameplayStart = maximum != nullptr ? *maximum : Traits::Max();
    m_aGameplay[0] = m_aGameplay[1] = m_xGameplayStart;
    UpdateValue(0, true);
    UpdateValue(1, true);
    CheckPathIsFree();
    LoadValue();
  }

  T m_aCurrent[2] = {};
  T m_xSettingSplit{};
  T m_xSetting{};
  T m_aGameplay[2] = {};
  T m_xGameplayStart{};
  T m_aOverride[2] = {};
  T m_xDebug{};
  bool m_abOverrideActive[2] = {false, false};
  bool m_bDebugEnabled = false;
  T* m_pMin = nullptr;
  T* m_pMax = nullptr;
  bool m_bHasSplitSetting = false;
  int32_t m_iCameraForDebug = -1;
};

// A variable holding a value of the string enumeration E (a class with a
// static name table); files and the console give the value by name.
template <class E>
class CVarEnum : public CVar<E, CVarEnumTraits<E>> {
 public:
  using CVar<E, CVarEnumTraits<E>>::CVar;
  using CVar<E, CVarEnumTraits<E>>::operator=;

  ECVarType GetType() const override { return E_CVAR_TYPE_ENUM; }
  void FillPossibleValues(Array<String>* values) const override {
    if (values == nullptr) return;
    E value;
    const StringEnumerator* first = value.GetFirstElement();
    const uint32_t count = value.GetElementCount();
    // Every name but the terminator's.
    for (uint32_t i = 0; first != nullptr && i + 1 < count; ++i) values->push_back(first[i].m_Name.c_str());
  }
};

// A handle on a folder shared by the variables of one source file: the
// folder lives at least as long as the handle.
class CVarFolderRef {
 public:
  explicit CVarFolderRef(const char* path);
  ~CVarFolderRef();
  CVarFolderRef(const CVarFolderRef&) = delete;
  CVarFolderRef& operator=(const CVarFolderRef&) = delete;
  operator ICVar*() const { return m_pFolder; }  // NOLINT: passed as the parent of variables

 private:
  CVarFolder* m_pFolder = nullptr;
};

// A handle that finds a node by path, also when made before the manager is
// initialised: it then waits in the deferred list until InitManager.
class CVarRefBase {
 public:
  explicit CVarRefBase(const char* path) : m_sPath(path) {}
  virtual ~CVarRefBase();
  CVarRefBase(const CVarRefBase&) = delete;
  CVarRefBase& operator=(const CVarRefBase&) = delete;
  const String& GetPath() const { return m_sPath; }
  static bool NeedDeferredInit() { return !CVarManager::s_bInitialized; }

 protected:
  friend class CVarManager;
  virtual void Resolve() = 0;
  // Resolves now when the manager is initialised, else defers.
  void Init();

  String m_sPath;
};

template <class T>
class CVarRef : public CVarRefBase {
 public:
  explicit CVarRef(const char* path) : CVarRefBase(path) { Init(); }
  ICVar* GetCVar() const { return m_pCVar; }
  // The variable when it has type T, else null.
  T* Get() const { return dynamic_cast<T*>(m_pCVar); }

 protected:
  void Resolve() override { m_pCVar = m_sPath.empty() ? nullptr : CVarManager::FindCVar(m_sPath); }

 private:
  ICVar* m_pCVar = nullptr;
};

}  // namespace Arvenne::Core
