#include "engine/cvar/menu_debug.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/string_functions.h"
#include "engine/lua/lua_script.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/filesystem/virtual_file.h"

namespace Arvenne::Core::MenuDebug {

namespace {

Value* s_pValuePool = nullptr;
Array<Value*> s_oValueList;
int s_iNbValue = 0;
Value* s_pRootValue = nullptr;
Value* s_pCurrentParentValue = nullptr;
int s_iCurrentLevel = 0;
Value* s_pSelectedValue = nullptr;
int s_iSelectedLevel = 0;
bool s_bEnabled = false;
bool s_bInitialized = false;
bool s_bUsingImGui = true;
bool s_bInvertDirection = false;
float s_fInputDelay = 0.13f;
float s_fTimeSinceLastCommand = 0.0f;
Command s_eLastCommand = E_COMMAND_NONE;
char s_szSearchString[256] = {};
// The state the saved entries read from, once the settings file has run.
LuaScript* s_pSavedValues = nullptr;

// Takes an entry out of the used part of the list.
void ReleaseFromList(Value* value) {
  for (int i = 0; i < s_iNbValue; ++i) {
    if (s_oValueList[i] == value) {
      std::swap(s_oValueList[i], s_oValueList[s_iNbValue - 1]);
      --s_iNbValue;
      return;
    }
  }
}

Value* FindChild(const char* name) {
  if (s_pCurrentParentValue == nullptr || name == nullptr) return nullptr;
  for (Value* child = s_pCurrentParentValue->m_pFirstChild; child != nullptr; child = child->m_pNext)
    if (std::strcmp(child->m_sName.c_str(), name) == 0) return child;
  return nullptr;
}

// Depth-first over the open part of the tree, skipping entries hidden as zero.
template <class Visit>
bool Walk(Value* first, Visit&& visit) {
  for (Value* value = first; value != nullptr; value = value->m_pNext) {
    if (!value->IsHidden(false) && visit(value)) return true;
    if (value->m_eType == E_TYPE_DIRECTORY && value->m_bOpen && Walk(value->m_pFirstChild, visit)) return true;
  }
  return false;
}

// Reads one saved entry from the settings state; true when its field was there.
bool ReadLuaValue(Value* value) {
  if (s_pSavedValues == nullptr || value->m_pData == nullptr) return false;
  switch (value->m_eType) {
    case E_TYPE_BOOL: case E_TYPE_COMBO: case E_TYPE_INT: case E_TYPE_INT64: case E_TYPE_FLOAT:
    case E_TYPE_STRING_ENUM:
      break;
    default:
      return false;
  }
  const String key = "MenuDebugSettings." + value->GetPath() + "." + value->m_sName;
  LuaScript& state = *s_pSavedValues;
  int opened = 0;
  uint64_t start = 0;
  bool found = false;
  for (;;) {
    const uint64_t dot = key.find('.', start);
    const String segment = key.substr(start, dot == String::npos ? String::npos : dot - start);
    if (segment.empty() || segment.size() > 254) break;
    if (dot != String::npos) {
      if (!state.OpenTable(segment.c_str())) break;
      ++opened;
      start = dot + 1;
      continue;
    }
    double number = 0.0;
    switch (value->m_eType) {
      case E_TYPE_BOOL:
        found = state.GetBoolean(segment.c_str(), *static_cast<bool*>(value->m_pData));
        break;
      case E_TYPE_COMBO:
      case E_TYPE_INT:
        if ((found = state.GetNumber(segment.c_str(), number) && !std::isnan(number)))
          *static_cast<int*>(value->m_pData) =
              number <= INT_MIN ? INT_MIN : number >= INT_MAX ? INT_MAX : int(number);
        break;
      case E_TYPE_INT64:
        if ((found = state.GetNumber(segment.c_str(), number) && !std::isnan(number)))
          *static_cast<int64_t*>(value->m_pData) = number <= -9.2233720368547758e18   ? INT64_MIN
                                                   : number >= 9.2233720368547758e18 ? INT64_MAX
                                                                                      : int64_t(number);
        break;
      case E_TYPE_FLOAT:
        if ((found = state.GetNumber(segment.c_str(), number))) *static_cast<float*>(value->m_pData) = float(number);
        break;
      case E_TYPE_STRING_ENUM: {
        String name;
        if ((found = state.GetStringVar(segment.c_str(), name)))
          static_cast<StringEnumeration*>(value->m_pData)->SetValue(name.c_str());
        break;
      }
      default:
        break;
    }
    break;
  }
  while (opened-- > 0) state.CloseTable();
  if (found && value->m_pfnOnChange != nullptr) value->m_pfnOnChange(value->m_sName, value->m_pData, value->m_pUserData);
  return found;
}

Value* AddValue(const char* name, eValueType type, void* data, OnChangeFunction onChange, void* userData,
                bool saved) {
  Value* value = ValueManager::GetNewValue(name, type);
  if (value == nullptr) return nullptr;
  value->m_pData = data;
  value->m_pfnOnChange = onChange;
  value->m_pUserData = userData;
  value->m_bSaved = saved;
  value->m_iLevel = s_iCurrentLevel;
  return value;
}

void ReadIfSaved(Value* value) {
  if (value->m_bSaved && value->m_pData != nullptr) ReadLuaValue(value);
}

bool AddVectorEntries(const char* name, float* components, int count, float minimum, float maximum, float step,
                      OnChangeFunction onChange, void* userData, bool hideIfZero, bool saved) {
  if (!OpenDirectory(name)) return false;
  static constexpr const char* c_aNames[] = {"Vector.x", "Vector.y", "Vector.z", "Vector.w"};
  bool all = true;
  for (int i = 0; i < count; ++i)
    all = AddFloat(c_aNames[i], components + i, minimum, maximum, step, onChange, userData, hideIfZero, saved) && all;
  CloseDirectory();
  return all;
}

void Select(Value* value, int level) {
  s_pSelectedValue = value;
  s_iSelectedLevel = level;
}

void SelectLast() {
  int level = s_iSelectedLevel < 0 ? 0 : s_iSelectedLevel;
  while (FindVisibleValue(level + 1) != nullptr) ++level;
  if (level > 0) Select(FindVisibleValue(level), level);
}

}  // namespace

// ---- Combo ---------------------------------------------------------------------------

bool Combo::AddEntry(const char* label) {
  if (m_iNbEntry >= c_iMaxComboEntries) return false;
  m_asLabels[m_iNbEntry++] = label != nullptr ? label : "";
  return true;
}

const char* Combo::GetLabel(int index) const { return IsIndexValid(index) ? m_asLabels[index].c_str() : "!<ERROR>!"; }

// ---- Value ---------------------------------------------------------------------------

void Value::Reset() {
  m_pData = nullptr;
  m_pUserData = nullptr;
  m_xCallback = nullptr;
  m_pCombo = nullptr;
  m_eType = E_TYPE_NONE;
  m_eDispFormat = E_DISP_DEFAULT;
  m_pfnOnChange = nullptr;
  m_iMin = m_iMax = m_iStep = 0;
  m_iLevel = 0;
  m_bHideIfZero = m_bOpen = m_bSaved = false;
  m_pParent = m_pNext = m_pPrev = m_pFirstChild = nullptr;
  m_iDescendantCount = 0;
  m_sName.clear();
  m_bSearchMatch = true;
  m_pText = "";
  m_iParam = 0;
}

void Value::Notify() const {
  if (m_pfnOnChange != nullptr) m_pfnOnChange(m_sName, m_pData, m_pUserData);
}

bool Value::IsZero() const {
  if (m_pData == nullptr) return false;
  switch (m_eType) {
    case E_TYPE_INT: return *static_cast<const int*>(m_pData) == 0;
    case E_TYPE_INT64: return *static_cast<const int64_t*>(m_pData) == 0;
    case E_TYPE_FLOAT: return *static_cast<const float*>(m_pData) == 0.0f;
    default: return false;
  }
}

bool Value::IsHidden(bool useSearch) const {
  if (m_bHideIfZero && IsZero()) return true;
  return useSearch && !m_bSearchMatch;
}

void Value::Format(char* buffer, uint64_t size, bool withName) const {
  if (buffer == nullptr || size == 0) return;
  String text = withName ? Sprintf("%s : ", m_sName.c_str()) : String();
  auto formatInteger = [&](long long number) {
    switch (m_eDispFormat) {
      case E_DISP_DEFAULT: text += Sprintf("%lld", number); break;
      case E_DISP_BYTES: text += Sprintf("%lld B", number); break;
      case E_DISP_KILOBYTES: text += Sprintf("%.3f KB", double(float(number) / 1024.0f)); break;
      case E_DISP_MEGABYTES: text += Sprintf("%.3f MB", double(float(number) / 1048576.0f)); break;
      default:
        QV_LOG_WARNING(LOG_COMMON, "Arvenne::Core::MenuDebug::Value::Format", "Unknown int format");
        text += Sprintf("%lld", number);
        break;
    }
  };
  switch (m_eType) {
    case E_TYPE_BOOL:
      if (m_pData != nullptr) text += *static_cast<const bool*>(m_pData) ? "<ON>" : "<OFF>";
      break;
    case E_TYPE_COMBO:
      if (m_pData != nullptr && m_pCombo != nullptr) text += m_pCombo->GetLabel(*static_cast<const int*>(m_pData));
      break;
    case E_TYPE_INT:
      if (m_pData != nullptr) formatInteger(*static_cast<const int*>(m_pData));
      break;
    case E_TYPE_INT64:
      if (m_pData != nullptr) formatInteger(*static_cast<const int64_t*>(m_pData));
      break;
    case E_TYPE_FLOAT:
      if (m_pData != nullptr) text += Sprintf("%f", double(*static_cast<const float*>(m_pData)));
      break;
    case E_TYPE_STRING_ENUM:
      if (m_pData != nullptr) {
        const StringEnumeration* value = static_cast<const StringEnumeration*>(m_pData);
        if (value->GetEnumerator() != nullptr) text += value->GetName();
      }
      break;
    case E_TYPE_DIRECTORY:
      text = Sprintf(m_bOpen ? "+ %s" : "[%s]", m_sName.c_str());
      break;
    case E_TYPE_FUNC: case E_TYPE_CALLBACK: case E_TYPE_CUSTOM_GUI: case E_TYPE_EDITABLE_GRAPH:
      text = m_sName;
      break;
    default:
      break;
  }
  // Cut to the caller's buffer.
  const uint64_t length = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(buffer, text.data(), length);
  buffer[length] = 0;
}

void Value::Increase(float factor) { Step(factor, true); }

void Value::Decrease(float factor) {
  // A bool toggles through Increase, which notifies already: its callback runs twice.
  if (m_eType == E_TYPE_BOOL) Increase(1.0f);
  Step(factor, false);
}

// One adjustment up or down: integers wrap around their limits, floats clamp
// to them, combos and enumerations wrap around their entries.
void Value::Step(float factor, bool up) {
  switch (m_eType) {
    case E_TYPE_BOOL:
      if (!up) break;
      if (m_pData != nullptr) *static_cast<bool*>(m_pData) = !*static_cast<bool*>(m_pData);
      break;
    case E_TYPE_COMBO:
      if (m_pData != nullptr && m_pCombo != nullptr) {
        int& index = *static_cast<int*>(m_pData);
        const int count = m_pCombo->GetNbEntry();
        if (up)
          index = index + 1 >= count ? 0 : index + 1;
        else
          index = index - 1 < 0 ? count - 1 : index - 1;
      }
      break;
    case E_TYPE_INT:
    case E_TYPE_INT64: {
      // Below 1 the entry is read-only, as the debug UI shows it: the limits'
      // wrap-around below must not write into a value shown out of range.
      if (m_pData == nullptr || m_iStep < 1) break;
      const int64_t step = int64_t(float(m_iStep) * factor);
      const int64_t current =
          m_eType == E_TYPE_INT ? *static_cast<int*>(m_pData) : *static_cast<int64_t*>(m_pData);
      int64_t next = 0;
      // Past a limit (or past the type) is the other limit.
      if (up && (__builtin_add_overflow(current, step, &next) || next > m_iMax)) next = m_iMin;
      if (!up && (__builtin_sub_overflow(current, step, &next) || next < m_iMin)) next = m_iMax;
      if (m_eType == E_TYPE_INT)
        *static_cast<int*>(m_pData) = int(next < INT_MIN ? INT_MIN : next > INT_MAX ? INT_MAX : next);
      else
        *static_cast<int64_t*>(m_pData) = next;
      break;
    }
    case E_TYPE_FLOAT:
      if (m_pData != nullptr) {
        float& value = *static_cast<float*>(m_pData);
        value += (up ? factor : -factor) * m_fStep;
        if (up && value > m_fMax) value = m_fMax;
        if (!up && value < m_fMin) value = m_fMin;
      }
      break;
    case E_TYPE_DIRECTORY:
      m_bOpen = up;
      break;
    case E_TYPE_STRING_ENUM:
      if (m_pData != nullptr) {
        StringEnumeration& value = *static_cast<StringEnumeration*>(m_pData);
        // The terminator is not a value to step to.
        const uint32_t count = value.GetElementCount() > 0 ? value.GetElementCount() - 1 : 0;
        const uint32_t index = value.GetIndex();
        if (count > 0 && up) value.SetIndex(index + 1 >= count ? 0 : index + 1);
        if (count > 0 && !up) value.SetIndex(index == 0 || index > count ? count - 1 : index - 1);
      }
      break;
    case E_TYPE_FUNC:
      if (m_pData != nullptr) reinterpret_cast<Function>(m_pData)();
      break;
    case E_TYPE_CALLBACK:
      if (m_xCallback) m_xCallback->Call();
      break;
    default:
      return;
  }
  Notify();
}

String Value::GetPath() const {
  String path;
  for (const Value* ancestor = m_pParent; ancestor != nullptr && ancestor != s_pRootValue; ancestor = ancestor->m_pParent)
    path = path.empty() ? ancestor->m_sName : ancestor->m_sName + "." + path;
  return path;
}

bool Value::UpdateSearch(const char* text, bool propagateUp) {
  const char* pattern = text != nullptr ? text : "";
  const bool own = FindCaseInsensitive(m_sName.c_str(), pattern) >= 0;
  bool match = own;
  if (m_eType == E_TYPE_DIRECTORY) {
    for (Value* child = m_pFirstChild; child != nullptr; child = child->m_pNext)
      if (child->UpdateSearch(own ? "" : pattern, false)) match = true;
  }
  m_bSearchMatch = match;
  if (match && propagateUp)
    for (Value* ancestor = m_pParent; ancestor != nullptr; ancestor = ancestor->m_pParent) ancestor->m_bSearchMatch = true;
  return match;
}

void Value::Remove() {
  if (m_pPrev != nullptr)
    m_pPrev->m_pNext = m_pNext;
  else if (m_pParent != nullptr)
    m_pParent->m_pFirstChild = m_pNext;
  if (m_pNext != nullptr) m_pNext->m_pPrev = m_pPrev;
  delete m_pCombo;
  m_pCombo = nullptr;
  while (m_pFirstChild != nullptr) {
    Value* child = m_pFirstChild;
    ReleaseFromList(child);
    child->Remove();  // unlinks itself, so the next child comes first
  }
  for (Value* ancestor = m_pParent; ancestor != nullptr; ancestor = ancestor->m_pParent) --ancestor->m_iDescendantCount;
  if (s_pCurrentParentValue == this) s_pCurrentParentValue = s_pRootValue;
  Reset();
}

// ---- the pool -------------------------------------------------------------------------

Value* ValueManager::GetNewValue(const char* name, eValueType type) {
  if (s_pValuePool == nullptr) return nullptr;
  if (s_iNbValue >= c_iPoolSize) {
    QV_LOG_ERROR(LOG_COMMON, "MenuDebug::ValueManager::GetNewValue", "Cannot add %s to MenuDebug, no more room available",
                 name != nullptr ? name : "");
    return nullptr;
  }
  Value* value = s_oValueList[s_iNbValue];
  value->m_sName = name != nullptr ? name : "";
  value->m_eType = type;
  Value* parent = s_pCurrentParentValue;
  value->m_pParent = parent;
  if (parent->m_pFirstChild == nullptr) {
    parent->m_pFirstChild = value;
  } else {
    Value* last = parent->m_pFirstChild;
    while (last->m_pNext != nullptr) last = last->m_pNext;
    last->m_pNext = value;
    value->m_pPrev = last;
  }
  for (Value* ancestor = parent; ancestor != nullptr; ancestor = ancestor->m_pParent) ++ancestor->m_iDescendantCount;
  ++s_iNbValue;
  value->UpdateSearch(s_szSearchString, true);
  if (s_pSelectedValue == nullptr) Select(value, 1);
  return value;
}

// ---- lifecycle -------------------------------------------------------------------------

int Create() {
  if (s_pValuePool == nullptr) {
    s_pValuePool = QV_NEW_ARRAY(Value, c_iPoolSize, Memory::OT_Debug);
    s_oValueList.resize(c_iPoolSize);
    s_pRootValue = QV_NEW(Memory::OT_Debug) Value();
  }
  for (int i = 0; i < c_iPoolSize; ++i) {
    s_pValuePool[i].Reset();
    s_oValueList[i] = &s_pValuePool[i];
  }
  s_pRootValue->Reset();
  s_iNbValue = 0;
  s_pCurrentParentValue = s_pRootValue;
  s_iCurrentLevel = 0;
  s_pSelectedValue = nullptr;
  s_iSelectedLevel = 0;
  s_bInitialized = true;
  if (OpenDirectory("MenuDebug")) {
    AddFloat("Input delay", &s_fInputDelay, 0.0f, 2.0f, 0.1f);
    AddBool("Use ImGui", &s_bUsingImGui);
    CloseDirectory();
  }
  s_bEnabled = false;
  s_fTimeSinceLastCommand = 0.0f;
  return 0;
}

void Clear() {
  if (!s_bInitialized) return;
  for (int i = 0; i < s_iNbValue; ++i) {
    Value* value = s_oValueList[i];
    if (value->m_eType == E_TYPE_COMBO) delete value->m_pCombo;
    value->Reset();
  }
  s_pRootValue->Reset();
  s_iNbValue = 0;
  s_bEnabled = false;
  s_bInitialized = false;
  s_iCurrentLevel = 0;
  s_iSelectedLevel = 0;
  s_pSelectedValue = nullptr;
  s_pCurrentParentValue = s_pRootValue;
}

void Destroy() {
  Clear();
  QV_DELETE_ARRAY(s_pValuePool);
  s_pValuePool = nullptr;
  s_oValueList.Free();
  delete s_pRootValue;
  s_pRootValue = nullptr;
  s_pCurrentParentValue = nullptr;
  delete s_pSavedValues;
  s_pSavedValues = nullptr;
}

bool IsInitialized() { return s_bInitialized; }
bool IsUsingImGui() { return s_bUsingImGui; }

void InitSavedValuesFromString(const String& text) {
  delete s_pSavedValues;
  s_pSavedValues = QV_NEW(Memory::OT_Debug) LuaScript(LuaScript::E_ENV_SETTINGS);
  if (s_pSavedValues->Create() != 0 || s_pSavedValues->DoSettingsString(text, "MenuDebug.cfg", LuaScript::E_SETTINGS_USER) != 0) {
    QV_LOG_INFO(LOG_GAME, "MenuDebug::InitSavedValues", "%s not found, menu debug will keep default values",
                c_szSettingsFile);
  }
  for (int i = 0; i < s_iNbValue; ++i)
    if (s_oValueList[i]->m_bSaved) ReadLuaValue(s_oValueList[i]);
}

void InitSavedValues() {
  FileSystemController* controller = FileSystemController::GetInstance();
  StrongPtr<VirtualFile> file;
  String text;
  bool read = false;
  if (controller != nullptr && controller->OpenFile(c_szSettingsFile, file, OpenFileDesc()) == 0 && file) {
    const uint32_t size = file->GetSize();
    text.resize(size);
    uint32_t got = 0;
    read = size == 0 || (file->Read(text.data(), size, &got) == 0 && got == size);
    file->Close();
  }
  if (!read) {
    QV_LOG_INFO(LOG_GAME, "MenuDebug::InitSavedValues", "%s not found, menu debug will keep default values",
                c_szSettingsFile);
    text.clear();
  }
  InitSavedValuesFromString(text);
}

void BackupSavedValues() {}

// ---- building -----------------------------------------------------------------------------

bool OpenDirectory(const char* name) {
  if (!s_bInitialized) return false;
  Value* directory = FindChild(name);
  if (directory == nullptr || directory->m_eType != E_TYPE_DIRECTORY) {
    directory = AddValue(name, E_TYPE_DIRECTORY, nullptr, nullptr, nullptr, false);
    if (directory == nullptr) return false;
  }
  ++s_iCurrentLevel;
  s_pCurrentParentValue = directory;
  return true;
}

void CloseDirectory() {
  if (s_pCurrentParentValue == nullptr || s_pCurrentParentValue == s_pRootValue) return;
  --s_iCurrentLevel;
  s_pCurrentParentValue = s_pCurrentParentValue->m_pParent;
}

bool DirectoryExists(const char* name) { return FindChild(name) != nullptr; }

int GetChildCount() {
  int count = 0;
  if (s_pCurrentParentValue != nullptr)
    for (Value* child = s_pCurrentParentValue->m_pFirstChild; child != nullptr; child = child->m_pNext) ++count;
  return count;
}

Value* GetCurrentParentValue() { return s_pCurrentParentValue; }

bool AddBool(const char* name, bool* value, OnChangeFunction onChange, void* userData, bool saved) {
  Value* entry = AddValue(name, E_TYPE_BOOL, value, onChange, userData, saved);
  if (entry == nullptr) return false;
  ReadIfSaved(entry);
  return true;
}

Combo* AddCombo(const char* name, int* index, OnChangeFunction onChange, void* userData, bool saved) {
  Value* entry = AddValue(name, E_TYPE_COMBO, index, onChange, userData, saved);
  if (entry == nullptr) return nullptr;
  entry->m_pCombo = QV_NEW(Memory::OT_Debug) Combo();
  ReadIfSaved(entry);
  return entry->m_pCombo;
}

namespace {
Value* AddInteger(const char* name, eValueType type, void* value, int64_t minimum, int64_t maximum, int64_t step,
                  OnChangeFunction onChange, void* userData, bool hideIfZero, eDispFormat format, bool saved) {
  Value* entry = AddValue(name, type, value, onChange, userData, saved);
  if (entry == nullptr) return nullptr;
  entry->m_iMin = minimum;
  entry->m_iMax = maximum;
  entry->m_iStep = step;
  entry->m_bHideIfZero = hideIfZero;
  entry->m_eDispFormat = format;
  ReadIfSaved(entry);
  return entry;
}
}  // namespace

bool AddInt(const char* name, int* value, int minimum, int maximum, int step, OnChangeFunction onChange,
            void* userData, bool hideIfZero, eDispFormat format, bool saved) {
  return AddInteger(name, E_TYPE_INT, value, minimum, maximum, step, onChange, userData, hideIfZero, format,
                    saved) != nullptr;
}

bool AddInt64(const char* name, int64_t* value, int64_t minimum, int64_t maximum, int64_t step,
              OnChangeFunction onChange, void* userData, bool hideIfZero, eDispFormat format, bool saved) {
  return AddInteger(name, E_TYPE_INT64, value, minimum, maximum, step, onChange, userData, hideIfZero, format,
                    saved) != nullptr;
}

bool AddFloat(const char* name, float* value, float minimum, float maximum, float step, OnChangeFunction onChange,
              void* userData, bool hideIfZero, bool saved) {
  Value* entry = AddValue(name, E_TYPE_FLOAT, value, onChange, userData, saved);
  if (entry == nullptr) return false;
  entry->m_fMin = minimum;
  entry->m_fMax = maximum;
  entry->m_fStep = step;
  entry->m_bHideIfZero = hideIfZero;
  ReadIfSaved(entry);
  return true;
}

bool AddVector3(const char* name, Math::Vector3* value, float minimum, float maximum, float step,
                OnChangeFunction onChange, void* userData, bool hideIfZero, bool saved) {
  return AddVectorEntries(name, &value->x, 3, minimum, maximum, step, onChange, userData, hideIfZero, saved);
}

bool AddVector4(const char* name, Math::Vector4* value, float minimum, float maximum, float step,
                OnChangeFunction onChange, void* userData, bool hideIfZero, bool saved) {
  return AddVectorEntries(name, &value->x, 4, minimum, maximum, step, onChange, userData, hideIfZero, saved);
}

bool AddStringEnum(const char* name, StringEnumeration* value, OnChangeFunction onChange, void* userData,
                   bool saved) {
  Value* entry = AddValue(name, E_TYPE_STRING_ENUM, value, onChange, userData, saved);
  if (entry == nullptr) return false;
  ReadIfSaved(entry);
  return true;
}

bool AddFunc(const char* name, Function function) {
  return AddValue(name, E_TYPE_FUNC, reinterpret_cast<void*>(function), nullptr, nullptr, false) != nullptr;
}

bool AddCallback(const char* name, StrongPtr<CallbackBase> callback) {
  Value* entry = AddValue(name, E_TYPE_CALLBACK, nullptr, nullptr, nullptr, false);
  if (entry == nullptr) return false;
  entry->m_xCallback = callback;
  return true;
}

bool AddCustomGui(const char* name, CustomGuiFunction function, void* userData, bool inNode) {
  return AddValue(name, inNode ? E_TYPE_CUSTOM_GUI_NODE : E_TYPE_CUSTOM_GUI, reinterpret_cast<void*>(function),
                  nullptr, userData, false) != nullptr;
}

bool AddStatCounter(const char* name, StatSlot* slot, int param, const char* text) {
  Value* entry = AddValue(name, E_TYPE_STAT_COUNTER, slot, nullptr, nullptr, false);
  if (entry == nullptr) return false;
  entry->m_iMin = 0;
  entry->m_iMax = 2147483647;
  entry->m_iStep = 0;
  entry->m_iParam = param;
  entry->m_pText = text != nullptr ? text : "";
  return true;
}

bool AddEditableGraph(const char* name, Array<Math::Vector2>* points) {
  return AddValue(name, E_TYPE_EDITABLE_GRAPH, points, nullptr, nullptr, false) != nullptr;
}

void Remove(const char* name) {
  Value* entry = FindChild(name);
  if (entry == nullptr) return;
  ReleaseFromList(entry);
  entry->Remove();
}

void RemoveVector3(const char* name) {
  if (!OpenDirectory(name)) return;
  while (s_pCurrentParentValue->m_pFirstChild != nullptr) {
    Value* child = s_pCurrentParentValue->m_pFirstChild;
    ReleaseFromList(child);
    child->Remove();
  }
  CloseDirectory();
}

// ---- driving -----------------------------------------------------------------------------

void SetEnable(bool enable) {
  s_bEnabled = enable;
  s_fTimeSinceLastCommand = 0.0f;
}
bool GetEnable() { return s_bEnabled; }
bool IsEnabled() { return s_bEnabled; }
void SetInvertDirection(bool invert) { s_bInvertDirection = invert; }

void Update(float elapsed) {
  if (s_bEnabled) s_fTimeSinceLastCommand += elapsed;
}

Value* FindVisibleValue(int position) {
  if (position < 1 || s_pRootValue == nullptr) return nullptr;
  Value* found = nullptr;
  int at = 0;
  Walk(s_pRootValue->m_pFirstChild, [&](Value* value) {
    if (++at != position) return false;
    found = value;
    return true;
  });
  return found;
}

bool SendCommand(Command command, bool force) {
  if (!s_bEnabled) return false;
  Value* selected = s_pSelectedValue;
  if (command == E_COMMAND_VALIDATE && selected != nullptr) {
    switch (selected->m_eType) {
      case E_TYPE_BOOL: case E_TYPE_COMBO: case E_TYPE_STRING_ENUM:
        selected->Increase(1.0f);
        break;
      case E_TYPE_DIRECTORY:
        selected->m_bOpen = !selected->m_bOpen;
        break;
      case E_TYPE_FUNC:
        if (selected->m_pData != nullptr) reinterpret_cast<Function>(selected->m_pData)();
        break;
      case E_TYPE_CALLBACK:
        if (selected->m_xCallback) selected->m_xCallback->Call();
        break;
      default:
        break;
    }
    if (selected->m_pfnOnChange != nullptr)
      selected->m_pfnOnChange(selected->m_sName, selected->m_pData, selected->m_pUserData);
  }
  if (s_fTimeSinceLastCommand < s_fInputDelay && command == s_eLastCommand && !force) return true;

  const int forward = s_bInvertDirection ? -1 : 1;
  switch (command) {
    case E_COMMAND_UP: {
      const int target = s_iSelectedLevel - forward;
      if (Value* value = FindVisibleValue(target)) {
        Select(value, target);
      } else if (s_bInvertDirection) {
        Select(s_pRootValue->m_pFirstChild, 0);
      } else {
        SelectLast();
      }
      break;
    }
    case E_COMMAND_DOWN: {
      const int target = s_iSelectedLevel + forward;
      if (Value* value = FindVisibleValue(target)) {
        Select(value, target);
      } else if (s_bInvertDirection) {
        SelectLast();
      } else {
        Select(s_pRootValue->m_pFirstChild, 0);
      }
      break;
    }
    case E_COMMAND_INCREASE: if (selected) selected->Increase(1.0f); break;
    case E_COMMAND_DECREASE: if (selected) selected->Decrease(1.0f); break;
    case E_COMMAND_INCREASE_FAST: if (selected) selected->Increase(10.0f); break;
    case E_COMMAND_DECREASE_FAST: if (selected) selected->Decrease(10.0f); break;
    case E_COMMAND_INCREASE_SLOW: if (selected) selected->Increase(0.1f); break;
    case E_COMMAND_DECREASE_SLOW: if (selected) selected->Decrease(0.1f); break;
    default: break;
  }
  s_eLastCommand = command;
  s_fTimeSinceLastCommand = 0.0f;
  return true;
}

char* GetSearchString() { return s_szSearchString; }

void UpdateSearch() {
  s_szSearchString[sizeof(s_szSearchString) - 1] = 0;
  if (s_pRootValue == nullptr) return;
  for (Value* child = s_pRootValue->m_pFirstChild; child != nullptr; child = child->m_pNext)
    child->UpdateSearch(s_szSearchString, false);
}

Value* GetRootValue() { return s_pRootValue; }
Value* GetSelectedValue() { return s_pSelectedValue; }
int GetSelectedLevel() { return s_iSelectedLevel; }
Array<Value*>& GetValueList() { return s_oValueList; }
int GetNbValue() { return s_iNbValue; }

// ---- holders -------------------------------------------------------------------------------

namespace {
// The entry most recently added under the current parent.
Value* LastChild() {
  if (s_pCurrentParentValue == nullptr) return nullptr;
  Value* last = s_pCurrentParentValue->m_pFirstChild;
  while (last != nullptr && last->m_pNext != nullptr) last = last->m_pNext;
  return last;
}
// Removes the holder's entry while it still designates the holder's value.
void ReleaseHolder(Value* entry, const void* data) {
  if (!s_bInitialized || entry == nullptr || entry->m_pData != data) return;
  ReleaseFromList(entry);
  entry->Remove();
}
}  // namespace

MenuDebugBool::MenuDebugBool(const char* name, bool value) : m_bValue(value) {
  if (AddBool(name, &m_bValue)) m_pEntry = LastChild();
}
MenuDebugBool::~MenuDebugBool() { ReleaseHolder(m_pEntry, &m_bValue); }

MenuDebugInt::MenuDebugInt(const char* name, int value, int minimum, int maximum) : m_iValue(value) {
  if (AddInt(name, &m_iValue, minimum, maximum, 1)) m_pEntry = LastChild();
}
MenuDebugInt::~MenuDebugInt() { ReleaseHolder(m_pEntry, &m_iValue); }

MenuDebugFloat::MenuDebugFloat(const char* name, float value, float minimum, float maximum, float step)
    : m_fValue(value) {
  if (AddFloat(name, &m_fValue, minimum, maximum, step)) m_pEntry = LastChild();
}
MenuDebugFloat::~MenuDebugFloat() { ReleaseHolder(m_pEntry, &m_fValue); }

}  // namespace Arvenne::Core::MenuDebug
