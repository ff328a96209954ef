#include "engine/system/system_info.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Each test runs in its own process (CTest): the object is made afresh.
namespace Arvenne::SystemInfo {
namespace {

bool IsStorageType(int type) { return type == 0 || type == 1 || type == 6 || type == 7; }

TEST(SystemInfo, DescribesTheRunningMachine) {
  SystemInfo* info = SystemInfo::GetSystemInfo();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(SystemInfo::GetSystemInfo(), info);

  EXPECT_GE(info->GetCpuNumberOfCore(), 1);
  EXPECT_GE(info->GetCpuNumberOfSupportedThread(), info->GetCpuNumberOfCore());
  EXPECT_GE(info->GetCpuFrequency(), 0.0f);
  EXPECT_FALSE(info->GetCpuType().ends_with(' '));
#if defined(__x86_64__)
  EXPECT_FALSE(info->GetCpuVendorName().empty());
  EXPECT_TRUE(info->HasSSE() && info->HasSSE2());  // in every x86-64 processor
#endif
  EXPECT_GT(info->GetRamSize(), 0u);

  const String os = info->GetOSInfo();
  EXPECT_TRUE(os.starts_with("Linux ")) << os.c_str();

  // The root file system is always a storage.
  ASSERT_GE(info->GetNumberOfStorages(), 1);
  for (int i = 0; i < info->GetNumberOfStorages(); ++i) {
    EXPECT_TRUE(IsStorageType(info->GetStorageType(i))) << i;
    EXPECT_GE(info->GetStorageFileSystem(i), 0);
    EXPECT_LE(info->GetStorageFileSystem(i), 2);
  }
  EXPECT_EQ(info->GetStorageType(), info->GetStorageType(0));
  EXPECT_GE(info->GetNbOfScreen(), 0);

  // Fixed or not yet set values.
  EXPECT_EQ(info->GetDevices(), 0);
  EXPECT_TRUE(info->GetSoundType().empty());
  EXPECT_EQ(info->GetSoundHardwareChannel(), 0u);
  EXPECT_EQ(info->GetNetworkPing(), 80);
  EXPECT_FLOAT_EQ(info->GetNetworkUploadSpeed(), 30.0f);
  EXPECT_FLOAT_EQ(info->GetNetworkDownloadSpeed(), 300.0f);
  EXPECT_EQ(info->GetVRamMo(), -1);
  EXPECT_TRUE(info->GetGpuName().empty());
  info->SetVRamMo(2048);
  info->SetGpuName("Null adapter");
  EXPECT_EQ(info->GetVRamMo(), 2048);
  EXPECT_STREQ(info->GetGpuName().c_str(), "Null adapter");

  EXPECT_EQ(SystemInfo::Destroy(), 0);
  EXPECT_EQ(SystemInfo::GetSystemInfo()->GetVRamMo(), -1);  // a new object
  SystemInfo::Destroy();
}

TEST(SystemInfo, LanguageComesFromTheLocaleEnvironment) {
  unsetenv("LC_ALL");
  setenv("LC_MESSAGES", "", 1);  // empty variables are skipped
  setenv("LANG", "pt_BR.UTF-8", 1);
  SystemInfo* info = SystemInfo::GetSystemInfo();
  EXPECT_EQ(info->GetSystemLocaleLanguage().GetIntValue(), SystemLanguages::POR_B);
  EXPECT_EQ(info->GetAppLocaleLanguage().GetIntValue(), SystemLanguages::POR_B);
  EXPECT_EQ(info->GetAppLocaleRegion().GetIntValue(), SystemRegions::EUROPE);
  EXPECT_FALSE(info->GetSystemLocaleInvertAssignButton());
  SystemInfo::Destroy();
  setenv("LC_ALL", "de_DE", 1);
  EXPECT_EQ(SystemInfo::GetSystemInfo()->GetSystemLocaleLanguage().GetIntValue(), SystemLanguages::GE);
  SystemInfo::Destroy();
}

TEST(SystemInfo, LocaleNames) {
  struct Case { const char* pName; int iLanguage; };
  const Case cases[] = {
      {"fr_FR.UTF-8", SystemLanguages::FR}, {"en_US.UTF-8", SystemLanguages::EN_US}, {"en_GB", SystemLanguages::EN},
      {"es_MX", SystemLanguages::SP_MX},    {"es_ES@euro", SystemLanguages::SP},     {"zh_TW.Big5", SystemLanguages::CH_T},
      {"zh_CN", SystemLanguages::CH_S},     {"nb_NO", SystemLanguages::NO},          {"sv_SE", SystemLanguages::SW},
      {"ar_EG", SystemLanguages::ARA},      {"pl", SystemLanguages::POL},            {"C.UTF-8", SystemLanguages::EN},
      {"POSIX", SystemLanguages::EN},       {"", SystemLanguages::EN},               {nullptr, SystemLanguages::EN},
      {"eo", SystemLanguages::EN},          {"ent_XX", SystemLanguages::EN}};
  for (const Case& c : cases) {
    EXPECT_EQ(SystemInfo::LanguageFromLocaleName(c.pName).GetIntValue(), c.iLanguage) << (c.pName ? c.pName : "null");
  }
}

TEST(SystemInfo, RightToLeftFollowsTheApplicationLanguage) {
  SystemInfo* info = SystemInfo::GetSystemInfo();
  info->SetAppLocaleLanguage(SystemLanguages(SystemLanguages::ARA));
  EXPECT_TRUE(info->GetIsLanguageRightToLeft());
  EXPECT_STREQ(info->GetAppLocaleLanguage().c_str(), "ARA");
  info->SetAppLocaleLanguage(SystemLanguages(SystemLanguages::JA));
  EXPECT_FALSE(info->GetIsLanguageRightToLeft());
  EXPECT_TRUE(SystemInfo::IsLanguageRightToLeft(SystemLanguages(SystemLanguages::ARA)));
  EXPECT_FALSE(SystemInfo::IsLanguageRightToLeft(SystemLanguages(SystemLanguages::EN)));
  info->SetAppLocaleInvertAssignButton(true);
  EXPECT_TRUE(info->GetAppLocaleInvertAssignButton());
  SystemInfo::Destroy();
}

TEST(SystemInfo, EnumerationTables) {
  EXPECT_EQ(SystemLanguages::GetCount(), 22u);
  EXPECT_STREQ(SystemLanguages::GetStart()[0].m_Name.c_str(), "EN");
  EXPECT_STREQ(SystemLanguages::GetStart()[14].m_Name.c_str(), "CH_S");
  EXPECT_STREQ(SystemLanguages::GetStart()[20].m_Name.c_str(), "ARA");
  EXPECT_STREQ(SystemLanguages::GetStart()[21].m_Name.c_str(), "The end");
  EXPECT_EQ(SystemRegions::GetCount(), 7u);
  EXPECT_STREQ(SystemRegions::GetStart()[2].m_Name.c_str(), "NORTHAMERICA");
  EXPECT_STREQ(SystemRegions::GetStart()[5].m_Name.c_str(), "CHINA");
  EXPECT_EQ(SystemRegions::FindName("KOREA")->m_iValue, SystemRegions::KOREA);
}

TEST(CpuInfo, TopologyCountsCoresAndThreads) {
  // Two hyper-threads of one core, and a second core.
  const char* shared =
      "processor\t: 0\nphysical id\t: 0\ncore id\t\t: 0\n\n"
      "processor\t: 1\nphysical id\t: 0\ncore id\t\t: 0\n\n"
      "processor\t: 2\nphysical id\t: 0\ncore id\t\t: 1\n";
  int cores = 0, threads = 0;
  ASSERT_TRUE(CpuInfo::ParseTopology(shared, cores, threads));
  EXPECT_EQ(cores, 2);
  EXPECT_EQ(threads, 3);
  // The same core id in another package is another core.
  ASSERT_TRUE(CpuInfo::ParseTopology("processor : 0\ncore id : 0\nprocessor : 1\nphysical id : 1\ncore id : 0",
                                     cores, threads));
  EXPECT_EQ(cores, 2);
  EXPECT_EQ(threads, 2);
  // Without core ids every thread is a core.
  ASSERT_TRUE(CpuInfo::ParseTopology("processor : 0\nprocessor : 1\n", cores, threads));
  EXPECT_EQ(cores, 2);
  EXPECT_EQ(threads, 2);
  cores = threads = 1;
  EXPECT_FALSE(CpuInfo::ParseTopology("", cores, threads));
  EXPECT_FALSE(CpuInfo::ParseTopology("model name : x\n", cores, threads));
  EXPECT_EQ(cores, 1);
  EXPECT_EQ(threads, 1);
}

TEST(CpuInfo, FrequencyBrandAndVendor) {
  EXPECT_FLOAT_EQ(CpuInfo::ParseFrequency("processor : 0\ncpu MHz\t\t: 2400.000\ncpu MHz : 800\n"), 2.4f);
  EXPECT_EQ(CpuInfo::ParseFrequency("processor : 0\n"), 0.0f);
  EXPECT_STREQ(CpuInfo::TrimBrand("  Fast Chip 9000   ").c_str(), "  Fast Chip 9000");
  EXPECT_STREQ(CpuInfo::TrimBrand("").c_str(), "");
  struct Case { const char* pVendor; const char* pName; };
  const Case cases[] = {{"AuthenticAMD", "AMD"},      {"GenuineIntel", "Intel"},   {"CyrixInstead", "Cyrix"},
                        {"CentaurHauls", "Centaur"},  {"RiseRiseRise", "Rise"},    {"GenuineTMx86", "Transmeta"},
                        {"UMC UMC UMC ", "UMC"},      {"HygonGenuine", "HygonGenuine"}};
  for (const Case& c : cases) EXPECT_STREQ(CpuInfo::GetVendorName(String(c.pVendor)).c_str(), c.pName);
}

TEST(StoragesInfo, CursorWrapsToTheFirstRecord) {
  StoragesInfo storages;
  EXPECT_EQ(storages.GetCurrent().m_iType, E_STORAGE_OTHER);  // empty: the defaults
  EXPECT_EQ(storages.GetCurrent().m_uiSizeGB, 0u);
  EXPECT_EQ(storages.GetCurrent().m_iFileSystem, E_FS_OTHER);
  EXPECT_FALSE(storages.GotoNext());
  storages.Add({E_STORAGE_FIXED, 100, E_FS_OTHER});
  storages.Add({E_STORAGE_OPTICAL, 4, E_FS_OTHER});
  storages.Add({E_STORAGE_REMOVABLE, 16, E_FS_FAT});
  EXPECT_EQ(storages.GetCount(), 3);
  EXPECT_EQ(storages.GetAt(2).m_uiSizeGB, 16u);
  EXPECT_TRUE(storages.GotoNext());
  EXPECT_EQ(storages.GetCurrent().m_iType, E_STORAGE_OPTICAL);
  EXPECT_TRUE(storages.GotoNext());
  EXPECT_FALSE(storages.GotoNext());
  EXPECT_EQ(storages.GetCurrent().m_uiSizeGB, 100u);
}

TEST(StoragesInfo, MountTableGivesDeviceNetworkAndRootStorages) {
  const char* table =
      "proc /proc proc rw 0 0\n"
      "overlay / overlay rw,lowerdir=/a 0 0\n"
      "/dev/vda1 /data ext4 rw 0 0\n"
      "/dev/vda1 /data/again ext4 rw 0 0\n"
      "/dev/loop3 /snap/tool squashfs ro 0 0\n"
      "/dev/sdb1 /media/usb\\040stick vfat rw 0 0\n"
      "/dev/sr0 /media/cd iso9660 ro 0 0\n"
      "server:/export /mnt/share nfs4 rw 0 0\n"
      "tmpfs /tmp tmpfs rw 0 0\n"
      "truncated-line\n";
  std::vector<std::string> points;
  std::vector<int> types;
  for (const MountEntry& mount : StoragesInfo::ParseMounts(table)) {
    points.emplace_back(mount.m_sMountPoint.c_str());
    types.push_back(StoragesInfo::ClassifyType(mount, mount.m_sMountPoint == "/media/usb stick"));
  }
  EXPECT_EQ(points, (std::vector<std::string>{"/", "/data", "/media/usb stick", "/media/cd", "/mnt/share"}));
  EXPECT_EQ(types, (std::vector<int>{E_STORAGE_FIXED, E_STORAGE_FIXED, E_STORAGE_REMOVABLE, E_STORAGE_OPTICAL,
                                     E_STORAGE_FIXED}));
  EXPECT_EQ(StoragesInfo::ClassifyType({String("tmpfs"), String("/tmp"), String("tmpfs")}, false), E_STORAGE_OTHER);
  EXPECT_TRUE(StoragesInfo::ParseMounts("").empty());

  struct Case { const char* pName; int iFileSystem; };
  const Case cases[] = {{"msdos", E_FS_FAT}, {"vfat", E_FS_OTHER}, {"ntfs", E_FS_NTFS},
                        {"ntfs3", E_FS_NTFS}, {"ext4", E_FS_OTHER}, {"", E_FS_OTHER}};
  for (const Case& c : cases) EXPECT_EQ(StoragesInfo::ClassifyFileSystem(c.pName), c.iFileSystem) << c.pName;
}

}  // namespace
}  // namespace Arvenne::SystemInfo
