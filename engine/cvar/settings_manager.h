// The options the player edits (graphics quality, post-processing ...), read
// from one Lua option file per category. Each setting drives console
// variables: a bool, integer or float setting one variable, a preset a group
// of variables whose values are listed per quality level, and a category's
// global preset the other settings of the category at once.
//
// A setting keeps the value being edited (current) apart from the value last
// applied, so that an options screen can preview, apply or revert, and tell
// from the "Message" flags which confirmation a change needs. The settings
// can be written to and read from a compact block of bytes; reading skips
// categories and settings it does not know, and refuses a block whose counts
// or lengths run past its end.
#pragma once

#include <cstdint>
#include <utility>

#include "engine/core/array.h"
#include "engine/core/callback.h"
#include "engine/core/intrusive.h"
#include "engine/core/string.h"

namespace Arvenne::Core {

class VirtualFile;
class PhysicalPath;
class ICVar;
class LuaScript;
struct CVarInfo;

union SettingValue {
  int32_t i;
  float f;
  bool b;

  SettingValue() : i(0) {}
  static SettingValue Int(int value) { SettingValue v; v.i = value; return v; }
  static SettingValue Float(float value) { SettingValue v; v.f = value; return v; }
  static SettingValue Bool(bool value) { SettingValue v; v.b = value; return v; }
};
static_assert(sizeof(SettingValue) == 4);

class ISetting;
using SettingCallback = Member1DynArgCallbackBase<const ISetting&>;
using SettingCVarCallback = Member1DynArgCallbackBase<const CVarInfo&>;

class ISetting {
 public:
  enum Type : int32_t {
    E_GLOBAL_PRESET = 0,
    E_PRESET = 1,
    E_BOOL = 2,
    E_INT = 3,
    E_FLOAT = 4,
    E_PRESET_RESOLUTION = 5,
    E_PRESET_REFRESH_RATE = 6,
    E_PRESET_SCREEN_INDEX = 7,
  };

  ISetting(const char* name, Type type) : m_sName(name), m_eType(type) {}
  virtual ~ISetting() = default;
  ISetting(const ISetting&) = delete;
  ISetting& operator=(const ISetting&) = delete;

  // Editing: the current value, listeners told, pushed at once when the
  // setting applies in real time.
  virtual void SetSetting(SettingValue value);
  // Back to the applied value when the message flags share a bit with `mask`.
  virtual void Revert(int mask);
  virtual unsigned GetChunkSizeByte() const = 0;
  virtual int WriteSave(VirtualFile& file) const = 0;
  virtual int ReadSave(VirtualFile& file) = 0;
  // The field named after the setting in the open table equals the current value.
  virtual bool IsSettingSameAsLua(LuaScript* lua) const { return false; }
  virtual bool HasValueChanged() const { return false; }
  // Pushes the value into the driven variables.
  virtual void SetValue(SettingValue value) {}

  void Apply(bool keep);
  SettingValue GetValue() const { return m_xCurrent; }
  SettingValue GetAppliedValue() const { return m_xApplied; }
  int GetFlags() const { return HasValueChanged() ? m_iMessageFlags : 1; }
  void AddCVarCallback(SettingCVarCallback* callback);
  void AddSettingCallback(SettingCallback* callback);
  void CallCVarCallbacks();
  void CallSettingCallbacks();
  // Reads the field named after the setting from the open table into the
  // current value; nothing is pushed or notified.
  void SetSetting(LuaScript* lua);
  // Reads the "MetaInfo" fields from the open table of the state.
  void SetMetaInfo(LuaScript& lua);

  const String& GetName() const { return m_sName; }
  Type GetType() const { return m_eType; }
  int GetNameLocaId() const { return m_iNameLocaId; }
  int GetTipLocaId() const { return m_iTipLocaId; }
  bool IsRebuild() const { return m_bRebuild; }
  bool IsEnabled() const { return m_bEnabled; }
  void SetEnabled(bool enabled) { m_bEnabled = enabled; }
  bool IsRealTimeApply() const { return m_bRealTimeApply; }
  int GetMessageFlags() const { return m_iMessageFlags; }

 protected:
  String m_sName;
  Type m_eType;
  int m_iNameLocaId = -1;
  int m_iTipLocaId = -1;
  bool m_bRebuild = false;
  bool m_bEnabled = true;
  SettingValue m_xCurrent;
  SettingValue m_xApplied;
  bool m_bRealTimeApply = false;
  Array<StrongPtr<SettingCVarCallback>> m_aCVarCallbacks;
  Array<StrongPtr<SettingCallback>> m_aSettingCallbacks;
  int m_iMessageFlags = 1;
};

// Bool, integer and float settings: one driven variable of that value type.
// What depends on the type (the value read from the variable, compared,
// pushed and saved) is one template for the three.
class SettingValueBase : public ISetting {
 public:
  unsigned GetChunkSizeByte() const override;
  int WriteSave(VirtualFile& file) const override;
  int ReadSave(VirtualFile& file) override;
  const Array<ICVar*>& GetCVars() const { return m_aCVars; }
  bool IsPercentage() const { return m_bPercentage; }

 protected:
  // Reads "MetaInfo" and the "CVar" list from the open setting entry: the
  // variables found, whatever their type (the typed setting keeps its own).
  SettingValueBase(const char* name, Type type, LuaScript& lua);
  // One variable's value in a save, and back.
  virtual int WriteVariable(VirtualFile& file, ICVar* variable) const = 0;
  virtual int ReadVariable(VirtualFile& file, ICVar* variable) = 0;
  // The current and applied values become the first variable's setting,
  // pushed into the variables.
  virtual void Reload() = 0;

  Array<ICVar*> m_aCVars;
  Array<String> m_aShortNames;  // as listed in "CVar", for messages
  String m_sPath;
  bool m_bPercentage = false;
};

template <class T>
class SettingValueOf final : public SettingValueBase {
 public:
  SettingValueOf(const char* name, LuaScript& lua);
  bool IsSettingSameAsLua(LuaScript* lua) const override;
  bool HasValueChanged() const override;
  void SetValue(SettingValue value) override;
  // The first variable's limits; null without variable or limit.
  const T* GetMin() const;
  const T* GetMax() const;

 private:
  int WriteVariable(VirtualFile& file, ICVar* variable) const override;
  int ReadVariable(VirtualFile& file, ICVar* variable) override;
  void Reload() override;
};

using SettingBool = SettingValueOf<bool>;
using SettingInt = SettingValueOf<int>;
using SettingFloat = SettingValueOf<float>;

// A group of variables set together from the level tables of "Preset". The
// value is the level's index, or the count of named levels for a custom mix.
class SettingPreset : public ISetting {
 public:
  SettingPreset(const char* name, LuaScript& lua, const String& categoryTable);

  unsigned GetChunkSizeByte() const override;
  int WriteSave(VirtualFile& file) const override;
  int ReadSave(VirtualFile& file) override;
  bool IsSettingSameAsLua(LuaScript* lua) const override;
  bool HasValueChanged() const override { return m_xCurrent.i != m_xApplied.i; }
  void SetValue(SettingValue value) override;
  void AutoSetValue();
  const Array<int>& GetLocaPresets() const { return m_aLocaPresets; }
  const Array<ICVar*>& GetCVars() const { return m_aCVars; }

 private:
  String PresetPath() const;

  LuaScript* m_pLua;
  Array<int> m_aLocaPresets;
  Array<ICVar*> m_aCVars;
  String m_sCategoryTable;
};

// A category's global preset: each level gives a value to the other settings.
class Preset : public ISetting {
 public:
  Preset(LuaScript& lua, const String& categoryTable, const Array<ISetting*>& settings);

  void SetSetting(SettingValue value) override;
  unsigned GetChunkSizeByte() const override;
  int WriteSave(VirtualFile& file) const override;
  int ReadSave(VirtualFile&) override { return 0; }
  void AutoSetValue();
  const Array<ISetting*>& GetChildren() const { return m_aChildren; }

 private:
  LuaScript* m_pLua;
  Array<int> m_aLocaPresets;
  Array<ISetting*> m_aChildren;
  String m_sCategoryTable;
};

template <class T, class Traits>
class CVar;
template <class T>
struct CVarTraits;
using CVarInt = CVar<int, CVarTraits<int>>;

// The video device's presets: a choice among possible values that it fills
// (refresh rates, screen indices, resolutions); the value is the index of
// the chosen one. They are the device's objects: categories never own them.
class SettingPresetIndexed : public ISetting {
 public:
  void SetSetting(SettingValue value) override;
  void Revert(int mask) override;
  unsigned GetChunkSizeByte() const override;
  int WriteSave(VirtualFile& file) const override;
  int ReadSave(VirtualFile& file) override;
  void SetValue(SettingValue value) override;
  // The chosen index differs from the applied one: a resolution whose
  // "Message" asks for confirmation asks for it.
  bool HasValueChanged() const override { return m_xCurrent.i != m_xApplied.i; }
  void SetPossibleValues(const Array<int>& values);
  // The index of the variable's value among the possible ones, 0 when absent.
  void AutoSetValue();
  // Listeners see a revert that is not followed by an apply.
  bool IsRevertingWithoutApply() const { return m_iRevertMask == -1; }
  const Array<int>& GetPossibleValues() const { return m_aValues; }
  const Array<WString>& GetTexts() const { return m_aTexts; }
  CVarInt* GetCVar() const { return m_pCVar; }

 protected:
  SettingPresetIndexed(const char* name, Type type, CVarInt* variable, const char* textFormat)
      : ISetting(name, type), m_pCVar(variable), m_szTextFormat(textFormat) {}

  CVarInt* m_pCVar;
  Array<int> m_aValues;
  Array<WString> m_aTexts;
  const char* m_szTextFormat;
  int m_iRevertMask = 0;
};

class SettingPresetRefreshRate : public SettingPresetIndexed {
 public:
  explicit SettingPresetRefreshRate(CVarInt* variable)
      : SettingPresetIndexed("RefreshRate", E_PRESET_REFRESH_RATE, variable, "%dHz") {}
  // The value of the variable becomes current and applied.
  void Init() {
    AutoSetValue();
    m_xApplied = m_xCurrent;
  }
};

class SettingPresetScreenIndex : public SettingPresetIndexed {
 public:
  explicit SettingPresetScreenIndex(CVarInt* variable)
      : SettingPresetIndexed("Screen", E_PRESET_SCREEN_INDEX, variable, "%d") {}
};

class SettingPresetResolution : public ISetting {
 public:
  SettingPresetResolution(CVarInt* width, CVarInt* height)
      : ISetting("Resolution", E_PRESET_RESOLUTION), m_pWidth(width), m_pHeight(height) {}
  ~SettingPresetResolution() override;

  void SetSetting(SettingValue value) override;
  void Revert(int mask) override;
  unsigned GetChunkSizeByte() const override;
  int WriteSave(VirtualFile& file) const override;
  int ReadSave(VirtualFile& file) override;
  void SetValue(SettingValue value) override;
  void SetPossibleValues(const Array<std::pair<int, int>>& sizes);
  bool HasValueChanged() const override { return m_xCurrent.i != m_xApplied.i; }
  void Init() {
    AutoSetValue();
    m_xApplied = m_xCurrent;
  }
  void AutoSetValue();
  bool IsRevertingWithoutApply() const { return m_iRevertMask == -1; }
  // Called before a revert that is confirmed when the window was maximised; owned.
  void SetMaximizeCallback(SettingCallback* callback);
  void SetWasMaximized(bool maximized) { m_bWasMaximized = maximized; }
  const Array<std::pair<int, int>>& GetPossibleValues() const { return m_aSizes; }
  const Array<WString>& GetTexts() const { return m_aTexts; }

 private:
  Array<WString> m_aTexts;
  Array<std::pair<int, int>> m_aSizes;
  CVarInt* m_pWidth;
  CVarInt* m_pHeight;
  bool m_bWasMaximized = false;
  SettingCallback* m_pMaximizeCallback = nullptr;
  int m_iRevertMask = 0;
};

// One category: its settings in creation order, the global preset first, and
// the Lua state its option file ran in (the presets read their levels from it).
class Settings {
 public:
  explicit Settings(const char* name);
  ~Settings();
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;

  // Runs the option file text and creates the settings it lists; a text
  // that fails or lacks the category table leaves the category empty.
  int Parse(const String& text);

  ISetting* GetSetting(const String& name) const;
  ISetting* GetSetting(int index) const;
  void SetSetting(int index, SettingValue value);
  void Apply(bool keep);
  void Revert(int mask);
  int GetFlags() const;
  unsigned GetChunkSizeByte() const;
  int WriteSave(VirtualFile& file) const;
  // The records after the category's name.
  int ReadSave(VirtualFile& file);
  // Skips a setting record of unknown layout (after its name).
  static int ReadNullSetting(VirtualFile& file);

  const String& GetName() const { return m_sName; }
  const Array<ISetting*>& GetSettings() const { return m_aSettings; }
  Preset* GetGlobalPreset() const { return m_pGlobalPreset; }
  LuaScript* GetLua() const { return m_pLua; }

 private:
  ISetting* CreateSetting(const char* name, const String& categoryTable);

  Array<ISetting*> m_aSettings;
  String m_sName;
  Preset* m_pGlobalPreset = nullptr;
  LuaScript* m_pLua = nullptr;
};

class SettingsManager {
 public:
  static constexpr const char* c_szName = "SettingsManager";
  static constexpr const char* c_szOptionFolder = "TUNING:/OPTIONS/";

  static int CreateInstance();
  static int DestroyInstance();
  static int ReplaceInstance(SettingsManager* manager);
  static SettingsManager* GetInstance() { return s_pInstance; }
  static bool IsNull() { return s_pInstance == nullptr; }

  SettingsManager() = default;
  ~SettingsManager();
  SettingsManager(const SettingsManager&) = delete;
  SettingsManager& operator=(const SettingsManager&) = delete;
  int Create() { return 0; }
  int Destroy() { return 0; }

  // Reads the category's option file through the file system; the index of
  // the new category (an empty one when the file is missing or broken).
  int ParseSettings(const char* category);
  // The same from the option file's text.
  int ParseSettingsText(const char* category, const String& text);

  Settings* GetSettings(const String& category) const;
  const Array<ISetting*>* GetSettings(int index) const;
  ISetting* GetSetting(const String& category, const String& name) const;
  ISetting* GetSetting(int category, int index) const;
  void SetSetting(int category, int index, SettingValue value);
  void Apply(int category, bool keep);
  void Revert(int category, int mask);
  int GetFlags(int category) const;
  ISetting* GetScreenMode() const { return m_pScreenMode; }

  unsigned GetSaveSizeByte() const;
  // Writes GetSaveSizeByte() bytes into `buffer`; 0 or a failure.
  int WriteSave(void* buffer) const;
  // 0, or a failure (logged) when the block is damaged: what was read before
  // the damage stays applied.
  int ReadSave(const void* buffer, unsigned size);
  static int ReadNullSetting(VirtualFile& file) { return Settings::ReadNullSetting(file); }

  // The block in a file written beside the target and renamed over it: a
  // failed save leaves the previous file as it was.
  int SaveToFile(const PhysicalPath& path) const;
  int LoadFromFile(const PhysicalPath& path);

  // The video device's presets, stored before option files are parsed.
  void SetDevicePresets(SettingPresetResolution* resolution, SettingPresetRefreshRate* refreshRate,
                        SettingPresetScreenIndex* screenIndex) {
    m_pResolution = resolution;
    m_pRefreshRate = refreshRate;
    m_pScreenIndex = screenIndex;
  }

  // The platform whose settings exist ("Platform" lists); "PC" by default.
  static void SetCurrentPlatform(const char* name);
  static const String& GetCurrentPlatform();

 private:
  friend class Settings;
  static inline SettingsManager* s_pInstance = nullptr;

  Array<Settings*> m_aCategories;
  ISetting* m_pScreenMode = nullptr;
  SettingPresetResolution* m_pResolution = nullptr;
  SettingPresetRefreshRate* m_pRefreshRate = nullptr;
  SettingPresetScreenIndex* m_pScreenIndex = nullptr;
};

}  // namespace Arvenne::Core
