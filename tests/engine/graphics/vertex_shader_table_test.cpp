// Vertex-shader choice: grouping techniques by the prefix of their names,
// the order within a group, matching declarations and pixel shaders, and
// the entity table's managers and reloads.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/graphics/vertex_shader_table.h"
#include "engine/graphics/vertex_declaration.h"
#include "tests/support/log_capture.h"

namespace Arvenne::Graphics::Test {
namespace {

using Core::StrongPtr;

struct Shape {
  const char* pName;
  uint32_t uiInputMask;
  uint32_t uiInputs;
  uint32_t uiOutputMask;
  uint32_t uiTexcoord0;
  uint32_t uiOutputs;
  uint32_t uiUvs;
  bool bShared = false;
  bool bNoShader = false;
};

StrongPtr<Technique> MakeTechnique(const Shape& shape) {
  StrongPtr<Technique> technique(new Technique());
  technique->m_sName = shape.pName;
  technique->m_bShared = shape.bShared;
  technique->m_uiUvCount = shape.uiUvs;
  if (!shape.bNoShader) {
    StrongPtr<VertexShaderProgram> shader(new VertexShaderProgram());
    VertexShaderProgram::Desc desc;
    desc.iUsedInputSemantic = int32_t(shape.uiInputMask);
    desc.iInputSemanticCount = int32_t(shape.uiInputs);
    desc.iUsedOutputSemantic = int32_t(shape.uiOutputMask);
    desc.iOutputTexcoord0ComponentCount = int32_t(shape.uiTexcoord0);
    desc.iOutputSemanticCount = int32_t(shape.uiOutputs);
    shader->Create(nullptr, nullptr, nullptr, nullptr, desc, nullptr);
    technique->m_xVertexShader = shader;
  }
  return technique;
}

// The effects the loader hands out, by normalised path, and how often each
// was loaded.
std::map<std::string, std::vector<Shape>> g_oEffects;
std::map<std::string, int> g_oLoads;

int LoadEffect(const String& path, StrongPtr<Effect>& effect) {
  const auto found = g_oEffects.find(path.c_str());
  if (found == g_oEffects.end()) return 0x10007;
  ++g_oLoads[path.c_str()];
  effect = new Effect();
  for (const Shape& shape : found->second) effect->m_aTechniques.push_back(MakeTechnique(shape));
  return 0;
}

class Keyed : public Renderable {
 public:
  explicit Keyed(const char* key) : m_sKey(key) {}
  StringId GetVertexShaderKey(const Technique*) const override { return m_sKey; }
  StringId m_sKey;
};

class VertexShaderTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VertexShaderManager::SetEffectLoader(&LoadEffect);
    g_oEffects.clear();
    g_oLoads.clear();
  }
  void TearDown() override { VertexShaderManager::SetEffectLoader(nullptr); }
};

TEST_F(VertexShaderTableTest, TechniquesGroupByTheirPrefixInTheirOrder) {
  // Five of one group, listed out of order: fewer outputs first, then more
  // inputs, then more UV sets.
  g_oEffects["DATA:/FX/MESH.FX"] = {
      {"Mesh_C", 0x1, 1, 0x1, 0, 3, 0},  {"Mesh_A", 0x1, 1, 0x1, 0, 1, 0}, {"Mesh_E", 0x49, 3, 0x1, 0, 3, 2},
      {"Mesh_B", 0x9, 2, 0x1, 0, 1, 0},  {"Mesh_D", 0x49, 3, 0x1, 0, 3, 1}, {"Plain", 0x1, 1, 0x1, 0, 1, 0},
      {"Shared_X", 0x1, 1, 0x1, 0, 1, 0, true}, {"Mesh_F", 0, 0, 0, 0, 0, 0, false, true}};
  VertexShaderManager manager;
  manager.SetIsOnStack();
  LogCapture log;
  ASSERT_EQ(manager.Load("data:/fx/mesh.fx"), 0);
  EXPECT_NE(log.Take().find("No VertexShader in technique Mesh_F"), std::string::npos);
  EXPECT_STREQ(manager.GetEffectID().c_str(), "DATA:/FX/MESH.FX");
  ASSERT_EQ(manager.GetGroupCount(), 2);
  EXPECT_EQ(manager.GetGroupKey(0), StringId("Mesh"));
  EXPECT_EQ(manager.GetGroupKey(1), StringId("Plain"));
  const VertexShaderManager::Group* group = manager.FindGroup(StringId("Mesh"));
  ASSERT_NE(group, nullptr);
  std::vector<std::string> order;
  for (const auto& entry : *group) order.push_back(entry->m_xTechnique->GetName().c_str());
  EXPECT_EQ(order, (std::vector<std::string>{"Mesh_B", "Mesh_A", "Mesh_E", "Mesh_D", "Mesh_C"}));
  EXPECT_EQ(manager.FindGroup(StringId("Shared")), nullptr);
  EXPECT_EQ((*group)[2]->m_uiVertexProperties, VertexShaderManager::GetVertexProperties(0x49, 2));
  EXPECT_EQ(VertexShaderManager::GetVertexProperties(0x80000041, 3), 0x41u | (7u << 22));
  EXPECT_EQ(VertexShaderManager::GetVertexProperties(0x41, 4), 0x41u);
  EXPECT_EQ(VertexShaderManager::GetPixelProperties(0x80000001, 2), 0x1u | (2u << 22));
}

TEST_F(VertexShaderTableTest, TheFirstFittingEntryIsChosen) {
  g_oEffects["DATA:/FX/ROAD.FX"] = {{"Road_TwoUv", 0x41, 2, 0xC1, 2, 3, 2},
                                    {"Road_Wide", 0x41, 2, 0xC1, 4, 4, 1},
                                    {"Road_Small", 0x41, 2, 0x41, 2, 2, 1},
                                    {"Road_Big", 0x41, 2, 0xC1, 4, 3, 1}};
  VertexShaderManager manager;
  manager.SetIsOnStack();
  ASSERT_EQ(manager.Load("DATA:/FX/ROAD.FX"), 0);
  VertexDeclaration declaration;
  declaration.SetIsOnStack();
  const VertexElement elements[] = {VertexElement{0, E_VET_FLOAT3, E_VS_POSITION, 0, 0, {0, 0}},
                                    VertexElement{12, E_VET_FLOAT2, E_VS_TEXCOORD, 0, 0, {0, 0}},
                                    VertexElement{20, E_VET_FLOAT2, E_VS_TEXCOORD, 1, 0, {0, 0}},
                                    VertexElement::End()};
  ASSERT_EQ(declaration.Create(elements, 40, 1), 0);  // TEXCOORD0 and 1 bits, but one UV set
  Keyed renderable("Road");
  RenderInstance instance{&renderable, &declaration, StringId("Tarmac"), StringId("ROAD.FX")};
  Technique material;
  material.SetIsOnStack();
  material.m_sName = "Material_Opaque";
  StrongPtr<PixelShaderProgram> pixel(new PixelShaderProgram());
  pixel->m_uiUsedInputSemantic = 0xC1;
  pixel->m_uiInputTexcoord0ComponentCount = 4;
  material.m_xPixelShader = pixel;
  // The two-UV entry is rejected (the UV bits come from the counts); of the
  // two fitting ones the one with fewer outputs comes first.
  TypedVertexShader* chosen = manager.GetTypedVertexShader(instance, &material);
  ASSERT_NE(chosen, nullptr);
  EXPECT_STREQ(chosen->m_xTechnique->GetName().c_str(), "Road_Big");

  // Nothing fits: an information line and null.
  pixel->m_uiUsedInputSemantic = 0x1C1;
  LogCapture log;
  EXPECT_EQ(manager.GetTypedVertexShader(instance, &material), nullptr);
  EXPECT_NE(log.Take().find("Vertex Shader not found in DATA:/FX/ROAD.FX for technique Material_Opaque in material "
                            "Tarmac, using effect ROAD.FX"),
            std::string::npos);
  Keyed other("Terrain");
  instance.pRenderable = &other;
  EXPECT_EQ(manager.GetTypedVertexShader(instance, &material), nullptr);
  instance.pVertexDeclaration = nullptr;
  EXPECT_EQ(manager.GetTypedVertexShader(instance, &material), nullptr);
}

TEST_F(VertexShaderTableTest, TheTableReloadsTheManagersOfExactlyOnePath) {
  g_oEffects["DATA:/FX/A.FX"] = {{"A_X", 0x1, 1, 0x1, 0, 1, 0}};
  g_oEffects["DATA:/FX/B.FX"] = {{"B_X", 0x1, 1, 0x1, 0, 1, 0}};
  ASSERT_EQ(CreateVertexShaderEntityTable(), 0);
  EXPECT_EQ(CreateVertexShaderEntityTable(), 0x10000);
  VertexShaderEntityTable* table = GetVertexShaderEntityTable();
  ASSERT_NE(table, nullptr);
  StrongPtr<VertexShaderManager> a(new VertexShaderManager()), b(new VertexShaderManager()),
      c(new VertexShaderManager());
  ASSERT_EQ(a->Load("DATA:/FX/A.FX"), 0);
  ASSERT_EQ(b->Load("DATA:/FX/B.FX"), 0);
  ASSERT_EQ(c->Load("DATA:/FX/A.FX"), 0);
  table->AddRendererType(StringId("Mesh"), a.Get());
  table->AddRendererType(StringId("Road"), b.Get());
  table->AddRendererType(StringId("Tree"), c.Get());
  EXPECT_EQ(table->FindRendererType(StringId("Road")), b.Get());
  EXPECT_EQ(table->FindRendererType(StringId("Sky")), nullptr);
  table->Reload("DATA:/FX/A.FX");
  EXPECT_EQ(g_oLoads["DATA:/FX/A.FX"], 4);
  EXPECT_EQ(g_oLoads["DATA:/FX/B.FX"], 1);
  table->Reload("data:/fx/a.fx");  // not the exact path
  EXPECT_EQ(g_oLoads["DATA:/FX/A.FX"], 4);
  EXPECT_EQ(a->GetGroupCount(), 1);  // reloading starts the groups afresh
  table->AddRendererType(StringId("Mesh"), b.Get());
  EXPECT_EQ(table->FindRendererType(StringId("Mesh")), b.Get());
  DestroyVertexShaderEntityTable();
  EXPECT_EQ(GetVertexShaderEntityTable(), nullptr);
  LogCapture log;
  DestroyVertexShaderEntityTable();
  EXPECT_NE(log.Take().find("Trying to destroy a null VertexShaderEntityTable"), std::string::npos);
}

TEST_F(VertexShaderTableTest, LoadErrorsAreReturned) {
  VertexShaderManager manager;
  manager.SetIsOnStack();
  EXPECT_EQ(manager.Load("DATA:/FX/MISSING.FX"), 0x10007);
  VertexShaderManager::SetEffectLoader(nullptr);
  LogCapture log;
  EXPECT_EQ(manager.Load("DATA:/FX/MISSING.FX"), 0x10000);
  EXPECT_EQ(log.Errors().size(), 1u);
}

}  // namespace
}  // namespace Arvenne::Graphics::Test
