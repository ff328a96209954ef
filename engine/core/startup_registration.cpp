#include "engine/core/startup_registration.h"

#include <cstring>

#include "engine/core/log.h"
#include "engine/core/string_functions.h"

namespace Arvenne::Core {

Array<StartupRegistration::Record>& StartupRegistration::Records() {
  static Array<Record> s_aRecords;
  return s_aRecords;
}

StartupRegistration::StartupRegistration(const char* name, const char* file, void (*function)()) {
  if (function != nullptr) function();
  Records().push_back({name, file});
}

const StartupRegistration::Record* StartupRegistration::Find(const char* name) {
  if (name == nullptr) return nullptr;
  for (const Record& record : Records())
    if (std::strcmp(record.pName, name) == 0) return &record;
  return nullptr;
}

MaskNameTable::MaskNameTable(std::initializer_list<const char*> flagNames) {
  int flag = 0;
  for (const char* name : flagNames) {
    if (flag == c_iMaxFlags) {
      QV_LOG_ERROR(LOG_COMMON, "MaskNameTable", "A mask table holds at most %d flags", c_iMaxFlags);
      break;
    }
    const String base(name != nullptr ? name : "");
    const StringId plain(base);
    const StringId withFlag(base + "_FLAG");
    const StringId withImpl(base + "_IMPL");
    m_aEntries.emplace_back(flag, uint64_t(1) << flag, plain, plain);
    m_aEntries.emplace_back(int32_t(uint32_t(1) << flag), 0, withFlag, withFlag);
    m_aEntries.emplace_back(flag, 0, withImpl, withImpl);
    ++flag;
  }
  const StringId end(c_pStringEnumEndName, StringId::ST_Static);
  m_aEntries.emplace_back(flag, 0, end, end);
}

}  // namespace Arvenne::Core
