// The bindings file: actions, presets and the remapping groups, read from the
// globals a settings host made of it.
//
// The load is all or nothing: every table is read into a staging copy first,
// and the manager takes it only when the whole file is sound, so a broken
// file leaves the manager as it was. Each fault is reported with the file,
// the table, the entry and the key it was found at. A broken or missing
// "UserInputPresets" alone does not stop the load: the user presets held are
// kept, followed by those of a broken list read before its fault. Numbers
// that do not fit their field and names holding NUL bytes are faults too.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/narrow_number.h"
#include "engine/core/result.h"
#include "engine/core/string_functions.h"
#include "engine/input/input_manager.h"
#include "engine/lua/lua_object.h"
#include "engine/lua/lua_script.h"

namespace Arvenne::Input {

namespace {

constexpr const char* c_szLoadConfig = "Arvenne::Input::InputManager::LoadConfig";
constexpr int c_iLastActionType = E_ACTIONTYPE_POINTER;
constexpr double c_dLastControl = 255.0;

using LuaPlus::LuaObject;
using LuaPlus::LuaTableIterator;

// Names the place of a value in the file for messages, and reads typed keys
// of one table: a present key of another type is a fault.
class ConfigReader {
 public:
  explicit ConfigReader(const char* source) : m_pSource(source != nullptr ? source : "InputBindings") {}

  // "<file>: <where>: <what>", logged once per load.
  bool Fail(const String& where, const char* what) {
    if (!m_bFailed)
      QV_LOG_ERROR(Core::LOG_COMMON, c_szLoadConfig, "%s: %s: %s", m_pSource, where.c_str(), what);
    m_bFailed = true;
    return false;
  }
  bool FailKey(const String& where, const char* key, const char* what) {
    return Fail(Sprintf("%s, key \"%s\"", where.c_str(), key), what);
  }

  // Each read: true when the key is absent (out unchanged) or present with
  // the right type (stored); false, reported, for another type or value.
  bool ReadString(const LuaObject& table, const String& where, const char* key, String& out, bool required) {
    const LuaObject value = table.RawGetByName(key);
    if (value.IsNil()) return !required || FailKey(where, key, "missing");
    if (!value.IsString()) return FailKey(where, key, "a string is expected");
    if (value.HasNulByte()) return FailKey(where, key, c_szNulInName);
    out = value.GetString();
    return true;
  }
  bool ReadBoolean(const LuaObject& table, const String& where, const char* key, bool& out) {
    const LuaObject value = table.RawGetByName(key);
    if (value.IsNil()) return true;
    if (!value.IsBoolean()) return FailKey(where, key, "a boolean is expected");
    out = value.GetBoolean();
    return true;
  }
  bool ReadFloat(const LuaObject& table, const String& where, const char* key, float& out) {
    const LuaObject value = table.RawGetByName(key);
    if (value.IsNil()) return true;
    if (!value.IsNumber()) return FailKey(where, key, "a number is expected");
    if (!Core::NarrowNumber(value.GetNumber(), out))
      return FailKey(where, key, Sprintf("%.17g does not fit a float", value.GetNumber()).c_str());
    return true;
  }
  // A whole number within [low, high].
  bool ReadInteger(const LuaObject& table, const String& where, const char* key, double low, double high,
                   double& out) {
    const LuaObject value = table.RawGetByName(key);
    if (value.IsNil()) return true;
    if (!value.IsNumber()) return FailKey(where, key, "a number is expected");
    const double number = value.GetNumber();
    if (!(number >= low && number <= high) || number != std::floor(number))
      return FailKey(where, key, Sprintf("a whole number from %.0f to %.0f is expected", low, high).c_str());
    out = number;
    return true;
  }
  // Product and instance ids: -1 for any, else 32 bits (written signed or
  // not).
  bool ReadGUID(const LuaObject& table, const String& where, const char* key, uint32_t& out) {
    double number = 0.0;
    bool present = !table.RawGetByName(key).IsNil();
    if (!ReadInteger(table, where, key, -2147483648.0, 4294967295.0, number)) return false;
    if (present) out = static_cast<uint32_t>(static_cast<int64_t>(number));
    return true;
  }
  bool ReadInt32(const LuaObject& table, const String& where, const char* key, int32_t& out) {
    double number = out;
    if (!ReadInteger(table, where, key, -2147483648.0, 2147483647.0, number)) return false;
    out = static_cast<int32_t>(number);
    return true;
  }
  // A sub-table: absent (null out), a table, or a fault.
  bool ReadTable(const LuaObject& table, const String& where, const char* key, LuaObject& out, bool required) {
    out = table.RawGetByName(key);
    if (out.IsNil()) return !required || FailKey(where, key, "missing");
    if (!out.IsTable()) return FailKey(where, key, "a table is expected");
    return true;
  }

  static constexpr const char* c_szNulInName = "a name without NUL bytes is expected";

  // An entry's key as it reads in the file.
  static String DescribeKey(const LuaObject& key) {
    if (key.IsString()) return Sprintf("\"%s\"", key.GetString());
    if (key.IsNumber()) return Sprintf("%.14g", key.GetNumber());
    return Sprintf("<%s>", key.TypeName());
  }

  const char* GetSource() const { return m_pSource; }

 private:
  const char* m_pSource;
  bool m_bFailed = false;
};

// Actions in first-definition order; a later definition of a name takes
// the earlier one's place with its own parent and type.
bool ReadActions(ConfigReader& reader, Core::LuaScript& host, const char* global, Array<Action>& actions) {
  const LuaObject table = host.GetGlobal(global);
  if (!table.IsTable()) return reader.Fail(Sprintf("table %s", global), "not a table");
  for (LuaTableIterator it(table); it; it.Next()) {
    const String where = Sprintf("table %s, entry %s", global, ConfigReader::DescribeKey(it.GetKey()).c_str());
    if (!it.GetKey().IsString()) return reader.Fail(where, "an action name is expected as the key");
    if (it.GetKey().HasNulByte()) return reader.Fail(where, ConfigReader::c_szNulInName);
    const LuaObject& entry = it.GetValue();
    if (!entry.IsTable()) return reader.Fail(where, "a table is expected");
    Action action;
    action.Name = StringId(it.GetKey().GetString());
    String parent;
    if (!reader.ReadString(entry, where, "Parent", parent, false)) return false;
    if (!parent.empty()) action.Parent = StringId(parent);
    double type = 0.0;
    if (!reader.ReadInteger(entry, where, "Type", 0.0, c_iLastActionType, type)) return false;
    action.Type = static_cast<int>(type);
    bool replaced = false;
    for (Action& earlier : actions)
      if (earlier.Name == action.Name) {
        earlier.Parent = action.Parent;
        earlier.Type = action.Type;
        replaced = true;
        break;
      }
    if (!replaced) actions.push_back(action);
  }
  return true;
}

bool ReadFiltering(ConfigReader& reader, const LuaObject& table, const String& where, ActionFiltering& filtering) {
  bool invert = false;
  bool rescale = false;
  if (!reader.ReadBoolean(table, where, "Invert", invert) || !reader.ReadBoolean(table, where, "Rescale", rescale) ||
      !reader.ReadFloat(table, where, "DeadzoneMin", filtering.DeadzoneMin) ||
      !reader.ReadFloat(table, where, "DeadzoneMax", filtering.DeadzoneMax) ||
      !reader.ReadFloat(table, where, "Sensitivity", filtering.Sensitivity))
    return false;
  filtering.Invert = invert ? 1 : 0;
  filtering.Rescale = rescale ? 1 : 0;
  return true;
}

bool ReadBind(ConfigReader& reader, const LuaObject& entry, const String& where, PresetBind& bind) {
  if (!entry.IsTable()) return reader.Fail(where, "a table is expected");
  // A bind that names no control binds none.
  bind.ControllerInputId = -1;
  String name;
  if (!reader.ReadString(entry, where, "Name", name, true)) return false;
  bind.Name = StringId(name);
  double control = -1.0;
  if (!reader.ReadGUID(entry, where, "ProductGUID", bind.ProductGUID) ||
      !reader.ReadGUID(entry, where, "InstanceGUID", bind.InstanceGUID) ||
      !reader.ReadInteger(entry, where, "ControllerInputId", -1.0, c_dLastControl, control))
    return false;
  bind.ControllerInputId = static_cast<int32_t>(control);
  LuaObject filtering;
  if (!reader.ReadTable(entry, where, "Filtering", filtering, false)) return false;
  return filtering.IsNil() || ReadFiltering(reader, filtering, where + ", Filtering", bind.Filtering);
}

// The last preset of that name, user presets after file presets.
const Preset* FindLoaded(const Array<Preset>& presets, const Array<Preset>& userPresets, const String& name) {
  const Preset* found = nullptr;
  for (const Preset& preset : presets)
    if (preset.Name == name) found = &preset;
  for (const Preset& preset : userPresets)
    if (preset.Name == name) found = &preset;
  return found;
}

// Presets in table order (an array in index order) into `out`. An
// "OverrideWith" names a preset read before: of `filePresets` (null while
// the file presets themselves are read) or of `out`, the latter winning.
bool ReadPresets(ConfigReader& reader, Core::LuaScript& host, const char* global, const Array<Preset>* filePresets,
                 Array<Preset>& out) {
  const LuaObject table = host.GetGlobal(global);
  if (!table.IsTable()) return reader.Fail(Sprintf("table %s", global), "not a table");
  for (LuaTableIterator it(table); it; it.Next()) {
    String where = Sprintf("table %s, entry %s", global, ConfigReader::DescribeKey(it.GetKey()).c_str());
    const LuaObject& entry = it.GetValue();
    if (!entry.IsTable()) return reader.Fail(where, "a table is expected");
    Preset preset;
    if (!reader.ReadString(entry, where, "Name", preset.Name, true)) return false;
    where += Sprintf(" (\"%s\")", preset.Name.c_str());

    const LuaObject stringId = entry.RawGetByName("StringID");
    if (!stringId.IsNil()) {
      if (!stringId.IsNumber()) return reader.FailKey(where, "StringID", "a number is expected");
      preset.StringID = StringId(Sprintf("%.14g", stringId.GetNumber()));
    }
    if (!reader.ReadInt32(entry, where, "CustomID", preset.CustomID) ||
        !reader.ReadBoolean(entry, where, "IsCustom", preset.IsCustom) ||
        !reader.ReadGUID(entry, where, "ProductGUID", preset.ProductGUID) ||
        !reader.ReadGUID(entry, where, "InstanceGUID", preset.InstanceGUID))
      return false;

    String overrideWith;
    if (!reader.ReadString(entry, where, "OverrideWith", overrideWith, false)) return false;
    if (!entry.RawGetByName("OverrideWith").IsNil()) {
      const Preset* base = filePresets != nullptr ? FindLoaded(*filePresets, out, overrideWith)
                                                  : FindLoaded(out, Array<Preset>(), overrideWith);
      if (base == nullptr)
        return reader.FailKey(where, "OverrideWith", Sprintf("no preset \"%s\" is loaded before it",
                                                             overrideWith.c_str()).c_str());
      preset.Binds = base->Binds;
    }

    LuaObject params;
    if (!reader.ReadTable(entry, where, "Params", params, false)) return false;
    if (params.IsTable()) {
      for (LuaTableIterator param(params); param; param.Next()) {
        const String at = where + Sprintf(", Params entry %s", ConfigReader::DescribeKey(param.GetKey()).c_str());
        if (!param.GetKey().IsString()) return reader.Fail(at, "a parameter name is expected as the key");
        if (param.GetKey().HasNulByte()) return reader.Fail(at, ConfigReader::c_szNulInName);
        const LuaObject& value = param.GetValue();
        if (!value.IsNumber() || value.GetNumber() != std::floor(value.GetNumber()) ||
            !(std::fabs(value.GetNumber()) <= 2147483647.0))
          return reader.Fail(at, "a whole number is expected");
        preset.Params.push_back(LayerParam{String(param.GetKey().GetString()), static_cast<int32_t>(value.GetNumber())});
      }
    }

    LuaObject binds;
    if (!reader.ReadTable(entry, where, "Binds", binds, true)) return false;
    for (LuaTableIterator bind(binds); bind; bind.Next()) {
      PresetBind read;
      if (!ReadBind(reader, bind.GetValue(), where + Sprintf(", Binds entry %s",
                                                            ConfigReader::DescribeKey(bind.GetKey()).c_str()),
                    read))
        return false;
      preset.Binds.push_back(read);
    }
    out.push_back(preset);
  }
  return true;
}

// Groups sorted by Id, those without one last, equal Ids by name.
bool ReadKeyBindings(ConfigReader& reader, Core::LuaScript& host, const char* global,
                     Array<KeyBindingGroup>& groups) {
  const LuaObject table = host.GetGlobal(global);
  if (!table.IsTable()) return reader.Fail(Sprintf("table %s", global), "not a table");
  for (LuaTableIterator it(table); it; it.Next()) {
    const String where = Sprintf("table %s, entry %s", global, ConfigReader::DescribeKey(it.GetKey()).c_str());
    if (!it.GetKey().IsString()) return reader.Fail(where, "a group name is expected as the key");
    if (it.GetKey().HasNulByte()) return reader.Fail(where, ConfigReader::c_szNulInName);
    const LuaObject& entry = it.GetValue();
    if (!entry.IsTable()) return reader.Fail(where, "a table is expected");
    KeyBindingGroup group;
    group.Name = it.GetKey().GetString();
    const LuaObject id = entry.RawGetByName("Id");
    if (id.IsNumber() && !Core::NarrowNumber(id.GetNumber(), group.Id))
      QV_LOG_WARNING(Core::LOG_COMMON, c_szLoadConfig, "%s: %s, key \"Id\": %.17g does not fit a 32-bit integer: the group goes last",
                     reader.GetSource(), where.c_str(), id.GetNumber());
    LuaObject actions;
    if (!reader.ReadTable(entry, where, "Actions", actions, false)) return false;
    if (actions.IsTable())
      for (LuaTableIterator action(actions); action; action.Next()) {
        if (!action.GetValue().IsString()) continue;
        if (action.GetValue().HasNulByte())
          return reader.Fail(where + Sprintf(", Actions entry %s", ConfigReader::DescribeKey(action.GetKey()).c_str()),
                             ConfigReader::c_szNulInName);
        group.Actions.push_back(StringId(action.GetValue().GetString()));
      }
    groups.push_back(group);
  }
  std::sort(groups.begin(), groups.end(), [](const KeyBindingGroup& a, const KeyBindingGroup& b) {
    if (a.Id != b.Id) return a.Id < b.Id;
    return a.Name < b.Name;
  });
  return true;
}

}  // namespace

int InputManager::LoadConfig(Core::LuaScript& host, const char* source) {
  ConfigReader reader(source);
  if (host.GetLuaPlusState() == nullptr) {
    reader.Fail("globals", "the script host has no state");
    return c_iResultFail;
  }

  Array<Action> actions;
  Array<Preset> presets;
  Array<Preset> userPresets;
  Array<KeyBindingGroup> groups;
  if (!ReadActions(reader, host, "InputActions", actions) ||
      !ReadActions(reader, host, "InputCommonActions", actions) ||
      !ReadPresets(reader, host, "InputPresets", nullptr, presets))
    return c_iResultFail;

  // The user presets are optional: without them the ones held stay. A list
  // broken part-way is appended to the ones held up to its first fault, as
  // the presets appended before a failure stay in the list.
  ConfigReader userReader(reader.GetSource());
  const bool userPresetsRead = host.GetGlobal("UserInputPresets").IsTable() &&
                               ReadPresets(userReader, host, "UserInputPresets", &presets, userPresets);
  if (!userPresetsRead) QV_LOG_INFO(Core::LOG_COMMON, c_szLoadConfig, "UserInputPresets not found");

  if (!ReadKeyBindings(reader, host, "InputKeyBindings", groups)) return c_iResultFail;

  for (const Action& action : actions) AddAction(action);
  m_aPresets = std::move(presets);
  if (userPresetsRead)
    m_aUserPresets = std::move(userPresets);
  else
    for (Preset& preset : userPresets) m_aUserPresets.push_back(std::move(preset));
  m_aKeyBindingGroups = std::move(groups);
  return c_iResultOk;
}

}  // namespace Arvenne::Input
