#include "engine/resource/resource_loader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "engine/filesystem/package_writer.h"
#include "engine/resource/qac_log_assets.h"
#include "tests/engine/filesystem/temp_folder.h"
#include "tests/engine/resource/test_resources.h"
#include "tests/support/log_capture.h"

using namespace Arvenne;
using namespace Arvenne::Core;
using namespace Arvenne::Test;

namespace {

uint32_t ValueOf(const StrongPtr<Resource>& resource) { return static_cast<TestResource*>(resource.Get())->m_uiValue; }

// Loads `id` through the file system; its value, or 0 when nothing came out.
uint32_t LoadValue(const char* id, int expected) {
  TestLoader loader;
  loader.SetIsOnStack();
  StrongPtr<Resource> resource;
  EXPECT_EQ(loader.Load(resource, String(id), nullptr, nullptr, E_RESOURCE_LOAD_NONE), expected);
  return resource.IsNull() ? 0 : ValueOf(resource);
}

}  // namespace

TEST(ResourceLoader, IdentifiersNormalise) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"data\\sub\\a.bin", "DATA/SUB/A.BIN"},
      {"Data:/Cars\\Rally01.qtx", "DATA:/CARS/RALLY01.QTX"},
      {"", ""},
      {"caf\xc3\xa9_x", "CAF\xc3\xa9_X"},  // bytes outside ASCII stay as they are
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(IResourceLoader::NormalizeResourceID(String(c.in)), String(c.out));
    String inPlace(c.in);
    EXPECT_EQ(&IResourceLoader::NormalizeResourceIDNoCopy(inPlace), &inPlace);
    EXPECT_EQ(inPlace, String(c.out));
  }
  EXPECT_EQ(IResourceLoader::ResourceIdNormalizer('\\'), '/');
}

TEST(ResourceLoader, LoadsFromAGivenFileAndDropsItsReference) {
  TestLoader loader;
  loader.SetIsOnStack();
  const Bytes bytes = TestResourceFile(1234);
  StrongPtr<MemoryFile> file = NewReadableFile(bytes);
  StrongPtr<Resource> resource;
  QacLogAssets assets;
  QacLogAssets* seen = nullptr;
  loader.m_xDuringCreate = [&] { seen = loader.GetLoadingAssets(); };
  EXPECT_FALSE(loader.IsLoading());
  ASSERT_EQ(loader.Load(resource, String("data:\\test\\one.res"), &assets, file.Get(), E_RESOURCE_LOAD_SHARED), 0);
  EXPECT_EQ(ValueOf(resource), 1234u);
  EXPECT_EQ(loader.m_sLastId, String("DATA:/TEST/ONE.RES"));
  EXPECT_EQ(loader.m_eLastFlags, E_RESOURCE_LOAD_SHARED);
  EXPECT_EQ(seen, &assets);
  EXPECT_FALSE(loader.IsLoading());
  EXPECT_EQ(loader.GetLoadingAssets(), nullptr);
  EXPECT_EQ(file->GetNbStrongRefs(), 1);
}

TEST(ResourceLoader, HeaderVariants) {
  struct Case {
    const char* name;
    Bytes bytes;
    int result;
    const char* error;  // expected error text, or null
  };
  Bytes wrongId = TestResourceFile(5);
  wrongId[0] = 'X';
  const std::vector<Case> cases = {
      {"little-endian v2", TestResourceFile(0x01020304), 0, nullptr},
      {"big-endian v2", TestResourceFile(0x01020304, "IDNE"), 0, nullptr},
      {"any other code swaps too", TestResourceFile(0x01020304, "ABCD"), 0, nullptr},
      {"v3 carries 8 more bytes", TestResourceFile(0x01020304, "ENDI", 3), 0, nullptr},
      {"v4 reads like v2", TestResourceFile(0x01020304, "IDNE", 4), 0, nullptr},
      {"odd-length string before the body", TestResourceFile(0x01020304, "ENDI", 2, "odd"), 0, nullptr},
      {"v1 refused", TestResourceFile(7, "ENDI", 1), 0x10000, "Unsupported resource file version 1"},
      {"v0 refused", TestResourceFile(7, "IDNE", 0), 0x10000, "Unsupported resource file version 0"},
      {"other identifier", wrongId, 0x10000, "The file identifier does not appear to be valid."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    TestLoader loader;
    loader.SetIsOnStack();
    StrongPtr<MemoryFile> file = NewReadableFile(c.bytes);
    EXPECT_EQ(loader.ReadFileHeader(file.Get()), c.result);
    if (c.error == nullptr) {
      EXPECT_TRUE(log.Errors().empty());
      uint32_t code = 0;
      file->ReadLittleEndian(code, nullptr);
      EXPECT_EQ(code, FourCC::FromText("RIFF"));  // the body follows the header
      StrongPtr<Resource> resource;
      file->Seek(0, VirtualFile::FROM_START);
      file->SetEndianSwap(false);
      ASSERT_EQ(loader.Load(resource, String("DATA:/X.RES"), nullptr, file.Get(), E_RESOURCE_LOAD_NONE), 0);
      EXPECT_EQ(ValueOf(resource), 0x01020304u);
    } else {
      ASSERT_EQ(log.Errors().size(), 1u);
      EXPECT_NE(log.Errors()[0].find(c.error), std::string::npos) << log.Errors()[0];
    }
  }
}

TEST(ResourceLoader, TruncatedHeadersAreRefused) {
  const Bytes whole = ResourceHeader("TESTRES ", "IDNE", 3, "abc");
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    SCOPED_TRACE(cut);
    LogCapture log;
    TestLoader loader;
    loader.SetIsOnStack();
    const Bytes part(whole.begin(), whole.begin() + cut);
    StrongPtr<MemoryFile> file = NewReadableFile(part);
    EXPECT_EQ(loader.ReadFileHeader(file.Get()), 0x10000);
    EXPECT_FALSE(log.Errors().empty());
  }
}

TEST(ResourceLoader, OpensByPathAndLogsEachFailureOnce) {
  TestFileSystem files;
  files.Add("DATA:/GOOD.RES", TestResourceFile(42));
  files.Add("DATA:/BROKEN.RES", Bytes{1, 2, 3});
  files.AddUnopenable("DATA:/LOCKED.RES");
  struct Case {
    const char* id;
    int result;
    const char* error;
  };
  const Case cases[] = {
      {"data:/good.res", 0, nullptr},
      {"no drive here", 0x10037, "Invalid resource file 'no drive here'"},
      {"DATA:/MISSING.RES", 0x10037, "Unable to find resource file 'DATA:/MISSING.RES'"},
      {"DATA:/LOCKED.RES", 0x10037, "Unable to open resource file 'DATA:/LOCKED.RES'"},
      {"DATA:/BROKEN.RES", 0x10037, "Unable to create resource DATA:/BROKEN.RES."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    LogCapture log;
    TestLoader loader;
    loader.SetIsOnStack();
    StrongPtr<Resource> resource;
    EXPECT_EQ(loader.Load(resource, String(c.id), nullptr, nullptr, E_RESOURCE_LOAD_NONE), c.result);
    EXPECT_FALSE(loader.IsLoading());
    if (c.error == nullptr) {
      EXPECT_EQ(ValueOf(resource), 42u);
      EXPECT_TRUE(log.Errors().empty());
    } else {
      EXPECT_TRUE(resource.IsNull());
      ASSERT_FALSE(log.Errors().empty());
      EXPECT_EQ(log.Errors().back(), c.error);
      // The damaged file also logs what was wrong with its header.
      EXPECT_LE(log.Errors().size(), 2u);
    }
  }
}

TEST(ResourceLoader, FindsResourcesInsideMountedPackages) {
  // Package entries are named from the working folder, as the game's are.
  Core::Testing::TempFolder folder;
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
  ASSERT_EQ(chdir(folder.Host().c_str()), 0);
  ASSERT_EQ(FileSystemController::CreateInstance(), 0);
  FileSystemController* controller = FileSystemController::GetInstance();
  folder.Put("DATA/LOOSE.RES", TestResourceFile(7));
  const Bytes packed = TestResourceFile(99);
  PackageWriter writer;
  ASSERT_EQ(writer.AddFile("DATA\\CARS\\PACKED.RES", packed.data(), packed.size(), QKG_ZLIB), 0);
  ASSERT_EQ(writer.WriteToHost(folder.Path("DATA/CARS.QKG")), 0);
  ASSERT_EQ(controller->Mount(folder.Path("DATA"), E_DEFAULT), 0);
  ASSERT_EQ(controller->AddAlias(VirtualPath("DATA:/"), folder.Path("DATA")), 0);
  ASSERT_EQ(controller->Mount(VirtualPath("DATA:/CARS.QKG"), E_DEFAULT), 0);

  const struct {
    const char* id;
    int result;
    uint32_t value;
  } cases[] = {{"DATA:/CARS/PACKED.RES", 0, 99}, {"DATA:/LOOSE.RES", 0, 7}, {"DATA:/CARS/OTHER.RES", 0x10037, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    LogCapture log;
    EXPECT_EQ(LoadValue(c.id, c.result), c.value);
    if (c.result == 0) {
      EXPECT_TRUE(log.Errors().empty());
    } else {
      EXPECT_EQ(log.Errors(), std::vector<std::string>{"Unable to find resource file '" + std::string(c.id) + "'"});
    }
  }

  // While the asynchronous loader owns file access, what it read ahead is
  // found even once no mount holds it any more.
  StrongPtr<MemoryFile> copy(MemoryFile::New());
  MemoryFile::Desc desc;
  desc.oPath = VirtualPath("DATA:/CARS/PACKED.RES");
  desc.pData = const_cast<uint8_t*>(packed.data());
  desc.uiSize = uint32_t(packed.size());
  ASSERT_EQ(copy->Create(&desc), 0);
  ASSERT_TRUE(controller->AddCachedFileEntry("DATA:/CARS/PACKED.RES", StrongPtr<VirtualFile>(copy.Get())));
  ASSERT_EQ(controller->UnMount(VirtualPath("DATA:/CARS.QKG"), E_DEFAULT), 0);
  controller->EnableAsyncLoaderWarning(true);
  EXPECT_EQ(LoadValue("DATA:/CARS/PACKED.RES", 0), 99u);
  controller->EnableAsyncLoaderWarning(false);
  EXPECT_EQ(FileSystemController::DestroyInstance(), 0);
  EXPECT_EQ(chdir(previous), 0);
}

TEST(ResourceLoader, WithoutAnyFileSystemNothingIsFound) {
  LogCapture log;
  ASSERT_TRUE(FileSystemController::IsNull());
  TestLoader loader;
  loader.SetIsOnStack();
  StrongPtr<Resource> resource;
  EXPECT_EQ(loader.Load(resource, String("DATA:/A.RES"), nullptr, nullptr, E_RESOURCE_LOAD_NONE), 0x10037);
  EXPECT_EQ(log.Errors(), std::vector<std::string>{"Unable to find resource file 'DATA:/A.RES'"});

  // A resource already in hand makes a missing file no failure.
  resource = TestResource::New(1);
  EXPECT_EQ(loader.Load(resource, String("DATA:/A.RES"), nullptr, nullptr, E_RESOURCE_LOAD_NONE), 0);
  EXPECT_EQ(ValueOf(resource), 1u);
}

TEST(ResourceLoader, FailedCreationReturnsTheAbortCode) {
  LogCapture log;
  TestLoader loader;
  loader.SetIsOnStack();
  loader.m_iAbortResult = 0x10042;
  StrongPtr<MemoryFile> file = NewReadableFile(Bytes{0, 0});
  StrongPtr<Resource> resource;
  EXPECT_EQ(loader.Load(resource, String("DATA:/A.RES"), nullptr, file.Get(), E_RESOURCE_LOAD_NONE), 0x10042);
  EXPECT_EQ(loader.m_iAborts, 1);
  EXPECT_FALSE(loader.IsLoading());
  EXPECT_EQ(CountOccurrences(log.Take(), "Unable to create resource"), 0);
}

TEST(ResourceLoader, BusyLoaderRefusesASecondLoad) {
  LogCapture log;
  TestLoader loader;
  loader.SetIsOnStack();
  const Bytes first = TestResourceFile(1), second = TestResourceFile(2);
  StrongPtr<MemoryFile> firstFile = NewReadableFile(first), secondFile = NewReadableFile(second);
  int nested = -1;
  String idDuringNested;
  bool entered = false;
  loader.m_xDuringCreate = [&] {
    if (std::exchange(entered, true)) return;
    StrongPtr<Resource> other;
    nested = loader.Load(other, String("DATA:/TWO.RES"), nullptr, secondFile.Get(), E_RESOURCE_LOAD_NONE);
    idDuringNested = loader.GetLoadingResourceID();
  };
  StrongPtr<Resource> resource;
  EXPECT_EQ(loader.Load(resource, String("DATA:/ONE.RES"), nullptr, firstFile.Get(), E_RESOURCE_LOAD_NONE), 0);
  EXPECT_EQ(nested, 0x10037);
  EXPECT_EQ(idDuringNested, String("DATA:/ONE.RES"));
  EXPECT_EQ(ValueOf(resource), 1u);
  EXPECT_EQ(log.Errors(), std::vector<std::string>{"Trying to use a loader currently used !"});
}

TEST(ResourceLoader, ChunkedLoadStaysBusyUntilTheResourceIsComplete) {
  LogCapture log;
  TestLoader loader;
  loader.SetIsOnStack();
  loader.m_bChunked = true;
  ResourceChunkParams params;
  params.oCode = FourCC::FromText("LAST");
  StrongPtr<Resource> resource;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(loader.LoadFromChunk(resource, String("data:/chunky.res"), nullptr, params, E_RESOURCE_LOAD_NONE), 0);
    EXPECT_EQ(loader.IsLoading(), i < 2);
    if (i == 0) {
      StrongPtr<Resource> other;
      EXPECT_EQ(loader.LoadFromChunk(other, String("DATA:/OTHER.RES"), nullptr, params, E_RESOURCE_LOAD_NONE),
                0x10037);
      EXPECT_EQ(loader.GetLoadingResourceID(), String("DATA:/CHUNKY.RES"));
    }
  }
  EXPECT_EQ(ValueOf(resource), FourCC::FromText("LAST"));
  EXPECT_EQ(log.Errors(), std::vector<std::string>{"Trying to use a loader currently used !"});
}

TEST(ResourceLoader, ChunkedLoadOfAKindThatCannotFailsAndLeavesTheLoaderIdle) {
  TestLoader loader;
  loader.SetIsOnStack();
  StrongPtr<Resource> resource;
  EXPECT_EQ(loader.LoadFromChunk(resource, String("DATA:/A.RES"), nullptr, ResourceChunkParams(), E_RESOURCE_LOAD_NONE),
            0x10037);
  EXPECT_EQ(loader.m_iAborts, 1);
  EXPECT_FALSE(loader.IsLoading());
}

TEST(ResourceLoader, DefaultIdentifierAndByteOrderCodes) {
  struct PlainLoader : IResourceLoader {
    StrongPtr<Resource> CreateResource(StrongPtr<VirtualFile>&, const String&, ResourceLoadFlags) override {
      return nullptr;
    }
  };
  PlainLoader loader;
  loader.SetIsOnStack();
  EXPECT_EQ(std::string(loader.GetFileIdentifier(), 8), "UNDEFIND");
  EXPECT_EQ(IResourceLoader::O_LITTLE_ENDIAN_CODE.ToString(), String("ENDI"));
  EXPECT_EQ(IResourceLoader::O_BIG_ENDIAN_CODE.ToString(), String("IDNE"));
  EXPECT_TRUE(loader.GetTypeInfo()->IsKindOf(TypeInfoTraits<Reference>::GetTypeInfo()));
}

TEST(QacLogAssets, FindsAndStoresByPath) {
  QacLogAssets assets;
  assets.Add(VirtualPath("DATA:/A.RES"));
  assets.Add(VirtualPath("DATA:/B.RES"));
  EXPECT_TRUE(assets.Find(VirtualPath("DATA:/B.RES")).IsNull());
  StrongPtr<Resource> resource(TestResource::New(3));
  EXPECT_EQ(assets.SetResource(VirtualPath("DATA:/B.RES"), resource), 0);
  EXPECT_EQ(assets.Find(VirtualPath("DATA:/B.RES")), resource);
  EXPECT_TRUE(assets.Find(VirtualPath("DATA:/A.RES")).IsNull());
  EXPECT_EQ(assets.SetResource(VirtualPath("DATA:/C.RES"), resource), 0x10000);
  EXPECT_TRUE(assets.Find(VirtualPath("DATA:/C.RES")).IsNull());
}
