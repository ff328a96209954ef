// The converter as a program: prefabs and component archetypes found through
// the drives it is given, chunk paths rebased, and the same bytes for the
// same input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/filesystem/memory_file.h"
#include "engine/game/level_serializer.h"
#include "engine/gameservices/object_factory.h"
#include "tests/engine/filesystem/temp_folder.h"
#include "tests/support/log_capture.h"

namespace Arvenne::Tools {
namespace {

using Core::Testing::TempFolder;

int Convert(const std::string& arguments) {
  const std::string command = std::string(ARVENNE_LEVELCONVERT_PATH) + " " + arguments + " > /dev/null 2>&1";
  return std::system(command.c_str());
}

class LevelConvert : public ::testing::Test {
 protected:
  void SetUp() override {
    m_oFolder.Put("DATA/PREFABS/BOX.QLA", R"(<actor uid="100" name="Box"><components><c class="Some::Thing">
        <props><prop name="Size" value="2"/></props></c></components><actor uid="101" name="Lid"/></actor>)");
    m_oFolder.Put("COMMON/ENGINE/ARCHETYPES/COMPONENTS.QLA",
                  R"(<a><components><c class="Some::Thing"><props><prop name="Color" value="red"/></props></c>
                     </components></a>)");
    m_oFolder.Put("ARCHETYPES/COMPONENTS.QLA", "<a><components/></a>");
    m_oFolder.Put("SRC/LEVEL.QLM", R"(<levelinfo><BottomLeft value="1;2;3"/><actors>
        <actor uid="1" name="box" instanceof="DATA:/PREFABS/BOX.QLA"/><actor uid="2" name="box2" instanceof="DATA:/PREFABS/BOX.QLA"/>
        </actors></levelinfo>
        <levelchunks><levelchunk><LevelChunkType value="Main"/><virtualPath value="DATA:/SRC/LEVEL.QLM"/></levelchunk>
        <levelchunk><virtualPath value="DATA:/SRC/TILES/T1.QLM"/></levelchunk><levelchunk><virtualPath value="DATA:/OTHER/X.QLM"/>
        </levelchunk></levelchunks>)");
  }

  std::string Drives() const {
    return "--drive DATA " + m_oFolder.Host("DATA") + " --drive COMMON " + m_oFolder.Host("COMMON") +
           " --drive ARCHETYPES " + m_oFolder.Host("ARCHETYPES");
  }

  TempFolder m_oFolder;
};

TEST_F(LevelConvert, SameInputSameBytes) {
  ASSERT_EQ(Convert(Drives() + " --rebase DATA:/SRC/ DATA:/BAKED/ " + m_oFolder.Host("SRC/LEVEL.QLM") + " " +
                m_oFolder.Host("A.QLM")),
            0);
  ASSERT_EQ(Convert(Drives() + " --rebase DATA:/SRC/ DATA:/BAKED/ " + m_oFolder.Host("SRC/LEVEL.QLM") + " " +
                m_oFolder.Host("B.QLM")),
            0);
  const std::string a = m_oFolder.Get("A.QLM");
  EXPECT_EQ(a.substr(0, 4), "QLMB");
  EXPECT_EQ(a, m_oFolder.Get("B.QLM"));
  EXPECT_FALSE(m_oFolder.Has("A.QLM.tmp"));

  // Read back: prefabs collapsed, component archetypes written in, paths
  // rebased.
  ASSERT_EQ(GameServices::ObjectFactory::CreateInstance(), 0);
  {
    Core::StrongPtr<GameServices::LevelSerializer> serializer(
        new GameServices::LevelSerializer(GameServices::ObjectFactory::GetInstance()));
    Core::StrongPtr<Core::MemoryFile> file(Core::MemoryFile::New());
    Core::MemoryFile::Desc desc;
    desc.pData = const_cast<char*>(a.data());
    desc.uiSize = uint32_t(a.size());
    ASSERT_EQ(file->Create(&desc), 0);
    serializer->LoadLevelBegin();
    ASSERT_EQ(serializer->LoadLevel(Core::StrongPtr<Core::VirtualFile>(file.Get()), true), 0);
    const auto& chunks = *serializer->GetLevelChunks();
    ASSERT_EQ(chunks.size(), 3);
    EXPECT_EQ(chunks[0].m_oPath.AsString(), String("DATA:/BAKED/LEVEL.QLM"));
    EXPECT_EQ(chunks[1].m_oPath.AsString(), String("DATA:/BAKED/TILES/T1.QLM"));
    EXPECT_EQ(chunks[2].m_oPath.AsString(), String("DATA:/OTHER/X.QLM"));
    EXPECT_EQ(serializer->GetLevelInfo()->m_vBottomLeft, Math::Vector3(1.0f, 2.0f, 3.0f));
    serializer->LoadLevelActorHierarchy();
    const auto& skeletons = serializer->GetActorSkeletons();
    ASSERT_EQ(skeletons.size(), 4);
    const GameServices::ActorDesc* box = skeletons[0]->m_pDesc;
    EXPECT_EQ(box->m_sName, String("box"));
    EXPECT_EQ(box->m_pArchetype, nullptr);
    ASSERT_EQ(box->m_oChildren.size(), 1);
    EXPECT_EQ(box->m_oChildren[0].second->m_sName, String("Lid"));
    ASSERT_EQ(box->m_oComponents.size(), 1);
    EXPECT_NE(box->m_oComponents[0]->GetProperty(StringId("Size")), nullptr);
    EXPECT_NE(box->m_oComponents[0]->GetProperty(StringId("Color")), nullptr);
    // The two lids got different UIDs.
    EXPECT_NE(skeletons[1]->m_pDesc->m_uiUID, skeletons[3]->m_pDesc->m_uiUID);
    while (!serializer->LoadLevelEnd()) {
    }
  }
  EXPECT_EQ(GameServices::ObjectFactory::DestroyInstance(), 0);
}

TEST_F(LevelConvert, BadInputFailsWithoutOutput) {
  m_oFolder.Put("BAD.QLM", "<level><actors>");
  EXPECT_NE(Convert(Drives() + " " + m_oFolder.Host("BAD.QLM") + " " + m_oFolder.Host("OUT.QLM")), 0);
  EXPECT_FALSE(m_oFolder.Has("OUT.QLM"));
  EXPECT_NE(Convert(m_oFolder.Host("MISSING.QLM") + " " + m_oFolder.Host("OUT.QLM")), 0);
  EXPECT_NE(Convert("--unknown a b"), 0);
}

}  // namespace
}  // namespace Arvenne::Tools
