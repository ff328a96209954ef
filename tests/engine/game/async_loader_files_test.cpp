// Batch lists, their packages and the stream buffers.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/filesystem/package_writer.h"
#include "engine/resource/riff.h"
#include "engine/system/system_info.h"
#include "tests/engine/game/async_loader_fixture.h"

namespace Arvenne::GameTest {
namespace {

std::vector<std::string> Texts(const Array<VirtualPath>& paths) {
  std::vector<std::string> texts;
  for (const VirtualPath& path : paths) texts.push_back(path.c_str());
  return texts;
}

StrongPtr<Core::MemoryFile> TextFile(const std::string& text) {
  StrongPtr<Core::MemoryFile> file(Core::MemoryFile::New());
  Core::MemoryFile::Desc desc;
  desc.pData = const_cast<char*>(text.data());
  desc.uiSize = uint32_t(text.size());
  file->Create(&desc);
  return file;
}

TEST(AsyncLoaderLists, LinesLoseTheirEndsAndEmptyLinesAreDropped) {
  const std::string text = "DATA:/A.QTX\r\nDATA:/B.LUA\n\n\r\nDATA:/C.QTX";
  StrongPtr<Core::MemoryFile> file = TextFile(text);
  Array<VirtualPath> files;
  ASSERT_EQ(AsyncLoader::ParseFileList(*file, files), 0);
  EXPECT_EQ(Texts(files), (std::vector<std::string>{"DATA:/A.QTX", "DATA:/B.LUA", "", "", "DATA:/C.QTX"}));
  AsyncLoader::PrepareFileList(files);
  EXPECT_EQ(Texts(files), (std::vector<std::string>{"DATA:/B.LUA", "DATA:/A.QTX", "DATA:/C.QTX"}));
}

TEST(AsyncLoaderLists, PreparingGroupsKindsInTableOrder) {
  struct Case {
    std::vector<const char*> aIn;
    std::vector<std::string> aOut;
  };
  const Case cases[] = {
      // Duplicates out, kinds in table order, textures sorted.
      {{"DATA:/A.QTX", "DATA:/B.LUA", "DATA:/C.QTX", "DATA:/A.QTX"}, {"DATA:/B.LUA", "DATA:/A.QTX", "DATA:/C.QTX"}},
      // Effects keep their order; unlisted kinds follow in the order of their
      // first file, a name without a dot among them.
      {{"DATA:/X.ABC", "DATA:/Z.QFX", "DATA:/NODOT", "DATA:/Y.QFX", "DATA:/W.ABC", "DATA:/B.QTX", "DATA:/A.QTX"},
       {"DATA:/A.QTX", "DATA:/B.QTX", "DATA:/Z.QFX", "DATA:/Y.QFX", "DATA:/X.ABC", "DATA:/W.ABC", "DATA:/NODOT"}},
      // The same file named three times is loaded once.
      {{"DATA:/A.LUA", "DATA:/A.LUA", "DATA:/B.CFG", "DATA:/A.LUA"}, {"DATA:/A.LUA", "DATA:/B.CFG"}},
      // Invalid paths are dropped.
      {{"NOT A PATH", "DATA:/A.TXT", "A.TXT"}, {"DATA:/A.TXT"}},
  };
  for (const Case& c : cases) {
    Array<VirtualPath> files;
    for (const char* text : c.aIn) files.push_back(VirtualPath(text));
    AsyncLoader::PrepareFileList(files);
    EXPECT_EQ(Texts(files), c.aOut) << c.aIn.front();
  }
}

TEST(AsyncLoaderLists, FileTypeTableAndDerivedNames) {
  const Array<String> types = GetFileTypesInOrder();
  ASSERT_EQ(types.size(), 50);
  EXPECT_STREQ(types[0].c_str(), ".LUA");
  EXPECT_STREQ(types[14].c_str(), ".QTX");
  EXPECT_STREQ(types[49].c_str(), ".IG3");
  EXPECT_TRUE(CanFileTypeBeReordered(String(".QTX")));
  EXPECT_FALSE(CanFileTypeBeReordered(String(".QFX")));
  EXPECT_FALSE(CanFileTypeBeReordered(String(".qtx")));
  EXPECT_FALSE(CanFileTypeBeReordered(String()));
  EXPECT_EQ(GetFileTypeOfExtension(String(".NAVMESH")), E_FILETYPE_NAVMESH);
  EXPECT_EQ(GetFileTypeOfExtension(String(".FNT")), E_FILETYPE_FONT);
  EXPECT_EQ(GetFileTypeOfExtension(String(".ABC")), E_FILETYPE_UNLISTED);
  EXPECT_STREQ(GetFileExtensionOfPath(String("DATA:/A.B/C")).c_str(), ".B/C");

  const VirtualPath list("DATA:/QACLOG/A/B.QACLOG");
  EXPECT_STREQ(AsyncLoader::GetLocaleListPath(list, "FR").c_str(), "DATA:/QACLOG/A/B_FR.QACLOG");
  EXPECT_STREQ(AsyncLoader::GetHighResListPath(list).c_str(), "DATA:/QACLOG/A/B_HIGH_RES.QACLOG");
  EXPECT_STREQ(AsyncLoader::GetCustomPackageFolder(list).c_str(), "DATA:/QKG/A/B");
}

TEST(AsyncStreamBuffer, EntriesAndTheStrictFitTest) {
  uint8_t storage[64] = {};
  AsyncStreamBuffer buffer;
  buffer.pData = storage;
  const char* name = "DATA:/A";  // 7 bytes
  EXPECT_EQ(AsyncStreamBuffer::GetEntrySize(7, 10), 38u);
  buffer.iCapacity = 38;
  EXPECT_FALSE(buffer.Fits(7, 10));
  EXPECT_EQ(buffer.WriteEntry(0, name, 7, 6, 0, 0, 10), nullptr);
  buffer.iCapacity = 39;
  EXPECT_TRUE(buffer.Fits(7, 10));
  // Sizes are added in 64 bits: a huge entry never wraps into fitting.
  EXPECT_FALSE(buffer.Fits(7, 0xFFFFFFFFu));
  EXPECT_FALSE(buffer.Fits(0xFFFFFFFFu, 0xFFFFFFFFu));

  uint8_t* data = buffer.WriteEntry(1, name, 7, 6, 0x41424344u, 2, 10);
  ASSERT_EQ(data, storage + 28);
  std::memcpy(data, "0123456789", 10);
  EXPECT_EQ(buffer.iCursor, 38);
  EXPECT_EQ(buffer.iEntryCount, 1);
  EXPECT_FALSE(buffer.Fits(0, 0));

  buffer.iCursor = 0;
  AsyncStreamBuffer::Entry entry;
  ASSERT_TRUE(buffer.ReadEntry(entry));
  EXPECT_EQ(entry.iDataType, 1);
  EXPECT_EQ(std::string(entry.pName, entry.uiNameLength), "DATA:/A");
  EXPECT_EQ(entry.uiFileType, 6);
  EXPECT_EQ(entry.uiChunkCode, 0x41424344u);
  EXPECT_EQ(entry.iChunkType, 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(entry.pData), entry.uiDataSize), "0123456789");
  EXPECT_EQ(buffer.iCursor, 38);
  // What is left cannot hold another entry.
  EXPECT_FALSE(buffer.ReadEntry(entry));
}

// A chunk tree: RIFF "QTEX" { HEAD, LIST "MIPS" { MIP0, MIP1 } }.
std::vector<uint8_t> ChunkedTexture(uint32_t mip0, uint32_t mip1) {
  StrongPtr<Core::MemoryFile> file(Core::MemoryFile::New());
  Core::MemoryFile::Desc desc;
  file->Create(&desc);
  Core::RIFF riff(Core::RIFF::ACCESS_WRITE);
  const std::vector<uint8_t> bytes(std::max(mip0, mip1), 0x5A);
  riff.BeginWritingChunk(file.Get(), Core::FourCC::FromText("QTEX"), Core::RIFF::CHUNK_RIFF);
  riff.BeginWritingChunk(file.Get(), Core::FourCC::FromText("HEAD"), Core::RIFF::CHUNK_PLAIN);
  file->Write(bytes.data(), 8, nullptr);
  riff.EndWritingChunk(file.Get());
  riff.BeginWritingChunk(file.Get(), Core::FourCC::FromText("MIPS"), Core::RIFF::CHUNK_LIST);
  riff.BeginWritingChunk(file.Get(), Core::FourCC::FromText("MIP0"), Core::RIFF::CHUNK_PLAIN);
  file->Write(bytes.data(), mip0, nullptr);
  riff.EndWritingChunk(file.Get());
  riff.BeginWritingChunk(file.Get(), Core::FourCC::FromText("MIP1"), Core::RIFF::CHUNK_PLAIN);
  file->Write(bytes.data(), mip1, nullptr);
  riff.EndWritingChunk(file.Get());
  riff.EndWritingChunk(file.Get());
  riff.EndWritingChunk(file.Get());
  return std::vector<uint8_t>(file->GetMemBuffer(), file->GetMemBuffer() + file->GetSize());
}

TEST_F(AsyncLoaderTest, ATextureLargerThanTheBuffersArrivesAsItsChunkTree) {
  Start(4096);
  Put("DATA:/BIG.QTX", ChunkedTexture(3000, 2000));
  Put("DATA:/SMALL.QTX", "small");
  QacLogID id = AsyncLoader::LoadQacLog(Paths({"DATA:/BIG.QTX", "DATA:/SMALL.QTX"}), E_ASYNCLOADER_NONE, nullptr,
                                        nullptr, nullptr);
  ASSERT_EQ(Run(id), QacLogInfos::LOADED);
  const TextResource* big = m_oTextures.Find("DATA:/BIG.QTX");
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->m_sText, "QTEX:1:1:0 HEAD:0:2:8 MIPS:2:2:0 MIP0:0:3:3000 MIP1:0:3:2000 /MIPS:2 /QTEX:1 ");
  ASSERT_NE(m_oTextures.Find("DATA:/SMALL.QTX"), nullptr);
  EXPECT_EQ(m_oTextures.Find("DATA:/SMALL.QTX")->m_sText, "small");
  AsyncLoader::ReleaseQacLog(id);
}

TEST_F(AsyncLoaderTest, ALargeFileThatCannotBeChunkedIsSkipped) {
  Start(4096);
  Put("DATA:/BIG.QFX", std::string(5000, 'x'));
  Put("DATA:/A.QTX", "a");
  LogCapture log;
  CallbackLog calls;
  QacLogID id = AsyncLoader::LoadQacLog(Paths({"DATA:/BIG.QFX", "DATA:/A.QTX"}), E_ASYNCLOADER_NONE,
                                        &CallbackLog::Callback, &calls, nullptr);
  ASSERT_EQ(Run(id), QacLogInfos::LOADED);
  EXPECT_NE(log.Take().find("THREAD Async: File DATA:/BIG.QFX is too big for Async buffers and cannot be read by chunks"),
            std::string::npos);
  ASSERT_EQ(calls.aCalls.size(), 1u);
  EXPECT_EQ(calls.aCalls[0].aResources, std::vector<std::string>{"DATA:/A.QTX"});
  AsyncLoader::ReleaseQacLog(id);
}

TEST_F(AsyncLoaderTest, ALeafChunkAsLargeAsTheBufferFailsTheBatch) {
  Start(4096);
  Put("DATA:/BIG.QTX", ChunkedTexture(4096, 10));
  LogCapture log;
  CallbackLog calls;
  QacLogID id =
      AsyncLoader::LoadQacLog(Paths({"DATA:/BIG.QTX"}), E_ASYNCLOADER_NONE, &CallbackLog::Callback, &calls, nullptr);
  EXPECT_EQ(Run(id), QacLogInfos::FAILED);
  const std::string text = log.Take();
  EXPECT_NE(text.find("Leaf chunk size > 0 MB in file DATA:/BIG.QTX. This is a problem when loading file from "
                      "AsyncLoader. Current size = 4096 bytes"),
            std::string::npos);
  EXPECT_NE(text.find("File DATA:/BIG.QTX data is bigger than Async buffers. Data size = 0.00 Mb"), std::string::npos);
  EXPECT_NE(text.find("THREAD Async: failed loading asset chunk for file DATA:/BIG.QTX"), std::string::npos);
  EXPECT_TRUE(calls.aCalls.empty());
  EXPECT_GE(Record().iAborts, 1);
  AsyncLoader::ReleaseQacLog(id);
}

TEST_F(AsyncLoaderTest, ManyFilesFillAndSwapBothBuffers) {
  Start(256);
  std::vector<const char*> names = {"DATA:/A.QTX", "DATA:/B.QTX", "DATA:/C.QTX", "DATA:/D.QTX",
                                    "DATA:/E.QTX", "DATA:/F.QTX", "DATA:/G.QTX", "DATA:/H.QTX"};
  Array<VirtualPath> files;
  for (const char* name : names) {
    Put(name, std::string(100, name[6]));
    files.push_back(VirtualPath(name));
  }
  QacLogID id = AsyncLoader::LoadQacLog(files, E_ASYNCLOADER_NONE, nullptr, nullptr, nullptr);
  ASSERT_EQ(Run(id), QacLogInfos::LOADED);
  for (const char* name : names) {
    const TextResource* resource = m_oTextures.Find(name);
    ASSERT_NE(resource, nullptr) << name;
    EXPECT_EQ(resource->m_sText, std::string(100, name[6]));
  }
  AsyncLoader::ReleaseQacLog(id);
}

TEST_F(AsyncLoaderTest, TheLocaleListLoadsAsASecondStep) {
  SystemInfo::SystemInfo::GetSystemInfo()->SetAppLocaleLanguage(SystemInfo::SystemLanguages(SystemInfo::SystemLanguages::FR));
  Start();
  Put("DATA:/QACLOG/L.QACLOG", "DATA:/A.QTX\n");
  Put("DATA:/QACLOG/L_FR.QACLOG", "DATA:/FR.QTX\n");
  Put("DATA:/QACLOG/L_EN.QACLOG", "DATA:/EN.QTX\n");
  Put("DATA:/QACLOG/M.QACLOG", "DATA:/B.QTX\n");
  Put("DATA:/QACLOG/M_EN.QACLOG", "DATA:/EN.QTX\n");
  for (const char* name : {"DATA:/A.QTX", "DATA:/B.QTX", "DATA:/FR.QTX", "DATA:/EN.QTX"}) Put(name, "x");
  CallbackLog calls;
  QacLogID l = AsyncLoader::LoadQacLog(VirtualPath("DATA:/QACLOG/L.QACLOG"), E_ASYNCLOADER_NONE,
                                       &CallbackLog::Callback, &calls, nullptr);
  ASSERT_EQ(Run(l), QacLogInfos::LOADED);
  // Without a list in the application's language, the English one.
  QacLogID m = AsyncLoader::LoadQacLog(VirtualPath("DATA:/QACLOG/M.QACLOG"), E_ASYNCLOADER_NONE,
                                       &CallbackLog::Callback, &calls, nullptr);
  ASSERT_EQ(Run(m), QacLogInfos::LOADED);
  EXPECT_EQ(Record().Loads(), (std::vector<std::string>{"DATA:/A.QTX", "DATA:/FR.QTX", "DATA:/B.QTX", "DATA:/EN.QTX"}));
  ASSERT_EQ(calls.aCalls.size(), 2u);
  EXPECT_EQ(calls.aCalls[0].aResources, (std::vector<std::string>{"DATA:/A.QTX", "DATA:/FR.QTX"}));
  EXPECT_EQ(calls.aCalls[1].aResources, (std::vector<std::string>{"DATA:/B.QTX", "DATA:/EN.QTX"}));
  AsyncLoader::ReleaseQacLog(l);
  AsyncLoader::ReleaseQacLog(m);
}

TEST_F(AsyncLoaderTest, HighResolutionLists) {
  Start();
  Put("DATA:/QACLOG/L.QACLOG", "DATA:/A.QTX\n");
  Put("DATA:/QACLOG/H.QACLOG", "DATA:/A.QTX\n");
  Put("DATA:/QACLOG/H_HIGH_RES.QACLOG", "DATA:/HIGH.QTX\n");
  Put("DATA:/A.QTX", "a");
  Put("DATA:/HIGH.QTX", "high");
  LogCapture log;
  // No "_HIGH_RES" list: nothing to load, and success.
  QacLogID none = AsyncLoader::LoadQacLog(VirtualPath("DATA:/QACLOG/L.QACLOG"), E_ASYNCLOADER_HIGH_RES_LIST, nullptr,
                                          nullptr, nullptr);
  EXPECT_EQ(Run(none), QacLogInfos::LOADED);
  EXPECT_TRUE(Record().Loads().empty());
  // The high resolution packages need the installation: without it they
  // are skipped with a warning, and the list loads.
  QacLogID high = AsyncLoader::LoadQacLog(VirtualPath("DATA:/QACLOG/H.QACLOG"),
                                          E_ASYNCLOADER_HIGH_RES_LIST | E_ASYNCLOADER_HIGH_RES_QKG, nullptr, nullptr,
                                          nullptr);
  EXPECT_EQ(Run(high), QacLogInfos::LOADED);
  EXPECT_EQ(Record().Loads(), std::vector<std::string>{"DATA:/HIGH.QTX"});
  EXPECT_NE(log.Take().find("the high resolution packages of DATA:/QACLOG/H.QACLOG are not mounted"),
            std::string::npos);
  AsyncLoader::ReleaseQacLog(none);
  AsyncLoader::ReleaseQacLog(high);
}

class AsyncLoaderPackageTest : public AsyncLoaderTest {
 protected:
  void WritePackage(const std::string& host, const char* entry, const std::string& content) {
    Core::PackageWriter writer;
    ASSERT_EQ(writer.AddFile(entry, content.data(), content.size(), Core::QKG_STORED), 0);
    std::filesystem::create_directories(std::filesystem::path(m_oFolder.Host(host)).parent_path());
    ASSERT_EQ(writer.WriteToHost(m_oFolder.Path(host)), 0);
  }
};

TEST_F(AsyncLoaderPackageTest, TheBatchPackagesAreMountedForTheStepOnly) {
  Start(4096);
  WritePackage("DATA/QKG/A/B/PACK.QKG", "DATA\\INPKG.QTX", "packed");
  WritePackage("DATA/QKG/A/C/PACK.QKG", "DATA\\OTHER.QTX", "other");
  Put("DATA:/QACLOG/A/B.QACLOG", "DATA:/INPKG.QTX\n");
  Put("DATA:/QACLOG/A/C.QACLOG", "DATA:/OTHER.QTX\nDATA:/BIG.QTX\n");
  Put("DATA:/BIG.QTX", ChunkedTexture(5000, 10));
  LogCapture log;
  QacLogID id = AsyncLoader::LoadQacLog(VirtualPath("DATA:/QACLOG/A/B.QACLOG"), E_ASYNCLOADER_NONE, nullptr, nullptr,
                                        nullptr);
  ASSERT_EQ(Run(id), QacLogInfos::LOADED);
  ASSERT_NE(m_oTextures.Find("DATA:/INPKG.QTX"), nullptr);
  EXPECT_EQ(m_oTextures.Find("DATA:/INPKG.QTX")->m_sText, "packed");
  EXPECT_FALSE(m_pController->Exists(VirtualPath("DATA:/INPKG.QTX"), true));
  std::string text = log.Take();
  EXPECT_NE(text.find("Mounting custom qkg DATA:/QKG/A/B/PACK.QKG"), std::string::npos);
  EXPECT_NE(text.find("Unmounting custom qkg DATA:/QKG/A/B/PACK.QKG"), std::string::npos);

  // A failed step unmounts its packages too.
  QacLogID failed = AsyncLoader::LoadQacLog(VirtualPath("DATA:/QACLOG/A/C.QACLOG"), E_ASYNCLOADER_NONE, nullptr,
                                            nullptr, nullptr);
  EXPECT_EQ(Run(failed), QacLogInfos::FAILED);
  EXPECT_FALSE(m_pController->Exists(VirtualPath("DATA:/OTHER.QTX"), true));
  EXPECT_NE(log.Take().find("Unmounting custom qkg DATA:/QKG/A/C/PACK.QKG"), std::string::npos);
  AsyncLoader::ReleaseQacLog(id);
  AsyncLoader::ReleaseQacLog(failed);
}

}  // namespace
}  // namespace Arvenne::GameTest
