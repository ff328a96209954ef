#include "engine/cvar/cvar_manager.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/string_functions.h"
#include "engine/cvar/cvar.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/filesystem/physical_file_system.h"
#include "engine/filesystem/virtual_file.h"
#include "engine/lua/lua_object.h"
#include "engine/lua/lua_script.h"

namespace Arvenne::Core {

namespace {

// The global list. Folders still listed when the process ends are the tree's
// own (variables have all left by then): they are freed with it.
struct GlobalList {
  Array<ICVar*> aNodes;
  ~GlobalList() {
    while (!aNodes.empty()) {
      ICVar* node = aNodes.back();
      if (node->GetType() == E_CVAR_TYPE_FOLDER)
        delete node;  // its children move here, and are handled in turn
      else
        aNodes.pop_back();
    }
  }
};

bool IsIdentifier(const char* text, uint64_t length) {
  static constexpr const char* c_aKeywords[] = {
      "and", "break", "do", "else", "elseif", "end", "false", "for", "function", "if", "in",
      "local", "nil", "not", "or", "repeat", "return", "then", "true", "until", "while"};
  if (length == 0 || !(std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_')) return false;
  for (uint64_t i = 0; i < length; ++i)
    if (!(std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_')) return false;
  for (const char* keyword : c_aKeywords)
    if (std::strlen(keyword) == length && std::memcmp(keyword, text, length) == 0) return false;
  return true;
}

// Reads a whole file into text; 0 or 0x10000.
int ReadWholeFile(StrongPtr<VirtualFile>& file, String& text) {
  const uint32_t size = file->GetSize();
  text.resize(size);
  uint32_t read = 0;
  const int result = size == 0 ? 0 : file->Read(text.data(), size, &read);
  file->Close();
  if (result != 0 || read != size) return 0x10000;
  return 0;
}

}  // namespace

Array<ICVar*>& CVarManager::GetGlobals() {
  static GlobalList s_xGlobals;
  return s_xGlobals.aNodes;
}

Array<CVarRefBase*>& CVarManager::GetDeferredCVarRefInit() {
  static Array<CVarRefBase*> s_aDeferred;
  return s_aDeferred;
}

int CVarManager::InitManager(const String& settings, const String& userSettings) {
  DestroyManager();
  int result = 0;
  s_pSettingsLua = QV_NEW(Memory::OT_CoreLib) LuaScript(LuaScript::E_ENV_SETTINGS);
  if (s_pSettingsLua->Create() != 0 ||
      s_pSettingsLua->DoSettingsString(settings, "engine settings", LuaScript::E_SETTINGS_GAME_DATA) != 0)
    result = 0x10000;
  if (!userSettings.empty()) {
    s_pUserSettingsLua = QV_NEW(Memory::OT_CoreLib) LuaScript(LuaScript::E_ENV_SETTINGS);
    if (s_pUserSettingsLua->Create() != 0 ||
        s_pUserSettingsLua->DoSettingsString(userSettings, "user settings", LuaScript::E_SETTINGS_USER) != 0)
      result = 0x10000;
  }
  s_bInitialized = true;

  Array<CVarRefBase*>& deferred = GetDeferredCVarRefInit();
  for (CVarRefBase* handle : deferred) handle->Resolve();
  deferred.clear();

  s_bLoadingConfig = true;
  const Array<ICVar*> roots(GetGlobals());
  for (ICVar* root : roots) {
    root->LoadFromState(*s_pSettingsLua, false);
    if (s_pUserSettingsLua != nullptr) root->LoadFromState(*s_pUserSettingsLua, true);
  }
  s_bLoadingConfig = false;
  if (result != 0)
    QV_LOG_ERROR(LOG_SCRIPT, "CVarManager::InitManager",
                 "The settings were not all applied: see the errors above");
  return result;
}

void CVarManager::DestroyManager() {
  delete s_pSettingsLua;
  delete s_pUserSettingsLua;
  s_pSettingsLua = nullptr;
  s_pUserSettingsLua = nullptr;
  s_bInitialized = false;
}

ICVar* CVarManager::FindCVar(const String& path) {
  if (path.empty()) return nullptr;
  return FindCVarInArray(nullptr, GetGlobals(), path, false);
}

ICVar* CVarManager::FindCVarFolder(const String& path, bool create) {
  if (path.empty()) return nullptr;
  ICVar* node = FindCVarInArray(nullptr, GetGlobals(), path, create);
  return node != nullptr && node->GetType() == E_CVAR_TYPE_FOLDER ? node : nullptr;
}

ICVar* CVarManager::FindCVarInArray(ICVar* parent, Array<ICVar*>& list, const String& path, bool create) {
  Array<ICVar*>* current = &list;
  uint64_t start = 0;
  for (int depth = 0;; ++depth) {
    const uint64_t dot = path.find('.', start);
    const String head = path.substr(start, dot == String::npos ? String::npos : dot - start);
    const bool last = dot == String::npos;
    if (head.empty() || head.size() >= uint64_t(ICVar::s_iNameMaxLength)) return nullptr;
    ICVar* found = nullptr;
    for (ICVar* node : *current) {
      if (std::strcmp(node->GetName(), head.c_str()) == 0) {
        found = node;
        break;
      }
    }
    if (found == nullptr) {
      if (!create) return nullptr;
      if (depth >= s_iFolderDepth) {
        QV_LOG_ERROR(LOG_COMMON, "CVarManager::FindCVarInArray", "CVar path '%s' is deeper than %d folders",
                     path.c_str(), s_iFolderDepth);
        return nullptr;
      }
      found = QV_NEW(Memory::OT_CoreLib) CVarFolder(head.c_str(), parent);
    }
    if (last) return found;
    if (found->GetType() != E_CVAR_TYPE_FOLDER) return nullptr;
    parent = found;
    current = found->GetChildrens();
    start = dot + 1;
  }
}

void CVarManager::LoadAll(LuaScript& state, bool user) {
  const bool previous = s_bLoadingConfig;
  s_bLoadingConfig = true;
  const Array<ICVar*> roots(GetGlobals());
  for (ICVar* root : roots) root->LoadFromState(state, user);
  s_bLoadingConfig = previous;
}

int CVarManager::LoadFromString(const String& text, bool user) {
  LuaScript state(LuaScript::E_ENV_SETTINGS);
  if (state.Create() != 0) return 0x10000;
  const int result = state.DoSettingsString(text, user ? "user settings text" : "settings text",
                                            user ? LuaScript::E_SETTINGS_USER : LuaScript::E_SETTINGS_GAME_DATA);
  if (result != 0) return 0x10000;
  LoadAll(state, user);
  return 0;
}

int CVarManager::LoadFromFile(const VirtualPath& path, bool user) {
  FileSystemController* controller = FileSystemController::GetInstance();
  if (controller == nullptr) return 0x10000;
  StrongPtr<VirtualFile> file;
  if (controller->OpenFile(path, file, OpenFileDesc()) != 0 || !file) return 0x10000;
  String text;
  if (ReadWholeFile(file, text) != 0) return 0x10000;
  return LoadFromString(text, user);
}

int CVarManager::LoadFromFile(const PhysicalPath& path, bool user) {
  StrongPtr<VirtualFile> file;
  if (PhysicalFileSystem::OpenFile(path, file) != 0 || !file) return 0x10000;
  String text;
  if (ReadWholeFile(file, text) != 0) return 0x10000;
  return LoadFromString(text, user);
}

int CVarManager::SaveToString(String& out, bool user) {
  LuaScript state(LuaScript::E_ENV_SETTINGS);
  if (state.Create() != 0) return 0x10000;
  if (state.CreateTable("CVars", true)) {
    for (ICVar* root : GetGlobals()) root->WriteToState(state, user);
    state.CloseTable();
  }
  return DumpToInlineString(out, state.GetGlobal("CVars"), String()) ? 0 : 0x10000;
}

int CVarManager::SaveToFile(const PhysicalPath& path, bool user) {
  String text;
  const int result = SaveToString(text, user);
  if (result != 0) return result;
  // The physical file writes beside the target and renames over it on close.
  return PhysicalFileSystem::WriteAllText(path, text);
}

String CVarManager::FormatNumber(double value) {
  if (std::isinf(value)) return value > 0 ? "1e999" : "-1e999";
  char text[64];
  std::snprintf(text, sizeof(text), "%g", value);
  if (std::isnan(value) || std::strtod(text, nullptr) == value) return text;
  std::snprintf(text, sizeof(text), "%.17g", value);
  return text;
}

String CVarManager::QuoteString(const char* text, uint64_t length) {
  String out("\"");
  for (uint64_t i = 0; i < length; ++i) {
    const char c = text[i];
    if (c == '\r') continue;
    if (c == '\\' || c == '"' || c == '\t' || c == '\n') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

bool CVarManager::DumpValueToString(String& out, const LuaPlus::LuaObject& object) {
  if (object.IsString()) {
    out += QuoteString(object.GetString(), object.StrLen());
  } else if (object.IsBoolean()) {
    out += object.GetBoolean() ? "true" : "false";
  } else if (object.IsNumber()) {
    out += FormatNumber(object.GetNumber());
  } else {
    QV_LOG_ERROR(LOG_COMMON, "CVarManager::DumpValueToString", "Not supported LUA type for dumping");
    return false;
  }
  return true;
}

bool CVarManager::DumpToInlineString(String& out, const LuaPlus::LuaObject& object, const String& prefix) {
  if (!object.IsTable()) {
    out += prefix;
    out += " = ";
    if (!DumpValueToString(out, object)) return false;
    out += ";\n";
    return true;
  }
  // Keys in a fixed order, so that a saved file only changes where values do.
  struct Entry {
    String sName;
    LuaPlus::LuaObject xValue;
  };
  Array<Entry> entries;
  for (LuaPlus::LuaTableIterator it(object); it; it.Next()) {
    LuaPlus::LuaObject key = it.GetKey();
    if (key.IsString())
      entries.push_back({String(key.GetString(), key.StrLen()), it.GetValue()});
    else if (key.IsNumber())
      entries.push_back({FormatNumber(key.GetNumber()), it.GetValue()});
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.sName < b.sName; });
  for (const Entry& entry : entries) {
    String path = prefix;
    if (IsIdentifier(entry.sName.data(), entry.sName.size())) {
      if (!path.empty()) path += '.';
      path += entry.sName;
    } else {
      // Names that are not Lua identifiers are written as bracketed keys so
      // that the line reads back.
      path += '[';
      path += QuoteString(entry.sName.data(), entry.sName.size());
      path += ']';
    }
    if (!DumpToInlineString(out, entry.xValue, path)) return false;
  }
  return true;
}

bool CVarManager::DumpToString(String& out, const LuaPlus::LuaObject& object, int depth) {
  if (!object.IsTable()) return DumpValueToString(out, object);
  if (depth >= 1) {
    out += '\n';
    out.append(uint64_t(depth - 1), '\t');
    out += "{\n";
  }
  struct Entry {
    LuaPlus::LuaObject xKey;
    LuaPlus::LuaObject xValue;
  };
  Array<Entry> entries;
  for (LuaPlus::LuaTableIterator it(object); it; it.Next()) entries.push_back({it.GetKey(), it.GetValue()});
  for (int i = 0; i < entries.size(); ++i) {
    out.append(uint64_t(depth), '\t');
    LuaPlus::LuaObject key = entries[i].xKey;
    if (key.IsString())
      out.append(key.GetString(), key.StrLen());
    else if (key.IsNumber())
      out += FormatNumber(key.GetNumber());
    out += " = ";
    if (!DumpToString(out, entries[i].xValue, depth + 1)) return false;
    if (i + 1 < entries.size() && depth >= 1) out += ',';
    out += '\n';
  }
  if (depth >= 1) {
    out.append(uint64_t(depth - 1), '\t');
    out += '}';
  }
  return true;
}

void CVarManager::ChangeSplit(bool enabled) {
  if (enabled == s_bSplitEnabled) return;
  s_bSplitEnabled = enabled;
  ChangeSplit(&GetGlobals());
}

void CVarManager::ChangeSplit(Array<ICVar*>* list) {
  if (list == nullptr) return;
  const Array<ICVar*> nodes(*list);
  for (ICVar* node : nodes) {
    if (node->GetType() == E_CVAR_TYPE_FOLDER) {
      ChangeSplit(node->GetChildrens());
    } else if (node->GetType() == E_CVAR_TYPE_VALUE && node->HasFlag(E_CVAR_FLAG_SETTING)) {
      node->UpdateValue(0, true);
      if (node->HasFlag(E_CVAR_FLAG_PER_CAMERA)) node->UpdateValue(1, true);
    }
  }
}

bool CVarManager::UpdateCVarSearch(const char* text, ICVar* node) {
  const char* pattern = text != nullptr ? text : "";
  const bool own = pattern[0] == 0 || FindCaseInsensitive(node->GetName(), pattern) >= 0;
  bool match = own;
  if (Array<ICVar*>* children = node->GetChildrens()) {
    // Everything below a matching folder matches.
    for (ICVar* child : *children)
      if (UpdateCVarSearch(own ? "" : pattern, child)) match = true;
  }
  node->m_bVisible = match;
  return match;
}

void CVarManager::UpdateCVarSearch(const char* text) {
  for (ICVar* root : GetGlobals()) UpdateCVarSearch(text, root);
}

void CVarManager::GetSuggestions(const String& input, Array<Suggestion>& out) {
  out.clear();
  if (input.contains('=') || input.contains(' ')) return;
  const uint64_t dot = input.rfind('.');
  Array<ICVar*>* list = &GetGlobals();
  String prefix = input;
  if (dot != String::npos) {
    prefix = input.substr(dot + 1);
    ICVar* node = FindCVarInArray(nullptr, GetGlobals(), input.substr(0, dot), false);
    if (node != nullptr) {
      if (node->GetType() != E_CVAR_TYPE_FOLDER) return;
      list = node->GetChildrens();
    }
  }
  const String lowerPrefix = ToLower(prefix);
  for (ICVar* node : *list) {
    const String name = ToLower(String(node->GetName()));
    if (!name.starts_with(lowerPrefix)) continue;
    if (node->GetType() == E_CVAR_TYPE_FOLDER) {
      out.push_back({String(node->GetName()) + ".", String()});
    } else if (name != lowerPrefix) {
      out.push_back({String(node->GetName()), node->GetStringValue()});
    }
  }
}

}  // namespace Arvenne::Core
