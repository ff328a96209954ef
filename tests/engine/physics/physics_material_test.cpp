#include "engine/physics/physics_material.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/physics/physics_factory.h"
#include "tests/engine/resource/resource_test_files.h"
#include "tests/support/log_capture.h"

using namespace Arvenne;
using namespace Arvenne::Physics;
using Arvenne::Test::Bytes;

namespace {

void Append16(Bytes& bytes, uint16_t value) {
  bytes.push_back(uint8_t(value));
  bytes.push_back(uint8_t(value >> 8));
}
void AppendFloat(Bytes& bytes, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  Arvenne::Test::Append32(bytes, bits);
}

// The body of a material file: version, values, the old words, the name and
// the end marker.
Bytes MaterialBody(uint16_t version, float restitution, float staticFriction, float dynamicFriction,
                   const std::string& flag) {
  Bytes bytes;
  Append16(bytes, version);
  AppendFloat(bytes, restitution);
  AppendFloat(bytes, staticFriction);
  AppendFloat(bytes, dynamicFriction);
  Arvenne::Test::Append32(bytes, 1);
  Arvenne::Test::Append32(bytes, 3);
  if (version < 2)
    for (uint32_t i = 0; i < 5; ++i) Arvenne::Test::Append32(bytes, 0xDEAD0000u + i);
  Arvenne::Test::Append32(bytes, static_cast<uint32_t>(flag.size()));
  Arvenne::Test::Append(bytes, flag);
  Append16(bytes, 0xABCD);
  return bytes;
}

Bytes MaterialFile(uint16_t version, float restitution, float staticFriction, float dynamicFriction,
                   const std::string& flag) {
  Bytes bytes = Arvenne::Test::ResourceHeader("UNDEFIND", "ENDI", 2);
  const Bytes body = MaterialBody(version, restitution, staticFriction, dynamicFriction, flag);
  bytes.insert(bytes.end(), body.begin(), body.end());
  return bytes;
}

uint32_t MaskOfName(const String& name) { return name == "GRAVEL" ? 0x40u : 0x1u; }

}  // namespace

TEST(MaterialFile, OldAndNewVersionsReadTheSameValues) {
  for (uint16_t version : {0, 1, 2, 3}) {
    MaterialDesc desc;
    auto file = Arvenne::Test::NewReadableFile(MaterialBody(version, 0.2f, 0.8f, 0.6f, "GRAVEL"));
    ASSERT_EQ(ReadMaterialFile(file.Get(), desc), 0) << version;
    EXPECT_EQ(desc.m_fRestitution, 0.2f);
    EXPECT_EQ(desc.m_fStaticFriction, 0.8f);
    EXPECT_EQ(desc.m_fDynamicFriction, 0.6f);
    EXPECT_EQ(desc.m_iFrictionCombineMode, 1);
    EXPECT_EQ(desc.m_iRestitutionCombineMode, 3);
    EXPECT_EQ(desc.m_sFlagName, "GRAVEL");
  }
}

TEST(MaterialFile, EveryTruncationFails) {
  const Bytes full = MaterialBody(1, 0.2f, 0.8f, 0.6f, "GRAVEL");
  // Everything short of the name's last character (the end marker is only
  // checked with a warning).
  for (size_t size = 0; size + 2 < full.size(); ++size) {
    MaterialDesc desc;
    auto file = Arvenne::Test::NewReadableFile(Bytes(full.begin(), full.begin() + static_cast<long>(size)));
    EXPECT_NE(ReadMaterialFile(file.Get(), desc), 0) << size;
  }
}

TEST(CombineMaterialValues, TheLargerModeWins) {
  struct Case {
    int32_t modeA, modeB;
    float expected;
  };
  const Case cases[] = {{E_COMBINE_AVERAGE, E_COMBINE_AVERAGE, 0.7f}, {E_COMBINE_AVERAGE, E_COMBINE_MIN, 0.5f},
                        {E_COMBINE_MIN, E_COMBINE_MULTIPLY, 0.45f},   {E_COMBINE_MAX, E_COMBINE_MIN, 0.9f},
                        {E_COMBINE_MULTIPLY, E_COMBINE_AVERAGE, 0.45f}, {9, -4, 0.7f}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(CombineMaterialValues(0.5f, c.modeA, 0.9f, c.modeB), c.expected) << c.modeA << "/" << c.modeB;
    EXPECT_FLOAT_EQ(CombineMaterialValues(0.9f, c.modeB, 0.5f, c.modeA), c.expected);
  }
}

TEST(Material, UnusableValuesAreRefused) {
  struct Case {
    float restitution, staticFriction, dynamicFriction;
    int32_t mode;
    bool ok;
  };
  const Case cases[] = {{0.45f, 0.5f, 0.5f, 0, true},   {0.0f, 0.0f, 0.0f, 3, true},
                        {NAN, 0.5f, 0.5f, 0, false},    {0.4f, INFINITY, 0.5f, 0, false},
                        {0.4f, 0.5f, -0.1f, 0, false},  {0.4f, 0.5f, 0.5f, 4, false}};
  LogCapture log;
  for (const Case& c : cases) {
    MaterialDesc desc;
    desc.m_fRestitution = c.restitution;
    desc.m_fStaticFriction = c.staticFriction;
    desc.m_fDynamicFriction = c.dynamicFriction;
    desc.m_iFrictionCombineMode = c.mode;
    Core::StrongPtr<Material> material;
    EXPECT_EQ(PhysicsFactory::CreateMaterial(desc, material) == 0, c.ok);
    EXPECT_EQ(material.IsNull(), !c.ok);
    if (c.ok) {
      EXPECT_EQ(material->GetMask(), 0u);
      EXPECT_EQ(material->GetStaticFriction(), c.staticFriction);
    }
  }
}

class PhysicalMaterialManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(PhysicalMaterialManager::CreateInstance(), 0); }
  void TearDown() override { PhysicalMaterialManager::DestroyInstance(); }
  PhysicalMaterialManager& Manager() { return *PhysicalMaterialManager::GetInstance(); }
  Arvenne::Test::TestFileSystem m_oFiles;
};

TEST_F(PhysicalMaterialManagerTest, LoadsMaterialsWithAndWithoutFlagGenerator) {
  m_oFiles.Add("DATA:/GRAVEL.QMC", MaterialFile(2, 0.1f, 0.9f, 0.7f, "GRAVEL"));
  m_oFiles.Add("DATA:/OLD.QMC", MaterialFile(1, 0.1f, 0.9f, 0.7f, "GRAVEL"));
  PhysicalMaterialManager::TypedHolderPtr holder;
  ASSERT_EQ(Manager().Load(holder, "DATA:/GRAVEL.QMC", nullptr, Core::E_RESOURCE_LOAD_SHARED), 0);
  EXPECT_EQ(holder->Get()->GetMask(), 0u);
  EXPECT_EQ(holder->Get()->GetDynamicFriction(), 0.7f);
  Manager().RegisterGenerateFlagCallback(&MaskOfName);
  PhysicalMaterialManager::TypedHolderPtr old;
  ASSERT_EQ(Manager().Load(old, "DATA:/OLD.QMC", nullptr, Core::E_RESOURCE_LOAD_SHARED), 0);
  EXPECT_EQ(old->Get()->GetMask(), 0x40u);
  EXPECT_EQ(old->Get()->GetStaticFriction(), holder->Get()->GetStaticFriction());
}

TEST_F(PhysicalMaterialManagerTest, BrokenFilesLogAndFallBack) {
  LogCapture log;
  Bytes cut = MaterialFile(2, 0.1f, 0.9f, 0.7f, "GRAVEL");
  cut.resize(cut.size() - 10);
  m_oFiles.Add("DATA:/CUT.QMC", cut);
  m_oFiles.Add("DATA:/WRONG.QMC", Arvenne::Test::ResourceHeader("SCENE___", "ENDI", 2));
  PhysicalMaterialManager::TypedHolderPtr holder;
  EXPECT_EQ(Manager().Load(holder, "DATA:/CUT.QMC", nullptr, Core::E_RESOURCE_LOAD_SHARED), 0x10037);
  EXPECT_NE(log.Take().find("Error while reading the physicalmaterial file : DATA:/CUT.QMC"), std::string::npos);
  EXPECT_NE(Manager().Load(holder, "DATA:/WRONG.QMC", nullptr, Core::E_RESOURCE_LOAD_SHARED), 0);
  // With the default material made, failures fall back to it.
  ASSERT_NE(Manager().GetDefaultMaterial(), nullptr);
  EXPECT_EQ(Manager().Load(holder, "DATA:/CUT.QMC", nullptr, Core::E_RESOURCE_LOAD_SHARED), Core::c_iResultDefaultResource);
  EXPECT_EQ(holder->Get(), Manager().GetDefaultMaterial());
}

TEST_F(PhysicalMaterialManagerTest, DefaultMaterialStaysWhileSomeoneHoldsIt) {
  Material* made = Manager().GetDefaultMaterial();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetStaticFriction(), Material::F_DEFAULT_FRICTION);
  EXPECT_EQ(made->GetRestitution(), Material::F_DEFAULT_RESTITUTION);
  {
    Core::StrongPtr<Material> user(made);
    EXPECT_EQ(Manager().DeleteDefaultResource(), 0);
    EXPECT_FALSE(Manager().PeekDefaultResource().IsNull());
  }
  EXPECT_EQ(Manager().DeleteDefaultResource(), 0);
  EXPECT_TRUE(Manager().PeekDefaultResource().IsNull());
  EXPECT_NE(Manager().GetDefaultMaterial(), nullptr);  // made again on demand
}

TEST_F(PhysicalMaterialManagerTest, LeftoversAreListed) {
  m_oFiles.Add("DATA:/GRAVEL.QMC", MaterialFile(2, 0.1f, 0.9f, 0.7f, "GRAVEL"));
  PhysicalMaterialManager::TypedHolderPtr holder;
  ASSERT_EQ(Manager().Load(holder, "DATA:/GRAVEL.QMC", nullptr, Core::E_RESOURCE_LOAD_SHARED), 0);
  LogCapture log;
  Manager().LogErrorIfNotEmpty();
  EXPECT_NE(log.Take().find("PhysicalMaterialManager still contains resource DATA:/GRAVEL.QMC, this may cause "
                            "crashes. NbRef : 2"),
            std::string::npos);
}

TEST(PhysicalMaterialManager, SingletonLife) {
  LogCapture log;
  EXPECT_EQ(PhysicalMaterialManager::DestroyInstance(), 0x10000);
  EXPECT_EQ(PhysicalMaterialManager::DestroyPhysicalMaterialManager(), 0);
  EXPECT_NE(log.Take().find("Trying to destroy a null PhysicalMaterialManager"), std::string::npos);
  ASSERT_EQ(PhysicalMaterialManager::CreateInstance(), 0);
  EXPECT_EQ(PhysicalMaterialManager::CreateInstance(), 0x10000);
  PhysicalMaterialManager* manager = PhysicalMaterialManager::GetInstance();
  EXPECT_EQ(PhysicalMaterialManager::ReplaceInstance(nullptr), manager);
  EXPECT_TRUE(PhysicalMaterialManager::IsNull());
  PhysicalMaterialManager::ReplaceInstance(manager);
  EXPECT_EQ(manager->OnBeforeChangeLevel(), 0);
  EXPECT_EQ(manager->OnAfterChangeLevel(), 0);
  EXPECT_EQ(PhysicalMaterialManager::DestroyPhysicalMaterialManager(), 0);
  EXPECT_TRUE(PhysicalMaterialManager::IsNull());
}
