// What the engine knows about the machine: processor, physical memory, video
// memory and adapter (set by the graphics driver), fixed storages, screens,
// operating system, and the system and application languages and region.
//
// One lazily made object gathers everything once, in its constructor; the
// getters only read. On Linux the processor comes from CPUID and
// /proc/cpuinfo, memory from sysinfo(2), storages from /proc/self/mounts and
// statvfs(3), the system from uname(2), screens from the kernel's display
// connectors and the system language from the locale environment. The text
// parsers are exposed so that their rules can be checked on fixed inputs.
#pragma once

#include <cstdint>

#include "engine/core/list.h"
#include "engine/core/string.h"
#include "engine/core/string_enumeration.h"

namespace Arvenne::SystemInfo {

class SystemLanguages : public Core::StaticStringEnum<SystemLanguages> {
 public:
  enum Value : int {
    EN, EN_US, FR, JA, SP, SP_MX, GE, IT, DU, POR, POR_B, RU, KO, CH_T, CH_S, FI, SW, DA, NO, POL, ARA,
    COUNT  // 21
  };
  using StaticStringEnum::StaticStringEnum;
  using StaticStringEnum::operator=;
  static constexpr const char* c_pClassName = "SystemLanguages";
  static const Core::StringEnumerator* GetStart();
  static uint32_t GetCount() { return COUNT + 1; }
};

class SystemRegions : public Core::StaticStringEnum<SystemRegions> {
 public:
  enum Value : int { EUROPE, EASTERN_EUROPE, NORTHAMERICA, JAPAN, KOREA, CHINA, COUNT };
  using StaticStringEnum::StaticStringEnum;
  using StaticStringEnum::operator=;
  static constexpr const char* c_pClassName = "SystemRegions";
  static const Core::StringEnumerator* GetStart();
  static uint32_t GetCount() { return COUNT + 1; }
};

class CpuInfo {
 public:
  CpuInfo();  // reads the running machine

  String m_sBrand;
  String m_sVendor;  // the 12 characters of the vendor identification
  float m_fFrequency = 0.0f;  // gigahertz
  int m_iCores = 1;
  int m_iThreads = 1;
  bool m_bSSE = false;
  bool m_bSSE2 = false;
  bool m_bSSE3 = false;

  // Counts hardware threads ("processor" lines) and distinct cores (pairs of
  // "physical id" and "core id") in /proc/cpuinfo text. A text without core
  // ids counts one core per thread. False, counts untouched, without any
  // processor.
  static bool ParseTopology(const char* text, int& cores, int& threads);
  // The first "cpu MHz" of /proc/cpuinfo text in gigahertz; 0 when none.
  static float ParseFrequency(const char* text);
  // The brand text without its trailing spaces (leading ones stay).
  static String TrimBrand(const char* brand);
  // The maker's short name for a vendor identification, or the
  // identification itself when unknown.
  static String GetVendorName(const String& vendor);
};

struct MemoryInfo {
  uint32_t m_uiPhysicalMB = 0;  // mebibytes
};

struct SoundInfo {
  String m_sType;
  uint32_t m_uiHardwareChannels = 0;
  uint32_t m_uiSoftwareChannels = 0;
};

// Fixed estimates, never measured.
struct NetworkInfo {
  int m_iPing = 80;
  float m_fUploadSpeed = 30.0f;
  float m_fDownloadSpeed = 300.0f;
};

struct DevicesInfo {
  int m_iCount = 0;
};

enum StorageType : int {
  E_STORAGE_FIXED = 0,  // fixed or network drive
  E_STORAGE_OPTICAL = 1,
  E_STORAGE_REMOVABLE = 6,
  E_STORAGE_OTHER = 7,
};

enum StorageFileSystem : int { E_FS_FAT = 0, E_FS_NTFS = 1, E_FS_OTHER = 2 };

struct StorageRecord {
  int m_iType = E_STORAGE_OTHER;
  uint32_t m_uiSizeGB = 0;  // gibibytes
  int m_iFileSystem = E_FS_OTHER;
};

// One mounted file system as the mount table gives it.
struct MountEntry {
  String m_sSource;
  String m_sMountPoint;
  String m_sFileSystem;
};

class StoragesInfo {
 public:
  StoragesInfo() = default;  // empty; Read fills it from the machine
  StoragesInfo(const StoragesInfo&) = delete;
  StoragesInfo& operator=(const StoragesInfo&) = delete;

  void Read();
  void Add(const StorageRecord& record);

  int GetCount() const { return m_lRecords.size(); }
  // Walks `index` records from the first; the caller passes an index below
  // the count (a record with the defaults answers otherwise).
  const StorageRecord& GetAt(int index) const;
  // The cursor's record; the defaults when the list is empty.
  const StorageRecord& GetCurrent() const;
  // Moves to the next record; at the end it wraps to the first and answers
  // false.
  bool GotoNext();

  // The storages of /proc/self/mounts text: device-backed and network file
  // systems and the root, each device once, in table order.
  static list<MountEntry> ParseMounts(const char* text);
  static int ClassifyType(const MountEntry& mount, bool removable);
  static int ClassifyFileSystem(const char* name);

 private:
  list<StorageRecord> m_lRecords;
  list<StorageRecord>::iterator m_itCurrent = m_lRecords.end();
};

class SystemInfo {
 public:
  // The object, made on the first call. Not guarded: the first call comes
  // from one thread before others read.
  static SystemInfo* GetSystemInfo();
  static int Destroy();

  virtual ~SystemInfo();
  SystemInfo(const SystemInfo&) = delete;
  SystemInfo& operator=(const SystemInfo&) = delete;

  const String& GetCpuType() const { return m_pCpu->m_sBrand; }
  String GetCpuVendorName() const { return CpuInfo::GetVendorName(m_pCpu->m_sVendor); }
  float GetCpuFrequency() const { return m_pCpu->m_fFrequency; }
  int GetCpuNumberOfCore() const { return m_pCpu->m_iCores; }
  int GetCpuNumberOfSupportedThread() const { return m_pCpu->m_iThreads; }
  bool HasSSE() const { return m_pCpu->m_bSSE; }
  bool HasSSE2() const { return m_pCpu->m_bSSE2; }
  bool HasSSE3() const { return m_pCpu->m_bSSE3; }

  uint32_t GetRamSize() const { return m_pMemory->m_uiPhysicalMB; }
  int GetVRamMo() const { return m_iVRamMo; }
  void SetVRamMo(int megabytes) { m_iVRamMo = megabytes; }
  const String& GetGpuName() const { return m_sGpuName; }
  void SetGpuName(const String& name) { m_sGpuName = name; }

  // Connected displays, asked anew at each call.
  int GetNbOfScreen() const;
  // Kernel name and release ("Linux 6.1.0"); "Not Found" when unreadable.
  String GetOSInfo() const;

  int GetDevices() const { return m_pDevices->m_iCount; }
  const String& GetSoundType() const { return m_pSound->m_sType; }
  uint32_t GetSoundHardwareChannel() const { return m_pSound->m_uiHardwareChannels; }
  uint32_t GetSoundSoftwareChannel() const { return m_pSound->m_uiSoftwareChannels; }
  int GetNetworkPing() const { return m_pNetwork->m_iPing; }
  float GetNetworkUploadSpeed() const { return m_pNetwork->m_fUploadSpeed; }
  float GetNetworkDownloadSpeed() const { return m_pNetwork->m_fDownloadSpeed; }

  int GetNumberOfStorages() const { return m_pStorages->GetCount(); }
  int GetStorageType(int index) const { return m_pStorages->GetAt(index).m_iType; }
  uint32_t GetStorageSize(int index) const { return m_pStorages->GetAt(index).m_uiSizeGB; }
  int GetStorageFileSystem(int index) const { return m_pStorages->GetAt(index).m_iFileSystem; }
  int GetStorageType() const { return m_pStorages->GetCurrent().m_iType; }
  uint32_t GetStorageSize() const { return m_pStorages->GetCurrent().m_uiSizeGB; }
  int GetStorageFileSystem() const { return m_pStorages->GetCurrent().m_iFileSystem; }
  bool GotoNextStorage() { return m_pStorages->GotoNext(); }

  const SystemLanguages& GetSystemLocaleLanguage() const { return m_eSystemLanguage; }
  void SetSystemLocaleLanguage(const SystemLanguages& language) { m_eSystemLanguage = language; }
  const SystemLanguages& GetAppLocaleLanguage() const { return m_eAppLanguage; }
  // Also sets the right-to-left flag from the language.
  void SetAppLocaleLanguage(const SystemLanguages& language);
  const SystemRegions& GetAppLocaleRegion() const { return m_eAppRegion; }
  void SetAppLocaleRegion(const SystemRegions& region) { m_eAppRegion = region; }
  bool GetIsLanguageRightToLeft() const { return m_bRightToLeft; }
  void SetIsLanguageRightToLeft(bool rightToLeft) { m_bRightToLeft = rightToLeft; }
  static bool IsLanguageRightToLeft(const SystemLanguages& language) {
    return language.GetIntValue() == SystemLanguages::ARA;
  }
  bool GetAppLocaleInvertAssignButton() const { return m_bAppInvertAssignButton; }
  void SetAppLocaleInvertAssignButton(bool invert) { m_bAppInvertAssignButton = invert; }
  bool GetSystemLocaleInvertAssignButton() const { return false; }

  // The language of a POSIX locale name ("fr_FR.UTF-8" is FR, "pt_BR" POR_B,
  // "zh_TW" CH_T); EN for "C", "POSIX", empty or unknown names.
  static SystemLanguages LanguageFromLocaleName(const char* name);

 private:
  SystemInfo();

  DevicesInfo* m_pDevices;
  CpuInfo* m_pCpu;
  MemoryInfo* m_pMemory;
  SoundInfo* m_pSound;
  StoragesInfo* m_pStorages;
  NetworkInfo* m_pNetwork;
  SystemLanguages m_eSystemLanguage;
  SystemLanguages m_eAppLanguage;
  SystemRegions m_eAppRegion;
  bool m_bAppInvertAssignButton = false;
  bool m_bRightToLeft = false;
  String m_sGpuName;
  int m_iVRamMo = -1;

  static inline SystemInfo* s_pInstance = nullptr;
};

}  // namespace Arvenne::SystemInfo
