#include "engine/system/system_info.h"

#include <dirent.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include "engine/core/array.h"
#include "engine/core/log.h"
#include "engine/memory/memory.h"

namespace Arvenne::SystemInfo {
namespace {

// Mount tables and processor descriptions are small; a larger text is cut.
constexpr size_t c_uiMaxProcText = 1u << 20;

// The whole of a small kernel text file (they report size 0, so read to the
// end); empty when it cannot be read.
String ReadProcFile(const char* path) {
  String text;
  FILE* file = std::fopen(path, "r");
  if (!file) return text;
  char buffer[4096];
  size_t got;
  while (text.size() < c_uiMaxProcText && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    text.append(buffer, got);
  }
  std::fclose(file);
  return text;
}

// Calls `visit` with each line of the text, without its line feed.
template <typename F>
void ForEachLine(const char* text, F&& visit) {
  std::string_view rest(text ? text : "");
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    visit(rest.substr(0, end));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// "key<blanks>: value" lines of /proc/cpuinfo; false for other lines.
bool SplitField(std::string_view line, std::string_view& key, std::string_view& value) {
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) return false;
  key = Trim(line.substr(0, colon));
  value = Trim(line.substr(colon + 1));
  return true;
}

// Mount tables write blanks and backslashes in octal ("\040").
String DecodeMountField(std::string_view field) {
  String out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const char a = field[i + 1], b = field[i + 2], c = field[i + 3];
      if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
        out += char((a - '0') * 64 + (b - '0') * 8 + (c - '0'));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

bool IsNetworkFileSystem(const String& type) {
  static const char* const c_apNetwork[] = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "9p"};
  for (const char* name : c_apNetwork) {
    if (type == name) return true;
  }
  return false;
}

// The kernel's removable flag of the block device behind a /dev path.
bool IsRemovableDevice(const String& source) {
  char device[PATH_MAX];
  if (!realpath(source.c_str(), device)) return false;
  const char* name = std::strrchr(device, '/');
  if (!name) return false;
  char block[PATH_MAX];
  String sysPath = String("/sys/class/block/") + (name + 1);
  if (!realpath(sysPath.c_str(), block)) return false;
  String flagPath = String(block) + "/partition";
  if (FILE* partition = std::fopen(flagPath.c_str(), "r")) {
    std::fclose(partition);
    flagPath = String(block) + "/../removable";
  } else {
    flagPath = String(block) + "/removable";
  }
  const String flag = ReadProcFile(flagPath.c_str());
  return !flag.empty() && flag[0] == '1';
}

// Leaf 0 vendor identification and the extended brand text.
void ReadCpuid(CpuInfo& cpu) {
#if defined(__x86_64__) || defined(__i386__)
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(0, &a, &b, &c, &d)) return;
  char vendor[13];
  std::memcpy(vendor, &b, 4);
  std::memcpy(vendor + 4, &d, 4);
  std::memcpy(vendor + 8, &c, 4);
  vendor[12] = 0;
  cpu.m_sVendor = vendor;
  if (__get_cpuid(1, &a, &b, &c, &d)) {
    cpu.m_bSSE = (d >> 25) & 1;
    cpu.m_bSSE2 = (d >> 26) & 1;
    cpu.m_bSSE3 = c & 1;
  }
  if (__get_cpuid_max(0x80000000u, nullptr) >= 0x80000004u) {
    unsigned brand[12];
    for (unsigned leaf = 0; leaf < 3; ++leaf) {
      __get_cpuid(0x80000002u + leaf, &brand[leaf * 4], &brand[leaf * 4 + 1], &brand[leaf * 4 + 2],
                  &brand[leaf * 4 + 3]);
    }
    char text[49];
    std::memcpy(text, brand, 48);
    text[48] = 0;
    cpu.m_sBrand = CpuInfo::TrimBrand(text);
  }
#else
  (void)cpu;
#endif
}

}  // namespace

// ---- Enumerations --------------------------------------------------------------

const Core::StringEnumerator* SystemLanguages::GetStart() {
  static const Core::StringEnumerator s_aTable[] = {
      {EN, "EN"},     {EN_US, "EN_US"}, {FR, "FR"}, {JA, "JA"},     {SP, "SP"},     {SP_MX, "SP_MX"},
      {GE, "GE"},     {IT, "IT"},       {DU, "DU"}, {POR, "POR"},   {POR_B, "POR_B"}, {RU, "RU"},
      {KO, "KO"},     {CH_T, "CH_T"},   {CH_S, "CH_S"}, {FI, "FI"}, {SW, "SW"},     {DA, "DA"},
      {NO, "NO"},     {POL, "POL"},     {ARA, "ARA"}, {COUNT, Core::c_pStringEnumEndName}};
  return s_aTable;
}

const Core::StringEnumerator* SystemRegions::GetStart() {
  static const Core::StringEnumerator s_aTable[] = {
      {EUROPE, "EUROPE"}, {EASTERN_EUROPE, "EASTERN_EUROPE"}, {NORTHAMERICA, "NORTHAMERICA"},
      {JAPAN, "JAPAN"},   {KOREA, "KOREA"},                   {CHINA, "CHINA"},
      {COUNT, Core::c_pStringEnumEndName}};
  return s_aTable;
}

// ---- Processor -----------------------------------------------------------------

CpuInfo::CpuInfo() {
  ReadCpuid(*this);
  const String text = ReadProcFile("/proc/cpuinfo");
  if (!ParseTopology(text.c_str(), m_iCores, m_iThreads)) {
    QV_LOG_ERROR(Core::LOG_COMMON, "CpuInfo::CpuInfo", "Error %d", errno);
  }
  m_fFrequency = ParseFrequency(text.c_str());
  if (m_fFrequency == 0.0f) {
    const String khz = ReadProcFile("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
    m_fFrequency = float(std::strtod(khz.c_str(), nullptr) / 1e6);
  }
}

bool CpuInfo::ParseTopology(const char* text, int& cores, int& threads) {
  // Distinct (package, core) pairs.
  struct Pair {
    long lPackage, lCore;
  };
  Array<Pair, 0, Memory::OT_CoreLib> pairs;
  int threadCount = 0;
  bool anyCoreId = false;
  long package = 0, core = -1;
  auto finishProcessor = [&] {
    if (core < 0) return;
    anyCoreId = true;
    for (const Pair& pair : pairs) {
      if (pair.lPackage == package && pair.lCore == core) return;
    }
    pairs.push_back({package, core});
  };
  ForEachLine(text, [&](std::string_view line) {
    std::string_view key, value;
    if (!SplitField(line, key, value)) return;
    const long number = std::strtol(String(value.data(), value.size()).c_str(), nullptr, 10);
    if (key == "processor") {
      if (threadCount > 0) finishProcessor();
      ++threadCount;
      package = 0;
      core = -1;
    } else if (key == "physical id") {
      package = number;
    } else if (key == "core id") {
      core = number;
    }
  });
  if (threadCount == 0) return false;
  finishProcessor();
  threads = threadCount;
  cores = anyCoreId ? pairs.size() : threadCount;
  return true;
}

float CpuInfo::ParseFrequency(const char* text) {
  float gigahertz = 0.0f;
  bool found = false;
  ForEachLine(text, [&](std::string_view line) {
    std::string_view key, value;
    if (found || !SplitField(line, key, value) || key != "cpu MHz") return;
    found = true;
    gigahertz = float(std::strtod(String(value.data(), value.size()).c_str(), nullptr) / 1000.0);
  });
  return gigahertz;
}

String CpuInfo::TrimBrand(const char* brand) {
  std::string_view text(brand ? brand : "");
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return String(text.data(), text.size());
}

String CpuInfo::GetVendorName(const String& vendor) {
  static const char* const c_apNames[][2] = {
      {"AuthenticAMD", "AMD"},  {"GenuineIntel", "Intel"}, {"CyrixInstead", "Cyrix"},
      {"CentaurHauls", "Centaur"}, {"RiseRiseRise", "Rise"}, {"GenuineTMx86", "Transmeta"},
      {"UMC UMC UMC ", "UMC"}};
  for (const auto& name : c_apNames) {
    if (vendor == name[0]) return String(name[1]);
  }
  return vendor;
}

// ---- Storages ------------------------------------------------------------------

void StoragesInfo::Add(const StorageRecord& record) {
  const bool wasEmpty = m_lRecords.empty();
  m_lRecords.push_back(record);
  if (wasEmpty) m_itCurrent = m_lRecords.begin();
}

const StorageRecord& StoragesInfo::GetAt(int index) const {
  static const StorageRecord s_oNone;
  auto it = m_lRecords.begin();
  for (int i = 0; i < index && it != m_lRecords.end(); ++i) ++it;
  return index >= 0 && it != m_lRecords.end() ? *it : s_oNone;
}

const StorageRecord& StoragesInfo::GetCurrent() const {
  static const StorageRecord s_oNone;
  return m_lRecords.empty() ? s_oNone : *m_itCurrent;
}

bool StoragesInfo::GotoNext() {
  if (m_lRecords.empty()) return false;
  ++m_itCurrent;
  if (m_itCurrent == m_lRecords.end()) {
    m_itCurrent = m_lRecords.begin();
    return false;
  }
  return true;
}

list<MountEntry> StoragesInfo::ParseMounts(const char* text) {
  list<MountEntry> mounts;
  ForEachLine(text, [&](std::string_view line) {
    std::string_view fields[3];
    for (std::string_view& field : fields) {
      line = Trim(line);
      const size_t end = line.find_first_of(" \t");
      field = line.substr(0, end);
      line.remove_prefix(end == std::string_view::npos ? line.size() : end);
    }
    if (fields[2].empty()) return;
    MountEntry entry{DecodeMountField(fields[0]), DecodeMountField(fields[1]), DecodeMountField(fields[2])};
    const bool device = entry.m_sSource.starts_with("/dev/") && !entry.m_sSource.starts_with("/dev/loop");
    const bool root = entry.m_sMountPoint == "/";
    if (!device && !root && !IsNetworkFileSystem(entry.m_sFileSystem)) return;
    for (const MountEntry& known : mounts) {
      if (known.m_sSource == entry.m_sSource) return;  // the same storage mounted again
    }
    mounts.push_back(entry);
  });
  return mounts;
}

int StoragesInfo::ClassifyType(const MountEntry& mount, bool removable) {
  if (mount.m_sFileSystem == "iso9660" || mount.m_sFileSystem == "udf" || mount.m_sSource.starts_with("/dev/sr")) {
    return E_STORAGE_OPTICAL;
  }
  if (removable) return E_STORAGE_REMOVABLE;
  if (mount.m_sSource.starts_with("/dev/") || mount.m_sMountPoint == "/" || IsNetworkFileSystem(mount.m_sFileSystem)) {
    return E_STORAGE_FIXED;
  }
  return E_STORAGE_OTHER;
}

int StoragesInfo::ClassifyFileSystem(const char* name) {
  // "msdos" is the kernel's plain FAT; "vfat" may hold FAT32 and counts as
  // other, as FAT32 does.
  if (std::strcmp(name, "msdos") == 0) return E_FS_FAT;
  if (std::strcmp(name, "ntfs") == 0 || std::strcmp(name, "ntfs3") == 0) return E_FS_NTFS;
  return E_FS_OTHER;
}

void StoragesInfo::Read() {
  const String text = ReadProcFile("/proc/self/mounts");
  for (const MountEntry& mount : ParseMounts(text.c_str())) {
    StorageRecord record;
    const bool removable = mount.m_sSource.starts_with("/dev/") && IsRemovableDevice(mount.m_sSource);
    record.m_iType = ClassifyType(mount, removable);
    struct statvfs stats;
    if (statvfs(mount.m_sMountPoint.c_str(), &stats) == 0) {
      record.m_iFileSystem = ClassifyFileSystem(mount.m_sFileSystem.c_str());
      record.m_uiSizeGB = uint32_t((uint64_t(stats.f_blocks) * stats.f_frsize) >> 30);
    }
    Add(record);
  }
}

// ---- System information ----------------------------------------------------------

SystemInfo* SystemInfo::GetSystemInfo() {
  if (s_pInstance == nullptr) s_pInstance = QV_NEW(Memory::OT_CoreLib) SystemInfo();
  return s_pInstance;
}

int SystemInfo::Destroy() {
  delete s_pInstance;
  s_pInstance = nullptr;
  return 0;
}

SystemInfo::SystemInfo()
    : m_pDevices(QV_NEW(Memory::OT_CoreLib) DevicesInfo()),
      m_pCpu(QV_NEW(Memory::OT_CoreLib) CpuInfo()),
      m_pMemory(QV_NEW(Memory::OT_CoreLib) MemoryInfo()),
      m_pSound(QV_NEW(Memory::OT_CoreLib) SoundInfo()),
      m_pStorages(QV_NEW(Memory::OT_CoreLib) StoragesInfo()),
      m_pNetwork(QV_NEW(Memory::OT_CoreLib) NetworkInfo()) {
  struct sysinfo machine;
  if (sysinfo(&machine) == 0) {
    m_pMemory->m_uiPhysicalMB = uint32_t((uint64_t(machine.totalram) * machine.mem_unit) >> 20);
  }
  m_pStorages->Read();

  const char* locale = nullptr;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    locale = std::getenv(name);
    if (locale && *locale) break;
  }
  m_eSystemLanguage = LanguageFromLocaleName(locale);
  m_eAppLanguage = m_eSystemLanguage;
}

SystemInfo::~SystemInfo() {
  delete m_pDevices;
  delete m_pCpu;
  delete m_pMemory;
  delete m_pSound;
  delete m_pStorages;
  delete m_pNetwork;
}

void SystemInfo::SetAppLocaleLanguage(const SystemLanguages& language) {
  m_eAppLanguage = language;
  m_bRightToLeft = IsLanguageRightToLeft(language);
}

int SystemInfo::GetNbOfScreen() const {
  int screens = 0;
  DIR* folder = opendir("/sys/class/drm");
  if (!folder) return 0;
  while (const dirent* entry = readdir(folder)) {
    // Connectors are named "card<N>-<connector>".
    if (std::strncmp(entry->d_name, "card", 4) != 0 || !std::strchr(entry->d_name, '-')) continue;
    const String status = ReadProcFile((String("/sys/class/drm/") + entry->d_name + "/status").c_str());
    if (status.starts_with("connected")) ++screens;
  }
  closedir(folder);
  return screens;
}

String SystemInfo::GetOSInfo() const {
  struct utsname name;
  if (uname(&name) != 0) return String("Not Found");
  return String(name.sysname) + " " + name.release;
}

SystemLanguages SystemInfo::LanguageFromLocaleName(const char* name) {
  struct Rule {
    const char* pPrefix;  // language, or language_TERRITORY
    int iLanguage;
  };
  // Territory rules come before their language's general rule.
  static const Rule c_aRules[] = {
      {"en_US", SystemLanguages::EN_US}, {"en", SystemLanguages::EN},     {"fr", SystemLanguages::FR},
      {"ja", SystemLanguages::JA},       {"es_MX", SystemLanguages::SP_MX}, {"es", SystemLanguages::SP},
      {"de", SystemLanguages::GE},       {"it", SystemLanguages::IT},     {"nl", SystemLanguages::DU},
      {"pt_BR", SystemLanguages::POR_B}, {"pt", SystemLanguages::POR},    {"ru", SystemLanguages::RU},
      {"ko", SystemLanguages::KO},       {"zh_TW", SystemLanguages::CH_T}, {"zh_HK", SystemLanguages::CH_T},
      {"zh", SystemLanguages::CH_S},     {"fi", SystemLanguages::FI},     {"sv", SystemLanguages::SW},
      {"da", SystemLanguages::DA},       {"nb", SystemLanguages::NO},     {"nn", SystemLanguages::NO},
      {"no", SystemLanguages::NO},       {"pl", SystemLanguages::POL},    {"ar", SystemLanguages::ARA}};
  const std::string_view locale(name ? name : "");
  for (const Rule& rule : c_aRules) {
    const std::string_view prefix(rule.pPrefix);
    if (!locale.starts_with(prefix)) continue;
    // The prefix must end where the locale's field does ("en" is not "ent").
    const char next = locale.size() > prefix.size() ? locale[prefix.size()] : 0;
    if (next == 0 || next == '_' || next == '.' || next == '@') return SystemLanguages(rule.iLanguage);
  }
  return SystemLanguages(SystemLanguages::EN);
}

}  // namespace Arvenne::SystemInfo
