#include "engine/input/input_script.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/core/string_functions.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/filesystem/virtual_file.h"
#include "engine/input/input_driver.h"

namespace Arvenne::Input {

namespace {

constexpr const char* c_szParse = "Arvenne::Input::InputScript::Parse";

// Walks the blank-separated words of one line.
class Words {
 public:
  Words(const char* begin, const char* end) : m_pAt(begin), m_pEnd(end) {}
  // The next word, false at the end of the line.
  bool Next(String& word) {
    SkipBlanks();
    if (m_pAt == m_pEnd) return false;
    const char* start = m_pAt;
    while (m_pAt != m_pEnd && *m_pAt != ' ' && *m_pAt != '\t') ++m_pAt;
    word.assign(start, static_cast<uint64_t>(m_pAt - start));
    return true;
  }
  // What is left of the line, blanks trimmed at both ends.
  String Rest() {
    SkipBlanks();
    const char* end = m_pEnd;
    while (end != m_pAt && (end[-1] == ' ' || end[-1] == '\t')) --end;
    return String(m_pAt, static_cast<uint64_t>(end - m_pAt));
  }

 private:
  void SkipBlanks() {
    while (m_pAt != m_pEnd && (*m_pAt == ' ' || *m_pAt == '\t')) ++m_pAt;
  }
  const char* m_pAt;
  const char* m_pEnd;
};

bool ParseUnsigned(const String& word, uint32_t& value) {
  if (word.empty() || word[0] == '-' || word[0] == '+') return false;
  errno = 0;
  char* end = nullptr;
  const unsigned long long parsed = std::strtoull(word.c_str(), &end, 0);
  if (errno != 0 || end != word.c_str() + word.size() || parsed > 0xFFFFFFFFull) return false;
  value = static_cast<uint32_t>(parsed);
  return true;
}

bool ParseSigned(const String& word, int32_t& value) {
  errno = 0;
  char* end = nullptr;
  const long long parsed = std::strtoll(word.c_str(), &end, 10);
  if (word.empty() || errno != 0 || end != word.c_str() + word.size() || parsed < INT32_MIN || parsed > INT32_MAX)
    return false;
  value = static_cast<int32_t>(parsed);
  return true;
}

bool ParseFloat(const String& word, float& value) {
  errno = 0;
  char* end = nullptr;
  const float parsed = std::strtof(word.c_str(), &end);
  if (word.empty() || end != word.c_str() + word.size() || !std::isfinite(parsed)) return false;
  value = parsed;
  return true;
}

bool IsFamilyValue(uint32_t family) {
  const Core::StringEnumerator* first = EnumDeviceFamily::GetStart();
  const uint32_t count = EnumDeviceFamily::GetCount();
  const uint32_t index = Core::StringEnumeration::GetIndex(first, count, static_cast<int>(family));
  return index != Core::StringEnumeration::c_uiInvalidIndex && index + 1 < count;
}

// Control characters would break the line a name is written on.
String CleanName(const char* name) {
  String clean(name);
  for (char& c : clean)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  return clean;
}

}  // namespace

// ---- reading --------------------------------------------------------------------------------------------

int InputScript::Parse(const char* text, size_t length, const char* sourceName, const InputDriver* driver) {
  m_aEntries.clear();
  Array<InputScriptEntry> entries;
  const char* source = sourceName != nullptr ? sourceName : "";
  const char* at = text;
  const char* const end = text + (text != nullptr ? length : 0);
  int line = 0;
  uint32_t lastUpdate = 0;
  String word;
  while (at < end) {
    ++line;
    const char* lineEnd = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at)));
    if (lineEnd == nullptr) lineEnd = end;
    const char* next = lineEnd < end ? lineEnd + 1 : end;
    if (lineEnd != at && lineEnd[-1] == '\r') --lineEnd;
    Words words(at, lineEnd);
    at = next;

    auto fail = [&](const char* what) {
      QV_LOG_ERROR(Core::LOG_COMMON, c_szParse, "%s(%d): %s", source, line, what);
      return c_iResultFail;
    };
    if (!words.Next(word) || word[0] == '#') continue;
    InputScriptEntry entry;
    entry.m_iLine = line;
    if (!ParseUnsigned(word, entry.m_uiUpdate)) return fail("the update count is not a whole number");
    if (entry.m_uiUpdate < lastUpdate) return fail("the update count goes back");
    lastUpdate = entry.m_uiUpdate;
    String command;
    if (!words.Next(command)) return fail("no command after the update count");
    String slot;
    if (!words.Next(slot) || !ParseUnsigned(slot, entry.m_uiSlot)) return fail("the slot is not a whole number");
    if (entry.m_uiSlot >= c_uiMaxControllerCount ||
        (driver != nullptr && entry.m_uiSlot >= driver->GetControllerMaxCount()))
      return fail("the driver has no such slot");

    if (command == "plug") {
      entry.m_eKind = InputScriptEntry::E_PLUG;
      String family, product, instance, user;
      int32_t xinput = -1;
      if (!words.Next(family) || !ParseUnsigned(family, entry.m_uiFamily) || !IsFamilyValue(entry.m_uiFamily))
        return fail("the family is not a device family");
      if (!words.Next(product) || !ParseUnsigned(product, entry.m_uiProductId))
        return fail("the product id is not a 32-bit number");
      if (!words.Next(instance) || !ParseUnsigned(instance, entry.m_uiInstanceId))
        return fail("the instance id is not a 32-bit number");
      if (!words.Next(user) || !ParseSigned(user, xinput) || xinput < -1 || xinput > 3)
        return fail("the XInput user is not -1 to 3");
      entry.m_iXInputUser = static_cast<int8_t>(xinput);
      entry.m_sName = words.Rest();
      if (entry.m_sName.size() >= c_uiControllerNameSize) return fail("the name is longer than 127 characters");
    } else if (command == "unplug") {
      entry.m_eKind = InputScriptEntry::E_UNPLUG;
    } else if (command == "set") {
      entry.m_eKind = InputScriptEntry::E_SET;
      String input, value;
      if (!words.Next(input) || !ParseUnsigned(input, entry.m_uiInput)) return fail("the input is not a whole number");
      if (driver != nullptr && entry.m_uiInput >= driver->GetControllerInputCount(entry.m_uiSlot))
        return fail("the slot has no such input");
      if (!words.Next(value) || !ParseFloat(value, entry.m_fValue)) return fail("the value is not a finite number");
    } else {
      return fail("unknown command (plug, unplug or set)");
    }
    if (entry.m_eKind != InputScriptEntry::E_PLUG && !words.Rest().empty()) return fail("unexpected text at the end");
    entries.push_back(static_cast<InputScriptEntry&&>(entry));
  }
  m_aEntries = static_cast<Array<InputScriptEntry>&&>(entries);
  return c_iResultOk;
}

int InputScript::Load(const Core::VirtualPath& path, const InputDriver* driver) {
  Core::FileSystemController* files = Core::FileSystemController::GetInstance();
  Core::StrongPtr<Core::VirtualFile> file;
  m_aEntries.clear();
  if (files == nullptr || files->OpenFile(path, file, Core::OpenFileDesc()) != c_iResultOk || file.IsNull()) {
    QV_LOG_ERROR(Core::LOG_COMMON, "Arvenne::Input::InputScript::Load", "%s: the input script cannot be read",
                 path.c_str());
    return c_iResultFail;
  }
  const uint32_t size = file->GetSize();
  String text;
  text.resize(size);
  uint32_t read = 0;
  const int result = size > 0 ? file->Read(text.data(), size, &read) : c_iResultOk;
  file->Close();
  if (result != c_iResultOk || read != size) {
    QV_LOG_ERROR(Core::LOG_COMMON, "Arvenne::Input::InputScript::Load", "%s: the input script cannot be read",
                 path.c_str());
    return c_iResultFail;
  }
  return Parse(text.c_str(), size, path.c_str(), driver);
}

// ---- recording ------------------------------------------------------------------------------------------------

void InputRecorder::Start(const InputDriver& driver) {
  m_sText = "# Arvenne input script: <update> plug|unplug|set <slot> ...\n";
  m_uiBaseFrame = driver.GetLastUpdateFrame();
  m_bRecording = true;
  m_aSlots.clear();
  m_aSlots.resize(static_cast<int>(driver.GetControllerMaxCount()));
}

void InputRecorder::Record(const InputDriver& driver) {
  if (!m_bRecording) return;
  const uint64_t update = driver.GetLastUpdateFrame() - m_uiBaseFrame - 1;
  char line[256];
  for (uint32_t slot = 0; slot < driver.GetControllerMaxCount() && static_cast<int>(slot) < m_aSlots.size(); ++slot) {
    const Controller& controller = *driver.GetController(slot);
    SlotRecord& record = m_aSlots[static_cast<int>(slot)];
    const bool connected = controller.IsConnected();
    const bool identityChanged = record.uiFamily != controller.m_uiFamily ||
                                 record.uiProductId != controller.m_uiProductId ||
                                 record.uiInstanceId != controller.m_uiInstanceId ||
                                 record.iXInputUser != controller.m_iXInputUser;
    if (connected && (!record.bConnected || identityChanged)) {
      std::snprintf(line, sizeof(line), "%llu plug %u %u 0x%08X 0x%08X %d %s\n", static_cast<unsigned long long>(update),
                    slot, controller.m_uiFamily, controller.m_uiProductId, controller.m_uiInstanceId,
                    static_cast<int>(controller.m_iXInputUser), CleanName(controller.m_acName).c_str());
      m_sText.append(line);
      record.uiFamily = controller.m_uiFamily;
      record.uiProductId = controller.m_uiProductId;
      record.uiInstanceId = controller.m_uiInstanceId;
      record.iXInputUser = controller.m_iXInputUser;
    } else if (!connected && record.bConnected) {
      std::snprintf(line, sizeof(line), "%llu unplug %u\n", static_cast<unsigned long long>(update), slot);
      m_sText.append(line);
    }
    record.bConnected = connected;

    record.aValueBits.resize(controller.m_uiInputCount, 0u);
    const float* state = controller.m_apStates[driver.GetCurrentBufferIndex()];
    for (uint32_t input = 0; input < controller.m_uiInputCount; ++input) {
      uint32_t bits;
      std::memcpy(&bits, &state[input], sizeof(bits));
      if (bits == record.aValueBits[static_cast<int>(input)]) continue;
      record.aValueBits[static_cast<int>(input)] = bits;
      std::snprintf(line, sizeof(line), "%llu set %u %u %.9g\n", static_cast<unsigned long long>(update), slot, input,
                    static_cast<double>(state[input]));
      m_sText.append(line);
    }
  }
}

int InputRecorder::Save(const Core::VirtualPath& path) const {
  Core::FileSystemController* files = Core::FileSystemController::GetInstance();
  Core::StrongPtr<Core::VirtualFile> file;
  int result = files != nullptr ? files->NewFile(path, file, false) : c_iResultFail;
  if (result == c_iResultOk && !file.IsNull()) {
    uint32_t written = 0;
    result = file->Write(m_sText.c_str(), static_cast<uint32_t>(m_sText.size()), &written);
    const int closed = file->Close();
    if (result == c_iResultOk) result = closed;
  } else if (result == c_iResultOk) {
    result = c_iResultFail;
  }
  if (result != c_iResultOk)
    QV_LOG_ERROR(Core::LOG_COMMON, "Arvenne::Input::InputRecorder::Save", "%s: the input script cannot be written",
                 path.c_str());
  return result;
}

}  // namespace Arvenne::Input
