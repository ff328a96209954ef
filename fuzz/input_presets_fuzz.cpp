// Feeds arbitrary bytes to the two readers of input presets. As bind records
// (282 bytes a bind, the form in which the profile stores each user
// preset's binds): a damaged record must be refused, never read past its
// bytes or crash. As a bindings file: the presets it loads (file presets and
// user presets) go through their records. Either way a bind that reads
// writes back as a record that reads again as the same bind. Seeds: the sample bindings file, data/COMMON/SETTINGS.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/log.h"
#include "engine/filesystem/memory_file.h"
#include "engine/input/input_manager.h"
#include "engine/input/input_preset.h"
#include "engine/lua/lua_script.h"

using namespace Arvenne;
using namespace Arvenne::Input;

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

Core::StrongPtr<Core::MemoryFile> FileOf(const void* data, uint32_t size) {
  Core::StrongPtr<Core::MemoryFile> file(Core::MemoryFile::New());
  Core::MemoryFile::Desc desc;
  desc.pData = const_cast<void*>(data);
  desc.uiSize = size;
  desc.bInPlace = size != 0;
  if (file->Create(&desc) != 0) return Core::StrongPtr<Core::MemoryFile>();
  return file;
}

// The record of a bind, empty when it cannot be written.
std::vector<uint8_t> RecordOf(PresetBind& bind) {
  Core::StrongPtr<Core::MemoryFile> out = FileOf(nullptr, 0);
  if (!out || bind.Serialize(out.Get(), false, 1) != 0) return {};
  return std::vector<uint8_t>(out->GetMemBuffer(), out->GetMemBuffer() + out->GetSize());
}

// A bind through its record and back.
void RoundTrip(PresetBind& bind) {
  const std::vector<uint8_t> record = RecordOf(bind);
  // Only a name too long for the field is refused on writing.
  if (record.empty()) {
    Check(std::strlen(bind.Name.c_str()) >= PresetBind::c_uiNameSize);
    return;
  }
  Check(record.size() == PresetBind::c_uiSerializeSize);
  Core::StrongPtr<Core::MemoryFile> again = FileOf(record.data(), static_cast<uint32_t>(record.size()));
  PresetBind reread;
  Check(again && reread.Serialize(again.Get(), true, 1) == 0);
  Check(reread.Name == bind.Name && reread.ControllerInputId == bind.ControllerInputId &&
        reread.ProductGUID == bind.ProductGUID && reread.InstanceGUID == bind.InstanceGUID);
  Check(RecordOf(reread) == record);
}

void CheckPresets(const Array<Preset>& presets) {
  for (const Preset& preset : presets) {
    // (IsSameAs is no equality: a preset binding one action twice differs
    // from itself, as the menus compare presets.)
    Preset copy = preset;
    for (PresetBind& bind : copy.Binds) RoundTrip(bind);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  UserLogCallback = nullptr;  // refusals are expected by the thousand
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > Core::LuaScript::c_uiSettingsFileSizeLimit) return 0;

  // The bytes as bind records.
  Core::StrongPtr<Core::MemoryFile> in = FileOf(data, static_cast<uint32_t>(size));
  if (!in) return 0;
  Array<Preset> records;
  records.push_back(Preset());
  records[0].Name = "Fuzz";
  for (;;) {
    PresetBind bind;
    if (bind.Serialize(in.Get(), true, 1) != 0) break;
    // The name came from a field with an end: it fits a record again.
    Check(std::strlen(bind.Name.c_str()) < PresetBind::c_uiNameSize);
    records[0].Binds.push_back(bind);
  }
  CheckPresets(records);

  // The bytes as a bindings file.
  Core::LuaScript host(Core::LuaScript::E_ENV_SETTINGS);
  if (host.Create() != 0) return 0;
  if (host.DoSettingsString(String(reinterpret_cast<const char*>(data), size), "InputBindings",
                            Core::LuaScript::E_SETTINGS_GAME_DATA) != 0)
    return 0;
  InputManager manager;
  manager.LoadConfig(host, "FUZZ.LUA");
  CheckPresets(manager.GetPresets());
  CheckPresets(manager.GetUserPresets());
  return 0;
}
