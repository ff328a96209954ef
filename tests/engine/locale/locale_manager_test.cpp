#include "engine/locale/locale_manager.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/filesystem/file_system_controller.h"
#include "engine/filesystem/memory_file.h"
#include "engine/lua/lua_state.h"
#include "engine/system/system_info.h"
#include "tests/support/log_capture.h"

namespace Arvenne::Core {
namespace {

// A localisation file: the byte-order mark, then the units as given (each
// string with its own zero), little-endian.
std::string Bank(const std::u16string& units) {
  std::string bytes = {char(0xFF), char(0xFE)};
  for (char16_t unit : units) {
    bytes += char(unit & 0xFF);
    bytes += char(unit >> 8);
  }
  return bytes;
}

// A file that claims more bytes than it delivers.
class ShortFile final : public VirtualFile {
 public:
  explicit ShortFile(std::string bytes) : m_sBytes(std::move(bytes)) {}
  int Write(const void*, uint32_t, uint32_t*) override { return c_iResultFileReadOnly; }

 protected:
  int InternalRead(void* data, uint32_t length, uint32_t* read) override {
    const uint32_t n = std::min<uint32_t>(length, uint32_t(m_sBytes.size()));
    std::memcpy(data, m_sBytes.data(), n);
    *read = n;
    return 0;
  }
  int InternalSeek(uint32_t position, uint32_t* newPosition) override {
    *newPosition = position;
    return 0;
  }

 private:
  std::string m_sBytes;
};

// Serves files from memory by path; every other path fails to open.
class FakeController final : public FileSystemController {
 public:
  FakeController() { SetInstance(this); }
  ~FakeController() override { SetInstance(nullptr); }

  int OpenFile(const VirtualPath& path, StrongPtr<VirtualFile>& file, const OpenFileDesc& desc) override {
    bLastWarn = desc.bWarnOutsideLoading;
    auto shortIt = shortFiles.find(path.c_str());
    if (shortIt != shortFiles.end()) {
      StrongPtr<VirtualFile> made(new ShortFile(shortIt->second.first));
      VirtualFile::Desc fileDesc;
      fileDesc.uiSize = shortIt->second.second;
      made->Create(&fileDesc);
      file = made;
      return 0;
    }
    auto it = files.find(path.c_str());
    if (it == files.end()) return 0x1000C;
    StrongPtr<MemoryFile> memory(MemoryFile::New());
    MemoryFile::Desc fileDesc;
    fileDesc.pData = it->second.data();
    fileDesc.uiSize = uint32_t(it->second.size());
    fileDesc.bInPlace = true;
    if (memory->Create(&fileDesc) != 0) return 0x1000C;
    file = StrongPtr<VirtualFile>(memory.Get());
    return 0;
  }
  PathProxy GetRealPath(const VirtualPath&) override { return PathProxy(); }
  VirtualPath FindFirstVirtualPath(const PhysicalPath&) override { return VirtualPath(); }
  int Mount(const Path&, StorageDevice) override { return 0; }
  int UnMount(const Path&, StorageDevice) override { return 0; }
  int AddAlias(const VirtualPath&, const PhysicalPath&) override { return 0; }
  int RemoveAlias(const VirtualPath&, const PhysicalPath&) override { return 0; }

  std::map<std::string, std::string> files;
  std::map<std::string, std::pair<std::string, uint32_t>> shortFiles;  // bytes, claimed size
  bool bLastWarn = false;
};

std::u16string Text(const char16_t* text) { return text ? std::u16string(text) : std::u16string(u"(null)"); }

class LocaleManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SystemInfo::SystemInfo::GetSystemInfo()->SetAppLocaleLanguage(
        SystemInfo::SystemLanguages(SystemInfo::SystemLanguages::EN));
    controller.files["COMMON:/LOCALISATION/LOCALISATION_EN.QLOC"] =
        Bank(std::u16string(u"A\0BC\0Lap %1 of %2\0Fin", 21) + std::u16string(1, u'\0'));
  }
  void TearDown() override { SystemInfo::SystemInfo::Destroy(); }

  int Load(const char* bank = "EN") {
    return manager.LoadText(VirtualPath("COMMON:/LOCALISATION/LOCALISATION_EN.QLOC"), String(bank), true);
  }

  FakeController controller;
  LocaleManager manager;
};

TEST_F(LocaleManagerTest, BankStringsByIndex) {
  ASSERT_EQ(Load(), 0);
  EXPECT_TRUE(controller.bLastWarn);
  const LocaleBank& bank = manager.GetLocaBanks().at(String("EN"));
  EXPECT_EQ(bank.GetStringCount(), 4);
  EXPECT_EQ(Text(manager.GetString16(0)), u"A");
  EXPECT_EQ(Text(manager.GetString16(String("EN"), 1)), u"BC");
  EXPECT_EQ(Text(manager.GetString16(3)), u"Fin");
  for (int index : {-1, -2, 4, 1000}) EXPECT_EQ(Text(manager.GetString16(index)), u"NOT FOUND") << index;
  EXPECT_EQ(Text(manager.GetString16(String("FR"), 0)), u"NOT FOUND");
}

TEST_F(LocaleManagerTest, OnlyTheMarkGivesAnEmptyBank) {
  controller.files["COMMON:/MARK.QLOC"] = Bank(u"");
  controller.files["COMMON:/NOTHING.QLOC"] = "";
  ASSERT_EQ(manager.LoadText(VirtualPath("COMMON:/MARK.QLOC"), String("EN"), false), 0);
  ASSERT_EQ(manager.LoadText(VirtualPath("COMMON:/NOTHING.QLOC"), String("FR"), false), 0);
  EXPECT_EQ(manager.GetLocaBanks().at(String("EN")).GetStringCount(), 0);
  EXPECT_EQ(manager.GetLocaBanks().at(String("FR")).GetStringCount(), 0);
  EXPECT_EQ(Text(manager.GetString16(0)), u"NOT FOUND");
}

TEST_F(LocaleManagerTest, DamagedFilesAreRefused) {
  LogCapture log;
  std::string odd = Bank(std::u16string(u"A\0", 2));
  odd += 'x';
  controller.files["COMMON:/ODD.QLOC"] = odd;
  controller.files["COMMON:/OPEN.QLOC"] = Bank(std::u16string(u"A\0BC", 4));  // last string runs to the end
  controller.shortFiles["COMMON:/SHORT.QLOC"] = {Bank(std::u16string(u"A\0", 2)), 4096};
  for (const char* path : {"COMMON:/ODD.QLOC", "COMMON:/OPEN.QLOC", "COMMON:/SHORT.QLOC"}) {
    EXPECT_EQ(manager.LoadText(VirtualPath(path), String("EN"), false), c_iResultLocaleDamaged) << path;
    EXPECT_TRUE(manager.GetLocaBanks().empty()) << path;  // nothing half-loaded
  }
  EXPECT_EQ(log.Errors().size(), 3u);
  EXPECT_EQ(CountOccurrences(log.Take(), "is damaged"), 3);
  EXPECT_EQ(manager.LoadText(VirtualPath("COMMON:/MISSING.QLOC"), String("EN"), false), 0x1000C);
  EXPECT_EQ(Load(), 0);  // the name is still free
}

TEST_F(LocaleManagerTest, NoFileSystemFailsTheLoad) {
  FileSystemController::SetInstance(nullptr);
  LogCapture log;
  EXPECT_EQ(Load(), c_iResultFileOpen);
  EXPECT_EQ(log.Errors().size(), 1u);
  FileSystemController::SetInstance(&controller);
}

TEST_F(LocaleManagerTest, DuplicateAndMissingBanksWarn) {
  ASSERT_EQ(Load(), 0);
  controller.files["COMMON:/OTHER.QLOC"] = Bank(std::u16string(u"Other\0", 6));
  LogCapture log;
  EXPECT_EQ(manager.LoadText(VirtualPath("COMMON:/OTHER.QLOC"), String("EN"), false), 0x10000);
  EXPECT_EQ(Text(manager.GetString16(0)), u"A");  // the first bank stays
  EXPECT_NE(log.Take().find("The name of the bank you try to create is already used : EN"), std::string::npos);
  EXPECT_EQ(manager.UnLoadText(String("DE")), 0x10000);
  EXPECT_NE(log.Take().find("The bank you try to unload doesn't exists : DE"), std::string::npos);
  EXPECT_EQ(manager.UnLoadText(String("EN")), 0);
  EXPECT_EQ(Text(manager.GetString16(0)), u"NOT FOUND");
  ASSERT_EQ(Load("EN"), 0);
  ASSERT_EQ(Load("COPY"), 0);
  EXPECT_EQ(manager.UnLoadEverything(), 0);
  EXPECT_TRUE(manager.GetLocaBanks().empty());
}

TEST_F(LocaleManagerTest, IdentifierTable) {
  ASSERT_EQ(Load(), 0);
  const StringId quit("MENU_QUIT"), back("MENU_BACK"), lap("HUD_LAP");
  const StringId ids[] = {quit, back, lap, StringId()};
  EXPECT_EQ(manager.GetLocaId(quit), s_LocaIdEmpty);  // no table yet
  EXPECT_TRUE(manager.GetLocaId(0).empty());
  manager.SetStringIds(String("FR"), ids);  // no such bank: nothing happens
  EXPECT_EQ(manager.GetLocaBanks().at(String("EN")).m_pStringIds, nullptr);
  manager.SetStringIds(ids);

  EXPECT_EQ(manager.GetLocaId(back), 1);
  EXPECT_EQ(manager.GetLocaId(StringId("MENU_OTHER")), s_LocaIdEmpty);
  EXPECT_EQ(manager.GetLocaId(String("FR"), quit), s_LocaIdEmpty);
  EXPECT_EQ(manager.GetLocaId(2), lap);
  EXPECT_EQ(Text(manager.GetString16(back)), u"BC");
  EXPECT_EQ(Text(manager.GetString16(String("EN"), lap)), u"Lap %1 of %2");
  EXPECT_EQ(Text(manager.GetString16(StringId("MENU_OTHER"))), u"NOT FOUND");
  // The bank has four strings but the table names three: index 3 is past it.
  EXPECT_TRUE(manager.GetLocaId(3).empty());
  EXPECT_TRUE(manager.GetLocaId(-1).empty());
  EXPECT_TRUE(manager.GetLocaId(4).empty());
}

TEST_F(LocaleManagerTest, PlatformAndEditionVariants) {
  ASSERT_EQ(Load(), 0);
  const StringId quit("MENU_QUIT");
  const StringId withVariant[] = {quit, StringId("MENU_QUIT_PC"), StringId()};
  manager.SetStringIds(withVariant);
  EXPECT_EQ(manager.GetSuffixId(quit), StringId("MENU_QUIT_PC"));

  const StringId plain[] = {quit, StringId()};
  manager.SetStringIds(plain);
  EXPECT_EQ(manager.GetSuffixId(quit), quit);
  EXPECT_EQ(manager.GetSuffixId(StringId("UNKNOWN")), StringId("UNKNOWN"));

  const StringId edition[] = {StringId("DEMO_MENU_QUIT"), StringId("DEMO_MENU_QUIT_XB"), StringId()};
  manager.SetStringIds(edition);
  manager.SetPrefixId(String("DEMO_"));
  EXPECT_EQ(manager.GetSuffixId(quit), StringId("DEMO_MENU_QUIT"));
  manager.SetSuffixId(String("_XB"));
  EXPECT_STREQ(manager.GetSuffix().c_str(), "_XB");
  EXPECT_EQ(manager.GetSuffixId(quit), StringId("DEMO_MENU_QUIT_XB"));
}

TEST_F(LocaleManagerTest, CurrentLanguageChoosesTheBank) {
  controller.files["COMMON:/FR.QLOC"] = Bank(std::u16string(u"Tour %1 sur %2\0", 15));
  ASSERT_EQ(manager.LoadText(VirtualPath("COMMON:/FR.QLOC"), String("FR"), false), 0);
  ASSERT_EQ(Load(), 0);
  EXPECT_EQ(Text(manager.GetString16(0)), u"A");
  SystemInfo::SystemInfo::GetSystemInfo()->SetAppLocaleLanguage(
      SystemInfo::SystemLanguages(SystemInfo::SystemLanguages::FR));
  EXPECT_EQ(manager.PrintString16(0, u"3", u"5"), WString(u"Tour 3 sur 5"));
}

TEST_F(LocaleManagerTest, MarkersAreFilledInOrder) {
  ASSERT_EQ(Load(), 0);
  EXPECT_EQ(manager.PrintString16(2, u"3", u"5"), WString(u"Lap 3 of 5"));
  EXPECT_EQ(manager.PrintString16(1), WString(u"BC"));
  EXPECT_EQ(manager.PrintString16(9, u"x"), WString(u"NOT FOUND"));

  struct Case { const char16_t* pText; std::vector<const char16_t*> args; const char16_t* pExpected; };
  const Case cases[] = {
      {u"%1 and %1", {u"a"}, u"a and %1"},              // the first occurrence only
      {u"%1", {u"<%2>", u"b"}, u"<b>"},                  // a replacement holding the next marker
      {u"%2 %1", {u"a", u"b"}, u"b a"},
      {u"%1-%3", {u"a", u"b", u"c"}, u"a-%3"},           // stops at the first missing marker
      {u"%1 %2", {u"a"}, u"a %2"},                       // no argument: left as written
      {u"[%1]", {nullptr}, u"[]"},
      {u"%10", {u"a"}, u"a0"},                           // %1 followed by 0
      {u"%2%1", {u"1", u"2"}, u"21"},                    // digits next to markers
      {u"%", {u"a"}, u"%"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LocaleManager::FillMarkers(c.pText, c.args.data(), int(c.args.size())), WString(c.pExpected));
  }
  const char16_t* nine[9] = {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9"};
  EXPECT_EQ(LocaleManager::FillMarkers(u"%9%8%7%6%5%4%3%2%1", nine, 9), WString(u"987654321"));
  const char16_t* ten[10] = {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"X"};
  EXPECT_EQ(LocaleManager::FillMarkers(u"%1 %10", ten, 10), WString(u"1 %10"));  // no tenth marker
}

TEST_F(LocaleManagerTest, SingletonLifecycle) {
  EXPECT_EQ(LocaleManager::DestroyInstance(), 0x10000);
  EXPECT_EQ(LocaleManager::ReplaceInstance(&manager), 0x10000);
  EXPECT_TRUE(LocaleManager::IsNull());
  LuaPlus::LuaState* state = LuaPlus::LuaState::Create(true);
  LocaleManager::SetScriptState(state);
  {
    LogCapture log;
    ASSERT_EQ(LocaleManager::CreateInstance(), 0);
  }
  EXPECT_EQ(LocaleManager::CreateInstance(), 0x10000);
  LocaleManager* created = LocaleManager::GetInstance();
  ASSERT_NE(created, nullptr);
  ASSERT_EQ(created->LoadText(VirtualPath("COMMON:/LOCALISATION/LOCALISATION_EN.QLOC"), String("EN"), true), 0);
  EXPECT_EQ(LocaleManager::ReplaceInstance(&manager), 0);
  EXPECT_EQ(LocaleManager::GetInstance(), &manager);
  EXPECT_EQ(LocaleManager::ReplaceInstance(created), 0);
  EXPECT_EQ(LocaleManager::DestroyInstance(), 0);
  EXPECT_TRUE(LocaleManager::IsNull());
  LocaleManager::SetScriptState(nullptr);
  LuaPlus::LuaState::Destroy(state);
  EXPECT_STREQ(LocaleManager::GetLocaLanguageChangeEvent().GetName(), "LocaLanguageChange");
  EXPECT_EQ(LocaleManager::GetLocaLanguageChangeEvent().GetArgumentCount(), 0);
}

// The script side: unknown names give -1 and an error line.
int PrintError(lua_State* L) {
  QV_LOG_ERROR(LOG_SCRIPT, "printError", "%s", lua_tostring(L, 1));
  return 0;
}

class LocaleScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state = LuaPlus::LuaState::Create(true);
    ASSERT_NE(state, nullptr);
    state->GetGlobals().Register("printError", PrintError);
    LocaleManager::SetScriptState(state);
  }
  void TearDown() override {
    LocaleManager::SetScriptState(nullptr);
    LuaPlus::LuaState::Destroy(state);
  }
  double Number(const char* expression) {
    const int top = state->GetTop();
    EXPECT_EQ(state->DoString((std::string("return ") + expression).c_str()), 0);
    const double value = LuaPlus::LuaObject(state, top + 1).GetNumber();
    state->SetTop(top);
    return value;
  }
  LuaPlus::LuaState* state = nullptr;
  LocaleManager manager;
};

TEST_F(LocaleScriptTest, UnknownNamesGiveMinusOneAndAnErrorLine) {
  ASSERT_EQ(state->DoString("LocalesId = { MENU_QUIT = 3, HUD_LAP = 7 }"), 0);
  LogCapture log;
  ASSERT_EQ(manager.Create(), 0);
  EXPECT_EQ(Number("LocalesId.MENU_QUIT"), 3);
  EXPECT_TRUE(log.Errors().empty());
  EXPECT_EQ(Number("LocalesId.MENU_NOPE"), -1);
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_EQ(log.Errors()[0], "Invalid localisation id : MENU_NOPE");
  // Creating again keeps the proxy working instead of wrapping it in itself.
  ASSERT_EQ(manager.Create(), 0);
  EXPECT_EQ(Number("LocalesId.HUD_LAP"), 7);
  EXPECT_EQ(Number("LocalesId.OTHER"), -1);
  // A table the game loads later is wrapped anew.
  ASSERT_EQ(state->DoString("LocalesId = { NEW_ID = 1 }"), 0);
  ASSERT_EQ(manager.Create(), 0);
  EXPECT_EQ(Number("LocalesId.NEW_ID"), 1);
  EXPECT_EQ(Number("LocalesId.MENU_QUIT"), -1);
}

TEST_F(LocaleScriptTest, MissingTableIsMadeWithAWarning) {
  LogCapture log;
  ASSERT_EQ(manager.Create(), 0);
  EXPECT_NE(log.Take().find("No localisation loaded!!"), std::string::npos);
  EXPECT_EQ(Number("LocalesId.ANY"), -1);
  EXPECT_EQ(log.Errors().size(), 1u);
}

TEST(LocaleManager, CreateWithoutScriptHostFails) {
  LogCapture log;
  LocaleManager manager;
  EXPECT_EQ(manager.Create(), 0x10000);
  EXPECT_EQ(log.Errors().size(), 1u);
}

}  // namespace
}  // namespace Arvenne::Core
